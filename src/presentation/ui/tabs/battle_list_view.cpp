/*
 * Draws the battle list panel and turns pointer input on it into scrolling, filter and sort
 * choices, attacks and menu requests. After setup binds the collaborators and place supplies the
 * layout, update runs once per frame: it refreshes the list if the game state or the player's
 * position has changed, and the list's signal copies the new rows here. The panel and the rows are
 * separate canvas items, so the rows can be redrawn for animation without redrawing the title,
 * filters and scroll bar. Layout is kept in interface units; the pen multiplies by the scale for
 * drawing, and pointer positions are divided by it before hit tests.
 */
#include "presentation/ui/tabs/battle_list_view.h"

#include <algorithm>
#include <cmath>

#include "presentation/text_wrap.h"
#include "presentation/ui/frame/game_frame.h"

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

namespace {

double number(const engine::Json& table, std::string_view key, double fallback) {
    const engine::Json* v = table.find(key);
    // A missing entry or one of another type yields the fallback, so a partial layout is accepted.
    return v && v->is_number() ? v->as_real() : fallback;
}

// The right and bottom edges are excluded, so a point on the border of two touching rectangles
// belongs to one of them.
bool in(const RectF& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

// The greatest whole magnification that keeps `pixels` within `room`; a picture larger than the
// room (a frame scale below 1) is shrunk to it rather than spilling over its neighbours.
double magnified(double pixels, double room) {
    // An empty picture or room gives 1, which keeps the division below from dividing by zero. As
    // an example, 32 pixels in a room of 100 give 3, and in a room of 20 give 0.625.
    if (pixels <= 0 || room <= 0) return 1;
    return room >= pixels ? std::floor(room / pixels) : room / pixels;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// layout

BattleListView::Measures BattleListView::Measures::from(const engine::Json& battle) {
    // Starts from the defaults of Measures and passes each one as its own fallback, so a value
    // changes just where the table supplies it. The rectangle is taken when it is an array of
    // exactly four entries; otherwise its default stays, and place decides from its size whether
    // the panel is shown.
    Measures s;
    if (const engine::Json* r = battle.find("rect"); r && r->is_array() && r->size() == 4)
        s.rect = {float(r->at(0).as_real()), float(r->at(1).as_real()), float(r->at(2).as_real()),
                  float(r->at(3).as_real())};
    s.title_top = number(battle, "title_top", s.title_top);
    const engine::Json& f = battle["filters"];
    if (const engine::Json* names = f.find("names"); names && names->is_array())
        for (size_t i = 0; i < names->size(); ++i)
            if (names->at(i).is_string()) s.filters.push_back(names->at(i).as_string());
    // At least 1, because divider_y and filter_cell divide by it.
    s.per_row = std::max(1, int(number(f, "per_row", s.per_row)));
    s.cell = number(f, "cell", s.cell);
    s.gap = number(f, "gap", s.gap);
    s.filters_top = number(f, "top", s.filters_top);
    s.pixels = int(number(f, "pixels", s.pixels));
    const engine::Json& d = battle["divider"];
    s.divider_below = number(d, "below", s.divider_below);
    s.divider_inset = number(d, "inset", s.divider_inset);
    const engine::Json& rows = battle["rows"];
    s.rows_top = number(rows, "top", s.rows_top);
    s.rows_bottom = number(rows, "bottom", s.rows_bottom);
    s.first = number(rows, "first", s.first);
    // At least 1, because row_at divides by it to find a row.
    s.pitch = std::max(1.0, number(rows, "pitch", s.pitch));
    s.outfit = number(rows, "outfit", s.outfit);
    s.left = number(rows, "left", s.left);
    s.spacer = number(rows, "spacer", s.spacer);
    s.bar_right = number(rows["bar"], "right", s.bar_right);
    s.bar_height = number(rows["bar"], "height", s.bar_height);
    s.skull_side = number(rows["skull"], "side", s.skull_side);
    s.skull_after = number(rows["skull"], "after", s.skull_after);
    const engine::Json& sc = battle["scroll"];
    s.scroll_right = number(sc, "right", s.scroll_right);
    s.scroll_width = number(sc, "width", s.scroll_width);
    s.min_thumb = number(sc, "min_thumb", s.min_thumb);
    s.step = number(sc, "step", s.step);
    const engine::Json& sb = battle["sort_button"];
    s.sort_size = number(sb, "size", s.sort_size);
    s.sort_right = number(sb, "right", s.sort_right);
    s.sort_top = number(sb, "top", s.sort_top);
    return s;
}

// Keeps pointers to most of its arguments, so those objects must outlive the view. The pen made
// here also marks the view as set up: place, hide and the painting methods return early without
// it.
void BattleListView::setup(GameState& state, BattleList& list, const Theme& theme, const Pictures& filters,
                           const Pictures& marks, HudTextSection texts, MenuView& menu, TooltipView& tooltip,
                           CreatureFigure& figure, engine::CanvasItem& parent) {
    _state = &state;
    _list = &list;
    _pen = std::make_unique<ScreenPen>(theme);
    _bar = std::make_unique<HealthBar>(theme);
    _filter_pictures = &filters;
    _mark_pictures = &marks;
    _texts = std::move(texts);
    _menu = &menu;
    _tooltip = &tooltip;
    _figure = &figure;
    _panel_item = &parent.add_child();
    _rows_item = &parent.add_child();
    _connections.add(list.changed.connect([this] { on_changed(); }));
    // The marks around figures and the name colours depend on the targets, so a change there needs
    // new rows but no new panel.
    _connections.add(state.targets.attacking_changed.connect([this](uint32_t, uint32_t) { _rows_due = true; }));
    _connections.add(state.targets.following_changed.connect([this](uint32_t, uint32_t) { _rows_due = true; }));
}

void BattleListView::place(const engine::Json& battle, double scale) {
    if (!_pen) return;
    _measures = Measures::from(battle);
    _pen->scale = scale;
    _placed = _measures.rect.w > 0 && _measures.rect.h > 0;
    _panel_item->set_visible(_placed);
    _rows_item->set_visible(_placed);
    // The new layout may leave less to scroll, so the old offset is clamped again. The panel is
    // painted explicitly afterwards because scroll_to returns early when the offset does not
    // change.
    scroll_to(_scroll);
    paint_panel();
    _rows_due = true;
}

void BattleListView::hide() {
    if (!_pen || !_placed) return;
    _placed = false;
    _panel_item->set_visible(false);
    _rows_item->set_visible(false);
    // A press begun before hiding must not be completed after the panel returns, and listeners
    // must learn that no creature is hovered any more.
    cancel_press();
    set_hovered(0);
}

double BattleListView::divider_y() const {
    const int count = int(_measures.filters.size());
    // Rounds up to whole rows: 7 filters at 5 per row give (7 + 4) / 5 = 2. With cells of 10 and a
    // gap of 2 they take 2 * 10 + 1 * 2 = 22 units.
    const int r = (count + _measures.per_row - 1) / _measures.per_row;
    return _measures.rect.y + _measures.filters_top + r * _measures.cell + std::max(0, r - 1) * _measures.gap + _measures.divider_below;
}

RectF BattleListView::list_area() const {
    const double top = list_top();
    return {_measures.rect.x, float(top), float(_measures.rect.w - scroll_space()),
            float(std::max(0.0, list_bottom() - top))};
}

double BattleListView::greatest_scroll() const {
    const double content = _measures.first + double(_rows.size()) * _measures.pitch;
    // Zero when the rows fit, so scroll_to then puts the list back at its top.
    return std::max(0.0, content - list_area().h);
}

RectF BattleListView::track() const {
    const RectF list = list_area();
    return {float(_measures.rect.x + _measures.rect.w - _measures.scroll_right - _measures.scroll_width), list.y,
            float(_measures.scroll_width), list.h};
}

// The thumb takes the same share of the track as the visible part takes of the content. With a
// track of 100 and content of 400 it is 25 long, and at offset 150 of 300 it starts 75 * 150 / 300
// = 37.5 down. The minimum length is itself limited by the track, so the thumb cannot outgrow a
// very short one.
RectF BattleListView::thumb() const {
    const RectF t = track();
    const double content = _measures.first + double(_rows.size()) * _measures.pitch;
    double length = content > t.h ? t.h * (t.h / content) : t.h;
    length = std::min(double(t.h), std::max(length, _measures.min_thumb));
    const double most = greatest_scroll();
    const double at = most > 0 ? (t.h - length) * _scroll / most : 0;
    return {t.x, float(t.y + at), t.w, float(length)};
}

// How far the thumb's top can move; a drag uses it to turn pointer distance into scroll distance.
double BattleListView::travel() const { return track().h - thumb().h; }

RectF BattleListView::filter_cell(int i) const {
    // The width of a full row is centred in the panel, and a shorter last row starts at the same
    // left edge rather than being centred by itself.
    const double width = _measures.per_row * _measures.cell + (_measures.per_row - 1) * _measures.gap;
    const double left = _measures.rect.x + (_measures.rect.w - width) / 2;
    const int col = i % _measures.per_row, row = i / _measures.per_row;
    return {float(left + col * (_measures.cell + _measures.gap)),
            float(_measures.rect.y + _measures.filters_top + row * (_measures.cell + _measures.gap)), float(_measures.cell),
            float(_measures.cell)};
}

RectF BattleListView::sort_button() const {
    return {float(_measures.rect.x + _measures.rect.w - _measures.sort_right - _measures.sort_size),
            float(_measures.rect.y + _measures.sort_top), float(_measures.sort_size), float(_measures.sort_size)};
}

RectF BattleListView::row_square(size_t i) const {
    // The result is not limited to the list area, so a row scrolled away lies above or below it.
    // paint_rows relies on this to skip such rows.
    const double top = list_top() + _measures.first + double(i) * _measures.pitch - _scroll;
    return {float(_measures.rect.x + _measures.left), float(top), float(_measures.outfit), float(_measures.outfit)};
}

void BattleListView::scroll_to(double offset) {
    // The range depends on _rows and _measures, so both must be up to date before the call. The
    // thumb is part of the panel, hence the repaint of the panel along with the rows.
    const double clamped = std::clamp(offset, 0.0, greatest_scroll());
    if (clamped == _scroll) return;
    _scroll = clamped;
    paint_panel();
    _rows_due = true;
}

Vec2 BattleListView::to_interface(Vec2 p) const {
    // Screen pixels to interface units: at scale 2, x = 300 becomes 150. Without a usable scale
    // the point is passed through unchanged.
    const double s = _pen && _pen->scale > 0 ? _pen->scale : 1.0;
    return {float(p.x / s), float(p.y / s)};
}

bool BattleListView::inside(Vec2 p) const { return in(_measures.rect, p); }

int BattleListView::filter_at(Vec2 p) const {
    for (size_t i = 0; i < _measures.filters.size(); ++i)
        if (in(filter_cell(int(i)), p)) return int(i);
    return -1;
}

int BattleListView::row_at(Vec2 p) const {
    if (!in(list_area(), p)) return -1;
    // The inverse of row_square: the distance from the top of the first row, with the scrolled
    // part added back.
    const double y = p.y - list_top() - _measures.first + _scroll;
    if (y < 0) return -1;
    const int index = int(std::floor(y / _measures.pitch));
    if (index < 0 || size_t(index) >= _rows.size()) return -1;
    // The gap below a figure belongs to no row. With a pitch of 22 and an outfit of 20, y = 45 is
    // 1 into row 2 and hits, while y = 43 is 21 into row 1 and misses.
    return y - index * _measures.pitch <= _measures.outfit ? index : -1;
}

// Takes a point in screen pixels, unlike row_at, which expects interface units.
CreaturePtr BattleListView::creature_at(Vec2 point) const {
    if (!_placed) return nullptr;
    const int i = row_at(to_interface(point));
    return i < 0 ? nullptr : _rows[size_t(i)];
}

// ---------------------------------------------------------------------------------------------
// list changes and the frame step

void BattleListView::on_changed() {
    // The rows must be replaced before scrolling, since the scroll limit is worked out from their
    // number.
    _rows = _list->rows();
    const double before = _scroll;
    scroll_to(_scroll);
    if (before == _scroll) paint_panel();  // the thumb follows the content's height
    _rows_due = true;
    // The hovered creature may have left the list without the pointer moving, so no motion event
    // would clear it.
    if (_hovered != 0 &&
        std::none_of(_rows.begin(), _rows.end(), [&](const CreaturePtr& c) { return c && c->id == _hovered; }))
        set_hovered(0);
}

void BattleListView::update(int64_t now_msec) {
    _now = now_msec;
    // While the panel is hidden the list is not refreshed. Its touched ids wait in the list until
    // the panel is placed again, when the differing revision or position triggers the refresh.
    if (!_placed || !_state || !_state->player.has_position) return;
    const Position at = _state->player_position();
    if (!_seen_any || _state->revision != _seen_revision || !(at == _seen_position)) {
        _seen_any = true;
        _seen_revision = _state->revision;
        _seen_position = at;
        // Must come before the check of _rows_due below: a refresh that changes the rows sets that
        // flag through on_changed, and they are painted in the same frame.
        _list->refresh();
    }
    if (_figure && _figure->density_cap() != _figure_cap) {
        // The texture quality changed: the figures are drawn again at the new cap.
        _figure_cap = _figure->density_cap();
        _rows_due = true;
    }
    // _moving holds the result of the last painting, so animated figures keep the rows being
    // redrawn until none of them moves.
    if (_rows_due || _moving) paint_rows(now_msec);
}

// ---------------------------------------------------------------------------------------------
// painting

const engine::Texture* BattleListView::picture(
    std::map<std::string, std::unique_ptr<engine::Texture>, std::less<>>& cache, const Pictures& from,
    const std::string& name) {
    // A missing or empty picture is stored as a null texture, so the lookup is not repeated on
    // later paints and callers must test the result.
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<engine::Texture> texture;
    if (auto it = from.find(name); it != from.end() && !it->second.empty())
        texture = engine::Texture::from_image(it->second);
    return cache.emplace(name, std::move(texture)).first->second.get();
}

void BattleListView::paint_panel() {
    if (!_pen || !_placed) return;
    ScreenPen& pen = *_pen;
    engine::CanvasItem& item = *_panel_item;
    item.clear();
    const RectF& p = _measures.rect;
    pen.panel(item, p.x, p.y, p.w, p.h);
    // The title, centred.
    const std::string title = _texts.text("title");
    // The text width is in screen pixels, so the centre is converted with px before half the width
    // is taken off.
    const double width = pen.text_width(title, "list_title");
    pen.write(item, std::round(pen.px(p.x + p.w / 2) - width / 2), pen.px(p.y + _measures.title_top), title,
              "list_title", pen.colour("text_legend"));
    // The sort button: a box with three short bars.
    const RectF sb = sort_button();
    pen.box(item, pen.rect(sb.x, sb.y, sb.w, sb.h), "box", "box_edge");
    const double bx = sb.x + sb.w / 2 - 2, by = sb.y + sb.h / 2 - 3;
    const double lengths[3] = {4, 3, 2};
    for (int i = 0; i < 3; ++i)
        item.rect(pen.rect(bx, by + i * 2.5, lengths[i], 1), pen.colour("text_option"));
    // The filter cells.
    for (size_t i = 0; i < _measures.filters.size(); ++i) {
        const RectF c = filter_cell(int(i));
        // A cell is lit while its filter is hiding creatures, not while they are shown.
        const bool on = _list && _list->hidden(_measures.filters[i]);
        pen.box(item, pen.rect(c.x, c.y, c.w, c.h), on ? "tab_active" : "box", on ? "gold" : "box_edge");
        if (const engine::Texture* t = picture(_filter_textures, *_filter_pictures, _measures.filters[i])) {
            const RectF screen_cell = pen.rect(c.x, c.y, c.w, c.h);
            // The picture may fill up to 0.8 of the cell. Its width alone sets both sides, so it
            // is drawn as a square.
            const double k = magnified(t->width(), screen_cell.w * 0.8);
            const double side = t->width() * k;
            const float x = float(std::round(screen_cell.x + (screen_cell.w - side) / 2));
            const float y = float(std::round(screen_cell.y + (screen_cell.h - side) / 2));
            const uint8_t alpha = int(i) == _hovered_filter ? HOVER_ALPHA : 255;
            // Whole magnifications use nearest sampling to keep pixels sharp; a shrunk picture is
            // smoothed instead.
            item.whole_texture(*t, {x, y, float(side), float(side)}, {255, 255, 255, alpha},
                               k < 1 ? engine::TextureFilter::LINEAR : engine::TextureFilter::NEAREST);
        }
    }
    // The divider, the scroll track and its thumb.
    const double dy = divider_y();
    pen.divider(item, p.x + _measures.divider_inset, p.x + p.w - _measures.divider_inset, dy);
    const RectF t = track();
    if (t.h > 0) {
        pen.box(item, pen.rect(t.x, t.y, t.w, t.h), "well", "divider_light");
        const RectF th = thumb();
        pen.box(item, pen.rect(th.x, th.y, th.w, th.h), "groove_gold", "gold_light");
    }
}

double BattleListView::name_right() const {
    // Names and health bars share this right limit, which leaves room for the scroll bar.
    return _measures.rect.x + _measures.rect.w - scroll_space() - _measures.bar_right;
}

std::string BattleListView::row_name(size_t i) const {
    if (!_pen || i >= _rows.size() || !_rows[i]) return {};
    const Creature& c = *_rows[i];
    const RectF sq = row_square(i);
    double name_x = sq.x + sq.w + _measures.spacer;
    // Reserves the width of the mark under the same condition as paint_rows draws one. The two
    // must change together, or names would be cut at the wrong width.
    if (CreatureMarks::talks(c) || c.skull != Creature::Skull::NONE)
        name_x += _measures.skull_side + _measures.skull_after;
    const ScreenPen& pen = *_pen;
    return TextWrap::cut(
        c.name, pen.px(name_right()) - pen.px(name_x),
        [&pen](std::string_view t) { return pen.text_width(t, "list_name"); }, ELLIPSIS);
}

void BattleListView::paint_rows(int64_t now_msec) {
    // Cleared before the early return, so a request made while the panel is hidden is dropped;
    // place sets the flag again.
    _rows_due = false;
    if (!_pen || !_placed) return;
    ScreenPen& pen = *_pen;
    engine::CanvasItem& item = *_rows_item;
    item.clear();
    const RectF list = list_area();
    const RectF clip = pen.rect(list.x, list.y, list.w, list.h);
    // Rows at the top and bottom may be partly scrolled out, and the clip keeps them off the
    // filters and the panel's edge.
    item.set_clip(clip);
    bool moving = false;
    const CombatTargets& targets = _state->targets;
    const int edge = pen.line_width();
    for (size_t i = 0; i < _rows.size(); ++i) {
        const CreaturePtr& c = _rows[i];
        if (!c) continue;
        const RectF sq = row_square(i);
        // Rows wholly outside the list area are skipped. Their figures do not count as moving
        // either, so an animation out of view causes no repainting.
        if (sq.y + sq.h <= list.y || sq.y >= list.y + list.h) continue;
        const RectF square = pen.rect(sq.x, sq.y, sq.w, sq.h);
        const engine::Color mark = CreatureMarks::colour_of(c->id, targets, _hovered);
        const bool marked = CreatureMarks::is_marked(c->id, targets, _hovered);
        engine::Color name_colour = mark;
        // A target or hover mark takes precedence; the skull colours the name when there is no
        // such mark.
        if (!marked)
            if (std::optional<engine::Color> k = CreatureMarks::skull_colour(c->skull)) name_colour = *k;
        if (_figure && _figure->draw(item, square, *c, *_state, now_msec)) moving = true;
        if (marked) ScreenPen::frame(item, {square.x - 1, square.y - 1, square.w + 2, square.h + 2}, mark, 1);
        // The mark and the name.
        double name_x = sq.x + sq.w + _measures.spacer;
        std::string mark_name;
        // A creature that talks shows the talk mark even if it has a skull, as there is room for
        // one mark.
        if (CreatureMarks::talks(*c)) mark_name = std::string(GameFrame::TALK_MARK);
        else if (c->skull != Creature::Skull::NONE) mark_name = GameFrame::skull_name(c->skull);
        if (!mark_name.empty()) {
            if (const engine::Texture* t = picture(_mark_textures, *_mark_pictures, mark_name)) {
                const RectF box = pen.rect(name_x, sq.y, _measures.skull_side, _measures.skull_side);
                const double k = magnified(t->height(), box.h);
                const double w = t->width() * k, h = t->height() * k;
                item.whole_texture(*t,
                                   {float(std::round(box.x + (box.w - w) / 2)),
                                    float(std::round(box.y + (box.h - h) / 2)), float(w), float(h)},
                                   {255, 255, 255, 255},
                                   k < 1 ? engine::TextureFilter::LINEAR : engine::TextureFilter::NEAREST);
            }
            // The name moves over even when the mark has no texture, in line with the width
            // row_name reserved.
            name_x += _measures.skull_side + _measures.skull_after;
        }
        pen.write(item, pen.px(name_x), pen.px(sq.y) + 1, row_name(i), "list_name", name_colour);
        if (!CreatureMarks::talks(*c)) {
            // The bar starts beside the figure, not after the mark, and is aligned with the bottom
            // of the figure's square.
            const double bar_x = sq.x + sq.w + _measures.spacer;
            const double bar_right = name_right();
            const RectF bar = pen.rect(bar_x, sq.y + sq.h - _measures.bar_height, std::max(0.0, bar_right - bar_x),
                                       _measures.bar_height);
            _bar->draw(item, bar, c->health_percent, edge);
        }
    }
    _moving = moving;
}

// ---------------------------------------------------------------------------------------------
// pointer

void BattleListView::set_hovered(uint32_t id) {
    // Returning early keeps pointer motion within one row from repainting and signalling again. Id
    // 0 stands for no creature.
    if (id == _hovered) return;
    _hovered = id;
    _rows_due = true;
    hovered_changed.emit(id);
}

void BattleListView::set_hovered_filter(int index, Vec2 pointer, int64_t now_msec) {
    // Motion inside the same cell ends here, so the hint is not requested again at each new
    // pointer position.
    if (index == _hovered_filter) return;
    _hovered_filter = index;
    paint_panel();
    if (!_tooltip) return;
    // No hint appears while a button is held; an empty hint text also falls through to hiding the
    // previous one.
    if (index >= 0 && !_left_held && !_right_held) {
        const std::string hint = _texts.section("filter_tips").text(_measures.filters[size_t(index)]);
        if (!hint.empty()) {
            _tooltip->show_hint(hint, pointer, screen, _pen->scale, now_msec);
            return;
        }
    }
    _tooltip->hide_hint(now_msec);
}

void BattleListView::cancel_press() {
    // Clears the held buttons as well as the press, since their release may come when the panel no
    // longer handles events.
    _pressed_row.reset();
    _pressed_filter = -1;
    _pressed_sort = false;
    _thumb_drag.reset();
    _left_held = _right_held = false;
}

void BattleListView::open_sort_menu() {
    if (!_menu || !_list) return;
    MenuView::Entries entries;
    const std::vector<std::string> labels = _texts.list("sorts");
    for (size_t i = 0; i < labels.size(); ++i) {
        // The position of a label is its sort mode, so the texts must follow the order of
        // BattleList::Sort, starting with ASC_AGE at 0. Picking the mode already in use turns
        // sorting off through choose_sort.
        const int mode = int(i);
        entries.emplace_back(MenuView::Option(labels[i], [this, mode] { _list->choose_sort(mode); }, "",
                                              _list->sort() == mode ? 1 : 0));
    }
    const RectF sb = sort_button();
    // The menu is given screen pixels, so the button's centre is scaled up from interface units.
    const Vec2 centre = {float((sb.x + sb.w / 2) * _pen->scale), float((sb.y + sb.h / 2) * _pen->scale)};
    if (_tooltip) _tooltip->hide_hint(_now);
    _menu->open(std::move(entries), centre, screen, _pen->scale * menu_zoom, true);
}

// Returns true when the panel takes the event. A press or drag begun on the panel keeps it busy,
// so motion and releases are still followed after the pointer has left it.
bool BattleListView::handle(const InputEvent& event, int64_t now_msec) {
    _now = now_msec;
    if (!_placed) return false;
    const Vec2 screen_point = {event.x, event.y};
    const Vec2 p = to_interface(screen_point);
    const bool over = inside(p);
    const bool busy = _pressed_row || _thumb_drag || _pressed_filter >= 0 || _pressed_sort;
    switch (event.type) {
        case InputType::MOUSE_MOTION: {
            if (_thumb_drag) {
                const double t = travel();
                // Works from the pointer and offset stored at the press, so rounding does not
                // build up. With a travel of 75 and a greatest scroll of 300, moving the pointer
                // 10 units scrolls 40. A travel of zero means the thumb fills the track and is not
                // divided by.
                if (t > 0) scroll_to(_thumb_drag->second + (p.y - _thumb_drag->first) * greatest_scroll() / t);
                return true;
            }
            const int row = over ? row_at(p) : -1;
            set_hovered(row >= 0 ? _rows[size_t(row)]->id : 0);
            set_hovered_filter(over ? filter_at(p) : -1, screen_point, now_msec);
            return busy || over;
        }
        case InputType::MOUSE_DOWN: {
            if (!over && !busy) return false;
            // Noted before the busy check below, so that a second button pressed during a press is
            // known when the first one is released.
            if (event.button == MouseButton::LEFT) _left_held = true;
            if (event.button == MouseButton::RIGHT) _right_held = true;
            if (event.button == MouseButton::WHEEL_UP || event.button == MouseButton::WHEEL_DOWN) {
                // During a press the wheel is taken even outside the panel, but it scrolls just
                // when the pointer is over it.
                if (over) scroll_to(_scroll + (event.button == MouseButton::WHEEL_UP ? -_measures.step : _measures.step));
                return true;
            }
            if (event.button != MouseButton::LEFT && event.button != MouseButton::RIGHT) return true;
            // A second button does not replace the press or drag already under way.
            if (busy) return true;
            if (event.button == MouseButton::LEFT && in(thumb(), p)) {
                _thumb_drag = std::make_pair(double(p.y), _scroll);
                return true;
            }
            if (const int row = row_at(p); row >= 0) {
                // Keeps the id rather than the row index, because the list may be sorted again
                // before the release. The release then acts on this creature, whichever row is
                // under the pointer by then.
                _pressed_row = _rows[size_t(row)]->id;
                if (_tooltip) _tooltip->hide_hint(now_msec);
                return true;
            }
            if (event.button == MouseButton::LEFT) {
                _pressed_filter = filter_at(p);
                _pressed_sort = in(sort_button(), p);
            }
            return true;
        }
        case InputType::MOUSE_UP: {
            if (!over && !busy) return false;
            if (event.button == MouseButton::LEFT) _left_held = false;
            if (event.button == MouseButton::RIGHT) _right_held = false;
            if (event.button != MouseButton::LEFT && event.button != MouseButton::RIGHT) return true;
            if (_thumb_drag && event.button == MouseButton::LEFT) {
                _thumb_drag.reset();
                return true;
            }
            if (_pressed_row) {
                const uint32_t id = *_pressed_row;
                // Reset before the checks that follow, so when both buttons were down the later
                // release finds no press and does nothing to the creature.
                _pressed_row.reset();
                // With the pair's other button still held the press is dropped.
                if (event.button == MouseButton::LEFT ? _right_held : _left_held) return true;
                const CreaturePtr creature = _state->get_creature(id);
                // The creature may have left the game state between press and release.
                if (!creature) return true;
                if (event.button == MouseButton::RIGHT) {
                    menu_requested.emit(*creature, screen_point);
                } else if (!event.modifiers.shift && _attack) {
                    if (_state->targets.attacking == id) _attack->cancel_attack();
                    else _attack->attack(id);
                }
                return true;
            }
            if (event.button == MouseButton::LEFT) {
                // Copied and cleared first, so that the press is over before a filter or the menu
                // runs further code.
                const int pressed = _pressed_filter;
                const bool sort = _pressed_sort;
                _pressed_filter = -1;
                _pressed_sort = false;
                // The release must fall on the cell that was pressed; sliding off it first cancels
                // the choice. The sort button follows the same rule.
                if (pressed >= 0 && filter_at(p) == pressed) {
                    _list->toggle_filter(_measures.filters[size_t(pressed)]);
                    paint_panel();
                } else if (sort && in(sort_button(), p)) {
                    open_sort_menu();
                }
            }
            return true;
        }
        default:
            return false;
    }
}
