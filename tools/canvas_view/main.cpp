// canvas_view: draws one scene with every kind of canvas command (rectangles, texture regions
// plain and transposed, nearest and linear, triangle lists, polygons, polylines, arcs, rounded
// boxes, outlined text, a group layer, a material, nested render targets, every blend mode)
// and writes its picture as PNG, so anyone can look at what the canvas draws.
//
//   canvas_view [--offscreen] [-- OUT.png]      (default OUT: canvas_view.png)
//
// With --offscreen it writes the picture and ends; in a window it writes it too, then shows
// the scene until the window is closed.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/display_video.h"
#include "engine/engine_options.h"
#include "engine/font.h"
#include "engine/render_target.h"
#include "picture_tool.h"

using namespace engine;

namespace {

// The positions in build() are literals laid out for this size: the bottom labels sit at y 396, 4
// px above the lower edge, and the last arc reaches x 620. A smaller canvas would cut the scene.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 400;

// Red carries the 4 px checks while green rises with x and blue with y, so a flipped or transposed
// drawing shows in the colours. Pixel (5, 0) gives 5 / 4 + 0 = 1, odd, so red 220, green 80, blue
// 0. The ramps end at 15 * 16 = 240 and fit a byte.
Image checker() {
    Image image = Image::make(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t v = dark ? 60 : 220;
            image.set_pixel(x, y, {v, uint8_t(x * 16), uint8_t(y * 16), 255});
        }
    return image;
}

// Owns what the canvas commands refer to. build() hands items references and raw pointers to these
// objects, so main() keeps the scene until finish() has returned. Members die in reverse order, so
// the material goes before the shader it was made from.
struct Scene {
    std::unique_ptr<Texture> picture;
    std::unique_ptr<Font> font;
    std::unique_ptr<Shader> stripes;
    std::unique_ptr<Material> material;
    std::unique_ptr<RenderTarget> inner;
    std::unique_ptr<RenderTarget> outer;
};

// Does nothing without a font, so the shapes are still drawn when the font file can't be loaded.
void label(CanvasItem& item, Font* font, const std::string& text, float x, float y) {
    if (!font) return;
    FontStyle style;
    style.size = 12;
    CanvasInk ink;
    ink.outline_px = 1;
    item.text(*font, font->shape(text, style), x, y, ink);
}

void build(Canvas& canvas, Scene& s) {
    canvas.clear_color = {36, 44, 52, 255};
    CanvasItem& root = canvas.root();
    FontResult font =
        Font::load_file(std::string(GAME_SOURCE_DIR) + "/assets/fonts/Inter-roman.var.ttf");
    // A failed load is not an error here: s.font stays null, and so does f, which label() and the
    // outlined text below both check.
    if (font.ok()) s.font = std::move(font.font);
    Font* f = s.font.get();
    s.picture = Texture::from_image(checker());

    CanvasItem& shapes = root.add_child(1);
    shapes.rect({20, 30, 60, 40}, {200, 60, 60, 255});
    label(shapes, f, "rect", 20, 86);
    // The three copies take the same 8 x 8 px corner of the picture, two checks each way, enlarged
    // five times to 40 x 40. They differ just in the filter and the transpose flag.
    shapes.texture_rect(*s.picture, {100, 30, 40, 40}, {0, 0, 8, 8}, {255, 255, 255, 255},
                        TextureFilter::NEAREST);
    shapes.texture_rect(*s.picture, {150, 30, 40, 40}, {0, 0, 8, 8}, {255, 255, 255, 255},
                        TextureFilter::LINEAR);
    shapes.texture_rect(*s.picture, {200, 30, 40, 40}, {0, 0, 8, 8}, {255, 255, 255, 255},
                        TextureFilter::NEAREST, true);
    label(shapes, f, "nearest  linear  transposed", 100, 86);
    Vertex2D tri[4] = {{260, 30, 0, 0, {255, 0, 0, 255}},
                       {320, 30, 0, 0, {0, 255, 0, 255}},
                       {320, 70, 0, 0, {0, 0, 255, 255}},
                       {260, 70, 0, 0, {255, 255, 0, 255}}};
    // Both triangles share corners 0 and 2, so four vertices make the whole quad, split from its
    // top left to its bottom right.
    uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    shapes.triangles(nullptr, tri, idx);
    label(shapes, f, "triangles", 260, 86);
    // An L with its inward corner at (370, 50). The part from x 370 to 400 and y 50 to 70 lies
    // outside the outline, so a filling that only suits convex shapes would show there.
    Vec2 poly[6] = {{340, 30}, {400, 30}, {400, 50}, {370, 50}, {370, 70}, {340, 70}};
    Color poly_colors[6] = {{255, 128, 0, 255}, {255, 255, 0, 255}, {0, 255, 128, 255},
                            {0, 128, 255, 255}, {128, 0, 255, 255}, {255, 0, 128, 255}};
    shapes.polygon(poly, poly_colors);
    label(shapes, f, "polygon", 340, 86);
    Vec2 line[5] = {{420, 70}, {440, 30}, {460, 60}, {480, 35}, {500, 70}};
    shapes.polyline(line, {250, 220, 90, 255}, 4);
    label(shapes, f, "polyline", 420, 86);
    shapes.arc({550, 50}, 20, -1.5708f, 3.1416f, {120, 200, 255, 255}, 5);
    shapes.arc({600, 50}, 20, 0, 4.0f, {255, 140, 200, 255}, 0);
    label(shapes, f, "arcs", 540, 86);

    CanvasItem& boxes = root.add_child(2);
    boxes.rounded_box({20, 110, 120, 60}, 14, {60, 90, 160, 255}, {230, 230, 255, 255}, 3);
    label(boxes, f, "rounded box", 20, 186);
    // The font is dereferenced here directly, without label()'s own check.
    if (f) {
        FontStyle big;
        big.size = 26;
        big.weight = 800;
        CanvasInk ink;
        ink.color = {255, 220, 120, 255};
        ink.outline_px = 3;
        ink.outline_color = {40, 20, 0, 255};
        boxes.text(*f, f->shape("Outlined text", big), 160, 150, ink);
    }

    // Blend modes over a striped ground.
    CanvasItem& ground = root.add_child(3);
    // Stripes are 30 px wide and 60 apart, and the samples 100 wide and 120 apart from the same x
    // 20. So each sample crosses two stripes and two bare gaps, and its blend shows over both
    // grounds.
    for (int i = 0; i < 10; ++i)
        ground.rect({20 + float(i) * 60, 200, 30, 80}, {200, 200, 200, 255});
    const char* names[5] = {"alpha", "multiply", "add", "premultiplied", "replace"};
    BlendMode modes[5] = {BlendMode::ALPHA, BlendMode::MULTIPLY, BlendMode::ADD,
                          BlendMode::PREMULTIPLIED, BlendMode::REPLACE};
    for (int i = 0; i < 5; ++i) {
        CanvasItem& b = ground.add_child(i);
        b.set_blend(modes[i]);
        // Premultiplied colours carry their alpha in the channels already: 128 * 180 / 255 is
        // about 90. With that the sample should match the plain alpha one.
        Color c =
            modes[i] == BlendMode::PREMULTIPLIED ? Color{0, 90, 90, 180} : Color{0, 128, 128, 180};
        b.rect({20 + float(i) * 120, 220, 100, 40}, c);
        // The name goes into an item of its own under the ground, not into b, so it isn't drawn
        // with the sample's blend mode.
        label(ground.add_child(10), f, names[i], 20 + float(i) * 120, 295);
    }

    // A group layer at half opacity, and a material.
    CanvasItem& group = root.add_child(4);
    // The squares overlap from (45, 335) to (70, 360). As a group they are put together first and
    // faded once, so the overlap shows blue without red shining through, as it would if each were
    // faded alone.
    group.set_group(true, {2, nullptr});
    group.set_opacity(0.5f);
    group.add_child().rect({20, 310, 50, 50}, {255, 0, 0, 255});
    group.add_child().rect({45, 335, 50, 50}, {0, 0, 255, 255});
    label(root.add_child(5), f, "group at 0.5", 20, 396);
    // Bands alternate by floor(x / width) mod 2: at width 6, x 0 to 5 takes colors[0] and 6 to 11
    // takes colors[1]. The vertex alpha scales all four channels, so the output is premultiplied.
    s.stripes = std::make_unique<Shader>("stripes", R"(
uniform vec3 colors[2];
uniform float width;
void main() {
    int band = int(mod(floor(v_pos.x / width), 2.0));
    frag_color = vec4(colors[band], 1.0) * v_color.a;
})");
    s.material = std::make_unique<Material>(*s.stripes);
    // Two vec3 values end to end, three floats each, to match the shader's colors[2]. The names
    // given to the setters must be those of its uniforms.
    float colors[6] = {1.0f, 0.8f, 0.2f, 0.2f, 0.4f, 0.9f};
    s.material->set_floats("colors", colors, 3);
    s.material->set("width", 6.0f);
    CanvasItem& shaded = root.add_child(6);
    shaded.set_material(s.material.get());
    shaded.rect({130, 310, 80, 60}, {255, 255, 255, 255});
    label(root.add_child(7), f, "material", 130, 396);

    // Nested render targets: the inner draws a disc, the outer shows it twice.
    s.inner = std::make_unique<RenderTarget>(canvas, 32, 32);
    s.inner->root().arc({16, 16}, 14, 0, 6.2831853f, {120, 255, 120, 255}, 0);
    s.outer = std::make_unique<RenderTarget>(canvas, 64, 32);
    s.outer->root().rect({0, 0, 64, 32}, {40, 40, 90, 255});
    s.outer->root().whole_texture(s.inner->texture(), {0, 0, 32, 32});
    s.outer->root().whole_texture(s.inner->texture(), {32, 0, 32, 32});
    root.add_child(8).whole_texture(s.outer->texture(), {240, 310, 128, 64}, {255, 255, 255, 255},
                                    TextureFilter::LINEAR);
    label(root.add_child(9), f, "nested targets", 240, 396);
}

}  // namespace

int main(int argc, char** argv) {
    EngineOptionsParse parsed = EngineArgs::parse(argc, argv);
    if (!parsed.ok) return EngineArgs::fail(argv[0], parsed.problem);
    // Only the first argument after "--" is used, as the output path.
    std::string out =
        parsed.options.user_args.empty() ? "canvas_view.png" : parsed.options.user_args[0];
    std::unique_ptr<VideoDisplay> display =
        PictureTool::open(argv[0], parsed.options, "Canvas view", WIDTH, HEIGHT);
    if (!display) return 1;
    Scene scene;
    build(display->canvas(), scene);
    return PictureTool::finish(argv[0], std::move(display), out);
}
