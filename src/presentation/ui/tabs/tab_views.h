#pragma once
// How the tabs and windows join the game frame. TabsContent is their share of the content
// bundle (the spell, skills and combat tables and the minimap style), loaded with the tab art;
// add_tab_views adds every view to a frame at its layer as a frame view: the tab panel, the
// minimap, the NPC window, the look card, the group card and the death window. The frame then
// sets them up, places them at every layout, hands them the player actions when the world is
// entered, offers them input from the top of its stack and runs their per-frame steps. The
// session reaches a view through `find` of the frame (the vocation for the tab panel, the
// death window's cards).

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/item_pictures.h"
#include "presentation/ui/frame/game_frame.h"
#include "presentation/ui/frame/hud_view.h"
#include "presentation/ui/creature_figure.h"
#include "presentation/ui/tabs/battle_list.h"
#include "presentation/ui/tabs/battle_list_view.h"
#include "presentation/ui/tabs/death_window_view.h"
#include "presentation/ui/tabs/equipment_art.h"
#include "presentation/ui/tabs/group_card_view.h"
#include "presentation/ui/tabs/look_card_view.h"
#include "presentation/ui/tabs/map_window.h"
#include "presentation/ui/tabs/minimap_view.h"
#include "presentation/ui/tabs/npc_window_view.h"
#include "presentation/ui/tabs/tab_panel_view.h"
#include "session/player_actions.h"
#include "engine/log.h"
#include "presentation/ui/frame/hotkey_bar_view.h"
#include "presentation/ui/frame/use_with_input.h"
#include "presentation/ui/tabs/combat_art.h"
#include "presentation/ui/tabs/minimap_pictures.h"
#include "presentation/ui/tabs/skills_art.h"
#include "presentation/ui/tabs/spells_art.h"
#include "session/session_content.h"

class TabsContent : public ContentPart {
public:
    std::optional<SpellsArt> spells;
    std::optional<SkillsArt> skills;
    std::optional<CombatArt> combat;
    std::unique_ptr<MinimapStyle> minimap_style;

    // At the tabs' stage; any problem is logged with its tab's name and stops the loading.
    std::string load(const engine::Paths& paths, Stage stage) override;
    // The hotkey bar's view of the spell table.
    SpellLooks spell_looks() const;
};

// ---------------------------------------------------------------------------------------------
// the tab panel

class TabPanelHud : public HudView {
public:
    TabPanelHud(TabsContent& content, GameState& state, engine::Paths paths)
        : _content(content), _state(state), _paths(std::move(paths)) {}

    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        _frame = &frame;
        _item = &item;
        return true;
    }
    // The equipment pictures follow the layout's slot and button names, so the panel is made at
    // the first placement, when the layout is known.
    void place(const FramePlacement& p) override {
        if (!_made) {
            _equipment = EquipmentArt::load_from(_paths, p.layout["equipment"]);
            if (!_equipment.problem.empty()) engine::Log::error("Equipment tab: " + _equipment.problem);
            TabPanelView::Content c;
            c.equipment = &_equipment;
            c.pictures = _frame->inputs().pictures;
            c.combat = _content.combat ? &*_content.combat : nullptr;
            c.combat_texts = _frame->texts("combat");
            c.follow_icon = _frame->inputs().icons ? _frame->inputs().icons->texture_of(GameFrame::FOLLOW_ICON)
                                                   : nullptr;
            c.skills = _content.skills ? &*_content.skills : nullptr;
            c.skills_texts = _frame->texts("skills");
            c.spells = _content.spells ? &*_content.spells : nullptr;
            c.spells_texts = _frame->texts("spells");
            c.tasks_texts = _frame->texts("tasks");
            // The task cards' creatures: still pictures of their look types, made once each.
            _figure = std::make_unique<CreatureFigure>(_frame->inputs().outfits, _frame->inputs().pictures);
            _figure->use_quality(_frame->inputs().texture_quality);
            c.figure_of = [this](int look_type) -> const engine::Image* {
                auto it = _stills.find(look_type);
                if (it == _stills.end()) it = _stills.emplace(look_type, _figure->image_of(look_type)).first;
                return it->second ? &*it->second : nullptr;
            };
            _panel.setup(_state, _frame->painter(), std::move(c), *_item, _frame->drag_item());
            // The tabs the command line may open, by name.
            for (std::string_view name : {TabPanelView::BAG, TabPanelView::EQUIPMENT, TabPanelView::COMBAT,
                                          TabPanelView::SKILLS, TabPanelView::SPELLS, TabPanelView::QUESTS})
                _frame->add_tab(std::string(name), [this, name] { return select(std::string(name)); });
            join_menus(_frame->menus());
            _made = true;
        }
        if (p.units_changed || _panel.active() < 0) _panel.place(p.layout, p.scale);
    }
    const std::string& problem() const { return _equipment.problem; }
    void entered(PlayerActions& a) override {
        _panel.use_combat(a.fight_modes, a.attack);
        _panel.use_containers(a.containers, a.use_with, a.look, a.move);
        _panel.use_spells(a.spells);
        _panel.use_trade(a.trade);
        _panel.use_bank(a.bank);
        _panel.use_tasks(a.tasks);
        if (_content.spells) _panel.show_wand(_content.spells->wand_of(_state.player));
    }
    // Every event goes through the finger mapping first, so that a second finger presses and
    // drags as a mouse of its own; the touches the platform already sends as mouse events pass.
    bool input(const engine::InputEvent& event, int64_t now) override {
        _now = now;
        _panel.fingers().track(event);
        engine::InputEvent mouse;
        if (!_panel.fingers().as_mouse(event, mouse)) return false;
        return _panel.handle(mouse, _panel.fingers().finger_of(event));
    }
    bool holds(engine::Vec2 point) const override { return _made && _panel.holds(point); }
    bool drag_runs() const override { return _made && _panel.dragging(); }
    void frame(int64_t now) override { _panel.update(now); }
    void focus_lost() override { _panel.cancel_drag(); }
    bool select(const std::string& name) {
        const auto names = _panel.tab_names();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                _panel.select(int(i));
                return true;
            }
        engine::Log::error("Tab panel: no tab " + name);
        return false;
    }
    // The spells tab's group now; the hovered cell again whenever the vocation changes the list
    // (it waits for the entered character's vocation).
    bool show_spells(const std::string& group, int cell) {
        _spell_group = group;
        _spell_hover = cell;
        if (!select(std::string(TabPanelView::SPELLS))) return false;
        return _panel.show_spells(group, _vocation_known ? cell : -1);
    }
    void show_vocation(const std::string& vocation) {
        _panel.show_vocation(vocation);
        _vocation_known = true;
        if (!_spell_group.empty() || _spell_hover >= 0) _panel.show_spells(_spell_group, _spell_hover);
    }
    TabPanelView& panel() { return _panel; }

private:
    // The frame's spell picker lists the spells of the vocation and the wand held, which the
    // panel follows as the hands change (the panel's menus and drags join the frame's menus in
    // the game views and join_window_drops).
    void join_menus(FrameMenus& menus) {
        FrameMenus::Hooks& hooks = menus.hooks();
        if (!_content.spells) return;
        const SpellsArt* spells = &*_content.spells;
        hooks.spells_of_vocation = [this, spells] {
            std::vector<std::string> names;
            for (const Spell* spell : spells->of_vocation(_frame->vocation(), spells->wand_of(_state.player)))
                names.push_back(spell->name);
            return names;
        };
        _connections.add(_state.player.inventory_changed.connect(
            [this, spells](LocalPlayerBase::Slot) { _panel.show_wand(spells->wand_of(_state.player)); }));
    }

    TabsContent& _content;
    GameState& _state;
    engine::Paths _paths;
    GameFrame* _frame = nullptr;
    engine::CanvasItem* _item = nullptr;
    bool _made = false;
    EquipmentArt _equipment;
    std::unique_ptr<CreatureFigure> _figure;
    std::map<int, std::optional<engine::Image>> _stills;  // by look type; none: no picture
    TabPanelView _panel;
    int64_t _now = 0;
    std::string _spell_group;
    int _spell_hover = -1;
    bool _vocation_known = false;
    engine::ConnectionGroup _connections;  // after the panel: let go of first
};

// ---------------------------------------------------------------------------------------------
// the minimap

class MinimapHud : public HudView {
public:
    // The block pictures are made with the view, so the map window can share them at once.
    MinimapHud(TabsContent& content, GameState& state) : _content(content), _state(state) {
        if (_content.minimap_style)
            _pictures = std::make_unique<MinimapPictures>(_state.map.minimap, *_content.minimap_style);
    }

    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        if (!_pictures) return false;
        _view.setup(_state, *_pictures, frame.theme(), item);
        _frame = &frame;
        // A tile too far to walk to is told as a status message over the world.
        _out_of_range = _view.out_of_range.connect([this] { tell_out_of_range(); });
        return true;
    }
    void place(const FramePlacement& p) override {
        _shown = p.layout.has("minimap");
        if (_shown) _view.place(p.layout["minimap"], p.scale);
    }
    void entered(PlayerActions& a) override { _view.use_auto_walk(a.auto_walk); }
    bool input(const engine::InputEvent& event, int64_t now) override { return _shown && _view.handle(event, now); }
    bool holds(engine::Vec2 point) const override { return _shown && _view.holds(point); }
    void frame(int64_t now) override {
        if (_shown) _view.update(now);
    }
    void focus_lost() override { _view.cancel_drag(); }
    MinimapView& view() { return _view; }
    MinimapPictures* pictures() { return _pictures.get(); }

private:
    void tell_out_of_range();

    TabsContent& _content;
    GameState& _state;
    GameFrame* _frame = nullptr;
    std::unique_ptr<MinimapPictures> _pictures;
    MinimapView _view;
    bool _shown = false;
    engine::ScopedConnection _out_of_range;
};

// ---------------------------------------------------------------------------------------------
// the battle list

// The list with its figures; the frame's hover seam marks the hovered creature in the world, and
// whoever holds the creature menus listens to `view().menu_requested`.
class BattleListHud : public HudView {
public:
    explicit BattleListHud(GameState& state) : _state(state), _list(state) {}

    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        _frame = &frame;
        _figure = std::make_unique<CreatureFigure>(frame.inputs().outfits, frame.inputs().pictures);
        _figure->use_quality(frame.inputs().texture_quality);
        _view.setup(_state, _list, frame.theme(), frame.filter_icons(), frame.marks(), frame.texts("battle"),
                    frame.menu(), frame.tooltip(), *_figure, item);
        _connections.add(_view.hovered_changed.connect([this](uint32_t id) {
            if (_frame->hover_creature) _frame->hover_creature(id);
        }));
        return true;
    }
    void place(const FramePlacement& p) override {
        _view.screen = p.window;
        _view.menu_zoom = p.layout.has("menu_zoom") ? p.layout["menu_zoom"].as_real() : 1.0;
        _in_layout = p.layout.has("battle");
        if (_in_layout) _view.place(p.layout["battle"], p.scale);
        else _view.hide();
        _placed_shown = true;
    }
    void entered(PlayerActions& a) override { _view.use_attack(a.attack); }
    bool input(const engine::InputEvent& event, int64_t now) override {
        return _frame->battle_shown() && _view.handle(event, now);
    }
    bool holds(engine::Vec2 point) const override {
        return _frame->battle_shown() && _view.contains(point);
    }
    void frame(int64_t now) override {
        // The phone's battle key shows and hides the list between placements.
        const bool shown = _in_layout && _frame->battle_shown();
        if (shown != _placed_shown) {
            _placed_shown = shown;
            if (shown) _view.place(_frame->record()["battle"], _frame->frame_scale);
            else _view.hide();
        }
        _view.update(now);
    }
    void focus_lost() override { _view.cancel_press(); }
    BattleListView& view() { return _view; }
    BattleList& list() { return _list; }

private:
    GameState& _state;
    BattleList _list;
    GameFrame* _frame = nullptr;
    std::unique_ptr<CreatureFigure> _figure;
    BattleListView _view;
    engine::ConnectionGroup _connections;
    bool _in_layout = false;
    bool _placed_shown = false;
};

// ---------------------------------------------------------------------------------------------
// the windows and cards

class NpcWindowHud : public HudView {
public:
    explicit NpcWindowHud(GameState& state) : _state(state) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        if (!frame.inputs().pictures) return true;
        _view.setup(frame.theme(), *frame.inputs().pictures, frame.texts("npc_window"), item);
        _connections.add(_state.npc_window_opened.connect([this](const NpcWindow& w) { _view.open(w); }));
        _connections.add(_state.npc_window_closed.connect([this](uint32_t id) { _view.on_closed(id); }));
        return true;
    }
    void place(const FramePlacement& p) override { _view.place(p.window, p.scale); }
    void entered(PlayerActions& a) override { _view.use_npc(a.npc); }
    bool input(const engine::InputEvent& event, int64_t) override { return _view.handle(event); }
    bool holds(engine::Vec2) const override { return _view.is_open(); }  // over the whole screen
    void frame(int64_t) override { _view.update(); }

private:
    GameState& _state;
    engine::ConnectionGroup _connections;
    NpcWindowView _view;
};

class LookCardHud : public HudView {
public:
    explicit LookCardHud(GameState& state) : _state(state) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        if (!frame.inputs().pictures) return true;
        _view.setup(_state, frame.theme(), *frame.inputs().pictures, frame.texts("look_card"), item);
        return true;
    }
    void place(const FramePlacement& p) override { _view.place(p.window, p.scale); }
    bool input(const engine::InputEvent& event, int64_t now) override {
        _view.set_clock(now);
        return _view.handle(event);
    }
    void frame(int64_t now) override { _view.update(now); }

private:
    GameState& _state;
    LookCardView _view;
};

class GroupCardHud : public HudView {
public:
    explicit GroupCardHud(GameState& state) : _state(state) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        _view.setup(_state, frame.theme(), frame.texts("group_card"), item);
        return true;
    }
    void place(const FramePlacement& p) override { _view.place(p.shown, p.scale); }
    void entered(PlayerActions& a) override { _view.use_group(a.group); }
    bool input(const engine::InputEvent& event, int64_t) override { return _view.handle(event); }
    bool holds(engine::Vec2 point) const override { return _view.holds(point); }

private:
    GameState& _state;
    GroupCardView _view;
};

// The large map, on the minimap's block pictures; the minimap's globe toggles it.
class MapWindowHud : public HudView {
public:
    MapWindowHud(GameState& state, MinimapHud& minimap, const MapRegions* regions)
        : _state(state), _minimap(minimap), _regions(regions) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        if (!_minimap.pictures()) return false;
        _window.setup(frame.theme(), _state, *_minimap.pictures(), _regions, frame.inputs().icons,
                      frame.texts("map_window"), item);
        _connections.add(_minimap.view().map_requested.connect([this] { _window.toggle(); }));
        frame.scripted["map_window"] = [this] {
            if (!_window.is_open()) _window.open();
            return true;
        };
        return true;
    }
    void place(const FramePlacement& p) override {
        _window.touch = p.layout.has("over_world");
        _window.place(p.shown, p.scale);
    }
    bool input(const engine::InputEvent& event, int64_t) override { return _window.handle(event); }
    // While open it takes every pointer event.
    bool holds(engine::Vec2) const override { return _window.is_open(); }
    void frame(int64_t) override { _window.update(); }
    void focus_lost() override { _window.cancel_drag(); }
    MapWindow& window() { return _window; }

private:
    GameState& _state;
    MinimapHud& _minimap;
    const MapRegions* _regions;
    engine::ConnectionGroup _connections;
    MapWindow _window;
};

class DeathWindowHud : public HudView {
public:
    bool setup(GameFrame& frame, engine::CanvasItem& item) override {
        _view.setup(frame.theme(), frame.texts("death_window"), item);
        return true;
    }
    void place(const FramePlacement& p) override { _view.place({0, 0, p.window.x, p.window.y}, p.scale); }
    bool input(const engine::InputEvent& event, int64_t) override { return _view.handle(event); }
    bool holds(engine::Vec2) const override { return _view.shown(); }  // over the whole screen
    void frame(int64_t now) override { _view.tick(now); }
    DeathWindowView& view() { return _view; }

private:
    DeathWindowView _view;
};

// The target of an aimed use released at a screen point, from the topmost part there
// (`part_at` of the frame): the battle list's row when the list lies on top, the world's tile
// (the frame's `position_at`) where no HUD part lies over the world, else nothing: the aim ends.
UseWithInput::Target aim_target_at(const GameFrame& frame, engine::Vec2 point);

// Adds the views to the frame (before or after its setup). `pictures` may be absent.
bool add_tab_views(GameFrame& frame, TabsContent& content, GameState& state,
                   const engine::Paths& paths, const MapRegions* regions = nullptr);
