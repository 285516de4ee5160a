// The quests tab: the tasks panel's acts, press and release matching, notes, scrolling, the
// abandon confirmation, the one-minute clock and the openings, and the tasks painter's spots,
// lists, texts and the problems of a damaged tasks state.

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/tasks_painter.h"
#include "presentation/ui/tabs/tasks_panel.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using Act = TasksPanel::Act;
using TS = TasksState;

// A fixed layout of the test's own, so the row counts and positions worked out below do not depend
// on the shipped one.
engine::Json tasks_layout() {
    std::string problem;
    auto parsed =
        engine::Json::parse(R"({"area": [0, 0, 180, 256], "row": 18, "pad": 4, "segment": 18,
        "gap": 4, "line": 14, "day": 12, "day_gap": 2, "card": 36, "chest": 26, "icon": 26, "bar": 4,
        "button": [46, 16], "shop": [36, 14], "option": 28, "option_picture": 18, "star": 5,
        "quest_button": [62, 18]})",
                            &problem);
    EXPECT_TRUE(parsed) << problem;
    return *parsed;
}

std::unique_ptr<TS> sample() {
    auto t = std::make_unique<TS>();
    // Just over two minutes, so the clock test can cross a minute after a few seconds.
    t->daily_reset_seconds = 125;
    t->weekly_reset_seconds = 3 * 86400 + 5 * 3600;
    t->streak = 4;
    t->streak_bonus = 10;
    t->selos = 12;
    t->days = {TS::DayState::PLAYED, TS::DayState::LOST,  TS::DayState::TODAY, TS::DayState::AHEAD,
               TS::DayState::AHEAD,  TS::DayState::AHEAD, TS::DayState::AHEAD};
    t->kingdom_percent = 40;
    t->kingdom_goal = "Rebuild the bridge";
    TS::Task hunt(0, TS::TaskState::READY);
    hunt.name = "Rats in the cellar";
    hunt.current = 10;
    hunt.total = 10;
    hunt.reward = "50 gold";
    hunt.item = tab_fixture::content().items->get_type(652);
    TS::Task gather(1, TS::TaskState::ACTIVE);
    gather.name = "Herbs";
    gather.current = 3;
    gather.total = 8;
    gather.reward = "a potion";
    TS::Task claimed(2, TS::TaskState::CLAIMED);
    claimed.name = "Letters";
    // The order matters: daily spots are addressed by place in this list, so target 0 is the
    // finished hunt and target 1 the herbs.
    t->dailies = {hunt, gather, claimed};
    t->daily_chest = TS::ChestState::READY;
    // Ids run from 100 to 119. The first fourteen are active and the last six locked, and none is
    // done, so the filters give lists of known length, one of them empty.
    for (int i = 0; i < 20; ++i) {
        TS::Quest q(100 + i, "Quest " + std::to_string(i), 5 + i, "Hamlet",
                    i < 14 ? TS::QuestState::ACTIVE : TS::QuestState::LOCKED, i == 0, i == 1);
        q.steps = {{"Find the well", true}, {"Speak to the miller", false}, {"Return", false}};
        q.reward = "100 gold";
        t->quests.push_back(std::move(q));
    }
    return t;
}

// The tab without a game frame: a state, the panel that handles input, the painter that lays out
// the spots, and a protocol that records requests as text. A test sends a state, paints, and then
// clicks the spots that the painting left in the panel.
struct Tab {
    GameState state;
    RecordingProtocol protocol{&state};
    TasksAction action{protocol};
    FramePainter painter{*tab_fixture::content().theme};
    std::unique_ptr<TasksPainter> tasks;
    TasksPanel panel;
    engine::Json layout = tasks_layout();
    int changes = 0;

    Tab() {
        auto texts = HudTexts::load_from(tab_fixture::paths());
        tasks = std::make_unique<TasksPainter>(painter, tab_fixture::content().pictures.get(),
                                               nullptr, texts->section("tasks"));
        panel.setup(state);
        // Connected before the panel is given its action and placed, so changes announced during
        // those steps are counted too. Tests therefore compare with an earlier count and not with
        // zero.
        panel.changed.connect([this] { ++changes; });
        panel.use_tasks(action);
        painter.start_frame(180, 256, 1.0);
        // Showing the tab already sends a request, so a test that checks later messages first
        // empties the record with take().
        panel.place(layout, 1.0, true);
    }
    // The state is replaced before the signal goes out, so listeners that read it find the new
    // one. The pointer must not be null, as it is dereferenced for the signal.
    void send(std::unique_ptr<TS> t) {
        state.tasks = std::move(t);
        state.tasks_changed.emit(*state.tasks);
    }
    void paint() {
        ASSERT_TRUE(painter.begin({0, 0, 180, 256}));
        // Clicks are matched against these spots, so after a change of page, filter or state the
        // tab must be painted again before a spot is looked up. Painting may also correct the
        // panel's first row.
        panel.spots = tasks->paint(layout, state.tasks.get(), panel, panel.now());
        painter.finish();
    }
    // Gives the first spot with this act and target, or -1 when none is painted.
    int find(Act act, int64_t target = 0) const {
        for (size_t i = 0; i < panel.spots.size(); ++i)
            if (panel.spots[i].act == act && panel.spots[i].target == target) return int(i);
        return -1;
    }
    // The spot must exist: a -1 from find would index far outside the list. Dividing by 2.0 keeps
    // the half, so a width of 5 at x 10 gives 12.5.
    engine::Vec2 centre(int spot) const {
        const engine::Rect& r = panel.spots[size_t(spot)].rect;
        return {float(r.x + r.w / 2.0), float(r.y + r.h / 2.0)};
    }
    void mouse(InputType type, engine::Vec2 p, MouseButton b = MouseButton::LEFT) {
        InputEvent e;
        e.type = type;
        e.button = b;
        e.x = p.x;
        e.y = p.y;
        panel.handle(e);
    }
    void click(engine::Vec2 p) {
        mouse(InputType::MOUSE_DOWN, p);
        mouse(InputType::MOUSE_UP, p);
    }
};

TEST(TasksTab, BeforeTheFirstStateOnlyTheSegmentsShow) {
    Tab t;
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"ask_tasks 0 0 0"}));  // opening asks
    t.paint();
    ASSERT_EQ(t.panel.spots.size(), 4u);
    EXPECT_EQ(t.find(Act::SHOP), -1);
    EXPECT_EQ(t.panel.spots[2].act, Act::WEEKLY);
    // Switching away and back asks again.
    t.panel.place(t.layout, 1.0, false);
    t.panel.place(t.layout, 1.0, true);
    // take() also empties the record, so this sees only what came after the first check: hiding
    // asks nothing and showing asks once.
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"ask_tasks 0 0 0"}));
}

TEST(TasksTab, ClaimButtonsWinOverTheirCardsAndNotesFollowThePointer) {
    Tab t;
    t.send(sample());
    t.paint();
    t.protocol.take();
    const int claim = t.find(Act::CLAIM_DAILY, 0);
    ASSERT_GE(claim, 0);
    // The button lies on its card and both are spots, so the point belongs to two of them and the
    // button has to win.
    EXPECT_EQ(t.panel.spot_at(t.centre(claim)), claim);
    const int card = t.find(Act::NOTE, 1);
    t.mouse(InputType::MOUSE_MOTION, t.centre(card));
    EXPECT_EQ(t.panel.note, "Reward: a potion");
    t.mouse(InputType::MOUSE_MOTION, {500, 500});  // out of the panel
    EXPECT_EQ(t.panel.note, "");
    t.click(t.centre(claim));
    // A press on one spot and a release on another does nothing.
    t.mouse(InputType::MOUSE_DOWN, t.centre(claim));
    t.mouse(InputType::MOUSE_UP, t.centre(t.find(Act::SHOP)));
    t.click(t.centre(t.find(Act::DAILY_CHEST)));
    // Exactly two messages: the claim, then the chest. The press that ended on another spot left
    // no trace between them.
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"ask_tasks 3 0 0", "ask_tasks 5 0 0"}));
    // The kingdom line's note, and the painted texts.
    EXPECT_EQ(t.panel.spots.back().note, "Rebuild the bridge");
    EXPECT_TRUE(t.tasks->problems.empty());
}

TEST(TasksTab, QuestsScrollFilterAndAbandonInTwoPresses) {
    Tab t;
    t.protocol.take();
    t.send(sample());
    // The comma runs the painting first and then the search, so the spot comes from a fresh list.
    t.click(t.centre((t.paint(), t.find(Act::SECTION, 1))));
    EXPECT_EQ(t.panel.section, TasksPanel::Section::QUESTS);
    t.paint();
    const int rows = TasksPainter::list_rows(t.layout);
    // 194 / 18 is 10 in whole rows, so the part of an eleventh row is not counted.
    EXPECT_EQ(rows, (256 - 44 - 18) / 18);
    // With fourteen active quests and ten rows the first row can be 4 at most. Ten steps try to go
    // past that and are held there.
    for (int i = 0; i < 10; ++i) t.panel.scroll(1);
    EXPECT_EQ(t.panel.first_row, 14 - rows);  // fourteen active quests
    // Set directly, past the limit that scroll keeps, so only the painting can pull it back to 4.
    t.panel.first_row = 50;
    t.paint();
    EXPECT_EQ(t.panel.first_row, 14 - rows);    // pulled back so the last rows are full
    t.click(t.centre(t.find(Act::FILTER, 2)));  // nothing done: the list is empty
    EXPECT_EQ(t.panel.first_row, 0);
    t.paint();
    const int before = t.changes;
    t.panel.scroll(1);
    EXPECT_EQ(t.changes, before);  // nothing to scroll announces nothing
    // A quest page: abandon arms, a new state disarms, two presses send.
    t.click(t.centre(t.find(Act::FILTER, 0)));
    t.paint();
    t.click(t.centre(t.find(Act::QUEST, 100)));
    t.paint();
    // This index is used again after the next painting. That works because an equal state lays out
    // the same spots in the same order.
    const int abandon = t.find(Act::ABANDON, 100);
    ASSERT_GE(abandon, 0);
    t.click(t.centre(abandon));
    EXPECT_TRUE(t.panel.abandoning);
    t.send(sample());
    EXPECT_FALSE(t.panel.abandoning);
    t.paint();
    // The arming before the new state no longer counts, so two more presses are needed: the first
    // arms again and the second sends.
    t.click(t.centre(abandon));
    t.click(t.centre(abandon));
    EXPECT_FALSE(t.panel.abandoning);
    t.click(t.centre(t.find(Act::TRACK, 100)));
    // Three presses on abandon gave a single request, followed by the one for tracking.
    EXPECT_EQ(t.protocol.take(),
              (std::vector<std::string>{"ask_tasks 9 100 0", "ask_tasks 7 100 0"}));
    // A quest the new state no longer holds shows the list again.
    auto fewer = sample();
    // Removes quest 100, whose page is open at this moment.
    fewer->quests.erase(fewer->quests.begin());
    t.send(std::move(fewer));
    t.paint();
    EXPECT_GE(t.find(Act::QUEST, 101), 0);
}

TEST(TasksTab, TheClockAnnouncesOnceAMinute) {
    Tab t;
    // Sets the panel's time to 0 before the state arrives, so the 125 seconds are counted down
    // from there.
    t.panel.tick(0);
    t.send(sample());
    // The clock shows hours and minutes and drops the seconds: 125 s are 2 minutes and 5 seconds.
    EXPECT_EQ(TasksPainter::clock_text(t.panel.seconds_left(125, 0)), "00:02");
    const int before = t.changes;
    t.panel.tick(1000);  // 124 s: a first pair of minutes
    EXPECT_EQ(t.changes, before + 1);
    t.panel.tick(2000);
    EXPECT_EQ(t.changes, before + 1);  // the same minutes
    // 125 - 6 leaves 119 s, which is one whole minute, so the text changes and is announced.
    t.panel.tick(6000);
    EXPECT_EQ(t.changes, before + 2);  // 119 s
    EXPECT_EQ(TasksPainter::clock_text(t.panel.seconds_left(125, 6000)), "00:01");
    // Hours are not turned into days and may take three digits, while a time already past is shown
    // as zero.
    EXPECT_EQ(TasksPainter::clock_text(24 * 3600), "24:00");
    EXPECT_EQ(TasksPainter::clock_text(100 * 3600), "100:00");
    EXPECT_EQ(TasksPainter::clock_text(-40), "00:00");
}

TEST(TasksTab, DamagedStatesAndTextsStayBounded) {
    Tab t;
    auto odd = sample();
    odd->dailies[1].kind = 77;  // no word for it
    // The task still has a current count of 3, so a share worked out as 3 of 0 must not upset the
    // painting.
    odd->dailies[1].total = 0;
    odd->dailies[2] = TS::Task(1, TS::TaskState::CHOOSING);  // choosing, without options
    // Far above a full bar, and the list of days is empty as well: the painting has to get through
    // both without adding a problem.
    odd->kingdom_percent = 900;
    odd->days.clear();
    t.send(std::move(odd));
    t.paint();
    ASSERT_FALSE(t.tasks->problems.empty());
    EXPECT_EQ(t.tasks->problems.front(), "Tasks tab: no word for the kind 77");
    t.paint();
    EXPECT_EQ(t.tasks->problems.size(), 1u);  // recorded once, not at every paint
    // The task without options is still offered for a reroll, addressed by its place 2 in the
    // list.
    EXPECT_GE(t.find(Act::REROLL, 2), 0);
    // Cutting and wrapping.
    EXPECT_EQ(t.tasks->cut("short", 100, "legend"), "short");
    const std::string cut = t.tasks->cut("a rather long name for a task card", 40, "legend");
    // The size is in bytes and the text has 34. The ellipsis takes 3 bytes in UTF-8, so at least
    // four letters must have gone, and the last 3 bytes are compared as one sign.
    EXPECT_LT(cut.size(), 34u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    // Runs of spaces, also at both ends, shrink to the single space between words.
    EXPECT_EQ(t.tasks->wrap("  a  bb ", 100, "task_text"), (std::vector<std::string>{"a bb"}));
    // A word wider than the line is neither cut nor dropped: it gets a line of its own, with x
    // before it and y after it.
    const auto lines = t.tasks->wrap("x averyveryveryverylongwordthatcannotfit y", 30, "task_text");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "averyveryveryverylongwordthatcannotfit");
}

}  // namespace
