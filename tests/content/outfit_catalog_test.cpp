#include <gtest/gtest.h>

#include "../engine/json_text.h"
#include "content/item_catalog.h"
#include "content/outfit_catalog.h"
#include "content_fixture.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"
#include "presentation/atlas/atlas.h"

namespace {

using engine::Json;

using json_text::parse;

class OutfitCatalogTest : public ContentFixture {
protected:
    engine::FakeClock clock{1000};

    void SetUp() override {
        write("assets/outfits/equipment/cota.glb", "glTF");
        picture("assets/outfits/equipment/palettes/cota/300.png",
                engine::Image::make(8, 8, engine::PixelFormat::RGBA8, {120, 80, 40, 255}));
    }
    // A "models" section holding the equipment and lining every one needs, and `more`.
    static std::string models(const std::string& more) {
        return R"("models": {"means": {}, "equipment": {"cota": [300]},
            "under": {"colour": [1, 1, 1], "parts": {"cota": ["body"]}}, )" +
               more + "}";
    }
    std::unique_ptr<OutfitCatalog> load(const std::string& table) {
        write("data/outfits.json", table);
        return OutfitCatalog::load_from(paths, OutfitCatalog::DEFAULT_PATH, &clock);
    }
};

// The table the game ships: every look type's sheet passes its checks and the pony is a mount.
TEST(OutfitCatalogShipped, EveryLookTypeHasAGoodSheet) {
    const engine::Paths source(GAME_SOURCE_DIR, GAME_SOURCE_DIR);
    engine::LogCapture log;
    auto catalog = OutfitCatalog::load_from(source);
    ASSERT_EQ(catalog->problem, "");
    ASSERT_FALSE(catalog->look_types().empty());
    for (int look : catalog->look_types()) {
        OutfitSheet* sheet = catalog->sheet_of(look);
        ASSERT_NE(sheet, nullptr) << catalog->name_of(look);
        for (const char* clip : {"stand", "walk", "attack"}) {
            EXPECT_TRUE(sheet->has_clip(clip)) << catalog->name_of(look) << " " << clip;
        }
        EXPECT_NE(sheet->dying(), nullptr) << catalog->name_of(look);
        // Read row by row, the whole picture is the one read at once.
        const engine::Image whole = sheet->picture_for(1.0).pixels(
            {0, 0, engine::Image::MAX_SIDE, engine::Image::MAX_SIDE});
        EXPECT_FALSE(whole.empty()) << catalog->name_of(look);
        EXPECT_EQ(whole, engine::Png::load(source.data(engine::Text::format(
                                               OutfitCatalog::SHEETS, catalog->name_of(look))))
                             .image)
            << catalog->name_of(look);
    }
    EXPECT_TRUE(catalog->is_mount(371));
    EXPECT_FALSE(catalog->is_mount(21));
    EXPECT_FALSE(catalog->is_mount(99999));
    EXPECT_EQ(catalog->name_of(21), "rat");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The shipped seats are item types of the world's item table (the bench faces south, the chair
// east), and the pony, the mount, has a 3D figure that never sits.
TEST(OutfitCatalogShipped, SeatsAreItemTypesAndTheMountHasAFigure) {
    const engine::Paths source(GAME_SOURCE_DIR, GAME_SOURCE_DIR);
    auto catalog = OutfitCatalog::load_from(source);
    ASSERT_EQ(catalog->problem, "");
    std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(source);
    ASSERT_TRUE(items);
    for (const auto& [id, facing] :
         {std::pair{551, Creature::Direction::SOUTH}, {558, Creature::Direction::EAST}}) {
        EXPECT_EQ(catalog->seat_facing(id), int(facing)) << id;
        EXPECT_NE(items->get_type(id), nullptr) << id;
    }
    EXPECT_EQ(catalog->seat_facing(550), OutfitCatalog::NO_SEAT);  // the table
    const OutfitModel* pony = catalog->model_of(371);
    ASSERT_NE(pony, nullptr);
    EXPECT_TRUE(catalog->is_mount(371));
    EXPECT_TRUE(pony->rig()[OutfitModel::SIT].is_null());
    EXPECT_TRUE(catalog->model_of(302)->rig()[OutfitModel::SIT].is_string());
}

// Sheets drawn from the atlas let go of their pieces with their pictures, after a minute unused.
// The whole picture (its pixels) goes a few seconds after the last piece was cut from it: the
// pieces stay and are drawn without reading it again, and a new piece reads it once more.
TEST(OutfitCatalogShipped, UnusedSheetsLeaveTheAtlas) {
    const engine::Paths source(GAME_SOURCE_DIR, GAME_SOURCE_DIR);
    engine::FakeClock clock(5000);
    Atlas atlas;
    auto catalog = OutfitCatalog::load_from(source, OutfitCatalog::DEFAULT_PATH, &clock);
    catalog->use_atlas(&atlas);
    OutfitSheet* rat = catalog->sheet_of(21);
    ASSERT_NE(rat, nullptr);
    OutfitSheet::Picture& picture = rat->picture_for(1.0);
    const auto quads = rat->quads(atlas, picture, Outfit{}, CreatureMotion(), {0, 0}, 5000);
    ASSERT_FALSE(quads.empty());
    const engine::Rect first =
        rat->cells(picture, Outfit{}, CreatureMotion(), {0, 0}, 5000)[0].region;
    EXPECT_TRUE(atlas.has_piece(int64_t(picture.owner_id()), first));
    EXPECT_TRUE(picture.has_pixels());
    // Drawn every frame from the atlas: the pixels go all the same.
    int64_t last = 5000;
    for (int64_t at = 5000;
         at <= 5000 + OutfitCatalog::PIXELS_KEPT_MSEC + OutfitCatalog::SWEEP_MSEC; at += 500) {
        last = at;
        clock.set_msec(at);
        catalog->sheet_of(21);
        const auto again = rat->quads(atlas, picture, Outfit{}, CreatureMotion(), {0, 0}, at);
        ASSERT_EQ(again.size(), quads.size());
        EXPECT_EQ(again[0].piece, quads[0].piece);
    }
    EXPECT_FALSE(picture.has_pixels());
    EXPECT_TRUE(picture.is_loaded());
    EXPECT_GT(picture.clamped(engine::Rect{0, 0, 1 << 20, 8}).w, 0);  // the size is kept
    EXPECT_FALSE(picture.has_pixels());
    clock.set_msec(last + 30000);
    catalog->sheet_of(21);
    EXPECT_TRUE(picture.is_loaded());
    EXPECT_TRUE(atlas.has_piece(int64_t(picture.owner_id()), first));
    clock.set_msec(last + OutfitCatalog::UNUSED_MSEC + 1);
    catalog->sheet_of(21);
    EXPECT_FALSE(picture.is_loaded());
    EXPECT_FALSE(atlas.has_piece(int64_t(picture.owner_id()), first));
    // Drawn again: the pieces are cut from the picture read once more.
    EXPECT_FALSE(
        rat->quads(atlas, picture, Outfit{}, CreatureMotion(), {0, 0}, clock.now_msec()).empty());
    EXPECT_TRUE(picture.has_pixels());
    EXPECT_TRUE(atlas.has_piece(int64_t(picture.owner_id()), first));
}

// A sheet drawn holds the rows of the cells it was asked for, not its whole picture: the
// tallest shipped sheet, drawn standing and walking, holds a few rows of cells, and the pieces
// are those of the picture read whole.
TEST(OutfitCatalogShipped, ADrawnSheetHoldsOnlyTheRowsOfItsCells) {
    const engine::Paths source(GAME_SOURCE_DIR, GAME_SOURCE_DIR);
    Atlas atlas;
    auto catalog = OutfitCatalog::load_from(source);
    catalog->use_atlas(&atlas);
    int tallest = 0;
    for (int look : catalog->look_types()) {
        OutfitSheet* sheet = catalog->sheet_of(look);
        if (sheet && (!tallest || sheet->picture_for(1.0).height() >
                                      catalog->sheet_of(tallest)->picture_for(1.0).height())) {
            tallest = look;
        }
    }
    ASSERT_NE(tallest, 0);
    OutfitSheet& sheet = *catalog->sheet_of(tallest);
    OutfitSheet::Picture& picture = sheet.picture_for(1.0);
    const engine::Image whole =
        engine::Png::load(
            source.data(engine::Text::format(OutfitCatalog::SHEETS, catalog->name_of(tallest))))
            .image;
    ASSERT_GT(whole.height(), 10000);
    CreatureMotion walking;
    walking.walking = true;
    walking.step_msec = 100;
    size_t cells = 0;
    for (const CreatureMotion& motion : {CreatureMotion(), walking}) {
        const auto quads = sheet.quads(atlas, picture, Outfit{}, motion, {0, 0}, 50);
        ASSERT_FALSE(quads.empty());
        for (const OutfitSheet::Cell& cell : sheet.cells(picture, Outfit{}, motion, {0, 0}, 50)) {
            EXPECT_EQ(picture.pixels(cell.region), whole.cropped(cell.region));
            ++cells;
        }
    }
    const size_t row_bytes = size_t(whole.width()) * size_t(picture.cell()) * 4;
    EXPECT_GT(picture.held_bytes(), 0u);
    EXPECT_LE(picture.held_bytes(), cells * row_bytes);
    EXPECT_LT(picture.held_bytes() * 10, whole.size_bytes());
}

TEST_F(OutfitCatalogTest, TableProblems) {
    const std::pair<std::string, std::string> cases[] = {
        {"[1]", "data/outfits.json is not a JSON object"},
        {R"({"look_types": {"x1": "rat"}})", "look type x1 has no outfit name"},
        {R"({"look_types": {"21": ""}})", "look type 21 has no outfit name"},
        {R"({"look_types": {"21": "rat"}, "mounts": ["pony"]})",
         "mount pony is no look type's outfit"},
        {R"({"look_types": {"21": "rat"}, )" + models(R"("seats": {"1650": "up"})") + "}",
         "seat 1650 faces up, not north, east, south or west"},
        {R"({"look_types": {"21": "rat"}, )" + models(R"("seats": {"1650": "south", "1651": 2})") +
             "}",
         "seat 1651 faces 2, not north, east, south or west"},
        {R"({"look_types": {"21": "rat"}, )" + models(R"("seats": {"chair": "east"})") + "}",
         "seat chair faces east, not north, east, south or west"},
        {R"({"look_types": {"21": "rat"}, "sheets": {"rat": {"death_sheet": "gone"}}})",
         "outfit rat: its death sheet gone is no sheet"},
        // Names that would leave the data root name no file at all.
        {R"({"look_types": {"21": "rat"}, "models": {"means": {}, "equipment": {"../../../etc/x": [1]}}})",
         "no equipment model ../../../etc/x"},
        {R"({"look_types": {"21": "rat"}, )" + models(R"("gestures": {"attack": "a"})") + "}",
         "gestures: attack is no gesture with a clip of its own"},
        {R"({"look_types": {"21": "rat"}, )" + models(R"("gestures": {"shout": ""})") + "}",
         "gestures: shout is no gesture with a clip of its own"},
    };
    for (const auto& [table, problem] : cases) EXPECT_EQ(load(table)->problem, problem) << table;
    auto good = load(R"({"look_types": {"21": "rat", "371": "pony"}, "mounts": ["pony"], )" +
                     models(R"("seats": {"1650": "West"}, "gestures": {"shout": "Shout"})") + "}");
    EXPECT_EQ(good->problem, "");
    EXPECT_TRUE(good->is_mount(371));
    EXPECT_EQ(good->gestures.at("shout"), "Shout");
    EXPECT_EQ(good->seat_facing(1650), int(Creature::Direction::WEST));
    EXPECT_EQ(good->seat_facing(1651), OutfitCatalog::NO_SEAT);
    // Without any model the lining is not needed; with one it is.
    auto gestures_only = load(R"({"look_types": {"21": "rat"},
        "models": {"means": {}, "gestures": {"shout": "shout"}}})");
    EXPECT_EQ(gestures_only->problem, "");
    EXPECT_EQ(gestures_only->gestures.size(), 1u);
    write("assets/outfits/models/mobs/rat.glb", "glTF");
    auto unlined = load(R"({"look_types": {"21": "rat"}, "models": {"means": {},
        "whites": [1, 1, 1, 1], "contrasts": [1, 1, 1, 1], "creatures": {"rat": {"model": "rat",
        "head": "Head", "torso": "Chest", "body": "Body", "feet": "Feet", "body_width": 0.3}}}})");
    EXPECT_EQ(unlined->problem,
              "under is the lining's \"colour\" and, per equipment model, the \"parts\" it covers");
}

// A palette picture too small to hold its plate colour at (4, 4) is refused at load; the outfit
// bytes the server sends are remembered for a bounded number of outfits, least recently shown
// first out.
TEST_F(OutfitCatalogTest, PalettesAreCheckedAndTheOutfitMemoIsBounded) {
    picture("assets/outfits/equipment/palettes/cota/301.png",
            engine::Image::make(4, 6, engine::PixelFormat::RGBA8, {120, 80, 40, 255}));
    auto small = load(R"({"look_types": {"21": "rat"}, "models": {"means": {},
        "equipment": {"cota": [300, 301]}, "under": {"colour": [1, 1, 1], "parts": {"cota": ["body"]}}}})");
    EXPECT_EQ(small->problem,
              "the palette of the item 301 on cota is not a picture of at least 5 x 5");
    auto catalog = load(R"({"look_types": {"21": "rat"}, )" + models("\"grow\": [1, 1]") + "}");
    ASSERT_EQ(catalog->problem, "");
    ASSERT_TRUE(catalog->equipment_palette_of(300));
    auto outfit = [](int n) {
        Outfit o;
        o.look_type = 21;
        o.head = n % 133;
        o.body = n / 133;
        return o;
    };
    for (int n = 0; n < int(OutfitCatalog::MOST_SHOWN) + 10; ++n) {
        EXPECT_EQ(catalog->look_type_of(outfit(n)), 21);
        if (n % 100 == 0) catalog->look_type_of(outfit(0));  // kept in use
    }
    EXPECT_EQ(catalog->shown_count(), OutfitCatalog::MOST_SHOWN);
    EXPECT_EQ(catalog->look_type_of(outfit(0)), 21);
    EXPECT_EQ(catalog->shown_count(), OutfitCatalog::MOST_SHOWN);
    auto shrunk = load(R"({"look_types": {"21": "rat"}, )" + models("\"grow\": [0, 1]") + "}");
    EXPECT_EQ(shrunk->problem, "the models' grow is the head's and the torso's scale, above 0");
}

// A sheet whose picture path would climb out of the data root is never read; the look type then
// keeps no sheet, logged once.
TEST_F(OutfitCatalogTest, SheetNamesStayInsideTheDataRoot) {
    picture("outside.png",
            engine::Image::make(16, 400, engine::PixelFormat::RGBA8, {9, 9, 9, 255}));
    const std::string entry =
        R"({"cell": 4, "anchor": [2, 4], "on_tile": [0.5, 1.0], "band_rows": 20,
        "animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 2}}})";
    auto catalog = load(R"({"look_types": {"21": "../../outside"}, "sheets": {"../../outside": )" +
                        entry + "}}");
    ASSERT_EQ(catalog->problem, "");
    engine::LogCapture log;
    EXPECT_EQ(catalog->sheet_of(21), nullptr);
    EXPECT_EQ(catalog->sheet_of(21), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
}

// Look types made from the server's outfit bytes are bounded: the least recently shown goes.
TEST_F(OutfitCatalogTest, MadeLookTypesAreBoundedLeastRecentlyShownFirst) {
    Json options = Json::object();
    options.set("skin", parse(R"({"tones": [[0.9, 0.6, 0.4]]})"));
    Json hairs = Json::array();
    for (int i = 0; i < 300; i++) hairs.push(Json::string("hair" + std::to_string(i)));
    options.set("hair_male", hairs);
    options.set("hair_colours", parse(R"([[0.1, 0.1, 0.1], [0.5, 0.4, 0.2]])"));
    write(std::string(OutfitModel::CHARACTER_OPTIONS), options.dump());
    write("assets/outfits/models/corpo/hero_male.glb", "glTF");
    write("assets/outfits/models/corpo/hero_male_pele.png", "png");
    auto catalog = load(R"({"look_types": {"128": "hero_male"}, )" + models(R"(
        "whites": [1, 1, 1, 1], "contrasts": [1, 1, 1, 1],
        "bodies": {"hero_male": {"head": "Head", "torso": "Chest", "body": "Body", "feet": "Feet",
                                 "body_width": 0.4}},
        "looks": {"hero_male": {"skin": 0}})") +
                        "}");
    ASSERT_EQ(catalog->problem, "");
    auto outfit_with_hair = [](int hair) {
        Outfit o;
        o.look_type = 128;
        o.head = uint8_t(hair % 200);  // one byte of hair and one of its colour: 400 looks
        o.legs = uint8_t(hair / 200);
        o.skin = 0;
        return o;
    };
    const int first = catalog->look_type_of(outfit_with_hair(1));
    ASSERT_GE(first, OutfitCatalog::MADE);
    EXPECT_EQ(catalog->base_of(first), 128);
    EXPECT_EQ(catalog->name_of(first), "hero_male");
    EXPECT_NE(catalog->model_of(first), nullptr);
    EXPECT_EQ(catalog->look_type_of(outfit_with_hair(1)), first);  // the same bytes, the same type
    int third = 0;
    for (int hair = 2; hair <= int(OutfitCatalog::MOST_MADE); hair++) {
        const int made = catalog->look_type_of(outfit_with_hair(hair));
        if (hair == 3) third = made;
        if (hair % 16 == 0) catalog->look_type_of(outfit_with_hair(1));  // kept in use
    }
    EXPECT_EQ(catalog->made_count(), OutfitCatalog::MOST_MADE);
    const int second = catalog->look_type_of(outfit_with_hair(2));
    catalog->look_type_of(outfit_with_hair(OutfitCatalog::MOST_MADE + 1));  // one over the bound
    EXPECT_EQ(catalog->made_count(), OutfitCatalog::MOST_MADE);
    EXPECT_EQ(catalog->look_type_of(outfit_with_hair(1)), first);   // shown lately: kept
    EXPECT_EQ(catalog->look_type_of(outfit_with_hair(2)), second);  // shown just now: kept
    // Hair 3 was the least recently shown: it went, and is made again under a new number.
    EXPECT_EQ(catalog->model_of(third), nullptr);
    const int again = catalog->look_type_of(outfit_with_hair(3));
    EXPECT_NE(again, third);
    EXPECT_NE(catalog->model_of(again), nullptr);
    EXPECT_EQ(catalog->made_count(), OutfitCatalog::MOST_MADE);
}

}  // namespace
