// The tolerant golden compare every drawing test uses: what counts as a px off (the channel
// slack, alpha, the reach), the share that fails, and the picture kept on a failure.

#include "golden_picture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A 20 x 10 picture, black but for a white column at `column`.
engine::Image column_at(int column, uint8_t alpha = 255) {
    engine::Image image = engine::Image::make(20, 10, engine::PixelFormat::RGBA8, {0, 0, 0, 255});
    for (int y = 0; y < 10; ++y) image.set_pixel(column, y, {255, 255, 255, alpha});
    return image;
}

TEST(GoldenPicture, CountsThePixelsNoGoldenPixelWithinReachMatches) {
    struct Case {
        const char* what;
        engine::Image got;
        golden_picture::Rule rule;
        long off;
    };
    const engine::Image want = column_at(5);
    const Case cases[] = {
        {"the same picture", column_at(5), {}, 0},
        {"a column a px aside, compared in place", column_at(6), {}, 20},
        {"a column a px aside, within a reach of one", column_at(6), {8, true, 0.005, 1}, 0},
        {"a column two px aside, within a reach of one", column_at(7), {8, true, 0.005, 1}, 10},
        {"another alpha, alpha compared", column_at(5, 100), {}, 10},
        {"another alpha, alpha not compared", column_at(5, 100), {8, false, 0.005, 0}, 0},
        {"another alpha, within the slack", column_at(5, 100), {160, true, 0.005, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(golden_picture::pixels_off(c.got, want, c.rule), c.off) << c.what;
}

// The shipped canvas scene against its own golden: the golden itself passes; painted over past
// the share, it fails, naming the count and where the picture was kept, and the kept picture is
// the one compared.
TEST(GoldenPicture, AFailedPictureIsKeptAndItsPathPrinted) {
    if (std::getenv("GAME_WRITE_GOLDEN")) GTEST_SKIP() << "the goldens are being written";
    const std::string path = "tests/engine/canvas_golden/scene.png";
    const engine::PngResult golden = engine::Png::load(std::string(GAME_SOURCE_DIR) + "/" + path);
    ASSERT_TRUE(golden.ok()) << golden.error;
    EXPECT_TRUE(golden_picture::expect_like_golden(golden.image, path, {}));

    engine::Image changed = golden.image;
    const int rows = changed.height() / 50;  // 2% of the px: past the default half a percent
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < changed.width(); ++x) {
            const engine::Color c = changed.pixel(x, y);
            changed.set_pixel(x, y,
                              {uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), c.a});
        }
    const std::string kept = std::filesystem::absolute("failed_pictures").string() + "/" +
                             "tests_engine_canvas_golden_scene.png";
    std::filesystem::remove(kept);
    bool passed = true;
    EXPECT_NONFATAL_FAILURE(passed = golden_picture::expect_like_golden(changed, path, {}),
                            "the picture is kept as " + kept);
    EXPECT_FALSE(passed);
    const engine::PngResult back = engine::Png::load(kept);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(golden_picture::pixels_off(back.image, changed, {0, true, 0.0, 0}), 0);
    // Within a part that was not painted over, the same picture passes.
    EXPECT_TRUE(golden_picture::expect_like_golden(
        changed, path, {}, engine::Rect{0, rows, changed.width(), changed.height() - rows}));
}

}  // namespace
