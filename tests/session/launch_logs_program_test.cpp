// The built game run off screen with the launch options of the measurement logs and the phone:
// the memory lines count what the renderers really hold and draw, the phone layout is carried
// out without a warning, and the end window's picture is written with no screenshot named.

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

struct MemoryLine {
    double static_mib = 0, textures_mib = 0, video_mib = 0;
    int draws = 0;
};

std::vector<MemoryLine> memory_lines(const std::string& output) {
    std::vector<MemoryLine> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("Memory: static ");
        if (at == std::string::npos) continue;
        MemoryLine m;
        int fps = 0;
        double process = 0;
        if (std::sscanf(line.c_str() + at,
                        "Memory: static %lf MiB, textures %lf MiB, video %lf MiB, %d fps, process "
                        "%lf ms, %d draws",
                        &m.static_mib, &m.textures_mib, &m.video_mib, &fps, &process,
                        &m.draws) == 6)
            lines.push_back(m);
    }
    return lines;
}

// Off screen with the GL driver's own allocations left unchecked at exit.
GameRun run_unchecked(const Peer& peer, const TempDir& root, std::vector<std::string> args) {
    return run_offscreen_with(peer, root, as("Tessaly%20Wren", std::move(args)));
}

TEST(LaunchLogsProgram, ThePhoneRunsWithoutAWarningAndTheMemoryLineCountsTheRenderers) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("phone.png");
    // Two memory lines at least: the first at the first frame, the next 5 s later.
    const GameRun run =
        run_unchecked(peer, root,
                      {"--phone=on", "--mem-log", "--window-size=1280x720", "--screenshot=" + shot,
                       "--screenshot-after=6000", "--weather=none", "--quit-after-screenshot",
                       "--logout-after=30000"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    keep_in_folder(shot, "GAME_HUD_SHOTS", "phone_1280x720");
    EXPECT_FALSE(has(run.output, "does not carry out")) << run.output;
    const std::vector<MemoryLine> lines = memory_lines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    const MemoryLine& later = lines.back();
    RecordProperty("textures_mib", std::to_string(later.textures_mib));
    RecordProperty("video_mib", std::to_string(later.video_mib));
    RecordProperty("draws", std::to_string(later.draws));
    EXPECT_GT(later.static_mib, 0) << run.output;
    // The frame picture, the atlas pages and the fonts are textures; the video memory holds
    // them and the vertex buffers, render targets and 3D storage besides.
    EXPECT_GT(later.textures_mib, 1.0) << run.output;
    EXPECT_GT(later.video_mib, later.textures_mib) << run.output;
    EXPECT_GT(later.draws, 0) << run.output;
    const engine::PngResult picture = engine::Png::load(shot);
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(picture.image.width(), 1280);
}

// Without --screenshot the end window's picture is "_end.png" in the working folder.
TEST(LaunchLogsProgram, TheEndWindowIsPicturedWithNoScreenshotNamed) {
    Peer peer(GameServer::Scenario::CLOSE_IN_GAME);
    TempDir root;
    const char* before = std::getenv("ASAN_OPTIONS");
    const std::string kept = before ? before : "";
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    make_data_root(root.file("pkg"), server_cfg(peer.login_port()));
    // In the working folder `$1`; the run then waits at the character list for a player, so it
    // is ended once it says it is there (a ceiling of 120 s), and its output is shown.
    const std::string script =
        "cd \"$1\" || exit 1; shift; \"$@\" > run.log 2>&1 & pid=$!; i=0; "
        "while [ $i -lt 600 ] && ! grep -q 'Session: back at the character list' run.log; do "
        "sleep 0.2; i=$((i+1)); done; kill $pid; wait $pid; cat run.log";
    std::vector<std::string> argv = {"/bin/sh",
                                     "-c",
                                     script,
                                     "sh",
                                     root.path(),
                                     GAME_PROGRAM,
                                     "--offscreen",
                                     "--data-dir=" + root.file("pkg"),
                                     "--user-dir=" + root.file("user"),
                                     "--"};
    for (const std::string& a :
         as("Tessaly%20Wren", {"--window-size=800x600", "--weather=none", "--end-window=respawn",
                               "--logout-after=20000"}))
        argv.push_back(a);
    const engine::ProcessRun ran = engine::Process::run(argv);
    if (before)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(ran.started) << ran.problem;
    EXPECT_TRUE(has(ran.output, "Session: screenshot _end.png")) << ran.output;
    EXPECT_TRUE(has(ran.output, "Session: back at the character list")) << ran.output;
    const engine::PngResult picture = engine::Png::load(root.file("_end.png"));
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(picture.image.width(), 800);
}

}  // namespace
