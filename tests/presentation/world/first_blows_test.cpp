// First blows and first shots wait for the striker's figure: the hits of a first melee blow show
// at its release, a first shot's missile leaves at the release and its hits wait for it to land.
// The blink spell's looks: the landing, the tear and the body's look names.

#include "presentation/world/first_blows.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

const Position FROM(100, 100, 7), TARGET(101, 100, 7);

engine::Json entry(double to, int ms, double hit) {
    engine::Json e = engine::Json::object();
    e.set("clip", engine::Json::string("attack"));
    e.set("from", engine::Json::real(0.0));
    e.set("to", engine::Json::real(to));
    e.set("ms", engine::Json::real(double(ms)));
    e.set("hit", engine::Json::real(hit));
    return e;
}

struct Hits {
    WorldEffects effects;
    AnimatedTexts texts;
    void land(int64_t now) {
        effects.add_effect(TARGET, MagicEffect::Kind::BLOOD, 3, now);
        texts.add(TARGET, FloatingText::Kind::PLAIN, "12", now);
    }
    int64_t effect_start() const { return effects.effects.front()->since; }
    int64_t text_start() const { return texts.texts.front().since; }
};

TEST(FirstBlow, HoldsTheHitsOfAFirstMeleeBlowUntilItsRelease) {
    const engine::Json played = entry(0.6, 600, 0.3);  // releases 300 ms after its start
    Hits h;
    h.effects.add_effect(TARGET, MagicEffect::Kind::PUFF, 3, 900);  // before the last read
    h.land(1000);
    CreatureStrike strike(1000, "attack", TARGET);
    EXPECT_EQ(FirstBlow::release_msec(played, strike), 1300);
    FirstBlow::hold(strike, &played, 950, h.effects, h.texts);
    EXPECT_EQ(h.effect_start(), 1300);
    EXPECT_EQ(h.text_start(), 1300);
    EXPECT_EQ(h.effects.effects.back()->since, 900);  // came before: left alone
    // The looks waiting on the target are held with them.
    std::vector<std::tuple<Position, int64_t, int64_t>> held;
    const DelayLooks waiting = [&held](const Position& p, int64_t since, int64_t until) {
        held.emplace_back(p, since, until);
    };
    Hits again;
    again.land(1000);
    FirstBlow::hold(strike, &played, 950, again.effects, again.texts, waiting);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], std::make_tuple(TARGET, int64_t(950), int64_t(1300)));

    // A wound-up blow has been swinging since its awaited strike; no entry, nothing to wait for.
    for (bool wound_up : {true, false}) {
        Hits kept;
        kept.land(1000);
        CreatureStrike s(1000, "attack", TARGET);
        s.wound_up = wound_up;
        FirstBlow::hold(s, wound_up ? &played : nullptr, 950, kept.effects, kept.texts, waiting);
        EXPECT_EQ(held.size(), 1u);  // nothing more held
        EXPECT_EQ(kept.effect_start(), 1000);
        EXPECT_EQ(kept.text_start(), 1000);
    }
}

TEST(FirstShot, ReleasesTheMissileAtTheQuickerReleaseAndTheHitsWhenItLands) {
    const engine::Json played = entry(1.0, 1000, 0.5);  // 500 ms to its hit at speed 1
    Hits h;
    WorldEffects::ShotPtr shot =
        h.effects.add_missile(FROM, TARGET, Missile::Kind::ARROW, 1000, 300);
    h.land(1000);
    CreatureStrike strike(1000, "cast", TARGET);
    strike.missile = int(Missile::Kind::ARROW);
    std::vector<LookRead> no_looks;
    int64_t looks_until = -1;
    const DelayLooks waiting = [&looks_until](const Position&, int64_t, int64_t until) { looks_until = until; };
    ASSERT_TRUE(FirstShot::hold(strike, &played, {{shot, TARGET}}, no_looks, 950, h.effects, h.texts, waiting));
    EXPECT_EQ(looks_until, 1500);  // the looks on the target wait for the landing too
    EXPECT_DOUBLE_EQ(strike.speed, FirstShot::SPEED);
    EXPECT_TRUE(h.effects.shots.empty());  // not drawn until its release
    EXPECT_EQ(shot->since, 1200);
    EXPECT_EQ(h.effect_start(), 1500);
    EXPECT_EQ(h.text_start(), 1500);
    EXPECT_EQ(h.effects.release_shots(1200).size(), 1u);

    // A shot already gone from the shown shots is not held.
    Hits gone;
    WorldEffects::ShotPtr lost =
        gone.effects.add_missile(FROM, TARGET, Missile::Kind::ARROW, 1000, 300);
    gone.effects.shots.clear();
    CreatureStrike other(1000, "cast", TARGET);
    EXPECT_FALSE(FirstShot::hold(other, &played, {{lost, TARGET}}, no_looks, 950, gone.effects, gone.texts));
    EXPECT_DOUBLE_EQ(other.speed, 1.0);

    // A 3D missile look started at the strike's start toward its target is tried then: it
    // leaves at the release and the hits wait for its flight.
    gone.land(1000);
    int64_t moved_to = -1;
    std::vector<LookRead> looks = {
        {FROM, {105, 100, 7}, 1000, 250, false, {}, 0, [](int64_t) { FAIL(); }, {}},  // elsewhere
        {FROM, TARGET, 1000, 250, false, {}, 0, [&moved_to](int64_t at) { moved_to = at; }, {}}};
    ASSERT_TRUE(FirstShot::hold(other, &played, {{lost, TARGET}}, looks, 950, gone.effects, gone.texts));
    EXPECT_DOUBLE_EQ(other.speed, FirstShot::SPEED);
    EXPECT_EQ(moved_to, 1200);
    EXPECT_EQ(looks[1].start, 1200);
    EXPECT_EQ(gone.effect_start(), 1450);
    EXPECT_EQ(gone.text_start(), 1450);
}

TEST(HandShot, StartsAtTheReleaseAndMovesItsHitsWithTheFlightItTells) {
    // A hand missile of 300 ms released at 1200: its hit kind's effect on the target tile (and
    // one that arrived elsewhere) wait for 1500; its first pose tells 340 ms, so they show at
    // 1540. A tile with only an effect of another kind, and an effect from before the read,
    // stay.
    Hits h;
    h.land(1000);  // a blood effect and a text on the target
    const Position beside(103, 100, 7), away(104, 104, 7);
    h.effects.add_effect(away, MagicEffect::Kind::PUFF, 3, 1000);
    h.effects.add_effect(beside, MagicEffect::Kind::BLOOD, 3, 900);  // before the read
    std::function<void(int)> lands;
    int64_t started = -1;
    LookRead look{FROM, TARGET, 1000, 280, true, {int(MagicEffect::Kind::BLOOD)}, 300,
                  [&started](int64_t at) { started = at; },
                  [&lands](std::function<void(int)> told) { lands = std::move(told); }};
    h.texts.add(beside, FloatingText::Kind::PLAIN, "3", 1000);
    HandShot::hold(look, 1200, 950, h.effects, h.texts, {{beside, int(MagicEffect::Kind::BLOOD)}});
    EXPECT_EQ(started, 1200);
    const auto since_of = [&h](const Position& at, MagicEffect::Kind kind) {
        for (const auto& e : h.effects.effects)
            if (e->position == at && e->kind == kind) return e->since;
        return int64_t(-1);
    };
    EXPECT_EQ(since_of(TARGET, MagicEffect::Kind::BLOOD), 1500);
    EXPECT_EQ(since_of(away, MagicEffect::Kind::PUFF), 1000);  // not a hit of the missile
    EXPECT_EQ(since_of(beside, MagicEffect::Kind::BLOOD), 900);  // came before the read
    for (const auto& t : h.texts.texts) EXPECT_EQ(t.since, 1500);  // on both hit tiles
    ASSERT_TRUE(lands);
    lands(340);
    EXPECT_EQ(since_of(TARGET, MagicEffect::Kind::BLOOD), 1540);
    for (const auto& t : h.texts.texts) EXPECT_EQ(t.since, 1540);
}

TEST(FlashLooks, FindsTheLandingAndNamesTheLooksByBody) {
    const Position from(100, 100, 7);
    const auto in = [](int dx, int dy) {
        return FlashLooks::Shown{{100 + dx, 100 + dy, 7}, std::string(FlashLooks::IN)};
    };
    const struct {
        std::vector<FlashLooks::Shown> shown;
        std::optional<Position> landing;
    } cases[] = {
        {{in(2, -1)}, std::nullopt},          // not in a line
        {{in(3, 3)}, Position(103, 103, 7)},  // three tiles south-east
        {{in(4, 0)}, std::nullopt},           // too far
        {{in(0, 0), {{100, 102, 7}, "flash_out_male"}, in(0, -2)}, Position(100, 98, 7)},
    };
    for (const auto& c : cases) EXPECT_EQ(FlashLooks::landing_of(from, c.shown), c.landing);
    EXPECT_EQ(FlashLooks::way_of(from, {103, 103, 7}), Creature::Direction::SOUTHEAST);
    EXPECT_EQ(FlashLooks::tear_of(from, {101, 99, 7}), "flash_tear_1");
    EXPECT_EQ(FlashLooks::tear_of(from, {105, 100, 7}), "flash_tear_3");
    EXPECT_EQ(FlashLooks::by_body("flash_in_male", "adventurer_female"), "flash_in_female");
    EXPECT_EQ(FlashLooks::by_body("flash_in_male", "adventurer_male"), "flash_in_male");
    EXPECT_EQ(FlashLooks::by_body("flash_tear_2", "citizen_female"), "flash_tear_2_female");
    EXPECT_TRUE(FlashLooks::is_flash("flash_out_male"));
    EXPECT_FALSE(FlashLooks::is_flash("flash_tear_1"));
}

}  // namespace

TEST(FlashLooks, TheQueuedBlinkPlaysByTheMagesBodyWithATearBehind) {
    const Position out(100, 100, 7), in(102, 100, 7), lone(90, 90, 7);
    const std::vector<FlashLooks::Shown> shown = {{out, std::string(FlashLooks::OUT)},
                                                  {in, std::string(FlashLooks::IN)},
                                                  {lone, std::string(FlashLooks::OUT)}};
    const std::vector<Creature::Direction> facing(3, Creature::Direction::NORTH);
    const FlashLooks::MageAt mage_at = [&](const Position& p) -> std::optional<FlashLooks::Mage> {
        if (p == in) return FlashLooks::Mage{Creature::Direction::WEST, "adventurer_female"};
        return std::nullopt;
    };
    const std::vector<FlashLooks::Play> plays = FlashLooks::plays(shown, facing, mage_at);
    const std::vector<FlashLooks::Play> want = {
        {out, "flash_tear_2", Creature::Direction::EAST},
        {out, "flash_out_female", Creature::Direction::EAST},
        {in, "flash_in_female", Creature::Direction::WEST, true},  // hides the landed mage
        {lone, "flash_out_male", Creature::Direction::NORTH},  // no landing: its own name
    };
    EXPECT_EQ(plays, want);
}
