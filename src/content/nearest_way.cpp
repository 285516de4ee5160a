/*
 * Both pickers keep the best cosine so far and replace it only for one larger by more than
 * EPSILON.
 */
#include "content/nearest_way.h"

#include <cmath>
#include <numbers>

namespace {

double length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

int NearestWay::of(std::span<const Step> ways, double dx, double dy, int zero) {
    const double n = length(dx, dy);
    if (ways.empty() || n == 0.0) return zero;
    int best = zero;
    // A cosine is at least -1, so starting at -2 lets the first usable way win even when it points
    // straight away.
    double best_dot = -2.0;
    for (size_t i = 0; i < ways.size(); i++) {
        const double w = length(ways[i].x, ways[i].y);
        if (w == 0.0) continue;
        // For (1, -1), north and east both give about 0.7071, so north, tried first, stays.
        const double dot = (ways[i].x * dx + ways[i].y * dy) / (w * n);
        if (dot > best_dot + EPSILON) {
            best = int(i);
            best_dot = dot;
        }
    }
    return best;
}

int NearestWay::aim(std::span<const double> aims, double degrees) {
    const double to_radians = std::numbers::pi / 180.0;
    int best = 0;
    double best_dot = -2.0;
    for (size_t i = 0; i < aims.size(); i++) {
        // cos of the difference: larger for a smaller wrapped difference.
        const double dot = std::cos((aims[i] - degrees) * to_radians);
        if (dot > best_dot + EPSILON) {
            best = int(i);
            best_dot = dot;
        }
    }
    return best;
}
