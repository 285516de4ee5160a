#pragma once
// The creatures a blight storm struck, and the cues of their marks and later hits. When a storm
// is cast, every creature on one of its tiles (but the caster's own) gets the storm's target
// look, turned by the way to the caster (one of BLIGHT_WAYS) and started when the storm's front
// reaches it; the creature is then blighted. Each effect of the storm's tick kind that lands on
// a blighted creature shows the storm's tick look instead, its marks shared out over the storm's
// hits; after the last hit, or when no hit came for BLIGHT_TICKS_MISSED tick lengths, the
// creature is forgotten. Plain bookkeeping for the world view's effect cueing. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "content/aura_art.h"
#include "model/position.h"
#include "presentation/world/effect_cue.h"

class BlightMarks {
public:
    static constexpr int BLIGHT_WAYS = 8;
    static constexpr int BLIGHT_TICKS_MISSED = 2;
    static constexpr int TILE = 32;

    struct Struck {  // a creature standing on a struck tile
        uint32_t creature_id = 0;
        Position tile;
    };
    struct Target {  // a target look to start
        uint32_t creature_id = 0;
        Position tile;
        EffectCue cue;
        int64_t start_msec = 0;
    };
    struct Mark {
        std::shared_ptr<const BlightStormArt> art;
        int ticks = 0;
        int64_t last_msec = 0;
    };

    // The way to the caster, from the creature: 0 with the caster south of it, 2 east, 4 north,
    // 6 west (the angle of atan2(x, y) in eighths of a turn, rounded, modulo 8).
    static int way_of(int dx, int dy);

    // A storm cast from `caster` at `start_msec`: forgets the marks gone stale by then, then
    // marks every struck creature off the caster's tile and gives its target look's cue.
    std::vector<Target> strike(std::shared_ptr<const BlightStormArt> art, const Position& caster,
                               const std::vector<Struck>& struck, int64_t start_msec);
    // An effect of `kind` drawn at `drawn_msec` on a creature: the `among` of the tick look's
    // cue when it is one of the creature's hits (the creature forgotten after its last), or none
    // (the effect plays as usual; a stale mark is forgotten). `marks` is the number of marks of
    // the tick look's art.
    std::optional<int> tick(uint32_t creature_id, MagicEffect::Kind kind, int64_t drawn_msec, int marks);

    const Mark* mark_of(uint32_t creature_id) const;
    bool empty() const { return _marks.empty(); }

private:
    std::map<uint32_t, Mark> _marks;
};
