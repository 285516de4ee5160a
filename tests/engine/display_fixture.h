#pragma once
// Opens the off-screen display for tests that draw (software GL, same pixels on every run) and
// compares pictures with a tolerance.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/display_video.h"
#include "engine/image.h"
#include "engine/png.h"
#include "golden_picture.h"

namespace test_display {

// The plain colours the drawing tests paint and probe.
namespace colors {
constexpr engine::Color RED = {255, 0, 0, 255};
constexpr engine::Color GREEN = {0, 255, 0, 255};
constexpr engine::Color BLUE = {0, 0, 255, 255};
constexpr engine::Color GREY = {128, 128, 128, 255};
constexpr engine::Color BLACK = {0, 0, 0, 255};
constexpr engine::Color WHITE = {255, 255, 255, 255};
}  // namespace colors

inline std::unique_ptr<engine::VideoDisplay> open_offscreen(int w, int h) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LP_NUM_THREADS", "2", 0);  // tests run in parallel
    engine::WindowOptions o;
    o.width = w;
    o.height = h;
    std::string problem;
    auto d = engine::VideoDisplay::open(engine::DisplayMode::OFFSCREEN, o, &problem);
    EXPECT_TRUE(d) << problem;
    return d;
}

inline bool near(engine::Color a, engine::Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline std::string show(engine::Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// The golden compare of golden_picture.h: by default a pixel is off when a channel (alpha too)
// differs by more than 8; fewer than one pixel in 200 may be off.
using GoldenRule = golden_picture::Rule;
using golden_picture::golden_for;
using golden_picture::pixels_off;

// Compares the image with the golden picture at `path` (from the source folder) under the rule.
inline void expect_like_golden_at(const engine::Image& image, const std::string& path, const GoldenRule& rule = {}) {
    golden_picture::expect_like_golden(image, path, rule);
}

// Compares with the golden picture of that name in tests/engine/canvas_golden/.
inline void expect_like_golden(const engine::Image& image, const std::string& name) {
    expect_like_golden_at(image, "tests/engine/canvas_golden/" + name);
}

}  // namespace test_display

// Expects the image's pixel at (x, y) near the colour, naming both when it is not.
#define EXPECT_PIXEL(image, x, y, color)                                                 \
    EXPECT_TRUE(test_display::near((image).pixel(x, y), color))                          \
        << "at " << (x) << "," << (y) << ": " << test_display::show((image).pixel(x, y)) \
        << " not " << test_display::show(color)
