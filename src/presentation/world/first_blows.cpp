/*
 * Moves the start times of effects, texts and looks so that they wait for the figure's release or
 * the missile's landing. Each hold() works out that moment and hands it to
 * FirstBlow::delay_over(), which applies one time window to all three kinds of hit. The classes
 * keep no state: changes go into the strike, looks, effects and texts passed in. FlashLooks moves
 * no times; it pairs departures with landings in one queue and picks look names and facings from
 * them.
 */
#include "presentation/world/first_blows.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "presentation/world/figure_stage.h"

namespace {

// Distance where a diagonal step counts as one: from (0, 0) to (3, 2) it is 3. Floors are ignored,
// so callers that care must compare z themselves.
int chebyshev(const Position& a, const Position& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

}  // namespace

// ---- FirstBlow ----

int64_t FirstBlow::release_msec(const engine::Json& played, const CreatureStrike& strike) {
    return FigureStage::release_msec(&played, strike);
}

void FirstBlow::delay_over(const Position& target, int64_t since, int64_t lands,
                           WorldEffects& effects, AnimatedTexts& texts, const DelayLooks& looks) {
    effects.delay_effects(target, since, lands);
    texts.delay(target, since, lands);
    if (looks) looks(target, since, lands);
}

// Leaves the strike's speed as it is, unlike FirstShot::hold().
void FirstBlow::hold(const CreatureStrike& strike, const engine::Json* played, int64_t since,
                     WorldEffects& effects, AnimatedTexts& texts, const DelayLooks& looks) {
    if (strike.wound_up || !played) return;
    delay_over(strike.target, since, release_msec(*played, strike), effects, texts, looks);
}

// ---- FirstShot ----

bool FirstShot::hold(CreatureStrike& strike, const engine::Json* played,
                     const std::vector<ShotRead>& shots, std::vector<LookRead>& looks,
                     int64_t since, WorldEffects& effects, AnimatedTexts& texts,
                     const DelayLooks& waiting) {
    if (!played) return false;
    for (const ShotRead& read : shots) {
        // A missile belongs to this strike only if it started at the very same ms and flies to the
        // same tile.
        if (!read.shot || read.shot->since != strike.msec || !(read.to == strike.target)) continue;
        if (std::find(effects.shots.begin(), effects.shots.end(), read.shot) ==
            effects.shots.end()) {
            continue;  // already gone from the shown shots
        }
        // Must come before release_msec(), which depends on the speed. By the formula in the
        // header, a hit 250 ms into the clip at speed 1 comes after 100 ms at 2.5. It is set only
        // once a missile has matched, so a false return leaves the strike unchanged.
        strike.speed = SPEED;
        const int64_t release = FirstBlow::release_msec(*played, strike);
        effects.hold_shot(read.shot, release);
        const int64_t lands = release + int64_t(std::llround(read.shot->duration));
        FirstBlow::delay_over(strike.target, since, lands, effects, texts, waiting);
        return true;
    }
    // Reached only when no sprite missile matched or the matching ones are gone.
    for (LookRead& look : looks) {
        if (look.start != strike.msec || !(look.to == strike.target)) continue;
        strike.speed = SPEED;
        look.move_start(FirstBlow::release_msec(*played, strike));
        // look.start is already the release here, because move_start() has just written it: a
        // release at 1100 with a flight of 150 lands at 1250.
        FirstBlow::delay_over(strike.target, since, look.start + look.flight_msec, effects, texts, waiting);
        return true;
    }
    return false;
}

// ---- HandShot ----

void HandShot::hold(LookRead& look, int64_t release, int64_t since, WorldEffects& effects,
                    AnimatedTexts& texts, const std::vector<WorldEffects::Arrived>& arrived,
                    const HitLooks& looks) {
    look.move_start(release);
    // A provisional landing that also serves as the mark by which the held hits are found again,
    // so the callback below must use this same value.
    const int64_t held = release + look.hand_flight_msec;
    std::vector<MagicEffect::Kind> kinds;
    for (int k : look.hits) kinds.push_back(MagicEffect::Kind(k));
    std::vector<Position> tiles = effects.tiles_of(kinds, since);
    for (const WorldEffects::Arrived& a : arrived) {
        const bool hits = std::find(look.hits.begin(), look.hits.end(), a.kind) != look.hits.end();
        // A tile already listed is not added again.
        if (hits && std::find(tiles.begin(), tiles.end(), a.tile) == tiles.end()) tiles.push_back(a.tile);
    }
    for (const Position& tile : tiles) FirstBlow::delay_over(tile, since, held, effects, texts, looks.delay);
    if (!look.when_lands) return;
    // The tiles and retime are copied because the call may come after this function has returned;
    // effects and texts are held by reference and must still exist then. With a release at 1100
    // and a hand flight of 200, hits wait at 1300; a told flight of 260 moves them to 1360.
    look.when_lands([&effects, &texts, tiles, held, release, retime = looks.retime](int flight_msec) {
        for (const Position& tile : tiles) {
            effects.retime_effects(tile, held, release + flight_msec);
            texts.retime(tile, held, release + flight_msec);
            if (retime) retime(tile, held, release + flight_msec);
        }
    });
}

// ---- FlashLooks ----

std::optional<Position> FlashLooks::landing_of(const Position& from,
                                               const std::vector<Shown>& shown) {
    // The first match in queue order wins, even if a later one is nearer. Offsets such as (2, -2)
    // and (0, 3) are straight; (2, 1) is not.
    for (const Shown& s : shown) {
        if (s.look != IN || s.tile.z != from.z || s.tile == from) continue;
        const int dx = s.tile.x - from.x, dy = s.tile.y - from.y;
        const bool straight = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
        if (straight && chebyshev(s.tile, from) <= REACH) return s.tile;
    }
    return std::nullopt;
}

Creature::Direction FlashLooks::way_of(const Position& from, const Position& to) {
    return Creature::direction_of(to - from);
}

// The distance is kept within 1 to REACH, the range of tear names: 2 tiles give "flash_tear_2".
std::string FlashLooks::tear_of(const Position& from, const Position& to) {
    return engine::Text::format(TEAR, int64_t(std::clamp(chebyshev(from, to), 1, REACH)));
}

// Swaps the ending: "flash_in_male" becomes "flash_in_female" for an outfit ending in "female".
// The test is for "female" because that word itself ends in "male"; other names, even an empty
// one, get the male look.
std::string FlashLooks::by_body(std::string_view look, std::string_view outfit_name) {
    std::string name(look);
    if (name.size() >= MALE.size() && name.ends_with(MALE)) name.resize(name.size() - MALE.size());
    const bool female = outfit_name.size() >= 6 && outfit_name.ends_with("female");
    return name + std::string(female ? FEMALE : MALE);
}

// The result can be longer than `shown`, so indexes do not carry over: a departure with its
// landing and mage gives a tear, the departure, then the landing.
std::vector<FlashLooks::Play> FlashLooks::plays(const std::vector<Shown>& shown,
                                                const std::vector<Creature::Direction>& facing,
                                                const MageAt& mage_at) {
    std::vector<Play> out;
    for (size_t i = 0; i < shown.size(); i++) {
        const Shown& s = shown[i];
        Play play{s.tile, s.look, i < facing.size() ? facing[i] : Creature::Direction::SOUTH};
        if (s.look == IN) {
            if (const std::optional<Mage> mage = mage_at ? mage_at(s.tile) : std::nullopt) {
                play.facing = mage->facing;
                play.look = by_body(IN, mage->outfit_name);
                play.hides = true;
            }
        } else if (s.look == OUT) {
            const std::optional<Position> landing = landing_of(s.tile, shown);
            // The mage is looked up on the landing tile, not on the one being left.
            const std::optional<Mage> mage = landing && mage_at ? mage_at(*landing) : std::nullopt;
            if (landing && mage) {
                play.facing = way_of(s.tile, *landing);
                play.look = by_body(OUT, mage->outfit_name);
                out.push_back({s.tile, tear_of(s.tile, *landing), play.facing});
            }
        }
        out.push_back(play);
    }
    return out;
}
