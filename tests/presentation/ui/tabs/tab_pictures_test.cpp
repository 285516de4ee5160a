// The painted tabs as the panel shows them, compared with golden pictures in golden/ (tolerant:
// a few pixels may round differently on another CPU). GAME_WRITE_GOLDEN=1 writes them anew after
// a deliberate change of the look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../../../actions/recording_protocol.h"
#include "../../../engine/display_fixture.h"
#include "engine/png.h"
#include "engine/resize.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/bag_painter.h"
#include "presentation/ui/tabs/combat_art.h"
#include "presentation/ui/tabs/equipment_art.h"
#include "presentation/ui/tabs/skills_art.h"
#include "presentation/ui/tabs/spells_panel.h"
#include "presentation/ui/tabs/tab_kit.h"
#include "tab_fixture.h"

namespace {

using engine::Image;
using engine::Json;
using Rarity = Item::Rarity;

// Turns a bare name into its path under this folder's golden/, so "bag" means
// tests/presentation/ui/tabs/golden/bag.png. The comparing itself is left to the shared display
// fixture.
void expect_like_golden(const Image& image, const std::string& name) {
    test_display::expect_like_golden_at(image,
                                        "tests/presentation/ui/tabs/golden/" + name + ".png");
}

// The panel's background as the frame picture gives it.
FramePainter panel(double detail) {
    // The frame's size is given in picture pixels and the detail beside it, while rectangles stay
    // in layout units: at detail 2.0 the picture is 360 by 500, yet the gradient still covers 180
    // by 250. Callers then run begin, paint and finish on the painter they get back.
    FramePainter painter(*tab_fixture::content().theme);
    painter.start_frame(int(180 * detail), int(250 * detail), detail);
    painter.gradient({0, 0, 180, 250}, painter.colour_of("panel_top"),
                     painter.colour_of("panel_bottom"));
    return painter;
}

// The type is dereferenced at once, so the id must be one that the loaded item content holds.
ItemPtr item(int id, int count, Rarity rarity = Rarity::COMMON) {
    auto made = std::make_shared<Item>(*tab_fixture::content().items->get_type(id), count);
    made->rarity = rarity;
    return made;
}

TEST(TabPictures, BagTab) {
    const Json layout = tab_fixture::layout();
    FramePainter painter = panel(1.0);
    BagPainter bag(painter, *tab_fixture::content().pictures);
    // Nine items in a bag of sixteen leave bare cells to paint as well. The counts run from 1 to
    // 1500 and five rarities occur, so one golden picture covers short and long counts and each of
    // those rarities.
    ItemContainer box(0, item(600, 1), "leather bag", 16, false,
                      {item(652, 37), item(781, 2, Rarity::UNCOMMON), item(907, 1, Rarity::RARE),
                       item(901, 1, Rarity::MYTHIC), item(915, 1, Rarity::LEGENDARY),
                       item(653, 1500), item(656, 3), item(800, 1), item(751, 1)});
    ASSERT_TRUE(painter.begin({0, 0, 180, 250}));
    bag.paint(layout, &box, {6}, 0);
    // Painted after the bag but before finish, which hands out the picture: a line painted later
    // would be missing from the golden comparison.
    painter.paint_capacity(layout["capacity"], 340);
    const Image picture = painter.finish();
    EXPECT_TRUE(bag.problems().empty());
    expect_like_golden(picture, "bag");
}

TEST(TabPictures, EquipmentTab) {
    const Json layout = tab_fixture::layout();
    const Json& equipment = layout["equipment"];
    const EquipmentArt art = EquipmentArt::load_from(tab_fixture::paths(), equipment);
    // Loading reports trouble as text, so an empty problem means it went well. The test stops here
    // rather than compare a picture painted without its art.
    ASSERT_EQ(art.problem, "");
    const ItemPictures& pictures = *tab_fixture::content().pictures;
    FramePainter painter = panel(2.0);
    EquipmentPainter tab(painter, art);
    ASSERT_TRUE(painter.begin({0, 0, 180, 250}));
    // The three maps are joined by slot name, and a slot may be absent from the later ones: shield
    // and boots have a picture but neither count nor rarity. The 100 of the ammo is given twice,
    // once to choose its picture and once as the count.
    tab.paint(
        equipment,
        {{"head", pictures.picture_of(901)},
         {"body", pictures.picture_of(904)},
         {"weapon", pictures.picture_of(907)},
         {"shield", pictures.picture_of(910)},
         {"ammo", pictures.picture_of(653, 100)},
         {"boots", pictures.picture_of(906)}},
        {{"ammo", 100}},
        {{"head", Rarity::LEGENDARY}, {"weapon", Rarity::MYTHIC}, {"body", Rarity::UNCOMMON}});
    painter.paint_capacity(equipment["capacity"], 340);
    const Image picture = painter.finish();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(tab.problems().empty()) << tab.problems().front();
    expect_like_golden(picture, "equipment");
}

// The icons the panel's layers lay over the picture, drawn into it here to see the whole tab.
void lay(Image& picture, const Image& icon, const engine::RectF& at, double detail) {
    // Only the width of the place is read, so an icon is always scaled to a square: a width of 16
    // at detail 2.0 gives a side of 32.
    const int side = int(std::lround(at.w * detail));
    // An icon that already has the right width is taken unchanged, which keeps its pixels free of
    // resampling.
    const Image sized = icon.width() == side ? icon : engine::Resize::lanczos3(icon, side, side);
    picture.blend(sized, int(std::lround(at.x * detail)), int(std::lround(at.y * detail)));
}

TEST(TabPictures, CombatTab) {
    const Json layout = tab_fixture::layout();
    const EquipmentArt equipment =
        EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    const CombatArt art = CombatArt::load_from(tab_fixture::paths());
    ASSERT_EQ(art.problem, "");
    auto texts = HudTexts::load_from(tab_fixture::paths());
    FramePainter painter = panel(2.0);
    CombatPainter combat(painter, equipment, art, texts->section("combat"));
    FightModes modes;
    modes.set_modes(FightModes::Stance::BALANCED, true, true);
    ASSERT_TRUE(painter.begin({0, 0, 180, 250}));
    combat.paint(layout["combat"], modes);
    const Image picture = painter.finish();
    EXPECT_TRUE(combat.problems().empty()) << combat.problems().front();
    expect_like_golden(picture, "combat");
}

// Each switch's label ends before its toggle: the columns the label inks (painted with and
// without the labels) lie left of the columns where the toggle changes when the switch flips.
TEST(TabPictures, SwitchLabelsEndBeforeTheirToggles) {
    const Json layout = tab_fixture::layout();
    const EquipmentArt equipment =
        EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    const CombatArt art = CombatArt::load_from(tab_fixture::paths());
    auto texts = HudTexts::load_from(tab_fixture::paths());
    const HudTextSection words = texts->section("combat");
    // A copy of the texts in which only the two labels are emptied, so that whatever differs from
    // the labelled picture is label ink.
    Json unlabelled = words.json();
    unlabelled.set("follow_attack", Json::string(""));
    unlabelled.set("attack_players", Json::string(""));
    for (const double detail : {1.0, 2.0}) {
        // Each call starts from a fresh panel, so two pictures differ only by the arguments. The
        // two switches get opposite values, which makes one flip of "on" move both toggles and
        // lets three pictures serve for both rows.
        auto paint = [&](const HudTextSection& section, bool on) {
            FramePainter painter = panel(detail);
            CombatPainter combat(painter, equipment, art, section);
            FightModes modes;
            modes.set_modes(FightModes::Stance::BALANCED, on, !on);
            painter.begin({0, 0, 180, 250});
            combat.paint(layout["combat"], modes);
            return painter.finish();
        };
        // Each comparison changes one thing: labelled and bare share the switch positions,
        // labelled and flipped share the words.
        const Image labelled = paint(words, false), bare = paint(HudTextSection(unlabelled), false),
                    flipped = paint(words, true);
        int rows = 0;
        for (int y = 0; y < labelled.height(); ++y) {
            // Both start values mean "nothing found in this row": -1 lies left of the first
            // column, the width lies right of the last one.
            int label_end = -1, toggle_start = labelled.width();
            for (int x = 0; x < labelled.width(); ++x) {
                // Columns are visited from left to right, so the last write leaves the rightmost
                // inked column.
                if (labelled.pixel(x, y) != bare.pixel(x, y)) label_end = x;
                if (labelled.pixel(x, y) != flipped.pixel(x, y))
                    toggle_start = std::min(toggle_start, x);
            }
            // A row counts only if it holds both label ink and a toggle change. Others, such as
            // those where the toggle is taller than the letters, have nothing to compare.
            if (label_end < 0 || toggle_start == labelled.width()) continue;
            ++rows;
            EXPECT_LT(label_end, toggle_start) << "row " << y << " at detail " << detail;
        }
        // Keeps the test from passing on nothing: if the labels or toggles were not painted, every
        // row would be skipped and no comparison made. At least five rows must have been compared
        // at each detail.
        EXPECT_GT(rows, 4) << "at detail " << detail;
    }
}

TEST(TabPictures, SkillsTab) {
    const Json layout = tab_fixture::layout();
    const EquipmentArt art = EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    const SkillsArt table = SkillsArt::load_from(tab_fixture::paths());
    ASSERT_EQ(table.problem, "");
    auto texts = HudTexts::load_from(tab_fixture::paths());
    FramePainter painter = panel(1.0);
    SkillsPainter skills(painter, art, table, texts->section("skills"));
    LocalPlayer player;
    player.stats.magic_level = 7;
    player.skill_levels = {12, 10, 34, 10, 15, 28, 10};
    ASSERT_TRUE(painter.begin({0, 0, 180, 250}));
    skills.paint(layout["skills"], player);
    // Not const, because the icons are blended into the finished picture below.
    Image picture = painter.finish();
    EXPECT_TRUE(skills.problems().empty()) << skills.problems().front();
    const int count = int(table.rows.size());
    for (int i = 0; i < count; ++i) {
        // The place is given as a centre, while lay wants the top left corner, hence half of 16 is
        // taken off: a centre of (20, 30) becomes a square from (12, 22).
        const engine::Vec2 c = SkillsArt::row_icon_centre(layout["skills"], i, count);
        lay(picture, table.rows[size_t(i)].icon, {c.x - 8, c.y - 8, 16, 16}, 1.0);
    }
    expect_like_golden(picture, "skills");
}

TEST(TabPictures, SpellsTab) {
    const Json layout = tab_fixture::layout();
    const SpellsArt art = SpellsArt::load_from(tab_fixture::paths());
    ASSERT_EQ(art.problem, "");
    auto texts = HudTexts::load_from(tab_fixture::paths());
    GameState state;
    PlayerStats stats;
    stats.magic_level = 10;
    state.player.set_stats(stats);
    SpellsPanel spells;
    spells.setup(art, state);
    spells.place(layout["spells"], 1.0, true);
    spells.show_vocation("druid");
    spells.show_group(2);
    // The hover has to take hold before painting, since the golden picture is compared with the
    // panel in that state.
    ASSERT_TRUE(spells.hover(2));
    FramePainter painter = panel(1.0);
    SpellsPainter tab(painter, texts->section("spells"));
    ASSERT_TRUE(painter.begin({0, 0, 180, 250}));
    tab.paint(layout["spells"], spells);
    Image picture = painter.finish();
    // The panel decides where each icon lies and whether its spell is reached; the test only picks
    // the matching one of the two icons. The painter has read the same panel, so both parts of the
    // picture agree.
    for (const SpellsPanel::Laid& laid : spells.laid())
        lay(picture, laid.reached ? laid.spell->icon() : laid.spell->icon_off(), laid.rect, 1.0);
    expect_like_golden(picture, "spells");
}

}  // namespace
