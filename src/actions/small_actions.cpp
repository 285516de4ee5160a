/*
 * Holds the group, ride and talk checks and passes requests to the protocol, keeping no progress
 * between calls. For groups and rides the caller asks choices(), can_allow() or can_ride() first,
 * because ask(), allow() and ride() send as told. dismount() and say() check for themselves.
 */
#include "actions/small_actions.h"

#include "actions/action_rules.h"

GroupAction::GroupAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

std::vector<GroupAction::Choice> GroupAction::choices(const Creature& creature) const {
    using S = Creature::Shield;
    const CreaturePtr own_creature = ActionRules::own_creature(_state);
    // Without an own creature the character counts as having no shield.
    const S own = own_creature ? own_creature->shield : S::NONE;
    if (creature.id == _state.player.id) {
        if (own == S::YELLOW || own == S::BLUE) return {Choice::LEAVE};
        return {};
    }
    if (creature.kind != Creature::Kind::PLAYER) return {};
    const S its = creature.shield;
    switch (own) {
        // Own WHITE_BLUE acts like no shield: a player showing WHITE_YELLOW can be joined, others
        // invited.
        case S::NONE:
        case S::WHITE_BLUE:
            return {its == S::WHITE_YELLOW ? Choice::JOIN : Choice::INVITE};
        case S::WHITE_YELLOW:
            if (its == S::WHITE_BLUE) return {Choice::REVOKE};
            return {};
        case S::YELLOW:
            if (its == S::WHITE_BLUE) return {Choice::REVOKE};
            if (its == S::BLUE) return {Choice::PASS_LEADERSHIP};
            return {Choice::INVITE};
        // Own BLUE allows only LEAVE, which is offered on the character itself.
        case S::BLUE:
            return {};
    }
    return {};
}

void GroupAction::ask(Choice choice, uint32_t creature_id) {
    switch (choice) {
        case Choice::INVITE:
            _protocol.invite_to_group(creature_id);
            break;
        case Choice::JOIN:
            _protocol.join_group(creature_id);
            break;
        case Choice::REVOKE:
        // DECLINE shares the revoke request; choices() does not return it.
        case Choice::DECLINE:
            _protocol.revoke_group_invitation(creature_id);
            break;
        case Choice::PASS_LEADERSHIP:
            _protocol.pass_group_leadership(creature_id);
            break;
        case Choice::LEAVE:
            _protocol.leave_group();
            break;
    }
}

// An empty is_mount makes no creature a mount, so both checks below give false.
RideAction::RideAction(GameState& state, GameProtocol& protocol, IsMount is_mount)
    : _state(state), _protocol(protocol), _is_mount_fn(std::move(is_mount)) {
}

bool RideAction::can_allow(const Creature& creature) const {
    // The riders are looked up by the mount's id, so a mount that has one takes no second.
    const CreaturePtr own = ActionRules::own_creature(_state);
    return own && _is_mount(*own) && creature.kind == Creature::Kind::PLAYER &&
           creature.id != _state.player.id && _state.riders.count(own->id) == 0;
}

bool RideAction::can_ride(const Creature& creature) const {
    return creature.id != _state.player.id && _is_mount(creature) &&
           _state.riders.count(creature.id) == 0 && !_state.player_in_ride();
}

void RideAction::dismount() {
    if (_state.player_in_ride()) _protocol.dismount();
}

TalkAction::TalkAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

bool TalkAction::say(std::string_view line) {
    // Only leading blanks and tabs go; those at the end of the line are sent.
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || !ActionRules::can_act(_state)) return false;
    _protocol.talk(GameMessage::Kind::SAY, line.substr(start));
    return true;
}
