/*
 * Poses a figure that moves one way while it strikes another: legs and body follow a locomotion
 * clip, trunk and arms follow the strike, and the spine is twisted to the aim. FigureRun keeps the
 * eased facing and the distance walked, and that distance, not the clock, drives the locomotion
 * clip. FigureKite turns a strike's timing into a weight, and pose() uses it to choose a front,
 * blend the clips and then correct hips, chest and feet. All clips are read through the figure's
 * one skeleton, so each reading must be copied before the next seek overwrites it. The locomotion
 * phase, cross-fade and foot anchors carry over from frame to frame until stop().
 */
#include "presentation/world/figure_kite.h"

#include <algorithm>
#include <cmath>

#include "content/json_numbers.h"
#include "presentation/world/figure_bones.h"
#include "presentation/world/figure_posing.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

// The signed turn from b to a, in degrees from -180 up to but not including 180. For 10 and 350 it
// is 20, for 350 and 10 it is -20, and exactly opposite directions give -180.
double angle_between(double a, double b) {
    double d = std::fmod(a - b + 180.0, 360.0);
    if (d < 0) d += 360.0;
    return d - 180.0;
}

namespace {

double wrap360(double d) {
    double r = std::fmod(d, 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative angle plus 360 can round to 360 itself, which would fall outside the range.
    return r >= 360.0 ? 0.0 : r;
}

double smooth(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Span {
    double from = 0, to = 0, pace = 0, time = 0;
};

// The strike's span, pace (clip seconds a ms) and its clip time now, unclamped; none without an
// entry or with a span that takes no time.
std::optional<Span> span_of(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    if (!played || !played->is_object()) return std::nullopt;
    Span s;
    s.from = JsonNumbers::real((*played)["from"]);
    s.to = JsonNumbers::real((*played)["to"]);
    const double ms = JsonNumbers::real((*played)["ms"]);
    if (!(ms > 0) || !(s.to > s.from)) return std::nullopt;
    s.pace = (s.to - s.from) / ms * strike.speed;
    // A strike speed of zero or less ends here too, so whoever gets a span may divide by its pace.
    if (!(s.pace > 0)) return std::nullopt;
    s.time = strike.awaited || strike.wound_up
                 ? JsonNumbers::real((*played)["hit"]) + double(now_msec - strike.hit_msec) * s.pace
                 : s.from + double(now_msec - strike.msec) * s.pace;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FigureRun

FigureRun::FigureRun(const Json& kite) {
    const Json& run = kite["run"];
    // Each entry holds a bearing and a stride. The clip whose bearing is zero is the one running
    // straight ahead, and the last such entry wins. The fallback of 1.0 keeps an entry without a
    // usable bearing from being taken for it.
    for (const auto& [clip, entry] : run.members()) {
        if (std::abs(JsonNumbers::real(entry.at(0), 1.0)) < 1e-9) {
            _run_clip = clip;
            stride = JsonNumbers::real(entry.at(1));
        }
    }
    if (_run_clip.empty() || !(stride > 0)) {
        engine::Log::error(Text::format("FigureRun: the rig's kite has no Loco clip running ahead: %s", run.dump()));
    }
}

void FigureRun::faced(double degrees) {
    const double to = wrap360(degrees);
    if (_facing) {
        // Remembers which way the figure last turned, 1 for growing degrees and -1 for falling
        // ones. Standing still leaves it as it was, and _turn uses it when a turn could go either
        // way round.
        const double turn = angle_between(to, *_facing);
        if (std::abs(turn) > 1e-6) turning = turn < 0 ? -1.0 : 1.0;
    }
    _facing = to;
}

double FigureRun::face(double to, bool at_once, Ground ground, int64_t now_msec) {
    // Further calls in the same millisecond get the same answer, so asking twice neither turns the
    // figure further nor counts its step twice.
    if (_facing && now_msec == _last_ms) return *_facing;
    const int64_t since = now_msec - _last_ms;
    // The facing jumps to its goal on the first call, when asked to, when time ran backwards, or
    // after a gap longer than STALE_MS, where easing on from an old facing would mean nothing.
    if (!_facing || at_once || _last_ms < 0 || since < 0 || since > STALE_MS) {
        faced(to);
    } else {
        // The turn is limited by the time passed: 50 ms allow a twentieth of TURN_DEG_PER_S.
        // angle_between makes it take the shorter way round.
        const double most = TURN_DEG_PER_S * double(since) / 1000.0;
        faced(*_facing + std::clamp(angle_between(to, *_facing), -most, most));
    }
    if (_ground) {
        const double d = std::hypot(ground.x - _ground->x, ground.y - _ground->y);
        // A longer step is taken as a jump and not as walking. Counted, it would throw the
        // locomotion clip to an unrelated phase.
        if (d <= STEP_MOST) walked += d;
    }
    _ground = ground;
    _last_ms = now_msec;
    return *_facing;
}

void FigureRun::forget() {
    // Back to the state before the first call of face(), so that the next one jumps to its
    // direction instead of easing from an old one.
    walked = 0;
    turning = 1;
    _facing.reset();
    _ground.reset();
    _last_ms = -1;
}

// ---------------------------------------------------------------------------------------------
// FigureKite

FigureKite::FigureKite(const Json& kite, const engine::Skeleton3D& skeleton) {
    // The order in the rig matters. At most three spine bones are used and the last of them is
    // taken as the chest in pose(); the shoulders follow, left before right, as facing() expects.
    std::vector<std::string> names;
    for (const Json& b : kite["spine"].elements()) names.push_back(b.is_string() ? b.as_string() : b.dump());
    const size_t spine = std::min<size_t>(names.size(), 3);
    for (const Json& b : kite["shoulders"].elements()) names.push_back(b.is_string() ? b.as_string() : b.dump());
    for (const std::string& n : names) _bones_found = _bones_found && skeleton.find_bone(n) >= 0;
    // A name the skeleton lacks is stored as a negative index. turn_global skips such a bone and
    // facing() answers 0 for it.
    for (size_t i = 0; i < spine; ++i) _spine.push_back(skeleton.find_bone(names[i]));
    if (names.size() >= spine + 2) {
        _shoulders = {skeleton.find_bone(names[spine]), skeleton.find_bone(names[spine + 1])};
    }
    if (!_bones_found) {
        engine::Log::error(Text::format("FigureKite: the rig's kite names bones its skeleton lacks: %s", kite.dump()));
    }
}

bool FigureKite::kites(const OutfitModel& model) { return model.rig()["kite"].is_object(); }

bool FigureKite::whole(const OutfitModel& model, const CreatureStrike* strike) {
    if (!strike) return false;
    for (const Json& w : model.rig()["kite"]["whole"].elements()) {
        if (w.is_string() && w.as_string() == strike->clip) return true;
    }
    return false;
}

double FigureKite::weight(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    const std::optional<Span> s = span_of(played, strike, now_msec);
    if (!s) return 0.0;
    // Rises over BLEND_IN_MS from the strike's start and falls over BLEND_OUT_MS after its end. A
    // strike of 600 ms weighs 0.5 halfway through the blend in, and 0.5 again half of BLEND_OUT_MS
    // past the 600. One shorter than BLEND_IN_MS never reaches 1.
    const double at = (s->time - s->from) / s->pace, lasts = (s->to - s->from) / s->pace;
    if (at < 0 || at > lasts + BLEND_OUT_MS) return 0.0;
    return smooth(at / BLEND_IN_MS) * (1.0 - smooth((at - lasts) / BLEND_OUT_MS));
}

double FigureKite::strike_clip_time(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    const std::optional<Span> s = span_of(played, strike, now_msec);
    // Clamped because the weight outlasts the strike: during the blend out the clip stays on its
    // last pose.
    return s ? std::clamp(s->time, s->from, s->to) : 0.0;
}

double FigureKite::left_ms(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    const std::optional<Span> s = span_of(played, strike, now_msec);
    if (!s) return 0.0;
    // Goes below zero once the strike is over: 700 ms into one of 600 ms it is -100.
    return (s->to - s->from) / s->pace - (s->time - s->from) / s->pace;
}

std::vector<FigureKite::Loco> FigureKite::table_of(const Json& kite, bool running) {
    // A rig without a "run" table uses its walk table for running too. The hips are left at 0
    // here, since they have to be measured on a figure, and pose() fills them in.
    const Json& t = running && kite["run"].is_object() ? kite["run"] : kite["walk"];
    std::vector<Loco> out;
    for (const auto& [clip, entry] : t.members()) {
        out.push_back({clip, JsonNumbers::real(entry.at(0)), JsonNumbers::real(entry.at(1)), 0.0});
    }
    return out;
}

std::pair<double, const FigureKite::Loco*> FigureKite::front_of(double aim, double going, double strike_hips,
                                                                const std::vector<Loco>& table) {
    // The angle between aim and movement decides how the legs may step. A strike about ahead
    // allows only fronts near the way of going, one about behind only fronts turned well away from
    // it, and one to the side only those in between.
    const double off = std::abs(angle_between(aim, going));
    double best_turn = 0, best_cost = 1e300;
    const Loco* best = nullptr;
    bool any = false;
    for (double t : FRONTS) {
        const double front = aim + t;
        const double b = std::abs(angle_between(front, going));
        const bool allowed = off <= SIDE_STRIKE_DEG ? b <= FRONT_STEP_DEG
                             : off >= BACK_STRIKE_DEG ? b >= BACK_STRIKE_DEG
                                                      : b >= FRONT_STEP_DEG && b <= BACK_STRIKE_DEG;
        if (!allowed) continue;
        const double bearing = angle_between(front, going);
        const Loco* loco = nullptr;
        // The clip nearest in bearing serves this front; on a tie the earlier entry stays.
        for (const Loco& l : table) {
            if (!loco || std::abs(angle_between(l.bearing, bearing)) < std::abs(angle_between(loco->bearing, bearing))) {
                loco = &l;
            }
        }
        const double hips = loco ? loco->hips : 0.0;
        // The twist left for the spine, from the hips of the strike to those of the step, plus
        // FRONT_COST for each 45 degrees the front leaves the aim. A front 90 degrees off must
        // therefore save more than twice FRONT_COST in twist to win.
        const double cost = std::abs(angle_between(aim + strike_hips, front + hips)) + std::abs(t) / 45.0 * FRONT_COST;
        if (!any || cost < best_cost) {
            any = true;
            best_cost = cost;
            best_turn = t;
            best = loco;
        }
    }
    // If no front is allowed the turn is 0 and the clip null; with an empty table the clip is null
    // too, and pose() checks for that.
    return {best_turn, best};
}

double FigureKite::guard(double weight, bool guarded, int64_t now_msec) {
    // Keeps the blend up between strikes while the figure is on guard. The level starts from the
    // current weight and gains 1 over BLEND_IN_MS, or loses 1 over BLEND_OUT_MS when not guarded.
    // The first call after stop() has no time behind it and moves nothing.
    const double since = _guard_ms < 0 ? 0.0 : double(now_msec - _guard_ms);
    if (guarded && _active) {
        _level = std::min(std::max(_level, weight) + since / BLEND_IN_MS, 1.0);
    } else {
        _level = std::max(_level - since / BLEND_OUT_MS, 0.0);
    }
    _guard_ms = now_msec;
    return std::max(weight, _level);
}

double FigureKite::weigh(double weight, int64_t strike_msec) {
    // A new strike starts with weight 0, which would drop the pose at once. The weight last posed
    // is carried instead until the new strike reaches it: after 0.8 the result stays at 0.8 until
    // the new weight gets there, and from then on the new weight counts alone. Strikes are told
    // apart by their start time.
    if (_weighed_strike != strike_msec) {
        _carried = _active ? _last_weight : 0.0;
        _weighed_strike = strike_msec;
    }
    if (weight >= _carried) _carried = 0.0;
    return std::max(weight, _carried);
}

void FigureKite::posed_with(double weight) {
    _active = true;
    _last_weight = weight;
}

void FigureKite::stop() {
    // Ends the run's memory but keeps the measured hips and heights, which depend on the clips
    // alone. Clearing the active flag makes the next pose() match its clip afresh without a
    // cross-fade, and a way of 0 lets _turn choose its side again.
    _active = false;
    _fade_at = -1;
    _way = 0;
    for (Foot& f : _feet) {
        f.anchor.reset();
        f.lift_ms = -1;
        f.last_loco.reset();
        f.last_final.reset();
        f.landing_hold = 0;
        f.hold = 0;
    }
    _weighed_strike.reset();
    _last_weight = 0;
    _carried = 0;
    _level = 0;
    _guard_ms = -1;
}

// ---------------------------------------------------------------------------------------------
// Posing

namespace {

using engine::Mat4;
using engine::Quat;
using engine::Transform3D;
using engine::Vec3;

constexpr double DEG = 3.14159265358979323846 / 180.0;

// The fraction of a cycle, from 0 up to but not including 1. A tiny negative number can round to 1
// and is brought back to 0.
double wrap01(double x) {
    double r = x - std::floor(x);
    return r >= 1.0 ? 0.0 : r;
}

// Leads from skeleton space to the space in which the figure stands before it is yawed. The yaw is
// not in it, which is why world_tiles adds it separately.
Mat4 pivot_of(const PosedFigure& posed) { return posed.root().transform().matrix() * posed.to_root; }

Vec3 pivot_point(const PosedFigure& posed, int bone) {
    return pivot_of(posed).point(posed.skeleton().bone_global_pose(bone).origin());
}

// The yaw a pair of bones faces: of (left - right) x up, in pivot space.
double facing(const PosedFigure& posed, int left, int right) {
    // With the left bone toward +x of the right one, the cross product points to +z and the yaw is
    // 0. A missing bone answers 0, which callers cannot tell from facing straight ahead.
    if (left < 0 || right < 0) return 0.0;
    const Vec3 c = engine::cross(pivot_point(posed, left) - pivot_point(posed, right), {0, 1, 0});
    return std::atan2(double(c.x), double(c.z)) / DEG;
}

Vec3 yawed(const Vec3& v, double yaw) { return Quat::axis_angle({0, 1, 0}, float(yaw * DEG)).rotate(v); }

Vec3 world_tiles(const PosedFigure& posed, int bone, double yaw, FigureRun::Ground ground) {
    // The yaw is applied before the ground position is added, so the figure turns about its own
    // foot point. The ground's y becomes z here, while the result's y is the height above the
    // ground in tiles.
    const Vec3 p = yawed(pivot_point(posed, bone), yaw) * float(1.0 / FigureKite::UNIT_PER_TILE);
    return p + Vec3{float(ground.x), 0, float(ground.y)};
}

// Distance over the ground only; the height plays no part.
double across(const Vec3& a, const Vec3& b) { return std::hypot(double(a.x - b.x), double(a.z - b.z)); }

using figure_bones::from_to;
using figure_bones::global_rotation;
using figure_bones::orient;
using figure_bones::turn_global;

// Only rotation and position are mixed; the scale stays that of a.
Transform3D mixed(const Transform3D& a, const Transform3D& b, float w) {
    Transform3D t = a;
    t.rotation = engine::slerp(a.rotation, b.rotation, w);
    t.position = engine::lerp(a.position, b.position, w);
    return t;
}

}  // namespace

bool FigureKite::holding() const {
    if (!_active) return false;
    return std::any_of(_feet.begin(), _feet.end(), [](const Foot& f) { return f.hold > 0; });
}

double FigureKite::_strike_hips(PosedFigure& posed, const std::string& clip) {
    // Measured once per clip, at its middle, and kept, a 0 included when it cannot be measured.
    // Measuring seeks the clip and overwrites the pose on the skeleton, so it has to come before
    // any pose that is still needed.
    auto it = _hips_of_strike.find(clip);
    if (it != _hips_of_strike.end()) return it->second;
    double hips = 0;
    if (posed.feet.size() >= 2 && posed.seek(clip, posed.length_of(clip) / 2)) {
        const engine::Skeleton3D& sk = posed.skeleton();
        hips = facing(posed, sk.bone_parent(sk.bone_parent(posed.feet[0].first)),
                      sk.bone_parent(sk.bone_parent(posed.feet[1].first)));
    }
    return _hips_of_strike[clip] = hips;
}

double FigureKite::_mean_hips(PosedFigure& posed, const std::string& clip) {
    auto it = _hips_of_loco.find(clip);
    if (it != _hips_of_loco.end()) return it->second;
    double mean = 0;
    if (posed.feet.size() >= 2 && posed.length_of(clip) > 0) {
        const engine::Skeleton3D& sk = posed.skeleton();
        const int l = sk.bone_parent(sk.bone_parent(posed.feet[0].first));
        const int r = sk.bone_parent(sk.bone_parent(posed.feet[1].first));
        double h0 = 0, sum = 0;
        for (int i = 0; i < HIPS_SAMPLES; ++i) {
            posed.seek(clip, i * posed.length_of(clip) / HIPS_SAMPLES);
            const double h = facing(posed, l, r);
            if (i == 0) h0 = h;
            // Each sample is averaged as its difference from the first, so a swing across 180
            // degrees does not cancel out. Samples of 179 and -179 give differences of 0 and 2 and
            // a mean of 180, where a plain average would give 0.
            sum += angle_between(h, h0);
        }
        mean = h0 + sum / HIPS_SAMPLES;
    }
    return _hips_of_loco[clip] = mean;
}

const std::vector<std::array<double, 2>>& FigureKite::_heights(PosedFigure& posed, const std::string& clip) {
    auto it = _heights_of.find(clip);
    if (it != _heights_of.end()) return it->second;
    std::vector<std::array<double, 2>> out(HEIGHT_SAMPLES, {0.0, 0.0});
    const double length = posed.length_of(clip);
    if (posed.feet.size() >= 2 && length > 0) {
        // The samples are spread over one cycle without its end, which is the same moment as its
        // start, so phase_match can wrap from the last to the first. A clip without length leaves
        // zeros.
        for (int i = 0; i < HEIGHT_SAMPLES; ++i) {
            posed.seek(clip, i * length / HEIGHT_SAMPLES);
            for (int f = 0; f < 2; ++f) {
                out[size_t(i)][size_t(f)] = double(pivot_point(posed, posed.feet[size_t(f)].second).y) / UNIT_PER_TILE;
            }
        }
    }
    return _heights_of[clip] = std::move(out);
}

int FigureKite::phase_match(const std::vector<std::array<double, 2>>& heights, double cycle,
                            const std::vector<std::pair<double, std::array<double, 2>>>& looks) {
    const int n = int(heights.size());
    if (n == 0 || !(cycle > PosedFigure::EPSILON)) return 0;
    int best = 0;
    double least = 1e300;
    // Tries each sample as the starting phase and keeps the one whose foot heights differ least,
    // in summed squares, from those wanted at the distances ahead. On a tie the earliest stays.
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (const auto& [ahead, feet] : looks) {
            // The distance ahead becomes a share of the cycle, and the height is interpolated
            // between two samples. With four samples, a cycle of 2 and a look 0.5 ahead, starting
            // at sample 1 reads 0.25 + 0.25 = 0.5, which is sample 2.
            const double at = wrap01(double(i) / n + ahead / cycle) * n;
            const int a = int(std::floor(at)) % n, b = (a + 1) % n;
            const double t = at - std::floor(at);
            for (int f = 0; f < 2; ++f) {
                const double h = heights[size_t(a)][size_t(f)] * (1 - t) + heights[size_t(b)][size_t(f)] * t;
                sum += (h - feet[size_t(f)]) * (h - feet[size_t(f)]);
            }
        }
        if (sum < least) {
            least = sum;
            best = i;
        }
    }
    return best;
}

void FigureKite::_match(PosedFigure& posed, const FigureRun& run, const Frame& frame) {
    // Chooses where a new locomotion clip begins, so that its feet stand about as high as those of
    // the ordinary step it takes over from. The phase counts from the distance walked so far. If
    // clip, cycle or feet are lacking it stays 0.
    _loco.phase = 0;
    _loco.walked_from = run.walked;
    const double length = posed.length_of(_loco.clip);
    if (!(length > 0) || !(_loco.cycle > PosedFigure::EPSILON) || posed.feet.size() < 2) return;
    const std::vector<std::array<double, 2>> heights = _heights(posed, _loco.clip);
    // Distance covered per millisecond when the clip runs at its own speed: a cycle of 2 tiles in
    // a clip of 1 s gives 0.002, so a look 100 ms ahead lies 0.2 tiles on.
    const double rate = _loco.cycle / (length * 1000.0);
    std::vector<double> aheads;
    for (double ms : ENTRY_MS) aheads.push_back(ms * rate);
    // The feet are compared around the end of the strike as well, where the legs go back to the
    // ordinary step, so that both changes are smooth.
    for (double ms : EXIT_MS) aheads.push_back((frame.left_ms + ms) * rate);
    const FigureStep& step = *frame.step;
    const double legs_length = posed.length_of(step.legs);
    std::vector<std::pair<double, std::array<double, 2>>> looks;
    for (double ahead : aheads) {
        std::array<double, 2> feet = {0, 0};
        if (legs_length > 0 && step.cycle > PosedFigure::EPSILON) {
            // The ordinary step has its own cycle length, so the same distance is turned into a
            // share of that cycle before its clip is read.
            posed.seek(step.legs, wrap01(step.legs_time / legs_length + ahead / step.cycle) * legs_length);
            for (int f = 0; f < 2; ++f) {
                feet[size_t(f)] = double(pivot_point(posed, posed.feet[size_t(f)].second).y) / UNIT_PER_TILE;
            }
        }
        looks.emplace_back(ahead, feet);
    }
    _loco.phase = double(phase_match(heights, _loco.cycle, looks)) / HEIGHT_SAMPLES;
}

double FigureKite::_loco_time(const PosedFigure& posed, const Taken& loco, double walked) const {
    // The distance walked picks the moment in the clip, so the steps keep pace with the ground.
    // From phase 0.25 with a cycle of 2 tiles, one tile more gives 0.75 of the length. Without a
    // cycle the clip rests at its phase.
    const double length = posed.length_of(loco.clip);
    if (!(loco.cycle > PosedFigure::EPSILON)) return loco.phase * length;
    return wrap01(loco.phase + (walked - loco.walked_from) / loco.cycle) * length;
}

double FigureKite::_turn(double x, const FigureRun& run) {
    // The way round is chosen once and kept until stop(): the shorter side, or, when the front
    // lies almost behind, the side the figure was last turning to. If the angle later changes sign
    // behind the back, 360 is added, so -170 with way 1 becomes 190. The yaw then moves on by a
    // little instead of swinging through the front.
    if (_way == 0) _way = std::abs(x) < BACK_DEG ? (x < 0 ? -1.0 : 1.0) : run.turning;
    const double sign = x < 0 ? -1.0 : 1.0;
    if (sign != _way && std::abs(x) > BACKWARD_DEG) return x + 360.0 * _way;
    return x;
}

void FigureKite::plant(Foot& foot, const Vec3& loco, const Vec3& toe, double body_step, bool anchoring,
                       int64_t now_msec) {
    // Works on two toes: loco, from the pure locomotion clip, decides whether the foot should be
    // down, while toe, from the finished pose, is what gets held in place.
    const double moved = foot.last_loco ? across(loco, *foot.last_loco) : 0.0;
    foot.last_loco = loco;
    // Down means low and nearly still compared with the body's own step. Without anchoring no new
    // anchor is set, but a foot already planted and not yet lifting may keep its own.
    const bool down = loco.y < FOOT_LOW && moved < FOOT_STILL * body_step &&
                      (anchoring || (foot.anchor && foot.lift_ms < 0));
    const bool still = foot.last_final && across(*foot.last_final, toe) < FOOT_STILL * body_step;
    foot.last_final = toe;
    // Takes hold shortly before the touch, at the landing _foresee found and with only part of the
    // strength, so the foot is drawn to its place instead of snapping to it.
    if (!down && foot.lift_ms < 0 && foot.landing_hold > 0 && foot.landing) {
        foot.anchor = foot.landing;
        foot.hold = foot.landing_hold;
    } else if (down) {
        if (!foot.anchor) {
            foot.anchor = toe;
        } else if (still) {
            const double d = across(*foot.anchor, toe);
            // An anchor too far from the resting toe is pulled to ANCHOR_REACH from it. At twice
            // that distance k is 0.5 and half the gap remains. The anchor keeps its height.
            if (d > ANCHOR_REACH) {
                const float k = float(ANCHOR_REACH / d);
                foot.anchor = Vec3{toe.x + (foot.anchor->x - toe.x) * k, foot.anchor->y, toe.z + (foot.anchor->z - toe.z) * k};
            }
        }
        foot.lift_ms = -1;
        foot.hold = 1;
    } else if (!foot.anchor) {
        foot.hold = 0;
    } else {
        if (foot.lift_ms < 0) foot.lift_ms = now_msec;
        // The quarter added makes the first lifted frame drop to 0.75 already, and the hold runs
        // out after three quarters of RELEASE_MS. At 0 the anchor is dropped, so the next step
        // sets its own.
        foot.hold = 1.0 - (double(now_msec - foot.lift_ms) + RELEASE_MS / 4.0) / RELEASE_MS;
        if (foot.hold <= 0) {
            foot.hold = 0;
            foot.anchor.reset();
            foot.lift_ms = -1;
        }
    }
}

void FigureKite::_foresee(PosedFigure& posed, const FigureRun& run, const Frame& frame, double front) {
    for (Foot& f : _feet) f.landing_hold = 0;
    // Needs the ground of the last pose to know the step. No step at all, or one longer than
    // STEP_MOST, foretells nothing.
    if (!_posed_ground) return;
    const Vec3 step = {float(frame.ground.x - _posed_ground->x), 0, float(frame.ground.y - _posed_ground->y)};
    const double size = step.length();
    if (size < 1e-6 || size > FigureRun::STEP_MOST) return;
    for (const Foot& f : _feet) {
        if (!f.loco_toe) return;
    }
    std::vector<std::optional<int>> touch(_feet.size());
    std::vector<bool> coming(_feet.size());
    std::vector<Vec3> previous(_feet.size());
    for (size_t i = 0; i < _feet.size(); ++i) {
        if (_feet[i].loco_toe->y < FOOT_LOW) touch[i] = 0;
        // Only feet that are neither fully held nor letting go can be about to land. A foot that
        // is already low counts as having touched at 0.
        coming[i] = _feet[i].hold < 1 && _feet[i].lift_ms < 0;
        previous[i] = *_feet[i].loco_toe;
    }
    for (int ahead = 1; ahead <= REST_AHEAD; ++ahead) {
        // Plays the clip on as if the figure went on by the same step each frame. This overwrites
        // the skeleton's pose, so pose() copies the locomotion pose before calling.
        posed.seek(_loco.clip, _loco_time(posed, _loco, run.walked + ahead * size));
        const FigureRun::Ground at = {frame.ground.x + step.x * ahead, frame.ground.y + step.z * ahead};
        for (size_t i = 0; i < _feet.size(); ++i) {
            const Vec3 toe = world_tiles(posed, posed.feet[i].second, front, at);
            const double moved = across(toe, previous[i]);
            previous[i] = toe;
            if (!coming[i] || toe.y >= FOOT_LOW) continue;
            if (!touch[i]) touch[i] = ahead;
            // The landing is where the toe comes to rest, not where it first gets low, but the
            // time until the first touch decides its strength: one frame ahead gives 1 - 1/3,
            // about 0.67, and a foot already low gives 1.
            if (moved < FOOT_STILL * size) {
                coming[i] = false;
                if (*touch[i] <= LANDING_FRAMES) {
                    _feet[i].landing = toe;
                    _feet[i].landing_hold = 1.0 - double(*touch[i]) / 3.0;
                }
            }
        }
    }
}

void FigureKite::_plant_feet(PosedFigure& posed, const Frame& frame, double yaw, bool anchoring) {
    engine::Skeleton3D& sk = posed.skeleton();
    // Posing again in the same millisecond applies the correction but leaves the anchors alone; a
    // second look with no movement in it would be read as a foot at rest or lifting.
    const bool fresh = frame.now_msec != _posed_ms;
    const double body_step = fresh && _posed_ground ? std::hypot(frame.ground.x - _posed_ground->x,
                                                                 frame.ground.y - _posed_ground->y)
                                                    : 0.0;
    const Mat4 pivot = pivot_of(posed), back = pivot.inverse();
    for (size_t i = 0; i < _feet.size(); ++i) {
        Foot& foot = _feet[i];
        const Vec3 toe = world_tiles(posed, posed.feet[i].second, yaw, frame.ground);
        if (fresh && foot.loco_toe) plant(foot, *foot.loco_toe, toe, body_step, anchoring, frame.now_msec);
        if (!(foot.hold > 0) || !foot.anchor) continue;
        // Only the sideways error is corrected, in proportion to the hold, so a foot being
        // released glides back to the clip.
        Vec3 off = {float((foot.anchor->x - toe.x) * foot.hold), 0, float((foot.anchor->z - toe.z) * foot.hold)};
        double length = off.length();
        // An error this large means that the anchor no longer fits the step, and it is ignored.
        // Smaller ones are cut to CORRECTION_MOST, and those too small to notice are left.
        if (length >= CORRECTION_NONE) continue;
        if (length > CORRECTION_MOST) {
            off = off * float(CORRECTION_MOST / length);
            length = CORRECTION_MOST;
        }
        if (length <= CORRECTION_LEAST) continue;
        // The leg reaches: ankle, knee and thigh.
        const int ankle = posed.feet[i].first, knee = sk.bone_parent(ankle), thigh = sk.bone_parent(knee);
        if (knee < 0 || thigh < 0) continue;
        // The shift is in world tiles, while the bones turn in skeleton space, so yaw, tile size
        // and pivot are each undone.
        const Vec3 shift = back.direction(yawed(off, -yaw) * float(UNIT_PER_TILE));
        const Vec3 hip = sk.bone_global_pose(thigh).origin();
        const Vec3 k = sk.bone_global_pose(knee).origin();
        const Vec3 a = sk.bone_global_pose(ankle).origin();
        const Vec3 target = a + shift;
        const float upper = (k - hip).length(), lower = (a - k).length();
        // Kept a little short of the leg's full length, because a fully stretched leg has no bend
        // left to say which way the knee points. That case is skipped below.
        const float reach = std::min((target - hip).length(), float((upper + lower) * LEG_REACH));
        const Vec3 along = (target - hip).normalized();
        const Vec3 rel = k - hip;
        const Vec3 bend = rel - along * engine::dot(rel, along);
        if (bend.length() < 1e-6f || upper < 1e-6f || reach < 1e-6f) continue;
        // The law of cosines places the knee on its present side. With both parts of length 1 and
        // a reach of 1 the cosine is 0.5, so the knee lies 0.5 along the line to the ankle and
        // about 0.87 out to the side.
        const float cosine = std::clamp((upper * upper + reach * reach - lower * lower) / (2 * upper * reach), -1.0f, 1.0f);
        const Vec3 new_knee = hip + along * (upper * cosine) + bend.normalized() * (upper * std::sqrt(1 - cosine * cosine));
        // Turning thigh and knee carries the foot along, so the ankle's rotation is kept here and
        // put back at the end, leaving the foot's slant on the ground as it was.
        const Quat ankle_was = global_rotation(sk, ankle);
        turn_global(sk, thigh, from_to(k - hip, new_knee - hip));
        // Read again because the thigh's turn has moved both joints.
        const Vec3 k2 = sk.bone_global_pose(knee).origin(), a2 = sk.bone_global_pose(ankle).origin();
        turn_global(sk, knee, from_to(a2 - k2, hip + along * reach - k2));
        orient(sk, ankle, ankle_was);
    }
    // Stored last, since both the body's step above and _foresee measure from the previous ground.
    if (fresh) _posed_ground = frame.ground;
}

double FigureKite::pose(PosedFigure& posed, const FigureRun& run, const Frame& frame) {
    // Returns the yaw in degrees for the whole figure, which is also the one the feet are planted
    // with. It reaches the chosen front once the weight gets to ROOT_LEAD, ahead of the rest of
    // the blend.
    engine::Skeleton3D& sk = posed.skeleton();
    const double weight = frame.weight;
    if (_feet.size() != posed.feet.size()) _feet.assign(posed.feet.size(), Foot{});
    const engine::Json& rig = posed.model().rig();
    std::vector<Loco> table = table_of(rig["kite"], frame.running);
    // This and the strike's hips below may seek clips, so both come before the first pose that is
    // kept.
    for (Loco& l : table) l.hips = _mean_hips(posed, l.clip);
    // 1. The front and its loco clip.
    const double strike_hips = _strike_hips(posed, frame.blow);
    const auto [t, loco] = front_of(frame.aim, frame.going, strike_hips, table);
    const double front = frame.aim + t;
    const std::string clip = loco ? loco->clip : std::string();
    const bool changed = clip != _loco.clip;
    if (_active && changed) {
        // The old clip keeps its own phase and starting distance, so it goes on stepping while it
        // fades out instead of freezing.
        _previous = _loco;
        _fade_at = frame.now_msec;
    }
    if (!_active || changed) {
        _loco.clip = clip;
        _loco.cycle = loco ? loco->stride : 0.0;
        _loco.bearing = loco ? loco->bearing : 0.0;
        _match(posed, run, frame);
    }
    _active = true;
    // 2. The yaw.
    const double turned = frame.going + _turn(angle_between(front, frame.going), run) * std::min(weight / ROOT_LEAD, 1.0);
    // 3. The strike pose, and the two-handed grip within it.
    if (!posed.seek(frame.blow, frame.blow_time)) sk.reset_pose();
    // Everything needed from the strike has to be taken while it stands on the skeleton: the
    // copied pose, the grip of both hands and the facing of chest and hips. The step pose below
    // overwrites it.
    const engine::Pose strike = sk.pose();
    std::optional<FigureGrip> grip;
    if (weight > 0 && frame.both_fists_of) grip = frame.both_fists_of();
    const int l_thigh = posed.feet.size() >= 2 ? sk.bone_parent(sk.bone_parent(posed.feet[0].first)) : -1;
    const int r_thigh = posed.feet.size() >= 2 ? sk.bone_parent(sk.bone_parent(posed.feet[1].first)) : -1;
    const int chest = _spine.empty() ? -1 : _spine.back();
    const double strike_chest = facing(posed, _shoulders[0], _shoulders[1]);
    const double strike_hip_turn = facing(posed, l_thigh, r_thigh);
    const Quat strike_chest_rot = global_rotation(sk, chest);
    // 4. The step pose underneath.
    posed.pose_step(*frame.step);
    const engine::Pose base = sk.pose();
    const double base_chest = facing(posed, _shoulders[0], _shoulders[1]);
    // 5, 6. The loco pose, cross-faded from the last clip.
    double share = 1;
    engine::Pose before;
    if (_fade_at >= 0) {
        // The fade ends when the share reaches 1, or at once if the old clip cannot be read.
        share = smooth(double(frame.now_msec - _fade_at) / LOCO_BLEND_MS);
        if (share < 1 && posed.seek(_previous.clip, _loco_time(posed, _previous, run.walked))) {
            before = sk.pose();
        } else {
            _fade_at = -1;
        }
    }
    if (!posed.seek(_loco.clip, _loco_time(posed, _loco, run.walked))) sk.set_pose(base);
    for (size_t i = 0; i < _feet.size(); ++i) {
        // Taken from the pure clip at the chosen front, before any blending, because the blend
        // would blur when a foot is really down.
        _feet[i].loco_toe = world_tiles(posed, posed.feet[i].second, front, frame.ground);
    }
    engine::Pose loco_pose = sk.pose();
    if (!before.empty() && share < 1) {
        engine::Pose blended;
        engine::blend_poses(before, loco_pose, float(share), blended);
        loco_pose = blended;
    }
    // 7. Landings foreseen.
    // (A landing foreseen serves only its own frame: once the weight is gone a stale one would
    // plant the foot again every frame, and it would never let go.)
    if (frame.now_msec != _posed_ms && weight > 0) {
        _foresee(posed, run, frame, front);
    } else if (frame.now_msec != _posed_ms) {
        for (Foot& f : _feet) f.landing_hold = 0;
    }
    // 8. The base pose toward the loco legs and the strike's trunk and arms.
    engine::Pose out = base;
    // Legs and body blend toward the locomotion clip and the other bones toward the strike. At
    // weight 0 the result is the ordinary step.
    std::vector<bool> stepping(out.size(), false);
    for (int b : posed.legs) {
        if (b >= 0 && size_t(b) < stepping.size()) stepping[size_t(b)] = true;
    }
    if (posed.body >= 0 && size_t(posed.body) < stepping.size()) stepping[size_t(posed.body)] = true;
    for (size_t b = 0; b < out.size(); ++b) {
        const engine::Pose& target = stepping[b] ? loco_pose : strike;
        if (b < target.size()) out[b] = mixed(base[b], target[b], float(weight));
    }
    sk.set_pose(out);
    posed.grow();
    // 9. The chest's aim.
    const double from_front = strike_chest + angle_between(frame.aim, front);
    // The chest keeps the offset the strike gives it, counted from the front instead of from the
    // aim. With a strike chest of 10, an aim of 90 and a front of 45 the goal is 55; from a base
    // of 5 at weight 0.5 the chest goes to 30.
    const double chest_aim = base_chest + angle_between(from_front, base_chest) * weight;
    const Vec3 up = posed.upright;
    auto about_up = [&](double degrees) { return Quat::axis_angle(up, float(degrees * DEG)); };
    // 10. The hips.
    if (weight > LEAST_WEIGHT && posed.body >= 0) {
        const double hips_now = facing(posed, l_thigh, r_thigh);
        // Moves the hips part of the way toward the angle they have to the chest in the strike, so
        // the spine has less to twist. The thighs get their old rotations back afterwards, or the
        // legs would turn away from the step.
        const double turn = angle_between(chest_aim + angle_between(strike_hip_turn, strike_chest), hips_now) * HIPS_SHARE * weight;
        const Quat kept_l = global_rotation(sk, l_thigh), kept_r = global_rotation(sk, r_thigh);
        turn_global(sk, posed.body, about_up(turn));
        if (l_thigh >= 0) orient(sk, l_thigh, kept_l);
        if (r_thigh >= 0) orient(sk, r_thigh, kept_r);
    }
    // 11. The twist.
    for (int pass = 0; pass < TWIST_TRIES && !_spine.empty(); ++pass) {
        // Measured again on each pass, since turning the bones of a leaning spine does not change
        // the shoulders' facing by exactly the angle asked for. The bones above follow each turn,
        // so the shares add up toward the chest.
        const double off = angle_between(facing(posed, _shoulders[0], _shoulders[1]), chest_aim);
        if (std::abs(off) < TWIST_NEAR) break;
        for (size_t j = 0; j < _spine.size(); ++j) turn_global(sk, _spine[j], about_up(-off * SPINE_SHARES[j]));
    }
    // 12. The tilt toward the strike's chest.
    if (weight > LEAST_WEIGHT && chest >= 0) {
        const Quat now_rot = global_rotation(sk, chest);
        // The strike's own chest rotation turned about the upright axis to the new aim, which
        // keeps its lean while the direction changes.
        Quat goal = (about_up(angle_between(chest_aim, strike_chest)) * strike_chest_rot).normalized();
        // A quaternion and its negative are the same rotation; with the sign matched, slerp takes
        // the short way.
        if (goal.x * now_rot.x + goal.y * now_rot.y + goal.z * now_rot.z + goal.w * now_rot.w < 0) {
            goal = {-goal.x, -goal.y, -goal.z, -goal.w};
        }
        goal = engine::slerp(now_rot, goal, float(weight));
        for (int pass = 0; pass < TILT_TRIES; ++pass) {
            Quat left = (goal * global_rotation(sk, chest).inverse()).normalized();
            if (left.w < 0) left = {-left.x, -left.y, -left.z, -left.w};
            // The angle still missing, from w: 0.9962 is about 10 degrees. The cap at 1 keeps
            // rounding from taking acos out of its range.
            if (2.0 * std::acos(std::min(1.0, double(left.w))) / DEG < TILT_NEAR) break;
            for (size_t j = 0; j < _spine.size(); ++j) {
                turn_global(sk, _spine[j], engine::slerp(Quat{}, left, float(SPINE_SHARES[j])));
            }
        }
    }
    // 13. The off hand back on a piece held in both.
    if (weight < 1 && grip && frame.regrip) frame.regrip(*grip);
    // 14, 15. The feet, then what is remembered.
    _plant_feet(posed, frame, turned, weight > 0);
    // Set after the feet are planted, because until then the older time is what marks this frame
    // as new.
    _posed_ms = frame.now_msec;
    posed_with(weight);
    return turned;
}
