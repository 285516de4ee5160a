#include "presentation/world/figure_kite.h"

#include <algorithm>
#include <cmath>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

double angle_between(double a, double b) {
    double d = std::fmod(a - b + 180.0, 360.0);
    if (d < 0) d += 360.0;
    return d - 180.0;
}

namespace {

double wrap360(double d) {
    double r = std::fmod(d, 360.0);
    if (r < 0) r += 360.0;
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
        const double turn = angle_between(to, *_facing);
        if (std::abs(turn) > 1e-6) turning = turn < 0 ? -1.0 : 1.0;
    }
    _facing = to;
}

double FigureRun::face(double to, bool at_once, Ground ground, int64_t now_msec) {
    if (_facing && now_msec == _last_ms) return *_facing;
    const int64_t since = now_msec - _last_ms;
    if (!_facing || at_once || _last_ms < 0 || since < 0 || since > STALE_MS) {
        faced(to);
    } else {
        const double most = TURN_DEG_PER_S * double(since) / 1000.0;
        faced(*_facing + std::clamp(angle_between(to, *_facing), -most, most));
    }
    if (_ground) {
        const double d = std::hypot(ground.x - _ground->x, ground.y - _ground->y);
        if (d <= STEP_MOST) walked += d;
    }
    _ground = ground;
    _last_ms = now_msec;
    return *_facing;
}

void FigureRun::forget() {
    walked = 0;
    turning = 1;
    _facing.reset();
    _ground.reset();
    _last_ms = -1;
}

// ---------------------------------------------------------------------------------------------
// FigureKite

FigureKite::FigureKite(const Json& kite, const engine::Skeleton3D& skeleton) {
    std::vector<std::string> names;
    for (const Json& b : kite["spine"].elements()) names.push_back(b.is_string() ? b.as_string() : b.dump());
    for (const Json& b : kite["shoulders"].elements()) names.push_back(b.is_string() ? b.as_string() : b.dump());
    for (const std::string& n : names) _bones_found = _bones_found && skeleton.find_bone(n) >= 0;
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
    const double at = (s->time - s->from) / s->pace, lasts = (s->to - s->from) / s->pace;
    if (at < 0 || at > lasts + BLEND_OUT_MS) return 0.0;
    return smooth(at / BLEND_IN_MS) * (1.0 - smooth((at - lasts) / BLEND_OUT_MS));
}

double FigureKite::strike_clip_time(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    const std::optional<Span> s = span_of(played, strike, now_msec);
    return s ? std::clamp(s->time, s->from, s->to) : 0.0;
}

double FigureKite::left_ms(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    const std::optional<Span> s = span_of(played, strike, now_msec);
    if (!s) return 0.0;
    return (s->to - s->from) / s->pace - (s->time - s->from) / s->pace;
}

std::vector<FigureKite::Loco> FigureKite::table_of(const Json& kite, bool running) {
    const Json& t = running && kite["run"].is_object() ? kite["run"] : kite["walk"];
    std::vector<Loco> out;
    for (const auto& [clip, entry] : t.members()) {
        out.push_back({clip, JsonNumbers::real(entry.at(0)), JsonNumbers::real(entry.at(1)), 0.0});
    }
    return out;
}

std::pair<double, const FigureKite::Loco*> FigureKite::front_of(double aim, double going, double strike_hips,
                                                                const std::vector<Loco>& table) {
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
        for (const Loco& l : table) {
            if (!loco || std::abs(angle_between(l.bearing, bearing)) < std::abs(angle_between(loco->bearing, bearing))) {
                loco = &l;
            }
        }
        const double hips = loco ? loco->hips : 0.0;
        const double cost = std::abs(angle_between(aim + strike_hips, front + hips)) + std::abs(t) / 45.0 * FRONT_COST;
        if (!any || cost < best_cost) {
            any = true;
            best_cost = cost;
            best_turn = t;
            best = loco;
        }
    }
    return {best_turn, best};
}

double FigureKite::guard(double weight, bool guarded, int64_t now_msec) {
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
    _active = false;
    _weighed_strike.reset();
    _last_weight = 0;
    _carried = 0;
    _level = 0;
    _guard_ms = -1;
}
