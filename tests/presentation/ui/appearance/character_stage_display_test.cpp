// The appearance window's stage drawn off-screen on the software GL: the chosen look's body
// standing lit in the picture, turned and zoomed, against a tolerant golden picture of its four
// turns; and the whole window painted over a screen.

#include <gtest/gtest.h>

#include <cstdlib>

#include "appearance_fixture.h"
#include "engine/display_video.h"
#include "engine/png.h"
#include "../../../engine/display_fixture.h"

using namespace appearance_test;

namespace {

std::unique_ptr<engine::VideoDisplay> open_offscreen(int w = 64, int h = 64) {
    return test_display::open_offscreen(w, h);
}

// Compares with tests/presentation/ui/appearance/appearance_golden/<name>, or writes it there
// when GAME_WRITE_GOLDEN is set.
void expect_like_golden(const engine::Image& image, const std::string& name) {
    test_display::expect_like_golden_at(
        image, "tests/presentation/ui/appearance/appearance_golden/" + name, {24, true, 0.01});
}

struct Light {
    int opaque = 0, lit = 0;
};

Light light_of(const engine::Image& im) {
    Light l;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const engine::Color c = im.pixel(x, y);
            l.opaque += c.a > 0;
            l.lit += c.a > 0 && c.r + c.g + c.b > 120;
        }
    return l;
}

}  // namespace

TEST(CharacterStageOffscreen, TheChosenLookStandsLitAtItsFourTurns) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    Shipped s;
    ASSERT_EQ(s.outfits->problem, "");
    CharacterStage stage(&display->canvas(), s.builder());
    constexpr int W = 104, H = 152;
    stage.set_size(W, H);
    stage.draw_while(true);
    std::unique_ptr<OutfitModel> body = s.outfits->body_as(s.look());
    ASSERT_TRUE(body);
    ASSERT_TRUE(stage.show_model(*body));
    engine::Image sheet = engine::Image::make(W * 4, H);
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(renderer->render(*stage.view()));
        const engine::Image part = renderer->read_back(*stage.view());
        ASSERT_EQ(part.width(), W);
        const Light l = light_of(part);
        EXPECT_GT(l.opaque, W * H / 20) << turn;   // the figure fills the picture's height
        EXPECT_GT(l.lit, l.opaque / 4) << turn;    // and is lit, not a silhouette
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) sheet.set_pixel(turn * W + x, y, part.pixel(x, y));
        stage.turn(CharacterStage::TURN_STEP * 2);
    }
    if (const char* keep = std::getenv("GAME_APPEARANCE_STAGE")) engine::Png::save(sheet, keep, nullptr);
    expect_like_golden(sheet, "four_turns.png");
    // Drawn only while shown.
    stage.draw_while(false);
    EXPECT_FALSE(renderer->render(*stage.view()));
}
