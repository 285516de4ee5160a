// What the settings and the command line drive beyond the views: the targets the client's
// settings are applied to (graphics, texture density, vsync, the window's mode), the window's
// size, the frame cap as the focus changes, and the warning for options this build does not
// carry out.

#include <algorithm>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/os.h"
#include "session/game_session.h"
#include "session/session_login.h"
#include "session/session_views.h"

using engine::Log;

namespace {

// The options this build carries out; the others wait for the views and actions they drive.
constexpr std::string_view CARRIED_OUT[] = {
    "--account",
    "--password",
    "--character",
    "--lights",
    "--graphics",
    "--vsync",
    "--smart-walk",
    "--logout-after",
    "--signup",
    "--fps-log",
    "--fps-seconds",
    "--mem-log",
    "--pass-times",
    "--frame-times",
    "--frame-step-msec",
    "--equip",
    "--use",
    "--cast",
    "--cast-every",
    "--cast-at",
    "--act-at",
    "--act-after",
    "--attack",
    "--stance",
    "--follow-attack",
    "--attack-players",
    "--type",
    "--ride",
    "--invite",
    "--join",
    "--trade",
    "--offer",
    "--accept-trade",
    "--npc-window",
    "--screenshot",
    "--screenshot-after",
    "--quit-after-screenshot",
    "--screenshot-on-text",
    "--screenshot-text-wait",
    "--screenshot-on",
    "--screenshot-on-wait",
    "--window-size",
    "--zoom",
    "--ambient-light",
    "--weather",
    "--cover",
    "--point",
    "--point-px",
    "--click",
    "--shift",
    "--clicks",
    "--drag",
    "--dump-layers",
    "--exit-menu",
    "--creature-menu",
    "--hotkey-picker",
    "--options-window",
    "--tab",
    "--spell-group",
    "--spell-hover",
    "--map-window",
    "--end-window",
    "--phone",
};

// The smallest window the game is laid out for.
constexpr int SMALLEST_WINDOW_W = 800;
constexpr int SMALLEST_WINDOW_H = 600;

}  // namespace

// ---- the settings' targets ----

std::string GameSession::settings_path() const {
    return _setup.paths.user(SETTINGS_PATH);
}

SettingsTargets GameSession::settings_targets() {
    SettingsTargets targets;
    targets.loop = _setup.loop;
    targets.graphics = _setup.graphics;
    if (TextureQuality* quality = _setup.texture_quality)
        targets.set_texture_density = [quality](int density) { quality->set_max_density(density); };
    engine::VideoDisplay* video = _setup.video;
    if (!video) return targets;
    // Only a window swaps its pictures with the display's refresh.
    if (video->name() == "window") targets.set_vsync = [video](bool on) { video->set_vsync(on); };
    // The window's mode follows the setting unless the command line sizes it (or on a phone).
    const bool sized = _options.window_size.width > 0 && _options.window_size.height > 0;
    if (!sized && !engine::Os::has_feature(MOBILE_FEATURE))
        targets.set_fullscreen = [video](bool on) {
            if (video->fullscreen() == on) return;
            video->set_fullscreen(on);
            if (!on) video->maximise();
            Log::progress(on ? "Session: the window fills the screen"
                             : "Session: the window is maximised");
        };
    return targets;
}

void GameSession::on_focus(bool focused) {
    if (_setup.loop && !_ended) _setup.loop->set_fps_cap(_settings.max_fps(focused));
    if (_views && !_ended) _views->focus_changed(focused);
    if (_screen && !_ended) _screen->focus_changed(focused);
}
// ---- the window ----

GameSession::WindowMode GameSession::opening_window_mode(bool mobile, bool fullscreen) {
    return mobile || fullscreen ? WindowMode::FULLSCREEN : WindowMode::MAXIMISED;
}

void GameSession::size_window() {
    engine::VideoDisplay* video = _setup.video;
    if (!video) return;
    video->set_min_size(SMALLEST_WINDOW_W, SMALLEST_WINDOW_H);
    if (_options.window_size.width > 0 && _options.window_size.height > 0) {
        video->set_size(std::max(_options.window_size.width, SMALLEST_WINDOW_W),
                        std::max(_options.window_size.height, SMALLEST_WINDOW_H));
        return;
    }
    const bool mobile = engine::Os::has_feature(MOBILE_FEATURE);
    if (opening_window_mode(mobile, _settings.fullscreen) == WindowMode::FULLSCREEN) {
        video->set_fullscreen(true);
    } else {
        video->maximise();
    }
}
// ---- the command line ----

void GameSession::warn_unsupported_options() const {
    std::vector<std::string_view> waiting;
    for (const std::string& argument : _setup.arguments) {
        const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
        const bool known = std::find(std::begin(CARRIED_OUT), std::end(CARRIED_OUT), name) !=
                           std::end(CARRIED_OUT);
        if (!known && std::find(waiting.begin(), waiting.end(), name) == waiting.end()) {
            waiting.push_back(name);
        }
    }
    if (waiting.empty()) return;
    Log::warning("Session: this build does not carry out " + LaunchOptions::name_list(waiting) +
                 " yet (their views and actions are not part of it)");
}
