// The world view's picture chain off screen on the software GL, in the test server's hamlet
// with the shipped art and ground cover: the map picture and its resampling draw only in frames
// in which something in the world changed, not in frames in which only the screen around the
// view did (rain falling over the world among them); and the vignette over it. In rain the
// screen is drawn again only over the view; a pointer resting on a figure reads the figures
// picture back only when the pointer or the figure moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "../../engine/display_fixture.h"
#include "content/art_catalog.h"
#include "content/outfit_catalog.h"
#include "content/item_pictures.h"
#include "content/world_cover.h"
#include "content/world_motion.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/png.h"
#include "engine/render_target.h"
#include "hamlet_content.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/world_input.h"
#include "presentation/world/world_overlays.h"
#include "presentation/world/world_view.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr int64_t START = 100000;
constexpr int64_t FRAME = 16;

using hamlet::Content;
using hamlet::content;
using hamlet::share_off;

struct StillScreen : engine::Screen {
    void update(const engine::FrameTime&) override {}
};

// The hamlet around the character at the start.
// A ground item type of the default world other than `than`: what a tile's ground is changed to.
const ItemType* other_ground(const ItemType* than) {
    for (const auto& [position, stack] : content().world.tiles)
        for (const GameWorld::Item& i : stack)
            if (const ItemType* t = content().items->get_type(i.id);
                t && t->has(ItemType::GROUND) && t != than)
                return t;
    return nullptr;
}

struct Hamlet {
    std::unique_ptr<engine::VideoDisplay> display = test_display::open_offscreen(WIDTH, HEIGHT);
    GameState state;
    WeatherAreas weather;
    std::unique_ptr<WorldOverlays> overlays;
    std::unique_ptr<OutfitCatalog> outfits;
    std::unique_ptr<OutfitFigures> models;
    std::unique_ptr<FigureStage> stage;
    Atlas atlas;
    WorldView view;
    int64_t now = START;
    StillScreen screen;

    // With a weather kind of 0 or more the view's overlays show that weather, held; without
    // cover there are no swaying tufts; with figures, creatures with 3D models are drawn as
    // figures of the figure stage.
    explicit Hamlet(int held_weather = -1, bool cover = true, bool figures = false) {
        if (!display) return;
        if (figures) {
            outfits = OutfitCatalog::load_from(content().paths);
            models = std::make_unique<OutfitFigures>(content().paths);
            stage = std::make_unique<FigureStage>(
                [this](const OutfitModel& m) { return models->figure(m); }, &display->canvas(), 1, 1);
            view.outfits = outfits.get();
            view.atlas = &atlas;
            view.figures = stage.get();
            view.renderer3d = display->renderer3d();
        }
        if (held_weather >= 0) {
            weather = WeatherAreas::load_from(content().paths);
            WorldOverlays::Content oc;
            oc.weather = &weather;
            oc.paths = &content().paths;
            overlays = std::make_unique<WorldOverlays>(state, oc, [this] { return now; });
            view.overlays = overlays.get();
            view.forced_weather = held_weather;
        }
        view.draw_cover = cover;
        Content& c = content();
        for (const auto& [position, stack] : c.world.tiles)
            for (const GameWorld::Item& i : stack)
                if (const ItemType* type = c.items->get_type(i.id))
                    state.map.add_thing(position, Thing(std::make_shared<Item>(*type, i.count)));
        state.world_light_intensity = 255;
        state.world_light_color = 215;
        state.player.id = 0x10000001;
        state.player.server_position = c.world.start;
        state.player.has_position = true;
        CreaturePtr own = state.get_or_add_creature(state.player.id);
        own->kind = Creature::Kind::PLAYER;
        own->outfit.look_type = 302;
        own->position = c.world.start;
        own->is_on_map = true;
        state.map.add_thing(c.world.start, Thing(own));
        state.map.take_changes();
        view.pictures = c.pictures.get();
        view.cover = &c.cover;
        view.motion = &c.motion;
        // The view takes the left part of the screen; the rest is the screen's own.
        view.set_rect({0, 0, float(WIDTH - 40), float(HEIGHT)});
        view.setup(state, c.art.get(), display->canvas(), display->canvas().root());
    }
    engine::Image frame() {
        view.update(now += FRAME);
        return display->screenshot();
    }
    void shown_frame() {  // drawn as a frame of the game is, only where it changed
        view.update(now += FRAME);
        display->end_frame(screen);
    }

    // The shipped rat (a 3D model) two tiles east and one south of the start, drawn until its
    // figure is measured.
    void add_measured_rat(uint32_t id) {
        const Position start = content().world.start;
        const Position at = {start.x + 2, start.y + 1, start.z};
        CreaturePtr rat = state.get_or_add_creature(id);
        rat->kind = Creature::Kind::MONSTER;
        rat->outfit.look_type = 21;
        rat->position = at;
        rat->is_on_map = true;
        state.map.add_thing(at, Thing(rat));
        for (int f = 0; f < 400 && (f < 10 || view.measuring_figures()); ++f) shown_frame();
    }
};

TEST(WorldViewOffscreen, TheMapPictureAndItsResamplingDrawOnlyWhenTheWorldChanged) {
    ASSERT_TRUE(content().ok);
    Hamlet h;
    ASSERT_TRUE(h.display);
    engine::RenderTarget* map = h.view.map_picture();
    ASSERT_TRUE(map);
    h.frame();
    const engine::Image first = h.frame();
    // The map picture and the across pass (the pass down's kept picture is followed apart).
    constexpr int64_t PICTURES = 2;
    const engine::RenderTarget* kept = h.view.kept_view_picture();
    const auto drawings = [&] {
        int64_t n = 0;
        for (engine::RenderTarget* t : h.display->canvas().targets())
            if (t != kept) n += t->times_drawn();
        return n;
    };

    // Each change, then how many of the view's pictures draw in the frame after it.
    const Position start = content().world.start;
    const Position beside = {start.x + 2, start.y, start.z};
    const ItemType* was = h.state.map.find_tile(beside)->things.front().item->type;
    ASSERT_TRUE(was->has(ItemType::GROUND));
    const ItemType* other = other_ground(was);
    ASSERT_TRUE(other);
    engine::CanvasItem& beside_view = h.display->canvas().root().add_child();
    struct Change {
        const char* what;
        std::function<engine::Image()> make;
        int64_t drawings;
    };
    const Change changes[] = {
        {"nothing", [&] { return h.display->screenshot(); }, 0},
        {"the screen beside the view",
         [&] {
             beside_view.rect({float(WIDTH - 30), 10, 20, 20}, {200, 40, 40, 255});
             return h.display->screenshot();
         },
         0},
        {"the view's frame a second later: the tufts sway",
         [&] {
             h.now += 1000;
             return h.frame();
         },
         PICTURES},
        {"a tile of ground beside the character",
         [&] {
             h.state.map.remove_at(beside, 0);
             h.state.map.add_thing(beside, Thing(std::make_shared<Item>(*other, 0)));
             return h.frame();
         },
         PICTURES},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int64_t before = drawings();
        const engine::Image shot = c.make();
        EXPECT_EQ(drawings() - before, c.drawings);
        // A picture that stands is still shown: the view is never left black.
        EXPECT_LT(share_off(first, shot, 24), 0.2);
    }
    // Standing, the swaying tufts draw the pictures again only when a tip may have moved by
    // half a px, not at every frame: at this view's two picture px a world px, 1.8 world px of
    // sway, about 15 times a second against 62 frames.
    const int64_t before = drawings();
    for (const int64_t from = h.now; h.now - from < 1000;) h.frame();
    EXPECT_GE(drawings() - before, PICTURES * 4);
    EXPECT_LE(drawings() - before, PICTURES * 16);
    const engine::Image last = h.display->screenshot();
    EXPECT_GT(share_off(first, last, 24), 0.001);  // the world moved on in the view
    EXPECT_EQ(last.pixel(WIDTH - 20, 20), (engine::Color{200, 40, 40, 255}));
}

// While the world's picture changes from frame to frame the pass down goes to the screen; once
// it stood for a frame the pass is drawn once more into a kept picture, which the screen then
// shows px for px, the same px, while only what lies beside or over the world changes.
TEST(WorldViewOffscreen, AStandingWorldIsShownFromItsKeptPictureWithoutResamplingAgain) {
    ASSERT_TRUE(content().ok);
    Hamlet h;
    ASSERT_TRUE(h.display);
    engine::RenderTarget* kept = h.view.kept_view_picture();
    ASSERT_TRUE(kept);
    const Position start = content().world.start;
    const Position beside = {start.x + 2, start.y, start.z};
    const Thing ground = h.state.map.find_tile(beside)->things.front();
    const ItemType* other = other_ground(ground.item->type);
    ASSERT_TRUE(other);
    engine::CanvasItem& mark = h.display->canvas().root().add_child();
    int turn = 0;
    // A frame at the same clock moment (nothing sways) in which the mark beside the view moves,
    // and the ground beside the character changes or not.
    const auto still_frame = [&](bool change_world) {
        if (change_world) {
            h.state.map.remove_at(beside, 0);
            h.state.map.add_thing(beside,
                                  turn % 2 ? ground : Thing(std::make_shared<Item>(*other, 0)));
        }
        mark.clear();
        mark.rect({float(WIDTH - 30), float(10 + turn++ % 20), 20, 20}, {200, 40, 40, 255});
        h.view.update(h.now);
        return h.display->screenshot();
    };
    h.frame();
    struct Step {
        const char* what;
        bool change_world;
        int64_t kept_drawings;  // -1: not asked
    };
    // Two frames of one kind in a row choose the way: drawn whole (as every frame that changes
    // is here, taken by a screenshot), the pass down goes to the screen; stood, the kept picture
    // is shown. Between them the way stays.
    const Step steps[] = {
        {"the world changes", true, -1},
        {"again, after a frame that changed", true, 0},
        {"and again", true, 0},
        {"it stands, after frames that changed", false, 0},
        {"it stood for a frame", false, 0},
        {"it stood for two frames", false, 1},
        {"and stands", false, 0},
        {"it changes after frames that stood", true, 1},
        {"it changes after a frame that changed", true, 1},
        {"it changes after two frames that changed", true, 0},
    };
    engine::Image direct, shown;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int64_t before = kept->times_drawn();
        const engine::Image shot = still_frame(step.change_world);
        if (step.kept_drawings >= 0) {
            EXPECT_EQ(kept->times_drawn() - before, step.kept_drawings);
        }
        if (&step == &steps[3]) direct = shot;
        if (&step == &steps[6]) shown = shot;
    }
    // The world's px are the same through the kept picture (the mark aside), but for the
    // rounding of a few px.
    ASSERT_FALSE(direct.empty());
    ASSERT_FALSE(shown.empty());
    const engine::Rect view = {0, 0, WIDTH - 40, HEIGHT};
    EXPECT_EQ(share_off(direct.cropped(view), shown.cropped(view), 8), 0.0);
    EXPECT_LT(share_off(direct.cropped(view), shown.cropped(view), 0), 0.01);
}

}  // namespace

// The vignette is an item of its own over the world: the screen's px darken toward the view's
// corners and stay opaque (no px of the view is see-through, so screenshots and saved pictures
// show it), the middle is untouched, and the picture is the golden's
// (tests/presentation/world/view_golden/hamlet_vignette.png).
TEST(WorldViewOffscreen, TheVignetteDarkensTheCornersAndLeavesThePictureOpaque) {
    ASSERT_TRUE(content().ok);
    Hamlet h;
    ASSERT_TRUE(h.display);
    ASSERT_TRUE(h.view.vignette_item());
    h.frame();
    const engine::Image shaded = h.frame();
    h.view.vignette_item()->set_visible(false);
    const engine::Image plain = h.display->screenshot();
    h.view.vignette_item()->set_visible(true);
    const int w = WIDTH - 40;
    long see_through = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < w; ++x) see_through += shaded.pixel(x, y).a != 255;
    EXPECT_EQ(see_through, 0);
    const auto brightness = [](const engine::Image& image, int x0, int y0, int side) {
        double sum = 0;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x) {
                const engine::Color c = image.pixel(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    struct Corner {
        const char* what;
        int x, y;
    };
    const Corner corners[] = {{"top left", 0, 0}, {"top right", w - 8, 0},
                              {"bottom left", 0, HEIGHT - 8}, {"bottom right", w - 8, HEIGHT - 8}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.what);
        const double ratio = brightness(shaded, c.x, c.y, 8) / brightness(plain, c.x, c.y, 8);
        EXPECT_GT(ratio, 1.0 - WorldView::VIGNETTE_DEPTH - 0.02);
        EXPECT_LT(ratio, 1.0 - WorldView::VIGNETTE_DEPTH * 0.8);
    }
    EXPECT_EQ(brightness(shaded, w / 2 - 8, HEIGHT / 2 - 8, 16),
              brightness(plain, w / 2 - 8, HEIGHT / 2 - 8, 16));
    test_display::expect_like_golden_at(shaded,
                                        "tests/presentation/world/view_golden/hamlet_vignette.png",
                                        {6, true, 0.005});
}

// The vignette is drawn only around the middle it leaves as it is, and the picture is the one
// it makes over the whole view, at this size and at one whose middle lies between px.
TEST(WorldViewOffscreen, TheVignetteDrawnAroundItsUntouchedMiddleIsTheWholeViewsVignette) {
    ASSERT_TRUE(content().ok);
    Hamlet h;
    ASSERT_TRUE(h.display);
    const std::unique_ptr<engine::Texture> white = engine::Texture::from_image(
        engine::Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
    for (const engine::Vec2 size : {engine::Vec2{WIDTH - 40, HEIGHT}, engine::Vec2{WIDTH - 41, HEIGHT - 3}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        h.view.set_rect({0, 0, size.x, size.y});
        h.frame();
        const engine::Image ring = h.frame();
        engine::CanvasItem& vignette = *h.view.vignette_item();
        // Two triangles a rectangle, each rectangle's area from its first three corners.
        const std::vector<engine::Vertex2D>& v = vignette.local_vertices();
        double covered = 0;
        for (size_t i = 0; i + 2 < v.size(); i += 3)
            covered += std::abs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                                (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2.0;
        EXPECT_NEAR(covered, double(size.x) * size.y * (1.0 - 0.2), 0.05 * size.x * size.y);
        vignette.clear();
        vignette.whole_texture(*white, {0, 0, size.x, size.y});
        const engine::Image whole = h.display->screenshot();
        EXPECT_EQ(share_off(ring, whole, 0), 0.0);
        h.view.set_rect({0, 0, size.x + 1, size.y});  // lays the vignette anew at the next frame
    }
}

// Rain moves in every frame, yet it lies over the resampled picture: the map picture draws in
// rain as often as in clear weather (only when the world under it changes), while the screen
// shows the drops moving from frame to frame, over the view alone, taking the world's light.
TEST(WorldViewOffscreen, RainFallsOverTheResampledPictureWhichStands) {
    ASSERT_TRUE(content().ok);
    struct Run {
        int64_t map_drawings = 0;
        double moved = 0;  // the share of the view's px that differ between two frames
        engine::Image shot;
    };
    const auto run = [](int weather) {
        Hamlet h(weather, false);
        Run r;
        if (!h.display) return r;
        // Past the weather's fade-in.
        for (const int64_t from = h.now; h.now - from < 1200;) h.frame();
        const int64_t before = h.view.map_picture()->times_drawn();
        engine::Image last = h.frame();
        for (int i = 0; i < 30; i++) {
            const engine::Image shot = h.frame();
            r.moved = std::max(r.moved, share_off(last, shot, 24));
            last = shot;
        }
        r.map_drawings = h.view.map_picture()->times_drawn() - before;
        r.shot = last;
        // The drops are drawn (in the item over the resampled picture), in rain only.
        if (weather == 1) {
            EXPECT_GT(h.overlays->weather()->drawn_quads(), 100u);
        } else {
            EXPECT_EQ(h.overlays->weather()->drawn_quads(), 0u);
        }
        return r;
    };
    const Run clear = run(0);
    const Run rain = run(1);
    ASSERT_FALSE(clear.shot.empty());
    EXPECT_LE(rain.map_drawings, clear.map_drawings + 1);
    EXPECT_LT(rain.map_drawings, 30 / 2);
    EXPECT_GT(rain.moved, 0.002);  // the drops fall
    // The screen beside the view stays the screen's own.
    for (int y = 0; y < HEIGHT; y += 7)
        for (int x = WIDTH - 38; x < WIDTH; x += 5)
            ASSERT_EQ(rain.shot.pixel(x, y), clear.shot.pixel(x, y)) << x << "," << y;
}

// Over the picture the light item no longer multiplies the drops: each takes the light where it
// falls, as the light picture shows it (one cell a tile, filtered between the cells' middles).
TEST(WorldOverlaysLight, TheLightAtAPointIsTheLightPicturesFilteredColour) {
    LightMap light({20, 16}, 32);
    light.set_global_light(0, LightMap::WHITE);
    light.minimum_intensity = 0;
    light.clear();
    light.add_light({5 * 32 + 16, 5 * 32 + 16}, 6, 215);
    engine::Image picture = engine::Image::make(20, 16);
    light.update(picture);
    const engine::Vec2 origin = {1000, 2000};
    struct Case {
        const char* what;
        engine::Vec2 point;
    };
    const Case cases[] = {
        {"a cell's middle", {origin.x + 5 * 32 + 16, origin.y + 5 * 32 + 16}},
        {"between two cells", {origin.x + 6 * 32, origin.y + 5 * 32 + 16}},
        {"a corner cell's outer edge", {origin.x, origin.y}},
        {"past the far corner", {origin.x + 2000, origin.y + 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Color got = WorldOverlays::light_at(light, origin, c.point);
        // The same filtering the light item's linear sampler gives, from the picture.
        const float fx = std::clamp((c.point.x - origin.x) / 32 - 0.5f, 0.0f, 19.0f);
        const float fy = std::clamp((c.point.y - origin.y) / 32 - 0.5f, 0.0f, 15.0f);
        const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, 19), y1 = std::min(y0 + 1, 15);
        const float ax = fx - float(x0), ay = fy - float(y0);
        const auto at = [&](int x, int y) { return picture.pixel(x, y); };
        const float r = (at(x0, y0).r * (1 - ax) + at(x1, y0).r * ax) * (1 - ay) +
                        (at(x0, y1).r * (1 - ax) + at(x1, y1).r * ax) * ay;
        EXPECT_NEAR(got.r, r, 1.0);
        EXPECT_EQ(got.a, 255);
    }
    // Lit where the light stands, dark far from it.
    EXPECT_GT(WorldOverlays::light_at(light, origin, cases[0].point).r,
              WorldOverlays::light_at(light, origin, cases[3].point).r + 40);
}

// In rain the drops fall over the view every frame: the screen is drawn again over the view only,
// not beside it, and the picture those frames leave is the whole frame's.
TEST(WorldViewOffscreen, InRainTheScreenIsDrawnAgainOnlyOverTheView) {
    ASSERT_TRUE(content().ok);
    Hamlet h(1, false);
    ASSERT_TRUE(h.display);
    engine::CanvasItem& beside = h.display->canvas().root().add_child();
    beside.rect({float(WIDTH - 40), 0, 40, float(HEIGHT)}, {40, 90, 160, 255});
    for (const int64_t from = h.now; h.now - from < 1200;) h.shown_frame();  // past the fade-in
    const int64_t over_view = int64_t(WIDTH - 40 + 2) * HEIGHT;
    int drawn = 0;
    for (int i = 0; i < 30; i++) {
        h.shown_frame();
        const int64_t px = h.display->canvas().stats().damaged_px;
        EXPECT_LE(px, over_view) << i;
        drawn += px > 0;
    }
    EXPECT_GT(drawn, 15);  // the drops fall
    const engine::Image kept = h.display->shown();
    const engine::Image whole = h.display->screenshot();
    EXPECT_LT(share_off(kept, whole, 2), 1e-9);
    // A change beside the view draws there again too.
    beside.set_modulate({200, 200, 200, 255});
    h.shown_frame();
    EXPECT_GT(h.display->canvas().stats().damaged_px, over_view);
    EXPECT_LT(share_off(h.display->shown(), h.display->screenshot(), 2), 1e-9);
}

// Standing, what changes in the world (what stirs by itself beside a figure, a tile's ground)
// draws the map picture again only where it changed, a small part of it, and its resampling and
// the screen only there: the view those frames leave is the whole frame's.
TEST(WorldViewOffscreen, StandingTheMapPictureIsDrawnAgainOnlyWhereTheWorldChanged) {
    ASSERT_TRUE(content().ok);
    Hamlet h(-1, false, true);  // no tufts: the wind sways them all at once
    ASSERT_TRUE(h.display && h.stage && h.outfits && h.outfits->problem.empty());
    const Position start = content().world.start;
    h.add_measured_rat(40);
    ASSERT_FALSE(h.view.measuring_figures());
    for (int f = 0; f < 10; ++f) h.shown_frame();
    engine::RenderTarget& map = *h.view.map_picture();
    const engine::RenderTarget* figures = h.stage->texture() ? h.stage->texture()->target() : nullptr;
    ASSERT_TRUE(figures);
    const int64_t map_px = int64_t(map.width()) * map.height();
    const int64_t view_px = int64_t(WIDTH - 40) * HEIGHT;
    // One frame: the px of the map picture drawn again (-1: drawn whole), and of the screen.
    const auto frame = [&] {
        const int64_t before = map.times_drawn();
        h.shown_frame();
        std::vector<engine::Rect> changed;
        if (map.times_drawn() == before) return std::pair<int64_t, int64_t>{0, 0};
        if (!map.changed_since(before, changed)) return std::pair<int64_t, int64_t>{-1, 0};
        int64_t px = 0;
        for (const engine::Rect& r : changed) px += int64_t(r.w) * r.h;
        return std::pair{px, h.display->canvas().stats().damaged_px};
    };
    for (int f = 0; f < 60; ++f) {
        SCOPED_TRACE(f);
        const auto [px, shown] = frame();
        EXPECT_GE(px, 0);  // never whole
        EXPECT_LT(px, map_px / 4);
        EXPECT_LT(shown, view_px / 3);
    }
    {
        SCOPED_TRACE("a tile's ground");
        const Position beside = {start.x - 2, start.y, start.z};
        const ItemType* was = h.state.map.find_tile(beside)->things.front().item->type;
        const ItemType* other = other_ground(was);
        ASSERT_TRUE(other);
        h.state.map.remove_at(beside, 0);
        h.state.map.add_thing(beside, Thing(std::make_shared<Item>(*other, 0)));
        const auto [px, shown] = frame();
        EXPECT_GT(px, 0);
        EXPECT_LT(px, map_px / 4);
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, view_px / 3);
    }
    const engine::Image kept = h.display->shown();
    const engine::Image whole = h.display->screenshot();
    EXPECT_LT(share_off(kept, whole, 1), 1e-9);
}

// Standing in the swaying grass, the map picture is drawn again at the wind's steps, which move
// no tip by more than half a world px: as often at render scale 3 (zoomed in) as at 1, where each
// step moves a tip by three times the picture px.
TEST(WorldViewOffscreen, TheWindStepsAsOftenAtEveryRenderScale) {
    ASSERT_TRUE(content().ok);
    Hamlet h;
    ASSERT_TRUE(h.display);
    engine::RenderTarget& map = *h.view.map_picture();
    // The map picture's drawings in five seconds of standing frames at a zoom, and its scale.
    const auto drawings_at = [&](int zoom_steps) {
        h.view.zoom_by(zoom_steps);
        for (int f = 0; f < 10; ++f) h.shown_frame();
        const int64_t before = map.times_drawn();
        for (const int64_t from = h.now; h.now - from < 5000;) h.shown_frame();
        return std::pair{map.times_drawn() - before, h.view.layout().render_scale};
    };
    const auto [near_one, scale_one] = drawings_at(0);
    const auto [near_three, scale_three] = drawings_at(int(WorldView::ZOOMS.size()) - 1);
    ASSERT_EQ(scale_one, 1);
    ASSERT_EQ(scale_three, 3);
    // The hamlet's fastest tufts (1.8 world px of sway) move at most 3.7 world px a second, a
    // step of 0.5 px in 135 ms: some 37 steps in five seconds, besides what else stirs.
    EXPECT_GE(near_one, 30) << near_three;
    EXPECT_LE(near_three, near_one + near_one / 4) << near_one;
}

// The world input asks every frame what the pointer points at; resting on a creature drawn as a
// 3D figure, the figures picture is read back only in frames in which the pointer moved or the
// figure was drawn again.
TEST(WorldViewOffscreen, APointerRestingOnAFigureReadsItsPictureOnlyWhenEitherMoved) {
    ASSERT_TRUE(content().ok);
    Hamlet h(-1, false, true);
    ASSERT_TRUE(h.display && h.stage && h.outfits && h.outfits->problem.empty());
    constexpr uint32_t RAT_ID = 40;
    h.add_measured_rat(RAT_ID);
    ASSERT_FALSE(h.view.measuring_figures());
    h.shown_frame();
    const int slot = h.stage->slot_index(RAT_ID);
    ASSERT_GE(slot, 0);
    // A point of the view over the rat's figure.
    std::optional<engine::Vec2> over;
    for (float y = 0; y < HEIGHT && !over; y += 3)
        for (float x = 0; x < WIDTH - 40 && !over; x += 3)
            if (const Creature* c = h.view.creature_under({x, y}); c && c->id == RAT_ID) over = {x, y};
    ASSERT_TRUE(over);

    WorldInput input;
    input.setup(h.view, {}, h.state);
    const Creature* pointed_at = nullptr;
    engine::ScopedConnection pointing =
        input.pointed.connect([&](WorldInput::Click, const Creature* c) { pointed_at = c; });
    const auto move_to = [&](engine::Vec2 p) {
        engine::InputEvent motion;
        motion.type = engine::InputType::MOUSE_MOTION;
        motion.x = p.x;
        motion.y = p.y;
        input.first_look(motion, h.now);
    };
    // Frames with the pointer resting: the reads, and the frames in which the figure was asked
    // to be drawn again.
    const auto rest = [&](int frames) {
        const int64_t reads = h.stage->cover_reads();
        int64_t redrawn = 0;
        for (int i = 0; i < frames; ++i) {
            const int64_t asked = h.stage->slot(slot).asked;
            h.view.update(h.now += FRAME);
            input.update(h.now);
            h.display->end_frame(h.screen);
            redrawn += h.stage->slot(slot).asked != asked;
        }
        return std::pair{h.stage->cover_reads() - reads, redrawn};
    };
    move_to(*over);
    const auto [reads, redrawn] = rest(40);
    ASSERT_TRUE(pointed_at);
    EXPECT_EQ(pointed_at->id, RAT_ID);
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, 1 + redrawn);
    EXPECT_LT(redrawn, 40);
    // The pointer moved by a px: read once more, then rests again.
    move_to({over->x + 1, over->y});
    const auto [moved_reads, moved_redrawn] = rest(20);
    EXPECT_GE(moved_reads, 1);
    EXPECT_LE(moved_reads, 1 + moved_redrawn);
}
