#pragma once
// Small readers of JSON numbers for the content tables: whole numbers by dropping the fraction,
// held to a range no table needs to leave, so a hostile file cannot overflow a cast.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/json.h"
#include "engine/math3d.h"

class JsonNumbers {
public:
    static constexpr double LIMIT = 1e9;

    // The whole part of a number, held within +-LIMIT; `fallback` for anything else.
    static int64_t whole(const engine::Json& v, int64_t fallback = 0) {
        if (!v.is_number()) return fallback;
        const double d = v.as_real();
        if (std::isnan(d)) return fallback;
        return int64_t(std::trunc(std::clamp(d, -LIMIT, LIMIT)));
    }
    // A real number held within +-LIMIT; `fallback` for anything else.
    static double real(const engine::Json& v, double fallback = 0.0) {
        if (!v.is_number()) return fallback;
        const double d = v.as_real();
        if (std::isnan(d)) return fallback;
        return std::clamp(d, -LIMIT, LIMIT);
    }
    // True for an array of exactly `n` numbers.
    static bool numbers(const engine::Json& v, size_t n) {
        if (!v.is_array() || v.size() != n) return false;
        for (const engine::Json& e : v.elements()) {
            if (!e.is_number()) return false;
        }
        return true;
    }
    // A point [x, y, z] into `out`; false, leaving `out` as it was, for anything else.
    static bool point(const engine::Json& v, engine::Vec3& out) {
        if (!numbers(v, 3)) return false;
        out = {float(real(v.at(0))), float(real(v.at(1))), float(real(v.at(2)))};
        return true;
    }
    // True for an array of exactly two numbers.
    static bool is_pair(const engine::Json& v) {
        return v.is_array() && v.size() == 2 && v.at(0).is_number() && v.at(1).is_number();
    }
};
