// The minimap's terrain style and the block pictures of raw tile entries with their cache.

#include "presentation/ui/tabs/minimap_pictures.h"

#include <gtest/gtest.h>

#include "../../../engine/temp_dir.h"
#include "tab_fixture.h"

namespace {

// Plain C++ division truncates toward zero, so -1 / 64 would put tile -1 in the same block as tile
// 0. Flooring gives block -1, column 63. Subtracting the remainder from a coordinate yields its
// block's corner: -65 has remainder 63, and -65 - 63 = -128.
TEST(FloorMath, RoundsTowardMinusInfinity) {
    EXPECT_EQ(FloorMath::div(-1, 64), -1);
    EXPECT_EQ(FloorMath::mod(-1, 64), 63);
    EXPECT_EQ(FloorMath::div(-64, 64), -1);
    EXPECT_EQ(FloorMath::mod(-64, 64), 0);
    EXPECT_EQ(FloorMath::div(130, 64), 2);
    EXPECT_EQ(-65 - FloorMath::mod(-65, 64), -128);  // a block corner left of the origin
}

// A throwaway data folder holding just enough for the style loader. Call terrains() before
// style(), since the looks are matched against the terrain list written there.
class StyleFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(engine::Files::make_dirs(dir.file("data/ui")), ""); }
    void terrains(int count) {
        // Names the terrains t0, t1 and so on. The floor change refers to t0, so count must be at
        // least 1.
        std::string names;
        for (int i = 0; i < count; ++i) names += (i ? ", " : "") + std::string("\"t") + std::to_string(i) + "\"";
        write("data/minimap_terrain.json",
              R"({"format": 3, "terrains": [)" + names + R"(], "floor_change": "t0",
                  "passages": "passages.json", "items": {}, "ground": {}, "standing": {},
                  "loose": {}})");
        write("data/passages.json", R"({"format": 1, "passages": {}})");
    }
    void write(const std::string& name, const std::string& text) {
        ASSERT_EQ(engine::Files::write_atomic(dir.file(name), text), "");
    }
    // Pastes the looks in as raw JSON, so they must be a complete object. Each call replaces the
    // style file but keeps the terrain list of the last terrains() call.
    std::unique_ptr<MinimapStyle> style(const std::string& looks) {
        write("data/ui/minimap_style.json",
              R"({"format": 1, "art_per_tile": 8, "shadow": 0.4, "shore_shade": 0.3,
                  "unseen": "100c10", "terrains": )" + looks + "}");
        return MinimapStyle::load_from(engine::Paths(dir.path(), dir.path()));
    }
    TempDir dir;
};

TEST(MinimapStyleShipped, CoversEveryTerrain) {
    auto style = MinimapStyle::load_from(tab_fixture::paths());
    ASSERT_EQ(style->problem, "");
    ASSERT_NE(style->material(), nullptr);
    EXPECT_FALSE(style->fills.empty());
    // The art size is rounded down to whole pixels, then kept between 1 and the style's own size:
    // 0.5 gives 1, 5.9 gives 5.
    EXPECT_EQ(style->art_at(0.5), 1);
    EXPECT_EQ(style->art_at(5.9), 5);
    EXPECT_EQ(style->art_at(40), style->art_per_tile);
}

TEST_F(StyleFolder, LooksKindsAndProblems) {
    terrains(2);
    auto two = style(R"({"t0": {"kind": "flat", "tones": ["#010101", "#020202", "#030303", "#040404"]},
                        "t1": {"kind": "fill", "tones": ["111111", "222222", "333333", "444444"],
                               "light": "#abcdef"}})");
    ASSERT_EQ(two->problem, "");
    // Palette rows are terrain numbers, one more than the place in the list, so t0 is row 1.
    // Without a "light" entry the light colour is the last of the four tones.
    EXPECT_EQ(two->palette.pixel(MinimapStyle::LIGHT, 1), (engine::Color{4, 4, 4, 255}));
    EXPECT_EQ(two->palette.pixel(MinimapStyle::DARK, 1), (engine::Color{1, 1, 1, 255}));
    EXPECT_EQ(two->palette.pixel(MinimapStyle::LIGHT, 2), (engine::Color{0xab, 0xcd, 0xef, 255}));
    EXPECT_EQ(two->palette.pixel(0, 0).a, 0);  // row 0 stays transparent
    EXPECT_EQ(two->kinds[1], 1);
    EXPECT_EQ(two->kinds[2], 3);  // fill is painted as raised
    EXPECT_EQ(two->fills, (std::set<int>{2}));

    auto three = style(R"({"t0": {"kind": "flat", "tones": ["#010101", "#020202", "#030303"]},
                          "t1": {"kind": "flat", "tones": ["#010101", "#020202", "#030303", "#040404"]}})");
    EXPECT_EQ(three->problem, "the minimap style has no look of 4 tones for 't0'");
    EXPECT_EQ(three->material(), nullptr);
    // Written directly because style() always writes format 1.
    write("data/ui/minimap_style.json", R"({"format": 2, "terrains": {}})");
    EXPECT_EQ(MinimapStyle::load_from(engine::Paths(dir.path(), dir.path()))->problem,
              "data/ui/minimap_style.json is not minimap style format 1");

    terrains(31);
    std::string looks = "{";
    for (int i = 0; i < 31; ++i)
        looks += (i ? ", " : "") + std::string("\"t") + std::to_string(i) +
                 R"(": {"kind": "tree", "tones": ["#010101", "#020202", "#030303", "#040404"]})";
    EXPECT_EQ(style(looks + "}")->problem, "");
    // The looks still cover only t0 to t30, yet the problem reported is the count, not the missing
    // look of t31.
    terrains(32);
    EXPECT_EQ(style(looks + "}")->problem,
              "data/minimap_terrain.json does not list 1 to 31 terrains");
}

// Packs a raw tile entry: flags in the low byte, terrain from bit 8, speed from bit 16. A terrain
// above 255 would spill into the speed.
int entry(int terrain, int flags = Minimap::WAS_SEEN, int speed = 10) {
    return flags | terrain << 8 | speed << 16;
}

void put(Minimap& minimap, const Position& at, int terrain) {
    Minimap::Writes writes;
    writes.add(at, entry(terrain));
    minimap.put(writes);
}

// The picture is the 64 tile block plus an apron of 4 tiles on each side, 72 in all, so tile (x,
// y) lands on pixel (x + 4, y + 4): the west neighbour's (-1, 5) is pixel (3, 9). Green holds the
// terrain and blue the speed; green 255 stands for no terrain to paint.
TEST(MinimapPictures, TilesImageWithApronFillsAndDamagedBytes) {
    Minimap minimap;
    put(minimap, {-1, 5, 7}, 3);     // the west neighbour's last column
    put(minimap, {0, 0, 7}, 1);      // the block itself, at its corner
    put(minimap, {10, 10, 7}, 40);   // a damaged terrain byte
    put(minimap, {66, 66, 7}, 2);    // within the south-east neighbour's 4 x 4 corner
    put(minimap, {69, 69, 7}, 2);    // beyond the apron
    const engine::Image picture = MinimapPictures::tiles_image(minimap, {0, 0, 7}, {});
    ASSERT_EQ(picture.width(), 72);
    EXPECT_EQ(picture.pixel(4, 4), (engine::Color{1, 1, 10, 255}));
    EXPECT_EQ(picture.pixel(3, 9).g, 3);
    EXPECT_EQ(picture.pixel(14, 14).g, 255);
    EXPECT_EQ(picture.pixel(70, 70).g, 2);
    EXPECT_EQ(picture.pixel(71, 71).g, 255);
    EXPECT_EQ(picture.pixel(0, 0), MinimapPictures::UNSEEN);    // no block north-west

    // Fill terrain 5: hidden where no other seen terrain is among its eight neighbours.
    Minimap rock;
    for (int y = 20; y < 25; ++y)
        for (int x = 20; x < 25; ++x) put(rock, {x, y, 7}, 5);
    put(rock, {19, 22, 7}, 1);
    const engine::Image filled = MinimapPictures::tiles_image(rock, {0, 0, 7}, {5});
    EXPECT_EQ(filled.pixel(4 + 20, 4 + 22).g, 5);  // beside the grass
    EXPECT_EQ(filled.pixel(4 + 22, 4 + 22).g, 255);
    EXPECT_EQ(filled.pixel(4 + 20, 4 + 21).g, 5);  // the grass is its south-west neighbour
    EXPECT_EQ(filled.pixel(4 + 20, 4 + 20).g, 255);  // only fill and unseen around it
}

// A picture depends on its own block and the eight around it, because the apron copies their
// edges.
TEST(MinimapPictures, CacheFollowsTheNineRevisions) {
    auto style = MinimapStyle::load_from(tab_fixture::paths());
    Minimap minimap;
    put(minimap, {5, 5, 7}, 1);
    put(minimap, {70, 5, 7}, 1);
    MinimapPictures pictures(minimap, *style);
    EXPECT_EQ(pictures.picture_of({64, 64, 7}), nullptr);
    engine::Texture* first = pictures.picture_of({0, 0, 7});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pictures.picture_of({0, 0, 7}), first);
    EXPECT_EQ(pictures.built(), 1u);
    // Tile 71 is column 7 of its block, outside the four columns the apron copies, but the block's
    // revision still moves and forces a rebuild. The texture object stays the same, so a pointer
    // taken earlier shows the new image.
    put(minimap, {71, 5, 7}, 2);  // a terrain change in the block to the east
    EXPECT_EQ(pictures.picture_of({0, 0, 7}), first);
    EXPECT_EQ(pictures.built(), 2u);
    EXPECT_EQ(first->image().pixel(4 + 64 + 3, 4 + 5).g, 255);  // (67, 5): beyond the apron
    EXPECT_EQ(first->image().pixel(4 + 64 + 2, 4 + 5).g, 255);
}

}  // namespace
