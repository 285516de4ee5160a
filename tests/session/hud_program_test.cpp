// The built game run off screen against the local test servers with the command line's HUD
// options: the tab to open, the spells tab's group and hovered cell, the map window and an aimed
// cast of the spells table. GAME_HUD_SHOTS=folder keeps the pictures to look at.

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

// One off-screen run of 800 x 600 until its screenshot, 1500 ms after entering unless `more`
// says otherwise (the GL driver's own allocations are left at exit, unknown to the leak checker
// of a sanitized build).
GameRun run_shot(const TempDir& root, const std::string& shot, const std::vector<std::string>& more,
                 GameServer::Scenario scenario = GameServer::Scenario::NORMAL,
                 bool with_site = false) {
    Peer peer(scenario, false, GameWorld::DEFAULT_PATH, {}, with_site);
    std::vector<std::string> args = {"--screenshot-after=1500"};
    args.insert(args.end(), more.begin(), more.end());
    GameRun run = run_offscreen_as(peer, root, "Tessaly%20Wren", shot_args("800x600", shot, args));
    if (const char* folder = std::getenv("GAME_HUD_SHOTS")) {
        const std::string end = shot.substr(0, shot.size() - 4) + "_end.png";
        for (const std::string& path : {shot, end}) {
            const engine::FileRead bytes = engine::Files::read_all(path);
            const std::string name = path.substr(path.find_last_of('/') + 1);
            if (bytes.ok) engine::Files::write_atomic(std::string(folder) + "/" + name, bytes.bytes);
        }
    }
    return run;
}

// Points of the options window on the 800 x 600 screen (it stands there whatever the world's
// size): the General tab's first row, the Graphics tab, its vsync and lights rows, the texture
// quality's lowest pill, and the graphics preset's Low pill in the first row.
constexpr engine::Vec2 GENERAL_FIRST_ROW = {400.0f, 269.4f}, GRAPHICS_TAB = {371.0f, 242.0f},
                       VSYNC_ROW = {400.0f, 313.6f}, LIGHTS_ROW = {400.0f, 335.8f},
                       LOWEST_TEXTURE_PILL = {416.6f, 358.3f}, LOW_PRESET_PILL = {416.6f, 269.4f};

// The --clicks option of left clicks at these screen px of an 800 x 600 run, each `msec` after
// the world's first drawing.
std::string clicks_at(const std::vector<std::pair<engine::Vec2, int>>& points) {
    const WorldOnScreen world = world_on_screen({800, 600});
    std::string out = "--clicks=";
    for (const auto& [px, msec] : points) {
        const engine::Vec2 tiles = world.tiles_to(px);
        char one[64];
        std::snprintf(one, sizeof one, "%sleft,%.3f,%.3f,%d", out.size() > 9 ? ";" : "",
                      tiles.x, tiles.y, msec);
        out += one;
    }
    return out;
}

// Pixels that differ between two pictures inside a rectangle.
int differing(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(HudProgram, TabsSpellsAndTheMapWindowOpenFromTheCommandLine) {
    TempDir root;
    const std::string bag = root.file("bag.png"), spells = root.file("spells.png"), map = root.file("map.png");
    const GameRun plain = run_shot(root, bag, {"--tab=bag"});
    ASSERT_EQ(plain.exit_code, 0) << plain.output;
    // The account site tells the character's vocation (a knight's), whose spells the tab lists.
    const GameRun hovered =
        run_shot(root, spells, {"--tab=spells", "--spell-group=healing", "--spell-hover=0"},
                 GameServer::Scenario::NORMAL, true);
    ASSERT_EQ(hovered.exit_code, 0) << hovered.output;
    EXPECT_TRUE(has(hovered.output, "Session: the HUD shows the vocation 'knight'"))
        << hovered.output;
    const GameRun mapped = run_shot(root, map, {"--map-window"});
    ASSERT_EQ(mapped.exit_code, 0) << mapped.output;
    EXPECT_TRUE(has(mapped.output, "Session: the map window opened")) << mapped.output;
    const engine::PngResult a = engine::Png::load(bag), b = engine::Png::load(spells), m = engine::Png::load(map);
    ASSERT_TRUE(a.ok() && b.ok() && m.ok());
    // The spells tab stands where the bag was; the map window covers the middle of the world.
    EXPECT_GT(differing(a.image, b.image, 640, 200, 800, 420), 2000);
    EXPECT_GT(differing(a.image, m.image, 200, 60, 560, 240), 20000);
}

TEST(HudProgram, NamesTheHudDoesNotHoldEndTheRun) {
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> lines;  // the errors above and the session's own
    };
    const Case cases[] = {
        {{"--tab=treasure"},
         {"Game frame: no tab treasure (the tabs: bag, equipment, combat, skills, spells, quests)",
          "Session: --tab names no tab (see the errors above)"}},
        {{"--spell-group=rituals"},
         {"Spells tab: no group rituals (the groups: ",
          "Session: --spell-group or --spell-hover names nothing the spells tab shows (see the errors above)"}},
        {{"--cast=Moonbeam"}, {"Session: --cast names no spell of the spells tab: 'Moonbeam'"}},
    };
    for (const Case& c : cases) {
        TempDir root;
        const GameRun run = run_shot(root, root.file("x.png"), c.args);
        EXPECT_EQ(run.exit_code, 1) << run.output;
        for (const char* line : c.lines) EXPECT_TRUE(has(run.output, line)) << line << "\n" << run.output;
    }
}

TEST(HudProgram, AnAimedSpellOfTheTableIsCastAtItsAim) {
    TempDir root;
    // The picture waits for the world's first drawing, which the cast waits for too.
    const GameRun run = run_shot(root, root.file("cast.png"),
                                 {"--cast=Fire%20Rain", "--cast-at=1,1", "--screenshot-on=drawn"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: cast Fire Rain (1)")) << run.output;
    EXPECT_TRUE(has(run.output, ": asked")) << run.output;
    EXPECT_FALSE(has(run.output, "--cast-at names nothing in sight")) << run.output;
    // Without an aim the aimed spell is not cast.
    TempDir other;
    const GameRun bare =
        run_shot(other, other.file("bare.png"), {"--cast=Fire%20Rain", "--screenshot-on=drawn"});
    EXPECT_TRUE(has(bare.output, "Session: Fire Rain is aimed and --cast-at names nothing in sight")) << bare.output;
}

// The options window changed as a player would, with clicks: the General tab's first row (walk
// diagonally), then the Graphics tab, its vsync and lights rows and the texture quality's lowest
// pill. Each change takes effect at once in the running game (the texture quality repaints the
// world's sheets) and lands in the settings file. The window's rows and pills stand at fixed
// px of the 800 x 600 screen; --clicks takes tiles from the character, at the world's middle.
TEST(HudProgram, OptionsTakeEffectAtOnce) {
    TempDir root;
    const std::string clicks = clicks_at({{GENERAL_FIRST_ROW, 100},
                                          {GRAPHICS_TAB, 250},
                                          {VSYNC_ROW, 400},
                                          {LIGHTS_ROW, 550},
                                          {LOWEST_TEXTURE_PILL, 700}});
    // The picture, and the run's end, wait for the last click and a little more for its frame.
    const GameRun run =
        run_shot(root, root.file("options.png"),
                 {"--options-window", clicks, "--screenshot-on=clicked:5", "--screenshot-on-wait=500"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    for (const char* line :
         {"Options: smart_walk = true", "Options: vsync = true", "Options: lights = false",
          "Options: texture_quality = 1", "World view: sheets drawn at density 1 at most"})
        EXPECT_TRUE(has(run.output, line)) << line << "\n" << run.output;
    const engine::FileRead saved = engine::Files::read_all(root.file("user/settings.cfg"));
    ASSERT_TRUE(saved.ok);
    const std::string text(saved.bytes.begin(), saved.bytes.end());
    for (const char* key :
         {"smart_walk = true", "vsync = true", "lights = false", "texture_quality = 1"})
        EXPECT_TRUE(has(text, key)) << key << "\n" << text;
}

// The minimap's zoom is read from the settings at the entering and written back when the game
// ends: a kept zoom of 3 shows the map closer and stays; a zoom out of range leaves the default,
// which is written over it.
TEST(HudProgram, TheMinimapsZoomSurvivesARestart) {
    auto run_with = [](const TempDir& root, const std::string& kept) {
        engine::Files::make_dirs(root.file("user"));
        engine::Files::write_atomic(root.file("user/settings.cfg"),
                                    "[minimap]\nzoom = " + kept + "\n");
        const GameRun run = run_shot(root, root.file("zoom.png"), {});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        const engine::FileRead saved = engine::Files::read_all(root.file("user/settings.cfg"));
        return std::make_pair(engine::Png::load(root.file("zoom.png")),
                              std::string(saved.bytes.begin(), saved.bytes.end()));
    };
    TempDir close_root, far_root;
    const auto [close, close_kept] = run_with(close_root, "3");
    const auto [plain, plain_kept] = run_with(far_root, "9");
    EXPECT_TRUE(has(close_kept, "zoom = 3")) << close_kept;
    EXPECT_TRUE(has(plain_kept, "zoom = 0")) << plain_kept;
    ASSERT_TRUE(close.ok() && plain.ok());
    // The minimap stands in the top-right corner.
    EXPECT_GT(differing(close.image, plain.image, 650, 15, 770, 130), 3000);
}

// The server closes the connection right after entering: the end window shows the
// connection-lost card, its picture is taken and its button leads back to the character list,
// which this run without the login screen cannot show, so it ends there.
TEST(HudProgram, ALostConnectionShowsTheEndWindow) {
    TempDir root;
    const std::string shot = root.file("lost.png");
    const GameRun run = run_shot(root, shot, {"--end-window=respawn"}, GameServer::Scenario::CLOSE_IN_GAME);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the connection's window")) << run.output;
    const std::string end = root.file("lost_end.png");
    EXPECT_TRUE(has(run.output, "Session: screenshot " + end)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: back at the character list")) << run.output;
    const engine::PngResult picture = engine::Png::load(end);
    ASSERT_TRUE(picture.ok()) << picture.error;
    // The veil darkens the frame's corner; the card's button glows in the middle.
    const engine::Color corner = picture.image.pixel(20, 300);
    EXPECT_LT(int(corner.r) + corner.g + corner.b, 150);
}

// The quests tab stands where the bag was once the server's tasks arrived; a right click on the
// village locker (five tiles east, six north of the start) opens the bank window over the world.
TEST(HudProgram, TheQuestsTabAndTheBankWindowOffscreen) {
    TempDir root;
    const std::string bag = root.file("bag.png"), quests = root.file("quests.png"), bank = root.file("bank.png");
    const GameRun plain = run_shot(root, bag, {"--tab=bag"});
    ASSERT_EQ(plain.exit_code, 0) << plain.output;
    const GameRun tasks = run_shot(root, quests, {"--tab=quests"});
    ASSERT_EQ(tasks.exit_code, 0) << tasks.output;
    // The click comes 200 ms after the world's first drawing (the character may walk to the
    // locker first); the picture 500 ms after the server opened the bank.
    const GameRun locker = run_shot(root, bank,
                                    {"--clicks=right,5,-6,200", "--screenshot-after=0",
                                     "--screenshot-on=opened", "--screenshot-on-wait=500"});
    ASSERT_EQ(locker.exit_code, 0) << locker.output;
    EXPECT_TRUE(has(locker.output, "Session: screenshot moment 1 of 1: opened")) << locker.output;
    const engine::PngResult a = engine::Png::load(bag), q = engine::Png::load(quests), b = engine::Png::load(bank);
    ASSERT_TRUE(a.ok() && q.ok() && b.ok());
    EXPECT_GT(differing(a.image, q.image, 640, 200, 800, 420), 2000);
    // The locker's window opens some frames after the click; under the address sanitizer the game
    // runs many times slower and the picture may come while it is still opening.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(differing(a.image, b.image, 150, 100, 600, 400), 20000);
#endif
}

// The shop window that the peddler's server sends stays open over the screen: the window
// view keeps the window it was shown, not the announcement's passing copy of it.
TEST(HudProgram, AnNpcsShopWindowStaysOpen) {
    TempDir root;
    const std::string plain_shot = root.file("plain.png"), shop_shot = root.file("shop.png");
    const GameRun plain = run_shot(root, plain_shot, {});
    ASSERT_EQ(plain.exit_code, 0) << plain.output;
    const GameRun shop = run_shot(root, shop_shot,
                                  {"--npc-window", "--screenshot-after=0", "--screenshot-on=opened",
                                   "--screenshot-on-wait=500"});
    ASSERT_EQ(shop.exit_code, 0) << shop.output;
    EXPECT_TRUE(has(shop.output, "Session: screenshot moment 1 of 1: opened")) << shop.output;
    const engine::PngResult a = engine::Png::load(plain_shot), b = engine::Png::load(shop_shot);
    ASSERT_TRUE(a.ok() && b.ok());
    // The window stands in the middle of the world: its lower half, opaque, covers the box, so
    // nothing moving under it can make up the count.
    EXPECT_GT(differing(a.image, b.image, 290, 290, 510, 390), 15000);
}

// The character says "farewell" and dies: the death window's picture is written, its button
// enters the character again (without saying it again) and that game's picture ends the run.
TEST(HudProgram, ADeathShowsTheDeathWindowAndTheWayBack) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer the world is first drawn seconds after entering, so the typed
    // words, the death and the way back no longer fit the run's waits.
    GTEST_SKIP() << "the sanitizer build's first drawing comes too late for the typed death";
#endif
    TempDir root;
    const std::string shot = root.file("death.png");
    // The picture waits for the world drawn in the game entered again, however slowly this
    // machine runs.
    const GameRun run =
        run_shot(root, shot,
                 {"--type=farewell%0A", "--end-window=respawn", "--screenshot-after=0",
                  "--screenshot-on=drawn:2", "--screenshot-on-wait=500"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the death's window")) << run.output;
    const std::string end = root.file("death_end.png");
    EXPECT_TRUE(has(run.output, "Session: screenshot " + end)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    const engine::PngResult picture = engine::Png::load(end);
    ASSERT_TRUE(picture.ok()) << picture.error;
    // The veil darkens the frame's corner; the card's golden button sits in the middle.
    const engine::Color corner = picture.image.pixel(20, 300);
    EXPECT_LT(int(corner.r) + corner.g + corner.b, 150);
    int golden = 0;
    for (int y = 280; y < 360; ++y)
        for (int x = 300; x < 500; ++x) {
            const engine::Color c = picture.image.pixel(x, y);
            golden += c.r > 180 && c.g > 120 && c.b < 110;
        }
    EXPECT_GT(golden, 1500);
}

// The graphics preset changed in the options window (the Graphics tab, its Low pill) reaches
// the effects and the figures at once, not only at the next start, and is saved; the next start
// takes it from the file. Clicks as above: the Low pill stands where the texture quality's lowest
// pill does, in the first row.
TEST(HudProgram, TheGraphicsPresetTakesEffectAtOnceAndAfterARestart) {
    TempDir root;
    const GameRun run =
        run_shot(root, root.file("preset.png"),
                 {"--options-window", clicks_at({{GRAPHICS_TAB, 100}, {LOW_PRESET_PILL, 250}}),
                  "--screenshot-on=clicked:2", "--screenshot-on-wait=500"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    for (const char* line : {"Options: graphics = 1", "World view: at most 2 rows of big figures",
                             "World view: effects drawn at scale 0.50, particle share 0.35"})
        EXPECT_TRUE(has(run.output, line)) << line << "\n" << run.output;
    const engine::FileRead saved = engine::Files::read_all(root.file("user/settings.cfg"));
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(has(std::string(saved.bytes.begin(), saved.bytes.end()), "graphics = 1"));
    // The next start sets the saved preset before the views are made: nothing follows later.
    const GameRun again = run_shot(root, root.file("again.png"), {});
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_FALSE(has(again.output, "rows of big figures")) << again.output;
    EXPECT_FALSE(has(again.output, "World view: effects drawn at")) << again.output;
}

}  // namespace
