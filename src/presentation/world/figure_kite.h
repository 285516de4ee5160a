#pragma once
// The kiting layer's clocks and weights: a figure whose rig has a "kite" table strikes while it
// keeps walking or running another way. `FigureRun` keeps the figure's facing, which turns at a
// limited rate, and the distance walked that clocks its locomotion clips. `FigureKite` gives the
// strike layer's weight over a strike (faded in and out, held up while the rhythm expects the
// next blow, carried over from one strike into the next) and chooses the body's front and the
// locomotion clip for an aim and a way of travel.
//
// Angles are degrees; yaws face south at 0, east at 90, north at 180, west at 270. Main thread
// only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/creature_strike.h"
#include "content/outfit_model.h"
#include "engine/json.h"
#include "engine/scene3d.h"

// The difference a - b brought into [-180, 180).
double angle_between(double a, double b);

class FigureRun {
public:
    static constexpr double TURN_DEG_PER_S = 300.0;
    static constexpr int64_t STALE_MS = 250;
    static constexpr double STEP_MOST = 1.0;  // tiles: a longer jump is not walked

    struct Ground {
        double x = 0, y = 0;  // tiles
    };

    // From the rig's kite table; logs when its "run" table has no clip running ahead.
    explicit FigureRun(const engine::Json& kite);

    // The facing yaw this frame, turned toward `to` (at once when asked, at the first call or
    // after STALE_MS without one); the ground walked since the last call is added to `walked`.
    double face(double to, bool at_once, Ground ground, int64_t now_msec);
    // Sets the facing; a turn not near 0 notes its way.
    void faced(double degrees);
    void forget();

    const std::string& run_clip() const { return _run_clip; }
    double stride = 0;   // tiles one cycle of the run clip covers
    double walked = 0;   // tiles
    double turning = 1;  // the sign of the last turn
    std::optional<double> facing() const { return _facing; }

private:
    std::string _run_clip;
    std::optional<Ground> _ground;
    int64_t _last_ms = -1;
    std::optional<double> _facing;
};

class FigureKite {
public:
    static constexpr double FRONTS[5] = {-90, -45, 0, 45, 90};
    static constexpr double SIDE_STRIKE_DEG = 90;
    static constexpr double BACK_STRIKE_DEG = 135;
    static constexpr double FRONT_STEP_DEG = 45;
    static constexpr double FRONT_COST = 2.0;
    static constexpr double BLEND_IN_MS = 100.0;
    static constexpr double BLEND_OUT_MS = 150.0;

    // A locomotion clip of the kite's table: its bearing (the body front's yaw less the
    // travel's), the tiles of one cycle and its mean hips turn.
    struct Loco {
        std::string clip;
        double bearing = 0;
        double stride = 0;
        double hips = 0;
    };

    // Checks the kite's spine and shoulder bones against the skeleton (logged once when any is
    // missing; the kite is made anyway).
    FigureKite(const engine::Json& kite, const engine::Skeleton3D& skeleton);

    static bool kites(const OutfitModel& model);
    static bool whole(const OutfitModel& model, const CreatureStrike* strike);
    // The strike layer's weight: faded in over BLEND_IN_MS from the strike's start and out over
    // BLEND_OUT_MS after its end; 0 without an entry or outside that.
    static double weight(const engine::Json* played, const CreatureStrike& strike, int64_t now_msec);
    static double strike_clip_time(const engine::Json* played, const CreatureStrike& strike, int64_t now_msec);
    static double left_ms(const engine::Json* played, const CreatureStrike& strike, int64_t now_msec);
    // The body's front relative to the aim (one of FRONTS) and its locomotion clip, for an aim,
    // a travel yaw and the strike's hips turn; null clip when the table is empty.
    static std::pair<double, const Loco*> front_of(double aim, double going, double strike_hips,
                                                   const std::vector<Loco>& table);
    // The table of "walk" or "run" loco clips, in the table's order, with hips turns of 0.
    static std::vector<Loco> table_of(const engine::Json& kite, bool running);

    // The weight held up while guarded (rising over BLEND_IN_MS, falling over BLEND_OUT_MS).
    double guard(double weight, bool guarded, int64_t now_msec);
    // The weight carried over from the last strike into a new one until the new one reaches it.
    double weigh(double weight, int64_t strike_msec);
    // What a pose of the layer notes: the kite is active and posed with this weight.
    void posed_with(double weight);

    bool kiting() const { return _active; }
    void stop();
    bool bones_found() const { return _bones_found; }

private:
    bool _active = false;
    bool _bones_found = true;
    double _last_weight = 0;
    double _carried = 0;
    std::optional<int64_t> _weighed_strike;
    double _level = 0;
    int64_t _guard_ms = -1;
};
