/*
 * Runs the spells tab: it lists the chosen group's spells, scrolls and hovers them, lays their
 * icons and turns pointer events into casts, menus and drags. State flows one way: vocation, wand
 * and group feed make_list, shown cuts the visible cells out of that list, and lay_icons turns
 * them into window rectangles. Whatever alters the list, scroll row, hover or placement must lay
 * the icons again, or `_laid` goes stale. setup has to come before the first place, since place
 * builds the first list from the table. The painter holds no panel state and reads hover and box
 * rows back from the panel.
 */
#include "presentation/ui/tabs/spells_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::InputEvent;
using engine::InputType;
using engine::Json;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

// Keeps bare pointers, so the table and the state must outlive the panel's use of them. Each laid
// icon stores whether its spell is reached, hence the new layout when the magic level changes.
void SpellsPanel::setup(const SpellsArt& art, GameState& state) {
    _art = &art;
    _state = &state;
    _connections.add(state.player.magic_level_changed.connect([this] { lay_icons(); }));
}

// Never below 1, because rows are found by dividing by it.
int SpellsPanel::columns() const {
    return int(std::max<int64_t>(1, _layout["grid"]["columns"].as_int()));
}

int SpellsPanel::rows() const { return int(std::max<int64_t>(0, _layout["grid"]["rows"].as_int())); }

// Before the first place there is no group, so the name is just remembered and place builds the
// list with it. Scroll and hover are reset because they index the old list.
void SpellsPanel::show_vocation(const std::string& vocation_name) {
    _vocation = vocation_name;
    _first_row = 0;
    _hovered = -1;
    if (_group >= 0) {
        make_list();
        lay_icons();
    }
    changed.emit();
}

void SpellsPanel::show_wand(const std::string& element) {
    _wand = element;
    _first_row = 0;
    _hovered = -1;
    if (_group >= 0) {
        make_list();
        lay_icons();
    }
    changed.emit();
}

void SpellsPanel::place(const Json& spells, double scale, bool open, Vec2 origin) {
    // Must be stored first: make_list, columns and rows all read the layout from the member.
    _layout = spells;
    _scale = scale;
    _open = open;
    _origin = origin;
    // The layout's active button counts on the first call alone; later calls, as after a resize,
    // keep the group chosen since.
    if (_group < 0) {
        _group = int(std::max<int64_t>(0, spells["buttons"]["active"].as_int()));
        make_list();
    }
    if (!open) _hovered = -1;
    const int cells = columns() * rows();
    if (cells > 0) {
        // Reaches from the first cell's corner to the last cell's far corner. With origin x 100,
        // scale 2, a first cell at 10 and a last at 130 that is 32 wide, the area starts at 120
        // and is 304 wide.
        const RectF first = TabKit::cell_rect(spells["grid"], 0);
        const RectF last = TabKit::cell_rect(spells["grid"], cells - 1);
        _grid_area = {float(origin.x + first.x * scale), float(origin.y + first.y * scale),
                      float((last.x + last.w - first.x) * scale),
                      float((last.y + last.h - first.y) * scale)};
    } else {
        _grid_area = {};
    }
    lay_icons();
}

void SpellsPanel::show_group(int index) {
    if (index == _group) return;
    _group = index;
    _first_row = 0;
    _hovered = -1;
    make_list();
    lay_icons();
    changed.emit();
}

// Leaves the list empty when there is no table or the group index lies outside the layout's
// groups. It does not touch the scroll row, which callers that change the list reset themselves.
void SpellsPanel::make_list() {
    _listed.clear();
    if (!_art) return;
    const Json& groups = _layout["buttons"]["groups"];
    if (_group < 0 || size_t(_group) >= groups.size()) return;
    _listed = _art->of_group(groups.at(size_t(_group)).as_string(), _vocation, _wand);
}

// With 22 listed spells, 5 columns, 3 rows and a first row of 2, this starts at index 10 and
// returns 12 spells. Cell numbers elsewhere index this result, not `_listed`.
std::vector<const Spell*> SpellsPanel::shown() const {
    std::vector<const Spell*> out;
    const size_t from = size_t(_first_row) * size_t(columns());
    const size_t most = size_t(columns()) * size_t(rows());
    for (size_t i = from; i < _listed.size() && out.size() < most; ++i) out.push_back(_listed[i]);
    return out;
}

// The box takes the bottom rows, or the top ones when it would cover the hovered cell. With 5
// rows, 4 columns and 2 info rows, cell 9 in row 2 gives rows 3 and 4, while cell 13 in row 3
// gives rows 0 and 1.
SpellsPanel::Rows SpellsPanel::box_rows() const {
    if (_hovered < 0) return {0, 0};
    const int info = int(std::clamp<int64_t>(_layout["info_rows"].as_int(), 0, rows()));
    const int row = _hovered / columns();
    if (row >= rows() - info) return {0, info};
    return {rows() - info, info};
}

bool SpellsPanel::hover(int index) {
    const size_t count = shown().size();
    if (index < 0 || size_t(index) >= count) {
        engine::Log::error(
            engine::Text::format("Spells tab: cell %d has no spell (%d shown)", index, count));
        return false;
    }
    set_hover(index);
    return true;
}

// The early return keeps pointer motion within one cell from laying icons and emitting each time.
// A real change needs a new layout because the info box may appear, vanish or switch sides.
void SpellsPanel::set_hover(int cell) {
    if (cell == _hovered) return;
    _hovered = cell;
    lay_icons();
    changed.emit();
}

void SpellsPanel::lay_icons() {
    _laid.clear();
    if (!_art || !_state) return;
    const std::vector<const Spell*> spells = shown();
    const Rows box = box_rows();
    const Json& grid = _layout["grid"];
    const double icon = _layout["icon"].as_real();
    for (size_t i = 0; i < spells.size(); ++i) {
        const int row = int(i) / columns();
        if (row >= box.first && row < box.first + box.count) continue;
        const RectF cell = TabKit::cell_rect(grid, int(i));
        // The window origin is divided by the scale to join the cell in layout units. With origin
        // 100, scale 2 and a cell at 10 that is 32 wide, the centre is 76, which is 152 in window
        // px.
        const Vec2 centre = {float(_origin.x / _scale + cell.x + cell.w / 2),
                             float(_origin.y / _scale + cell.y + cell.h / 2)};
        Laid laid;
        laid.cell = int(i);
        laid.spell = spells[i];
        laid.reached = SpellsArt::reached(*spells[i], _state->player);
        laid.rect = HudIcons::centred(_art->shown_pixels, icon, centre, _scale);
        _laid.push_back(laid);
    }
}

int SpellsPanel::cell_at(Vec2 point) const {
    const Json& grid = _layout["grid"];
    const Vec2 pitch = TabKit::point(grid["pitch"]);
    if (pitch.x <= 0 || pitch.y <= 0 || _scale <= 0) return -1;
    const double x = (point.x - _grid_area.x) / _scale, y = (point.y - _grid_area.y) / _scale;
    // Floor and not a plain cast: a point 3 units left of the grid with a pitch of 36 gives -1 and
    // is refused, where a cast would round it to column 0.
    const int column = int(std::floor(x / pitch.x)), row = int(std::floor(y / pitch.y));
    if (column < 0 || column >= columns() || row < 0 || row >= rows()) return -1;
    const int index = row * columns() + column;
    const Vec2 cell = TabKit::point(grid["cell"]);
    // Refuses the gap between cells. With pitch 36 and cell width 32, x 70 falls in column 1 at
    // offset 34, past the cell's edge.
    if (x - column * pitch.x >= cell.x || y - row * pitch.y >= cell.y) return -1;
    if (size_t(index) >= shown().size()) return -1;
    return index;
}

bool SpellsPanel::handle(const InputEvent& event, int finger) {
    if (!_open) return false;
    const Vec2 point = {event.x, event.y};
    const bool inside = point.x >= _grid_area.x && point.x < _grid_area.x + _grid_area.w &&
                        point.y >= _grid_area.y && point.y < _grid_area.y + _grid_area.h;
    const bool wheel =
        event.button == MouseButton::WHEEL_UP || event.button == MouseButton::WHEEL_DOWN;
    switch (event.type) {
        case InputType::MOUSE_DOWN: {
            if (!inside) return false;
            if (wheel) {
                // Rounds up so that a part-filled row can be reached: 22 spells in 5 columns make
                // 5 rows, and with 3 visible the last first row is 2. At either end the wheel is
                // still taken, but nothing is emitted.
                const int list_rows = int((_listed.size() + size_t(columns()) - 1) / size_t(columns()));
                const int last = std::max(0, list_rows - rows());
                const int moved = std::clamp(
                    _first_row + (event.button == MouseButton::WHEEL_DOWN ? 1 : -1), 0, last);
                if (moved != _first_row) {
                    _first_row = moved;
                    _hovered = cell_at(point);  // afresh, even when the index stays
                    lay_icons();
                    changed.emit();
                }
                return true;
            }
            if (event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT) {
                // A right press stores -1, which no valid cell equals, so its release cannot cast.
                // Presses on gaps or empty cells are taken as well.
                _pressed = event.button == MouseButton::LEFT ? cell_at(point) : -1;
                _press_point = point;
                _press_finger = finger;
                return true;
            }
            return false;
        }
        case InputType::MOUSE_UP: {
            if (event.button != MouseButton::LEFT && event.button != MouseButton::RIGHT) return inside && wheel;
            // Cleared before the returns below, so a release outside the grid also ends the press.
            const int pressed = _pressed;
            _pressed = -1;
            if (!inside) return false;
            const int cell = cell_at(point);
            if (cell < 0) return true;
            const Spell* spell = shown()[size_t(cell)];
            const engine::Modifiers& m = event.modifiers;
            const bool none = !m.ctrl && !m.alt && !m.shift && !m.meta;
            // Ctrl must be the sole modifier. Neither the button nor the cell of the press matters
            // here, whereas a cast needs no modifier and a release on the cell that was pressed.
            if (m.ctrl && !m.alt && !m.shift && !m.meta) {
                menu_requested.emit(spell->name, point);
            } else if (none && cell == pressed && _cast) {
                _cast->cast(spell->name);
            }
            return true;
        }
        case InputType::MOUSE_MOTION: {
            if (_pressed >= 0) {
                // Another finger neither moves nor ends the press.
                if (finger != _press_finger) return inside;
                const double travel = std::hypot(point.x - _press_point.x, point.y - _press_point.y);
                if (travel >= DRAG_START_PX) {
                    // The list and the index are copied before set_hover, as its signal may run
                    // code that changes the panel. Clearing the press first also means one press
                    // starts at most one drag.
                    const std::vector<const Spell*> spells = shown();
                    const int pressed = _pressed;
                    _pressed = -1;
                    set_hover(-1);
                    if (size_t(pressed) < spells.size()) dragged.emit(*spells[size_t(pressed)], point, finger);
                }
                // Taken even outside the grid, so a press near the edge can still become a drag.
                return true;
            }
            if (!inside) {
                leave();
                return false;
            }
            set_hover(cell_at(point));
            return true;
        }
        default:
            return false;
    }
}

void SpellsPanel::leave() { set_hover(-1); }

void SpellsPanel::cancel_press() { _pressed = -1; }

void SpellsPainter::paint(const Json& spells, const SpellsPanel& panel) {
    TabKit::paint_buttons(_painter, spells["buttons"], panel.group());
    const Json& grid = spells["grid"];
    _painter.paint_grid(grid);
    const int hovered = panel.hovered();
    const std::vector<const Spell*> shown = panel.shown();
    // A hover can outlast its cell, for instance when place brings fewer rows, so the index is
    // checked again before use.
    if (hovered < 0 || size_t(hovered) >= shown.size()) return;
    const Spell& spell = *shown[size_t(hovered)];
    _painter.paint_cell(grid, hovered, "gold");
    const SpellsPanel::Rows rows = panel.box_rows();
    const int columns = int(std::max<int64_t>(1, grid["columns"].as_int()));
    // The box spans whole rows: first row 3 and count 2 with 4 columns run from cell 12 to cell
    // 19. It is painted after the grid so that it covers those cells.
    const RectF first = TabKit::cell_rect(grid, rows.first * columns);
    const RectF last = TabKit::cell_rect(grid, (rows.first + rows.count) * columns - 1);
    const RectF box = {first.x, first.y, last.x + last.w - first.x, last.y + last.h - first.y};
    _painter.rounded(box, _painter.theme_constant("radius_cell"), _painter.colour_of("box"),
                     _painter.colour_of("gold"));
    const int pad = int(spells["info_pad"].as_int());
    const int line = _painter.line_height(ROLE);
    // Centres two text lines with one pad between them: a box 80 high with lines of 20 and a pad
    // of 6 leaves 17 above the name.
    const int top = int(box.y) + (int(box.h) - 2 * line - pad) / 2;
    const double x = box.x + pad;
    _painter.write_from(x, top, spell.name, _painter.colour_of("text_name"), ROLE);
    // The returned end position sets where the mana label starts, so a wider level number moves it
    // right.
    const double end = _painter.write_labelled(x, top + line + pad, _texts.text("magic_level"),
                                               std::to_string(spell.magic_level), pad, ROLE);
    _painter.write_labelled(end + 2 * pad, top + line + pad, _texts.text("mana"),
                            std::to_string(spell.mana), pad, ROLE);
}
