/*
 * Runs the launch options against a live game: `entered` stores the player actions and the
 * starting time, `world_drawn` stamps the first drawing, and the step functions measure their
 * waits from those two times. Before `entered` has run, the steps do nothing, because `_actions`
 * is still null. An option whose condition is not met is simply looked at again in the next frame;
 * one that is carried out once is then marked by a flag or by its id going to -1. Creatures and
 * items are looked up in the shared GameState on every call, so between frames the script keeps
 * ids and times, no pointers to creatures.
 */
#include "session/session_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actions/scripted_play.h"
#include "engine/log.h"
#include "engine/text.h"

namespace {

using engine::Log;
using engine::Text;

std::string position_text(const Position& p) {
    return Text::format("(%d, %d, %d)", p.x, p.y, p.z);
}

// Tiles between two places apart from the nearest neighbours, as the battle list counts them.
int battle_distance(const Position& a, const Position& b) {
    // Each axis gives its difference less one, never below 0: from (100, 100) to (103, 101) it is
    // 2 + 0 = 2, and the own tile gives 0. Floors are not compared, so the caller must check z
    // itself.
    return std::max(std::abs(a.x - b.x) - 1, 0) + std::max(std::abs(a.y - b.y) - 1, 0);
}

std::string aim_text(const CastAim& aim) {
    return aim.is_tile ? Text::format("%d,%d", aim.dx, aim.dy) : aim.name;
}

// The first cell of the open containers (in the model's order) that holds the item type.
bool find_item(const GameState& state, int type_id, int& container_id, int& cell) {
    // Only open containers are searched, not worn items, and empty cells are skipped. The two
    // outputs are written on a hit alone, so they mean nothing when the result is false.
    for (const auto& [id, container] : state.containers) {
        if (!container) continue;
        for (size_t i = 0; i < container->items.size(); i++) {
            const ItemPtr& item = container->items[i];
            if (item && item->type->id == type_id) {
                container_id = int(id);
                cell = int(i);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// The options are kept by reference and read in later frames, so they must outlive the script.
// `_equip` and `_use` are copies because they are set to -1 when done.
SessionScript::SessionScript(const LaunchOptions& options, GameState& state, engine::Clock& clock)
    : _options(options), _state(state), _clock(clock), _equip(options.equip), _use(options.use) {
}

void SessionScript::entered(PlayerActions& actions, int64_t now_msec, bool first_game) {
    _actions = &actions;
    _entered_msec = now_msec;
    // A negative option leaves its fight mode as it is. Note the inversion for attacking players:
    // 0 turns secure mode on, a higher value turns it off.
    if (_options.stance >= 0) actions.fight_modes.set_stance(FightModes::Stance(_options.stance));
    if (_options.follow_attack >= 0) actions.fight_modes.set_chase(_options.follow_attack == 1);
    if (_options.attack_players >= 0) actions.fight_modes.set_secure(_options.attack_players == 0);
    if (_options.npc_window) {
        const uint32_t npc = actions.npc.nearest_in_reach();
        if (npc != NpcAction::NO_NPC) {
            actions.npc.open(npc);
        } else {
            Log::warning("Session: --npc-window finds no NPC in reach");
        }
    }
    // With nothing to type the time stays -1, which keeps `_type` from reading a character of an
    // empty string.
    if (!_options.type.empty() && first_game) _type_next_msec = now_msec + TYPE_EVERY_MSEC;
}

bool SessionScript::wants_first_drawing() const {
    return _actions && _drawn_msec < 0 && !(_state.player.server_position == Position());
}

void SessionScript::world_drawn(int64_t now_msec) {
    // Only the first drawing counts: the casts and the wait of --act-after measure from this time,
    // so a later call must not move it.
    if (_drawn_msec >= 0 || !_actions) return;
    _drawn_msec = now_msec;
    Log::progress(Text::format("Session: the world first drawn %d ms after entering",
                               _since_entered(now_msec)));
    if (noted) noted(LaunchOptions::SHOT_DRAWN);
}

bool SessionScript::_acting_now(int64_t now_msec) const {
    // The Unix clock counts whole seconds: it has reached a real time from its ceiling on.
    const int64_t act_at = _options.act_at_unix < 0 ? -1 : int64_t(std::ceil(_options.act_at_unix));
    // Both conditions must hold. For a time of 1000.25 the ceiling is 1001: while the clock reads
    // 1000, the real time may still be 1000.1, which is too early.
    return ScriptedPlay::act_due(act_at, _clock.unix_sec()) &&
           ScriptedPlay::act_after_due(_options.act_after_msec, _drawn_msec, now_msec);
}

// With `last` the loop runs on and each match replaces the one before, giving the last in the
// map's order; without it the first match ends the search. Null when nobody matches. Dead
// creatures are not left out here, unlike in `_attack`.
CreaturePtr SessionScript::_named(const std::string& name, bool last) const {
    CreaturePtr found;
    for (const auto& [id, creature] : _state.creatures) {
        if (!creature || !creature->is_on_map || creature->name != name) continue;
        found = creature;
        if (!last) break;
    }
    return found;
}

// ---- equip, use and cast ----

void SessionScript::step_equip(int64_t now_msec) {
    if (!_actions || _equip < 0 || _since_entered(now_msec) < ITEMS_WAIT_MSEC) return;
    int container_id = 0;
    int cell = 0;
    if (!find_item(_state, _equip, container_id, cell)) return;
    // Cleared before the move is asked, so the item is equipped in one attempt. Until a container
    // holding it is open, the search above fails and is repeated each frame.
    _equip = -1;
    _actions->move.equip(container_id, cell, now_msec);
}

void SessionScript::step_use_and_cast(int64_t now_msec) {
    if (!_actions) return;
    if (_use > 0 && _drawn_msec >= 0 && _since_entered(now_msec) >= ITEMS_WAIT_MSEC &&
        _acting_now(now_msec)) {
        int container_id = 0;
        int cell = 0;
        // The use starts only from a cell that was found. If either call fails, `_use` keeps its
        // id and the next frame tries again.
        if (find_item(_state, _use, container_id, cell) &&
            _actions->use_with.start(container_id, cell)) {
            // The offset counts from where the character stands now, on the same floor: (1, -1)
            // from (100, 100, 7) gives (101, 99, 7).
            const Position tile = _state.player_position() +
                                  Position(_options.use_offset.dx, _options.use_offset.dy, 0);
            _actions->use_with.use_on_tile(tile);
            Log::progress(Text::format("Session: used %d with %s %d ms after entering", _use,
                                       position_text(tile), _since_entered(now_msec)));
            // Reset only after the progress line, which still prints the id.
            _use = -1;
        }
    }
    _cast(now_msec);
}

void SessionScript::_cast(int64_t now_msec) {
    if (_options.cast.empty()) return;
    const int aims = int(_options.cast_at.size());
    // Two or more aims pass their number as the last argument, three aims giving 3; none or a
    // single one passes -1.
    if (!ScriptedPlay::cast_due(_drawn_msec, _casts, _last_cast_msec, _options.cast_every_msec,
                                now_msec, aims >= 2 ? aims : -1) ||
        !_acting_now(now_msec)) {
        return;
    }
    // The count and the time move on before the outcome is known, so a cast that asks nothing
    // still uses its turn and its aim. `_aim_cast` also needs the count to be at least 1.
    _casts++;
    _last_cast_msec = now_msec;
    // A spell that offers choices (a beast to become) is cast with its first.
    const std::vector<SpellChoice> choices = _actions->spells.choices_of(_options.cast);
    bool asked = _actions->spells.cast(_options.cast, choices.empty() ? "" : choices.front().name);
    // A spell that now waits for a target counts as asked only if the aim succeeds.
    if (asked && _actions->use_with.is_aiming()) asked = _aim_cast();
    Log::progress(Text::format("Session: cast %s (%d) %d ms after entering from %s: %s",
                               _options.cast, _casts, _since_entered(now_msec),
                               position_text(_state.player_position()),
                               std::string(asked ? "asked" : "nothing asked")));
    if (asked && noted) noted(LaunchOptions::SHOT_CAST);
}

bool SessionScript::_aim_cast() {
    const std::vector<CastAim>& aims = _options.cast_at;
    if (!aims.empty()) {
        // The first cast takes aim 0, and casts beyond the list keep its last aim: with 3 aims the
        // fifth takes min(4, 2) = 2. A count of 0 would wrap round in the unsigned conversion.
        const CastAim& aim = aims[std::min(size_t(_casts - 1), aims.size() - 1)];
        if (aim.is_tile) {
            return _actions->use_with.use_on_tile(_state.player_position() +
                                                  Position(aim.dx, aim.dy, 0));
        }
        // The first living match in the map's order is taken, not the nearest, and the own
        // character is not skipped as it is in `_attack`.
        for (const auto& [id, creature] : _state.creatures) {
            if (creature && creature->is_on_map && !creature->is_dead() &&
                creature->name == aim.name) {
                return _actions->use_with.use_on_creature(*creature);
            }
        }
    }
    Log::error(Text::format(
        "Session: %s is aimed and --cast-at names nothing in sight (%s)", _options.cast,
        aims.empty() ? std::string()
                     : aim_text(aims[std::min(size_t(_casts - 1), aims.size() - 1)])));
    // Ends the aiming the cast began, so it does not stay open when no target was found.
    _actions->use_with.stop();
    return false;
}

// ---- the others ----

void SessionScript::step_others(int64_t now_msec, bool first_game,
                                const std::function<void()>& logout) {
    if (!_actions) return;
    _attack(now_msec);
    if (_options.logout_after_msec >= 0 && !_logout_asked && first_game &&
        _since_entered(now_msec) >= _options.logout_after_msec) {
        // Set before the callback so that the logout is asked once; it also keeps `_attack` from
        // choosing a target in later frames.
        _logout_asked = true;
        if (!_options.attack.empty()) _actions->attack.cancel_attack();
        Log::progress("Session: Logout asked");
        logout();
        if (!_actions) return;
    }
    _ride(now_msec);
    _social();
    _type(now_msec);
}

void SessionScript::cancel_attack() {
    // Without a scripted attack nothing is cancelled, so an attack begun in another way is left
    // alone.
    if (_actions && !_options.attack.empty()) _actions->attack.cancel_attack();
}

void SessionScript::_attack(int64_t now_msec) {
    if (_options.attack.empty() || _logout_asked || !_acting_now(now_msec)) return;
    // One target is held until it dies or leaves the map; 0 means none. After that the same call
    // goes on to look for the next, and with none in sight each later frame searches again.
    if (_attacked != 0) {
        const CreaturePtr target = _state.get_creature(_attacked);
        if (target && target->is_on_map && !target->is_dead()) return;
        Log::progress(Text::format("Session: %s %s %d after %d ms",
                                   std::string(target && target->is_dead() ? "killed" : "lost"),
                                   _options.attack, _attacked, now_msec - _attacked_msec));
        _attacked = 0;
    }
    const Position from = _state.player_position();
    CreaturePtr nearest;
    int nearest_distance = 0;
    for (const auto& [id, creature] : _state.creatures) {
        if (!creature || id == _state.player.id || !creature->is_on_map || creature->is_dead() ||
            creature->name != _options.attack || creature->position.z != from.z) {
            continue;
        }
        const int distance = battle_distance(from, creature->position);
        // The strict comparison keeps the earlier creature on a tie: from (100, 100), creatures at
        // (103, 100) and (102, 102) are both 2 away, and the first in the map's order stays.
        if (!nearest || distance < nearest_distance) {
            nearest = creature;
            nearest_distance = distance;
        }
    }
    if (!nearest) return;
    _attacked = nearest->id;
    _attacked_msec = now_msec;
    _actions->attack.attack(nearest->id);
    Log::progress(Text::format("Session: attack %s %d at %s, %d tiles away", nearest->name,
                               nearest->id, position_text(nearest->position), nearest_distance));
}

void SessionScript::_ride(int64_t now_msec) {
    if (_options.ride.empty() || _ride_allowed || _state.player_in_ride()) return;
    const CreaturePtr other = _named(_options.ride, true);
    if (!other) return;
    // Allowing is tried before riding and is done once. A request to ride is repeated at intervals
    // until the character is in a ride, since one request may bring no result.
    if (_actions->ride.can_allow(*other)) {
        _ride_allowed = true;
        _actions->ride.allow(other->id);
        Log::progress(Text::format("Session: allowed %s %d to ride", other->name, other->id));
    } else if (_actions->ride.can_ride(*other) &&
               (_ride_asked_msec < 0 || now_msec - _ride_asked_msec >= RIDE_ASK_EVERY_MSEC)) {
        _ride_asked_msec = now_msec;
        _actions->ride.ride(other->id);
        Log::progress(Text::format("Session: asked to ride %s %d", other->name, other->id));
    }
}

void SessionScript::_social() {
    if (!_options.invite.empty() && !_invited) {
        if (const CreaturePtr c = _named(_options.invite, false)) {
            _invited = true;
            _actions->group.ask(GroupAction::Choice::INVITE, c->id);
            Log::progress(Text::format("Session: invited %s %d to group", c->name, c->id));
        }
    }
    if (!_options.join.empty() && !_joined) {
        const CreaturePtr c = _named(_options.join, false);
        // The join waits, frame after frame, until the named creature bears this shield.
        if (c && c->shield == Creature::Shield::WHITE_YELLOW) {
            _joined = true;
            _actions->group.ask(GroupAction::Choice::JOIN, c->id);
            Log::progress(Text::format("Session: joined the group of %s %d", c->name, c->id));
        }
    }
    if (!_options.trade.empty() && !_trade_asked) {
        const CreaturePtr c = _named(_options.trade, false);
        if (c && _actions->trade.can_request(*c)) {
            _trade_asked = true;
            _actions->trade.request(c->id);
            Log::progress(Text::format("Session: asked %s %d for a trade", c->name, c->id));
        }
    }
    if (_options.offer >= 0 && !_offered && _state.trade) {
        int container_id = 0;
        int cell = 0;
        // A refused offer leaves `_offered` false, so it is tried again while the trade lasts.
        if (find_item(_state, int(_options.offer), container_id, cell) &&
            _actions->trade.offer_container_item(container_id, cell)) {
            _offered = true;
            Log::progress(Text::format("Session: offered item %d of container %d", _options.offer,
                                       container_id));
        }
    }
    // With an item to offer, acceptance waits until the own side of the trade holds something;
    // without one, an existing trade is enough.
    if (_options.accept_trade && !_accepted && _state.trade &&
        (_options.offer < 0 || !_state.trade->own_offer.items.empty())) {
        _accepted = true;
        _actions->trade.accept();
        Log::progress(
            Text::format("Session: accepted the trade with %s", _state.trade->partner_name));
    }
}

// Typing goes to the chat line: each character 150 ms after the one before and in a frame after
// it, a line feed as the Enter key, which says the typed line (without a chat line the script
// says it itself). One key a frame: what a key brings (a window the server opens) is in place
// before the next, however slowly the frames come.
void SessionScript::_type(int64_t now_msec) {
    if (_type_next_msec >= 0 && now_msec >= _type_next_msec) {
        const char c = _options.type[_typed++];
        if (press_key) {
            press_key(c);
        } else if (c == '\n') {
            // The line feed is not part of what is said. Text after the last one is never sent on
            // this path: "hi\nyo" says "hi" and leaves "yo" in `_typed_line`.
            _actions->talk.say(_typed_line);
            _typed_line.clear();
        } else {
            _typed_line += c;
        }
        // Counted from the due time, not from this frame: a key due at 1000 but typed at 1400
        // makes the next due at 1150, so late typing catches up one key a frame.
        _type_next_msec = _typed < _options.type.size() ? _type_next_msec + TYPE_EVERY_MSEC : -1;
        if (_type_next_msec < 0 && noted) noted(LaunchOptions::SHOT_TYPED);
    }
}
