/*
 * Drives the frame-rate log, the memory log and the frame-times file with made-up times and costs,
 * so no check waits on a real clock. The FpsLog tests feed frames in rising time order, then
 * compare the readings and the CSV text exactly. The other two check when a memory line is due and
 * how it rounds, and what ends up in a file on disk.
 */
#include "platform/measurement_logs.h"

#include <gtest/gtest.h>

#include "engine/files.h"
#include "session_fakes.h"

namespace {

// Frames every `step` ms from `from` to `to` (exclusive); gives the time of the frame at which
// the log was done, or -1.
int64_t run(FpsLog& log, int64_t from, int64_t to, int64_t step, FrameCost cost = {}) {
    for (int64_t t = from; t < to; t += step) {
        if (log.frame(t, cost)) return t;
    }
    return -1;
}

TEST(FpsLog, SettlesThenReadsOneSecondAtATime) {
    FpsLog log(1, 1000);
    FrameCost cost;
    cost.script_msec = 2;
    cost.render_cpu_msec = 1;
    cost.gpu_msec = 0.5;
    // 50 frames a second: nothing counts before 3000, the first reading closes after 4000.
    const int64_t done = run(log, 1000, 10000, 20, cost);
    // The frame at 4000 still counts, so 3000 to 4000 in steps of 20 gives 51; the one at 4020
    // only closes the reading.
    EXPECT_EQ(done, 4020);
    ASSERT_EQ(log.readings().size(), 1u);
    EXPECT_EQ(log.readings()[0].frames, 51);
    EXPECT_EQ(log.readings()[0].worst_gap_msec, 20);
    EXPECT_DOUBLE_EQ(log.readings()[0].mean.script_msec, 2);
    EXPECT_EQ(log.csv(true, 200),
              "segundo,fps,luz,luz_do_mundo,script_ms,render_cpu_ms,gpu_ms,pior_quadro_ms\n"
              "1,51,on,200,2.000,1.000,0.500,20\n");
}

TEST(FpsLog, AReadingWithTheSameCountIsStretched) {
    FpsLog log(2, 0);
    // 10 frames a second, evenly: the second reading would have the first's count, so it is
    // stretched by one more frame.
    run(log, 2000, 20000, 100);
    // The result of run() is dropped above, so this catches a log that never finished; the counts
    // are 11 (2000 to 3000), then 12.
    ASSERT_EQ(log.readings().size(), 2u);
    EXPECT_NE(log.readings()[0].frames, log.readings()[1].frames);
    EXPECT_EQ(log.readings()[1].frames, log.readings()[0].frames + 1);
}

TEST(FpsLog, WorstGapAndLayers) {
    FpsLog log(1, 0);
    EXPECT_FALSE(log.frame(2000, {}, {1.0, 3.0}));
    EXPECT_FALSE(log.frame(2010, {}, {1.0, 3.0}));
    EXPECT_FALSE(log.frame(2500, {}, {1.0, 5.0}));  // a 490 ms gap
    // Closes the reading without joining it: its own 501 ms gap does not replace the 490, and its
    // zero costs stay out of the means.
    EXPECT_TRUE(log.frame(3001, {}, {0.0, 0.0}));
    EXPECT_EQ(log.readings()[0].worst_gap_msec, 490);
    std::string problem;
    // Names pair with the costs by position: root_world is (3 + 3 + 5) / 3 = 3.667.
    EXPECT_EQ(log.layers_csv({"window", "root_world"}, &problem),
              "camada,gpu_ms\nroot_world,3.667\nwindow,1.000\n");
    EXPECT_EQ(log.layers_csv({"window"}, &problem), "");
    EXPECT_EQ(problem, "FpsLog: 1 names for 2 pictures");
    EXPECT_EQ(FpsLog::layers_path("out/fps.csv"), "out/fps_camadas.csv");
    // A dot in a folder's name is not taken for the start of an extension.
    EXPECT_EQ(FpsLog::layers_path("a.b/fps"), "a.b/fps_camadas.csv");
}

TEST(MemoryLog, FirstLineAtOnceThenEveryFiveSeconds) {
    MemoryLog log;
    EXPECT_TRUE(log.due(100));
    EXPECT_FALSE(log.due(5099));
    EXPECT_TRUE(log.due(5100));
    MemoryLog::Readings r;
    // 104858 bytes is about a tenth of a MiB, hence 3.1.
    r.static_bytes = 3 * 1048576 + 104858;
    r.texture_bytes = 1048576;
    r.fps = 59.6;
    r.script_msec = 1.234;
    r.draws = 12.4;
    EXPECT_EQ(MemoryLog::line(r),
              "Memory: static 3.1 MiB, textures 1.0 MiB, video 0.0 MiB, 60 fps, process 1.23 ms, "
              "12 draws");
}

TEST(FrameTimesFile, EmptiedAtFirstLineThenAppended) {
    TempDir dir;
    const std::string path = dir.file("times.txt");
    engine::Files::write_atomic(path, "old\n");
    FrameTimesFile file;
    EXPECT_EQ(file.write(path, 1500), "");
    EXPECT_EQ(file.write(path, 2500), "");
    EXPECT_EQ(engine::Files::read_all(path).bytes, "1500\n2500\n");
    FrameTimesFile bad;
    // The folder "none" was never made, so the system's error text comes back instead of "".
    EXPECT_EQ(bad.write(dir.file("none/times.txt"), 1), "No such file or directory");
    EXPECT_FALSE(bad.is_open());
}

}  // namespace
