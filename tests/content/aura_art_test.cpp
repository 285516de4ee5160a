/*
 * Feeds hand-built JSON entries to the readers of five kinds of spell art and checks what comes
 * back. Each builder in the fixture returns a complete good entry. The tests first read that entry
 * and probe the resulting art's timings and lookups, then pass damaged copies through a shared
 * helper that expects a refusal and one exact last error line. A damaged entry differs from the
 * good one in one place, so the line it logs can be traced to that change. The flipbook models
 * must be set up before the entries that name them are read.
 */
#include <gtest/gtest.h>

#include "content/aura_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"

namespace {

using engine::Json;
using Dir = Creature::Direction;

// The last of these particles is born at 100 ms and lives at most 200 ms, so all are gone by 300
// ms. That is the shortest part length used with it here, in the aura's start.
const char* SPRAY = R"({"kind": "ember", "layer": "air", "count": 4,
    "birth_msec": [0, 100], "life_msec": [100, 200], "height_tiles": [0, 0.5],
    "spread_tiles": [0, 0.25], "out_tiles": [0, 1], "up_tiles": [0.5, 1],
    "size_tiles": [0.1, 0.02], "colors": ["ff8000", "#ffd040c0"]})";

class AuraArtTest : public FlipbookFixture {
protected:
    void SetUp() override {
        frames_model("ten", 10);
        frames_model("four", 4);
    }
    // Here extra is raw JSON text for further members, without a leading comma. It is spliced in
    // between msec and sprays, so a bad fragment spoils the whole entry.
    static Json particles(int msec, const std::string& extra = {}) {
        return json("{\"msec\": " + std::to_string(msec) + (extra.empty() ? "" : ", " + extra) +
                    ", \"sprays\": [" + SPRAY + "]}");
    }
    // The entry is taken by value and handed back, so calls can be nested and a case can be
    // written in one expression.
    static Json with(Json e, const std::string& key, const Json& value) {
        e.set(key, value);
        return e;
    }
    // Rebuilds the object from its other members. A key that isn't there is no error, so a
    // misspelt key gives back the good entry, and the refusal expected of it then fails.
    static Json without(const Json& e, const std::string& key) {
        Json out = Json::object();
        for (const auto& [k, v] : e.members()) {
            if (k != key) out.set(k, v);
        }
        return out;
    }
    // Reads each entry and compares the lines logged; the first read's art when all pass.
    template <class Art>
    void refuses(const std::vector<std::pair<Json, std::string>>& cases) {
        for (const auto& [entry, line] : cases) {
            // A fresh capture for each case keeps the lines of earlier cases out, so an entry
            // refused in silence can't pass on an older message.
            engine::LogCapture log;
            EXPECT_FALSE(Art::from_entry(entry, files)) << line;
            // This has to stop the loop, because back() on an empty list is undefined. The cases
            // after it then go unchecked in that run.
            ASSERT_FALSE(log.errors().empty()) << line;
            // Only the last line is compared, which leaves room for a nested part to log its own
            // complaint before the art names the part it gave up on.
            EXPECT_EQ(log.errors().back(), line);
        }
    }

    // The beat of 800 ms spans exactly two rounds of every_msec, the longest that is accepted. The
    // end carries a green hot of its own so that the test can tell which of the two heats wins.
    static Json aura() {
        Json e = json(R"({"every_msec": 400, "hot": "ff0000"})");
        e.set("start", particles(300));
        e.set("beat", particles(800));
        e.set("end", particles(500, "\"hot\": \"00ff00\""));
        return e;
    }
    // The front sets out at 100 ms and takes 300 ms over 3 tiles. The length has a fraction,
    // 1200.5, so that ages just before and just after it can be told apart.
    static Json storm() {
        Json e = json(R"({"msec": 1200.5, "cycle_frames": 4, "ring_from": 7,
            "front_from_msec": 100, "front_msec": 300, "front_tiles": 3, "tick_msec": 1000,
            "target_look": "poison_storm_target", "tick_look": "poison_storm_tick",
            "tick_on": "poison", "hits": 3})");
        e.set("middle", entry("ten", 10, 10));
        e.set("stain", entry("four", 10, 4));
        Json vines = Json::object();
        // A vine's key is its tile as x_y, counted from the caster, and either part may be
        // negative. The keys are deliberately not in rising order of x, which the order test
        // relies on.
        for (const char* key : {"0_1", "-1_1", "1_-1"}) vines.set(key, entry("four", 10, 4));
        e.set("vines", vines);
        return e;
    }
    // The parts depend on each other: every way needs both a leaving and a funnel, each stop needs
    // a swap for its number of tiles, and marks has one entry for each of the 3 tiles. Changing
    // one of these means changing the others.
    static Json hurricane() {
        Json e = json(R"({"release_msec": 200, "tile_msec": 100, "least_tiles": 1.5,
            "swaps_msec": {"1": 300, "2": 400, "3": 500}})");
        Json ways = Json::object(), stops = Json::object();
        for (const char* way : {"north", "east", "south", "west"}) {
            ways.set(way, entry("four", 10, 4));
            for (int n = 1; n <= 3; n++) stops.set(std::string(way) + "_" + std::to_string(n), entry("four", 10, 4));
        }
        e.set("leavings", ways);
        e.set("funnels", ways);
        e.set("stops", stops);
        Json marks = Json::array();
        for (int n = 0; n < 3; n++) marks.push(entry("four", 10, 4));
        e.set("marks", marks);
        e.set("struck", marks);
        return e;
    }
    // Four flipbooks keyed by side, each with an aim that matches its key. The aims are quoted
    // twice because they are pasted in as JSON text.
    static Json ways() {
        Json w = Json::object();
        const char* aims[] = {"\"north\"", "\"east\"", "\"south\"", "\"west\""};
        const char* names[] = {"north", "east", "south", "west"};
        for (int i = 0; i < 4; i++) w.set(names[i], entry("four", 10, 4, std::string("\"aim\": ") + aims[i]));
        return w;
    }
    static Json shield() {
        Json e = Json::object();
        Json rise = Json::object();
        for (const char* way : {"north", "east", "south", "west"}) rise.set(way, entry("ten", 20, 10));
        e.set("rise", rise);
        e.set("loop", entry("ten", 24, 10));
        e.set("blow", ways());
        return e;
    }
    // The times are tight on purpose: the ring ends at 300 ms, just as the rise begins, then the
    // rise ends at 600, before the thinning from 800 to 1000, and all is over at 1500.
    static Json mend() {
        return json(R"({"ring_msec": 300, "rise_msec": [300, 600], "thin_msec": [800, 1000],
            "ends_msec": 1500, "radius_tiles": 0.3, "height_tiles": 2, "strength": 1.5, "motes": 5,
            "colors": {"light": "80ffa0", "heart": "ffffff", "ring": "a0ffc0", "mote": "e0ffe0"},
            "light": {"intensity": 6, "color": 30}})");
    }
};

TEST_F(AuraArtTest, AuraReadsItsPartsWithItsHeatAndKnowsItsLength) {
    engine::LogCapture log;
    const auto art = AuraLookArt::from_entry(aura(), files);
    // The streamed text is evaluated only when the check fails, so at(0) isn't reached on a good
    // read with an empty log.
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->own_msec(), 300 + 800 + 500);
    EXPECT_EQ(art->end->hot, (LookColor{1, 0, 0, 1}));  // the aura's heat over the part's own
    EXPECT_EQ(art->start->hot, (LookColor{1, 0, 0, 1}));
    // Start and end may both be missing and then add nothing to the length, leaving the beat's 800
    // ms. The beat itself may not, as the refusals show.
    const auto bare = AuraLookArt::from_entry(without(without(aura(), "start"), "end"), files);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->own_msec(), 800);
    EXPECT_TRUE(AuraLookArt::from_entry(with(aura(), "beat", particles(800)), files));  // exactly two beats

    refuses<AuraLookArt>({
        {json("[]"), "Aura look art: not a table"},
        {without(aura(), "every_msec"), "Aura look art: no count every_msec"},
        {with(aura(), "every_msec", json("0")), "Aura look art: a beat every 0 msec"},
        {without(aura(), "beat"), "Aura look art: no beat"},
        {with(aura(), "start", json("3")), "Aura look art: start not a table"},
        {with(aura(), "end", json("{}")), "Aura look art: no good end"},
        {with(aura(), "beat", particles(801)), "Aura look art: a beat living past the next"},
    });
}

TEST_F(AuraArtTest, StormFramesFrontAndVineOrders) {
    engine::LogCapture log;
    const auto art = BlightStormArt::from_entry(storm(), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // The middle at 10 fps: frame_at of 300, 1000, ... 1400 ms gives 3, 10, ... 14.
    const std::pair<double, int> frames[] = {{300, 3}, {1000, 7}, {1100, 7}, {1199, 8}};
    // The frames run on normally at first, then stay at 7 or above, starting again from ring_from
    // instead of running past the last drawing.
    for (auto [age, frame] : frames) EXPECT_EQ(art->middle_frame(age), frame) << age;
    // This age is 0.1 ms past the storm's 1200.5 ms, where the result is no longer held within the
    // ring's frames 7 to 9.
    EXPECT_EQ(art->middle_frame(1200.6), 10);
    // Lengthening a copy of the art lets the same middle be asked about ages past 1200.5 ms. The
    // frames then go 8, 9 and back to 7.
    BlightStormArt longer = *art;
    longer.msec = 2000;
    const std::pair<double, int> late[] = {{1200, 8}, {1300, 9}, {1400, 7}};
    for (auto [age, frame] : late) EXPECT_EQ(longer.middle_frame(age), frame) << age;
    // One tile out is a third of the way, 100 + 300 * 1 / 3 = 200 ms. Three tiles give 400, and so
    // do seven, because the distance is capped at front_tiles.
    EXPECT_EQ(art->front_at(1), 200);
    EXPECT_EQ(art->front_at(3), 400);
    EXPECT_EQ(art->front_at(7), 400);
    // The places follow x from -1 to 1, not the order in which the keys were set: 0_1 was set
    // first but comes second.
    EXPECT_EQ(art->order_of({0, 1}), 1);
    EXPECT_EQ(art->order_of({-1, 1}), 0);
    EXPECT_EQ(art->order_of({1, -1}), 2);
    EXPECT_TRUE(art->vine_of({-1, 1}));
    EXPECT_FALSE(art->vine_of({5, 5}));
    EXPECT_EQ(art->tick_on, MagicEffect::Kind::POISON);

    // A single vine on the caster's own tile, which a storm may not have. It is otherwise a
    // well-formed key and flipbook.
    Json zero = storm();
    zero.set("vines", with(Json::object(), "0_0", entry("four", 10, 4)));
    refuses<BlightStormArt>({
        {json("1"), "Blight Storm art: not a table"},
        {without(storm(), "stain"), "Blight Storm art: no middle and stain"},
        {without(storm(), "front_tiles"), "Blight Storm art: no length front_tiles"},
        {without(storm(), "hits"), "Blight Storm art: no count hits"},
        {with(storm(), "cycle_frames", json("0")), "Blight Storm art: a cycle of 0 frames"},
        {with(storm(), "ring_from", json("10")), "Blight Storm art: the ring's frame 10 out of the cycle"},
        {with(storm(), "tick_look", json("\"\"")), "Blight Storm art: no look for its targets and its hits"},
        {with(storm(), "tick_on", json("\"rain\"")), "Blight Storm art: no effect its hits are shown by"},
        {with(storm(), "front_tiles", json("0")), "Blight Storm art: no reach of its front"},
        // Refused beyond the plain checks: what the world view would divide by or not find.
        {with(storm(), "hits", json("0")), "Blight Storm art: no hits to show"},
        {with(storm(), "target_look", json("\"nothing\"")), "Blight Storm art: the target look nothing is no look"},
        {with(storm(), "tick_look", json("\"poison\"")), "Blight Storm art: the tick look poison is no target mark"},
        {with(storm(), "vines", json("{}")), "Blight Storm art: no vines"},
        {with(storm(), "vines", with(Json::object(), "3", entry("four", 10, 4))), "Blight Storm art: the vine 3 is no tile"},
        {zero, "Blight Storm art: the vine 0_0 is on his tile or no flipbook"},
    });
}

TEST_F(AuraArtTest, HurricaneWaysStopsAndTheirChecks) {
    engine::LogCapture log;
    const auto art = HurricaneArt::from_entry(hurricane(), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // The direction comes from the larger part of the offset, with negative y meaning north. It
    // also depends on the number of tiles, since a way is only usable when it has a stop for that
    // many.
    EXPECT_EQ(art->way_for({1, 1}, 3), Dir::EAST);   // east and south tie: east first
    EXPECT_EQ(art->way_for({0, -2}, 2), Dir::NORTH);
    EXPECT_EQ(art->way_for({-1, 0}, 4), Dir::EAST);  // no way has a stop for 4 tiles
    EXPECT_TRUE(art->stop_for(Dir::WEST, 3));
    EXPECT_FALSE(art->stop_for(Dir::NORTHEAST, 3));
    EXPECT_EQ(art->swaps_msec.at(2), 400);

    // The next two entries break the pairing from opposite sides. One adds a leaving that has no
    // funnel, the other drops the funnel of a way that has a leaving, and both give the same
    // message.
    Json diagonal = hurricane();
    diagonal.set("leavings", with(diagonal["leavings"], "northeast", entry("four", 10, 4)));
    Json no_west = hurricane();
    no_west.set("funnels", without(no_west["funnels"], "west"));
    Json marks = hurricane();
    // Two marks fall short of the three tiles that the swaps reach.
    Json two = Json::array();
    two.push(entry("four", 10, 4));
    two.push(entry("four", 10, 4));
    marks.set("marks", two);
    refuses<HurricaneArt>({
        {json("\"x\""), "Hurricane art: not a table"},
        {without(hurricane(), "tile_msec"), "Hurricane art: no length tile_msec"},
        {with(hurricane(), "least_tiles", json("0")), "Hurricane art: a funnel that never walks"},
        {with(hurricane(), "stops", json("{}")), "Hurricane art: no stops"},
        {diagonal, "Hurricane art: the way northeast has no leaving and funnel"},
        {no_west, "Hurricane art: the way west has no leaving and funnel"},
        {with(hurricane(), "swaps_msec", json(R"({"0": 100})")), "Hurricane art: the swap 0 is no tiles and msec"},
        {with(hurricane(), "stops", with(hurricane()["stops"], "east_4", entry("four", 10, 4))),
         "Hurricane art: the stop east_4 is no way and tiles with a swap"},
        {with(hurricane(), "stops", with(hurricane()["stops"], "east_3", json("2"))),
         "Hurricane art: the stop east_3 is no flipbook"},
        {marks, "Hurricane art: marks not one a tile"},
    });
}

TEST_F(AuraArtTest, ShieldAndMendReadTheirPartsInOrder) {
    engine::LogCapture log;
    const auto art = ManaShieldArt::from_entry(shield(), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->loop_from_msec, 700);
    // A diagonal has no rise of its own and borrows the third of the four, while west has the
    // fourth. The order of rises is therefore part of what callers rely on.
    EXPECT_EQ(art->rise_of(Dir::NORTHEAST), art->rises[2]);
    EXPECT_EQ(art->rise_of(Dir::WEST), art->rises[3]);
    // A start given in the entry replaces the 700 ms used without one, and its fraction is
    // dropped, not rounded: 450.7 becomes 450.
    EXPECT_EQ(ManaShieldArt::from_entry(with(shield(), "loop_from_msec", json("450.7")), files)->loop_from_msec, 450);
    Json rise = shield();
    rise.set("rise", without(rise["rise"], "east"));
    refuses<ManaShieldArt>({
        {json("[]"), "Mana shield art: no rise"},
        {rise, "Mana shield art: the east's rise is no flipbook"},
        {without(shield(), "loop"), "Mana shield art: a loop that is no flipbook"},
        {with(shield(), "blow", entry("four", 10, 4)), "Mana shield art: no blow of each side"},
    });

    const auto mended = MendArt::from_entry(mend(), files);
    ASSERT_TRUE(mended) << log.errors().at(0);
    EXPECT_EQ(mended->light, (LookLight{6, 30}));
    EXPECT_FALSE(mended->sprays);
    // The sprays are a bare list with no msec of their own, so their length has to come from the
    // mend's ends_msec of 1500.
    Json sprayed = with(mend(), "sprays", json(std::string("[") + SPRAY + "]"));
    const auto with_sprays = MendArt::from_entry(sprayed, files);
    ASSERT_TRUE(with_sprays);
    EXPECT_EQ(with_sprays->sprays->msec, 1500);
    EXPECT_EQ(with_sprays->sprays->hot, (LookColor{1, 1, 1, 1}));
    // The rise case starts at 200 ms, before the ring's 300 ms is over. The good entry, where the
    // two are equal, shows that touching is allowed.
    refuses<MendArt>({
        {json("0"), "Mend art: not a table"},
        {without(mend(), "motes"), "Mend art: no count motes"},
        {with(mend(), "thin_msec", json("[900, 800]")), "Mend art: no thin_msec [smallest, biggest]"},
        {with(mend(), "colors", json(R"({"light": "fff"})")), "Mend art: no colour heart"},
        {with(mend(), "strength", json("0")), "Mend art: no column"},
        {with(mend(), "light", json(R"({"intensity": 0, "color": 3})")), "Mend art: no light"},
        {with(mend(), "rise_msec", json("[200, 500]")), "Mend art: its ring, rise, thinning and end out of order"},
        {with(mend(), "sprays", json("[3]")), "Mend art: no good sprays"},
    });
}

}  // namespace
