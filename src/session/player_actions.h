#pragma once
// Every player action of one game, made together when the world is entered and kept by the
// session until that game ends. Each is built on the model and the game protocol; they are wired
// to each other as walking and fighting need (a step ends a follow, a step while attacking ends
// the chase) and stepped once a frame in a fixed order. The views that hand them on to the
// player join later; until then only the session and its scripted play reach them.

#include <cstdint>
#include <string>
#include <vector>

#include "actions/attack_action.h"
#include "actions/auto_walk_action.h"
#include "actions/bank_action.h"
#include "actions/container_action.h"
#include "actions/loot_action.h"
#include "actions/move_action.h"
#include "actions/npc_trade_actions.h"
#include "actions/small_actions.h"
#include "actions/spell_actions.h"
#include "actions/use_actions.h"
#include "actions/walk_action.h"
#include "actions/walk_keys_action.h"
#include "content/item_catalog.h"
#include "content/outfit_catalog.h"
#include "engine/clock.h"
#include "engine/signal.h"
#include "engine/worker_pool.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class PlayerActions {
public:
    // The hotkey cells while no hotkey bar sizes the table: one per function key.
    static constexpr int HOTKEY_CELLS = 12;

    struct Setup {
        GameState* state = nullptr;
        GameProtocol* protocol = nullptr;
        engine::WorkerPool* pool = nullptr;  // the path searches of the auto-walk
        const ItemCatalog* catalog = nullptr;
        const OutfitCatalog* outfits = nullptr;  // which looks are mounts; none: no mounts
        engine::Clock* clock = nullptr;  // the time of a teleport
        bool smart_walk = false;
        std::vector<SpellAim> spell_aims;  // the aimed spells, from the spells table
        int hotkey_cells = HOTKEY_CELLS;
        std::vector<std::string> hotkey_files;  // read in order; a later file's cells win
    };

    explicit PlayerActions(const Setup& setup);  // every pointer of the setup is required
    ~PlayerActions();                            // finishes the auto-walk first
    PlayerActions(const PlayerActions&) = delete;
    PlayerActions& operator=(const PlayerActions&) = delete;

    void update_walking(int64_t now_msec);  // the auto-walk, then the NPC approach
    void update_items(int64_t now_msec);    // item moves, looting, then the containers
    void finish();                          // waits for the running path searches
    std::string save_hotkeys(const std::string& path) const;  // "" or the system's error text

    // In the order they are made; later ones lean on earlier ones.
    FightModesAction fight_modes;
    AttackAction attack;
    ContainerAction containers;
    UseWithAction use_with;
    MoveAction move;
    LootAction loot;
    LookAction look;
    WalkAction walk;
    WalkKeysAction walk_keys;
    AutoWalkAction auto_walk;
    TalkAction talk;
    SpellAction spells;
    TasksAction tasks;
    HotkeyAction hotkeys;
    NpcAction npc;
    RideAction ride;
    GroupAction group;
    TradeAction trade;
    BankAction bank;
    UseAction use;

private:
    engine::ConnectionGroup _connections;
};
