/*
 * Checks the aiming cursor from its drawing up to its place in the frame's art. A cross is first
 * drawn straight from numbers and compared by pixel; then JSON texts written to a temporary folder
 * are loaded, which yields either pictures, a hotspot and item kinds or an exact problem text.
 * Last, the shipped file is loaded through the art bundle, whose result also depends on the stage
 * asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../../engine/temp_dir.h"
#include "../../kit_fixture.h"
#include "engine/files.h"
#include "presentation/ui/frame/aim_cursor.h"
#include "presentation/ui/frame/frame_art.h"

namespace {

using engine::Color;
using Kind = AimCursor::Kind;

constexpr Color RED{200, 40, 30, 255}, DARK{20, 10, 12, 255}, CLEAR{0, 0, 0, 0};

// Members are initialised in declaration order, so dir must stay ahead of root and root ahead of
// paths. A load replaces the file of the load before, so one folder serves a whole run of cases.
struct Folder {
    Folder() : root(dir.path()), paths(root, root) { engine::Files::make_dirs(root + "/data/ui"); }
    AimCursor load(const std::string& text) {
        engine::Files::write_atomic(root + "/data/ui/aim_cursor.json", text);
        return AimCursor::load_from(paths);
    }
    TempDir dir;
    std::string root;
    engine::Paths paths;
};

// Puts the given members in front of valid colours and runes, so a refusal can come only from the
// numbers. The argument needs no trailing comma. Rune 11 is in both lists on purpose, to show
// which kind wins.
std::string file(const std::string& numbers) {
    return "{" + numbers +
           R"(, "colours": {"outline": "#140a0c", "attack": "#c8281e", "healing": "#40c040"},
              "runes": {"attack": [10, 11], "healing": [11, 12]}})";
}

TEST(AimCursor, TheCrossPixelByPixel) {
    const engine::Image cross = AimCursor::cross(31, 8, 2, 3, RED, DARK);
    ASSERT_EQ(cross.width(), 31);
    // The centre of 31 pixels is 15, and a width of 3 covers 14 to 16. To the right, the gap of 2
    // takes 17 and 18, the arm of 8 takes 19 to 26, and the outline ends at 27. The left side
    // mirrors this about 15: 30 - 26 = 4 to 30 - 19 = 11.
    for (int y = 14; y <= 16; ++y) {
        for (int x = 14; x <= 16; ++x) EXPECT_EQ(cross.pixel(x, y), RED) << x << "," << y;
        for (int x = 19; x <= 26; ++x) EXPECT_EQ(cross.pixel(x, y), RED) << x;  // right arm
        for (int x = 4; x <= 11; ++x) EXPECT_EQ(cross.pixel(x, y), RED) << x;   // left arm
        EXPECT_EQ(cross.pixel(27, y), DARK);                                    // the outline's end
        EXPECT_EQ(cross.pixel(18, y), DARK);  // the gap, narrowed by both outlines
        EXPECT_EQ(cross.pixel(17, y), DARK);
        EXPECT_EQ(cross.pixel(28, y), CLEAR);
    }
    for (int y = 19; y <= 26; ++y) EXPECT_EQ(cross.pixel(15, y), RED);  // down
    for (int y = 4; y <= 11; ++y) EXPECT_EQ(cross.pixel(15, y), RED);   // up
    EXPECT_EQ(cross.pixel(13, 15), DARK);
    EXPECT_EQ(cross.pixel(20, 20), CLEAR);
    EXPECT_EQ(cross.pixel(0, 0), CLEAR);
}

TEST(AimCursor, LoadsKindsAndRefusesBadFiles) {
    Folder f;
    const AimCursor ok = f.load(file(R"("size": 31, "arm": 8, "gap": 2, "width": 3)"));
    ASSERT_EQ(ok.problem, "");
    // The hotspot is the centre pixel, (31 - 1) / 2 = 15. An even size has no such pixel.
    EXPECT_EQ(ok.hotspot.x, 15);
    EXPECT_EQ(ok.hotspot.y, 15);
    EXPECT_EQ(ok.kind_of_item(10), Kind::ATTACK);
    EXPECT_EQ(ok.kind_of_item(11), Kind::HEALING);  // in both lists: healing
    EXPECT_EQ(ok.kind_of_item(99), Kind::OTHER);
    EXPECT_EQ(ok.picture(Kind::ATTACK).pixel(15, 15), (Color{200, 40, 30, 255}));
    EXPECT_EQ(ok.picture(Kind::HEALING).pixel(15, 15), (Color{64, 192, 64, 255}));
    EXPECT_TRUE(ok.picture(Kind::OTHER).empty());
    EXPECT_EQ(AimCursor::kind_of_spell("attack"), Kind::ATTACK);
    EXPECT_EQ(AimCursor::kind_of_spell("healing"), Kind::HEALING);
    EXPECT_EQ(AimCursor::kind_of_spell("support"), Kind::OTHER);

    const std::string path = "data/ui/aim_cursor.json";
    const std::string numbers =
        path +
        ": an odd size, odd width and an arm and gap inside the picture with room for the outline";
    // Problems are compared whole, so these rows also fix the order of the checks: the object's
    // shape, then the numbers, then the outline, then the two kinds. A row for a later check must
    // pass the earlier ones, which is why the colour rows carry good numbers.
    const struct {
        std::string text, problem;
    } cases[] = {
        {"[1, 2]", path + " is not a JSON object with its colours and runes"},
        {R"({"colours": {}, "runes": []})",
         path + " is not a JSON object with its colours and runes"},
        {file(R"("size": 30, "arm": 8, "gap": 2, "width": 3)"), numbers},
        {file(R"("size": 31, "arm": 8, "gap": 2, "width": 4)"), numbers},
        {file(R"("size": 31, "arm": 0, "gap": 2, "width": 3)"), numbers},
        {file(R"("size": 31, "arm": 8, "gap": -1, "width": 3)"), numbers},
        {file(R"("size": 31, "arm": 11, "gap": 2, "width": 3)"), numbers},  // 15.5: no room
        {file(R"("arm": 8, "gap": 2, "width": 3)"), numbers},               // no size
        {R"({"size": 31, "arm": 8, "gap": 2, "width": 3, "colours": {"outline": "red"},
             "runes": {}})",
         path + " has no outline colour"},
        {R"({"size": 31, "arm": 8, "gap": 2, "width": 3, "colours": {"outline": "#000000",
             "attack": "#ff0000"}, "runes": {"attack": [1]}})",
         path + " has no healing colour or runes"},
    };
    for (const auto& c : cases) EXPECT_EQ(f.load(c.text).problem, c.problem) << c.text;
    // A missing file reports the same problem as one that is not an object.
    engine::Files::remove(f.root + "/data/ui/aim_cursor.json");
    EXPECT_EQ(AimCursor::load_from(f.paths).problem,
              path + " is not a JSON object with its colours and runes");
}

TEST(AimCursor, TheShippedFileLoadsWithTheFramesArt) {
    FrameArt art;
    EXPECT_EQ(art.load(kit_test::source_paths(), ContentPart::Stage::TABS), "");
    EXPECT_EQ(art.aim.problem, "");
    EXPECT_FALSE(art.aim.picture(Kind::ATTACK).empty());
    EXPECT_EQ(art.conditions.width(), 8 * 48);

    // The folder's constructor makes data/ui but writes nothing into it, so a load from here finds
    // no files.
    Folder f;  // no cursor file: the bundle fails with the cursor's problem
    FrameArt none;
    EXPECT_EQ(none.load(f.paths, ContentPart::Stage::HUD), "");  // read beside the texts only
    EXPECT_NE(none.load(f.paths, ContentPart::Stage::TABS), "");
}

}  // namespace
