// The signup page's shipped words against its measures: the name field's hint and every
// vocation's note are drawn whole, never cut at their box's edge.

#include <gtest/gtest.h>

#include "login_fixture.h"
#include "presentation/ui/login/signup_page.h"
#include "presentation/ui/page_ink.h"
#include "presentation/ui/signup_form.h"
#include "protocol/site/site_account.h"

namespace {

TEST(SignupWords, TheNameHintAndEveryVocationNoteFitTheirBoxes) {
    const login_test::Shared& shared = login_test::shared();
    ASSERT_TRUE(shared.theme && shared.texts);
    PageInk ink(*shared.theme);  // at scale 1: page units are px
    const HudTextSection words = shared.texts->section("login");

    const double hint = ink.width(words.text("name_rule"), "page_input");
    EXPECT_LE(PageInk::TEXT_LEFT + hint, SignupForm::NAME.w - PageInk::TEXT_LEFT)
        << words.text("name_rule");

    const engine::RectF box = SignupForm::class_box(0);
    const double caps = ink.pen.cap_height("page_class_note");
    for (std::string_view vocation : SiteAccount::VOCATIONS) {
        const std::string note = words.text(std::string(vocation) + "_note");
        SCOPED_TRACE(note);
        const std::vector<std::string> lines = ink.lines_of(note, "page_class_note", box.w - 8);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines)
            EXPECT_LE(ink.width(line, "page_class_note"), box.w - 8) << line;
        // The last line's middle, and the foot of its capitals, stay inside the box.
        const double last =
            SignupPage::CLASS_NOTE_TOP + double(lines.size() - 1) * SignupPage::CLASS_NOTE_LINE;
        EXPECT_LE(last + caps, box.h);
    }
}

}  // namespace
