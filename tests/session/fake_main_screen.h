#pragma once
// The main screen over the fake login and game protocols, on a headless display driven frame
// by frame on a fake clock: the set-up the session's tests start from. A test sets what more it
// needs in `setup`, then calls start().

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "platform/graphics_quality.h"
#include "session/main_screen.h"
#include "session_fakes.h"

struct FakeMainScreen {
    // `args` are the game's own options; `cfg` the data root's server configuration.
    FakeMainScreen(std::vector<std::string> args, const std::string& cfg)
        : loop(clock, std::make_unique<engine::HeadlessDisplay>(),
               [this](int64_t usec) { clock.advance_msec(usec / 1000); }),
          graphics(engine::Paths(data.path(), user.path())) {
        make_data_root(data.path(), cfg);
        setup.loop = &loop;
        setup.paths = engine::Paths(data.path(), user.path());
        setup.graphics = &graphics;
        setup.arguments = std::move(args);
        setup.make_login = [this](const SessionContent&) {
            auto p = std::make_unique<FakeLoginProtocol>();
            login = p.get();
            logins_made++;
            return p;
        };
        setup.make_game = [this](const SessionContent&, GameState&) {
            auto p = std::make_unique<FakeGameProtocol>();
            game = p.get();
            games_made++;
            return p;
        };
    }
    FakeMainScreen(const FakeMainScreen&) = delete;
    FakeMainScreen& operator=(const FakeMainScreen&) = delete;

    // Lets the loop make the main screen from `setup` as it now stands.
    void start() { loop.set_screen_factory(MainScreen::factory(setup, kept)); }

    TempDir data;
    TempDir user;
    engine::FakeClock clock{1000};
    engine::FrameLoop loop;
    GraphicsQuality graphics;
    SessionSetup setup;
    SessionKept kept;
    FakeLoginProtocol* login = nullptr;  // the last made
    FakeGameProtocol* game = nullptr;    // the last made
    int logins_made = 0;
    int games_made = 0;
};
