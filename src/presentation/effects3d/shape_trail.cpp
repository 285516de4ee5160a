/*
 * Turns the places fed in frame by frame into a path measured in walked tiles, then draws leaves
 * and wind by looking up points on that path. Each move lengthens the walked distance and adds an
 * entry, and the times of the walk's first and latest move give its pace. Drawing changes nothing:
 * it works out every leaf and ribbon point anew from the distance, the pace and the age, so no
 * particle is stored.
 */
#include "presentation/effects3d/shape_trail.h"

#include <algorithm>
#include <cmath>

#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/growth_looks.h"

using engine::Vec3;
using engine::Vec4;

namespace {

constexpr double PI = 3.14159265358979;

double band(double a, double b, double v) { return Shapeshift::band(a, b, v); }

// Heading 0 points along +z and 90 along +x, matching the atan2(x, z) in follow.
Vec3 forward_of(double heading) {
    const double h = heading * PI / 180;
    return {float(std::sin(h)), 0, float(std::cos(h))};
}

Vec3 across_of(double heading) {
    const double h = heading * PI / 180;
    return {float(std::cos(h)), 0, float(-std::sin(h))};
}

}  // namespace

void ShapeTrail::follow(Vec3 place, int age) {
    if (_last) {
        const Vec3 d = place - *_last;
        const double tiles = std::sqrt(double(d.x) * d.x + double(d.z) * d.z) / EffectLook::TILE_UNITS;
        if (tiles > RECORD_STEP) {
            // After a move at 1000 ms, one at 1400 continues the walk and one at 1401 starts
            // another. The distance is noted before this step is added, so the pace leaves out
            // earlier walks.
            if (!_start || !_moved || age - *_moved > STILL_MSEC) {
                _start = age;
                _walked_at_start = _walked;
            }
            _moved = age;
            _walked += tiles;
            record(_walked, place, std::atan2(double(d.x), double(d.z)) * 180 / PI);
        }
    } else {
        record(0, place, 0);
    }
    _last = place;
}

void ShapeTrail::record(double walked, Vec3 point, double heading) {
    // Keeps the distances strictly rising, so that at can search them by halves and divide by the
    // gap between two entries.
    if (!_record.empty() && walked <= _record.back().walked + RECORD_STEP) return;
    _record.push_back({walked, point, heading});
}

ShapeTrail::Entry ShapeTrail::at(double walked) const {
    if (_record.empty()) return {walked, {}, 0};
    if (walked <= _record.front().walked) return _record.front();
    const Entry& last = _record.back();
    if (walked >= last.walked) {
        return {walked, last.point + forward_of(last.heading) * float((walked - last.walked) * EffectLook::TILE_UNITS),
                last.heading};
    }
    // The returns above leave only distances strictly inside the record, so an entry exists on
    // both sides.
    const auto after = std::upper_bound(_record.begin(), _record.end(), walked,
                                        [](double w, const Entry& e) { return w < e.walked; });
    const Entry& a = *(after - 1);
    const Entry& b = *after;
    const double t = (walked - a.walked) / (b.walked - a.walked);
    // Adding 540 keeps the remainder positive for headings from follow and brings the turn within
    // 180 either way: 170 to -170 gives 200 - 180 = 20, not -340.
    double turn = std::fmod(b.heading - a.heading + 540.0, 360.0) - 180.0;
    return {walked, a.point + (b.point - a.point) * float(t), a.heading + turn * t};
}

double ShapeTrail::pace() const {
    if (!_start || !_moved || *_moved <= *_start) return 0;
    return (_walked - _walked_at_start) * 1000.0 / (*_moved - *_start);
}

std::optional<int> ShapeTrail::walk_stop() const {
    if (!_moved) return std::nullopt;
    return *_moved + STILL_MSEC;
}

void ShapeTrail::draw(const ShapeshiftArt& art, int age, Vec3 origin, EffectSketch& solid, EffectSketch& glow) const {
    if (!_start || age < *_start) return;
    const float tile = EffectLook::TILE_UNITS;
    double pace = this->pace();
    if (pace <= 0 && !art.gaits.empty()) pace = art.gaits.front().x;
    pace = std::max(pace, 0.1);
    // Leaves, dropped once a cycle of the gait nearest the pace.
    if (!art.gaits.empty() && !art.leaves.empty()) {
        const engine::Vec2 gait = *std::min_element(art.gaits.begin(), art.gaits.end(), [&](auto a, auto b) {
            return std::abs(a.x - pace) < std::abs(b.x - pace);
        });
        const double cycle = std::max(double(gait.y), 0.05);
        const double passed = _walked - LEAF_BEHIND_TILES;
        for (size_t i = 0; i < art.leaves.size(); i++) {
            const Vec4 leaf = art.leaves[i];
            // Starts at the earliest cycle whose leaf may still show. With a cycle of 1 tile, a
            // pace of 2, 5 tiles passed and a leaf at 0.25, it is floor(5 - 1.8 - 0.25) = 2; that
            // leaf, dropped at 2.25, is 1375 ms old and skipped below, while those at 3.25 and
            // 4.25 are 875 and 375 ms old and drawn.
            const double first = std::max(0.0, std::floor((passed - LEAF_MSEC / 1000.0 * pace) / cycle - leaf.x));
            for (double c = first; (leaf.x + c) * cycle <= passed; c++) {
                const double drop = (leaf.x + c) * cycle;
                const double old = (passed - drop) / pace * 1000.0;
                if (old < 0 || old >= LEAF_MSEC) continue;
                // Full size up to 520 ms, then shrinking evenly towards 900: half size at 710.
                const double left = old < LEAF_SHRINK_MSEC ? 1 : 1 - (old - LEAF_SHRINK_MSEC) / (LEAF_MSEC - LEAF_SHRINK_MSEC);
                if (left < LEAF_GONE) continue;
                const Entry e = at(drop);
                // The height is one sine hump, highest at 160 ms and back on the floor at 320,
                // where the clamp holds it.
                const Vec3 middle = e.point - origin + across_of(e.heading) * float(leaf.y * tile) +
                                    Vec3{0, float(LEAF_FLOOR_UNITS + std::sin(PI * std::min(1.0, old / LEAF_RISE_MSEC)) *
                                                                         LEAF_RISE_TILES * tile), 0};
                const double spin = leaf.w + LEAF_SPIN * old;
                const double scale = LEAF_SCALE * leaf.z * left * tile;
                // Facing the camera while it rises, lying flat once down.
                const Vec3 up = old < LEAF_RISE_MSEC ? Shapeshift::SCREEN_UP : Vec3{0, 0, -1};
                const Vec3 along = Vec3{1, 0, 0} * float(std::cos(spin)) + up * float(std::sin(spin));
                const Vec3 side = up * float(std::cos(spin)) - Vec3{1, 0, 0} * float(std::sin(spin));
                const Vec3 tip = middle + along * float(LEAF_HALF_LENGTH * scale);
                const Vec3 back = middle - along * float(LEAF_HALF_LENGTH * scale);
                const Vec3 a = middle + side * float(LEAF_HALF_WIDTH * scale);
                const Vec3 b = middle - side * float(LEAF_HALF_WIDTH * scale);
                const LookColor& colour = art.leaf_colors.empty() ? art.colors.at("green")
                                                                  : art.leaf_colors[i % art.leaf_colors.size()];
                const Vec4 lit = colour.rgba();
                const Vec4 shade = {float(lit.x * LEAF_SHADE), float(lit.y * LEAF_SHADE), float(lit.z * LEAF_SHADE), lit.w};
                solid.tri(back, tip, a, lit, lit, lit);
                solid.tri(back, b, tip, shade, shade, shade);
            }
        }
    }
    // The wind, trailing from just ahead back along the path.
    const int stop = *walk_stop();
    // The stop lies 400 ms after the latest move, so the fade spans 80 to 340 ms after it: for a
    // move at 1000, ages 1080 to 1340. Each further move pushes it on.
    const double shown = band(*_start + WIND_IN_FROM, *_start + WIND_IN_TO, age) *
                         (1 - band(stop - WIND_OUT_FROM, stop - WIND_OUT_TO, age));
    if (shown < WIND_LEAST) return;
    static const char* const COLOURS[2] = {"glow", "green"};
    for (int s = 0; s < 2; s++) {
        const auto colour = art.colors.find(COLOURS[s]);
        if (colour == art.colors.end()) continue;
        std::vector<Vec3> points;
        std::vector<float> widths, alphas;
        for (int k = 0; k < WIND_POINTS; k++) {
            const double back = double(k) / (WIND_POINTS - 1);
            // At full strength the ribbon runs from 0.25 tiles ahead, which at extends along the
            // last heading, to 1.05 behind; a weaker wind is shorter too.
            const Entry e = at(_walked + WIND_AHEAD - back * WIND_LENGTH * shown);
            const double across = WIND_SIDES[s][0] + 0.05 * std::sin(5 * back - 0.012 * age + 2 * s);
            const double up = WIND_SIDES[s][1] + 0.09 * std::sin(4 * back - 0.01 * age + s);
            points.push_back(e.point - origin + across_of(e.heading) * float(across * tile) + Vec3{0, float(up * tile), 0});
            widths.push_back(float(WIND_WIDTH * tile * std::pow(1 - back, WIND_WIDTH_POWER)));
            // Clear at both ends: the alpha climbs over the first sixth and then falls to 0 at the
            // tail.
            alphas.push_back(float(WIND_ALPHA * shown * (1 - back) * std::min(1.0, 6 * back)));
        }
        glow.ribbon(points, widths, colour->second.rgba(), alphas, Shapeshift::TOWARD_CAMERA);
    }
}
