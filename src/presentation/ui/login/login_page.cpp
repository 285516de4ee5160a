/*
 * Lays out and paints the login pages in page units and turns points between those units and
 * screen pixels. fit has to run first, because it sets the scale, the screen size in units and the
 * panel's corner that the rest relies on. A public draw method then calls begin, which points the
 * shared ink at a canvas item and an origin, and paints through that ink and the private parts at
 * the end. The static rectangle methods serve both painting and the screen's click tests, so
 * changing one moves the picture and its clickable area together. The world list is read once, in
 * the constructor.
 */
#include "presentation/ui/login/login_page.h"

#include <algorithm>
#include <cmath>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Color;
using engine::RectF;
using engine::Vec2;

namespace {

// Scales the colour's own alpha instead of replacing it: alpha 200 at opacity 0.45 becomes 90. The
// clamp keeps the product within 0 to 255, so narrowing it to uint8_t cannot wrap.
Color with_opacity(Color c, double opacity) {
    c.a = uint8_t(std::lround(c.a * std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// The size grows by twice the margin because the corner moves out by one margin too; the centre
// stays where it was.
RectF grown(const RectF& r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// Reads all or nothing. A file that cannot be loaded, a top level that is not an array, or one
// malformed entry is logged and gives an empty list, so the worlds page does not show part of a
// broken file.
std::vector<LoginPage::World> read_worlds(const std::string& path) {
    std::vector<LoginPage::World> worlds;
    std::string problem;
    const std::optional<engine::Json> file = engine::Json::load_file(path, &problem);
    if (!file || !file->is_array()) {
        engine::Log::error(engine::Text::format("Login page: cannot read %s", path));
        return worlds;
    }
    for (size_t i = 0; i < file->size(); ++i) {
        const engine::Json& entry = file->at(i);
        // The types are checked before as_string and as_bool are called. An entry such as {"key":
        // "x", "open": true} passes; a missing key or "open": 1 rejects the whole file.
        if (!entry.is_object() || !entry["key"].is_string() || !entry["open"].is_bool()) {
            engine::Log::error(engine::Text::format("Login page: cannot read %s", path));
            return {};
        }
        worlds.push_back({entry["key"].as_string(), entry["open"].as_bool()});
    }
    return worlds;
}

}  // namespace

// The logo is a borrowed pointer that may be null but must otherwise outlive the page. The figure
// drawer may be empty, and hero_card then leaves the portrait well without a figure. If the worlds
// file fails to load, the page still works with no world rows.
LoginPage::LoginPage(const Theme& theme, HudTextSection texts, const engine::Texture* logo,
                     Figure figure, const std::string& worlds_path)
    : _ink(theme), _texts(std::move(texts)), _logo(logo), _figure(std::move(figure)) {
    worlds = read_worlds(worlds_path);
}

// ---- geometry ----

RectF LoginPage::card(int index) {
    // Index counts the visible rows from the top, not the entries of the list: row 0 starts at
    // 165, row 2 at 165 + 72 * 2 = 309. A card is 64 high, which leaves 8 units between cards.
    return {0, float(CARDS_TOP + CARD_STEP * index), float(WIDTH), float(CARD_HEIGHT)};
}

// The new-hero slot takes the place where the next card would start. With 3 rows its top is 165 +
// 72 * 3 = 381.
RectF LoginPage::slot(int rows) {
    return {0, float(CARDS_TOP + CARD_STEP * rows), float(WIDTH), float(SLOT_HEIGHT)};
}

RectF LoginPage::cta(int rows, bool with_slot) {
    // With 3 rows and no slot the top is 165 + 216 + 10 = 391; a slot adds 60 and makes it 451.
    // The same rows and with_slot must be passed when painting and when testing a click, or the
    // button reacts in a different place from where it is seen.
    const double top = CARDS_TOP + CARD_STEP * rows + (with_slot ? SLOT_STEP : 0) + CTA_AFTER_CARDS;
    return {0, float(top), float(WIDTH), float(CTA_HEIGHT)};
}

// This is the top of the foot text, not of its clickable area. With 3 rows and no slot the button
// ends at 391 + 52 = 443, so the text starts at 465.
double LoginPage::list_foot_top(int rows, bool with_slot) {
    const RectF r = cta(rows, with_slot);
    return r.y + r.h + FOOT_AFTER_CTA;
}

// The clickable area starts 17 units above the text so that the small label gets a 48 unit high
// target. For a text top of 465 it covers x from 252 to 432 and starts at y 448, just under the
// button.
RectF LoginPage::foot_link(double top) {
    return {float(WIDTH - FOOT_LINK_SIZE.x), float(top - FOOT_LINK_DROP), FOOT_LINK_SIZE.x,
            FOOT_LINK_SIZE.y};
}

RectF LoginPage::foot_left_link(double top) {
    return {0, float(top - FOOT_LINK_DROP), FOOT_LINK_SIZE.x, FOOT_LINK_SIZE.y};
}

// Used as the panel's height when the list is centred on the screen. With 3 rows and no slot it is
// 391 + 92 = 483.
double LoginPage::list_height(int rows, bool with_slot) {
    return cta(rows, with_slot).y + LIST_BOTTOM_AFTER_CTA;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so of two
// rectangles that touch only one takes a point on the shared edge. An empty rectangle holds
// nothing.
bool LoginPage::holds(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

// ---- fitting and mapping ----

void LoginPage::fit(Vec2 screen_px, double interface_scale, bool phone, Vec2 panel, bool centred,
                    double room_px, RectF typed_box) {
    // The phone layout takes the smaller ratio so that the whole 1366 by 768 page fits. A screen
    // of 2732 by 1152 px gives min(2, 1.5) = 1.5. Other layouts use the scale the caller worked
    // out.
    double scale = phone ? std::min(screen_px.x / PAGE_W, screen_px.y / PAGE_H) : interface_scale;
    // Written as a negation so that NaN is caught along with zero and negative values; the scale
    // is a divisor here and in local_of.
    if (!(scale > 0)) scale = 1;
    _ink.pen.scale = scale;
    _screen = {float(screen_px.x / scale), float(screen_px.y / scale)};
    // Rounded down to whole page units. A panel that is not centred keeps a fixed left margin but
    // is still centred vertically.
    _corner.x = centred ? float(std::floor((_screen.x - panel.x) / 2)) : float(PANEL_LEFT);
    _corner.y = float(std::floor((_screen.y - panel.y) / 2));
    // With an on-screen keyboard the vertical centring gives way to putting the middle of the
    // typed box in the middle of the remaining room. For 400 px of room at scale 1 and a box at y
    // 152 with height 44, the corner is 200 - 174 = 26. A box further down can make it negative,
    // which pushes the panel's top off the screen.
    if (room_px > 0)
        _corner.y = float(std::floor(room_px / scale / 2 - (typed_box.y + typed_box.h / 2)));
}

// From panel units to screen pixels. With corner (88, 100) and scale 0.5 the point (10, 20)
// becomes (49, 60).
Vec2 LoginPage::point_of(Vec2 p) const {
    const double s = scale();
    return {float((_corner.x + p.x) * s), float((_corner.y + p.y) * s)};
}

// The exact reverse of point_of: at the same corner and scale, (49, 60) comes back as (10, 20).
// Clicks pass through here before they are tested against the panel's rectangles.
Vec2 LoginPage::local_of(Vec2 p) const {
    const double s = scale();
    return {float(p.x / s - _corner.x), float(p.y / s - _corner.y)};
}

// The back button is placed from the screen's corner, not the panel's, so only the scale is undone
// and the corner is not subtracted.
bool LoginPage::back_holds(Vec2 p) const {
    const double s = scale();
    return holds(BACK, {float(p.x / s), float(p.y / s)});
}

// ---- pages ----

void LoginPage::begin(engine::CanvasItem& item, bool on_panel) {
    // The item is borrowed for the current drawing. The parts below paint through this pointer, so
    // they may only be called after begin. The origin is the panel's corner for page content and
    // the screen's corner for whatever stays put when the panel moves.
    _ink.item = &item;
    _ink.origin = on_panel ? _corner : Vec2{};
}

void LoginPage::draw_logo(const RectF& r) {
    // A texture that is missing or has no size draws nothing; the size check also keeps the
    // divisions below from dividing by zero.
    if (!_logo || _logo->width() <= 0 || _logo->height() <= 0) return;
    const RectF box = _ink.area(r);
    // The smaller ratio keeps the whole logo inside the box at its own proportions. A 600 by 200
    // texture in a 480 by 240 px box gives min(0.8, 1.2) = 0.8, so 480 by 160, centred with 40 px
    // above and below. Size and position are rounded to whole pixels.
    const double fit = std::min(double(box.w) / _logo->width(), double(box.h) / _logo->height());
    const float w = float(std::round(_logo->width() * fit));
    const float h = float(std::round(_logo->height() * fit));
    _ink.item->whole_texture(*_logo,
                             {float(std::round(box.x + (box.w - w) / 2)),
                              float(std::round(box.y + (box.h - h) / 2)), w, h},
                             {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
}

// The shade covers the whole screen, so this has to be painted before the page content.
void LoginPage::draw_behind(engine::CanvasItem& item) {
    begin(item, false);
    _ink.shade(_screen);
    draw_logo(
        {float(_screen.x - LOGO_RIGHT - LOGO_SIZE.x), float(LOGO_TOP), LOGO_SIZE.x, LOGO_SIZE.y});
}

void LoginPage::draw_version(engine::CanvasItem& item, std::string_view text) {
    begin(item, false);
    // cap_height is in pixels while positions are in page units, hence the division by the scale.
    // Taking it off puts the bottom of the capitals, not their top, 22 units above the screen's
    // bottom edge.
    const double top =
        _screen.y + VERSION_AT.y - _ink.pen.cap_height("list_title") / _ink.pen.scale;
    _ink.text(VERSION_AT.x, top, text, "list_title", "groove_gold");
}

void LoginPage::draw_back(engine::CanvasItem& item) {
    begin(item, false);
    // The chevron is placed by its centre, in pixels, while the text after it takes page units, so
    // only this point is converted here.
    const Vec2 c = _ink.point({float(BACK.x + 14), float(BACK.y + BACK.h / 2)});
    _ink.icon({PageInk::chevron()}, c, PageInk::ICON, "gold_light", PageInk::STROKE);
    _ink.text(BACK.x + 30, BACK.y + BACK.h / 2 - _ink.pen.cap_height("page_link") / scale() / 2,
              word("back"), "page_link", "gold_light");
}

void LoginPage::draw_opening(engine::CanvasItem& item, bool offer_signup) {
    begin(item, true);
    draw_logo(OPENING_LOGO);
    _ink.button(OPENING_LOGIN, word("login"), "page_play", 8);
    // Without the signup offer the place stays empty; click_page in the screen applies the same
    // condition, so the gap does not react.
    if (offer_signup) quiet_button(OPENING_SIGNUP, word("create_account"), "text_page_text");
    _ink.item = nullptr;
}

void LoginPage::draw_form(engine::CanvasItem& item, const Form& form) {
    begin(item, true);
    // With an error the lede gives its place to the error box, while the fields below keep their
    // positions.
    error_head(word("login_heading"), form.error, word("login_lede"));
    _ink.text(0, EMAIL_LABEL_TOP, word("email"), "page_label", "text_page_dim");
    // The same typed pointer goes to both inputs, and a null one means that neither is being typed
    // into at this moment.
    if (form.account) _ink.input(EMAIL, *form.account, form.typed, PageInk::mail(), "", false);
    _ink.text(0, PASSWORD_LABEL_TOP, word("password"), "page_label", "text_page_dim");
    if (form.password) {
        _ink.input(PASSWORD, *form.password, form.typed, PageInk::lock(), "", false);
        // The eye's state follows the field's hidden flag. It is centred in REVEAL, which lies
        // inside the password box and is the rectangle that a click is tested against.
        _ink.icon(PageInk::eye(form.password->hidden),
                  _ink.point({float(REVEAL.x + REVEAL.w / 2), float(REVEAL.y + REVEAL.h / 2)}),
                  PageInk::ICON, "text_page_faint", PageInk::STROKE);
    }
    check_box(REMEMBER, form.remember);
    // Centres the capitals on the box's height: with an 18 unit box and capitals 10 units high the
    // text starts 4 units below the box's top. One value serves both labels because the two boxes
    // share their top and height.
    const double label_drop = REMEMBER.h / 2 - _ink.pen.cap_height("page_choice") / scale() / 2;
    _ink.text(REMEMBER.x + 26, REMEMBER.y + label_drop, word("remember"), "page_choice",
              "text_page_text");
    check_box(AUTO, form.auto_login);
    // Faint while remember is off, because logging in by itself needs the remembered details; the
    // screen ignores clicks on it in that state.
    _ink.text(AUTO.x + 26, AUTO.y + label_drop, word("auto_login"), "page_choice",
              form.remember ? "text_page_text" : "text_page_faint");
    if (form.busy)
        quiet_button(ENTER, word("connecting_login"), "text_page_dim");
    else
        _ink.button(ENTER, word("login_cta"), "page_cta");
    // The foot link changes its meaning with the state but not its place. While busy it cancels,
    // and the screen tests that same rectangle in its waiting step.
    if (form.busy) {
        right_link(FORM_FOOT_TOP, word("cancel"));
    } else if (form.offer_signup) {
        _ink.text(0, FORM_FOOT_TOP, word("new_here"), "page_foot", "text_page_dim");
        right_link(FORM_FOOT_TOP, word("create_account"));
    }
    _ink.item = nullptr;
}

void LoginPage::draw_heroes(engine::CanvasItem& item, const Heroes& heroes) {
    begin(item, true);
    error_head(word("heroes_heading"), heroes.error, word("account_status"), heroes.status);
    const int size = heroes.entries ? int(heroes.entries->size()) : 0;
    // Guards against a first row left over from a longer list. The inner max is needed for an
    // empty list, where size - 1 is -1 and clamp would get an upper bound below the lower one.
    const int first = std::clamp(heroes.first_row, 0, std::max(0, size - 1));
    const int rows = std::min(size, HEROES_IN_SIGHT);
    const std::string count = _texts.fill("hero_count", {size, MOST_HEROES});
    // The count is placed from the right edge, and its left edge then sets where the section line
    // and the scroll marks end, so it has to be measured first.
    const double count_left = WIDTH - _ink.width(count, "page_count");
    const double caps = _ink.pen.cap_height("page_count") / scale();
    _ink.text(count_left, SECTION_CENTRE - caps / 2, count, "page_count", "text_page_faint");
    const bool scrolls = size > HEROES_IN_SIGHT;
    // The line stops 12 units before the count, or 44 when the list scrolls, which leaves room for
    // two marks of 14 units whose outer edge is 40 units from the count.
    _ink.section(0, SECTION_CENTRE, count_left - 12 - (scrolls ? 32 : 0), word("characters"));
    if (scrolls) {
        const double mark = 14;
        // Each mark shows only when there are rows hidden in its direction. With 7 heroes and 5 in
        // sight, first row 0 shows only the lower mark, 1 shows both and 2 shows only the upper
        // one.
        if (first > 0)
            _ink.icon({PageInk::chevron_up()},
                      _ink.point({float(count_left - 10 - mark / 2 - 16), float(SECTION_CENTRE)}),
                      mark, "gold_light", PageInk::STROKE);
        if (first + HEROES_IN_SIGHT < size)
            _ink.icon(PageInk::chevron_down(),
                      _ink.point({float(count_left - 10 - mark / 2), float(SECTION_CENTRE)}), mark,
                      "gold_light", PageInk::STROKE);
    }
    // The second condition stops the loop at the end of the list when the first row is so far down
    // that fewer entries than rows remain. Card positions use i, while the entry and the selection
    // use first + i.
    for (int i = 0; i < rows && first + i < size; ++i)
        hero_card(i, (*heroes.entries)[size_t(first + i)], first + i == heroes.selected);
    // The slot sits below the last visible card and pushes the button and the foot down, so the
    // same flag goes into cta and list_foot_top.
    if (heroes.slot) {
        const RectF s = slot(rows);
        _ink.pen.round_box(item, _ink.area(s), "page_slot", "",
                           _ink.pen.px(PageInk::BUTTON_RADIUS));
        dashed(s, 5, "page_slot_edge");
        _ink.centred(_ink.area(s), "+  " + word("new_hero"), "page_choice", "text_page_dim");
    }
    const RectF button = cta(rows, heroes.slot);
    if (heroes.busy)
        quiet_button(button, word("connecting_game"), "text_page_dim");
    else
        _ink.button(button, word("hero_cta"), "page_cta");
    const double foot = list_foot_top(rows, heroes.slot);
    right_link(foot, word(heroes.busy ? "cancel" : "back_to_login"));
    // Left out during a wait, when the right link is the only one that the screen tests.
    if (heroes.offer_delete && !heroes.busy)
        _ink.text(0, foot, word("delete_hero"), "page_link", "text_page_error");
    _ink.item = nullptr;
}

void LoginPage::draw_delete(engine::CanvasItem& item, std::string_view name,
                            const LoginField& doomed, const LoginField* typed, bool busy,
                            std::string_view error) {
    begin(item, true);
    error_head(word("delete_heading"), error, _texts.fill("delete_lede", {std::string(name)}));
    _ink.text(0, DELETE_LABEL_TOP, _texts.fill("delete_label", {std::string(name)}), "page_label",
              "text_page_dim");
    _ink.input(DELETE_FIELD, doomed, typed, {}, name, false);
    quiet_button(DELETE_CANCEL, word("cancel"), "text_page_text");
    // The confirm button has three looks. It turns red only when the typed text equals the hero's
    // name exactly, including case, which is the same test request_delete makes before it sends
    // anything.
    if (busy) {
        quiet_button(DELETE_CONFIRM, word("deleting_cta"), "text_page_dim");
    } else if (doomed.text() == name) {
        const RectF r = _ink.area(DELETE_CONFIRM);
        const int radius = _ink.pen.px(PageInk::BUTTON_RADIUS);
        _ink.pen.round_box(item, r, "page_danger", "page_danger_edge", radius);
        _ink.centred(r, word("delete_cta"), "page_cta", "text_page_on_danger");
    } else {
        quiet_button(DELETE_CONFIRM, word("delete_cta"), "text_page_faint");
    }
    _ink.item = nullptr;
}

void LoginPage::draw_worlds(engine::CanvasItem& item, std::string_view name, bool busy,
                            std::string_view error) {
    begin(item, true);
    error_head(word("worlds_heading"), error, word("world_hero"), std::string(name));
    _ink.section(0, SECTION_CENTRE, WIDTH, word("worlds"));
    const int count = int(worlds.size());
    for (int i = 0; i < count; ++i) {
        const RectF r = card(i);
        const World& world = worlds[size_t(i)];
        // The highlight marks a world as open, not as picked: two open worlds would both be
        // highlighted. The rows do not react to clicks; only the button and the foot link do.
        if (world.open)
            chosen_card(r);
        else
            plain_card(r);
        const double top = r.y + r.h / 2 - _ink.pen.cap_height("page_hero") / scale() / 2;
        // The world's key is looked up among the login texts, so a new entry in the worlds file
        // needs a text under the same key.
        _ink.text(r.x + 20, top, word(world.key), "page_hero",
                  world.open ? "gold_light" : "text_page_faint");
        if (!world.open) {
            const std::string soon = word("coming_soon");
            const double t = r.y + r.h / 2 - _ink.pen.cap_height("page_note") / scale() / 2;
            _ink.text(r.x + r.w - 20 - _ink.width(soon, "page_note"), t, soon, "page_note",
                      "text_page_faint");
        }
    }
    const RectF button = cta(count, false);
    if (busy)
        quiet_button(button, word("connecting_game"), "text_page_dim");
    else
        _ink.button(button, word("world_cta"), "page_cta");
    right_link(list_foot_top(count, false), word(busy ? "cancel" : "back_to_heroes"));
    _ink.item = nullptr;
}

void LoginPage::draw_motd(engine::CanvasItem& item, std::string_view message) {
    if (message.empty()) return;
    begin(item, false);
    const double text_w = NOTE_WIDTH - 40;
    std::vector<std::string> lines;
    size_t start = 0;
    const std::string whole(message);
    // Splits at line breaks first and wraps each piece afterwards. The condition is <= so that an
    // empty piece after a final line break still counts; start then becomes size + 1 and ends the
    // loop. The message "a\n\nb" gives the three lines "a", "" and "b".
    while (start <= whole.size() && int(lines.size()) < NOTE_MOST_LINES) {
        const size_t end = std::min(whole.find('\n', start), whole.size());
        std::vector<std::string> wrapped =
            _ink.lines_of(whole.substr(start, end - start), "page_note", text_w);
        // Keeps a blank line in the message as a blank line on the card when wrapping returns
        // nothing for it.
        if (wrapped.empty()) wrapped.push_back("");
        for (std::string& line : wrapped)
            if (int(lines.size()) < NOTE_MOST_LINES) lines.push_back(std::move(line));
        start = end + 1;
    }
    // The card grows upwards from its fixed bottom edge. Three lines give 58 + 60 = 118 units; the
    // text starts at 46 and advances by 20, the same step as in this sum.
    const double h = 58 + 20 * double(lines.size());
    const RectF card_rect = {float(_screen.x - NOTE_MARGIN_RIGHT - NOTE_WIDTH),
                             float(_screen.y - NOTE_MARGIN_BOTTOM - h), float(NOTE_WIDTH),
                             float(h)};
    const RectF a = _ink.area(card_rect);
    _ink.pen.round_box(item, a, "page_card", "page_card_edge", _ink.pen.px(8));
    const int radius = _ink.pen.px(8);
    // The gold strip is shortened by the corner radius at both ends, as a full-width strip would
    // stick out of the rounded corners.
    item.rect({a.x + float(radius), a.y, a.w - 2 * float(radius), float(_ink.pen.px(2))},
              _ink.pen.colour("gold"));
    _ink.text(card_rect.x + 20, card_rect.y + 20, word("motd_heading"), "page_caps", "gold");
    for (size_t i = 0; i < lines.size(); ++i)
        _ink.text(card_rect.x + 20, card_rect.y + 46 + 20 * double(i), lines[i], "page_note",
                  "text_page_dim");
    _ink.item = nullptr;
}

// ---- parts ----

double LoginPage::error_height(std::string_view error) const {
    if (error.empty()) return 0;
    // Wraps with the same font and width as error_head, so the box fits the lines painted there.
    // One line gives 24 + 20 = 44 units, two give 64. A text for which wrapping returns no lines
    // still counts as one.
    const size_t lines =
        std::max<size_t>(1, _ink.lines_of(error, "page_body", WIDTH - 2 * ERROR_MARGIN).size());
    return 2 * ERROR_MARGIN + ERROR_LINE * double(lines);
}

void LoginPage::error_head(std::string_view heading, std::string_view error,
                           const std::string& lede, const std::string& value) {
    if (error.empty()) {
        _ink.heading(0, HEADING_TOP, heading);
        _ink.text(0, LEDE_TOP, lede, "page_lede", "text_page_dim");
        // The value follows the lede on the same line in another colour, so its left edge is the
        // measured width of the lede plus a space.
        if (!value.empty())
            _ink.text(_ink.width(lede + " ", "page_lede"), LEDE_TOP, value, "page_lede", "gold");
        return;
    }
    const std::vector<std::string> lines =
        _ink.lines_of(error, "page_body", WIDTH - 2 * ERROR_MARGIN);
    const double h = error_height(error);
    // The bottom edge is fixed at 115 and the box grows upwards, so the content below does not
    // move however long the error is. Two lines give height 64 and top 51.
    const double top = ERROR_BOTTOM - h;
    _ink.heading(0, HEADING_TOP - (h - (ERROR_BOTTOM - ERROR_TOP)), heading);
    _ink.pen.round_box(*_ink.item, _ink.area({0, float(top), float(WIDTH), float(h)}),
                       "page_error_fill", "page_error_edge", _ink.pen.px(PageInk::BUTTON_RADIUS));
    for (size_t i = 0; i < lines.size(); ++i)
        _ink.text(ERROR_MARGIN, top + ERROR_MARGIN + ERROR_TEXT_DROP + ERROR_LINE * double(i),
                  lines[i], "page_body", "text_page_error");
}

void LoginPage::quiet_button(const RectF& r, std::string_view label, std::string_view ink) {
    const RectF a = _ink.area(r);
    _ink.pen.round_box(*_ink.item, a, "page_button", "page_button_edge",
                       _ink.pen.px(PageInk::BUTTON_RADIUS));
    _ink.centred(a, label, "page_cta", ink);
}

// Ends flush with the panel's right edge, as foot_link does. A label wider than the 180 units of
// foot_link would reach beyond its clickable area.
void LoginPage::right_link(double top, std::string_view label) {
    _ink.text(WIDTH - _ink.width(label, "page_link"), top, label, "page_link", "gold_light");
}

void LoginPage::plain_card(const RectF& r) {
    _ink.pen.round_box(*_ink.item, _ink.area(r), "page_row", "page_row_edge",
                       _ink.pen.px(PageInk::BUTTON_RADIUS));
}

void LoginPage::chosen_card(const RectF& r) {
    const RectF a = _ink.area(r);
    const int radius = _ink.pen.px(PageInk::BUTTON_RADIUS);
    const float ring = float(_ink.pen.px(2));
    // The soft ring is painted first, so that the card covers its inner part. Its radius grows by
    // the same amount as the rectangle, which keeps the two curves parallel.
    _ink.item->rounded_box(grown(a, ring), float(radius) + ring, Color{},
                           with_opacity(_ink.pen.colour("page_gold_ring"), 0.45),
                           float(_ink.pen.line_width()));
    _ink.gradient_box(a, radius, _ink.pen.colour("page_chosen"), _ink.pen.colour("page_chosen_low"),
                      true);
    _ink.item->rounded_box(a, float(radius), Color{}, _ink.pen.colour("gold"),
                           float(_ink.pen.line_width()));
    // A bar on the left edge, 3 units wide and 16 units short of the card at both ends: 32 units
    // long on a card 64 high.
    _ink.item->rect(_ink.area({r.x, r.y + 16, 3, r.h - 32}), _ink.pen.colour("gold"));
}

void LoginPage::hero_card(int index, const CharacterEntry& entry, bool chosen) {
    const RectF r = card(index);
    if (chosen)
        chosen_card(r);
    else
        plain_card(r);
    const RectF well = {r.x + PORTRAIT.x, r.y + PORTRAIT.y, PORTRAIT.w, PORTRAIT.h};
    const RectF w = _ink.area(well);
    _ink.pen.round_box(*_ink.item, w, "page_well", "page_well_edge", _ink.pen.px(6));
    if (chosen) {
        const Color glow = _ink.pen.colour("page_glow");
        const Vec2 c = {w.x + w.w / 2, w.y + w.h / 2};
        // Three circles with the same centre, as a share of the well's half width and an opacity.
        // At a well of 48 px the radii are 24, 16.8 and 9.6; the middle lies under all three, so
        // the glow fades outwards in steps.
        const double shares[3][2] = {{1, 0.18}, {0.7, 0.22}, {0.4, 0.28}};
        for (const auto& s : shares) {
            const float radius = float(w.w / 2 * s[0]);
            _ink.item->rounded_box({c.x - radius, c.y - radius, 2 * radius, 2 * radius}, radius,
                                   with_opacity(glow, s[1]));
        }
    }
    // Look type 0 (an outfit not known yet) stands as the figure drawer's neutral grey body.
    if (_figure)
        _figure(*_ink.item, entry.outfit,
                _ink.area({well.x + 2, well.y + 2, well.w - 4, well.h - 4}));
    _ink.text(r.x + HERO_TEXT_LEFT, r.y + 12, entry.name, "page_hero",
              chosen ? "gold_light" : "text_page_text");
    if (!entry.vocation.empty()) {
        // The vocation is looked up in lower case among the login texts, and the entry's own
        // wording is used when the lookup gives an empty text.
        const std::string known = word(engine::Text::lower(entry.vocation));
        _ink.text(r.x + HERO_TEXT_LEFT, r.y + 36, known.empty() ? entry.vocation : known,
                  "page_note", "text_page_dim");
    }
    // A level of 0 or less is left out. The number is set from the right edge and the mark is
    // placed 6 units to its left, so its position depends on the number's measured width.
    if (entry.level > 0) {
        const std::string level = std::to_string(entry.level);
        const double right = r.x + r.w - 14;
        const double level_w = _ink.width(level, "page_hero");
        const double top = r.y + r.h / 2 - _ink.pen.cap_height("page_hero") / scale() / 2;
        _ink.text(right - level_w, top, level, "page_hero",
                  chosen ? "gold_light" : "text_page_text");
        const std::string mark = word("level_mark");
        const double mark_top = r.y + r.h / 2 - _ink.pen.cap_height("page_caps") / scale() / 2;
        _ink.text(right - level_w - 6 - _ink.width(mark, "page_caps"), mark_top, mark, "page_caps",
                  "text_page_faint");
    }
}

void LoginPage::check_box(const RectF& r, bool on) {
    const RectF a = _ink.area(r);
    const int radius = _ink.pen.px(4);
    if (on) {
        // The mark is painted in a dark colour over the gold box, so the box has to come first.
        _ink.pen.round_box(*_ink.item, a, "gold", "gold_light", radius);
        _ink.icon(PageInk::check(), {a.x + a.w / 2, a.y + a.h / 2}, r.w - 2, "page_shade",
                  PageInk::CHECK_STROKE);
    } else {
        _ink.pen.round_box(*_ink.item, a, "page_field", "page_field_edge", radius);
    }
}

// Paints only the dashes, over a box painted beforehand. The dash length must be above zero,
// because both loops advance by twice that length. Dashes stay 6 units clear of the corners, where
// the box below is rounded.
void LoginPage::dashed(const RectF& r, double dash, std::string_view colour) {
    const Color c = _ink.pen.colour(colour);
    const float line = 1;
    for (double x = r.x + 6; x < r.x + r.w - 6; x += 2 * dash) {
        // Cuts the last dash at the margin. With a dash of 5 and 3 units left it is 3 units long.
        const float len = float(std::min(dash, r.x + r.w - 6 - x));
        _ink.item->rect(_ink.area({float(x), r.y, len, line}), c);
        _ink.item->rect(_ink.area({float(x), r.y + r.h - line, len, line}), c);
    }
    for (double y = r.y + 6; y < r.y + r.h - 6; y += 2 * dash) {
        const float len = float(std::min(dash, r.y + r.h - 6 - y));
        _ink.item->rect(_ink.area({r.x, float(y), line, len}), c);
        _ink.item->rect(_ink.area({r.x + r.w - line, float(y), line, len}), c);
    }
}
