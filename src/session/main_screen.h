#pragma once
// The game's main screen: the session, made anew at every reload of the frame loop, and the
// views placed beside it as they land (world view and input, use-with input, HUD frame, login
// screen, drop sounds). It starts the session when it is made and runs the session's frame
// step every frame.

#include <memory>

#include "engine/frame_loop.h"
#include "engine/signal.h"
#include "session/game_session.h"
#include "session/session_login.h"
#include "session/session_views.h"

class MainScreen : public engine::Screen {
public:
    MainScreen(SessionSetup& setup, SessionKept& kept);
    void update(const engine::FrameTime& time) override;
    GameSession& session() { return *_session; }

    // The frame loop's factory for this screen.
    static engine::FrameLoop::ScreenFactory factory(SessionSetup& setup, SessionKept& kept);

private:
    std::unique_ptr<GameSession> _session;
    // After the session: the views read its state and actions, so they go first.
    std::unique_ptr<SessionViews> _views;
    std::unique_ptr<SessionLogin> _login;
    engine::ScopedConnection _focus;
};
