/*
 * Runs a modal grid of choices that scrolls by wheel or drag and calls the picked choice's
 * function. open() fixes the panel and its scrolling part from the screen area and scale; cell
 * positions are then worked out afresh from the scroll offset, for drawing and hit tests alike.
 * pointer() tells a click from a swipe by the distance moved since the press. Changes set a dirty
 * flag, which draw() clears. setup() must come first, as open() does nothing without the pen.
 */
#include "presentation/ui/frame/hotkey_picker.h"

#include <algorithm>
#include <cmath>

#include "engine/font.h"

using engine::InputEvent;
using engine::InputType;
using engine::RectF;

namespace {
constexpr double DRAG_START_PX = 15.0;  // as the touch hold's
bool inside(const RectF& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}
bool any_label(const std::vector<HotkeyPicker::Choice>& choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [](const HotkeyPicker::Choice& c) { return !c.label.empty(); });
}
}  // namespace

void HotkeyPicker::setup(const Theme& theme) {
    _pen.emplace(theme);
    _visible = false;
}

double HotkeyPicker::side() const {
    return CELL * (_pen ? _pen->scale : 1.0);
}
double HotkeyPicker::cell_height() const {
    // One labelled choice makes all cells taller, so the rows stay even. At scale 1 that is 68 *
    // 1.3 = 88.4 instead of 68.
    return any_label(_choices) ? side() * (1 + LABEL_HEIGHT) : side();
}
double HotkeyPicker::step() const {
    return std::round(GAP * (_pen ? _pen->scale : 1.0));
}

void HotkeyPicker::open(std::string title, std::vector<Choice> choices, engine::Vec2 area,
                        double scale) {
    if (!_pen) return;
    const double k = scale > 0 ? scale : 1.0;
    _pen->scale = k;
    _title = std::move(title);
    _choices = std::move(choices);
    _area = area;
    // At scale 1 the panel is 8 * (68 + 8) + 2 * 14 = 636 wide; the height depends on the screen
    // area only, not on the number of choices.
    const double w = (COLUMNS * (CELL + GAP) + 2 * PAD) * k, h = HEIGHT_SHARE * area.y;
    _panel = {float(std::round((area.x - w) / 2)), float(std::round((area.y - h) / 2)),
              float(std::round(w)), float(std::round(h))};
    // The scrolling part begins below the title and ends PAD above the panel's bottom, hence the
    // height less both.
    _scroller = {float(_panel.x + PAD * k), float(_panel.y + TITLE_HEIGHT * k),
                 float(_panel.w - 2 * PAD * k), float(_panel.h - (PAD + TITLE_HEIGHT) * k)};
    // Scroll and press belong to the former list of choices and must not carry over to this one.
    _scroll = 0;
    _held = _swiping = false;
    _pressed = -1;
    _visible = true;
    _dirty = true;
}

void HotkeyPicker::hide() {
    _visible = false;
    _pressed = -1;
    // The next draw has to clear the panel off the screen.
    _dirty = true;
}

int HotkeyPicker::rows() const {
    // Rounds up, so a part-filled row counts: 17 choices give (17 + 7) / 8 = 3 rows.
    return (int(_choices.size()) + COLUMNS - 1) / COLUMNS;
}

double HotkeyPicker::most_scroll() const {
    // The last row has no gap below it. Ten unlabelled rows at scale 1 take 10 * 76 - 8 = 752 px;
    // in a 592 px scroller that leaves 160 to scroll. Content that fits gives 0.
    const double content = rows() * (cell_height() + step()) - (rows() > 0 ? step() : 0);
    return std::max(0.0, content - _scroller.h);
}

RectF HotkeyPicker::cell_rect(int index) const {
    const int col = index % COLUMNS, row = index / COLUMNS;
    const double x = _scroller.x + col * (side() + step());
    const double y = _scroller.y + row * (cell_height() + step()) - _scroll;
    return {float(x), float(y), float(side()), float(cell_height())};
}

int HotkeyPicker::cell_at(engine::Vec2 p) const {
    // Cells scrolled out of view still have rects beyond the scroller, under the title for
    // instance, and must not be hit there.
    if (!inside(_scroller, p.x, p.y)) return -1;
    for (int i = 0; i < int(_choices.size()); ++i)
        if (inside(cell_rect(i), p.x, p.y)) return i;
    return -1;
}

int HotkeyPicker::label_size(int index) const {
    if (!_pen || index < 0 || index >= int(_choices.size())) return 0;
    const int size = _pen->font_size(ROLE);
    const double width = _pen->text_width(_choices[size_t(index)].label, ROLE);
    if (width <= side()) return size;
    // Shrinks in proportion to the excess width: size 12 with a 102 px label in a 68 px cell gives
    // 8.
    return int(std::floor(size * side() / width));
}

bool HotkeyPicker::pointer(const InputEvent& event, bool any_button_held) {
    if (!_visible) return false;
    const engine::Vec2 at{event.x, event.y};
    switch (event.type) {
        case InputType::MOUSE_MOTION:
            if (!any_button_held) {
                _pressed = -1;
                _held = _swiping = false;
            }
            // Past the threshold the press is dropped, so the release picks nothing. Swiping then
            // stays on until the release, even if the pointer comes back near its start.
            if (_held && std::hypot(at.x - _press_at.x, at.y - _press_at.y) >= DRAG_START_PX) {
                _pressed = -1;
                _swiping = true;
            }
            if (_swiping) {
                // Counted from the scroll at the press rather than from the last motion, so
                // clamping at an end adds up no error. Pressed at scroll 100 and moved up 30 px,
                // the list stands at 130.
                const double to =
                    std::clamp(_scroll_at_press - (at.y - _press_at.y), 0.0, most_scroll());
                if (to != _scroll) {
                    _scroll = to;
                    _dirty = true;
                }
            }
            return true;
        case InputType::MOUSE_DOWN: {
            using B = engine::MouseButton;
            // The wheel arrives as a button press, so it is handled before the outside test;
            // otherwise a wheel step beside the panel would close it.
            if (event.button == B::WHEEL_UP || event.button == B::WHEEL_DOWN) {
                const double by =
                    SCROLL_STEP * _pen->scale * (event.button == B::WHEEL_UP ? -1 : 1);
                _scroll = std::clamp(_scroll + by, 0.0, most_scroll());
                _dirty = true;
                return true;
            }
            if (!inside(_panel, at.x, at.y)) {
                hide();
                return true;
            }
            if (event.button == B::LEFT) {
                _pressed = cell_at(at);
                _press_at = at;
                _held = inside(_scroller, at.x, at.y);
                _swiping = false;
                _scroll_at_press = _scroll;
            }
            return true;
        }
        case InputType::MOUSE_UP: {
            if (event.button != engine::MouseButton::LEFT) return true;
            const int was = _pressed;
            _pressed = -1;
            _held = _swiping = false;
            // The release must land on the cell that was pressed; sliding onto a neighbour picks
            // neither.
            if (was >= 0 && cell_at(at) == was) {
                // Copied out and called last, because the pick may open the picker again, which
                // replaces _choices and would destroy the function while it runs.
                std::function<void()> pick = _choices[size_t(was)].pick;
                hide();
                if (pick) pick();
            }
            return true;
        }
        default:
            return true;
    }
}

void HotkeyPicker::draw(engine::CanvasItem& item) {
    item.clear();
    item.remove_children();
    // Cleared even when nothing is shown, since emptying the item is all that a hidden panel
    // needs.
    _dirty = false;
    if (!_visible || !_pen) return;
    ScreenPen& pen = *_pen;
    item.rect({0, 0, _area.x, _area.y}, DIM);
    item.rect(_panel, pen.colour("box"));
    ScreenPen::frame(item, _panel, pen.colour("box_edge"), pen.line_width());
    pen.write(item, _panel.x + pen.px(PAD), int(_panel.y + pen.px(PAD)), _title, ROLE,
              pen.colour("text_name"));
    engine::CanvasItem& cells = item.add_child();
    // The cells have a child of their own so that the clip cuts half-scrolled rows without
    // touching the title and frame.
    cells.set_clip(_scroller);
    for (int i = 0; i < int(_choices.size()); ++i) {
        const Choice& c = _choices[size_t(i)];
        const RectF cell = cell_rect(i);
        if (cell.y + cell.h < _scroller.y || cell.y > _scroller.y + _scroller.h) continue;
        pen.round_box(cells, {cell.x, cell.y, cell.w, float(side())}, "well", "well_edge",
                      pen.px(3));
        if (c.icon && c.icon->width() > 0 && c.icon->height() > 0) {
            // The smaller ratio keeps the icon's proportions within the square: 32 x 64 in a side
            // of 68 gives 1.0625, so 34 x 68.
            const double fit = std::min(side() / c.icon->width(), side() / c.icon->height());
            const double w = c.icon->width() * fit, h = c.icon->height() * fit;
            cells.whole_texture(*c.icon,
                                {float(cell.x + (side() - w) / 2), float(cell.y + (side() - h) / 2),
                                 float(w), float(h)},
                                {255, 255, 255, 255}, c.filter);
        }
        if (c.label.empty()) continue;
        const int size = label_size(i);
        const ThemeFont& font = pen.font(ROLE);
        if (!font.font) continue;
        const engine::FontStyle style = font.style(float(size));
        const engine::ShapedText shaped = font.font->shape(c.label, style);
        const double w = shaped.width;
        cells.text(*font.font, shaped, float(cell.x + (side() - w) / 2),
                   float(cell.y + cell.h - pen.px(2)), engine::CanvasInk{pen.colour("text_name")});
    }
}
