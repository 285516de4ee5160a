/*
 * Turns a charge into a smooth run of a creature's figure, timed in milliseconds since the charge
 * was shown. WorldRuns::run opens a CreatureRun on the start tile and, for the character's own
 * charge at an attacked foe, fills in the tiles that ChargePath plans. From then on begin() feeds
 * in the tile the server gives for the runner, which confirms the plan or replaces the rest of it,
 * and drops finished runs. When the runner's blow is seen, time_blow() cuts the path to its
 * confirmed part and shifts the blow to the arrival, while carry() hands the figure's offset and
 * heading to its motion.
 */
#include "presentation/world/charge_runs.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/game_state.h"
#include "model/world_map.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The arguments of atan2 are swapped so that 0 degrees points along +y and the angle grows toward
// +x: (0, 1) gives 0, (1, 0) gives 90, (0, -1) gives 180, and (-1, 0) gives -90, which wraps to
// 270.
double degrees_of(int dx, int dy) {
    if (dx == 0 && dy == 0) return 0.0;
    double d = std::atan2(double(dx), double(dy)) * 180.0 / PI;
    if (d < 0) d += 360.0;
    return d;
}

int chebyshev(const Position& a, const Position& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

}  // namespace

// ---- CreatureRun ----

CreatureRun::CreatureRun(uint32_t id, int64_t since_msec, const Position& start, int set_off,
                         int tile)
    : creature_id(id),
      since(since_msec),
      set_off_msec(std::max(set_off, 0)),
      tile_msec(std::max(tile, 1)),
      path{start} {
}

// A tile starts when the one before it ends, or at at_msec if that is later, so steps never
// overlap but may leave a pause. With set-off 100 and 200 ms a tile, two planned tiles end at 300
// and 500; one added at 650 ends at 850. Since ends skips the start tile, it stays one shorter
// than path.
void CreatureRun::_add(const Position& tile, double at_msec) {
    const double last = ends.empty() ? double(set_off_msec) : ends.back();
    path.push_back(tile);
    ends.push_back(std::max(last, at_msec) + double(tile_msec));
}

void CreatureRun::foresee(const std::vector<Position>& tiles) {
    for (const Position& t : tiles) {
        if (path.size() >= size_t(MOST_TILES + 1)) break;
        // Time 0 lies before any end, so planned tiles follow one another from the set-off without
        // a pause.
        _add(t, 0.0);
    }
}

void CreatureRun::note(const Position& tile, double at_msec) {
    // begin() reports the same tile again while the runner stands still, so a repeat must change
    // nothing. A tile on another floor is ignored too, since the path stays on one floor.
    if (tile == path[confirmed] || tile.z != path.front().z) return;
    // A tile further along the plan confirms the ones skipped before it as well, and their times
    // stay as planned, so the figure does not jump when the server's moves are seen late or
    // several at once.
    for (size_t i = confirmed + 1; i < path.size(); i++) {
        if (path[i] == tile) {
            confirmed = i;
            return;
        }
    }
    // The server left the plan: the unconfirmed tiles go, and the new tile is joined to the last
    // confirmed one. Both vectors must shrink together, ends to one entry fewer than path.
    path.resize(confirmed + 1);
    ends.resize(confirmed);
    if (path.size() >= size_t(MOST_TILES + 1)) {
        // A creature that keeps moving past the longest charge is no longer running it.
        _outrun = true;
        return;
    }
    _add(tile, at_msec);
    confirmed = path.size() - 1;
}

void CreatureRun::settle(const Position& tile, double at_msec) {
    // Noting comes first so that the runner's last tile counts as confirmed before the rest of the
    // plan is cut. Afterwards arrival_msec() is the end of the last confirmed tile, no longer that
    // of the plan.
    note(tile, at_msec);
    path.resize(confirmed + 1);
    ends.resize(confirmed);
}

// Gives whole tiles covered plus the share of the current one. With ends 300 and 500 and 200 ms a
// tile, 400 ms gives 1.5; before 100 ms it gives 0. In a pause between two tiles the loop breaks
// and the value rests on the whole number.
double CreatureRun::tiles_at(double msec) const {
    double covered = 0.0;
    for (size_t k = 0; k < ends.size(); k++) {
        const double start = ends[k] - double(tile_msec);
        if (msec < start) break;
        covered = double(k) + std::min((msec - start) / double(tile_msec), 1.0);
    }
    return covered;
}

bool CreatureRun::arrived(double msec) const {
    // A run that has no tile after its start counts as arrived at once, even before its set-off.
    return tiles_at(msec) >= double(path.size() - 1);
}

std::pair<double, double> CreatureRun::_way(double msec) const {
    if (path.size() < 2) return {0.0, 0.0};
    const double c = tiles_at(msec);
    // The index stops at the last pair of tiles, so that path[k + 1] exists at the end of the run.
    // With three tiles and 2.0 covered, k is 1 and the share is 1, which is exactly the last tile.
    const size_t k = std::min(size_t(std::max(0.0, std::floor(c))), path.size() - 2);
    const double share = std::clamp(c - double(k), 0.0, 1.0);
    const Position& a = path[k];
    const Position& b = path[k + 1];
    const Position& s = path.front();
    const double x = (double(a.x - s.x) + double(b.x - a.x) * share) * TILE;
    const double y = (double(a.y - s.y) + double(b.y - a.y) * share) * TILE;
    return {x, y};
}

CreatureMotion::Px CreatureRun::way_px(double msec) const {
    const auto [x, y] = _way(msec);
    return {int(std::round(x)), int(std::round(y))};
}

double CreatureRun::yaw_at(double msec) const {
    if (path.size() < 2) return 0.0;
    // After the arrival the last step's heading is kept, so the figure goes on facing the way it
    // ran.
    const size_t last = path.size() - 2;
    const size_t k = std::min(size_t(std::max(0.0, std::floor(tiles_at(msec)))), last);
    const Position step = path[std::min(k + 1, path.size() - 1)] - path[k];
    return degrees_of(step.x, step.y);
}

int64_t CreatureRun::arrival_msec() const {
    if (ends.empty()) return since + set_off_msec;
    return since + int64_t(std::llround(ends.back()));
}

bool CreatureRun::over(int64_t now) const {
    if (_outrun) return true;
    const int64_t elapsed = now - since;
    // The hard limit, which ends a run even if late tiles keep moving its arrival on. With set-off
    // 100 and 200 ms a tile it falls at 100 + 10 * 200 = 2100 ms.
    if (elapsed >= int64_t(set_off_msec) + int64_t(LONGEST_TILES) * tile_msec) return true;
    // A run that has arrived is still held until five tiles' time after the set-off, 1100 ms in
    // the same example, so that further tiles from the server can still extend it.
    return now >= arrival_msec() &&
           elapsed >= int64_t(set_off_msec) + (MOST_TILES + 1) * int64_t(tile_msec);
}

// ---- ChargePath ----

std::vector<Position> ChargePath::steps() {
    std::vector<Position> out;
    for (const Creature::Offset& o : Creature::OFFSETS) out.push_back(o.delta);
    return out;
}

bool ChargePath::next_to(const Position& a, const Position& b) {
    return a.z == b.z && chebyshev(a, b) == 1;
}

// Searches breadth first, one level per step, and carries with each reached tile the first step
// that led to it. The first tile found next to the foe therefore gives a shortest way, and equal
// ways are settled by the order of steps().
std::optional<Position> ChargePath::_first_step(const WorldMap& map, const Position& from,
                                                const Position& foe, int depth) {
    struct Reached {
        Position tile;
        Position first;
    };
    std::set<Position> tried{from};
    std::vector<Reached> level{{from, from}};
    const std::vector<Position> moves = steps();
    for (int d = 0; d < depth && !level.empty(); d++) {
        std::vector<Reached> next;
        for (const Reached& r : level) {
            for (const Position& step : moves) {
                const Position t = r.tile + step;
                // The insert comes first in the test, so a blocked tile is marked as well and
                // looked up once. The foe's own tile is never entered, and a tile the map does not
                // know counts as blocked.
                if (!tried.insert(t).second || t == foe) continue;
                const Tile* tile = map.find_tile(t);
                if (!tile || !tile->is_walkable()) continue;
                const Position first = d == 0 ? t : r.first;
                if (next_to(t, foe)) return first;
                next.push_back({t, first});
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::vector<Position> ChargePath::of(const WorldMap& map, const Position& from, const Position& foe,
                                     int reach) {
    std::vector<Position> plan;
    Position at = from;
    // Searches again from each new tile with the steps that remain. A way that does not end beside
    // the foe within reach is given up whole, so callers never get part of one.
    while (!next_to(at, foe) && int(plan.size()) < reach) {
        const std::optional<Position> step = _first_step(map, at, foe, reach - int(plan.size()));
        if (!step) return {};
        at = *step;
        plan.push_back(at);
    }
    if (!next_to(at, foe)) return {};
    return plan;
}

// ---- WorldRuns ----

WorldRuns::WorldRuns(const GameState& state, Finder creature_at, Release release)
    : _state(state), _creature_at(std::move(creature_at)), _release(std::move(release)) {
}

Position WorldRuns::_server_tile(const Creature& c) const {
    // For the character the position the server confirmed is used instead of the creature's own
    // position.
    return c.id == _state.player.id ? _state.player.server_position : c.position;
}

std::optional<CreatureStrike> WorldRuns::run(const Position& from, int set_off_msec, int tile_msec,
                                             int64_t now) {
    const Creature* runner = nullptr;
    // The character is tested first, so it is taken as the runner even if another creature shares
    // its tile.
    const bool own = _state.player.has_position && from == _state.player.server_position;
    if (own) {
        CreaturePtr c = _state.get_creature(_state.player.id);
        runner = c.get();
    } else if (_creature_at) {
        runner = _creature_at(from);
    }
    if (!runner) return std::nullopt;
    const uint32_t id = runner->id;
    // emplace keeps an entry that already exists, so an earlier run of this creature must go first
    // for the new one to take its place.
    runs.erase(id);
    CreatureRun& r =
        runs.emplace(id, CreatureRun(id, now, from, set_off_msec, tile_msec)).first->second;
    // Another creature's run starts with no plan and grows as begin() notes its tiles.
    if (!own) return std::nullopt;
    const uint32_t attacked = _state.targets.attacking;
    const CreaturePtr foe = attacked ? _state.get_creature(attacked) : nullptr;
    if (!foe || !foe->is_on_map) return std::nullopt;
    // With no way to the foe, or when already beside it, the plan is empty and the blow falls due
    // right at the set-off.
    r.foresee(ChargePath::of(_state.map, from, foe->position, REACH));
    CreatureStrike blow(r.arrival_msec(), "attack", foe->position);
    blow.awaited = true;
    blow.hit_msec = r.arrival_msec();
    return blow;
}

std::vector<uint32_t> WorldRuns::begin(int64_t now) {
    std::vector<uint32_t> ended;
    for (auto it = runs.begin(); it != runs.end();) {
        const CreaturePtr c = _state.get_creature(it->first);
        if (!c || it->second.over(now)) {
            ended.push_back(it->first);
            it = runs.erase(it);
            continue;
        }
        CreatureRun& r = it->second;
        r.note(_server_tile(*c), double(now - r.since));
        // The note above can itself take the runner past a full path, after over() was asked, so
        // this is checked again before the run is kept.
        if (r.outrun()) {
            ended.push_back(it->first);
            it = runs.erase(it);
            continue;
        }
        ++it;
    }
    return ended;
}

void WorldRuns::time_blow(const Creature& striker, CreatureStrike& strike) {
    auto it = runs.find(striker.id);
    if (it == runs.end()) return;
    CreatureRun& r = it->second;
    // The path must be settled before the arrival is read, or tiles the runner never reached would
    // delay the blow.
    r.settle(_server_tile(striker), double(strike.msec - r.since));
    if (!_release) return;
    const std::optional<int64_t> release = _release(striker, strike);
    if (!release) return;
    // The blow is moved so that its release meets the arrival, but never lands before the time it
    // was seen. Seen at 1000 with release 1300 and arrival 1500, it starts at 1200 and hits at
    // 1500.
    const int64_t arrival = std::max(r.arrival_msec(), strike.msec);
    strike.msec += arrival - *release;
    strike.hit_msec = arrival;
}

void WorldRuns::carry(const CreatureRun& run, const Position& position, int64_t now,
                      CreatureMotion& motion) {
    const double msec = double(now - run.since);
    const Position& start = run.path.front();
    const CreatureMotion::Px way = run.way_px(msec);
    // The offset is measured from the creature's current tile, so the figure keeps its place when
    // that tile changes under it. Started at x 10, now on x 12 and 40 px along, it is drawn at -2
    // * 32 + 40 = -24 px.
    const CreatureMotion::Px offset = {(start.x - position.x) * CreatureRun::TILE + way.x,
                                       (start.y - position.y) * CreatureRun::TILE + way.y};
    if (run.arrived(msec)) {
        motion.carry(offset, run.yaw_at(msec));
    } else {
        motion.run_along(offset, run.yaw_at(msec), run.tiles_at(msec), run.tile_msec);
    }
}
