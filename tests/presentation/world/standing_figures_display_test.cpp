// Standing 3D figures in the world view off screen on the software GL, in the test server's
// hamlet: a figure standing in its clip is posed again only when a px of it may move, on one grid
// of the clock for every figure, and the pictures of a second of frames look as they do when each
// frame poses it anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/display_fixture.h"
#include "content/art_catalog.h"
#include "content/item_pictures.h"
#include "content/outfit_catalog.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/render_target.h"
#include "hamlet_content.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/world_view.h"

namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 320;
constexpr int64_t START = 100000;
constexpr int64_t FRAME = 16;
constexpr int ADVENTURER = 302;  // looks of data/outfits.json with a 3D model
constexpr int RAT = 21;
constexpr int TROLL = 15;

using hamlet::Content;
using hamlet::content;
using hamlet::share_off;

// The hamlet around the character at the start without its animated items or ground cover (only
// the figures move), the
// character and two creatures standing beside it, all drawn as measured 3D figures.
struct Standing {
    std::unique_ptr<engine::VideoDisplay> display = test_display::open_offscreen(WIDTH, HEIGHT);
    GameState state;
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(content().paths);
    OutfitFigures models{content().paths};
    Atlas atlas;
    std::unique_ptr<FigureStage> stage;
    WorldView view;
    int64_t now = START;

    explicit Standing(bool stepped) {
        if (!display || !outfits || !outfits->problem.empty()) return;
        Content& c = content();
        for (const auto& [position, stack] : c.world.tiles)
            for (const GameWorld::Item& i : stack)
                if (const ItemType* type = c.items->get_type(i.id); type && !animated(*type))
                    state.map.add_thing(position, Thing(std::make_shared<Item>(*type, i.count)));
        state.world_light_intensity = 255;
        state.world_light_color = 215;
        state.player.id = 0x10000001;
        state.player.server_position = c.world.start;
        state.player.has_position = true;
        add(state.player.id, c.world.start, ADVENTURER, Creature::Kind::PLAYER);
        add(0x40000001, {c.world.start.x + 1, c.world.start.y + 1, c.world.start.z}, RAT,
            Creature::Kind::MONSTER);
        add(0x40000002, {c.world.start.x - 2, c.world.start.y, c.world.start.z}, TROLL,
            Creature::Kind::MONSTER);
        state.map.take_changes();
        stage = std::make_unique<FigureStage>(
            [this](const OutfitModel& m) { return models.figure(m); }, &display->canvas(), 1, 1);
        stage->use_pieces(&models);
        stage->steps_standing = stepped;
        display->views3d.push_back(stage->view());
        view.pictures = c.pictures.get();
        view.outfits = outfits.get();
        view.atlas = &atlas;
        view.figures = stage.get();
        view.renderer3d = display->renderer3d();
        view.set_rect({0, 0, float(WIDTH), float(HEIGHT)});
        view.setup(state, c.art.get(), display->canvas(), display->canvas().root());
        for (int f = 0; f < 100 && view.measuring_figures(); ++f) frame();
        for (int f = 0; f < 10; ++f) frame();  // every figure shown and settled
    }
    static bool animated(const ItemType& type) {
        const ArtCatalog::ItemArt* art = content().art->art_of(type);
        return (art && art->animated()) || content().pictures->phase_ms_of(type.id) > 0;
    }
    bool ready() const { return display && stage && !view.measuring_figures(); }
    void add(uint32_t id, const Position& at, int look, Creature::Kind kind) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->kind = kind;
        c->outfit.look_type = look;
        c->position = at;
        c->is_on_map = true;
        state.map.add_thing(at, Thing(c));
    }
    engine::Image frame() {
        view.update(now += FRAME);
        return display->screenshot();
    }
};

}  // namespace

// A second of 16 ms frames: the figures picture and the map picture draw only at the figures'
// steps (all on one grid: the map draws no more often than the fastest figure needs), far fewer
// times than frames, and each frame's picture looks like the one of a view that poses every
// figure at every frame.
TEST(StandingFiguresOffscreen, AStandingFigureIsPosedOnlyWhenAPxOfItMayMove) {
    ASSERT_TRUE(content().ok);
    constexpr int FRAMES = 62;
    struct Run {
        std::vector<engine::Image> shots;
        int64_t figure_drawings = 0, map_drawings = 0;
        int64_t fastest_step = SwayClock::LONGEST_STEP_MSEC;  // of the figures shown
    };
    // One view at a time: a texture is sent to one display's GL only.
    const auto run = [&](bool stepped) {
        Run r;
        Standing s(stepped);
        EXPECT_TRUE(s.ready());
        if (!s.ready()) return r;
        for (uint32_t id : {s.state.player.id, 0x40000001u, 0x40000002u}) {
            const int i = s.stage->slot_index(id);
            EXPECT_GE(i, 0) << id;
            if (i < 0) continue;
            const FigureStage::Slot& slot = s.stage->slot(i);
            PosedFigure& posed = *slot.posed.at(slot.look_type);
            EXPECT_FALSE(posed.key().empty()) << id;  // stands in its clip
            r.fastest_step = std::min(r.fastest_step, s.stage->stand_step_msec(posed, posed.key()));
        }
        engine::RenderTarget* map = s.view.map_picture();
        const int64_t figures_before = s.stage->view()->times_drawn(),
                      map_before = map->times_drawn();
        for (int f = 0; f < FRAMES; ++f) r.shots.push_back(s.frame());
        r.figure_drawings = s.stage->view()->times_drawn() - figures_before;
        r.map_drawings = map->times_drawn() - map_before;
        return r;
    };
    const Run stepped = run(true), live = run(false);
    ASSERT_EQ(stepped.shots.size(), size_t(FRAMES));
    ASSERT_EQ(live.shots.size(), size_t(FRAMES));
    // Posed live, the figures and the map draw at every frame.
    EXPECT_EQ(live.figure_drawings, FRAMES);
    EXPECT_EQ(live.map_drawings, FRAMES);
    // Stepped: the figures picture draws only at the fastest figure's steps (the others' steps
    // fall on the same frames), and the map picture only when the figures drew.
    const int64_t steps = FRAMES * FRAME / stepped.fastest_step;
    EXPECT_GE(stepped.fastest_step, 2 * FRAME);
    EXPECT_GE(stepped.figure_drawings, steps - 1);
    EXPECT_LE(stepped.figure_drawings, steps + 1);
    EXPECT_LE(stepped.map_drawings, stepped.figure_drawings);
    EXPECT_GE(stepped.map_drawings, steps - 1);
    // The live figures moved in that second; at every frame the stepped picture lies no further
    // from the live one than the live one from itself 128 ms (the longest step of these
    // figures) earlier, and on the mean (a stepped pose lags half a step on the mean) no further
    // than the live one from itself half that time earlier, on the mean. (The live picture's
    // greatest change from one frame to the next is no measure of that: rounded bodies change a
    // few px a frame, where the straight edges of boxes flipped whole columns at once.)
    constexpr int LAG = 8;
    for (int by : {24, 96}) {
        SCOPED_TRACE(by);
        double worst = 0, mean = 0, lagged = 0, half_lagged = 0, neighbour = 0;
        for (int f = 0; f < FRAMES; ++f) {
            const double off = share_off(stepped.shots[size_t(f)], live.shots[size_t(f)], by);
            worst = std::max(worst, off);
            mean += off / FRAMES;
            if (f >= LAG)
                lagged = std::max(
                    lagged, share_off(live.shots[size_t(f - LAG)], live.shots[size_t(f)], by));
            if (f >= LAG / 2)
                half_lagged +=
                    share_off(live.shots[size_t(f - LAG / 2)], live.shots[size_t(f)], by) /
                    (FRAMES - LAG / 2);
            if (f >= 1)
                neighbour = std::max(
                    neighbour, share_off(live.shots[size_t(f - 1)], live.shots[size_t(f)], by));
        }
        EXPECT_GT(neighbour, 0.0);
        EXPECT_LE(worst, lagged);
        EXPECT_LE(mean, half_lagged);
    }
}

// The step follows the clip's fastest point and the picture's density.
TEST(StandingFiguresOffscreen, TheStepFollowsTheClipsFastestPointAndTheDensity) {
    ASSERT_TRUE(content().ok);
    Standing s(true);
    ASSERT_TRUE(s.ready());
    const int slot = s.stage->slot_index(0x40000002u);
    ASSERT_GE(slot, 0);
    const FigureStage::Slot& troll = s.stage->slot(slot);
    PosedFigure& posed = *troll.posed.at(troll.look_type);
    const OutfitModel* model = s.outfits->model_of(TROLL);
    ASSERT_TRUE(model);
    const engine::Json& stance = FigureStage::stance_of(*model, {}, FigureStage::Bearing::SHEATHED);
    ASSERT_TRUE(stance["stand"].is_string());
    const std::string clip = stance["stand"].as_string();
    const double speed = posed.fastest_in(clip);  // units a second
    ASSERT_GT(speed, 0.0);
    std::vector<int64_t> steps;
    for (int density : {1, 2, 3}) {
        s.stage->set_density(density);
        const int64_t step = s.stage->stand_step_msec(posed, clip);
        SCOPED_TRACE(density);
        const double px_per_ms = speed / FigureStage::UNIT_PER_PX * density / 1000.0;
        EXPECT_LE(px_per_ms * double(step), SwayClock::STEP_PX);
        if (step < SwayClock::LONGEST_STEP_MSEC) {
            EXPECT_GT(px_per_ms * double(step + 1), SwayClock::STEP_PX);  // not needlessly fine
        }
        steps.push_back(step);
    }
    EXPECT_GE(steps[0], steps[1]);
    EXPECT_GE(steps[1], steps[2]);
}

// The fastest point read from the posed positions alone is exactly the one of the whole posed
// meshes, sampled at the same poses, for every model standing here.
TEST(StandingFiguresOffscreen, TheFastestPointIsThatOfTheWholePosedMeshes) {
    ASSERT_TRUE(content().ok);
    Standing s(true);
    ASSERT_TRUE(s.ready());
    for (const uint32_t id : {0x10000001u, 0x40000001u, 0x40000002u}) {
        SCOPED_TRACE(id);
        const int slot = s.stage->slot_index(id);
        ASSERT_GE(slot, 0);
        const FigureStage::Slot& standing = s.stage->slot(slot);
        PosedFigure& posed = *standing.posed.at(standing.look_type);
        const OutfitModel* model = s.outfits->model_of(standing.look_type);
        ASSERT_TRUE(model);
        const engine::Json& stance =
            FigureStage::stance_of(*model, {}, FigureStage::Bearing::SHEATHED);
        ASSERT_TRUE(stance["stand"].is_string());
        const std::string clip = stance["stand"].as_string();
        const double found = posed.fastest_in(clip);

        const double length = posed.length_of(clip);
        const int steps = std::max(2, int(std::ceil(length * PosedFigure::SPEED_SAMPLES)));
        const double dt = length / double(steps);
        double want = 0;
        std::vector<engine::Vec3> before;
        for (int k = 0; k <= steps; ++k) {
            posed.play(clip, dt * double(k));
            std::vector<engine::Vec3> now;
            posed.root().each([&](engine::Node3D& n) {
                engine::MeshInstance3D* mesh = engine::as_mesh(&n);
                if (!mesh || !mesh->mesh() || !n.visible_in_tree()) return;
                for (size_t i = 0; i < mesh->mesh()->surface_count(); ++i) {
                    const engine::MeshArrays whole = engine::posed_arrays(*mesh, i);
                    now.insert(now.end(), whole.positions.begin(), whole.positions.end());
                }
            });
            if (k > 0 && now.size() == before.size())
                for (size_t i = 0; i < now.size(); ++i)
                    want = std::max(want, double((now[i] - before[i]).length()) / dt);
            before = std::move(now);
        }
        EXPECT_GT(want, 0.0);
        EXPECT_EQ(found, want);
    }
}
