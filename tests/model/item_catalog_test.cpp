/*
 * Loads item catalogs from JSON tables and checks what comes out: from the tables in the source
 * tree, from small ones written to a scratch folder, and from ItemType values handed over
 * directly. A load reads the item properties first and then the minimap terrain table, so the
 * scratch tests need both files in place for a load to succeed. A table that is accepted gives a
 * catalog and an empty error log; a refused one gives a null pointer and a single error line.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/item_catalog.h"
#include "engine/log.h"
#include "item_table_fixture.h"

namespace {

class ItemCatalogTest : public ItemTableFolder {
protected:
    // Puts `items`, the JSON text of a whole object, into a format 3 file, replacing the one
    // before. The terrain table must be written already, or the load gives nothing.
    std::unique_ptr<ItemCatalog> load_items(const std::string& items) {
        write("data/item_properties.json", R"({"format": 3, "items": )" + items + "}");
        return ItemCatalog::load_from(paths());
    }
};

TEST(ItemCatalogShipped, DefaultWorldTablesLoad) {
    engine::LogCapture log;
    const engine::Paths paths(GAME_SOURCE_DIR, "");
    std::unique_ptr<ItemCatalog> catalog = ItemCatalog::load_from(paths);
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(catalog->problem.empty());
    EXPECT_GE(catalog->size(), 60);

    const std::vector<std::string> names = MinimapTerrain::names(paths);
    ASSERT_FALSE(names.empty());
    EXPECT_LE(names.size(), 31u);
    // Gives the class number of a terrain, its place in `names` counted from 1. An unlisted name
    // gives -1 and not 0, because 0 is what an item without a class has and a misspelt probe would
    // then match it.
    auto class_named = [&](const std::string& name) {
        for (size_t i = 0; i < names.size(); i++) {
            if (names[i] == name) return int(i) + 1;
        }
        return -1;
    };
    // Every kind the world needs is there, grouped in its id range.
    struct Probe {
        int id;
        ItemType::Flag flag;
        const char* terrain;  // nullptr: no class expected
    };
    const Probe probes[] = {
        {100, ItemType::GROUND, "grass"},
        {200, ItemType::GROUND_BORDER, nullptr},
        {300, ItemType::NOT_WALKABLE, "wall"},
        {400, ItemType::BLOCK_PROJECTILE, "tree"},
        {108, ItemType::GROUND, "water"},
        {500, ItemType::FLOOR_CHANGE, "passage"},
        {504, ItemType::FLOOR_CHANGE, "passage"},
        {503, ItemType::FORCE_USE, "passage"},
        {600, ItemType::CONTAINER, nullptr},
        {652, ItemType::STACKABLE, nullptr},
        {700, ItemType::FLUID_CONTAINER, nullptr},
        {710, ItemType::SPLASH, nullptr},
        {751, ItemType::RUNE, nullptr},
        {755, ItemType::HEALING_RUNE, nullptr},
        {780, ItemType::POTION, nullptr},
        {800, ItemType::LIGHT, nullptr},
        {850, ItemType::PLAYER_CORPSE, nullptr},
        {851, ItemType::LYING_CORPSE, nullptr},
        {114, ItemType::GROUND, "road"},
        {554, ItemType::DEPOT, nullptr},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.id);
        const ItemType* type = catalog->get_type(probe.id);
        ASSERT_TRUE(type);
        EXPECT_TRUE(type->has(probe.flag));
        EXPECT_EQ(type->minimap_terrain, probe.terrain ? class_named(probe.terrain) : 0);
    }
    EXPECT_EQ(catalog->get_type(901)->worn_slot(), LocalPlayerBase::Slot::HEAD);
    EXPECT_EQ(catalog->get_type(800)->light_intensity > 0, true);
}

TEST_F(ItemCatalogTest, GoodEntries) {
    struct Case {
        const char* items;
        // Returns void, as ASSERT_TRUE needs; a failed one ends this check and the loop goes on to
        // the next case.
        std::function<void(const ItemCatalog&)> check;
    };
    const Case cases[] = {
        {R"({"5": {"flags": []}})",
         [](const ItemCatalog& c) {
             // "flags" is the one key an entry must have; the others fall back to these defaults.
             const ItemType* t = c.get_type(5);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->id, 5);
             EXPECT_EQ(t->flags, 0u);
             EXPECT_EQ(t->size, (ItemType::Pair{1, 1}));
             EXPECT_EQ(t->displacement, (ItemType::Pair{0, 0}));
             EXPECT_EQ(t->cloth_slot, 0);
             EXPECT_EQ(t->count_bytes(), 0);
             EXPECT_EQ(t->minimap_terrain, ItemType::NO_TERRAIN);
         }},
        {R"({"65535": {"flags": ["ground", "ground"], "size": [2, 2], "displacement": [-4, 8.7]}})",
         [](const ItemCatalog& c) {
             // 65535 is the highest id allowed, and the count table is indexed by id, so it gets
             // 65536 places. A flag named twice sets its one bit, and 8.7 loses its fraction.
             const ItemType* t = c.get_type(65535);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->flags, uint64_t(ItemType::GROUND));
             EXPECT_EQ(t->size, (ItemType::Pair{2, 2}));
             EXPECT_EQ(t->displacement, (ItemType::Pair{-4, 8}));
             EXPECT_EQ(c.get_count_bytes_by_id().size(), 65536u);
         }},
        {R"({"3": {"flags": ["stackable", "fluid_container", "healing_rune"], "elevation": 8.9,
                   "light_intensity": -2.5, "cloth_slot": 12, "ground_speed": 150,
                   "max_text_length": 9, "light_color": 215, "minimap_color": 24}})",
         [](const ItemCatalog& c) {
             // A stackable item takes 4 count bytes and a fluid container 1; with both flags it is
             // 4, not the sum. Fractions are cut towards zero: 8.9 gives 8 and -2.5 gives -2,
             // where rounding down would give -3.
             const ItemType* t = c.get_type(3);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->count_bytes(), 4);
             EXPECT_EQ(c.get_count_bytes_by_id()[3], 4);
             EXPECT_TRUE(t->has(ItemType::HEALING_RUNE));
             EXPECT_EQ(t->elevation, 8);
             EXPECT_EQ(t->light_intensity, -2);
             EXPECT_EQ(t->worn_slot(), LocalPlayerBase::Slot::CAPE);
             EXPECT_EQ(t->ground_speed, 150);
             EXPECT_EQ(t->max_text_length, 9);
             EXPECT_EQ(t->light_color, 215);
             EXPECT_EQ(t->minimap_color, 24);
         }},
        {R"({"12": {"flags": ["splash"]}, "012": {"flags": ["container"]}})",
         [](const ItemCatalog& c) {
             // Both keys are read as the decimal number 12, and the entry written later replaces
             // the first, leaving one type with the container flag.
             EXPECT_EQ(c.size(), 1);
             ASSERT_TRUE(c.get_type(12));
             EXPECT_TRUE(c.get_type(12)->has(ItemType::CONTAINER));
             EXPECT_EQ(c.get_count_bytes_by_id()[12], 0);
         }},
        {R"({"1": {"flags": ["fluid_container"]}, "100": {"flags": []}})",
         [](const ItemCatalog& c) {
             // Ids without an entry give null, whether in a gap (50), past the end (101) or
             // negative. size() counts the 2 types, while the tables by id run from 0 to the
             // highest id, 100, so they have 101 places.
             EXPECT_EQ(c.get_type(50), nullptr);
             EXPECT_NE(c.get_type(100), nullptr);
             EXPECT_EQ(c.get_type(101), nullptr);
             EXPECT_EQ(c.get_type(-1), nullptr);
             EXPECT_EQ(c.size(), 2);
             EXPECT_EQ(c.get_count_bytes_by_id().size(), 101u);
             EXPECT_EQ(c.get_count_bytes_by_id()[1], 1);
             EXPECT_EQ(c.get_types_by_id().size(), 101u);
             EXPECT_EQ(c.get_types_by_id()[1], c.get_type(1));
         }},
    };
    write_terrain();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.items);
        engine::LogCapture log;
        std::unique_ptr<ItemCatalog> catalog = load_items(test.items);
        ASSERT_TRUE(catalog);
        EXPECT_TRUE(log.errors().empty());
        test.check(*catalog);
    }
}

TEST_F(ItemCatalogTest, FormatThreeWrittenAsReal) {
    write_terrain();
    // A JSON 3.0 counts as format 3, whereas the text "3" is refused. An empty "items" object
    // still gives a catalog, not a null pointer.
    write("data/item_properties.json", R"({"format": 3.0, "items": {}})");
    std::unique_ptr<ItemCatalog> catalog = ItemCatalog::load_from(paths());
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->size(), 0);
}

TEST_F(ItemCatalogTest, BadTablesAreRefusedWithOneClearProblem) {
    // With a good terrain table in place, a refusal can come from the item table alone.
    write_terrain();
    const std::string file = full("data/item_properties.json");
    // One message covers text that is not JSON, a root that is not an object, a wrong or missing
    // format, and "items" that is not an object.
    const std::string not_format = "Item catalog: " + file + " is not item properties format 3";
    auto bad_entry = [&](const std::string& key, const std::string& why) {
        return "Item catalog: bad entry " + key + " in " + file + ": " + why;
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // One bad entry refuses the whole table: entry 1 is good beside a bad 2 and still no catalog
    // comes back. Flag names are matched with their case, and 1e300 is a valid JSON number that
    // does not fit 32 bits.
    const Case cases[] = {
        {"", "Item catalog: cannot read " + file + " (the file is empty)"},
        {"{not json", not_format},
        {"[]", not_format},
        {R"({"format": 2, "items": {}})", not_format},
        {R"({"format": "3", "items": {}})", not_format},
        {R"({"items": {}})", not_format},
        {R"({"format": 3, "items": []})", not_format},
        {R"({"format": 3, "items": {"65536": {"flags": []}}})",
         bad_entry("65536", "the key is not an item id from 0 to 65535")},
        {R"({"format": 3, "items": {"-1": {"flags": []}}})",
         bad_entry("-1", "the key is not an item id from 0 to 65535")},
        {R"({"format": 3, "items": {"1.5": {"flags": []}}})",
         bad_entry("1.5", "the key is not an item id from 0 to 65535")},
        {R"({"format": 3, "items": {"grass": {"flags": []}}})",
         bad_entry("grass", "the key is not an item id from 0 to 65535")},
        {R"({"format": 3, "items": {"1": {"flags": []}, "2": {"flags": ["GROUND"]}}})",
         bad_entry("2", "\"GROUND\" is not a flag name")},
        {R"({"format": 3, "items": {"2": {"flags": [7]}}})",
         bad_entry("2", "7 is not a flag name")},
        {R"({"format": 3, "items": {"2": {}}})",
         bad_entry("2", "\"flags\" must be a list of flag names")},
        {R"({"format": 3, "items": {"2": {"flags": "ground"}}})",
         bad_entry("2", "\"flags\" must be a list of flag names")},
        {R"({"format": 3, "items": {"2": 5}})", bad_entry("2", "the entry is not an object")},
        {R"({"format": 3, "items": {"2": {"flags": [], "name": "rock"}}})",
         bad_entry("2", "\"name\" is not a key of an item entry")},
        {R"({"format": 3, "items": {"2": {"flags": [], "elevation": "8"}}})",
         bad_entry("2", "\"elevation\" must be a number")},
        {R"({"format": 3, "items": {"2": {"flags": [], "ground_speed": true}}})",
         bad_entry("2", "\"ground_speed\" must be a number")},
        {R"({"format": 3, "items": {"2": {"flags": [], "light_color": 1e300}}})",
         bad_entry("2", "\"light_color\" is out of the 32-bit range")},
        {R"({"format": 3, "items": {"2": {"flags": [], "size": [1]}}})",
         bad_entry("2", "\"size\" must be a list of two numbers")},
        {R"({"format": 3, "items": {"2": {"flags": [], "displacement": [1, "2"]}}})",
         bad_entry("2", "\"displacement\" must be a list of two numbers")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        write("data/item_properties.json", test.text);
        engine::LogCapture log;
        EXPECT_EQ(ItemCatalog::load_from(paths()), nullptr);
        EXPECT_EQ(log.errors(), std::vector<std::string>{test.error});
    }
}

TEST_F(ItemCatalogTest, MissingFileAndBadTerrainTableGiveNothing) {
    {
        // The terrain table is missing too, but just the item table is reported, so it is read
        // first and the load stops there. The block ends this capture before the next one is made.
        engine::LogCapture log;
        EXPECT_EQ(ItemCatalog::load_from(paths()), nullptr);
        EXPECT_EQ(log.errors(), std::vector<std::string>{"Item catalog: cannot read " +
                                                         full("data/item_properties.json") +
                                                         " (No such file or directory)"});
    }
    write("data/item_properties.json", R"({"format": 3, "items": {"1": {"flags": []}}})");
    engine::LogCapture log;
    EXPECT_EQ(ItemCatalog::load_from(paths()), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(log.errors()[0].rfind("Minimap terrain: cannot read ", 0), 0u);
}

TEST(ItemCatalogFromTypes, KeysTypesByIdAndKeepsPointersStable) {
    ItemType coin;
    coin.id = 650;
    coin.flags = ItemType::STACKABLE;
    ItemType vial;
    vial.id = 7;
    vial.flags = ItemType::FLUID_CONTAINER;
    ItemType bad;
    // Above 65535, so from_types leaves it out and size() is 2 for three types given.
    bad.id = 70000;
    std::unique_ptr<ItemCatalog> catalog = ItemCatalog::from_types({coin, vial, bad});
    const ItemType* first = catalog->get_type(650);
    ASSERT_TRUE(first);
    EXPECT_EQ(catalog->size(), 2);
    EXPECT_EQ(catalog->get_count_bytes_by_id()[650], 4);
    EXPECT_EQ(catalog->get_count_bytes_by_id()[7], 1);
    EXPECT_EQ(catalog->get_type(650), first);
}

}  // namespace
