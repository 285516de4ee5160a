// The field wall stage without a display: slots taken on first paint and freed when their item
// leaves, the 37th wall on its item art, walls keyed by tile and item, rising from the moment
// an item appeared, sheet cells and their phases, and the vines of a tile.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "model/game_state.h"
#include "presentation/effects3d/field_wall_stage.h"

namespace {

using engine::Json;

// Feeds the field wall stage hand-made walls and clock times and checks the slots, poses and
// picture regions it answers with. walls() reads one force wall shared by two items and one vines
// wall from inline JSON, and Map holds the tiles those items lie on. Painting through wall_of
// takes a slot, appeared sets the moment a rise counts from, update poses again, and keep_only
// frees the slots whose item has left the map. A test therefore changes the map first and calls
// keep_only after it. Sheets, vines, time steps and slot rectangles are checked through static
// functions that need no stage.
FieldWallArt walls() {
    std::string problem;
    const std::optional<Json> root = Json::parse(R"({"format": 1, "walls": {
        "force_wall": {"kind": "force", "items": [1005, 1006], "width_tiles": 0.9, "height_tiles": 1.4,
                       "rise_msec": 400, "pulse_msec": 1100, "runes_msec": 3200,
                       "colors": {"core": "6fb4ff", "edge": "e6f4ff", "rune": "b8e4ff", "ground": "3a7fd9b0"}},
        "vines": {"kind": "vines", "items": [1004], "vines": 14, "length_tiles": [0.45, 0.95],
                  "spread_tiles": 0.34, "tilt_degrees": [8, 34], "born_msec": [0, 350],
                  "grow_msec": [400, 800], "close_msec": 1200,
                  "colors": {"bark": "4d6b2e", "tip": "a6cc52", "venom": "b25ad9", "dry": "6b5638"}}}})",
                                                 &problem);
    EXPECT_TRUE(root) << problem;
    FieldWallArt art = FieldWallArt::read(*root, "walls.json", DataFiles(engine::Paths("/nowhere", "/nowhere")));
    EXPECT_EQ(art.problem, "");
    return art;
}

// The two item types carry the ids listed under force_wall, so both draw the same kind of wall
// while remaining different items.
struct Map {
    GameState state;
    ItemType force, other;
    Map() {
        force.id = 1005;
        other.id = 1006;
    }
    void put(const Position& p, const ItemType& type) { state.map.add_thing(p, Thing(std::make_shared<Item>(type, 0))); }
};

}  // namespace

TEST(FieldWallStage, SlotsAreTakenOnFirstPaintAndFreedWhenTheItemLeaves) {
    FieldWallStage stage(nullptr, walls(), nullptr);
    Map map;
    // An id without a wall takes no slot, so the stage still has nothing to render.
    EXPECT_FALSE(stage.wall_of(900, {1, 1, 7}, 0));  // no wall: the item's own art
    EXPECT_FALSE(stage.renders());
    for (int i = 0; i < 37; i++) map.put({100 + i, 100, 7}, map.force);
    for (int i = 0; i < 36; i++) {
        const std::optional<WallDraw> d = stage.wall_of(1005, {100 + i, 100, 7}, 1000);
        ASSERT_TRUE(d);
        // The 96 px square is centred across the tile, -32 + 48 = 16, and its middle is 20 px
        // above the tile's: -52 + 48 = -4.
        EXPECT_EQ(d->offset, (engine::Vec2{-32, -52}));
        EXPECT_EQ(d->size, (engine::Vec2{96, 96}));
        EXPECT_EQ(d->frame_msec, 0);
        const engine::Vec2 c = FieldWallStage::slot_corner(i);
        EXPECT_EQ(d->region.x, c.x);
        // Slot corners are square coordinates; the picture is foreshortened, so y shrinks and x
        // does not.
        EXPECT_FLOAT_EQ(d->region.y, float(c.y * 0.809017));
    }
    EXPECT_TRUE(stage.renders());
    EXPECT_FALSE(stage.wall_of(1005, {136, 100, 7}, 1000));  // the 37th keeps its item art
    // A wall already standing when first painted shows fully raised at once.
    EXPECT_EQ(stage.slots()[0].since, 1000 - FieldWallStage::LONG_STANDING_MSEC);
    // The node's address tells posing from building: a rebuilt wall would put another child under
    // the pivot.
    const engine::Node3D* built = &stage.slots()[3].pivot->child(0);
    ASSERT_TRUE(stage.wall_of(1005, {103, 100, 7}, 1100));
    EXPECT_EQ(&stage.slots()[3].pivot->child(0), built);  // posed, not built again
    map.state.map.remove_at({103, 100, 7}, 0);
    // Removing the item does not free the slot by itself; keep_only compares the slots with the
    // map and empties the pivot.
    stage.keep_only(map.state.map);
    EXPECT_EQ(stage.used(), 35u);
    EXPECT_EQ(stage.slots()[3].pivot->child_count(), 0u);
    // The wall refused before gets the freed slot 3 simply by being painted again.
    const std::optional<WallDraw> late = stage.wall_of(1005, {136, 100, 7}, 1200);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->region.x, FieldWallStage::slot_corner(3).x);
    // The same scale again does nothing; scale 2 doubles the regions.
    stage.set_density(2);
    const std::optional<WallDraw> twice = stage.wall_of(1005, {136, 100, 7}, 1200);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->region.w, 192);
    EXPECT_FLOAT_EQ(twice->region.h, float(96 * 2 * 0.809017));
    // All 37 tiles are cleared, the one at x = 103 for a second time, so that no slot finds its
    // item.
    for (int i = 0; i < 37; i++) map.state.map.remove_at({100 + i, 100, 7}, 0);
    stage.keep_only(map.state.map);
    stage.update(1300);
    EXPECT_EQ(stage.used(), 0u);
    EXPECT_FALSE(stage.renders());
}

TEST(FieldWallStage, WallsRiseFromTheirAppearanceAndTwoItemsOnATileKeepTheirOwnSlots) {
    FieldWallStage stage(nullptr, walls(), nullptr);
    Map map;
    const Position at = {50, 50, 7};
    map.put(at, map.force);
    map.put(at, map.other);
    // Told before the first paint, the stage counts the rise from 2000 instead of taking the wall
    // as long standing.
    stage.appeared(at, 1005, 2000);
    ASSERT_TRUE(stage.wall_of(1005, at, 2200));  // half its rise in
    const FieldWallStage::Slot& slot = stage.slots()[0];
    EXPECT_EQ(slot.since, 2000);
    // 200 of 400 ms is half the rise, and the curve is 1 - (1 - 0.5)^3 = 0.875: quick at first,
    // slow at the end.
    EXPECT_NEAR(slot.box->transform().scale.y, 0.875, 1e-6);
    EXPECT_DOUBLE_EQ(FieldWallStage::raised_at(*slot.wall, 200), 0.875);
    // Past the 400 ms the height stays at 1 instead of following the curve on.
    EXPECT_DOUBLE_EQ(FieldWallStage::raised_at(*slot.wall, 999), 1.0);
    // Both wall items on the tile: each its own slot, and repainting either builds nothing.
    ASSERT_TRUE(stage.wall_of(1006, at, 2200));
    // Slots are keyed by tile and item. Keyed by tile alone, the two walls would take the slot
    // from each other and be built anew at each repaint.
    const engine::Node3D* first = &stage.slots()[0].pivot->child(0);
    const engine::Node3D* second = &stage.slots()[1].pivot->child(0);
    for (int repaint = 0; repaint < 3; repaint++) {
        ASSERT_TRUE(stage.wall_of(1005, at, 2300));
        ASSERT_TRUE(stage.wall_of(1006, at, 2300));
    }
    EXPECT_EQ(stage.used(), 2u);
    EXPECT_EQ(&stage.slots()[0].pivot->child(0), first);
    EXPECT_EQ(&stage.slots()[1].pivot->child(0), second);
    // The same item sent again starts its rise again.
    stage.appeared(at, 1005, 5000);
    // No paint is needed for this: update poses the wall at 100 of 400 ms, a quarter of the rise,
    // which gives 1 - 0.75^3 = 0.578.
    stage.update(5100);
    EXPECT_EQ(stage.slots()[0].since, 5000);
    EXPECT_NEAR(stage.slots()[0].box->transform().scale.y, 1 - 0.75 * 0.75 * 0.75, 1e-6);
}

TEST(FieldWallStage, SheetsLoopTheirCellsWithAPhaseATile) {
    FieldWallArt::Wall wall;
    wall.kind = "sheet";
    wall.picture = std::make_shared<engine::Image>(engine::Image::make(192, 96));
    // Four by two cells on a 192 by 96 picture makes each cell 48 px square, and 1.5 tiles of 32
    // px draws it at that same size.
    wall.grid = {4, 2};
    wall.frames = 8;
    wall.fps = 10;
    wall.tiles = 1.5;
    wall.foot = {0.5f, 0.75f};
    const std::unique_ptr<engine::Texture> sheet = engine::Texture::from_image(*wall.picture);
    const std::optional<WallDraw> d = FieldWallStage::sheet_of(wall, sheet.get(), {10, 10, 7}, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size, (engine::Vec2{48, 48}));
    // The foot is the point of the cell, as a fraction of its size, that lands on the tile's
    // middle: 0.5 * 48 = 24 and 0.75 * 48 = 36.
    EXPECT_EQ(d->offset, (engine::Vec2{16 - 24, 16 - 36}));
    EXPECT_EQ(d->frame_msec, 100);  // 10 fps: repainted at least every 100 ms
    EXPECT_TRUE(d->glows);
    const int f = FieldWallStage::loop_frame(8, 10, {10, 10, 7}, 0);
    // Cells run row by row, so a frame of 5 would be column 1, row 1, at (48, 48).
    EXPECT_EQ(d->region, (engine::RectF{float(f % 4 * 48), float(f / 4 * 48), 48, 48}));
    // 250 ms at 10 fps is two whole frames; the phase shifts the start by whole cells and the
    // remainder wraps at 8.
    EXPECT_EQ(FieldWallStage::loop_frame(8, 10, {10, 10, 7}, 250), (f + 2) % 8);
    // Eight neighbouring pairs are compared, and two may match by chance since there are only
    // eight phases.
    int differ = 0;
    for (int x = 0; x < 8; x++) {
        differ += FieldWallStage::loop_frame(8, 10, {x, 3, 7}, 0) != FieldWallStage::loop_frame(8, 10, {x + 1, 3, 7}, 0);
    }
    EXPECT_GE(differ, 6);  // neighbours as a rule loop at other phases
    EXPECT_EQ(FieldWallStage::loop_frame(1, 10, {4, 4, 7}, 12345), 0);
}

TEST(FieldWallStage, VinesOfATileAreAlwaysTheSameAndStayOnIt) {
    const FieldWallArt art = walls();
    const FieldWallArt::Wall& vines = *art.wall_of(1004);
    // Asking twice for one tile must give equal vines, or they would jump whenever the wall is
    // built again.
    const std::vector<FieldWallStage::Vine> a = FieldWallStage::vines_of(vines, {7, 9, 7});
    const std::vector<FieldWallStage::Vine> b = FieldWallStage::vines_of(vines, {7, 9, 7});
    const std::vector<FieldWallStage::Vine> c = FieldWallStage::vines_of(vines, {8, 9, 7});
    ASSERT_EQ(a.size(), 14u);
    // A tile is 32 px of 0.01 units, so the lengths given in tiles are scaled by 0.32.
    const double t = 0.32;
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].basis, b[i].basis);
        EXPECT_LE(std::abs(a[i].foot.x), 0.34 * t + 1e-6);
        EXPECT_GE(a[i].length, 0.45 * t - 1e-9);
        EXPECT_LE(a[i].length, 0.95 * t + 1e-9);
        EXPECT_LE(a[i].tilt, 34 * engine::PI / 180 + 1e-9);
        EXPECT_GE(a[i].born, 0.0);
        // Times are in seconds here: the latest birth and the longest growth, 0.35 + 0.8 = 1.15,
        // end before the 1.2 of close_msec.
        EXPECT_LE(a[i].born + a[i].grows, 1.2);
        // The basis maps a vine of unit height, so (0, 1, 0) is its tip. The ranges alone would
        // not keep it on the tile: a foot at 0.34 with a length of 0.95 leaning out 34 degrees
        // reaches about 0.87 tiles, while the limit is 0.45.
        const engine::Vec3 top = a[i].basis.point({0, 1, 0});
        EXPECT_LE(std::abs(top.x), 0.9 * t / 2 + 1e-4) << i;
        EXPECT_LE(std::abs(top.z), 0.9 * t / 2 + 1e-4) << i;
    }
    EXPECT_NE(a[0].basis, c[0].basis);
}

TEST(FieldWallStage, StepsAndSlotRectangles) {
    struct Step {
        int64_t now, step;
        uint32_t phase;
        int64_t start;
    };
    // A step starts where time plus phase is a multiple of the step: 56 + 10 = 66 for a time of
    // 100. Negative times round down, so -1 belongs to -66, and a phase of 70 counts as 4.
    for (const Step& c : {Step{0, 66, 0, 0}, Step{65, 66, 0, 0}, Step{66, 66, 0, 66}, Step{100, 66, 10, 122 - 66},
                          Step{122, 66, 10, 122}, Step{-1, 66, 0, -66}, Step{-66, 66, 0, -66}, Step{5, 1, 3, 5},
                          Step{5, 66, 66 + 4, 62 - 66}}) {
        const int64_t s = FieldWallStage::step_start(c.now, c.step, c.phase);
        EXPECT_EQ(s, c.start) << c.now << " " << c.step << " " << c.phase;
        // The step found must contain the time: its start is included, its end is not.
        EXPECT_LE(s, c.now);
        EXPECT_GT(s + c.step, c.now);
    }
    // The slots' rectangles cover the picture's rows without a gap or a shared row.
    for (int density : {1, 2, 3}) {
        int bottom = 0;
        for (int row = 0; row < FieldWallStage::GRID_Y; row++) {
            const engine::Rect r = FieldWallStage::slot_rect(row * FieldWallStage::GRID_X, density);
            // A row is 96 * 0.809 = 77.67 px at density 1, not a whole number. Rounding each
            // height by itself would drift, so neighbouring rows must share one rounded edge.
            EXPECT_EQ(r.y, bottom) << density << " " << row;
            EXPECT_EQ(FieldWallStage::slot_rect(row * FieldWallStage::GRID_X + 1, density).x, r.x + r.w);
            bottom = r.y + r.h;
        }
        EXPECT_NEAR(bottom, FieldWallStage::STAGE_PX * density * FieldWallStage::DEPTH_SCALE, 1.0);
    }
}
