#pragma once
// The game frame's interactive operations: the context menus it opens (creature, thing, item,
// spell, hotkey and exit menus), the pickers that fill a hotkey cell or choose a spell's
// variant, the routing of items and spells dropped outside the tab panel, of the bank window's
// drags and of drags that start on the world, the action text over the world and the logout
// keys. The game frame owns the one copy: it gives it its menu and action text, the player
// actions as the world is entered, the exit button's clicks, the hotkey bar's menus and the keys
// no other part took; the picker, hotkey window and options window join as they are added, and
// the parts that hold cells, slots, windows and pictures answer through the hooks.
// Every drag ends on focus loss or on a move with no button held.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/character_look.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/character_list.h"
#include "model/local_player.h"
#include "model/position.h"
#include "platform/client_settings.h"
#include "presentation/ui/frame/action_text.h"
#include "presentation/ui/frame/hotkey_picker.h"
#include "presentation/ui/frame/menu_view.h"
#include "presentation/ui/hud_texts.h"

class AttackAction;
class BankAction;
class ContainerAction;
class GameState;
class GroupAction;
class HotkeyAction;
class HotkeyWindow;
class ItemType;
class LookAction;
class MoveAction;
class OptionsWindow;
class RideAction;
class TradeAction;
class UseAction;
class UseWithAction;
class ActionTextView;

class FrameMenus {
public:
    using Slot = LocalPlayer::Slot;
    using Picture = std::shared_ptr<const engine::Texture>;
    static constexpr int NO_CELL = -1;

    // The player actions, set as the frame is handed them (null until then).
    struct Actions {
        AttackAction* attack = nullptr;  // with ride, group and trade: `use_combat`
        RideAction* ride = nullptr;
        GroupAction* group = nullptr;
        TradeAction* trade = nullptr;
        LookAction* look = nullptr;
        ContainerAction* containers = nullptr;
        UseWithAction* use_with = nullptr;
        MoveAction* move = nullptr;
        HotkeyAction* hotkeys = nullptr;
        BankAction* bank = nullptr;
    };
    // What the other parts of the frame answer; a missing hook answers "nothing there".
    struct Hooks {
        std::function<bool(engine::Vec2)> trade_takes, bank_takes;
        std::function<int(engine::Vec2)> hotkey_cell_at;               // -1: none
        std::function<std::optional<Position>(engine::Vec2)> tile_at;  // the world's tile
        std::function<int(engine::Vec2)> bag_cell_at;                  // -1: none
        std::function<std::optional<Slot>(engine::Vec2)> slot_at;
        std::function<void(const Item&, engine::Vec2)> show_drag_icon;
        std::function<void(engine::Vec2)> drag_over;
        std::function<void()> hide_drag_icon;
        std::function<void(const std::string&)> clipboard;
        // The spells of the held vocation and wand, in the spells table's order.
        std::function<std::vector<std::string>()> spells_of_vocation;
        std::function<Picture(const std::string&)> spell_icon;
        std::function<Picture(const ItemType&, int count)> item_picture;
        std::function<Picture(int look_type)> figure_of;
        // The appearance: the outfit catalog's look with choices for an outfit, whether the
        // character window is open, and opening it with a look.
        std::function<std::optional<CharacterLook>(const Outfit&)> chosen_of;
        std::function<bool()> character_window_open;
        std::function<void(const CharacterLook&)> open_character_window;
    };
    struct Parts {
        MenuView* menu = nullptr;
        HotkeyPicker* picker = nullptr;
        HotkeyWindow* hotkey_window = nullptr;
        OptionsWindow* options = nullptr;
        ActionTextView* action_text = nullptr;
    };

    engine::Signal<> logout_requested;
    engine::Signal<const Outfit&> body_made;

    void setup(GameState& state, const HudTexts& texts, Parts parts, Hooks hooks);
    Actions& actions() { return _actions; }
    Hooks& hooks() { return _hooks; }  // more answers as their parts are built
    Parts& parts() { return _parts; }  // the windows join as they are added to the frame
    void use_combat(AttackAction& attack, RideAction& ride, GroupAction& group, TradeAction& trade);
    void use_settings(ClientSettings& settings) { _settings = &settings; }
    // The layout: phone or desktop, the frame scale, the phone's menu zoom and the screen.
    void place(bool phone, double frame_scale, double menu_zoom, engine::Vec2 screen);
    bool phone() const { return _phone; }
    double menu_scale() const { return _scale * _zoom; }

    // --- context menus (points in screen px)
    MenuView::Entries creature_entries(uint32_t creature_id);
    void open_creature_menu(uint32_t creature_id, engine::Vec2 point);
    void open_thing_menu(const Position& position, uint32_t creature_id, engine::Vec2 point,
                         UseAction& use);
    void open_item_menu(int container_id, int slot, engine::Vec2 point);
    void open_spell_menu(const std::string& spell_name, engine::Vec2 point);
    void open_hotkey_menu(int cell, engine::Vec2 point);
    void open_exit_menu(engine::Vec2 point);
    void open_options();

    // --- pickers
    void open_spell_picker(int cell);
    void open_item_picker(int cell);
    void open_choice_picker(const std::vector<SpellChoice>& choices,
                            std::function<void(const std::string&)> pick);
    // The item picker's pairs of (type, fluid) from the open containers, first of each kept.
    std::vector<std::pair<const ItemType*, int>> carried_items() const;

    // --- drops and drags
    void item_dragged_out(int container_id, int slot, engine::Vec2 point);
    void worn_dragged_out(Slot slot, engine::Vec2 point);
    void spell_dragged_out(const std::string& spell_name, engine::Vec2 point);
    void bank_drag_dropped(int cell, engine::Vec2 point);
    void start_map_drag(const Position& position, engine::Vec2 point);
    void move_map_drag(engine::Vec2 point, bool button_held = true);
    void drop_map_drag(const Position& position, engine::Vec2 point);
    bool map_dragging() const { return _map_drag.has_value(); }
    void cancel_map_drag() { move_map_drag({}, false); }
    // Focus lost: the menu's and picker's presses and a map drag end without a drop.
    void focus_lost();

    // --- appearance: the server asks for it; the character window confirms a look
    void on_body_asked(const Outfit& outfit);
    void look_confirmed(const CharacterLook& look);
    int asked_look_type() const { return _asked_look; }

    // --- pointing and keys
    void point_at(ActionText::Click click, uint32_t creature_id);
    int pointed_options();
    // The entries of a creature's menu, separators not counted (0 before `use_combat`).
    int options_for(uint32_t creature_id);
    // A key press that no earlier part took: true when it was a logout key.
    bool key(const engine::InputEvent& event);

private:
    void ask_for_key(int cell);
    void hotkey_drop(const ItemType& type, int fluid, engine::Vec2 point);
    bool set_to(std::function<void(const std::string&)> put);
    void refresh_text();
    const HudTextSection& section(std::string_view name);

    GameState* _state = nullptr;
    const HudTexts* _texts = nullptr;
    std::vector<std::pair<std::string, HudTextSection>> _sections;
    Parts _parts;
    Hooks _hooks;
    Actions _actions;
    ClientSettings* _settings = nullptr;
    bool _combat = false;
    bool _phone = false;
    double _scale = 1.0, _zoom = 1.0;
    engine::Vec2 _screen{};
    ActionText::Click _click = ActionText::Click::NONE;
    uint32_t _pointed = 0;
    struct MapDrag {
        Position from;
        bool shown;
    };
    std::optional<MapDrag> _map_drag;
    int _asked_look = 0;
    engine::ScopedConnection _attacking;
};
