/*
 * Gives the painter and panel tests one common ground: a frame layout parsed from text in the
 * code, and the game's own theme and item data read from the source tree. A test calls layout()
 * for a Json of its own, which it may alter before handing it to a painter, while content()
 * returns one shared, constant set. The positions in the layout are repeated as plain numbers in
 * the tests, so moving a button, cell or slot here means changing the expected points there as
 * well.
 */
#pragma once
// A tab panel's share of a frame layout and the shipped theme, item table and pictures, for the
// painters' tests: a panel 180 interface px wide with a 4 x 5 bag grid and eleven slots.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/item_catalog.h"
#include "content/item_pictures.h"
#include "engine/json.h"
#include "presentation/frame_painter.h"
#include "presentation/frame_theme.h"

namespace tab_fixture {

// Parses the text anew on each call and returns it by value, so a test that sets other icons or a
// closable tab row does not disturb the next test.
inline engine::Json layout() {
    std::string problem;
    auto parsed = engine::Json::parse(R"({
      "tab_panel": {"rect": [0, 0, 180, 280]},
      "tabs_top": {"names": ["bag", "equipment", "combat", "skills", "spells", "quests"],
                   "buttons": [[2, 252, 26, 24], [32, 252, 26, 24], [62, 252, 26, 24],
                               [92, 252, 26, 24], [122, 252, 26, 24], [152, 252, 26, 24]],
                   "active": 0},
      "bags": {"buttons": [[8, 6, 52, 18], [64, 6, 52, 18], [120, 6, 52, 18]],
               "labels": ["Bag", "Loot", "Keys"], "active": 0},
      "inventory": {"at": [8, 30], "cell": [36, 36], "pitch": [41, 41], "columns": 4, "rows": 5,
                    "item": 32},
      "capacity": {"rect": [8, 232, 164, 14]},
      "combat": {"back": [0, 0, 180, 250], "pillars": [[2, 4, 12, 240], [166, 4, 12, 240]],
                 "legend": {"centre_x": 90, "top": 10},
                 "stances": {"centres": [[44, 54], [90, 54], [136, 54]], "size": 40,
                             "label_top": 80, "edge": 1, "edge_out": 2},
                 "divider": {"from": 20, "to": 160, "y": 100},
                 "switches": {"rects": [[18, 112, 144, 30], [18, 150, 144, 30]], "corner": 8,
                              "icon": 12, "icon_x": 8,
                              "label_x": 26, "label_rise": 5,
                              "switch": {"size": [34, 16], "right": 8, "knob_in": 3,
                                         "text_in": 4, "text_top": 3}}},
      "skills": {"back": [0, 0, 180, 250], "pillars": [[2, 4, 12, 240], [166, 4, 12, 240]],
                 "rows": [18, 8, 144, 232], "gap": 4, "slab": 36, "corner": 8, "icon": 16,
                 "icon_x": 8, "name_x": 30, "level_x": 86, "label_gap": 4},
      "spells": {"buttons": {"buttons": [[8, 6, 52, 18], [64, 6, 52, 18], [120, 6, 52, 18]],
                             "labels": ["Attack", "Healing", "Support"], "active": 0,
                             "groups": ["attack", "healing", "support"]},
                 "grid": {"at": [8, 30], "cell": [36, 36], "pitch": [41, 41], "columns": 4,
                          "rows": 5},
                 "icon": 32, "info_rows": 1, "info_pad": 4},
      "equipment": {
        "back": [0, 0, 180, 250], "pillars": [[2, 4, 12, 240], [166, 4, 12, 240]],
        "slots": {"head": {"centre": [90, 28], "size": 36}, "neck": {"centre": [48, 28], "size": 36},
                  "body": {"centre": [90, 70], "size": 36}, "legs": {"centre": [90, 112], "size": 36},
                  "boots": {"centre": [90, 154], "size": 36}, "ring": {"centre": [48, 112], "size": 36},
                  "ammo": {"centre": [132, 112], "size": 36}, "weapon": {"centre": [48, 70], "size": 36},
                  "shield": {"centre": [132, 70], "size": 36}, "gloves": {"centre": [48, 154], "size": 36},
                  "cape": {"centre": [132, 28], "size": 36}},
        "links": [["head", "body"], ["body", "legs"], ["legs", "boots"], ["neck", "head"],
                  ["head", "cape"], ["weapon", "body"], ["body", "shield"]],
        "buttons": {"centres": [[120, 200], [152, 200]], "size": 26, "icons": ["outfit", "inspect"]},
        "capacity": {"rect": [16, 232, 146, 14]}}
    })",
                                      &problem);
    // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and cannot
    // stand in a function that returns a Json.
    EXPECT_TRUE(parsed) << problem;
    // On a parse error the caller gets an empty object: the test is already marked as failed, and
    // the missing result is not dereferenced.
    return parsed ? *parsed : engine::Json::object();
}

// GAME_SOURCE_DIR has to be defined by the build as a string.
inline engine::Paths paths() { return engine::Paths(GAME_SOURCE_DIR, "/tmp"); }

// The shipped theme, item table and item pictures, loaded once for the whole test program.
struct Content {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(paths());
    std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths());
    // Must stay declared after items: members are initialised in the order of their declaration,
    // and this initialiser reads items. Without an item table the pictures stay null.
    std::unique_ptr<ItemPictures> pictures =
        items ? ItemPictures::load_from(*items, paths()) : nullptr;
};

inline const Content& content() {
    // Built on the first call, so a test that never asks for it loads nothing.
    static const Content shared;
    return shared;
}

}  // namespace tab_fixture
