/*
 * Paints the sign-up form onto a canvas item and converts points between screen pixels and form
 * units. fit has to run first: it sets the scale, the screen size in form units and the top of the
 * panel, which both the painting and the conversions read. draw then works through one shared ink,
 * whose item is set only for the length of that call and whose origin decides where form
 * coordinates land, so the private painters work only inside draw. Folding closes the gap of the
 * account section: at_part shifts the origin for painting, while drawn_y and local_of shift single
 * points.
 */
#include "presentation/ui/login/signup_page.h"

#include <algorithm>
#include <cmath>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"
#include "protocol/site/site_account.h"

using engine::Color;
using engine::RectF;
using engine::Vec2;

namespace {

// Folding removes the heights from FOLD up to this one; whatever starts here or lower moves up by
// RISE.
constexpr double FOLD_END = SignupForm::FOLD + SignupForm::RISE;  // 344

}  // namespace

// The logo is kept as a bare pointer, so its owner must keep it alive as long as the page draws. A
// table that cannot be read leaves _vocations empty: the class boxes are then painted without
// pictures and no vocation card appears.
SignupPage::SignupPage(const Theme& theme, HudTextSection texts, const engine::Texture* logo,
                       const std::string& vocations_path, const std::string& root)
    : _ink(theme), _texts(std::move(texts)), _logo(logo) {
    std::string problem;
    const std::optional<engine::Json> file = engine::Json::load_file(vocations_path, &problem);
    if (!file || !file->is_object()) {
        engine::Log::error(engine::Text::format("Signup page: cannot read %s", vocations_path));
        return;
    }
    // The walk follows the program's own list, so extra names in the table are ignored. One
    // missing or mistyped field drops that whole vocation, picture included, while the others
    // still load.
    for (std::string_view name : SiteAccount::VOCATIONS) {
        const engine::Json& entry = (*file)[name];
        if (!entry.is_object() || !entry["icon"].is_string() || !entry["health"].is_number() ||
            !entry["health_50"].is_number() || !entry["mana"].is_number() ||
            !entry["mana_50"].is_number()) {
            engine::Log::error(
                engine::Text::format("Signup page: %s has no %s", vocations_path, name));
            continue;
        }
        Vocation v;
        // The conversion drops any fraction, so 7.9 in the table becomes 7.
        v.health = int(entry["health"].as_real());
        v.health_50 = int(entry["health_50"].as_real());
        v.mana = int(entry["mana"].as_real());
        v.mana_50 = int(entry["mana_50"].as_real());
        const std::string icon = entry["icon"].as_string();
        // A refused path and an unreadable picture end alike: the vocation is kept with its
        // numbers, only without a picture, and the error is logged below.
        if (engine::Files::is_safe_relative(icon)) {
            engine::PngResult png = engine::Png::load(engine::Files::join(root, icon));
            if (png.ok()) v.picture = engine::Texture::from_image(std::move(png.image));
        }
        if (!v.picture)
            engine::Log::error(engine::Text::format("Signup page: cannot read %s", icon));
        _vocations.emplace(std::string(name), std::move(v));
    }
}

// A positive room_px gives the height in pixels within which the field being typed in is to be
// centred; otherwise the whole panel is centred on the screen.
void SignupPage::fit(Vec2 screen_px, double interface_scale, bool phone, bool folded,
                     double room_px, RectF typed_box) {
    // The smaller ratio keeps the whole page in view: a phone screen of 2732 by 1152 gives min(2,
    // 1.5) = 1.5, and _screen becomes about 1821 by 768 units.
    double scale = phone ? std::min(screen_px.x / PAGE.x, screen_px.y / PAGE.y) : interface_scale;
    // Written as a negation so that NaN is caught along with zero and negatives; the scale is a
    // divisor from here on.
    if (!(scale > 0)) scale = 1;
    _ink.pen.scale = scale;
    _folded = folded;
    _screen = {float(screen_px.x / scale), float(screen_px.y / scale)};
    const double height = folded ? FOLDED_HEIGHT : SignupForm::HEIGHT;
    _panel_top = std::floor((_screen.y - height) / 2);
    // At scale 1 with 400 pixels of room, a box drawn at 300 and 40 high has its middle at 320, so
    // the top becomes 200 - 320 = -120 and the panel's upper part leaves the screen. drawn_y reads
    // _folded, which therefore has to be set earlier.
    if (room_px > 0)
        _panel_top = std::floor(room_px / scale / 2 - (drawn_y(typed_box.y) + typed_box.h / 2));
}

double SignupPage::drawn_y(double y) const {
    return _folded && y >= FOLD_END ? y - SignupForm::RISE : y;
}

Vec2 SignupPage::point_of(Vec2 p) const {
    const double s = scale();
    return {float((PANEL_LEFT + p.x) * s), float((_panel_top + drawn_y(p.y)) * s)};
}

// Undoes point_of. When folded, a point drawn at FOLD comes back as FOLD_END, so no result falls
// inside the removed stretch and a hit test cannot land on a folded field.
Vec2 SignupPage::local_of(Vec2 p) const {
    const double s = scale();
    Vec2 local = {float(p.x / s - PANEL_LEFT), float(p.y / s - _panel_top)};
    if (_folded && local.y >= SignupForm::FOLD) local.y += float(SignupForm::RISE);
    return local;
}

// Lifting the origin lets the lower part be painted with its ordinary form coordinates, folded or
// not. An upper part painted after at_part(true) would need at_part(false) again.
void SignupPage::at_part(bool lower) {
    _ink.origin = {float(PANEL_LEFT),
                   float(_panel_top - (lower && _folded ? SignupForm::RISE : 0))};
}

// fit's folded flag should match form.hero_only: the form's flag leaves out the account section,
// but only the fold closes the space it took. typed is compared by address, so it has to point
// into this same form, not to a copy of a field.
void SignupPage::draw(engine::CanvasItem& item, const SignupForm& form, const LoginField* typed) {
    _ink.item = &item;
    _ink.origin = {};
    _ink.shade(_screen);
    if (_logo && _logo->width() > 0 && _logo->height() > 0) {
        const RectF box = _ink.area({float(_screen.x - LOGO_RIGHT - LOGO_SIZE.x), float(LOGO_TOP),
                                     LOGO_SIZE.x, LOGO_SIZE.y});
        // One ratio for both sides keeps the logo's shape: a 600 by 200 logo in a 300 by 150 box
        // gets min(0.5, 0.75) = 0.5, is drawn 300 by 100 and sits 25 below the box's top.
        const double fit =
            std::min(double(box.w) / _logo->width(), double(box.h) / _logo->height());
        const float w = float(std::round(_logo->width() * fit));
        const float h = float(std::round(_logo->height() * fit));
        item.whole_texture(*_logo, {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h},
                           {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
    }
    const bool hero = form.hero_only;
    at_part(false);
    // The back link, the heading and the lede or the error.
    _ink.icon({PageInk::chevron()},
              _ink.point({8, float(SignupForm::BACK.y + SignupForm::BACK.h / 2)}), 16, "gold_light",
              PageInk::STROKE);
    const double link_caps = _ink.pen.cap_height("page_link") / scale();
    _ink.text(20, SignupForm::BACK.h / 2 - link_caps / 2,
              word(hero ? "back_to_heroes" : "back_to_login"), "page_link", "gold_light");
    _ink.heading(0, SignupForm::HEADING_TOP, word(hero ? "new_hero_heading" : "signup_heading"));
    if (form.error.empty()) {
        _ink.paragraph(SignupForm::LEDE, LEDE_LINE, word(hero ? "new_hero_lede" : "signup_lede"),
                       "page_lede", "text_page_dim");
    } else {
        const std::vector<std::string> lines = _ink.lines_of(form.error, "page_body", 408);
        const double caps = _ink.pen.cap_height("page_body") / scale();
        // The 24 is a margin of 12 above and below the text, and each further line adds 20. With
        // capitals 10 high, three lines give 24 + 10 + 40 = 74. The max keeps the unsigned
        // subtraction from wrapping when there are no lines. The box grows both ways from the
        // middle of ERROR_BOX.
        const double h = 24 + caps + 20 * double(std::max<size_t>(lines.size(), 1) - 1);
        const double middle = SignupForm::ERROR_BOX.y + SignupForm::ERROR_BOX.h / 2;
        const double top = middle - h / 2;
        _ink.pen.round_box(item, _ink.area({0, float(top), float(SignupForm::WIDTH), float(h)}),
                           "page_error_fill", "page_error_edge",
                           _ink.pen.px(PageInk::BUTTON_RADIUS));
        for (size_t i = 0; i < lines.size(); ++i)
            _ink.text(12, top + 12 + 20 * double(i), lines[i], "page_body", "text_page_error");
    }
    if (!hero) {
        section_title(SignupForm::ACCOUNT_SECTION, "1", word("account_section"));
        // A new account is made with an e-mail only; the login page's "email" label also
        // offers the account's number. Texts without the signup's own label use that one.
        std::string email = word("signup_email");
        if (email.empty()) email = word("email");
        _ink.text(0, SignupForm::EMAIL_LABEL_TOP, email, "page_label", "text_page_dim");
        // The mark of a good address is held back while the field is still being typed in.
        const bool email_ok = form.email_looks_right() && typed != &form.email;
        _ink.input(SignupForm::EMAIL, form.email, typed, PageInk::mail(), "", email_ok);
        _ink.text(0, SignupForm::PASSWORD_LABEL_TOP, word("password"), "page_label",
                  "text_page_dim");
        const std::string rule = word("password_rule");
        _ink.text(SignupForm::WIDTH - _ink.width(rule, "page_rule"),
                  SignupForm::PASSWORD_LABEL_TOP + 1, rule, "page_rule", "text_page_faint");
        _ink.input(SignupForm::PASSWORD, form.password, typed, PageInk::lock(), "", false);
        const RectF eye = SignupForm::REVEAL;
        _ink.icon(PageInk::eye(form.password.hidden),
                  _ink.point({eye.x + eye.w / 2, eye.y + eye.h / 2}), PageInk::ICON,
                  "text_page_faint", PageInk::STROKE);
        meter(form.strength());
    }
    // From here to the foot link everything is painted through the lifted origin when folded.
    at_part(true);
    section_title(SignupForm::HERO_SECTION, hero ? "1" : "2", word("hero_section"));
    _ink.text(0, SignupForm::NAME_LABEL_TOP, word("character_name"), "page_label", "text_page_dim");
    _ink.text(SignupForm::SEX.x, SignupForm::NAME_LABEL_TOP, word("sex"), "page_label",
              "text_page_dim");
    _ink.input(SignupForm::NAME, form.character_name, typed, {}, word("name_rule"), false);
    sex_choice(form);
    for (int i = 0; i < int(SiteAccount::VOCATIONS.size()); ++i) {
        const std::string_view v = SiteAccount::VOCATIONS[size_t(i)];
        class_box(i, v, form.vocation == v);
    }
    const std::string create = word(form.busy ? (hero ? "creating_hero_cta" : "creating_cta")
                                              : (hero ? "create_hero_cta" : "create_cta"));
    _ink.button(SignupForm::CREATE, create, "page_cta");
    if (!form.busy && !hero)
        _ink.text(0, SignupForm::FOOT_TOP, word("have_account"), "page_foot", "text_page_dim");
    const std::string link = word(form.busy ? "cancel" : (hero ? "back_to_heroes" : "log_in"));
    _ink.text(SignupForm::WIDTH - _ink.width(link, "page_link"), SignupForm::FOOT_TOP, link,
              "page_link", "gold_light");
    // Painted last because the card moves the ink's origin and does not put it back. The
    // has_vocation test is needed too: the card looks its entry up with at, which throws for a
    // name the table did not supply.
    if (!form.vocation.empty() && has_vocation(form.vocation)) vocation_card(form.vocation);
    _ink.item = nullptr;
}

void SignupPage::section_title(double centre, std::string_view number, std::string_view title) {
    const Vec2 c = _ink.point({float(RING_RADIUS), float(centre)});
    const float r = float(RING_RADIUS * scale());
    _ink.item->rounded_box({c.x - r, c.y - r, 2 * r, 2 * r}, r, Color{}, _ink.pen.colour("gold"),
                           float(_ink.pen.line_width()));
    _ink.centred({c.x - r, c.y - r, 2 * r, 2 * r}, number, "page_step", "gold_light");
    _ink.section(SECTION_TEXT_LEFT, centre, SignupForm::WIDTH, title);
}

// Bars start 30 units apart (26 wide, 4 between). Below the full count the first `strength` bars
// are gold; at the full count every bar changes to the strong colour. Strength 0 has no word
// beside it.
void SignupPage::meter(int strength) {
    const RectF m = SignupForm::METER;
    for (int i = 0; i < SignupForm::METER_BARS; ++i) {
        const std::string_view colour = strength >= SignupForm::METER_BARS ? "page_strong"
                                        : i < strength                     ? "gold"
                                                                           : "page_meter";
        _ink.item->rect(
            _ink.area({float(m.x + i * (METER_BAR + METER_GAP)), m.y, float(METER_BAR), m.h}),
            _ink.pen.colour(colour));
    }
    if (strength > 0)
        _ink.text(METER_TEXT_LEFT, METER_TEXT_TOP,
                  word(engine::Text::format("strength_%d", strength)), "page_rule",
                  strength >= SignupForm::METER_BARS ? "text_page_ok" : "text_page_faint");
}

void SignupPage::sex_choice(const SignupForm& form) {
    const RectF box = _ink.area(SignupForm::SEX);
    const int radius = _ink.pen.px(PageInk::FIELD_RADIUS);
    _ink.pen.round_box(*_ink.item, box, "page_field", "page_field_edge", radius);
    for (int i = 0; i < int(SiteAccount::SEXES.size()); ++i) {
        const std::string_view sex = SiteAccount::SEXES[size_t(i)];
        const RectF half = _ink.area(SignupForm::sex_box(i));
        const bool chosen = form.sex == sex;
        if (chosen) _ink.pen.round_box(*_ink.item, half, "page_chosen", "gold", _ink.pen.px(4));
        _ink.centred(half, word(sex), "page_choice", chosen ? "gold_light" : "text_page_dim");
    }
}

void SignupPage::class_box(int index, std::string_view vocation, bool chosen) {
    const RectF r = SignupForm::class_box(index);
    const RectF a = _ink.area(r);
    const int radius = _ink.pen.px(PageInk::BUTTON_RADIUS);
    if (chosen) {
        const float ring = float(_ink.pen.px(2));
        Color glow = _ink.pen.colour("page_gold_ring");
        // Keeps 45% of the theme colour's opacity: an alpha of 200 becomes 90.
        glow.a = uint8_t(glow.a * 0.45);
        // The corner radius grows by the same amount as the box, so the glow runs at an even
        // distance around the corners.
        _ink.item->rounded_box({a.x - ring, a.y - ring, a.w + 2 * ring, a.h + 2 * ring},
                               float(radius) + ring, Color{}, glow, float(_ink.pen.line_width()));
        _ink.gradient_box(a, radius, _ink.pen.colour("page_chosen"),
                          _ink.pen.colour("page_chosen_low"));
        _ink.item->rounded_box(a, float(radius), Color{}, _ink.pen.colour("gold"),
                               float(_ink.pen.line_width()));
    } else {
        _ink.pen.round_box(*_ink.item, a, "page_class", "page_row_edge", radius);
    }
    // A lookup that tolerates a missing entry: the box is still painted with its name and note.
    const auto found = _vocations.find(std::string(vocation));
    if (found != _vocations.end() && found->second.picture) {
        const engine::Texture& t = *found->second.picture;
        // The largest square from the texture's top left corner is used, so a 64 by 96 picture
        // shows its upper 64 by 64 and is not squashed.
        const float side = float(std::min(t.width(), t.height()));
        const RectF dst =
            _ink.area({float(r.x + (r.w - CLASS_ICON) / 2), float(r.y + CLASS_ICON_TOP),
                       float(CLASS_ICON), float(CLASS_ICON)});
        _ink.item->texture_rect(t, dst, {0, 0, side, side}, {255, 255, 255, 255},
                                engine::TextureFilter::NEAREST);
    }
    const std::string name = word(vocation);
    const double name_caps = _ink.pen.cap_height("page_class") / scale();
    _ink.text(r.x + (r.w - _ink.width(name, "page_class")) / 2,
              r.y + CLASS_NAME_TOP - name_caps / 2, name, "page_class",
              chosen ? "gold_light" : "text_page_text");
    const std::string note = word(engine::Text::format("%s_note", vocation));
    const std::vector<std::string> lines = _ink.lines_of(note, "page_class_note", r.w - 8);
    const double note_caps = _ink.pen.cap_height("page_class_note") / scale();
    for (size_t i = 0; i < lines.size(); ++i) {
        const double middle = r.y + CLASS_NOTE_TOP + double(i) * CLASS_NOTE_LINE;
        // Lines are centred 89, 102, 115 and so on below the box's top; the first one that would
        // come too close to the bottom edge ends the note, and the rest is left out.
        if (middle + note_caps > r.y + r.h) break;
        _ink.text(r.x + (r.w - _ink.width(lines[i], "page_class_note")) / 2, middle - note_caps / 2,
                  lines[i], "page_class_note", "text_page_faint");
    }
    if (chosen) {
        // The tick's centre lies 7 + 9 = 16 units in from the right and top edges.
        const Vec2 c =
            _ink.point({float(r.x + r.w - TICK_IN - TICK / 2), float(r.y + TICK_IN + TICK / 2)});
        const float half = float(TICK / 2 * scale());
        _ink.item->rounded_box({c.x - half, c.y - half, 2 * half, 2 * half}, half,
                               _ink.pen.colour("gold"));
        _ink.icon(PageInk::check(), c, TICK - 4, "page_shade", PageInk::CHECK_STROKE);
    }
}

void SignupPage::vocation_card(std::string_view vocation) {
    const Vocation& v = _vocations.at(std::string(vocation));
    // Places the card by the screen's bottom right corner, not by the panel: on a 1366 by 768
    // screen its origin is 962, 454. The coordinates below count from there.
    _ink.origin = {float(_screen.x - CARD_MARGIN.x - CARD_SIZE.x),
                   float(_screen.y - CARD_MARGIN.y - CARD_SIZE.y)};
    const RectF a = _ink.area({0, 0, CARD_SIZE.x, CARD_SIZE.y});
    const int radius = _ink.pen.px(8);
    _ink.pen.round_box(*_ink.item, a, "page_card", "page_card_edge", radius);
    // The gold line stops short of both ends by the corner radius, so it stays on the straight
    // part of the top edge.
    _ink.item->rect({a.x + float(radius), a.y, a.w - 2 * float(radius), float(_ink.pen.px(2))},
                    _ink.pen.colour("gold"));
    _ink.text(20, 26, word(vocation), "page_card_title", "gold_light");
    _ink.paragraph({20, 63, 300, 40}, 20, word(engine::Text::format("%s_about", vocation)),
                   "page_body", "text_page_dim");
    const struct {
        double left;
        const char* label;
        const char* ink;
        // The wells span 20 to 165 and 175 to 320, which leaves the same 20 units at the right of
        // the 340 wide card as at its left.
        int gain, at_50;
    } wells[2] = {{20, "health", "text_page_health", v.health, v.health_50},
                  {175, "mana", "text_page_mana", v.mana, v.mana_50}};
    for (const auto& w : wells) {
        const RectF r = {float(w.left), 113, GAIN_SIZE.x, GAIN_SIZE.y};
        _ink.pen.round_box(*_ink.item, _ink.area(r), "page_well", "page_well_edge", _ink.pen.px(6));
        _ink.text(r.x + 12, r.y + 12, word(w.label), "page_caps", "text_page_faint");
        _ink.text(r.x + 12, r.y + 30, "+" + std::to_string(w.gain), "page_gain", w.ink);
        _ink.text(r.x + 12, r.y + 56, _texts.fill("per_level", {w.at_50}), "page_gain_note",
                  "text_page_faint");
    }
    const std::string label = word("starts_with");
    _ink.text(20, 205, label, "page_caps", "text_page_faint");
    // The kit text starts on the label's own line, 6 units after its end.
    const double indent = _ink.width(label, "page_caps") + 6;
    _ink.paragraph({20, 205, 300, 40}, 20, word(engine::Text::format("%s_kit", vocation)),
                   "page_kit", "text_page_text", indent);
}
