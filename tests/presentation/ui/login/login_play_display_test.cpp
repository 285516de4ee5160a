// The game's main screen with its login screen over an off-screen window, against the local
// login, game and account servers: the player types and clicks through the screen with
// injected input events, logs in, adds and deletes a character, enters the world, logs out back
// to the list, and makes a new account; a refused login, a waiting list and a lost connection
// each show their text, also when the waiting list comes in the world; a logout the server
// never answers returns to the list after the wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "../../../engine/display_fixture.h"
#include "../../../session/peer_servers.h"
#include "../../../session/session_fakes.h"
#include "engine/clock.h"
#include "engine/display_video.h"
#include "engine/frame_loop.h"
#include "engine/key_names.h"
#include "engine/log.h"
#include "engine/png.h"
#include "game_server.h"
#include "login_server.h"
#include "presentation/atlas/atlas.h"
#include "presentation/ui/hud_content.h"
#include "presentation/ui/login/login_views.h"
#include "presentation/ui/tabs/tab_views.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/game_views.h"
#include "presentation/world/stage_dressed_figures.h"
#include "session/main_screen.h"
#include "session/reference_protocols.h"
#include "site_server.h"

namespace {

using Step = LoginScreen::Step;

constexpr const char* PASSWORD = "lantern-moss-7";

// True where two colours differ past what the well's own shading gives.
bool differ(engine::Color p, engine::Color q) {
    return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
}

// The three servers on free ports, polled on a thread of their own; the accounts the site makes
// or changes reach the login and game servers at each poll.
class Servers {
public:
    Servers() {
        if (!_tables.load("servers")) return;
        login = std::make_unique<LoginServer>(*_tables.key);
        game =
            std::make_unique<GameServer>(*_tables.key, *_tables.catalog, std::move(_tables.world));
        std::string problem;
        site = std::make_unique<SiteServer>(0);
        login->set_motd(1, "The causeway is open again.");
        EXPECT_TRUE(login->start() && game->start() && site->start(&problem)) << problem;
        sync();
        _poll = std::make_unique<PollThread>([this] {
            std::lock_guard<std::mutex> hold(lock);
            login->poll();
            game->poll();
            site->poll();
            sync();
        });
    }
    void scenario(GameServer::Scenario s) {
        std::lock_guard<std::mutex> hold(lock);
        game->set_scenario(s);
    }

    std::mutex lock;
    std::unique_ptr<LoginServer> login;
    std::unique_ptr<GameServer> game;
    std::unique_ptr<SiteServer> site;

private:
    void sync() {
        std::vector<LoginServer::Account> accounts;
        for (const SiteServer::Account& a : site->accounts()) {
            LoginServer::Account account;
            account.number = a.number;
            account.password = a.password;
            account.premium_days = 30;
            for (const SiteServer::Character& c : a.characters)
                account.characters.push_back(
                    {c.name, std::string(SiteServer::WORLD_NAME), "127.0.0.1", game->port()});
            accounts.push_back(account);
        }
        login->set_accounts(accounts);
        game->set_accounts(accounts);
    }

    PeerTables _tables;
    std::unique_ptr<PollThread> _poll;  // last: stopped before the servers go
};

class Game {
public:
    // `world`: the game's whole content and its world views beside the login screen, as the
    // game program makes them.
    explicit Game(Servers& servers, bool world = false) {
        make_data_root(_root.file("pkg"), server_cfg(servers.login->port(), servers.site->url()));
        std::unique_ptr<engine::VideoDisplay> opened = test_display::open_offscreen(1024, 640);
        video = opened.get();
        const engine::Paths paths(_root.file("pkg"), _root.file("user"));
        engine::Files::make_dirs(_root.file("user"));
        _setup.paths = paths;
        _setup.arguments = {"--window-size=1024x640"};
        _setup.make_login = ReferenceProtocols::login();
        _setup.make_game = ReferenceProtocols::game(nullptr, paths.data_root());
        _setup.video = video;
        _setup.add_content = [](SessionContent& content) {
            content.add_part(std::make_unique<HudContent>());
        };
        if (world) {
            _setup.add_content = GameViews::add_content;
            _setup.atlas = &_atlas;
            _setup.make_views = [this]() -> std::unique_ptr<SessionViews> {
                auto made = std::make_unique<GameViews>(*video, _clock, _atlas);
                world_views = made.get();
                return made;
            };
        }
        _setup.make_login_screen = [this, paths]() -> std::unique_ptr<SessionLogin> {
            auto made = std::make_unique<LoginViews>(*video, paths);
            views = made.get();
            return made;
        };
        loop = std::make_unique<engine::FrameLoop>(_clock, std::move(opened));
        _setup.loop = loop.get();
        loop->set_screen_factory([this](engine::FrameLoop&) -> std::unique_ptr<engine::Screen> {
            auto made = std::make_unique<MainScreen>(_setup, _kept);
            main = made.get();
            return made;
        });
    }
    ~Game() { loop.reset(); }

    // Runs frames until the condition holds; false after the time is up or when the loop quit.
    bool until(const std::function<bool()>& done, double seconds = 20) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            if (views && done()) return true;
            if (!loop->step()) return false;
        }
        return false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) loop->step();
    }
    LoginScreen& screen() { return views->screen; }

    void inject(engine::InputEvent e) { video->input().inject(std::move(e)); }
    void type(const std::string& text) {
        for (unsigned char c : text) {
            engine::InputEvent e;
            e.type = engine::InputType::TEXT;
            e.code_point = c;
            inject(e);
        }
        frames(2);
    }
    void key(const std::string& name, bool ctrl = false) {
        engine::InputEvent e;
        e.type = engine::InputType::KEY_DOWN;
        e.key = name;
        e.key_code = engine::KeyNames::code_of(name);
        e.modifiers.ctrl = ctrl;
        inject(e);
        e.type = engine::InputType::KEY_UP;
        inject(e);
        frames(2);
    }
    void click_at(engine::Vec2 p) {
        engine::InputEvent e;
        e.type = engine::InputType::MOUSE_DOWN;
        e.button = engine::MouseButton::LEFT;
        e.x = p.x;
        e.y = p.y;
        inject(e);
        e.type = engine::InputType::MOUSE_UP;
        inject(e);
        frames(2);
    }
    void click(const engine::RectF& r) {
        click_at(screen().point_of({r.x + r.w / 2, r.y + r.h / 2}));
    }
    void click_form(const engine::RectF& r) {
        click_at(screen().page_point_of({r.x + r.w / 2, r.y + r.h / 2}));
    }
    void log_in(const std::string& account, const std::string& password) {
        click(LoginPage::EMAIL);
        type(account);
        click(LoginPage::PASSWORD);
        type(password);
        key("Enter");
    }
    bool on(Step step, double seconds = 20) {
        return until([&] { return screen().visible() && screen().step == step; }, seconds);
    }
    bool entered(double seconds = 20) {
        return until([&] { return main->session().entered(); }, seconds);
    }
    // Waits for the login page, logs in to the test account and waits for its heroes.
    ::testing::AssertionResult at_heroes(double seconds = 20) {
        if (!on(Step::ENTER, seconds)) return ::testing::AssertionFailure() << "no login page";
        log_in("100001", PASSWORD);
        if (!on(Step::CHARACTERS)) return ::testing::AssertionFailure() << screen().error;
        return ::testing::AssertionSuccess();
    }
    // The screen's pixels of a hero card's portrait well, `inset` in from its edges.
    engine::RectF well(int card, float inset = 0) {
        const engine::RectF c = LoginPage::card(card);
        const engine::RectF& p = LoginPage::PORTRAIT;
        const engine::Vec2 a = screen().point_of({c.x + p.x + inset, c.y + p.y + inset});
        const engine::Vec2 b =
            screen().point_of({c.x + p.x + p.w - inset, c.y + p.y + p.h - inset});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    int heroes() { return screen().characters ? int(screen().characters->characters.size()) : -1; }

    engine::VideoDisplay* video = nullptr;
    LoginViews* views = nullptr;
    GameViews* world_views = nullptr;
    MainScreen* main = nullptr;
    std::unique_ptr<engine::FrameLoop> loop;

private:
    TempDir _root;
    engine::SystemClock _clock;
    Atlas _atlas;
    SessionKept _kept;
    SessionSetup _setup;
};

TEST(LoginPlay, ThePlayerLogsInManagesHeroesEntersAndComesBack) {
    engine::LogCapture log;
    Servers servers;
    Game game(servers);
    ASSERT_TRUE(game.on(Step::ENTER));
    EXPECT_TRUE(game.screen().can_sign_up);
    game.log_in("100001", PASSWORD);
    ASSERT_TRUE(game.on(Step::CHARACTERS)) << game.screen().error;
    EXPECT_EQ(game.heroes(), 3);
    EXPECT_EQ(game.screen().motd, "The causeway is open again.");
    {
        // The first card's well holds the hero's figure, drawn from the outfit sheets.
        game.frames(3);
        const engine::Image shot = game.video->screenshot();
        if (const char* folder = std::getenv("GAME_LOGIN_SHOTS"))
            engine::Png::save(shot, std::string(folder) + "/heroes_played.png");
        const engine::RectF w = game.well(0, 2);
        const engine::Vec2 a = {w.x, w.y}, b = {w.x + w.w, w.y + w.h};
        const engine::Color ground = shot.pixel(int(a.x) + 1, int(a.y) + 1);
        int drawn = 0;
        for (int y = int(a.y); y < int(b.y); ++y)
            for (int x = int(a.x); x < int(b.x); ++x) drawn += differ(shot.pixel(x, y), ground);
        EXPECT_GT(drawn, int((b.x - a.x) * (b.y - a.y) / 8));
    }

    // A new character through the account site.
    game.click(LoginPage::slot(3));
    ASSERT_EQ(game.screen().step, Step::SIGNUP);
    game.type("Fenna Reed");
    game.click_form(SignupForm::sex_box(1));
    game.click_form(SignupForm::class_box(1));
    game.click_form(SignupForm::CREATE);
    ASSERT_TRUE(game.until([&] { return game.heroes() == 4; })) << game.screen().signup.error;
    EXPECT_EQ(game.screen().step, Step::CHARACTERS);

    // And away again.
    for (int i = 0; i < 3; ++i) game.key("Down");
    ASSERT_EQ(game.screen().characters->characters[size_t(game.screen().selected)].name,
              "Fenna Reed");
    game.click(LoginPage::foot_left_link(LoginPage::list_foot_top(4, false)));
    ASSERT_EQ(game.screen().step, Step::DELETE);
    game.type("Fenna Reed");
    game.key("Enter");
    ASSERT_TRUE(game.until([&] { return game.heroes() == 3; })) << game.screen().error;

    // Into the world with the first character, and back to the list after logging out.
    for (int i = 0; i < 3; ++i) game.key("Up");
    game.click(LoginPage::cta(3, true));
    ASSERT_EQ(game.screen().step, Step::WORLDS);
    game.key("Enter");
    ASSERT_TRUE(game.entered());
    EXPECT_FALSE(game.screen().visible());
    EXPECT_EQ(game.main->session().state().player.name, "Tessaly Wren");
    game.main->session().request_logout();
    ASSERT_TRUE(game.until([&] {
        return game.main && !game.main->session().entered() && game.screen().visible() &&
               game.screen().step == Step::CHARACTERS;
    }));
    EXPECT_EQ(game.heroes(), 3);

    // A new account with its first character.
    game.key("Escape");
    ASSERT_EQ(game.screen().step, Step::ENTER);
    game.click(LoginPage::foot_link(LoginPage::FORM_FOOT_TOP));
    ASSERT_EQ(game.screen().step, Step::SIGNUP);
    game.type("newt@emberfall.test");
    game.key("Tab");
    game.type("Reedwater9");
    game.key("Tab");
    game.type("Newt Marsh");
    game.click_form(SignupForm::sex_box(0));
    game.click_form(SignupForm::class_box(3));
    game.key("Enter");
    ASSERT_TRUE(game.on(Step::CHARACTERS)) << game.screen().signup.error << game.screen().error;
    ASSERT_EQ(game.heroes(), 1);
    EXPECT_EQ(game.screen().characters->characters[0].name, "Newt Marsh");
    // No password reaches a log line.
    std::vector<std::string> lines = log.errors();
    const std::vector<std::string> progress = log.progress();
    lines.insert(lines.end(), progress.begin(), progress.end());
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(PASSWORD), std::string::npos) << line;
        EXPECT_EQ(line.find("Reedwater9"), std::string::npos) << line;
    }
}

TEST(LoginPlay, FailuresShowTheirTexts) {
    Servers servers;
    Game game(servers);
    ASSERT_TRUE(game.on(Step::ENTER));
    game.log_in("100001", "wrong");
    ASSERT_TRUE(game.until(
        [&] { return game.screen().step == Step::ENTER && !game.screen().error.empty(); }));
    EXPECT_EQ(game.screen().error, LoginServer::REFUSAL);

    servers.scenario(GameServer::Scenario::WAITING_LIST);
    game.log_in("100002", "ironbark-22");
    ASSERT_TRUE(game.on(Step::CHARACTERS));
    game.key("Enter");
    game.key("Enter");
    ASSERT_TRUE(game.until(
        [&] { return game.screen().step == Step::WORLDS && !game.screen().error.empty(); }));
    EXPECT_NE(game.screen().error.find(GameServer::WAITING_TEXT), std::string::npos)
        << game.screen().error;
    EXPECT_NE(game.screen().error.find(std::to_string(GameServer::WAITING_SECONDS)),
              std::string::npos);

    servers.scenario(GameServer::Scenario::CLOSE_IN_GAME);
    game.key("Enter");
    ASSERT_TRUE(game.until([&] {
        return game.screen().visible() && game.screen().step == Step::CHARACTERS &&
               !game.screen().error.empty();
    }));
    const HudTextSection texts =
        HudTexts::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"))->section("login");
    EXPECT_EQ(game.screen().error, texts.text("connection_lost"));
}

// With the world's views beside it, as in the game, each hero card stands its hero's outfit as
// the 3D figure the world's figure stage draws, as the world shows it (not its 2D sheet): the
// hero holds a slot of the stage, and the well keeps its own ground round the figure.
TEST(LoginPlay, TheHeroCardsStandEachHeroAsItsFigure) {
    engine::LogCapture log;
    Servers servers;
    Game game(servers, true);
    ASSERT_TRUE(game.at_heroes(240));
    ASSERT_EQ(game.heroes(), 3);
    // The site's details bring the outfits (Pim Quillby has none); the screen is shown once
    // every figure is drawn.
    ASSERT_TRUE(game.until(
        [&] {
            const auto& heroes = game.screen().characters->characters;
            return std::any_of(heroes.begin(), heroes.end(),
                               [](const CharacterEntry& e) { return e.outfit.look_type > 0; }) &&
                   game.views->shown();
        },
        240))
        << [&] {
               std::string said;
               for (const CharacterEntry& e : game.screen().characters->characters)
                   said += e.name + " look " + std::to_string(e.outfit.look_type) + "; ";
               DressedFigures* dressed =
                   game.world_views ? game.world_views->dressed_figures() : nullptr;
               return said + "shown " + std::to_string(game.views->shown()) + ", figures settled " +
                      std::to_string(dressed && dressed->settled());
           }();
    ASSERT_NE(game.world_views, nullptr);
    FigureStage* stage = game.world_views->figures();
    ASSERT_NE(stage, nullptr);
    EXPECT_GE(stage->slot_index(StageDressedFigures::FIRST_ID), 0) << "no hero stands on the stage";
    game.frames(2);
    const engine::Image shot = game.video->screenshot();
    if (const char* folder = std::getenv("GAME_LOGIN_SHOTS"))
        engine::Png::save(shot, std::string(folder) + "/heroes_figures.png");
    for (int card = 0; card < 2; ++card) {  // Tessaly Wren and Orrin Vale
        SCOPED_TRACE(card);
        const engine::RectF well = game.well(card);
        const engine::Vec2 a = {well.x, well.y}, b = {well.x + well.w, well.y + well.h};
        const int w = int(b.x - a.x), h = int(b.y - a.y);
        // The well's ground shows in its upper corners, the figure in its middle column.
        const engine::Color ground = shot.pixel(int(a.x) + w / 8, int(a.y) + h / 8);
        const auto off = [&](engine::Color p) { return differ(p, ground); };
        const engine::Color other = shot.pixel(int(a.x) + w - 1 - w / 8, int(a.y) + h / 8);
        EXPECT_FALSE(off(other)) << "the well's corners differ: a portrait covers it";
        int figure = 0, sides = 0;
        for (int y = int(a.y) + h / 6; y < int(b.y) - h / 10; ++y) {
            for (int x = int(a.x) + w * 3 / 8; x < int(a.x) + w * 5 / 8; ++x)
                figure += off(shot.pixel(x, y));
            for (int x = int(a.x) + w / 12; x < int(a.x) + w / 6; ++x)
                sides += off(shot.pixel(x, y));
        }
        EXPECT_GT(figure, w * h / 12) << "no figure in the well's middle";
        EXPECT_LT(sides, figure / 4) << "the well's sides are covered";
    }
    {  // Pim Quillby, whose outfit is not known (look type 0), stands as the neutral grey body.
        const engine::RectF well = game.well(2);
        const engine::Color ground = shot.pixel(int(well.x + well.w / 8), int(well.y + well.h / 8));
        int body = 0;
        for (int y = int(well.y + well.h * 3 / 8); y < int(well.y + well.h * 5 / 8); ++y)
            for (int x = int(well.x + well.w * 3 / 8); x < int(well.x + well.w * 5 / 8); ++x)
                body += differ(shot.pixel(x, y), ground);
        EXPECT_GT(body, int(well.w * well.h / 32)) << "the card of look type 0 draws nothing";
    }
    test_display::expect_like_golden_at(shot,
                                        "tests/presentation/ui/login/golden/heroes_figures.png");
    EXPECT_FALSE(log.has_error_containing("FigureStage"));

    // Into the world with the first hero: the spells tab lists her vocation's spells, which the
    // site's details gave.
    game.click(LoginPage::cta(3, true));
    ASSERT_EQ(game.screen().step, Step::WORLDS);
    game.key("Enter");
    ASSERT_TRUE(game.entered(240));
    ASSERT_NE(game.world_views->frame(), nullptr);
    TabPanelHud* tabs = game.world_views->frame()->find<TabPanelHud>();
    ASSERT_NE(tabs, nullptr);
    const std::vector<const Spell*>& listed = tabs->panel().spells_panel().listed();
    EXPECT_FALSE(listed.empty()) << "the spells tab lists nothing for a knight";
    for (const Spell* spell : listed)
        EXPECT_TRUE(SpellsArt::is_for(*spell, "knight")) << spell->name;
}

// The action text names what a click at the pointer would do only where the world lies open:
// while an NPC's window or the map window covers the screen, or the exit menu is open, the
// pointer over the world's place names nothing, and once it is gone the hint comes back.
TEST(LoginPlay, ThePointerHintNamesTheWorldOnlyWhereItLiesOpen) {
    Servers servers;
    Game game(servers, true);
    ASSERT_TRUE(game.at_heroes(240));
    game.key("Enter");
    game.key("Enter");
    ASSERT_TRUE(game.entered(240));
    GameFrame* frame = game.world_views->frame();
    ASSERT_NE(frame, nullptr);
    const std::string walk = frame->texts("action_text").text("walk");
    const engine::RectF world = frame->shown();
    engine::InputEvent motion;
    motion.type = engine::InputType::MOUSE_MOTION;
    motion.x = world.x + world.w / 4;  // beside the character, on an empty tile
    motion.y = world.y + world.h / 2;
    auto hint = [&] {
        const ActionSpans& shown = frame->action_text().shown();
        return shown.empty() ? std::string() : shown[0].text;
    };
    game.inject(motion);
    ASSERT_TRUE(game.until([&] { return hint() == walk; })) << hint();

    GameState& state = game.main->session().state();
    const std::vector<std::pair<std::string, std::function<void()>>> covers = {
        {"NPC window",
         [&] {
             state.npc_window_opened.emit(NpcWindow(0, NpcWindow::Kind::TRAVEL, "Ferry", 0, 0));
         }},
        {"map window", [&] { EXPECT_TRUE(game.world_views->open_scripted("map_window")); }},
        {"exit menu", [&] { EXPECT_TRUE(game.world_views->open_scripted("exit_menu")); }},
    };
    for (const auto& [name, open] : covers) {
        SCOPED_TRACE(name);
        open();
        game.frames(2);
        ASSERT_FALSE(frame->part_at({motion.x, motion.y}).world());
        game.inject(motion);
        EXPECT_TRUE(game.until([&] { return hint().empty(); })) << hint();
        game.key("Escape");  // closes it
        ASSERT_TRUE(frame->part_at({motion.x, motion.y}).world());
        game.inject(motion);
        EXPECT_TRUE(game.until([&] { return hint() == walk; })) << hint();
    }
}

// The server puts the character on its waiting list while it is in the world: the world ends
// as on any end of the connection (the connection-lost card, then the list telling why), and
// the HUD that still holds the player's actions may ask through them without reaching a freed
// protocol (the quests tab asks the server for its tasks each time it opens).
TEST(LoginPlay, AWaitingListInTheWorldEndsTheWorldAndTheListTellsWhy) {
    Servers servers;
    Game game(servers, true);
    ASSERT_TRUE(game.at_heroes(240));
    game.key("Enter");
    game.key("Enter");
    ASSERT_TRUE(game.entered(240));
    ASSERT_TRUE(game.world_views->open_tab("quests"));
    game.frames(2);
    {
        std::lock_guard<std::mutex> hold(servers.lock);
        servers.game->put_on_waiting_list();
    }
    GameSession* session = &game.main->session();
    ASSERT_TRUE(game.until([&] { return session->over() || !session->game_protocol(); }));
    game.frames(3);
    EXPECT_TRUE(session->over()) << "the world goes on as if alive";
    EXPECT_NE(session->game_protocol(), nullptr);
    for (const char* tab : {"tab_bag", "tab_quests"}) {
        game.world_views->open_scripted(tab);
        game.frames(2);
    }
    game.world_views->press_end_window();
    ASSERT_TRUE(game.until([&] {
        return game.screen().visible() && game.screen().step == Step::CHARACTERS &&
               !game.screen().error.empty();
    }));
    EXPECT_NE(game.screen().error.find(GameServer::WAITING_TEXT), std::string::npos)
        << game.screen().error;
    EXPECT_NE(game.screen().error.find(std::to_string(GameServer::WAITING_SECONDS)),
              std::string::npos);
}

// A server that never answers the HUD's logout (its key, Ctrl+L): after the logout's wait the
// game gives up on it, says so, and is back at the list, which tells that the server stopped
// answering.
TEST(LoginPlay, ALogoutTheServerNeverAnswersEndsAtTheListAfterTheWait) {
    engine::LogCapture log;
    Servers servers;
    servers.scenario(GameServer::Scenario::DEAF_TO_LOGOUT);
    Game game(servers, true);
    ASSERT_TRUE(game.at_heroes(240));
    game.key("Enter");
    game.key("Enter");
    ASSERT_TRUE(game.entered(240));
    game.key("L", true);
    ASSERT_TRUE(game.until(
        [&] { return game.screen().visible() && game.screen().step == Step::CHARACTERS; }, 120))
        << "the logout never ends";
    EXPECT_TRUE(log.has_error_containing("Session: the server did not answer the logout"));
    const HudTextSection texts =
        HudTexts::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"))->section("login");
    EXPECT_EQ(game.screen().error, texts.text("timed_out"));
    EXPECT_EQ(game.heroes(), 3);
    // The server heard the logout (and kept the connection, as it was told to).
    std::lock_guard<std::mutex> hold(servers.lock);
    const std::vector<int> heard = servers.game->received_opcodes();
    EXPECT_NE(std::find(heard.begin(), heard.end(), 20), heard.end());
}

}  // namespace
