#include "session/main_screen.h"

MainScreen::MainScreen(SessionSetup& setup, SessionKept& kept)
    : _session(std::make_unique<GameSession>(setup, kept)) {
    GameSession* session = _session.get();
    if (setup.loop) {
        _focus = setup.loop->focus_changed.connect(
            [session](bool focused) { session->on_focus(focused); });
    }
    // seam: views: the world view, world input, use-with input, HUD frame, login screen and
    // drop sounds are made here and given to the session before it starts.
    _session->start();
}

void MainScreen::update(const engine::FrameTime& time) {
    _session->update(time);
}

engine::FrameLoop::ScreenFactory MainScreen::factory(SessionSetup& setup, SessionKept& kept) {
    return [&setup, &kept](engine::FrameLoop&) -> std::unique_ptr<engine::Screen> {
        return std::make_unique<MainScreen>(setup, kept);
    };
}
