/*
 * Paints the open tab of a panel into one picture, lays icons, a rarity sheen and cooldown marks
 * on canvas items of their own, and turns pointer input into clicks and drags. setup() makes the
 * painters and canvas items and place() supplies the layout; until place() has run, nothing is
 * painted and input is refused. State signals repaint only when the open tab shows what changed,
 * while update() brings the clock that painting reads and repaints when an animated item changes
 * phase. Hit areas come from the same layout and rounding as the picture, and an area's position
 * in its list is the index a click acts on.
 */
#include "presentation/ui/tabs/tab_panel_view.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/panel_pictures.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Image;
using engine::InputEvent;
using engine::InputType;
using engine::Json;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

namespace {

// The right and bottom edges are outside, so two rectangles that touch do not both claim a point
// on their common edge. A rectangle of zero width or height holds no point, which areas() relies
// on for slots that are not laid out.
bool inside(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

enum class Mods { NONE, SHIFT, CTRL, OTHER };
// Only shift alone or ctrl alone counts as a modifier. Alt, meta or ctrl with shift gives OTHER,
// which the cell and slot clicks ignore instead of taking it for a plain click.
Mods mods_of(const engine::Modifiers& m) {
    if (m.alt || m.meta) return Mods::OTHER;
    if (m.ctrl && m.shift) return Mods::OTHER;
    if (m.ctrl) return Mods::CTRL;
    if (m.shift) return Mods::SHIFT;
    return Mods::NONE;
}

RectF square_around(Vec2 centre, double side) {
    return {float(centre.x - side / 2), float(centre.y - side / 2), float(side), float(side)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// setup and actions

void TabPanelView::setup(GameState& state, FramePainter& painter, Content content,
                         engine::CanvasItem& parent, engine::CanvasItem& drag_parent) {
    _state = &state;
    _painter = &painter;
    _content = std::move(content);
    // These stand in for content that was not given. They are static so that they outlive this
    // call, whatever a painter does with the reference it receives.
    static const EquipmentArt no_equipment;
    static const CombatArt no_combat;
    static const SkillsArt no_skills;
    const EquipmentArt& equipment = _content.equipment ? *_content.equipment : no_equipment;
    if (_content.pictures) _bag = std::make_unique<BagPainter>(painter, *_content.pictures);
    _equipment = std::make_unique<EquipmentPainter>(painter, equipment);
    _combat = std::make_unique<CombatPainter>(painter, equipment, _content.combat ? *_content.combat : no_combat,
                                              _content.combat_texts);
    _skills = std::make_unique<SkillsPainter>(painter, equipment, _content.skills ? *_content.skills : no_skills,
                                              _content.skills_texts);
    _spells = std::make_unique<SpellsPainter>(painter, _content.spells_texts);
    if (_content.spells) _spells_panel.setup(*_content.spells, state);
    _tasks = std::make_unique<TasksPainter>(painter, _content.pictures, _content.figure_of, _content.tasks_texts);
    _tasks_panel.setup(state);
    // Separate items let update() clear and redraw the sheen, or move the cooldown marks on,
    // without painting the whole panel picture again.
    _panel_item = &parent.add_child();
    _icons_item = &parent.add_child();
    _sheen_item = &parent.add_child();
    _marks_item = &parent.add_child();
    _marks.setup(painter.theme(), state);
    _drag_item = &drag_parent.add_child();
    _drag_item->set_visible(false);

    // open_tab() is empty while the panel is shut, so this is false for a shut panel as well as
    // for one not yet placed.
    auto open_is = [this](std::string_view name) { return _placed && open_tab() == name; };
    _connections.add(state.container_changed.connect([this, open_is](int64_t id) {
        // _containers is looked at when the signal arrives, not now, because use_containers() may
        // be called after setup(). Changes in containers other than the backpack window do not
        // repaint.
        repaint_if(open_is(BAG) && _containers && id == _containers->backpack_window);
    }));
    _connections.add(state.trade_changed.connect([this, open_is](const Trade&) { repaint_if(open_is(BAG)); }));
    _connections.add(state.trade_closed.connect([this, open_is](bool) { repaint_if(open_is(BAG)); }));
    _connections.add(state.player.capacity_changed.connect(
        [this, open_is](int64_t) { repaint_if(open_is(BAG) || open_is(EQUIPMENT)); }));
    _connections.add(
        state.player.inventory_changed.connect([this, open_is](LocalPlayer::Slot slot) {
            repaint_if(open_is(EQUIPMENT) && lays_out(slot));
        }));
    _connections.add(state.fight_modes.changed.connect([this, open_is] { repaint_if(open_is(COMBAT)); }));
    _connections.add(_tasks_panel.changed.connect([this, open_is] { repaint_if(open_is(QUESTS) && !_shut); }));
    _connections.add(state.player.skills_changed.connect([this, open_is] { repaint_if(open_is(SKILLS)); }));
    _connections.add(state.player.magic_level_changed.connect([this, open_is] { repaint_if(open_is(SKILLS)); }));
    _connections.add(_spells_panel.changed.connect([this, open_is] { repaint_if(open_is(SPELLS)); }));
    _connections.add(_spells_panel.menu_requested.connect(
        [this](const std::string& name, Vec2 point) { spell_menu_requested.emit(name, point); }));
    _connections.add(_spells_panel.dragged.connect([this](const Spell& spell, Vec2 point, int finger) {
        // The drag fields hold one drag, so a spell dragged by a second finger is dropped while
        // another drag runs.
        if (dragging()) return;
        _drag_spell = &spell;
        _drag_finger = finger;
        _drag_texture = engine::Texture::from_image(spell.icon());
        // Only the width and height of this rectangle are used, so its centre can be the origin;
        // drag_over() places the icon at the pointer.
        const RectF r = HudIcons::centred(_content.spells ? _content.spells->pixels : 32,
                                          _layout["spells"]["icon"].as_real(), {0, 0}, _scale);
        _drag_size = {r.w, r.h};
        _drag_shown = true;
        drag_over(point);
    }));
}

void TabPanelView::use_combat(FightModesAction& fight_modes, AttackAction& attack) {
    _fight_modes = &fight_modes;
    _attack = &attack;
}

// Until this call shown_container() finds nothing, so an open bag tab that is already on screen
// has to be painted again here.
void TabPanelView::use_containers(ContainerAction& containers, UseWithAction& use_with, LookAction& look,
                                  MoveAction& move) {
    _containers = &containers;
    _use_with = &use_with;
    _look = &look;
    _move = &move;
    repaint_if(_placed && open_tab() == BAG);
}

// A name's position in this list is the tab index that _active, select() and the tab buttons
// share.
std::vector<std::string> TabPanelView::tab_names() const {
    std::vector<std::string> out;
    for (const Json& name : _layout["tabs_top"]["names"].elements()) out.push_back(name.as_string());
    return out;
}

// ---------------------------------------------------------------------------------------------
// placing and painting

std::pair<const Json*, std::string> TabPanelView::slot_entry(const SlotName& slot) const {
    // The slot's own name wins over its aliases. The second value is the name the layout really
    // uses, and paint() files the worn pictures under it; the pointer is null when the layout has
    // no such slot. It points into _layout, so it must not be kept past the next place().
    const Json& slots = _layout["equipment"]["slots"];
    if (const Json* own = slots.find(slot.name)) return {own, std::string(slot.name)};
    for (const SlotName& alias : LAYOUT_ALIASES)
        if (alias.slot == slot.slot)
            if (const Json* other = slots.find(alias.name)) return {other, std::string(alias.name)};
    return {nullptr, std::string(slot.name)};
}

// Only a slot the layout lays out is painted (a layout may leave the backpack out).
bool TabPanelView::lays_out(LocalPlayer::Slot slot) const {
    return std::any_of(std::begin(SLOTS), std::end(SLOTS),
                       [&](const SlotName& s) { return s.slot == slot && slot_entry(s).first; });
}

// Gives an empty string when the panel is shut, no tab is chosen yet, or the index lies past the
// names: with three names, an _active of 3 gives "". Callers can therefore compare the result with
// a tab name without checking those cases first.
std::string TabPanelView::open_tab() const {
    if (_shut || _active < 0) return "";
    const std::vector<std::string> names = tab_names();
    return size_t(_active) < names.size() ? names[size_t(_active)] : "";
}

void TabPanelView::place(const Json& layout, double scale) {
    _layout = layout;
    _scale = scale;
    // The layout decides the open tab only while none is chosen, so placing again, for instance at
    // another scale, keeps the player's tab and whether it is shut. A closable panel starts shut.
    if (_active < 0) {
        _active = int(layout["tabs_top"]["active"].as_int());
        _shut = layout["tabs_top"]["closable"].as_bool();
    }
    _placed = true;
    refresh();
}

void TabPanelView::select(int index) {
    // Choosing the tab that is already open costs no repaint, which matters to drag_over(), as it
    // may ask on each motion. When the panel is shut the same index passes and opens it again.
    if (index == _active && !_shut) return;
    _active = index;
    _shut = false;
    refresh();
}

// _active stays as it was, so a later click on that tab button goes through select() and reopens
// it.
void TabPanelView::close() {
    _shut = true;
    refresh();
}

// An empty group name leaves the group as it is, and a negative cell skips the hover and counts as
// success. An unknown group is logged with the list of known ones and gives false before anything
// changes. The spells tab is not opened here.
bool TabPanelView::show_spells(const std::string& group_name, int cell) {
    if (!group_name.empty()) {
        const Json& groups = _layout["spells"]["buttons"]["groups"];
        int index = -1;
        std::string listed;
        for (size_t i = 0; i < groups.size(); ++i) {
            listed += (i ? ", " : "") + groups.at(i).as_string();
            if (groups.at(i).as_string() == group_name) index = int(i);
        }
        if (index < 0) {
            engine::Log::error(
                engine::Text::format("Spells tab: no group %s (the groups: %s)", group_name, listed));
            return false;
        }
        _spells_panel.show_group(index);
    }
    return cell < 0 || _spells_panel.hover(cell);
}

// The spells and tasks panels are placed before paint(), because painting reads them: the spell
// icons and their cooldown marks take their rectangles from what the spells panel has laid.
void TabPanelView::refresh() {
    if (!_placed) return;
    _spells_panel.place(_layout["spells"], _scale, open_tab() == SPELLS);
    _tasks_panel.place(_layout["tasks"], _scale, open_tab() == QUESTS && !_shut);
    paint();
}

void TabPanelView::repaint_if(bool open) {
    if (open) paint();
}

// Rounds both edges and takes the width from them, so neighbours meet without a gap or overlap. At
// scale 1.5, x 1 with width 1 gives edges 2 and 3, and x 2 with width 1 gives edges 3 and 5.
// Rounding the first width by itself would give 2 and cover part of the second.
RectF TabPanelView::window_rect(const RectF& r) const {
    const float l = float(std::round(r.x * _scale)), t = float(std::round(r.y * _scale));
    return {l, t, float(std::round((r.x + r.w) * _scale)) - l, float(std::round((r.y + r.h) * _scale)) - t};
}

// Null both before use_containers() and while the state holds no container under the backpack
// window's id, so callers have to check it.
const ItemContainer* TabPanelView::shown_container() const {
    if (!_containers || !_state) return nullptr;
    auto it = _state->containers.find(_containers->backpack_window);
    return it == _state->containers.end() ? nullptr : it->second.get();
}

// Maps each animated item type the open tab shows to its current phase. update() compares this
// with the map kept from the last paint, so the picture is rebuilt only when a phase has changed.
// Several items of one type share one entry.
std::map<int, int> TabPanelView::phases_in_sight(int64_t now) const {
    std::map<int, int> out;
    if (!_content.pictures) return out;
    auto note = [&](const ItemPtr& item) {
        if (item && _content.pictures->animated(item->type->id))
            out[item->type->id] = _content.pictures->phase_of(item->type->id, now);
    };
    const std::string tab = open_tab();
    if (tab == BAG) {
        if (const ItemContainer* c = shown_container()) {
            // A container may hold more items than the grid has cells; those beyond the grid are
            // not on screen and must not cause repaints.
            const int cells = TabKit::cells(_layout["inventory"]);
            for (int i = 0; i < std::min(int(c->items.size()), cells); ++i) note(c->items[size_t(i)]);
        }
    } else if (tab == EQUIPMENT) {
        for (const SlotName& s : SLOTS) {
            auto it = _state->player.inventory.find(s.slot);
            if (it != _state->player.inventory.end()) note(it->second);
        }
    }
    return out;
}

namespace {

// The smallest rectangle around both, where one without width is left out. Otherwise the default
// rectangle row_area() starts from would pull the result to the origin. For example {10, 0, 10,
// 10} and {30, 5, 10, 10} give {10, 0, 30, 15}.
RectF joined(const RectF& a, const RectF& b) {
    if (a.w <= 0) return b;
    if (b.w <= 0) return a;
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// The rectangle that holds every button of a tab row.
RectF row_area(const Json& row) {
    RectF united;
    for (const Json& b : row["buttons"].elements()) united = joined(united, TabKit::rect(b));
    return united;
}

}  // namespace

// Builds the picture between the frame painter's begin() and finish(), then shows it through
// _panel_item. The sheen and the icons are laid afterwards on their own items, from the same
// state.
void TabPanelView::paint() {
    if (!_placed || !_painter) return;
    ++_paints;
    const Json& row = _layout["tabs_top"];
    const bool closable = row["closable"].as_bool();
    const RectF panel = TabKit::rect(_layout["tab_panel"]["rect"]);
    if (!_painter->has_frame())  // standing alone: a frame picture that holds the panel
        _painter->start_frame(int(std::ceil((panel.x + panel.w) * _scale)),
                              int(std::ceil((panel.y + panel.h) * _scale)), _scale);
    _panel_item->clear();
    _sheen_item->clear();
    // With the phases and sheen slots emptied, a shut panel leaves nothing to animate. Only a
    // closable layout still shows its tab buttons, with -1 so that none is marked as open.
    if (_shut) {
        _phases.clear();
        _sheen.show_slots({});
        if (closable) {
            const RectF united = row_area(row);
            if (_painter->begin(united)) {
                _painter->paint_tab_row(row, -1);
                _picture = _painter->finish();
                _panel_texture = engine::Texture::from_image(_picture);
                _panel_item->whole_texture(*_panel_texture, window_rect(united));
            }
        }
        // Needed even when shut: it clears the icons and lowers the number of watched cooldowns to
        // none.
        lay_icons();
        return;
    }
    // One time serves the item pictures, the recorded phases and the sheen, so _phases describes
    // exactly what this paint has drawn.
    const int64_t now = _now;
    // On the phone the region holds the drawer and the tab buttons beside it, which show the
    // open tab as they do on the desktop.
    const RectF area = closable ? joined(panel, row_area(row)) : panel;
    if (!_painter->begin(area)) return;
    if (closable) _painter->paint_drawer(_layout["tab_panel"]["rect"]);
    _painter->paint_tab_row(row, _active);
    const std::string tab = open_tab();
    std::vector<RaritySheen::Slot> rare;
    RarityMarks colours(*_painter);
    if (tab == BAG && _bag) {
        const ItemContainer* container = shown_container();
        std::vector<int> offered;
        // Cells are looked up as offered only while a trade is running and the backpack is shown.
        if (container && _state->trade) offered = _state->trade->offered_cells(*container);
        _bag->paint(_layout, container, offered, now);
        _painter->paint_capacity(_layout["capacity"], _state->player.stats.free_capacity);
        if (container) {
            const int cells = std::min(int(container->items.size()), TabKit::cells(_layout["inventory"]));
            for (int i = 0; i < cells; ++i) {
                const ItemPtr& item = container->items[size_t(i)];
                // Common and empty cells get no sheen. The rectangle goes through window_rect(),
                // so the sheen rounds to the same pixels as the cell's hit area.
                if (item && item->rarity != Item::Rarity::COMMON)
                    rare.push_back({window_rect(TabKit::cell_rect(_layout["inventory"], i)), item->rarity,
                                    colours.colour_of(item->rarity)});
            }
        }
    } else if (tab == EQUIPMENT) {
        EquipmentPainter::Worn worn;
        std::map<std::string, int64_t> counts;
        std::map<std::string, Item::Rarity> rarities;
        for (const SlotName& s : SLOTS) {
            auto it = _state->player.inventory.find(s.slot);
            // A slot may be missing from the inventory or be present with no item; both mean that
            // nothing is worn there.
            if (it == _state->player.inventory.end() || !it->second) continue;
            const Item& item = *it->second;
            const auto [entry, name] = slot_entry(s);
            // An item without a picture still gets an entry, with null, so the equipment painter
            // can tell it from an empty slot.
            worn[name] = _content.pictures ? _content.pictures->picture_of(item.type->id, item.count, now) : nullptr;
            // Only stackable items get a count, so something like a single sword has no entry in
            // counts.
            if (item.type->has(ItemType::STACKABLE)) counts[name] = item.count;
            rarities[name] = item.rarity;
            // Without a layout entry there is no rectangle to put a sheen on, though the item is
            // still listed in worn.
            if (item.rarity != Item::Rarity::COMMON && entry)
                rare.push_back({window_rect(EquipmentPainter::slot_rect(*entry)), item.rarity,
                                colours.colour_of(item.rarity)});
        }
        _equipment->paint(_layout["equipment"], worn, counts, rarities);
        _painter->paint_capacity(_layout["equipment"]["capacity"], _state->player.stats.free_capacity);
    } else if (tab == COMBAT) {
        _combat->paint(_layout["combat"], _state->fight_modes);
    } else if (tab == SKILLS) {
        _skills->paint(_layout["skills"], _state->player);
    } else if (tab == SPELLS) {
        _spells->paint(_layout["spells"], _spells_panel);
    } else if (tab == QUESTS && _tasks) {
        // Painting works out the spots, and the tasks panel keeps them from this paint on.
        _tasks_panel.spots = _tasks->paint(_layout["tasks"], _state->tasks.get(), _tasks_panel, _now);
    }
    _picture = _painter->finish();
    if (_panel_texture) _panel_texture->replace(_picture);
    else _panel_texture = engine::Texture::from_image(_picture);
    if (closable) {
        // Only the drawer and the buttons are shown: what lies between them in the joined
        // picture is the frame's own, and the hotkey cells drawn there stay in sight.
        const engine::Rect origin = _painter->scaled(area);
        for (const RectF& part : {panel, row_area(row)}) {
            // The source rectangle is the target moved by the picture's origin: if the joined area
            // starts at window x 100 and this part at 130, it is read from x 30 of the picture.
            // Both are in window pixels, so the part is copied without being resized.
            const RectF dst = window_rect(part);
            _panel_item->texture_rect(*_panel_texture, dst,
                                      {dst.x - float(origin.x), dst.y - float(origin.y), dst.w, dst.h});
        }
    } else {
        _panel_item->whole_texture(*_panel_texture, window_rect(area));
    }
    _phases = phases_in_sight(now);
    _sheen.show_slots(rare);
    _sheen.draw(*_sheen_item, now);
    lay_icons();
}

// The bag's item cells and the spells' icons, each with the cooldown that blocks it.
void TabPanelView::watch_cooldowns() {
    _marks.set_interface_scale(_scale);
    int watched = 0;
    const std::string tab = _shut || !_placed ? std::string() : open_tab();
    GameState* state = _state;
    if (tab == BAG && state) {
        if (const ItemContainer* container = shown_container()) {
            const Json& grid = _layout["inventory"];
            const int shown = std::min(int(container->items.size()), TabKit::cells(grid));
            for (int i = 0; i < shown; ++i) {
                const ItemPtr& item = container->items[size_t(i)];
                const ItemType* type = item ? item->type : nullptr;
                CooldownMarks::Wait wait;
                // The function holds the state and the item type but not the item, so it does not
                // depend on that item staying in its cell. An empty cell is watched too, with no
                // wait, which keeps mark i on cell i.
                if (type) wait = [state, type](int64_t now) { return state->cooldowns.of_item(type, now); };
                _marks.watch(watched++, window_rect(TabKit::cell_rect(grid, i)), std::move(wait));
            }
        }
    } else if (tab == SPELLS && state) {
        for (const SpellsPanel::Laid& laid : _spells_panel.laid()) {
            // With no spell, or a negative group, the wait stays empty, but the mark still takes
            // its number so that the ones after it keep theirs.
            const int group = laid.spell ? Cooldowns::group_named(laid.spell->exhaust) : -1;
            CooldownMarks::Wait wait;
            if (group >= 0)
                wait = [state, group](int64_t now) { return state->cooldowns.of_group(Cooldowns::Group(group), now); };
            _marks.watch(watched++, laid.rect, std::move(wait));
        }
    }
    _marks.keep(watched);
}

void TabPanelView::lay_icons() {
    _icons_item->clear();
    // Done before the early return so that closing the panel also updates the marks.
    watch_cooldowns();
    if (_shut || !_placed) return;
    // Textures are cached by the address of their image, so each picture is uploaded once and
    // reused by later paints. An image changed in place at the same address would go on showing
    // its old texture. Missing and empty pictures give null, and the callers then draw nothing.
    auto texture_of = [&](const Image* picture) -> engine::Texture* {
        if (!picture || picture->empty()) return nullptr;
        auto& slot = _icon_textures[picture];
        if (!slot) slot = engine::Texture::from_image(*picture);
        return slot.get();
    };
    const std::string tab = open_tab();
    if (tab == EQUIPMENT && _content.equipment) {
        const Json& buttons = _layout["equipment"]["buttons"];
        const Json& icons = buttons["icons"];
        // Stops at the shorter of the two lists, so a button without an icon name, or a name
        // without a button, is passed over.
        for (size_t i = 0; i < buttons["centres"].size() && i < icons.size(); ++i) {
            auto it = _content.equipment->icons.find(icons.at(i).as_string());
            if (it == _content.equipment->icons.end()) continue;
            const Vec2 c = PanelPictures::placed_centre(TabKit::point(buttons["centres"].at(i)),
                                                        buttons["size"].as_real(), _painter->detail);
            if (engine::Texture* t = texture_of(&it->second))
                _icons_item->whole_texture(*t, HudIcons::centred(EquipmentArt::ICON_PIXELS, 24, c, _scale));
        }
    } else if (tab == COMBAT) {
        const Json& switches = _layout["combat"]["switches"];
        const double icon = switches["icon"].as_real(), icon_x = switches["icon_x"].as_real();
        // The order is fixed: rectangle 0 takes the follow icon and rectangle 1 the skull. click()
        // treats the same two as chase and secure.
        for (size_t i = 0; i < 2 && i < switches["rects"].size(); ++i) {
            const RectF r = TabKit::rect(switches["rects"].at(i));
            // The icon's left edge lies icon_x inside the switch: with r.x 10, icon_x 4 and an
            // icon of 16, the centre is at 10 + 4 + 8 = 22.
            const Vec2 c = {float(r.x + icon_x + icon / 2), r.y + r.h / 2};
            if (i == 0 && _content.follow_icon) {
                if (engine::Texture* t = texture_of(_content.follow_icon))
                    _icons_item->whole_texture(*t, HudIcons::centred(_content.follow_icon->width(), icon, c, _scale));
            } else if (i == 1 && _content.combat && _content.combat->skull) {
                const Image& skull = *_content.combat->skull;
                if (engine::Texture* t = texture_of(&skull))
                    _icons_item->whole_texture(
                        *t, HudIcons::pixel_art({float(skull.width()), float(skull.height())},
                                                CombatArt::SKULL_PIXEL, c, _scale));
            }
        }
    } else if (tab == SKILLS && _content.skills) {
        const int count = int(_content.skills->rows.size());
        for (int i = 0; i < count; ++i) {
            const Image& icon = _content.skills->rows[size_t(i)].icon;
            if (engine::Texture* t = texture_of(&icon))
                _icons_item->whole_texture(*t, HudIcons::centred(icon.width(), _layout["skills"]["icon"].as_real(),
                                                                 SkillsArt::row_icon_centre(_layout["skills"], i, count),
                                                                 _scale));
        }
    } else if (tab == SPELLS) {
        for (const SpellsPanel::Laid& laid : _spells_panel.laid()) {
            const Image& icon = laid.reached ? laid.spell->icon() : laid.spell->icon_off();
            if (engine::Texture* t = texture_of(&icon))
                _icons_item->whole_texture(*t, laid.rect, {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
        }
    }
}

// The clock is stored first because paint() and the equip click read _now. The tasks panel and the
// cooldown marks are updated even while the panel is shut; the checks below need an open tab.
void TabPanelView::update(int64_t now_msec) {
    _now = now_msec;
    _tasks_panel.tick(now_msec);
    if (_marks_item) _marks.update(*_marks_item, now_msec);
    if (!_placed || _shut) return;
    // An empty map means that the last paint showed nothing animated, so the items need not be
    // searched again until another paint fills it.
    if (!_phases.empty() && phases_in_sight(now_msec) != _phases) paint();
    if (_sheen.moving() > 0) {
        _sheen_item->clear();
        _sheen.draw(*_sheen_item, now_msec);
    }
}

// ---------------------------------------------------------------------------------------------
// input

std::vector<RectF> TabPanelView::areas(Area area) const {
    std::vector<RectF> out;
    const std::string tab = open_tab();
    switch (area) {
        case Area::TAB:
            for (const Json& b : _layout["tabs_top"]["buttons"].elements()) out.push_back(window_rect(TabKit::rect(b)));
            break;
        case Area::BAG_BUTTON:
            if (tab == BAG)
                for (const Json& b : _layout["bags"]["buttons"].elements()) out.push_back(window_rect(TabKit::rect(b)));
            break;
        case Area::CELL:
            if (tab == BAG)
                for (int i = 0; i < TabKit::cells(_layout["inventory"]); ++i)
                    out.push_back(window_rect(TabKit::cell_rect(_layout["inventory"], i)));
            break;
        case Area::SLOT:
            if (tab == EQUIPMENT)
                for (const SlotName& s : SLOTS) {
                    // A slot that is not laid out still adds an empty rectangle. The list then has
                    // one entry for each of SLOTS, and an index found here can be used directly on
                    // SLOTS, as click_slot() and slot_at() do.
                    const Json* slot = slot_entry(s).first;
                    out.push_back(slot && slot->is_object()
                                      ? window_rect(square_around(EquipmentPainter::centre(*slot),
                                                                  (*slot)["size"].as_real()))
                                      : RectF{});
                }
            break;
        case Area::COMBAT:
            if (tab == COMBAT) {
                // Stances come first and switches after them in a single list. With three stances,
                // indices 0 to 2 are stances, 3 is chase and 4 is secure, which is the numbering
                // click() expects.
                const Json& stances = _layout["combat"]["stances"];
                for (const Json& c : stances["centres"].elements())
                    out.push_back(window_rect(square_around(TabKit::point(c), stances["size"].as_real())));
                for (const Json& r : _layout["combat"]["switches"]["rects"].elements())
                    out.push_back(window_rect(TabKit::rect(r)));
            }
            break;
        case Area::SPELL_GROUP:
            if (tab == SPELLS)
                for (const Json& b : _layout["spells"]["buttons"]["buttons"].elements())
                    out.push_back(window_rect(TabKit::rect(b)));
            break;
        default: break;
    }
    return out;
}

std::optional<std::pair<TabPanelView::Area, int>> TabPanelView::area_at(Vec2 p) const {
    // The later layers lie above: slots, cells, bag buttons, spell groups, combat, tabs.
    for (Area a : {Area::SLOT, Area::CELL, Area::BAG_BUTTON, Area::SPELL_GROUP, Area::COMBAT, Area::TAB}) {
        // The first kind in this order that holds the point wins. The rectangles are worked out
        // anew on each call, so they follow the open tab and the current scale.
        const std::vector<RectF> list = areas(a);
        for (size_t i = 0; i < list.size(); ++i)
            if (inside(list[i], p)) return std::make_pair(a, int(i));
    }
    return std::nullopt;
}

// Covers more than the clickable areas: any point on an open panel counts, including the gaps
// between cells. When shut, only the tab buttons do.
bool TabPanelView::holds(Vec2 p) const {
    if (!_placed) return false;
    if (area_at(p)) return true;
    return !_shut && inside(window_rect(TabKit::rect(_layout["tab_panel"]["rect"])), p);
}

// The result tells whether the event was used here. A running drag is served first, then the
// spells and tasks panels, and last the panel's own areas.
bool TabPanelView::handle(const InputEvent& event, int finger) {
    if (!_placed) return false;
    const Vec2 p = {event.x, event.y};
    // Only the finger that began the drag can move or drop it. Its release is taken here, before
    // the click code, so letting go over a button drops the item and does not click.
    if (dragging() && finger == _drag_finger) {
        if (event.type == InputType::MOUSE_MOTION) {
            drag_over(p);
            return false;
        }
        if (event.type == InputType::MOUSE_UP && event.button == MouseButton::LEFT) {
            end_drag(p);
            return true;
        }
    }
    if (open_tab() == SPELLS && _spells_panel.handle(event, finger)) return true;
    if (finger == MOUSE && _tasks_panel.handle(event)) return true;
    const auto hit = area_at(p);
    switch (event.type) {
        case InputType::MOUSE_DOWN: {
            // Buttons other than left and right start no press, but over a clickable area they
            // still count as used.
            if (event.button != MouseButton::LEFT && event.button != MouseButton::RIGHT) return bool(hit);
            if (!hit) return false;
            // Only remembered for now: the press turns into a click on release, or into a drag if
            // the pointer moves far enough first.
            _press = {hit->first, hit->second, event.button, p, finger};
            return true;
        }
        case InputType::MOUSE_MOTION: {
            const bool item_area = _press.area == Area::CELL || _press.area == Area::SLOT;
            // The distance is measured in a straight line from the press point, so 3 px across and
            // 4 px down make 5. A shorter movement still ends as a click.
            if (!dragging() && item_area && _press.button == MouseButton::LEFT && _press.finger == finger &&
                std::hypot(p.x - _press.point.x, p.y - _press.point.y) >= DRAG_START_PX) {
                if (_press.area == Area::CELL && _containers) {
                    const ItemPtr item = _state->container_item(_containers->backpack_window, _press.index);
                    if (item) {
                        _drag_cell = _press.index;
                        _drag_finger = finger;
                        // Clearing the press keeps the release that ends this drag from also
                        // counting as a click. Over an empty cell no drag starts and the press
                        // stays.
                        _press = {};
                        show_drag_icon(*item, p);
                    }
                } else if (_press.area == Area::SLOT && _move) {
                    const LocalPlayer::Slot slot = SLOTS[_press.index].slot;
                    auto it = _state->player.inventory.find(slot);
                    if (it != _state->player.inventory.end() && it->second) {
                        _drag_slot = int(slot);
                        _drag_finger = finger;
                        _press = {};
                        show_drag_icon(*it->second, p);
                    }
                }
            }
            return false;
        }
        case InputType::MOUSE_UP: {
            // Copied before it is cleared, as the checks below still need it. A release of another
            // button leaves the press waiting for its own.
            const Press press = _press;
            if (press.button == event.button) _press = {};
            // A click needs the same button, area and index at press and release, so sliding onto
            // a neighbouring cell before letting go cancels it.
            if (press.area == Area::NONE || press.button != event.button || !hit || hit->first != press.area ||
                hit->second != press.index)
                return bool(hit);
            click(press.area, press.index, event.button, event.modifiers, p);
            return true;
        }
        default:
            return false;
    }
}

void TabPanelView::click(Area area, int index, MouseButton button, const engine::Modifiers& m, Vec2 point) {
    const bool left = button == MouseButton::LEFT;
    switch (area) {
        case Area::TAB:
            if (!left) return;
            // On a closable panel a click on the open tab's own button shuts it; other tab clicks
            // open the tab.
            if (_layout["tabs_top"]["closable"].as_bool() && index == _active && !_shut) close();
            else select(index);
            return;
        case Area::BAG_BUTTON:
            if (left && index == 0 && _containers) _containers->up(_containers->backpack_window);
            return;
        case Area::COMBAT:
            if (!left || !_fight_modes) return;
            if (index < 3) {
                _fight_modes->set_stance(FightModes::Stance(index));
            } else if (index == 3) {
                _fight_modes->set_chase(!_state->fight_modes.chase);
            } else {
                // The new value is worked out once, before set_secure(), so the test below does
                // not depend on when the state changes. Turning secure on also cancels the attack;
                // turning it off leaves the attack alone.
                const bool secure = !_state->fight_modes.secure;
                _fight_modes->set_secure(secure);
                if (secure && _attack) _attack->cancel_attack();
            }
            return;
        case Area::SPELL_GROUP:
            if (left) _spells_panel.show_group(index);
            return;
        case Area::CELL: click_cell(index, button, m, point); return;
        case Area::SLOT: click_slot(index, button, m); return;
        default: return;
    }
}

// A right click, plain or with shift, uses the item, shift with left looks at it, and ctrl with
// either button asks for the item menu. What remains is the plain left click, whose meaning
// depends on what else is open.
void TabPanelView::click_cell(int cell, MouseButton button, const engine::Modifiers& m, Vec2 point) {
    if (!_containers) return;
    const int window = _containers->backpack_window;
    const Mods mods = mods_of(m);
    const bool left = button == MouseButton::LEFT;
    if (mods == Mods::OTHER) return;
    if (!left && (mods == Mods::NONE || mods == Mods::SHIFT)) {
        // If start() does not take the item, or there is no _use_with, the item is simply used
        // where it lies.
        if (!_use_with || !_use_with->start(window, cell)) _containers->use_in(window, cell);
        return;
    }
    if (left && mods == Mods::SHIFT) {
        if (_look) _look->look_in(window, cell);
        return;
    }
    if (mods == Mods::CTRL) {
        item_menu_requested.emit(window, cell, point);
        return;
    }
    if (!left || mods != Mods::NONE) return;
    // The order decides which one gets the click: a running trade comes before an open bank, and
    // both come before opening or equipping the item.
    if (_state->trade && _trade) {
        _trade->offer_container_item(window, cell);
        return;
    }
    if (_bank && _bank->is_open()) {
        _bank->deposit(cell);
        return;
    }
    // On a closable layout a plain left click first tries what a right click does; only if start()
    // declines does it go on to open or equip.
    if (_layout["tabs_top"]["closable"].as_bool() && _use_with && _use_with->start(window, cell)) return;
    const ItemPtr item = _state->container_item(window, cell);
    // A container opens, and anything else is passed to equip(). An empty cell takes that second
    // way too.
    if (item && item->type->has(ItemType::CONTAINER)) _containers->open_in(window, cell);
    else if (_move) _move->equip(window, cell, _now);
}

// Shift looks at the worn item with either button, and a plain left click offers it in a running
// trade or takes it off. Other combinations do nothing.
void TabPanelView::click_slot(int index, MouseButton button, const engine::Modifiers& m) {
    if (!_move) return;
    const LocalPlayer::Slot slot = SLOTS[index].slot;
    const Mods mods = mods_of(m);
    if (mods == Mods::SHIFT) {
        if (_look) _look->look_worn(slot);
        return;
    }
    if (button != MouseButton::LEFT || mods != Mods::NONE) return;
    if (_state->trade && _trade) _trade->offer_inventory_item(slot);
    else _move->unequip(slot);
}

// ---------------------------------------------------------------------------------------------
// drag and drop

int TabPanelView::cell_at(Vec2 point) const {
    const std::vector<RectF> cells = areas(Area::CELL);
    for (size_t i = 0; i < cells.size(); ++i)
        if (inside(cells[i], point)) return int(i);
    return NO_CELL;
}

// Returns the slot's own value, not its position in the list, so the result can be cast straight
// back to LocalPlayer::Slot.
int TabPanelView::slot_at(Vec2 point) const {
    const std::vector<RectF> slots = areas(Area::SLOT);
    for (size_t i = 0; i < slots.size(); ++i)
        if (inside(slots[i], point)) return int(SLOTS[i].slot);
    return NO_SLOT;
}

void TabPanelView::show_drag_icon(const Item& item, Vec2 point) {
    // The picture is taken once, at time 0, so an animated item keeps one phase while it is
    // dragged. Without a picture the drag still runs, only with no icon to see.
    const Image* picture = _content.pictures ? _content.pictures->picture_of(item.type->id, item.count, 0) : nullptr;
    _drag_texture = picture ? engine::Texture::from_image(*picture) : nullptr;
    const float side = float(_layout["inventory"]["item"].as_real() * _scale);
    _drag_size = {side, side};
    _drag_shown = picture != nullptr;
    drag_over(point);
}

// Centres the icon on the pointer: a size of 32 at (100, 80) puts its corner at (84, 64). Spell
// icons are filtered linearly, item pictures by nearest pixel.
void TabPanelView::drag_over(Vec2 point) {
    _drag_item->clear();
    _drag_item->set_visible(_drag_shown && _drag_texture);
    if (_drag_shown && _drag_texture)
        _drag_item->whole_texture(*_drag_texture, {point.x - _drag_size.x / 2, point.y - _drag_size.y / 2,
                                                   _drag_size.x, _drag_size.y},
                                  {255, 255, 255, 255},
                                  _drag_spell ? engine::TextureFilter::LINEAR : engine::TextureFilter::NEAREST);
    // Spells do not switch tabs. An item held over one of DROP_TABS opens that tab, which is how
    // something from the bag can reach an equipment slot, or a worn item a bag cell.
    if (_drag_spell) return;
    const std::vector<std::string> names = tab_names();
    const std::vector<RectF> tabs = areas(Area::TAB);
    for (size_t i = 0; i < tabs.size() && i < names.size(); ++i)
        if (inside(tabs[i], point) &&
            std::find(std::begin(DROP_TABS), std::end(DROP_TABS), names[i]) != std::end(DROP_TABS))
            select(int(i));
}

void TabPanelView::hide_drag_icon() {
    _drag_shown = false;
    _drag_item->clear();
    _drag_item->set_visible(false);
}

// Ends the drag without moving anything or emitting a signal, and forgets a waiting press too, so
// the next release does not click.
void TabPanelView::cancel_drag() {
    _drag_cell = NO_CELL;
    _drag_slot = NO_SLOT;
    _drag_spell = nullptr;
    _press = {};
    hide_drag_icon();
}

void TabPanelView::end_drag(Vec2 point) {
    if (_drag_spell) {
        // The name is copied and the drag fields cleared before the signal goes out, so a listener
        // that asks finds no drag running.
        const std::string name = _drag_spell->name;
        _drag_spell = nullptr;
        hide_drag_icon();
        spell_dragged_out.emit(name, point);
        return;
    }
    // The source is copied and the fields reset first, so the drag is already over when the calls
    // and signals below run.
    const int from_cell = _drag_cell;
    const int from_slot = _drag_slot;
    _drag_cell = NO_CELL;
    _drag_slot = NO_SLOT;
    hide_drag_icon();
    const int window = _containers ? _containers->backpack_window : ContainerAction::NO_WINDOW;
    // At most one of these is found, since cells exist only while the bag tab is open and slots
    // only while the equipment tab is.
    const int cell = cell_at(point);
    const int slot = slot_at(point);
    if (from_cell != NO_CELL) {
        if (cell != NO_CELL) {
            if (_move) _move->move_to_cell(window, from_cell, window, cell);
        } else if (slot != NO_SLOT) {
            if (_move) _move->equip_to(window, from_cell, LocalPlayer::Slot(slot));
        } else {
            // Reached wherever the drop misses both cells and slots, even if the point is still on
            // the panel itself.
            item_dragged_out.emit(window, from_cell, point);
        }
    } else if (from_slot != NO_SLOT) {
        if (cell != NO_CELL) {
            // A worn item dropped on a cell is stored there. Dropped on a slot, its own or
            // another, it stays as it was, because the branch below asks for NO_SLOT.
            if (_move) _move->store_worn(LocalPlayer::Slot(from_slot), window, cell);
        } else if (slot == NO_SLOT) {
            worn_dragged_out.emit(LocalPlayer::Slot(from_slot), point);
        }
    }
}
