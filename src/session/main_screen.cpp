#include "session/main_screen.h"

MainScreen::MainScreen(SessionSetup& setup, SessionKept& kept)
    : _session(std::make_unique<GameSession>(setup, kept)) {
    GameSession* session = _session.get();
    if (setup.loop) {
        _focus = setup.loop->focus_changed.connect(
            [session](bool focused) { session->on_focus(focused); });
    }
    // The world view and world input are made here and given to the session before it starts;
    // the use-with input, HUD frame, login screen and drop sounds join them as they land.
    if (setup.make_views) {
        _views = setup.make_views();
        _session->use_views(_views.get());
    }
    if (setup.make_login_screen) {
        _login = setup.make_login_screen();
        _session->use_login_screen(_login.get());
    }
    _session->start();
}

void MainScreen::update(const engine::FrameTime& time) {
    _session->update(time);
    if (_views) _views->frame(time.now_msec);
    if (_login) _login->frame(time.now_msec, time.delta_msec);
}

engine::FrameLoop::ScreenFactory MainScreen::factory(SessionSetup& setup, SessionKept& kept) {
    return [&setup, &kept](engine::FrameLoop&) -> std::unique_ptr<engine::Screen> {
        return std::make_unique<MainScreen>(setup, kept);
    };
}
