// Effect cueing's look branch: an effect, missile or aura whose art names a look plays it on the
// look stage with the cue it knows (facing, caster and flight, the number among looks of its
// name, the aura's length and its creature to follow) instead of its 2D art.

#include <gtest/gtest.h>

#include "content/effect_catalog.h"
#include "content/outfit_catalog.h"
#include "../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/png.h"
#include "presentation/world/world_overlays.h"

namespace {

struct Played {
    Position tile;
    std::string look;
    int64_t start = 0;
    EffectCue cue;
    LookStage::Follow follow;
};

class FakeLooks : public LookStage {
public:
    std::vector<Played> played;
    void set_up(const engine::Paths&, EffectCatalog&, SightOf) override {}
    bool has_look(const std::string& look) const override { return look != "no_art"; }
    // The variant for the first held piece is the look and that piece's name.
    std::string look_held(const std::string& look, const std::vector<std::string>& pieces) const override {
        return pieces.empty() ? look : look + ":" + pieces.front();
    }
    bool play(const Position& tile, const std::string& look, int64_t start, EffectCue* cue, Follow follow) override {
        played.push_back({tile, look, start, cue ? *cue : EffectCue{}, follow});
        return true;
    }
    bool cut(const std::string&, const Position&, int64_t) override { return false; }
    bool stands(const std::string&, const Position&) const override { return false; }
    bool hold(const std::string&, const Position&, int, int64_t) override { return false; }
    bool near_a_look(const Position&) const override { return false; }
    void set_bodies(const std::vector<Body>&) override {}
    void set_density(int) override {}
    void step(const engine::RectF&, int, const OriginOf&, int64_t, engine::CanvasItem&, engine::CanvasItem&) override {}
    void add_lights(LightMap&, int, const OriginOf&, engine::Vec2, int64_t) const override {}
    bool plays() const override { return !played.empty(); }
    bool is_live() const override { return plays(); }
};

engine::Json parse(std::string_view text) { return *engine::Json::parse(text, nullptr); }

// A catalog in which every effect plays "fire", every missile "energy_missile" and every aura
// "stunned".
EffectCatalog& looked_catalog() {
    static TempDir dir;
    static std::unique_ptr<EffectCatalog> catalog = [] {
        const engine::Paths paths(dir.path(), dir.path());
        engine::Json effects = engine::Json::object(), missiles = engine::Json::object(), auras = engine::Json::object();
        for (int k = 0; k < MagicEffect::COUNT; k++) {
            effects.set(MagicEffect::name_of(MagicEffect::Kind(k)), parse(R"({"look": "fire"})"));
        }
        for (int k = 0; k < Missile::COUNT; k++) {
            missiles.set(Missile::name_of(Missile::Kind(k)), parse(R"({"look": "energy_missile", "flight_msec": 100})"));
        }
        for (int k = 0; k < CreatureAura::COUNT; k++) {
            auras.set(CreatureAura::name_of(CreatureAura::Kind(k)), parse(R"({"look": "stunned"})"));
        }
        engine::Json root = engine::Json::object();
        root.set("format", engine::Json::integer(1));
        root.set("effects", effects);
        root.set("missiles", missiles);
        root.set("auras", auras);
        root.set("glints", parse(R"({"loot": {"sheet": "glint", "phases": 3}})"));
        engine::Files::make_dirs(paths.data("data"));
        engine::Files::make_dirs(paths.data("assets/effects"));
        engine::Files::write_atomic(paths.data("data/effect_art.json"), root.dump());
        std::string problem;
        engine::Png::save(engine::Image::make(96, 32, engine::PixelFormat::RGBA8, {200, 90, 30, 255}),
                          paths.data("assets/effects/glint.png"), &problem);
        return EffectCatalog::load_from(paths);
    }();
    return *catalog;
}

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
    const std::string effect0 = MagicEffect::name_of(MagicEffect::Kind(0));
    const std::string effect1 = MagicEffect::name_of(MagicEffect::Kind(1));
    const std::string missile0 = Missile::name_of(Missile::Kind(0));
    engine::Json effects = engine::Json::object(), missiles = engine::Json::object(), auras = engine::Json::object();
    for (int k = 1; k < MagicEffect::COUNT; k++) effects.set(MagicEffect::name_of(MagicEffect::Kind(k)), parse(R"({"look": "ember"})"));
    effects.set(effect0, parse(R"({"look": "fire", "cast_by": "Fire Lance", "follows": true})"));
    for (int k = 0; k < Missile::COUNT; k++) {
        missiles.set(Missile::name_of(Missile::Kind(k)), parse(R"({"look": "energy_missile", "flight_msec": 100})"));
    }
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        auras.set(CreatureAura::name_of(CreatureAura::Kind(k)), parse(R"({"look": "stunned"})"));
    }
    engine::Json root = engine::Json::object();
    root.set("format", engine::Json::integer(1));
    root.set("effects", effects);
    root.set("missiles", missiles);
    root.set("auras", auras);
    root.set("glints", parse(R"({"loot": {"sheet": "glint", "phases": 3}})"));
    root.set("landings", parse(R"({"sparks": {"look": "energy_landing", "missile": ")" + missile0 +
                               R"(", "with": ")" + effect1 + R"("}})"));
    engine::Files::make_dirs(paths.data("data"));
    engine::Files::make_dirs(paths.data("assets/effects"));
    engine::Files::write_atomic(paths.data("data/effect_art.json"), root.dump());
    std::string problem;
    engine::Png::save(engine::Image::make(96, 32, engine::PixelFormat::RGBA8, {200, 90, 30, 255}),
                      paths.data("assets/effects/glint.png"), &problem);
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(paths);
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
    ASSERT_EQ(looks.played.size(), 3u);  // the missile, the effect's own look, the landing
    EXPECT_EQ(looks.played[2].look, "energy_landing");
    EXPECT_EQ(looks.played[2].tile, (Position{12, 10, 7}));
    EXPECT_EQ(looks.played[2].start, 8200);
    EXPECT_EQ(looks.played[1].look, "ember");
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

TEST(WorldLooks, AHandMissileHoldsTheHitsItBringsUntilItLands) {
    // A hand missile shot at 8000 by a caster drawn without a 3D figure leaves at once (its
    // release is its start); the blood it brings waits for its 300 ms, then for the flight its
    // first pose tells. The next read has nothing left to retime.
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
    carriers.hand_shots({}, overlays.effects(), overlays.texts(), {});
    EXPECT_EQ(looks.restarted.at(1), 8000);
    EXPECT_FALSE(looks.hand_given);  // no figure to leave from
    EXPECT_EQ(overlays.effects().effects.front()->since, 8300);
    EXPECT_EQ(overlays.texts().texts.front().since, 8300);
    ASSERT_TRUE(looks.lands);
    looks.lands(320);
    EXPECT_EQ(overlays.effects().effects.front()->since, 8320);
    EXPECT_EQ(overlays.texts().texts.front().since, 8320);
    carriers.read_done(now);
    looks.restarted.clear();
    carriers.hand_shots({}, overlays.effects(), overlays.texts(), {});
    EXPECT_TRUE(looks.restarted.empty());
}
