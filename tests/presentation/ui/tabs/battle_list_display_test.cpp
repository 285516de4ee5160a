// The battle list drawn off-screen with the shipped outfits, marks and filter pictures: a
// townsman with the talk mark and no bar, an attacked rat, a wounded wolf hovered, a red-skulled
// player and a creature shown as an item, compared with golden/battle_list.png (tolerant);
// GAME_WRITE_GOLDEN=1 writes it anew after a deliberate change of the look. Also the creature
// figure's still pictures and fitting of a real sheet.

#include <gtest/gtest.h>

#include <cmath>

#include "../../../actions/recording_protocol.h"
#include "../../../engine/display_fixture.h"
#include "content/outfit_catalog.h"
#include "engine/png.h"
#include "presentation/atlas/atlas.h"
#include "presentation/ui/frame/game_frame.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/battle_list_view.h"
#include "tab_fixture.h"

namespace {

void expect_like_golden(const engine::Image& image, const std::string& name) {
    test_display::expect_like_golden_at(image, "tests/presentation/ui/tabs/golden/" + name + ".png");
}

TEST(BattleListDisplay, RowsWithFiguresMarksAndBars) {
    auto display = test_display::open_offscreen(170, 220);
    ASSERT_TRUE(display);
    const engine::Paths paths = tab_fixture::paths();
    std::string problem;
    std::optional<FrameLayout> layout = FrameLayout::load_from(paths.data("data/ui/frame_layout.json"), &problem);
    ASSERT_TRUE(layout) << problem;
    const GameFrame::Pictures marks = GameFrame::mark_pictures(*layout, paths);
    ASSERT_FALSE(marks.empty());
    GameFrame::Pictures filters;
    for (const char* name : {"players", "npcs", "monsters", "skulls", "group", "guild", "summons"}) {
        engine::PngResult png = engine::Png::load(paths.data(std::string("assets/ui/battle/") + name + ".png"));
        ASSERT_TRUE(png.ok()) << png.error;
        filters[name] = std::move(png.image);
    }
    Atlas atlas;
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    ASSERT_TRUE(outfits);
    outfits->use_atlas(&atlas);
    CreatureFigure figure(outfits.get(), tab_fixture::content().pictures.get());

    GameState state;
    state.player.id = 1;
    state.player.server_position = {100, 100, 7};
    state.player.has_position = true;
    auto add = [&](uint32_t id, const char* name, Position at, Creature::Kind kind, int look, int health) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->name = name;
        c->kind = kind;
        c->outfit.look_type = look;
        c->health_percent = health;
        state.add_thing(at, c);
        return c;
    };
    add(1, "Hero", {100, 100, 7}, Creature::Kind::PLAYER, 302, 100);
    add(2, "Tomas the Baker", {98, 99, 7}, Creature::Kind::NPC, 128, 100);
    add(3, "Rat", {101, 99, 7}, Creature::Kind::MONSTER, 21, 100);
    add(4, "Wolf", {102, 100, 7}, Creature::Kind::MONSTER, 27, 35);
    add(5, "Brenna", {99, 101, 7}, Creature::Kind::PLAYER, 303, 70)->skull = Creature::Skull::RED;
    add(6, "Mimic", {101, 102, 7}, Creature::Kind::MONSTER, 0, 90)->item_look =
        tab_fixture::content().items->get_type(907);
    state.targets.set_attacking(3);

    auto texts = HudTexts::load_from(paths);
    BattleList list(state);
    MenuView menu;
    TooltipView tooltip;
    menu.setup(*tab_fixture::content().theme, {});
    tooltip.setup(*tab_fixture::content().theme, {});
    BattleListView view;
    view.setup(state, list, *tab_fixture::content().theme, filters, marks, texts->section("battle"), menu, tooltip,
               figure, display->canvas().root());
    engine::Json battle = layout->battle;
    battle.set("rect", *engine::Json::parse("[10, 10, 150, 200]", &problem));
    view.place(battle, 1.0);
    list.toggle_filter("guild");
    view.update(0);
    ASSERT_EQ(view.rows().size(), 5u);
    engine::InputEvent hover;
    hover.type = engine::InputType::MOUSE_MOTION;
    const engine::RectF wolf = view.row_square(2);
    hover.x = wolf.x + 4;
    hover.y = wolf.y + 4;
    view.handle(hover, 0);
    view.update(0);
    const engine::Image shot = display->screenshot();
    // The figure squares are not empty: the sheets were drawn.
    const engine::RectF rat = view.row_square(1);
    int lit = 0;
    for (int y = int(rat.y); y < int(rat.y + rat.h); ++y)
        for (int x = int(rat.x); x < int(rat.x + rat.w); ++x) lit += shot.pixel(x, y).r > 90 ? 1 : 0;
    EXPECT_GT(lit, 20);
    expect_like_golden(shot, "battle_list");
    view.hide();
    figure.forget(display->canvas().root());
}

TEST(BattleListDisplay, StillPicturesOfLookTypes) {
    auto display = test_display::open_offscreen(64, 64);
    ASSERT_TRUE(display);
    Atlas atlas;
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(tab_fixture::paths());
    ASSERT_TRUE(outfits);
    outfits->use_atlas(&atlas);
    CreatureFigure figure(outfits.get(), nullptr, 2);
    OutfitSheet* sheet = outfits->sheet_of(21);
    ASSERT_NE(sheet, nullptr);
    const OutfitSheet::RectF b = figure.bounds_of(*sheet);
    ASSERT_GT(b.w, 0);
    std::optional<engine::Image> still = figure.image_of(21);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width(), still->height());
    const int density = sheet->picture_for(2.0, 2).density();
    EXPECT_EQ(still->width(), int(std::ceil(std::max(b.w, b.h))) * density);
    EXPECT_FALSE(figure.image_of(9999));
    // Fitted into a square, every part stays inside it.
    CreatureMotion still_motion;
    Outfit o;
    o.look_type = 21;
    const auto parts = figure.parts({4, 4, 40, 40}, *sheet, o, still_motion, false, 0);
    ASSERT_FALSE(parts.empty());
    for (const CreatureFigure::Part& p : parts) {
        EXPECT_GE(p.dest.x, 4 - 0.01);
        EXPECT_LE(p.dest.x + p.dest.w, 44 + 0.01);
        EXPECT_LE(p.dest.y + p.dest.h, 44 + 0.01);
    }
}

}  // namespace

namespace {

// The figure reads the process's density cap at every drawing: a lowered texture quality
// draws from the thinner sheet pictures at once, a raised one from the denser ones again. The
// shipped sheets have one density only, so a sheet of 4 px cells at densities 1 and 2 serves.
TEST(BattleListDisplay, FiguresFollowTheTextureQualityAsItChanges) {
    auto display = test_display::open_offscreen(64, 64);
    ASSERT_TRUE(display);
    Atlas atlas;
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(tab_fixture::paths());
    ASSERT_TRUE(outfits);
    outfits->use_atlas(&atlas);  // the figure cuts its pieces there
    std::string problem;
    const std::optional<engine::Json> entry = engine::Json::parse(R"({
      "cell": 4, "anchor": [2, 4], "on_tile": [0.5, 1.0], "band_rows": 20,
      "animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 2, "clock": true}},
      "densities": [{"density": 2, "cell": 8, "anchor": [4, 8]}]})", &problem);
    ASSERT_TRUE(entry) << problem;
    const auto picture = [](int density) {
        return OutfitSheet::whole([density] {
            return engine::Image::make(16 * density, 400 * density, engine::PixelFormat::RGBA8,
                                       engine::Color{90, 60, 30, 255});
        });
    };
    const std::vector<OutfitSheet::Loader> loaders{picture(1), picture(2)};
    ASSERT_EQ(OutfitSheet::problem_of(*entry, loaders), "");
    std::unique_ptr<OutfitSheet> sheet = OutfitSheet::from(*entry, loaders);
    TextureQuality quality;
    CreatureFigure figure(outfits.get(), nullptr);
    figure.use_quality(&quality);
    const OutfitSheet::RectF b = figure.bounds_of(*sheet);
    ASSERT_GT(b.w, 0);
    const float side = float(std::ceil(std::max(b.w, b.h))) * 3;  // 3 screen px a map px
    const std::pair<int, int> cases[] = {{3, 2}, {1, 1}, {2, 2}, {3, 2}};  // cap, density drawn
    for (const auto& [cap, density] : cases) {
        SCOPED_TRACE(cap);
        ASSERT_TRUE(quality.set_max_density(cap));
        EXPECT_EQ(figure.density_cap(), cap);
        const auto parts = figure.parts({0, 0, side, side}, *sheet, Outfit{}, CreatureMotion{}, false, 0);
        ASSERT_FALSE(parts.empty());
        for (const CreatureFigure::Part& p : parts)
            EXPECT_NEAR(p.source.w / p.dest.w, double(density) / 3.0, 0.02);
    }
    // Without a texture quality the figure keeps the cap it was made with.
    EXPECT_EQ(CreatureFigure(outfits.get(), nullptr, 2).density_cap(), 2);
}

}  // namespace
