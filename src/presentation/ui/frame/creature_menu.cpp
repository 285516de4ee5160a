/*
 * Builds a creature's menu from options with a callback each and from empty entries as separators.
 * entries() reads the state once, while the menu is made; the callbacks run on the actions later.
 * They hold the actions by reference, so these must outlive the menu, but id and name are copies,
 * so the creature may go.
 */
#include "presentation/ui/frame/creature_menu.h"

#include <algorithm>

#include "actions/attack_action.h"
#include "actions/npc_trade_actions.h"
#include "model/creature.h"
#include "model/game_state.h"

// The empty text for a choice outside the table makes entries() leave that choice out.
std::string CreatureMenu::group_label(Choice choice, const std::string& name,
                                      const HudTextSection& texts) {
    for (const auto& [c, key] : GROUP_TEXTS)
        if (c == choice) return texts.fill(key, {name});
    return {};
}

int CreatureMenu::options_of(const MenuView::Entries& entries) {
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const MenuView::Entry& e) { return e.has_value(); }));
}

MenuView::Entries CreatureMenu::entries(const GameState& state, const Creature& creature,
                                        AttackAction& attack, RideAction& ride, GroupAction& group,
                                        TradeAction& trade, const HudTextSection& texts,
                                        Clipboard clipboard) {
    MenuView::Entries out;
    const uint32_t id = creature.id;
    const std::string name = creature.name;
    // Tells whether it added anything, so the caller knows if a separator is due.
    auto add_group = [&] {
        bool any = false;
        for (Choice choice : group.choices(creature)) {
            std::string label = group_label(choice, name, texts);
            if (label.empty()) continue;
            out.emplace_back(MenuView::Option(std::move(label),
                                              [&group, choice, id] { group.ask(choice, id); }));
            any = true;
        }
        return any;
    };
    // A zero id is not taken for the player's own, even while the player's id is still 0.
    if (id != 0 && id == state.player.id) {
        if (add_group()) out.emplace_back(std::nullopt);
    } else if (creature.position.z == state.player_position().z) {
        if (state.targets.attacking == id)
            out.emplace_back(
                MenuView::Option(texts.text("stop_attack"), [&attack] { attack.cancel_attack(); }));
        else
            out.emplace_back(
                MenuView::Option(texts.text("attack"), [&attack, id] { attack.attack(id); }));
        if (state.targets.following == id)
            out.emplace_back(
                MenuView::Option(texts.text("stop_follow"), [&attack] { attack.cancel_follow(); }));
        else
            out.emplace_back(
                MenuView::Option(texts.text("follow"), [&attack, id] { attack.follow(id); }));
        if (ride.can_allow(creature))
            out.emplace_back(
                MenuView::Option(texts.text("allow_riding"), [&ride, id] { ride.allow(id); }));
        if (ride.can_ride(creature))
            out.emplace_back(MenuView::Option(texts.text("ride"), [&ride, id] { ride.ride(id); }));
        if (trade.can_request(creature))
            out.emplace_back(MenuView::Option(texts.fill("trade_with", {name}),
                                              [&trade, id] { trade.request(id); }));
        // The separator must stand before the group choices, yet whether there are some is known
        // only after adding them. With none, the resize takes it back, so two separators do not
        // meet before the name entry.
        const size_t before = out.size();
        out.emplace_back(std::nullopt);
        if (!add_group()) out.resize(before);
        out.emplace_back(std::nullopt);
    }
    // A creature on another floor skips both branches and gets this entry alone. An empty
    // clipboard function leaves the entry in place but makes it do nothing.
    out.emplace_back(MenuView::Option(texts.text("copy_name"), [clipboard, name] {
        if (clipboard) clipboard(name);
    }));
    return out;
}
