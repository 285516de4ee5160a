// The item art table's entries, the atlas packing, the variant and phase lookups, the cache's
// rebuild rules and the checks of a cached record.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "content/art_catalog.h"
#include "content_fixture.h"
#include "engine/log.h"
#include "engine/record_file.h"

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::RectF;

// Each test writes its own table and pictures into the fixture's folders and then loads. As load()
// may leave a cache behind, a second load in one test can take another path than the first.
class ArtCatalogTest : public ContentFixture {
protected:
    // Type 100 covers 1 x 1 tile and 101 covers 2 x 2, so at 32 px a tile their pictures have to
    // be 32 x 32 and 64 x 64 for each phase.
    std::unique_ptr<ItemCatalog> catalog = items({100, 101, 102, 103, 104}, {{1, 1}, {2, 2}});

    // Replaces the whole table, so each call leaves only the entries it is given.
    void table(const std::string& items_json) {
        write("data/item_art.json", R"({"format": 1, "items": )" + items_json + "}");
    }
    // Reads the files anew on each call. With packaged set, only the shipped atlas will do and
    // nothing is built from the pictures.
    std::unique_ptr<ArtCatalog> load(bool packaged = false) {
        ArtCatalog::Options options;
        options.packaged = packaged;
        return ArtCatalog::load_from(*catalog, paths, options);
    }
};

TEST_F(ArtCatalogTest, RefusesBadEntries) {
    // The picture exists and has the right size for type 100, so it is the form of the entry that
    // is refused.
    tile("grass", 32, 32);
    const char* bad[] = {
        R"({"100": {"pieces": ["grass"]}})",                      // pieces without by
        R"({"100": {"piece": "grass", "by": "xy"}})",             // xy needs 4 variants
        R"({"100": {"piece": "grass", "phases": 2.5}})",          // a fraction counts as 0
        R"({"100": {"piece": "grass", "phases": 0}})",
        R"({"100": {"piece": "grass", "phase_ms": 0}})",
        R"({"100": {"piece": "grass", "by": "z"}})",
        R"({"100": {"piece": "grass", "sprites": [2]}})",
        R"({"100": {"piece": ["grass"], "sprites": [2, 1]}})",    // a grid lists 2 sprites
        R"({"100": "grass"})",
        R"({"999": {"piece": "grass"}})",                         // no such item type
        R"({"x1": {"piece": "grass"}})",
        R"({"100": {"piece": "../grass"}})",                      // leaves the pictures folder
        R"({"100": {"piece": "/etc/grass"}})",
        R"({"100": {"piece": ""}})",
        R"({"100": {}})",
    };
    for (const char* entry : bad) {
        table(entry);
        engine::LogCapture log;
        EXPECT_FALSE(load()) << entry;
        EXPECT_TRUE(log.has_error_containing("Art catalog: bad entry ")) << entry;
    }
    // Written directly, since table() always gives format 1.
    write("data/item_art.json", R"({"format": 2, "items": {}})");
    engine::LogCapture log;
    EXPECT_FALSE(load());
    EXPECT_TRUE(
        log.has_error_containing("Art catalog: data/item_art.json is not item art format 1"));
}

TEST_F(ArtCatalogTest, PacksTallestFirstOnShelvesRightOfTheWhiteSquare) {
    std::map<std::string, Image> pictures = {
        {"c", Image::make(32, 32)}, {"a", Image::make(64, 64)}, {"b", Image::make(32, 32)}};
    // Equal heights go by name and not by the order given: c comes before b in the list, yet b is
    // placed first.
    std::optional<ArtAtlas> atlas = ArtCatalog::pack({"c", "b", "a"}, pictures);
    ASSERT_TRUE(atlas);
    // The white square fills 2 to 5 and 2 px stay free, so the first piece starts at 8. The next
    // start at 8 + 64 + 2 = 74 and 74 + 32 + 2 = 108.
    EXPECT_EQ(atlas->regions["a"], (RectF{8, 2, 64, 64}));
    EXPECT_EQ(atlas->regions["b"], (RectF{74, 2, 32, 32}));
    EXPECT_EQ(atlas->regions["c"], (RectF{108, 2, 32, 32}));
    ASSERT_EQ(atlas->pages.size(), 1u);
    EXPECT_EQ(atlas->pages[0].width(), 4096);
    // The shelf ends at 2 + 64 + 2 = 68, and the height grows to the next power of two.
    EXPECT_EQ(atlas->pages[0].height(), 128);
    EXPECT_EQ(atlas->pages[0].pixel(3, 3), Color::rgba(255, 255, 255));
    // The gap between the white square and the first piece stays transparent.
    EXPECT_EQ(atlas->pages[0].pixel(6, 6), Color());
    // The region lies 1 px inside the 4 px square on each side.
    EXPECT_EQ(atlas->white_region, (RectF{3, 3, 2, 2}));

    // With no pieces there is still a page, because the white square needs one.
    std::optional<ArtAtlas> empty = ArtCatalog::pack({}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pages.size(), 1u);
    EXPECT_EQ(empty->pages[0].height(), 16);

    // Rows wrap at the page's width and pages at its height.
    std::map<std::string, Image> tall;
    std::vector<std::string> names;
    for (int i = 0; i < 3; i++) {
        names.push_back("t" + std::to_string(i));
        // After t0 a second piece would end at 2110 + 2100 = 4210, past 4096, so t1 opens a shelf
        // at 2 + 1500 + 2 = 1504. A third shelf at 3006 would end at 4506, so t2 goes to a new
        // page.
        tall[names.back()] = Image::make(2100, 1500);
    }
    std::optional<ArtAtlas> two = ArtCatalog::pack(names, tall);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->pages.size(), 2u);
    EXPECT_EQ(two->regions["t1"], (RectF{2, 1504, 2100, 1500}));
    EXPECT_EQ(two->page_of["t2"], 1);
    // Starts at x 2 and not 8, as the white square is on page 0 only.
    EXPECT_EQ(two->regions["t2"], (RectF{2, 2, 2100, 1500}));
    // Page 0 is used down to 3004 and page 1 down to 1502; both heights go up to the next power of
    // two.
    EXPECT_EQ(two->pages[0].height(), 4096);
    EXPECT_EQ(two->pages[1].height(), 2048);

    engine::LogCapture log;
    // One px too wide: with 2 px free on each side it needs 2 + 4093 + 2 = 4097.
    EXPECT_FALSE(ArtCatalog::pack({"w"}, {{"w", Image::make(4093, 8)}}));
    EXPECT_TRUE(log.has_error_containing("piece w (4093 x 8) does not fit a 4096 px page"));
}

TEST_F(ArtCatalogTest, GridsFillEachPhaseFromTheBottomRight) {
    const Color colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                             {255, 255, 0, 255}};
    // One colour for each picture, so that a pixel tells which piece landed in a cell.
    for (int i = 0; i < 4; i++) tile("tree_sprite_" + std::to_string(i), 32, 32, colours[i]);
    table(R"({"101": {"sprites": [2, 2], "piece": ["tree_sprite_0", "tree_sprite_1",
                                                   "tree_sprite_2", "tree_sprite_3"]}})");
    std::unique_ptr<ArtCatalog> art = load();
    ASSERT_TRUE(art);
    const ArtCatalog::ItemArt* tree = art->art_of(101);
    ASSERT_TRUE(tree);
    // The part of the piece names before _sprite_ is the family.
    EXPECT_EQ(tree->family(), "tree");
    const RectF r = tree->regions[0];
    const Image& page = art->pages[0]->image();
    // Reads a pixel 5 px inside the cell in column cx and row cy, counted from the region's top
    // left.
    auto at = [&](int cx, int cy) { return page.pixel(int(r.x) + cx * 32 + 5, int(r.y) + cy * 32 + 5); };
    EXPECT_EQ(at(1, 1), colours[0]);  // bottom right
    EXPECT_EQ(at(0, 1), colours[1]);  // bottom left
    EXPECT_EQ(at(1, 0), colours[2]);  // top right
    EXPECT_EQ(at(0, 0), colours[3]);  // top left

    table(R"({"100": {"sprites": [1, 1], "piece": "tree_sprite_0"}})");  // plain names
    EXPECT_TRUE(load());
    // The list has the 2 pieces that a 2 x 1 grid asks for, so it is the size of big that is
    // refused.
    tile("big", 64, 32);
    table(R"({"101": {"sprites": [2, 1], "piece": ["big", "tree_sprite_0"]}})");
    engine::LogCapture log;
    EXPECT_FALSE(load());
    EXPECT_TRUE(log.has_error_containing("piece big of a grid is not 32 px square"));
}

TEST_F(ArtCatalogTest, ChoosesVariantsByPositionAndPhasesByTime) {
    // Each picture is two phases of 32 px side by side.
    for (const char* n : {"v0", "v1", "v2", "v3"}) tile(n, 64, 32);
    // Frames of v0 with a drawn spot in the second phase only.
    Image two = Image::make(64, 32);
    // x 40 is 8 px into the second phase, which starts at 32.
    two.fill_rect(Rect{40, 10, 5, 4}, Color::rgba(1, 2, 3));
    picture("assets/tiles/spot.png", two);
    // A picture without this file beside it is refused as not imported.
    write("assets/tiles/spot.png.import", "[params]\n");
    table(R"({"100": {"pieces": ["v0", "v1", "v2", "v3"], "by": "xy", "phases": 2},
              "102": {"piece": "spot", "phases": 2, "phase_ms": 500}})");
    std::unique_ptr<ArtCatalog> art = load();
    ASSERT_TRUE(art);
    const ArtCatalog::ItemArt* xy = art->art_of(100);
    ASSERT_TRUE(xy);
    // The index is variant * phases + phase, and by xy the variant is the parity of x plus twice
    // the parity of y. (5, 2) gives 1 + 0 = 1, then 1 * 2 + 0.
    EXPECT_EQ(xy->index_at({5, 2, 7}), 1 * 2);
    EXPECT_EQ(xy->index_at({4, 3, 7}), 2 * 2);
    // Parity of a negative position has to be 1 and not the -1 that % gives in C++, or the index
    // would fall below 0.
    EXPECT_EQ(xy->index_at({-1, -1, 7}), 3 * 2);
    EXPECT_EQ(xy->regions.size(), 8u);
    // The second phase is the picture's right half.
    EXPECT_EQ(xy->regions[1].x, xy->regions[0].x + 32);
    EXPECT_EQ(xy->regions[1].w, 32);

    const ArtCatalog::ItemArt* spot = art->art_of(102);
    ASSERT_TRUE(spot);
    EXPECT_TRUE(spot->animated());
    EXPECT_EQ(spot->index_at({0, 0, 7}, 499), 0);
    // A phase lasts until just before its 500 ms are over, and the round of two starts again at
    // 1000.
    EXPECT_EQ(spot->index_at({0, 0, 7}, 500), 1);
    EXPECT_EQ(spot->index_at({0, 0, 7}, 999), 1);
    EXPECT_EQ(spot->index_at({0, 0, 7}, 1000), 0);
    // An empty frame counts as wholly drawn; the drawn spot is in the frame's own px.
    EXPECT_EQ(spot->drawn[0], (Rect{0, 0, 32, 32}));
    EXPECT_EQ(spot->drawn[1], (Rect{8, 10, 5, 4}));
    // Midway between the first and last drawn px, halves dropped: (8 + 12) / 2 = 10 and (10 + 13)
    // / 2 = 11.
    EXPECT_EQ(spot->light_point_at({0, 0, 7}, 500), (engine::Vec2{10, 11}));
    EXPECT_EQ(spot->region_at({0, 0, 7}, 500), spot->regions[1]);
    EXPECT_EQ(spot->ground_at({3, 4, 7}), RectF{});  // no ground: no division by zero
}

TEST_F(ArtCatalogTest, RefusesPicturesOfTheWrongSizeMissingOrNotImported) {
    tile("small", 32, 32);
    table(R"({"101": {"piece": "small"}})");  // a 2 x 2 item needs 64 x 64
    {
        engine::LogCapture log;
        EXPECT_FALSE(load());
        EXPECT_TRUE(log.has_error_containing("piece small is not 1 phases of its item's 64 x 64"));
    }
    // Three phases of 32 px need a picture 96 px wide.
    table(R"({"100": {"piece": "small", "phases": 3}})");  // narrower than its phases
    {
        engine::LogCapture log;
        EXPECT_FALSE(load());
        EXPECT_TRUE(log.has_error_containing("piece small is not 3 phases of its item's 32 x 32"));
    }
    table(R"({"100": {"piece": "absent"}})");
    {
        engine::LogCapture log;
        EXPECT_FALSE(load());
        EXPECT_TRUE(log.has_error_containing("Art catalog: no piece absent"));
    }
    // A good picture without an .import file, so the missing import is the reason for the refusal.
    picture("assets/tiles/bare.png", Image::make(32, 32));
    table(R"({"100": {"piece": "bare"}})");
    {
        engine::LogCapture log;
        EXPECT_FALSE(load());
        EXPECT_TRUE(log.has_error_containing("Art catalog: piece bare is not imported"));
    }
    // Has its .import file, so the read gets as far as the picture's bytes and fails there.
    write("assets/tiles/broken.png", "not a picture");
    write("assets/tiles/broken.png.import", "[params]\n");
    table(R"({"100": {"piece": "broken"}})");
    {
        engine::LogCapture log;
        EXPECT_FALSE(load());
        EXPECT_TRUE(log.has_error_containing("Art catalog: piece broken does not load"));
    }
}

TEST_F(ArtCatalogTest, ModelledItemsAreMeasuredButNotPacked) {
    tile("grass", 32, 32);
    tile("oak", 64, 64);
    // Being listed here is what makes 101 a modelled item.
    write("assets/world3d/pieces.json", R"({"format": 1, "items": {"101": {}}})");
    table(R"({"100": {"piece": "grass"}, "101": {"piece": "oak"}})");
    std::unique_ptr<ArtCatalog> art = load();
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->art_of(101)->regions.empty());
    // The drawn parts are measured from the picture all the same.
    EXPECT_EQ(art->art_of(101)->drawn.size(), 1u);
    // Oak is taller and would have been packed first, so grass at the first place shows that oak
    // was left out.
    EXPECT_EQ(art->art_of(100)->regions[0], (RectF{8, 2, 32, 32}));
    EXPECT_EQ(art->art_of(101)->model_at({0, 0, 7}), nullptr);
}

TEST_F(ArtCatalogTest, TheCacheIsReadWhileItsSourcesStandAndRebuiltWhenTheyChange) {
    tile("grass", 32, 32, Color::rgba(10, 200, 30));
    table(R"({"100": {"piece": "grass"}})");
    // The first load finds no cache, builds from the pictures and writes the file that the later
    // loads read.
    std::unique_ptr<ArtCatalog> built = load();
    ASSERT_TRUE(built);
    EXPECT_FALSE(built->built_from_cache());
    const std::string file = ArtAtlas::file_of(paths, ArtCatalog::DEFAULT_PATH);
    ASSERT_TRUE(engine::Files::exists(file));

    std::unique_ptr<ArtCatalog> cached = load();
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->built_from_cache());
    EXPECT_EQ(cached->pages[0]->image(), built->pages[0]->image());
    EXPECT_EQ(cached->art_of(100)->regions, built->art_of(100)->regions);

    // A new picture in the folder changes the key.
    const int64_t before = engine::Files::modified_unix_msec(paths.data("assets/tiles"));
    tile("sand", 32, 32);
    if (engine::Files::modified_unix_msec(paths.data("assets/tiles")) != before) {
        EXPECT_FALSE(load()->built_from_cache());
    }
    // Holds either way: the cache was just rebuilt, or its key never changed.
    EXPECT_TRUE(load()->built_from_cache());
    table(R"({"100": {"piece": "sand"}})");
    // This load also writes the cache again, which the next step then damages.
    EXPECT_FALSE(load()->built_from_cache());

    // A damaged cache is rebuilt, and said so.
    ASSERT_EQ(engine::Files::write_in_place(file, "damaged"), "");
    engine::LogCapture log;
    // A bad cache costs a rebuild and a logged line but does not fail the load.
    std::unique_ptr<ArtCatalog> again = load();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->built_from_cache());
    EXPECT_TRUE(log.has_error_containing("Art catalog: the cached atlas " + file +
                                         " is built again"));
    // The rebuild has replaced the damaged file.
    EXPECT_TRUE(load()->built_from_cache());

    // A cache of an older format (a record file where the block now stands) is rebuilt too.
    ASSERT_TRUE(ContentCopy::write(file, ArtAtlas::FORMAT_VERSION - 1, "k", CopyValue::map()));
    // Drops the line about the damaged file, so the one found below comes from the next load.
    log.clear();
    EXPECT_FALSE(load()->built_from_cache());
    EXPECT_TRUE(log.has_error_containing("Art catalog: the cached atlas " + file +
                                         " is built again (" + file +
                                         " is a cache of an older format)"));
    EXPECT_TRUE(load()->built_from_cache());
}

TEST_F(ArtCatalogTest, APackagedBuildReadsOnlyTheShippedAtlasWhateverItsKey) {
    tile("grass", 32, 32);
    table(R"({"100": {"piece": "grass"}})");
    {
        engine::LogCapture log;
        // The picture and the table are there, yet a packaged load does not fall back to building
        // from them.
        EXPECT_FALSE(load(true));
        EXPECT_TRUE(log.has_error_containing("Art catalog: the game has no data/art_atlas.bin"));
    }
    // A development load, made for the cache it writes.
    ASSERT_TRUE(load());
    // Ship the development cache as it is, under another key.
    const BlockCopy cache = ContentCopy::read_block(
        ArtAtlas::file_of(paths, ArtCatalog::DEFAULT_PATH), ArtAtlas::FORMAT_VERSION, "");
    ASSERT_TRUE(cache.ok()) << cache.problem;
    // The same content under a key that does not fit the sources. A development load would
    // rebuild, but a packaged one does not compare it.
    ASSERT_TRUE(ContentCopy::write_block(paths.data("data/art_atlas.bin"),
                                         ArtAtlas::FORMAT_VERSION, "another", cache.content));
    // Takes the development cache away, so the packaged load cannot read it and anything it wrote
    // would show below.
    ASSERT_EQ(engine::Files::remove_tree(paths.user("art_atlas")), "");

    std::unique_ptr<ArtCatalog> shipped = load(true);
    ASSERT_TRUE(shipped);
    EXPECT_TRUE(shipped->built_from_cache());
    EXPECT_FALSE(engine::Files::exists(paths.user("art_atlas")));  // nothing written

    // The shipped atlas as the packaging writes it.
    ASSERT_EQ(engine::Files::remove(paths.data("data/art_atlas.bin")), "");
    ASSERT_TRUE(ArtCatalog::write_shipped(*catalog, paths));
    EXPECT_TRUE(load(true));
    EXPECT_FALSE(engine::Files::exists(paths.user("art_atlas")));

    // A shipped atlas that lacks a piece of the table is the loading's problem.
    tile("sand", 32, 32);
    table(R"({"100": {"piece": "sand"}})");
    engine::LogCapture log;
    EXPECT_FALSE(load(true));
    EXPECT_TRUE(log.has_error_containing("the game has no data/art_atlas.bin (it has no piece sand)"));
}

// Writes a small atlas as a block, checks that it reads back equal, then spoils one thing at a
// time. The round trip comes first because a refusal proves nothing if the good block is refused
// as well.
TEST(ArtAtlasBlock, RefusesBlocksThatWouldBeReadOutOfBounds) {
    ArtAtlas atlas;
    atlas.pages.push_back(Image::make(64, 16));
    atlas.pages[0].fill_rect({2, 2, 4, 4}, {255, 255, 255, 255});  // the white square
    atlas.pages[0].fill_rect({8, 2, 32, 8}, {90, 140, 60, 255});
    atlas.white_region = {3, 3, 2, 2};
    atlas.regions["grass"] = {8, 2, 32, 8};
    atlas.page_of["grass"] = 0;
    atlas.drawn["grass"] = {Rect{0, 0, 32, 8}};
    atlas.sizes["grass"] = {32, 8};
    // Two drawn parts of a 64 x 32 picture. Having neither a region nor a page, rock stands for a
    // modelled item in the block.
    atlas.drawn["rock"] = {Rect{1, 1, 30, 30}, Rect{0, 0, 32, 32}};  // modelled: not packed
    atlas.sizes["rock"] = {64, 32};
    const std::string good = atlas.to_block();
    {
        std::string problem;
        std::optional<ArtAtlas> back = ArtAtlas::from_block(good, &problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(back->pages[0], atlas.pages[0]);
        EXPECT_EQ(back->white_region, atlas.white_region);
        EXPECT_EQ(back->regions, atlas.regions);
        EXPECT_EQ(back->page_of, atlas.page_of);
        EXPECT_EQ(back->drawn, atlas.drawn);
        EXPECT_EQ(back->sizes, atlas.sizes);
    }
    // Offsets of the fields: the head is 32 bytes, a page 16, a piece 44 (grass, then rock).
    const auto set = [](std::string& b, size_t at, auto v) { std::memcpy(&b[at], &v, sizeof v); };
    // With one page, grass starts at 48, rock at 92 and the drawn parts at 136. A new field in the
    // head, a page or a piece moves all of these.
    constexpr size_t GRASS = 32 + 16, ROCK = GRASS + 44, DRAWN = ROCK + 44;
    // Most cases break one limit. White at 63 with width 2 ends at 65 of 64 px, and a region at 40
    // with width 32 ends at 72. The large counts also test the arithmetic: 0x10000000 drawn parts
    // of 16 bytes are 2^32 bytes, which is 0 in 32 bits. The names are stored as "grassrock", so
    // rock has offset 5 and length 4. A length of 3 leaves the k to no piece, and offset 1 reads
    // "rass".
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"cut short", [](std::string& b) { b.pop_back(); }},
        {"a byte more", [](std::string& b) { b.push_back('\1'); }},
        {"no head", [](std::string& b) { b.resize(20); }},
        {"no pages", [&](std::string& b) { set(b, 0, uint32_t(0)); }},
        {"too many pages", [&](std::string& b) { set(b, 0, uint32_t(65)); }},
        {"pieces past the end", [&](std::string& b) { set(b, 4, uint32_t(0xffffffff)); }},
        {"drawn parts past the end", [&](std::string& b) { set(b, 8, uint32_t(0x10000000)); }},
        {"names past the end", [&](std::string& b) { set(b, 12, uint32_t(0xffffff00)); }},
        {"white off page 0", [&](std::string& b) { set(b, 16, 63.0f); }},
        {"page too wide", [&](std::string& b) { set(b, 32, uint32_t(8192)); }},
        {"page spans past the end", [&](std::string& b) { set(b, 40, uint64_t(1) << 40); }},
        {"page spans short", [&](std::string& b) { set(b, 40, uint64_t(8)); }},
        {"name outside the names", [&](std::string& b) { set(b, GRASS + 4, uint32_t(100)); }},
        {"names out of order", [&](std::string& b) { set(b, ROCK, uint32_t(0)); set(b, ROCK + 4, uint32_t(5)); }},
        // "rass": in order, but overlapping names could make a short block ask for much memory.
        {"names not one after another", [&](std::string& b) { set(b, ROCK, uint32_t(1)); }},
        {"names no piece has", [&](std::string& b) { set(b, ROCK + 4, uint32_t(3)); }},
        {"no size", [&](std::string& b) { set(b, GRASS + 8, int32_t(0)); }},
        {"page past the pages", [&](std::string& b) { set(b, GRASS + 16, int32_t(1)); }},
        {"a page below -1", [&](std::string& b) { set(b, ROCK + 16, int32_t(-2)); }},
        {"region off its page", [&](std::string& b) { set(b, GRASS + 20, 40.0f); }},
        {"region of another size", [&](std::string& b) { set(b, GRASS + 28, 16.0f); }},
        {"drawn parts out of turn", [&](std::string& b) { set(b, ROCK + 36, uint32_t(0)); }},
        {"more drawn parts than there are", [&](std::string& b) { set(b, ROCK + 40, uint32_t(3)); }},
        {"drawn part leaves the piece", [&](std::string& b) { set(b, DRAWN, int32_t(30)); set(b, DRAWN + 8, int32_t(4)); }},
        {"a span outside the page", [&](std::string& b) {
             // The spans are the last bytes of the block, so its size less their length is where
             // the first one starts. The page's px are numbered 0 to 64 * 16 - 1 = 1023, and 1024
             // is the first one outside.
             uint64_t span_bytes = 0;
             std::memcpy(&span_bytes, &b[40], 8);
             set(b, b.size() - size_t(span_bytes), uint32_t(64 * 16));
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the damage does not add up.
        std::string block = good;
        c.spoil(block);
        std::string problem;
        EXPECT_FALSE(ArtAtlas::from_block(block, &problem)) << c.what;
        // A refusal has to come with a reason, as the loading puts it into its own message.
        EXPECT_FALSE(problem.empty()) << c.what;
    }

    // Pages that would take more memory than allowed are refused before any is made: 17 full
    // pages with no pixels (all transparent) from a block of a few hundred bytes.
    std::string huge;
    // The head: 17 pages, then no pieces, no drawn parts and no names.
    for (uint32_t v : {17u, 0u, 0u, 0u}) huge.append(reinterpret_cast<const char*>(&v), 4);
    huge.append(16, '\0');  // the white region 0,0,0,0
    for (int i = 0; i < 17; i++) {
        // Width and height, then the 64-bit length of the spans as two zeros. A page takes 4096 *
        // 4096 * 4 bytes = 64 MiB, so 16 pages reach the limit exactly and the 17th goes over. The
        // block itself has 32 + 17 * 16 = 304 bytes.
        for (uint32_t v : {4096u, 4096u, 0u, 0u}) huge.append(reinterpret_cast<const char*>(&v), 4);
    }
    std::string problem;
    EXPECT_FALSE(ArtAtlas::from_block(huge, &problem));
    EXPECT_EQ(problem, "its pages take more than 1073741824 bytes");
}
