/*
 * Follows an outfit sheet from its JSON entry to what is drawn and hit. The entry passes
 * problem_of, from builds the sheet over its loaders, and cells turns outfit, motion, strike and
 * time into source and destination rectangles, which then feed quads, on_atlas and covers.
 * Pictures are read only on use, through the counting Source, so a test can tell a new read from a
 * kept picture. Time enters twice: as a now argument that picks the frame, and as a FakeClock that
 * governs retries and releases. Most expected numbers follow from ENTRY, so changing its cell,
 * anchor or rows moves them together.
 */
#include <gtest/gtest.h>

#include "content/outfit_sheet.h"
#include "engine/log.h"
#include "presentation/atlas/atlas.h"

namespace {

using engine::Json;
using Sheet = OutfitSheet;

// Cells of 4 px, 20 rows a band: stand rows 0-3, walk 4-7, attack 8-19 (three aims).
const char* ENTRY = R"({
  "cell": 4, "anchor": [2, 4], "on_tile": [0.5, 1.0], "band_rows": 20,
  "animations": {
    "stand": {"row": 0, "frames": 1},
    "walk": {"row": 4, "frames": 2, "clock": true},
    "attack": {"row": 8, "frames": 4, "frame_ms": 100, "hit": 2, "aims": 3}
  }
})";

// A failed parse is recorded with the parser's message and gives an empty Json, so the test goes
// on instead of dereferencing nothing. EXPECT is used because GoogleTest's ASSERT macros return
// without a value and only work in void functions.
Json parse(const char* text) {
    std::string problem;
    auto json = Json::parse(text, &problem);
    EXPECT_TRUE(json) << problem;
    return json ? *json : Json();
}

Json with(Json entry, std::string_view path_key, Json value) {
    entry.set(std::string(path_key), std::move(value));
    return entry;
}

// A loader of a picture the entry's size, every pixel drawn, counting its reads.
struct Source {
    // Four attack frames of 4 px make the widest clip 16 px. Tests fill width and height by
    // position, as in Source{16, 404}, so these two stay first and in this order.
    int width = 16;
    // 5 bands x 20 rows x 4 px; an entry without "bands" has five.
    int height = 400;
    int reads = 0;
    bool clear = false;
    // The loader holds a pointer to this Source and uses its size only when called, so the Source
    // must stay in place and outlive the reads of the sheet made from it.
    Sheet::Loader loader() {
        return Sheet::whole([this] {
            ++reads;
            return engine::Image::make(width, height, engine::PixelFormat::RGBA8,
                                       clear ? engine::Color{} : engine::Color{9, 9, 9, 255});
        });
    }
};

// The entry and loaders are checked before the sheet is built from the same two. A picture of the
// wrong size still passes here, since its size is judged only when it is read.
std::unique_ptr<Sheet> sheet_of(const Json& entry, Source& source, engine::FakeClock* clock) {
    std::vector<Sheet::Loader> sources{source.loader()};
    EXPECT_EQ(Sheet::problem_of(entry, sources), "");
    return Sheet::from(entry, sources, clock);
}

// The four part colours all differ, so two swapped bands would show. Band 0 stays white, which is
// no tint, and bands 1 to 4 take head, body, legs and feet.
TEST(OutfitSheet, FiveBandsTintedInPartOrder) {
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(parse(ENTRY), source, &clock);
    Outfit outfit;
    outfit.head = 132;
    outfit.body = 114;
    outfit.legs = 76;
    outfit.feet = 18;
    // With the tile at (64, 32), on_tile (0.5, 1.0) of 32 px is the point (80, 64). The cell's
    // anchor (2, 4) is laid on it, so each band's cell is drawn from (78, 60).
    const auto cells = sheet->cells(*sheet->pictures()[0], outfit, CreatureMotion(), {64, 32}, 0);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].tint, (engine::Color{255, 255, 255, 255}));
    EXPECT_EQ(cells[1].tint, (engine::Color{127, 0, 0, 255}));
    EXPECT_EQ(cells[2].tint, (engine::Color{36, 36, 36, 255}));
    EXPECT_EQ(cells[3].tint, (engine::Color{109, 109, 109, 255}));
    EXPECT_EQ(cells[4].tint, (engine::Color{255, 191, 191, 255}));
    for (int b = 0; b < 5; ++b) {
        // Standing south: frame 0, facing row 2, band b.
        EXPECT_EQ(cells[size_t(b)].region, (engine::Rect{0, (b * 20 + 2) * 4, 4, 4}));
        EXPECT_DOUBLE_EQ(cells[size_t(b)].dest.x, 64 + 16 - 2);
        EXPECT_DOUBLE_EQ(cells[size_t(b)].dest.y, 32 + 32 - 4);
        EXPECT_DOUBLE_EQ(cells[size_t(b)].dest.w, 4);
    }
}

// Picture heights follow the band count: 8 x 20 x 4 = 640 and 1 x 20 x 4 = 80. A single band takes
// no part colour, so its one cell stays white.
TEST(OutfitSheet, BandCountsAndFacingRows) {
    Source eight{16, 640};
    Source one{16, 80};
    engine::FakeClock clock;
    auto s8 = sheet_of(with(parse(ENTRY), "bands", Json::integer(8)), eight, &clock);
    auto s1 = sheet_of(with(parse(ENTRY), "bands", Json::integer(1)), one, &clock);
    CreatureMotion m;
    EXPECT_EQ(s8->cells(*s8->pictures()[0], Outfit{}, m, {}, 0).size(), 8u);
    const auto single = s1->cells(*s1->pictures()[0], Outfit{}, m, {}, 0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].tint, (engine::Color{255, 255, 255, 255}));
    using D = Creature::Direction;
    // A clip's facing rows run north, east, south, west. Diagonals have no rows of their own: both
    // eastern ones use row 1 and both western ones row 3.
    const std::pair<D, int> rows[] = {{D::NORTH, 0}, {D::EAST, 1},      {D::SOUTH, 2},
                                      {D::WEST, 3},  {D::NORTHEAST, 1}, {D::SOUTHEAST, 1},
                                      {D::SOUTHWEST, 3}, {D::NORTHWEST, 3}};
    for (auto [d, row] : rows) {
        m.direction = d;
        EXPECT_EQ(s1->cells(*s1->pictures()[0], Outfit{}, m, {}, 0)[0].region.y, row * 4);
    }
}

// A strike starts at the clip's hit frame, here 2, and its frames turn on whole multiples of
// frame_ms on the clock, not 100 ms after the strike. In whole numbers the frame is 2 + now / 100
// - 1050 / 100: 1099 gives 2, 1100 already gives 3, and 1200 gives 4, which is past the last frame
// and so answers -1, as does a time before the strike.
TEST(OutfitSheet, StrikeFramesFromTheHitFrameOn) {
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(parse(ENTRY), source, &clock);
    CreatureStrike strike(1050, "attack", {0, 1, 7});
    const std::pair<int64_t, int> frames[] = {{1049, -1}, {1050, 2}, {1099, 2},
                                              {1100, 3},  {1199, 3}, {1200, -1}};
    for (auto [now, frame] : frames) EXPECT_EQ(sheet->strike_frame(&strike, now), frame) << now;
    // An awaited strike shows no frame, even at 1060, where it would otherwise be at frame 2.
    strike.awaited = true;
    EXPECT_EQ(sheet->strike_frame(&strike, 1060), -1);
    strike.awaited = false;
    strike.clip = "cast_rune";  // no such clip: plays "attack"
    EXPECT_EQ(sheet->played_clip(strike), "attack");
    EXPECT_EQ(sheet->strike_frame(&strike, 1100), 3);
    EXPECT_EQ(sheet->attack_phase_ms(strike), 100);
}

// An aimed clip holds three blocks of four facing rows. The target's side picks the block and the
// facing picks the row in it: y = (8 + 4 x block + 2) x 4, which is 40, 56 and 72 px for blocks 0,
// 1 and 2.
TEST(OutfitSheet, AimedStrikeBlocks) {
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(parse(ENTRY), source, &clock);
    CreatureMotion m;
    m.position = {10, 10, 7};
    m.direction = Creature::Direction::SOUTH;
    struct Case {
        Position target;
        int block;
    };
    // Facing south: a target on the greater-x side is block 0, straight ahead block 1.
    for (const Case& c : {Case{{11, 11, 7}, 0}, Case{{10, 11, 7}, 1}, Case{{9, 11, 7}, 2}}) {
        // Begun and drawn at the same moment, the strike shows its hit frame, hence x = 2 x 4.
        CreatureStrike strike(0, "attack", c.target);
        const auto cells = sheet->cells(*sheet->pictures()[0], Outfit{}, m, {}, 0, false, &strike);
        EXPECT_EQ(cells[0].region, (engine::Rect{2 * 4, (8 + 4 * c.block + 2) * 4, 4, 4}));
    }
    // While walking the walk clip plays on: attack is not marked "walking".
    m.walking = true;
    m.step_msec = 400;
    // Standing, this strike straight ahead would use row 8 + 4 + 2 = 14. The expected row 6 is the
    // walk clip's south row, so walking wins.
    CreatureStrike strike(0, "attack", {10, 11, 7});
    const auto cells = sheet->cells(*sheet->pictures()[0], Outfit{}, m, {}, 0, false, &strike);
    EXPECT_EQ(cells[0].region.y, (4 + 2) * 4);
}

// The "always" clip outranks walking, running and a strike, which are all set here. The default
// south facing still counts and gives row 2. Without a frame_ms the four frames share one second,
// 250 ms each, and at 1010 the cycle is back at frame 0.
TEST(OutfitSheet, AlwaysClipIgnoresEverythingButTheClock) {
    Json entry = parse(ENTRY);
    Json clips = entry["animations"];
    Json always = Json::object();
    always.set("row", Json::integer(0));
    always.set("frames", Json::integer(4));
    clips.set("always", always);
    entry.set("animations", clips);
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(entry, source, &clock);
    EXPECT_EQ(sheet->phase_ms(), 250);
    CreatureMotion m;
    m.walking = true;
    m.running = true;
    CreatureStrike strike(0, "attack", {});
    for (int64_t now : {0, 260, 510, 760, 1010}) {
        const auto cells = sheet->cells(*sheet->pictures()[0], Outfit{}, m, {}, now, true, &strike);
        EXPECT_EQ(cells[0].region.x, int((now % 1000) / 250) * 4) << now;
        EXPECT_EQ(cells[0].region.y, 2 * 4);
    }
}

// foot_frame takes the number of frames, the step's length and the time gone by. The time for each
// frame is kept within bounds: 30 / 2 = 15 ms is raised to 20, and 5000 / 2 = 2500 ms is lowered
// to 205.
TEST(OutfitSheet, FrameClocks) {
    // A 400 ms step: two frames change every 200 ms, four every 80 ms; at 30 ms both 20.
    EXPECT_EQ(Sheet::foot_frame(2, 400, 199), 0);
    EXPECT_EQ(Sheet::foot_frame(2, 400, 200), 1);
    EXPECT_EQ(Sheet::foot_frame(4, 400, 79), 0);
    EXPECT_EQ(Sheet::foot_frame(4, 400, 80), 1);
    EXPECT_EQ(Sheet::foot_frame(2, 30, 20), 1);
    EXPECT_EQ(Sheet::foot_frame(4, 30, 40), 2);
    EXPECT_EQ(Sheet::foot_frame(2, 5000, 205), 1);  // held at 205
    EXPECT_EQ(Sheet::frame_ms(3), 333);
    // 1000 / 4000 is 0 in whole numbers; the floor of 1 ms keeps the result usable as a divisor.
    EXPECT_EQ(Sheet::frame_ms(4000), 1);
    EXPECT_EQ(Sheet::always_frame(4, 999), 3);
}

// With per_step 2, one step plays half of the four frames and the tile decides which half: x = 10
// plays 0 and 1, x = 11 plays 2 and 3. Within a step the offset still to walk picks the frame: at
// -15, 17 of 32 px are done, and 17 x 2 / 32 = 1.
TEST(OutfitSheet, PerStepWalkAlternatesTileByTile) {
    Json entry = parse(ENTRY);
    Json clips = entry["animations"];
    clips.set("walk", parse(R"({"row": 4, "frames": 4, "per_step": 2})"));
    entry.set("animations", clips);
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(entry, source, &clock);
    CreatureMotion m;
    m.walking = true;
    const std::tuple<int, int, int> cases[] = {  // tile x, offset x, frame
        {10, -32, 0}, {10, -15, 1}, {11, -32, 2}, {11, -1, 3}};
    for (auto [x, offset, frame] : cases) {
        m.position = {x, 10, 7};
        m.walk_offset = {offset, 0};
        EXPECT_EQ(sheet->cells(*sheet->pictures()[0], Outfit{}, m, {}, 0)[0].region.x, frame * 4)
            << x << " " << offset;
    }
}

// picture_for takes the drawing scale and the highest density allowed, and picks the greatest
// density above neither. Scale 3 gives 2, since 4 is too dense, and scale 4 under a limit of 3
// also gives 2. Below the smallest density, as at 0.5, the density 1 picture serves.
TEST(OutfitSheet, PictureForScaleAndQuality) {
    Json entry = parse(ENTRY);
    entry.set("densities", parse(R"([{"density": 2, "cell": 8, "anchor": [4, 8]},
                                      {"density": 4, "cell": 16, "anchor": [8, 16]}])"));
    Source s1, s2{32, 800}, s4{64, 1600};
    std::vector<Sheet::Loader> sources{s1.loader(), s2.loader(), s4.loader()};
    ASSERT_EQ(Sheet::problem_of(entry, sources), "");
    auto sheet = Sheet::from(entry, sources);
    EXPECT_EQ(sheet->picture_for(3, 3).density(), 2);
    EXPECT_EQ(sheet->picture_for(1, 3).density(), 1);
    EXPECT_EQ(sheet->picture_for(4, 3).density(), 2);
    EXPECT_EQ(sheet->picture_for(4, 4).density(), 4);
    EXPECT_EQ(sheet->picture_for(0.5, 3).density(), 1);
}

TEST(OutfitSheet, EntryProblems) {
    std::vector<Sheet::Loader> one{Sheet::whole([] { return engine::Image(); })};
    struct Case {
        const char* change;  // a JSON object merged into the entry
        const char* problem;
    };
    // A change replaces a whole top-level key, so a case about one clip must write out "stand" and
    // "walk" again, or their absence would be reported instead. Two limits worked out: two frames
    // are numbered 0 and 1, so a "hit" of 2 is none of them, and a walk at row 18 needs four
    // facing rows, up to 22 of the band's 20.
    const Case cases[] = {
        {R"({"bands": 3})", "has 3 bands: 5, 8 with emblem, wristbands and skin, or 1 without colours"},
        {R"({"densities": [{"density": 2, "cell": 8, "anchor": [0, 0]}, {"density": 2, "cell": 8, "anchor": [0, 0]}]})",
         "lists density 2 after 2: they go up"},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}}})", "lacks the \"walk\" clip"},
        {R"({"animations": {"stand": {"row": 0, "frames": 0}, "walk": {"row": 4, "frames": 1}}})",
         "its \"stand\" clip needs a row of 0 or more and 1 frame or more"},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 1},
             "cast": {"row": 8, "frames": 1, "frame_ms": 10}}})",
         "has the \"cast\" clip without the \"attack\" clip"},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 1},
             "attack": {"row": 8, "frames": 2, "frame_ms": 0}}})",
         "its \"attack\" clip lacks \"frame_ms\""},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 1},
             "attack": {"row": 8, "frames": 2, "frame_ms": 50, "hit": 2}}})",
         "its \"attack\" clip's \"hit\" is not one of its frames"},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 1},
             "attack": {"row": 8, "frames": 2, "frame_ms": 50, "aims": 2}}})",
         "its \"attack\" clip has 2 aims: 1 or 3"},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 1},
             "attack": {"row": 8, "frames": 2, "frame_ms": 50}, "heal": {"row": 12, "frames": 2}}})",
         "its \"heal\" clip lacks \"frame_ms\""},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 2},
             "attack": {"row": 8, "frames": 2, "frame_ms": 50},
             "attack_walk": {"row": 12, "frames": 2, "step_rows": 4}}})",
         "its \"attack_walk\" clip needs the \"walk\" clip on the clock"},
        {R"({"animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 18, "frames": 1}}})",
         "its \"walk\" clip's rows run past the 20 rows of a band"},
    };
    for (const Case& c : cases) {
        Json entry = parse(ENTRY);
        const Json change = parse(c.change);
        for (const auto& [key, value] : change.members()) entry.set(key, value);
        // Three loaders serve density 1 and two more, so the case that lists densities is not
        // stopped by a missing picture.
        std::vector<Sheet::Loader> sources = one;
        sources.push_back(one[0]);
        sources.push_back(one[0]);
        EXPECT_EQ(Sheet::problem_of(entry, sources), c.problem) << c.change;
    }
    EXPECT_EQ(Sheet::problem_of(parse(ENTRY), {}), "lacks its picture at density 1");
    Json no_cell = parse(ENTRY);
    Json bare = Json::object();
    for (const auto& [key, value] : no_cell.members()) {
        if (key != "cell") bare.set(key, value);
    }
    EXPECT_EQ(Sheet::problem_of(bare, one), "lacks \"cell\"");
}

// sheet_of succeeds with these pictures; the refusal comes at the first read and shows in
// readable, is_loaded and the log. The LogCapture must exist before that read to hold its line.
TEST(OutfitSheet, WrongSizedPicturesAreRefused) {
    engine::LogCapture log;
    Source tall{16, 404};
    engine::FakeClock clock;
    auto sheet = sheet_of(parse(ENTRY), tall, &clock);
    Sheet::Picture& picture = *sheet->pictures()[0];
    EXPECT_FALSE(picture.readable());
    EXPECT_FALSE(picture.is_loaded());
    EXPECT_TRUE(log.has_error_containing(
        "Outfit sheet: its picture at density 1 is 404 px tall, its bands' rows of 4 px make 400"));
    // Not read again every frame: only once the retry time has passed.
    EXPECT_TRUE(picture.pixels({0, 0, 4, 4}).empty());
    EXPECT_EQ(tall.reads, 1);
    // Until now readable and pixels together cost one read, because the refusal is remembered.
    // After 2000 ms the next use reads again.
    clock.advance_msec(2000);
    EXPECT_FALSE(picture.readable());
    EXPECT_EQ(tall.reads, 2);

    Source narrow{8, 400};
    auto thin = sheet_of(parse(ENTRY), narrow, &clock);
    EXPECT_FALSE(thin->pictures()[0]->readable());
    EXPECT_TRUE(log.has_error_containing("is 8 px wide, its widest clip needs 16"));
    // Nothing of a refused picture is hit.
    const auto cells = thin->cells(*thin->pictures()[0], Outfit{}, CreatureMotion(), {}, 0);
    EXPECT_FALSE(thin->covers(*thin->pictures()[0], cells, {cells[0].dest.x, cells[0].dest.y}));
}

// The cells become atlas quads with the picture as their owner; what lies outside the picture is
// never drawn, and a refused picture gives no quads at all.
TEST(OutfitSheet, AtlasQuadsStayInsideThePicture) {
    Source source;
    engine::FakeClock clock;
    Atlas atlas;
    auto sheet = sheet_of(parse(ENTRY), source, &clock);
    Sheet::Picture& picture = *sheet->pictures()[0];
    const auto quads = sheet->quads(atlas, picture, Outfit{}, CreatureMotion(), {64, 32}, 0);
    ASSERT_EQ(quads.size(), 5u);
    // The atlas keeps band 0's south cell under the picture's owner id, the same id the release
    // hook receives.
    EXPECT_TRUE(atlas.has_piece(int64_t(picture.owner_id()), {0, 2 * 4, 4, 4}));
    EXPECT_FLOAT_EQ(quads[0].region.w, 4);
    EXPECT_DOUBLE_EQ(quads[0].dest.w, 4);
    // A cell half outside the picture draws its inside half where it belongs.
    std::vector<Sheet::Cell> cells = {{{10, 20, 8, 8}, {12, 396, 8, 8}, {255, 255, 255, 255}},
                                      {{10, 20, 8, 8}, {40, 0, 4, 4}, {255, 255, 255, 255}}};
    // The picture is 16 x 400, so from (12, 396) only 4 x 4 of the first cell's 8 x 8 px exist.
    // Region and destination are cut alike and the quad stays at x = 10. The second cell starts at
    // x = 40, wholly outside, and is dropped.
    const auto clamped = Sheet::on_atlas(picture, cells, atlas);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_DOUBLE_EQ(clamped[0].dest.x, 10);
    EXPECT_DOUBLE_EQ(clamped[0].dest.w, 4);
    EXPECT_DOUBLE_EQ(clamped[0].dest.h, 4);
    EXPECT_FLOAT_EQ(clamped[0].region.w, 4);

    engine::LogCapture log;
    Source tall{16, 404};
    auto refused = sheet_of(parse(ENTRY), tall, &clock);
    EXPECT_TRUE(refused->quads(atlas, *refused->pictures()[0], Outfit{}, CreatureMotion(), {}, 0).empty());
}

// Anchor and on_tile are zero, so the cell lies at (100, 200) and hits takes cell pixels. The
// slack applies to each axis apart: (8, 12) is 2 px off both ways and hits, though about 2.8 px
// away in a straight line, while 3 px off on one axis misses.
TEST(OutfitSheet, HitTestWithTwoPxSlack) {
    // One 32 px cell a band, one band; only the pixel (10, 10) of the standing south cell drawn.
    const char* entry = R"({"cell": 32, "anchor": [0, 0], "on_tile": [0, 0], "band_rows": 8,
        "bands": 1, "animations": {"stand": {"row": 0, "frames": 1}, "walk": {"row": 4, "frames": 1}}})";
    engine::Image img = engine::Image::make(32, 256);
    img.set_pixel(10, 2 * 32 + 10, {0, 0, 0, 255});
    std::vector<Sheet::Loader> sources{Sheet::whole([img] { return img; })};
    auto sheet = Sheet::from(parse(entry), sources);
    Sheet::Picture& picture = *sheet->pictures()[0];
    const auto cells = sheet->cells(picture, Outfit{}, CreatureMotion(), {100, 200}, 0);
    auto hits = [&](double x, double y) { return sheet->covers(picture, cells, {100 + x, 200 + y}); };
    EXPECT_TRUE(hits(10, 10));
    EXPECT_TRUE(hits(12, 10));
    EXPECT_TRUE(hits(8, 12));
    EXPECT_TRUE(hits(12, 8));
    EXPECT_FALSE(hits(13, 10));
    EXPECT_FALSE(hits(10, 7));
    EXPECT_FALSE(sheet->covers(picture, {}, {110, 210}));
}

// A picture is released when its last use lies strictly before the given time: drawn at 0, it
// survives a limit of 60000 - 60000 = 0 and goes at 60001 - 60000 = 1. The Picture object itself
// stays, so the reference remains good and the next pixels call loads it again.
TEST(OutfitSheet, PicturesComeAndGoWithUse) {
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(parse(ENTRY), source, &clock);
    std::vector<uint64_t> released;
    auto hook = std::make_shared<const Sheet::ReleaseHook>(
        [&](uint64_t owner) { released.push_back(owner); });
    std::vector<Sheet::Loader> sources{source.loader()};
    // Replaces the sheet from sheet_of, which was never drawn and so adds nothing to the two reads
    // counted below.
    sheet = Sheet::from(parse(ENTRY), sources, &clock, hook);
    Sheet::Picture& picture = *sheet->pictures()[0];
    picture.pixels({0, 0, 4, 4});  // drawn at 0
    clock.set_msec(60000);
    sheet->release_drawn_before(clock.now_msec() - 60000);
    EXPECT_TRUE(picture.is_loaded());
    clock.set_msec(60001);
    sheet->release_drawn_before(clock.now_msec() - 60000);
    EXPECT_FALSE(picture.is_loaded());
    EXPECT_EQ(released, std::vector<uint64_t>{picture.owner_id()});
    picture.pixels({0, 0, 4, 4});
    EXPECT_TRUE(picture.is_loaded());
    EXPECT_EQ(source.reads, 2);
}

// The death clip runs from the time of death, 1000: at 1150 the frame is 150 / 100 = 1, so x = 4.
// A time before the death gives frame 0 rather than a negative one.
TEST(OutfitSheet, DeadCreatures) {
    Json entry = parse(ENTRY);
    Json clips = entry["animations"];
    // These are the walk clip's rows again; problem_of accepts clips that share rows.
    clips.set("death", parse(R"({"row": 4, "frames": 3, "frame_ms": 100})"));
    entry.set("animations", clips);
    Source source;
    engine::FakeClock clock;
    auto sheet = sheet_of(entry, source, &clock);
    EXPECT_EQ(sheet->death_msec(), 300);
    auto frame_at = [&](int64_t now) {
        return sheet->died_cells(*sheet->pictures()[0], Outfit{}, Creature::Direction::EAST, {},
                                 1000, now)[0]
            .region;
    };
    EXPECT_EQ(frame_at(900), (engine::Rect{0, (4 + 1) * 4, 4, 4}));
    EXPECT_EQ(frame_at(1150).x, 4);
    EXPECT_EQ(frame_at(9000).x, 8);  // held at the last frame
    // Without a death clip the dead creature stands.
    Source plain;
    auto standing = sheet_of(parse(ENTRY), plain, &clock);
    EXPECT_EQ(standing->death_msec(), 0);
    EXPECT_EQ(standing->died_cells(*standing->pictures()[0], Outfit{}, Creature::Direction::EAST,
                                   {}, 0, 500)[0].region,
              (engine::Rect{0, 1 * 4, 4, 4}));
}

}  // namespace
