// The whole frame drawn off screen around a patch of world-coloured ground, for a desktop and
// for a phone, compared with their golden pictures in frame_golden/ (tolerant).
// GAME_WRITE_GOLDEN=1 writes them anew after a deliberate change of the look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "../../../engine/display_fixture.h"
#include "frame_fixture.h"
#include "model/game_state.h"
#include "presentation/ui/frame/game_frame.h"

namespace {

using engine::Json;

void expect_like_golden(const engine::Image& image, const std::string& name) {
    engine::Png::save(image, std::string(GAME_BINARY_DIR) + "/" + name + "_seen.png");
    test_display::expect_like_golden_at(image, "tests/presentation/ui/frame/frame_golden/" + name + ".png");
}

void draw_frame(bool phone, int width, int height, const std::string& golden) {
    setenv("TZ", "UTC", 1);
    tzset();
    auto display = test_display::open_offscreen(width, height);
    ASSERT_TRUE(display);
    engine::Canvas& canvas = display->canvas();
    canvas.clear_color = {0, 0, 0, 255};
    std::string problem;
    FrameLayout layout(*Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json",
                                        &problem));
    layout.phone = phone;
    static std::unique_ptr<HudIcons> icons = HudIcons::load_from(kit_test::source_paths());
    GameState state;
    state.player.name = "Tessaly Wren";
    PlayerStats stats;
    stats.health = 120;
    stats.max_health = 150;
    stats.mana = 20;
    stats.max_mana = 60;
    stats.level = 8;
    state.player.set_stats(stats);

    // The world view's stand-in: a patch of grass where the frame places the world.
    engine::CanvasItem& world = canvas.root().add_child(int32_t(GameFrame::Layer::WORLD));
    GameFrame frame(canvas.root());
    frame.world_placed = [&world](const engine::RectF& r) {
        world.clear();
        world.rect(r, {58, 96, 46, 255});
    };
    GameFrame::Inputs in;
    in.theme = &frame_test::theme();
    in.layout = &layout;
    in.icons = icons.get();
    in.state = &state;
    in.texts = &frame_test::texts();
    ASSERT_TRUE(frame.setup(in, {float(width), float(height)}));
    frame.chat_view().add(GameMessage(GameMessage::Kind::LOGIN, "", "Welcome back."), 9 * 3600);
    frame.chat_view().add(GameMessage(GameMessage::Kind::SAY, "Ana", "hello there"), 9 * 3600);
    frame.action_text().show_spans(ActionText::spans(ActionText::Click::ATTACK, ActionText::Target{7, "Rat"},
                                                     0, 3, frame_test::texts().section("action_text")));
    frame.frame(0);
    const engine::Image shot = display->screenshot();
    ASSERT_EQ(shot.width(), width);
    expect_like_golden(shot, golden);
}

TEST(GameFrameDisplay, TheDesktopFrameLooksLikeItsGoldenPicture) {
    draw_frame(false, 1024, 640, "frame_desktop");
}

TEST(GameFrameDisplay, ThePhoneFrameLooksLikeItsGoldenPicture) {
    draw_frame(true, 1280, 600, "frame_phone");
}

// Screens wider than the least phone screen: the side bands keep their room, the world gives way.
TEST(GameFrameDisplay, ThePhoneFrameOnWiderScreensLooksLikeItsGoldenPictures) {
    draw_frame(true, 1280, 720, "frame_phone_1280x720");
    draw_frame(true, 1024, 768, "frame_phone_1024x768");
}

}  // namespace
