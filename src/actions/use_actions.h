#pragma once
// The player's use and look requests. UseAction uses or opens the top usable thing of a tile.
// UseWithAction holds the aim after a multi-use item or an aimed spell was chosen, and turns the
// next click on a tile or a creature into the matching use-with, use-on-creature or aimed cast.
// LookAction asks the server to describe a thing and records in the model what was asked, so
// the answer can be tied to it. Every request needs a character that can act. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class UseAction {
public:
    // Types a plain use does not take: containers are opened, corpses looted, multi-use items
    // need a target.
    static constexpr uint64_t NOT_YET =
        ItemType::CONTAINER | ItemType::LYING_CORPSE | ItemType::MULTI_USE;

    UseAction(GameState& state, GameProtocol& protocol);

    bool use_on(const Position& position);  // true when sent
    bool can_use(const Position& position) const;
    bool open_on(const Position& position);  // a container on top
    bool can_open(const Position& position) const;
    bool can_open_bank(const Position& position) const;  // a depot on top

private:
    ItemPtr _top_use_item(const Position& position, int* stack = nullptr) const;
    bool _send_use(const Position& position);

    GameState& _state;
    GameProtocol& _protocol;
};

class UseWithAction {
public:
    static constexpr int NOTHING = -1;

    UseWithAction(GameState& state, GameProtocol& protocol);

    bool start(int container_id, int slot);                    // aims a multi-use item of a cell
    bool start_carried(const ItemType& item_type, int fluid);  // aims an item by its type
    bool start_spell(std::string_view spell_name, bool at_player = false);
    bool use_on_tile(const Position& position);      // ends the aim; true when sent
    bool use_on_creature(const Creature& creature);  // ends the aim; true when sent
    bool use_on_self(int container_id, int slot);
    void stop();
    bool is_aiming() const { return _item_id != NOTHING || !_spell.empty(); }
    int aimed_item() const { return _item_id; }
    const std::string& aimed_spell() const { return _spell; }

    engine::Signal<bool> aiming_changed;
    engine::Signal<uint32_t> used_on_creature;

private:
    bool _kept_item_there() const;
    bool _cast_on(const Creature& creature);
    bool _cast_at(const Position& position);

    GameState& _state;
    GameProtocol& _protocol;
    int _container_id = NOTHING;
    int _slot = NOTHING;
    int _item_id = NOTHING;
    int _fluid = 0;
    std::string _spell;
    bool _spell_at_player = false;
};

class LookAction {
public:
    LookAction(GameState& state, GameProtocol& protocol);

    bool look_in(int container_id, int slot);  // each: true when sent, the subject recorded
    bool look_worn(LocalPlayer::Slot slot);
    bool look_at(const Position& position);

private:
    GameState& _state;
    GameProtocol& _protocol;
};
