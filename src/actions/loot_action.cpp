/*
 * Sends pick-up requests for loot and, during a run, judges the answers by watching the map.
 * loot() lists the tiles and takes the first step; later update() calls on the same clock do the
 * rest. The front of _tiles is the current tile, and a non-null _sent means its answer is awaited.
 * Single takes share _send() but leave the run's state alone.
 */
#include "actions/loot_action.h"

#include "actions/action_rules.h"
#include "actions/move_action.h"

LootAction::LootAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
    // The message is not matched to an item, so a FAILURE that arrives while an answer is awaited
    // counts as the refusal.
    _messages = _state.message_added.connect([this](const GameMessage& message) {
        if (message.kind == GameMessage::Kind::FAILURE && _sent) _refused = true;
    });
}

bool LootAction::_can_take() const {
    return ActionRules::can_act(_state) &&
           _state.player.inventory.count(LocalPlayer::Slot::BACKPACK) > 0;
}

ItemPtr LootAction::_top_loot(const Position& position, int* stack) const {
    const Tile* tile = _state.map.find_tile(position);
    if (!tile) return nullptr;
    const Thing top = tile->top_move_thing();
    if (!top.item || !top.item->is_loot()) return nullptr;
    if (stack) *stack = tile->index_of(top);
    return top.item;
}

void LootAction::_send(const Position& position) {
    int stack = 0;
    const ItemPtr item = _top_loot(position, &stack);
    if (!item) return;
    _protocol.equip_map_item(position, stack, item->type->id, MoveAction::count_of(*item),
                             LocalPlayer::Slot::BACKPACK);
}

bool LootAction::can_take(const Position& position) const {
    return _can_take() && _top_loot(position) != nullptr;
}

bool LootAction::take_from(const Position& position) {
    if (!can_take(position)) return false;
    _send(position);
    return true;
}

bool LootAction::take_near() {
    const CreaturePtr own = ActionRules::own_creature(_state);
    if (!_can_take() || !own) return false;
    const Position center = _state.player.server_position;
    const Position front = center + Creature::offset_of(own->direction);
    if (take_from(front)) return true;
    for (const Position& offset : AROUND) {
        const Position p = center + offset;
        // The front tile was already tried; AROUND begins with the character's own tile.
        if (p != front && take_from(p)) return true;
    }
    return false;
}

void LootAction::_clear_run() {
    _tiles.clear();
    _sent = nullptr;
    _refused = false;
    _resends = 0;
}

bool LootAction::loot(int64_t now_msec) {
    if (!_can_take()) return false;
    _clear_run();
    const Position center = _state.player.server_position;
    for (const Position& offset : AROUND) {
        if (_top_loot(center + offset)) _tiles.push_back(center + offset);
    }
    if (_tiles.empty()) return false;
    // NO_TIME lifts the pacing, so update() sends the first request in this very call.
    _last_sent_msec = NO_TIME;
    update(now_msec);
    return true;
}

void LootAction::update(int64_t now_msec) {
    if (_tiles.empty()) return;
    if (!ActionRules::can_act(_state)) {
        _clear_run();
        return;
    }
    if (_sent) {
        bool answered = false;
        if (_refused) {
            _tiles.erase(_tiles.begin());
            answered = true;
        } else if (_top_loot(_tiles.front()) == _sent) {
            // The same item still on top means no answer yet. Sent at 0, it is asked for again at
            // 1000, 2000 and 3000, and its tile is dropped at 4000.
            if (now_msec - _last_sent_msec >= ANSWER_TIMEOUT_MSEC) {
                if (_resends >= MAX_RESENDS) {  // given up as if refused
                    _tiles.erase(_tiles.begin());
                    answered = true;
                } else {
                    _resends++;
                    _send(_tiles.front());
                    _refused = false;
                    _last_sent_msec = now_msec;
                }
            }
        } else {
            // A changed top means the item left; the tile stays in front, as more loot may lie
            // below.
            answered = true;
        }
        if (!answered) return;
        _sent = nullptr;
        _resends = 0;
    }
    // An item sent at 0 and gone at 200 still holds the next request back until 500.
    if (_last_sent_msec != NO_TIME && now_msec - _last_sent_msec < MoveAction::MOVE_INTERVAL_MSEC)
        return;
    while (!_tiles.empty()) {
        const ItemPtr item = _top_loot(_tiles.front());
        if (!item) {
            _tiles.erase(_tiles.begin());
            continue;
        }
        _send(_tiles.front());
        _sent = item;
        _refused = false;
        _last_sent_msec = now_msec;
        return;
    }
}
