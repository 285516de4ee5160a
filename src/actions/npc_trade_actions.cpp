/*
 * Checks NPC and trade requests against the model before sending them, so one that is out of range
 * or has no open trade is not sent. talk_to() either opens the window at once or stores the NPC
 * and starts an auto-walk; update() then watches the distance until it can open the window or the
 * walk ends. TradeAction keeps no progress of its own: its methods read _state.trade afresh on
 * each call. Indexes and amounts off their limits are logged, while other failed checks return
 * quietly.
 */
#include "actions/npc_trade_actions.h"

#include "actions/action_rules.h"
#include "engine/log.h"
#include "engine/text.h"

// ---------------------------------------------------------------------------------------------
// NpcAction

NpcAction::NpcAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

// The -1 would pass a plain upper bound, so callers also test for d >= 0 or go through in_reach()
// first.
int NpcAction::_distance(const Creature& c) const {
    const Position from = _state.player_position();
    if (!c.is_on_map || c.position.z != from.z) return -1;
    return ActionRules::steps_between(c.position, from);
}

bool NpcAction::in_reach(uint32_t npc_id) const {
    const CreaturePtr c = _state.get_creature(npc_id);
    if (!c || c->kind != Creature::Kind::NPC) return false;
    const int d = _distance(*c);
    return d >= 0 && d <= WINDOW_RANGE;
}

bool NpcAction::window_in_reach(uint32_t npc_id) const {
    // NO_NPC has no position to measure, so its window counts as in reach wherever the character
    // stands.
    return npc_id == NO_NPC || in_reach(npc_id);
}

void NpcAction::open(uint32_t npc_id) {
    if (ActionRules::can_act(_state) && in_reach(npc_id)) _protocol.open_npc_window(npc_id);
}

Position NpcAction::free_tile_beside(const Creature& npc) const {
    const Position from = _state.player_position();
    // The farther ring is searched only when the nearer one has no walkable tile.
    for (int ring = 1; ring <= TALK_RANGE; ring++) {
        Position best = NOWHERE;
        int64_t best_d = -1;
        for (int dy = -ring; dy <= ring; dy++) {
            for (int dx = -ring; dx <= ring; dx++) {
                // Only the ring's edge counts; for ring 2 this leaves 16 of the 25 tiles.
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const Position p = npc.position + Position(dx, dy, 0);
                const Tile* tile = _state.map.find_tile(p);
                if (!tile || !tile->is_walkable()) continue;
                // Squared straight distance prefers the direct side: for an NPC at 10,10 and the
                // character at 14,10, tile 11,10 gives 9 and tile 11,9 gives 10. On a tie the
                // first one found stays.
                const int64_t ddx = p.x - from.x, ddy = p.y - from.y;
                const int64_t d = ddx * ddx + ddy * ddy;
                if (best_d < 0 || d < best_d) {
                    best = p;
                    best_d = d;
                }
            }
        }
        if (best_d >= 0) return best;
    }
    return NOWHERE;
}

void NpcAction::talk_to(uint32_t npc_id, AutoWalkAction& auto_walk, int64_t now_msec) {
    // A new wish ends the earlier approach, even if this one comes to nothing.
    cancel();
    const CreaturePtr npc = _state.get_creature(npc_id);
    if (npc && npc->kind == Creature::Kind::NPC) {
        const int d = _distance(*npc);
        // Stopping at 2 leaves one tile to spare within the 3 that open() allows.
        if (d >= 0 && d <= TALK_RANGE) {
            open(npc_id);
            return;
        }
    }
    if (!ActionRules::can_act(_state) || !npc || npc->kind != Creature::Kind::NPC ||
        !npc->is_on_map)
        return;
    const Position target = free_tile_beside(*npc);
    if (target == NOWHERE) return;
    _approached = npc_id;
    // Held until cancel(), so the auto-walk must outlive the approach.
    _auto_walk = &auto_walk;
    auto_walk.walk_to(target, now_msec);
}

void NpcAction::update() {
    if (!_approached) return;
    const CreaturePtr npc = _state.get_creature(_approached);
    const int d = npc ? _distance(*npc) : -1;
    if (d >= 0 && d <= TALK_RANGE) {
        // cancel() zeroes _approached, so the id is copied first.
        const uint32_t id = _approached;
        cancel();
        open(id);
        return;
    }
    // With no search and no auto-walk left, nothing here brings the character closer, so the
    // approach ends.
    if (!_auto_walk->is_searching() && !_state.player.walk.is_auto_walking()) cancel();
}

uint32_t NpcAction::nearest_in_reach() const {
    uint32_t best = 0;
    // Starts one past the range, so an NPC at 3 still qualifies; a result of 0 means none was
    // found.
    int best_d = WINDOW_RANGE + 1;
    for (const auto& [id, c] : _state.creatures) {
        if (!c || !in_reach(id)) continue;
        const int d = _distance(*c);
        if (d < best_d) {
            best = id;
            best_d = d;
        }
    }
    return best;
}

void NpcAction::choose(int page, int entry, int64_t count) {
    const NpcWindow* w = _state.npc_window.get();
    if (!ActionRules::can_act(_state) || !w || !window_in_reach(w->npc_id)) return;
    if (page < 0 || page >= int(w->pages.size()) || entry < 0 ||
        entry >= int(w->pages[size_t(page)].entries.size())) {
        engine::Log::error(
            engine::Text::format("NPC: the window has no entry %d of page %d", entry, page));
        return;
    }
    // Outside a shop, 3000000000 passes this limit but is above INT32_MAX and is stopped further
    // down.
    const int64_t limit = w->kind == NpcWindow::Kind::SHOP ? MAX_SHOP_COUNT : MAX_COUNT;
    if (count < 1 || count > limit) {
        engine::Log::error(engine::Text::format("NPC: count %d is off 1 to %d", count, limit));
        return;
    }
    // The protocol's count is an int: a count above its range cannot be sent as asked.
    if (count > INT32_MAX) {
        engine::Log::error(
            engine::Text::format("NPC: count %d is off 1 to %d", count, int64_t(INT32_MAX)));
        return;
    }
    // Pages count from 0 here and from 1 in the request.
    _protocol.choose_npc_entry(w->npc_id, page + 1,
                               w->pages[size_t(page)].entries[size_t(entry)].id, int(count));
}

// ---------------------------------------------------------------------------------------------
// TradeAction

TradeAction::TradeAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

// Takes any creature kind; can_request() is what limits it to other players.
bool TradeAction::in_reach(uint32_t creature_id) const {
    const CreaturePtr c = _state.get_creature(creature_id);
    const Position from = _state.player_position();
    return c && c->is_on_map && c->position.z == from.z &&
           ActionRules::steps_between(c->position, from) <= TRADE_RANGE;
}

bool TradeAction::can_request(const Creature& creature) const {
    // A trade already in the model blocks a new request.
    return creature.kind == Creature::Kind::PLAYER && creature.id != _state.player.id &&
           !_state.trade && ActionRules::can_act(_state) && in_reach(creature.id);
}

void TradeAction::request(uint32_t creature_id) {
    const CreaturePtr c = _state.get_creature(creature_id);
    if (c && can_request(*c)) _protocol.trade_with(creature_id);
}

// Once own_state is TRANSFER the offer is fixed: nothing more is added, withdrawn or repriced from
// here.
bool TradeAction::_may_change() const {
    return _state.trade && _state.trade->own_state != Trade::State::TRANSFER &&
           ActionRules::can_act(_state);
}

bool TradeAction::_may_add() const {
    // With 12 items in the offer, a thirteenth is not sent.
    return _may_change() && int(_state.trade->own_offer.items.size()) < OFFER_SLOTS;
}

bool TradeAction::offer_container_item(int container_id, int cell) {
    const ItemPtr item = _state.container_item(container_id, cell);
    if (!item || !_may_add()) return false;
    _protocol.offer_container_item(container_id, cell, item->type->id);
    return true;
}

bool TradeAction::offer_inventory_item(LocalPlayer::Slot slot) {
    auto it = _state.player.inventory.find(slot);
    if (it == _state.player.inventory.end() || !it->second || !_may_add()) return false;
    _protocol.offer_inventory_item(slot, it->second->type->id);
    return true;
}

void TradeAction::withdraw(int index) {
    if (!_may_change()) return;
    if (index < 0 || index >= int(_state.trade->own_offer.items.size())) {
        engine::Log::error(engine::Text::format("Trade: the offer has no item %d", index));
        return;
    }
    _protocol.withdraw_trade_item(index);
}

void TradeAction::set_money(int64_t gold, int64_t bank) {
    if (!_may_change()) return;
    const Trade& t = *_state.trade;
    // Both ends are allowed: with money at 50, gold from 0 to 50 passes.
    if (gold < 0 || gold > t.money || bank < 0 || bank > t.balance) {
        engine::Log::error(engine::Text::format(
            "Trade: %d gold and %d bank gold off 0 to %d and %d", gold, bank, t.money, t.balance));
        return;
    }
    _protocol.set_trade_money(gold, bank);
}

void TradeAction::accept() {
    // Stricter than _may_change(): accepting needs OFFERING itself, so any other state sends
    // nothing.
    if (_state.trade && _state.trade->own_state == Trade::State::OFFERING &&
        ActionRules::can_act(_state))
        _protocol.accept_trade();
}

void TradeAction::look(bool partners, int index) {
    // Looking changes nothing in the offer, so it stays possible during TRANSFER.
    if (!_state.trade || !ActionRules::can_act(_state)) return;
    const Trade::Offer& offer = partners ? _state.trade->partner_offer : _state.trade->own_offer;
    if (index < 0 || index >= int(offer.items.size())) {
        engine::Log::error(engine::Text::format("Trade: the offer has no item %d", index));
        return;
    }
    _protocol.look_trade_item(partners, index);
}

void TradeAction::close() {
    if (_state.trade && ActionRules::can_act(_state)) _protocol.close_trade();
}
