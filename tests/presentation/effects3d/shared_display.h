#pragma once
// What the effect display tests share: one off-screen display for the whole display test program
// (the effect pieces share meshes and shaders for the run, as the game does with its one display,
// so a second display would draw the first one's stale GPU objects), counting and laying the
// pictures, and the tolerant golden pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display_video.h"
#include "engine/image.h"
#include "engine/png.h"
#include "model/position.h"
#include "../../engine/display_fixture.h"

inline engine::VideoDisplay* effects_display() {
    static std::unique_ptr<engine::VideoDisplay> display = test_display::open_offscreen(64, 64);
    return display.get();
}

// A tile's top left corner in map px, for the stages' show.
inline engine::Vec2 origin(const Position& p) { return {float(p.x * 32), float(p.y * 32)}; }

// Pixels whose alpha shows something.
inline int covered(const engine::Image& im, engine::Rect r = {0, 0, 1 << 20, 1 << 20}) {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(im.height(), r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(im.width(), r.x + r.w); ++x) n += im.pixel(x, y).a > 8;
    return n;
}

// The ground and air pictures over a plain green ground, the ground first; a view with nothing
// on it is a 1 by 1 picture and is left out.
inline engine::Image laid_over_ground(const engine::Image& ground, const engine::Image& air) {
    const engine::Image& sized = ground.width() > 1 ? ground : air;
    engine::Image out = engine::Image::make(sized.width(), sized.height(), engine::PixelFormat::RGBA8,
                                            {70, 96, 52, 255});
    for (const engine::Image* layer : {&ground, &air}) {
        if (layer->width() != out.width() || layer->height() != out.height()) continue;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const engine::Color s = layer->pixel(x, y), d = out.pixel(x, y);
                const auto mix = [&](uint8_t a, uint8_t b) { return uint8_t((a * s.a + b * (255 - s.a)) / 255); };
                out.set_pixel(x, y, {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), 255});
            }
    }
    return out;
}

// Lays a premultiplied picture over an opaque one at (x, y).
inline void lay_over(engine::Image& out, const engine::Image& layer, int x0, int y0, engine::Rect from) {
    for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x) {
            const int ox = x0 + x, oy = y0 + y;
            if (ox < 0 || oy < 0 || ox >= out.width() || oy >= out.height()) continue;
            const engine::Color s = layer.pixel(from.x + x, from.y + y), d = out.pixel(ox, oy);
            const auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::min(255, a + b * (255 - s.a) / 255)); };
            out.set_pixel(ox, oy, {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), 255});
        }
}

// The picture against its golden in `folder` (below this test folder): at most one pixel in a
// hundred may stray past 24 in a channel. GAME_WRITE_GOLDEN writes the golden instead.
inline void expect_like_golden(const engine::Image& image, const std::string& name,
                               const std::string& folder = "effects_golden") {
    test_display::expect_like_golden_at(
        image, "tests/presentation/effects3d/" + folder + "/" + name, {24, false, 0.01});
}

namespace display_test {

using ::covered;

// The map px of a tile's drawing corner, 32 px a tile from the map's origin.
inline engine::Vec2 tile_origin(const Position& p) { return origin(p); }

}  // namespace display_test
