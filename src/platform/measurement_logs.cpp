/*
 * Turns per-frame costs into readings of about a second and CSV text, formats a periodic memory
 * line and appends frame times to a file. FpsLog::frame gathers sums and closes readings until
 * enough exist; csv prints those readings, while layers_csv prints per-picture GPU means over the
 * frames counted in the whole run. Times come in from the caller, so no clock is read here.
 * FrameTimesFile owns its file handle from the first successful open to its destruction.
 */
#include "platform/measurement_logs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/text.h"

// ---- FpsLog ----

FpsLog::FpsLog(int seconds, int64_t entered_msec)
    : _seconds(std::max(1, seconds)), _entered_msec(entered_msec) {
}

// The frame that closes a reading is counted into the next one, not into the one it closes. The
// frame that completes the last reading is counted nowhere.
bool FpsLog::frame(int64_t now_msec, const FrameCost& cost,
                   const std::vector<double>& picture_gpu_msec) {
    if (done()) return true;
    // Settling frames leave no trace: _last_frame_msec stays unset too, so the first counted frame
    // has no gap to measure.
    if (now_msec < _entered_msec + SETTLE_MSEC) return false;
    if (_reading_start_msec < 0) _reading_start_msec = now_msec;
    // The frame count must also differ from the previous reading's: after a reading of 60 frames,
    // a count of 60 stays open and closes one frame later with 61. The test for _frames > 0 keeps
    // the means below from dividing by zero.
    const bool closes = now_msec - _reading_start_msec > SECOND_MSEC &&
                        _frames != _last_reading_frames && _frames > 0;
    if (closes) {
        Reading reading;
        reading.frames = _frames;
        reading.mean.script_msec = _sum.script_msec / _frames;
        reading.mean.render_cpu_msec = _sum.render_cpu_msec / _frames;
        reading.mean.gpu_msec = _sum.gpu_msec / _frames;
        reading.worst_gap_msec = _worst_gap_msec;
        _readings.push_back(reading);
        _last_reading_frames = _frames;
        _frames = 0;
        _sum = FrameCost();
        _worst_gap_msec = 0;
        _reading_start_msec = now_msec;
        if (done()) return true;
    }
    _frames++;
    _sum.script_msec += cost.script_msec;
    _sum.render_cpu_msec += cost.render_cpu_msec;
    _sum.gpu_msec += cost.gpu_msec;
    // A picture that first appears late starts at 0 and is still averaged over all counted frames.
    if (_picture_gpu_sum.size() < picture_gpu_msec.size()) {
        _picture_gpu_sum.resize(picture_gpu_msec.size(), 0.0);
    }
    for (size_t i = 0; i < picture_gpu_msec.size(); i++) _picture_gpu_sum[i] += picture_gpu_msec[i];
    // Goes up once a frame, not once a picture, as the divisor for layers_csv.
    _pictures_counted++;
    // _last_frame_msec outlives a closed reading, so a gap across the border falls to the new
    // reading.
    if (_last_frame_msec >= 0) {
        _worst_gap_msec = std::max(_worst_gap_msec, now_msec - _last_frame_msec);
    }
    _last_frame_msec = now_msec;
    return false;
}

std::string FpsLog::csv(bool lights, int64_t world_light) const {
    std::string out(HEADER);
    out += "\n";
    for (size_t i = 0; i < _readings.size(); i++) {
        const Reading& r = _readings[i];
        out += engine::Text::format("%d,%d,%s,%d,%.3f,%.3f,%.3f,%d", int64_t(i + 1), r.frames,
                                    lights ? "on" : "off", world_light, r.mean.script_msec,
                                    r.mean.render_cpu_msec, r.mean.gpu_msec, r.worst_gap_msec);
        out += "\n";
    }
    return out;
}

std::string FpsLog::layers_csv(const std::vector<std::string>& names, std::string* problem) const {
    if (names.size() != _picture_gpu_sum.size()) {
        if (problem) {
            *problem =
                engine::Text::format("FpsLog: %d names for %d pictures", int64_t(names.size()),
                                     int64_t(_picture_gpu_sum.size()));
        }
        return "";
    }
    const double counted = double(std::max<int64_t>(1, _pictures_counted));
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices keeps names and sums paired; equal sums stay in the order given.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return _picture_gpu_sum[a] > _picture_gpu_sum[b];
    });
    std::string out(LAYERS_HEADER);
    out += "\n";
    for (size_t i : order) {
        out += engine::Text::format("%s,%.3f", names[i], _picture_gpu_sum[i] / counted) + "\n";
    }
    return out;
}

std::string FpsLog::layers_path(const std::string& fps_log_path) {
    const size_t slash = fps_log_path.rfind('/');
    const size_t dot = fps_log_path.rfind('.');
    // "out/fps.csv" gives "out/fps_camadas.csv". A dot in a folder name, or one that starts the
    // file name after a slash, is no extension.
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = has_extension ? fps_log_path.substr(0, dot) : fps_log_path;
    return stem + std::string(LAYERS_SUFFIX);
}

// ---- MemoryLog ----

bool MemoryLog::due(int64_t now_msec) {
    if (now_msec < _next_msec) return false;
    // Counted from this call, not from the missed due time: a call at 7000 sets the next to 12000.
    _next_msec = now_msec + PERIOD_MSEC;
    return true;
}

std::string MemoryLog::line(const Readings& r) {
    return engine::Text::format(
        "Memory: static %.1f MiB, textures %.1f MiB, video %.1f MiB, %d fps, process %.2f ms, "
        "%d draws",
        double(r.static_bytes) / MIB, double(r.texture_bytes) / MIB, double(r.video_bytes) / MIB,
        int64_t(std::llround(r.fps)), r.script_msec, int64_t(std::llround(r.draws)));
}

// ---- FrameTimesFile ----

FrameTimesFile::~FrameTimesFile() {
    if (_file) std::fclose(_file);
}

// The path matters only while no file is open. After a failed open the handle stays null, so the
// next call tries again.
std::string FrameTimesFile::write(const std::string& path, int64_t now_usec) {
    if (!_file) {
        _file = std::fopen(path.c_str(), "w");
        if (!_file) return std::strerror(errno);
    }
    std::fprintf(_file, "%lld\n", static_cast<long long>(now_usec));
    std::fflush(_file);
    return "";
}
