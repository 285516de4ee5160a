// The session with a recording login screen: the loading screen's reports on the first start,
// and how each request of the login screen is carried out and answered.

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/text.h"
#include "fake_main_screen.h"
#include "hud_like_views.h"
#include "platform/graphics_quality.h"
#include "session/game_session.h"
#include "session/login_texts.h"
#include "session/main_screen.h"
#include "session/session_login.h"
#include "session_fakes.h"

namespace {

// Every call the session makes, one line each.
class RecordingLogin : public SessionLogin {
public:
    std::vector<std::string> calls;
    std::vector<double> shares;
    void loading_began() override { calls.push_back("loading"); }
    void loading_progress(double done, double next) override {
        shares.push_back(done);
        EXPECT_LE(done, next);
    }
    void loading_ended() override { calls.push_back("loaded"); }
    std::string set_up(const SessionContent&, bool, bool can_sign_up) override {
        calls.push_back(can_sign_up ? "set up with site" : "set up");
        return "";
    }
    void open() override { calls.push_back("open"); }
    void open_signup() override { calls.push_back("signup"); }
    void return_to(const CharacterList& list, const std::string& error) override {
        calls.push_back("return " + std::to_string(list.characters.size()) + " " + error);
    }
    void enter_with(const CharacterEntry& e) override { calls.push_back("enter " + e.name); }
    void show_motd(const std::string& m) override { calls.push_back("motd " + m); }
    void show_characters(const CharacterList& l) override {
        calls.push_back("list " + std::to_string(l.characters.size()));
    }
    void details_found(const std::map<std::string, CharacterDetails>&) override {}
    void fail(const std::string& text) override { calls.push_back("fail " + text); }
    void account_created() override { calls.push_back("created"); }
    void close() override { calls.push_back("close"); }
    bool shown() const override { return false; }
    void focus_changed(bool) override {}
    void frame(int64_t, int64_t) override {}
    std::string last() const { return calls.empty() ? "" : calls.back(); }
};

struct Screens : FakeMainScreen {
    explicit Screens(std::vector<std::string> args = {})
        : FakeMainScreen(std::move(args), server_cfg(7300)) {
        setup.make_login_screen = [this]() -> std::unique_ptr<SessionLogin> {
            auto made = std::make_unique<RecordingLogin>();
            screens.push_back(made.get());
            return made;
        };
        start();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            loop.step();
            clock.advance_msec(16);
        }
    }
    RecordingLogin& screen() { return *screens.back(); }

    std::vector<RecordingLogin*> screens;
};

TEST(SessionLogin, LoadingReportsRiseAndTheScreenOpensOnce) {
    Screens run;
    run.frames(40);
    RecordingLogin& s = run.screen();
    ASSERT_GE(s.calls.size(), 4u);
    EXPECT_EQ(s.calls[0], "loading");
    EXPECT_EQ(s.calls[1], "loaded");
    EXPECT_EQ(s.calls[2], "set up");
    EXPECT_EQ(s.calls[3], "open");
    ASSERT_FALSE(s.shares.empty());
    for (size_t i = 1; i < s.shares.size(); ++i) EXPECT_GE(s.shares[i], s.shares[i - 1]);
    EXPECT_DOUBLE_EQ(s.shares.back(), 1.0);
}

TEST(SessionLogin, RequestsAreCarriedOutAndAnswered) {
    Screens run;
    run.frames(40);
    RecordingLogin& s = run.screen();
    s.login_requested.emit("100001", "pw");
    ASSERT_TRUE(run.login);
    ASSERT_EQ(run.login->logins.size(), 1u);
    EXPECT_EQ(run.login->logins[0].account, "100001");
    run.login->motd_received.emit(3, "Hello");
    CharacterList list;
    list.characters.emplace_back("Tessaly Wren", "Emberfall", "127.0.0.1", 7301);
    run.login->character_list_received.emit(list);
    EXPECT_EQ(s.calls[s.calls.size() - 2], "motd Hello");
    EXPECT_EQ(s.last(), "list 1");

    // A waiting list ends the wait with the server's text and its seconds.
    s.character_chosen.emit(list.characters[0]);
    ASSERT_TRUE(run.game);
    run.game->waiting_list.emit("Too many players.", 12);
    const std::string words = LoginTexts::load_from(run.setup.paths)->text("waiting_list");
    EXPECT_EQ(s.last(), "fail " + engine::Text::fill(words, {"Too many players.", 12}));
    EXPECT_NE(s.last().find("12"), std::string::npos);
    run.frames(2);
    EXPECT_FALSE(run.loop.quitting());

    // Entered, then the connection is lost: back at the list, which tells why.
    s.character_chosen.emit(list.characters[0]);
    run.game->entered_world.emit();
    EXPECT_EQ(s.last(), "close");
    run.game->connection_ended.emit(GameProtocol::Failure::CONNECTION_LOST, "");
    run.frames(3);
    const std::string lost = LoginTexts::load_from(run.setup.paths)->text("connection_lost");
    ASSERT_EQ(run.screens.size(), 2u);
    EXPECT_EQ(run.screen().calls.back(), "return 1 " + lost);

    // A refused login shows the server's text.
    run.screen().login_requested.emit("100001", "bad");
    run.login->login_failed.emit(LoginProtocol::Failure::SERVER_REFUSED, "No such account.");
    EXPECT_EQ(run.screen().last(), "fail No such account.");
    EXPECT_FALSE(run.loop.quitting());
}

// A game that ends in the world goes back to the character list through the end window: from
// the connection-lost card the list tells that the connection was lost; after a death, whose
// card leads to the list when its countdown runs out, the list shows no such failure.
TEST(SessionLogin, BackAtTheListAfterTheEndWindow) {
    for (const bool fallen : {false, true}) {
        SCOPED_TRACE(fallen ? "fallen" : "living");
        std::vector<std::string> calls;
        HudLikeViews* views = nullptr;
        Screens run;
        run.setup.make_views = [&calls, &views]() -> std::unique_ptr<SessionViews> {
            auto made = std::make_unique<HudLikeViews>(calls);
            views = made.get();
            return made;
        };
        run.frames(40);
        run.screen().login_requested.emit("100001", "pw");
        CharacterList list;
        list.characters.emplace_back("Tessaly Wren", "Emberfall", "127.0.0.1", 7301);
        run.login->character_list_received.emit(list);
        run.screen().character_chosen.emit(list.characters[0]);
        run.game->entered_world.emit();
        GameState& state = static_cast<MainScreen*>(run.loop.screen())->session().state();
        state.player.id = 5;
        CreaturePtr own = state.get_or_add_creature(5);
        own->health_percent = 100;
        state.add_thing({100, 100, 7}, own);
        state.player.stats.health = fallen ? 0 : 80;
        run.game->connection_ended.emit(GameProtocol::Failure::CONNECTION_LOST, "");
        run.frames(60);  // past the fall
        ASSERT_TRUE(views);
        ASSERT_EQ(views->dead, fallen);
        ASSERT_EQ(run.screens.size(), 1u);
        // The connection-lost card's button, or the death card's countdown running out.
        ASSERT_TRUE(views->characters_chosen);
        views->characters_chosen();
        run.frames(3);
        ASSERT_EQ(run.screens.size(), 2u);
        const std::string lost = LoginTexts::load_from(run.setup.paths)->text("connection_lost");
        EXPECT_EQ(run.screen().calls.back(), "return 1 " + (fallen ? std::string() : lost));
    }
}

}  // namespace
