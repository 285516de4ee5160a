#pragma once
// The HUD's tab panel: one of six tabs (bag, equipment, combat, skills, spells, quests) painted
// as one picture by the frame's software painter, with input areas, icons and live layers over
// it. Clicks become player actions; the open tab repaints when the model announces a change it
// shows; items, worn items and spells are dragged out of it and dropped into bag cells and
// equipment slots, and drops elsewhere are announced to the owner. A drag ends on its finger's
// release, on focus loss or when no button is held any more (`cancel_drag`).
//
// Sections: names and slots · setup and actions · placing and painting · input · drag and drop

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/attack_action.h"
#include "actions/bank_action.h"
#include "actions/container_action.h"
#include "actions/move_action.h"
#include "actions/npc_trade_actions.h"
#include "actions/spell_actions.h"
#include "actions/use_actions.h"
#include "content/item_pictures.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/frame/cooldown_marks.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/bag_painter.h"
#include "presentation/ui/tabs/combat_art.h"
#include "presentation/ui/tabs/equipment_art.h"
#include "presentation/ui/tabs/rarity_marks.h"
#include "presentation/ui/tabs/skills_art.h"
#include "presentation/ui/tabs/spells_panel.h"
#include "presentation/ui/tabs/tasks_painter.h"
#include "presentation/ui/tabs/tasks_panel.h"
#include "presentation/ui/frame/finger_mouse.h"

class TabPanelView {
public:
    // --- names and slots
    static constexpr std::string_view BAG = "bag";
    static constexpr std::string_view EQUIPMENT = "equipment";
    static constexpr std::string_view COMBAT = "combat";
    static constexpr std::string_view SKILLS = "skills";
    static constexpr std::string_view SPELLS = "spells";
    static constexpr std::string_view QUESTS = "quests";
    struct SlotName {
        std::string_view name;
        LocalPlayer::Slot slot;
    };
    static constexpr SlotName SLOTS[] = {
        {"head", LocalPlayer::Slot::HEAD},         {"neck", LocalPlayer::Slot::NECKLACE},
        {"body", LocalPlayer::Slot::ARMOR},        {"legs", LocalPlayer::Slot::LEGS},
        {"boots", LocalPlayer::Slot::FEET},        {"ring", LocalPlayer::Slot::RING},
        {"ammo", LocalPlayer::Slot::AMMO},         {"weapon", LocalPlayer::Slot::LEFT_HAND},
        {"shield", LocalPlayer::Slot::RIGHT_HAND}, {"gloves", LocalPlayer::Slot::GLOVES},
        {"cape", LocalPlayer::Slot::CAPE}};
    // The backpack is none of them: the bag tab shows it, and a click on a layout's "back" slot
    // does nothing (taking the backpack off would drop it, and all it holds, at the feet).
    // Names the frame layout may give those slots instead (left and right hand, feet).
    static constexpr SlotName LAYOUT_ALIASES[] = {{"left", LocalPlayer::Slot::LEFT_HAND},
                                                  {"right", LocalPlayer::Slot::RIGHT_HAND},
                                                  {"feet", LocalPlayer::Slot::FEET}};
    static constexpr double DRAG_START_PX = 4.0;
    static constexpr int NO_CELL = -1;
    static constexpr int NO_SLOT = -1;
    static constexpr std::string_view DROP_TABS[] = {"bag", "equipment"};
    static constexpr int MOUSE = -1;

    // --- notifications (window px)
    engine::Signal<int, int, engine::Vec2> item_menu_requested;  // (container, cell, point)
    engine::Signal<const std::string&, engine::Vec2> spell_menu_requested;
    engine::Signal<int, int, engine::Vec2> item_dragged_out;  // (container, cell, point)
    engine::Signal<LocalPlayer::Slot, engine::Vec2> worn_dragged_out;
    engine::Signal<const std::string&, engine::Vec2> spell_dragged_out;

    // --- setup and actions
    struct Content {
        const EquipmentArt* equipment = nullptr;
        const ItemPictures* pictures = nullptr;
        const CombatArt* combat = nullptr;
        HudTextSection combat_texts;
        const engine::Image* follow_icon = nullptr;  // the HUD icon "centrar"
        const SkillsArt* skills = nullptr;
        HudTextSection skills_texts;
        const SpellsArt* spells = nullptr;
        HudTextSection spells_texts;
        HudTextSection tasks_texts;
        TasksPainter::FigureOf figure_of;  // the tasks' creature pictures; none: empty squares
    };
    // parent: the canvas item the panel's layers are made under; drag_parent: the item above
    // the whole HUD that carries the drag icon.
    void setup(GameState& state, FramePainter& painter, Content content, engine::CanvasItem& parent,
               engine::CanvasItem& drag_parent);
    void use_combat(FightModesAction& fight_modes, AttackAction& attack);
    void use_containers(ContainerAction& containers, UseWithAction& use_with, LookAction& look,
                        MoveAction& move);
    void use_spells(SpellAction& cast) { _spells_panel.use_spells(cast); }
    void use_trade(TradeAction& trade) { _trade = &trade; }
    void use_bank(BankAction& bank) { _bank = &bank; }
    void use_tasks(TasksAction& tasks) { _tasks_panel.use_tasks(tasks); }
    TasksPanel& tasks_panel() { return _tasks_panel; }
    void show_vocation(const std::string& vocation) { _spells_panel.show_vocation(vocation); }
    void show_wand(const std::string& element) { _spells_panel.show_wand(element); }
    std::vector<std::string> tab_names() const;

    // --- placing and painting
    void place(const engine::Json& layout, double scale);
    void select(int index);
    void close();
    bool show_spells(const std::string& group_name, int cell);
    void update(int64_t now_msec);  // once a frame
    std::string open_tab() const;   // "" while shut
    int active() const { return _active; }
    bool is_shut() const { return _shut; }
    size_t paints() const { return _paints; }
    const engine::Image& picture() const { return _picture; }  // the last panel picture
    const SpellsPanel& spells_panel() const { return _spells_panel; }
    bool animating() const { return !_phases.empty(); }
    const RaritySheen& sheen() const { return _sheen; }
    // The cooldown marks over the bag's items and the spells' icons (window px).
    const CooldownMarks& cooldown_marks() const { return _marks; }

    // --- input (window px); true when taken
    // `event` is a mouse event, or another finger's touch made one by `fingers()`, with its finger.
    bool handle(const engine::InputEvent& event, int finger = MOUSE);
    // Whether an input area or the open tab's panel lies under a point.
    bool holds(engine::Vec2 point) const;
    FingerMouse& fingers() { return _fingers; }  // shared with the spells grid by finger numbers

    // --- drag and drop
    int cell_at(engine::Vec2 point) const;
    int slot_at(engine::Vec2 point) const;  // a Slot's ordinal, or NO_SLOT
    void show_drag_icon(const Item& item, engine::Vec2 point);
    void drag_over(engine::Vec2 point);
    void hide_drag_icon();
    void cancel_drag();  // focus lost, or no button held: the drag ends where it is, unsent
    bool dragging() const { return _drag_cell != NO_CELL || _drag_slot != NO_SLOT || _drag_spell; }
    bool drag_icon_shown() const { return _drag_shown; }

private:
    enum class Area { NONE, TAB, BAG_BUTTON, CELL, SLOT, COMBAT, SPELL_GROUP };
    struct Press {
        Area area = Area::NONE;
        int index = 0;
        engine::MouseButton button = engine::MouseButton::NONE;
        engine::Vec2 point = {0, 0};
        int finger = MOUSE;
    };

    void refresh();
    void paint();
    void lay_icons();
    void watch_cooldowns();
    engine::RectF window_rect(const engine::RectF& r) const;  // interface px to window px
    std::vector<engine::RectF> areas(Area area) const;
    std::optional<std::pair<Area, int>> area_at(engine::Vec2 p) const;
    const ItemContainer* shown_container() const;
    void click(Area area, int index, engine::MouseButton button, const engine::Modifiers& m,
               engine::Vec2 point);
    void click_cell(int cell, engine::MouseButton button, const engine::Modifiers& m, engine::Vec2 point);
    void click_slot(int index, engine::MouseButton button, const engine::Modifiers& m);
    void end_drag(engine::Vec2 point);
    void repaint_if(bool open);
    std::map<int, int> phases_in_sight(int64_t now) const;
    // The layout's entry of a shown slot and the name it stands under (its own or an alias).
    std::pair<const engine::Json*, std::string> slot_entry(const SlotName& slot) const;
    bool lays_out(LocalPlayer::Slot slot) const;  // one of SLOTS, with an entry in the layout

    GameState* _state = nullptr;
    FramePainter* _painter = nullptr;
    Content _content;
    engine::ConnectionGroup _connections;
    std::unique_ptr<BagPainter> _bag;
    std::unique_ptr<EquipmentPainter> _equipment;
    std::unique_ptr<CombatPainter> _combat;
    std::unique_ptr<SkillsPainter> _skills;
    std::unique_ptr<SpellsPainter> _spells;
    SpellsPanel _spells_panel;
    std::unique_ptr<TasksPainter> _tasks;
    TasksPanel _tasks_panel;
    RaritySheen _sheen;
    CooldownMarks _marks;
    FightModesAction* _fight_modes = nullptr;
    AttackAction* _attack = nullptr;
    ContainerAction* _containers = nullptr;
    UseWithAction* _use_with = nullptr;
    LookAction* _look = nullptr;
    MoveAction* _move = nullptr;
    TradeAction* _trade = nullptr;
    BankAction* _bank = nullptr;

    engine::Json _layout = engine::Json::object();
    double _scale = 1.0;
    int _active = -1;
    bool _shut = false;
    bool _placed = false;
    Press _press;
    std::map<int, int> _phases;
    int64_t _now = 0;
    size_t _paints = 0;
    engine::Image _picture;

    engine::CanvasItem* _panel_item = nullptr;
    engine::CanvasItem* _icons_item = nullptr;
    engine::CanvasItem* _sheen_item = nullptr;
    engine::CanvasItem* _marks_item = nullptr;
    engine::CanvasItem* _drag_item = nullptr;
    std::unique_ptr<engine::Texture> _panel_texture;
    std::map<const engine::Image*, std::unique_ptr<engine::Texture>> _icon_textures;
    std::unique_ptr<engine::Texture> _drag_texture;
    bool _drag_shown = false;
    engine::Vec2 _drag_size = {0, 0};

    int _drag_cell = NO_CELL;
    int _drag_slot = NO_SLOT;
    const Spell* _drag_spell = nullptr;
    int _drag_finger = MOUSE;
    FingerMouse _fingers;
};
