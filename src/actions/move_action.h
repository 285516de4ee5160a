#pragma once
// Item moves: from a container cell, an inventory slot or a map tile to a container cell, a slot
// or a tile. Checks that the source item and the destination exist and that the character can
// act, then calls one protocol move with the whole stack; it never changes the model. Equipping
// a hand item that cannot stand beside the other hand's item first puts that one away and equips
// once the other hand was seen empty for MOVE_INTERVAL_MSEC. Main thread only.

#include <cstdint>

#include "model/game_state.h"
#include "protocol/game_protocol.h"

class MoveAction {
public:
    using Slot = LocalPlayer::Slot;
    static constexpr Slot HANDS[2] = {Slot::LEFT_HAND, Slot::RIGHT_HAND};
    static constexpr int64_t MOVE_INTERVAL_MSEC = 500;
    static constexpr int64_t PUT_AWAY_TIMEOUT_MSEC = 4000;
    static constexpr int64_t NO_TIME = -1;

    MoveAction(GameState& state, GameProtocol& protocol);

    // Each gives true when a request was sent.
    bool equip(int container_id, int cell, int64_t now_msec);  // CLOTH only; the hand swap
    bool equip_to(int container_id, int cell, Slot slot);
    bool equip_from_map(const Position& position, Slot slot);
    bool unequip(Slot slot);  // into the backpack, else to the floor at the server position
    bool store_worn(Slot slot, int container_id, int cell);
    bool drop_worn(Slot slot, const Position& position);
    bool drop(int container_id, int cell, const Position& position);
    bool pick_up(const Position& position, int container_id, int cell);
    bool move_on_map(const Position& position, const Position& to);
    bool move_to_cell(int container_id, int cell, int to_container_id, int to_cell);
    ItemPtr map_item(const Position& position) const;  // the tile's top movable item
    static int count_of(const Item& item);             // the whole stack
    void update(int64_t now_msec);                     // the delayed equip
    bool has_pending_equip() const { return _pending_item != nullptr; }

private:
    Slot _slot_for(const ItemType& type, Slot wanted) const;  // the hand rule
    bool _cell_valid(int container_id, int cell) const;
    ItemPtr _worn(Slot slot) const;

    GameState& _state;
    GameProtocol& _protocol;
    ItemPtr _pending_item;
    int _pending_container = 0;
    Slot _pending_slot = Slot::LEFT_HAND;
    Slot _pending_other = Slot::RIGHT_HAND;
    int64_t _pending_since = 0;
    int64_t _other_emptied_at = NO_TIME;
};
