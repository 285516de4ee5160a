/*
 * Shows the hotkey cells and turns clicks and key presses on them into uses of the hotkey action.
 * place() gives the cells in interface px; draw() then fills the picture and label children and
 * hands the cooldown marks a well and a wait function per cell, which frame() steps as time
 * passes. Drawing and pointer tests derive window px from the same cells and scale, so what is
 * seen is what is hit. Textures are cached between draws, and a picture's area, noted while it is
 * drawn, decides whether its label gets a plate.
 */
#include "presentation/ui/frame/hotkey_bar_view.h"

#include <algorithm>
#include <cmath>

#include "actions/spell_actions.h"
#include "engine/resize.h"
#include "model/game_state.h"
#include "content/item_type.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/frame/hotkey_keys.h"
#include "presentation/ui/hud_icons.h"

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;

namespace {

// Each edge rounded by itself, halves away from zero.
RectF scaled(const RectF& r, double scale) {
    // Right and bottom come from the unrounded sum, so cells that share an edge also share its
    // pixel. With x 1, w 1 and scale 1.5 the cell runs from 2 to 3; rounding the width by itself
    // would give 2 and end at 4, one pixel into the neighbour.
    const double left = std::round(r.x * scale), top = std::round(r.y * scale);
    const double right = std::round((double(r.x) + r.w) * scale);
    const double bottom = std::round((double(r.y) + r.h) * scale);
    return {float(left), float(top), float(right - left), float(bottom - top)};
}

bool inside(const RectF& r, engine::Vec2 p) {
    // Right and bottom edges are excluded, so a point on the border of two touching cells belongs
    // to just one of them.
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

}  // namespace

void HotkeyBarView::setup(FramePainter& painter, SpellLooks spells, ItemPictureOf pictures,
                          GameState& state) {
    _painter = &painter;
    _spells = std::move(spells);
    _pictures = std::move(pictures);
    _state = &state;
    _marks.setup(painter.theme(), state);
}

void HotkeyBarView::use_hotkeys(HotkeyAction& hotkeys) {
    _hotkeys = &hotkeys;
    // A press begun on the former hotkeys must not fire a cell of the new ones.
    _pressed.reset();
}

void HotkeyBarView::show_vocation(std::string vocation) { _vocation = std::move(vocation); }
void HotkeyBarView::show_wand(std::string element) { _wand = std::move(element); }

// Labels are cached by cell and text alone, so they must be dropped when cell sizes or scale
// change. The reduced item pictures can stay, because their key holds the target height. A scale
// of zero or less counts as 1, and a press in progress is forgotten since its cell may have moved.
void HotkeyBarView::place(std::vector<RectF> cells, double scale) {
    _cells = std::move(cells);
    _scale = scale > 0 ? scale : 1.0;
    _pressed.reset();
    _labels.clear();
    _marks.set_interface_scale(_scale);
}

RectF HotkeyBarView::picture_area(int cell) const {
    if (cell < 0 || cell >= int(_picture_areas.size())) return {};
    return _picture_areas[size_t(cell)];
}

// Gives an item picture no taller than target window px. The map owns the texture; the caller only
// borrows it.
const engine::Texture* HotkeyBarView::reduced(int item_id, int fluid, int target) {
    const auto key = std::make_tuple(item_id, fluid, target);
    auto found = _reduced.find(key);
    if (found != _reduced.end()) return found->second.get();
    const engine::Image* picture = _pictures ? _pictures(item_id, fluid) : nullptr;
    // The entry is made before the picture is checked, so an item without a picture is remembered
    // as null and is not asked for again.
    std::unique_ptr<engine::Texture>& made = _reduced[key];
    if (!picture || picture->empty()) return nullptr;
    if (picture->height() > target) {
        // The width follows the height in whole numbers: a 64 x 96 picture with target 32 becomes
        // 64 * 32 / 96 = 21 wide. The floor of 1 keeps a very narrow picture from vanishing.
        const int w = std::max(1, picture->width() * target / picture->height());
        made = engine::Texture::from_image(engine::Resize::lanczos3(*picture, w, target));
    } else {
        made = engine::Texture::from_image(*picture);
    }
    return made.get();
}

const engine::Texture* HotkeyBarView::label_picture(int cell, const std::string& text) {
    const auto key = std::make_pair(cell, text);
    auto found = _labels.find(key);
    if (found != _labels.end()) return found->second.get();
    // Leaves before a cache entry exists, so the label is tried again on the next draw once the
    // painter has a frame.
    if (!_painter || !_painter->has_frame()) return nullptr;
    std::unique_ptr<engine::Texture>& made = _labels[key];
    made = engine::Texture::from_image(_painter->hotkey_label(_cells[size_t(cell)], text));
    return made.get();
}

// The cell's picture, drawn into the pictures item; gives the wait of its cooldown mark (an
// empty one for a cell that shows no picture).
CooldownMarks::Wait HotkeyBarView::show_picture(int cell) {
    if (!_hotkeys || cell >= _hotkeys->cell_count() || !_state) return {};
    const RectF& c = _cells[size_t(cell)];
    const double side = c.h - 2 * INSET;
    const engine::Vec2 centre{c.x + c.w / 2, c.y + c.h / 2};
    GameState* state = _state;
    const std::string spell = _hotkeys->spell_in(cell);
    if (!spell.empty()) {
        std::optional<SpellLook> look;
        if (_spells) look = _spells(spell, _vocation, _wand);
        // An early return leaves the cell's picture area empty, which draw() reads as "no plate".
        if (!look || !look->icon || look->icon->empty()) return {};
        const RectF area = HudIcons::centred(look->shown_pixels, side, centre, _scale);
        // Each cell keeps its icon texture between draws and only its contents are replaced.
        std::unique_ptr<engine::Texture>& icon = _spell_icons[size_t(cell)];
        if (icon) icon->replace(*look->icon);
        else icon = engine::Texture::from_image(*look->icon);
        _pictures_item->whole_texture(*icon, area, {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
        _picture_areas[size_t(cell)] = area;
        if (!look->exhaust) return {};
        const Cooldowns::Group group = *look->exhaust;
        // The wait is asked for later, at the time passed in, so it captures the group by value
        // and the state by pointer; the state must outlive the marks.
        return [state, group](int64_t now) { return state->cooldowns.of_group(group, now); };
    }
    const ItemType* type = _hotkeys->item_in(cell);
    if (!type) return {};
    // Rounded down so that the picture never grows taller than its well: a side of 32.5 at scale
    // 1.5 is 48.75, so 48.
    const int target = std::max(1, int(std::floor(side * _scale)));
    const int shown = HotkeyAction::shown_count(*type, _hotkeys->fluid_in(cell));
    const engine::Texture* picture = reduced(type->id, shown, target);
    if (!picture) return {};
    // Only the position is rounded; the size is the texture's own, so its pixels are not
    // stretched. A centre at 100 with a 33 px wide picture gives 83.5, drawn at 84.
    const RectF area{float(std::round(centre.x * _scale - picture->width() / 2.0)),
                     float(std::round(centre.y * _scale - picture->height() / 2.0)),
                     float(picture->width()), float(picture->height())};
    _pictures_item->whole_texture(*picture, area);
    _picture_areas[size_t(cell)] = area;
    return [state, type](int64_t now) { return state->cooldowns.of_item(type, now); };
}

void HotkeyBarView::draw(engine::CanvasItem& item) {
    // The children are made on the first call only; later calls draw into these same ones
    // whichever item is passed.
    if (!_pictures_item) {
        _pictures_item = &item.add_child(0);
        _marks_item = &item.add_child(1);
        _labels_item = &item.add_child(2);
    }
    _pictures_item->clear();
    _labels_item->clear();
    // Emptied before the loop, so that a cell which lost its picture does not keep its old area.
    _picture_areas.assign(_cells.size(), RectF{});
    _spell_icons.resize(_cells.size());
    for (int cell = 0; cell < cell_count(); ++cell) {
        const RectF& c = _cells[size_t(cell)];
        // show_picture() has to run before the label part below, which reads the area it notes.
        _marks.watch(cell, well_of(cell), show_picture(cell));
        const std::string label = label_of(cell);
        if (const engine::Texture* text = label_picture(cell, label)) {
            // Over a picture the label stands on a plate of its own, so that it reads clearly
            // and the picture's colours never run through its letters.
            if (_picture_areas[size_t(cell)].w > 0) {
                // The plate starts INSET inside the cell while the label's position counts from
                // the cell's corner, hence the subtraction. With the label at 4 and 10 wide, the
                // plate is 4 + 10 + 2 - 2 = 14 wide and ends at 16, PLATE_PAD past the label. It
                // is capped at the well's size.
                const double w = _painter->text_width(label, LABEL_ROLE);
                const double h = _painter->line_height(LABEL_ROLE);
                const engine::Vec2 at = FramePainter::NUMBER_AT;
                // From the well's corner to just past the label's right and bottom.
                const RectF plate{float(c.x + INSET), float(c.y + INSET),
                                  float(std::min(c.w - 2 * INSET, at.x + w + PLATE_PAD - INSET)),
                                  float(std::min(c.h - 2 * INSET, at.y + h - INSET))};
                _labels_item->rect(scaled(plate, _scale), _painter->colour_of(PLATE_INK));
            }
            const engine::Rect at = _painter->scaled(c);
            _labels_item->whole_texture(*text, {float(at.x), float(at.y), float(text->width()),
                                                float(text->height())});
        }
    }
    _marks.keep(cell_count());
}

void HotkeyBarView::frame(int64_t now_msec) {
    if (_marks_item) _marks.update(*_marks_item, now_msec);
}

RectF HotkeyBarView::hit_area(int cell) const {
    if (cell < 0 || cell >= cell_count()) return {};
    return scaled(_cells[size_t(cell)], _scale);
}

RectF HotkeyBarView::well_of(int cell) const {
    if (cell < 0 || cell >= cell_count()) return {};
    const RectF& c = _cells[size_t(cell)];
    return scaled({float(c.x + INSET), float(c.y + INSET), float(c.w - 2 * INSET),
                   float(c.h - 2 * INSET)},
                  _scale);
}

std::string HotkeyBarView::label_of(int cell) const {
    if (_hotkeys && cell >= 0 && cell < _hotkeys->cell_count()) {
        const std::string combo = _hotkeys->key_in(cell);
        if (!combo.empty()) return HotkeyKeys::shown(combo);
    }
    // Without a key the label is the cell's number counted from 1, so cell 0 shows "1".
    return std::to_string(cell + 1);
}

int HotkeyBarView::cell_at(engine::Vec2 point) const {
    for (int i = 0; i < cell_count(); ++i)
        if (inside(hit_area(i), point)) return i;
    return NO_CELL;
}

bool HotkeyBarView::key(const InputEvent& event) {
    if (event.type != InputType::KEY_DOWN || event.repeat || !_hotkeys) return false;
    // With the chat on, a plain letter is declined here and left for the text, while the same
    // letter with Ctrl can still fire a cell.
    if (chat_on && HotkeyKeys::writes(event)) return false;
    const std::string combo = HotkeyKeys::combo_of(event);
    if (combo.empty() || _hotkeys->cell_of_key(combo) < 0) return false;
    _hotkeys->use_key(combo);
    return true;  // handled whether or not the use succeeded
}

// A click takes two events: the press notes cell and button, and the release acts only with the
// same button over the same cell. Releasing the other button leaves the noted press as it is.
bool HotkeyBarView::pointer(const InputEvent& event) {
    if (!_hotkeys) return false;
    const engine::Vec2 at{event.x, event.y};
    const bool left_or_right = event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT;
    if (event.type == InputType::MOUSE_DOWN && left_or_right) {
        const int cell = cell_at(at);
        if (cell == NO_CELL) return false;
        _pressed = Press{cell, event.button};
        return true;
    }
    if (event.type != InputType::MOUSE_UP || !left_or_right || !_pressed ||
        _pressed->button != event.button)
        return false;
    const int cell = _pressed->cell;
    _pressed.reset();
    if (!inside(hit_area(cell), at)) return false;  // released outside the pressed cell
    if (event.button == MouseButton::LEFT) {
        _hotkeys->use(cell);
        return true;
    }
    // A right click on an empty cell asks for a menu only when every_cell_has_a_menu is set.
    const bool holds = !_hotkeys->spell_in(cell).empty() || _hotkeys->item_in(cell) != nullptr;
    if (!every_cell_has_a_menu && !holds) return false;
    menu_requested.emit(cell, at);
    return true;
}
