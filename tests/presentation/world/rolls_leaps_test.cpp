// Rolls and leaps: pairing roll effects with their landings, the roll's way by its ground shares
// and its turns, the roll's shot, and a leap's quadratic way, lift and end.

#include "presentation/world/rolls_leaps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/game_state.h"

namespace {

constexpr uint32_t OWN = 1, ROLLER = 60;
const Position C(100, 100, 7);

// Offsets count tiles from C on its floor: x grows to the east and y to the south, as the
// directions checked below rely on.
Position at(int dx, int dy) {
    return {C.x + dx, C.y + dy, C.z};
}

// A small game state plus the hooks that rolls and leaps call. The hooks capture this and hand out
// pointers to its members, so a World has to stay in place and outlive every WorldRolls or
// WorldLeaps built from it.
struct World {
    GameState state;
    engine::Json roll_entry = *engine::Json::parse(
        R"({"clip": "roll", "from": 0, "to": 0.6, "ms": 600, "hit": 0.3, "ground": [0, 0.5, 1]})",
        nullptr);
    engine::Json leap_entry = *engine::Json::parse(
        R"({"clip": "leap", "from": 0.2, "to": 1.0, "ms": 600, "hit": 0.5})", nullptr);
    std::vector<std::pair<Position, Position>> looks;  // roll looks played: from, to
    // Set to false, it makes the roll_shot hook refuse, which stands for a shot whose look could
    // not start.
    bool shot_starts = true;
    // A creature without an entry here has no motion record, and motion_of answers null for it.
    std::map<uint32_t, CreatureMotion> motions;

    World() {
        state.player.id = OWN;
        state.player.server_position = C;
        state.player.has_position = true;
        put(OWN, C);
    }
    CreaturePtr put(uint32_t id, Position p) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->position = p;
        c->is_on_map = true;
        return c;
    }
    CarrierHooks hooks() {
        CarrierHooks h;
        // The own creature is passed over although it stands on C, so an effect there finds nobody
        // unless a test puts someone else on the tile.
        h.creature_at = [this](const Position& p) -> const Creature* {
            for (const auto& [id, c] : state.creatures) {
                if (c->position == p && id != OWN) return c.get();
            }
            return nullptr;
        };
        h.entry_of = [this](const Creature&, const std::string& clip) -> const engine::Json* {
            if (clip == "roll") return &roll_entry;
            if (clip == "leap") return &leap_entry;
            return nullptr;
        };
        h.motion_of = [this](const Creature& c) -> const CreatureMotion* {
            auto it = motions.find(c.id);
            return it == motions.end() ? nullptr : &it->second;
        };
        // The body rises steadily with clip time, so the expected hip rise can be worked out by
        // hand. The constant 0.5 drops out, because a rise is a difference of two heights.
        h.body_points = [](const Creature&, const std::string&, const std::vector<double>& times) {
            std::vector<engine::Vec3> points;
            for (double t : times)
                points.push_back({0, float(0.5 + 0.3 * t), 0});  // 30 px a second
            return points;
        };
        // Looks are recorded in the order they are played, which lets a test check both how many
        // there were and their ends.
        h.roll_look = [this](const Position& from, const Position& to, int64_t) {
            looks.emplace_back(from, to);
            return true;
        };
        h.roll_shot = [this](const Creature&, const Position&, const Position&, int64_t) {
            return shot_starts;
        };
        return h;
    }
};

TEST(WorldRolls, PairsEachRollWithTheNearestLandingInALine) {
    const struct {
        std::vector<Position> rolls;
        std::vector<Position> landings;
        std::vector<std::optional<Position>> taken;
    } cases[] = {
        {{C}, {at(2, 0), at(1, 0)}, {at(1, 0)}},
        {{C}, {at(2, -1)}, {std::nullopt}},           // not in a line
        {{C}, {at(3, 0), at(3, 3)}, {std::nullopt}},  // too far
        {{C, at(0, 5)},
         {at(0, 3), at(0, 2)},
         {at(0, 2), at(0, 3)}},  // the second takes what is left
    };
    for (const auto& c : cases) {
        // The rolls of a case share this one list, in order. In the last case (0, 3) is three
        // tiles from the first roll but two from the second, so each roll gets its own landing.
        std::vector<Position> free = c.landings;
        for (size_t i = 0; i < c.rolls.size(); i++) {
            EXPECT_EQ(WorldRolls::landing_of(c.rolls[i], free), c.taken[i]);
        }
    }
}

TEST(CreatureRoll, CarriesByItsGroundSharesAndTurnsToTheTargetAndBack) {
    // The shares lie 40 ms apart: 20 ms is halfway from 0 to 0.5, which gives 0.25. The last share
    // is reached at 80 ms and holds from then on; without shares the roll stays at its start.
    EXPECT_DOUBLE_EQ(CreatureRoll::carried({0, 0.5, 1}, 20), 0.25);
    EXPECT_DOUBLE_EQ(CreatureRoll::carried({0, 0.5, 1}, 80), 1.0);
    EXPECT_DOUBLE_EQ(CreatureRoll::carried({0, 0.5, 1}, 500), 1.0);
    EXPECT_DOUBLE_EQ(CreatureRoll::carried({}, 100), 0.0);

    CreatureRoll roll(ROLLER, 0, C, at(0, 2), {0, 0.5, 1});
    // Two tiles are 64 px, and a quarter of them is 16.
    EXPECT_EQ(roll.way_px(20).y, 16.0f);
    for (double msec : {0.0, 200.0, 590.0}) EXPECT_NEAR(roll.yaw_at(msec), 0.0, 1e-9);  // south

    roll.aim(at(-4, 0));  // due west of a roll going south
    // Brings a yaw, which may be negative, into 0 to 360 so that it compares with plain compass
    // values: south 0, east 90, west 270.
    const auto turn = [&](double msec) { return std::fmod(roll.yaw_at(msec) + 720.0, 360.0); };
    EXPECT_NEAR(turn(0), 270.0, 1e-9);
    EXPECT_NEAR(turn(60), 270.0, 1e-9);
    EXPECT_NEAR(turn(150), 0.0, 1e-9);
    EXPECT_NEAR(turn(390), 0.0, 1e-9);
    // Seen from the landing (0, 2), the target (-4, 0) lies 4 west and 2 north, a yaw of about
    // 243.4. The roller faces the target from the start tile first, then along the roll, and at
    // the end from the landing.
    const double landing = std::atan2(-4.0, -2.0) * 180.0 / 3.14159265358979323846 + 360.0;
    EXPECT_NEAR(turn(550), landing, 1e-9);
    EXPECT_GT(turn(470), landing);  // on the way there
    EXPECT_TRUE(roll.over(600));
    EXPECT_FALSE(roll.over(599));

    CreatureMotion motion;
    motion.position = at(0, 2);  // the server has it on the landing
    // The offset counts from the server's tile, not from the start: 16 px of the 64 are done, so
    // the figure is drawn 48 px north of its landing.
    WorldRolls::carry(roll, motion.position, 20, motion);
    EXPECT_TRUE(motion.carried);
    EXPECT_EQ(motion.walk_offset, (CreatureMotion::Px{0, -48}));
}

TEST(WorldRolls, StartsRollsAndTurnsAMissileFromTheStartIntoTheShot) {
    World w;
    w.put(ROLLER, C + Position(0, 3, 0));
    WorldRolls rolls(w.state, w.hooks());
    EXPECT_FALSE(rolls.add_effect(C, MagicEffect::Kind::BLOOD));
    EXPECT_TRUE(rolls.add_effect(at(0, 3), MagicEffect::Kind::ROLL));
    EXPECT_TRUE(rolls.add_effect(at(2, 3), MagicEffect::Kind::ROLL_LAND));
    EXPECT_TRUE(rolls.add_effect(at(-5, -5), MagicEffect::Kind::ROLL));  // nobody rolls there
    // Pairing waits for begin, since a landing effect can arrive after its roll. The result lists
    // the creatures whose rolls have ended, none so far.
    EXPECT_TRUE(rolls.begin(1000).empty());
    ASSERT_EQ(w.looks.size(), 2u);  // both looks play
    EXPECT_EQ(w.looks[0], std::make_pair(at(0, 3), at(2, 3)));
    EXPECT_EQ(w.looks[1], std::make_pair(at(-5, -5), at(-5, -5)));
    ASSERT_EQ(rolls.rolls.size(), 1u);
    // This refers into the map, so it shows the later aiming, but it must not be read once
    // begin(1600) has removed the roll.
    const CreatureRoll& roll = rolls.rolls.at(ROLLER);
    EXPECT_EQ(roll.to, at(2, 3));
    EXPECT_FALSE(roll.aimed);

    EXPECT_FALSE(rolls.shoot(at(0, 3), at(0, 3), 1100));  // no flight
    EXPECT_FALSE(rolls.shoot(at(1, 1), at(4, 4), 1100));  // not from a roll's start
    // A refused look must leave the roll unaimed, or the same shot could not be taken when it is
    // tried again below.
    w.shot_starts = false;
    EXPECT_FALSE(rolls.shoot(at(0, 3), C, 1100));  // its look did not start: not taken
    EXPECT_FALSE(roll.aimed);
    w.shot_starts = true;
    EXPECT_TRUE(rolls.shoot(at(0, 3), C, 1100));
    EXPECT_TRUE(roll.aimed);
    EXPECT_EQ(roll.target, C);
    EXPECT_FALSE(rolls.shoot(at(0, 3), C, 1150));  // one shot a roll

    // Started at 1000 and lasting 600 ms, the roll is over at exactly 1600.
    EXPECT_EQ(rolls.begin(1600), std::vector<uint32_t>{ROLLER});
    EXPECT_TRUE(rolls.rolls.empty());
}

TEST(CreatureLeap, FliesAQuadraticWayRaisedByTheHipRise) {
    CreatureLeap leap(ROLLER, 0, C, at(2, 0), 600, {0, 10, 20, 30, 30, 30, 30});
    EXPECT_EQ(leap.tiles(), 2);
    EXPECT_EQ(CreatureLeap::rise_msecs(), (std::vector<double>{250, 290, 330, 370, 410, 450, 490}));
    EXPECT_FLOAT_EQ(leap.way_px(200).x, 0.0f);
    // The way runs from 250 to 520 ms. 385 is its middle, and half squared is a quarter of 64 px,
    // hence 16.
    EXPECT_FLOAT_EQ(leap.way_px(385).x, 16.0f);
    EXPECT_FLOAT_EQ(leap.way_px(520).x, 64.0f);
    EXPECT_DOUBLE_EQ(leap.yaw_at(), 90.0);
    EXPECT_DOUBLE_EQ(leap.lift_px(370), 25.0);  // a hip rise of 30 px over two tiles
    EXPECT_DOUBLE_EQ(leap.lift_px(249), 0.0);
    EXPECT_DOUBLE_EQ(leap.lift_px(521), 0.0);
    CreatureLeap short_leap(ROLLER, 0, C, at(2, 0), 400, {});
    EXPECT_FALSE(short_leap.over(399));
    // The length given ends the leap even in mid-way: at 400 ms only about 20 of the 64 px are
    // done.
    EXPECT_TRUE(short_leap.over(400));  // before its way is done
}

TEST(WorldLeaps, LeapsFromWhereTheFigureIsDrawn) {
    World w;
    CreaturePtr leaper = w.put(ROLLER, at(3, 0));
    leaper->direction = Creature::Direction::WEST;
    WorldLeaps leaps(w.state, w.hooks());
    EXPECT_EQ(leaps.leap(at(3, 0), "leap", 0), (engine::Vec2{0, 0}));  // no motion record
    CreatureMotion drawn;
    drawn.position = at(1, 0);
    w.motions[ROLLER] = drawn;
    // The way starts at the drawn tile (1, 0), not at the server's (3, 0), so it is two tiles east
    // although the creature faces west.
    EXPECT_EQ(leaps.leap(at(3, 0), "leap", 1000), (engine::Vec2{2, 0}));
    ASSERT_EQ(leaps.leaps.count(ROLLER), 1u);
    const CreatureLeap& leap = leaps.leaps.at(ROLLER);
    EXPECT_EQ(leap.from, at(1, 0));
    EXPECT_EQ(leap.lasts_msec, 600);
    ASSERT_EQ(leap.rise.size(), 7u);
    // The clip runs from 0.2 to 1.0 over 600 ms: at 490 ms it is 0.2 + 0.8 * 490 / 600 seconds in.
    EXPECT_NEAR(leap.rise.back(), 0.3 * 0.8 * 490.0 / 600.0 / 0.01, 1e-3);
    CreatureMotion carried;
    carried.position = at(3, 0);
    // carry takes the clock time, not the time since the start. 385 ms in, 16 of 64 px are done,
    // which leaves -48 from the landing; a negative lift.y is upwards.
    WorldLeaps::carry(leap, carried.position, 1000 + 385, carried);
    EXPECT_EQ(carried.walk_offset, (CreatureMotion::Px{-48, 0}));
    EXPECT_LT(carried.lift.y, 0);
    EXPECT_EQ(leaps.begin(1599), std::vector<uint32_t>{});
    // This drops the leap from the map, so the reference taken above ends here.
    EXPECT_EQ(leaps.begin(1600), std::vector<uint32_t>{ROLLER});

    // Drawn on the landing already: the facing's forward step is the way, and nobody leaps.
    w.motions[ROLLER].position = at(3, 0);
    EXPECT_EQ(leaps.leap(at(3, 0), "leap", 2000), (engine::Vec2{-1, 0}));
    EXPECT_TRUE(leaps.leaps.empty());
    EXPECT_EQ(WorldLeaps::leap_way(C, C, Creature::Direction::NORTHEAST), (engine::Vec2{0, 1}));
    // With the same x and y one floor away there is no way across the map, so the facing decides
    // here too.
    EXPECT_EQ(WorldLeaps::leap_way(C, at(0, 0) + Position(0, 0, 1), Creature::Direction::NORTH),
              (engine::Vec2{0, -1}));
}

}  // namespace
