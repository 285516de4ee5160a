/*
 * Checks the limits that beam, blessing, fire orb, charge and Crystal Arrow art put on their
 * entries, mostly by trying values on both sides of a limit. A builder makes a good entry and can
 * change or drop one key, and a shared loop reads each entry and compares the result with an
 * expected error line, where an empty line means it must be read. Before those loops, most tests
 * also check what a good art computes, such as how a beam thins out or how far a charging body has
 * run.
 */
#include <gtest/gtest.h>

#include "content/beam_art.h"
#include "content/charge_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"

namespace {

using engine::Json;

// A particle part of `msec` ms: one glow that lives 100 ms.
std::string part(int msec) {
    return R"({"msec": )" + std::to_string(msec) + R"(, "sprays": [{"kind": "glow", "layer": "air", "count": 1,
        "birth_msec": [0, 0], "life_msec": [100, 100], "height_tiles": [0, 0], "spread_tiles": [0, 0],
        "out_tiles": [0, 0], "up_tiles": [0, 0], "size_tiles": [0.1, 0.1], "colors": ["fff", "fff"]}]})";
}

class SpellArtTest : public FlipbookFixture {
protected:
    // A good beam, one key changed (or removed when `value` is empty).
    static Json beam(const std::string& key = {}, const std::string& value = {}) {
        // Times are in ms from the beam's start: it reaches out by 300, thins from 600 to 800 and
        // is over at 900. The hand part is left out and the other two parts have no hot, so the
        // test can see what is optional and what is passed down.
        Json e = json(R"({"msec": 900, "strands": 2, "hand_tiles": 0.5, "height_tiles": 0.3,
            "core_share": 0.3, "flow_tiles": 2, "strength": 2, "strand_tiles": 0.1, "stray_tiles": 0.1,
            "reach_msec": [100, 300], "thin_msec": [600, 800], "width_tiles": [0.2, 0.4],
            "colors": {"core": "fff", "body": "80f", "strand": "c8f"}, "layer": "air",
            "light": {"intensity": 6, "color": 161}, "hot": "ffe0ff"})");
        e.set("tile", json(part(500)));
        e.set("end", json(part(300)));
        return changed(e, key, value);
    }
    // The limits are close: swirling may begin as late as 700 ms and a life lasts up to 1200,
    // which makes 1900 of the 2000 ms allowed. The petals are at the most the particle limit lets
    // through.
    static Json blessing(const std::string& key = {}, const std::string& value = {}) {
        Json e = json(R"({"radius_tiles": 1.5, "mark_msec": 1200, "ends_msec": 2000, "petals": 40,
            "leaves": 50, "motes": 10, "bloom_msec": [200, 400], "swirl_msec": [100, 700],
            "life_msec": [500, 1200], "light": {"intensity": 8, "color": 215},
            "colors": {"mark": "fff", "glow": "ffd", "petal": "fee", "leaf": "4a4", "vein": "262",
                       "mote": "ffa", "hot": "fff"}})");
        return changed(e, key, value);
    }
    // The scorch lasts exactly as long as the whole burst, 1500 ms, so one more millisecond is
    // enough to be refused.
    static Json orb(const std::string& key = {}, const std::string& value = {}) {
        Json e = json(R"({"head_px": 9, "launch_tiles": 1, "trail": 10, "trail_smoke": 4, "trail_embers": 4,
            "flash_msec": 200, "swell_msec": 300, "burst_fire": 8, "tongues": 3, "embers": 6, "smoke": 4,
            "scorch_msec": 1500, "ends_msec": 1500, "tongue_msec": [40, 300],
            "colors": {"fire": "f80", "fire_hot": "ffa", "glow": "f60", "ring": "f80", "ember": "ff0",
                       "smoke": "444", "scorch": "210"},
            "flight_light": {"intensity": 5, "color": 198}, "burst_light": {"intensity": 9, "color": 198}})");
        return changed(e, key, value);
    }
    // The value is JSON text, so a string needs its own quotes inside. An empty key returns the
    // entry as it is, and an empty value removes the key, which means an empty string has to be
    // written as two escaped quotes.
    static Json changed(Json e, const std::string& key, const std::string& value) {
        if (key.empty()) return e;
        if (value.empty()) {
            Json out = Json::object();
            for (const auto& [k, v] : e.members()) {
                if (k != key) out.set(k, v);
            }
            return out;
        }
        e.set(key, json(value));
        return e;
    }
    struct Case {
        Json entry;
        std::string line;  // the last error line; empty: read
    };
    // Runs each case with its own log, so that no line carries over. An entry that should be read
    // must also log nothing at all, while for a refused one only the last line counts and earlier
    // lines from nested parts are ignored.
    template <class Art>
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            engine::LogCapture log;
            const auto art = Art::from_entry(c.entry, files);
            if (c.line.empty()) {
                EXPECT_TRUE(art) << (log.errors().empty() ? "" : log.errors().back()) << " in " << c.entry.dump();
                EXPECT_TRUE(log.errors().empty());
            } else {
                EXPECT_FALSE(art) << c.line;
                // Leaves the whole loop when nothing was logged, since back() may not be called on
                // an empty list.
                ASSERT_FALSE(log.errors().empty()) << c.line;
                EXPECT_EQ(log.errors().back(), c.line);
            }
        }
    }
};

TEST_F(SpellArtTest, BeamsReadTheirBandStrandsAndParts) {
    engine::LogCapture log;
    const auto art = BeamArt::from_entry(beam(), files);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->layer, BeamArt::AIR);
    EXPECT_FALSE(art->hand);
    ASSERT_TRUE(art->tile && art->end);
    EXPECT_EQ(art->tile->hot, *LookEntry::color(std::string_view("ffe0ff")));  // the beam's hot
    // The share left falls evenly over thin_msec: at 700 ms it is 1 - (700 - 600) / (800 - 600) =
    // 0.5. The halves and whole numbers are exact in floating point, so plain equality holds.
    EXPECT_EQ(art->left_at(600), 1.0);
    EXPECT_EQ(art->left_at(700), 0.5);
    EXPECT_EQ(art->left_at(800), 0.0);
    // Strands of no width are only a fault when there are strands, hence the second entry that
    // reads. The tile part of 700 ms is refused although the beam lasts 900, so it isn't counted
    // from zero; a start at the end of the reach fits, 300 + 700 = 1000. The hand part fails only
    // at 901.
    check<BeamArt>({
        {beam("strands", "0"), ""},
        {changed(beam("strands", "0"), "strand_tiles", "0"), ""},
        {beam("end", ""), ""},
        {json("[]"), "Beam art: not a table"},
        {beam("strands", "5"), "Beam art: more than 4 strands"},
        {beam("strand_tiles", "0"), "Beam art: strands of no width"},
        {beam("msec", ""), "Beam art: no count msec"},
        {beam("thin_msec", "[800, 600]"), "Beam art: no thin_msec [smallest, biggest]"},
        {beam("layer", "\"sky\""), "Beam art: on no layer"},
        {beam("hot", "\"pink\""), "Beam art: no colour hot"},
        {beam("light", "{\"intensity\": 0, \"color\": 1}"), "Beam art: no light"},
        {beam("reach_msec", "[100, 700]"), "Beam art: its reach, thinning and end out of order"},
        {beam("msec", "700"), "Beam art: its reach, thinning and end out of order"},
        // Equal ends would fade the band and its light over no time.
        {beam("thin_msec", "[700, 700]"), "Beam art: its reach, thinning and end out of order"},
        {beam("hand_tiles", "1"), "Beam art: its hand past the tile in front"},
        {beam("width_tiles", "[0, 0.4]"), "Beam art: no band"},
        {beam("strength", "0"), "Beam art: no band"},
        {beam("core_share", "1.5"), "Beam art: no band"},
        {beam("tile", ""), "Beam art: no tile part"},
        {beam("hand", "3"), "Beam art: hand not a table"},
        {beam("tile", "{\"msec\": 100}"), "Beam art: no good tile"},
        {beam("tile", part(700)), "Beam art: its tile past its end"},
        {beam("hand", part(901)), "Beam art: its hand past its end"},
    });
}

TEST_F(SpellArtTest, BlessingsKeepTheirPartsWithinTheirEnd) {
    engine::LogCapture log;
    const auto art = BlessingArt::from_entry(blessing(), files);
    ASSERT_TRUE(art);
    // Up over the bloom, down to nothing at the mark's end.
    EXPECT_EQ(art->intensity_at(0), 0);
    // The rise runs from 0 to the end of the bloom at 400 ms, not from its first value of 200, so
    // 200 ms gives 8 * 200 / 400 = 4. The fall takes from 400 to 1200, and 800 ms is halfway down.
    EXPECT_EQ(art->intensity_at(200), 4);
    EXPECT_EQ(art->intensity_at(400), 8);
    EXPECT_EQ(art->intensity_at(800), 4);
    EXPECT_EQ(art->intensity_at(1200), 0);
    const std::string late = "Blessing art: a part of no life, or outliving its end";
    // The good entry has 40 + 50 + 10 = 100 petals, leaves and motes, yet one more petal breaks
    // the limit of 150, so they aren't counted as one particle each. A radius of 2.5 tiles is
    // still allowed. The late swirl fails because 900 + 1200 = 2100 ms is past the end at 2000.
    check<BlessingArt>({
        {blessing("petals", "41"), "Blessing art: more than 150 particles, or past the healed circle"},
        {blessing("radius_tiles", "2.6"), "Blessing art: more than 150 particles, or past the healed circle"},
        {blessing("radius_tiles", "2.5"), ""},
        {blessing("colors", "{\"mark\": \"fff\"}"), "Blessing art: no colour glow"},
        {blessing("light", ""), "Blessing art: no light"},
        {blessing("life_msec", "[0, 1200]"), late},
        {blessing("bloom_msec", "[400, 400]"), late},
        {blessing("swirl_msec", "[100, 900]"), late},
        {blessing("mark_msec", "2100"), late},
        // A mark not after the bloom would make the light fall over no time.
        {blessing("mark_msec", "400"), late},
        {blessing("mark_msec", "401"), ""},
    });
}

TEST_F(SpellArtTest, FireOrbsKeepTonguesAndScorchesWithinTheirEnd) {
    // A scorch may end together with the burst, but a tongue value of 1500 is already too long,
    // which fits its two numbers being added: 40 + 1500 = 1540. The swell may be zero once
    // burst_fire is zero, because nothing is then thrown out.
    check<FireOrbArt>({
        {orb(), ""},
        {orb("tongue_msec", "[40, 1500]"), "Fire orb art: tongues or a scorch past its end"},
        {orb("scorch_msec", "1501"), "Fire orb art: tongues or a scorch past its end"},
        {orb("burst_light", ""), "Fire orb art: no flight_light or burst_light"},
        {orb("head_px", "-1"), "Fire orb art: no length head_px"},
        {orb("colors", "{}"), "Fire orb art: no colour fire"},
        // Fireballs thrown out over no time would fly at an endless speed.
        {orb("swell_msec", "0"), "Fire orb art: a burst that swells in no time"},
        {changed(orb("swell_msec", "0"), "burst_fire", "0"), ""},
    });
}

TEST_F(SpellArtTest, ChargesReadFourRunsOnOneGrid) {
    frames_model("six", 6);
    // Gives every part of a run the same flipbook, speed and extra members, so a run agrees with
    // itself and can only clash with the other runs.
    const auto run = [](int fps = 20, const std::string& extra = {}) {
        Json r = Json::object();
        for (std::string_view p : ChargeArt::PARTS) r.set(std::string(p), entry("six", fps, 6, extra));
        return r;
    };
    // Builds the given number of runs. A last that isn't null takes the place of the final one,
    // which lets a case spoil one run and keep the others good.
    const auto charge = [&](int runs, Json last = {}) {
        Json e = json(R"({"set_off_msec": 100, "tile_msec": 150})");
        Json list = Json::array();
        for (int i = 0; i < runs; i++) list.push(i == runs - 1 && !last.is_null() ? last : run());
        e.set("runs", list);
        return e;
    };
    engine::LogCapture log;
    const auto art = ChargeArt::from_entry(charge(4), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // Addresses are compared because the runs hold equal flipbooks, and equal contents wouldn't
    // show which run was picked. A length of 0 is treated as 1, and 7 as the fourth and longest
    // run.
    EXPECT_EQ(&art->part_of(0, "body"), &art->part_of(1, "body"));
    EXPECT_EQ(&art->part_of(7, "blow"), art->runs[3].at("blow").get());
    EXPECT_EQ(art->blow_msec(), 600);
    // Still until 100 ms, then 150 ms a tile: a 2-tile run at 20 fps.
    EXPECT_EQ(art->body_tiles(2, 2), 0.0);
    // Frame 5 at 20 fps is 250 ms, so (250 - 100) / 150 = 1 tile. Frame 8 is 400 ms and gives 2
    // tiles, and at frame 12 the body stays there, since it can't pass the length of its run.
    EXPECT_EQ(art->body_tiles(2, 5), 1.0);
    EXPECT_EQ(art->body_tiles(2, 8), 2.0);
    EXPECT_EQ(art->body_tiles(2, 12), 2.0);
    Json bad_tile = charge(4);
    bad_tile.set("tile_msec", Json::integer(0));
    // A phase of 10 ms on the dust alone, inside an otherwise matching run, shows that the parts
    // within a run are held to one grid too.
    Json off = run();
    off.set("dust", entry("six", 20, 6, R"("phase_msec": 10)"));
    // The last three cases differ from the good runs in speed, phase and aim in turn. All give the
    // same message, as the parts must agree on all of these.
    check<ChargeArt>({
        {charge(3), "Charge art: not 4 runs"},
        {bad_tile, "Charge art: no time a tile"},
        {charge(4, json("7")), "Charge art: a run that is no table"},
        {charge(4, run(15)), "Charge art: a part off the others' grid or aim"},
        {charge(4, off), "Charge art: a part off the others' grid or aim"},
        {charge(4, run(20, R"("aim": "east")")), "Charge art: a part off the others' grid or aim"},
    });
}

TEST_F(SpellArtTest, CrystalArrowsNeedALongEnoughTailAndALoop) {
    frames_model("six", 6);
    frames_model("seven", 7);
    frames_model("one", 1);
    // Only the tail and the held loop can be swapped for another model. The frame count passed
    // along has to match the model's, so a new name needs its own count here as well.
    const auto arrow = [&](const std::string& tail = "seven", const std::string& held = "six") {
        Json parts = Json::object();
        for (std::string_view p : CrystalArrowArt::PART_NAMES) {
            const std::string name = p == "tail" ? tail : p == "held" ? held : "six";
            Json e = entry(name, 20, name == "seven" ? 7 : name == "one" ? 1 : 6);
            Json bare = Json::object();
            // Drops the aim that the fixture puts in each entry. A part's own aim would win over
            // the card's, and the check that the card's aim is handed down would then fail.
            for (const auto& [k, v] : e.members()) {
                if (k != "aim") bare.set(k, v);
            }
            parts.set(std::string(p), bare);
        }
        Json trails = Json::array();
        // The trail keeps its aim, to show the opposite case beside the stripped parts.
        trails.push(entry("six", 20, 6));
        parts.set("trails", trails);
        Json card = json(R"({"aim_degrees": 0, "phase_msec": 0})");
        card.set("parts", parts);
        Json e = json(R"({"release_msec": 100, "tip_ahead_tiles": 0.3, "tail_step_tiles": 0.5,
            "tail_most_tiles": 3, "trail_every_tiles": 1, "strike_msec": 300, "tip_from_tiles": [0.3, 0.4, 0.1]})");
        Json cards = Json::array();
        cards.push(card);
        e.set("cards", cards);
        return e;
    };
    engine::LogCapture log;
    const auto art = CrystalArrowArt::from_entry(arrow(), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // An aim of 0 degrees points along x, to the right. It is compared with a small tolerance
    // because it is worked out from an angle.
    EXPECT_NEAR(art->cards[0].aim.x, 1, 1e-6);  // the card's aim reached the parts
    EXPECT_EQ(art->cards[0].trails[0]->aim, (engine::Vec2{0, 1}));  // a part's own aim is kept
    Json no_step = arrow();
    no_step.set("trail_every_tiles", Json::integer(0));
    Json no_tip = arrow();
    no_tip.set("tip_from_tiles", json("[1, 2]"));
    // A tail of up to 3 tiles in steps of 0.5 has 3 / 0.5 = 6 steps, and counting the one of no
    // length it takes 7 frames. Six are therefore refused and seven are read. A held loop needs at
    // least two frames to move.
    check<CrystalArrowArt>({
        {arrow("six"), "Crystal Arrow art: a tail of 6 frames, short of 3 tiles"},
        {arrow("seven", "one"), "Crystal Arrow art: a held loop of one frame"},
        {no_step, "Crystal Arrow art: a step of no length"},
        {no_tip, "Crystal Arrow art: no tip_from_tiles [ahead, up, right]"},
    });
}

}  // namespace
