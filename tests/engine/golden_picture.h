#pragma once
// The one tolerant compare of a drawn picture with its golden picture, for every test that
// draws (display tests and program runs alike). A px is off when, in a colour channel (alpha
// too when the rule says so), it differs by more than the rule's slack from every golden px
// within the rule's reach of it (a reach of 0: the px at its own place). Fewer than the rule's
// share of the px may be off. When they are not, the picture is kept in "failed_pictures" in
// the folder the test runs in and its path printed, to look at it or, after a deliberate
// change, to make it the golden one. With GAME_WRITE_GOLDEN set the golden is written instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/image.h"
#include "engine/png.h"

namespace golden_picture {

struct Rule {
    int channel = 8;       // the most a channel may differ and still match
    bool alpha = true;     // alpha is compared too
    double share = 0.005;  // fewer than this share of the px may be off
    int reach = 0;         // a px matches any golden px this many px around its own place
};

inline bool matches(engine::Color a, engine::Color b, const Rule& rule) {
    return std::abs(a.r - b.r) <= rule.channel && std::abs(a.g - b.g) <= rule.channel &&
           std::abs(a.b - b.b) <= rule.channel &&
           (!rule.alpha || std::abs(a.a - b.a) <= rule.channel);
}

// How many px of `got` are off from `want`, a picture of the same size, under the rule.
inline long pixels_off(const engine::Image& got, const engine::Image& want, const Rule& rule) {
    long off = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const engine::Color a = got.pixel(x, y);
            bool matched = false;
            for (int v = std::max(0, y - rule.reach);
                 v <= std::min(want.height() - 1, y + rule.reach) && !matched; ++v)
                for (int u = std::max(0, x - rule.reach);
                     u <= std::min(want.width() - 1, x + rule.reach) && !matched; ++u)
                    matched = matches(a, want.pixel(u, v), rule);
            off += matched ? 0 : 1;
        }
    }
    return off;
}

// Keeps the picture as "failed_pictures/<the golden's path, its folders joined by _>" in the
// folder the test runs in; answers the kept file's path, or why it could not be kept.
inline std::string keep_failed(const engine::Image& image, const std::string& golden_path) {
    std::string name = golden_path;
    std::replace(name.begin(), name.end(), '/', '_');
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute("failed_pictures", error);
    std::filesystem::create_directories(folder, error);
    const std::string path = (folder / name).string();
    std::string problem;
    if (!engine::Png::save(image, path, &problem)) return "(not kept: " + problem + ")";
    return path;
}

// The golden picture at `path` (below the source folder), of the image's size; a missing,
// unreadable or other-sized one is a failure. With GAME_WRITE_GOLDEN set it writes the image
// there instead and answers nothing.
inline std::optional<engine::Image> golden_for(const engine::Image& image,
                                               const std::string& path) {
    const std::string full = std::string(GAME_SOURCE_DIR) + "/" + path;
    if (std::getenv("GAME_WRITE_GOLDEN")) {
        std::string problem;
        EXPECT_TRUE(engine::Png::save(image, full, &problem)) << problem;
        return std::nullopt;
    }
    engine::PngResult golden = engine::Png::load(full);
    EXPECT_TRUE(golden.ok()) << path << ": " << golden.error;
    if (!golden.ok()) return std::nullopt;
    if (golden.image.width() != image.width() || golden.image.height() != image.height()) {
        ADD_FAILURE() << path << " is " << golden.image.width() << " x " << golden.image.height()
                      << ", the picture " << image.width() << " x " << image.height()
                      << "; the picture is kept as " << keep_failed(image, path);
        return std::nullopt;
    }
    return std::move(golden.image);
}

// Expects the image close to the golden picture at `path` (below the source folder) under the
// rule, within `area` of both when given (pictures of one size); true when it is (or when the
// golden was written).
inline bool expect_like_golden(const engine::Image& image, const std::string& path,
                               const Rule& rule, std::optional<engine::Rect> area = std::nullopt) {
    const std::optional<engine::Image> golden = golden_for(image, path);
    if (!golden) return std::getenv("GAME_WRITE_GOLDEN") != nullptr;
    const long off = area ? pixels_off(image.cropped(*area), golden->cropped(*area), rule)
                          : pixels_off(image, *golden, rule);
    const long all = area ? long(area->w) * area->h : long(image.width()) * image.height();
    if (double(off) / double(all) < rule.share) return true;
    ADD_FAILURE() << off << " of " << all << " px differ from the golden picture " << path
                  << " (fewer than " << rule.share * 100.0 << "% may); the picture is kept as "
                  << keep_failed(image, path);
    return false;
}

}  // namespace golden_picture
