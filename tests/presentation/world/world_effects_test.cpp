// The timed 2D effects: the repeat rule, missiles and their picture cells, cutting, bursts and
// cone waves, holding and retiming, auras, deaths with their loot, and expiry.

#include "presentation/world/world_effects.h"

#include <gtest/gtest.h>

#include "model/world_map.h"

namespace {

using Kind = MagicEffect::Kind;
using Px = WorldEffects::Px;
constexpr Position TILE = {10, 10, 7};

CreaturePtr creature_at(uint32_t id, const Position& p, Creature::Direction facing,
                        Creature::Kind kind = Creature::Kind::MONSTER) {
    auto c = std::make_shared<Creature>(id);
    c->position = p;
    c->direction = facing;
    c->kind = kind;
    c->is_on_map = true;
    c->health_percent = 100;
    return c;
}

TEST(WorldEffects, ARepeatTooSoonIsRefusedAndALaterOneWaits) {
    WorldEffects e;
    ASSERT_TRUE(e.add_effect(TILE, Kind::BLOOD, 10, 1000));
    EXPECT_FALSE(e.add_effect(TILE, Kind::BLOOD, 10, 1200));  // within 75 x 3 ms
    EXPECT_EQ(e.effects.size(), 1u);
    ASSERT_TRUE(e.add_effect(TILE, Kind::BLOOD, 10, 1240));
    EXPECT_EQ(e.effects.front()->drawn_from, 1250);  // 750 / 3 - 240 = 10 ms late
    // With 9 phases an accepted repeat is drawn at once; another kind or tile never waits.
    WorldEffects f;
    f.add_effect(TILE, Kind::BLOOD, 9, 0);
    ASSERT_TRUE(f.add_effect(TILE, Kind::BLOOD, 9, 230));
    EXPECT_EQ(f.effects.front()->drawn_from, 230);
    ASSERT_TRUE(f.add_effect(TILE, Kind::FIRE, 9, 231));
    EXPECT_EQ(f.effects.front()->phase_at(231 + 75 * 20), 8);  // held at its last phase
}

TEST(WorldEffects, MissilesFlyInTheirWayAndAreCutNearTheirPath) {
    WorldEffects e;
    EXPECT_EQ(e.add_missile({5, 5, 7}, {5, 5, 6}, Missile::Kind::ARROW, 0), nullptr);
    const WorldEffects::ShotPtr shot = e.add_missile({5, 5, 7}, {9, 5, 7}, Missile::Kind::ARROW, 0);
    ASSERT_NE(shot, nullptr);
    EXPECT_DOUBLE_EQ(shot->duration, 300.0);
    EXPECT_EQ(shot->pattern, (Px{2, 1}));
    EXPECT_EQ(shot->lands_on(), (Position{9, 5, 7}));
    EXPECT_FLOAT_EQ(shot->offset_at(150).x, 64.0f);
    EXPECT_EQ(WorldEffects::pattern_of({2, -1}), (Px{2, 0}));
    EXPECT_EQ(WorldEffects::pattern_of({3, -1}), (Px{2, 1}));
    EXPECT_EQ(WorldEffects::pattern_of({0, 0}), WorldEffects::NO_WAY);
    EXPECT_EQ(WorldEffects::pattern_of({-1, 1}), (Px{0, 2}));

    const struct {
        Position at;
        bool cut;
    } cases[] = {{{2, 0, 7}, true}, {{4, 0, 7}, true}, {{2, 1, 7}, false}, {{5, 0, 7}, false},
                 {{2, 0, 6}, false}};
    for (const auto& c : cases) {
        WorldEffects w;
        w.add_missile({0, 0, 7}, {4, 0, 7}, Missile::Kind::ENERGY, 0);
        w.add_missile({0, 0, 7}, {4, 0, 7}, Missile::Kind::FIRE, 0);
        w.cut_shots(Missile::Kind::ENERGY, c.at);
        EXPECT_EQ(w.shots.size(), c.cut ? 1u : 2u) << c.at.x << "," << c.at.y;
    }
}

TEST(WorldEffects, BurstsFormOnlyWithTheirEffectsInsideTheReach) {
    std::vector<EffectCatalog::BurstArt> arts(1);
    arts[0].missile = int(Missile::Kind::FIRE);
    arts[0].replaces = int(Kind::FIRE_AREA);
    arts[0].reach = 1;
    arts[0].least = 3;
    for (bool far_one : {false, true}) {
        WorldEffects e;
        e.add_missile({0, 0, 7}, {5, 5, 7}, Missile::Kind::FIRE, 0);
        e.add_effect({5, 5, 7}, Kind::FIRE_AREA, 4, 0);
        e.add_effect({6, 5, 7}, Kind::FIRE_AREA, 4, 0);
        e.add_effect({4, 6, 7}, Kind::FIRE_AREA, 4, 0);
        if (far_one) e.add_effect({7, 5, 7}, Kind::FIRE_AREA, 4, 0);
        const std::vector<WorldEffects::Burst> bursts = e.form_bursts(arts);
        if (far_one) {
            EXPECT_TRUE(bursts.empty());
            EXPECT_EQ(e.effects.size(), 4u);
            EXPECT_EQ(e.shots.size(), 1u);
        } else {
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts[0].tiles, (std::vector<Px>{{0, 0}, {1, 0}, {-1, 1}}));
            EXPECT_TRUE(e.effects.empty());
            EXPECT_TRUE(e.shots.empty());
        }
    }
}

TEST(WorldEffects, ConeWavesNeedACasterWhoseConeHoldsEveryEffect) {
    EffectCatalog::WaveArt art;
    art.replaces = int(Kind::ENERGY);
    art.phases = 4;
    art.cone = {{1, 0}, {2, -1}, {2, 0}, {2, 1}};
    const std::vector<EffectCatalog::WaveArt> arts = {art};
    const CreaturePtr south = creature_at(1, {10, 10, 7}, Creature::Direction::SOUTH);
    // Facing south, its right hand lies west: (2, 1) is two ahead and one to the west.
    EXPECT_EQ(WorldEffects::cone_tiles({10, 10, 7}, Creature::Direction::SOUTH, art.cone)[3],
              (Position{9, 12, 7}));
    {
        WorldEffects e;
        e.add_effect({10, 11, 7}, Kind::ENERGY, 4, 100);
        e.add_effect({9, 12, 7}, Kind::ENERGY, 4, 100);
        EXPECT_EQ(e.form_waves({south}, arts), 1);
        ASSERT_EQ(e.waves.size(), 1u);
        EXPECT_EQ(e.waves[0].since, 100);
        EXPECT_TRUE(e.effects.empty());
    }
    {   // Only one tile ahead: no wave.
        WorldEffects e;
        e.add_effect({10, 11, 7}, Kind::ENERGY, 4, 100);
        EXPECT_EQ(e.form_waves({south}, arts), 0);
        EXPECT_EQ(e.effects.size(), 1u);
    }
    {   // Two monsters' cones in one frame: no single caster holds both groups.
        WorldEffects e;
        const CreaturePtr north = creature_at(2, {20, 20, 7}, Creature::Direction::NORTH);
        e.add_effect({10, 12, 7}, Kind::ENERGY, 4, 100);
        e.add_effect({20, 18, 7}, Kind::ENERGY, 4, 100);
        EXPECT_EQ(e.form_waves({south, north}, arts), 0);
    }
    {   // A player facing north-east forms no wave even with spell words.
        EffectCatalog::WaveArt spell = art;
        spell.spell = "storm words";
        WorldEffects e;
        const CreaturePtr player =
            creature_at(3, {10, 10, 7}, Creature::Direction::NORTHEAST, Creature::Kind::PLAYER);
        e.add_spell({10, 10, 7}, "storm words");
        e.add_effect({11, 9, 7}, Kind::ENERGY, 4, 100);
        EXPECT_EQ(e.form_waves({player}, {spell}), 0);
    }
}

TEST(WorldEffects, HeldShotsAndDelayedEffectsWaitForTheirTime) {
    WorldEffects e;
    const WorldEffects::ShotPtr shot = e.add_missile({0, 0, 7}, {3, 0, 7}, Missile::Kind::ARROW, 0);
    e.hold_shot(shot, 500);
    EXPECT_TRUE(e.shots.empty());
    EXPECT_FALSE(e.expire(10000 - 9000));  // held: not expired
    EXPECT_TRUE(e.release_shots(499).empty());
    EXPECT_EQ(e.release_shots(500).size(), 1u);
    EXPECT_EQ(e.shots.size(), 1u);

    e.add_effect(TILE, Kind::BLOOD, 4, 100);
    e.delay_effects(TILE, 100, 400);
    EXPECT_EQ(e.effects.front()->since, 400);
    EXPECT_EQ(e.effects.front()->drawn_from, 400);
    EXPECT_TRUE(e.take_looked_effects([](Kind) { return true; }, 399).empty());
    e.expire(399 + 100);
    EXPECT_EQ(e.effects.size(), 1u);
    e.retime_effects(TILE, 401, 900);  // no effect started then: nothing moves
    EXPECT_EQ(e.effects.front()->since, 400);
    EXPECT_EQ(e.tiles_of({Kind::BLOOD}, 300), std::vector<Position>{TILE});
}

TEST(WorldEffects, AurasLiftTurnAndEndWithTheirCreature) {
    WorldEffects e;
    const CreaturePtr c = creature_at(1, TILE, Creature::Direction::SOUTH);
    e.add_aura(c, CreatureAura::Kind::AIRBORNE, 1000, 0);
    e.add_aura(c, CreatureAura::Kind::AIRBORNE, 1000, 0);  // replaces the first
    ASSERT_EQ(e.auras.size(), 1u);
    const WorldEffects::Aura& a = *e.auras.front();
    EXPECT_EQ(a.lift_at(0, 20), 0);
    EXPECT_EQ(a.lift_at(100, 20), 10);
    EXPECT_EQ(a.lift_at(200, 20), 20);
    EXPECT_EQ(a.lift_at(780, 20), 20);
    EXPECT_DOUBLE_EQ(a.turn_at(500), 180.0);
    c->is_on_map = false;
    EXPECT_TRUE(e.expire(1));
    EXPECT_TRUE(e.auras.empty());
}

TEST(WorldEffects, LootThatFallsWithADeathGlintsInTurn) {
    WorldEffects e;
    std::vector<ItemPtr> fell;
    auto connection = e.loot_fell.connect([&](const ItemPtr& i) { fell.push_back(i); });
    ItemType loot_type;
    loot_type.id = 600;
    loot_type.flags = ItemType::PICKUPABLE;
    const CreaturePtr rat = creature_at(1, TILE, Creature::Direction::SOUTH);
    auto item = [&] { return std::make_shared<Item>(loot_type, 0); };
    EXPECT_FALSE(e.add_drop({11, 10, 7}, item(), true, 900));  // 100 ms before the death
    e.add_sink(rat, TILE, 1000);
    EXPECT_TRUE(e.add_drop({9, 10, 7}, item(), true, 1100));
    EXPECT_FALSE(e.add_drop({10, 10, 7}, item(), true, 1101));   // 101 ms after
    EXPECT_FALSE(e.add_drop({12, 10, 7}, item(), true, 1050));   // two tiles away
    ASSERT_EQ(e.loot.size(), 2u);
    EXPECT_EQ(e.loot[0].since, 1000);
    EXPECT_EQ(e.loot[1].since, 1450);
    EXPECT_EQ(fell.size(), 2u);
    EXPECT_TRUE(e.sinks.front().lies == false && e.falling.empty());
    EXPECT_TRUE(e.add_drop({10, 10, 7}, item(), false, 1010));  // taken, but no loot
    EXPECT_EQ(e.loot.size(), 2u);
    // A glint of 6 phases shows during the first 450 ms of every 2400 ms.
    EXPECT_EQ(e.loot[0].glint_phase_at(999, 6), -1);
    EXPECT_EQ(e.loot[0].glint_phase_at(1000 + 2400 + 449, 6), 5);
    EXPECT_EQ(e.loot[0].glint_phase_at(1000 + 450, 6), -1);
    // Loot is forgotten once its very item no longer lies on its tile.
    WorldMap map;
    map.add_thing({11, 10, 7}, Thing(e.loot[0].item));
    map.add_thing({9, 10, 7}, Thing(item()));  // another item of the same type
    e.forget_lost_loot(map);
    ASSERT_EQ(e.loot.size(), 1u);
    EXPECT_EQ(e.loot[0].position, (Position{11, 10, 7}));
    // A sink that neither lies nor is modelled ends 2500 ms after its fall.
    EXPECT_FALSE(e.expire(1000 + 2499) && e.sinks.empty());
    EXPECT_EQ(e.sinks.size(), 1u);
    e.expire(1000 + 2500);
    EXPECT_TRUE(e.sinks.empty());
    // One that lies keeps its tile falling for its fall.
    e.add_sink(rat, TILE, 5000, 900, true);
    EXPECT_EQ(e.falling.at(TILE), 5900);
    EXPECT_TRUE(e.take_landed(5899).empty());
    EXPECT_EQ(e.take_landed(5900), std::vector<Position>{TILE});
    // A 3D figure falls and then fades over 2500 ms: its tile's corpse items wait for all of it,
    // so that one body shows at a time.
    e.add_sink(rat, TILE, 7000, 600, false, true);
    EXPECT_EQ(e.falling.at(TILE), 7000 + 600 + 2500);
    EXPECT_TRUE(e.take_landed(7000 + 600).empty());
}

TEST(WorldEffects, SpellWordsNameTheNearestCaster) {
    WorldEffects e;
    e.add_spell({10, 10, 7}, "flame");
    e.add_spell({12, 10, 7}, "frost");
    e.add_spell({14, 10, 7}, "flame");
    e.add_spell({12, 10, 7}, "flame");  // replaces, keeps its place
    EXPECT_EQ(e.spell_cast_on({12, 10, 7}), "flame");
    EXPECT_EQ(e.caster_of("flame", {13, 10, 7}), (Position{12, 10, 7}));
    EXPECT_EQ(e.caster_of("flame", {11, 10, 7}), (Position{10, 10, 7}));  // the first of equals
    EXPECT_FALSE(e.caster_of("flame", {12, 10, 6}).has_value());
}

}  // namespace
