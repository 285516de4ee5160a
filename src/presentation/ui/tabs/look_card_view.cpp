/*
 * Shows what a look at an item or creature found, as a card beside the last mouse press that fades
 * in, waits for a reading time and fades out. A look message calls open, which prepares the
 * picture, places the card and paints it; a later item look of the same type may replace most of
 * the text with its own lines. Sizes are worked out in interface pixels by width_of and height_of,
 * which must follow the same steps as paint. update drives the clock, and both the hiding time and
 * the fades count from the time it last received.
 */
#include "presentation/ui/tabs/look_card_view.h"

#include <algorithm>
#include <cmath>

#include "engine/resize.h"
#include "engine/text.h"
#include "presentation/text_wrap.h"

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::RectF;
using engine::Vec2;
using Category = LookDescription::Category;

namespace {

// The result is a key in the "categories" texts; categories not listed share "none".
const char* category_name(Category c) {
    switch (c) {
        case Category::WEAPON: return "weapon";
        case Category::SHIELD: return "shield";
        case Category::ARMOR: return "armor";
        case Category::RUNE: return "rune";
        case Category::CONTAINER: return "container";
        default: return "none";
    }
}

const char* place_name(LookSubject::Place p) {
    switch (p) {
        case LookSubject::Place::CONTAINER: return "container";
        case LookSubject::Place::WORN: return "worn";
        default: return "ground";
    }
}

bool said(int value) { return value != LookDescription::UNSAID; }

// Removes one article at most. The space is part of the match, so "an axe" becomes "axe" while
// "apple" stays whole.
std::string without_article(const std::string& text) {
    for (const char* a : {"a ", "an "})
        if (text.rfind(a, 0) == 0) return text.substr(std::string_view(a).size());
    return text;
}

}  // namespace

// Only a space starts a new word, so "two-handed sword" becomes "Two-handed Sword". Bytes outside
// a to z are kept, which leaves capitals and UTF-8 characters as they were.
std::string LookCardView::title_case(std::string_view words) {
    std::string out(words);
    bool start = true;
    for (char& c : out) {
        if (c == ' ') {
            start = true;
        } else {
            if (start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            start = false;
        }
    }
    return out;
}

// Counts bytes, not characters, so accented text gets slightly longer; short texts get the least
// time.
int64_t LookCardView::reading_msec(std::string_view text) {
    return std::max<int64_t>(READ_LEAST_MSEC, READ_MSEC_PER_BYTE * int64_t(text.size()));
}

// State and pictures are kept as pointers and must outlive the view.
void LookCardView::setup(GameState& state, const Theme& theme, const ItemPictures& pictures,
                         HudTextSection texts, engine::CanvasItem& parent) {
    _state = &state;
    _ink = std::make_unique<PageInk>(theme);
    _pictures = &pictures;
    _texts = std::move(texts);
    _item = &parent.add_child();
    _item->set_visible(false);
    // The message carries no position, so the card opens where the mouse was last pressed.
    _connections.add(state.message_added.connect([this](const GameMessage& message) {
        if (message.look) open(*message.look, _press, message.text);
    }));
    // Accepted only while a card for an item of the same type is open; open clears any earlier
    // one, so this look has to arrive after the message. The card is placed again because its size
    // changes, while its hiding time stays.
    _connections.add(state.item_looked.connect([this](const ItemLook& look) {
        if (!_shown || !_shown->subject.item || look.type != _shown->subject.item->type) return;
        _rarity_look = look;
        settle();
        paint();
    }));
}

// An open card is dismissed, since its corner and its resized picture were made for the old screen
// and scale.
void LookCardView::place(Vec2 screen, double scale) {
    _screen = screen;
    _scale = scale;
    if (_ink) _ink->pen.scale = scale;
    if (_shown) {
        _shown.reset();
        fade_to(0);
    }
}

// Remembers the press for the next open and dismisses the current card, but never takes the event,
// so the same press can go on to ask for a new look.
bool LookCardView::handle(const InputEvent& event) {
    if (event.type == InputType::MOUSE_DOWN) {
        _press = {event.x, event.y};
        if (_shown) {
            _shown.reset();
            fade_to(0);
        }
    }
    return false;
}

// The old rarity look must be gone before settle, because the measurements there depend on it. A
// null or unknown picture simply leaves the card without one.
void LookCardView::open(const LookDescription& description, Vec2 point, std::string_view text) {
    _shown = description;
    _rarity_look.reset();
    _picture.reset();
    const ItemPtr& item = description.subject.item;
    if (item && _pictures)
        if (const engine::Image* picture = _pictures->picture_of(item->type->id, item->count, 0)) {
            // Resized once to its final screen size, at least 1 pixel, so painting needs no
            // further scaling.
            const int side = std::max(1, int(std::lround(PICTURE_INNER * _scale)));
            _picture = engine::Texture::from_image(engine::Resize::lanczos3(
                picture->converted(engine::PixelFormat::RGBA8), side, side));
        }
    _opened_at = point;
    settle();
    _hide_at = _now + reading_msec(text);
    if (_item) _item->set_visible(true);
    paint();
    fade_to(1);
}

// Prefers the place right of and below the point, and flips each axis on its own when the card
// would cross the margin. If the other side is too small as well, the margin wins and the card may
// cover the point.
void LookCardView::settle() {
    if (!_shown) return;
    const double w = width_of(*_shown), h = height_of(*_shown);
    const double px = _opened_at.x / _scale, py = _opened_at.y / _scale;
    const double fw = _screen.x / _scale, fh = _screen.y / _scale;
    double x = px + BESIDE, y = py + BESIDE;
    if (x + w > fw - MARGIN) x = std::max(MARGIN, px - BESIDE - w);
    if (y + h > fh - MARGIN) y = std::max(MARGIN, py - BESIDE - h);
    _corner = {float(x), float(y)};
}

// Starts from the present opacity, so a card reopened halfway through its fade-out goes on from
// there without a jump.
void LookCardView::fade_to(double opacity) {
    _fade_from = _opacity;
    _fade_to = opacity;
    _fade_start = _now;
}

// Dropping _shown starts the fade-out, but the item keeps its last painting, as paint does nothing
// without a description. It is made invisible only when the opacity reaches zero.
void LookCardView::update(int64_t now_msec) {
    _now = now_msec;
    if (_shown && now_msec >= _hide_at) {
        _shown.reset();
        fade_to(0);
    }
    // Clamped, so a finished fade holds its end value. A fade from 1 to 0 stands at 0.75 after a
    // quarter of FADE_MSEC.
    const double t = std::clamp(double(now_msec - _fade_start) / FADE_MSEC, 0.0, 1.0);
    _opacity = _fade_from + (_fade_to - _fade_from) * t;
    if (_item) {
        _item->set_opacity(float(_opacity));
        if (!_shown && _opacity <= 0) _item->set_visible(false);
    }
}

bool LookCardView::rare() const {
    return _rarity_look && _rarity_look->rarity != Item::Rarity::COMMON;
}

// The rarity's number completes the colour name, so the theme needs a "rarity_" entry for each
// rarity other than COMMON.
Color LookCardView::edge_colour() const {
    const Theme& theme = _ink->pen.theme();
    if (rare()) return theme.colour(engine::Text::format("rarity_%d", int(_rarity_look->rarity)));
    return theme.colour("page_card_edge");
}

Color LookCardView::title_colour() const {
    if (rare()) return edge_colour();
    return _ink->pen.theme().colour("gold_light");
}

// The name line of a rarity look wins, without its article; otherwise the description's name
// serves.
std::string LookCardView::title_of(const LookDescription& d) const {
    if (_rarity_look)
        for (const ItemLook::Line& line : _rarity_look->lines)
            if (line.kind == ItemLook::Kind::NAME) return title_case(without_article(line.text));
    return title_case(d.name);
}

std::string LookCardView::kind_of(const LookDescription& d) const {
    if (d.subject.creature) return title_case(d.vocation);
    return _texts.section("categories").text(category_name(d.category));
}

// With a rarity look this is its first detail line, which body_lines leaves out in turn so that it
// does not appear twice.
std::string LookCardView::subtitle_of(const LookDescription& d) const {
    if (_rarity_look) {
        for (const ItemLook::Line& line : _rarity_look->lines)
            if (line.kind == ItemLook::Kind::DETAIL) return line.text;
        return "";
    }
    return kind_of(d);
}

// Empty for a rarity look, whose own lines take the place of the wells. A creature has its level
// at most, and the player's own comes from the current stats, not from the description.
std::vector<LookCardView::Stat> LookCardView::stats_of(const LookDescription& d) const {
    std::vector<Stat> out;
    if (_rarity_look) return out;
    auto add = [&](const char* key, int64_t value, const char* ink) {
        out.push_back({_texts.text(key), std::to_string(value), ink});
    };
    if (d.subject.creature) {
        if (!said(d.level)) return out;
        const bool own = _state && d.subject.creature->id == _state->player.id;
        add("level", own ? _state->player.stats.level : d.level, "gold_light");
        return out;
    }
    if (said(d.attack)) add("attack", d.attack, "text_page_attack");
    if (said(d.defense)) add("defense", d.defense, "text_page_defense");
    if (said(d.armor)) add("armor", d.armor, "text_page_defense");
    // Here zero, not UNSAID, means nothing to show. Only the plus has to be added: 2 gives "+2",
    // and -1 already has its sign.
    if (d.magic_bonus != 0)
        out.push_back({_texts.text("magic_level"), (d.magic_bonus > 0 ? "+" : "") + std::to_string(d.magic_bonus),
                       "text_page_magic"});
    if (said(d.charges)) add("charges", d.charges, "gold_light");
    if (said(d.volume)) add("slots", d.volume, "gold_light");
    // A rune's levels become wells; need_of skips runes, so they are not shown a second time.
    if (d.category == Category::RUNE) {
        if (said(d.level)) add("level", d.level, "gold_light");
        if (said(d.magic_level)) add("magic_level", d.magic_level, "text_page_magic");
    }
    return out;
}

// Joins the parts that are present with a middle dot, so two parts read "A · B" and a single one
// has no dot.
std::string LookCardView::need_of(const LookDescription& d) const {
    if (_rarity_look || d.subject.creature || d.category == Category::RUNE) return "";
    std::vector<std::string> parts;
    if (!d.vocations.empty()) parts.push_back(title_case(d.vocations));
    if (said(d.level)) parts.push_back(_texts.fill("level_of", {d.level}));
    if (said(d.magic_level)) parts.push_back(_texts.fill("magic_level_of", {d.magic_level}));
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? " \xC2\xB7 " : "") + parts[i];
    return out;
}

// Judges levels only. With no level stated the ink is neutral, even if vocations are; one unmet
// level is enough for the error ink, as with level 30 of 25 but magic level 3 of 4.
std::string LookCardView::need_ink(const LookDescription& d) const {
    if (!said(d.level) && !said(d.magic_level)) return "text_page_dim";
    const PlayerStats& stats = _state->player.stats;
    if ((said(d.level) && stats.level < d.level) || (said(d.magic_level) && stats.magic_level < d.magic_level))
        return "text_page_error";
    return "text_page_ok";
}

// A negative weight means none was given, and its text stays empty. Otherwise two decimals are
// written, 12.5 as "12.50".
std::optional<LookCardView::Foot> LookCardView::foot_of(const LookDescription& d) const {
    if (_rarity_look || !d.subject.item) return std::nullopt;
    Foot foot;
    if (d.weight >= 0) foot.weight = _texts.fill("weight", {engine::Text::format("%.2f", d.weight)});
    foot.place = _texts.section("places").text(place_name(d.subject.place));
    return foot;
}

// An item's lore is put in curly quotes, a creature's is not. The quotes are added before wrapping
// so that they count towards the width.
std::vector<std::string> LookCardView::lore_lines(const LookDescription& d) {
    if (_rarity_look || d.lore.empty()) return {};
    const std::string lore = d.subject.item ? "\xE2\x80\x9C" + d.lore + "\xE2\x80\x9D" : d.lore;
    const double room = width_of(d) - 2 * PADDING_X;
    std::vector<std::string> lines = _ink->lines_of(lore, "page_note", room, 0, most_lines());
    for (std::string& line : lines) line = fitted(line, "page_note", room);
    return lines;
}

// Never less than WIDTH, even on a narrow screen. Until place has given a screen size, a multiple
// of WIDTH stands in.
double LookCardView::widest() const {
    return _screen.x > 0 ? std::max(WIDTH, _screen.x / _scale - 2 * MARGIN) : WIDTH * 8;
}

// At least one line is allowed however low the screen is; a height of 1080 is assumed until place
// gives one. The limit serves both lore_lines and body_lines.
size_t LookCardView::most_lines() const {
    // What stays of the screen's height beside every other part a card can have.
    const double others = 2 * MARGIN + PADDING_Y + PICTURE + GAP + WELL_HEIGHT + GAP + NEED_HEIGHT +
                          GAP + GAP + 1 + GAP + FOOT_HEIGHT + PADDING_BOTTOM;
    const double tall = (_screen.y > 0 ? _screen.y / _scale : 1080) - others;
    return size_t(std::max(1.0, std::floor(tall / LORE_LINE)));
}

std::string LookCardView::fitted(std::string_view text, std::string_view role, double room) const {
    const PageInk& ink = *_ink;
    return TextWrap::cut(
        text, room, [&ink, role](std::string_view t) { return ink.width(t, role); }, ELLIPSIS);
}

// Cut against widest, not width_of: width_of measures this very title, so using it here would
// recurse without end.
std::string LookCardView::shown_title(const LookDescription& d) const {
    const double head = d.subject.item ? PICTURE + TITLE_GAP : 0;
    return fitted(title_of(d), "page_look_title", widest() - head - 2 * PADDING_X);
}

// Turns the rarity look into wrapped lines with their inks, without the name and the first detail,
// which the head already shows.
std::vector<LookCardView::Line> LookCardView::body_lines(const LookDescription& d) {
    std::vector<Line> out;
    if (!_rarity_look) return out;
    bool first_detail = true;
    const double room = width_of(d) - 2 * PADDING_X;
    for (const ItemLook::Line& line : _rarity_look->lines) {
        const char* ink = nullptr;
        switch (line.kind) {
            case ItemLook::Kind::NAME: continue;
            case ItemLook::Kind::DETAIL:
                if (first_detail) {
                    first_detail = false;
                    continue;
                }
                ink = "text_page_dim";
                break;
            case ItemLook::Kind::STAT: ink = "text_page_look_stat"; break;
            case ItemLook::Kind::UNIQUE: ink = "text_page_look_unique"; break;
        }
        // The limit holds for all lines together: with 10 allowed and 8 placed, the next entry may
        // wrap into 2. Stopping here also keeps the count passed to lines_of above zero.
        if (out.size() >= most_lines()) break;
        for (const std::string& piece :
             _ink->lines_of(line.text, "page_kit", room, 0, most_lines() - out.size()))
            out.push_back({fitted(piece, "page_kit", room), ink, line.kind == ItemLook::Kind::UNIQUE});
    }
    return out;
}

// Only the title can widen the card beyond WIDTH; the other texts are wrapped or cut to the
// result, or share it out.
double LookCardView::width_of(const LookDescription& d) {
    const double head = d.subject.item ? PICTURE + TITLE_GAP : 0;
    return std::max(WIDTH, PADDING_X + head + _ink->width(shown_title(d), "page_look_title") + PADDING_X);
}

// Adds the same parts, gaps and line heights that paint steps through. A part added or moved in
// one must change in the other, or the text runs past the card's edge.
double LookCardView::height_of(const LookDescription& d) {
    double h = PADDING_Y + PICTURE;
    if (_rarity_look) {
        const std::vector<Line> lines = body_lines(d);
        if (!lines.empty()) {
            h += GAP + LOOK_LINE * double(lines.size()) - 5;
            // Added once however many unique lines there are, as paint opens the gap only before
            // the first.
            if (std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.unique; })) h += UNIQUE_GAP;
        }
    } else {
        if (!stats_of(d).empty()) h += GAP + WELL_HEIGHT;
        if (!need_of(d).empty()) h += GAP + NEED_HEIGHT;
        const size_t lore = lore_lines(d).size();
        if (lore > 0) h += GAP + LORE_LINE * double(lore) - 5;
        if (foot_of(d)) h += GAP + 1 + GAP + FOOT_HEIGHT;
    }
    return h + PADDING_BOTTOM;
}

void LookCardView::paint() {
    if (!_item || !_ink || !_shown) return;
    _item->clear();
    PageInk& ink = *_ink;
    ink.item = _item;
    // Already in interface pixels, as settle leaves it, so no division by the scale.
    ink.origin = _corner;
    const LookDescription& d = *_shown;
    const double w = width_of(d), h = height_of(d);
    const RectF card = ink.area({0, 0, float(w), float(h)});
    const Color edge = edge_colour();
    _item->rounded_box(card, float(RADIUS * _scale), ink.pen.colour("page_card"), edge,
                       float(ink.pen.line_width()));
    Color rule = rare() ? edge : ink.pen.colour("gold");
    rule.a = uint8_t(std::lround(rule.a * RULE_ALPHA));
    _item->rect(ink.area({float(PADDING_X), 0, float(w - 2 * PADDING_X), 1}), rule);
    double text_x = PADDING_X;
    if (_picture) {
        const RectF well = ink.area({float(PADDING_X), float(PADDING_Y), float(PICTURE), float(PICTURE)});
        _item->rounded_box(well, float(PICTURE_RADIUS * _scale), ink.pen.colour("page_well"),
                           ink.pen.colour("page_well_edge"), float(ink.pen.line_width()));
        const float inset = float(4 * _scale);
        // Drawn at the texture's own size and on whole pixels, which keeps the resized picture
        // sharp.
        _item->whole_texture(*_picture, {std::round(well.x + inset), std::round(well.y + inset),
                                         float(_picture->width()), float(_picture->height())});
        const ItemPtr& item = d.subject.item;
        // The count is written only for stacks of two or more, measured first so that it ends at
        // the inset from the well's lower right corner.
        if (item && item->type->has(ItemType::STACKABLE) && item->count > 1) {
            const std::string count = std::to_string(item->count);
            const double cw = ink.width(count, "page_caps");
            ink.text(PADDING_X + PICTURE - COUNT_INSET - cw,
                     PADDING_Y + PICTURE - COUNT_INSET - ink.pen.cap_height("page_caps") / _scale, count,
                     "page_caps", "text_page_text");
        }
        text_x += PICTURE + TITLE_GAP;
    }
    const std::string title = shown_title(d);
    // Written through the pen because the title's colour is a computed Color, while ink.text is
    // given colour names.
    ink.pen.write(*_item, ink.point({float(text_x), 0}).x, int(ink.point({0, float(PADDING_Y + TITLE_TOP)}).y),
                  title, "page_look_title", title_colour());
    const std::string subtitle = fitted(subtitle_of(d), "page_caps", w - text_x - PADDING_X);
    if (!subtitle.empty()) ink.text(text_x, PADDING_Y + KIND_TOP, subtitle, "page_caps", "text_page_faint");
    double y = PADDING_Y + PICTURE + GAP;
    if (_rarity_look) {
        bool before_unique = true;
        for (const Line& line : body_lines(d)) {
            if (line.unique && before_unique) {
                y += UNIQUE_GAP;
                before_unique = false;
            }
            ink.text(PADDING_X, y, line.text, "page_kit", line.ink);
            y += LOOK_LINE;
        }
        // Nothing below applies: stats, need, lore and foot are all empty with a rarity look.
        return;
    }
    const std::vector<Stat> stats = stats_of(d);
    if (!stats.empty()) {
        const double room = w - 2 * PADDING_X;
        // The wells share the width left after the gaps. A room of 270, three wells and a gap of,
        // say, 6 would give (270 - 12) / 3 = 86 each.
        const double each = (room - WELL_GAP * double(stats.size() - 1)) / double(stats.size());
        for (size_t i = 0; i < stats.size(); ++i) {
            const double x = PADDING_X + double(i) * (each + WELL_GAP);
            _item->rounded_box(ink.area({float(x), float(y), float(each), float(WELL_HEIGHT)}),
                               float(WELL_RADIUS * _scale), ink.pen.colour("page_well"),
                               ink.pen.colour("page_well_edge"), float(ink.pen.line_width()));
            ink.text(x + WELL_LABEL_X, y + WELL_LABEL_Y, stats[i].label, "page_caps", "text_page_faint");
            ink.text(x + WELL_LABEL_X, y + WELL_VALUE_TOP, stats[i].value, "page_gain", stats[i].ink);
        }
        y += WELL_HEIGHT + GAP;
    }
    const std::string need = need_of(d);
    if (!need.empty()) {
        const std::string label = _texts.text("requires");
        ink.text(PADDING_X, y + 1, label, "page_caps", "text_page_faint");
        ink.text(PADDING_X + ink.width(label, "page_caps") + NEED_LABEL_GAP, y, need, "page_kit", need_ink(d));
        y += NEED_HEIGHT + GAP;
    }
    const std::vector<std::string> lore = lore_lines(d);
    for (const std::string& line : lore) {
        ink.text(PADDING_X, y, line, "page_note", "text_page_dim");
        y += LORE_LINE;
    }
    // The last line needs less space below it; height_of takes off the same 5.
    if (!lore.empty()) y += GAP - 5;
    if (const std::optional<Foot> foot = foot_of(d)) {
        Color gold = ink.pen.colour("gold");
        gold.a = uint8_t(std::lround(gold.a * RULE_ALPHA / 2));
        _item->rect(ink.area({float(PADDING_X), float(y), float(w - 2 * PADDING_X), 1}), gold);
        y += 1 + GAP;
        if (!foot->weight.empty()) ink.text(PADDING_X, y, foot->weight, "page_class_note", "text_page_faint");
        // Placed from the right edge by its own width, so it keeps its side when there is no
        // weight.
        ink.text(w - PADDING_X - ink.width(foot->place, "page_class_note"), y, foot->place, "page_class_note",
                 "text_page_faint");
    }
}
