/*
 * Turns clicks on tiles, container slots and worn items into use, use-with, cast and look
 * messages, sent only while ActionRules::can_act holds. A plain use keeps nothing between calls
 * and looks up the tile's top item afresh. Use-with takes two steps: a start method records what
 * is aimed, then a click on a tile or creature sends the message and ends the aim through stop.
 * One aim is held at a time, either an item id or a spell name, and a new start overwrites it. A
 * look that was sent also leaves its subject in _state.look_asked.
 */
#include "actions/use_actions.h"

#include "actions/action_rules.h"

// ---------------------------------------------------------------------------------------------
// UseAction

UseAction::UseAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

// The public checks get their can_act test from here, so a null result can mean a character that
// cannot act as well as an unknown tile or no usable item. stack is written only on success.
ItemPtr UseAction::_top_use_item(const Position& position, int* stack) const {
    if (!ActionRules::can_act(_state)) return nullptr;
    const Tile* tile = _state.map.find_tile(position);
    if (!tile) return nullptr;
    const Thing top = tile->top_use_thing();
    if (!top.item) return nullptr;
    if (stack) *stack = tile->index_of(top);
    return top.item;
}

bool UseAction::can_use(const Position& position) const {
    const ItemPtr item = _top_use_item(position);
    // One matching flag is enough to refuse: an item that is both a container and a corpse fails
    // just as a plain container does.
    return item && (item->type->flags & NOT_YET) == 0;
}

bool UseAction::use_on(const Position& position) {
    return can_use(position) && _send_use(position);
}

bool UseAction::can_open(const Position& position) const {
    const ItemPtr item = _top_use_item(position);
    return item && item->type->has(ItemType::CONTAINER);
}

bool UseAction::open_on(const Position& position) {
    return can_open(position) && _send_use(position);
}

bool UseAction::can_open_bank(const Position& position) const {
    const ItemPtr item = _top_use_item(position);
    return item && item->type->has(ItemType::DEPOT);
}

// Looks the item up again because the message needs its stack index, which the can_ checks do not
// return. A negative window refuses the request before it is narrowed to int.
bool UseAction::_send_use(const Position& position) {
    int stack = 0;
    const ItemPtr item = _top_use_item(position, &stack);
    const int64_t window = ActionRules::free_window(_state);
    if (!item || window < 0) return false;
    _protocol.use_item(position, item->type->id, stack, int(window));
    return true;
}

// ---------------------------------------------------------------------------------------------
// UseWithAction

UseWithAction::UseWithAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

// A refused start leaves a running aim untouched. A successful one sets all six aim fields without
// calling stop, so listeners can get aiming_changed(true) twice in a row and must take the second
// as a replaced aim.
bool UseWithAction::start(int container_id, int slot) {
    const ItemPtr item = _state.container_item(container_id, slot);
    if (!item || !item->type->has(ItemType::MULTI_USE) || !ActionRules::can_act(_state))
        return false;
    _container_id = container_id;
    _slot = slot;
    _item_id = item->type->id;
    _fluid = 0;
    _spell.clear();
    _spell_at_player = false;
    // Emitted last, so listeners that ask aimed_item or aimed_spell see the complete new aim.
    aiming_changed.emit(true);
    return true;
}

bool UseWithAction::start_carried(const ItemType& item_type, int fluid) {
    if (!item_type.has(ItemType::MULTI_USE) || !ActionRules::can_act(_state)) return false;
    // NOTHING as the container marks a carried item: _kept_item_there and the sending code choose
    // their path by it.
    _container_id = NOTHING;
    _slot = NOTHING;
    _item_id = item_type.id;
    _fluid = fluid;
    _spell.clear();
    _spell_at_player = false;
    aiming_changed.emit(true);
    return true;
}

bool UseWithAction::start_spell(std::string_view spell_name, bool at_player) {
    if (!ActionRules::can_act(_state)) return false;
    _container_id = NOTHING;
    _slot = NOTHING;
    // An aim holds either an item id or a spell, so the id must be reset here; is_aiming is true
    // when one of the two is set.
    _item_id = NOTHING;
    _fluid = 0;
    _spell = std::string(spell_name);
    _spell_at_player = at_player;
    aiming_changed.emit(true);
    return true;
}

// The slot may have changed between start and the click, so its item is compared with the aimed
// id. If id 100 was aimed and the slot now holds 101 or nothing, the result is false and no
// message goes out. A carried item has no slot to compare.
bool UseWithAction::_kept_item_there() const {
    if (_item_id == NOTHING) return false;
    if (_container_id == NOTHING) return true;  // a carried item
    const ItemPtr item = _state.container_item(_container_id, _slot);
    return item && item->type->id == _item_id;
}

bool UseWithAction::use_on_tile(const Position& position) {
    const Tile* tile = _state.map.find_tile(position);
    if (!_spell.empty()) {
        // A spell aimed at a tile needs only the position, so it is cast even where the map has no
        // tile.
        if (!_spell_at_player) return _cast_at(position);
        const Thing target = tile ? tile->top_creature(_state.player.id) : Thing();
        if (!target.creature) {
            stop();
            return false;
        }
        return _cast_on(*target.creature);
    }
    const Thing target = tile ? tile->top_multi_use_thing(_state.player.id) : Thing();
    // use_on_creature does its own checks and ends the aim, so nothing may follow it here.
    if (target.creature) return use_on_creature(*target.creature);
    bool sent = false;
    // A missing tile gave an empty Thing, so a target item also proves that tile is not null for
    // index_of.
    if (target.item && _kept_item_there() && ActionRules::can_act(_state)) {
        const int stack = tile->index_of(target);
        if (_container_id == NOTHING) {
            _protocol.use_carried_item_with(_item_id, _fluid, position, target.item->type->id,
                                            stack);
        } else {
            _protocol.use_container_item_with(_container_id, _slot, _item_id, position,
                                              target.item->type->id, stack);
        }
        sent = true;
    }
    // Must come after the message, because stop clears the ids the message is built from. It also
    // runs when nothing was sent: a click on an unsuitable tile ends the aim.
    stop();
    return sent;
}

bool UseWithAction::use_on_creature(const Creature& creature) {
    if (!_spell.empty()) {
        // The aim's kind decides, not what was clicked: a tile spell clicked on a creature goes to
        // the position where it stands.
        return _spell_at_player ? _cast_on(creature) : _cast_at(creature.position);
    }
    bool sent = false;
    if (_kept_item_there() && ActionRules::can_act(_state)) {
        if (_container_id == NOTHING) {
            _protocol.use_carried_item_on_creature(_item_id, _fluid, creature.id);
        } else {
            _protocol.use_container_item_on_creature(_container_id, _slot, _item_id, creature.id);
        }
        sent = true;
    }
    const uint32_t id = creature.id;  // the creature may go with a listener of the stop
    stop();
    // Emitted after the aim has ended, so a listener may start a new one without it being stopped
    // here.
    if (sent) used_on_creature.emit(id);
    return sent;
}

bool UseWithAction::use_on_self(int container_id, int slot) {
    const CreaturePtr own = ActionRules::own_creature(_state);
    // The own creature is looked up first, so no aim begins without a target. On success listeners
    // see aiming_changed go true and then false within this call.
    if (!own || !start(container_id, slot)) return false;
    return use_on_creature(*own);
}

// Without an aim this returns silently, so a second stop emits no further aiming_changed(false).
void UseWithAction::stop() {
    if (!is_aiming()) return;
    _container_id = NOTHING;
    _slot = NOTHING;
    _item_id = NOTHING;
    _fluid = 0;
    _spell.clear();
    _spell_at_player = false;
    aiming_changed.emit(false);
}

// can_act is asked again because the state may have changed since the aim started. The cast must
// precede stop, which empties _spell; the aim ends even if nothing was sent.
bool UseWithAction::_cast_on(const Creature& creature) {
    const bool sent = ActionRules::can_act(_state);
    if (sent) _protocol.cast_spell(_spell, creature.name);
    stop();
    return sent;
}

bool UseWithAction::_cast_at(const Position& position) {
    const bool sent = ActionRules::can_act(_state);
    if (sent) _protocol.cast_spell_at(_spell, position);
    stop();
    return sent;
}

// ---------------------------------------------------------------------------------------------
// LookAction

LookAction::LookAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

bool LookAction::look_in(int container_id, int slot) {
    const ItemPtr item = _state.container_item(container_id, slot);
    if (!item || !ActionRules::can_act(_state)) return false;
    _protocol.look_container_item(container_id, slot, item->type->id);
    // Recorded only once the request is sent, so a refused look leaves the former subject in
    // place.
    _state.look_asked = LookSubject::of_item(item, LookSubject::Place::CONTAINER);
    return true;
}

bool LookAction::look_worn(LocalPlayer::Slot slot) {
    auto it = _state.player.inventory.find(slot);
    // A slot can be absent from the inventory or present with a null item; both count as nothing
    // worn.
    if (it == _state.player.inventory.end() || !it->second || !ActionRules::can_act(_state))
        return false;
    _protocol.look_inventory_item(slot, it->second->type->id);
    _state.look_asked = LookSubject::of_item(it->second, LookSubject::Place::WORN);
    return true;
}

bool LookAction::look_at(const Position& position) {
    const Tile* tile = _state.map.find_tile(position);
    if (!tile || !ActionRules::can_act(_state)) return false;
    const Thing top = tile->top_look_thing();
    if (!top) return false;
    const int stack = tile->index_of(top);
    // top is known to hold something here, so without a creature it must be an item, and the other
    // branch relies on that.
    if (top.creature) {
        _protocol.look_map_creature(position, stack);
        _state.look_asked = LookSubject::of_creature(top.creature);
    } else {
        _protocol.look_map_item(position, top.item->type->id, stack);
        _state.look_asked = LookSubject::of_item(top.item, LookSubject::Place::GROUND);
    }
    return true;
}
