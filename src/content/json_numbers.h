#pragma once
// Small readers of JSON numbers for the content tables: whole numbers by dropping the fraction,
// held to a range no table needs to leave, so a hostile file cannot overflow a cast.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/json.h"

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
    // True for an array of exactly two numbers.
    static bool is_pair(const engine::Json& v) {
        return v.is_array() && v.size() == 2 && v.at(0).is_number() && v.at(1).is_number();
    }
};
