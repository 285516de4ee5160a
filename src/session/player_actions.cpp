/*
 * Builds one game's player actions over a shared state and protocol, ties walking to fighting
 * through signals, and passes the frame steps on to the actions that need them. The links hold
 * pointers to the actions themselves, so they are undone before the actions go away.
 */
#include "session/player_actions.h"

PlayerActions::PlayerActions(const Setup& setup)
    : fight_modes(*setup.state, *setup.protocol),
      attack(*setup.state, *setup.protocol),
      containers(*setup.state, *setup.protocol),
      use_with(*setup.state, *setup.protocol),
      move(*setup.state, *setup.protocol),
      loot(*setup.state, *setup.protocol),
      look(*setup.state, *setup.protocol),
      walk(*setup.state, *setup.protocol),
      walk_keys(*setup.state, walk),
      auto_walk(*setup.state, *setup.protocol, *setup.pool),
      talk(*setup.state, *setup.protocol),
      spells(*setup.state, *setup.protocol),
      tasks(*setup.protocol),
      hotkeys(*setup.state, *setup.protocol, spells, use_with, *setup.catalog, setup.hotkey_cells),
      npc(*setup.state, *setup.protocol),
      // The outfit table tells which looks carry a rider; without one nothing is a mount, and
      // the ride action neither lets anyone ride nor mounts anything.
      ride(*setup.state, *setup.protocol,
           [outfits = setup.outfits](int look_type) {
               // Only the pointer is captured, so the outfit table must outlive the ride action.
               return outfits && outfits->is_mount(look_type);
           }),
      group(*setup.state, *setup.protocol),
      trade(*setup.state, *setup.protocol),
      bank(*setup.state, *setup.protocol, containers, look),
      use(*setup.state, *setup.protocol) {
    containers.keep_backpack_open();
    walk_keys.smart_walk = setup.smart_walk;
    spells.aim_through(use_with, setup.spell_aims);
    for (const std::string& path : setup.hotkey_files) hotkeys.load_settings(path);

    // A step the character takes by itself ends a follow; a step while attacking ends the chase.
    AttackAction* attacking = &attack;
    // The handlers below keep the addresses of members; these stay valid because the class cannot
    // be copied.
    FightModesAction* modes = &fight_modes;
    auto on_walking = [attacking] { attacking->on_walk(); };
    // Whether an attack is on is asked when the step is signalled, not when the handler is
    // connected.
    auto on_walked = [attacking, modes] { modes->on_walk(attacking->is_attacking()); };
    _connections.add(walk.walking.connect(on_walking));
    _connections.add(walk.walked.connect(on_walked));
    _connections.add(auto_walk.walking.connect(on_walking));
    _connections.add(auto_walk.walked.connect(on_walked));
    engine::Clock* clock = setup.clock;
    WalkKeysAction* keys = &walk_keys;
    // The clock is read as each teleport arrives, so it has to live as long as this connection.
    _connections.add(setup.protocol->teleported.connect(
        [keys, clock] { keys->on_teleport(clock->now_msec()); }));
}

PlayerActions::~PlayerActions() {
    // The links go first, so a signal raised while the auto-walk finishes no longer reaches the
    // handlers.
    _connections.clear();
    finish();
}

void PlayerActions::update_walking(int64_t now_msec) {
    auto_walk.update(now_msec);
    npc.update();
}

void PlayerActions::update_items(int64_t now_msec) {
    move.update(now_msec);
    loot.update(now_msec);
    containers.update(now_msec);
}

// The destructor calls this too, so after an earlier call by the owner the auto-walk is finished a
// second time.
void PlayerActions::finish() {
    auto_walk.finish();
}

std::string PlayerActions::save_hotkeys(const std::string& path) const {
    return hotkeys.save_settings(path);
}
