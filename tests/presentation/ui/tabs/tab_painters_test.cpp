// The bag and equipment painters and the rarity marks, read back from the painted pictures.

#include <gtest/gtest.h>

#include <cmath>

#include "presentation/ui/tabs/bag_painter.h"
#include "presentation/ui/tabs/equipment_art.h"
#include "presentation/ui/tabs/rarity_marks.h"
#include "presentation/ui/tabs/tab_kit.h"
#include "tab_fixture.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Json;
using engine::RectF;
using Rarity = Item::Rarity;

// A fresh canvas of 180 x 250 at scale 1, so a layout coordinate is also the pixel to read back.
struct Painting {
    Painting() : painter(*tab_fixture::content().theme) {
        painter.start_frame(180, 250, 1.0);
        // Filled after start_frame and before anything is painted. A pixel that still has this
        // colour was not touched by the painter under test.
        painter.canvas.fill({1, 2, 3, 255});  // the panel's background, told apart from wells
    }
    FramePainter painter;
};

const ItemCatalog& items() { return *tab_fixture::content().items; }

// The id must be in the shipped table, since the type is dereferenced unchecked. The rarity is set
// on this one item, not on its type.
ItemPtr item(int id, int count = 1, Rarity rarity = Rarity::COMMON) {
    auto made = std::make_shared<Item>(*items().get_type(id), count);
    made->rarity = rarity;
    return made;
}

// For cell 0 of the bag grid, at (8, 30) and 36 px wide, this is (26, 48).
engine::Vec2 middle(const RectF& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

TEST(BagPainter, WellsFollowTheCapacityAndItemsTheGrid) {
    const Json layout = tab_fixture::layout();
    const Json& grid = layout["inventory"];
    Painting p;
    BagPainter bag(p.painter, *tab_fixture::content().pictures);
    // A bag with room for 8 and nothing in it, so that the middle of a cell shows the well itself
    // and not an item.
    ItemContainer box(0, item(600), "bag", 8, false);
    bag.paint(layout, &box, {});
    const Color background = {1, 2, 3, 255};
    const Color well = p.painter.colour_of("well");
    // Twenty cells are the grid's 4 x 5. Cells 0 to 7, its first two rows, must be wells, and from
    // cell 8 on the background must show through.
    for (int i = 0; i < 20; ++i) {
        const engine::Vec2 c = middle(TabKit::cell_rect(grid, i));
        EXPECT_EQ(p.painter.canvas.pixel(int(c.x), int(c.y)), i < 8 ? well : background) << i;
    }
    // Before a backpack is known every cell is an empty well.
    Painting none;
    BagPainter empty(none.painter, *tab_fixture::content().pictures);
    empty.paint(layout, nullptr, {});
    // The last cell lies in column 3 of row 4, at (131, 194), so its middle is (149, 212). If this
    // one is a well, the null container did not limit the grid.
    const engine::Vec2 last = middle(TabKit::cell_rect(grid, 19));
    EXPECT_EQ(none.painter.canvas.pixel(int(last.x), int(last.y)), well);
}

TEST(BagPainter, CountsOfferedCellsAndMissingPictures) {
    // Counts below a thousand are written out, and thousands are cut rather than rounded: 1500
    // gives "1k", not "2k".
    EXPECT_EQ(FramePainter::count_text(999), "999");
    EXPECT_EQ(FramePainter::count_text(1500), "1k");
    const Json layout = tab_fixture::layout();
    const Json& grid = layout["inventory"];
    std::vector<ItemPtr> things;
    // Four more items than the grid has cells, so the painter also has to cope with items that
    // have no place. Item 0 is a single one, the others are stacks of 1500.
    for (int i = 0; i < 24; ++i) things.push_back(item(652, i == 0 ? 1 : 1500));
    ItemContainer box(0, item(600), "bag", 24, false, things);

    Painting plain, offered;
    BagPainter a(plain.painter, *tab_fixture::content().pictures);
    BagPainter b(offered.painter, *tab_fixture::content().pictures);
    a.paint(layout, &box, {});
    // Only 1 names a cell of the grid; 25 and -3 lie outside it and must leave no trace. The
    // comparison below would show it if they did.
    b.paint(layout, &box, {1, 25, -3});
    EXPECT_TRUE(a.problems().empty());
    // Only cell 1 changed: the shade and the gold diamond 6 px inside its top right.
    const RectF one = TabKit::cell_rect(grid, 1);
    // Cell 1 starts at (49, 30), so the pixel read is (79, 36).
    EXPECT_EQ(offered.painter.canvas.pixel(int(one.x + one.w - 6), int(one.y + 6)),
              offered.painter.colour_of("gold_light"));
    // Compares the two canvases over their whole area. A difference outside cell 1 fails at once,
    // and the count makes sure that there was a difference to judge.
    int changed = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 180; ++x)
            if (plain.painter.canvas.pixel(x, y) != offered.painter.canvas.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(x >= one.x && x < one.x + one.w && y >= one.y && y < one.y + one.h);
            }
    EXPECT_GT(changed, 0);
    // A stack of 1 writes no count; a stack of 1500 writes "1k" in the cell's bottom right.
    auto inked = [&](int cell) {
        // Looks at the 14 x 10 px in the cell's bottom right corner, for cell 0 x 30 to 43 and y
        // 56 to 65. Only pixels of exactly the number colour count, so softened glyph edges are
        // left out; each comparison adds 0 or 1.
        const RectF r = TabKit::cell_rect(grid, cell);
        int n = 0;
        for (int y = int(r.y + r.h - 10); y < int(r.y + r.h); ++y)
            for (int x = int(r.x + r.w - 14); x < int(r.x + r.w); ++x)
                n += plain.painter.canvas.pixel(x, y) == plain.painter.colour_of("text_number");
        return n;
    };
    EXPECT_EQ(inked(0), 0);
    EXPECT_GT(inked(2), 0);

    // An item type without a picture shows the neutral mark at the cell's centre.
    ItemType unknown;
    // Only the id is set, one for which the pictures have no entry.
    unknown.id = 4321;
    ItemContainer odd(0, item(600), "bag", 4, false, {std::make_shared<Item>(unknown)});
    Painting n;
    BagPainter c(n.painter, *tab_fixture::content().pictures);
    c.paint(layout, &odd, {});
    const engine::Vec2 centre = middle(TabKit::cell_rect(grid, 0));
    // The grey is written as a number here and again in the equipment test, so a new neutral mark
    // needs both changed.
    EXPECT_EQ(n.painter.canvas.pixel(int(centre.x), int(centre.y)), (Color{156, 156, 156, 255}));
}

TEST(BagPainter, ItemPicturesFillTheirCellsAboveScaleOne) {
    // The item pictures are 32 px; at twice the size the cells still show them, enlarged.
    const Json layout = tab_fixture::layout();
    const Json& grid = layout["inventory"];
    // Room for four with two items: cells 0 and 1 hold pictures, cell 3 is a bare well to compare
    // them with.
    ItemContainer box(0, item(600), "bag", 4, false, {item(652), item(907)});
    for (const double detail : {1.0, 1.5, 2.0}) {
        // Painting cannot serve here because it fixes the scale at 1. The canvas grows with the
        // detail, to 270 x 375 at 1.5.
        FramePainter painter(*tab_fixture::content().theme);
        painter.start_frame(int(180 * detail), int(250 * detail), detail);
        painter.canvas.fill({1, 2, 3, 255});
        BagPainter bag(painter, *tab_fixture::content().pictures);
        bag.paint(layout, &box, {});
        EXPECT_TRUE(bag.problems().empty()) << detail;
        // Each item cell against the empty well of cell 3, pixel by pixel.
        const RectF empty = TabKit::cell_rect(grid, 3);
        // Layout positions are multiplied by the detail and then cut to whole pixels. At 1.5 cell
        // 1 starts at x 73 (49 * 1.5 = 73.5) and cell 3 at 196 (131 * 1.5 = 196.5). Pixels at the
        // same offset in both cells are compared, so what differs is what the item added.
        for (int cell = 0; cell < 2; ++cell) {
            const RectF r = TabKit::cell_rect(grid, cell);
            int drawn = 0;
            for (int y = 0; y < int(r.h * detail); ++y)
                for (int x = 0; x < int(r.w * detail); ++x)
                    drawn += painter.canvas.pixel(int(r.x * detail) + x, int(r.y * detail) + y) !=
                             painter.canvas.pixel(int(empty.x * detail) + x, int(empty.y * detail) + y);
            // The least number of pixels grows with the area: 30 at scale 1, 67 at 1.5 and 120 at
            // 2.
            EXPECT_GT(drawn, int(30 * detail * detail)) << "cell " << cell << " at " << detail;
        }
    }
}

TEST(RarityMarks, CommonLeavesTheCellAndRarerGetTheirMarks) {
    const RectF slot = {10, 10, 36, 36};
    // Paints both layers of marks on a new canvas, with no item between them, and returns the
    // picture with the colour to look for. COMMON gets an empty colour, and colour_of is not asked
    // for it.
    auto marked = [&](Rarity rarity) {
        Painting p;
        RarityMarks marks(p.painter);
        marks.under(slot, rarity);
        marks.over(slot, rarity);
        const Color colour = rarity == Rarity::COMMON ? Color{} : marks.colour_of(rarity);
        // The pair holds its own picture, since p ends with this call.
        return std::make_pair(p.painter.canvas, colour);
    };
    const Image before = Painting().painter.canvas;
    // Whole pictures are compared, so a single pixel painted for a common item would fail.
    EXPECT_EQ(marked(Rarity::COMMON).first, before);

    // The slot runs from 10 to 46 on both axes and the mark keeps 3 px from its left and bottom.
    // Its lowest row is therefore y 42, which is bottom - 1.
    const int left = 13, bottom = 46 - 3;  // the mark's left and the row below it
    const Color well = Painting().painter.colour_of("well");
    {
        auto [picture, colour] = marked(Rarity::UNCOMMON);
        // With the next line this checks two opposite corners of one 2 x 2 dot, columns 13 and 14
        // in rows 41 and 42.
        EXPECT_EQ(picture.pixel(left, bottom - 2), colour);
        EXPECT_EQ(picture.pixel(left + 1, bottom - 1), colour);
        EXPECT_EQ(picture.pixel(left + 2, bottom - 1), well);  // the patch beside the one dot
        EXPECT_NE(picture.pixel(11, 11), colour);              // no corner marks
    }
    {
        auto [picture, colour] = marked(Rarity::RARE);
        // Dots are 2 px wide with 1 px between them, so the second starts at column 16 and column
        // 15 is the gap.
        EXPECT_EQ(picture.pixel(left + 3, bottom - 2), colour);  // the second dot
        EXPECT_EQ(picture.pixel(left + 2, bottom - 2), well);    // the gap between
        // The corner marks lie 1 px inside the slot: the top left arm covers x 11 to 15, and the
        // bottom right corner is (44, 44), as the slot's last pixel is 45.
        EXPECT_EQ(picture.pixel(11, 11), colour);
        EXPECT_EQ(picture.pixel(15, 11), colour);  // the arm is 5 long
        EXPECT_NE(picture.pixel(16, 11), colour);
        EXPECT_EQ(picture.pixel(44, 44), colour);
    }
    {
        auto [picture, colour] = marked(Rarity::LEGENDARY);
        // The crown is 5 px wide and 3 high, from (13, 40) to (17, 42), one row taller than the
        // dots.
        EXPECT_EQ(picture.pixel(left, bottom - 3), colour);  // "X.X.X"
        EXPECT_EQ(picture.pixel(left + 1, bottom - 3), well);
        EXPECT_EQ(picture.pixel(left + 4, bottom - 1), colour);  // "XXXXX"
    }
}

TEST(RaritySheen, SweepAndBreathFollowTheClock) {
    // -1 means that no sweep is running at that time; while one runs, the result is its progress.
    EXPECT_EQ(RaritySheen::sweep_at(1000), -1);
    EXPECT_NEAR(RaritySheen::sweep_at(2170), 0.5, 1e-9);
    // The same progress 2800 later shows that the sweep repeats with that period.
    EXPECT_NEAR(RaritySheen::sweep_at(2800 + 2170), 0.5, 1e-9);
    const RectF slot = {100, 50, 34, 34};
    const auto slices = RaritySheen::sweep(slot, 0.5);
    ASSERT_EQ(slices.size(), 5u);
    // The band is brightest in its middle slice and fades to a fifth of that, 0.11 against 0.55,
    // at the outer one.
    EXPECT_NEAR(slices[2].alpha, 0.55, 1e-9);
    EXPECT_NEAR(slices[0].alpha, 0.11, 1e-9);
    // The middle slice's bottom edge is centred on the slot's centre line.
    EXPECT_NEAR((slices[2].points[0].x + slices[2].points[1].x) / 2, 117, 1e-4);
    // Early in a sweep the band is still entering from the left. Its points must be held at the
    // slot's edge, x 100, or the shine would spill over the neighbouring cell.
    for (const auto& s : RaritySheen::sweep(slot, 0.02))
        for (const auto& pt : s.points) EXPECT_GE(pt.x, slot.x - 1e-4);

    EXPECT_NEAR(RaritySheen::breath_at(4000), 0, 1e-9);
    // At the low point there is still one entry, with no opacity, rather than an empty list; at
    // the height there are six.
    const auto none = RaritySheen::breath(slot, RaritySheen::breath_at(4000));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].alpha, 0);
    const auto full = RaritySheen::breath(slot, RaritySheen::breath_at(5000));
    ASSERT_EQ(full.size(), 6u);
    EXPECT_NEAR(full[0].alpha, 0.6, 1e-9);
    // The first rectangle starts half a pixel outside the slot, whose left edge is 100.
    EXPECT_NEAR(full[0].rect.x, 99.5, 1e-6);

    RaritySheen sheen;
    // Uncommon and rare marks stand still, so nothing has to be animated. In the next list the
    // mythic slot is the one that moves, and the count covers that list alone.
    EXPECT_FALSE(sheen.show_slots({{slot, Rarity::UNCOMMON, {}}, {slot, Rarity::RARE, {}}}));
    EXPECT_EQ(sheen.moving(), 0u);
    EXPECT_TRUE(sheen.show_slots({{slot, Rarity::RARE, {}}, {slot, Rarity::MYTHIC, {}}}));
    EXPECT_EQ(sheen.moving(), 1u);
}

TEST(EquipmentArt, LoadsTheShippedPicturesAndChecksIcons) {
    const Json layout = tab_fixture::layout();
    const EquipmentArt art = EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    EXPECT_EQ(art.problem, "");
    EXPECT_EQ(art.slots.size(), 11u);
    EXPECT_EQ(art.bare.size(), 11u);
    // Two icons because the layout's buttons name two, "outfit" and "inspect".
    EXPECT_EQ(art.icons.size(), 2u);

    // The values are taken out by copy, changed from the inside out and set back: icons into
    // buttons, then buttons into equipment. Without the last two steps the loader would see the
    // old names.
    Json equipment = layout["equipment"];
    Json buttons = equipment["buttons"];
    Json icons = Json::array();
    for (const char* name : {"", "../../equipment/slab", "outfit"}) icons.push(Json::string(name));
    buttons.set("icons", icons);
    equipment.set("buttons", buttons);
    const EquipmentArt odd = EquipmentArt::load_from(tab_fixture::paths(), equipment);
    // The message keeps the name as it was written, with the path not shortened, so the faulty
    // layout entry can be found. "outfit" loads in the case above but comes after the bad name
    // here, and so is not loaded.
    EXPECT_EQ(odd.problem, "no icon assets/ui/equipment/buttons/../../equipment/slab.png");
    EXPECT_EQ(odd.icons.size(), 0u);  // no later icon is read
}

TEST(EquipmentPainter, SlotsLinksMarksAndCounts) {
    const Json layout = tab_fixture::layout();
    const Json& equipment = layout["equipment"];
    const EquipmentArt art = EquipmentArt::load_from(tab_fixture::paths(), equipment);
    const ItemPictures& pictures = *tab_fixture::content().pictures;
    Painting p;
    EquipmentPainter painter(p.painter, art);
    // Three kinds of slot: an item with a picture, a stack, and an item whose picture is null. A
    // slot missing from the map, such as the ring, is empty.
    const EquipmentPainter::Worn worn = {{"head", pictures.picture_of(901)},
                                         {"ammo", pictures.picture_of(653, 100)},
                                         {"weapon", nullptr}};
    const std::map<std::string, Rarity> rarities = {{"head", Rarity::LEGENDARY},
                                                    {"weapon", Rarity::RARE}};
    painter.paint(equipment, worn, {{"ammo", 100}}, rarities);
    EXPECT_TRUE(painter.problems().empty());
    const Image& c = p.painter.canvas;
    // A vertical link between head and body, a horizontal one between body and shield.
    EXPECT_EQ(c.pixel(90, 49), p.painter.colour_of("link"));
    // The body slot ends at x 108 (90 + 18) and the shield starts at 114 (132 - 18), so x 112 lies
    // in the gap. In the same way y 49 lies between the head's end at 46 and the body's start at
    // 52.
    EXPECT_EQ(c.pixel(112, 70), p.painter.colour_of("link"));
    // The legendary head: its frame in the rarity colour, a corner mark, the crown.
    const RectF head = EquipmentPainter::slot_rect(equipment["slots"]["head"]);
    const Color legendary = p.painter.colour_of("rarity_4");
    EXPECT_EQ(c.pixel(int(head.x), int(head.y + 10)), legendary);
    EXPECT_EQ(c.pixel(int(head.x + 1), int(head.y + 1)), legendary);
    // The crown's top left pixel: 3 px in from the left, and 3 px of margin plus its 3 rows up
    // from the bottom, as in the marks test.
    EXPECT_EQ(c.pixel(int(head.x + 3), int(head.y + head.h - 6)), legendary);
    // A worn item without a picture: the neutral mark, and still its rarity frame.
    const RectF weapon = EquipmentPainter::slot_rect(equipment["slots"]["weapon"]);
    EXPECT_EQ(c.pixel(int(weapon.x + weapon.w / 2), int(weapon.y + weapon.h / 2)),
              (Color{156, 156, 156, 255}));
    // The number in the colour's name follows the rarity's rank: 2 is rare, 4 is legendary.
    EXPECT_EQ(c.pixel(int(weapon.x), int(weapon.y + 10)), p.painter.colour_of("rarity_2"));
    // An empty ring slot carries no rarity mark.
    const RectF ring = EquipmentPainter::slot_rect(equipment["slots"]["ring"]);
    // ASSERT stops at the first wrong pixel; the loops make 36 * 36 * 4 = 5184 comparisons, and
    // each could print a failure.
    for (int y = int(ring.y); y < int(ring.y + ring.h); ++y)
        for (int x = int(ring.x); x < int(ring.x + ring.w); ++x)
            for (int r = 1; r <= 4; ++r)
                ASSERT_NE(c.pixel(x, y), p.painter.colour_of("rarity_" + std::to_string(r)));
    // Repainting unchanged equipment composes nothing new.
    const size_t cached = painter.cached();
    painter.paint(equipment, worn, {{"ammo", 100}}, rarities);
    // The composed slot pictures are kept between paints. Growth here would mean that the same
    // item, rarity and slab no longer find their earlier picture.
    EXPECT_EQ(painter.cached(), cached);
}

TEST(EquipmentPainter, TheWornLightStaysInsideTheSlab) {
    Painting p;
    // Empty art is enough, since compose gets its slab and item as arguments.
    const EquipmentArt art;
    EquipmentPainter painter(p.painter, art);
    Image bare = Image::make(8, 8, engine::PixelFormat::RGBA8, {50, 40, 38, 255});
    // A hole in the slab's corner, standing for the area outside its rounded shape.
    bare.set_pixel(0, 0, {});
    const Image item = Image::make(4, 4);  // transparent, resized to the slab
    const Image out = painter.compose(bare, item, Rarity::LEGENDARY);
    EXPECT_EQ(out.pixel(0, 0).a, 0);
    // The item is fully transparent, so the change at this pixel can come only from the rarity's
    // light; the hole above shows that the light does not reach past the slab.
    EXPECT_NE(out.pixel(4, 4), bare.pixel(4, 4));
}

}  // namespace

#include "presentation/ui/tabs/combat_art.h"

namespace {

TEST(CombatArt, PicturesColoursAndIcons) {
    const CombatArt art = CombatArt::load_from(tab_fixture::paths());
    ASSERT_EQ(art.problem, "");
    // Fatal, because the icons made at the end need these pictures.
    ASSERT_TRUE(art.sword && art.shield && art.skull);
    // Cut to the bounds of pixels above 40 opacity.
    Image faint = Image::make(10, 10);
    faint.set_pixel(2, 3, {9, 9, 9, 40});
    faint.set_pixel(5, 6, {9, 9, 9, 41});
    faint.set_pixel(7, 8, {9, 9, 9, 200});
    const Image cut = CombatArt::cut(faint);
    // The limit is exclusive. Opacity 40 at (2, 3) is left out, while 41 at (5, 6) and 200 at (7,
    // 8) stay, so the cut spans x 5 to 7 and y 6 to 8.
    EXPECT_EQ(cut.width(), 3);
    EXPECT_EQ(cut.height(), 3);
    // Lightness 0.5 takes tone 1 unchanged when active; idle halves saturation at 78%.
    const CombatArt::Ramp ramp = {Color{0, 0, 0, 255}, Color{200, 100, 50, 255},
                                  Color{255, 255, 255, 255}};
    Image grey = Image::make(1, 1);
    // 0.5 * 0.8 + 0.08 is 0.48, and times 255 that is 122.4, stored as 122. The rounding moves the
    // tone a little off the middle, hence the tolerance of 2.
    const uint8_t v = uint8_t(std::lround((0.5 * 0.8 + 0.08) * 255));
    grey.set_pixel(0, 0, {v, v, v, 255});
    const Color lit = CombatArt::coloured(grey, ramp, true).pixel(0, 0);
    EXPECT_NEAR(lit.r, 200, 2);
    EXPECT_NEAR(lit.g, 100, 2);
    const Color idle = CombatArt::coloured(grey, ramp, false).pixel(0, 0);
    // 116.7 is the mean of 200, 100 and 50. Halfway from there to 200 is 158.35, and 78% of that
    // gives 123.
    EXPECT_NEAR(idle.r, int((116.7 + (200 - 116.7) * 0.5) * 0.78), 2);
    for (FightModes::Stance s :
         {FightModes::Stance::OFFENSIVE, FightModes::Stance::BALANCED, FightModes::Stance::DEFENSIVE}) {
        const Image icon = art.icon(s, ramp, true);
        EXPECT_EQ(icon.width(), 76);
        EXPECT_LE(icon.alpha_bounds().h, 76);
        // A bound on the visible width, so an icon of the right size but with nothing drawn in it
        // fails.
        EXPECT_GT(icon.alpha_bounds().w, 10);
    }
}

}  // namespace
