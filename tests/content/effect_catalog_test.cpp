/*
 * Loads effect art tables through the real loader and checks both the catalog that comes out and
 * the single error line a refused table leaves. Most tests start from table(), a complete good
 * table, change one entry with with(), and hand the result to load() or problem_of(), which write
 * it to disk and read it back. Pictures must be on disk before the load, since frame sizes and
 * light centres come from them. The clock is a fake one, so releasing unused sheets can be stepped
 * through by the millisecond. A last test, outside the fixture, loads the table in the game's
 * source folder.
 */
#include <gtest/gtest.h>

#include "../engine/json_text.h"
#include "content/effect_catalog.h"
#include "content_fixture.h"
#include "engine/log.h"
#include "presentation/atlas/atlas.h"

namespace {

using engine::Json;
using Px = EffectCatalog::Px;
using Dir = Creature::Direction;

using json_text::parse;

// Owns the clock and the atlas whose addresses every catalog made by load() receives. Catalogs are
// locals of the tests, so they are gone before these members are destroyed; one kept longer would
// point at dead objects.
class EffectCatalogTest : public ContentFixture {
protected:
    // Starts at 1000, the base that the release test adds its waiting times to.
    engine::FakeClock clock{1000};
    Atlas atlas;

    void SetUp() override {
        const engine::Color drawn{200, 90, 30, 255};
        // Two frames of 32 x 32 px side by side.
        picture("assets/effects/spark.png",
                engine::Image::make(64, 32, engine::PixelFormat::RGBA8, drawn));
        picture("assets/effects/glint.png",
                engine::Image::make(96, 32, engine::PixelFormat::RGBA8, drawn));
        // Three by three pictures of 32 px, one for each way a missile can fly, with no animation.
        picture("assets/missiles/bolt.png",
                engine::Image::make(96, 96, engine::PixelFormat::RGBA8, drawn));
        // Four phases across and nine rows down, one row for each way: 4 * 32 = 128 and 9 * 32 =
        // 288.
        picture("assets/missiles/spin.png",
                engine::Image::make(128, 288, engine::PixelFormat::RGBA8, drawn));
    }

    // Every kind with a good entry: effects on a two-frame sheet, missiles on a way grid,
    // auras as looks, and the loot glint.
    static Json table() {
        // The entries are made from the enums' own names, so a new kind gets a good entry without
        // a change here. It needs one, because a single kind without art makes the whole load
        // fail.
        Json effects = Json::object();
        for (int k = 0; k < MagicEffect::COUNT; k++) {
            effects.set(MagicEffect::name_of(MagicEffect::Kind(k)),
                        parse(R"({"sheet": "spark", "phases": 2})"));
        }
        Json missiles = Json::object();
        for (int k = 0; k < Missile::COUNT; k++) {
            missiles.set(Missile::name_of(Missile::Kind(k)), parse(R"({"sheet": "bolt"})"));
        }
        Json auras = Json::object();
        for (int k = 0; k < CreatureAura::COUNT; k++) {
            auras.set(CreatureAura::name_of(CreatureAura::Kind(k)), parse(R"({"look": "halo"})"));
        }
        Json root = Json::object();
        root.set("format", Json::integer(1));
        root.set("effects", effects);
        root.set("missiles", missiles);
        root.set("auras", auras);
        root.set("glints", parse(R"({"loot": {"sheet": "glint", "phases": 3}})"));
        return root;
    }
    // Puts one entry into a section and returns the changed table. An existing key is replaced,
    // and a section that is absent or no object starts out empty, which is how the optional
    // sections such as "spells" or "waves" get their first entry. Calls can be chained by feeding
    // the result back in.
    static Json with(Json root, const std::string& section, const std::string& key,
                     const std::string& entry) {
        Json part = root[section].is_object() ? root[section] : Json::object();
        part.set(key, parse(entry));
        root.set(section, part);
        return root;
    }

    // Writes the table over the previous one and loads it. The log is captured only for the length
    // of this call, so an error from an earlier load can't leak in; the first error line goes to
    // the caller, or "" when there was none.
    std::unique_ptr<EffectCatalog> load(const Json& root, std::string* error = nullptr) {
        write("data/effect_art.json", root.dump());
        engine::LogCapture log;
        auto catalog = EffectCatalog::load_from(paths, &atlas, EffectCatalog::DEFAULT_PATH, &clock);
        const auto errors = log.errors();
        if (error) *error = errors.empty() ? "" : errors.front();
        return catalog;
    }
    // The one line a bad table logs.
    std::string problem_of(const Json& root) {
        // Also checks that the two signs of failure agree: a null catalog comes with an error
        // line, and a catalog comes with none.
        std::string error;
        auto catalog = load(root, &error);
        EXPECT_EQ(catalog == nullptr, !error.empty()) << error;
        return error;
    }
};

TEST_F(EffectCatalogTest, EveryKindHasItsArtAndTheLootGlint) {
    // An entry with a look has no sheet of its own. It carries the extras that go with a figure,
    // and its lookup below by "TELEPORT" shows that kind names are matched without regard to case.
    auto catalog = load(with(table(), "effects", "teleport",
                             R"({"look": "portal", "facing": "WEST", "gesture": "shout",
                                 "shielded": "block", "shields": ["buckler"], "follows": true})"));
    ASSERT_TRUE(catalog);
    const auto& spark = catalog->effect_art(0);
    EXPECT_EQ(spark.phases, 2);
    // No size is given in the entry, so it follows from the picture: 64 px over 2 phases is 32
    // wide, and frame 1 starts at x 32.
    EXPECT_EQ(spark.size, (Px{32, 32}));
    EXPECT_EQ(spark.frame(1).x, 32);
    const auto& portal = catalog->effect_art(MagicEffect::kind_named("TELEPORT"));
    EXPECT_EQ(portal.look, "portal");
    EXPECT_EQ(portal.facing, int(Dir::WEST));
    EXPECT_EQ(portal.shields, std::vector<std::string>{"buckler"});
    EXPECT_TRUE(portal.follows);
    EXPECT_FALSE(portal.sheet);
    EXPECT_EQ(catalog->loot_glint().phases, 3);
    EXPECT_EQ(catalog->aura_art(CreatureAura::COUNT - 1).look, "halo");
    // Out of range kinds still give an art.
    EXPECT_EQ(catalog->effect_art(-1).phases, 0);
    // COUNT is one past the last kind; the lookup answers with an empty art instead of reading
    // beyond the table.
    EXPECT_EQ(catalog->missile_art(Missile::COUNT).look, "");
    EXPECT_EQ(catalog->gestures_named(), std::vector<std::string>{"shout"});
    // One picture, one sheet, however many entries name it.
    EXPECT_EQ(catalog->sheets().size(), 3u);
}

TEST_F(EffectCatalogTest, BadEntriesStopTheLoadWithTheirOwnLine) {
    const std::string at = "Effect catalog: data/effect_art.json ";
    Json missing = table();
    // Copies every effect but blood into a new object, which leaves a table that is good except
    // for the one absent kind.
    Json effects = Json::object();
    for (const auto& [key, value] : missing["effects"].members()) {
        if (key != "blood") effects.set(key, value);
    }
    missing.set("effects", effects);
    EXPECT_EQ(problem_of(missing), at + "has no good entry for the effect blood");

    // Each entry breaks one rule, and the message tells which group of rules it was. Sizes need an
    // anchor beside them, and the anchor must lie inside the frame: with a width of 32 the last
    // good x is 31, so [32, 0] is refused. Light colours end at 215. Unknown keys such as "colour"
    // are refused too, so a misspelt key can't pass unnoticed.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"sheet": "spark"})", "has no good entry for the effect"},
        {R"({"look": "x", "shields": ["a"]})", "has a bad look for the effect"},
        {R"({"look": "x", "follows": false})", "has a bad look for the effect"},
        {R"({"look": "x", "facing": "northeast"})", "has a bad look for the effect"},
        {R"({"look": "x", "colour": 3})", "has a bad look for the effect"},
        {R"({"look": "x", "gesture": "attack"})", "has a bad gesture for the effect"},
        {R"({"sheet": "spark", "phases": 2, "gesture": "cast"})",
         "has a bad gesture for the effect"},
        {R"({"sheet": "spark", "phases": 2, "size": [32, 32]})", "has a wrong size for the effect"},
        {R"({"sheet": "spark", "phases": 2, "size": [32, 31], "anchor": [0, 0]})",
         "has a wrong size for the effect"},
        {R"({"sheet": "spark", "phases": 2, "size": [32, 32], "anchor": [32, 0]})",
         "has a wrong size for the effect"},
        {R"({"sheet": "spark", "phases": 1})", "has no good entry for the effect"},  // 1 px wide
        {R"({"sheet": "spark", "phases": 2, "row": 1})", "has no good entry for the effect"},
        {R"({"sheet": "spark", "phases": 0})", "has no good entry for the effect"},
        {R"({"sheet": "spark", "phases": 2, "size": [1000000000, 32], "anchor": [0, 0]})",
         "has no good entry for the effect"},
        {R"({"sheet": "../../data_root/assets/effects/spark", "phases": 2})",
         "has no good entry for the effect"},
        {R"({"sheet": "spark", "phases": 2, "light": {"intensity": 0.5, "color": 3}})",
         "has a wrong light for the effect"},
        {R"({"sheet": "spark", "phases": 2, "light": {"intensity": 2, "color": 216}})",
         "has a wrong light for the effect"},
    };
    // Each round starts from a new table(), so the entry for fire is the only bad one and the
    // message must end with its name.
    for (const auto& [entry, what] : cases) {
        EXPECT_EQ(problem_of(with(table(), "effects", "fire", entry)), at + what + " fire")
            << entry;
    }
    // Missiles have their own message for flight data. A "flight_msec" of 0.5 is below one whole
    // millisecond, and "cut_by" must name an effect that exists. Adding "phases" turns the sheet
    // into one row a way, and the 96 px of height don't divide into nine rows.
    const std::pair<std::string, std::string> missile_cases[] = {
        {R"({"sheet": "bolt", "ended_by": "fire"})", "has a wrong flight for the missile"},
        {R"({"sheet": "bolt", "flight_msec": 0.5})", "has a wrong flight for the missile"},
        {R"({"sheet": "bolt", "answers": 1})", "has a wrong flight for the missile"},
        {R"({"sheet": "bolt", "cut_by": "nothing"})", "has a wrong flight for the missile"},
        {R"({"sheet": "bolt", "phases": 2})", "has no good entry for the missile"},
        {R"({"look": "", "flight_msec": 100})", "has a bad look for the missile"},
        {R"({"look": "arrow", "total_msec": -1})", "has a bad look for the missile"},
        {R"({"drawn": "bolt", "size": [16, 16], "anchor": [0, 0]})",
         "has a wrong size for the missile"},
        {R"({"sheet": "bolt", "size": [32, 1000000000], "anchor": [0, 0]})",
         "has no good entry for the missile"},
    };
    for (const auto& [entry, what] : missile_cases) {
        EXPECT_EQ(problem_of(with(table(), "missiles", "spear", entry)), at + what + " spear")
            << entry;
    }
    // Auras have a single message for whatever is wrong with them, unlike effects and missiles.
    EXPECT_EQ(
        problem_of(with(table(), "auras", "stunned", R"({"look": "x", "lift": 3, "tint": 1})")),
        at + "has no good entry for the aura stunned");
    // The loot glint is required like the kinds are: a "glints" section without it stops the load.
    Json no_glint = table();
    no_glint.set("glints", Json::object());
    EXPECT_EQ(problem_of(no_glint), at + "has no good entry for the loot glint");
    Json wrong_format = table();
    wrong_format.set("format", Json::integer(2));
    EXPECT_EQ(problem_of(wrong_format), at + "is not effect art format 1");
}

TEST_F(EffectCatalogTest, LightCentresSitOnTheDrawnPixels) {
    // Starts fully transparent, so the pixels set below are the only ones that count as drawn.
    engine::Image sheet = engine::Image::make(96, 32, engine::PixelFormat::RGBA8, engine::Color{});
    sheet.set_pixel(32 + 3, 7, {255, 255, 255, 1});  // frame 1: one barely visible pixel
    // Frame 2 is drawn at x 2 to 5, whose middle 3.5 is cut down to 3.
    for (int x = 2; x <= 5; x++) sheet.set_pixel(64 + x, 10, {255, 255, 255, 255});
    picture("assets/effects/lit.png", sheet);
    auto catalog =
        load(with(table(), "effects", "fire",
                  R"({"sheet": "lit", "phases": 3, "light": {"intensity": 3, "color": 215.9}})"));
    ASSERT_TRUE(catalog);
    const auto& light = catalog->effect_art(MagicEffect::kind_named("fire")).light;
    ASSERT_TRUE(light);
    EXPECT_EQ(light->color, 215);
    EXPECT_EQ(light->intensity, 3);
    // One centre for each phase, measured from the frame's own corner. Frame 0 has nothing drawn
    // and falls back to the middle of the frame, (0 + 31) / 2 = 15. In frame 1 an alpha of 1 is
    // enough to count, so its single pixel at (3, 7) is the centre.
    EXPECT_EQ(light->centers, (std::vector<Px>{{15, 15}, {3, 7}, {3, 10}}));
}

TEST_F(EffectCatalogTest, MissileWaysFlightsAndCuts) {
    Json root = with(table(), "missiles", "arrow", R"({"sheet": "spin", "phases": 4,
        "light": {"intensity": 1, "color": 5}, "cut_by": "puff"})");
    root = with(root, "missiles", "spear",
                R"({"look": "javelin", "total_msec": 400, "ended_by": "puff"})");
    // An entry with "drawn" may hold keys the loader doesn't know, here "anything", where a look
    // or a sheet would be refused for them.
    root = with(root, "missiles", "bolt", R"({"drawn": "bolt", "anything": [1, 2]})");
    auto catalog = load(root);
    ASSERT_TRUE(catalog);
    const int puff = MagicEffect::kind_named("puff");
    const auto& grid = catalog->missile_art(Missile::kind_named("fire"));
    // A way is a column and a row of the 3 x 3 grid, each 0 to 2, so {2, 1} is at x 2 * 32 and y 1
    // * 32.
    EXPECT_EQ(grid.frame({2, 1}, 0).x, 64);  // 96 x 96 px: one picture a way
    EXPECT_EQ(grid.frame({2, 1}, 0).y, 32);
    // Without times in the entry the flight grows with the distance: {3, 4} is 5 tiles long, and 5
    // * 150 ms is 750.
    EXPECT_DOUBLE_EQ(grid.flight_of({3, 4}), 750.0);
    const auto& spin = catalog->missile_art(Missile::kind_named("arrow"));
    EXPECT_EQ(spin.frame({2, 1}, 3).x, 96);  // 128 x 288 px: a row a way
    // The way picks the row and the phase the column: {2, 1} is row 1 * 3 + 2 = 5, and phase 3
    // starts at x 96.
    EXPECT_EQ(spin.frame({2, 1}, 3).y, 5 * 32);
    // Frames are numbered row by row, 5 * 4 + 3 = 23, which fits the 9 * 4 = 36 light centres
    // checked next.
    EXPECT_EQ(spin.frame_index({2, 1}, 3), 23);
    EXPECT_EQ(spin.light->centers.size(), 36u);
    const auto& javelin = catalog->missile_art(Missile::kind_named("spear"));
    // "total_msec" fixes the whole flight, so 5 tiles and 30 tiles take the same 400 ms.
    EXPECT_DOUBLE_EQ(javelin.flight_of({3, 4}), 400.0);
    EXPECT_DOUBLE_EQ(javelin.flight_of({30, 0}), 400.0);
    EXPECT_EQ(catalog->missile_art(Missile::kind_named("bolt")).drawn, "bolt");
    // The table names the effect inside the missile's entry; these lookups go the other way, from
    // the effect to the missile, and give -1 when no missile names it.
    EXPECT_EQ(catalog->missile_cut_by(puff), Missile::kind_named("arrow"));
    EXPECT_EQ(catalog->missile_ended_by(puff), Missile::kind_named("spear"));
    EXPECT_EQ(catalog->missile_cut_by(0), -1);
}

TEST_F(EffectCatalogTest, AuraFramesRunStartLoopEnd) {
    picture("assets/effects/ring.png",
            engine::Image::make(400, 20, engine::PixelFormat::RGBA8, {1, 2, 3, 255}));
    // The three parts cut one strip: "of" 10 makes each frame 400 / 10 = 40 px wide, and "first"
    // tells where a part begins. The start takes frames 0 to 3, the loop 4 to 9 and the end 7 to
    // 9; parts may share frames.
    Json root =
        with(table(), "auras", "stunned", R"({"size": [40, 20], "anchor": [20, 19], "lift": 6,
        "start": {"sheet": "ring", "phases": 4, "of": 10},
        "loop": {"sheet": "ring", "phases": 6, "first": 4, "of": 10},
        "end": {"sheet": "ring", "phases": 3, "first": 7, "of": 10}})");
    auto catalog = load(root);
    ASSERT_TRUE(catalog);
    const auto& aura = catalog->aura_art(int(CreatureAura::Kind::STUNNED));
    EXPECT_EQ(aura.lift, 6);
    // The anchor is laid on the middle of the tile: 16 - 20 = -4 and 16 - 19 = -3. The lift is
    // kept apart and is not in this offset.
    EXPECT_EQ(aura.offset, (Px{-4, -3}));
    // A frame lasts 75 ms. The start fills 4 * 75 = 300 ms, and the end the last 3 * 75 = 225,
    // from 1775 on. At 450 the loop shows its first frame because its phase counts from the start
    // of the aura: 450 / 75 = 6, and 6 % 6 = 0. At 1990 the end is 215 ms in, so phase 2.
    const std::pair<int64_t, int> shown[] = {{100, 1}, {450, 4 + 0}, {1800, 7 + 0}, {1990, 7 + 2}};
    for (auto [elapsed, frame] : shown) {
        auto at = aura.picture_at(elapsed, 2000);
        ASSERT_TRUE(at) << elapsed;
        EXPECT_EQ(at->rect.x, frame * 40) << elapsed;
        EXPECT_EQ(at->rect.w, 40);
    }
    // Without a loop nothing is drawn between start and end.
    Json no_loop = root;
    Json entry = no_loop["auras"]["stunned"];
    Json bare = Json::object();
    for (const auto& [k, v] : entry.members()) {
        if (k != "loop") bare.set(k, v);
    }
    catalog = load(with(no_loop, "auras", "stunned", bare.dump()));
    ASSERT_TRUE(catalog);
    // 450 ms lies after the start's 300 and before the end's 1775.
    EXPECT_FALSE(catalog->aura_art(int(CreatureAura::Kind::STUNNED)).picture_at(450, 2000));
    // A frame narrower than a tile is refused.
    EXPECT_NE(
        problem_of(with(table(), "auras", "stunned", R"({"size": [20, 40], "anchor": [0, 0]})")),
        "");
    // First 5 plus 6 phases would need frame 10, but the ten frames of the strip end at 9.
    EXPECT_NE(problem_of(with(table(), "auras", "stunned", R"({"size": [40, 20], "anchor": [0, 0],
        "loop": {"sheet": "ring", "phases": 6, "first": 5, "of": 10}})")),
              "");
}

TEST_F(EffectCatalogTest, SheetsAreReleasedAfterAMinuteUnusedAndReadAgain) {
    auto catalog = load(table());
    ASSERT_TRUE(catalog);
    // The reference is kept through the whole test, while the sheet behind it is released and read
    // again several times.
    const auto& art = catalog->effect_art(0);
    // Asking for a picture is what reads the sheet from disk and marks it as used at 1000.
    ASSERT_TRUE(art.picture(1));
    EXPECT_TRUE(art.sheet->is_loaded());
    // One millisecond more than a minute since the last use.
    clock.set_msec(1000 + 60001);
    catalog->effect_art(0);  // the sweep at the lookup lets it go
    EXPECT_FALSE(art.sheet->is_loaded());
    // Drawing from a released sheet loads it again, so callers need not check is_loaded() first.
    EXPECT_TRUE(art.picture(0));
    EXPECT_TRUE(art.sheet->is_loaded());
    clock.set_msec(1000 + 60001 + 60001);
    // Looking up the glint releases the spark sheet: a sweep covers all sheets, not just the one
    // asked for.
    catalog->loot_glint();
    EXPECT_FALSE(art.sheet->is_loaded());
    art.picture(0);
    // Within 2000 ms of the last sweep nothing is released, however old.
    const int64_t used = clock.now_msec();
    clock.set_msec(used + 59999);
    catalog->effect_art(0);  // a sweep that finds it used lately enough
    EXPECT_TRUE(art.sheet->is_loaded());
    // The sheet is old enough by now, but the last sweep was at 59999, only 1999 ms ago, so this
    // lookup doesn't sweep.
    clock.set_msec(used + 61998);
    catalog->effect_art(0);
    EXPECT_TRUE(art.sheet->is_loaded());
    // Now 2000 ms have passed since that sweep, so the next one runs and finds the sheet 61999 ms
    // unused.
    clock.set_msec(used + 61999);
    catalog->effect_art(0);
    EXPECT_FALSE(art.sheet->is_loaded());
    // A picture that changed its size since the load is not cut into frames.
    picture("assets/effects/spark.png",
            engine::Image::make(32, 32, engine::PixelFormat::RGBA8, {1, 1, 1, 255}));
    engine::LogCapture log;
    // The sheet was just released, so this call reads the changed file. Frame 1 would start at x
    // 32, past the edge of the new 32 px picture.
    EXPECT_FALSE(art.picture(1));
    EXPECT_TRUE(log.has_error_containing("is now 32 x 32 px, not the 64 x 32 it was made from"));
}

// Hostile values anywhere in the table give a clear problem or a catalog, never a crash.
TEST_F(EffectCatalogTest, HostileValuesNeverCrashTheLoad) {
    const char* values[] = {"null",        "-1",   "1e12",         "-1e12",       "0.5",
                            "\"../../x\"", "[]",   "{}",           "[1e9, -1e9]", "[-5, 40]",
                            "true",        "\"\"", "[[1e9, 1e9]]", "{\"a\": 1}"};
    const char* keys[] = {"sheet",      "phases",  "size",    "anchor",  "rows",     "row",
                          "light",      "look",    "gesture", "facing",  "shields",  "flight_msec",
                          "total_msec", "cut_by",  "first",   "of",      "start",    "loop",
                          "end",        "lift",    "cone",    "area",    "replaces", "reach",
                          "least",      "missile", "with",    "anchors", "spell"};
    // Runs parallel to base_entries below: one index picks both, so the two lists must keep the
    // same length and order.
    const std::pair<const char*, std::string> places[] = {
        {"effects", "fire"}, {"missiles", "spear"}, {"auras", "stunned"}, {"spells", "s"},
        {"novas", "n"},      {"waves", "w"},        {"bursts", "b"},      {"landings", "l"}};
    const std::string base_entries[] = {
        R"({"sheet": "spark", "phases": 2})",
        R"({"sheet": "bolt"})",
        R"({"size": [40, 20], "anchor": [0, 0], "loop": {"sheet": "spark", "phases": 1, "of": 1}})",
        R"({"cone": [[1, 0]], "replaces": "fire", "spell": "a", "look": "x"})",
        R"({"area": [[0, 0]], "replaces": "fire", "spell": "b", "look": "x"})",
        R"({"cone": [[1, 0]], "replaces": "fire", "phases": 1, "size": [32, 32], "sheet": "spark"})",
        R"({"look": "x", "missile": "fire", "replaces": "fire", "reach": 1, "least": 1})",
        R"({"look": "x", "missile": "fire", "with": "fire"})"};
    // A fixed seed makes the same build try the same entries on each run, so a failing round can
    // be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](size_t n) {
        // Unsigned arithmetic wraps by definition. The low 8 bits are dropped because in this kind
        // of generator they repeat after very few steps.
        seed = seed * 1103515245u + 12345u;
        return size_t((seed >> 8) % n);
    };
    int loaded = 0;
    for (int round = 0; round < 120; round++) {
        const size_t place = next(std::size(places));
        Json entry = parse(base_entries[place]);
        // Up to three keys are changed: the same key may be drawn twice, and then the later value
        // wins.
        for (int k = 0; k < 3; k++)
            entry.set(keys[next(std::size(keys))], parse(values[next(std::size(values))]));
        std::string error;
        auto catalog =
            load(with(table(), places[place].first, places[place].second, entry.dump()), &error);
        if (catalog) {
            ++loaded;
            // Loading isn't enough; a frame is also asked for, so numbers that got through the
            // checks are used for cutting.
            catalog->effect_art(MagicEffect::kind_named("fire")).picture(0);
        } else {
            // rfind() from position 0 can only match at the very start, so this tests that the
            // error begins with the catalog's usual prefix.
            EXPECT_EQ(error.rfind("Effect catalog: data/effect_art.json ", 0), 0u) << error;
        }
    }
    // Without a single success the rounds would have tested nothing but refusals.
    EXPECT_GT(loaded, 0);
}

// --- spell shapes, gestures, bursts and landings

TEST_F(EffectCatalogTest, ConesNovasAndWavesCoverTheirTiles) {
    // Three phases of 40 px across and four directions of 48 px down.
    picture("assets/effects/flame_wave.png",
            engine::Image::make(120, 192, engine::PixelFormat::RGBA8, {9, 9, 9, 255}));
    Json root = with(table(), "effects", "fire",
                     R"({"sheet": "spark", "phases": 2, "light": {"intensity": 4, "color": 12}})");
    // Each cone tile is a pair: steps ahead of the caster, then steps to the side, where positive
    // means the caster's right.
    root = with(root, "spells", "fire wave", R"({"cone": [[1, 0], [2, -1], [2, 0], [2, 1]],
        "replaces": "FIRE", "spell": "ashk vir", "look": "flame_cone", "gesture": "sweep"})");
    root = with(root, "novas", "quake", R"({"area": [[0, 0], [1, 1]], "replaces": "puff",
        "spell": "orun grom", "look": "quake", "follows": true})");
    root = with(root, "waves", "heat", R"({"cone": [[1, 0]], "replaces": "fire", "phases": 3,
        "size": [40, 48], "rows": ["North", "East", "South", "West"], "sheet": "flame_wave",
        "anchors": {"North": [20, 40], "East": [0, 0], "South": [39, 47], "West": [1, 2]}})");
    root.set("gestures", parse(R"({"vael sa": "pray"})"));
    root =
        with(root, "bursts", "b",
             R"({"look": "blast", "missile": "fire", "replaces": "fire", "reach": 1, "least": 3})");
    root = with(root, "landings", "l", R"({"look": "splash", "missile": "spear", "with": "puff"})");
    auto catalog = load(root);
    ASSERT_TRUE(catalog);
    // The three sections end up in one list, in the order spells, novas, waves.
    const auto& waves = catalog->wave_arts();
    ASSERT_EQ(waves.size(), 3u);
    const Position from{100, 100, 7};
    // Facing east, ahead is +x and right is +y, so [2, -1] becomes (102, 99).
    EXPECT_EQ(waves[0].tiles_from(from, Dir::EAST),
              (std::vector<Position>{{101, 100, 7}, {102, 99, 7}, {102, 100, 7}, {102, 101, 7}}));
    // Facing north, ahead is -y and right is +x, so the same [2, -1] becomes (99, 98).
    EXPECT_EQ(waves[0].tiles_from(from, Dir::NORTH),
              (std::vector<Position>{{100, 99, 7}, {99, 98, 7}, {100, 98, 7}, {101, 98, 7}}));
    EXPECT_TRUE(waves[0].tiles_from(from, Dir::NORTHEAST).empty());
    // An area is laid around the caster and doesn't turn: [1, 1] is (101, 101) even when facing
    // west.
    EXPECT_EQ(waves[1].tiles_from(from, Dir::WEST),
              (std::vector<Position>{{100, 100, 7}, {101, 101, 7}}));
    EXPECT_TRUE(waves[1].around && waves[1].follows);
    const auto& heat = waves[2];
    // Three phases of 75 ms each.
    EXPECT_EQ(heat.duration(), 225);
    // South is the third name in "rows", so y is 2 * 48 = 96, and phase 2 starts at x 2 * 40 = 80.
    EXPECT_EQ(heat.frame(Dir::SOUTH, 2).x, 80);
    EXPECT_EQ(heat.frame(Dir::SOUTH, 2).y, 96);
    // West is row 3 with three phases a row: 3 * 3 + 1 = 10.
    EXPECT_EQ(heat.frame_index(Dir::WEST, 1), 10);
    // Worked out like the aura's offset, but for each direction: 16 - 20 = -4 and 16 - 40 = -24.
    EXPECT_EQ(heat.offsets.at(Dir::NORTH), (Px{-4, -24}));
    ASSERT_TRUE(heat.light);  // the replaced effect's light, centred on the wave's own frames
    EXPECT_EQ(heat.light->intensity, 4);
    EXPECT_EQ(heat.light->centers.size(), 12u);
    // The picture is drawn all over, so the centre is the middle of a frame: 39 / 2 = 19 and 47 /
    // 2 = 23.
    EXPECT_EQ(heat.light->centers[0], (Px{19, 23}));
    // A spell's gesture comes from its shape's entry or from the "gestures" table; a spell with
    // neither gets "".
    EXPECT_EQ(catalog->gesture_of("ashk vir"), "sweep");
    EXPECT_EQ(catalog->gesture_of("vael sa"), "pray");
    EXPECT_EQ(catalog->gesture_of("orun grom"), "");
    EXPECT_EQ(catalog->gestures_named(), (std::vector<std::string>{"pray", "sweep"}));
    // An effect counts as formed once a shape names it in "replaces": the cone for fire, the nova
    // for puff.
    EXPECT_TRUE(catalog->is_formed(MagicEffect::kind_named("fire")));
    EXPECT_TRUE(catalog->is_formed(MagicEffect::kind_named("puff")));
    EXPECT_FALSE(catalog->is_formed(0));
    EXPECT_TRUE(catalog->bursts_from(Missile::kind_named("fire")));
    EXPECT_FALSE(catalog->bursts_from(Missile::kind_named("spear")));
    ASSERT_EQ(catalog->landing_arts().size(), 1u);
    EXPECT_EQ(catalog->landing_arts()[0].with, MagicEffect::kind_named("puff"));
    EXPECT_EQ(catalog->burst_arts()[0].least, 3);

    // A wave of the same spell without a gesture is fine; none of the optional tables is needed.
    root = with(root, "waves", "again",
                R"({"cone": [[1, 0]], "replaces": "fire", "spell": "vael sa", "look": "x"})");
    EXPECT_TRUE(load(root));
    auto plain = load(table());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->wave_arts().empty() && plain->burst_arts().empty() &&
                plain->landing_arts().empty() && plain->gestures_named().empty());
}

TEST_F(EffectCatalogTest, BadShapesStopTheLoad) {
    picture("assets/effects/flame_wave.png",
            engine::Image::make(120, 192, engine::PixelFormat::RGBA8, {9, 9, 9, 255}));
    const std::string at = "Effect catalog: data/effect_art.json ";
    // Inner part of a JSON object without its braces, to be joined into the entries below.
    const std::string sheet_wave =
        R"("replaces": "fire", "phases": 3, "size": [40, 48], "sheet": "flame_wave")";
    struct Case {
        const char* section;
        std::string entry;
        std::string problem;
    };
    // A spell's cone needs at least one tile, each at least one step ahead, so [0, 1] fails. The
    // four rows must be four different directions, and the anchors must use the same spelling as
    // the rows: "North" does not find "north". A reach of 0.9 or 0.5 phases doesn't reach one
    // whole. Novas are reported under the word "spell".
    const Case cases[] = {
        {"spells", R"({"cone": [[1, 0]], "replaces": "fire", "look": "x"})",
         "has a bad entry for the spell s"},
        {"spells", R"({"cone": [[0, 1]], "replaces": "fire", "spell": "a", "look": "x"})",
         "has a bad entry for the spell s"},
        {"spells", R"({"cone": [], "replaces": "fire", "spell": "a", "look": "x"})",
         "has a bad entry for the spell s"},
        {"spells", R"({"cone": [[1, 0]], "replaces": "nothing", "spell": "a", "look": "x"})",
         "has a bad entry for the spell s"},
        {"spells",
         R"({"cone": [[1, 0]], "replaces": "fire", "spell": "a", "look": "x", "gesture": "cast"})",
         "has a bad entry for the spell s"},
        {"spells",
         R"({"cone": [[1, 0]], "replaces": "fire", "spell": "a", "look": "x", "sheet": "y"})",
         "has a bad entry for the spell s"},
        {"novas",
         R"({"area": [[0, 0]], "spell": "a", )" + sheet_wave +
             R"(, "rows": ["north", "east", "south", "west"], "anchors": {"north": [0, 0], "east": [0, 0], "south": [0, 0], "west": [0, 0]}})",
         "has a bad entry for the spell s"},
        {"waves",
         R"({"cone": [[1, 0]], )" + sheet_wave +
             R"(, "rows": ["north", "east", "south", "south"], "anchors": {"north": [0, 0], "east": [0, 0], "south": [0, 0]}})",
         "has a bad entry for the wave s"},
        {"waves",
         R"({"cone": [[1, 0]], )" + sheet_wave +
             R"(, "rows": ["North", "East", "South", "West"], "anchors": {"north": [0, 0], "east": [0, 0], "south": [0, 0], "west": [0, 0]}})",
         "has a bad entry for the wave s"},
        {"waves",
         R"({"cone": [[1, 0]], "replaces": "fire", "phases": 0.5, "size": [40, 48], "sheet": "flame_wave",
                      "rows": ["north", "east", "south", "west"], "anchors": {"north": [0, 0], "east": [0, 0], "south": [0, 0], "west": [0, 0]}})",
         "has a bad entry for the wave s"},
        {"bursts",
         R"({"look": "b", "missile": "fire", "replaces": "fire", "reach": 0.9, "least": 1})",
         "has a bad entry for the burst s"},
        {"bursts",
         R"({"look": "b", "missile": "nothing", "replaces": "fire", "reach": 1, "least": 1})",
         "has a bad entry for the burst s"},
        {"landings", R"({"look": "b", "missile": "fire"})", "has a bad entry for the landing s"},
        {"gestures", R"("attack")", "has a bad table of gestures"},
    };
    for (const Case& c : cases) {
        // Each entry is stored under the key "s", which is the name at the end of the messages
        // about single entries.
        EXPECT_EQ(problem_of(with(table(), c.section, "s", c.entry)), at + c.problem) << c.entry;
    }
    // The spell "a" gets gesture "g" from its shape and "pray" from the table; two sources for one
    // spell are refused.
    Json twice = with(
        table(), "spells", "s",
        R"({"cone": [[1, 0]], "replaces": "fire", "spell": "a", "look": "x", "gesture": "g"})");
    twice.set("gestures", parse(R"({"a": "pray"})"));
    EXPECT_EQ(problem_of(twice), at + "has a bad table of gestures");
    Json not_table = table();
    // These sections may be left out, but when present they must be objects; an array or a number
    // is refused before any entry is read.
    not_table.set("waves", Json::array());
    EXPECT_EQ(problem_of(not_table), at + "has a bad table of spells, novas or waves");
    not_table = table();
    not_table.set("landings", Json::integer(3));
    EXPECT_EQ(problem_of(not_table), at + "has a bad table of landings");
}

}  // namespace

namespace {

// The table the game ships loads whole, and every sheet it names gives its first frame.
TEST(EffectCatalogShipped, EveryKindShowsAndEverySheetIsDrawable) {
    const engine::Paths source(GAME_SOURCE_DIR, GAME_SOURCE_DIR);
    Atlas atlas;
    // Stays open until the end of the test, so errors from drawing the sheets count too, not just
    // those of the load.
    engine::LogCapture log;
    auto catalog = EffectCatalog::load_from(source, &atlas);
    ASSERT_TRUE(catalog) << log.errors().front();
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        const auto& art = catalog->effect_art(k);
        EXPECT_TRUE(art.sheet || !art.look.empty()) << MagicEffect::name_of(MagicEffect::Kind(k));
        if (art.sheet) {
            // Asks for the last phase, the one furthest along the sheet.
            EXPECT_TRUE(art.picture(art.phases - 1)) << k;
        }
    }
    for (int k = 0; k < Missile::COUNT; k++) {
        const auto& art = catalog->missile_art(k);
        EXPECT_TRUE(art.sheet || !art.look.empty() || !art.drawn.empty()) << k;
        if (art.sheet) {
            // {2, 2} is the last of the nine ways. A sheet with one picture a way may have no
            // phases, and max() keeps the index at 0 instead of -1.
            EXPECT_TRUE(art.picture({2, 2}, std::max(art.phases, 1) - 1)) << k;
        }
    }
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        const auto& art = catalog->aura_art(k);
        // One of the three parts is enough, as an aura may leave out its loop.
        EXPECT_TRUE(art.start || art.loop || art.end || !art.look.empty()) << k;
    }
    EXPECT_TRUE(catalog->loot_glint().picture(0));
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
