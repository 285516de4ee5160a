/*
 * Game messages go into a GameState, a fake clock moves time, and the tests read back what the
 * view shows through text_of() for one place or lines() for the laid-out rows. A shared fixture
 * wires state, clock and view together in a 640 by 480 area, so adding a message and ticking the
 * view are all a test has to do. The checks go from display time and text form, over the place
 * each kind lands in and when it leaves, to wrapping, centring and the bound on rows for huge
 * texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/clock.h"
#include "frame_fixture.h"
#include "model/game_state.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/frame/screen_message_view.h"

namespace {

using Kind = GameMessage::Kind;

// The view is given the state and the clock, so it is declared after both and is destroyed before
// them.
struct Messages {
    Messages() {
        view.setup(state, frame_test::theme(), clock);
        view.place({0, 0, 640, 480}, 1.0);
    }
    // The text comes first here so that the author can be left out, while GameMessage takes the
    // author before the text.
    void add(Kind kind, std::string text, std::string author = "") {
        state.add_message(GameMessage(kind, std::move(author), std::move(text)));
    }
    // The clock moves before the tick, so the tick already sees the new time.
    void wait(int64_t msec) {
        clock.advance_msec(msec);
        view.tick();
    }
    GameState state;
    engine::FakeClock clock;
    ScreenMessageView view;
};

TEST(ScreenMessages, DisplayTimeCountsUtf8Bytes) {
    // Above 80 bytes each byte adds 50 ms: 81 give 4050. The two bytes of the one accented letter
    // below count as two, so 82 bytes give 4100.
    EXPECT_EQ(ScreenMessageView::visible_msec(std::string(80, 'a')), 4000);
    EXPECT_EQ(ScreenMessageView::visible_msec(std::string(81, 'a')), 4050);
    EXPECT_EQ(ScreenMessageView::visible_msec(std::string(80, 'a') + "\xc3\xa9"), 4100);
    const GameMessage priv(Kind::PRIVATE, "Ana", "hi");
    // A private sender stands on a row of its own, a broadcasting gamemaster on the same row as
    // the text.
    EXPECT_EQ(ScreenMessageView::text_for(priv), "Ana:\nhi");
    const GameMessage shout(Kind::GAMEMASTER_BROADCAST, "Keeper", "100%s done %d");
    EXPECT_EQ(ScreenMessageView::text_for(shout), "Keeper: 100%s done %d");  // never a format
}

TEST(ScreenMessages, PlacesAndTimes) {
    Messages m;
    m.add(Kind::GAME, "The gate opens.");
    m.add(Kind::STATUS, "You are exhausted.");
    // Say and channel texts show up in none of the places read below; "high" and "low" stay empty.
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
    // Now 4500 ms in, the first text has passed its 4000 ms, but the failure line is 1500 ms old.
    // Its 20 bytes at 50 ms would make just 1000 ms, so short texts are held longer than their
    // length gives.
    m.wait(1500);
    EXPECT_EQ(m.view.text_of("middle"), "");
    EXPECT_EQ(m.view.text_of("status"), "You cannot use this.");
    // The failure line is now exactly 4000 ms old, and at that age it is already gone.
    m.wait(2500);
    EXPECT_EQ(m.view.text_of("status"), "");

    // Built by hand because add() has no way to set the look description.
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
    // The baseline of a lone middle line is the reference for the pair measured below.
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
    // The status comes first in the list although it stands lowest, so the indexes of the centre
    // column move up by one.
    EXPECT_EQ(lines[0].text, "A status line");
    EXPECT_EQ(lines[0].baseline, 480 - 7);
    // Long texts wrap within their width, each line centred in the view.
    m.add(Kind::GAME, std::string("word ")
                          .append(std::string(60, 'x'))
                          .append(" and more words "
                                  "to wrap over"));
    // Wrapping a finished line again at an endless width gives at most one row, which shows that
    // no line break is left inside it.
    for (const auto& l : m.view.lines()) EXPECT_LE(m.view.wrap(l.text, 1e9).size(), 1u);
    EXPECT_GE(m.view.wrap("one two three four five six seven eight nine ten", 80).size(), 3u);
    // A line break in the text ends a row even where the width would hold both parts.
    EXPECT_EQ(m.view.wrap("a\nb", 300), (std::vector<std::string>{"a", "b"}));
}

// A hostile notice, one unbroken word of 60 kB, as the view lays it out: each place holds no
// more rows than the view can show, each inside its wrap width, holding the text's first
// characters in order, the status still standing on the foot; a 60 kB sender's name in a
// private message likewise.
TEST(ScreenMessages, AHugeWordLaysOutOnlyTheRowsTheViewShows) {
    Messages m;
    const std::string word(60000, 'w'), name(60000, 'N');
    m.add(Kind::STATUS, word);
    m.add(Kind::GAME, word);
    m.add(Kind::PRIVATE, "hello", name);
    ScreenPen pen(frame_test::theme());
    // The bound assumes rows at least 0.8 of the font size apart: a 12 px font would allow 480 /
    // 9.6 = 50 rows.
    const size_t room = size_t(480 / (pen.font_size(ScreenMessageView::ROLE) * 0.8));
    struct Block {
        std::string text;
        size_t rows = 0;
        double last = 0;
    };
    std::vector<Block> blocks;
    std::string_view ink;
    for (const ScreenMessageView::Line& l : m.view.lines()) {
        // The rows come as one flat list, so a block begins where the ink changes or the baseline
        // does not go further down. The status stands on the foot, so the row after it starts
        // higher.
        if (blocks.empty() || l.ink != ink || l.baseline <= blocks.back().last) blocks.emplace_back();
        ink = l.ink;
        blocks.back().text += l.text;
        blocks.back().rows++;
        blocks.back().last = l.baseline;
        EXPECT_LE(pen.text_width(l.text, ScreenMessageView::ROLE), ScreenMessageView::CENTRE_WRAP);
    }
    ASSERT_EQ(blocks.size(), 3u);  // status, middle, private
    // The last row is the one on the foot, so a status of several rows grows upward.
    EXPECT_EQ(blocks[0].last, 480 - 7);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(blocks[i].rows, 3u);
        EXPECT_LE(blocks[i].rows, room);
        // Joined without separators, the rows must equal the start of the source, so no character
        // is lost or added at a break. For the private message that start is the sender's name.
        EXPECT_EQ(blocks[i].text, (i == 2 ? name : word).substr(0, blocks[i].text.size()));
    }
}

}  // namespace
