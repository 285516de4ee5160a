/*
 * Keeps the signup form's focus and choices and answers where a click lands and how good the input
 * looks. fields() and boxes() depend on `hero_only` and list their entries in the same order,
 * which field_at() relies on to pair a rectangle with its field. The text checks decode UTF-8
 * first and so count characters, not bytes.
 */
#include "presentation/ui/signup_form.h"

#include "presentation/bitmap_font.h"
#include "protocol/site/site_account.h"

using engine::RectF;
using engine::Vec2;

namespace {

bool inside(const RectF& r, Vec2 p) {
    // Right and bottom edges are excluded, so two boxes that touch never both claim a point.
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

bool is_space(char32_t c) { return c == U' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x85; }

// Latin-1 letters: those whose upper and lower case differ.
bool is_upper(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
// 0xF7 is the division sign, left out just as is_upper() leaves out the multiplication sign 0xD7.
// Both therefore count as signs in strength_of().
bool is_lower(char32_t c) {
    return (c >= 'a' && c <= 'z') || c == 0xB5 || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}

}  // namespace

void SignupForm::clear(bool new_character_mode) {
    hero_only = new_character_mode;
    email.set_text("");
    password.set_text("");
    character_name.set_text("");
    password.hidden = true;
    sex.clear();
    vocation.clear();
    // The mode is set above, before this choice: in new-character mode the e-mail field is not
    // among fields() and must not keep the focus.
    _field = hero_only ? &character_name : &email;
    busy = false;
    error.clear();
}

std::vector<LoginField*> SignupForm::fields() {
    if (hero_only) return {&character_name};
    return {&email, &password, &character_name};
}

std::vector<RectF> SignupForm::boxes() const {
    if (hero_only) return {NAME};
    return {EMAIL, PASSWORD, NAME};
}

RectF SignupForm::typed_box() const {
    if (_field == &email) return EMAIL;
    if (_field == &password) return PASSWORD;
    return NAME;
}

void SignupForm::focus(LoginField& target) {
    // Searching the mode's own list is what makes a field of the other mode have no effect.
    for (LoginField* f : fields())
        if (f == &target) _field = f;
}

void SignupForm::next_field() {
    std::vector<LoginField*> all = fields();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == _field) {
            _field = all[(i + 1) % all.size()];
            return;
        }
    // Reached when the focused field does not belong to the current mode; the focus then returns
    // to the first field that does.
    _field = all.front();
}

LoginField* SignupForm::field_at(Vec2 point) {
    std::vector<LoginField*> all = fields();
    std::vector<RectF> rects = boxes();
    for (size_t i = 0; i < all.size(); ++i)
        if (inside(rects[i], point)) return all[i];
    return nullptr;
}

RectF SignupForm::sex_box(int index) {
    // Two boxes with the inset left, between and right: (210 - 6 - 3) / 2 = 100.5 wide, starting
    // at x = 225 and 328.5.
    const float width = (SEX.w - 2 * SEX_INSET - SEX_INSET) / 2;
    return {SEX.x + SEX_INSET + float(index) * (width + SEX_INSET), SEX.y + SEX_INSET, width,
            SEX.h - 2 * SEX_INSET};
}

RectF SignupForm::class_box(int index) {
    // Four boxes with three gaps: (432 - 30) / 4 = 100.5 wide, each starting 110.5 after the one
    // before.
    const float width = (CLASSES.w - 3 * CLASS_GAP) / 4;
    return {CLASSES.x + float(index) * (width + CLASS_GAP), CLASSES.y, width, CLASSES.h};
}

// The box index is also the index into the site's list, so the page has to draw the choices in
// that order. A click in a gap changes nothing, and clicking a chosen box again keeps it.
bool SignupForm::choose_at(Vec2 point) {
    for (size_t i = 0; i < SiteAccount::SEXES.size(); ++i)
        if (inside(sex_box(int(i)), point)) {
            sex = std::string(SiteAccount::SEXES[i]);
            return true;
        }
    for (size_t i = 0; i < SiteAccount::VOCATIONS.size(); ++i)
        if (inside(class_box(int(i)), point)) {
            vocation = std::string(SiteAccount::VOCATIONS[i]);
            return true;
        }
    return false;
}

bool SignupForm::email_looks_right() const { return has_email_shape(email.text()); }

bool SignupForm::has_email_shape(std::string_view text) {
    std::u32string codes;
    for (size_t at = 0; at < text.size();) codes.push_back(BitmapFont::next_character(text, at));
    size_t at_sign = std::u32string::npos;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (is_space(codes[i])) return false;
        if (codes[i] == U'@') {
            if (at_sign != std::u32string::npos) return false;
            at_sign = i;
        }
    }
    if (at_sign == std::u32string::npos || at_sign == 0) return false;
    const size_t first = at_sign + 1, end = codes.size();
    for (size_t i = first + 1; i + 1 < end; ++i)
        if (codes[i] == U'.') return true;
    return false;
}

int SignupForm::strength() const { return strength_of(password.text()); }

int SignupForm::strength_of(std::string_view text) {
    std::u32string codes;
    for (size_t at = 0; at < text.size();) codes.push_back(BitmapFont::next_character(text, at));
    if (codes.empty()) return 0;
    if (int(codes.size()) < LONG_PASSWORD) return 1;
    bool upper = false, other = false;
    for (char32_t c : codes) {
        upper = upper || is_upper(c);
        other = other || (!is_upper(c) && !is_lower(c) && c != U' ');
    }
    // Ranges from 2 to 4 once the password is long enough: "password" gives 2, "Password" 3 and
    // "Passw0rd" 4, which fills the METER_BARS bars. Spaces earn no point, while letters beyond
    // Latin-1 count as other characters.
    return 2 + (upper ? 1 : 0) + (other ? 1 : 0);
}
