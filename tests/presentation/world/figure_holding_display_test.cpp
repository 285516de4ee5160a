// The figure stage's held pieces, stances and strikes: strike timing, which entry and stance a
// model plays with what it holds, and the shipped adventurer holding its sword: sheathed at the
// hip, drawn by the gesture at its swap moment, at once while striking, its tip in the hand,
// the worn tunic tucking the waist; and the strike's poses alone and over the step.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/outfit_catalog.h"
#include "engine/log.h"
#include "presentation/world/figure_stage.h"

using engine::Json;
using Bearing = FigureStage::Bearing;

namespace {

Json json_of(std::string_view text) {
    std::optional<Json> j = Json::parse(text, nullptr);
    EXPECT_TRUE(j) << text;
    return j ? *j : Json();
}

std::unique_ptr<OutfitModel> model_of(std::string_view rig, std::string_view shoots = "{}") {
    auto m = std::make_unique<OutfitModel>();
    m->name = "figure";
    m->set_rig(json_of(rig));
    m->shoots = std::make_shared<Json>(json_of(shoots));
    return m;
}

CreatureStrike strike(std::string clip, int64_t msec = 1000, int missile = CreatureStrike::NO_MISSILE) {
    CreatureStrike s(msec, std::move(clip), Position(11, 10, 7));
    s.missile = missile;
    return s;
}

std::vector<FigureStage::Held> held(std::initializer_list<const char*> pieces) {
    std::vector<FigureStage::Held> out;
    for (const char* p : pieces) out.push_back({p, nullptr});
    return out;
}

// A rig of two pieces, A naming B as its partner, a shooting bow and the model's own strikes.
constexpr std::string_view RIG = R"({
    "strikes": {"attack": {"clip": "own_attack", "from": 0, "to": 1, "ms": 500, "hit": 0.5},
                "cast": {"clip": "own_cast", "from": 0, "to": 1, "ms": 500, "hit": 0.5},
                "cast_shot": {"clip": "own_shot", "from": 0, "to": 1, "ms": 500, "hit": 0.5}},
    "bare": {"stance": {"stand": "bare_stand"},
             "strikes": {"attack": {"clip": "fists", "from": 0, "to": 1, "ms": 500, "hit": 0.5}}},
    "holds": {
        "A": {"bone": "hand_r", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
              "strikes": {"attack": {"clip": "a_attack", "from": 0, "to": 1, "ms": 500, "hit": 0.5},
                          "cast": {"clip": "a_cast", "from": 0, "to": 1, "ms": 500, "hit": 0.5}},
              "stance": {"stand": "a_battle"}, "calm": {"stand": "a_calm"},
              "sheathed": {"bone": "hips", "position": [0, 0, 0], "rotation": [0, 0, 0, 1],
                           "scale": [1, 1, 1], "stance": {"stand": "a_sheathed"}},
              "with": {"B": {"stance": {"stand": "ab_battle"},
                             "strikes": {"attack": {"clip": "ab_attack", "from": 0, "to": 1, "ms": 500, "hit": 0.5}}}}},
        "B": {"bone": "hand_l", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
              "stance": {"stand": "b_battle"},
              "strikes": {"attack": {"clip": "b_attack", "from": 0, "to": 1, "ms": 500, "hit": 0.5}}},
        "bow": {"bone": "hand_l", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
                "strikes": {"attack": {"clip": "bow_shot", "from": 0, "to": 1, "ms": 500, "hit": 0.5}}}},
    "sheathe": {"clip": "sheathe", "from": 0, "to": 1, "swap": 0.4, "ms": 400},
    "draw": {"clip": "draw", "from": 0, "to": 1, "swap": 0.4, "ms": 400}})";

std::string clip_of(const Json* entry) { return entry ? (*entry)["clip"].as_string() : std::string("(none)"); }
std::string stand_of(const Json& stance) {
    return stance["stand"].is_string() ? stance["stand"].as_string() : std::string("(none)");
}

}  // namespace

TEST(FigureHolding, StrikeTimeAndRelease) {
    const Json entry = json_of(R"({"clip": "x", "from": 0.2, "to": 1.0, "ms": 400, "hit": 0.6})");
    const CreatureStrike s = strike("attack", 1000);
    EXPECT_NEAR(FigureStage::strike_time(&entry, s, 1100), 0.4, 1e-9);
    EXPECT_NEAR(FigureStage::strike_time(&entry, s, 1000), 0.2, 1e-9);
    EXPECT_EQ(FigureStage::strike_time(&entry, s, 1400), -1.0);  // "to" is not played
    EXPECT_EQ(FigureStage::strike_time(&entry, s, 999), -1.0);
    EXPECT_EQ(FigureStage::release_msec(&entry, s), 1200);
    // Twice as fast: half the time to the hit.
    CreatureStrike fast = s;
    fast.speed = 2.0;
    EXPECT_EQ(FigureStage::release_msec(&entry, fast), 1100);
    EXPECT_NEAR(FigureStage::strike_time(&entry, fast, 1100), 0.6, 1e-9);
    // An awaited strike is timed from its hit.
    CreatureStrike awaited = s;
    awaited.awaited = true;
    awaited.hit_msec = 2000;
    EXPECT_NEAR(FigureStage::strike_time(&entry, awaited, 2000), 0.6, 1e-9);
    EXPECT_NEAR(FigureStage::strike_time(&entry, awaited, 1900), 0.4, 1e-9);
    // No entry, or one whose span takes no time or goes backward, plays nothing.
    EXPECT_EQ(FigureStage::strike_time(nullptr, s, 1100), -1.0);
    const Json flat = json_of(R"({"clip": "x", "from": 0.5, "to": 0.5, "ms": 400, "hit": 0.5})");
    EXPECT_EQ(FigureStage::strike_time(&flat, s, 1000), -1.0);
    EXPECT_EQ(FigureStage::release_msec(&flat, s), 1000);
    const Json none_long = json_of(R"({"clip": "x", "from": 0, "to": 1, "ms": 0, "hit": 0.5})");
    EXPECT_EQ(FigureStage::strike_time(&none_long, s, 1000), -1.0);
}

TEST(FigureHolding, WhichStrikeAModelPlays) {
    auto m = model_of(RIG, R"({"bow": ["arrow"]})");
    const int ARROW = int(Missile::Kind::ARROW), FIRE = int(Missile::Kind::FIRE);
    struct Case {
        const char* what;
        CreatureStrike s;
        std::vector<FigureStage::Held> held;
        std::string clip;
    };
    const std::vector<Case> cases = {
        {"the bare hands", strike("attack"), {}, "fists"},
        {"a held piece", strike("attack"), held({"A"}), "a_attack"},
        {"the pair's own strike", strike("attack"), held({"B", "A"}), "b_attack"},  // the list's order
        {"the pair's own strike, A first", strike("attack"), held({"A", "B"}), "ab_attack"},
        {"a piece without the clip: the model's own", strike("cast"), held({"B"}), "own_cast"},
        {"a cast with a missile: the model's shot", strike("cast", 1000, FIRE), {}, "own_shot"},
        {"a piece casts only missiles it shoots", strike("cast", 1000, FIRE), held({"A"}), "own_shot"},
        {"a bow shoots its arrows", strike("attack", 1000, ARROW), held({"bow"}), "bow_shot"},
        {"and not fire", strike("attack", 1000, FIRE), held({"bow"}), "own_attack"},
        {"a bow's shot read as a cast", strike("cast", 1000, ARROW), held({"bow"}), "bow_shot"},
        {"a cast of fire with a bow", strike("cast", 1000, FIRE), held({"bow"}), "own_shot"},
        {"a cast without a missile with a bow", strike("cast"), held({"bow"}), "own_cast"},
        {"a piece the rig does not hold", strike("attack"), held({"stick"}), "fists"},
        {"no such strike anywhere", strike("wave"), held({"A"}), "(none)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clip_of(FigureStage::played_for(*m, &c.s, c.held)), c.clip) << c.what;
    }
    EXPECT_FALSE(FigureStage::played_for(*m, nullptr, held({"A"})));
}

TEST(FigureHolding, StancesByBearingAndPartners) {
    auto m = model_of(RIG);
    struct Case {
        const char* what;
        std::vector<FigureStage::Held> held;
        Bearing bearing;
        std::string stand;
    };
    const std::vector<Case> cases = {
        {"bare", {}, Bearing::BATTLE, "bare_stand"},
        {"battle", held({"A"}), Bearing::BATTLE, "a_battle"},
        {"calm", held({"A"}), Bearing::CALM, "a_calm"},
        {"sheathed", held({"A"}), Bearing::SHEATHED, "a_sheathed"},
        {"a partner comes after", held({"B", "A"}), Bearing::BATTLE, "ab_battle"},
        {"the pair has no calm: its battle stance", held({"B", "A"}), Bearing::CALM, "ab_battle"},
        {"a piece without a sheath stays in hand", held({"B"}), Bearing::SHEATHED, "b_battle"},
        {"a bow without stances: the hands are not bare", held({"bow"}), Bearing::BATTLE, "(none)"},
        {"a piece the rig does not hold", held({"stick"}), Bearing::BATTLE, "bare_stand"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stand_of(FigureStage::stance_of(*m, c.held, c.bearing)), c.stand) << c.what;
    }
    // With every piece sheathed the bare stance would apply; strikes still come from the holds.
    auto sheathable = model_of(R"({"bare": {"stance": {"stand": "bare_stand"}}, "holds": {"A": {
        "bone": "hand_r", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
        "strikes": {"attack": {"clip": "a_attack", "from": 0, "to": 1, "ms": 500, "hit": 0.5}},
        "sheathed": {"bone": "hips", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}}}})");
    EXPECT_EQ(stand_of(FigureStage::stance_of(*sheathable, held({"A"}), Bearing::SHEATHED)), "bare_stand");
    const CreatureStrike s = strike("attack");
    EXPECT_EQ(clip_of(FigureStage::played_for(*sheathable, &s, held({"A"}))), "a_attack");
    // A run along a path whose battle stance has no run takes the calm one.
    auto runner = model_of(R"({"holds": {"A": {"bone": "hand_r", "position": [0, 0, 0],
        "rotation": [0, 0, 0, 1], "scale": [1, 1, 1], "stance": {"stand": "guard"},
        "calm": {"stand": "calm", "run": "calm_run"}}}})");
    CreatureMotion path;
    path.stride = 0.5;
    EXPECT_EQ(stand_of(FigureStage::run_stance(*runner, held({"A"}), path, Bearing::BATTLE)), "calm");
    EXPECT_EQ(stand_of(FigureStage::run_stance(*runner, held({"A"}), CreatureMotion{}, Bearing::BATTLE)), "guard");
}

TEST(FigureHolding, GesturesAndTheirSwapMoment) {
    auto m = model_of(RIG);
    const Json& hold = m->rig()["holds"]["A"];
    const Json* draw = FigureStage::gesture_of(*m, hold, "sheathed", "");
    ASSERT_TRUE(draw);
    EXPECT_EQ((*draw)["clip"].as_string(), "draw");
    EXPECT_EQ(FigureStage::swap_msec(*draw), 160);  // 0.4 of a 0-to-1 s clip over 400 ms
    EXPECT_EQ((*FigureStage::gesture_of(*m, hold, "", "sheathed"))["clip"].as_string(), "sheathe");
    EXPECT_FALSE(FigureStage::gesture_of(*m, hold, "", ""));
    const Json flat = json_of(R"({"clip": "x", "from": 0.3, "to": 0.3, "swap": 0.3, "ms": 100})");
    EXPECT_EQ(FigureStage::swap_msec(flat), 0);
}

TEST(FigureHolding, WalkingStrikersTurnTheirTrunkOrBackpedal) {
    constexpr double PI = 3.14159265358979323846;
    CreatureMotion m;
    m.position = {10, 10, 7};
    m.walking = true;
    struct Case {
        const char* what;
        Creature::Direction way;
        Position target;
        double struck;
        double trunk_degrees;
        bool backpedals;
    };
    using D = Creature::Direction;
    const std::vector<Case> cases = {
        {"a target ahead", D::EAST, Position(12, 10, 7), 0.1, 0, false},
        {"exactly 90 degrees from the step", D::EAST, Position(10, 12, 7), 0.1, -90, false},
        {"behind", D::EAST, Position(8, 10, 7), 0.1, 0, true},
        {"behind a north-east step (its row faces east)", D::NORTHEAST, Position(9, 11, 7), 0.1, 45, true},
        {"outside the strike's clip", D::EAST, Position(10, 12, 7), -1, 0, false},
        {"on another floor", D::EAST, Position(10, 12, 6), 0.1, 0, false},
        {"on its own tile", D::EAST, Position(10, 10, 7), 0.1, 0, false},
    };
    for (const Case& c : cases) {
        m.direction = c.way;
        const CreatureStrike s(1000, "attack", c.target);
        EXPECT_NEAR(FigureStage::trunk_turn(m, &s, c.struck) * 180 / PI, c.trunk_degrees, 1e-6) << c.what;
        EXPECT_EQ(FigureStage::backpedals(m, &s, c.struck), c.backpedals) << c.what;
    }
    // A striker walking north-east that backpedals faces west with an aim turn of 45: toward
    // the south-west.
    m.direction = D::NORTHEAST;
    const CreatureStrike behind(1000, "attack", Position(9, 11, 7));
    const auto toward = FigureStage::toward_of(m, &behind, 0.1, 1100);
    ASSERT_TRUE(toward);
    EXPECT_EQ(FigureStage::facing_of(m.direction, toward), D::WEST);
    EXPECT_EQ(FigureStage::aim_turn(toward), 45);
    // Walking within reach it keeps facing its step; standing it faces the target until
    // FACES_STRUCK_MS after the strike began.
    const CreatureStrike ahead(1000, "attack", Position(11, 9, 7));
    EXPECT_FALSE(FigureStage::toward_of(m, &ahead, 0.1, 1100));
    m.walking = false;
    EXPECT_TRUE(FigureStage::toward_of(m, &ahead, -1, 3499));
    EXPECT_FALSE(FigureStage::toward_of(m, &ahead, -1, 3500));
    EXPECT_EQ(FigureStage::TURNS[1] + FigureStage::aim_turn(FigureStage::toward_of(m, &ahead, 0.1, 1100)), 135);
}

// --- the shipped adventurer ---------------------------------------------------------------

namespace {

struct Shipped {
    engine::Paths paths{GAME_SOURCE_DIR, ::testing::TempDir()};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures figures{paths};
    FigureStage stage{[this](const OutfitModel& m) { return figures.figure(m); }, nullptr};
    int look = -1;
    const OutfitModel* model = nullptr;

    Shipped() {
        for (const auto& [look_type, m] : outfits->models()) {
            if (m->name == "adventurer_male") look = look_type, model = m;
        }
        stage.use_pieces(&figures);
        if (model) stage.accept_measured(look, *model);
    }
    PosedFigure& posed() { return *stage.slot(stage.slot_index(1)).posed.at(look); }
    std::string place() {
        const auto places = stage.places_of(1);
        auto it = places.find("espada_longa");
        return it == places.end() ? "(not shown)" : it->second;
    }
    FigureStage::Figure show(int64_t now, Bearing bearing, const CreatureStrike* s = nullptr,
                             double struck = -1.0, CreatureMotion motion = standing()) {
        FigureStage::Doing doing;
        doing.held = {{"espada_longa", outfits->equipment_palette_of(907)}, {"tunic", nullptr}};
        doing.bearing = bearing;
        doing.strike = s;
        doing.struck = struck;
        return stage.figure_of(1, look, *model, motion, now, doing);
    }
    static CreatureMotion standing() {
        CreatureMotion m;
        m.position = {10, 10, 7};
        m.direction = Creature::Direction::SOUTH;
        return m;
    }
};

}  // namespace

TEST(FigureHolding, TheAdventurerDrawsAndSheathesItsSword) {
    Shipped s;
    ASSERT_EQ(s.outfits->problem, "");
    ASSERT_TRUE(s.model);
    ASSERT_EQ(s.outfits->equipment_of(907), "espada_longa");
    // At its first showing the sheathed sword goes to the hip at once.
    ASSERT_TRUE(s.show(1000, Bearing::SHEATHED).shown);
    EXPECT_EQ(s.place(), "sheathed");
    EXPECT_EQ(stand_of(FigureStage::stance_of(*s.model, held({"espada_longa"}), Bearing::SHEATHED)), "stand");
    // Into battle: the draw gesture swaps the sword into the hand at 200 ms and ends at 400.
    const Json& draw = s.model->rig()["draw"];
    ASSERT_EQ(FigureStage::swap_msec(draw), 200);
    s.show(2000, Bearing::BATTLE);
    EXPECT_EQ(s.place(), "sheathed");
    EXPECT_TRUE(s.stage.easing(1));  // the gesture keeps the figure moving
    EXPECT_EQ(s.posed().key(), "draw");
    s.show(2199, Bearing::BATTLE);
    EXPECT_EQ(s.place(), "sheathed");
    s.show(2200, Bearing::BATTLE);
    EXPECT_EQ(s.place(), "");
    s.show(2400, Bearing::BATTLE);
    EXPECT_FALSE(s.posed().pieces.gesture);
    EXPECT_EQ(s.posed().key(), "guard");  // the sword's battle stance
    // Its tip lies past the hand.
    const auto tip = s.stage.tip_3d_of(1, *s.model);
    const auto hand = s.stage.hand_3d_of(1, *s.model);
    ASSERT_TRUE(tip && hand);
    EXPECT_GT((*tip - *hand).length(), 0.3);  // in tiles: the blade is longer than a third
    // Back to the sheath, then into battle again and back before the swap: the gesture is
    // dropped and the sword stays sheathed.
    s.show(3000, Bearing::SHEATHED);
    s.show(3400, Bearing::SHEATHED);
    EXPECT_EQ(s.place(), "sheathed");
    s.show(4000, Bearing::BATTLE);
    EXPECT_TRUE(s.posed().pieces.gesture);
    s.show(4100, Bearing::SHEATHED);
    EXPECT_FALSE(s.posed().pieces.gesture);
    EXPECT_EQ(s.place(), "sheathed");
    // A strike takes the sword into the hand at once and plays the sword's blow.
    const CreatureStrike blow = strike("attack", 5000);
    const Json* played = FigureStage::played_for(*s.model, &blow, held({"espada_longa"}));
    ASSERT_EQ(clip_of(played), "slash");
    s.show(5100, Bearing::BATTLE, &blow, FigureStage::strike_time(played, blow, 5100));
    EXPECT_EQ(s.place(), "");
    EXPECT_FALSE(s.posed().pieces.gesture);
    EXPECT_EQ(s.posed().key(), "slash");
    EXPECT_TRUE(s.stage.easing(1));  // eased in from the stance
    // The same clip struck again is a new strike: it eases again, for the ease's time.
    const CreatureStrike again = strike("attack", 5140);
    s.show(5260, Bearing::BATTLE, &again, FigureStage::strike_time(played, again, 5260));
    EXPECT_TRUE(s.stage.easing(1));
    s.show(5390, Bearing::BATTLE, &again, FigureStage::strike_time(played, again, 5390));
    EXPECT_FALSE(s.stage.easing(1));
    // Walking, the blow plays over the step.
    CreatureMotion walking = Shipped::standing();
    walking.walking = true;
    walking.walk_offset = {0, -16};
    s.show(5400, Bearing::BATTLE, &again, FigureStage::strike_time(played, again, 5400), walking);
    EXPECT_EQ(s.posed().key(), "Walking+slash");
    // The worn tunic is put on, dressed by nothing, and tucks the waist.
    engine::Node3D* tunic = s.posed().pieces.held.at("tunic");
    ASSERT_TRUE(tunic);
    EXPECT_TRUE(tunic->visible());
    ASSERT_TRUE(s.posed().pieces.tuckable.count("tuck"));
    ASSERT_FALSE(s.posed().pieces.tuckable.at("tuck").empty());
    EXPECT_EQ(s.posed().pieces.tuckable.at("tuck")[0]->blend_weight(0), 1.0f);
    // Nothing held: the pieces are hidden, not removed, and the waist untucked.
    FigureStage::Doing bare;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 6000, bare);
    EXPECT_TRUE(s.stage.places_of(1).empty());
    EXPECT_FALSE(tunic->visible());
    EXPECT_EQ(s.posed().pieces.tuckable.at("tuck")[0]->blend_weight(0), 0.0f);
    EXPECT_EQ(s.posed().key(), "stand");
    EXPECT_FALSE(s.stage.tip_3d_of(1, *s.model));
}

TEST(FigureKiting, TheAdventurerBackpedalsFacingWhatItStrikes) {
    Shipped s;
    ASSERT_TRUE(s.model);
    ASSERT_TRUE(FigureKite::kites(*s.model));
    // Walking east, striking a target two tiles behind it.
    const CreatureStrike blow(1000, "attack", Position(8, 10, 7));
    const Json* played = FigureStage::played_for(*s.model, &blow, held({"espada_longa"}));
    CreatureMotion m = Shipped::standing();
    m.direction = Creature::Direction::EAST;
    m.walking = true;
    bool planted = false;
    for (int64_t t = 1000; t <= 1200; t += 20) {
        m.walk_offset = {int(-32 + (t - 1000) / 10), 0};
        s.show(t, Bearing::BATTLE, &blow, FigureStage::strike_time(played, blow, t), m);
        planted = planted || s.posed().kite->holding();
    }
    EXPECT_TRUE(planted);  // some foot held to its anchor while it stepped
    ASSERT_TRUE(s.posed().kite);
    EXPECT_TRUE(s.posed().kite->kiting());
    EXPECT_EQ(s.posed().kite->loco_clip(), "backpedal");
    EXPECT_NEAR(std::fmod(s.stage.turn_of(1) + 360.0, 360.0), 270.0, 1e-6);  // it faces west, its target
    EXPECT_EQ(s.posed().key(), "Walking+slash");
    EXPECT_TRUE(s.stage.easing(1));  // the strike layer keeps it moving
    // A target to its right side (south while it goes east): it steps sideways.
    const CreatureStrike aside(3000, "attack", Position(10, 12, 7));
    s.posed().forget_shown();
    for (int64_t t = 3000; t <= 3200; t += 20) {
        m.walk_offset = {int(-32 + (t - 3000) / 10), 0};
        s.show(t, Bearing::BATTLE, &aside, FigureStage::strike_time(played, aside, t), m);
    }
    EXPECT_TRUE(s.posed().kite->loco_clip() == "step_right" || s.posed().kite->loco_clip() == "stride_ahead")
        << s.posed().kite->loco_clip();
    // Long after the strike the layer lets go and stops.
    for (int64_t t = 3700; t <= 4500; t += 20) {
        m.position.x = int(10 + (t - 3700) / 320);
        m.walk_offset = {int(-32 + (t - 3700) % 320 / 10), 0};
        s.show(t, Bearing::BATTLE, &aside, FigureStage::strike_time(played, aside, t), m);
    }
    EXPECT_FALSE(s.posed().kite->kiting());
    EXPECT_FALSE(s.stage.easing(1));
}

TEST(FigureKiting, AStandingKiterLowersItsWeaponTurnedAwayFromItsTarget) {
    Shipped s;
    ASSERT_TRUE(s.model);
    const CreatureStrike blow(1000, "attack", Position(11, 10, 7));  // east: aim 90
    struct Case {
        double turned;
        const char* stance;
    };
    s.show(1700, Bearing::BATTLE, &blow);
    // Turned 50 degrees away it lowers its sword; 40 keeps it lowered; 30 raises it again.
    for (const Case c : {Case{140, "stand"}, {130, "stand"}, {120, "guard"}, {130, "guard"}}) {
        s.posed().run->faced(c.turned);
        s.show(1700, Bearing::BATTLE, &blow);
        EXPECT_NEAR(s.stage.turn_of(1), c.turned, 1e-9);
        EXPECT_EQ(s.posed().key(), c.stance) << c.turned;
    }
}

TEST(FigureGrip, TheAxeIsHeldInBothHandsAndTheLeftHandPutBack) {
    Shipped s;
    ASSERT_TRUE(s.model);
    ASSERT_EQ(s.outfits->equipment_of(908), "machado");
    FigureStage::Doing doing;
    doing.held = {{"machado", s.outfits->equipment_palette_of(908)}};
    doing.bearing = Bearing::BATTLE;
    ASSERT_TRUE(s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1000, doing).shown);
    EXPECT_EQ(s.posed().key(), "axe_guard");
    engine::Skeleton3D& sk = s.posed().skeleton();
    const auto grip = FigureStage::both_fists(sk, *s.model, doing.held);
    ASSERT_TRUE(grip);
    EXPECT_EQ(grip->bone, sk.find_bone("hand_r"));
    EXPECT_EQ(grip->hand, sk.find_bone("hand_l"));
    // A one-handed sword is no grip.
    EXPECT_FALSE(FigureStage::both_fists(sk, *s.model, held({"espada_longa"})));
    auto left_off = [&]() {
        const engine::Mat4 wanted = sk.bone_global_pose(grip->bone) * grip->relation;
        return (sk.bone_global_pose(grip->hand).origin() - wanted.origin()).length();
    };
    // The left arm knocked off the haft is put back on it.
    const int arm_l = sk.find_bone("arm_l"), arm_r = sk.find_bone("arm_r");
    sk.set_bone_pose_rotation(arm_l, engine::Quat{});
    ASSERT_GT(left_off(), 0.02);
    FigureStage::regrip(sk, *grip);
    EXPECT_LT(left_off(), 1e-3);
    // The right arm swung out of the left's reach: the right hand comes toward the left
    // shoulder by what the left arm lacks (as far as the right arm reaches), and the left hand
    // comes nearer the haft.
    const engine::Vec3 shoulder = sk.bone_global_pose(arm_l).origin();
    sk.set_bone_pose_rotation(arm_r, engine::Quat::axis_angle({0, 0, 1}, -1.6f));
    const float far = (sk.bone_global_pose(grip->bone).origin() - shoulder).length();
    const float was_off = left_off();
    FigureStage::regrip(sk, *grip);
    EXPECT_LT((sk.bone_global_pose(grip->bone).origin() - shoulder).length(), far - 0.1f);
    EXPECT_LT(left_off(), was_off - 0.1f);
    // A rig without a left fist never grips.
    auto bare = model_of(R"({"holds": {"machado": {"bone": "hand_r"}}})");
    EXPECT_FALSE(FigureStage::both_fists(sk, *bare, doing.held));
}

TEST(FigureHolding, TheBowDrawsItsStringWithTheShotAndShootsOnlyArrows) {
    Shipped s;
    ASSERT_TRUE(s.model);
    ASSERT_EQ(s.outfits->equipment_of(909), "arco");
    const std::vector<FigureStage::Held> bow = {{"arco", s.outfits->equipment_palette_of(909)}};
    // An arrow shot plays the bow's own shot; a fire missile is not the bow's.
    const CreatureStrike arrow = strike("attack", 1000, int(Missile::Kind::ARROW));
    const CreatureStrike fire = strike("attack", 1000, int(Missile::Kind::FIRE));
    ASSERT_EQ(clip_of(FigureStage::played_for(*s.model, &arrow, bow)), "shoot");
    EXPECT_EQ(clip_of(FigureStage::held_strike(*s.model, fire, bow)), "(none)");
    FigureStage::Doing doing;
    doing.held = bow;
    doing.bearing = Bearing::BATTLE;
    ASSERT_TRUE(s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 900, doing).shown);
    ASSERT_TRUE(s.posed().pieces.working.count("arco"));
    engine::Node3D* piece = s.posed().pieces.working.at("arco");
    engine::Node3D* cord = piece->find("corda_alta");
    ASSERT_TRUE(cord && piece->clips());
    EXPECT_EQ(piece->clips()->current_name(), "arco_rest");
    const engine::Quat still = cord->transform().rotation;
    // Mid-pull the string's halves turn back; at the release it snaps straight again.
    doing.strike = &arrow;
    doing.struck = 0.42;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1420, doing);
    EXPECT_EQ(piece->clips()->current_name(), "arco_pull");
    EXPECT_EQ(s.posed().key(), "shoot");
    const engine::Quat drawn = cord->transform().rotation;
    EXPECT_GT(std::abs(drawn.x - still.x), 0.1);
    EXPECT_GT(cord->transform().scale.z, 1.1f);
    doing.struck = 0.5;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1500, doing);
    EXPECT_NEAR(cord->transform().rotation.x, still.x, 1e-4);
    // Past the shot the bow's own clip is at rest again.
    doing.strike = nullptr;
    doing.struck = -1;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 2500, doing);
    EXPECT_EQ(piece->clips()->current_name(), "arco_rest");
}

// The crossbow is held in both hands (its grip found, so the left hand is kept on the stock),
// stands in its guard in battle and shoots bolts only: its own clip keeps a bolt in the groove
// and the string spanned until the release, then looses both and spans again.
TEST(FigureHolding, TheCrossbowLoosesItsBoltAtTheReleaseAndShootsOnlyBolts) {
    Shipped s;
    ASSERT_TRUE(s.model);
    ASSERT_EQ(s.outfits->equipment_of(923), "besta");
    const std::vector<FigureStage::Held> crossbow = {{"besta", s.outfits->equipment_palette_of(923)}};
    const CreatureStrike bolt = strike("attack", 1000, int(Missile::Kind::BOLT));
    for (const Missile::Kind kind : {Missile::Kind::BOLT, Missile::Kind::POWER_BOLT}) {
        const CreatureStrike shot = strike("attack", 1000, int(kind));
        EXPECT_EQ(clip_of(FigureStage::played_for(*s.model, &shot, crossbow)), "crossbow_shot");
    }
    const CreatureStrike arrow = strike("attack", 1000, int(Missile::Kind::ARROW));
    EXPECT_EQ(clip_of(FigureStage::held_strike(*s.model, arrow, crossbow)), "(none)");
    EXPECT_EQ(stand_of(FigureStage::stance_of(*s.model, crossbow, Bearing::BATTLE)), "crossbow_guard");
    EXPECT_EQ(stand_of(FigureStage::stance_of(*s.model, crossbow, Bearing::SHEATHED)), "stand");
    FigureStage::Doing doing;
    doing.held = crossbow;
    doing.bearing = Bearing::BATTLE;
    ASSERT_TRUE(s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 900, doing).shown);
    EXPECT_EQ(s.posed().key(), "crossbow_guard");
    engine::Skeleton3D& sk = s.posed().skeleton();
    const auto grip = FigureStage::both_fists(sk, *s.model, doing.held);
    ASSERT_TRUE(grip) << "the left hand is not on the stock";
    EXPECT_EQ(grip->bone, sk.find_bone("hand_r"));
    ASSERT_TRUE(s.posed().pieces.working.count("besta"));
    engine::Node3D* piece = s.posed().pieces.working.at("besta");
    engine::Node3D* cord = piece->find("corda_direita");
    engine::Node3D* loaded = piece->find("virote");
    ASSERT_TRUE(cord && loaded && piece->clips());
    EXPECT_EQ(piece->clips()->current_name(), "besta_rest");
    const engine::Quat spanned = cord->transform().rotation;
    EXPECT_GT(loaded->transform().scale.y, 0.99f);
    // Just before the release the bolt lies spanned in the groove; just after, both are loosed.
    doing.strike = &bolt;
    doing.struck = 0.38;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1380, doing);
    EXPECT_EQ(piece->clips()->current_name(), "besta_loose");
    EXPECT_EQ(s.posed().key(), "crossbow_shot");
    EXPECT_GT(loaded->transform().scale.y, 0.99f);
    EXPECT_NEAR(cord->transform().rotation.z, spanned.z, 1e-4);
    doing.struck = 0.45;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1450, doing);
    EXPECT_LT(loaded->transform().scale.y, 0.01f);
    EXPECT_GT(std::abs(cord->transform().rotation.z - spanned.z), 0.2);
    // Past the shot it is spanned and loaded again.
    doing.strike = nullptr;
    doing.struck = -1;
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 2500, doing);
    EXPECT_EQ(piece->clips()->current_name(), "besta_rest");
    EXPECT_GT(loaded->transform().scale.y, 0.99f);
}

TEST(FigureHolding, GreavesWornOverTheTunicCoverItsSkirt) {
    Shipped s;
    ASSERT_TRUE(s.model);
    ASSERT_EQ(s.outfits->equipment_of(905), "perneiras");
    FigureStage::Doing doing;
    doing.held = {{"tunic", s.outfits->equipment_palette_of(903)}};
    ASSERT_TRUE(s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1000, doing).shown);
    auto skirt = [&]() -> engine::Node3D* { return s.posed().pieces.held.at("tunic")->find("tunic_skirt"); };
    ASSERT_TRUE(skirt());
    EXPECT_TRUE(skirt()->visible());
    // With the greaves the skirt is hidden; the tunic's body stays.
    doing.held.push_back({"perneiras", s.outfits->equipment_palette_of(905)});
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1100, doing);
    EXPECT_FALSE(skirt()->visible());
    EXPECT_TRUE(s.posed().pieces.held.at("tunic")->find("tunic")->visible());
    ASSERT_TRUE(s.posed().pieces.held.count("perneiras"));
    EXPECT_TRUE(s.posed().pieces.held.at("perneiras")->visible());
    // Taken off, the skirt shows again.
    doing.held.pop_back();
    s.stage.figure_of(1, s.look, *s.model, Shipped::standing(), 1200, doing);
    EXPECT_TRUE(skirt()->visible());
    EXPECT_FALSE(s.posed().pieces.held.at("perneiras")->visible());
}

// --- off-screen ---------------------------------------------------------------------------

#include <cstdlib>

#include "engine/display_video.h"
#include "engine/png.h"
#include "../../engine/display_fixture.h"

namespace {

std::unique_ptr<engine::VideoDisplay> open_offscreen() {
    return test_display::open_offscreen(64, 64);
}

// The figures' regions side by side, four to a row.
engine::Image sheet_of(engine::Renderer3D& renderer, FigureStage& stage, const std::vector<engine::Rect>& regions) {
    renderer.render(*stage.view());
    const int w = regions[0].w, h = regions[0].h;
    const int rows = int(regions.size() + 3) / 4;
    engine::Image sheet = engine::Image::make(w * 4, h * rows);
    for (size_t i = 0; i < regions.size(); ++i) {
        const engine::Image part = renderer.read_back(*stage.view(), regions[i]);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sheet.set_pixel(int(i % 4) * w + x, int(i / 4) * h + y, part.pixel(x, y));
    }
    return sheet;
}

// Compares with figure_golden/<name> (at most 1 % of the pixels off by more than 24), or writes
// it there when GAME_WRITE_GOLDEN is set.
void expect_golden(const engine::Image& sheet, const std::string& name) {
    const std::string path = std::string(GAME_SOURCE_DIR) + "/tests/presentation/world/figure_golden/" + name;
    std::string problem;
    if (std::getenv("GAME_WRITE_GOLDEN")) {
        ASSERT_TRUE(engine::Png::save(sheet, path, &problem)) << problem;
        return;
    }
    const engine::PngResult golden = engine::Png::load(path);
    ASSERT_TRUE(golden.ok()) << golden.error;
    ASSERT_EQ(golden.image.width(), sheet.width());
    ASSERT_EQ(golden.image.height(), sheet.height());
    long off = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const engine::Color a = sheet.pixel(x, y), b = golden.image.pixel(x, y);
            off += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)}) > 24;
        }
    EXPECT_LE(off, long(sheet.width()) * sheet.height() / 100) << name;
}

// A stage on the display with the shipped adventurer measured.
struct ShippedOnScreen {
    std::unique_ptr<engine::VideoDisplay> display = open_offscreen();
    engine::Renderer3D* renderer = display ? display->renderer3d() : nullptr;
    Shipped s;
    std::unique_ptr<FigureStage> stage;

    bool ready() {
        if (!renderer || !renderer->ok() || !s.model) return false;
        stage = std::make_unique<FigureStage>([this](const OutfitModel& m) { return s.figures.figure(m); },
                                              &display->canvas(), 1, 2);
        stage->use_pieces(&s.figures);
        stage->set_density(2);
        stage->measure(s.look, *s.model);
        for (int f = 0; f < 8; ++f) stage->frame(renderer);
        return stage->shows(s.look);
    }

    // Paints the figure in the plain sheet colours with the pieces it holds.
    void paint_plain(uint32_t id, const FigureStage::Doing& doing) {
        Outfit outfit;
        outfit.look_type = s.look;
        outfit.body = 67;
        outfit.legs = 90;
        outfit.feet = 97;
        stage->paint(id, OutfitFigures::colours_of(*s.model, outfit, doing.held));
    }
};

}  // namespace

TEST(FigureHoldingOffscreen, TheAdventurersPiecesAtItsFourFacings) {
    ShippedOnScreen on;
    ASSERT_TRUE(on.ready());
    Shipped& s = on.s;
    FigureStage& stage = *on.stage;
    engine::Renderer3D* renderer = on.renderer;
    const Creature::Direction ways[] = {Creature::Direction::NORTH, Creature::Direction::EAST,
                                        Creature::Direction::SOUTH, Creature::Direction::WEST};
    Outfit outfit;
    outfit.look_type = s.look;
    outfit.head = 41;
    outfit.body = 67;
    outfit.legs = 90;
    outfit.feet = 97;
    // Rows: the sword sheathed; in guard with the buckler; mid-blow; the wand casting.
    const CreatureStrike blow(1000, "attack", Position(10, 11, 7));
    const CreatureStrike cast(1000, "cast", Position(10, 11, 7));
    std::vector<engine::Rect> regions;
    for (uint32_t id = 1; id <= 16; ++id) {
        const int row = int(id - 1) / 4;
        CreatureMotion m = Shipped::standing();
        m.direction = ways[(id - 1) % 4];
        FigureStage::Doing doing;
        doing.bearing = row == 0 ? Bearing::SHEATHED : Bearing::BATTLE;
        if (row < 3) doing.held = {{"espada_longa", s.outfits->equipment_palette_of(907)}};
        if (row == 1) doing.held.push_back({"broquel", s.outfits->equipment_palette_of(910)});
        if (row == 3) doing.held = {{"varinha", s.outfits->equipment_palette_of(915)}};
        if (row >= 2) {
            doing.strike = row == 2 ? &blow : &cast;
            doing.struck = row == 2 ? 0.18 : 0.3;
            // Struck toward its own facing, so each figure keeps its row's turn.
            m.position = {10, 10, 7};
        }
        const CreatureStrike* own = doing.strike;
        CreatureStrike aimed = own ? *own : CreatureStrike();
        if (own) {
            const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
            aimed.target = Position(10 + dx[(id - 1) % 4], 10 + dy[(id - 1) % 4], 7);
            doing.strike = &aimed;
        }
        FigureStage::Figure f = stage.figure_of(id, s.look, *s.model, m, 1000, doing);
        f = stage.figure_of(id, s.look, *s.model, m, 1400, doing);  // past any ease
        ASSERT_TRUE(f.shown) << id;
        stage.paint(id, OutfitFigures::colours_of(*s.model, outfit, doing.held));
        regions.push_back(f.region);
    }
    expect_golden(sheet_of(*renderer, stage, regions), "held_pieces.png");
}

TEST(FigureHoldingOffscreen, TheAdventurerKitingAtFourWaysOfTravel) {
    ShippedOnScreen on;
    ASSERT_TRUE(on.ready());
    Shipped& s = on.s;
    FigureStage& stage = *on.stage;
    // Mid-blow while it walks each of the four ways: the top row with its target behind it
    // (backpedalling toward it), the bottom row with its target to its right.
    using D = Creature::Direction;
    const D ways[] = {D::NORTH, D::EAST, D::SOUTH, D::WEST};
    const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    std::vector<engine::Rect> regions;
    for (uint32_t id = 1; id <= 8; ++id) {
        const int way = int(id - 1) % 4;
        const bool behind = id <= 4;
        const Position target = behind ? Position(10 - 2 * dx[way], 10 - 2 * dy[way], 7)
                                       : Position(10 - 2 * dy[way], 10 + 2 * dx[way], 7);
        const CreatureStrike blow(1000, "attack", target);
        const Json* played = FigureStage::played_for(*s.model, &blow, held({"espada_longa"}));
        FigureStage::Doing doing;
        doing.bearing = Bearing::BATTLE;
        doing.held = {{"espada_longa", s.outfits->equipment_palette_of(907)}};
        doing.strike = &blow;
        CreatureMotion m = Shipped::standing();
        m.direction = ways[way];
        m.walking = true;
        FigureStage::Figure f;
        for (int64_t t = 1000; t <= 1240; t += 20) {
            const int left = -32 + int(t - 1000) / 10;
            m.walk_offset = {dx[way] * left, dy[way] * left};
            doing.struck = FigureStage::strike_time(played, blow, t);
            f = stage.figure_of(id, s.look, *s.model, m, t, doing);
        }
        ASSERT_TRUE(f.shown) << id;
        on.paint_plain(id, doing);
        regions.push_back(f.region);
    }
    expect_golden(sheet_of(*on.renderer, stage, regions), "kiting.png");
}

TEST(FigureHoldingOffscreen, TheAxeAndTheBowAtFourFacings) {
    ShippedOnScreen on;
    ASSERT_TRUE(on.ready());
    Shipped& s = on.s;
    FigureStage& stage = *on.stage;
    // The axe at guard, the axe mid-chop and the bow drawn, each struck toward its own facing.
    using D = Creature::Direction;
    const D ways[] = {D::NORTH, D::EAST, D::SOUTH, D::WEST};
    const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    std::vector<engine::Rect> regions;
    for (uint32_t id = 1; id <= 12; ++id) {
        const int way = int(id - 1) % 4;
        CreatureStrike blow(1000, "attack", Position(10 + dx[way], 10 + dy[way], 7));
        FigureStage::Doing doing;
        doing.bearing = Bearing::BATTLE;
        doing.held = {{"machado", s.outfits->equipment_palette_of(908)}};
        if (id > 4) {
            doing.strike = &blow;
            doing.struck = 0.3;
        }
        if (id > 8) {
            blow.missile = int(Missile::Kind::ARROW);
            doing.held = {{"arco", s.outfits->equipment_palette_of(909)}};
            doing.struck = 0.4;
        }
        CreatureMotion m = Shipped::standing();
        m.direction = ways[way];
        stage.figure_of(id, s.look, *s.model, m, 1000, doing);
        const FigureStage::Figure f = stage.figure_of(id, s.look, *s.model, m, 1400, doing);
        ASSERT_TRUE(f.shown) << id;
        on.paint_plain(id, doing);
        regions.push_back(f.region);
    }
    expect_golden(sheet_of(*on.renderer, stage, regions), "two_hands_and_bow.png");
}

// The crossbow carried at rest, in its battle guard, raised to the shot and kicking up as the bolt
// leaves, each row at the four facings and each shot toward its own facing.
TEST(FigureHoldingOffscreen, TheCrossbowAtFourFacings) {
    ShippedOnScreen on;
    ASSERT_TRUE(on.ready());
    Shipped& s = on.s;
    FigureStage& stage = *on.stage;
    using D = Creature::Direction;
    const D ways[] = {D::NORTH, D::EAST, D::SOUTH, D::WEST};
    const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    const double struck[] = {-1.0, -1.0, 0.3, 0.43};
    std::vector<engine::Rect> regions;
    for (uint32_t id = 1; id <= 16; ++id) {
        const int way = int(id - 1) % 4, row = int(id - 1) / 4;
        CreatureStrike shot(1000, "attack", Position(10 + dx[way], 10 + dy[way], 7));
        shot.missile = int(Missile::Kind::BOLT);
        FigureStage::Doing doing;
        doing.bearing = row == 0 ? Bearing::SHEATHED : Bearing::BATTLE;
        doing.held = {{"besta", s.outfits->equipment_palette_of(923)}};
        if (row >= 2) {
            doing.strike = &shot;
            doing.struck = struck[row];
        }
        CreatureMotion m = Shipped::standing();
        m.direction = ways[way];
        stage.figure_of(id, s.look, *s.model, m, 1000, doing);
        const FigureStage::Figure f = stage.figure_of(id, s.look, *s.model, m, 1400, doing);
        ASSERT_TRUE(f.shown) << id;
        on.paint_plain(id, doing);
        regions.push_back(f.region);
    }
    expect_golden(sheet_of(*on.renderer, stage, regions), "crossbow.png");
}
