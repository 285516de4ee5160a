// The field wall table: its format, the four kinds and their bounds, item ids and paths, and the
// check of flipbook walls against the look table.

#include <gtest/gtest.h>

#include "content/effect_looks.h"
#include "content/field_wall_art.h"
#include "content/flipbook_art.h"
#include "flipbook_fixture.h"

using engine::Json;

namespace {

// The helpers return single walls as JSON text without outer braces, so tests can join them with
// commas and read() can wrap the result in a table.
class FieldWallArtTest : public FlipbookFixture {
protected:
    FieldWallArt read(const std::string& walls) {
        // The same file is written over on each call, so a test can read many tables in turn
        // without walls of an earlier one staying behind.
        write("data/field_walls.json", R"({"format": 1, "walls": {)" + walls + "}}");
        return FieldWallArt::load_from(paths);
    }
    // Width and items are raw JSON text, not numbers, which lets a test pass a wrong type such as
    // ["1001"] through the same helper.
    static std::string force(const std::string& width, const std::string& items = "[1001]") {
        return R"("force_wall": {"kind": "force", "items": )" + items + R"(, "width_tiles": )" + width +
               R"(, "height_tiles": 1.5, "rise_msec": 400, "pulse_msec": 900, "runes_msec": 2400,
               "colors": {"core": "8cf", "edge": "fff", "rune": "cef", "ground": "48a8"}})";
    }
    static std::string vines(const std::string& born, const std::string& grow, int close) {
        return R"("vines": {"kind": "vines", "items": [1003], "vines": 12, "length_tiles": [0.4, 0.9],
               "spread_tiles": 0.35, "tilt_degrees": [5, 30], "born_msec": )" + born +
               R"(, "grow_msec": )" + grow + R"(, "close_msec": )" + std::to_string(close) + R"(,
               "colors": {"bark": "4a3", "tip": "9d5", "venom": "b4f", "dry": "764"}})";
    }
    std::string sheet(int w, int h, const std::string& grid, int frames, const std::string& path = "") {
        // A good picture is written at the usual place even when path names another, so a case
        // with its own path fails on that path and not for want of a picture.
        picture("assets/effects/fields/fire.png", engine::Image::make(w, h, engine::PixelFormat::RGBA8, {200, 80, 20, 255}));
        return R"("fire_field": {"kind": "sheet", "items": [1000], "sheet": ")" +
               (path.empty() ? std::string("assets/effects/fields/fire.png") : path) + R"(", "grid": )" + grid +
               R"(, "frames": )" + std::to_string(frames) + R"(, "fps": 10, "tiles": 1.5, "foot": [0.5, 0.8]})";
    }
};

TEST_F(FieldWallArtTest, ReadsEachKindAndSharesOneWallByItsItems) {
    // The vines sit exactly on their bound: the last is born at 400 ms and takes up to 900 ms to
    // grow, which makes the 1300 ms of close_msec.
    const FieldWallArt art = read(force("1", "[1001, 1002]") + "," + vines("[0, 400]", "[300, 900]", 1300) + "," +
                                  sheet(256, 128, "[4, 2]", 8) +
                                  R"(, "energy": {"kind": "flipbook", "look": "field_energy", "items": [1004.7]})");
    ASSERT_EQ(art.problem, "");
    // The table is keyed by item and not by wall: four walls with the items 1001, 1002, 1003, 1000
    // and 1004 give five entries.
    ASSERT_EQ(art.walls.size(), 5u);
    // Both items lead to the same Wall object, as these are pointers being compared.
    EXPECT_EQ(art.wall_of(1001), art.wall_of(1002));
    EXPECT_EQ(art.wall_of(1001)->kind, "force");
    EXPECT_DOUBLE_EQ(art.wall_of(1001)->height_tiles, 1.5);
    // The fourth digit of "48a8" is the alpha; a short digit is doubled, so 8 becomes 0x88, or 136
    // of 255.
    EXPECT_EQ(art.wall_of(1001)->colors.at("ground").a, float(0x88) / 255.0f);
    EXPECT_EQ(art.wall_of(1003)->vines, 12);
    EXPECT_EQ(art.wall_of(1003)->grow_msec, (LookSpan{300, 900}));
    const FieldWallArt::Wall* fire = art.wall_of(1000);
    ASSERT_TRUE(fire && fire->picture);
    EXPECT_EQ(fire->grid.columns, 4);
    EXPECT_EQ(fire->picture->width(), 256);
    EXPECT_EQ(art.wall_of(1004)->look, "field_energy");  // ids cut to whole numbers
    EXPECT_EQ(art.wall_of(999), nullptr);
}

TEST_F(FieldWallArtTest, RefusesWhatBreaksItsBounds) {
    // The numbers lie just past their bounds. Vines born by 400 ms and grown in 900 need 1300, so
    // 1200 is too early; with 1200 to grow, 1600 is late enough but over 1500. A grid of 4 by 2
    // has 8 cells, so 9 frames do not fit, and 256 pixels do not divide by 3. The replace call
    // swaps the ten letters of force_wall after the opening quote for another name of ten, giving
    // two walls that claim item 1001.
    const struct {
        std::string walls;
        std::string problem;
    } cases[] = {
        {force("1.2"), "field wall force_wall: not within its tile, or higher than 2 tiles"},
        {vines("[0, 400]", "[300, 900]", 1200),
         "field wall vines: not closed by its close_msec, or that past 1500 ms"},
        {vines("[0, 400]", "[300, 1200]", 1600),
         "field wall vines: not closed by its close_msec, or that past 1500 ms"},
        {sheet(256, 128, "[4, 2]", 9), "field wall fire_field: 9 frames that are not on its grid [4, 2], or no fps"},
        {sheet(256, 128, "[3, 2]", 6), "field wall fire_field: a sheet of 256x128 that its grid [3, 2] does not cut"},
        {sheet(256, 128, "[4, 2]", 8, "../outside.png"), "field wall fire_field: the sheet ../outside.png cannot be read"},
        {sheet(256, 128, "[4, 2]", 8, "/etc/passwd"), "field wall fire_field: the sheet /etc/passwd cannot be read"},
        {sheet(256, 128, "[4, 2]", 8, "assets/none.png"), "field wall fire_field: the sheet assets/none.png cannot be read"},
        {force("1") + "," + force("0.5").replace(1, 10, "other_wall"),
         "field wall other_wall: bad or repeated item 1001"},
        {force("1", "[70000]"), "field wall force_wall: bad or repeated item 70000"},
        {force("1", "[65536]"), "field wall force_wall: bad or repeated item 65536"},
        {force("1", "[0]"), "field wall force_wall: bad or repeated item 0"},
        {force("1", "[\"1001\"]"), "field wall force_wall: bad or repeated item \"1001\""},
        {force("1", "[]"), "field wall force_wall: no items"},
        {R"("x": {"kind": "smoke", "items": [5]})", "field wall x: no kind of [force, vines, flipbook, sheet]"},
        {R"("x": [1])", "field wall x: not a table"},
        {R"("x": {"kind": "flipbook", "items": [5]})", "field wall x: no look"},
        {R"("x": {"kind": "force", "items": [5], "width_tiles": 1})", "field wall x: no length height_tiles"},
    };
    for (const auto& c : cases) {
        const FieldWallArt art = read(c.walls);
        EXPECT_EQ(art.problem, c.problem) << c.walls;
        // One bad wall empties the whole table, even where a good wall stands before it, as in the
        // case of the repeated item.
        EXPECT_TRUE(art.walls.empty()) << c.walls;
    }
    // 65535 is the highest item taken; 65536 and 0 are refused above.
    EXPECT_EQ(read(force("1", "[65535]")).problem, "");
    write("data/field_walls.json", R"({"format": 2, "walls": {}})");
    EXPECT_EQ(FieldWallArt::load_from(paths).problem, "data/field_walls.json is not field walls format 1");
}

TEST_F(FieldWallArtTest, FlipbookWallsMustNameFlipbookLooks) {
    frames_model("spark", 3);
    EffectLooks looks;
    looks.arts["field_energy"] = FlipbookArt::from_entry(entry("spark", 10, 3), files);
    // A plain LookArt is present in the table but is no flipbook, so "fire" fails by its class and
    // "field_none" by its absence, with the same message.
    looks.arts["fire"] = std::make_shared<LookArt>();
    ASSERT_TRUE(looks.arts["field_energy"]);
    const std::string energy = R"("energy": {"kind": "flipbook", "look": "field_energy", "items": [1004]})";
    FieldWallArt good = read(energy);
    // Loading sees just the name of a look, so a wall that names a wrong one passes until
    // check_looks compares it with the look table.
    good.check_looks(looks);
    EXPECT_EQ(good.problem, "");
    EXPECT_NE(good.wall_of(1004), nullptr);
    for (const std::string look : {"fire", "field_none"}) {
        FieldWallArt bad = read(energy + R"(, "other": {"kind": "flipbook", "look": ")" + look + R"(", "items": [7]})");
        bad.check_looks(looks);
        EXPECT_EQ(bad.problem, "field wall other: " + look + " is no flipbook look");
        // As with a bad entry on loading, the good "energy" wall goes too.
        EXPECT_TRUE(bad.walls.empty());
    }
}

}  // namespace
