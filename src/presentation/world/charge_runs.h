#pragma once
// Charge runs. A charge is a spell in which a creature runs up to four tiles to its foe and
// strikes on arrival; the server shows an effect on the runner's tile whose look is a charge,
// then moves the runner tile by tile. The client shows one smooth run:
//   ChargePath   plans the character's own way to its attacked foe before the server says it;
//   CreatureRun  one run: its path (planned tiles after the ones the server confirmed), the time
//                each tile is reached, and the figure's place and heading at any moment;
//   WorldRuns    starts runs, follows the server's tiles, ends runs and times the blows of
//                runners so that they land on the arrival.
// The world painter carries each runner's figure from `runs` every frame. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "content/creature_motion.h"
#include "content/creature_strike.h"
#include "model/creature.h"
#include "model/position.h"

class GameState;
class WorldMap;

class CreatureRun {
public:
    static constexpr int TILE = 32;
    static constexpr int MOST_TILES = 4;  // the longest charge
    // A run is never carried longer than this many tiles' time after its set-off, however the
    // server moves its creature; its path never holds more than MOST_TILES + 1 tiles.
    static constexpr int LONGEST_TILES = 2 * (MOST_TILES + 1);

    CreatureRun(uint32_t creature_id, int64_t since, const Position& start, int set_off_msec,
                int tile_msec);

    uint32_t creature_id = 0;
    int64_t since = 0;
    int set_off_msec = 0;
    int tile_msec = 1;
    std::vector<Position> path;  // the start tile first
    size_t confirmed = 0;        // index in path of the last tile the server confirmed
    std::vector<double> ends;    // per tile after the start: ms after since when it is reached

    void foresee(const std::vector<Position>& tiles);
    void note(const Position& tile, double at_msec);
    void settle(const Position& tile, double at_msec);

    double tiles_at(double msec) const;
    bool arrived(double msec) const;
    CreatureMotion::Px way_px(double msec) const;  // map px from the start tile, not rounded
    double yaw_at(double msec) const;
    int64_t arrival_msec() const;  // clock ms
    bool over(int64_t now) const;
    // True once the server moved the runner off a full path: the run no longer tells where the
    // creature is and ends.
    bool outrun() const { return _outrun; }

private:
    void _add(const Position& tile, double at_msec);
    std::pair<double, double> _way(double msec) const;
    bool _outrun = false;
};

class ChargePath {
public:
    // The eight neighbour steps, north, east, south, west, north-east, south-east, south-west,
    // north-west: the order in which ties are broken.
    static std::vector<Position> steps();
    // The planned tiles from `from` (not included) to a tile next to the foe, at most `reach`
    // tiles; empty when there is none or the start is already next to the foe.
    static std::vector<Position> of(const WorldMap& map, const Position& from, const Position& foe,
                                    int reach);
    static bool next_to(const Position& a, const Position& b);

private:
    static std::optional<Position> _first_step(const WorldMap& map, const Position& from,
                                               const Position& foe, int depth);
};

class WorldRuns {
public:
    static constexpr int REACH = CreatureRun::MOST_TILES;
    using Finder = std::function<const Creature*(const Position&)>;
    // The release of a strike for the striker's 3D model (the clock ms at which its clip hits);
    // none when the striker has no model or no entry for the strike.
    using Release = std::function<std::optional<int64_t>(const Creature&, const CreatureStrike&)>;

    WorldRuns(const GameState& state, Finder creature_at, Release release = {});

    std::map<uint32_t, CreatureRun> runs;

    // A charge shown at a tile: starts its runner's run; gives the awaited blow of the
    // character's own run, or none.
    std::optional<CreatureStrike> run(const Position& from, int set_off_msec, int tile_msec,
                                      int64_t now);
    // Ends runs and notes the server's tiles; gives the ids of the runs it ended.
    std::vector<uint32_t> begin(int64_t now);
    // Times a seen blow of a runner so that its release falls on the arrival.
    void time_blow(const Creature& striker, CreatureStrike& strike);
    bool runs_now(uint32_t creature_id) const { return runs.count(creature_id) != 0; }

    // The painter's carrying of a runner: offset from its tile and heading, running or arrived.
    static void carry(const CreatureRun& run, const Position& position, int64_t now,
                      CreatureMotion& motion);

private:
    Position _server_tile(const Creature& c) const;

    const GameState& _state;
    Finder _creature_at;
    Release _release;
};
