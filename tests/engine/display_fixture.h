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

// How far a picture may stray from its golden one: a pixel is off when a channel (alpha too when
// `alpha`) differs by more than `channel`; at most one pixel in `per` may be off.
struct GoldenRule {
    int channel = 8;
    bool alpha = true;
    long per = 200;
};

// Pixels of two pictures of one size that differ past the rule's channel slack.
inline long pixels_off(const engine::Image& image, const engine::Image& golden, const GoldenRule& rule) {
    long off = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const engine::Color a = image.pixel(x, y), b = golden.pixel(x, y);
            off += std::abs(a.r - b.r) > rule.channel || std::abs(a.g - b.g) > rule.channel ||
                   std::abs(a.b - b.b) > rule.channel || (rule.alpha && std::abs(a.a - b.a) > rule.channel);
        }
    return off;
}

// The golden picture at `path` (from the source folder), of the image's size. With
// GAME_WRITE_GOLDEN set it writes the image there instead (for a deliberate change of the
// pictures) and answers nothing.
inline std::optional<engine::Image> golden_for(const engine::Image& image, const std::string& path) {
    const std::string full = std::string(GAME_SOURCE_DIR) + "/" + path;
    if (std::getenv("GAME_WRITE_GOLDEN")) {
        std::string problem;
        EXPECT_TRUE(engine::Png::save(image, full, &problem)) << problem;
        return std::nullopt;
    }
    engine::PngResult golden = engine::Png::load(full);
    EXPECT_TRUE(golden.ok()) << golden.error;
    if (!golden.ok()) return std::nullopt;
    EXPECT_EQ(golden.image.width(), image.width()) << path;
    EXPECT_EQ(golden.image.height(), image.height()) << path;
    if (golden.image.width() != image.width() || golden.image.height() != image.height()) return std::nullopt;
    return std::move(golden.image);
}

// Compares the image with the golden picture at `path` (from the source folder) under the rule.
inline void expect_like_golden_at(const engine::Image& image, const std::string& path, const GoldenRule& rule = {}) {
    const std::optional<engine::Image> golden = golden_for(image, path);
    if (!golden) return;
    const long off = pixels_off(image, *golden, rule);
    // Tolerant: a few pixels may round differently on another CPU.
    EXPECT_LE(off, long(image.width()) * image.height() / rule.per) << path << ": " << off << " px";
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
