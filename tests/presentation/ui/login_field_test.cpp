/*
 * Checks the login page's text field on its own, then the signup form that holds three of them,
 * without any drawing. Key presses are built by one helper and handed to the field, along with the
 * pasted text where there is any; the tests then read back the text, the cursor and what would be
 * displayed. The form's fixed rules are checked through static calls, and one form is then walked
 * through focus, choices and clearing, so the steps of that test depend on their order.
 */
#include "presentation/ui/login_field.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/ui/signup_form.h"

namespace {

engine::InputEvent key(const char* name, bool ctrl = false, bool shift = false) {
    engine::InputEvent e;
    e.type = engine::InputType::KEY_DOWN;
    e.key = name;
    e.modifiers.ctrl = ctrl;
    e.modifiers.shift = shift;
    return e;
}

// The refused and accepted codes sit at the edges of the two accepted ranges: 31 and 127 are out
// while 32 and 126 are in, 0x9F is out while 0xA0 is in, and 0xFF is in while 256 is out.
TEST(LoginField, TypingStopsAtTheLengthAndRefusesWhatIsNotAPrintableLatin1Character) {
    LoginField field;
    for (int i = 0; i < LoginField::MAX_LENGTH; ++i) EXPECT_TRUE(field.type('a'));
    EXPECT_FALSE(field.type('b'));  // the 65th changes nothing
    EXPECT_EQ(field.length(), 64);
    LoginField other;
    for (uint32_t code : {9u, 10u, 31u, 127u, 0x85u, 0x9Fu, 256u, 0x25CFu, 0x1F600u})
        EXPECT_FALSE(other.type(code)) << code;
    for (uint32_t code : {32u, 126u, 0xA0u, 0xE9u, 0xFFu}) EXPECT_TRUE(other.type(code)) << code;
    EXPECT_EQ(other.text(), " ~\u00A0\u00E9\u00FF");  // UTF-8, counted in characters
    EXPECT_EQ(other.length(), 5);
}

TEST(LoginField, SetTextKeepsSixtyFourCharactersAndPutsTheCursorAtTheEnd) {
    LoginField field;
    field.set_text(std::string(70, 'x'));
    EXPECT_EQ(field.length(), 64);
    EXPECT_EQ(field.cursor(), 64);
    // Replaces the old text. Five of the seven characters given stay, so the cursor's 5 counts
    // characters, although the text is six bytes long in UTF-8.
    field.set_text("na\tme\u00E9\x01");  // control characters never enter
    EXPECT_EQ(field.text(), "name\u00E9");
    EXPECT_EQ(field.cursor(), 5);
}

TEST(LoginField, EditingKeysAreTakenEvenWhenNothingChanges) {
    LoginField field;
    field.set_text("abc");
    // The steps share one field, so each row starts where the row above ended: from "abc" with the
    // cursor at 3, Left moves it to 2 and Backspace then removes the b before it.
    const struct {
        const char* key;
        std::string text;
        int cursor;
    } steps[] = {{"Left", "abc", 2},   {"Backspace", "ac", 1}, {"Home", "ac", 0},
                 {"Backspace", "ac", 0}, {"Left", "ac", 0},    {"Delete", "c", 0},
                 {"End", "c", 1},      {"Delete", "c", 1},     {"Right", "c", 1}};
    for (const auto& s : steps) {
        EXPECT_TRUE(field.take(key(s.key))) << s.key;
        EXPECT_EQ(field.text(), s.text) << s.key;
        EXPECT_EQ(field.cursor(), s.cursor) << s.key;
    }
    // Letters come in through type(), not as key presses, so the field leaves this one to others.
    EXPECT_FALSE(field.take(key("A")));
    EXPECT_FALSE(field.take(key("Left", false, true)));  // a modifier: not the field's
    EXPECT_FALSE(field.take(key("V", true, true)));
    engine::InputEvent release = key("Backspace");
    release.type = engine::InputType::KEY_UP;
    EXPECT_FALSE(field.take(release));
    EXPECT_EQ(field.text(), "c");
}

TEST(LoginField, PastesGoThroughTypingSoControlsDropAndTheLimitHolds) {
    LoginField field;
    EXPECT_TRUE(field.take(key("V", true), "ab\tc"));
    EXPECT_EQ(field.text(), "abc");
    field.take(key("Home"));
    EXPECT_TRUE(field.take(key("V", true), "\u00E9\u25CF\r\n\x7F"));  // above 255 and controls
    EXPECT_EQ(field.text(), "\u00E9abc");
    EXPECT_EQ(field.cursor(), 1);
    // Four characters stand and the cursor is after the first, so only 60 of the 100 z go in: 1 +
    // 60 + 3 = 64. The paste is cut short, and the text behind the cursor survives.
    EXPECT_TRUE(field.take(key("V", true), std::string(100, 'z')));
    EXPECT_EQ(field.length(), 64);
    // substr counts bytes: the accented letter takes two of the four, which leaves two z.
    EXPECT_EQ(field.text().substr(0, 4), "\u00E9zz");
    EXPECT_EQ(field.text().substr(field.text().size() - 3), "abc");
}

TEST(LoginField, AHiddenFieldShowsOneMarkACharacter) {
    LoginField field(true);
    field.set_text("se\u00E7ret");
    EXPECT_EQ(field.shown("*"), "******");
    EXPECT_EQ(field.shown(), "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
    field.take(key("Left"));
    EXPECT_EQ(field.shown_before_cursor("*"), "*****");
    // The flag is read at each call, so the same field shows its real characters at once. The
    // cursor is still at 5, one before the end.
    field.hidden = false;
    EXPECT_EQ(field.shown_before_cursor(), "se\u00E7re");
}

// Any text earns one point, and eight characters, a capital, and a digit or sign add one each. A
// space adds nothing beyond its length, and the accented word gets just one point above its
// length.
TEST(SignupForm, StrengthCountsLengthCapitalsAndOtherCharacters) {
    const struct {
        const char* password;
        int strength;
    } cases[] = {{"", 0},          {"abcd", 1},         {"abcdefg", 1},
                 {"abcdefgh", 2},  {"abcd efgh", 2},    {"abcdefg1", 3},
                 {"abcdEfgh", 3},  {"abcdEfg1", 4},     {"\u00C9tude\u00E9t\u00E9", 3},
                 {"abcdefg!", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(SignupForm::strength_of(c.password), c.strength) << c.password;
}

TEST(SignupForm, TheEmailShape) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"a@b.c", true},  {"a@b.c.d", true}, {"@b.c", false},  {"a@bc", false},
                 {"a@b.", false},  {"a@.b", false},   {"a b@c.d", false}, {"a@b@c.d", false},
                 {"", false},      {"a@b.c ", false}, {"\u00E9@b.c", true}};
    for (const auto& c : cases) EXPECT_EQ(SignupForm::has_email_shape(c.text), c.ok) << c.text;
}

TEST(SignupForm, ChoicesFocusAndModes) {
    SignupForm form;
    form.clear();
    // Addresses are compared because all three fields are empty here, and their texts could not
    // tell them apart.
    EXPECT_EQ(&form.field(), &form.email);
    EXPECT_EQ(form.fields().size(), 3u);
    form.next_field();
    EXPECT_EQ(&form.field(), &form.password);
    EXPECT_EQ(form.typed_box(), SignupForm::PASSWORD);
    form.next_field();
    form.next_field();
    EXPECT_EQ(&form.field(), &form.email);  // from the last back to the first
    EXPECT_EQ(form.field_at({10, 300}), &form.password);
    EXPECT_EQ(form.field_at({10, 240}), nullptr);

    EXPECT_EQ(SignupForm::sex_box(0), (engine::RectF{225, 411, 100.5f, 38}));
    EXPECT_EQ(SignupForm::sex_box(1).x, 225 + 103.5f);
    // Vocation boxes are 100.5 wide and start 110.5 apart, leaving gaps of 10: the first ends at
    // 100.5 and the second begins at 110.5, so x 105 below hits neither.
    EXPECT_EQ(SignupForm::class_box(3), (engine::RectF{3 * 110.5f, 464, 100.5f, 112}));
    EXPECT_FALSE(form.complete());
    EXPECT_TRUE(form.choose_at({230, 420}));
    EXPECT_EQ(form.sex, "male");
    EXPECT_FALSE(form.choose_at({105, 500}));  // the gap between two vocation boxes
    EXPECT_TRUE(form.choose_at({115, 500}));
    EXPECT_EQ(form.vocation, "paladin");
    EXPECT_FALSE(form.choose_at({5, 5}));
    EXPECT_EQ(form.sex, "male");  // changed only by choosing another
    EXPECT_TRUE(form.complete());  // with all three fields empty

    // These values are moved away from their cleared state first; otherwise the checks after
    // clear(true) would pass even if it reset nothing.
    form.password.hidden = false;
    form.busy = true;
    form.error = "no";
    form.email.set_text("x@y.z");
    form.clear(true);
    EXPECT_TRUE(form.hero_only);
    EXPECT_TRUE(form.password.hidden);
    EXPECT_EQ(form.email.text(), "");
    EXPECT_EQ(form.sex, "");
    EXPECT_FALSE(form.busy);
    EXPECT_EQ(form.error, "");
    EXPECT_EQ(&form.field(), &form.character_name);
    form.next_field();
    EXPECT_EQ(&form.field(), &form.character_name);
    EXPECT_EQ(form.boxes(), std::vector<engine::RectF>{SignupForm::NAME});
    EXPECT_EQ(form.field_at({10, 300}), nullptr);  // the password is not asked
}

}  // namespace
