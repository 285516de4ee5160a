/*
 * Opens the HUD's context menus and hotkey pickers, carries drops to the action that takes them,
 * and keeps the action text in step with what is pointed at. It holds the state, widgets and
 * actions by pointer and owns none of them; most calls do nothing while a pointer or hook they
 * need is unset. Menu options and picker choices run later, so they capture copies of what they
 * need and then call an action. Drops work the other way: hooks say what lies under the point,
 * tested in a fixed order. The creature and exit menus and the logout key wait for use_combat, and
 * logging out or a confirmed look only emits a signal.
 */
#include "presentation/ui/frame/frame_menus.h"

#include <algorithm>
#include <set>

#include "actions/attack_action.h"
#include "actions/bank_action.h"
#include "actions/container_action.h"
#include "actions/move_action.h"
#include "actions/npc_trade_actions.h"
#include "actions/small_actions.h"
#include "actions/spell_actions.h"
#include "actions/use_actions.h"
#include "content/item_type.h"
#include "engine/log.h"
#include "engine/text.h"
#include "model/game_state.h"
#include "presentation/ui/frame/creature_menu.h"
#include "presentation/ui/frame/hotkey_keys.h"
#include "presentation/ui/frame/hotkey_window.h"
#include "presentation/ui/frame/options_window.h"

using engine::Vec2;

// Keeps the addresses of `state` and `texts`, so both must outlive their use here. Clearing the
// sections first means a second call does not leave doubled entries.
void FrameMenus::setup(GameState& state, const HudTexts& texts, Parts parts, Hooks hooks) {
    _state = &state;
    _texts = &texts;
    _parts = parts;
    _hooks = std::move(hooks);
    _sections.clear();
    // The sections `section` can find; a name used there but absent from this list yields the
    // empty section.
    for (std::string_view name :
         {"hotkeys", "exit_menu", "item_menu", "creature_menu", "action_text"})
        _sections.emplace_back(std::string(name), texts.section(name));
    // The ids the signal carries are ignored, because refresh_text reads the attacked creature
    // from the state itself.
    _attacking =
        state.targets.attacking_changed.connect([this](uint32_t, uint32_t) { refresh_text(); });
}

// Never fails: an unlisted name, or any call before setup, gets one shared empty section, so
// callers need no check.
const HudTextSection& FrameMenus::section(std::string_view name) {
    for (const auto& [n, s] : _sections)
        if (n == name) return s;
    static const HudTextSection none;
    return none;
}

// Sets `_combat` only after all four pointers, because creature_entries takes that flag as proof
// that it may dereference them. The text is refreshed last, since a creature already pointed at
// can have options from now on.
void FrameMenus::use_combat(AttackAction& attack, RideAction& ride, GroupAction& group,
                            TradeAction& trade) {
    _actions.attack = &attack;
    _actions.ride = &ride;
    _actions.group = &group;
    _actions.trade = &trade;
    _combat = true;
    refresh_text();
}

void FrameMenus::place(bool phone, double frame_scale, double menu_zoom, Vec2 screen) {
    _phone = phone;
    _scale = frame_scale > 0 ? frame_scale : 1.0;
    _zoom = menu_zoom > 0 ? menu_zoom : 1.0;
    _screen = screen;
    if (_parts.menu) _parts.menu->close();  // every new layout closes the menu
}

// --- context menus

MenuView::Entries FrameMenus::creature_entries(uint32_t creature_id) {
    // An empty list stands for every reason to offer nothing: combat not wired, no state, or a
    // creature the state no longer knows. The creature menu, the thing menu and the options behind
    // the action text all come from this list, so they agree.
    if (!_combat || !_state) return {};
    const CreaturePtr c = _state->get_creature(creature_id);
    if (!c) return {};
    return CreatureMenu::entries(*_state, *c, *_actions.attack, *_actions.ride, *_actions.group,
                                 *_actions.trade, section("creature_menu"), _hooks.clipboard);
}

void FrameMenus::open_creature_menu(uint32_t creature_id, Vec2 point) {
    MenuView::Entries entries = creature_entries(creature_id);
    // A menu without entries is never opened, so a click on a creature that has just gone does
    // nothing.
    if (entries.empty() || !_parts.menu) return;
    _parts.menu->open(std::move(entries), point, _screen, menu_scale());
}

void FrameMenus::open_thing_menu(const Position& position, uint32_t creature_id, Vec2 point,
                                 UseAction& use) {
    if (!_actions.look || !_actions.attack || !_parts.menu) return;
    // Id 0 means no creature stands there. An empty creature list does not stop this menu, unlike
    // open_creature_menu, because the entries for the position remain.
    const MenuView::Entries creature =
        creature_id ? creature_entries(creature_id) : MenuView::Entries{};
    _parts.menu->open(
        ThingMenu::entries(position, *_actions.look, use, creature, section("item_menu")), point,
        _screen, menu_scale());
}

// Gets a key combination for `put`. A phone asks for none, so `put` runs before this returns;
// elsewhere the hotkey window receives it. False means there is no window and `put` will not be
// called.
bool FrameMenus::set_to(std::function<void(const std::string&)> put) {
    if (_phone) {
        put("");
        return true;
    }
    if (!_parts.hotkey_window) return false;
    _parts.hotkey_window->open(std::move(put));
    return true;
}

void FrameMenus::open_item_menu(int container_id, int slot, Vec2 point) {
    if (!_actions.look || !_actions.containers || !_actions.use_with || !_parts.menu || !_state)
        return;
    const ItemPtr item = _state->container_item(container_id, slot);
    if (!item) return;  // a closed container or an empty cell
    MenuView::Entries entries =
        ItemMenu::entries(*item->type, container_id, slot, *_actions.look, *_actions.containers,
                          *_actions.use_with, section("item_menu"));
    // The hotkey option is an extra: without a hotkey action the menu still opens with the item's
    // own entries.
    if (HotkeyAction* hotkeys = _actions.hotkeys) {
        // Type and fluid are read now because the option runs later, when the cell may hold
        // something else or nothing. The hotkey then gets the item that was clicked.
        const ItemType* type = item->type;
        const int fluid = item->fluid();
        // An entry without an option parts the hotkey option from the item's entries.
        entries.emplace_back(std::nullopt);
        entries.emplace_back(MenuView::Option(section("hotkeys").text("set_to"), [=, this] {
            set_to([hotkeys, type, fluid](const std::string& combo) {
                hotkeys->set_item(*type, fluid, combo);
            });
        }));
    }
    _parts.menu->open(std::move(entries), point, _screen, menu_scale());
}

void FrameMenus::open_spell_menu(const std::string& spell_name, Vec2 point) {
    HotkeyAction* hotkeys = _actions.hotkeys;
    if (!hotkeys || !_parts.menu) return;
    MenuView::Entries entries;
    // The capture copies the spell name, since the caller's string may be gone when the option is
    // chosen.
    entries.emplace_back(MenuView::Option(section("hotkeys").text("set_to"), [=, this] {
        set_to([hotkeys, spell_name](const std::string& combo) {
            hotkeys->set_spell(spell_name, combo);
        });
    }));
    _parts.menu->open(std::move(entries), point, _screen, menu_scale());
}

void FrameMenus::open_hotkey_menu(int cell, Vec2 point) {
    HotkeyAction* hotkeys = _actions.hotkeys;
    if (!hotkeys || !_parts.menu) return;
    // What is offered depends on the cell: picking on a phone, clearing when it holds a spell or
    // item, choosing when its spell has choices. An empty cell on a desktop gives no entries, so
    // no menu opens there.
    const HudTextSection& texts = section("hotkeys");
    MenuView::Entries entries;
    // Only the phone fills a cell from this menu; there set_to asks for no key and ask_for_key
    // does nothing.
    if (_phone) {
        entries.emplace_back(
            MenuView::Option(texts.text("pick_spell"), [this, cell] { open_spell_picker(cell); }));
        entries.emplace_back(
            MenuView::Option(texts.text("pick_item"), [this, cell] { open_item_picker(cell); }));
    }
    if (!hotkeys->spell_in(cell).empty() || hotkeys->item_in(cell))
        entries.emplace_back(
            MenuView::Option(texts.text("clear"), [hotkeys, cell] { hotkeys->clear(cell); }));
    // The choices are read once, when the menu opens, and copied into the option. The picker shows
    // that list even if the cell changes before the click.
    const std::vector<SpellChoice> choices = hotkeys->choices_in(cell);
    if (!choices.empty()) {
        entries.emplace_back(std::nullopt);
        entries.emplace_back(MenuView::Option(texts.text("choose"), [=, this] {
            open_choice_picker(choices, [hotkeys, cell](const std::string& choice) {
                hotkeys->set_choice(cell, choice);
            });
        }));
    }
    if (entries.empty()) return;
    _parts.menu->open(std::move(entries), point, _screen, menu_scale());
}

void FrameMenus::open_exit_menu(Vec2 point) {
    if (!_combat || !_parts.menu) return;
    const HudTextSection& texts = section("exit_menu");
    MenuView::Entries entries;
    entries.emplace_back(MenuView::Option(texts.text("options"), [this] { open_options(); }));
    // Only emits the signal, the same one the logout keys emit in `key`, so both ways out reach
    // the same listeners.
    entries.emplace_back(
        MenuView::Option(texts.text("logout"), [this] { logout_requested.emit(); }));
    _parts.menu->open(std::move(entries), point, _screen, _scale);  // no menu zoom
}

void FrameMenus::open_options() {
    // Does nothing until both the options window and the settings are there.
    if (_parts.options && _settings) _parts.options->open(*_settings);
}

// --- pickers

void FrameMenus::open_spell_picker(int cell) {
    HotkeyAction* hotkeys = _actions.hotkeys;
    if (!hotkeys || !_parts.picker) return;
    std::vector<HotkeyPicker::Choice> choices;
    // Without this hook the picker still opens, with no choices in it.
    if (_hooks.spells_of_vocation)
        for (const std::string& name : _hooks.spells_of_vocation()) {
            HotkeyPicker::Choice c;
            // A spell without an icon stays in the list, whereas open_item_picker drops an item
            // that has no picture.
            c.icon = _hooks.spell_icon ? _hooks.spell_icon(name) : nullptr;
            c.filter = engine::TextureFilter::LINEAR;
            c.pick = [hotkeys, cell, name] { hotkeys->put_spell(cell, name); };
            choices.push_back(std::move(c));
        }
    _parts.picker->open(section("hotkeys").text("pick_spell"), std::move(choices), _screen, _scale);
}

// Lists each pair of item type and fluid once, in the order first met in the state's containers.
// Two cells of type 5 with fluid 0 and one of type 5 with fluid 3 give two entries, (5, 0) and (5,
// 3). Worn items are not looked at.
std::vector<std::pair<const ItemType*, int>> FrameMenus::carried_items() const {
    std::vector<std::pair<const ItemType*, int>> out;
    if (!_state) return out;
    std::set<std::pair<int, int>> seen;
    for (const auto& [id, container] : _state->containers) {
        if (!container) continue;
        for (const ItemPtr& item : container->items) {
            if (!item) continue;
            const int fluid = item->fluid();
            // `second` is true only when the pair was not in the set yet, so one call both tests
            // and records it.
            if (seen.insert({item->type->id, fluid}).second) out.emplace_back(item->type, fluid);
        }
    }
    return out;
}

void FrameMenus::open_item_picker(int cell) {
    HotkeyAction* hotkeys = _actions.hotkeys;
    if (!hotkeys || !_parts.picker) return;
    std::vector<HotkeyPicker::Choice> choices;
    for (const auto& [type, fluid] : carried_items()) {
        Picture picture = _hooks.item_picture
                              ? _hooks.item_picture(*type, HotkeyAction::shown_count(*type, fluid))
                              : nullptr;
        if (!picture) continue;  // an item without a picture is left out
        HotkeyPicker::Choice c;
        c.icon = std::move(picture);
        // NEAREST keeps the hard pixel edges of item pictures when they are scaled; the spell
        // icons are smoothed with LINEAR.
        c.filter = engine::TextureFilter::NEAREST;
        // `type` and `fluid` are names bound into the temporary list, which is gone after the
        // loop, so the choice takes copies of both.
        c.pick = [hotkeys, cell, type = type, fluid = fluid] {
            hotkeys->put_item(cell, *type, fluid);
        };
        choices.push_back(std::move(c));
    }
    _parts.picker->open(section("hotkeys").text("pick_item"), std::move(choices), _screen, _scale);
}

// Each choice is shown as a figure with its name, and the name is what `pick` receives. `pick` is
// copied into every choice because it must outlive this call.
void FrameMenus::open_choice_picker(const std::vector<SpellChoice>& choices,
                                    std::function<void(const std::string&)> pick) {
    if (!_parts.picker) return;
    std::vector<HotkeyPicker::Choice> out;
    for (const SpellChoice& choice : choices) {
        HotkeyPicker::Choice c;
        c.icon = _hooks.figure_of ? _hooks.figure_of(choice.look_type) : nullptr;
        c.filter = engine::TextureFilter::NEAREST;
        c.label = choice.name;
        c.pick = [pick, name = choice.name] {
            if (pick) pick(name);
        };
        out.push_back(std::move(c));
    }
    _parts.picker->open(section("hotkeys").text("choose"), std::move(out), _screen, _scale);
}

// --- drops and drags

void FrameMenus::ask_for_key(int cell) {
    HotkeyAction* hotkeys = _actions.hotkeys;
    // Callers fill the cell before asking, so without a window, or on a phone, the cell is still
    // filled and only the key is left unasked.
    if (_phone || !hotkeys || !_parts.hotkey_window) return;
    _parts.hotkey_window->open(
        [hotkeys, cell](const std::string& combo) { hotkeys->set_key(cell, combo); }, cell);
}

// Puts a dropped item into the hotkey cell under the point, then asks for its key. A negative cell
// means the point is on no cell, and an item that cannot be picked up is refused. The item itself
// is not moved.
void FrameMenus::hotkey_drop(const ItemType& type, int fluid, Vec2 point) {
    const int cell = _hooks.hotkey_cell_at ? _hooks.hotkey_cell_at(point) : NO_CELL;
    if (cell < 0 || !_actions.hotkeys || !type.has(ItemType::PICKUPABLE)) return;
    _actions.hotkeys->put_item(cell, type, fluid);
    ask_for_key(cell);
}

namespace {
// Asks a yes or no hook about a point. An unset hook counts as no; calling an empty std::function
// would throw.
template <typename F>
bool said(const F& hook, Vec2 point) {
    return hook && hook(point);
}
}  // namespace

// The first place to claim the point takes the drop: trade, bank, hotkey cell, then map tile. For
// trade and bank the action is tested inside the branch, so a drop over the trade area with no
// trade action does nothing instead of falling through and landing on the tile behind it.
void FrameMenus::item_dragged_out(int container_id, int slot, Vec2 point) {
    if (!_state) return;
    const ItemPtr item = _state->container_item(container_id, slot);
    if (!item) return;
    if (said(_hooks.trade_takes, point)) {
        if (_actions.trade) _actions.trade->offer_container_item(container_id, slot);
    } else if (said(_hooks.bank_takes, point)) {
        if (_actions.bank) _actions.bank->deposit(slot);
    } else if (_actions.hotkeys && _hooks.hotkey_cell_at && _hooks.hotkey_cell_at(point) >= 0) {
        hotkey_drop(*item->type, item->fluid(), point);
    } else if (const auto tile = _hooks.tile_at ? _hooks.tile_at(point) : std::nullopt) {
        if (_actions.move) _actions.move->drop(container_id, slot, *tile);
    }
}

void FrameMenus::worn_dragged_out(Slot slot, Vec2 point) {
    if (!_state) return;
    // `find` is used because indexing a map would add an entry for a slot that has none. A missing
    // slot and an empty one both end the drop here.
    const auto worn = _state->player.inventory.find(slot);
    if (worn == _state->player.inventory.end() || !worn->second) return;
    const Item& item = *worn->second;
    // Keeps the same order of places as item_dragged_out; a change to one order belongs in the
    // other too.
    if (said(_hooks.trade_takes, point)) {
        if (_actions.trade) _actions.trade->offer_inventory_item(slot);
    } else if (said(_hooks.bank_takes, point)) {
        if (_actions.bank) _actions.bank->deposit_worn(slot);
    } else if (_actions.hotkeys && _hooks.hotkey_cell_at && _hooks.hotkey_cell_at(point) >= 0) {
        hotkey_drop(*item.type, item.fluid(), point);
    } else if (const auto tile = _hooks.tile_at ? _hooks.tile_at(point) : std::nullopt) {
        if (_actions.move) _actions.move->drop_worn(slot, *tile);
    }
}

void FrameMenus::spell_dragged_out(const std::string& spell_name, Vec2 point) {
    // Hotkey cells are the only place that takes a spell, so a drop anywhere else does nothing.
    const int cell = _hooks.hotkey_cell_at ? _hooks.hotkey_cell_at(point) : NO_CELL;
    if (cell < 0 || !_actions.hotkeys) return;
    _actions.hotkeys->put_spell(cell, spell_name);
    ask_for_key(cell);
}

void FrameMenus::bank_drag_dropped(int cell, Vec2 point) {
    // Comes before every return, so the icon goes away even when the drop moves nothing.
    if (_hooks.hide_drag_icon) _hooks.hide_drag_icon();
    if (!_actions.move || !_actions.bank || !_actions.bank->container()) return;
    const int bank = _actions.bank->container()->id;
    // -1 stands for no bag cell, also when the hook is unset. The bag is tested before the
    // equipment slots, and a drop on neither leaves the item in the bank.
    const int bag = _hooks.bag_cell_at ? _hooks.bag_cell_at(point) : -1;
    if (bag >= 0 && _actions.containers) {
        _actions.move->move_to_cell(bank, cell, _actions.containers->backpack_window, bag);
    } else if (const auto slot = _hooks.slot_at ? _hooks.slot_at(point) : std::nullopt) {
        _actions.move->equip_to(bank, cell, *slot);
    }
}

void FrameMenus::start_map_drag(const Position& position, Vec2 point) {
    bool shown = false;
    if (_actions.move) {
        const ItemPtr item = _actions.move->map_item(position);
        if (item && !item->type->has(ItemType::NOT_MOVEABLE) && _hooks.show_drag_icon) {
            _hooks.show_drag_icon(*item, point);
            shown = true;
        }
    }
    // The drag is recorded even when no icon was shown, for instance over an item that cannot be
    // moved, so its release still reaches drop_map_drag. `shown` only tells later calls whether
    // there is an icon to move or hide.
    _map_drag = MapDrag{position, shown};
}

void FrameMenus::move_map_drag(Vec2 point, bool button_held) {
    if (!_map_drag) return;
    if (!button_held) {  // the release was lost (off the window): the drag ends, dropping nothing
        if (_map_drag->shown && _hooks.hide_drag_icon) _hooks.hide_drag_icon();
        _map_drag.reset();
        return;
    }
    if (_map_drag->shown && _hooks.drag_over) _hooks.drag_over(point);
}

void FrameMenus::drop_map_drag(const Position& position, Vec2 point) {
    if (!_map_drag) return;  // ended already
    if (_map_drag->shown && _hooks.hide_drag_icon) _hooks.hide_drag_icon();
    // The drag ends before any action runs, so a second release finds none and cannot move the
    // item twice.
    _map_drag.reset();
    MoveAction* move = _actions.move;
    if (!move) return;
    // Tries the bag, the equipment slots, the hotkey cells and last the map, each only if those
    // before it did not take the point.
    const int bag = _hooks.bag_cell_at ? _hooks.bag_cell_at(point) : -1;
    if (bag >= 0 && _actions.containers) {
        move->pick_up(position, _actions.containers->backpack_window, bag);
    } else if (const auto slot = _hooks.slot_at ? _hooks.slot_at(point) : std::nullopt) {
        move->equip_from_map(position, *slot);
    } else if (_actions.hotkeys && _hooks.hotkey_cell_at && _hooks.hotkey_cell_at(point) >= 0) {
        // The item is looked up again at the release, since the tile may have changed during the
        // drag; if nothing is there, the hotkey stays as it was.
        if (const ItemPtr item = move->map_item(position))
            hotkey_drop(*item->type, item->fluid(), point);
    } else if (const auto tile = _hooks.tile_at ? _hooks.tile_at(point) : std::nullopt) {
        move->move_on_map(position, *tile);
    }
}

// The release may never arrive once the focus is gone, so half-made presses and the map drag are
// dropped here and cannot finish later as a click or a move.
void FrameMenus::focus_lost() {
    if (_parts.menu) _parts.menu->cancel_press();
    if (_parts.picker) _parts.picker->cancel_press();
    cancel_map_drag();
}

// --- appearance

void FrameMenus::on_body_asked(const Outfit& outfit) {
    const std::optional<CharacterLook> look =
        _hooks.chosen_of ? _hooks.chosen_of(outfit) : std::nullopt;
    // A look type without choices cannot be answered through the window, so the request is logged
    // and dropped.
    if (!look) {
        engine::Log::error(engine::Text::format(
            "GameFrame: the server asked for the appearance of look type %d, no body with choices",
            outfit.look_type));
        return;
    }
    // A request that comes while the window is open is ignored, and `_asked_look` keeps the type
    // the window was opened for.
    if (_hooks.character_window_open && _hooks.character_window_open()) return;
    // Stored before the window opens, because look_confirmed needs it to turn the chosen look into
    // an outfit.
    _asked_look = outfit.look_type;
    if (_hooks.open_character_window) _hooks.open_character_window(*look);
}

void FrameMenus::look_confirmed(const CharacterLook& look) {
    body_made.emit(look.as_outfit(_asked_look));
}

// --- pointing and keys

int FrameMenus::pointed_options() { return options_for(_pointed); }

int FrameMenus::options_for(uint32_t creature_id) {
    // Id 0 means nothing is pointed at. A creature the state does not know goes on with an empty
    // list of entries.
    if (!creature_id) return 0;
    return CreatureMenu::options_of(creature_entries(creature_id));
}

// Both values are stored before the refresh, which reads them from the members.
void FrameMenus::point_at(ActionText::Click click, uint32_t creature_id) {
    _click = click;
    _pointed = creature_id;
    refresh_text();
}

void FrameMenus::refresh_text() {
    if (!_parts.action_text || !_state) return;
    // The pointed id can outlast its creature. Then the target stays empty and the options are
    // passed as 0, so the text offers nothing for a creature that is gone.
    std::optional<ActionText::Target> target;
    if (_pointed)
        if (const CreaturePtr c = _state->get_creature(_pointed))
            target = ActionText::Target{c->id, c->name};
    _parts.action_text->show_spans(ActionText::spans(_click, target, _state->targets.attacking,
                                                     target ? pointed_options() : 0,
                                                     section("action_text")));
}

// Takes only the logout keys, and true tells the caller that the key is used up. Repeats are
// refused, so holding the key down asks for one logout, and before use_combat every key is left to
// others.
bool FrameMenus::key(const engine::InputEvent& event) {
    if (!_combat || event.type != engine::InputType::KEY_DOWN || event.repeat) return false;
    const std::string combo = HotkeyKeys::combo_of(event);
    if (std::find(HotkeyKeys::LOGOUT_KEYS.begin(), HotkeyKeys::LOGOUT_KEYS.end(), combo) ==
        HotkeyKeys::LOGOUT_KEYS.end())
        return false;
    logout_requested.emit();
    return true;
}
