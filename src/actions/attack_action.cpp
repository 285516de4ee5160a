/*
 * Turns requests to attack, follow or change fight modes into protocol messages, after checking
 * them against the model. The current targets and modes are read from the game state and are not
 * written here, so a request changes nothing that is_attacking or is_following reads except
 * through the protocol. attack and follow call each other with 0 to end the opposite action first,
 * and that 0 is also what stops the two from calling each other again.
 */
#include "actions/attack_action.h"

#include <algorithm>
#include <cstdlib>

#include "actions/action_rules.h"

AttackAction::AttackAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

bool AttackAction::_on_map(uint32_t creature_id) const {
    // Id 0 stands for no target and is not looked up. A recorded target that has left the map also
    // counts as none.
    const CreaturePtr c = creature_id == 0 ? nullptr : _state.get_creature(creature_id);
    return c && c->is_on_map;
}

bool AttackAction::is_attacking() const {
    return _on_map(_state.targets.attacking);
}

bool AttackAction::is_following() const {
    return _on_map(_state.targets.following);
}

void AttackAction::attack(uint32_t creature_id) {
    // can_act fails while the player's id is 0, so a stop request with id 0 is not mistaken here
    // for the character's own id.
    if (!ActionRules::can_act(_state) || creature_id == _state.player.id) return;
    // With 7 attacked, attack(7) sends 0 and so works as a toggle.
    if (creature_id == _state.targets.attacking) creature_id = 0;
    // The stop for the follow goes out before the new attack. A plain stop, id 0, leaves a follow
    // alone.
    if (creature_id != 0 && is_following()) follow(0);
    _state.player.walk.stop_auto_walk();
    _protocol.attack(creature_id);
}

void AttackAction::follow(uint32_t creature_id) {
    if (!ActionRules::can_act(_state) || creature_id == _state.player.id) return;
    if (creature_id == _state.targets.following) creature_id = 0;
    if (creature_id != 0 && is_attacking()) attack(0);
    _state.player.walk.stop_auto_walk();
    _protocol.follow(creature_id);
}

void AttackAction::attack_nearest() {
    const Position from = _state.player_position();
    // One more than the longer reach, 8 + 1 = 9, so a monster 8 columns away still beats the
    // starting value.
    int best = std::max(SEEN_COLUMNS, SEEN_ROWS) + 1;
    uint32_t found = 0;
    for (const auto& [id, c] : _state.creatures) {
        if (!c || c->kind != Creature::Kind::MONSTER || !c->is_on_map || c->is_dead() ||
            c->position.z != from.z)
            continue;
        const int dx = std::abs(c->position.x - from.x);
        const int dy = std::abs(c->position.y - from.y);
        if (dx > SEEN_COLUMNS || dy > SEEN_ROWS) continue;
        const int distance = std::max(dx, dy);
        // On a tie the monster met first in the map's iteration order stays chosen.
        if (distance < best) {
            best = distance;
            found = id;
        }
    }
    // The already attacked monster is skipped because attack() would take a repeated id as a stop.
    if (found != 0 && found != _state.targets.attacking) attack(found);
}

void AttackAction::on_walk() {
    if (is_following()) cancel_follow();
}

FightModesAction::FightModesAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

void FightModesAction::set_stance(FightModes::Stance stance) {
    const FightModes& m = _state.fight_modes;
    // Choosing the mode already recorded sends nothing. The message carries all modes, so the
    // other two are filled in from the model.
    if (stance == m.stance || !ActionRules::can_act(_state)) return;
    _protocol.set_fight_modes(stance, m.chase, m.secure);
}

void FightModesAction::set_chase(bool chase) {
    const FightModes& m = _state.fight_modes;
    if (chase == m.chase || !ActionRules::can_act(_state)) return;
    _protocol.set_fight_modes(m.stance, chase, m.secure);
}

void FightModesAction::set_secure(bool secure) {
    const FightModes& m = _state.fight_modes;
    if (secure == m.secure || !ActionRules::can_act(_state)) return;
    _protocol.set_fight_modes(m.stance, m.chase, secure);
}

void FightModesAction::on_walk(bool attacking) {
    if (attacking && _state.fight_modes.chase) set_chase(false);
}
