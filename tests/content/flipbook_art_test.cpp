/*
 * Covers flipbook art from the scene to the frame on show. Small glTF models and entries are
 * written through the fixture and read by FlipbookArt::from_entry, which answers with an art, or
 * with null and one logged reason. An art keeps its pieces either in a list per frame or, when
 * packed, in a list per window of several frames. The FlipbookPack tests work out the arithmetic
 * behind those windows without any files, and the later packed scenes use the same numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/flipbook_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"

namespace {

using engine::Json;
using engine::Vec2;

class FlipbookArtTest : public FlipbookFixture {
protected:
    // The entry names its scene, so a test must write the model before calling this.
    std::shared_ptr<const FlipbookArt> read(const Json& e) { return FlipbookArt::from_entry(e, files); }
};

// Children are given by their place in the node list: "q10" holds nodes 3 and 4, and "q2_1" holds
// node 5. Sorted as text "q10" would come first; sorted as numbers, the list of "q2_1" is
// pieces[0] and that of "q10" is pieces[1].
TEST_F(FlipbookArtTest, AFrameModelGivesEachFrameItsPieces) {
    // Frames "q10" and "q2" sort as numbers; "q2_1" is frame 2's second name form. The frame
    // "q10" is hidden by a zero scale and moved; its pieces are placed from the root at scale 1.
    model("book", R"([
        {"name": "holder", "translation": [0, 1, 0], "children": [1, 2]},
        {"name": "q10", "translation": [2, 0, 0], "scale": [0, 0, 0], "children": [3, 4]},
        {"name": "q2_1", "children": [5]},
        {"name": "spark_luz", "mesh": 0},
        {"name": "rock_pedra_big", "mesh": 1, "translation": [0, 0, 3]},
        {"name": "back_tras", "mesh": 0}
    ])", "[0]");
    engine::LogCapture log;
    const auto art = read(entry("book", 20, 2, R"("one_render": true, "under_figures": true)"));
    ASSERT_TRUE(art) << log.errors().at(0);
    // Two frames at 20 a second, 50 ms each.
    EXPECT_EQ(art->msec, 100);
    EXPECT_EQ(art->source_frames, 2);
    EXPECT_EQ(art->pack, 0);
    EXPECT_TRUE(art->one_render);
    EXPECT_TRUE(art->under_figures);
    EXPECT_FALSE(art->shown_colors);
    ASSERT_EQ(art->pieces.size(), 2u);
    // The size of the longest list, here that of "q10".
    EXPECT_EQ(art->most_pieces, 2);
    ASSERT_EQ(art->pieces[0].size(), 1u);
    // The layer is one of the words between underscores in the mesh's name. It need not be the
    // last, as "rock_pedra_big" shows with "pedra".
    EXPECT_EQ(art->pieces[0][0].layer, "tras");
    const auto& later = art->pieces[1];
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].layer, "luz");
    EXPECT_FALSE(later[0].solid);
    EXPECT_EQ(later[1].layer, "pedra");
    EXPECT_TRUE(later[1].solid);
    // The sum of the moves on the way down from the root: holder (0, 1, 0), "q10" (2, 0, 0) and
    // the rock (0, 0, 3). Were the frame's zero scale applied, the rock's own move would vanish
    // and z would be 0.
    const engine::Vec3 at = later[1].at.point({0, 0, 0});
    EXPECT_FLOAT_EQ(at.x, 2);
    EXPECT_FLOAT_EQ(at.y, 1);
    EXPECT_FLOAT_EQ(at.z, 3);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(FlipbookArtTest, AimsAreDegreesOrWays) {
    frames_model("four", 4);
    // Degrees turn counterclockwise from east while y grows downward, so 90 is north at (0, -1)
    // and -90 is south at (0, 1).
    const struct {
        const char* aim;
        Vec2 step;
    } cases[] = {{"90", {0, -1}}, {"0", {1, 0}}, {"180", {-1, 0}}, {"\"west\"", {-1, 0}},
                 {"\"north\"", {0, -1}}, {"-90", {0, 1}}};
    for (const auto& c : cases) {
        Json e = entry("four", 10, 4);
        e.set("aim", json(c.aim));
        const auto art = read(e);
        ASSERT_TRUE(art) << c.aim;
        // Compared with a margin because the sine and cosine of such angles in floating point are
        // not exactly 0.
        EXPECT_NEAR(art->aim.x, c.step.x, 1e-6) << c.aim;
        EXPECT_NEAR(art->aim.y, c.step.y, 1e-6) << c.aim;
    }
}

TEST_F(FlipbookArtTest, BadEntriesAndModelsAreRefused) {
    frames_model("three", 3);
    // "q1" and "q1_7" both count as frame 1, since what follows the number's underscore is
    // ignored.
    model("twins", R"([{"name": "q1", "children": [2]}, {"name": "q1_7", "children": [3]},
                       {"name": "a_luz", "mesh": 0}, {"name": "b_luz", "mesh": 0}])", "[0, 1]");
    // A single axis of scale 0 is enough to make the mesh one of no size.
    model("flat", R"([{"name": "q0", "children": [1]}, {"name": "a_luz", "mesh": 0, "scale": [1, 0, 1]}])", "[0]");
    model("wordless", R"([{"name": "q0", "children": [1]}, {"name": "glow", "mesh": 0}])", "[0]");
    model("odd", R"([{"name": "q0", "children": [1]}, {"name": "a_fogo", "mesh": 0}])", "[0]");
    const std::string S = "assets/effects3d/";
    // The order of the checks shows in the reasons: an entry without aim and scene is refused for
    // its aim, and one without a scene but with a bad rate for its frames. A new case should
    // therefore be right in whatever is checked before its own fault.
    const struct {
        Json entry;
        std::string reason;
    } cases[] = {
        {json("[]"), "not a table"},
        {json(R"({"fps": -1, "frames": 3})"), "no count fps"},
        {json(R"({"fps": 10})"), "no count frames"},
        // A rate below one frame a second is cut to 0 and refused before it divides.
        {entry("three", 0, 3), "no frames"},
        {json(R"({"fps": 0.5, "frames": 3, "aim": "south"})"), "no frames"},
        {entry("three", 10, 0), "no frames"},
        {json(R"({"fps": 10, "frames": 3, "aim": "up"})"), "the aim up is no way"},
        {json(R"({"fps": 10, "frames": 3})"), "the aim null is no way"},
        {entry("three", 10, 3, R"("phase_msec": "10")"), "a phase that is no number"},
        {entry("three", 10, 3, R"("final_msec": -1)"), "a final frame's time that is no number"},
        {entry("three", 10, 3, R"("one_render": 1)"), "a one_render that is no yes or no"},
        {entry("three", 10, 3, R"("shown_colors": "no")"), "a shown_colors that is no yes or no"},
        {entry("three", 10, 3, R"("under_figures": null)"), "an under_figures that is no yes or no"},
        {entry("missing", 10, 3), "the scene " + S + "missing.gltf cannot be read"},
        {json(R"({"fps": 10, "frames": 3, "aim": 0, "scene": "../../etc/x.glb"})"),
         "the scene ../../etc/x.glb cannot be read"},
        {entry("three", 10, 4), S + "three.gltf has 3 frames, not 4"},
        {entry("twins", 10, 2), S + "twins.gltf has two frames numbered 1"},
        {entry("flat", 10, 1),
         S + "flat.gltf has a mesh of no size, a_luz (only a frame is hidden by its scale)"},
        {entry("wordless", 10, 1), S + "wordless.gltf has a mesh on no layer, glow"},
        {entry("odd", 10, 1), S + "odd.gltf has a mesh on no layer, a_fogo"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(read(c.entry)) << c.reason;
        // The whole log is compared, so a refusal must give exactly one reason and stop at the
        // first fault.
        EXPECT_EQ(log.errors(), std::vector<std::string>{"Flipbook art: " + c.reason});
    }
}

// A frame lasts 50 ms and the nearest one is shown, so frame 1 begins at 25 ms, and at 475 ms the
// answer is 10, the frame count, which means over. With final_msec 800 the last frame waits until
// 800 and frame 8 is held up to then. With a phase of 100, age 75 is half a frame early and rounds
// away from zero to -1, not started, while 76 rounds to 0.
TEST_F(FlipbookArtTest, FramesFollowNearestTiming) {
    frames_model("ten", 10);
    const auto plain = read(entry("ten", 20, 10));
    const auto held = read(entry("ten", 20, 10, R"("final_msec": 800)"));
    const auto late = read(entry("ten", 20, 10, R"("phase_msec": 100)"));
    ASSERT_TRUE(plain && held && late);
    const struct {
        const FlipbookArt* art;
        double age;
        int frame;
    } cases[] = {
        {plain.get(), 0, 0}, {plain.get(), 24, 0}, {plain.get(), 25, 1}, {plain.get(), 474, 9},
        {plain.get(), 475, 10}, {held.get(), 600, 8}, {held.get(), 799, 8}, {held.get(), 800, 9},
        {held.get(), 849, 9}, {held.get(), 850, 10}, {late.get(), 75, -1}, {late.get(), 76, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.art->frame_at(c.age), c.frame) << c.age;
    EXPECT_DOUBLE_EQ(plain->ends_msec(), 500);
    EXPECT_EQ(plain->msec, 500);
    // The final frame starts at 800 ms and still lasts its 50.
    EXPECT_DOUBLE_EQ(held->ends_msec(), 850);
    // The phase is added in front: 100 ms and then 500 of frames.
    EXPECT_DOUBLE_EQ(late->ends_msec(), 600);

    // The grid: steps of 50 ms from the phase; a birth within rounding of a line is on it.
    EXPECT_DOUBLE_EQ(late->grid_start(170), 150);
    EXPECT_DOUBLE_EQ(late->grid_start(149.9999999), 150);
    // Times below zero go down to the line before them; plain truncation would give 0.
    EXPECT_DOUBLE_EQ(plain->grid_start(-10), -50);
    // The time comes first and the birth second: 40 is before a birth at 70, so there is no frame
    // yet.
    EXPECT_EQ(plain->frame_on_grid(40, 70), -1);
    EXPECT_EQ(plain->frame_on_grid(100, 70), 1);
    EXPECT_EQ(plain->frame_on_grid(49, 10), 1);
}

TEST_F(FlipbookArtTest, TheNearestAimTakesTheFirstOfATie) {
    const std::vector<Vec2> east_north = {{1, 0}, {0, -1}};
    const float h = std::sqrt(0.5f);
    // East and north are equally near to this diagonal, so the first in the list wins. The longer
    // vector gives the same tie, and with the list turned round index 0 means north.
    EXPECT_EQ(FlipbookArt::nearest_aim(east_north, {h, -h}), 0);
    EXPECT_EQ(FlipbookArt::nearest_aim(east_north, {32, -32}), 0);
    EXPECT_EQ(FlipbookArt::nearest_aim({{0, -1}, {1, 0}}, {32, -32}), 0);
    EXPECT_EQ(FlipbookArt::nearest_aim(east_north, {0.1f, -1}), 1);
    EXPECT_EQ(FlipbookArt::nearest_aim({{1, 0}, {0, 1}, {-1, 0}}, {-1, 0.2f}), 2);
    // An empty list also answers 0, so the result is no proof that an aim exists; a caller has to
    // look at the size before using it as an index.
    EXPECT_EQ(FlipbookArt::nearest_aim({}, {1, 0}), 0);
}

TEST(FlipbookPackTest, WindowsAndCellFrames) {
    EXPECT_EQ(FlipbookPack::firsts(10), (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(FlipbookPack::firsts(8), (std::vector<int>{0, 4}));
    EXPECT_EQ(FlipbookPack::firsts(4), (std::vector<int>{0}));
    EXPECT_EQ(FlipbookPack::firsts(1), (std::vector<int>{0}));
    // Windows of 6 frames that start every 4: the one at 4 reaches frame 9, the last, so none
    // starts at 8.
    EXPECT_EQ(FlipbookPack::firsts(10, 6, 4), (std::vector<int>{0, 4}));

    EXPECT_EQ(FlipbookPack::cell_frame(-1, 20, 0, 0, 10), -1);
    // Unlike frame_at, this takes the frame already begun and not the nearest: 49 ms is still
    // frame 0, and frame 1 starts at 50.
    EXPECT_EQ(FlipbookPack::cell_frame(49, 20, 0, 0, 10), 0);
    EXPECT_EQ(FlipbookPack::cell_frame(50, 20, 0, 0, 10), 1);
    // With the last frame set to 800 ms, the last but one is held until then, and the book is over
    // one frame later at 850.
    EXPECT_EQ(FlipbookPack::cell_frame(700, 20, 0, 800, 10), 8);
    EXPECT_EQ(FlipbookPack::cell_frame(800, 20, 0, 800, 10), 9);
    EXPECT_EQ(FlipbookPack::cell_frame(850, 20, 0, 800, 10), 10);

    using W = FlipbookPack::Windows;
    // The three parts are the pack size, the times at which the window changes and the window from
    // each time on, with -1 for nothing left. Four frames of 50 ms fill 200 ms, and the book of 10
    // ends at 500.
    EXPECT_EQ(FlipbookPack::windows_of({0}, 20, 0, 0, 10), (W{4, {0, 200, 400, 500}, {0, 1, 2, -1}}));
    // A delay of 100 ms puts one cell two frames behind the other, so a window has to hold 4 + 2 =
    // 6. Just before 300 ms the cells show frames 5 and 3, both in window 0; at 300 they show 6
    // and 4, and the window starting at 4 holds both. The late cell ends at 600.
    EXPECT_EQ(FlipbookPack::windows_of({100, 0}, 20, 0, 0, 10), (W{6, {0, 300, 600}, {0, 1, -1}}));
    EXPECT_EQ(FlipbookPack::windows_of({}, 20, 0, 0, 10), std::nullopt);
    // The record lists the pack of 4, the rate, the phase, the final time, the frame count and
    // then the delays in rising order, so the order in which they were passed makes no difference.
    EXPECT_EQ(FlipbookPack::cells_made_for({100, 0}, 20, 5, 0, 10),
              (std::vector<double>{4, 20, 5, 0, 10, 0, 100}));
    EXPECT_DOUBLE_EQ(FlipbookPack::grid_start(120, 0, 20), 100);
}

TEST(FlipbookPackTest, PackingMergesWindowsByLayerAndSolidness) {
    auto glow = std::make_shared<engine::StandardMaterial>();
    glow->name = "fx_luz";
    auto rock = std::make_shared<engine::StandardMaterial>();
    rock->name = "fx_pedra_rock";
    // A single triangle, so each merged piece adds three corners and the counts below are
    // multiples of 3.
    engine::MeshArrays tri;
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    tri.indices = {0, 1, 2};
    const auto glow_mesh = engine::MeshBuilder::mesh_of(tri, glow);
    const auto rock_mesh = engine::MeshBuilder::mesh_of(tri, rock);
    const engine::Mat4 up = engine::Mat4::translation({0, 2, 0});
    std::vector<std::vector<FlipbookPack::FramePiece>> frames;
    // Each frame has two glowing pieces, for arrows 0 and 1, and one solid piece. All three are on
    // the layer "luz", which leaves solidness as the one thing that splits them into two merged
    // meshes.
    for (int f = 0; f < 6; f++) {
        frames.push_back({{glow_mesh, up, "luz", glow, 0},
                          {rock_mesh, {}, "luz", rock, 0},
                          {glow_mesh, {}, "luz", glow, 1}});
    }
    const auto packed = FlipbookPack::pack(frames);
    ASSERT_TRUE(packed);
    // Six frames in windows of 4 make one window of 4 and one of 2.
    ASSERT_EQ(packed->size(), 2u);
    const auto& first = (*packed)[0];
    ASSERT_EQ(first.size(), 2u);  // glowing "luz", solid "luz"
    EXPECT_EQ(first[0].layer, "luz");
    EXPECT_EQ(first[0].material, glow);
    EXPECT_EQ(first[1].material, rock);
    const engine::MeshArrays& merged = first[0].mesh->surface(0).arrays;
    ASSERT_EQ(merged.positions.size(), 24u);  // 4 frames x 2 glowing pieces x 3
    // The piece's placement is worked into its corners: the first corner, at the origin, has been
    // lifted by 2.
    EXPECT_FLOAT_EQ(merged.positions[0].y, 2);
    // One number per corner, the frame within the window plus 4 times the arrow. Corners run by
    // frame and then by piece, so corner 21 opens the eighth triangle, that of frame 3 and arrow
    // 1.
    EXPECT_FLOAT_EQ(merged.custom[0], 0);
    EXPECT_FLOAT_EQ(merged.custom[3], 4);   // arrow 1 of frame 0: 0 + 4 x 1
    EXPECT_FLOAT_EQ(merged.custom[6], 1);   // frame 1
    EXPECT_FLOAT_EQ(merged.custom[21], 7);  // arrow 1 of frame 3
    // Each triangle's indices are moved past the corners before it, so the last one ends at 21 +
    // 2.
    EXPECT_EQ(merged.indices.back(), 23u);
    EXPECT_EQ((*packed)[1][0].mesh->surface(0).arrays.positions.size(), 12u);  // frames 4 and 5

    // Windows narrower than their stride would leave frames out: refused, in every build.
    EXPECT_FALSE(FlipbookPack::pack(frames, 3, 4));
    // With a stride of 0 the next window would never start further on.
    EXPECT_FALSE(FlipbookPack::pack(frames, 4, 0));
    // Windows wider than their stride merely overlap and leave no frame out.
    EXPECT_TRUE(FlipbookPack::pack(frames, 6, 4));
}

class FlipbookPackedTest : public FlipbookArtTest {
protected:
    // A packed scene: "packs" with the given named values and `holders` holders of one
    // glowing and one solid mesh each.
    void packed(const std::string& name, const std::string& extras, int holders) {
        // Nodes refer to each other by place, so the order of writing matters: "packs" is node 0,
        // the holders follow from 1, and then come two meshes for each. With 3 holders, the last
        // has nodes 8 and 9.
        std::string nodes = R"([{"name": "packs", "extras": )" + extras + R"(, "children": [)";
        for (int i = 0; i < holders; i++) nodes += std::string(i ? ", " : "") + std::to_string(1 + i);
        nodes += "]}";
        for (int i = 0; i < holders; i++) {
            char holder[16];
            // Holders are found by name, four digits counted from 0; the "gap" model further down
            // is refused because its one holder is p0001.
            std::snprintf(holder, sizeof holder, "p%04d", i);
            const int mesh = 1 + holders + 2 * i;
            nodes += std::string(R"(, {"name": ")") + holder + R"(", "children": [)" +
                     std::to_string(mesh) + ", " + std::to_string(mesh + 1) + "]}";
        }
        for (int i = 0; i < holders; i++) {
            char holder[16];
            std::snprintf(holder, sizeof holder, "p%04d", i);
            nodes += std::string(R"(, {"name": ")") + holder + R"(_luz", "mesh": 0})";
            // This mesh has the same layer word as the one before it and differs in being solid,
            // so the layer does not tell the two apart.
            nodes += std::string(R"(, {"name": ")") + holder + R"(_luz", "mesh": 1})";
        }
        model(name, nodes + "]", "[0]");
    }
};

TEST_F(FlipbookPackedTest, APackedSceneGivesOneListAWindow) {
    // Ten frames in windows of 4 need the three holders. The scene holds 10 frames made from 7,
    // and the entry has to give the 7.
    packed("rain", R"({"pack": 4, "frames": 10, "source_frames": 7, "pivots": [[0, 0], [1, -2]],
                       "made_for": [20, 0, 1.5]})", 3);
    engine::LogCapture log;
    const auto art = read(entry("rain", 20, 7));
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->frames, 10);
    EXPECT_EQ(art->source_frames, 7);
    EXPECT_EQ(art->pack, 4);
    // A scene that gives no stride gets one equal to its pack.
    EXPECT_EQ(art->stride, 4);
    // Ten packed frames of 50 ms; the 7 source frames would give 350.
    EXPECT_EQ(art->msec, 500);
    EXPECT_EQ(art->pivots, (std::vector<Vec2>{{0, 0}, {1, -2}}));
    EXPECT_EQ(art->made_for, (std::vector<double>{20, 0, 1.5}));
    ASSERT_EQ(art->pieces.size(), 3u);
    ASSERT_EQ(art->pieces[2].size(), 2u);
    EXPECT_FALSE(art->pieces[2][0].solid);
    EXPECT_TRUE(art->pieces[2][1].solid);
    EXPECT_EQ(art->pieces[2][1].at, engine::Mat4());

    // The pack, times and windows are the ones windows_of gives for delays of 0 and 100 ms. With a
    // stride of 4 the second window reaches the last frame, so two holders are enough.
    packed("cells", R"({"pack": 6, "stride": 4, "frames": 10, "source_frames": 10,
                        "pivots": [[0, 0]], "windows_at": [0, 300, 600], "windows": [0, 1, -1]})", 2);
    const auto cells = read(entry("cells", 20, 10));
    ASSERT_TRUE(cells) << log.errors().at(0);
    EXPECT_EQ(cells->windows_at, (std::vector<int32_t>{0, 300, 600}));
    EXPECT_EQ(cells->windows, (std::vector<int32_t>{0, 1, -1}));
}

TEST_F(FlipbookPackedTest, BadPacksAreRefused) {
    // One pivot more than the limit of 32. Its case has 40 frames and 10 holders, which fit a pack
    // of 4, so the pivots are its one fault.
    std::string many = "[";
    for (int i = 0; i < 33; i++) many += std::string(i ? ", " : "") + "[" + std::to_string(i) + ", 0]";
    many += "]";
    const std::string S = "assets/effects3d/";
    // Several faults share a reason: a missing pack, missing pivots, two holders where 10 frames
    // need three, a pack narrower than its stride, no frames, two times for one window, and window
    // 3 where the last is 2. Source frames are compared with the entry's under a reason of their
    // own.
    const struct {
        std::string extras;
        int holders;
        int frames;
        std::string reason;
    } cases[] = {
        {R"({"pack": 4, "frames": 10, "pivots": [[0, 0]]})", 3, 10,
         "was packed from no frames, not 10"},
        {R"({"pack": 4, "frames": 10, "source_frames": 9, "pivots": [[0, 0]]})", 3, 10,
         "was packed from 9 frames, not 10"},
        {R"({"frames": 10, "source_frames": 10, "pivots": [[0, 0]]})", 3, 10,
         "has packs of no frames, points or count"},
        {R"({"pack": 4, "frames": 10, "source_frames": 10})", 3, 10,
         "has packs of no frames, points or count"},
        {R"({"pack": 4, "frames": 10, "source_frames": 10, "pivots": [[0, 0]]})", 2, 10,
         "has packs of no frames, points or count"},
        {R"({"pack": 3, "stride": 4, "frames": 10, "source_frames": 10, "pivots": [[0, 0]]})", 3, 10,
         "has packs of no frames, points or count"},
        {R"({"pack": 4, "frames": 0, "source_frames": 10, "pivots": [[0, 0]]})", 1, 10,
         "has packs of no frames, points or count"},
        {R"({"pack": 4, "frames": 10, "source_frames": 10, "pivots": [[0, 0]],
             "windows_at": [0, 5], "windows": [0]})", 3, 10, "has packs of no frames, points or count"},
        {R"({"pack": 4, "frames": 10, "source_frames": 10, "pivots": [[0, 0]],
             "windows_at": [0], "windows": [3]})", 3, 10, "has packs of no frames, points or count"},
        {R"({"pack": 4, "frames": 40, "source_frames": 40, "pivots": )" + many + "}", 10, 40,
         "has 33 pivots, more than the 32 its shaders take"},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const auto& c = cases[i];
        // Each case gets a model name of its own, which also shows up in the expected reason.
        const std::string name = "bad" + std::to_string(i);
        packed(name, c.extras, c.holders);
        engine::LogCapture log;
        EXPECT_FALSE(read(entry(name, 20, c.frames))) << c.reason;
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"Flipbook art: " + S + name + ".gltf " + c.reason});
    }
    // A missing holder, and a packed mesh on no layer.
    model("gap", R"([{"name": "packs", "extras": {"pack": 4, "frames": 4, "source_frames": 4,
                      "pivots": [[0, 0]]}, "children": [1]}, {"name": "p0001"}])", "[0]");
    // The mesh has the same name as its holder and is reported as p0000_2, so the suffix comes
    // from loading the scene and not from this text.
    model("wordless", R"([{"name": "packs", "extras": {"pack": 4, "frames": 4, "source_frames": 4,
                           "pivots": [[0, 0]]}, "children": [1]}, {"name": "p0000", "children": [2]},
                          {"name": "p0000", "mesh": 0}])", "[0]");
    for (auto [name, reason] : {std::pair{"gap", "has no pack 0"},
                                std::pair{"wordless", "has a packed mesh on no layer, p0000_2"}}) {
        engine::LogCapture log;
        EXPECT_FALSE(read(entry(name, 20, 4)));
        EXPECT_EQ(log.errors(), std::vector<std::string>{"Flipbook art: " + S + name + ".gltf " + reason});
    }
    // A one-render book with packed solid pieces has no material to draw them.
    packed("solid", R"({"pack": 4, "frames": 4, "source_frames": 4, "pivots": [[0, 0]]})", 1);
    engine::LogCapture log;
    EXPECT_FALSE(read(entry("solid", 20, 4, R"("one_render": true)")));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"Flipbook art: a one_render book packed with solid pieces"});
}

}  // namespace
