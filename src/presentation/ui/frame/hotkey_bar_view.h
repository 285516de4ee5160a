#pragma once
// The view over the hotkey cells beside the world: per cell the spell icon or item picture,
// the cooldown mark and the key label; it uses a cell when the cell is clicked or its combo is
// pressed, asks for a cell's context menu on a right click and tells which cell lies under a
// point (for drops). The cells themselves live in the hotkey action; their wells are painted
// into the frame picture.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/cooldowns.h"
#include "presentation/ui/frame/cooldown_marks.h"

class FramePainter;
class GameState;
class HotkeyAction;

// What the spell table tells the bar of a spell for a vocation and wand element: its icon
// (nothing when the spell is not shown for them), the icon's own pixels and its cooldown group.
struct SpellLook {
    const engine::Image* icon = nullptr;
    int shown_pixels = 0;
    std::optional<Cooldowns::Group> exhaust;
};
using SpellLooks = std::function<std::optional<SpellLook>(
    std::string_view spell, std::string_view vocation, std::string_view wand)>;
// An item type's picture for a shown count (the fluid of a fluid container), or nothing.
using ItemPictureOf = std::function<const engine::Image*(int item_id, int64_t count)>;

class HotkeyBarView {
public:
    static constexpr int NO_CELL = -1;
    static constexpr double INSET = 2;  // interface px between a cell's edge and its picture
    static constexpr std::string_view LABEL_ROLE = "number";  // the key labels' font role
    static constexpr std::string_view PLATE_INK = "hotkey_label_plate";  // under a label over a picture
    static constexpr double PLATE_PAD = 2;  // interface px the plate reaches past the label

    bool every_cell_has_a_menu = false;  // the phone layout sets it
    bool chat_on = true;                 // while on, keys that write a character fire nothing

    engine::Signal<int, engine::Vec2> menu_requested;  // (cell, point in window px)

    // The painter (labels), the spells (none until a spell table exists: spell cells show no
    // picture), the item pictures (may be none) and the state (cooldowns).
    void setup(FramePainter& painter, SpellLooks spells, ItemPictureOf pictures, GameState& state);
    void use_hotkeys(HotkeyAction& hotkeys);
    void show_vocation(std::string vocation);
    void show_wand(std::string element);
    // Shows every cell again into the item (pictures, marks and labels as its children).
    void draw(engine::CanvasItem& item);
    void frame(int64_t now_msec);  // the cooldown marks' step
    const CooldownMarks& marks() const { return _marks; }
    // The picture shown in a cell, window px (empty when none), as last drawn.
    engine::RectF picture_area(int cell) const;
    bool has_hotkeys() const { return _hotkeys != nullptr; }
    // The cells in interface px, in the hotkeys' cell order, and the frame scale.
    void place(std::vector<engine::RectF> cells, double scale);
    int cell_count() const { return int(_cells.size()); }
    engine::RectF hit_area(int cell) const;   // window px
    engine::RectF well_of(int cell) const;    // window px: the cell less INSET on each side

    std::string label_of(int cell) const;
    int cell_at(engine::Vec2 point) const;

    // A key press that nothing else took: true when it fired a cell.
    bool key(const engine::InputEvent& event);
    // Left or right press and release on the cells: true when taken.
    bool pointer(const engine::InputEvent& event);
    void cancel_press() { _pressed.reset(); }

private:
    struct Press {
        int cell;
        engine::MouseButton button;
    };
    const engine::Texture* reduced(int item_id, int fluid, int target);
    CooldownMarks::Wait show_picture(int cell);
    const engine::Texture* label_picture(int cell, const std::string& text);

    FramePainter* _painter = nullptr;
    SpellLooks _spells;
    ItemPictureOf _pictures;
    GameState* _state = nullptr;
    std::string _vocation, _wand;
    CooldownMarks _marks;
    engine::CanvasItem* _pictures_item = nullptr;
    engine::CanvasItem* _marks_item = nullptr;
    engine::CanvasItem* _labels_item = nullptr;
    std::map<std::tuple<int, int, int>, std::unique_ptr<engine::Texture>> _reduced;
    std::map<std::pair<int, std::string>, std::unique_ptr<engine::Texture>> _labels;
    std::vector<std::unique_ptr<engine::Texture>> _spell_icons;  // by cell, as last drawn
    std::vector<engine::RectF> _picture_areas;
    HotkeyAction* _hotkeys = nullptr;
    std::vector<engine::RectF> _cells;  // interface px
    double _scale = 1.0;
    std::optional<Press> _pressed;
};
