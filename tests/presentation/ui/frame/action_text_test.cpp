/*
 * Checks the line that describes a click, first as data and then as layout. The spans function
 * turns a click kind, an optional target, the attacked id and a menu count into ordered pairs of
 * text and ink, and the view places such a list in a scaled area. Expected wording comes from the
 * same text section that is passed in, so rewording the texts does not break the comparisons.
 */
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "presentation/ui/frame/action_text.h"

namespace {

using Click = ActionText::Click;

TEST(ActionText, SpansByClick) {
    const HudTextSection texts = frame_test::texts().section("action_text");
    const ActionText::Target rat{7, "Rat"};
    // A monster already attacked, menu of stop attack, follow and copy name: 2 more.
    EXPECT_EQ(ActionText::spans(Click::ATTACK, rat, 7, 3, texts),
              (ActionSpans{{texts.text("stop_attack"), "text_action"},
                           {" Rat", "text_target"},
                           {texts.fill("more", {2}), "text_action"}}));
    // An attacked id of 0 is not the rat's 7, so the offer is to attack. Of 2 menu entries the
    // attack itself is one, which leaves 1 and its own singular text.
    EXPECT_EQ(ActionText::spans(Click::ATTACK, rat, 0, 2, texts)[0].text, texts.text("attack"));
    EXPECT_EQ(ActionText::spans(Click::ATTACK, rat, 0, 2, texts)[2].text, texts.text("one_more"));
    const ActionText::Target npc{9, "Sam"};
    // Talking is not taken off the menu count: 3 entries give 3 more here, where attacking gave 2.
    EXPECT_EQ(ActionText::spans(Click::TALK, npc, 0, 3, texts)[2].text, texts.fill("more", {3}));
    EXPECT_EQ(ActionText::spans(Click::TALK, npc, 0, 1, texts)[2].text, texts.text("one_more"));
    EXPECT_EQ(ActionText::spans(Click::WALK, std::nullopt, 0, 0, texts),
              (ActionSpans{{texts.text("walk"), "text_action"}}));
    EXPECT_EQ(ActionText::spans(Click::BANK, std::nullopt, 0, 0, texts)[0].text, texts.text("bank"));
    EXPECT_EQ(ActionText::spans(Click::TAKE, std::nullopt, 0, 0, texts)[0].text, texts.text("take"));
    EXPECT_TRUE(ActionText::spans(Click::USE, rat, 0, 3, texts).empty());
    EXPECT_TRUE(ActionText::spans(Click::NONE, rat, 0, 3, texts).empty());
    // A server name with a hole is text, never a format.
    const ActionText::Target odd{3, "%s%n"};
    EXPECT_EQ(ActionText::spans(Click::TALK, odd, 0, 0, texts)[1].text, " %s%n");
}

TEST(ActionText, ViewSetsSpansOneAfterTheOtherAndSkipsEqualLists) {
    ActionTextView view;
    view.setup(frame_test::theme());
    view.place({100, 50, 400, 300}, 2.0, {10, 5});
    const ActionSpans spans{{"Attack", "text_action"}, {" Rat", "text_target"}};
    EXPECT_TRUE(view.show_spans(spans));
    view.pens();
    EXPECT_FALSE(view.show_spans(spans));
    const std::vector<engine::Vec2> at = view.pens();
    ASSERT_EQ(at.size(), 2u);
    // The inset is scaled before it is added to the area's corner: 100 + 10 * 2 = 120 across and
    // 50 + 5 * 2 = 60 down.
    EXPECT_FLOAT_EQ(at[0].x, 120);
    EXPECT_GT(at[0].y, 60);
    EXPECT_FLOAT_EQ(at[1].y, at[0].y);
    EXPECT_GT(at[1].x, at[0].x + 20);
    EXPECT_TRUE(view.show_spans({}));
    EXPECT_TRUE(view.pens().empty());
}

}  // namespace
