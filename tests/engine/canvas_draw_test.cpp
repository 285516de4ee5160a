// Pixel probes of the canvas drawn off-screen on the software GL.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "display_fixture.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/render_target.h"

using namespace engine;
using namespace test_display::colors;
using test_display::expect_like_golden;
using test_display::open_offscreen;
using test_display::show;

namespace {

TEST(CanvasDraw, OrderFollowsDrawIndexAcrossTheWholeRange) {
    auto d = open_offscreen(64, 64);
    ASSERT_TRUE(d);
    CanvasItem& root = d->canvas().root();
    root.rect({0, 0, 64, 64}, GREY);  // the parent's own commands lie under its children
    root.add_child(131072).rect({0, 0, 32, 32}, RED);
    root.add_child(-1).rect({0, 0, 48, 48}, GREEN);
    root.add_child(65536).rect({16, 16, 32, 32}, BLUE);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 8, 8, RED);
    EXPECT_PIXEL(shot, 24, 24, RED);
    EXPECT_PIXEL(shot, 40, 40, BLUE);
    EXPECT_PIXEL(shot, 40, 8, GREEN);
    EXPECT_PIXEL(shot, 60, 60, GREY);
}

struct BlendCase {
    const char* name;
    BlendMode mode;
    Color source;
    Color expected;  // over opaque mid grey
};

TEST(CanvasDraw, BlendModesMeetWhatIsUnder) {
    const BlendCase cases[] = {
        {"alpha", BlendMode::ALPHA, {255, 0, 0, 128}, {191, 64, 64, 255}},
        {"multiply", BlendMode::MULTIPLY, {255, 128, 0, 255}, {128, 64, 0, 255}},
        {"multiply half", BlendMode::MULTIPLY, {0, 0, 0, 128}, {64, 64, 64, 255}},
        {"add", BlendMode::ADD, {100, 0, 20, 255}, {228, 128, 148, 255}},
        {"add half", BlendMode::ADD, {100, 0, 0, 128}, {178, 128, 128, 255}},
        {"premultiplied", BlendMode::PREMULTIPLIED, {128, 0, 0, 128}, {192, 64, 64, 255}},
        {"replace", BlendMode::REPLACE, {0, 255, 0, 255}, {0, 255, 0, 255}},
    };
    auto d = open_offscreen(16, 16);
    ASSERT_TRUE(d);
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasItem& root = d->canvas().root();
        root.remove_children();
        root.add_child().rect({0, 0, 16, 16}, GREY);
        CanvasItem& top = root.add_child(1);
        top.set_blend(c.mode);
        // The colour as a texture's pixels, and as a plain rectangle (vertex colours are
        // always straight, so the premultiplied case has only the texture).
        auto pic = Texture::from_image(Image::make(2, 2, PixelFormat::RGBA8, c.source));
        top.whole_texture(*pic, {0, 0, 8, 16});
        bool straight = c.mode != BlendMode::PREMULTIPLIED;
        if (straight) top.rect({8, 0, 8, 16}, c.source);
        Image shot = d->screenshot();
        EXPECT_PIXEL(shot, 4, 8, c.expected);
        if (straight) {
            EXPECT_PIXEL(shot, 12, 8, c.expected);
        }
        root.remove_children();  // before the texture goes
    }
}

TEST(CanvasDraw, OpacityModulationAndClipsApplyToChildren) {
    auto d = open_offscreen(64, 64);
    ASSERT_TRUE(d);
    d->canvas().clear_color = BLACK;
    CanvasItem& parent = d->canvas().root().add_child();
    parent.set_opacity(0.5f);
    parent.set_modulate({255, 0, 255, 255});
    parent.set_clip({0, 0, 32, 32});
    parent.set_transform(Transform2D::translation(8, 8));
    parent.add_child().rect({-8, -8, 64, 64}, WHITE);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 10, 10, (Color{128, 0, 128, 255}));
    EXPECT_PIXEL(shot, 4, 4, BLACK);    // left of the clip (clip is in the parent's space)
    EXPECT_PIXEL(shot, 45, 20, BLACK);  // right of it
}

TEST(CanvasDraw, TexturesSampleNearestOrLinearPerDrawAndTranspose) {
    auto d = open_offscreen(64, 64);
    ASSERT_TRUE(d);
    Image pic = Image::make(2, 1);
    pic.set_pixel(0, 0, BLACK);
    pic.set_pixel(1, 0, WHITE);
    auto tex = Texture::from_image(pic);
    CanvasItem& it = d->canvas().root().add_child();
    it.whole_texture(*tex, {0, 0, 32, 8}, WHITE, TextureFilter::NEAREST);
    it.whole_texture(*tex, {0, 8, 32, 8}, WHITE, TextureFilter::LINEAR);
    Image strip = Image::make(2, 1);
    strip.set_pixel(0, 0, RED);
    strip.set_pixel(1, 0, GREEN);
    auto tex2 = Texture::from_image(strip);
    it.texture_rect(*tex2, {40, 0, 8, 32}, {0, 0, 2, 1}, WHITE, TextureFilter::NEAREST, true);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 15, 4, BLACK);
    EXPECT_PIXEL(shot, 17, 4, WHITE);
    Color mid = shot.pixel(16, 12);
    EXPECT_NEAR(mid.r, 128, 12) << show(mid);
    EXPECT_PIXEL(shot, 44, 4, RED);  // rows became columns: the first texel on top
    EXPECT_PIXEL(shot, 44, 28, GREEN);

    // Updated in place: only the new texel changes.
    Image one = Image::make(1, 1, PixelFormat::RGBA8, BLUE);
    tex->update(one, 0, 0);
    shot = d->screenshot();
    EXPECT_PIXEL(shot, 4, 4, BLUE);
    EXPECT_PIXEL(shot, 28, 4, WHITE);
    d->canvas().root().remove_children();
}

TEST(CanvasDraw, ShapesCoverWhatTheyShould) {
    auto d = open_offscreen(100, 100);
    ASSERT_TRUE(d);
    d->canvas().clear_color = BLACK;
    CanvasItem& it = d->canvas().root().add_child();
    Vec2 line[3] = {{10, 10}, {90, 10}, {90, 50}};
    it.polyline(line, RED, 4);
    it.rounded_box({10, 60, 30, 30}, 10, GREEN);
    it.arc({70, 75}, 15, 0, 6.2831853f, BLUE, 0);
    Vertex2D tri[3] = {{20, 20, 0, 0, RED}, {50, 20, 0, 0, GREEN}, {20, 50, 0, 0, BLUE}};
    uint32_t idx[3] = {0, 1, 2};
    it.triangles(nullptr, tri, idx);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 50, 10, RED);
    EXPECT_PIXEL(shot, 50, 14, BLACK);
    EXPECT_PIXEL(shot, 90, 30, RED);
    EXPECT_PIXEL(shot, 25, 75, GREEN);
    EXPECT_PIXEL(shot, 11, 61, BLACK);  // the rounded corner
    EXPECT_PIXEL(shot, 70, 75, BLUE);
    EXPECT_PIXEL(shot, 57, 62, BLACK);  // outside the disc
    Color near_red = shot.pixel(21, 21);
    EXPECT_GT(near_red.r, 200) << show(near_red);  // per-vertex colours
}

TEST(CanvasDraw, GroupsComposeTheirChildrenBeforeTheOpacity) {
    auto d = open_offscreen(64, 32);
    ASSERT_TRUE(d);
    d->canvas().clear_color = BLACK;
    for (int g = 0; g < 2; ++g) {
        CanvasItem& holder = d->canvas().root().add_child();
        holder.set_opacity(0.5f);
        if (g == 1) holder.set_group(true, {2.0f, nullptr});
        holder.set_position(float(g * 32), 0);
        holder.add_child().rect({0, 0, 20, 20}, RED);
        holder.add_child().rect({10, 10, 20, 20}, BLUE);
    }
    Image shot = d->screenshot();
    // Per item, red shows through the blue; as a group, only the blue shows.
    EXPECT_PIXEL(shot, 15, 15, (Color{64, 0, 128, 255}));
    EXPECT_PIXEL(shot, 47, 15, (Color{0, 0, 128, 255}));
    EXPECT_PIXEL(shot, 37, 5, (Color{128, 0, 0, 255}));
    // The group item changes colour only: its layer is not drawn again.
    d->screenshot();
    d->canvas().root().child(1).set_opacity(1.0f);
    shot = d->screenshot();
    EXPECT_EQ(d->canvas().stats().layers_drawn, 0);
    EXPECT_PIXEL(shot, 47, 15, BLUE);
}

TEST(CanvasDraw, GroupsCanDrawTheirLayerThroughAMaterial) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    d->canvas().clear_color = BLACK;
    Shader swap("swap", "void main() { frag_color = canvas_texel(v_uv).bgra * v_color.a; }");
    Material material(swap);
    CanvasItem& group = d->canvas().root().add_child();
    group.set_group(true, {0, &material});
    group.add_child().rect({4, 4, 20, 20}, RED);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 10, 10, BLUE);
    EXPECT_PIXEL(shot, 28, 28, BLACK);
    // A child that moves makes the layer follow.
    group.child(0).set_position(6, 0);
    shot = d->screenshot();
    EXPECT_EQ(d->canvas().stats().layers_drawn, 1);
    EXPECT_PIXEL(shot, 8, 10, BLACK);
    EXPECT_PIXEL(shot, 28, 10, BLUE);
}

// A shader kept for the run draws on each display in turn: a later display builds its own
// program instead of using the first one's name.
TEST(CanvasDraw, ShadersKeptForTheRunDrawOnALaterDisplay) {
    Shader swap("swap_kept", "void main() { frag_color = canvas_texel(v_uv).bgra * v_color.a; }");
    Material material(swap);
    for (int display = 0; display < 2; ++display) {
        auto d = open_offscreen(32, 32);
        ASSERT_TRUE(d) << display;
        d->canvas().clear_color = BLACK;
        CanvasItem& group = d->canvas().root().add_child();
        group.set_group(true, {0, &material});
        group.add_child().rect({4, 4, 20, 20}, RED);
        const Image shot = d->screenshot();
        EXPECT_PIXEL(shot, 10, 10, BLUE) << display;
        EXPECT_PIXEL(shot, 28, 28, BLACK) << display;
    }
}

TEST(CanvasDraw, MaterialsTakeNamedParametersAndArrays) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    Shader shader("weights", R"(
uniform float weights[4];
uniform vec3 tint;
uniform int mode;
void main() {
    float s = weights[0] + weights[1] + weights[2] + weights[3];
    frag_color = mode == 2 ? vec4(tint * s, 1.0) : vec4(1.0, 0.0, 1.0, 1.0);
})");
    Material material(shader);
    float w[4] = {0.1f, 0.2f, 0.1f, 0.1f};
    material.set_floats("weights", w, 1);
    material.set("tint", 1.0f, 0.0f, 1.0f);
    material.set("mode", int32_t(2));
    material.set("not_there", 3.0f);  // ignored
    CanvasItem& it = d->canvas().root().add_child();
    it.set_material(&material);
    it.rect({0, 0, 32, 32}, WHITE);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 16, 16, (Color{128, 0, 128, 255}));

    // A program that does not build draws like no material, once logged.
    Shader broken("broken", "void main() { this is not a program }");
    Material bad(broken);
    LogCapture capture;
    it.set_material(&bad);
    shot = d->screenshot();
    EXPECT_TRUE(broken.failed);
    EXPECT_TRUE(capture.has_error_containing("broken"));
    EXPECT_PIXEL(shot, 16, 16, WHITE);
}

// Two materials of one shader: what the first sets does not reach the second's draw, which
// sees a parameter it leaves unset as 0, as a program just built does.
TEST(CanvasDraw, AParameterAnotherMaterialSetDoesNotReachTheNextDraw) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    Shader shader("tinted", R"(
uniform vec3 tint;
uniform float lift[2];
uniform int mode;
void main() { frag_color = vec4(tint + vec3(lift[1]) + vec3(float(mode) * 0.25), 1.0); })");
    Material red(shader), bare(shader);
    red.set("tint", 1.0f, 0.0f, 0.0f);
    const float lift[2] = {0.0f, 0.5f};
    red.set_floats("lift", lift, 1);
    red.set("mode", int32_t(1));
    CanvasItem& left = d->canvas().root().add_child();
    left.set_material(&red);
    left.rect({0, 0, 16, 32}, WHITE);
    CanvasItem& right = d->canvas().root().add_child();
    right.set_material(&bare);
    right.rect({16, 0, 16, 32}, WHITE);
    for (int frame = 0; frame < 2; frame++) {  // and again, once the program has drawn both
        const Image shot = d->screenshot();
        EXPECT_NEAR(shot.pixel(8, 16).r, 255, 2);
        EXPECT_NEAR(shot.pixel(8, 16).g, 191, 3);
        EXPECT_PIXEL(shot, 24, 16, (Color{0, 0, 0, 255}));
    }
}

TEST(CanvasDraw, AShaderCanMoveItsVerticesWithItsParameters) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    d->canvas().clear_color = BLACK;
    // The vertex colour's red says which corners move: only the top edge leans.
    Shader lean("lean", "void main() { frag_color = vec4(0.0, 0.0, 1.0, 1.0); }", R"(
uniform float shift;
void main() {
    vec2 pos = a_pos + vec2(shift * a_color.r, 0.0);
    gl_Position = canvas_position(pos);
    v_uv = a_uv;
    v_color = vec4(1.0);
    v_pos = pos;
})");
    Material material(lean);
    material.set("shift", 12.0f);
    CanvasItem& it = d->canvas().root().add_child();
    it.set_material(&material);
    const std::vector<Vertex2D> corners = {{4, 4, 0, 0, {255, 0, 0, 255}},
                                           {12, 4, 1, 0, {255, 0, 0, 255}},
                                           {12, 28, 1, 1, {0, 0, 0, 255}},
                                           {4, 28, 0, 1, {0, 0, 0, 255}}};
    const std::vector<uint32_t> quad = {0, 1, 2, 0, 2, 3};
    it.triangles(nullptr, corners, quad);
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 8, 26, BLUE);  // the foot stays
    EXPECT_PIXEL(shot, 20, 6, BLUE);  // the top moved right
    EXPECT_PIXEL(shot, 6, 6, BLACK);
    EXPECT_FALSE(lean.failed) << lean.problem;
}

TEST(CanvasDraw, GoldenSceneOfOrderingAndBlending) {
    auto d = open_offscreen(96, 64);
    ASSERT_TRUE(d);
    d->canvas().clear_color = {30, 40, 50, 255};
    CanvasItem& root = d->canvas().root();
    Color colors[3] = {RED, GREEN, BLUE};
    BlendMode modes[3] = {BlendMode::ALPHA, BlendMode::ADD, BlendMode::MULTIPLY};
    for (int i = 0; i < 3; ++i) {
        CanvasItem& it = root.add_child(2 - i);
        it.set_blend(modes[i]);
        Color c = colors[i];
        c.a = 180;
        it.rounded_box({float(8 + i * 22), float(8 + i * 10), 40, 30}, 8, c, WHITE, 2);
    }
    Vec2 pts[5] = {{5, 60}, {30, 45}, {50, 58}, {70, 40}, {90, 55}};
    root.add_child(10).polyline(pts, {255, 220, 0, 255}, 3);
    expect_like_golden(d->screenshot(), "scene.png");
}

TEST(CanvasDraw, GoldenOutlinedText) {
    FontResult font =
        Font::load_file(std::string(GAME_SOURCE_DIR) + "/assets/fonts/Inter-roman.var.ttf");
    ASSERT_TRUE(font.ok()) << font.error;
    auto d = open_offscreen(160, 40);
    ASSERT_TRUE(d);
    d->canvas().clear_color = {70, 90, 70, 255};
    FontStyle style;
    style.size = 20;
    style.weight = 700;
    ShapedText shaped = font.font->shape("Mire 42!", style);
    CanvasInk ink;
    ink.color = {250, 230, 120, 255};
    ink.outline_px = 2;
    CanvasItem& it = d->canvas().root().add_child();
    it.text(*font.font, shaped, 10, 28, ink);
    Image shot = d->screenshot();
    // Letters and their dark outline both show.
    int bright = 0, dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            Color c = shot.pixel(x, y);
            bright += c.r > 200 && c.g > 180;
            dark += c.r < 20 && c.g < 20;
        }
    EXPECT_GT(bright, 60);
    EXPECT_GT(dark, 60);
    expect_like_golden(shot, "outlined_text.png");
}

struct StillScreen : Screen {
    void update(const FrameTime&) override {}
};

// A frame in which nothing changed since the last drawn one issues no draws and keeps the
// picture; each kind of change draws the next frame again, and a screenshot after a frame that
// drew nothing still reads the picture as it stands.
TEST(CanvasDraw, AFrameInWhichNothingChangedIssuesNoDraws) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    StillScreen screen;
    Canvas& canvas = d->canvas();
    canvas.clear_color = BLACK;
    auto texture = Texture::from_image(Image::make(2, 2, PixelFormat::RGBA8, RED));
    RenderTarget target(canvas, 8, 8);
    target.set_update(TargetUpdate::ONCE);
    target.root().add_child().rect({0, 0, 8, 8}, GREEN);
    CanvasItem& box = canvas.root().add_child();
    box.rect({0, 0, 8, 8}, GREEN);
    canvas.root().add_child().whole_texture(*texture, {8, 0, 8, 8});
    canvas.root().add_child().whole_texture(target.texture(), {16, 0, 8, 8});
    Shader tint("tint", "uniform vec4 tint; void main() { frag_color = tint; }");
    Material tinted(tint);
    tinted.set("tint", RED);
    CanvasItem& shaded = canvas.root().add_child();
    shaded.set_material(&tinted);
    shaded.rect({24, 16, 8, 8}, WHITE);
    CanvasItem* added = nullptr;
    struct Change {
        const char* name;
        std::function<void()> change;
        int x, y;
        Color expected;
    };
    const Change changes[] = {
        {"nothing", [] {}, 4, 4, GREEN},
        {"an item's colour", [&] { box.set_modulate(GREY); }, 4, 4, (Color{0, 128, 0, 255})},
        {"an item added",
         [&] {
             added = &canvas.root().add_child();
             added->rect({0, 16, 8, 8}, WHITE);
         },
         4, 20, WHITE},
        {"an item hidden", [&] { added->set_visible(false); }, 4, 20, BLACK},
        {"a texture's pixels",
         [&] { texture->update(Image::make(2, 2, PixelFormat::RGBA8, WHITE), 0, 0); }, 12, 4,
         WHITE},
        {"a target drawn again",
         [&] {
             target.root().child(0).clear();
             target.root().child(0).rect({0, 0, 8, 8}, BLUE);
             target.draw_again();
         },
         20, 4, BLUE},
        {"a material's parameter", [&] { tinted.set("tint", BLUE); }, 28, 20, BLUE},
        {"the clear colour", [&] { canvas.clear_color = GREY; }, 28, 28, GREY},
        // Groups that have nothing to draw, or draw through a material, stand like the rest.
        {"a group with nothing in it", [&] { canvas.root().add_child().set_group(true); }, 28, 28,
         GREY},
        {"a group whose item draws through a material",
         [&] {
             CanvasItem& group = canvas.root().add_child();
             group.set_group(true);
             CanvasItem& inside = group.add_child();
             inside.set_material(&tinted);
             inside.rect({24, 24, 4, 4}, WHITE);
         },
         25, 25, BLUE},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        d->end_frame(screen);
        EXPECT_GT(canvas.stats().batches, 0);
        for (int still = 0; still < 2; ++still) {
            d->end_frame(screen);
            EXPECT_EQ(canvas.stats().batches, 0);
            EXPECT_EQ(canvas.stats().targets_drawn, 0);
        }
        Image shot = d->screenshot();
        EXPECT_PIXEL(shot, c.x, c.y, c.expected);
        d->end_frame(screen);  // the screenshot's picture is shown; nothing to draw again
        EXPECT_EQ(canvas.stats().batches, 0);
    }
    // Setting a parameter to the value it holds is no change; a new value of the same one is.
    tinted.set("spin", int32_t(3));
    tinted.set("sheet", *texture, TextureFilter::NEAREST);
    tinted.set_floats("tint_table", std::vector<float>{0.5f, 0.25f}, 2);
    d->end_frame(screen);
    const struct {
        const char* name;
        std::function<void()> set;
        bool draws;
    } sets[] = {
        {"the same colour", [&] { tinted.set("tint", BLUE); }, false},
        {"the same int", [&] { tinted.set("spin", int32_t(3)); }, false},
        {"the same texture", [&] { tinted.set("sheet", *texture, TextureFilter::NEAREST); }, false},
        {"the same array",
         [&] {
             tinted.set_floats("tint_table", std::vector<float>{0.5f, 0.25f}, 2);
         },
         false},
        {"another int", [&] { tinted.set("spin", int32_t(4)); }, true},
        {"another filter", [&] { tinted.set("sheet", *texture, TextureFilter::LINEAR); }, true},
        {"a shorter array", [&] { tinted.set_floats("tint_table", std::vector<float>{0.5f}, 1); },
         true},
        {"the same value as another kind", [&] { tinted.set("spin", 4.0f); }, true},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.name);
        s.set();
        d->end_frame(screen);
        EXPECT_EQ(canvas.stats().batches > 0, s.draws);
        d->end_frame(screen);
        EXPECT_EQ(canvas.stats().batches, 0);
    }
}

// Each kind of change draws the next frame again only around what changed (at most `most_px`
// px of the picture), and the picture that frame leaves is the one the whole frame drawn anew
// gives: overlapping items, a texture drawn enlarged and updated in part, a target, a material,
// a group and a clipped item; drawn straight into the off-screen surface, and through a kept
// picture shown whole (as a window is).
// The picture the frames left on the screen is, within 1 a channel, the one a frame that draws
// every target, layer and the screen whole gives.
void expect_shown_as_drawn_whole(VideoDisplay& d) {
    const Image shown = d.shown();
    const Image whole = d.screenshot();
    ASSERT_EQ(shown.width(), whole.width());
    ASSERT_EQ(shown.height(), whole.height());
    int off = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (!test_display::near(shown.pixel(x, y), whole.pixel(x, y), 1) && off++ == 0) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << show(shown.pixel(x, y))
                              << " not " << show(whole.pixel(x, y));
            }
    EXPECT_EQ(off, 0);
}

void draws_again_only_where_it_changed(bool through_kept_picture) {
    auto d = open_offscreen(96, 64);
    ASSERT_TRUE(d);
    d->draw_through_kept_picture(through_kept_picture);
    StillScreen screen;
    Canvas& canvas = d->canvas();
    canvas.clear_color = BLACK;
    CanvasItem& root = canvas.root();
    root.add_child(-10).rect({0, 0, 96, 64}, GREY);
    auto sheet = Texture::from_image(Image::make(32, 32, PixelFormat::RGBA8, RED));
    root.add_child().whole_texture(*sheet, {0, 0, 64, 64});  // twice its size
    CanvasItem& box = root.add_child();
    box.rect({8, 8, 8, 8}, GREEN);
    CanvasItem& over = root.add_child();
    over.rect({12, 12, 8, 8}, BLUE);
    RenderTarget target(canvas, 8, 8);
    target.set_update(TargetUpdate::CHANGED);
    target.root().add_child().rect({0, 0, 8, 8}, GREEN);
    root.add_child().whole_texture(target.texture(), {72, 0, 8, 8});
    Shader tint("tint", "uniform vec4 tint; void main() { frag_color = tint; }");
    Material tinted(tint);
    tinted.set("tint", RED);
    CanvasItem& shaded = root.add_child();
    shaded.set_material(&tinted);
    shaded.rect({72, 16, 8, 8}, WHITE);
    CanvasItem& group = root.add_child();
    group.set_group(true);
    group.set_opacity(0.5f);
    CanvasItem& inside = group.add_child();
    inside.rect({72, 40, 8, 8}, WHITE);
    CanvasItem& clipped = root.add_child();
    clipped.set_clip({80, 40, 8, 8});
    clipped.rect({76, 36, 16, 16}, BLUE);
    CanvasItem* added = nullptr;
    d->end_frame(screen);

    struct Change {
        const char* name;
        std::function<void()> change;
        int64_t most_px;
    };
    const Change changes[] = {
        {"an item's colour", [&] { box.set_modulate(RED); }, 10 * 10},
        {"an item moved", [&] { box.set_position(40, 40); }, 2 * 10 * 10},
        {"an item moved back", [&] { box.set_position(0, 0); }, 2 * 10 * 10},
        {"an item raised over another", [&] { box.set_draw_index(5); }, 10 * 10},
        {"an item hidden", [&] { over.set_visible(false); }, 10 * 10},
        {"an item shown", [&] { over.set_visible(true); }, 10 * 10},
        {"an item added",
         [&] {
             added = &root.add_child();
             added->rect({40, 8, 8, 8}, WHITE);
         },
         10 * 10},
        {"an item drawn again the same",
         [&] {
             added->clear();
             added->rect({40, 8, 8, 8}, WHITE);
         },
         0},
        {"an item removed", [&] { root.remove_child(*added); }, 10 * 10},
        {"a texture's pixels in part",
         [&] { sheet->update(Image::make(2, 2, PixelFormat::RGBA8, WHITE), 4, 4); }, 12 * 12},
        {"a target drawn again",
         [&] {
             target.root().child(0).clear();
             target.root().child(0).rect({0, 0, 8, 8}, BLUE);
         },
         10 * 10},
        {"a material's parameter", [&] { tinted.set("tint", BLUE); }, 10 * 10},
        {"a child in a group", [&] { inside.set_modulate(RED); }, 10 * 10},
        {"a group's opacity", [&] { group.set_opacity(1.0f); }, 10 * 10},
        {"a clip", [&] { clipped.set_clip({76, 36, 12, 12}); }, 2 * 14 * 14},
        {"the clear colour", [&] { canvas.clear_color = WHITE; }, 96 * 64},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        d->end_frame(screen);
        const int64_t px = canvas.stats().damaged_px;
        if (c.most_px > 0) {
            EXPECT_GT(px, 0);
        }
        EXPECT_LE(px, c.most_px);
        expect_shown_as_drawn_whole(*d);
        d->end_frame(screen);
        EXPECT_EQ(canvas.stats().batches, 0);
    }
}

TEST(CanvasDraw, AFrameDrawsAgainOnlyWhereItChanged) {
    {
        SCOPED_TRACE("into the surface");
        draws_again_only_where_it_changed(false);
    }
    SCOPED_TRACE("through a kept picture");
    draws_again_only_where_it_changed(true);
}


// One axis of a five-tap blur, as a resampling pass reads its picture: each px reads the texels
// up to two away along the axis.
const char* const SPREAD_BODY = R"(
uniform vec2 u_axis;
void main() {
    ivec2 size = ivec2(u_texture_size);
    ivec2 along = u_axis.x > 0.5 ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 at = clamp(ivec2(floor(v_uv * u_texture_size)), ivec2(0), size - 1);
    vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; i++)
        sum += texelFetch(u_texture, clamp(at + along * i, ivec2(0), size - 1), 0) * float(3 - abs(i));
    frag_color = sum / 9.0;
}
)";

// The px the last drawing of a target drew again, if it was drawn in this frame.
int64_t drawn_again(const RenderTarget& target, int64_t drawings_before) {
    if (target.times_drawn() == drawings_before) return 0;
    std::vector<Rect> rects;
    if (!target.changed_since(target.times_drawn() - 1, rects))
        return int64_t(target.width()) * target.height();
    int64_t px = 0;
    for (const Rect& r : rects) px += int64_t(r.w) * r.h;
    return px;
}

// A picture drawn off screen, enlarged twice each way by two one-dimensional passes that read
// two texels around their own, shown on the screen once through the kept second pass and once
// with the second pass drawn straight onto the screen: a change in the picture draws again, in
// the picture, the passes and the screen, only its own area (and the filter's reach).
TEST(CanvasDraw, ATargetAndItsResamplingDrawAgainOnlyWhereThePictureChanged) {
    auto d = open_offscreen(224, 80);
    ASSERT_TRUE(d);
    StillScreen screen;
    Canvas& canvas = d->canvas();
    canvas.clear_color = BLACK;
    RenderTarget picture(canvas, 48, 32);
    picture.set_update(TargetUpdate::CHANGED);
    picture.clear_color = {0, 0, 0, 255};
    CanvasItem& ground = picture.root().add_child();
    ground.rect({0, 0, 48, 32}, GREY);
    CanvasItem& box = picture.root().add_child();
    box.rect({10, 10, 4, 4}, GREEN);
    auto sheet = Texture::from_image(Image::make(8, 8, PixelFormat::RGBA8, RED));
    picture.root().add_child().whole_texture(*sheet, {30, 4, 8, 8});
    RenderTarget inner(canvas, 6, 6);
    inner.set_update(TargetUpdate::CHANGED);
    CanvasItem& inner_item = inner.root().add_child();
    inner_item.rect({0, 0, 6, 6}, BLUE);
    picture.root().add_child().whole_texture(inner.texture(), {36, 22, 6, 6});

    Shader spread("spread", SPREAD_BODY);
    Material across_pass(spread), down_pass(spread);
    across_pass.set("u_axis", Vec2{1, 0});
    down_pass.set("u_axis", Vec2{0, 1});
    across_pass.sample_reach = down_pass.sample_reach = 2;
    RenderTarget across(canvas, 96, 32);
    across.set_update(TargetUpdate::CHANGED);
    CanvasItem& across_item = across.root().add_child();
    across_item.set_material(&across_pass);
    across_item.set_blend(BlendMode::REPLACE);
    across_item.texture_rect(picture.texture(), {0, 0, 96, 32}, {0, 0, 48, 32});
    RenderTarget down(canvas, 96, 64);
    down.set_update(TargetUpdate::CHANGED);
    CanvasItem& down_item = down.root().add_child();
    down_item.set_material(&down_pass);
    down_item.set_blend(BlendMode::REPLACE);
    down_item.texture_rect(across.texture(), {0, 0, 96, 64}, {0, 0, 96, 32});
    CanvasItem& root = canvas.root();
    root.add_child(-10).rect({0, 0, 224, 80}, GREY);
    CanvasItem& kept = root.add_child();  // the kept second pass, px for px
    kept.set_blend(BlendMode::REPLACE);
    kept.texture_rect(down.texture(), {8, 8, 96, 64}, {0, 0, 96, 64});
    CanvasItem& direct = root.add_child();  // the second pass onto the screen
    direct.set_material(&down_pass);
    direct.set_blend(BlendMode::REPLACE);
    direct.texture_rect(across.texture(), {120, 8, 96, 64}, {0, 0, 96, 32});
    CanvasItem& over = root.add_child();
    d->end_frame(screen);

    // What a stage may draw again where what it reads changed within `r`: each side grown by
    // the reach read (and a px of room), then enlarged (and a px of room).
    const auto within = [](Rect r, int sx, int sy, int reach) {
        const int g = reach + 2;
        return Rect{(r.x - g) * sx - 1, (r.y - g) * sy - 1, (r.w + 2 * g) * sx + 2,
                    (r.h + 2 * g) * sy + 2};
    };
    const auto area = [](Rect r) { return int64_t(r.w) * r.h; };
    struct Change {
        const char* name;
        std::function<void()> change;
        Rect changed;  // in the picture; empty: the picture stands
    };
    const Change changes[] = {
        {"an item's colour", [&] { box.set_modulate(RED); }, {10, 10, 4, 4}},
        {"an item moved by a px", [&] { box.set_position(1, 0); }, {10, 10, 5, 4}},
        {"a texture's pixels in part",
         [&] { sheet->update(Image::make(2, 2, PixelFormat::RGBA8, WHITE), 2, 2); }, {32, 6, 2, 2}},
        {"a target in the picture drawn again",
         [&] {
             inner_item.clear();
             inner_item.rect({0, 0, 6, 6}, WHITE);
         },
         {36, 22, 6, 6}},
        {"an item at the picture's edge", [&] { box.set_position(-10, -10); }, {0, 0, 15, 14}},
        {"over the shown picture only", [&] { over.rect({20, 20, 6, 6}, WHITE); }, {}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const int64_t drawings[3] = {picture.times_drawn(), across.times_drawn(),
                                     down.times_drawn()};
        c.change();
        d->end_frame(screen);
        const int64_t px[3] = {drawn_again(picture, drawings[0]), drawn_again(across, drawings[1]),
                               drawn_again(down, drawings[2])};
        if (c.changed.empty()) {
            EXPECT_EQ(px[0] + px[1] + px[2], 0);
            EXPECT_LE(canvas.stats().damaged_px, 8 * 8);
        } else {
            const Rect in_picture = within(c.changed, 1, 1, 0);
            const Rect in_across = within(in_picture, 2, 1, 2);
            const Rect in_down = within(in_across, 1, 2, 2);
            EXPECT_GT(px[0], 0);
            EXPECT_LE(px[0], area(in_picture));
            EXPECT_GT(px[1], 0);
            EXPECT_LE(px[1], area(in_across));
            EXPECT_GT(px[2], 0);
            EXPECT_LE(px[2], area(in_down));
            // The kept pass shown px for px, and the pass down drawn onto the screen.
            EXPECT_LE(canvas.stats().damaged_px,
                      area(within(in_down, 1, 1, 0)) + area(within(in_across, 1, 2, 2)));
        }
        expect_shown_as_drawn_whole(*d);
        d->end_frame(screen);
        EXPECT_EQ(canvas.stats().batches, 0);
    }
    root.remove_children();  // before the textures go
    picture.root().remove_children();
}

// A group's layer kept at its rectangle is drawn again only where what is in it changed, and
// the picture that shows it only there and as far as the layer's material reads, in a target and
// on the screen alike; a layer whose rectangle moved is drawn whole.
TEST(CanvasDraw, ALayerDrawsAgainOnlyWhereWhatIsInItChanged) {
    auto d = open_offscreen(112, 64);
    ASSERT_TRUE(d);
    StillScreen screen;
    Canvas& canvas = d->canvas();
    canvas.clear_color = BLACK;
    RenderTarget picture(canvas, 64, 48);
    picture.set_update(TargetUpdate::CHANGED);
    picture.clear_color = {0, 0, 0, 255};
    picture.root().add_child().rect({0, 0, 64, 48}, GREY);
    Shader spread("spread", SPREAD_BODY);
    Material blur(spread);
    blur.set("u_axis", Vec2{1, 0});
    blur.sample_reach = 2;
    CanvasItem& group = picture.root().add_child();
    group.set_group(true, {4, &blur});
    group.add_child().rect({4, 4, 1, 1}, WHITE);  // the corners hold the layer's rectangle
    CanvasItem& corner = group.add_child();
    corner.rect({50, 36, 6, 6}, GREEN);
    CanvasItem& box = group.add_child();
    box.rect({8, 8, 6, 6}, RED);
    auto sheet = Texture::from_image(Image::make(8, 8, PixelFormat::RGBA8, BLUE));
    group.add_child().whole_texture(*sheet, {30, 10, 8, 8});
    RenderTarget inner(canvas, 6, 6);
    inner.set_update(TargetUpdate::CHANGED);
    CanvasItem& inner_item = inner.root().add_child();
    inner_item.rect({0, 0, 6, 6}, BLUE);
    group.add_child().whole_texture(inner.texture(), {14, 30, 6, 6});
    CanvasItem& root = canvas.root();
    root.add_child(-10).rect({0, 0, 112, 64}, GREY);
    CanvasItem& shown_picture = root.add_child();
    shown_picture.set_blend(BlendMode::REPLACE);
    shown_picture.texture_rect(picture.texture(), {0, 0, 64, 48}, {0, 0, 64, 48});
    CanvasItem& on_screen = root.add_child();  // a layer of the screen's own
    on_screen.set_group(true, {4, &blur});
    CanvasItem& dot = on_screen.add_child();
    dot.rect({72, 10, 4, 4}, RED);
    on_screen.add_child().rect({104, 56, 4, 4}, WHITE);
    d->end_frame(screen);

    // The changed rectangle with `reach` px of room on every side.
    const auto within = [](Rect r, int reach) {
        return Rect{r.x - reach, r.y - reach, r.w + 2 * reach, r.h + 2 * reach};
    };
    const auto area = [](Rect r) { return int64_t(r.w) * r.h; };
    struct Change {
        const char* name;
        std::function<void()> change;
        Rect changed;  // in the layer's target px
        bool in_picture;
    };
    const Change changes[] = {
        {"an item's colour", [&] { box.set_modulate(GREY); }, {8, 8, 6, 6}, true},
        {"an item moved by a px", [&] { box.set_position(1, 0); }, {8, 8, 7, 6}, true},
        {"a texture's pixels in part",
         [&] { sheet->update(Image::make(2, 2, PixelFormat::RGBA8, WHITE), 2, 2); }, {32, 12, 2, 2},
         true},
        {"a target in the layer drawn again",
         [&] {
             inner_item.clear();
             inner_item.rect({0, 0, 6, 6}, WHITE);
         },
         {14, 30, 6, 6}, true},
        {"in the screen's own layer", [&] { dot.set_modulate(GREEN); }, {72, 10, 4, 4}, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const int64_t drawings = picture.times_drawn();
        c.change();
        d->end_frame(screen);
        // The layer: the change and a px of room each way for a texel read between two. What
        // shows it: the blur's two texels more, and as much again for the screen's filter.
        EXPECT_GT(canvas.stats().layer_px, 0);
        EXPECT_LE(canvas.stats().layer_px, area(within(c.changed, 2)));
        if (c.in_picture) {
            const int64_t px = drawn_again(picture, drawings);
            EXPECT_GT(px, 0);
            EXPECT_LE(px, area(within(c.changed, 5)));
        } else {
            EXPECT_EQ(picture.times_drawn(), drawings);
        }
        EXPECT_LE(canvas.stats().damaged_px, area(within(c.changed, 8)));
        expect_shown_as_drawn_whole(*d);
        d->end_frame(screen);
        EXPECT_EQ(canvas.stats().batches, 0);
    }
    // The corner moved out: the layer's rectangle grows, and the layer is drawn whole.
    corner.set_position(4, 4);
    d->end_frame(screen);
    EXPECT_EQ(canvas.stats().layer_px, int64_t(64) * 50);  // 4..60 and 4..46, 4 px of room
    root.remove_children();  // before the textures go
    picture.root().remove_children();
}

}  // namespace
