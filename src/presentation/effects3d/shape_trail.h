#pragma once
// The shapeshift's walking trail: while the changed creature walks, leaves fall from its steps
// and two ribbons of wind stream behind it. The effect stage feeds the look the place it follows
// every frame (absolute world units, x east, z south); the trail records the walked distance, the
// point and the heading whenever the place moved, and is drawn from that record alone.
//
// A point at walked distance w: the origin with heading 0 when nothing is recorded; the first
// entry before it; past the last, the last point moved along the last heading (forward
// (sin h, 0, cos h)) by the distance beyond; otherwise the two bracketing entries mixed linearly,
// the heading turned along the shorter way. A walk starts at the first move after standing and
// is taken to stop STILL_MSEC after the last move (so the wind fades as the creature halts).

#include <optional>
#include <vector>

#include "content/druid_art.h"
#include "engine/math3d.h"
#include "presentation/effects3d/effect_meshes.h"

class ShapeTrail {
public:
    static constexpr double RECORD_STEP = 1e-09;  // tiles
    static constexpr int STILL_MSEC = 400;
    static constexpr double LEAF_BEHIND_TILES = 0.3, LEAF_RISE_TILES = 0.34, LEAF_FLOOR_UNITS = 0.008;
    static constexpr double LEAF_MSEC = 900, LEAF_RISE_MSEC = 320, LEAF_SHRINK_MSEC = 520, LEAF_SPIN = 0.012;
    static constexpr double LEAF_GONE = 0.05, LEAF_HALF_LENGTH = 0.085, LEAF_HALF_WIDTH = 0.045, LEAF_SCALE = 1.25;
    static constexpr double LEAF_SHADE = 0.72;
    static constexpr double WIND_AHEAD = 0.25, WIND_LENGTH = 1.3, WIND_WIDTH = 0.05, WIND_WIDTH_POWER = 0.7;
    static constexpr double WIND_ALPHA = 0.75, WIND_LEAST = 0.02;
    static constexpr int WIND_POINTS = 15;
    static constexpr double WIND_IN_FROM = 150, WIND_IN_TO = 450, WIND_OUT_FROM = 320, WIND_OUT_TO = 60;
    // (across, up) tiles of the two ribbons, "glow" and "green".
    static constexpr double WIND_SIDES[2][2] = {{0.34, 0.74}, {-0.34, 0.52}};

    struct Entry {
        double walked = 0;  // tiles
        engine::Vec3 point;  // world units
        double heading = 0;  // degrees; forward (sin h, 0, cos h)
    };

    // The place followed at a look's age.
    void follow(engine::Vec3 place, int age_msec);
    // Takes an entry when the walked distance passes the last one's by more than RECORD_STEP.
    void record(double walked, engine::Vec3 point, double heading);
    Entry at(double walked) const;
    double walked() const { return _walked; }
    double pace() const;  // tiles a second over the walk; 0 before one
    std::optional<int> walk_start() const { return _start; }
    std::optional<int> walk_stop() const;
    const std::vector<Entry>& entries() const { return _record; }

    // Draws the leaves into `solid` and the wind into `glow`, in the look's space round `origin`
    // (the place followed now), at the look's age.
    void draw(const ShapeshiftArt& art, int age_msec, engine::Vec3 origin, EffectSketch& solid,
              EffectSketch& glow) const;

private:
    std::vector<Entry> _record;
    std::optional<engine::Vec3> _last;
    double _walked = 0, _walked_at_start = 0;
    std::optional<int> _start, _moved;  // the walk's first and latest move
};
