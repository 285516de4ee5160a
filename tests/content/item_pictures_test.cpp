// Item pictures by count, by fluid and by phase; the entries that cannot be used; lazy sheets
// and the texture density cap.

#include <gtest/gtest.h>

#include "content/art_catalog.h"
#include "content/item_pictures.h"
#include "content/lazy_sheet.h"
#include "content/texture_quality.h"
#include "content_fixture.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/os.h"
#include "presentation/atlas/atlas.h"

using engine::Color;
using engine::Image;

// A test writes its pictures first and its table second, because loading already refuses an entry
// whose picture file does not exist.
class ItemPicturesTest : public ContentFixture {
protected:
    // Tables may name only these ids. An entry for another id, such as 123, is a problem of its
    // own, while merely asking for an unknown id such as 999 gives no picture.
    std::unique_ptr<ItemCatalog> catalog = items({650, 700, 800});

    // The height stays 32, so the width alone decides how a picture cuts: 64 makes two phases of
    // 32, but not three equal ones.
    void item_picture(const std::string& name, int w, Color c = {200, 150, 20, 255}) {
        picture("assets/items/" + name + ".png", Image::make(w, 32, engine::PixelFormat::RGBA8, c));
    }
    // Wraps the entries in a format 2 table and writes it over the last one, so a test can load
    // many tables in a row and each result reflects only its own entries.
    std::unique_ptr<ItemPictures> load(const std::string& items_json) {
        write("data/item_pictures.json", R"({"format": 2, "items": )" + items_json + "}");
        return ItemPictures::load_from(*catalog, paths);
    }
};

TEST_F(ItemPicturesTest, ChoosesByLeastCountAndByExactFluid) {
    item_picture("a", 32, Color::rgba(1, 0, 0));
    item_picture("b", 32, Color::rgba(2, 0, 0));
    item_picture("c", 32, Color::rgba(3, 0, 0));
    item_picture("empty", 32, Color::rgba(4, 0, 0));
    item_picture("water", 32, Color::rgba(5, 0, 0));
    // The keys of by_count are least counts: the biggest key not above the count wins, so 99 takes
    // "10" and 5000 stays with "100". The keys of by_fluid must match exactly.
    auto pictures = load(R"({"650": {"by_count": {"1": "a", "10": "b", "100": "c"}},
                             "700": {"by_fluid": {"0": "empty", "2": "water"}},
                             "800": "a"})");
    ASSERT_EQ(pictures->problem, "");
    // The pictures differ only in their red value, so that one number tells which was chosen. The
    // values start at 1, which leaves 0 free to mean none.
    struct Case {
        int id;
        int64_t count;
        int red;  // 0: no picture
    } cases[] = {{650, 1, 1},   {650, 9, 1},  {650, 10, 2}, {650, 99, 2}, {650, 100, 3},
                 {650, 5000, 3}, {650, 0, 1}, {700, 2, 5},  {700, 0, 4},  {700, 1, 0},
                 {800, 77, 1},  {999, 1, 0}};
    // A count of 0 lies below the least key and still gets the first picture. For 700 the count is
    // read as the fluid, so 1, which has no key, gives null instead of a neighbour's picture.
    for (const Case& c : cases) {
        const Image* p = pictures->picture_of(c.id, c.count);
        if (c.red == 0) {
            EXPECT_EQ(p, nullptr) << c.id << " " << c.count;
        } else {
            ASSERT_NE(p, nullptr) << c.id << " " << c.count;
            EXPECT_EQ(p->pixel(0, 0).r, c.red) << c.id << " " << c.count;
        }
    }
    EXPECT_FALSE(pictures->animated(650));
    EXPECT_EQ(pictures->phase_ms_of(650), 0);
}

TEST_F(ItemPicturesTest, CutsAnimatedPicturesIntoPhases) {
    // The left half has red 10 and the right half red 20, so a single pixel shows which phase was
    // cut out.
    Image two = Image::make(64, 32, engine::PixelFormat::RGBA8, Color::rgba(10, 0, 0));
    two.fill_rect(engine::Rect{32, 0, 32, 32}, Color::rgba(20, 0, 0));
    picture("assets/items/torch.png", two);
    // The fraction of phase_ms is dropped: 250.9 plays as 250.
    auto pictures = load(R"({"800": {"picture": "torch", "phases": 2, "phase_ms": 250.9}})");
    ASSERT_EQ(pictures->problem, "");
    EXPECT_TRUE(pictures->animated(800));
    EXPECT_EQ(pictures->phase_ms_of(800), 250);
    // The phase is the time divided by phase_ms, wrapped at the number of phases: 249 / 250 is 0,
    // 250 / 250 is 1, and 500 / 250 is 2, which wraps to 0.
    EXPECT_EQ(pictures->phase_of(800, 249), 0);
    EXPECT_EQ(pictures->phase_of(800, 250), 1);
    EXPECT_EQ(pictures->phase_of(800, 500), 0);
    ASSERT_TRUE(pictures->picture_of(800, 1, 260));
    // A phase is handed out as its own 32 wide picture, not as the whole 64 wide strip.
    EXPECT_EQ(pictures->picture_of(800, 1, 260)->width(), 32);
    EXPECT_EQ(pictures->picture_of(800, 1, 260)->pixel(0, 0).r, 20);
    EXPECT_EQ(pictures->picture_of(800, 1, 0)->pixel(0, 0).r, 10);
    EXPECT_EQ(pictures->phase_of(999, 260), 0);
}

TEST_F(ItemPicturesTest, APictureThatDoesNotCutInItsPhasesLogsOnceAndShowsNothing) {
    item_picture("flame", 64);
    // 64 pixels do not divide by 3. The table still loads without a problem, as the cut is only
    // tried when the picture is asked for.
    auto pictures = load(R"({"800": {"picture": "flame", "phases": 3}})");
    ASSERT_EQ(pictures->problem, "");
    engine::LogCapture log;
    EXPECT_EQ(pictures->picture_of(800), nullptr);
    // Asking at another time must not log again, or a drawn item would repeat the error at each
    // draw.
    EXPECT_EQ(pictures->picture_of(800, 1, 600), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              "Item pictures: assets/items/flame.png does not cut in 3 phases");
}

TEST_F(ItemPicturesTest, RefusesEntriesItCannotUse) {
    item_picture("a", 32);
    item_picture("water", 32);
    // A fluid table needs neither "0" nor "1".
    EXPECT_EQ(load(R"({"700": {"by_fluid": {"2": "water"}}})")->problem, "");
    // Each entry breaks one rule. Numbers written as strings are not converted, and a phase_ms of
    // 0.5 is refused because it comes to less than one whole msec.
    const char* unusable[] = {
        R"({"650": {"by_count": {"10": "a"}}})",          // no least count 1
        R"({"650": {"by_count": {"0": "a", "1": "a"}}})",  // counts start at 1
        R"({"650": {"by_count": {"x": "a", "1": "a"}}})",
        R"({"700": {"by_fluid": {"-1": "a"}}})",
        R"({"650": {"picture": "a", "phases": 0}})",
        R"({"650": {"picture": "a", "phase_ms": 0.5}})",
        R"({"650": {"picture": "a", "phases": "2"}})",
        R"({"650": {"picture": 3}})",
        R"({"650": {"picture": "missing"}})",
        R"({"650": {"picture": "../items/a"}})",  // leaves the pictures folder
        R"({"650": "/tmp/a"})",
        R"({"650": {}})",
        R"({"650": 12})",
    };
    for (const char* entry : unusable) {
        // Loading returns an object even when it refuses the table, so the reason can be read from
        // its problem.
        const std::string problem = load(entry)->problem;
        EXPECT_NE(problem.find("data/item_pictures.json: item "), std::string::npos) << entry;
        EXPECT_NE(problem.find("has no usable entry ("), std::string::npos) << entry;
    }
    // The picture "a" exists, so the unknown id is the only thing left to refuse.
    EXPECT_EQ(load(R"({"123": "a"})")->problem,
              "data/item_pictures.json: no item 123 in the item catalog");
    // The items are empty here, so only the format number can cause the problem.
    write("data/item_pictures.json", R"({"format": 1, "items": {}})");
    EXPECT_EQ(ItemPictures::load_from(*catalog, paths)->problem,
              "data/item_pictures.json is not item pictures format 2");
}

class LazySheetTest : public ContentFixture {
protected:
    void SetUp() override { engine::Os::mark_main_thread(); }
    Atlas atlas;
    // Time moves only when a test advances it. Starting at 1000 rather than 0 lets a recorded time
    // of use be told from a zero.
    engine::FakeClock clock{1000};
};

TEST_F(LazySheetTest, HoldsItsPictureOnlyWhileUsedAndReadsItAgainAfterARelease) {
    picture("sheet.png", Image::make(64, 32, engine::PixelFormat::RGBA8, Color::rgba(9, 9, 9)));
    std::string problem;
    auto sheet = LazySheet::open(atlas, paths.data("sheet.png"), &problem, clock);
    ASSERT_TRUE(sheet) << problem;
    // The size is known before the picture is held, so layout code can ask for it without loading
    // the sheet.
    EXPECT_EQ(sheet->width(), 64);
    EXPECT_FALSE(sheet->is_loaded());

    SpriteAtlas::Piece first = sheet->piece({32, 0, 32, 32});
    ASSERT_TRUE(first);
    EXPECT_TRUE(sheet->is_loaded());
    EXPECT_EQ(sheet->used_msec(), 1000);
    // The same rectangle gives the same piece for as long as the sheet stays loaded.
    EXPECT_EQ(sheet->piece({32, 0, 32, 32}), first);

    sheet->release_if_unused(1000);  // used at 1000, not before: kept
    EXPECT_TRUE(sheet->is_loaded());
    clock.advance_msec(60000);
    // The limit is 61000 - 30000 = 31000 and the last use was at 1000, so the sheet is dropped.
    // Its pieces leave the atlas with it.
    sheet->release_if_unused(clock.now_msec() - 30000);
    EXPECT_FALSE(sheet->is_loaded());
    EXPECT_FALSE(atlas.has_piece(sheet->owner(), {32, 0, 32, 32}));

    SpriteAtlas::Piece again = sheet->piece({32, 0, 32, 32});
    ASSERT_TRUE(again);
    // A release ends the old piece's place in the atlas, so callers must ask for the piece again
    // rather than keep one across releases.
    EXPECT_NE(again, first);
    EXPECT_TRUE(sheet->is_loaded());

    // A sheet whose file went away gives no piece, with both problems logged.
    sheet->release_if_unused(clock.now_msec() + 1);
    ASSERT_EQ(engine::Files::remove(paths.data("sheet.png")), "");
    engine::LogCapture log;
    EXPECT_FALSE(sheet->piece({0, 0, 32, 32}));
    EXPECT_TRUE(log.has_error_containing("LazySheet: " + paths.data("sheet.png") +
                                         " can no longer be read"));
    EXPECT_TRUE(log.has_error_containing("Atlas: the image of owner"));
}

TEST_F(LazySheetTest, LazyTexturesLoadOnDemandAndDropWhenUnused) {
    picture("big.png", Image::make(8, 8));
    LazyTexture texture(paths.data("big.png"), clock);
    EXPECT_FALSE(texture.is_loaded());
    ASSERT_TRUE(texture.texture());
    EXPECT_TRUE(texture.is_loaded());
    clock.advance_msec(5);
    // Used at 1000 and released with the limit 1005, so five msec without use are enough here.
    texture.release_if_unused(clock.now_msec());
    EXPECT_FALSE(texture.is_loaded());
    // A missing file shows up only when the texture is asked for: the call gives null and logs the
    // path.
    LazyTexture missing(paths.data("none.png"), clock);
    engine::LogCapture log;
    EXPECT_FALSE(missing.texture());
    EXPECT_TRUE(log.has_error_containing("LazyTexture: " + paths.data("none.png") +
                                         " can no longer be read"));
}

// Every item type of the shipped tables is drawn by its item art or by an item picture, so the
// world never falls back to a plain square for them.
TEST(ShippedItems, EveryItemTypeHasArtOrAPicture) {
    const engine::Paths paths(GAME_SOURCE_DIR, ::testing::TempDir() + "/shipped_items");
    std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths);
    ASSERT_TRUE(items);
    std::unique_ptr<ArtCatalog> art = ArtCatalog::load_from(*items, paths);
    ASSERT_TRUE(art);
    std::unique_ptr<ItemPictures> pictures = ItemPictures::load_from(*items, paths);
    ASSERT_TRUE(pictures && pictures->problem.empty()) << pictures->problem;
    int types = 0;
    for (const ItemType* type : items->get_types_by_id()) {
        // The list is indexed by id and has null entries for ids without a type.
        if (!type) continue;
        types++;
        const engine::Image* picture = pictures->picture_of(type->id);
        EXPECT_TRUE(art->art_of(*type) || (picture && !picture->empty()))
            << "item type " << type->id << " has neither art nor a picture";
    }
    // Without this, a catalog that came out nearly empty would pass the loop with almost nothing
    // checked.
    EXPECT_GT(types, 100);
}

TEST(TextureQuality, KeepsTheCapWhenGivenADensityOutsideOneToThree) {
    TextureQuality quality;
    EXPECT_EQ(quality.max_density(), TextureQuality::HIGHEST);
    // A cap of 2 differs from the default and from both ends of the range, so a bad value that was
    // clamped to 1 or 3, or that reset the cap, would be noticed.
    EXPECT_TRUE(quality.set_max_density(2));
    engine::LogCapture log;
    for (int bad : {0, 4}) {
        EXPECT_FALSE(quality.set_max_density(bad));
        EXPECT_EQ(quality.max_density(), 2);
    }
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "TextureQuality: the density goes from 1 to 3, not 0",
                                "TextureQuality: the density goes from 1 to 3, not 4"}));
}
