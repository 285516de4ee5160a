/*
 * Checks the readers that build missile art from JSON entries: particle flights, chains that hop,
 * missiles thrown from the hand and spinning pieces. Each from_entry gives the art or, for a bad
 * entry, null and exactly one log line that starts with the reader's own prefix. The fixture's
 * helpers build an entry that is good by default, and each failing case spoils one thing in it, so
 * the line logged can be tied to that fault. One further test works on meshes directly and follows
 * a vertex through the thinning of a ray.
 */
#include <gtest/gtest.h>

#include "content/missile_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"
#include "model/kinds.h"

namespace {

using engine::Json;
using Dir = Creature::Direction;

class MissileArtTest : public FlipbookFixture {
protected:
    // The hops and the hand's flight below name this model, so it has to exist before their
    // entries are read.
    void SetUp() override { frames_model("six", 6); }

    // The extra text comes after the defaults, so a key it repeats replaces the default: "kind":
    // "sparks" wins over "fire". The cases rely on the parser keeping the last of two equal keys.
    static Json part(int count, const std::string& extra = {}) {
        return json(R"({"kind": "fire", "count": )" + std::to_string(count) +
                    R"(, "life_msec": [100, 200], "size_tiles": [0.2, 0.1],
                       "colors": ["ff8000", "ffd040"])" + (extra.empty() ? "" : ", " + extra) + "}");
    }
    // The parts are set last, as a list even when none are given, so an empty flight tests an
    // empty list and not a missing key.
    static Json flight(std::initializer_list<Json> parts, const std::string& extra = {}) {
        Json e = json("{\"launch_tiles\": 0.6" + (extra.empty() ? "" : ", " + extra) + "}");
        Json list = Json::array();
        for (const Json& p : parts) list.push(p);
        e.set("parts", list);
        return e;
    }
    // The west tip has its own height, 1.1, so that a test can tell it from the others. Passing
    // false leaves it out, for the case of a missing direction.
    static Json tips(bool west = true) {
        return json(std::string(R"({"north": [0, 1, -0.2], "east": [0.2, 1, 0], "south": [0, 1, 0.2])") +
                    (west ? R"(, "west": [-0.2, 1.1, 0]})" : "}"));
    }
    // The extra text goes in without a leading comma, as it is all the table holds at first; hops
    // and tips are added afterwards.
    Json chain(int hops, const std::string& extra = {}) const {
        Json e = json("{" + extra + "}");
        Json list = Json::array();
        for (int i = 0; i < hops; i++) list.push(entry("six", 15, 6));
        e.set("hops", list);
        e.set("tips", tips());
        return e;
    }
    // The hits are raw JSON text, so that a value that is no list can be passed as well.
    Json hand(const std::string& hits) const {
        Json e = json(R"({"chest_tiles": 1, "tiles_per_s": 10, "hits": )" + hits + "}");
        e.set("flight", entry("six", 15, 6));
        return e;
    }
    // By default the piece does not turn, which is why no axis is given here.
    static Json thrown(const std::string& extra = {}) {
        return json(R"({"piece": "adaga", "length_tiles": 0.5, "launch_tiles": 0.6, "spin_turns": 0,
                        "fade_msec": 300, "colors": {"tint": "fff", "streak": "ffa040"})" +
                    (extra.empty() ? "" : ", " + extra) + "}");
    }
};

TEST_F(MissileArtTest, AFlightReadsItsPartsAndRefusesEachBadOne) {
    engine::LogCapture log;
    // 40 and 24 particles make 64, exactly the most a flight may have. The second part also shows
    // that kinds are read without regard to case.
    const auto art = MissileFlightArt::from_entry(
        flight({part(40, R"("rides": true, "spin": [0, 2])"), part(24, R"("kind": "SMOKE")")},
               R"("hot": "ff8000", "flight_light": {"intensity": 3, "color": 200})"),
        files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->particles(), 64);
    EXPECT_EQ(art->parts[0].kind, ParticleKind::FIRE);
    EXPECT_TRUE(art->parts[0].glows());
    EXPECT_FALSE(art->parts[1].glows());
    EXPECT_TRUE(art->parts[0].rides);
    EXPECT_GT(art->hot.a, 0);
    EXPECT_EQ(art->lava.a, 0);  // not given: not set
    EXPECT_EQ(art->flight_light, (LookLight{3, 200}));

    // 40 and 30 particles make 70, over the limit of 64. out_tiles is a span and may not fall, so
    // [2, 1] is refused, while the default size_tiles of [0.2, 0.1] is fine because it runs from
    // birth to death.
    const struct {
        Json entry;
        std::string line;
    } cases[] = {
        {json("[]"), "not a table"},
        {flight({part(40), part(30)}), "more than 64 particles"},
        {flight({part(4, R"("kind": "sparks")")}), "a part of no kind"},
        {flight({part(4, R"("life_msec": [0, 200])")}), "a part of nothing"},
        {flight({part(0)}), "a part of nothing"},
        {flight({part(4, R"("rides": 1)")}), "a part rides neither true nor false"},
        {flight({part(4, R"("colors": ["fff"])")}), "a part of no colors [one, other]"},
        {flight({part(4, R"("colors": ["fff", "nope"])")}), "a part of a bad colour"},
        {flight({part(4, R"("size_tiles": [0.2])")}), "a part of no size_tiles [at birth, at death]"},
        {flight({part(4, R"("out_tiles": [2, 1])")}), "no out_tiles [smallest, biggest]"},
        {flight({}), "no parts"},
        {flight({part(4)}, R"("lava": "xyz")"), "no colour lava"},
        {flight({part(4)}, R"("flight_light": {"intensity": 0, "color": 1})"), "a bad flight_light"},
    };
    for (const auto& c : cases) {
        // Each case has a capture of its own, so the comparison below also fails if a refusal logs
        // a second line.
        engine::LogCapture lines;
        EXPECT_FALSE(MissileFlightArt::from_entry(c.entry, files)) << c.entry.dump();
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Missile flight art: " + c.line});
    }
}

TEST_F(MissileArtTest, AChainHasABookAHopAndATipAWay) {
    engine::LogCapture log;
    const auto art = ChainMissileArt::from_entry(chain(2), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // The entry gives neither a kind nor a chest height, so these two are the defaults.
    EXPECT_EQ(art->kind, "ray");
    EXPECT_DOUBLE_EQ(art->chest_tiles, 0.8);
    // A hop number outside the list is held to its nearest end: with two hops, 7 gives the last
    // and -1 the first.
    EXPECT_EQ(art->hop_art(7), art->hops[1]);
    EXPECT_EQ(art->hop_art(-1), art->hops[0]);
    EXPECT_FLOAT_EQ(art->tip_of(Dir::WEST).y, 1.1f);
    EXPECT_FLOAT_EQ(art->tip_of(Dir::NORTHEAST).z, 0.2f);  // a diagonal: the south tip
    // An empty list of thinnesses counts as none given. A list with anything in it needs one for
    // each hop, so two for three hops are refused below.
    EXPECT_TRUE(ChainMissileArt::from_entry(chain(2, R"("thin": [])"), files));

    // Setting the tips again replaces the full set that chain put in.
    Json no_west = chain(1);
    no_west.set("tips", tips(false));
    const struct {
        Json entry;
        std::string line;
    } cases[] = {
        {chain(3, R"("thin": [1, 0.5])"), "a thinness not one a hop"},
        {chain(1, R"("kind": "flight")"), "a flight with no speed"},
        {chain(1, R"("kind": "beam")"), "the kind beam"},
        {chain(0), "no hop"},
        {no_west, "the west's tip is not [x, y, z]"},
        {json("{}"), "no hops or tips"},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(ChainMissileArt::from_entry(c.entry, files)) << c.entry.dump();
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Chain missile art: " + c.line});
    }
}

TEST_F(MissileArtTest, ThinningScalesARaysThicknessAboutItsCentreLine) {
    // One surface whose texture coordinates hold the centre line point beside each vertex.
    auto mesh = std::make_shared<engine::Mesh>();
    engine::MeshArrays arrays;
    // The first vertex lies 0.2 above its centre line point in y and 0.2 beyond it in z, which
    // gives simple offsets to follow.
    arrays.positions = {{0.5f, 0.4f, 0.3f}, {1, 0, 0}};
    arrays.uvs = {{0.1f, 0.2f}, {0, 0}};  // u the centre's z, v its y
    mesh->add_surface(arrays);
    FlipbookArt book;
    // Both frames hold the same mesh, which lets the test see whether thinning copies it once or
    // twice.
    book.pieces = {{{mesh, {}, "luz", false}}, {{mesh, {}, "luz", false}}};
    const auto thin = ChainMissileArt::thinned(book, 0.5);
    const engine::Vec3 p = thin->pieces[0][0].mesh->surface(0).arrays.positions[0];
    // The centre line moves too, by (0.8 + 0.2) / 1.2, about 0.833. So y becomes 0.2 x 0.833 + 0.2
    // x 0.5, about 0.267, and z about 0.183, while x, along the ray, stays.
    const double swing = (0.8 + 0.4 * 0.5) / 1.2;
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_NEAR(p.y, 0.2 * swing + 0.2 * 0.5, 1e-6);
    EXPECT_NEAR(p.z, 0.1 * swing + 0.2 * 0.5, 1e-6);
    EXPECT_EQ(thin->pieces[0][0].mesh, thin->pieces[1][0].mesh);  // one copy a mesh
    // Thinning must work on a copy, or other users of the same mesh would be thinned with it.
    EXPECT_FLOAT_EQ(mesh->surface(0).arrays.positions[0].y, 0.4f);  // the model's own stays
}

TEST_F(MissileArtTest, AHandMissileNamesTheEffectsItsLandingBrings) {
    engine::LogCapture log;
    const auto art = HandMissileArt::from_entry(hand(R"(["Fire", "energy"])"), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // Names are matched without regard to case and kept as effect kinds, in the order of the
    // entry.
    EXPECT_EQ(art->hits, (std::vector<int>{MagicEffect::kind_named("FIRE"), MagicEffect::kind_named("ENERGY")}));
    // A missile may land without any effect; only a value that is no list is refused.
    EXPECT_TRUE(HandMissileArt::from_entry(hand("[]"), files));
    Json slow = hand("[]");
    slow.set("tiles_per_s", Json::real(0));
    const struct {
        Json entry;
        std::string line;
    } cases[] = {
        {hand(R"(["nothing"])"), "the hit nothing is no effect"},
        {hand("3"), "no hits"},
        {slow, "no chest or no speed"},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(HandMissileArt::from_entry(c.entry, files)) << c.entry.dump();
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Hand missile art: " + c.line});
    }
}

TEST_F(MissileArtTest, AThrownPieceTurnsOnlyAboutAnAxis) {
    engine::LogCapture log;
    const auto art = ThrownArt::from_entry(thrown(R"("spin_turns": 2, "spin_axis": [0, 0, 3])"), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // The axis is brought to length 1, so [0, 0, 3] turns the piece just as [0, 0, 1] would.
    EXPECT_FLOAT_EQ(art->spin_axis.z, 1.0f);
    EXPECT_FALSE(art->made());
    // An axis of no length is accepted here only because spin_turns is 0; the first case below has
    // the same axis with two turns and is refused.
    EXPECT_TRUE(ThrownArt::from_entry(thrown(R"("spin_axis": [0, 0, 0])"), files));  // no turning
    // The colors case repeats the whole table, so the default streak goes with the table it
    // replaces.
    const struct {
        Json entry;
        std::string line;
    } cases[] = {
        {thrown(R"("spin_turns": 2, "spin_axis": [0, 0, 0])"), "a turning with no axis [x, y, z]"},
        {thrown(R"("fade_msec": 0.5)"), "no length, or a piece that never shows"},
        {thrown(R"("piece": "sword")"), "no piece of [adaga, estrela, lanca, rock, ball]"},
        {thrown(R"("colors": {"tint": "fff"})"), "no colour streak"},
        {thrown(R"("length_tiles": -1)"), "no length length_tiles"},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(ThrownArt::from_entry(c.entry, files)) << c.entry.dump();
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Thrown art: " + c.line});
    }
}

}  // namespace
