// The measurement lines: the fps log (and its per-picture companion) over the seconds after
// entering, the memory lines of --mem-log and the frame times of --frame-times.

#include <algorithm>

#include "engine/display_video.h"
#include "engine/gpu_tally.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/render3d.h"
#include "engine/text.h"
#include "platform/settings_file.h"
#include "session/game_session.h"

using engine::Log;
using engine::Text;

// ---- measurement lines ----

void GameSession::count_fps_frame(int64_t now_msec) {
    if (_options.fps_log.empty() || _fps_written || !entered() || leaving()) return;
    auto* video = dynamic_cast<engine::VideoDisplay*>(&_setup.loop->display());
    if (!_fps_log) {
        _fps_log = std::make_unique<FpsLog>(_options.fps_seconds, _entered_msec);
        // The window's own picture, then the off-screen pictures drawn at this point (the
        // figures, the effect pictures).
        _fps_pictures.clear();
        if (video && video->draws()) {
            _fps_pictures.push_back({true, nullptr, "window", video->canvas_frames()});
            for (const engine::View3D* v : video->views3d) {
                std::string name = v->name.empty()
                                       ? "picture" + std::to_string(_fps_pictures.size() + 1)
                                       : v->name;
                std::replace(name.begin(), name.end(), ',', '_');
                _fps_pictures.push_back({false, v, name, v->times_drawn()});
            }
        }
    }
    // The pictures drawn since the last frame join the cost with their CPU and GPU times; a
    // picture gone from the display or not drawn costs nothing.
    FrameCost cost;
    cost.script_msec = double(_setup.loop->real_clock().now_usec() - _frame_start_usec) / 1000.0;
    std::vector<double> pictures(_fps_pictures.size(), 0.0);
    for (size_t i = 0; i < _fps_pictures.size(); i++) {
        MeasuredPicture& m = _fps_pictures[i];
        if (m.window) {
            if (!video || video->canvas_frames() == m.drawn) continue;
            m.drawn = video->canvas_frames();
            pictures[i] = double(std::max<int64_t>(0, video->canvas_gpu_usec())) / 1000.0;
            cost.gpu_msec += pictures[i];
            cost.render_cpu_msec += double(video->canvas_cpu_usec()) / 1000.0;
            continue;
        }
        if (!video || std::find(video->views3d.begin(), video->views3d.end(), m.view) ==
                          video->views3d.end()) {
            m.view = nullptr;
            continue;
        }
        if (m.view->times_drawn() == m.drawn) continue;
        m.drawn = m.view->times_drawn();
        pictures[i] = double(std::max<int64_t>(0, m.view->gpu_usec())) / 1000.0;
        cost.gpu_msec += pictures[i];
        cost.render_cpu_msec += double(m.view->cpu_usec()) / 1000.0;
    }
    if (!_fps_log->frame(now_msec, cost, pictures)) return;
    _fps_written = true;
    const std::string path = _options.fps_log;
    std::string problem = engine::Files::write_atomic(
        path, _fps_log->csv(_settings.lights, _state.world_light_intensity));
    // The per-picture companion, where pictures are drawn; a run without a renderer measures
    // none, so it has no companion.
    if (problem.empty() && video && video->draws()) {
        std::vector<std::string> names;
        for (const MeasuredPicture& m : _fps_pictures) names.push_back(m.name);
        std::string mismatch;
        const std::string layers = _fps_log->layers_csv(names, &mismatch);
        if (!mismatch.empty()) {
            Log::error(mismatch);
            problem = mismatch;
        } else {
            problem = engine::Files::write_atomic(FpsLog::layers_path(path), layers);
        }
    }
    if (!problem.empty()) {
        Log::error(
            Text::format("Session: cannot write %s (%s)", path, SettingsFile::reason_of(problem)));
    } else {
        Log::progress(Text::format("Session: fps %s", path));
    }
    if (_script) _script->cancel_attack();
    leave();
}

void GameSession::write_memory_line(const engine::FrameTime& time) {
    if (!_options.mem_log || !_memory_log.due(time.now_msec)) return;
    MemoryLog::Readings readings;
    readings.static_bytes = std::max<int64_t>(0, engine::Os::resident_memory_bytes());
    readings.fps = time.delta_msec > 0 ? 1000.0 / double(time.delta_msec) : 0.0;
    readings.script_msec = _last_script_msec;
    readings.texture_bytes = engine::GpuTally::texture_bytes();
    readings.video_bytes = engine::GpuTally::video_bytes();
    readings.draws = double(engine::GpuTally::draws());
    Log::progress(MemoryLog::line(readings));
}

void GameSession::write_frame_time() {
    if (_options.frame_times.empty() || _frame_times_failed) return;
    const std::string error =
        _kept.frame_times.write(_options.frame_times, _setup.loop->clock().now_usec());
    if (error.empty()) return;
    Log::error(Text::format("--frame-times cannot write %s: %s", _options.frame_times, error));
    _frame_times_failed = true;
}
