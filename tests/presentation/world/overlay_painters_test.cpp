// What the painters of the overlays lay out: blood splashes (the profile a hit takes, its drops,
// drying, and no NaN or negative sizes from odd profiles), the weather (looks checked at load,
// fades, splashes and melting), rarity (bobbing, shadows, halos, stacked names) and the bolt.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "model/game_state.h"
#include "presentation/world/blood_painter.h"
#include "presentation/world/blood_splashes.h"
#include "presentation/world/effect_painter.h"
#include "presentation/world/ground_rarity.h"
#include "presentation/world/weather_painter.h"
#include "presentation/world/world_effects.h"
#include "presentation/world/world_painter.h"

namespace {

using Draw = BloodSplashTable::Draw;
constexpr Position TILE = {10, 10, 7};

// A blood table of one bleed and four profiles; `no_blow` may name a profile that is missing.
BloodSplashTable blood_table(const std::string& no_blow = "drip") {
    TempDir dir;
    const std::string table = R"({"format": 2,
      "bleeds": {"blood": {"outline": "#2a0608", "core": "#8c1418", "edge": "#b8262a", "shine": "#e86a5c"}},
      "profiles": {
        "cut": {"draw": "slash", "msec": 400, "count": 8, "spread": 20, "across": 2, "stains": 1,
                "sweep": 0.1, "stretch": 0.5, "slash_half": 8, "slash_fall": 30, "slash_width": 3,
                "speed": [40, 60], "rise": [0, 0], "radius": [0.5, 1.5], "to_middle": true},
        "jet": {"draw": "jet", "msec": 500, "count": 6, "spread": 10, "across": 1, "stains": 0,
                "sweep": 0.05, "stretch": 2, "jet_length": 12, "jet_width": 2,
                "speed": [60, 80], "rise": [10, 20], "radius": [0.8, 1.4], "to_middle": true},
        "drip": {"draw": "drip", "msec": 400, "count": 6, "spread": 30, "across": 1, "stains": 0.5,
                 "sweep": 0.05, "stretch": 1, "speed": [20, 30], "rise": [30, 60],
                 "radius": [0.4, 1.0], "to_middle": true},
        "pool": {"draw": "pool", "msec": 900, "count": 4, "spread": 30, "across": 1, "stains": 1,
                 "sweep": 0, "stretch": 1, "speed": [10, 20], "rise": [30, 60], "radius": [1, 2],
                 "pool": [10, 6], "to_middle": true}},
      "missiles": {"arrow": "jet"},
      "families": {"sword": {"one_hand": "cut", "two_hands": "pool"}},
      "items": {}, "creatures": {},
      "unarmed": {"player": "drip", "creature": "drip"},
      "wounds": {"parts": {"chest": "spine"}, "models": {"default": "chest"}},
      "no_blow": ")" + no_blow + R"("})";
    const engine::Paths paths(dir.path(), dir.path());
    engine::Files::make_dirs(paths.data("data"));
    engine::Files::write_atomic(paths.data("data/blood_splashes.json"), table);
    engine::Files::write_atomic(paths.data("data/blood_wounds.json"),
                                R"({"format": 1, "sheets": {}})");
    return BloodSplashTable::load_from(paths);
}

WorldEffects::EffectPtr bleeding(WorldEffects& effects, int64_t now) {
    effects.add_effect(TILE, MagicEffect::Kind::BLOOD, 4, now);
    return effects.effects.front();
}

const engine::Vec2 WOUND_11 = {0, -7.991973f};  // 11 px of height over the tile's middle

TEST(BloodSplashes, AMissileOutranksABlowAndNoBlowFallsStraightDown) {
    const BloodSplashTable table = blood_table();
    ASSERT_EQ(table.problem, "");
    WorldEffects effects;
    BloodSplashes splashes(table);
    const auto wound = [](const Position&, uint32_t) { return WOUND_11; };
    auto striker = std::make_shared<Creature>(5);
    striker->position = {7, 10, 7};
    CreatureStrike melee(0, "attack", TILE);
    splashes.add_shot({10, 14, 7}, TILE, Missile::Kind::ARROW);
    splashes.add_effect(bleeding(effects, 0));
    splashes.take_blows({{striker, melee}}, nullptr, wound);
    ASSERT_EQ(splashes.splashes.size(), 1u);
    EXPECT_EQ(splashes.splashes[0].profile->name, "jet");
    EXPECT_FLOAT_EQ(splashes.splashes[0].way.y, -1.0f);
    // A melee blow alone: the striker's bare-handed profile, thrown away from it.
    splashes.add_effect(bleeding(effects, 1000));
    splashes.take_blows({{striker, melee}}, nullptr, wound);
    EXPECT_EQ(splashes.splashes[1].profile->name, "drip");
    EXPECT_FLOAT_EQ(splashes.splashes[1].way.x, 1.0f);
    // A cast is no blow: the no-blow profile and straight down.
    splashes.add_effect(bleeding(effects, 2000));
    splashes.take_blows({{striker, CreatureStrike(0, "cast", TILE)}}, nullptr, wound);
    EXPECT_EQ(splashes.splashes[2].way, (engine::Vec2{0, 1}));
    // The same hit always throws the same drops.
    EXPECT_EQ(BloodSplashPainter::drops_of(splashes.splashes[1]),
              BloodSplashPainter::drops_of(splashes.splashes[1]));
}

TEST(BloodSplashes, AMissingProfileThrowsNoBloodAndIsLoggedOnce) {
    const BloodSplashTable table = blood_table("gone");
    EXPECT_NE(table.problem, "");
    WorldEffects effects;
    BloodSplashes splashes(table);
    engine::LogCapture log;
    for (int64_t t : {0, 1000}) {
        splashes.add_effect(bleeding(effects, t));
        splashes.take_blows({}, nullptr, nullptr);
    }
    EXPECT_TRUE(splashes.splashes.empty());
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST(BloodPainter, SplashesDryFadeAndNeverGiveNaNs) {
    EXPECT_EQ(BloodSplashPainter::dried(0.45).r, 255);
    EXPECT_EQ(BloodSplashPainter::dried(0.9).r, 128);
    EXPECT_DOUBLE_EQ(BloodSplashPainter::height_of({0, -2}), 6.0);  // at least 6 px
    EXPECT_NEAR(BloodSplashPainter::height_of({0, -15.983946f}), 22.0, 1e-4);
    const BloodSplashTable table = blood_table();
    WorldEffects effects;
    BloodSplashes splashes(table);
    // The slash falls 30 px along its cut, more than the wound's height: drops at one end start
    // on the ground (no shadow: no division by a zero height), and a stretch of 0.5 gives no
    // negative tail.
    auto striker = std::make_shared<Creature>(5);
    striker->position = {9, 10, 7};
    striker->worn[LocalPlayerBase::Slot::RIGHT_HAND] = nullptr;
    splashes.add_effect(bleeding(effects, 0));
    splashes.take_blows({}, nullptr, [](const Position&, uint32_t) { return WOUND_11; });
    BloodSplashes::Splash& s = splashes.splashes[0];
    const BloodSplashTable::Profile* cut = table.profile("cut");
    ASSERT_NE(cut, nullptr);
    s.profile = cut;
    bool some_on_ground = false;
    for (int64_t t : {0, 20, 56, 100, 150, 200, 300, 399}) {
        const BloodSplashPainter::Layout l = BloodSplashPainter::layout_of(s, {0, 0}, t);
        for (const auto* list : {&l.shadows, &l.lying, &l.flying}) {
            for (const BloodSplashPainter::Quad& q : *list) {
                for (float v : {q.centre.x, q.centre.y, q.a.x, q.a.y, q.b.x, q.b.y}) {
                    ASSERT_TRUE(std::isfinite(v)) << "at " << t;
                }
            }
        }
        for (const BloodSplashPainter::Quad& q : l.flying) {
            // No tail: the drop's half length along its way equals its radius.
            EXPECT_NEAR(std::hypot(q.a.x, q.a.y), std::hypot(q.b.x, q.b.y), 1e-4);
        }
    }
    for (size_t at = 0; at < s.drops.size(); at += BloodSplashPainter::DROP_NUMBERS) {
        if (s.drops[at + 9] == 0) some_on_ground = true;
    }
    EXPECT_TRUE(some_on_ground);
    // Timing: drawn from its start, gone at its end; the effect darkens with it.
    EXPECT_TRUE(BloodSplashPainter::layout_of(s, {0, 0}, -1).spine.empty());
    EXPECT_FALSE(BloodSplashPainter::layout_of(s, {0, 0}, 10).spine.empty());
    EXPECT_TRUE(BloodSplashPainter::layout_of(s, {0, 0}, 180).spine.empty());  // gone from 45 %
    BloodSplashPainter::dry(splashes, 360);
    EXPECT_EQ(s.effect->tint.r, 128);
    EXPECT_TRUE(splashes.expire(400));
}

TEST(BloodPainter, DropsOfATallWoundStayAsLongInTheAir) {
    const BloodSplashTable table = blood_table();
    BloodSplashes::Splash low, high;
    for (BloodSplashes::Splash* s : {&low, &high}) {
        s->profile = table.profile("drip");
        s->seed = 77;
    }
    low.wound = WOUND_11;
    high.wound = {0, -15.983946f};
    const std::vector<float> a = BloodSplashPainter::drops_of(low);
    const std::vector<float> b = BloodSplashPainter::drops_of(high);
    ASSERT_EQ(a.size(), b.size());
    for (size_t at = 0; at < a.size(); at += BloodSplashPainter::DROP_NUMBERS) {
        EXPECT_NEAR(a[at + 7], b[at + 7], 1e-5);          // lands: the same
        EXPECT_NEAR(b[at + 4], 2 * a[at + 4], 1e-3);      // rise: twice
    }
    // The drop picture: five cells, a shadow that is black, stains that are see-through outside.
    const engine::Image picture = BloodSplashPainter::drop_image(*table.bleed_of(MagicEffect::Kind::BLOOD));
    EXPECT_EQ(picture.width(), 160);
    EXPECT_EQ(picture.pixel(64 + 16, 16).r, 0);
    EXPECT_GT(picture.pixel(64 + 16, 16).a, 60);
    EXPECT_EQ(picture.pixel(96 + 1, 1).a, 0);
}

TEST(Weather, BadLooksAreRefusedWhenRead) {
    const char* good_rain = R"({"count": 10, "speed": 500, "fall": [100, 200], "splash_msec": 200,
        "length": [5, 9], "colour": "#aabbcc", "splash_colour": "#ffffff", "alpha": 0.5,
        "field": 400, "wind": -40, "tint": "#334455", "tint_alpha": 0.2})";
    const struct {
        const char* key;
        const char* value;
        const char* problem;  // part of the problem; empty: accepted
    } cases[] = {
        {"", "", ""},
        {"speed", "0", "\"speed\" must be above 0"},
        {"field", "0", "\"field\" must be above 0"},
        {"fall", "[200, 100]", "least above its most"},
        {"count", "-1", "\"count\" must be from 0"},
        {"colour", "\"sky\"", "\"colour\" must be a colour"},
        {"alpha", "1e999", "\"alpha\""},
    };
    for (const auto& c : cases) {
        std::string problem;
        engine::Json rain = *engine::Json::parse(good_rain, &problem);
        if (*c.key) rain.set(c.key, *engine::Json::parse(c.value, &problem));
        engine::Json looks = *engine::Json::parse("{}", &problem);
        looks.set("rain", rain);
        const WeatherPainter::Looks read = WeatherPainter::read(looks);
        if (*c.problem) {
            EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
            EXPECT_FALSE(read.by_kind[0].has_value());
        } else {
            EXPECT_EQ(read.problem, "");
            EXPECT_TRUE(read.by_kind[0].has_value());
        }
    }
    const char* fogs[] = {
        R"({"texture": 64, "steps": 1, "frames": 2, "breath_sec": 10, "colour": "#fff", "tint": "#fff", "tint_alpha": 0.1, "layers": [{"scale": 1, "speed": [1, 0], "alpha": 0.5}]})",
        R"({"texture": 0, "steps": 4, "frames": 2, "breath_sec": 10, "colour": "#fff", "tint": "#fff", "tint_alpha": 0.1, "layers": [{"scale": 1, "speed": [1, 0], "alpha": 0.5}]})",
        R"({"texture": 64, "steps": 4, "frames": 2, "breath_sec": 10, "colour": "#fff", "tint": "#fff", "tint_alpha": 0.1, "layers": [{"scale": 0, "speed": [1, 0], "alpha": 0.5}]})",
        R"({"texture": 64, "steps": 4, "frames": 2, "breath_sec": 0, "colour": "#fff", "tint": "#fff", "tint_alpha": 0.1, "layers": [{"scale": 1, "speed": [1, 0], "alpha": 0.5}]})",
    };
    for (const char* fog : fogs) {
        std::string problem;
        engine::Json looks = *engine::Json::parse("{}", &problem);
        looks.set("fog", *engine::Json::parse(fog, &problem));
        const WeatherPainter::Looks read = WeatherPainter::read(looks);
        EXPECT_NE(read.problem, "") << fog;
        EXPECT_FALSE(read.by_kind[2].has_value()) << fog;
        WeatherPainter painter(read);  // nothing to show, nothing to loop over
        painter.step(WeatherAreas::Kind::FOG, 1, 1);
        EXPECT_FALSE(painter.is_showing());
    }
}

TEST(Weather, KindsFadeAndParticlesFollowTheClock) {
    std::string problem;
    const engine::Json looks = *engine::Json::parse(R"({
      "rain": {"count": 8, "speed": 500, "fall": [100, 100], "splash_msec": 200, "length": [5, 5],
               "colour": "#aabbcc", "splash_colour": "#ffffff", "alpha": 1, "field": 400,
               "wind": 0, "tint": "#334455", "tint_alpha": 0.2},
      "snow": {"count": 4, "speed": 50, "fall": [100, 100], "big": 0.5, "field": 300, "wind": 0,
               "sway": 2, "sway_hz": 1, "melt": 0.25, "colour": "#ffffff", "shadow": "#000000",
               "alpha": 1, "tint": "#ccddee", "tint_alpha": 0.1},
      "fog": {"texture": 32, "steps": 5, "frames": 2, "breath_sec": 10, "colour": "#ffffff",
              "tint": "#888888", "tint_alpha": 0.1,
              "layers": [{"scale": 2, "speed": [3, -1], "alpha": 0.3}]}})", &problem);
    WeatherPainter w(looks);
    using K = WeatherAreas::Kind;
    w.step(K::RAIN, 1, 0.4);
    EXPECT_DOUBLE_EQ(w.shown(K::RAIN), 0.5);
    w.step(K::RAIN, 1, 0.4);
    EXPECT_DOUBLE_EQ(w.shown(K::RAIN), 1.0);
    w.step(K::SNOW, 1, 0.4);  // rain fades out while snow fades in
    EXPECT_DOUBLE_EQ(w.shown(K::RAIN), 0.5);
    EXPECT_DOUBLE_EQ(w.shown(K::SNOW), 0.5);
    w.step(K::NONE, 0, 10);
    EXPECT_FALSE(w.is_showing());
    // A drop falls 100 px at 425 to 575 px a second, then splashes; its life starts over at a
    // new place of the field.
    WeatherPainter::Particle& p = w.particles(K::RAIN)[0];
    const WeatherPainter::Look rain = *WeatherPainter::read(looks).by_kind[0];
    EXPECT_NEAR(p.life, 100.0 / p.speed * 1000 + 200, 1e-9);
    const double age = w.age_of(p, rain, 0);
    const engine::Vec2 base = p.base;
    EXPECT_NEAR(w.age_of(p, rain, p.life - age - 1), p.life - 1, 1e-6);
    EXPECT_EQ(p.base, base);
    w.age_of(p, rain, p.life - age + 1);
    EXPECT_FALSE(p.base == base);
    // A flake with melt 0.25 is whole for three quarters of its life.
    EXPECT_DOUBLE_EQ(WeatherPainter::melt_opacity(700, 1000, 0.25), 1.0);
    EXPECT_DOUBLE_EQ(WeatherPainter::melt_opacity(875, 1000, 0.25), 0.5);
    // Fog has steps - 1 levels and is never opaque.
    const engine::Image* fog = w.fog_picture(0);
    ASSERT_NE(fog, nullptr);
    int most = 0;
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) most = std::max(most, int(fog->pixel(x, y).a));
    }
    EXPECT_LE(most, int(std::lround(255.0 * 3 / 4)));
    EXPECT_GT(most, 0);
}

TEST(Rarity, FloatingShadowsHalosAndStackedNames) {
    EXPECT_EQ(GroundRarity::lift_at(0), 0);
    EXPECT_EQ(GroundRarity::lift_at(1100), 3);
    const std::vector<GroundRarity::Row> rows = GroundRarity::shadow_of({0, 0}, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rect, (engine::RectF{9, 26, 14, 1}));
    EXPECT_EQ(rows[1].rect, (engine::RectF{6, 27, 20, 1}));
    EXPECT_EQ(rows[1].colour.a, uint8_t(std::lround(0.32 * 0.64 * 255)));
    EXPECT_EQ(GroundRarity::shadow_of({0, 0}, 0)[0].colour.a, uint8_t(std::lround(0.22 * 255)));
    // A 4 x 4 solid square: a rare halo is one px wide at scale 1, two at scale 2; an uncommon
    // one fades from 0.55.
    engine::Image square = engine::Image::make(8, 8);
    for (int y = 2; y < 6; y++) {
        for (int x = 2; x < 6; x++) square.set_pixel(x, y, {200, 200, 200, 255});
    }
    const engine::Color c = {10, 20, 30, 255};
    const engine::Image rare = GroundRarity::halo_image(square, {2, 2, 4, 4}, Item::Rarity::RARE, 2, c);
    EXPECT_EQ(rare.width(), 8);
    EXPECT_EQ(rare.pixel(1, 3).a, 255);
    EXPECT_EQ(rare.pixel(3, 3).a, 0);  // inside the item: never halo
    const engine::Image soft = GroundRarity::halo_image(square, {2, 2, 4, 4}, Item::Rarity::UNCOMMON, 1, c);
    EXPECT_EQ(soft.pixel(1, 3).a, uint8_t(std::lround(0.55 * 255)));
    EXPECT_EQ(soft.pixel(0, 3).a, uint8_t(std::lround(0.275 * 255)));
    EXPECT_TRUE(GroundRarity::halo_image(square, {2, 2, 4, 4}, Item::Rarity::COMMON, 1, c).empty());
    // Names: the lower ones keep their places, overlapping ones move up 1 px above.
    const std::vector<engine::RectF> placed = GroundRarityMarks::stacked_names(
        {{0, 100, 50, 10}, {30, 100, 50, 10}, {10, 95, 50, 10}, {200, 100, 20, 10}});
    EXPECT_EQ(placed[0], (engine::RectF{0, 100, 50, 10}));
    EXPECT_EQ(placed[1], (engine::RectF{30, 89, 50, 10}));
    EXPECT_EQ(placed[2], (engine::RectF{10, 78, 50, 10}));
    EXPECT_EQ(placed[3], (engine::RectF{200, 100, 20, 10}));
    EXPECT_DOUBLE_EQ(GroundRarityMarks::ring_at(800), 0.5);
    EXPECT_DOUBLE_EQ(GroundRarityMarks::breath_at(0), 0.65);
    EXPECT_EQ(GroundRarityMarks::title_case("dawnsteel blade"), "Dawnsteel Blade");
}

TEST(SpellStrokes, TheBoltThinsAndVanishes) {
    const SpellStrokes::Bolt first = SpellStrokes::bolt_at({0, 0}, {100, 0}, 0);
    EXPECT_EQ(first.flash_radius, 9.0f);
    EXPECT_EQ(first.points.size(), 7u);
    EXPECT_EQ(first.points.front().y, -15.0f);
    EXPECT_EQ(first.width, 3.0f);
    const SpellStrokes::Bolt third = SpellStrokes::bolt_at({0, 0}, {100, 0}, 3);
    EXPECT_EQ(third.flash_radius, 3.0f);
    EXPECT_EQ(third.width, 1.0f);
    EXPECT_FLOAT_EQ(third.strength, 0.6f);
    EXPECT_TRUE(SpellStrokes::bolt_at({0, 0}, {100, 0}, 6).points.empty());
    EXPECT_EQ(SpellStrokes::bolt_at({0, 0}, {100, 0}, 6).flash_radius, 0.0f);
    // The same frame bends the same way every time; another frame differently.
    EXPECT_EQ(SpellStrokes::bolt_at({0, 0}, {100, 0}, 1).points,
              SpellStrokes::bolt_at({0, 0}, {100, 0}, 1).points);
    EXPECT_NE(SpellStrokes::bolt_at({0, 0}, {100, 0}, 1).points, first.points);
    EXPECT_EQ(SpellStrokes::ellipse().size(), 12u);
    EXPECT_FLOAT_EQ(SpellStrokes::ellipse()[3].y, 5.0f);
}

}  // namespace

namespace {

TEST(Rarity, ThePainterFloatsRareItemsOverTheirShadow) {
    GameState state;
    ItemType grass, cap;
    grass.id = 100;
    grass.flags = ItemType::GROUND;
    cap.id = 901;
    cap.flags = ItemType::PICKUPABLE | ItemType::RARITY;
    const Position at = {100, 100, 7};
    state.map.add_thing(at, Thing(std::make_shared<Item>(grass, 0)));
    auto item = std::make_shared<Item>(cap, 0);
    item->rarity = Item::Rarity::RARE;
    state.map.add_thing(at, Thing(item));
    state.player.server_position = at;
    state.player.has_position = true;
    std::unique_ptr<Theme> theme = std::make_unique<Theme>();
    GroundRarity rarity(*theme);
    WorldPainter painter(state, nullptr);
    painter.begin(at, 1100);
    const std::optional<TileDraw> plain = painter.paint_tile(at);
    painter.rarity = &rarity;
    painter.begin(at, 1100);
    const std::optional<TileDraw> floating = painter.paint_tile(at);
    ASSERT_TRUE(plain && floating);
    EXPECT_EQ(floating->phase_ms, GroundRarity::FLOAT_STEP_MS);
    ASSERT_EQ(floating->rest.size(), plain->rest.size() + 3 * WorldPainter::STRIDE);
    // The shadow rows come first, at 64 % of their opacity at the top of the bob, and the item
    // is drawn 3 px higher.
    EXPECT_NEAR(floating->rest[11], 0.22f * 0.64f, 0.01f);
    EXPECT_NEAR(floating->rest[WorldPainter::STRIDE + 11], 0.32f * 0.64f, 0.01f);
    EXPECT_FLOAT_EQ(floating->rest[3 * WorldPainter::STRIDE + 1], plain->rest[1] - 3);
}

}  // namespace

// The server tells the pieces others wear; the character's own are its inventory. A blow of the
// character's axe bleeds as the same axe in another's hand does, not as a bare fist.
TEST(BloodSplashes, TheCharactersOwnPiecesInHandChooseItsProfile) {
    const engine::Paths shipped(GAME_SOURCE_DIR, ::testing::TempDir());
    const BloodSplashTable table = BloodSplashTable::load_from(shipped);
    ASSERT_EQ(table.problem, "");
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(shipped);
    ASSERT_TRUE(outfits);
    ItemType axe;
    axe.id = 908;
    BloodSplashes splashes(table);
    LocalPlayer player;
    player.id = 42;
    Creature hero(42);
    hero.kind = Creature::Kind::PLAYER;
    EXPECT_EQ(splashes.profile_of_striker(hero, outfits.get(), &player)->name, "fist_drip");
    player.set_inventory_item(LocalPlayerBase::Slot::RIGHT_HAND, std::make_shared<Item>(axe, 1));
    EXPECT_EQ(splashes.profile_of_striker(hero, outfits.get(), &player)->name, "axe_chop");
    // Another player with the same axe in its worn pieces, and one that wears nothing.
    Creature other(43);
    other.kind = Creature::Kind::PLAYER;
    EXPECT_EQ(splashes.profile_of_striker(other, outfits.get(), &player)->name, "fist_drip");
    other.worn[LocalPlayerBase::Slot::RIGHT_HAND] = &axe;
    EXPECT_EQ(splashes.profile_of_striker(other, outfits.get(), &player)->name, "axe_chop");
}
