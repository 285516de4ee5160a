#pragma once
// The kiting layer's clocks and weights: a figure whose rig has a "kite" table strikes while it
// keeps walking or running another way. `FigureRun` keeps the figure's facing, which turns at a
// limited rate, and the distance walked that clocks its locomotion clips. `FigureKite` gives the
// strike layer's weight over a strike (faded in and out, held up while the rhythm expects the
// next blow, carried over from one strike into the next), chooses the body's front and the
// locomotion clip for an aim and a way of travel, and poses the figure: the legs step on the
// locomotion clip, its phase matched to the feet, while the trunk and arms play the strike
// turned toward the aim, and planted feet hold still on the ground.
//
// Spaces: pivot space is the figure's slot pivot before its turn (3D units); world tiles are a
// pivot-space point turned by a yaw, divided by UNIT_PER_TILE, plus the ground point (x east,
// z south, y up).
//
// Angles are degrees; yaws face south at 0, east at 90, north at 180, west at 270. Main thread
// only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/creature_strike.h"
#include "content/outfit_model.h"
#include "engine/json.h"
#include "engine/scene3d.h"

class PosedFigure;
struct FigureStep;

// The difference a - b brought into [-180, 180).
double angle_between(double a, double b);

// A piece held in both hands: the bone that holds it, the left hand and the left hand's pose
// relative to that bone.
struct FigureGrip {
    int bone = -1;
    int hand = -1;
    engine::Mat4 relation;
};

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
    static constexpr double BACKWARD_DEG = 90.0;
    static constexpr double BACK_DEG = 179.0;
    static constexpr double ROOT_LEAD = 0.3;
    static constexpr double LOCO_BLEND_MS = 100.0;
    static constexpr double HIPS_SHARE = 0.5;
    static constexpr double SPINE_SHARES[3] = {0.4, 0.3, 0.3};
    static constexpr int TWIST_TRIES = 3;
    static constexpr double TWIST_NEAR = 0.3;
    static constexpr int TILT_TRIES = 4;
    static constexpr double TILT_NEAR = 0.2;
    static constexpr double LEAST_WEIGHT = 0.01;
    static constexpr int HIPS_SAMPLES = 12;
    static constexpr int HEIGHT_SAMPLES = 48;
    static constexpr double ENTRY_MS[5] = {-60, -20, 20, 60, 100};
    static constexpr double EXIT_MS[5] = {0, 40, 80, 120, 150};
    static constexpr double FOOT_LOW = 0.04;
    static constexpr double FOOT_STILL = 1.5;
    static constexpr double ANCHOR_REACH = 0.15;
    static constexpr double CORRECTION_MOST = 0.3;
    static constexpr double CORRECTION_NONE = 0.35;
    static constexpr double CORRECTION_LEAST = 0.0005;
    static constexpr double RELEASE_MS = 4000.0 / 24.0;
    static constexpr int LANDING_FRAMES = 2;
    static constexpr int REST_AHEAD = 4;
    static constexpr double UNIT_PER_TILE = 0.32;
    static constexpr double LEG_REACH = 0.999;

    // A locomotion clip of the kite's table: its bearing (the body front's yaw less the
    // travel's), the tiles of one cycle and its mean hips turn.
    struct Loco {
        std::string clip;
        double bearing = 0;
        double stride = 0;
        double hips = 0;
    };

    // What one frame of kiting is given: the step pose, the strike clip and its time, the
    // weight, the ms left of the strike, whether the figure runs, the travel's yaw, the aim (the
    // yaw toward the target, in steps of 45 degrees), the ground point and the clock; and a way
    // to find the two-handed grip (none: no piece is held in both hands) and to put it back.
    struct Frame {
        const FigureStep* step = nullptr;
        std::string blow;
        double blow_time = 0;
        double weight = 0;
        double left_ms = 0;
        bool running = false;
        double going = 0;
        double aim = 0;
        FigureRun::Ground ground;
        int64_t now_msec = 0;
        std::function<std::optional<FigureGrip>()> both_fists_of;
        std::function<void(const FigureGrip&)> regrip;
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

    // Poses the figure for a frame of kiting and gives the yaw it turns to. `run` clocks the
    // locomotion clips by its distance walked and gives the last turning way.
    double pose(PosedFigure& posed, const FigureRun& run, const Frame& frame);

    bool kiting() const { return _active; }
    // Active, and some foot still held to its anchor.
    bool holding() const;
    void stop();
    bool bones_found() const { return _bones_found; }

    // The loco clip in use and its phase (for tests): empty before the first pose.
    const std::string& loco_clip() const { return _loco.clip; }
    double loco_phase() const { return _loco.phase; }
    // Chooses the phase of a loco clip whose feet heights (HEIGHT_SAMPLES pairs) best agree
    // with the step's at the look points (tiles ahead, with the step's feet heights there).
    static int phase_match(const std::vector<std::array<double, 2>>& heights, double cycle,
                           const std::vector<std::pair<double, std::array<double, 2>>>& looks);

    // One foot's planting, in world tiles.
    struct Foot {
        std::optional<engine::Vec3> anchor;
        int64_t lift_ms = -1;
        std::optional<engine::Vec3> loco_toe, last_loco, last_final, landing;
        double landing_hold = 0;
        double hold = 0;
    };
    // One new frame of a foot's planting (before any leg correction): `loco` this frame's loco
    // toe, `toe` the posed toe, `body_step` the ground walked since the last frame.
    static void plant(Foot& foot, const engine::Vec3& loco, const engine::Vec3& toe,
                      double body_step, bool anchoring, int64_t now_msec);
    const std::vector<Foot>& feet() const { return _feet; }

private:
    struct Taken {
        std::string clip;
        double cycle = 0, phase = 0, walked_from = 0;
        double bearing = 0;
    };
    double _strike_hips(PosedFigure& posed, const std::string& clip);
    double _mean_hips(PosedFigure& posed, const std::string& clip);
    const std::vector<std::array<double, 2>>& _heights(PosedFigure& posed, const std::string& clip);
    void _match(PosedFigure& posed, const FigureRun& run, const Frame& frame);
    double _loco_time(const PosedFigure& posed, const Taken& loco, double walked) const;
    double _turn(double x, const FigureRun& run);
    void _foresee(PosedFigure& posed, const FigureRun& run, const Frame& frame, double front);
    void _plant_feet(PosedFigure& posed, const Frame& frame, double yaw, bool anchoring);
    std::vector<int> _spine;
    std::array<int, 2> _shoulders = {-1, -1};
    std::map<std::string, double> _hips_of_strike, _hips_of_loco;
    std::map<std::string, std::vector<std::array<double, 2>>> _heights_of;
    Taken _loco, _previous;
    int64_t _fade_at = -1;
    double _way = 0;
    int64_t _posed_ms = -1;
    std::optional<FigureRun::Ground> _posed_ground;
    std::vector<Foot> _feet;

    bool _active = false;
    bool _bones_found = true;
    double _last_weight = 0;
    double _carried = 0;
    std::optional<int64_t> _weighed_strike;
    double _level = 0;
    int64_t _guard_ms = -1;
};
