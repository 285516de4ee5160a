/*
 * Shows the open bank as a window and turns pointer, key and text input into requests on the bank
 * action. The bank's signals show, refresh and hide the window; handle() turns an event into a hit
 * and press() passes that on, so no item is moved here. Painting and hit tests share the same
 * rectangle methods, which measure in interface px from the window's corner, and area, corner and
 * pen scale convert between those and screen px. paint() redraws the whole canvas item from the
 * current state rather than patching it. setup() comes first, then use_bank(), and place()
 * supplies the area and scale.
 */
#include "presentation/ui/tabs/bank_window_view.h"

#include <algorithm>
#include <cmath>

#include "engine/resize.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/window_chrome.h"

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

namespace {

constexpr int MOST_SLOTS = 65535;  // a server's capacity beyond this is cut to it

// The right and bottom edges count as outside, so a point on the border between two touching
// rectangles belongs to one of them only. A rectangle of zero width contains no point, which is
// what a search field squeezed to nothing relies on.
bool inside(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

double distance(Vec2 a, Vec2 b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

}  // namespace

void BankWindowView::setup(GameState& state, const Theme& theme, const ItemPictures* pictures,
                           HudTextSection texts, engine::CanvasItem& parent) {
    _state = &state;
    _pen = std::make_unique<ScreenPen>(theme);
    _pictures = pictures;
    _texts = std::move(texts);
    _item = &parent.add_child();
    _item->set_visible(false);
}

// The handlers hold this view's address, so the view must not be moved or copied over while they
// are connected.
void BankWindowView::use_bank(BankAction& bank) {
    _bank = &bank;
    _connections.add(bank.opened.connect([this] { on_opened(); }));
    _connections.add(bank.changed.connect([this] { on_changed(); }));
    _connections.add(bank.closed.connect([this] { on_closed(); }));
    // A bank that is already open has sent its opened signal before the connection was made, so
    // the opening is run by hand here.
    if (bank.is_open()) on_opened();
}

// Adds up the metrics in interface px, with 4 extra on the grid for the gap before its first row.
// On a desktop that gives 50 * 8 + 76 = 476 wide and 40 + 10 + 26 + 8 + 204 + 10 + 26 + 20 = 344
// high.
Vec2 BankWindowView::size() const {
    const double grid_h = _m.cell * _m.rows + 4;
    return {float(_m.cell * _m.columns + _m.across),
            float(_m.header + _m.bar_top + _m.bar_height + _m.grid_gap + grid_h + _m.foot_gap +
                  _m.button_height + _m.bottom)};
}

// Picks the metrics first, because size(), and through it the scale and the corner, depends on
// them. It can be called again whenever the area changes; the scroll position and any typed text
// are kept.
void BankWindowView::place(const RectF& area, double scale, bool phone) {
    _phone = phone;
    _m = phone ? PHONE : DESKTOP;
    _area = area;
    const Vec2 s = size();
    double pen_scale = scale > 0 ? scale : 1.0;
    // A phone ignores the frame scale and fits the window to the area: the height is shared out as
    // 360 interface px and the width as the window's own 484, and the smaller ratio wins. An area
    // of 1200 by 720 gives min(2, 2.48) = 2.
    if (phone) pen_scale = std::min(area.h / PHONE_HEIGHT, area.w / double(s.x));
    // Written as a negated test so that NaN falls back to 1 as well as zero and negative scales;
    // the scale is a divisor just below and in every hit test.
    if (!(pen_scale > 0)) pen_scale = 1.0;
    if (_pen) _pen->scale = pen_scale;
    if (_item) _item->set_position(area.x, area.y);
    // The corner centres the window in interface px, so the area is divided by the scale before
    // the window's size is taken off. It is relative to the area, whose own origin is the canvas
    // item's position.
    _corner = {float(std::round((area.w / pen_scale - s.x) / 2)),
               float(std::round((area.h / pen_scale - s.y) / 2))};
    // Cached pictures were resampled to the old slot size in pixels, and the cache key does not
    // hold that size.
    _cache.clear();
    paint();
}

// Tests the window itself in frame px, undoing the steps of hit_at() the other way round. handle()
// is broader: it takes pointer events over the whole area around the window too.
bool BankWindowView::takes(Vec2 point) const {
    if (!_shown) return false;
    const double k = pen_scale();
    const Vec2 s = size();
    return inside({float(_area.x + _corner.x * k), float(_area.y + _corner.y * k), float(s.x * k),
                   float(s.y * k)},
                  point);
}

// ---------------------------------------------------------------------------------------------
// opening and the grid

void BankWindowView::on_opened() {
    // Every opening starts from the top with no search. The field and the bank's own search hold
    // separate copies of the text, so both are cleared.
    _first_row = 0;
    _search.set_text("");
    if (_bank) _bank->search.set_text("");
    _shown = true;
    if (_item) _item->set_visible(true);
    _hovered = {};
    paint();
    opened.emit();
}

void BankWindowView::on_changed() {
    if (!_shown) return;
    // The new contents may have fewer rows than before, and the old first row could then lie past
    // the end.
    _first_row = std::clamp(_first_row, 0, last_row());
    paint();
}

void BankWindowView::on_closed() {
    _shown = false;
    if (_item) {
        _item->set_visible(false);
        _item->clear();
    }
    // A bank item dragged out when the bank closes goes nowhere: the drop names no cell, so
    // the frame only takes the drag icon away.
    cancel_drag();
    _amount_shown = false;
    // Set directly rather than through set_focus(), which would apply a half-typed amount to a
    // bank that has just closed.
    _focus = Focus::NONE;
    _cache.clear();
}

// Maps each slot, counted from the first row, to a container cell. Without a search slot and cell
// are the same number; with one, slot 0 may stand for cell 17, so a slot must go through this list
// before it is used as a cell.
std::vector<int> BankWindowView::shown_cells() const {
    const ItemContainer* c = _bank ? _bank->container() : nullptr;
    if (!c) return {};
    if (_bank->search.is_active()) return _bank->search.cells(*c);
    std::vector<int> cells;
    // Stops at the shorter of the items and the capacity. The item count is cut down as a size_t
    // first, so that the conversion to int cannot overflow.
    const int n = std::min<int>(int(std::min<size_t>(c->items.size(), MOST_SLOTS)),
                                std::clamp(c->capacity, 0, MOST_SLOTS));
    for (int i = 0; i < n; ++i) cells.push_back(i);
    return cells;
}

// Counts slots to draw, which may be more than shown_cells() returns: without a search the empty
// capacity after the last item is drawn as well. Callers therefore check a slot against the size
// of the cell list before reading it.
int BankWindowView::slot_count() const {
    const ItemContainer* c = _bank ? _bank->container() : nullptr;
    if (!c) return 0;
    if (_bank->search.is_active()) return int(shown_cells().size());
    return std::clamp(c->capacity, 0, MOST_SLOTS);
}

// The topmost row the grid may scroll to. The division rounds up to count a part-filled row: on a
// desktop 100 slots make (100 + 7) / 8 = 13 rows, of which 4 are visible, so the last first row is
// 9. A grid that fits gives 0.
int BankWindowView::last_row() const {
    const int rows = (slot_count() + _m.columns - 1) / _m.columns;
    return std::max(0, rows - _m.rows);
}

void BankWindowView::scroll_to(int row) {
    row = std::clamp(row, 0, last_row());
    // Swipes ask for a row on every pointer motion, and most of those motions stay within the same
    // row; this saves the repaint.
    if (row == _first_row) return;
    _first_row = row;
    paint();
}

void BankWindowView::search_for(const std::string& text) {
    _search.set_text(text);
    searched();
}

void BankWindowView::searched() {
    if (_bank) _bank->search.set_text(_search.text());
    // The matches are a new, often shorter list, so an old scroll position means nothing in it.
    _first_row = 0;
    paint();
}

// ---------------------------------------------------------------------------------------------
// measures (window interface px)

RectF BankWindowView::grid_rect() const {
    const double w = _m.cell * _m.columns + 4, h = _m.cell * _m.rows + 4;
    return {float((size().x - w) / 2), float(bar_top() + _m.bar_height + _m.grid_gap), float(w),
            float(h)};
}

// Takes a slot of the visible page, not of the whole list: slot 0 is the top left whatever the
// scroll. Slot 9 on a desktop is column 1, row 1, at x 36 + 4 + 50 = 90 and y 84 + 4 + 50 = 138,
// with a side of 46.
RectF BankWindowView::slot_rect(int slot) const {
    const RectF g = grid_rect();
    return {float(g.x + 4 + _m.cell * (slot % _m.columns)),
            float(g.y + 4 + _m.cell * (slot / _m.columns)), float(_m.cell - 4), float(_m.cell - 4)};
}

double BankWindowView::foot_top() const {
    const RectF g = grid_rect();
    return g.y + g.h + _m.foot_gap;
}

// The pen measures text in screen px, so its width is divided by the scale before the interface px
// margin of 18 is added. Short labels are widened to the metrics' least width.
double BankWindowView::button_width(const std::string& label) const {
    const double w = (_pen ? _pen->text_width(label, "window_button") / _pen->scale : 0) + 18;
    return std::max<double>(w, _m.button_least);
}

// Each button starts where the labels before it end, so a long typed amount on the fourth button
// pushes the last one to the right. Painting and hit tests both come here and stay in step.
RectF BankWindowView::amount_rect(int button) const {
    double x = _m.pad +
               (_pen ? _pen->text_width(_texts.text("withdraw"), "window_note") / _pen->scale : 0) +
               7;
    for (int i = 0; i < button; ++i) x += button_width(amount_label(i)) + 4;
    return {float(x), float(foot_top()), float(button_width(amount_label(button))),
            float(_m.button_height)};
}

RectF BankWindowView::amount_field_rect() const {
    const RectF r = amount_rect(AMOUNT_X);
    return {r.x, r.y, float(2 * _m.button_least), r.h};
}

RectF BankWindowView::deposit_rect() const {
    const double w = button_width(_texts.text("deposit_all"));
    return {float(size().x - _m.pad - w), float(foot_top()), float(w), float(_m.button_height)};
}

RectF BankWindowView::back_rect() const {
    return {float(_m.pad), float(bar_top()), float(button_width(_texts.text("back"))),
            float(_m.bar_height)};
}

// Fills the bar between the back button, or the window's margin when there is none, and the slot
// count at the right. The count's text has to be built the same way as in paint(), or the field
// would run beneath it.
RectF BankWindowView::search_rect() const {
    const double left = _bank && _bank->can_go_back() ? back_rect().x + back_rect().w + 8 : _m.pad;
    const ItemContainer* c = _bank ? _bank->container() : nullptr;
    const std::string slots =
        c ? _texts.fill("slots", {int64_t(c->items.size()), int64_t(std::max(0, c->capacity))})
          : "";
    const double slots_w = _pen ? _pen->text_width(slots, "window_note") / _pen->scale : 0;
    const double right = size().x - _m.pad - slots_w - 8;
    return {float(left), float(bar_top()), float(std::max(0.0, right - left)),
            float(_m.bar_height)};
}

// On a phone the target grows to a 32 px square around the centre of the drawn close mark, to suit
// a finger.
RectF BankWindowView::close_hit_rect() const {
    const RectF r = WindowChrome::close_rect(size().x);
    if (!_phone) return r;
    return {float(r.x + r.w / 2 - PHONE_CLOSE / 2), float(r.y + r.h / 2 - PHONE_CLOSE / 2),
            float(PHONE_CLOSE), float(PHONE_CLOSE)};
}

// The grid's height stands for all rows, last_row() plus the visible ones. With 13 rows on a
// desktop the knob is 204 * 4 / 13, about 63 high, and at first row 9 it starts 141 down, so its
// end meets the grid's end. No knob when nothing scrolls.
std::optional<RectF> BankWindowView::knob_rect() const {
    const int last = last_row();
    if (last <= 0) return std::nullopt;
    const RectF g = grid_rect();
    return RectF{float(g.x + g.w + 3), float(g.y + g.h * _first_row / double(last + _m.rows)), 3,
                 float(g.h * _m.rows / double(last + _m.rows))};
}

std::string BankWindowView::amount_label(int button) const {
    if (button >= 0 && button < AMOUNT_X) return std::to_string(AMOUNTS[button]);
    if (button == AMOUNT_X) return _typed > 0 ? std::to_string(_typed) : _texts.text("x");
    return _texts.text("all");
}

bool BankWindowView::amount_chosen(int button) const {
    if (!_bank) return false;
    const int a = _bank->amount;
    if (button >= 0 && button < AMOUNT_X) return a == AMOUNTS[button];
    // A typed 1, 5 or 10 lights the fixed button of that value instead, so that two buttons are
    // never lit for one amount.
    if (button == AMOUNT_X) return _typed > 0 && a == _typed && a != 1 && a != 5 && a != 10;
    return a == BankAction::ALL;
}

// ---------------------------------------------------------------------------------------------
// hits and presses

Vec2 BankWindowView::local_of(const InputEvent& event) const {
    return {event.x - _area.x, event.y - _area.y};
}

BankWindowView::HitAt BankWindowView::hit_at(Vec2 local) const {
    if (!_bank || !_bank->is_open() || !_pen) return {};
    // Undoes the painting's transform: screen px over the scale, less the corner, gives px from
    // the window's corner.
    const Vec2 p = {float(local.x / _pen->scale - _corner.x),
                    float(local.y / _pen->scale - _corner.y)};
    if (inside(close_hit_rect(), p)) return {Hit::CLOSE, 0};
    if (_bank->can_go_back() && inside(back_rect(), p)) return {Hit::BACK, 0};
    if (inside(deposit_rect(), p)) return {Hit::DEPOSIT_ALL, 0};
    // The open amount field is wider than its button and lies over the next one: a press on it
    // belongs to the field.
    if (_amount_shown && inside(amount_field_rect(), p)) return {};
    for (int i = 0; i < AMOUNT_BUTTONS; ++i)
        if (inside(amount_rect(i), p)) return {Hit::AMOUNT, i};
    const std::vector<int> cells = shown_cells();
    const int first = _first_row * _m.columns;
    // Can be negative when the list has shrunk above the first row; the loop then does not run.
    const int on_page = std::min(slot_count() - first, _m.columns * _m.rows);
    for (int s = 0; s < on_page; ++s)
        if (inside(slot_rect(s), p)) {
            const size_t i = size_t(first + s);
            return i < cells.size() ? HitAt{Hit::CELL, cells[i]} : HitAt{};
        }
    return {};
}

// Carries out a hit, whether it came from handle() or from a caller. Shift and alternate matter
// for cells only, and shift wins when both are set: it looks at the item, alternate withdraws it,
// and a plain press leaves the choice to the bank.
void BankWindowView::press(HitAt hit, bool shift, bool alternate) {
    if (!_bank) return;
    switch (hit.kind) {
        case Hit::CLOSE:
            _bank->close();
            break;
        case Hit::BACK:
            _bank->go_back();
            break;
        case Hit::DEPOSIT_ALL:
            _bank->deposit_all();
            break;
        case Hit::AMOUNT:
            if (hit.index >= 0 && hit.index < AMOUNT_X)
                _bank->amount = AMOUNTS[hit.index];
            else if (hit.index == AMOUNT_ALL)
                _bank->amount = BankAction::ALL;
            else if (hit.index == AMOUNT_X) {
                _amount.set_text("");
                // Set before the focus changes, because set_focus() repaints and the field should
                // already be in that picture.
                _amount_shown = true;
                set_focus(Focus::AMOUNT);
            }
            paint();
            break;
        case Hit::CELL:
            if (shift)
                _bank->look_at(hit.index);
            else if (alternate)
                _bank->withdraw(hit.index);
            else
                _bank->choose(hit.index);
            break;
        case Hit::NONE:
            break;
    }
}

// Reads leniently: other characters are skipped and a minus counts only before the first digit.
// "12a3" gives 123, "-5" gives -5, "1.9" gives 1, "5-3" gives 53, and text without digits gives 0.
int64_t BankWindowView::read_number(const std::string& text) {
    int64_t n = 0;
    bool negative = false, digits = false;
    for (char c : text) {
        if (c == '.') break;
        if (c == '-' && !digits) negative = true;
        if (c < '0' || c > '9') continue;
        digits = true;
        // The bound leaves room for one more digit of up to 9, so n cannot overflow; digits beyond
        // it are dropped.
        if (n <= (INT64_MAX - 9) / 10) n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

// Closes the field in any case, but zero, negative or too large a number leaves both the bank's
// amount and the last typed one as they were.
void BankWindowView::apply_amount(const std::string& text) {
    _amount_shown = false;
    const int64_t n = read_number(text);
    if (n > 0 && n <= INT32_MAX) {
        _typed = n;
        if (_bank) _bank->amount = int(n);
    }
    paint();
}

// Leaving the amount field by any route through here applies its text, Escape included. The new
// focus is stored first, since both branches repaint and read it.
void BankWindowView::set_focus(Focus focus) {
    if (focus == _focus) return;
    const Focus was = _focus;
    _focus = focus;
    if (was == Focus::AMOUNT)
        apply_amount(_amount.text());
    else
        paint();
}

// The flags are cleared before the signal goes out, so a listener that looks back at this view
// finds no drag in progress.
void BankWindowView::cancel_drag() {
    _pressed = NO_CELL;
    _swiping = false;
    _left_held = false;
    if (_dragging) {
        _dragging = false;
        drag_dropped.emit(NO_CELL, {-1, -1});
    }
}

// Returns true when the event is used up here. Text and keys go to the focused field; pointer
// motion and the left release are dealt with before the area test, because a drag or a swipe must
// go on, and end, outside the area as well.
bool BankWindowView::handle(const InputEvent& event) {
    if (!_shown || !_bank) return false;
    switch (event.type) {
        case InputType::TEXT: {
            if (_focus == Focus::NONE) return false;
            LoginField& f = _focus == Focus::SEARCH ? _search : _amount;
            // A full field still takes the character, so that it does not reach anything behind
            // the window.
            if (_focus == Focus::AMOUNT && f.length() >= AMOUNT_DIGITS) return true;
            if (f.type(event.code_point)) {
                if (_focus == Focus::SEARCH)
                    searched();
                else
                    paint();
            }
            return true;
        }
        case InputType::KEY_DOWN: {
            if (_focus != Focus::NONE) {
                // With a field focused Escape only leaves the field; a second one, with no focus,
                // closes the bank.
                if (event.key == "Escape" || event.key == "Enter" || event.key == "Kp Enter") {
                    set_focus(Focus::NONE);
                    return true;
                }
                LoginField& f = _focus == Focus::SEARCH ? _search : _amount;
                const std::string before = f.text();
                f.take(event);
                // Keys that only move the cursor leave the text alone; they need a repaint but
                // must not restart the search and lose the scroll position.
                if (f.text() != before && _focus == Focus::SEARCH)
                    searched();
                else
                    paint();
                return true;
            }
            if (event.key == "Escape") {
                _bank->close();
                return true;
            }
            return false;
        }
        case InputType::KEY_UP:
            return _focus != Focus::NONE;
        default:
            break;
    }
    const bool pointer = event.type == InputType::MOUSE_DOWN || event.type == InputType::MOUSE_UP ||
                         event.type == InputType::MOUSE_MOTION || event.type == InputType::WHEEL;
    if (!pointer) return false;
    const Vec2 at = {event.x, event.y};
    const Vec2 local = local_of(event);
    const bool over = inside(_area, at);
    if (event.type == InputType::MOUSE_MOTION) {
        if (_dragging) {
            drag_moved.emit(at);
            return true;
        }
        if ((_left_held && _pressed != NO_CELL) || _swiping) {
            // Measured in screen px from the press, not from the previous motion, so slow movement
            // adds up to the threshold too.
            const double travel = distance(at, _press_point);
            if (_phone) {
                if (travel >= SWIPE_PX) _swiping = true;
                if (_swiping) {
                    const double slot = _m.cell * pen_scale();
                    // Counts from the row at the press, so rounding errors do not build up. At a
                    // scale of 2 a phone slot is 88 px: a finger 176 px up from row 0 gives 0 +
                    // 176 / 88 = row 2.
                    scroll_to(int(std::lround(_press_row - (at.y - _press_point.y) / slot)));
                }
            } else if (travel >= DRAG_PX) {
                const ItemContainer* c = _bank->container();
                // The bank may have changed since the press, so the cell is checked again; an
                // empty one starts no drag.
                if (c && _pressed >= 0 && _pressed < int(c->items.size()) &&
                    c->items[size_t(_pressed)]) {
                    _dragging = true;
                    drag_started.emit(*c->items[size_t(_pressed)], at);
                }
            }
            return true;
        }
        const HitAt now = over ? hit_at(local) : HitAt{};
        if (!(now == _hovered)) {
            _hovered = now;
            paint();
        }
        return over;
    }
    if (event.type == InputType::MOUSE_UP && event.button == MouseButton::LEFT &&
        (_left_held || _dragging)) {
        // Copied out before the reset, as the drop and the press below still need them while the
        // view is already back at rest.
        const int cell = _pressed;
        const bool swiped = _swiping;
        _left_held = false;
        _pressed = NO_CELL;
        _swiping = false;
        if (_dragging) {
            _dragging = false;
            drag_dropped.emit(cell, at);
        } else if (cell != NO_CELL && !swiped) {
            // A left press on a cell takes effect on release, once it is known to be neither a
            // drag nor a swipe. The other buttons act on the way down.
            press({Hit::CELL, cell}, event.modifiers.shift, false);
        }
        return true;
    }
    if (!over) return false;
    if (event.type == InputType::MOUSE_DOWN) {
        // Scrolling comes from the wheel's button presses, one row each; a WHEEL event over the
        // area is only taken.
        if (event.button == MouseButton::WHEEL_UP || event.button == MouseButton::WHEEL_DOWN) {
            scroll_to(_first_row + (event.button == MouseButton::WHEEL_DOWN ? 1 : -1));
        } else if (event.button == MouseButton::LEFT) {
            const Vec2 p = {float(local.x / pen_scale() - _corner.x),
                            float(local.y / pen_scale() - _corner.y)};
            if (inside(search_rect(), p)) {
                set_focus(Focus::SEARCH);
                return true;
            }
            if (_focus != Focus::NONE && !(_amount_shown && inside(amount_field_rect(), p)))
                set_focus(Focus::NONE);
            const HitAt hit = hit_at(local);
            _pressed = hit.kind == Hit::CELL ? hit.index : NO_CELL;
            _press_point = at;
            _press_row = _first_row;
            _dragging = false;
            _swiping = false;
            _left_held = true;
            if (hit.kind != Hit::CELL) press(hit, event.modifiers.shift, false);
        }
    } else if (event.type == InputType::MOUSE_UP && event.button == MouseButton::RIGHT) {
        press(hit_at(local), event.modifiers.shift, true);
    }
    return true;
}

// Runs once a frame, but drives the bank only while the window is shown. During a search the cells
// are asked for afresh at each paint, so repainting keeps the grid at the current matches.
void BankWindowView::update(int64_t now_msec) {
    if (!_bank || !_shown) return;
    _bank->update(now_msec);
    if (_bank->search.is_active()) paint();
}

// ---------------------------------------------------------------------------------------------
// painting

const engine::Texture* BankWindowView::picture(const Item& item, int side) {
    if (!_pictures || !item.type) return nullptr;
    const engine::Image* source = _pictures->picture_of(item.type->id, std::max(1, item.count), 0);
    if (!source) return nullptr;
    auto cached = _cache.find(source);
    if (cached == _cache.end()) {
        cached =
            _cache
                .emplace(source, engine::Texture::from_image(engine::Resize::lanczos3(
                                     source->converted(engine::PixelFormat::RGBA8), side, side)))
                .first;
        ++_made;
    }
    return cached->second.get();
}

// Takes window interface px like the rectangle methods; the corner is added here and the pen
// scales the result.
void BankWindowView::paint_button(const RectF& r, const std::string& label, bool chosen,
                                  bool hovered) {
    ScreenPen& pen = *_pen;
    const RectF s = pen.rect(_corner.x + r.x, _corner.y + r.y, r.w, r.h);
    pen.round_box(*_item, s, chosen ? "tab_active" : "box", chosen ? "gold" : "box_edge",
                  pen.px(3));
    pen.write(*_item, std::round(s.x + (s.w - pen.text_width(label, "window_button")) / 2),
              int(std::lround(s.y + (s.h - pen.cap_height("window_button")) / 2)), label,
              "window_button", pen.colour(chosen ? "text_tab_active" : "text_option"));
    if (hovered) _item->rounded_box(s, float(pen.px(3)), {255, 255, 255, 18});
}

void BankWindowView::paint_field(const RectF& r, const LoginField& field,
                                 const std::string& placeholder, bool focused) {
    ScreenPen& pen = *_pen;
    const RectF s = pen.rect(_corner.x + r.x, _corner.y + r.y, r.w, r.h);
    pen.round_box(*_item, s, "well", "page_well_edge", pen.px(3));
    const int top = int(std::lround(s.y + (s.h - pen.cap_height("window_search")) / 2));
    const double left = s.x + pen.px(9);
    if (field.text().empty())
        pen.write(*_item, left, top, placeholder, "window_search", pen.colour("text_option_off"));
    else
        pen.write(*_item, left, top, field.text(), "window_search", pen.colour("text_option"));
    if (focused) {
        // The cursor stands after the text the field reports before it, measured in the same font
        // as the text drawn.
        const double x = left + pen.text_width(field.shown_before_cursor(), "window_search");
        _item->rect({float(x), float(s.y + s.h * 0.2), float(pen.line_width()), float(s.h * 0.6)},
                    pen.colour("gold_light"));
    }
}

// Later drawing covers earlier, so the order counts: window, bar, grid, foot. The item is cleared
// before the checks, so a closed bank leaves nothing on screen.
void BankWindowView::paint() {
    if (!_item || !_pen) return;
    _item->clear();
    if (!_shown || !_bank || !_bank->is_open()) return;
    const ItemContainer* c = _bank->container();
    ScreenPen& pen = *_pen;
    const Vec2 s = size();
    const double k = pen.scale;
    WindowChrome::draw_window(*_item, pen, {_area.w, _area.h}, _corner, s, _texts.text("title"),
                              "window_title");
    if (_bank->can_go_back())
        paint_button(back_rect(), _texts.text("back"), false, _hovered.kind == Hit::BACK);
    if (c) {
        const std::string slots =
            _texts.fill("slots", {int64_t(c->items.size()), int64_t(std::max(0, c->capacity))});
        pen.write(*_item, pen.px(_corner.x + s.x - _m.pad) - pen.text_width(slots, "window_note"),
                  int(std::lround(pen.px(_corner.y + bar_top()) +
                                  (_m.bar_height * k - pen.cap_height("window_note")) / 2)),
                  slots, "window_note", pen.colour("text_option"));
    }
    paint_field(search_rect(), _search, _texts.text("search"), _focus == Focus::SEARCH);
    // The grid.
    const RectF g = grid_rect();
    pen.round_box(*_item, pen.rect(_corner.x + g.x, _corner.y + g.y, g.w, g.h), "well",
                  "page_well_edge", pen.px(3));
    const std::vector<int> cells = shown_cells();
    const int first = _first_row * _m.columns;
    const int on_page = std::max(0, std::min(slot_count() - first, _m.columns * _m.rows));
    for (int i = 0; i < on_page; ++i) {
        const RectF r = slot_rect(i);
        const RectF box = pen.rect(_corner.x + r.x, _corner.y + r.y, r.w, r.h);
        pen.round_box(*_item, box, "box", "page_well_edge", pen.px(2));
        const size_t at = size_t(first + i);
        // An empty cell, a slot past the list and a cell number outside the container all end as
        // null and leave just the box.
        const ItemPtr item =
            c && at < cells.size() && cells[at] >= 0 && size_t(cells[at]) < c->items.size()
                ? c->items[size_t(cells[at])]
                : nullptr;
        if (item) {
            if (const engine::Texture* t = picture(*item, std::max(1, int(std::lround(box.w))))) {
                _item->whole_texture(*t, {box.x, box.y, float(t->width()), float(t->height())});
            } else {
                ScreenPen::diamond(*_item, {box.x + box.w / 2, box.y + box.h / 2}, 6 * k,
                                   pen.colour("text_option_off"));
            }
            if (item->type && item->type->has(ItemType::STACKABLE) && item->count > 1) {
                // The picture fills the slot, so the count is ringed in the shadow colour to read
                // over whatever lies beneath it.
                const std::string count = FramePainter::count_text(item->count);
                const double left = box.x + pen.px(3);
                const int top = int(box.y + pen.px(3));
                // At least 1, since it is also the step of both loops: a zero here would never end
                // them. The steps -o, 0 and o give eight shadow copies around the count.
                const int o = std::max(1, pen.px(1));
                for (int dy = -o; dy <= o; dy += o)
                    for (int dx = -o; dx <= o; dx += o)
                        if (dx || dy)
                            pen.write(*_item, left + dx, top + dy, count, "window_count", pen.colour("text_shadow"));
                pen.write(*_item, left, top, count, "window_count", pen.colour("text_count"));
            }
            // Compares cells rather than slots, so the highlight stays with its item when the grid
            // scrolls under a resting pointer.
            if (_hovered.kind == Hit::CELL && _hovered.index == cells[at])
                _item->rounded_box(box, float(pen.px(2)), {255, 255, 255, 18});
        }
    }
    if (const auto knob = knob_rect())
        _item->rect(pen.rect(_corner.x + knob->x, _corner.y + knob->y, knob->w, knob->h),
                    pen.colour("gold"));
    // The foot.
    const double foot = foot_top();
    pen.write(*_item, pen.px(_corner.x + _m.pad),
              int(std::lround(pen.px(_corner.y + foot) +
                              (_m.button_height * k - pen.cap_height("window_note")) / 2)),
              _texts.text("withdraw"), "window_note", pen.colour("text_option_off"));
    for (int i = 0; i < AMOUNT_BUTTONS; ++i) {
        // The open field takes this button's place and is drawn at the end.
        if (i == AMOUNT_X && _amount_shown) continue;
        paint_button(amount_rect(i), amount_label(i), amount_chosen(i),
                     _hovered.kind == Hit::AMOUNT && _hovered.index == i);
    }
    paint_button(deposit_rect(), _texts.text("deposit_all"), false,
                 _hovered.kind == Hit::DEPOSIT_ALL);
    // Last, over the button beside it that the wider field covers.
    if (_amount_shown) paint_field(amount_field_rect(), _amount, "", _focus == Focus::AMOUNT);
}
