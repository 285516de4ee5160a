/*
 * Keeps one mark per creature id: the storm's art, the hits counted so far and the time of the
 * last one. Strike sweeps out stale marks before it writes new ones, and a second storm on a
 * marked creature restarts its count. Tick advances a mark and erases it once it is used up or
 * stale.
 */
#include "presentation/world/blight_marks.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
}  // namespace

int BlightMarks::way_of(int dx, int dy) {
    const double eighths = std::atan2(double(dx), double(dy)) / (2 * PI / BLIGHT_WAYS);
    const int way = int(std::lround(eighths));
    // The remainder keeps its sign in C++, so 8 is added: (-1, 0) gives -2 eighths and ends as 6.
    return ((way % BLIGHT_WAYS) + BLIGHT_WAYS) % BLIGHT_WAYS;
}

std::vector<BlightMarks::Target> BlightMarks::strike(std::shared_ptr<const BlightStormArt> art,
                                                     const Position& caster, const std::vector<Struck>& struck,
                                                     int64_t start_msec) {
    std::vector<Target> out;
    if (!art) return out;
    for (auto it = _marks.begin(); it != _marks.end();) {
        // With a tick of 500 msec, a mark is stale after more than 1000 msec; at exactly 1000 it
        // still holds.
        const bool stale = start_msec - it->second.last_msec > BLIGHT_TICKS_MISSED * it->second.art->tick_msec;
        it = stale ? _marks.erase(it) : std::next(it);
    }
    for (const Struck& s : struck) {
        if (s.tile.z != caster.z || (s.tile.x == caster.x && s.tile.y == caster.y)) continue;
        const int wx = caster.x - s.tile.x, wy = caster.y - s.tile.y;  // the way to the caster
        Target t{s.creature_id, s.tile, EffectCue::on(s.creature_id), 0};
        t.cue.caster = {float(wx * TILE), float(wy * TILE)};
        t.cue.among = way_of(wx, wy);
        t.start_msec = start_msec + art->front_at(std::hypot(double(wx), double(wy)));
        out.push_back(std::move(t));
        // The mark's time runs from the cast, not from the front's arrival, so the first hit must
        // come within the limit counted from the cast.
        _marks[s.creature_id] = {art, 0, start_msec};
    }
    return out;
}

std::optional<int> BlightMarks::tick(uint32_t creature_id, MagicEffect::Kind kind, int64_t drawn_msec, int marks) {
    const auto it = _marks.find(creature_id);
    if (it == _marks.end() || it->second.art->tick_on != kind) return std::nullopt;
    Mark& m = it->second;
    if (drawn_msec - m.last_msec > BLIGHT_TICKS_MISSED * m.art->tick_msec) {
        _marks.erase(it);
        return std::nullopt;
    }
    // The reader refuses a storm of no hits, so this shares the marks out without dividing by 0.
    const int among = m.ticks * marks / std::max(1, m.art->hits);
    // The share is taken before the count goes up: 9 marks over 3 hits give 0, 3 and 6.
    m.ticks++;
    m.last_msec = drawn_msec;
    if (m.ticks >= m.art->hits) _marks.erase(it);
    return among;
}

const BlightMarks::Mark* BlightMarks::mark_of(uint32_t creature_id) const {
    const auto it = _marks.find(creature_id);
    return it == _marks.end() ? nullptr : &it->second;
}
