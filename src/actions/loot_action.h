#pragma once
// Picks loot lying around the character into its backpack: a single take (in front first, then
// around), the loot of one tile, or a paced run over the character's tile and its neighbours
// that takes every loot item one request at a time, waits for each to leave its tile, asks again
// when the server seems not to have heard, and gives a tile up when the server answers with a
// failure. A take asked MAX_RESENDS times without an answer is given up as if refused, so a
// silent server never gets requests without end. Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class LootAction {
public:
    static constexpr std::array<Position, 9> AROUND = {{{0, 0, 0},
                                                        {0, -1, 0},
                                                        {1, -1, 0},
                                                        {1, 0, 0},
                                                        {1, 1, 0},
                                                        {0, 1, 0},
                                                        {-1, 1, 0},
                                                        {-1, 0, 0},
                                                        {-1, -1, 0}}};
    static constexpr int64_t NO_TIME = -1;
    static constexpr int64_t ANSWER_TIMEOUT_MSEC = 1000;  // twice the move interval
    static constexpr int MAX_RESENDS = 3;                 // then the tile is given up

    LootAction(GameState& state, GameProtocol& protocol);

    bool loot(int64_t now_msec);  // starts a run; true when one started
    bool take_near();             // the first loot in front, then around
    bool take_from(const Position& position);
    bool can_take(const Position& position) const;
    bool is_looting() const { return !_tiles.empty(); }
    void update(int64_t now_msec);  // the run's step

private:
    bool _can_take() const;
    ItemPtr _top_loot(const Position& position, int* stack = nullptr) const;
    void _send(const Position& position);
    void _clear_run();

    GameState& _state;
    GameProtocol& _protocol;
    std::vector<Position> _tiles;  // still to empty; the first is current
    ItemPtr _sent;
    bool _refused = false;
    int _resends = 0;
    int64_t _last_sent_msec = NO_TIME;
    engine::ScopedConnection _messages;
};
