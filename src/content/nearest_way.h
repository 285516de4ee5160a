#pragma once
// Picking the way (a direction among a few) nearest to an offset or an angle, as the effect art
// does for cards, rain, blows and aims. Ways are compared by the dot product of unit vectors,
// and a later way wins only when it is nearer by more than EPSILON, so ways that are equally
// near by their rule (an offset half way between two, such as (1, -1) between north and east)
// give the first of them however the arithmetic rounds. Plain functions; any thread.

#include <cstddef>
#include <span>

class NearestWay {
public:
    static constexpr double EPSILON = 1e-9;

    struct Step {  // x east, y south; need not be of unit length
        double x = 0.0;
        double y = 0.0;
    };
    // Steps of the four ways in their usual order: north, east, south, west.
    static constexpr Step FOUR[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

    // The index of the way whose direction lies nearest the offset's; `zero` for the offset
    // (0, 0) (or an empty list, or ways all of length 0).
    static int of(std::span<const Step> ways, double dx, double dy, int zero = 0);
    // The index of the aim (degrees, any turn) whose angle differs least from `degrees`, the
    // first on a tie; 0 for an empty list.
    static int aim(std::span<const double> aims, double degrees);
};
