// The ground's fringe layout, its lighting and fringe pictures, the table's checks, the marks
// it sets on item arts and the ground pictures cache.

#include <gtest/gtest.h>

#include "content/art_catalog.h"
#include "content/world_ground.h"
#include "content_fixture.h"
#include "engine/bc7.h"
#include "engine/log.h"

using engine::Color;
using engine::Image;
using engine::PixelFormat;
using engine::Rect;

// The first argument picks one of twelve places around a tile: 0 to 3 are its sides, the higher
// ones its corner pieces. With n tiles and reach r, the picture grows from n x 32 px by 2 x n x r
// each way, here 256 + 128 = 384.
TEST(WorldGroundLayout, StripsLieWhereTheTableOfSidesPutsThem) {
    // 256 px pictures with reach 8: 8 tiles, fringe pictures of 384 px.
    EXPECT_EQ(WorldGround::fringe_region(0, 1, 2, 8, 8), (Rect{32, 16, 32, 8}));
    // Strips of the upright sides lie to the right of the level ones: side 3 starts at 256 + 8 x 8
    // = 320 and takes 8 px for each cell across.
    EXPECT_EQ(WorldGround::fringe_region(3, 0, 0, 8, 8), (Rect{320, 0, 8, 32}));
    EXPECT_EQ(WorldGround::fringe_region(8, 0, 0, 8, 8), (Rect{0, 320, 8, 8}));
    // Side 1 follows the 64 rows of side 0, so row 7 of the cells is at 64 + 7 x 8 = 120.
    EXPECT_EQ(WorldGround::fringe_region(1, 7, 7, 8, 8), (Rect{224, 120, 32, 8}));
    // Place 11 is the last of four 8 px squares in the cell's 32 px: x = 7 x 32 + 3 x 8 = 248, y =
    // 320 + 7 x 8 = 376.
    EXPECT_EQ(WorldGround::fringe_region(11, 7, 7, 8, 8), (Rect{248, 376, 8, 8}));
    // Where the piece goes on the tile: 24 is 32 less the reach, so it ends flush with the far
    // edge.
    EXPECT_EQ(WorldGround::fringe_place(7, 8).x, 24);
    EXPECT_EQ(WorldGround::fringe_place(7, 8).y, 24);
    EXPECT_EQ(WorldGround::fringe_place(0, 8).x, 0);
    EXPECT_EQ(WorldGround::fringe_place(0, 8).y, 0);
    EXPECT_EQ(WorldGround::fringe_place(3, 8).x, 24);
    EXPECT_EQ(WorldGround::fringe_place(3, 8).y, 0);
}

TEST(WorldGroundPictures, LightFollowsTheSlopeWithinItsBounds) {
    Image colour = Image::make(64, 64, PixelFormat::RGBA8, Color::rgba(100, 200, 250, 128));
    Image flat = Image::make(64, 64, PixelFormat::GREY8);
    Image lit = WorldGround::lit(colour, flat);
    // A flat height leaves the colour as it is, but the alpha of 128 becomes 255: lit ground is
    // opaque.
    EXPECT_EQ(lit.pixel(10, 10), Color::rgba(100, 200, 250, 255));
    // A ramp rising 10 a px eastward (wrapping at the edge): east = 20 in the middle.
    Image ramp = Image::make(64, 64, PixelFormat::GREY8);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) ramp.set_grey(x, y, uint8_t(x * 4));
    // The height steps by 4 a px, so at x = 10 east is the right neighbour less the left, 44 - 36
    // = 8, which is the 8 in the sum below.
    lit = WorldGround::lit(colour, ramp);
    // light = 1 + 8 x 0.0027542 = 1.02203: 100 -> 102, 200 -> 204, 250 -> 255.
    EXPECT_EQ(lit.pixel(10, 10), Color::rgba(102, 204, 255, 255));
    // At the wrapped edge east is 4 - 252: the least light, 0.62.
    EXPECT_EQ(lit.pixel(0, 5), Color::rgba(62, 124, 155, 255));
}

TEST(WorldGroundPictures, FringeFadesFromTheEdgeWithADarkRim) {
    const Image shown = Image::make(64, 64, PixelFormat::RGBA8, Color::rgba(200, 200, 200));
    const Image height = Image::make(64, 64, PixelFormat::GREY8, Color::rgba(128, 128, 128));
    // A flat map keeps its raw levels.
    EXPECT_EQ(WorldGround::outline_levels(height), height);
    const Image fringe = WorldGround::fringe(shown, height, 8, 0.12);
    ASSERT_EQ(fringe.width(), 64 + 2 * 2 * 8);
    // The north strip of cell (1, 0), row by row from the edge.
    const int alpha[8] = {255, 255, 255, 229, 102, 47, 0, 0};
    const int red[8] = {200, 200, 200, 191, 89, 26, 200, 200};
    for (int y = 0; y < 8; y++) {
        // x = 32 is where the strip of cell (1, 0) begins.
        EXPECT_EQ(fringe.pixel(32 + 5, y).a, alpha[y]) << y;
        EXPECT_EQ(fringe.pixel(32 + 5, y).r, red[y]) << y;
    }
    // The south strip is the mirror: opaque at its bottom row.
    EXPECT_EQ(fringe.pixel(3, 2 * 8 + 7).a, 255);
    EXPECT_EQ(fringe.pixel(3, 2 * 8).a, 0);
    // Nothing lies outside the strips: the corner of the picture beyond the turn columns.
    EXPECT_EQ(fringe.pixel(95, 95).a, 0);
    // Two plateaus: the smoothed height, spread over the mean +- 1.5 deviations, mixed 3:1 with
    // the raw height.
    Image hills = Image::make(64, 64, PixelFormat::GREY8);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) hills.set_grey(x, y, uint8_t(x < 32 ? 40 : 220));
    const Image levels = WorldGround::outline_levels(hills);
    // A quarter of the raw 220 is 55; the other 170 is three quarters of a smoothed and spread
    // height of about 227. At x = 16 it is 10 + 21 in the same way.
    EXPECT_EQ(levels.grey(48, 10), 225);
    EXPECT_EQ(levels.grey(16, 10), 31);
    // Next to the step the raw heights 40 and 220 give 10 and 55, which leaves 90 and 101 for the
    // smoothed part: smoothing has nearly levelled the step, and the raw quarter keeps it visible.
    EXPECT_EQ(levels.grey(31, 10), 100);
    EXPECT_EQ(levels.grey(32, 10), 156);
}

// Gives each item tile art and writes the pictures of three materials. The ground table is left to
// the test, which puts it together from mat() and blend(), writes it with ground() and marks a new
// catalog with load().
class WorldGroundTest : public ContentFixture {
protected:
    std::unique_ptr<ItemCatalog> catalog = items({100, 101, 102, 103, 200, 300});

    void SetUp() override {
        for (const char* t : {"a", "b", "c", "d", "e", "f"}) tile(t, 32, 32);
        write("data/item_art.json", R"({"format": 1, "items": {"100": {"piece": "a"},
            "101": {"piece": "b"}, "102": {"piece": "c"}, "103": {"piece": "d"},
            "200": {"piece": "e"}, "300": {"piece": "f"}}})");
        // The rank of a material comes from the blend's order, not from these names.
        for (const char* m : {"low", "mid", "high"}) material(m, 64);
    }
    void material(const std::string& name, int size) {
        Image colour = Image::make(size, size);
        Image height = Image::make(size, size, PixelFormat::GREY8);
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                colour.set_pixel(x, y, Color::rgba(uint8_t(x * 3), uint8_t(y * 3), 90));
                // The heights must vary, so that light and fringes have something to work on. The
                // pixels don't depend on the name, so the three materials look alike.
                height.set_grey(x, y, uint8_t((x * 7 + y * 13) % 256));
            }
        }
        picture("assets/world3d/ground/" + name + ".png", colour);
        picture("assets/world3d/ground/" + name + "_height.png", height);
    }
    // The size is text put into the JSON as it stands, so a test can also pass a quoted "64" or a
    // negative number.
    void ground(const std::string& materials, const std::string& blend,
                const std::string& size = "64") {
        write("assets/world3d/ground/ground.json", R"({"tile_px": 32, "size_px": )" + size +
                                                       R"(, "materials": )" + materials +
                                                       R"(, "blend": )" + blend + "}");
    }
    // extra goes in after the items and so has to begin with a comma.
    static std::string mat(const std::string& name, const std::string& items,
                           const std::string& extra = "") {
        return "\"" + name + R"(": {"texture": ")" + name + R"(.png", "height": ")" + name +
               R"(_height.png", "items": )" + items + extra + "}";
    }
    std::string standard_materials() {
        return "{" + mat("low", "[100]") + "," + mat("mid", "[101]", R"(, "lands": [300])") +
               "," + mat("high", "[102, 103]") + "}";
    }
    // The order gives low, mid and high the ranks 0, 1 and 2. Border 999 is in no catalog and the
    // table still loads, whereas an unknown id among a material's items is refused.
    static std::string blend(const std::string& reach = "0.25", const std::string& hard = "") {
        return R"({"order": ["low", "mid", "high"], "borders": [200, 999], "covered": [],
                   "reach_tiles": )" + reach + R"(, "band": 0.12)" + hard + "}";
    }
    std::unique_ptr<ArtCatalog> art_catalog() { return ArtCatalog::load_from(*catalog, paths); }
    std::string load(ArtCatalog& art, bool packaged = false) {
        WorldGround::Options options;
        options.packaged = packaged;
        return WorldGround::load_into(art, *catalog, paths, options);
    }
};

TEST_F(WorldGroundTest, MarksGroundItemsWithPagesRanksAndFringes) {
    // The pair is listed once, low with high, and must show on both arts.
    ground(standard_materials(), blend("0.25", R"(, "hard": [["low", "high"]])"));
    std::unique_ptr<ArtCatalog> art = art_catalog();
    ASSERT_TRUE(art);
    const size_t atlas_pages = art->pages.size();
    ASSERT_EQ(load(*art), "");
    // Three material pages in table order, then fringes of ranks 1 and 2.
    ASSERT_EQ(art->pages.size(), atlas_pages + 5);
    const int first = int(atlas_pages);
    const ArtCatalog::ItemArt* low = art->art_of(100);
    const ArtCatalog::ItemArt* mid = art->art_of(101);
    const ArtCatalog::ItemArt* high = art->art_of(103);
    EXPECT_EQ(low->ground_page, first);
    EXPECT_EQ(mid->ground_page, first + 1);
    EXPECT_EQ(high->ground_page, first + 2);
    EXPECT_EQ(low->ground_tiles, 2);
    EXPECT_EQ(low->ground_rank, 0);
    // The lowest rank has nothing beneath it to spread over, so it gets no fringe page.
    EXPECT_EQ(low->fringe_page, -1);
    EXPECT_EQ(mid->fringe_page, first + 3);
    EXPECT_EQ(high->fringe_page, first + 4);
    EXPECT_EQ(high->ground_rank, 2);
    EXPECT_EQ(high->fringe_reach, 8);
    // A bit for each rank that this ground meets without a fringe: low holds bit 2 for high, high
    // holds bit 0 for low.
    EXPECT_EQ(low->hard_ranks, 1u << 2);
    EXPECT_EQ(high->hard_ranks, 1u << 0);
    EXPECT_EQ(mid->hard_ranks, 0u);
    EXPECT_TRUE(art->art_of(200)->blends_away);
    // A bank is no ground itself, but points to the page of the material that lists it under
    // lands, here mid.
    EXPECT_EQ(art->art_of(300)->land_page, first + 1);
    EXPECT_EQ(art->pages[size_t(first)]->width(), 64);
    // 64 px of ground plus 2 x 2 tiles x 8 px of reach.
    EXPECT_EQ(art->pages[size_t(first + 3)]->width(), 96);
    EXPECT_FALSE(art->pages[size_t(first)]->blocks().empty());  // kept compressed
    // The 2 x 2 cells repeat over the map: 33 falls on column 1 and 2 on row 0.
    EXPECT_EQ(high->ground_at({33, 2, 7}), (engine::RectF{32, 0, 32, 32}));
    // A negative row wraps upward: -1 falls on row 1, whose north strip lies at y = 8.
    EXPECT_EQ(high->fringe_at({33, -1, 7}, 0), (Rect{32, 8, 32, 8}));
    // An art without a fringe answers with an empty rect, so it can be asked without a check.
    EXPECT_EQ(low->fringe_at({0, 0, 7}, 0), Rect{});
}

TEST_F(WorldGroundTest, RefusesBadTables) {
    const std::string m = standard_materials();
    const std::string p = "assets/world3d/ground/ground.json";
    // The checks run from the outside in: the size, which must be a positive multiple of 32, then
    // the blend, then the items and banks, and the pictures. A reach must be above 0 and at most
    // half a tile, the band above 0. An item belongs to one material, and can't be a ground and a
    // bank at once.
    struct Case {
        std::string materials, blend, size, problem;
    } cases[] = {
        {m, blend(), "0", p + " is not a world ground table of 32 px tiles"},
        {m, blend(), "48", p + " is not a world ground table of 32 px tiles"},
        {m, blend(), "-64", p + " is not a world ground table of 32 px tiles"},
        {m, blend(), "\"64\"", p + " is not a world ground table of 32 px tiles"},
        {m, "[]", "64", p + " has no blend of its materials"},
        {m, blend("0.53"), "64", "bad reach or band in the blend of " + p},
        {m, blend("0"), "64", "bad reach or band in the blend of " + p},
        {m, R"({"order": ["low", "sea"], "borders": [], "covered": [], "reach_tiles": 0.25,
                "band": 0.1})", "64", "the blend of " + p + " orders no material sea"},
        {m, R"({"order": [], "borders": [], "covered": [], "reach_tiles": 0.25, "band": 0})",
         "64", "bad reach or band in the blend of " + p},
        {m, blend("0.25", R"(, "hard": [["low"]])"), "64", "bad hard pair in the blend of " + p},
        {"{" + mat("low", "[100]") + "," + mat("mid", "[100]") + "," + mat("high", "[]") + "}",
         blend(), "64", "item 100 of material mid in " + p + " has no art, or two materials"},
        {"{" + mat("low", "[100]") + "," + mat("mid", "[101]", R"(, "lands": [101])") + "," +
             mat("high", "[]") + "}",
         blend(), "64", "bank 101 has no art, a ground or two lands, of material mid in " + p},
        {"{" + mat("low", "[999]") + "," + mat("mid", "[]") + "," + mat("high", "[]") + "}",
         blend(), "64", "item 999 of material low in " + p + " has no art, or two materials"},
        {m, blend(), "128", "material low of " + p + " has no picture and height of 128 px"},
    };
    for (const Case& c : cases) {
        ground(c.materials, c.blend, c.size);
        // Loading marks the item arts, so marks from one case would make the next one fail on an
        // item with two materials.
        std::unique_ptr<ArtCatalog> art = art_catalog();
        ASSERT_TRUE(art);
        EXPECT_EQ(load(*art), c.problem) << c.size << " " << c.blend;
    }
    // Half a tile of reach is the most.
    ground(m, blend("0.5"));
    std::unique_ptr<ArtCatalog> art = art_catalog();
    EXPECT_EQ(load(*art), "");
    // 0.5 x 32 px. Fringes from opposite sides then just meet in the middle of a tile.
    EXPECT_EQ(art->art_of(102)->fringe_reach, 16);
    // A picture path that leaves the data root names no picture.
    ground("{" + mat("low", "[100]") + "," + mat("mid", "[101]") + "," +
               R"("high": {"texture": "../../../x.png", "height": "high_height.png", "items": []}})",
           blend());
    art = art_catalog();
    EXPECT_EQ(load(*art), "material high of " + p + " has no picture and height of 64 px");
}

TEST_F(WorldGroundTest, KeepsItsPicturesInTheCacheAndShipsThem) {
    ground(standard_materials(), blend());
    std::unique_ptr<ArtCatalog> built = art_catalog();
    // The first load finds no cache, makes the pictures from their sources and writes the file
    // checked below.
    ASSERT_EQ(load(*built), "");
    const std::string file = WorldGroundCopy::file_of(paths, WorldGround::DEFAULT_PATH);
    ASSERT_TRUE(engine::Files::exists(file));
    // The key has to be made from the same table and folder as the loader uses, or read() would
    // not take the stored set as current.
    const std::string key =
        ContentCopy::key_of(paths, WorldGround::DEFAULT_PATH, {"assets/world3d/ground"});
    WorldGroundCopy::Pictures stored =
        WorldGroundCopy::read(paths, WorldGround::DEFAULT_PATH, key);
    // Three materials and the fringes of the two upper ranks.
    EXPECT_EQ(stored.size(), 5u);
    ASSERT_TRUE(stored.count("fringe:high"));
    EXPECT_FALSE(stored.count("fringe:low"));

    std::unique_ptr<ArtCatalog> cached = art_catalog();
    ASSERT_EQ(load(*cached), "");
    ASSERT_EQ(cached->pages.size(), built->pages.size());
    for (size_t i = 0; i < built->pages.size(); i++) {
        EXPECT_EQ(cached->pages[i]->image(), built->pages[i]->image()) << i;
    }

    // A record whose bytes do not match its size loses that picture, which is made again.
    stored["low"].blocks.resize(10);
    WorldGroundCopy::write(paths, stored, WorldGround::DEFAULT_PATH, key);
    // One bad record doesn't spoil the set: the other four are still read.
    EXPECT_EQ(WorldGroundCopy::read(paths, WorldGround::DEFAULT_PATH, key).size(), 4u);
    std::unique_ptr<ArtCatalog> mended = art_catalog();
    ASSERT_EQ(load(*mended), "");
    // The load not only made the missing picture again but also wrote the full set back.
    EXPECT_EQ(WorldGroundCopy::read(paths, WorldGround::DEFAULT_PATH, key).size(), 5u);

    // A packaged build reads the shipped set without its sources and writes nothing.
    ASSERT_EQ(engine::Files::rename(file, paths.data(WorldGroundCopy::SHIPPED_PATH)), "");
    for (const char* m : {"low", "mid", "high"}) {
        // Without the colour pictures the set can't be rebuilt, so a load that succeeds has to
        // come from the shipped file.
        engine::Files::remove(paths.data(std::string("assets/world3d/ground/") + m + ".png"));
    }
    std::unique_ptr<ArtCatalog> shipped = art_catalog();
    ASSERT_EQ(load(*shipped, true), "");
    // The last page is the fringe of high, a derived picture, so this compares more than a plain
    // copy of a source.
    EXPECT_EQ(shipped->pages.back()->image(), built->pages.back()->image());
    EXPECT_FALSE(engine::Files::exists(file));
}
