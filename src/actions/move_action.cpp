/*
 * Turns a wish to move an item into one request, built from the item as the model shows it now:
 * its type id, its count and its cell, slot or stack index. A failed check sends nothing and gives
 * false. Only the hand swap spans calls: equip() sends the put-away and fills the _pending fields,
 * then repeated update() calls on the same clock watch the inventory and send the equip. A
 * non-null _pending_item marks a swap in progress.
 */
#include "actions/move_action.h"

#include "actions/action_rules.h"

namespace {

bool is_hand(LocalPlayer::Slot slot) {
    return slot == LocalPlayer::Slot::LEFT_HAND || slot == LocalPlayer::Slot::RIGHT_HAND;
}

// Callers check this before worn_slot(), since a cloth_slot below 1 or above SLOT_COUNT names no
// slot.
bool has_worn_slot(const ItemType& type) {
    return type.cloth_slot >= 1 && type.cloth_slot <= LocalPlayerBase::SLOT_COUNT;
}

}  // namespace

MoveAction::MoveAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

int MoveAction::count_of(const Item& item) {
    return item.type->has(ItemType::STACKABLE) ? item.count : 1;
}

ItemPtr MoveAction::map_item(const Position& position) const {
    const Tile* tile = _state.map.find_tile(position);
    // Null also when the character cannot act, so callers need no such check of their own, and a
    // non-null result proves that the tile exists.
    if (!tile || !ActionRules::can_act(_state)) return nullptr;
    return tile->top_move_thing().item;
}

bool MoveAction::equip(int container_id, int cell, int64_t now_msec) {
    const ItemPtr item = _state.container_item(container_id, cell);
    if (!item || !item->type->has(ItemType::CLOTH) || !ActionRules::can_act(_state)) return false;
    // A new equip replaces a swap still waiting, but one that failed the checks above leaves it
    // running.
    _pending_item = nullptr;
    const ItemType& type = *item->type;
    if (has_worn_slot(type) && is_hand(type.worn_slot())) {
        const Slot slot = type.worn_slot();
        const Slot other = slot == HANDS[0] ? HANDS[1] : HANDS[0];
        const ItemPtr held = _worn(other);
        // The hands clash when both items belong to the same hand or either is two-handed.
        if (held && (held->type->cloth_slot == type.cloth_slot || type.has(ItemType::TWO_HANDED) ||
                     held->type->has(ItemType::TWO_HANDED))) {
            _protocol.store_inventory_item(other, held->type->id, count_of(*held), container_id);
            // The item is kept rather than its cell, as cells can shift when the other item enters
            // this container.
            _pending_item = item;
            _pending_container = container_id;
            _pending_slot = slot;
            _pending_other = other;
            _pending_since = now_msec;
            _other_emptied_at = NO_TIME;
            return true;
        }
    }
    if (!has_worn_slot(type)) return false;  // a CLOTH type without a slot names none to send
    _protocol.equip_container_item(container_id, cell, type.id, count_of(*item), type.worn_slot());
    return true;
}

void MoveAction::update(int64_t now_msec) {
    if (!_pending_item) return;
    if (_other_emptied_at == NO_TIME) {
        if (!_worn(_pending_other)) {
            // The wait runs from the first update that sees the hand empty: seen at 1200, the
            // equip goes out at 1700 or later.
            _other_emptied_at = now_msec;
        } else if (now_msec - _pending_since >= PUT_AWAY_TIMEOUT_MSEC) {
            // Asked at 1000 and still held at 5000, the swap is dropped.
            _pending_item = nullptr;
        }
        return;
    }
    if (now_msec - _other_emptied_at < MOVE_INTERVAL_MSEC) return;
    const ItemPtr item = _pending_item;
    // Cleared before the checks, so the equip gets one try whatever they find.
    _pending_item = nullptr;
    auto it = _state.containers.find(_pending_container);
    if (it == _state.containers.end() || !it->second || !ActionRules::can_act(_state)) return;
    const std::vector<ItemPtr>& items = it->second->items;
    for (size_t cell = 0; cell < items.size(); cell++) {
        // Found by identity; an item that has left the container is not equipped.
        if (items[cell] != item) continue;
        _protocol.equip_container_item(_pending_container, int(cell), item->type->id,
                                       count_of(*item), _pending_slot);
        return;
    }
}

// Unlike equip(), this neither asks for CLOTH nor empties the other hand.
bool MoveAction::equip_to(int container_id, int cell, Slot slot) {
    const ItemPtr item = _state.container_item(container_id, cell);
    if (!item || !ActionRules::can_act(_state)) return false;
    _protocol.equip_container_item(container_id, cell, item->type->id, count_of(*item),
                                   _slot_for(*item->type, slot));
    return true;
}

bool MoveAction::equip_from_map(const Position& position, Slot slot) {
    const ItemPtr item = map_item(position);
    if (!item) return false;
    const int stack = _state.map.find_tile(position)->index_of(Thing(item));
    _protocol.equip_map_item(position, stack, item->type->id, count_of(*item),
                             _slot_for(*item->type, slot));
    return true;
}

bool MoveAction::unequip(Slot slot) {
    const ItemPtr item = _worn(slot);
    if (!item || !ActionRules::can_act(_state)) return false;
    // The backpack cannot go into itself, so it goes to the floor, as do other items when no
    // backpack is worn.
    if (slot != Slot::BACKPACK && _worn(Slot::BACKPACK)) {
        _protocol.store_inventory_item_in_slot(slot, item->type->id, count_of(*item),
                                               Slot::BACKPACK);
    } else {
        _protocol.drop_inventory_item(slot, item->type->id, count_of(*item),
                                      _state.player.server_position);
    }
    return true;
}

bool MoveAction::store_worn(Slot slot, int container_id, int cell) {
    const ItemPtr item = _worn(slot);
    if (!item || !_cell_valid(container_id, cell) || !ActionRules::can_act(_state)) return false;
    _protocol.move_inventory_item(slot, item->type->id, count_of(*item), container_id, cell);
    return true;
}

bool MoveAction::drop_worn(Slot slot, const Position& position) {
    const ItemPtr item = _worn(slot);
    if (!item || !_state.map.find_tile(position) || !ActionRules::can_act(_state)) return false;
    _protocol.drop_inventory_item(slot, item->type->id, count_of(*item), position);
    return true;
}

bool MoveAction::drop(int container_id, int cell, const Position& position) {
    const ItemPtr item = _state.container_item(container_id, cell);
    if (!item || !_state.map.find_tile(position) || !ActionRules::can_act(_state)) return false;
    _protocol.drop_container_item(container_id, cell, item->type->id, count_of(*item), position);
    return true;
}

bool MoveAction::pick_up(const Position& position, int container_id, int cell) {
    const ItemPtr item = map_item(position);
    if (!item || !_cell_valid(container_id, cell)) return false;
    const int stack = _state.map.find_tile(position)->index_of(Thing(item));
    _protocol.store_map_item(position, stack, item->type->id, count_of(*item), container_id, cell);
    return true;
}

bool MoveAction::move_on_map(const Position& position, const Position& to) {
    const ItemPtr item = map_item(position);
    if (!item || to == position || !_state.map.find_tile(to)) return false;
    const int stack = _state.map.find_tile(position)->index_of(Thing(item));
    _protocol.move_map_item(position, stack, item->type->id, count_of(*item), to);
    return true;
}

bool MoveAction::move_to_cell(int container_id, int cell, int to_container_id, int to_cell) {
    const ItemPtr item = _state.container_item(container_id, cell);
    // Another cell of the same container is a valid target; only the source cell itself is
    // refused.
    if (!item || !_cell_valid(to_container_id, to_cell) || !ActionRules::can_act(_state) ||
        (container_id == to_container_id && cell == to_cell))
        return false;
    _protocol.move_container_item(container_id, cell, item->type->id, count_of(*item),
                                  to_container_id, to_cell);
    return true;
}

// A hand item meant for the wrong hand goes to its own: wanted RIGHT_HAND with a worn slot of
// LEFT_HAND gives LEFT_HAND. Other slots pass unchanged.
MoveAction::Slot MoveAction::_slot_for(const ItemType& type, Slot wanted) const {
    if (is_hand(wanted) && has_worn_slot(type) && is_hand(type.worn_slot()))
        return type.worn_slot();
    return wanted;
}

// Measured against capacity, not the items held: with capacity 20 and 3 items, cells 0 to 19 pass.
bool MoveAction::_cell_valid(int container_id, int cell) const {
    auto it = _state.containers.find(container_id);
    return it != _state.containers.end() && it->second && cell >= 0 && cell < it->second->capacity;
}

// Null stands for both a missing entry and an entry without an item.
ItemPtr MoveAction::_worn(Slot slot) const {
    auto it = _state.player.inventory.find(slot);
    return it == _state.player.inventory.end() ? nullptr : it->second;
}
