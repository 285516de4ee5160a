// The ground cover: the tuft hash, where tufts stand on a tile and when a tile has none, and
// the cover table's checks; the flicker table.

#include <gtest/gtest.h>

#include "content/art_catalog.h"
#include "content/world_cover.h"
#include "content/world_motion.h"
#include "content_fixture.h"

using engine::Image;
using engine::PixelFormat;

// The expected numbers are written out, so a change to the hash that would move the tufts of
// existing tiles fails here.
TEST(WorldCoverHash, GivesTheSameNumbersEverywhere) {
    EXPECT_EQ(WorldCover::hash_of({0, 0, 0}, 0), 0u);
    const uint32_t h = WorldCover::hash_of({1, 0, 0}, 0);
    // The bytes of this hash are used one by one: the lowest is 29, the next 165, the third 85.
    // The first two scale to a place on a 32 px tile, 29 x 32 / 256 = 3.625 and 165 x 32 / 256 =
    // 20.625; the third picks the variant in the tuft test below.
    EXPECT_EQ(h, 139830557u);
    EXPECT_FLOAT_EQ(float(h & 255) * 32 / 256.0f, 3.625f);
    EXPECT_FLOAT_EQ(float((h >> 8) & 255) * 32 / 256.0f, 20.625f);
    EXPECT_EQ((h >> 16) & 255, 85u);
    // The same tile with another index must give an unrelated number, or the tufts of one tile
    // would stand on each other.
    EXPECT_EQ(WorldCover::hash_of({100, 200, 7}, 0), 588190293u);
    EXPECT_EQ(WorldCover::hash_of({100, 200, 7}, 1), 4017791108u);
    // A negative coordinate must not mirror its positive twin.
    EXPECT_NE(WorldCover::hash_of({-1, 0, 0}, 0), WorldCover::hash_of({1, 0, 0}, 0));
}

// Builds a small item catalog, a ground table with one uneven and one flat material, and the two
// cover pictures. A test then writes its own cover table with cover() and reads it with load().
class WorldCoverTest : public ContentFixture {
protected:
    // Ground items 100 (grass), 101 (sand); 200 a border, 300 a wall, 400 a flower.
    std::vector<ItemType> types;
    std::unique_ptr<ItemCatalog> catalog;

    void SetUp() override {
        auto type = [&](int id, uint64_t flags) {
            ItemType t;
            t.id = id;
            t.flags = flags;
            types.push_back(t);
        };
        type(100, ItemType::GROUND);
        type(101, ItemType::GROUND);
        type(200, ItemType::GROUND_BORDER);
        type(201, ItemType::GROUND_BORDER);
        type(300, ItemType::NOT_WALKABLE);
        type(400, 0);
        catalog = ItemCatalog::from_types(types);
        // A 64 px height map: cell (0, 0) the highest, (1, 0) half of it, the others nothing.
        Image height = Image::make(64, 64, PixelFormat::GREY8);
        // Only the upper 32 rows are filled, so the two lower cells stay 0. The lowest being 0 and
        // the highest 200, the cell of 100 comes out at level 0.5.
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 64; x++) height.set_grey(x, y, x < 32 ? 200 : 100);
        picture("assets/world3d/ground/grass_height.png", height);
        picture("assets/world3d/ground/flat.png", Image::make(64, 64, PixelFormat::GREY8));
        picture("assets/world3d/cover/tufts.png", Image::make(64, 48));
        picture("assets/world3d/cover/prints.png", Image::make(16, 32));
        write("assets/world3d/ground/ground.json", R"({"materials": {
            "grass": {"height": "grass_height.png", "items": [100]},
            "sand": {"height": "flat.png", "items": [101]}}})");
    }
    // Both arguments are JSON objects keyed by material. The head can be replaced so that a test
    // can spoil the format or the tile size; the rest of the table stays valid.
    void cover(const std::string& tufts, const std::string& prints,
               const std::string& head = R"("format": 1, "tile_px": 32)") {
        write("assets/world3d/cover/cover.json",
              "{" + head + R"(, "tufts": {"texture": "tufts.png", "cell_px": [16, 24],
               "variants": 4, "materials": )" + tufts +
                  R"(}, "footprints": {"texture": "prints.png", "cell_px": [16, 16],
               "materials": )" + prints + "}}");
    }
    // Reads the files anew at each call, so the table written last is the one that counts.
    WorldCover load() { return WorldCover::load_from(paths); }
    std::vector<Thing> stack(std::vector<int> ids, bool creature = false) {
        std::vector<Thing> out;
        for (int id : ids) out.emplace_back(std::make_shared<Item>(*catalog->get_type(id)));
        // The creature goes in right after the first item, so a stack with a creature needs at
        // least one id. The ids must be in the catalog, as the type is dereferenced unchecked.
        if (creature) out.insert(out.begin() + 1, Thing(std::make_shared<Creature>(7u)));
        return out;
    }
};

TEST_F(WorldCoverTest, TuftsGrowByTheHeightOfTheirCell) {
    cover(R"({"grass": {"row": 9, "max_per_tile": 5, "sway_px": 1.5, "bend_px": 3}})",
          R"({"sand": {"row": 1, "seconds": 20}})");
    WorldCover c = load();
    ASSERT_EQ(c.problem, "");
    // growing is indexed by the row of the tuft picture: row 9 makes ten slots, of which 0 to 8
    // are null.
    ASSERT_EQ(c.growing.size(), 10u);  // rows without tufts hold nothing
    EXPECT_EQ(c.growing[0], nullptr);
    ASSERT_NE(c.growing[9], nullptr);
    const WorldCover::Tufts* t = c.tufts_of(100);
    // tufts_of() points into growing and makes no copy, so the pointer is good only as long as the
    // cover is.
    ASSERT_EQ(t, c.growing[9].get());
    // The 64 px height map spans 2 tiles of 32 px, and the levels below run row by row: (0, 0),
    // (1, 0), (0, 1), (1, 1).
    EXPECT_EQ(t->tiles, 2);
    EXPECT_EQ(t->levels, (std::vector<float>{1.0f, 0.5f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(t->sway_px, 1.5f);
    EXPECT_EQ(c.tufts_of(101), nullptr);
    ASSERT_NE(c.prints_of(101), nullptr);
    EXPECT_EQ(c.prints_of(101)->seconds, 20);
    EXPECT_EQ(c.tuft_cell, (std::pair<int, int>{16, 24}));

    // The last argument of tufts_on() tells whether a border with that id goes away; this one says
    // that all of them stay.
    const auto none = [](int) { return false; };
    // Level 0.5 with five at most: 2.5 rounds up to 3 tufts; (-1, 2) wraps to cell (1, 0).
    std::vector<float> three = c.tufts_on({-1, 2, 7}, stack({100}), none);
    ASSERT_EQ(three.size(), 3u * WorldCover::TUFT_STRIDE);
    // A creature and a flower without flags don't keep tufts from growing, so level 1 gives the
    // full five.
    std::vector<float> full = c.tufts_on({0, 0, 7}, stack({100, 400}, true), none);
    ASSERT_EQ(full.size(), 5u * WorldCover::TUFT_STRIDE);
    // A tuft takes four floats: x, y, variant and row.
    for (size_t i = 0; i < full.size(); i += 4) {
        EXPECT_GE(full[i], 0.0f);
        EXPECT_LT(full[i], 32.0f);
        EXPECT_GE(full[i + 2], 2.0f);  // level 1: at least half the variants up
        EXPECT_LE(full[i + 2], 3.0f);
        EXPECT_EQ(full[i + 3], 9.0f);
        if (i > 0) {
            // The list is sorted by x + y, so a tuft nearer the lower right corner comes after
            // those behind it.
            EXPECT_LE(full[i - 4] + full[i - 3], full[i] + full[i + 1]);
        }
    }
    // The tuft of (1, 0, 0) index 0 from the hash: at (3.625, 20.625); (1, 0) is cell (1, 0).
    std::vector<float> one = c.tufts_on({1, 0, 0}, stack({100}), none);
    ASSERT_EQ(one.size(), 12u);
    bool found = false;
    // Sorting may have moved the tuft of index 0, so it is searched for by its place. Comparing
    // floats with == is sound here, as 3.625 and 20.625 are whole eighths and exact in binary.
    for (size_t i = 0; i < one.size(); i += 4) {
        if (one[i] == 3.625f && one[i + 1] == 20.625f) {
            found = true;
            // Half of the variant comes from the level and half from the third byte of the hash:
            // (0.25 + 0.1667) x 4 = 1.67, cut to variant 1.
            EXPECT_EQ(one[i + 2], float(int((0.5 * 0.5 + 85.0 / 255 * 0.5) * 4)));
        }
    }
    // Without this the test would pass even if no tuft stood at the hashed place.
    EXPECT_TRUE(found);
    EXPECT_TRUE(c.tufts_on({2, 3, 7}, stack({100}), none).empty());  // cell (0, 1): level 0

    // No tufts under a wall, on a second ground, on a border that stays, or on other ground.
    EXPECT_TRUE(c.tufts_on({0, 0, 7}, stack({100, 300}), none).empty());
    EXPECT_TRUE(c.tufts_on({0, 0, 7}, stack({100, 101}), none).empty());
    // The border blocks the tufts because the predicate says it stays; the same stack grows them
    // again below, once 200 goes away.
    EXPECT_TRUE(c.tufts_on({0, 0, 7}, stack({100, 200}), none).empty());
    EXPECT_TRUE(c.tufts_on({0, 0, 7}, stack({101}), none).empty());
    EXPECT_TRUE(c.tufts_on({0, 0, 7}, {}, none).empty());
    const auto away = [](int id) { return id == 200; };
    // The whole list equals that of the stack with the flower and the creature: tufts depend on
    // the tile's place, not on what else stands there. Border 201 isn't named by the predicate and
    // still blocks them.
    EXPECT_EQ(c.tufts_on({0, 0, 7}, stack({100, 200}), away), full);
    EXPECT_TRUE(c.tufts_on({0, 0, 7}, stack({100, 201}), away).empty());
}

TEST_F(WorldCoverTest, RefusesBadTables) {
    const std::string p = "assets/world3d/cover/cover.json";
    const std::string grass = R"({"grass": {"row": 0, "max_per_tile": 5}})";
    const std::string sand = R"({"sand": {"row": 0, "seconds": 20}})";
    // An empty head stands for the good one. The rows have an upper bound as well as a lower one,
    // since growing holds a slot for each row up to the highest. A most of 0.5 a tile is refused
    // too, being less than one tuft.
    struct Case {
        std::string tufts, prints, head, problem;
    } cases[] = {
        {grass, sand, R"("format": 2, "tile_px": 32)", p + " is not a cover table of format 1"},
        {grass, sand, R"("format": 1, "tile_px": 16)", p + " is not a cover table of format 1"},
        {R"({"sea": {"row": 0, "max_per_tile": 5}})", sand, "",
         "tufts of sea, which is no material of the ground"},
        {R"({"sand": {"row": 0, "max_per_tile": 5}})", sand, "",
         "the ground sand has a flat height"},
        {R"({"grass": {"row": -1, "max_per_tile": 5}})", sand, "",
         p + ": tufts of grass without a row or a most a tile"},
        {R"({"grass": {"row": 1000000000, "max_per_tile": 5}})", sand, "",
         p + ": tufts of grass without a row or a most a tile"},
        {R"({"grass": {"row": 0, "max_per_tile": 0.5}})", sand, "",
         p + ": tufts of grass without a row or a most a tile"},
        {grass, R"({"sand": {"row": 0, "seconds": 0}})", "",
         p + ": prints of sand, no material of assets/world3d/ground/ground.json, a row or a time"},
        {grass, R"({"sea": {"row": 0, "seconds": 3}})", "",
         p + ": prints of sea, no material of assets/world3d/ground/ground.json, a row or a time"},
    };
    for (const Case& c : cases) {
        cover(c.tufts, c.prints, c.head.empty() ? R"("format": 1, "tile_px": 32)" : c.head);
        EXPECT_EQ(load().problem, c.problem) << c.tufts << c.prints;
    }
    // The ground table is still good here, and none.png is a picture the fixture doesn't write, so
    // the missing texture is what is reported.
    write("assets/world3d/cover/cover.json",
          R"({"format": 1, "tile_px": 32, "tufts": {"texture": "none.png", "cell_px": [16, 24],
              "variants": 4, "materials": {}}, "footprints": {"texture": "prints.png",
              "cell_px": [16, 16], "materials": {}}})");
    EXPECT_EQ(load().problem, p + ": a picture of its tufts or its prints is missing");
    write("assets/world3d/cover/cover.json",
          R"({"format": 1, "tile_px": 32, "tufts": {"texture": "tufts.png", "cell_px": [16, 24],
              "variants": 0, "materials": {}}, "footprints": {"texture": "prints.png",
              "cell_px": [16, 16], "materials": {}}})");
    EXPECT_EQ(load().problem, p + ": no cells or no variants");
    // This has to come last: it ruins the ground table that the cases above need in order to reach
    // their own problem.
    write("assets/world3d/ground/ground.json", "[]");
    cover(grass, sand);
    EXPECT_EQ(load().problem, "assets/world3d/ground/ground.json is not a world ground table");
}

TEST_F(WorldCoverTest, TheDefaultWorldsCoverLoads) {
    // Data comes from the source tree, while the user folder is the temporary one, so nothing is
    // written beside the sources.
    const engine::Paths tree(GAME_SOURCE_DIR, dir.path());
    WorldCover c = WorldCover::load_from(tree);
    ASSERT_EQ(c.problem, "");
    EXPECT_GE(c.growing.size(), 1u);
    EXPECT_NE(c.tufts_of(100), nullptr);  // grass
    EXPECT_NE(c.prints_of(103), nullptr);  // sand
}

class WorldMotionTest : public ContentFixture {
protected:
    // The argument is raw JSON for the flicker member, so a test can leave out numbers or give
    // them the wrong type.
    WorldMotion load(const std::string& flicker) {
        write("data/world_motion.json", R"({"format": 1, "flicker": )" + flicker + "}");
        return WorldMotion::load_from(paths);
    }
};

TEST_F(WorldMotionTest, ReadsFlickerAndChecksItsNumbers) {
    const std::string p = "data/world_motion.json";
    // One message serves for a missing number, one out of range and families that are no list.
    // Both ends of the reach, 0 and 1, are allowed, but an hz of 0 is not.
    const std::string bad = p + ": flicker is not {families: [piece families], hz above 0, "
                                "reach from 0 to 1}";
    struct Case {
        const char* flicker;
        std::string problem;
    } cases[] = {
        {R"({"families": ["torch"], "hz": 8, "reach": 0})", ""},
        {R"({"families": ["torch"], "hz": 8, "reach": 1})", ""},
        {R"({"families": ["torch"], "hz": 8, "reach": 1.5})", bad},
        {R"({"families": ["torch"], "hz": 8})", bad},
        {R"({"families": ["torch"], "hz": 0, "reach": 0.5})", bad},
        {R"({"families": "torch", "hz": 8, "reach": 0.5})", bad},
        {R"({"families": ["torch", "", "fire"], "hz": 8, "reach": 0.5})",
         p + ": flicker family  is not a piece family"},
        {R"({"families": [3], "hz": 8, "reach": 0.5})", p + ": flicker family 3 is not a piece family"},
    };
    for (const Case& c : cases) EXPECT_EQ(load(c.flicker).problem, c.problem) << c.flicker;
    // Reading stops at the bad family: torch stays in the set, and fire, though valid, is not
    // reached.
    WorldMotion m = load(R"({"families": ["torch", "", "fire"], "hz": 8, "reach": 0.5})");
    EXPECT_EQ(m.flicker_families, (std::set<std::string>{"torch"}));  // read before the bad one
    // A refused table leaves its numbers in the object, even a reach of 3, so problem has to be
    // looked at before the values are used.
    m = load(R"({"hz": 2, "reach": 3})");
    EXPECT_EQ(m.flicker_hz, 2);  // the values taken stay
    EXPECT_EQ(m.flicker_reach, 3);
    write(p, R"({"format": 2, "flicker": {}})");
    EXPECT_EQ(WorldMotion::load_from(paths).problem, p + " is not a world motion table of format 1");
}

TEST_F(WorldMotionTest, FlickeringArtNamesTheLastFamilyWithoutPieces) {
    ArtCatalog::ItemArt torch, fire, stone;
    torch.pieces = {"light/torch"};
    fire.pieces = {"light/fire"};
    stone.pieces = {"nature/stone"};
    // Two families, ghost and wisp, have no pieces. The problem is overwritten as the families are
    // gone through, so the later one, wisp, is left in it.
    WorldMotion m = load(R"({"families": ["light/torch", "ghost", "light/fire", "wisp"],
                              "hz": 8, "reach": 0.5})");
    ASSERT_EQ(m.problem, "");
    const auto flickering = m.flickering_art({&torch, &fire, &stone});
    // The result holds the pointers passed in, so the arts have to outlive it.
    EXPECT_EQ(flickering, (std::set<const ArtCatalog::ItemArt*>{&torch, &fire}));
    EXPECT_EQ(m.problem, "WorldMotion: no piece of the flickering family wisp");

    const engine::Paths tree(GAME_SOURCE_DIR, dir.path());
    WorldMotion shipped = WorldMotion::load_from(tree);
    EXPECT_EQ(shipped.problem, "");
    EXPECT_EQ(shipped.flicker_families.count("light/campfire"), 1u);
}
