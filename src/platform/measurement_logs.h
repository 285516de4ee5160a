#pragma once
// The measurement logs of unattended runs: the fps log (readings of one second after a settling
// time, written as CSV with a per-picture companion), the periodic memory line and the
// frame-times file. They only count and write; what they measure is handed in by the session.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One frame's cost in ms: the script step, the renderer's CPU time, the GPU time.
struct FrameCost {
    double script_msec = 0;
    double render_cpu_msec = 0;
    double gpu_msec = 0;
};

class FpsLog {
public:
    static constexpr int64_t SETTLE_MSEC = 2000;
    static constexpr int64_t SECOND_MSEC = 1000;
    static constexpr std::string_view HEADER =
        "segundo,fps,luz,luz_do_mundo,script_ms,render_cpu_ms,gpu_ms,pior_quadro_ms";
    static constexpr std::string_view LAYERS_SUFFIX = "_camadas.csv";
    static constexpr std::string_view LAYERS_HEADER = "camada,gpu_ms";

    struct Reading {
        int frames = 0;
        FrameCost mean;
        int64_t worst_gap_msec = 0;
    };

    FpsLog(int seconds, int64_t entered_msec);

    // Counts one frame; `picture_gpu_msec` holds each measured picture's GPU ms. True once done.
    bool frame(int64_t now_msec, const FrameCost& cost,
               const std::vector<double>& picture_gpu_msec = {});
    bool done() const { return int(_readings.size()) >= _seconds; }
    const std::vector<Reading>& readings() const { return _readings; }

    // The CSV text of the readings, lights and the world light as the run had them.
    std::string csv(bool lights, int64_t world_light) const;
    // The companion's text, costliest picture first; "" with `problem` set when the names do
    // not match the pictures in number.
    std::string layers_csv(const std::vector<std::string>& names, std::string* problem) const;
    static std::string layers_path(const std::string& fps_log_path);

private:
    int _seconds;
    int64_t _entered_msec;
    std::vector<Reading> _readings;
    int _frames = 0;
    FrameCost _sum;
    int64_t _worst_gap_msec = 0;
    int64_t _reading_start_msec = -1;
    int64_t _last_frame_msec = -1;
    int _last_reading_frames = -1;
    std::vector<double> _picture_gpu_sum;
    int64_t _pictures_counted = 0;
};

// The periodic memory line.
class MemoryLog {
public:
    static constexpr int64_t PERIOD_MSEC = 5000;
    static constexpr double MIB = 1048576.0;
    static constexpr double MSEC = 1000.0;

    // What one line reports; the renderer's counters stay 0 where nothing is drawn.
    struct Readings {
        int64_t static_bytes = 0;
        int64_t texture_bytes = 0;
        int64_t video_bytes = 0;
        double fps = 0;
        double script_msec = 0;
        double draws = 0;
    };

    bool due(int64_t now_msec);  // true at most once a period, the first at the first frame
    static std::string line(const Readings& readings);

private:
    int64_t _next_msec = 0;
};

// The frame-times file: one line of microseconds a frame, flushed. Opened (emptied) at its first
// line and then kept for the whole process, so it is made once by the program and handed on.
class FrameTimesFile {
public:
    FrameTimesFile() = default;
    ~FrameTimesFile();
    FrameTimesFile(const FrameTimesFile&) = delete;
    FrameTimesFile& operator=(const FrameTimesFile&) = delete;

    // Appends a line; opens `path` first when not open. "" or the system's error text.
    std::string write(const std::string& path, int64_t now_usec);
    bool is_open() const { return _file != nullptr; }

private:
    std::FILE* _file = nullptr;
};
