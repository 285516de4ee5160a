// The figure stage's facing rules: which way a striking creature faces, how far a walking
// striker turns its trunk toward its target or backpedals, the heading of a step and the
// turn of an aim.

#include "presentation/world/figure_stage.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Angles start from the heading of a tile offset, measured on the same scale as TURNS (0 south, 90
// east). While a walking creature is inside its strike clip, the difference between target heading
// and step turn decides both backpedals and trunk_turn, so the two always agree. toward_of passes
// a backpedal on as a reversed step, and facing_of and aim_turn turn such offsets into a facing
// row and a remaining turn.
constexpr double PI = 3.14159265358979323846;

// The result lies in [-pi, pi), so exactly pi comes back as -pi. fmod keeps the sign of its
// dividend, hence the extra full turn for negatives.
double wrap_pi(double r) {
    double w = std::fmod(r + PI, 2 * PI);
    if (w < 0) w += 2 * PI;
    return w - PI;
}

// The turn from the step toward the target, when the strike aims on the floor while walking.
std::optional<double> turn_from_step(const CreatureMotion& motion, const CreatureStrike* strike, double struck) {
    if (!strike || struck < 0 || !motion.walking || strike->target.z != motion.position.z) return std::nullopt;
    const int dx = strike->target.x - motion.position.x, dy = strike->target.y - motion.position.y;
    if (dx == 0 && dy == 0) return std::nullopt;
    const double heading = FigureStage::heading_of(dx, dy);
    // A diagonal step counts as its east or west row, the way the body is drawn, not as its true
    // 45-degree heading.
    const double step = FigureStage::TURNS[size_t(FigureStage::row_of(motion.direction))];
    return wrap_pi((heading - step) * PI / 180.0);
}

// The tolerance keeps a target exactly 90 degrees to the side from tipping into a backpedal
// through rounding.
bool within_reach(double turn) { return std::abs(turn) <= FigureStage::TRUNK_TURN_MAX * PI / 180.0 + 1e-9; }

}  // namespace

int FigureStage::row_of(Creature::Direction d) {
    switch (d) {
        case Creature::Direction::NORTH: return 0;
        case Creature::Direction::EAST: return 1;
        case Creature::Direction::SOUTH: return 2;
        case Creature::Direction::WEST: return 3;
        case Creature::Direction::NORTHEAST:
        case Creature::Direction::SOUTHEAST: return 1;  // diagonals face east or west
        case Creature::Direction::NORTHWEST:
        case Creature::Direction::SOUTHWEST: return 3;
    }
    // A value outside the enumerators falls back to the south row, so the result always indexes
    // TURNS.
    return 2;
}

std::optional<std::pair<int, int>> FigureStage::toward_of(const CreatureMotion& motion,
                                                          const CreatureStrike* strike,
                                                          double struck, int64_t now_msec) {
    if (!strike) return std::nullopt;
    // The time limit counts only outside the clip.
    if (struck < 0 && (motion.walking || now_msec - strike->msec >= FACES_STRUCK_MS)) return std::nullopt;
    if (strike->target.z != motion.position.z) return std::nullopt;
    const std::pair<int, int> to = {strike->target.x - motion.position.x, strike->target.y - motion.position.y};
    if (motion.walking && struck >= 0) {
        // A walking striker keeps facing its step, its trunk turned instead; a backpedalling
        // one faces against its step.
        if (to == std::pair{0, 0} || !backpedals(motion, strike, struck)) return std::nullopt;
        // Reversing north-east gives (-1, 1), which facing_of resolves to west, exactly opposite
        // the east row of the step; trunk_turn's half turn relies on this.
        const auto [dx, dy] = step_offset(motion.direction);
        return std::pair{-dx, -dy};
    }
    // Standing on the target's own tile gives (0, 0), which facing_of and aim_turn treat as no
    // target.
    return to;
}

std::pair<int, int> FigureStage::step_offset(Creature::Direction d) {
    using D = Creature::Direction;
    switch (d) {
        case D::NORTH: return {0, -1};
        case D::EAST: return {1, 0};
        case D::SOUTH: return {0, 1};
        case D::WEST: return {-1, 0};
        case D::NORTHEAST: return {1, -1};
        case D::SOUTHEAST: return {1, 1};
        case D::SOUTHWEST: return {-1, 1};
        case D::NORTHWEST: return {-1, -1};
    }
    return {0, 1};
}

bool FigureStage::backpedals(const CreatureMotion& motion, const CreatureStrike* strike, double struck) {
    const std::optional<double> turn = turn_from_step(motion, strike, struck);
    return turn && !within_reach(*turn);
}

double FigureStage::trunk_turn(const CreatureMotion& motion, const CreatureStrike* strike, double struck) {
    const std::optional<double> turn = turn_from_step(motion, strike, struck);
    if (!turn) return 0.0;
    // Stepping east (90) with the target north-west (225) is a turn of 135, so the body faces west
    // (270) and the trunk turns -45, again reaching 225.
    return within_reach(*turn) ? *turn : wrap_pi(*turn + PI);
}

double FigureStage::heading_of(int dx, int dy) {
    double h = std::atan2(double(dx), double(dy)) * 180.0 / 3.14159265358979323846;
    return h < 0 ? h + 360.0 : h;
}

Creature::Direction FigureStage::facing_of(Creature::Direction own, std::optional<std::pair<int, int>> toward) {
    if (!toward || (toward->first == 0 && toward->second == 0)) return own;
    const auto [x, y] = *toward;
    // Ties go to east or west, as row_of does for diagonals.
    if (std::abs(x) >= std::abs(y)) return x >= 0 ? Creature::Direction::EAST : Creature::Direction::WEST;
    return y > 0 ? Creature::Direction::SOUTH : Creature::Direction::NORTH;
}

double FigureStage::aim_turn(std::optional<std::pair<int, int>> toward) {
    if (!toward || (toward->first == 0 && toward->second == 0)) return 0;
    // Offset (2, 1) heads about 63 degrees and snaps to 45; facing east at 90, the aim turn is
    // -45.
    const double snapped = std::round(heading_of(toward->first, toward->second) / AIM_STEP) * AIM_STEP;
    const double faced = TURNS[size_t(row_of(facing_of(Creature::Direction::SOUTH, toward)))];
    double d = std::fmod(snapped - faced + 540.0, 360.0) - 180.0;
    if (d <= -180.0) d += 360.0;
    return d;
}
