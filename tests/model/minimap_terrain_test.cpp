/*
 * Writes terrain and passages tables to a scratch folder and checks the class numbers
 * MinimapTerrain gives to items. A class is the place of its terrain's name in "terrains", counted
 * from 1, and 0 means no class. classify writes the classes into the types it gets by pointer; the
 * test on bad tables checks that it returns false, logs one error and leaves the type as it was.
 */
#include <gtest/gtest.h>

#include "content/item_type.h"
#include "content/minimap_terrain.h"
#include "engine/log.h"
#include "item_table_fixture.h"

namespace {

class MinimapTerrainTest : public ItemTableFolder {};

// `colour` counts only when `flags` has MINIMAP_COLOR: item 11 has colour 24, which is grass for
// ground, and still gets class 0 without the flag.
ItemType type_of(int id, uint64_t flags, int colour = 0) {
    ItemType type;
    type.id = id;
    type.flags = flags;
    type.minimap_color = colour;
    return type;
}

TEST_F(MinimapTerrainTest, ClassifiesByTheFirstRuleThatApplies) {
    // Item 7 stands under "road" and later under "rock", and gets rock, class 4. The empty list
    // "x" is accepted because "stairs" names a passage; a file with no passage at all is refused.
    write_terrain(R"({"road": [7], "rock": [8, 7], "wall": [12]})", R"({"stairs": [9], "x": []})");
    constexpr uint64_t MM = ItemType::MINIMAP_COLOR;
    struct Case {
        ItemType type;
        int expected;
    };
    // The order of the rules shows where several apply. Item 7 is ground with colour 24, which is
    // grass, and changes floors, but its place under "items" wins. Item 10 has colour 43, which is
    // rock among loose items, but the floor-change flag gives passage, 3. After that the kind of
    // item picks one table and no other is tried: colour 86 is in the standing table, yet ground
    // item 14 gets 0.
    Case cases[] = {
        // Listed under "items" (a later terrain wins an id listed twice), even when it changes
        // floors.
        {type_of(7, ItemType::FLOOR_CHANGE | ItemType::GROUND | MM, 24), 4},
        {type_of(8, 0), 4},
        {type_of(9, 0), 3},                                  // a passage
        {type_of(10, ItemType::FLOOR_CHANGE | MM, 43), 3},   // the floor-change flag
        {type_of(11, ItemType::GROUND, 24), 0},              // no minimap colour flag
        {type_of(13, ItemType::GROUND | MM, 24), 1},         // the ground table
        {type_of(14, ItemType::GROUND | MM, 86), 0},         // no ground entry for the colour
        {type_of(15, ItemType::ON_BOTTOM | MM, 86), 2},      // standing
        {type_of(16, ItemType::GROUND_BORDER | MM, 86), 2},  // standing
        {type_of(17, ItemType::ON_TOP | MM, 43), 0},         // standing, no entry
        {type_of(18, ItemType::PICKUPABLE | MM, 43), 4},     // loose
        {type_of(19, MM, 86), 0},                            // loose, no entry
    };
    // The leading null checks that classify passes over empty places in the list.
    std::vector<ItemType*> types = {nullptr};
    // By reference, so that the pointers lead to the entries of `cases` and the results can be
    // read from there afterwards.
    for (Case& test : cases) types.push_back(&test.type);
    engine::LogCapture log;
    ASSERT_TRUE(MinimapTerrain::classify(types, paths()));
    EXPECT_TRUE(log.errors().empty());
    for (const Case& test : cases) {
        EXPECT_EQ(test.type.minimap_terrain, test.expected) << "item " << test.type.id;
    }
}

TEST_F(MinimapTerrainTest, NamesInClassOrderAndRepeatedNameTakesItsFirstPlace) {
    // The second "sea" keeps its place, so names() gives three entries, but looking the name up
    // finds the first one: colour 5 is class 1, not 3.
    write("data/minimap_terrain.json",
          R"({"format": 3, "terrains": ["sea", "hill", "sea"], "floor_change": "hill",
              "passages": "p.json", "items": {}, "ground": {"5": "sea"}, "standing": {},
              "loose": {}})");
    write("data/p.json", R"({"format": 1, "passages": {"holes": [1]}})");
    EXPECT_EQ(MinimapTerrain::names(paths()), (std::vector<std::string>{"sea", "hill", "sea"}));
    ItemType water = type_of(2, ItemType::GROUND | ItemType::MINIMAP_COLOR, 5);
    ASSERT_TRUE(MinimapTerrain::classify({&water}, paths()));
    EXPECT_EQ(water.minimap_terrain, 1);
}

TEST_F(MinimapTerrainTest, BadTablesFailWithTheirProblemAndAssignNothing) {
    const std::string table = full("data/minimap_terrain.json");
    const std::string passages = full("data/passages.json");
    // An object left open: each case that uses it adds its own tables and the closing brace.
    const std::string head =
        R"({"format": 3, "terrains": ["grass", "passage"], "floor_change": "passage",
            "passages": "passages.json", )";
    const std::string good_tables = R"("ground": {}, "standing": {}, "loose": {})";
    const std::string good_passages = R"({"format": 1, "passages": {"stairs": [9]}})";
    const std::string not_format = "Minimap terrain: " + table + " is not minimap terrain format 3";
    struct Case {
        std::string table;
        std::string passages;
        std::string error;
    };
    // Where "passages" is "p", no such file is written, and the error still concerns the terrain
    // table, so that table is checked before the passages file is opened. An id must be a whole
    // number: "12a" and "3.5" fail as keys, the text "2" and 1.5 fail in lists.
    const Case cases[] = {
        {"", good_passages, "Minimap terrain: cannot read " + table + " (the file is empty)"},
        {"[1]", good_passages, not_format},
        {R"({"format": 2, "terrains": [], "floor_change": "a", "passages": "p", "items": {},)" +
             good_tables + "}",
         good_passages, not_format},
        {R"({"format": 3, "terrains": {}, "floor_change": "a", "passages": "p", "items": {},)" +
             good_tables + "}",
         good_passages, not_format},
        {R"({"format": 3, "terrains": [], "floor_change": 1, "passages": "p", "items": {},)" +
             good_tables + "}",
         good_passages, not_format},
        {R"({"format": 3, "terrains": [], "floor_change": "a", "passages": "p", "items": [],)" +
             good_tables + "}",
         good_passages, not_format},
        {head + R"("items": {}, "ground": {}, "standing": {}})", good_passages,
         "Minimap terrain: " + table + " has no table 'loose'"},
        {head + R"("items": {}, "ground": {"12a": "grass"}, "standing": {}, "loose": {}})",
         good_passages, "Minimap terrain: bad entry 12a of 'ground' in " + table},
        {head + R"("items": {}, "ground": {}, "standing": {"3.5": "grass"}, "loose": {}})",
         good_passages, "Minimap terrain: bad entry 3.5 of 'standing' in " + table},
        {head + R"("items": {}, "ground": {}, "standing": {}, "loose": {"4": "lava"}})",
         good_passages, "Minimap terrain: bad entry 4 of 'loose' in " + table},
        {R"({"format": 3, "terrains": ["grass"], "floor_change": "passage", "passages": "p",
             "items": {},)" +
             good_tables + "}",
         good_passages,
         "Minimap terrain: the floor change's terrain 'passage' is not listed in " + table},
        {head + R"("items": {"lava": [1]},)" + good_tables + "}", good_passages,
         "Minimap terrain: the items' terrain 'lava' is not listed in " + table},
        {head + R"("items": {"grass": [1, "2"]},)" + good_tables + "}", good_passages,
         "Minimap terrain: the items of terrain 'grass' in " + table +
             " list \"2\", which is not an item id"},
        {head + R"("items": {},)" + good_tables + "}", R"({"format": 2, "passages": {}})",
         "Minimap terrain: " + passages + " is not minimap passages format 1"},
        {head + R"("items": {},)" + good_tables + "}", R"({"format": 1, "passages": []})",
         "Minimap terrain: " + passages + " is not minimap passages format 1"},
        {head + R"("items": {},)" + good_tables + "}",
         R"({"format": 1, "passages": {"stairs": [], "holes": []}})",
         "Minimap terrain: " + passages + " lists no passage"},
        {head + R"("items": {},)" + good_tables + "}",
         R"({"format": 1, "passages": {"stairs": [1.5]}})",
         "Minimap terrain: the passages 'stairs' in " + passages +
             " list 1.5, which is not an item id"},
        {R"({"format": 3, "terrains": ["passage"], "floor_change": "passage",
             "passages": "../passages.json", "items": {},)" +
             good_tables + "}",
         good_passages,
         "Minimap terrain: the passages file '../passages.json' of " + table +
             " is not a plain relative path"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.table + " / " + test.passages);
        write("data/minimap_terrain.json", test.table);
        write("data/passages.json", test.passages);
        ItemType listed = type_of(9, ItemType::FLOOR_CHANGE);
        // 77 is a class that these tables cannot give; with good tables item 9 would become
        // passage, 2, so a write before the failure would show.
        listed.minimap_terrain = 77;
        engine::LogCapture log;
        EXPECT_FALSE(MinimapTerrain::classify({&listed}, paths()));
        EXPECT_EQ(log.errors(), std::vector<std::string>{test.error});
        EXPECT_EQ(listed.minimap_terrain, 77);
    }
}

TEST_F(MinimapTerrainTest, MissingFilesAreReported) {
    engine::LogCapture log;
    EXPECT_TRUE(MinimapTerrain::names(paths()).empty());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Minimap terrain: cannot read " +
                                                     full("data/minimap_terrain.json") +
                                                     " (No such file or directory)"});
    write_terrain();
    engine::Files::remove(full("data/passages.json"));
    log.clear();
    // No types are given and the call still fails, so the tables are read even when there is
    // nothing to classify.
    EXPECT_FALSE(MinimapTerrain::classify({}, paths()));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Minimap terrain: cannot read " +
                                                     full("data/passages.json") +
                                                     " (No such file or directory)"});
}

}  // namespace
