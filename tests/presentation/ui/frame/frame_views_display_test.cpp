// The frame's views over the world and its dialogs, drawn with the shipped theme and content
// and compared with their golden pictures in frame_golden/ (tolerant). GAME_WRITE_GOLDEN=1
// writes them anew after a deliberate change of the look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "../../../engine/display_fixture.h"
#include "actions/small_actions.h"
#include "actions/spell_actions.h"
#include "actions/use_actions.h"
#include "engine/png.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/aim_cursor.h"
#include "presentation/ui/frame/conditions_view.h"
#include "presentation/ui/frame/dismount_button.h"
#include "presentation/ui/frame/hotkey_picker.h"
#include "presentation/ui/frame/hotkey_window.h"
#include "presentation/ui/frame/options_window.h"
#include "presentation/ui/frame/region_name_view.h"
#include "presentation/ui/frame/screen_message_view.h"
#include "presentation/ui/frame/tooltip_view.h"
#include "presentation/ui/frame/walk_pad_view.h"

namespace {

// Builds frame views by hand, without a game frame around them, and feeds them state, input and
// time as plain values, so a picture depends on no real clock or mouse. The first test gathers its
// views in one screenshot, each on its own child of the canvas root. The second draws its dialogs
// one after another into a single shared item and takes a screenshot per dialog state. Both lay
// the checked ground first and hand their screenshots to the same comparison.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;

// The picture is written to the build directory before the comparison, so what was drawn can be
// looked at after a mismatch. The name serves both the written file and the golden one, so two
// pictures must not share it.
void expect_like_golden(const engine::Image& image, const std::string& name) {
    engine::Png::save(image, std::string(GAME_BINARY_DIR) + "/" + name + "_seen.png");
    test_display::expect_like_golden_at(image, "tests/presentation/ui/frame/frame_golden/" + name + ".png");
}

// A patch of grassy world under the views: two greens in a soft check.
void world_ground(engine::CanvasItem& item, const engine::RectF& world) {
    // Cells start at multiples of 32 and are cut at the far edges. For a world of 470 by 360 the
    // last column starts at 448 and is 22 wide, and the last row starts at 352 and is 8 high.
    for (int y = 0; y < int(world.h); y += 32)
        for (int x = 0; x < int(world.w); x += 32) {
            // Column plus row decides the shade: x 32, y 0 gives 1, the darker green, while x 32,
            // y 32 gives 2, the lighter one.
            const bool odd = ((x + y) / 32) % 2 != 0;
            item.rect({world.x + float(x), world.y + float(y), std::min(32.0f, world.w - float(x)),
                       std::min(32.0f, world.h - float(y))},
                      odd ? engine::Color{62, 84, 48, 255} : engine::Color{70, 92, 52, 255});
        }
}

TEST(FrameViews, OverTheWorldLookLikeTheirGoldenPicture) {
    auto display = test_display::open_offscreen(WIDTH, HEIGHT);
    ASSERT_TRUE(display);
    const Theme& theme = frame_test::theme();
    engine::Canvas& canvas = display->canvas();
    canvas.clear_color = {0, 0, 0, 255};
    engine::CanvasItem& root = canvas.root();
    // The world stops at 470 of the 640 px, which leaves a strip 170 wide for the side panel, the
    // walk pad and the aim crosses.
    const engine::RectF world{0, 0, 470, 360};
    world_ground(root.add_child(), world);

    ActionWorld w;
    w.state.player.server_position = HOME;
    w.state.player.has_position = true;

    // The region's name at its full strength.
    MapRegions regions;
    MapRegions::Region town;
    town.name = "Millbrook";
    town.x0 = 90, town.x1 = 110, town.y0 = 90, town.y1 = 110;
    regions.regions = {town};
    RegionNameView banner;
    banner.setup(w.state, regions, theme);
    banner.place(world, 1.0);
    banner.update(0);
    banner.update(1.0);
    banner.draw(root.add_child());

    // Messages: a look text and a game text in the centre column, a status line at the foot.
    engine::FakeClock clock;
    ScreenMessageView messages;
    messages.setup(w.state, theme, clock);
    messages.place(world, 1.0);
    // The messages come after the view's setup and go to the state alone, so the view has to get
    // them from there.
    w.state.add_message(GameMessage(GameMessage::Kind::LOOK, "", "You see a wooden chest."));
    w.state.add_message(
        GameMessage(GameMessage::Kind::GAME, "", "The gate to the old mill opens."));
    w.state.add_message(GameMessage(GameMessage::Kind::STATUS, "", "You are exhausted."));
    w.state.add_message(GameMessage(GameMessage::Kind::PRIVATE, "Ana", "meet me at the well"));
    messages.draw(root.add_child());

    // Four conditions, with the dismount button covering the corner's right end.
    TooltipView tip;
    tip.setup(theme, TooltipView::Measures{});
    ConditionsView conditions;
    conditions.setup(w.state.player, frame_test::texts().section("conditions"), tip,
                     kit_test::source_paths());
    conditions.place(world, 1.0);
    // Flags are joined bit by bit into one value, so this single call sets all four conditions.
    w.state.player.set_conditions(LocalPlayer::POISONED | LocalPlayer::BURNING |
                                  LocalPlayer::HASTED | LocalPlayer::IN_FIGHT);
    conditions.draw(root.add_child());
    RideAction ride(w.state, w.protocol, [](int) { return true; });
    DismountButton dismount;
    dismount.setup(w.state, theme, frame_test::texts().section("dismount"));
    dismount.place({world.x, world.y + 56, world.w, world.h}, 1.0);
    // The entry goes straight into the map and no ride_changed is emitted, so the button must
    // learn of the ride from the state. It therefore has to be there before use_ride and draw.
    w.state.riders[77] = ActionWorld::OWN_ID;
    dismount.use_ride(ride);
    dismount.draw(root.add_child());
    // The area is asked for only after the conditions are set, and the pointer is put 8 px inside
    // its top left corner.
    const engine::RectF first = conditions.area();
    engine::InputEvent over =
        frame_test::pointer(engine::InputType::MOUSE_MOTION, first.x + 8, first.y + 8);
    conditions.pointer(over, {WIDTH, HEIGHT}, 0);
    // The pointer came at time 0 and the tip is ticked at 1000, so time passes for it without the
    // test waiting.
    tip.tick(1000);
    tip.draw(root.add_child());

    // The walk pad held to the east, on the phone's side panel.
    root.add_child().rect({470, 0, 170, 360}, theme.colour("panel_bottom"));
    WalkPadView pad;
    pad.setup(theme);
    pad.place({490, 190, 130, 130}, 1.0);
    // The pad's square has its centre at 555, 255, so this press lies 45 px to the right and level
    // with it: due east. No release follows, which keeps the pad held while it is drawn.
    engine::InputEvent hold = frame_test::pointer(engine::InputType::MOUSE_DOWN, 600, 255);
    pad.pointer(hold, 0);
    pad.draw(root.add_child());

    // The aim crosses, twice their size.
    const AimCursor cursor = AimCursor::load_from(kit_test::source_paths());
    ASSERT_EQ(cursor.problem, "");
    // Owns the textures until after the screenshot. When the vector grows only the pointers move,
    // so the references already given to the canvas item stay valid.
    std::vector<std::unique_ptr<engine::Texture>> crosses;
    engine::CanvasItem& aims = root.add_child();
    float x = 500;
    for (AimCursor::Kind kind : {AimCursor::Kind::ATTACK, AimCursor::Kind::HEALING}) {
        crosses.push_back(engine::Texture::from_image(cursor.picture(kind)));
        aims.whole_texture(*crosses.back(), {x, 40, 62, 62});
        // The crosses span 500 to 562 and 570 to 632, both inside the side panel.
        x += 70;
    }

    const engine::Image shot = display->screenshot();
    ASSERT_EQ(shot.width(), WIDTH);
    expect_like_golden(shot, "over_world");
}

TEST(FrameViews, DialogsLookLikeTheirGoldenPictures) {
    auto display = test_display::open_offscreen(WIDTH, HEIGHT);
    ASSERT_TRUE(display);
    const Theme& theme = frame_test::theme();
    engine::Canvas& canvas = display->canvas();
    canvas.clear_color = {0, 0, 0, 255};
    engine::CanvasItem& root = canvas.root();
    engine::CanvasItem& ground = root.add_child();
    world_ground(ground, {0, 0, WIDTH, HEIGHT});

    // The options window on its graphics tab.
    ClientSettings settings;
    OptionsWindow options;
    options.setup(theme, frame_test::texts().section("options_window"));
    options.place({WIDTH, HEIGHT}, 1.0);
    options.open(settings);
    // The dialogs take turns in this item, so it is cleared before a different dialog is drawn.
    // The ground has an item of its own and survives the clearing.
    engine::CanvasItem& item = root.add_child();
    options.draw(item);
    expect_like_golden(display->screenshot(), "options");

    options.show_tab(OptionsWindow::Tab::GRAPHICS);
    // Changed from outside while the window is open, with no call to tell it: the drawing can
    // follow only if the window reads this object and not a copy.
    settings.lights = false;
    options.draw(item);
    expect_like_golden(display->screenshot(), "options_graphics");
    item.clear();

    // The hotkey window with a combo held by another cell.
    ActionWorld w;
    UseWithAction use_with(w.state, w.protocol);
    SpellAction spells(w.state, w.protocol);
    HotkeyAction hotkeys(w.state, w.protocol, spells, use_with, *w.catalog, 4);
    // The combo must be taken before the window opens, so that pressing the same keys below meets
    // a combo already in use.
    hotkeys.set_spell("Haste", "Ctrl+F5");
    HotkeyWindow window;
    window.setup(theme, frame_test::texts().section("hotkey_window"));
    window.use_hotkeys(hotkeys);
    window.place({WIDTH, HEIGHT}, 1.0);
    window.open([](const std::string&) {}, 2);
    window.key(frame_test::key("Ctrl+F5"));
    window.draw(item);
    expect_like_golden(display->screenshot(), "hotkey_window");

    // The picker of choices, with the condition icons as pictures and labels.
    engine::PngResult strip =
        engine::Png::load(kit_test::source_paths().data(ConditionsView::PICTURE));
    ASSERT_TRUE(strip.ok()) << strip.error;
    std::vector<HotkeyPicker::Choice> choices;
    const char* names[] = {"Venom", "Blaze", "Chains",
                           "Spark", "Mead",  "Swords",
                           "Ward",  "Swift", "A name far too long"};
    // The count must match the names above, since it indexes them.
    for (int i = 0; i < 9; ++i) {
        engine::Image icon = engine::Image::make(48, 48);
        // Cuts one 48 px square out of the strip: i = 5 starts at x 240. The ninth choice wraps
        // round to the first square, as 8 % 8 is 0, and carries the overlong label.
        icon.blit(strip.image, {(i % 8) * 48, 0, 48, 48}, 0, 0);
        HotkeyPicker::Choice c;
        // Each choice shares ownership of its texture, so the pictures outlive this loop and go
        // along when the list is moved into the picker.
        c.icon = std::shared_ptr<const engine::Texture>(engine::Texture::from_image(icon));
        c.label = names[i];
        choices.push_back(std::move(c));
    }
    HotkeyPicker picker;
    picker.setup(theme);
    picker.open(frame_test::texts().section("hotkeys").text("choose"), std::move(choices),
                {WIDTH, HEIGHT}, 0.75);
    item.clear();
    picker.draw(item);
    expect_like_golden(display->screenshot(), "picker");
}

}  // namespace
