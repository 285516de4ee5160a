#pragma once
// The one context menu of the HUD: a drawn list of entries that opens at a point, stays on the
// screen, lights the entry under the pointer, runs the entry pressed and released on it, and
// closes on a press elsewhere or on Escape. An empty entry is a separator. Drawn on the
// screen's canvas in screen px; while open it covers the whole screen and takes every pointer
// event, so nothing beneath reacts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "model/position.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

class ItemType;
class LookAction;
class ContainerAction;
class UseAction;
class UseWithAction;

class MenuView {
public:
    static constexpr int NO_CHECK = -1;
    static constexpr double EDGE = 4;  // interface px above the first band and below the last
    static constexpr std::string_view SHORTCUT_GAP = "   ";
    static constexpr std::string_view ROLE = "menu";

    struct Option {
        std::string label;
        std::function<void()> run;
        std::string shortcut;
        int check = NO_CHECK;  // -1: none; 0: an empty box; 1: a ticked box
        Option(std::string option_label, std::function<void()> option_run,
               std::string option_shortcut = {}, int option_check = NO_CHECK)
            : label(std::move(option_label)),
              run(std::move(option_run)),
              shortcut(std::move(option_shortcut)),
              check(option_check) {}
    };
    using Entry = std::optional<Option>;  // nothing: a separator
    using Entries = std::vector<Entry>;

    struct Measures {  // interface px
        double row = 20, separator = 8, pad = 10, least_width = 80, check_room = 16, check = 10;
        // From the layout's battle "menu" table; a missing or negative number keeps the default.
        static Measures from(const engine::Json& table);
    };

    Entries entries;

    void setup(const Theme& theme, const Measures& measures);
    void open(Entries new_entries, engine::Vec2 point, engine::Vec2 screen, double scale,
              bool from_right = false);
    void close();
    bool is_open() const { return _open; }
    engine::RectF area() const;           // screen px
    const engine::RectF& box() const { return _box; }  // interface px
    int hovered() const { return _hovered; }
    int pressed() const { return _pressed; }
    bool has_checks() const;

    int entry_at(engine::Vec2 point) const;  // screen px; -1 for none or a separator
    // A pointer event: true when taken (every one while open). A motion while no button is
    // held drops the press in progress, so a release lost off the window leaves nothing stuck.
    bool pointer(const engine::InputEvent& event, bool any_button_held = true);
    // Escape closes an open menu; true when taken.
    bool key(const engine::InputEvent& event);
    // Drops a press in progress (focus lost, or no button held any more).
    void cancel_press() { _pressed = -1; }

    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    double band_of(const Entry& entry) const { return entry ? _m.row : _m.separator; }
    std::string text_of(const Option& option) const;

    std::optional<ScreenPen> _pen;
    Measures _m;
    engine::RectF _box{};  // interface px
    bool _open = false;
    int _hovered = -1;
    int _pressed = -1;
    bool _dirty = true;
};

// The entries for an item in a container cell: look, then open (container) or use with and use
// on yourself (multi-use) or use.
class ItemMenu {
public:
    struct Actions {
        std::function<void()> look, open, use_with, use_on_self, use;
    };
    static MenuView::Entries entries(const ItemType& type, const Actions& actions,
                                     const HudTextSection& texts);
    static MenuView::Entries entries(const ItemType& type, int container_id, int slot,
                                     LookAction& look, ContainerAction& containers,
                                     UseWithAction& use_with, const HudTextSection& texts);
};

// The entries for a map tile: look, then open or use when the tile allows, then a separator and
// the creature entries when there are any.
class ThingMenu {
public:
    struct Actions {
        std::function<void()> look, open, use;  // open and use: empty when not allowed
    };
    static MenuView::Entries entries(const Actions& actions, const MenuView::Entries& creature,
                                     const HudTextSection& texts);
    static MenuView::Entries entries(const Position& tile, LookAction& look, UseAction& use,
                                     const MenuView::Entries& creature,
                                     const HudTextSection& texts);
};
