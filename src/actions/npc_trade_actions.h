#pragma once
// NPCs and trade. NpcAction opens an NPC's window when the character is near enough, walks the
// character next to one that is too far and opens the window on arrival, and sends the choices
// made in an NPC window. TradeAction carries a trade between two players. Distances count from
// the character's position (predicted while walking), on its floor only. Main thread only.

#include <cstdint>

#include "actions/auto_walk_action.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class NpcAction {
public:
    static constexpr int WINDOW_RANGE = 3;
    static constexpr int TALK_RANGE = 2;
    static constexpr int64_t MAX_SHOP_COUNT = 100;
    static constexpr int64_t MAX_COUNT = 4294967295;
    static constexpr uint32_t NO_NPC = 0;
    static constexpr Position NOWHERE{-1, -1, -1};

    NpcAction(GameState& state, GameProtocol& protocol);

    bool in_reach(uint32_t npc_id) const;
    bool window_in_reach(uint32_t npc_id) const;
    void open(uint32_t npc_id);
    void talk_to(uint32_t npc_id, AutoWalkAction& auto_walk, int64_t now_msec);
    void update();  // every frame, after the auto-walk's
    void cancel() {
        _approached = 0;
        _auto_walk = nullptr;
    }
    bool is_approaching() const { return _approached != 0; }
    uint32_t nearest_in_reach() const;
    void choose(int page, int entry, int64_t count);
    Position free_tile_beside(const Creature& npc) const;  // NOWHERE when none

private:
    int _distance(const Creature& c) const;  // -1 off the floor or the map

    GameState& _state;
    GameProtocol& _protocol;
    uint32_t _approached = 0;
    AutoWalkAction* _auto_walk = nullptr;
};

class TradeAction {
public:
    static constexpr int TRADE_RANGE = 2;
    static constexpr int OFFER_SLOTS = 12;

    TradeAction(GameState& state, GameProtocol& protocol);

    bool in_reach(uint32_t creature_id) const;
    bool can_request(const Creature& creature) const;
    void request(uint32_t creature_id);
    bool offer_container_item(int container_id, int cell);
    bool offer_inventory_item(LocalPlayer::Slot slot);
    void withdraw(int index);
    void set_money(int64_t gold, int64_t bank);
    void accept();
    void look(bool partners, int index);
    void close();

private:
    bool _may_change() const;
    bool _may_add() const;

    GameState& _state;
    GameProtocol& _protocol;
};
