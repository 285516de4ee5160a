#pragma once
// The context menu entries for one creature, made fresh each time from the game model and the
// player actions: attack or stop, follow or stop, riding, trading and the group choice for a
// creature on the player's floor, the group choice for the player's own creature, and always
// the copy of the name last. Labels with a "%s" get the creature's name through the template
// filling, so a name never acts as a format.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "actions/small_actions.h"
#include "presentation/ui/frame/menu_view.h"
#include "presentation/ui/hud_texts.h"

class AttackAction;
class TradeAction;
class Creature;
class GameState;

class CreatureMenu {
public:
    using Choice = GroupAction::Choice;
    static constexpr std::array<std::pair<Choice, std::string_view>, 5> GROUP_TEXTS = {{
        {Choice::INVITE, "invite_to_group"},
        {Choice::JOIN, "join_group"},
        {Choice::REVOKE, "revoke_group_invitation"},
        {Choice::PASS_LEADERSHIP, "pass_group_leadership"},
        {Choice::LEAVE, "leave_group"},
    }};
    // Puts a text on the system clipboard.
    using Clipboard = std::function<void(const std::string&)>;

    static MenuView::Entries entries(const GameState& state, const Creature& creature,
                                     AttackAction& attack, RideAction& ride, GroupAction& group,
                                     TradeAction& trade, const HudTextSection& texts,
                                     Clipboard clipboard);
    // The entries that are not separators.
    static int options_of(const MenuView::Entries& entries);
    // The label of a group choice with the name put in; "" for a choice without a text.
    static std::string group_label(Choice choice, const std::string& name,
                                   const HudTextSection& texts);
};
