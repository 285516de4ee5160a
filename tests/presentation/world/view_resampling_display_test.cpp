// The world view's resampling programs off screen on the software GL: each holds only the way
// its step needs, and draws what one program for every step draws (that program is kept here
// as the reference: the branch on the step and the loop over taps as long as the step asks).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../engine/display_fixture.h"
#include "engine/display_video.h"
#include "engine/render_target.h"
#include "presentation/world/world_view.h"

namespace {

// One pass resamples along u_axis alone and keeps the other coordinate fixed, with reads past the
// edge clamped to the border texel. Up to a step of 1 it takes four taps with closed cubic
// weights: at src 10.5 the centre is 10, d is 0, w1 is 1 and texel 10 comes out unchanged. Above 1
// the kernel widens with the step and the sum is divided by its total weight: step 2.3 gives
// radius 5, so ten taps from b - 4 to b + 5. Colours are weighted premultiplied, and since the
// cubic has negative lobes the result is clamped and rgb held to alpha.
const char* const ONE_FOR_EVERY_STEP = R"(
uniform vec2 u_axis;
uniform float u_step;
float cubic(float x) {
    x = abs(x);
    if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}
ivec2 g_along;
ivec2 g_fixed;
int g_last;
vec4 texel_at(int t) {
    vec4 c = texelFetch(u_texture, g_fixed + g_along * clamp(t, 0, g_last), 0);
    return u_premultiplied ? c : vec4(c.rgb * c.a, c.a);
}
void main() {
    vec2 src = v_uv * u_texture_size;
    ivec2 size = ivec2(u_texture_size);
    g_along = u_axis.x > 0.5 ? ivec2(1, 0) : ivec2(0, 1);
    g_last = (u_axis.x > 0.5 ? size.x : size.y) - 1;
    g_fixed = clamp(ivec2(floor(src)), ivec2(0), size - 1) * (ivec2(1) - g_along);
    float centre = dot(src, u_axis) - 0.5;
    float base = floor(centre);
    int b = int(base);
    vec4 c;
    if (u_step <= 1.0) {
        float d = centre - base;
        float d2 = d * d, d3 = d2 * d;
        float w0 = -0.5 * d3 + d2 - 0.5 * d;
        float w1 = 1.5 * d3 - 2.5 * d2 + 1.0;
        float w2 = -1.5 * d3 + 2.0 * d2 + 0.5 * d;
        float w3 = 0.5 * d3 - 0.5 * d2;
        c = w0 * texel_at(b - 1) + w1 * texel_at(b) + w2 * texel_at(b + 1) + w3 * texel_at(b + 2);
    } else {
        vec4 sum = vec4(0.0);
        float total = 0.0;
        int radius = int(ceil(2.0 * u_step));
        for (int i = 1 - radius; i <= radius; i++) {
            float w = cubic((centre - base - float(i)) / u_step);
            sum += w * texel_at(b + i);
            total += w;
        }
        c = total > 0.0 ? sum / total : vec4(0.0);
    }
    c = clamp(c, 0.0, 1.0);
    c.rgb = min(c.rgb, vec3(c.a));
    c *= v_color;
    frag_color = c;
}
)";

// A picture of sharp detail: every px differs from its neighbours, some see-through.
engine::Image detailed(int w, int h) {
    engine::Image image = engine::Image::make(w, h, engine::PixelFormat::RGBA8, {0, 0, 0, 0});
    // A fixed seed with wrapping unsigned arithmetic gives the same picture on every run.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // With the seed's top bit set the px is opaque; otherwise its alpha is bits 16 to 23,
            // the same byte as its green.
            const auto a = uint8_t(seed >> 24 & 0x80 ? 255 : (seed >> 16) & 0xff);
            image.set_pixel(x, y, {uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 20), a});
        }
    return image;
}

}  // namespace

TEST(WorldViewResampling, EachStepsProgramDrawsWhatOneProgramForEveryStepDraws) {
    auto display = test_display::open_offscreen(64, 64);
    ASSERT_TRUE(display);
    engine::Canvas& canvas = display->canvas();
    const std::unique_ptr<engine::Texture> source = engine::Texture::from_image(detailed(97, 61));
    engine::Shader reference_shader(WorldView::LANCZOS_PASS, ONE_FOR_EVERY_STEP);
    // Enlarging, unchanged, a hair smaller (1920 x 1080's picture), smaller by half and more.
    const float steps[] = {0.55f, 0.8f, 1.0f, 1.06f, 1.5f, 2.3f};
    // Steps up to 1.0 take the reference's four-tap branch, the larger ones its loop, so both
    // branches are compared, along each axis.
    for (const float step : steps) {
        for (const bool across : {true, false}) {
            SCOPED_TRACE(std::to_string(step) + (across ? " across" : " down"));
            // Only the resampled axis changes size, cut down to whole px: across at step 2.3, 97
            // becomes 42 and the height stays 61.
            const int w = across ? int(97 / step) : 97, h = across ? 61 : int(61 / step);
            engine::Shader own_shader(WorldView::LANCZOS_PASS, WorldView::lanczos_body(step));
            // Both programs run through this with the same source, uniforms and target size, so a
            // difference can come only from the shader.
            const auto draw = [&](engine::Shader& shader) {
                // Declared before the target, so it outlives the item that is given its address.
                engine::Material pass(shader);
                pass.set("u_axis", across ? engine::Vec2{1, 0} : engine::Vec2{0, 1});
                pass.set("u_step", step);
                engine::RenderTarget target(canvas, w, h);
                engine::CanvasItem& item = target.root().add_child();
                item.set_material(&pass);
                // The pass's output, alpha included, must land as computed rather than mixed with
                // what the target holds.
                item.set_blend(engine::BlendMode::REPLACE);
                item.texture_rect(*source, {0, 0, float(w), float(h)},
                                  {0, 0, float(source->width()), float(source->height())});
                display->screenshot();  // draws the target
                return target.read_back();
            };
            const engine::Image own = draw(own_shader), reference = draw(reference_shader);
            ASSERT_EQ(own.width(), w);
            ASSERT_EQ(reference.width(), w);
            int most = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const engine::Color a = own.pixel(x, y), b = reference.pixel(x, y);
                    // Keeps the largest difference of a single channel over the whole picture, so
                    // one bad px is not averaged away.
                    most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g),
                                     std::abs(a.b - b.b), std::abs(a.a - b.a)});
                }
            // One level of 255 is left for rounding, as the two programs may order their
            // arithmetic differently.
            EXPECT_LE(most, 1);
        }
    }
}
