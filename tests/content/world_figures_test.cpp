// Standing figures as quad pieces, plates over map tiles with their pieces and hidden items,
// the catalog's plates by chunk, and the default world's figures and plates.

#include <gtest/gtest.h>

#include "content/art_catalog.h"
#include "content/world_figures.h"
#include "content_fixture.h"

using engine::Image;
using engine::Rect;
using engine::RectF;
using engine::Vec2;

// Gives items 5 and 100 to 102 plain tile art, and writes the pictures that figures and plates
// refer to. Figures and plates are loaded into an art catalog that already exists, so a test calls
// art() first and then the loading it is about.
class WorldFiguresTest : public ContentFixture {
protected:
    std::unique_ptr<ItemCatalog> catalog = items({5, 100, 101, 102});

    void SetUp() override {
        for (const char* t : {"e", "a", "b", "c"}) tile(t, 32, 32);
        write("data/item_art.json", R"({"format": 1, "items": {"5": {"piece": "e"},
            "100": {"piece": "a"}, "101": {"piece": "b"}, "102": {"piece": "c"}}})");
        picture("assets/world3d/figures/man.png", Image::make(64, 96));
        // 192 x 128 px is exactly 3 x 2 tiles at 64 px a tile, the region of the good plate below.
        picture("assets/world3d/plates/floor.png", Image::make(192, 128));
        picture("assets/world3d/plates/tall.png", Image::make(64, 128));
    }
    // Both arguments are raw JSON: the head holds the format and the scale, the items map an id to
    // its picture and foot.
    void figures(const std::string& head, const std::string& items) {
        write("assets/world3d/figures/figures.json", "{" + head + R"(, "items": )" + items + "}");
    }
    // Writes the plate's own file with a valid format. The list of plates is a separate file,
    // which load_into() needs and load_plate() does not.
    void plate(const std::string& body, const std::string& name = "a.json") {
        write("assets/world3d/plates/" + name, R"({"format": 1, )" + body + "}");
    }
    // A new catalog at each call. Loading changes the catalog, so a case that reused one would
    // meet the figures or plates of the case before.
    std::unique_ptr<ArtCatalog> art() { return ArtCatalog::load_from(*catalog, paths); }
    std::string load_figures(ArtCatalog& a) { return WorldFigures::load_into(a, *catalog, paths); }
    std::vector<Thing> stack(std::vector<int> ids) {
        // The stack starts with a creature, so a search through it has to cope with things that
        // are no items.
        std::vector<Thing> out{Thing(std::make_shared<Creature>(9u))};
        for (int id : ids) out.emplace_back(std::make_shared<Item>(*catalog->get_type(id)));
        return out;
    }
};

TEST_F(WorldFiguresTest, FiguresStandOnTheirFootAsOneQuad) {
    figures(R"("format": 1, "px_per_tile": 64)",
            R"({"100": {"picture": "man.png", "foot_px": [32, 90]}})");
    std::unique_ptr<ArtCatalog> a = art();
    ASSERT_EQ(load_figures(*a), "");
    const ArtCatalog::ItemArt* man = a->art_of(100);
    ASSERT_EQ(man->models.size(), 1u);
    const WorldPiece& p = *man->models[0];
    // The 64 x 96 picture shrinks to 32 x 48 and its foot (32, 90) to (16, 45). Starting at (-32,
    // -61), the rect puts that foot at (-16, -16), half a tile up and left of the origin.
    EXPECT_EQ(p.rect, (RectF{-32, -61, 32, 48}));  // scale 0.5
    // The region is in picture pixels and unscaled; the points below are scaled and count from the
    // rect's own corner.
    EXPECT_EQ(p.region, (RectF{0, 0, 64, 96}));
    EXPECT_EQ(p.points, (std::vector<Vec2>{{0, 0}, {32, 0}, {32, 48}, {0, 48}}));
    EXPECT_EQ(p.uvs, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Two triangles that share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(p.indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(p.shade.empty());
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(man->model_at({3, 4, 7}), &p);

    const std::string f = "assets/world3d/figures/figures.json";
    // A px_per_tile of 0 or less can give no scale. A figure fails as bad when its item is unknown
    // or its entry incomplete, and as unreadable when the entry is sound but its picture is not.
    // The last case names a file that does exist, three folders up, and is refused all the same.
    const struct {
        std::string head, items, problem;
    } cases[] = {
        {R"("format": 1, "px_per_tile": 0)", "{}", f + " is not a world figures table of format 1"},
        {R"("format": 1, "px_per_tile": -64)", "{}", f + " is not a world figures table of format 1"},
        {R"("format": 2, "px_per_tile": 64)", "{}", f + " is not a world figures table of format 1"},
        {R"("format": 1, "px_per_tile": 64)", R"({"999": {"picture": "man.png", "foot_px": [1, 2]}})",
         "bad figure 999 in " + f},
        {R"("format": 1, "px_per_tile": 64)", R"({"100": {"picture": "man.png", "foot_px": [1]}})",
         "bad figure 100 in " + f},
        {R"("format": 1, "px_per_tile": 64)", R"({"100": {"foot_px": [1, 2]}})",
         "bad figure 100 in " + f},
        {R"("format": 1, "px_per_tile": 64)", R"({"100": {"picture": "nobody.png", "foot_px": [1, 2]}})",
         "the figure 100 in " + f + " cannot be read"},
        {R"("format": 1, "px_per_tile": 64)", R"({"100": {"picture": "../../../data/item_art.json", "foot_px": [1, 2]}})",
         "the figure 100 in " + f + " cannot be read"},
    };
    for (const auto& c : cases) {
        figures(c.head, c.items);
        a = art();
        EXPECT_EQ(load_figures(*a), c.problem) << c.head << c.items;
    }
    // An item already drawn from flattened models cannot also be a figure.
    figures(R"("format": 1, "px_per_tile": 64)",
            R"({"100": {"picture": "man.png", "foot_px": [32, 90]}})");
    a = art();
    // An empty piece is enough: that the item already has a model is what makes the figure bad,
    // not what the model holds.
    a->art_for(100)->models.push_back(std::make_shared<WorldPiece>());
    EXPECT_EQ(load_figures(*a), "bad figure 100 in " + f);
}

TEST_F(WorldFiguresTest, PlatesCoverTheirRegionAndDrawTheirPieces) {
    plate(R"("region": [10, 20, 12, 21, 7], "px_per_tile": 64, "picture": "floor.png",
             "draws": [101],
             "pieces": [{"picture": "tall.png", "foot": [11, 21, 7], "foot_px": [32, 120],
                         "shows_with": [5], "hides": [{"tile": [11, 20, 7], "ids": [102]},
                                                      {"tile": [40, 40, 7], "ids": [100]}]}])");
    write("assets/world3d/plates/plates.json", R"({"format": 1, "plates": ["a.json"]})");
    std::unique_ptr<ArtCatalog> a = art();
    // Plates add their pages after those of the atlas, so the count from before the loading is the
    // index of the plate's first page.
    const size_t pages = a->pages.size();
    ASSERT_EQ(WorldPlates::load_into(*a, paths), "");
    ASSERT_EQ(a->plates.size(), 1u);
    ASSERT_EQ(a->pages.size(), pages + 2);
    const WorldPlates::Plate& p = *a->plates[0];
    // The table names both corner tiles, inclusive, and then the floor: 10 to 12 and 20 to 21 make
    // 3 x 2 tiles.
    EXPECT_EQ(p.tiles, (Rect{10, 20, 3, 2}));
    EXPECT_EQ(p.page, int(pages));
    // Tile (11, 21) is one right and one down from the plate's corner, so its 64 px square starts
    // at (64, 64).
    EXPECT_EQ(p.region_of({11, 21, 7}), (Rect{64, 64, 64, 64}));
    EXPECT_TRUE(p.holds({12, 21, 7}));
    EXPECT_FALSE(p.holds({11, 21, 6}));
    EXPECT_FALSE(p.holds({13, 21, 7}));
    // An id under draws counts for the plate's tiles in general, while an id under hides counts
    // for the tile named with it: 102 is drawn at (11, 20) but not at (12, 20).
    EXPECT_TRUE(p.draws_item({10, 20, 7}, 101));
    EXPECT_TRUE(p.draws_item({11, 20, 7}, 102));
    EXPECT_FALSE(p.draws_item({12, 20, 7}, 102));
    EXPECT_TRUE(p.draws_item({40, 40, 7}, 100));  // hides outside the plate are kept
    // Pieces are kept by the tile of their foot, several to a tile if need be; at() throws if the
    // tile has none.
    const WorldPlates::Piece& piece = p.pieces.at({11, 21, 7}).front();
    EXPECT_EQ(piece.page, int(pages) + 1);
    // From 64 to 32 px a tile everything halves: 64 x 128 to 32 x 64, and the foot (32, 120) to
    // (16, 60).
    EXPECT_EQ(piece.size, (Vec2{32, 64}));
    EXPECT_EQ(piece.foot, (Vec2{16, 60}));
    // The piece shows while item 5, its shows_with, is in the stack, wherever it lies there.
    EXPECT_TRUE(piece.shown_among(stack({100, 5})));
    EXPECT_FALSE(piece.shown_among(stack({100, 101})));
    // The catalog finds it by chunk, on its floor only.
    EXPECT_EQ(a->plate_at({12, 20, 7}), &p);
    EXPECT_EQ(a->plate_at({12, 20, 8}), nullptr);
    EXPECT_EQ(a->plate_at({13, 20, 7}), nullptr);
    // Removal has to clear both the lookup by tile and the list. The references p and piece are
    // not to be used after this.
    a->remove_plate(&p);
    EXPECT_EQ(a->plate_at({12, 20, 7}), nullptr);
    EXPECT_TRUE(a->plates.empty());

    // A plate across chunk borders and below zero is found in each chunk it touches.
    plate(R"("region": [-3, 14, 17, 17, 7], "px_per_tile": 32, "draws": [], "pieces": [])");
    // Loads the plate by its path, without the list, into the catalog that was just emptied.
    ASSERT_EQ(WorldPlates::load_plate(*a, paths, "assets/world3d/plates/a.json"), "");
    EXPECT_NE(a->plate_at({-3, 17, 7}), nullptr);
    EXPECT_NE(a->plate_at({16, 14, 7}), nullptr);
    EXPECT_NE(a->plate_at({17, 16, 7}), nullptr);
    // One tile west of the region, which starts at -3.
    EXPECT_EQ(a->plate_at({-4, 16, 7}), nullptr);
    // A plate without a picture of its own has page -1, yet it is still found.
    EXPECT_EQ(a->plates.back()->page, -1);
}

TEST_F(WorldFiguresTest, RefusesBadPlates) {
    const std::string p = "assets/world3d/plates/a.json";
    const std::string bad = p + " is not a world plate of format 1";
    // A region needs all five numbers, with its corners in order, and has a greatest size. Its
    // picture must fit exactly: 192 x 128 px is too wide for 2 x 2 tiles of 64 px. A piece must
    // stand inside the region, and must state its hides even if it hides nothing.
    const struct {
        const char* body;
        std::string problem;
    } cases[] = {
        {R"("region": [10, 20, 12, 21], "px_per_tile": 64, "draws": [], "pieces": [])", bad},
        {R"("region": [12, 20, 10, 21, 7], "px_per_tile": 64, "draws": [], "pieces": [])", bad},
        {R"("region": [10, 21, 12, 20, 7], "px_per_tile": 64, "draws": [], "pieces": [])", bad},
        {R"("region": [10, 20, 12, 21, 7], "px_per_tile": 0, "draws": [], "pieces": [])", bad},
        {R"("region": [0, 0, 999999, 1, 7], "px_per_tile": 32, "draws": [], "pieces": [])", bad},
        {R"("region": [10, 20, 12, 21, 7], "px_per_tile": 64, "pieces": [])", bad},
        {R"("region": [10, 20, 11, 21, 7], "px_per_tile": 64, "picture": "floor.png",
            "draws": [], "pieces": [])",
         p + ": its picture is not 64 px a tile over its region"},
        {R"("region": [10, 20, 12, 21, 7], "px_per_tile": 64, "draws": [],
            "pieces": [{"picture": "tall.png", "foot": [13, 21, 7], "foot_px": [1, 1], "hides": []}])",
         p + ": the piece tall.png cannot be read or stands outside the plate"},
        {R"("region": [10, 20, 12, 21, 7], "px_per_tile": 64, "draws": [],
            "pieces": [{"picture": "gone.png", "foot": [11, 21, 7], "foot_px": [1, 1], "hides": []}])",
         p + ": the piece gone.png cannot be read or stands outside the plate"},
        {R"("region": [10, 20, 12, 21, 7], "px_per_tile": 64, "draws": [],
            "pieces": [{"picture": "tall.png", "foot": [11, 21, 7], "foot_px": [1, 1]}])",
         p + ": the piece tall.png has no picture, foot, foot px or hides"},
    };
    for (const auto& c : cases) {
        plate(c.body);
        std::unique_ptr<ArtCatalog> a = art();
        EXPECT_EQ(WorldPlates::load_plate(*a, paths, p), c.problem) << c.body;
    }
    std::unique_ptr<ArtCatalog> a = art();
    // An empty list is refused rather than taken as a world without plates.
    write("assets/world3d/plates/plates.json", R"({"format": 1, "plates": []})");
    EXPECT_EQ(WorldPlates::load_into(*a, paths),
              "assets/world3d/plates/plates.json is not a world plates table of format 1");
    write("assets/world3d/plates/plates.json", R"({"format": 1, "plates": ["../../../etc.json"]})");
    // Only that there is a problem is checked, not its wording.
    EXPECT_NE(WorldPlates::load_into(*a, paths), "");
}

TEST_F(WorldFiguresTest, TheDefaultWorldHasItsFiguresAndPlates) {
    const engine::Paths tree(GAME_SOURCE_DIR, dir.path());
    std::unique_ptr<ItemCatalog> world = ItemCatalog::load_from(tree);
    std::unique_ptr<ArtCatalog> a = ArtCatalog::load_world(*world, tree, {});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->art_of(805)->models.size(), 1u);  // the lamp post stands as a figure
    const WorldPlates::Plate* green = a->plate_at({1006, 1016, 7});
    // The lookup gives null for a tile without a plate, so the test has to stop here before it
    // reads from it.
    ASSERT_NE(green, nullptr);
    EXPECT_GE(green->page, 0);
    EXPECT_EQ(green->pieces.size(), 1u);
}
