// The cue rules that hang on figures and what they hold: the gesture lead (how long a look waits
// for the release of the gesture that casts it), where a shot leaves a figure, a hit on a shield
// bearer and a blow on a shield.

#include <gtest/gtest.h>

#include "presentation/world/look_cues.h"

namespace {

engine::Json json_of(std::string_view text) {
    std::optional<engine::Json> j = engine::Json::parse(text, nullptr);
    EXPECT_TRUE(j) << text;
    return j ? *j : engine::Json();
}

// The bare rig raises its arms over 800 ms of a clip from 0 to 0.8 with its hit at 0.5 (released 500 ms
// in); a wand held in the right hand raises faster (300 ms from 0 to 1, hit at 0.5: 150 ms).
std::unique_ptr<OutfitModel> caster_model() {
    auto m = std::make_unique<OutfitModel>();
    m->name = "caster";
    m->set_rig(json_of(R"({
        "strikes": {"raise": {"clip": "raise", "from": 0, "to": 0.8, "ms": 800, "hit": 0.5},
                    "shout": {"clip": "shout", "from": 0, "to": 1, "ms": 600, "hit": 0.5}},
        "holds": {"wand": {"bone": "hand_r", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
                           "strikes": {"raise": {"clip": "wand_raise", "from": 0, "to": 1, "ms": 300, "hit": 0.5}}}}})"));
    return m;
}

}  // namespace

TEST(LookCues, TheGestureLeadIsTheTimeToTheGesturesRelease) {
    const std::unique_ptr<OutfitModel> model = caster_model();
    const std::vector<FigureStage::Held> bare, wand = {{"wand", nullptr}};
    struct Case {
        const char* name;
        const OutfitModel* model;
        const std::vector<FigureStage::Held>* held;
        std::string gesture;
        int64_t lead;
    };
    const Case cases[] = {
        {"bare hands", model.get(), &bare, "raise", 500},
        {"a held wand plays its own strike", model.get(), &wand, "raise", 150},
        {"a timed gesture never waits", model.get(), &bare, "shout", 0},
        {"no gesture", model.get(), &bare, "", 0},
        {"a gesture the model does not play", model.get(), &bare, "leap", 0},
        {"drawn in 2D (no shown model)", nullptr, &bare, "raise", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookCues::gesture_lead(c.model, *c.held, c.gesture, {10, 10, 7}, 4000), c.lead) << c.name;
    }
    for (std::string_view timed : LookCues::TIMED_GESTURES) EXPECT_TRUE(LookCues::is_timed(timed)) << timed;
    EXPECT_FALSE(LookCues::is_timed("cast"));
}

TEST(LookCues, AShotLeavesTheTipOfWhatTheFigureHolds) {
    // No tip: from the tile's middle.
    EXPECT_EQ(LookCues::leaving_point(std::nullopt, {5, -3}), (engine::Vec2{0, 0}));
    // The tip 20 px right and 4 px down from a figure drawn 8 px up its tile (a step under way).
    EXPECT_EQ(LookCues::leaving_point(FigureStage::Point{20, 4}, {0, -8}), (engine::Vec2{4, -20}));
    EXPECT_EQ(LookCues::leaving_point(FigureStage::Point{16, 16}, {0, 0}), (engine::Vec2{0, 0}));
}

TEST(LookCues, HitsOnShieldBearersAndBlowsOnShields) {
    EffectCatalog::EffectArt art;
    art.look = "hit";
    art.shielded = "hit_blocked";
    art.shields = {"buckler", "tower"};
    using D = Creature::Direction;
    struct Case {
        const char* name;
        D facing;
        std::vector<std::string> holds;
        bool shielded;
    };
    const Case cases[] = {
        {"facing east with a buckler", D::EAST, {"sword", "buckler"}, true},
        {"facing north with the other shield", D::NORTH, {"tower"}, true},
        {"a diagonal facing", D::NORTHEAST, {"buckler"}, false},
        {"no listed shield", D::SOUTH, {"sword", "tunic"}, false},
        {"nothing held", D::WEST, {}, false},
    };
    for (const Case& c : cases) {
        std::string look = art.look;
        EffectCue cue = EffectCue::on(Position{3, 3, 7});
        EXPECT_EQ(LookCues::shield_hit(art, c.facing, c.holds, look, cue), c.shielded) << c.name;
        EXPECT_EQ(look, c.shielded ? "hit_blocked" : "hit") << c.name;
        EXPECT_EQ(cue.facing, c.shielded ? c.facing : D::SOUTH) << c.name;
    }
    // An art listing no shields changes nothing.
    EffectCatalog::EffectArt plain;
    plain.look = "hit";
    std::string look = plain.look;
    EffectCue cue;
    EXPECT_FALSE(LookCues::shield_hit(plain, D::EAST, {"buckler"}, look, cue));
    EXPECT_EQ(look, "hit");

    // A blow on a shield knows where its striker stands, in px from the struck tile.
    LookCues::blow_from({8, 12, 7}, {10, 10, 7}, cue);
    EXPECT_EQ(cue.caster, (engine::Vec2{-64, 64}));
}
