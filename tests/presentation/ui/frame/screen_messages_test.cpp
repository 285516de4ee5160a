#include <gtest/gtest.h>

#include <string>

#include "engine/clock.h"
#include "frame_fixture.h"
#include "model/game_state.h"
#include "presentation/ui/frame/screen_message_view.h"

namespace {

using Kind = GameMessage::Kind;

struct Messages {
    Messages() {
        view.setup(state, frame_test::theme(), clock);
        view.place({0, 0, 640, 480}, 1.0);
    }
    void add(Kind kind, std::string text, std::string author = "") {
        state.add_message(GameMessage(kind, std::move(author), std::move(text)));
    }
    void wait(int64_t msec) {
        clock.advance_msec(msec);
        view.tick();
    }
    GameState state;
    engine::FakeClock clock;
    ScreenMessageView view;
};

TEST(ScreenMessages, DisplayTimeCountsUtf8Bytes) {
    EXPECT_EQ(ScreenMessageView::visible_msec(std::string(80, 'a')), 4000);
    EXPECT_EQ(ScreenMessageView::visible_msec(std::string(81, 'a')), 4050);
    EXPECT_EQ(ScreenMessageView::visible_msec(std::string(80, 'a') + "\xc3\xa9"), 4100);
    const GameMessage priv(Kind::PRIVATE, "Ana", "hi");
    EXPECT_EQ(ScreenMessageView::text_for(priv), "Ana:\nhi");
    const GameMessage shout(Kind::GAMEMASTER_BROADCAST, "Keeper", "100%s done %d");
    EXPECT_EQ(ScreenMessageView::text_for(shout), "Keeper: 100%s done %d");  // never a format
}

TEST(ScreenMessages, PlacesAndTimes) {
    Messages m;
    m.add(Kind::GAME, "The gate opens.");
    m.add(Kind::STATUS, "You are exhausted.");
    m.add(Kind::SAY, "hello");
    m.add(Kind::CHANNEL, "hello all");
    m.add(Kind::PRIVATE, "meet me", "Bo");
    EXPECT_EQ(m.view.text_of("middle"), "The gate opens.");
    EXPECT_EQ(m.view.text_of("status"), "You are exhausted.");
    EXPECT_EQ(m.view.text_of("private"), "Bo:\nmeet me");
    EXPECT_EQ(m.view.text_of("high"), "");
    EXPECT_EQ(m.view.text_of("low"), "");

    m.wait(3000);
    m.add(Kind::FAILURE, "You cannot use this.");  // replaces the status, restarts its time
    m.wait(1500);
    EXPECT_EQ(m.view.text_of("middle"), "");
    EXPECT_EQ(m.view.text_of("status"), "You cannot use this.");
    m.wait(2500);
    EXPECT_EQ(m.view.text_of("status"), "");

    GameMessage described(Kind::LOOK, "", "You see a sword.");
    described.look = LookDescription{};
    m.state.add_message(described);
    EXPECT_EQ(m.view.text_of("high"), "");  // the look card shows it
    m.add(Kind::LOOK, "You see a torch.");
    EXPECT_EQ(m.view.text_of("high"), "You see a torch.");
    m.add(Kind::WARNING, "Your backpack is full.");
    EXPECT_EQ(m.view.text_of("low"), "Your backpack is full.");
    m.view.show_status("Out of range.");
    EXPECT_EQ(m.view.text_of("status"), "Out of range.");
}

TEST(ScreenMessages, TheCentreColumnStaysCentred) {
    Messages m;
    m.add(Kind::GAME, "The gate opens.");
    std::vector<ScreenMessageView::Line> lines = m.view.lines();
    ASSERT_EQ(lines.size(), 1u);
    const double middle_only = lines[0].baseline;
    m.add(Kind::LOOK, "You see a torch.");
    lines = m.view.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "You see a torch.");
    EXPECT_EQ(lines[0].ink, "text_screen_green");
    EXPECT_LT(lines[0].baseline, middle_only);  // both centred together, "high" above
    EXPECT_GT(lines[1].baseline, middle_only);
    const double gap = lines[1].baseline - lines[0].baseline;
    EXPECT_NEAR(middle_only, (lines[0].baseline + lines[1].baseline) / 2, 1.0);
    EXPECT_GT(gap, 2);

    m.add(Kind::STATUS, "A status line");
    lines = m.view.lines();
    EXPECT_EQ(lines[0].text, "A status line");
    EXPECT_EQ(lines[0].baseline, 480 - 7);
    // Long texts wrap within their width, each line centred in the view.
    m.add(Kind::GAME, std::string("word ")
                          .append(std::string(60, 'x'))
                          .append(" and more words "
                                  "to wrap over"));
    for (const auto& l : m.view.lines()) EXPECT_LE(m.view.wrap(l.text, 1e9).size(), 1u);
    EXPECT_GE(m.view.wrap("one two three four five six seven eight nine ten", 80).size(), 3u);
    EXPECT_EQ(m.view.wrap("a\nb", 300), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
