// The chat log and line, a context menu with check boxes and a lit entry, and a hint box, drawn
// with the shipped theme and compared with their golden picture in frame_golden/ (tolerant).
// GAME_WRITE_GOLDEN=1 writes it anew after a deliberate change of the look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "../../../engine/display_fixture.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/action_text.h"
#include "presentation/ui/frame/chat_input.h"
#include "presentation/ui/frame/chat_view.h"
#include "presentation/ui/frame/menu_view.h"
#include "presentation/ui/frame/tooltip_view.h"

namespace {

// The size of the whole picture. The menu and the hint also get it as the area they are placed in,
// so changing it calls for a new golden picture.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;

// The seen picture is saved before the comparison, so a failing run still leaves it in the build
// directory, for example as parts_seen.png, to be looked at beside the golden one.
void expect_like_golden(const engine::Image& image, const std::string& name) {
    engine::Png::save(image, std::string(GAME_BINARY_DIR) + "/" + name + "_seen.png");
    test_display::expect_like_golden_at(image, "tests/presentation/ui/frame/frame_golden/" + name + ".png");
}

GameMessage said(GameMessage::Kind kind, std::string author, std::string text) {
    return GameMessage(kind, std::move(author), std::move(text));
}

TEST(FrameParts, ChatMenuAndHintLookLikeTheirGoldenPicture) {
    setenv("TZ", "UTC", 1);  // the log's times are local wall-clock times
    tzset();
    auto display = test_display::open_offscreen(WIDTH, HEIGHT);
    ASSERT_TRUE(display);
    const Theme& theme = frame_test::theme();
    engine::Canvas& canvas = display->canvas();
    canvas.clear_color = {0, 0, 0, 255};
    engine::CanvasItem& root = canvas.root();

    // The chat panel's ground (the frame picture paints it in the game).
    engine::CanvasItem& ground = root.add_child();
    // A hand-written piece of layout for the log and the input line. Its "rect" and "input" repeat
    // the numbers of the two ground rectangles below, so both places must change together.
    const auto record = kit_test::parse(R"({"rect": [10, 150, 360, 200], "lines_at": [64, 158],
        "time_x": 18, "line_height": 18, "lines": 8, "input": [14, 322, 352, 22],
        "veil": [10, 154, 360, 152]})");
    ground.rect({10, 150, 360, 200}, theme.colour("chat"));
    ground.rect({14, 322, 352, 22}, theme.colour("chat_input"));

    ChatView log;
    log.setup(theme);
    log.place(record, 1.0);
    // A fixed time, 32400 seconds after the epoch, which is 09:00 in UTC. The current time would
    // change the picture at every run.
    const std::time_t at = 9 * 3600;
    log.add(said(GameMessage::Kind::LOGIN, "", "Welcome back."), at);
    log.add(said(GameMessage::Kind::SAY, "Ana", "hello there"), at);
    log.add(said(GameMessage::Kind::PRIVATE, "Bo", "meet me at the well"), at);
    log.add(said(GameMessage::Kind::WARNING, "", "Your backpack is full."), at);
    log.add(said(GameMessage::Kind::GAME, "", "You see a long stretch of road that winds down "
                                              "to the harbour past the old mill."), at);
    log.add(said(GameMessage::Kind::LOOK, "", "You see a torch."), at);
    log.draw(root.add_child());

    ChatInput line;
    line.setup(theme, frame_test::texts().section("chat"));
    line.use_talk([](std::string_view) {});
    line.place(record, 1.0);
    // The cast goes through an unsigned byte because char may be signed, and a negative value
    // would otherwise reach typed().
    for (char c : std::string("on my way")) line.typed(uint8_t(c));
    line.draw(root.add_child());

    MenuView menu;
    menu.setup(theme, MenuView::Measures{});
    // The nullopt entry is the separator line. The last argument sets the check box, so the
    // picture holds both ticked and empty boxes.
    menu.open({MenuView::Option("Show names", [] {}, "Ctrl+N", 1),
               MenuView::Option("Show bars", [] {}, "", 0), std::nullopt,
               MenuView::Option("Sort by name", [] {}, "", 1)},
              {420, 40}, {WIDTH, HEIGHT}, 1.0);
    // The point lies 20 px right of and 30 px below the menu's corner at {420, 40}, so that the
    // picture contains a lit entry.
    menu.pointer(frame_test::pointer(engine::InputType::MOUSE_MOTION, 440, 70));
    menu.draw(root.add_child());

    TooltipView tip;
    tip.setup(theme, TooltipView::Measures{});
    tip.show_hint("Poisoned", {460, 230}, {WIDTH, HEIGHT}, 1.0, 0);
    // The hint is asked for at time 0 and the clock is moved on by hand to 1000, so the drawing
    // does not depend on real time.
    tip.tick(1000);
    tip.draw(root.add_child());

    // The action text over a patch of world-coloured ground.
    engine::CanvasItem& world = root.add_child();
    world.rect({10, 10, 360, 120}, {58, 74, 46, 255});
    ActionTextView action;
    action.setup(theme);
    action.place({10, 10, 360, 120}, 1.0, {8, 6});
    action.show_spans(ActionText::spans(ActionText::Click::ATTACK, ActionText::Target{7, "Rat"},
                                        0, 3, frame_test::texts().section("action_text")));
    action.draw(root.add_child());

    // Taken only after every part has been drawn into its own child of the root, so one picture
    // checks them all.
    const engine::Image shot = display->screenshot();
    ASSERT_EQ(shot.width(), WIDTH);
    expect_like_golden(shot, "parts");
}

}  // namespace
