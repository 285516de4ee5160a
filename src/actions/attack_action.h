#pragma once
// Fighting. AttackAction starts and stops attacking and following a creature (the two exclude
// each other), picks the nearest monster for the attack key and stops following when the
// character walks by itself. FightModesAction changes one of the stance, chase and secure modes
// and sends all three. Requests are judged against what the protocol last recorded in the model.
// Main thread only.

#include <cstdint>

#include "model/game_state.h"
#include "protocol/game_protocol.h"

class AttackAction {
public:
    static constexpr int SEEN_COLUMNS = 8;  // the nearest-monster search's reach
    static constexpr int SEEN_ROWS = 6;

    AttackAction(GameState& state, GameProtocol& protocol);

    void attack(uint32_t creature_id);  // the attacked one again, or 0, stops
    void follow(uint32_t creature_id);
    void cancel_attack() { attack(0); }  // always sends a stop
    void cancel_follow() { follow(0); }
    bool is_attacking() const;
    bool is_following() const;
    void attack_nearest();  // never stops an attack
    void on_walk();         // the character walked by itself: a follow ends

private:
    bool _on_map(uint32_t creature_id) const;

    GameState& _state;
    GameProtocol& _protocol;
};

class FightModesAction {
public:
    FightModesAction(GameState& state, GameProtocol& protocol);

    void set_stance(FightModes::Stance stance);
    void set_chase(bool chase);
    void set_secure(bool secure);
    void on_walk(bool attacking);  // walking while attacking turns chasing off

private:
    GameState& _state;
    GameProtocol& _protocol;
};
