#include "session/game_session.h"

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/tcp_server.h"
#include "fake_main_screen.h"
#include "hud_like_views.h"
#include "net/transport.h"
#include "platform/graphics_quality.h"
#include "session/login_texts.h"
#include "session/main_screen.h"
#include "session/player_actions.h"
#include "session/reference_protocols.h"
#include "session/session_views.h"
#include "session_fakes.h"

namespace {

using engine::Files;
using Failure = LoginProtocol::Failure;

const char* PASSWORD = "lantern-moss-7";
// Frames until the login is asked and polled: a frame a loading step of the content (items,
// world art, its one plate table, HUD, outfits, tabs, marks), then the login.
constexpr int LOADED = 8;

// A main screen over fake protocols, driven frame by frame on a fake clock.
class Harness : public FakeMainScreen {
public:
    explicit Harness(std::vector<std::string> args, const std::string& accounts = "",
                     int login_port = 7300)
        : FakeMainScreen(std::move(args), server_cfg(login_port, accounts)) {
        start();
    }

    // Runs frames `step` ms apart; false once the loop quit.
    bool frames(int count, int64_t step = 16) {
        for (int i = 0; i < count; i++) {
            if (!loop.step()) return false;
            clock.advance_msec(step);
        }
        return !loop.quitting();
    }
    GameSession& session() { return static_cast<MainScreen*>(loop.screen())->session(); }

    // Logs in and answers with a list of that one character.
    void receive_list(const std::string& name = "Tessaly Wren") {
        frames(LOADED);
        ASSERT_TRUE(login);
        CharacterList list;
        list.characters.emplace_back(name, "Emberfall", "127.0.0.1", 7301);
        login->character_list_received.emit(list);
    }
    // Logs in and enters with the list's one character.
    void enter(const std::string& name = "Tessaly Wren") {
        receive_list(name);
        ASSERT_TRUE(game);
        game->entered_world.emit();
    }
    std::string text(const char* key) { return LoginTexts::load_from(setup.paths)->text(key); }
};

std::vector<std::string> unattended(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--account=100001", std::string("--password=") + PASSWORD,
                                     "--character=Tessaly%20Wren"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(GameSession, UnattendedRunLogsInAndEnters) {
    engine::LogCapture log;
    Harness h(unattended());
    h.frames(LOADED);
    ASSERT_EQ(h.logins_made, 1);
    ASSERT_EQ(h.login->logins.size(), 1u);
    EXPECT_EQ(h.login->logins[0].host, "127.0.0.1");
    EXPECT_EQ(h.login->logins[0].port, 7300);
    EXPECT_EQ(h.login->logins[0].account, "100001");
    EXPECT_EQ(h.login->logins[0].password, PASSWORD);
    EXPECT_GT(h.login->polls, 0);
    EXPECT_EQ(h.games_made, 0);  // nothing to poll before a character is chosen

    CharacterList list;
    list.characters.emplace_back("Orrin Vale", "Emberfall", "127.0.0.1", 7301);
    list.characters.emplace_back("Tessaly Wren", "Emberfall", "127.0.0.2", 7302);
    h.login->character_list_received.emit(list);
    ASSERT_EQ(h.games_made, 1);
    EXPECT_EQ(h.game->calls, std::vector<std::string>{"enter_world"});
    EXPECT_EQ(h.game->host, "127.0.0.2");
    EXPECT_EQ(h.game->port, 7302);
    EXPECT_EQ(h.game->account, "100001");
    EXPECT_EQ(h.game->character, "Tessaly Wren");
    EXPECT_EQ(h.session().state().player.name, "Tessaly Wren");
    EXPECT_TRUE(h.frames(3));
    EXPECT_GT(h.game->polls, 0);
    EXPECT_FALSE(h.session().entered());

    h.session().state().player.server_position = Position{1010, 1011, 7};
    h.game->entered_world.emit();
    EXPECT_TRUE(h.session().entered());
    EXPECT_EQ(log.progress().back(), "Session: Tessaly Wren in the world at (1010, 1011, 7)");
    EXPECT_TRUE(h.frames(3));
    for (const std::string& line : log.errors()) EXPECT_EQ(line.find(PASSWORD), std::string::npos);
}

TEST(GameSession, EveryWayOutOfAnUnattendedRun) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> act;
        int exit_code;
        std::string logged;  // the last error line, "" for none
    };
    Harness texts({});
    const std::vector<Case> cases = {
        {"refused login",
         [](Harness& h) {
             h.frames(LOADED);
             h.login->login_failed.emit(Failure::SERVER_REFUSED,
                                        "Account number or password is not correct.");
         },
         1, "Session: login failed: Account number or password is not correct."},
        {"login times out",
         [](Harness& h) {
             h.frames(LOADED);
             h.login->login_failed.emit(Failure::TIMED_OUT, "");
         },
         1, "Session: login failed: " + texts.text("timed_out")},
        {"bad reply",
         [](Harness& h) {
             h.frames(LOADED);
             h.login->login_failed.emit(Failure::MALFORMED_REPLY, "");
         },
         1, "Session: login failed: " + texts.text("malformed_reply")},
        {"character missing", [](Harness& h) { h.receive_list("Tessaly"); }, 1,
         "Session: character Tessaly Wren is not on the account"},
        {"entering refused",
         [](Harness& h) {
             h.receive_list();
             h.game->enter_failed.emit(GameProtocol::Failure::SERVER_REFUSED, "Closed for now.");
         },
         1, "Session: session over: Closed for now."},
        {"connection lost in the world",
         [](Harness& h) {
             h.enter();
             h.game->connection_ended.emit(GameProtocol::Failure::CONNECTION_LOST, "");
         },
         1, "Session: session over: " + texts.text("connection_lost")},
        {"waiting list",
         [](Harness& h) {
             h.receive_list();
             h.game->waiting_list.emit("Too many players.", 12);
         },
         1,
         "Session: session over: Too many players. (the waiting list asks to come back in 12 s)"},
        {"waiting list in the world",
         [](Harness& h) {
             h.enter();
             h.game->waiting_list.emit("Too many players.", 12);
             EXPECT_TRUE(h.session().game_protocol()) << "the actions hold it";
         },
         1,
         "Session: session over: Too many players. (the waiting list asks to come back in 12 s)"},
        {"waiting list as the logout's answer",
         [](Harness& h) {
             h.enter();
             h.session().request_logout();
             h.game->waiting_list.emit("Too many players.", 12);
         },
         0, ""},
        {"logout to the list, no answer",
         [](Harness& h) {
             h.enter();
             h.session().request_logout();
             h.session().request_logout();
             EXPECT_EQ(h.game->count("logout"), 1);
             EXPECT_TRUE(h.frames(600, 16));  // 9.6 s: still waiting
             h.frames(50, 16);
         },
         0, "Session: the server did not answer the logout"},
        {"leave in the world, server closes",
         [](Harness& h) {
             h.enter();
             h.session().leave();
             h.session().leave();
             EXPECT_EQ(h.game->count("logout"), 1);
             h.frames(3);
             h.game->logged_out.emit();
         },
         0, ""},
        {"leave in the world, connection ends",
         [](Harness& h) {
             h.enter();
             h.session().leave();
             h.game->connection_ended.emit(GameProtocol::Failure::CONNECTION_LOST, "");
         },
         0, ""},
        {"leave, no answer",
         [](Harness& h) {
             h.enter();
             h.session().leave();
             EXPECT_TRUE(h.frames(600, 16));  // 9.6 s: still waiting
             h.frames(50, 16);
         },
         0, "Session: the server did not answer the logout"},
        {"leave before entering",
         [](Harness& h) {
             h.frames(LOADED);
             h.session().leave();
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        Harness h(unattended());
        c.act(h);
        h.frames(2);
        EXPECT_TRUE(h.loop.quitting());
        EXPECT_EQ(h.loop.exit_code(), c.exit_code);
        const std::vector<std::string> errors = log.errors();
        EXPECT_EQ(errors.empty() ? std::string() : errors.back(), c.logged);
        EXPECT_TRUE(h.kept.after_logout_password.empty());
    }
}

// A server on loopback that takes every connection and answers with one byte every DRIP_MSEC
// of a frame that never ends: each byte restarts the connection's silence timeout.
class DrippingServer {
public:
    static constexpr int64_t DRIP_MSEC = 8000;

    DrippingServer() { EXPECT_TRUE(_listener.listen("127.0.0.1", 0)) << _listener.error(); }
    int port() const { return _listener.port(); }
    int dripped() const { return _dripped; }
    void step(int64_t now_msec) {
        while (std::unique_ptr<engine::TcpClient> client = _listener.accept()) {
            _peers.push_back(std::move(client));
        }
        const bool due = !_peers.empty() && (_last_drip < 0 || now_msec - _last_drip >= DRIP_MSEC);
        for (const auto& peer : _peers) {
            peer->poll();
            if (!due) continue;
            // A 200-byte frame: its length, then its body, a byte at a time.
            const uint8_t byte = _dripped == 0 ? 200 : 0;
            peer->write(&byte, 1);
        }
        if (due) {
            _dripped++;
            _last_drip = now_msec;
        }
    }

private:
    engine::TcpServer _listener;
    std::vector<std::unique_ptr<engine::TcpClient>> _peers;
    int64_t _last_drip = -1;
    int _dripped = 0;
};

// A login server, or a game server while entering, that trickles its answer holds the run no
// longer than the deadline: the real protocols over real sockets, frames a second apart. The
// deadline lies past the connection's silence timeout, which the trickle keeps from firing.
// Frames that step the clock (a scripted picture's) leave the deadline on the real time.
TEST(GameSession, ATricklingServerCannotStretchTheLoginOrTheEntering) {
    constexpr int64_t DEADLINE = 45000;
    static_assert(DEADLINE > Transport::TIMEOUT_MSEC + DrippingServer::DRIP_MSEC);
    const struct {
        bool entering, stepped;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& [entering, stepped] : cases) {
        SCOPED_TRACE(std::string(entering ? "entering" : "login") + (stepped ? ", stepped" : ""));
        engine::LogCapture log;
        DrippingServer server;
        Harness h(unattended(), "", entering ? 7300 : server.port());
        h.setup.login_deadline_msec = DEADLINE;
        h.setup.enter_deadline_msec = DEADLINE;
        if (!entering) h.setup.make_login = ReferenceProtocols::login(h.clock);
        h.setup.make_game =
            ReferenceProtocols::game(nullptr, h.data.path(), h.loop.clock(), &h.loop.real_clock());
        h.frames(LOADED);
        if (stepped) h.loop.set_frame_step_usec(50'000);  // a twentieth of each frame's second
        if (entering) {
            ASSERT_TRUE(h.login);
            CharacterList list;
            list.characters.emplace_back("Tessaly Wren", "Emberfall", "127.0.0.1", server.port());
            h.login->character_list_received.emit(list);
        }
        const int64_t asked = h.clock.now_msec();
        int64_t ended = -1;
        for (int i = 0; i < 120 && ended < 0; i++) {  // two minutes, far past 30 s of silence
            server.step(h.clock.now_msec());
            if (!h.frames(1, 1000)) ended = h.clock.now_msec();
        }
        ASSERT_GE(ended, 0) << "the trickle held the run";
        EXPECT_GE(server.dripped(), 5);
        EXPECT_GT(ended - asked, DEADLINE);
        EXPECT_LE(ended - asked, DEADLINE + 2000);
        EXPECT_EQ(h.loop.exit_code(), 1);
        const std::vector<std::string> errors = log.errors();
        ASSERT_GE(errors.size(), 2u);
        EXPECT_EQ(errors[errors.size() - 2],
                  entering ? "Session: the game server did not let Tessaly Wren in within 45000 ms"
                           : "Session: the login server sent no character list within 45000 ms");
        EXPECT_EQ(errors.back(),
                  std::string(entering ? "Session: session over: " : "Session: login failed: ") +
                      h.text("timed_out"));
    }
}

TEST(GameSession, StartUpProblemsAreFatal) {
    const struct {
        std::vector<std::string> args;
        const char* remove;
        const char* logged;
    } cases[] = {
        {{"--zoom=x"}, "", "Session: --zoom takes a count of steps, not 'x'"},
        {unattended(), "data/item_properties.json",
         "Session: content or server address missing (see the errors above)"},
        {{},
         "",
         "Session: the login screen is not part of this build (log in with --account and "
         "--character)"},
        {{"--signup"},
         "",
         "Session: --signup needs a server with a site ([site] accounts in its server.cfg)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        engine::LogCapture log;
        Harness h(c.args);
        if (*c.remove) Files::remove(h.data.file(c.remove));
        h.frames(LOADED + 1);
        EXPECT_EQ(h.loop.exit_code(), 1);
        ASSERT_FALSE(log.errors().empty());
        EXPECT_EQ(log.errors().back(), c.logged);
        EXPECT_EQ(h.logins_made, 0);
    }
}

// An account number is digits only, for the session as for the login request: "+5" is an
// e-mail-style login that the site resolves, never a number for the login server.
TEST(GameSession, OnlyDigitsMakeAnAccountNumber) {
    const struct {
        const char* account;
        bool straight_to_login;
    } cases[] = {
        {"100001", true}, {"+5", false}, {"-5", false}, {"5 ", false}, {"hero@example.org", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(GameSession::is_account_number(c.account), c.straight_to_login);
        engine::LogCapture log;
        Harness h({std::string("--account=") + c.account, "--password=x", "--character=Y"},
                  "http://127.0.0.1:1/accounts/service");
        h.frames(LOADED);
        EXPECT_EQ(h.logins_made, c.straight_to_login ? 1 : 0);
    }
    // Without an accounts site every login goes to the login server as it is.
    Harness h({"--account=hero@example.org", "--password=x", "--character=Y"});
    h.frames(LOADED);
    ASSERT_EQ(h.logins_made, 1);
    EXPECT_EQ(h.login->logins[0].account, "hero@example.org");
}

TEST(GameSession, ScriptedLogoutReloadsWithTheListThenEnds) {
    engine::LogCapture log;
    Harness h(unattended({"--logout-after=1000"}));
    h.enter();
    h.frames(30);
    EXPECT_EQ(h.game->count("logout"), 0);
    h.frames(40);
    EXPECT_EQ(h.game->count("logout"), 1);
    h.frames(20);
    EXPECT_EQ(h.game->count("logout"), 1);  // once
    h.game->logged_out.emit();              // not leaving: a new game with the list
    EXPECT_TRUE(h.kept.after_logout.has_value());
    EXPECT_EQ(h.kept.after_logout_password, PASSWORD);
    h.frames(3);
    EXPECT_TRUE(h.loop.quitting());
    EXPECT_EQ(h.loop.exit_code(), 0);
    EXPECT_FALSE(h.kept.after_logout.has_value());
    EXPECT_TRUE(h.kept.after_logout_password.empty());
    EXPECT_EQ(h.logins_made, 1);  // the second start loaded nothing and logged in to nothing
    EXPECT_TRUE(h.kept.content != nullptr);
    std::vector<std::string> progress = log.progress();
    EXPECT_NE(std::find(progress.begin(), progress.end(), "Session: Logout asked"), progress.end());
}

TEST(GameSession, FpsLogIsWrittenThenTheSessionLeaves) {
    engine::LogCapture log;
    Harness h({});
    const std::string fps = h.user.file("fps.csv");
    const std::string times = h.user.file("times.txt");
    h.setup.arguments =
        unattended({"--fps-log=" + fps, "--fps-seconds=1", "--frame-times=" + times, "--mem-log"});
    h.enter();
    EXPECT_EQ(h.loop.fps_cap(), 0);  // the fps log measures the uncapped rate
    h.frames(150, 20);               // 3 s in the world
    EXPECT_EQ(h.game->count("logout"), 0);
    h.frames(10, 20);
    EXPECT_EQ(h.game->count("logout"), 1);
    const std::string csv = Files::read_all(fps).bytes;
    EXPECT_EQ(
        csv.rfind("segundo,fps,luz,luz_do_mundo,script_ms,render_cpu_ms,gpu_ms,pior_quadro_ms\n1,",
                  0),
        0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_FALSE(Files::exists(FpsLog::layers_path(fps)));  // no pictures measured headless
    const std::vector<std::string> progress = log.progress();
    EXPECT_NE(std::find(progress.begin(), progress.end(), "Session: fps " + fps), progress.end());
    EXPECT_EQ(progress.front().rfind("Memory: static ", 0), 0u);
    h.game->logged_out.emit();
    h.frames(2);
    EXPECT_EQ(h.loop.exit_code(), 0);
    const std::string lines = Files::read_all(times).bytes;
    EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'), 150);
}

TEST(GameSession, FocusSetsTheCap) {
    Harness h(unattended());
    h.frames(2);
    EXPECT_EQ(h.loop.fps_cap(), 60);
    h.loop.set_focus(false);
    EXPECT_EQ(h.loop.fps_cap(), 15);
    h.loop.set_focus(true);
    EXPECT_EQ(h.loop.fps_cap(), 60);
}

TEST(GameSession, TheSettingsCapThePictureDensity) {
    Harness h(unattended());
    TextureQuality quality;
    h.setup.texture_quality = &quality;
    ASSERT_EQ(Files::write_atomic(h.user.file("settings.cfg"), "[options]\ntexture_quality = 1\n"),
              "");
    h.frames(2);
    EXPECT_EQ(quality.max_density(), 1);
}

// A settings file damaged by one line (a hand edit, a torn write) keeps every option and section
// that still reads: the session reads them, sets the damaged file aside and writes a whole one
// before the hotkeys are read at the entering, so neither the options nor the cells are lost.
TEST(GameSession, ADamagedSettingsFileKeepsWhatStillReads) {
    Harness h(unattended());
    const std::string path = h.user.file("settings.cfg");
    const std::string damaged =
        "[options]\nsmart_walk = true\nfps_limit = sixty\nlights = false\n"
        "[hotkeys]\ncells = [{\"key\": \"F1\", \"spell\": \"Light\"}]\n";
    ASSERT_EQ(Files::write_atomic(path, damaged), "");
    engine::LogCapture log;
    h.enter();
    ASSERT_NE(h.session().actions(), nullptr);
    const ClientSettings& settings = h.session().settings();
    EXPECT_TRUE(settings.smart_walk);
    EXPECT_FALSE(settings.lights);
    EXPECT_EQ(settings.fps_limit, ClientSettings::DEFAULT_FPS);
    EXPECT_EQ(h.session().actions()->hotkeys.spell_in(0), "Light");
    EXPECT_EQ(Files::read_all(path + ".bad").bytes, damaged);
    engine::KeyFile file;
    ASSERT_EQ(file.load(path), "");
    bool lights = true;
    EXPECT_TRUE(file.get_bool("options", "lights", lights));
    EXPECT_FALSE(lights);
    EXPECT_TRUE(file.has_key("hotkeys", "cells"));
    const std::vector<std::string> errors = log.errors();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Client settings: " + path +
                             " cannot be read whole (line 3: \"sixty\" is not a value (texts go in "
                             "double quotes)); lines left out: 1");
    EXPECT_NE(errors[1].find("kept as " + path + ".bad"), std::string::npos) << errors[1];
}

// The options a restart reads back from the settings file are in force once the world is
// entered: the frame-rate cap, the graphics preset and the walk keys' diagonal steps, for each
// value the options window can save.
TEST(GameSession, SavedOptionsAreInForceAfterARestart) {
    struct Case {
        const char* options;
        int fps_cap;
        int preset;
        bool smart_walk;
    };
    const Case cases[] = {
        {"fps_limit = 30\ngraphics = 1\nsmart_walk = true\n", 30, 1, true},
        {"fps_limit = 120\ngraphics = 3\nsmart_walk = false\n", 120, 3, false},
        {"fps_limit = 0\ngraphics = 2\n", 0, 2, false},
        {"", ClientSettings::DEFAULT_FPS, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Harness h(unattended());
        ASSERT_EQ(Files::write_atomic(h.user.file("settings.cfg"),
                                      std::string("[options]\n") + c.options),
                  "");
        h.enter();
        ASSERT_NE(h.session().actions(), nullptr);
        ASSERT_TRUE(h.loop.focused());
        EXPECT_EQ(h.loop.fps_cap(), c.fps_cap);
        EXPECT_EQ(h.graphics.preset(), c.preset);
        EXPECT_EQ(h.session().actions()->walk_keys.smart_walk, c.smart_walk);
    }
}

TEST(GameSession, WindowMode) {
    EXPECT_EQ(GameSession::opening_window_mode(false, false), GameSession::WindowMode::MAXIMISED);
    EXPECT_EQ(GameSession::opening_window_mode(true, false), GameSession::WindowMode::FULLSCREEN);
    EXPECT_EQ(GameSession::opening_window_mode(false, true), GameSession::WindowMode::FULLSCREEN);
}

}  // namespace

namespace {

// The scripted attack goes for the nearest of the name and, when its target dies, for the next
// one in the same frame.
TEST(GameSession, ScriptedAttackTakesTheNextWhenItsTargetDies) {
    engine::LogCapture log;
    Harness h(unattended({"--attack=Rat"}));
    h.enter();
    GameState& state = h.session().state();
    auto place = [&](uint32_t id, const char* name, Position at, Creature::Kind kind) {
        const CreaturePtr c = state.get_or_add_creature(id);
        c->name = name;
        c->kind = kind;
        c->health_percent = 100;
        c->position = at;
        c->is_on_map = true;
        return c;
    };
    state.player.id = 1;
    state.player.server_position = Position(100, 100, 7);
    place(1, "Tessaly Wren", Position(100, 100, 7), Creature::Kind::PLAYER);
    const CreaturePtr near = place(10, "Rat", Position(103, 100, 7), Creature::Kind::MONSTER);
    place(11, "Rat", Position(105, 104, 7), Creature::Kind::MONSTER);
    place(12, "Rat", Position(101, 100, 8), Creature::Kind::MONSTER);  // another floor
    place(13, "Rat King", Position(100, 101, 7), Creature::Kind::MONSTER);
    h.frames(3);
    EXPECT_EQ(h.game->count("attack"), 1);
    EXPECT_EQ(state.targets.attacking, 0u);  // the fake protocol records nothing in the model
    near->health_percent = 0;
    h.frames(1);
    EXPECT_EQ(h.game->count("attack"), 2);
    const std::vector<std::string> progress = log.progress();
    auto printed = [&](const std::string& start) {
        return std::any_of(progress.begin(), progress.end(),
                           [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(printed("Session: attack Rat 10 at (103, 100, 7), 2 tiles away"));
    EXPECT_TRUE(printed("Session: killed Rat 10 after "));
    EXPECT_TRUE(printed("Session: attack Rat 11 at (105, 104, 7), 7 tiles away"));
}

// The game ends in the world: the end window shows the connection-lost card for a living
// character at once, the death card after the fall for a fallen one; its choice leads to a new
// game, entering again after a death, with the character list after a lost connection.
TEST(GameSession, TheEndWindowAfterALostConnectionOrADeath) {
    for (const bool fallen : {false, true}) {
        SCOPED_TRACE(fallen ? "fallen" : "living");
        std::vector<std::string> calls;
        engine::LogCapture log;
        Harness h(unattended({"--end-window=respawn"}));
        h.setup.make_views = [&calls]() -> std::unique_ptr<SessionViews> {
            return std::make_unique<HudLikeViews>(calls);
        };
        h.loop.set_screen_factory(MainScreen::factory(h.setup, h.kept));
        h.enter();
        h.frames(2);
        GameState& state = h.session().state();
        state.player.id = 5;
        CreaturePtr own = state.get_or_add_creature(5);
        own->health_percent = 100;
        state.add_thing({100, 100, 7}, own);
        state.player.stats.health = fallen ? 0 : 80;
        const int64_t ended = h.clock.now_msec();
        h.game->connection_ended.emit(GameProtocol::Failure::CONNECTION_LOST, "");
        EXPECT_FALSE(h.loop.quitting());
        if (fallen) {
            EXPECT_FALSE(own->is_on_map);  // laid down at once
        }
        h.frames(170, 16);  // past the fall and the end window's picture
        const std::string card = fallen ? "death card at " : "lost card at ";
        const auto shown = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind(card, 0) == 0;
        });
        ASSERT_NE(shown, calls.end());
        const int64_t at = std::stoll(shown->substr(card.size()));
        EXPECT_GE(at - ended, fallen ? 800 : 0);
        EXPECT_LT(at - ended, fallen ? 900 : 100);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "press"), 1);
        const std::vector<std::string> lines = log.progress();
        const std::string said = fallen ? "Session: the death's window, 800 ms after the fall began"
                                        : "Session: the connection's window";
        EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end());
        // The choice starts a new game; this run has no login screen, so it ends there.
        EXPECT_NE(
            std::find(lines.begin(), lines.end(),
                      "Session: back at the character list, which needs the login screen; this run "
                      "has none, so the session ends"),
            lines.end());
        EXPECT_EQ(h.loop.exit_code(), 0);
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    }
}

TEST(GameSession, TheViewsSizeTheHotkeysOpenScriptedViewsAndKeepTheirSettings) {
    std::vector<std::string> calls;
    HudLikeViews* views = nullptr;  // lives until the main screen is made anew
    Harness h(unattended({"--exit-menu", "--options-window"}));
    h.setup.make_views = [&calls, &views]() -> std::unique_ptr<SessionViews> {
        auto made = std::make_unique<HudLikeViews>(calls);
        views = made.get();
        return made;
    };
    h.loop.set_screen_factory(MainScreen::factory(h.setup, h.kept));
    h.enter();
    ASSERT_TRUE(h.session().actions());
    EXPECT_EQ(h.session().actions()->hotkeys.cell_count(), 8);
    h.frames(3);
    auto seen = [&](const std::string& call) {
        return std::count(calls.begin(), calls.end(), call);
    };
    EXPECT_EQ(seen("entered"), 1);
    EXPECT_EQ(seen("load_sections"), 1);
    EXPECT_EQ(seen("vocation "), 1);
    EXPECT_EQ(seen("open exit_menu"), 1);  // once, not again every frame
    EXPECT_EQ(seen("open options_window"), 1);
    EXPECT_EQ(seen("open creature_menu"), 0);  // not asked for
    // The HUD's logout reaches the game protocol.
    ASSERT_TRUE(views && views->logout_requested);
    views->logout_requested();
    EXPECT_EQ(h.game->calls.back(), "logout");
    h.game->logged_out.emit();
    EXPECT_EQ(seen("save_sections"), 1);
}

}  // namespace
