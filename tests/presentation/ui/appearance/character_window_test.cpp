// The appearance window without a display: its places, the rows and swatch groups a body's
// options give, clicks on arrows and swatches, turning and zooming the stage, the question and
// its keys; and the stage's framing of the shipped body and of figures without skinned meshes.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/mesh3d.h"

#include "../frame/frame_fixture.h"
#include "appearance_fixture.h"
#include "presentation/ui/appearance/character_window.h"

using namespace appearance_test;
using engine::InputType;
using engine::RectF;
using Choice = CharacterWindow::Choice;

namespace {

struct Open {
    explicit Open(std::optional<CharacterLook> look = std::nullopt) {
        window.setup(frame_test::theme(), frame_test::texts().section("character_window"), *s.outfits, stage,
                     canvas.root());
        window.place({1280, 720}, 1.0);
        window.confirmed.connect([this](const CharacterLook& l) { confirmed.push_back(l.key()); });
        window.open(look ? *look : s.look());
    }
    // A left click at the middle of a place in window units.
    void click(const RectF& r) { at(InputType::MOUSE_DOWN, r.x + r.w / 2, r.y + r.h / 2); }
    bool at(InputType type, double x, double y, float dx = 0, float dy = 0) {
        const engine::Vec2 c = window.corner();
        engine::InputEvent e = frame_test::pointer(type, float(c.x + x), float(c.y + y));
        e.dx = dx;
        e.dy = dy;
        return window.handle(e);
    }
    bool key(const std::string& name, bool repeat = false) {
        engine::InputEvent e = frame_test::key(name, repeat);
        e.type = InputType::KEY_DOWN;
        return window.handle(e);
    }
    Shipped s;
    engine::Canvas canvas{1280, 720};
    CharacterStage stage{nullptr, s.builder()};
    CharacterWindow window;
    std::vector<std::string> confirmed;
};

void expect_rect(const RectF& got, RectF want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
}

}  // namespace

TEST(CharacterWindow, PlacesOfTheRowsSwatchesAndButtons) {
    expect_rect(CharacterWindow::arrow_rect(0, -1), {24, 81, 26, 28});
    expect_rect(CharacterWindow::arrow_rect(1, 1), {176, 135, 26, 28});
    expect_rect(CharacterWindow::value_rect(1), {54, 135, 118, 28});
    expect_rect(CharacterWindow::hair_colour_rect(6), {475, 111, 30, 24});
    // Seven hair colours make two rows: the next group's top is 145, its swatches from 161.
    EXPECT_EQ(CharacterWindow::group_after(65, 7), 145);
    expect_rect(CharacterWindow::beard_colour_rect(0, 7), {438, 161, 30, 24});
    expect_rect(CharacterWindow::skin_rect(0, 7, 0), {438, 161, 30, 24});   // no beards
    expect_rect(CharacterWindow::skin_rect(2, 7, 7), {512, 241, 30, 24});   // after the beards
    expect_rect(CharacterWindow::turn_rect(-1), {224, 356, 28, 28});
    expect_rect(CharacterWindow::turn_rect(1), {388, 356, 28, 28});
    expect_rect(CharacterWindow::ask_rect(false), {204, 243, 110, 28});
    expect_rect(CharacterWindow::ask_rect(true), {326, 243, 110, 28});
    const engine::Vec2 row = CharacterWindow::row_at(24, 65);
    EXPECT_EQ(row.y, 81);
}

TEST(CharacterWindow, OpensOnTheLookWithItsRowsFacingFront) {
    Open o;
    EXPECT_TRUE(o.window.is_open());
    EXPECT_FALSE(o.window.is_asking());
    EXPECT_EQ(o.window.choices(), (std::vector<Choice>{Choice::HAIR, Choice::BEARD}));
    EXPECT_EQ(o.window.corner().x, 320);  // (1280 - 640) / 2
    EXPECT_EQ(o.window.corner().y, 133);  // (720 - 454) / 2, rounded down
    EXPECT_TRUE(o.stage.has_figure());
    EXPECT_TRUE(o.stage.drawing());
    EXPECT_EQ(o.stage.turned(), 0);
    EXPECT_EQ(o.stage.zoomed(), 0);
    // A body whose kind has no beards: one row, and the skins follow the hair colours.
    CharacterLook plain = o.s.look();
    auto options = std::make_shared<engine::Json>(*plain.options);
    options->set("beard_male", engine::Json::array());
    plain.options = options;
    plain.beard = CharacterLook::NONE;
    Open hair_only(plain);
    EXPECT_EQ(hair_only.window.choices(), std::vector<Choice>{Choice::HAIR});
    const int built = hair_only.window.rebuilt();
    hair_only.click(CharacterWindow::skin_rect(1, 7, 0));
    EXPECT_EQ(hair_only.window.chosen().skin, 1);
    EXPECT_EQ(hair_only.window.rebuilt(), built + 1);
}

TEST(CharacterWindow, ArrowsAndSwatchesChangeTheLookAndKeepTheTurn) {
    Open o;
    o.stage.zoom(2);
    o.click(CharacterWindow::turn_rect(-1));
    EXPECT_EQ(o.stage.turned(), 315);
    const int built = o.window.rebuilt();
    // The chosen swatch changes nothing and rebuilds nothing.
    o.click(CharacterWindow::hair_colour_rect(o.window.chosen().hair_colour));
    EXPECT_EQ(o.window.rebuilt(), built);
    o.click(CharacterWindow::hair_colour_rect(5));
    EXPECT_EQ(o.window.chosen().hair_colour, 5);
    o.click(CharacterWindow::beard_colour_rect(0, 7));
    EXPECT_EQ(o.window.chosen().beard_colour, 0);
    EXPECT_EQ(o.window.rebuilt(), built + 2);
    EXPECT_EQ(o.stage.turned(), 315);  // turn and zoom stay over a rebuild
    EXPECT_EQ(o.stage.zoomed(), 0.25);
    // The right hair arrow on the last piece wraps to the first entry: no hair.
    const int hairs = int(o.window.chosen().hairs().size());
    for (int i = o.window.chosen().hair; i < hairs - 1; ++i) o.click(CharacterWindow::arrow_rect(0, 1));
    EXPECT_EQ(o.window.chosen().hair, hairs - 1);
    o.click(CharacterWindow::arrow_rect(0, 1));
    EXPECT_EQ(o.window.chosen().hair, CharacterLook::NONE);
    EXPECT_EQ(o.window.chosen().hair_piece(), "");
    o.click(CharacterWindow::arrow_rect(1, -1));  // the beard, back by one
    EXPECT_EQ(o.window.chosen().beard, CharacterLook::NONE);
}

TEST(CharacterWindow, WheelZoomsTheStageAndADragTurnsIt) {
    Open o;
    const RectF stage = CharacterWindow::STAGE;
    for (int i = 0; i < 10; ++i) o.at(InputType::WHEEL, stage.x + 50, stage.y + 50, 0, 1);
    EXPECT_EQ(o.stage.zoomed(), 1);  // eight notches reach the close view
    o.at(InputType::WHEEL, 10, 10, 0, -1);  // outside the stage: nothing
    EXPECT_EQ(o.stage.zoomed(), 1);
    // A press on the stage, then motion turns until the left button is released anywhere.
    o.at(InputType::MOUSE_DOWN, stage.x + 100, stage.y + 100);
    EXPECT_TRUE(o.window.is_turning());
    o.at(InputType::MOUSE_MOTION, 0, 0, 10);
    EXPECT_NEAR(o.stage.turned(), 6, 1e-9);
    o.at(InputType::MOUSE_UP, -200, -100);
    o.at(InputType::MOUSE_MOTION, 0, 0, 10);
    EXPECT_NEAR(o.stage.turned(), 6, 1e-9);
    // While asking, the wheel does nothing.
    o.click(CharacterWindow::CONFIRM);
    ASSERT_TRUE(o.window.is_asking());
    o.at(InputType::WHEEL, stage.x + 50, stage.y + 50, 0, -1);
    EXPECT_EQ(o.stage.zoomed(), 1);
    // A new opening faces front, unzoomed.
    o.window.open(o.s.look());
    EXPECT_EQ(o.stage.turned(), 0);
    EXPECT_EQ(o.stage.zoomed(), 0);
}

TEST(CharacterWindow, KeysAskAndConfirmAndReachNothingElse) {
    Open o;
    EXPECT_TRUE(o.key("Escape"));  // without the question: taken, nothing happens
    EXPECT_TRUE(o.window.is_open());
    EXPECT_FALSE(o.window.is_asking());
    EXPECT_TRUE(o.key("A"));
    EXPECT_TRUE(o.key("Enter"));
    EXPECT_TRUE(o.window.is_asking());
    EXPECT_TRUE(o.key("Escape"));  // back
    EXPECT_FALSE(o.window.is_asking());
    o.click(CharacterWindow::CONFIRM);
    o.click(CharacterWindow::ask_rect(false));  // back by the button
    EXPECT_FALSE(o.window.is_asking());
    o.key("Enter");
    o.key("Enter", true);  // a repeat answers nothing
    EXPECT_TRUE(o.window.is_open());
    o.key("Kp Enter");
    EXPECT_FALSE(o.window.is_open());
    EXPECT_FALSE(o.stage.drawing());
    EXPECT_EQ(o.confirmed, std::vector<std::string>{o.s.look().key()});
    EXPECT_FALSE(o.key("Enter"));  // hidden: takes nothing
}

TEST(CharacterStage, FramesTheWholeFigureAndTheCloseView) {
    Shipped s;
    CharacterStage stage(nullptr, s.builder());
    std::unique_ptr<OutfitModel> body = s.outfits->body_as(s.look());
    ASSERT_TRUE(stage.show_model(*body));
    EXPECT_NEAR(stage.feet(), 0, 0.01);
    EXPECT_GT(stage.height(), 0.5);
    EXPECT_LT(stage.height(), 0.7);
    const double h = stage.height();
    EXPECT_NEAR(stage.camera().size, h / CharacterStage::FILL, 1e-5);
    EXPECT_NEAR(stage.camera().transform().position.y, stage.feet() + h / 2, 1e-5);
    EXPECT_EQ(stage.camera().transform().position.z, CharacterStage::CAMERA_DISTANCE);
    EXPECT_EQ(stage.camera().far_plane, 2 * CharacterStage::CAMERA_DISTANCE);
    stage.zoom(8);
    EXPECT_NEAR(stage.camera().size, h * CharacterStage::CLOSE, 1e-5);
    EXPECT_NEAR(stage.camera().transform().position.y, stage.feet() + h * CharacterStage::CLOSE_AT, 1e-5);
    stage.turn(-45);
    EXPECT_EQ(stage.turned(), 315);
    stage.turn(765);
    EXPECT_EQ(stage.turned(), 0);
}

TEST(CharacterStage, FiguresWithoutSkinsOrHeightNeverGiveAnEmptyCamera) {
    // Only an unskinned box: measured from all meshes.
    auto boxed = [](const OutfitModel&, OutfitModel::Pose) {
        auto root = std::make_unique<engine::Node3D>("plain");
        auto mesh = std::make_shared<engine::Mesh>();
        engine::MeshArrays arrays;
        arrays.positions = {{0, 0.2f, 0}, {0, 1.7f, 0}, {0.3f, 0.2f, 0}};
        arrays.indices = {0, 1, 2};
        mesh->add_surface(std::move(arrays));
        root->add(std::make_unique<engine::MeshInstance3D>("box", mesh));
        return root;
    };
    CharacterStage boxes(nullptr, boxed);
    OutfitModel model;
    ASSERT_TRUE(boxes.show_model(model));
    EXPECT_NEAR(boxes.feet(), 0.2, 1e-5);
    EXPECT_NEAR(boxes.height(), 1.5, 1e-5);
    // No mesh at all, or a figure that cannot be built: one unit high, a finite camera.
    CharacterStage empty(nullptr, [](const OutfitModel&, OutfitModel::Pose) { return std::make_unique<engine::Node3D>(); });
    ASSERT_TRUE(empty.show_model(model));
    EXPECT_EQ(empty.height(), 1);
    CharacterStage none(nullptr, [](const OutfitModel&, OutfitModel::Pose) { return std::unique_ptr<engine::Node3D>(); });
    EXPECT_FALSE(none.show_model(model));
    for (const CharacterStage* stage : {&empty, &none}) {
        EXPECT_TRUE(std::isfinite(stage->camera().size));
        EXPECT_GT(stage->camera().size, 0);
    }
}

TEST(CharacterStage, TheFigureStandsOnInItsLoopingStandingClip) {
    Shipped s;
    CharacterStage stage(nullptr, s.builder());
    ASSERT_TRUE(stage.show_model(*s.outfits->body_as(s.look())));
    EXPECT_EQ(stage.clip_playing(), "stand");
    stage.step(1.0);
    EXPECT_NEAR(stage.clip_at(), 1.0, 1e-4);
    stage.step(1.0);  // the clip is 1.6 s long: it comes round again
    EXPECT_NEAR(stage.clip_at(), 0.4, 1e-4);
    stage.step(-5);  // time never runs back
    EXPECT_NEAR(stage.clip_at(), 0.4, 1e-4);
}
