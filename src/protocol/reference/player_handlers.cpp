// The player handler group: inventory, stats, skills, conditions, VIPs, the outfit window, walk
// refusals, the cleared target, the NPC window, tasks, cooldowns, item looks and names, rides
// and trade. Records the model keeps are announced through a copy held here, so a listener that
// replaces the model's record does not pull it away from the listeners after it.

#include "protocol/reference/player_handlers.h"
#include "engine/log.h"
#include "engine/text.h"
#include "protocol/reference/parser_fields.h"
#include "protocol/reference/wire_codes.h"

using engine::Log;
using engine::Text;
using Codes = ReferenceCodes;

// Pairs each opcode with a method of this object. The handlers that read fields share one order:
// take the fields, return if one was refused, check values that ParserFields could not, and only
// then change the state and announce it. Keep that order in a new handler, or a refused op could
// leave the state half changed.
void ReferencePlayerHandlers::register_handlers(ReferenceGameParser::HandlerTable& handlers) {
    using Self = ReferencePlayerHandlers;
    handlers.put(Codes::SET_INVENTORY, this, &Self::_apply_set_inventory);
    handlers.put(Codes::CLEAR_INVENTORY, this, &Self::_apply_clear_inventory);
    handlers.put(Codes::STATS, this, &Self::_apply_stats);
    handlers.put(Codes::SKILLS, this, &Self::_apply_skills);
    handlers.put(Codes::CONDITIONS, this, &Self::_apply_conditions);
    handlers.put(Codes::VIP_ADD, this, &Self::_apply_vip_add);
    handlers.put(Codes::OUTFIT_WINDOW, this, &Self::_apply_outfit_window);
    handlers.put(Codes::VIP_ONLINE, this, &Self::_apply_vip_online);
    handlers.put(Codes::VIP_OFFLINE, this, &Self::_apply_vip_offline);
    handlers.put(Codes::CANCEL_WALK, this, &Self::_apply_cancel_walk);
    handlers.put(Codes::CLEAR_TARGET, this, &Self::_apply_clear_target);
    handlers.put(Codes::NPC_WINDOW, this, &Self::_apply_npc_window);
    handlers.put(Codes::NPC_WINDOW_CLOSE, this, &Self::_apply_npc_window_close);
    handlers.put(Codes::TASKS_STATE, this, &Self::_apply_tasks);
    handlers.put(Codes::SPELL_GROUP_COOLDOWN, this, &Self::_apply_spell_group_cooldown);
    handlers.put(Codes::MULTI_USE_COOLDOWN, this, &Self::_apply_multi_use_cooldown);
    handlers.put(Codes::ITEM_LOOK, this, &Self::_apply_item_look);
    handlers.put(Codes::ITEM_NAMES, this, &Self::_apply_item_names);
    handlers.put(Codes::RIDE, this, &Self::_apply_ride);
    handlers.put(Codes::TRADE_STATE, this, &Self::_apply_trade_state);
    handlers.put(Codes::TRADE_CLOSE, this, &Self::_apply_trade_close);
}

// ---------------------------------------------------------------------------------------------
// The character

void ReferencePlayerHandlers::_apply_set_inventory(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const LocalPlayer::Slot* slot = fields.take<LocalPlayer::Slot>(1, "inventory slot");
    ItemPtr* item = fields.take<ItemPtr>(2, "inventory item");
    if (!fields.ok()) return;
    // take() proves only that the field holds a Slot, not that its value names a real one. The
    // greatest accepted value is SLOT_COUNT - 1.
    if (int(*slot) >= LocalPlayer::SLOT_COUNT) return fields.refuse("inventory slot out of range");
    // The item moves out of the op. take() has already refused a null pointer, so this op cannot
    // empty a slot; that is done by _apply_clear_inventory.
    _state.player.set_inventory_item(*slot, std::move(*item));
}

void ReferencePlayerHandlers::_apply_clear_inventory(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const LocalPlayer::Slot* slot = fields.take<LocalPlayer::Slot>(1, "inventory slot");
    if (!fields.ok()) return;
    if (int(*slot) >= LocalPlayer::SLOT_COUNT) return fields.refuse("inventory slot out of range");
    // A null item is how a slot is emptied.
    _state.player.set_inventory_item(*slot, nullptr);
}

void ReferencePlayerHandlers::_apply_stats(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const StatsPtr* stats = fields.take<StatsPtr>(1, "stats");
    if (!fields.ok()) return;
    const PlayerStats& s = **stats;
    // The stats come as one record, so ParserFields has not seen the numbers inside it. Each is
    // paired here with its wire width, and the order of the list decides which one is reported
    // when several are wrong. A level percent of 300 is over 255, so the whole record is refused
    // and the old stats stay.
    const ParserFields::Bound widths[] = {
        {s.health, ParserFields::U16, "health"},
        {s.max_health, ParserFields::U16, "maximum health"},
        {s.free_capacity, ParserFields::U16, "free capacity"},
        {s.experience, ParserFields::U32, "experience"},
        {s.level, ParserFields::U16, "level"},
        {s.level_percent, ParserFields::U8, "level percent"},
        {s.mana, ParserFields::U16, "mana"},
        {s.max_mana, ParserFields::U16, "maximum mana"},
        {s.magic_level, ParserFields::U8, "magic level"},
        {s.magic_level_percent, ParserFields::U8, "magic level percent"},
        {s.soul, ParserFields::U8, "soul"},
    };
    // The result points into the array above, or is null when every value fits.
    if (const ParserFields::Bound* w = ParserFields::first_out_of_range(widths))
        return fields.refuse(Text::format("%s %d out of range", w->field, w->value));
    _state.player.set_stats(s);
}

void ReferencePlayerHandlers::_apply_skills(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const IntList* levels = fields.take<IntList>(1, "skill levels");
    const IntList* percents = fields.take<IntList>(2, "skill percents");
    if (!fields.ok()) return;
    // The loop below reads both lists with the same index and no bounds check, so a short list has
    // to be refused before it.
    if (levels->size() != size_t(LocalPlayer::SKILL_COUNT) ||
        percents->size() != size_t(LocalPlayer::SKILL_COUNT))
        return fields.refuse("skill lists of the wrong length");
    // Both arrays are filled locally and handed over together. If the value at index 5 is bad, the
    // player keeps the old skills instead of five new ones mixed with old ones.
    LocalPlayer::Skills new_levels{};
    LocalPlayer::Skills new_percents{};
    for (size_t i = 0; i < new_levels.size(); i++) {
        const int64_t level = (*levels)[i];
        const int64_t percent = (*percents)[i];
        if (level < 0 || level > ParserFields::U8 || percent < 0 || percent > ParserFields::U8)
            return fields.refuse(Text::format("skill %d value out of range", int64_t(i)));
        new_levels[i] = level;
        new_percents[i] = percent;
    }
    _state.player.set_skills(new_levels, new_percents);
}

void ReferencePlayerHandlers::_apply_conditions(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t bits = fields.number(1, ParserFields::U8, "condition bits");
    // A refused read gives 0, which is also a valid value, so only ok() tells a missing field from
    // a byte with no bits set.
    if (!fields.ok()) return;
    _state.player.set_conditions(bits);
}

void ReferencePlayerHandlers::_apply_outfit_window(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const CreatureLook* look = fields.take<CreatureLook>(1, "outfit window look");
    // The two outfit numbers are read for their checks alone and the results are dropped. A
    // missing or too wide one still refuses the op, but listeners are given just the outfit.
    fields.number(2, ParserFields::U16, "first outfit");
    fields.number(3, ParserFields::U16, "last outfit");
    if (!fields.ok()) return;
    // Listeners get this local copy and not a reference into the op's record.
    const Outfit outfit = look->outfit;
    _state.body_asked.emit(outfit);
}

// ---------------------------------------------------------------------------------------------
// VIPs

void ReferencePlayerHandlers::_apply_vip_add(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    VipPtr* entry = fields.take<VipPtr>(1, "VIP entry");
    if (!fields.ok()) return;
    // The id is copied out before the entry is moved from, since it is needed as the key.
    const uint32_t id = (*entry)->id;
    // An id already in the list has its whole entry replaced, online state included. The move
    // takes the contents of the record; the op keeps the emptied object.
    _state.vips.insert_or_assign(id, std::move(**entry));
}

void ReferencePlayerHandlers::_apply_vip_online(IncomingOp& op, Outcome& outcome) {
    _set_vip_online(op, outcome, true);
}

void ReferencePlayerHandlers::_apply_vip_offline(IncomingOp& op, Outcome& outcome) {
    _set_vip_online(op, outcome, false);
}

void ReferencePlayerHandlers::_set_vip_online(IncomingOp& op, Outcome& outcome, bool online) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "VIP id");
    if (!fields.ok()) return;
    // find() is used because operator[] would add a blank entry for an unknown id.
    auto it = _state.vips.find(id);
    if (it == _state.vips.end()) {
        // An unknown id is logged but not refused, so the rest of the message is still parsed.
        Log::warning(Text::format("Reference game: state of unknown VIP %d", id));
        return;
    }
    it->second.is_online = online;
}

// ---------------------------------------------------------------------------------------------
// Walking and targets

void ReferencePlayerHandlers::_apply_cancel_walk(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Creature::Direction* direction = fields.take<Creature::Direction>(1, "direction");
    if (!fields.ok()) return;
    // Checked before walk.cancel(), so that a refused op does not touch the walk.
    if (int(*direction) >= Creature::DIRECTION_COUNT)
        return fields.refuse("direction out of range");
    // The walk's answer decides the rest. PLAIN turns the character and leaves stop_walk alone,
    // RETRY asks for a stop without turning, and any other answer does both.
    const PlayerWalk::Refusal refusal = _state.player.walk.cancel(_clock.now_msec());
    if (refusal != PlayerWalk::Refusal::PLAIN) outcome.stop_walk = true;
    if (refusal == PlayerWalk::Refusal::RETRY) return;
    // If the player's own creature is not known, the direction is dropped without a refusal.
    if (const CreaturePtr own = _state.get_creature(_state.player.id)) own->direction = *direction;
}

// The op has no fields to read. The attacked id is left as it is here; the handler only asks for
// the cancel through the outcome.
void ReferencePlayerHandlers::_apply_clear_target(IncomingOp&, Outcome& outcome) {
    const CreaturePtr target = _state.get_creature(_state.targets.attacking);
    // Id 0 means nothing is attacked, so the lookup above does not count in that case. A target
    // that is unknown or off the map is ignored too, and then neither the auto walk nor the attack
    // is stopped.
    if (_state.targets.attacking == 0 || !target || !target->is_on_map) return;
    _state.player.walk.stop_auto_walk();
    outcome.cancel_attack = true;
}

void ReferencePlayerHandlers::_apply_spell_group_cooldown(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Cooldowns::Group* group = fields.take<Cooldowns::Group>(1, "spell group");
    const int64_t msec = fields.number(2, ParserFields::U32, "cooldown");
    if (!fields.ok()) return;
    if (int(*group) >= Cooldowns::GROUP_COUNT) return fields.refuse("spell group out of range");
    // The op carries a duration, so the current time goes with it to fix when the block starts.
    _state.cooldowns.block_group(*group, msec, _clock.now_msec());
    // Emitted after the block is set, so a listener that reads the cooldowns finds the new one.
    _state.cooldowns_changed.emit();
}

void ReferencePlayerHandlers::_apply_multi_use_cooldown(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t msec = fields.number(1, ParserFields::U32, "cooldown");
    if (!fields.ok()) return;
    // The duration stays in 64 bits, so even the largest accepted value, 4294967295 ms, arrives
    // uncut.
    _state.cooldowns.block_multi_use(msec, _clock.now_msec());
    _state.cooldowns_changed.emit();
}

// ---------------------------------------------------------------------------------------------
// NPC window, tasks, looks, names, rides and trade

void ReferencePlayerHandlers::_apply_npc_window(IncomingOp& op, Outcome& outcome) {
    // The record type is deduced from the two member pointers, which must therefore agree on it.
    _apply_record(op, outcome, "NPC window", &GameState::npc_window, &GameState::npc_window_opened);
}

void ReferencePlayerHandlers::_apply_npc_window_close(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t npc_id = fields.id(1, "NPC id");
    if (!fields.ok()) return;
    // A close for another NPC is ignored: with the window of NPC 12 held, a close for NPC 7
    // changes nothing and emits nothing.
    if (!_state.npc_window || _state.npc_window->npc_id != npc_id) return;
    // The window is gone before listeners run, so they are told the id and not the record.
    _state.npc_window.reset();
    _state.npc_window_closed.emit(npc_id);
}

void ReferencePlayerHandlers::_apply_tasks(IncomingOp& op, Outcome& outcome) {
    _apply_record(op, outcome, "tasks", &GameState::tasks, &GameState::tasks_changed);
}

void ReferencePlayerHandlers::_apply_item_look(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const ItemLookPtr* look = fields.take<ItemLookPtr>(1, "item look");
    if (!fields.ok()) return;
    _state.item_looked.emit(**look);  // the op owns it until the message is done
}

void ReferencePlayerHandlers::_apply_item_names(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    ItemNames* names = fields.take<ItemNames>(1, "item names");
    if (!fields.ok()) return;
    // The new names replace the whole earlier set, and no signal is emitted for it.
    _state.item_names = std::move(*names);
}

void ReferencePlayerHandlers::_apply_ride(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t mount = fields.id(1, "mount id");
    const uint32_t rider = fields.id(2, "rider id");
    if (!fields.ok()) return;
    // A rider id of 0 means the mount is free. Erasing a mount that has no entry is harmless, and
    // the signal below is emitted in both cases, with rider 0 for the freed mount.
    if (rider == 0) {
        _state.riders.erase(mount);
    } else {
        _state.riders[mount] = rider;
    }
    _state.ride_changed.emit(mount, rider);
}

void ReferencePlayerHandlers::_apply_trade_state(IncomingOp& op, Outcome& outcome) {
    _apply_record(op, outcome, "trade", &GameState::trade, &GameState::trade_changed);
}

// The op's record replaces the one the state held and is announced as a copy, which stays whole
// whatever a listener does to the held one.
template <typename Record>
void ReferencePlayerHandlers::_apply_record(IncomingOp& op, Outcome& outcome, const char* field,
                                            std::unique_ptr<Record> GameState::*held,
                                            engine::Signal<const Record&> GameState::*announced) {
    ParserFields fields(op, outcome);
    std::unique_ptr<Record>* record = fields.take<std::unique_ptr<Record>>(1, field);
    if (!fields.ok()) return;
    const Record shown = **record;
    // The copy above must be made first, because this move leaves the op's pointer null. The
    // record held until now is destroyed here.
    _state.*held = std::move(*record);
    (_state.*announced).emit(shown);
}

void ReferencePlayerHandlers::_apply_trade_close(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const bool completed = fields.flag(1, "trade completed flag");
    // flag() gives false for a missing field as well as for a trade that was not completed, so
    // ok() is tested before the value is used. With no trade held the op does nothing, so a
    // repeated close is not announced twice.
    if (!fields.ok() || !_state.trade) return;
    _state.trade.reset();
    _state.trade_closed.emit(completed);
}
