// Effect cueing's look branch: an effect, missile or aura whose art names a look plays it on the
// look stage with the cue it knows (facing, caster and flight, the number among looks of its
// name, the aura's length and its creature to follow) instead of its 2D art.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/effect_catalog.h"
#include "content/outfit_catalog.h"
#include "../../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/png.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/world_overlays.h"
#include "fake_looks.h"

namespace {

// A catalog in which every effect plays "fire", every missile "energy_missile" and every aura
// "stunned".
EffectCatalog& looked_catalog() {
    static TempDir dir;
    static std::unique_ptr<EffectCatalog> catalog =
        catalog_with(engine::Paths(dir.path(), dir.path()), {}, {}, "{}", "fire");
    return *catalog;
}

// The character (id 5) on its server tile and another adventurer (id 6), both shown as the
// shipped 3D adventurer by a figure stage without a display.
struct Casters {
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    FigureStage stage{[](const OutfitModel&) { return std::unique_ptr<engine::Node3D>(); }, nullptr};
    GameState state;
    CreaturePtr me = std::make_shared<Creature>(5u), other = std::make_shared<Creature>(6u);

    static constexpr int ADVENTURER = 302;
    Casters() {
        if (const OutfitModel* m = outfits->model_of(ADVENTURER)) stage.accept_measured(ADVENTURER, *m);
        state.player.id = 5;
        state.player.has_position = true;
        state.player.server_position = {10, 10, 7};
        for (auto& [c, at] : {std::pair{me, Position{10, 10, 7}}, std::pair{other, Position{14, 10, 7}}}) {
            c->position = at;
            c->is_on_map = true;
            c->outfit.look_type = ADVENTURER;
            state.creatures[c->id] = c;
        }
    }
    WorldOverlays::Content content(EffectCatalog& catalog, LookStage& looks) {
        WorldOverlays::Content c;
        c.effects = &catalog;
        c.looks = &looks;
        c.outfits = outfits.get();
        c.figures = &stage;
        return c;
    }
};

}  // namespace

TEST(WorldLooks, EffectsMissilesAndAurasWithALookPlayIt) {
    GameState state;
    FakeLooks looks;
    WorldOverlays::Content content;
    ASSERT_TRUE(&looked_catalog());
    content.effects = &looked_catalog();
    content.looks = &looks;
    int64_t now = 5000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    const int fire = MagicEffect::kind_named("fire");
    ASSERT_GE(fire, 0);
    ASSERT_EQ(looked_catalog().effect_art(fire).look, "fire");
    state.effect_shown.emit({10, 10, 7}, MagicEffect::Kind(fire));
    state.effect_shown.emit({11, 10, 7}, MagicEffect::Kind(fire));
    now = 5016;
    overlays.start_looks(now);
    state.effect_shown.emit({12, 10, 7}, MagicEffect::Kind(fire));
    now = 5032;
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 3u);
    EXPECT_EQ(looks.played[0].look, "fire");
    EXPECT_EQ(looks.played[0].start, 5000);  // from the effect's own moment
    EXPECT_EQ(looks.played[2].start, 5016);
    EXPECT_EQ(looks.played[0].cue.among, 0);
    EXPECT_EQ(looks.played[1].cue.among, 1);  // the second of its name at that moment
    EXPECT_EQ(looks.played[2].cue.among, 0);
    EXPECT_EQ(looks.played[0].cue.seed, EffectCue::on(Position{10, 10, 7}).seed);

    // A missile with a look: its cue knows the caster, where the shot leaves and its flight.
    {
        state.missile_shot.emit({10, 10, 7}, {13, 10, 7}, Missile::Kind(0));
        const Played& shot = looks.played.back();
        EXPECT_EQ(shot.tile, (Position{13, 10, 7}));
        EXPECT_EQ(shot.cue.caster, (engine::Vec2{-96, 0}));
        EXPECT_EQ(shot.cue.from, (engine::Vec2{-96, 0}));
        EXPECT_EQ(shot.cue.facing, Creature::Direction::EAST);
        EXPECT_EQ(shot.look, "energy_missile");
        EXPECT_EQ(shot.cue.flight_msec, 300);  // 100 ms a tile over three tiles
        // One onto its own tile shows nothing.
        const size_t before = looks.played.size();
        state.missile_shot.emit({10, 10, 7}, {10, 10, 7}, Missile::Kind(0));
        EXPECT_EQ(looks.played.size(), before);
    }

    // An aura with a look follows its creature until the aura's time is over.
    {
        auto creature = std::make_shared<Creature>(77u);
        creature->position = {4, 4, 7};
        creature->is_on_map = true;
        const size_t before = looks.played.size();
        state.aura_shown.emit(creature, CreatureAura::Kind::STUNNED, 1200);
        ASSERT_EQ(looks.played.size(), before + 1);
        const Played& aura = looks.played.back();
        EXPECT_EQ(aura.cue.lasts_msec, 1200);
        ASSERT_TRUE(aura.follow);
        ASSERT_TRUE(aura.follow());
        EXPECT_EQ(aura.follow()->tile, (Position{4, 4, 7}));
        creature->position = {5, 4, 7};
        EXPECT_EQ(aura.follow()->tile, (Position{5, 4, 7}));
        now += 1200;
        EXPECT_FALSE(aura.follow());
    }
}

// The effects step starts a missile's landing look when the effect it brings arrives on its
// landing tile, and tells an effect's look its caster (the nearest tile on which the art's
// spell was cast) and the creature it follows.
TEST(WorldLooks, LandingsCastersAndFollowersInTheEffectsStep) {
    static TempDir dir;
    const engine::Paths paths(dir.path(), dir.path());
    const std::string effect1 = MagicEffect::name_of(MagicEffect::Kind(1));
    const std::string missile0 = Missile::name_of(Missile::Kind(0));
    const std::unique_ptr<EffectCatalog> catalog = catalog_with(
        paths, {{0, R"({"look": "fire", "cast_by": "Fire Lance", "follows": true})"}}, {}, "{}", "ember",
        R"({"landings": {"sparks": {"look": "energy_landing", "missile": ")" + missile0 + R"(", "with": ")" + effect1 +
            R"("}}})");
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->landing_arts().size(), 1u);

    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    ASSERT_TRUE(outfits);
    ASSERT_EQ(outfits->equipment_of(903), "tunic");
    GameState state;
    FakeLooks looks;
    WorldOverlays::Content content;
    content.effects = catalog.get();
    content.looks = &looks;
    content.outfits = outfits.get();
    int64_t now = 8000;
    WorldOverlays overlays(state, content, [&now] { return now; });

    // The shot lands two tiles on after 200 ms; its effect arrives there in the same frame.
    state.missile_shot.emit({10, 10, 7}, {12, 10, 7}, Missile::Kind(0));
    state.effect_shown.emit({12, 10, 7}, MagicEffect::Kind(1));
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 3u);  // the missile, the landing, then the effect's own look
    EXPECT_EQ(looks.played[1].look, "energy_landing");
    EXPECT_EQ(looks.played[1].tile, (Position{12, 10, 7}));
    EXPECT_EQ(looks.played[1].start, 8200);
    EXPECT_EQ(looks.played[2].look, "ember");
    EXPECT_EQ(looks.played[2].start, 8000);
    // A landing needs its effect: the next shot alone plays no landing.
    state.missile_shot.emit({10, 10, 7}, {12, 10, 7}, Missile::Kind(0));
    overlays.start_looks(now);
    EXPECT_EQ(looks.played.size(), 4u);

    // A creature stands where the spell's effect shows; the spell was said two tiles north.
    auto creature = std::make_shared<Creature>(91u);
    creature->position = {10, 10, 7};
    creature->is_on_map = true;
    creature->direction = Creature::Direction::WEST;
    state.creatures[91u] = creature;
    GameMessage said(GameMessage::Kind::SPELL, "Tessaly", "Fire Lance");
    said.position = {10, 8, 7};
    state.message_added.emit(said);
    state.effect_shown.emit({10, 10, 7}, MagicEffect::Kind(0));
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 5u);
    const Played& fire = looks.played.back();
    EXPECT_EQ(fire.look, "fire");
    EXPECT_EQ(fire.cue.caster, (engine::Vec2{0, -64}));
    EXPECT_EQ(fire.cue.facing, Creature::Direction::WEST);
    ASSERT_TRUE(fire.follow);
    creature->position = {11, 10, 7};
    ASSERT_TRUE(fire.follow());
    EXPECT_EQ(fire.follow()->tile, (Position{11, 10, 7}));

    // The armed look: a creature that shows a piece plays the table's variant for it.
    ItemType tunic;
    tunic.id = 903;
    creature->worn[LocalPlayerBase::Slot::ARMOR] = &tunic;
    state.effect_shown.emit({11, 10, 7}, MagicEffect::Kind(0));
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 6u);
    EXPECT_EQ(looks.played.back().look, "fire:tunic");
}

// The shipped effect art: a rampart returns a shot fired at it; its blow plays on the shooter's
// tile, knows the knight's offset and the arrow it answers, and starts when that arrow lands.
// The shipped fire orb bursts over the fire the server shows round its landing: one look told
// the struck tiles, and no look of the fire of its own; an orb with no fire round its landing
// flies its flight alone, with no burst where nothing burns.
TEST(WorldLooks, TheFireOrbBurstsOverTheFireRoundItsLanding) {
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    ASSERT_TRUE(catalog);
    const int orb = Missile::kind_named("fire"), fire = MagicEffect::kind_named("fire_area");
    ASSERT_GE(orb, 0);
    ASSERT_GE(fire, 0);
    GameState state;
    FakeLooks looks;
    WorldOverlays::Content content;
    content.effects = catalog.get();
    content.looks = &looks;
    int64_t now = 9000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    state.missile_shot.emit({10, 10, 7}, {13, 10, 7}, Missile::Kind(orb));
    for (const Position& p : {Position{13, 10, 7}, Position{14, 10, 7}, Position{13, 11, 7}}) {
        state.effect_shown.emit(p, MagicEffect::Kind(fire));
    }
    now += 16;
    overlays.start_looks(now);
    overlays.wave_step(now);
    ASSERT_EQ(looks.played.size(), 1u);
    const Played& burst = looks.played[0];
    EXPECT_EQ(burst.look, "fire_orb");
    EXPECT_EQ(burst.tile, (Position{13, 10, 7}));
    std::vector<std::pair<int, int>> tiles;
    for (const auto& t : burst.cue.tiles) tiles.push_back({int(t.x), int(t.y)});
    std::sort(tiles.begin(), tiles.end());
    EXPECT_EQ(tiles, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));

    state.missile_shot.emit({10, 10, 7}, {10, 13, 7}, Missile::Kind(orb));  // nothing burns there
    now += 16;
    overlays.start_looks(now);
    overlays.wave_step(now);
    ASSERT_EQ(looks.played.size(), 2u);
    EXPECT_EQ(looks.played[1].look, "fire_orb.flight");
    EXPECT_EQ(looks.played[1].tile, (Position{10, 13, 7}));
    EXPECT_TRUE(looks.played[1].cue.tiles.empty());
}

// The shipped looks that start at their caster's staff tip are told the spell that casts them
// (each sky rain by the spell of its element), every spell an art names is one whose
// words the game knows, and a Fire Rain said in the frame of its rain tells the sky rain where
// its caster stands and hands it the caster's live staff tip.
TEST(WorldLooks, ShippedLooksFromTheCastersTipAreToldTheirSpell) {
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    ASSERT_TRUE(catalog);
    const struct {
        const char* kind;
        const char* look;
        const char* spell;
    } cast[] = {{"rain_fire", "rain_fire", "Fire Rain"},
                {"arrow_rain", "arrow_rain", "Arrow Rain"},
                {"rain_ice", "rain_ice", "Ice Rain"},
                {"rain_energy", "rain_energy", "Energy Rain"},
                {"rain_death", "rain_death", "Death Rain"}};
    for (const auto& c : cast) {
        const int kind = MagicEffect::kind_named(c.kind);
        ASSERT_GE(kind, 0) << c.kind;
        EXPECT_EQ(catalog->effect_art(kind).look, c.look) << c.kind;
        EXPECT_EQ(catalog->effect_art(kind).cast_by, c.spell) << c.kind;
    }
    std::string problem;
    const std::optional<engine::Json> words =
        engine::Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/reference/spell_words.json", &problem);
    ASSERT_TRUE(words) << problem;
    const auto is_spell = [&words](const std::string& name) {
        for (const auto& [said, spell] : (*words)["words"].members()) {
            if (spell.as_string() == name) return true;
        }
        return false;
    };
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        const std::string& spell = catalog->effect_art(k).cast_by;
        EXPECT_TRUE(spell.empty() || is_spell(spell)) << MagicEffect::name_of(MagicEffect::Kind(k)) << ": " << spell;
    }
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        const std::string& spell = catalog->aura_art(k).cast_by;
        EXPECT_TRUE(spell.empty() || is_spell(spell)) << CreatureAura::name_of(CreatureAura::Kind(k)) << ": " << spell;
    }

    Casters casters;
    FakeLooks looks;
    int64_t now = 3000;
    WorldOverlays overlays(casters.state, casters.content(*catalog, looks), [&now] { return now; });
    GameMessage said(GameMessage::Kind::SPELL, "Tessaly", "Fire Rain");
    said.position = {10, 10, 7};  // the character, three tiles north of the rains
    casters.state.message_added.emit(said);
    casters.state.effect_shown.emit({10, 13, 7}, MagicEffect::Kind(MagicEffect::kind_named("rain_fire")));
    casters.state.effect_shown.emit({10, 13, 7}, MagicEffect::Kind(MagicEffect::kind_named("rain_ice")));
    now += 16;
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 2u);
    EXPECT_EQ(looks.played[0].look, "rain_fire");
    EXPECT_EQ(looks.played[0].tile, (Position{10, 13, 7}));
    EXPECT_EQ(looks.played[0].cue.caster, (engine::Vec2{0, -96}));
    EXPECT_TRUE(looks.played[0].cue.staff_tip);  // the caster is a shown 3D figure
    EXPECT_EQ(looks.played[1].look, "rain_ice");
    EXPECT_EQ(looks.played[1].cue.caster, (engine::Vec2{0, 0}));
    EXPECT_FALSE(looks.played[1].cue.staff_tip);
}

TEST(WorldLooks, TheRampartsReturnAnswersTheArrowShotAtIt) {
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    ASSERT_TRUE(catalog);
    const int arrow = Missile::kind_named("arrow"), ret = Missile::kind_named("rampart_return");
    ASSERT_GE(arrow, 0);
    ASSERT_GE(ret, 0);
    GameState state;
    FakeLooks looks;
    WorldOverlays::Content content;
    content.effects = catalog.get();
    content.looks = &looks;
    int64_t now = 9000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    state.missile_shot.emit({12, 10, 7}, {10, 10, 7}, Missile::Kind(arrow));  // a 2D shot
    EXPECT_TRUE(looks.played.empty());
    now += 20;
    state.missile_shot.emit({10, 10, 7}, {12, 10, 7}, Missile::Kind(ret));
    ASSERT_EQ(looks.played.size(), 1u);
    const Played& blow = looks.played[0];
    EXPECT_EQ(blow.look, "rampart_blow");
    EXPECT_EQ(blow.tile, (Position{12, 10, 7}));
    EXPECT_EQ(blow.cue.caster, (engine::Vec2{-64, 0}));
    EXPECT_EQ(blow.cue.answered, arrow);
    EXPECT_EQ(blow.start, 9000 + std::llround(catalog->missile_art(arrow).flight_of({-2, 0})));
    // Too late to answer (past 50 ms after the arrow): it starts at once and answers nothing.
    now += 100;
    state.missile_shot.emit({10, 10, 7}, {12, 10, 7}, Missile::Kind(ret));
    ASSERT_EQ(looks.played.size(), 2u);
    EXPECT_EQ(looks.played[1].cue.answered, -1);
    EXPECT_EQ(looks.played[1].start, now);
}

namespace {

// A stage whose every missile look is a hand missile of 300 ms that brings blood where it lands.
class FlightLooks : public FakeLooks {
public:
    std::map<uint64_t, int64_t> restarted;
    std::function<void(int)> lands;
    bool hand_given = false;
    std::optional<Flight> last_flight() const override {
        if (played.empty()) return std::nullopt;
        return Flight{played.size(), true, {int(MagicEffect::Kind::BLOOD)}, 300};
    }
    bool restart(uint64_t id, int64_t start) override {
        restarted[id] = start;
        return true;
    }
    bool when_lands(uint64_t, EffectCue::Points hand, std::function<void(int)> told) override {
        hand_given = bool(hand);
        lands = std::move(told);
        return true;
    }
};

}  // namespace

// An effect's look waits for the effects step: on the character's own tile it starts at the
// release of the gesture its figure plays (the adventurer's leap releases 520 ms in), on anyone
// else's at once; a hit on a shield bearer plays the shielded look facing the bearer's way; a
// blow on a shield is told where this frame's striker stands.
TEST(WorldLooks, WaitingLooksTheGestureLeadAndTheHitRules) {
    TempDir dir;
    const engine::Paths paths(dir.path(), dir.path());
    const std::unique_ptr<EffectCatalog> catalog = catalog_with(
        paths,
        {{0, R"({"look": "fire", "gesture": "leap"})"}, {1, R"({"look": "hit", "shielded": "hit_blocked", "shields": ["tunic"]})"},
         {2, R"({"look": "shield_blow"})"}, {3, R"({"look": "fire", "gesture": "shout"})"}},
        {});
    ASSERT_TRUE(catalog);
    Casters casters;
    ASSERT_TRUE(casters.stage.shows(Casters::ADVENTURER));
    FakeLooks looks;
    int64_t now = 1000;
    WorldOverlays overlays(casters.state, casters.content(*catalog, looks), [&now] { return now; });
    GameState& state = casters.state;

    struct Case {
        const char* name;
        int kind;
        Position tile;
        int64_t start;
        int among;
    };
    const Case cases[] = {
        {"the character's gesture waits for its release", 0, {10, 10, 7}, 1520, 0},
        {"another creature's starts at once", 0, {14, 10, 7}, 1000, 1},
        {"a timed gesture never waits", 3, {10, 10, 7}, 1000, 2},
        {"no one there", 0, {20, 20, 7}, 1000, 3},
    };
    for (const Case& c : cases) state.effect_shown.emit(c.tile, MagicEffect::Kind(c.kind));
    EXPECT_TRUE(looks.played.empty());  // nothing starts before the effects step
    now = 1016;
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(looks.played[i].tile, cases[i].tile) << cases[i].name;
        EXPECT_EQ(looks.played[i].start, cases[i].start) << cases[i].name;
        EXPECT_EQ(looks.played[i].cue.among, cases[i].among) << cases[i].name;
    }
    // The next step counts afresh.
    state.effect_shown.emit({14, 10, 7}, MagicEffect::Kind(0));
    overlays.start_looks(now);
    EXPECT_EQ(looks.played.back().cue.among, 0);

    // The other adventurer wears a tunic, listed as a shield, and faces east.
    ItemType tunic;
    tunic.id = 903;
    casters.other->worn[LocalPlayerBase::Slot::ARMOR] = &tunic;
    casters.other->direction = Creature::Direction::EAST;
    state.effect_shown.emit({14, 10, 7}, MagicEffect::Kind(1));
    state.effect_shown.emit({14, 11, 7}, MagicEffect::Kind(1));  // nobody stands there
    overlays.start_looks(now);
    ASSERT_GE(looks.played.size(), 2u);
    EXPECT_EQ(looks.played[looks.played.size() - 2].look, "hit_blocked");
    EXPECT_EQ(looks.played[looks.played.size() - 2].cue.facing, Creature::Direction::EAST);
    EXPECT_EQ(looks.played.back().look, "hit");

    // A blow on a shield: this frame's striker stood two tiles west of the struck tile.
    overlays.strikes().striker_at[Position{14, 10, 7}] = Position{12, 10, 7};
    state.effect_shown.emit({14, 10, 7}, MagicEffect::Kind(2));
    state.effect_shown.emit({14, 11, 7}, MagicEffect::Kind(2));  // no blow struck there
    overlays.start_looks(now);
    EXPECT_EQ(looks.played[looks.played.size() - 2].cue.caster, (engine::Vec2{-64, 0}));
    EXPECT_EQ(looks.played.back().cue.caster, (engine::Vec2{0, 0}));
}

// A first blow or first shot holds the looks waiting on its target tile until its release (a
// look that already waits longer keeps its own start); looks elsewhere start as they would.
TEST(WorldLooks, AFirstBlowHoldsTheLooksWaitingOnItsTarget) {
    TempDir dir;
    const std::unique_ptr<EffectCatalog> catalog = catalog_with(
        engine::Paths(dir.path(), dir.path()), {{0, R"({"look": "fire", "gesture": "leap"})"}, {1, R"({"look": "fire"})"}}, {});
    ASSERT_TRUE(catalog);
    Casters casters;
    FakeLooks looks;
    int64_t now = 1000;
    WorldOverlays overlays(casters.state, casters.content(*catalog, looks), [&now] { return now; });
    casters.state.effect_shown.emit({14, 10, 7}, MagicEffect::Kind(1));  // the struck creature
    casters.state.effect_shown.emit({16, 10, 7}, MagicEffect::Kind(1));  // elsewhere
    casters.state.effect_shown.emit({10, 10, 7}, MagicEffect::Kind(0));  // the leap waits to 1520
    overlays.delay_waiting({14, 10, 7}, 1300);
    overlays.delay_waiting({10, 10, 7}, 1300);
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 3u);
    EXPECT_EQ(looks.played[0].start, 1300);
    EXPECT_EQ(looks.played[1].start, 1000);
    EXPECT_EQ(looks.played[2].start, 1520);
}

// An aura whose art is cast by a spell waits for the effects step, where the frame's spell
// messages tell it its caster; then it plays from its own moment for its length, following
// its creature. Formed effects whose art names a look play it once the waves are formed.
TEST(WorldLooks, AurasAwaitTheirCasterAndFormedEffectsPlayTheirLook) {
    TempDir dir;
    const engine::Paths paths(dir.path(), dir.path());
    const std::string formed = MagicEffect::name_of(MagicEffect::Kind(4));
    const std::unique_ptr<EffectCatalog> catalog = catalog_with(
        paths, {{4, R"({"look": "hit", "shielded": "hit_blocked", "shields": ["tunic"]})"}},
        {{0, R"({"look": "quick_steps", "cast_by": "Haste"})"}},
        R"({"sweep": {"cone": [[1, 0]], "replaces": ")" + formed + R"(", "look": "sweep", "spell": "Sweep"}})");
    ASSERT_TRUE(catalog);
    ASSERT_TRUE(catalog->is_formed(4));
    Casters casters;
    FakeLooks looks;
    int64_t now = 2000;
    WorldOverlays overlays(casters.state, casters.content(*catalog, looks), [&now] { return now; });
    GameState& state = casters.state;

    state.aura_shown.emit(casters.other, CreatureAura::Kind(0), 900);
    GameMessage said(GameMessage::Kind::SPELL, "Tessaly", "Haste");
    said.position = {10, 10, 7};  // where the character stands, four tiles west of the aura's creature
    state.message_added.emit(said);
    EXPECT_TRUE(looks.played.empty());
    now = 2016;
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 1u);
    const Played& aura = looks.played.back();
    EXPECT_EQ(aura.look, "quick_steps");
    EXPECT_EQ(aura.tile, (Position{14, 10, 7}));
    EXPECT_EQ(aura.start, 2000);
    EXPECT_EQ(aura.cue.lasts_msec, 900);
    EXPECT_EQ(aura.cue.caster, (engine::Vec2{-128, 0}));
    ASSERT_TRUE(aura.cue.staff_tip);  // the caster is a shown 3D figure (not posed here: no point yet)
    EXPECT_TRUE(aura.cue.staff_tip().empty());
    ASSERT_TRUE(aura.follow);
    ASSERT_TRUE(aura.follow());
    now = 2900;
    EXPECT_FALSE(aura.follow());
    // Without a spell in its frame it plays with no caster (forming the waves ends the frame's
    // spells).
    overlays.effects().form_waves({}, {});
    state.aura_shown.emit(casters.me, CreatureAura::Kind(0), 500);
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 2u);
    EXPECT_EQ(looks.played.back().cue.caster, (engine::Vec2{0, 0}));
    EXPECT_FALSE(looks.played.back().cue.staff_tip);

    // A formed kind stays a 2D record until the waves are formed, then plays its look from its
    // draw time, the hit rules applied.
    ItemType tunic;
    tunic.id = 903;
    casters.other->worn[LocalPlayerBase::Slot::ARMOR] = &tunic;
    casters.other->direction = Creature::Direction::WEST;
    state.effect_shown.emit({14, 10, 7}, MagicEffect::Kind(4));
    overlays.start_looks(now);
    EXPECT_EQ(looks.played.size(), 2u);
    overlays.start_looked_effects(now + 16);
    ASSERT_EQ(looks.played.size(), 3u);
    EXPECT_EQ(looks.played.back().look, "hit_blocked");
    EXPECT_EQ(looks.played.back().cue.facing, Creature::Direction::WEST);
    EXPECT_EQ(looks.played.back().start, 2900);
    overlays.start_looked_effects(now + 32);
    EXPECT_EQ(looks.played.size(), 3u);  // taken once
}

// A looked wave starts at the release of the gesture its caster's figure plays for it: the
// shown adventurer's leap releases 520 ms in, a caster drawn in 2D casts at once.
TEST(WorldLooks, LookedWavesStartAtTheirGesturesRelease) {
    TempDir dir;
    const engine::Paths paths(dir.path(), dir.path());
    const std::string replaced = MagicEffect::name_of(MagicEffect::Kind(4));
    const std::unique_ptr<EffectCatalog> catalog = catalog_with(
        paths, {}, {}, "{}", "ember",
        R"({"spells": {"beam": {"cone": [[1, 0], [2, 0]], "replaces": ")" + replaced +
            R"(", "look": "beam", "gesture": "leap", "spell": "Beam"}}})");
    ASSERT_TRUE(catalog);
    Casters casters;
    auto plain = std::make_shared<Creature>(7u);  // no 3D figure
    plain->position = {20, 10, 7};
    plain->is_on_map = true;
    casters.state.creatures[7u] = plain;
    FakeLooks looks;
    int64_t now = 3000;
    WorldOverlays overlays(casters.state, casters.content(*catalog, looks), [&now] { return now; });
    for (const CreaturePtr& caster : {casters.other, plain}) {
        caster->direction = Creature::Direction::EAST;
        GameMessage said(GameMessage::Kind::SPELL, "Tessaly", "Beam");
        said.position = caster->position;
        casters.state.message_added.emit(said);
        casters.state.effect_shown.emit({caster->position.x + 1, 10, 7}, MagicEffect::Kind(4));
    }
    now = 3016;
    overlays.start_looks(now);
    EXPECT_TRUE(looks.played.empty());  // the replaced effects wait to form their waves
    overlays.wave_step(now);
    ASSERT_EQ(looks.played.size(), 2u);
    for (const Played& p : looks.played) {
        EXPECT_EQ(p.look, "beam");
        EXPECT_EQ(p.cue.facing, Creature::Direction::EAST);
        EXPECT_EQ(p.cue.tiles, (std::vector<EffectCue::TileOffset>{{1, 0}, {2, 0}}));
    }
    EXPECT_EQ(looks.played[0].tile, casters.other->position);
    EXPECT_EQ(looks.played[0].start, 3520);
    EXPECT_EQ(looks.played[1].tile, plain->position);
    EXPECT_EQ(looks.played[1].start, 3000);
}

namespace {

// A stage whose "blight" look is a blight storm (its target look "blight_mark", its tick look
// "blight_tick", a crown of six marks, three hits of poison a second apart).
class BlightLooks : public FakeLooks {
public:
    std::shared_ptr<const LookArt> art_of(const std::string& look) const override {
        if (look == "blight") {
            auto storm = std::make_shared<BlightStormArt>();
            storm->target_look = "blight_mark";
            storm->tick_look = "blight_tick";
            storm->tick_on = MagicEffect::Kind::POISON;
            storm->hits = 3;
            storm->tick_msec = 1000;
            storm->front_msec = 300;
            storm->front_tiles = 4;
            return storm;
        }
        if (look == "blight_tick") {
            auto crown = std::make_shared<CrownArt>();
            crown->marks.assign(6, nullptr);
            return crown;
        }
        return nullptr;
    }
};

}  // namespace

// A blighted creature's hits of the storm's tick kind play the tick look as they are shown, its
// marks shared out over the hits, following the creature; past its last hit the effect plays as
// usual.
TEST(WorldLooks, BlightTicksPlayTheStormsTickLook) {
    TempDir dir;
    const engine::Paths paths(dir.path(), dir.path());
    const int poison = int(MagicEffect::Kind::POISON);
    const std::unique_ptr<EffectCatalog> catalog = catalog_with(paths, {{poison, R"({"look": "poison"})"}}, {});
    ASSERT_TRUE(catalog);
    Casters casters;
    BlightLooks looks;
    int64_t now = 1000;
    WorldOverlays overlays(casters.state, casters.content(*catalog, looks), [&now] { return now; });
    const std::vector<BlightMarks::Target> marked =
        overlays.blight_storm("blight", casters.me->position, {casters.other->position}, now);
    ASSERT_EQ(marked.size(), 1u);
    ASSERT_EQ(looks.played.size(), 1u);
    EXPECT_EQ(looks.played[0].look, "blight_mark");

    // Three hits share out the six marks; the fourth is past the last hit.
    for (const int among : {0, 2, 4}) {
        now += 1000;
        casters.state.effect_shown.emit(casters.other->position, MagicEffect::Kind::POISON);
        ASSERT_EQ(looks.played.back().look, "blight_tick");
        EXPECT_EQ(looks.played.back().cue.among, among);
        EXPECT_EQ(looks.played.back().start, now);
        ASSERT_TRUE(looks.played.back().follow);
        EXPECT_EQ(looks.played.back().follow()->tile, casters.other->position);
    }
    now += 1000;
    casters.state.effect_shown.emit(casters.other->position, MagicEffect::Kind::POISON);
    overlays.start_looks(now);
    EXPECT_EQ(looks.played.back().look, "poison");
}

TEST(WorldLooks, AHandMissileHoldsTheHitsItBringsUntilItLands) {
    // A hand missile shot at 8000 by a caster drawn without a 3D figure leaves at once (its
    // release is its start); the blood it brings, the damage text and the blood's look wait
    // for its 300 ms, then for the flight its first pose tells. The next read has nothing left
    // to retime.
    GameState state;
    FlightLooks looks;
    WorldOverlays::Content content;
    content.effects = &looked_catalog();
    content.looks = &looks;
    int64_t now = 8000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    WorldCarriers& carriers = overlays.carriers();
    const Position from(10, 10, 7), to(13, 10, 7);
    state.missile_shot.emit(from, to, Missile::Kind(0));
    ASSERT_EQ(looks.played.size(), 1u);
    overlays.effects().add_effect(to, MagicEffect::Kind::BLOOD, 3, now);
    overlays.texts().add(to, FloatingText::Kind::PLAIN, "7", now);
    state.effect_shown.emit(to, MagicEffect::Kind::BLOOD);  // its look waits for the effects step
    state.effect_shown.emit({12, 12, 7}, MagicEffect::Kind::POISON);  // no hit of the missile
    overlays.hand_shots({});
    EXPECT_EQ(looks.restarted.at(1), 8000);
    EXPECT_FALSE(looks.hand_given);  // no figure to leave from
    EXPECT_EQ(overlays.effects().effects.front()->since, 8300);
    EXPECT_EQ(overlays.texts().texts.front().since, 8300);
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 3u);
    EXPECT_EQ(looks.played[1].tile, to);
    EXPECT_EQ(looks.played[1].start, 8300);
    EXPECT_EQ(looks.played[2].start, 8000);
    ASSERT_TRUE(looks.lands);
    looks.lands(320);
    EXPECT_EQ(overlays.effects().effects.front()->since, 8320);
    EXPECT_EQ(overlays.texts().texts.front().since, 8320);
    EXPECT_EQ(looks.restarted.at(2), 8320);  // the hit's look, kept as it started
    EXPECT_FALSE(looks.restarted.count(3));
    carriers.read_done(now);
    looks.restarted.clear();
    carriers.hand_shots({}, overlays.effects(), overlays.texts(), {});
    EXPECT_TRUE(looks.restarted.empty());
}

// A creature shown as a 3D figure that holds a wand of an element plays that element's endless
// aura at its live staff tip, following it; the aura ends when the wand leaves its hands or the
// creature goes, and a wand of another element starts that element's aura.
TEST(WorldLooks, AHeldWandPlaysItsElementsAuraUntilItIsPutAway) {
    Casters casters;
    FakeLooks looks;
    int64_t now = 1000;
    WorldOverlays overlays(casters.state, casters.content(looked_catalog(), looks), [&now] { return now; });
    GameState& state = casters.state;
    const std::map<int, std::string> elements = {{915, "fire"}, {916, "ice"}};
    ItemType fire_wand, ice_wand, sword;
    fire_wand.id = 915;
    ice_wand.id = 916;
    sword.id = 907;
    using Slot = LocalPlayerBase::Slot;
    const auto aura_of = [](const Played& p) { return p.look + "@" + std::to_string(p.tile.x); };

    // The character's wand is in its own inventory; the other's sword is no wand.
    state.player.inventory[Slot::RIGHT_HAND] = std::make_shared<Item>(fire_wand);
    casters.other->worn[Slot::RIGHT_HAND] = &sword;
    casters.me->direction = Creature::Direction::EAST;
    overlays.wand_aura_step(elements, now);
    ASSERT_EQ(looks.played.size(), 1u);
    const Played mine = looks.played[0];
    EXPECT_EQ(aura_of(mine), "wand_aura_fire@10");
    EXPECT_EQ(mine.start, 1000);
    EXPECT_EQ(mine.cue.facing, Creature::Direction::EAST);
    ASSERT_TRUE(mine.cue.faces);
    casters.me->direction = Creature::Direction::NORTH;  // its live facing (no painter: the model's)
    EXPECT_EQ(mine.cue.faces(), Creature::Direction::NORTH);
    ASSERT_TRUE(mine.cue.staff_tip);  // a shown figure (not posed here: no point yet)
    EXPECT_TRUE(mine.cue.staff_tip().empty());
    ASSERT_TRUE(mine.follow);
    EXPECT_TRUE(mine.follow());

    // A playing aura is not started again; a wand in the left hand counts too.
    casters.other->worn[Slot::LEFT_HAND] = &ice_wand;
    now = 1016;
    overlays.wand_aura_step(elements, now);
    overlays.wand_aura_step(elements, now);
    ASSERT_EQ(looks.played.size(), 2u);
    EXPECT_EQ(aura_of(looks.played[1]), "wand_aura_ice@14");
    EXPECT_TRUE(looks.ended.empty());

    // The other takes up a fire wand instead: the ice aura ends and the fire aura starts; the
    // character puts its wand away: its aura ends.
    casters.other->worn[Slot::LEFT_HAND] = &fire_wand;
    state.player.inventory.erase(Slot::RIGHT_HAND);
    now = 1032;
    overlays.wand_aura_step(elements, now);
    EXPECT_EQ(looks.ended, (std::set<uint64_t>{1, 2}));
    ASSERT_EQ(looks.played.size(), 3u);
    EXPECT_EQ(aura_of(looks.played[2]), "wand_aura_fire@14");

    // The creature goes: its aura ends; without wand elements, or for a look with no 3D model,
    // no aura starts.
    state.creatures.erase(casters.other->id);
    overlays.wand_aura_step(elements, now);
    EXPECT_TRUE(looks.ended.count(3));
    state.player.inventory[Slot::RIGHT_HAND] = std::make_shared<Item>(fire_wand);
    overlays.wand_aura_step({}, now);
    casters.me->outfit.look_type = 999;
    overlays.wand_aura_step(elements, now);
    EXPECT_EQ(looks.played.size(), 3u);
    casters.me->outfit.look_type = Casters::ADVENTURER;
    overlays.wand_aura_step(elements, now);
    ASSERT_EQ(looks.played.size(), 4u);
    EXPECT_EQ(aura_of(looks.played[3]), "wand_aura_fire@10");
}
