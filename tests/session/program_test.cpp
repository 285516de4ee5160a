// The built game program, run unattended against the local test servers: every way an
// unattended run ends, as a player or a script sees it (exit code and the session's lines).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/png.h"
#include "platform/measurement_logs.h"
#include "program_run.h"

namespace {

using namespace program_run;
using engine::Files;

TEST(GameProgram, EntersWritesTheFpsLogAndLogsOut) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string fps = root.file("fps.csv");
    const GameRun run =
        run_game(peer, root, as("Tessaly%20Wren", {"--fps-log=" + fps, "--fps-seconds=1"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Tessaly Wren in the world at (")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: fps " + fps));
    EXPECT_FALSE(has(run.output, PASSWORD));
    const std::string csv = Files::read_all(fps).bytes;
    EXPECT_EQ(csv.rfind("segundo,fps,luz,", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_EQ(peer.game->open_connections(), 0u);  // the logout closed it
}

TEST(GameProgram, ScriptedLogoutEndsTheRun) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_game(peer, root, as("Orrin%20Vale", {"--logout-after=300"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Logout asked")) << run.output;
}

TEST(GameProgram, FailedRunsEndWithTheirText) {
    const struct {
        const char* name;
        GameServer::Scenario scenario;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"wrong password", GameServer::Scenario::NORMAL, as("Tessaly%20Wren", {}, "moss"),
         std::string("Session: login failed: ") + LoginServer::REFUSAL},
        {"no such character", GameServer::Scenario::NORMAL, as("Nobody"),
         "Session: character Nobody is not on the account"},
        {"entering refused", GameServer::Scenario::REFUSE, as("Tessaly%20Wren"),
         std::string("Session: session over: ") + GameServer::REFUSAL},
        {"closed in the game", GameServer::Scenario::CLOSE_IN_GAME, as("Tessaly%20Wren"),
         "Session: session over: " + login_text("connection_lost")},
        {"bad command line",
         GameServer::Scenario::NORMAL,
         {"--zoom=far"},
         "Session: --zoom takes a count of steps, not 'far'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(c.scenario);
        TempDir root;
        const GameRun run = run_game(peer, root, c.args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(has(run.output, c.line)) << run.output;
        EXPECT_FALSE(has(run.output, PASSWORD));
    }
}

TEST(GameProgram, AServerThatIgnoresTheLogoutIsLeftAfterTheWait) {
    Peer peer(GameServer::Scenario::NORMAL, true);
    TempDir root;
    const GameRun run = run_game(
        peer, root, as("Pim%20Quillby", {"--fps-log=" + root.file("f.csv"), "--fps-seconds=1"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the server did not answer the logout")) << run.output;
}

// The world drawn off screen around the character, as scripts/run writes it where no display is:
// the picture is the asked size and stays close to the golden picture of the default world
// (creatures walk between tiles, so a few tiles may differ; a missing art set, a wrong camera
// or an unlit world changes most of the picture).
// The game run off screen at a window size until its screenshot, 1500 ms after entering unless
// `more` says otherwise (the GL driver's own allocations are left unchecked at exit; the
// session's leaks are checked by the headless runs).
GameRun run_offscreen(const Peer& peer, const TempDir& root, const std::string& size,
                      const std::string& shot, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--screenshot-after=1500"};
    args.insert(args.end(), more.begin(), more.end());
    return run_offscreen_as(peer, root, "Tessaly%20Wren", shot_args(size, shot, args));
}

TEST(GameProgram, AnOffscreenRunDrawsTheWorldCloseToItsGoldenPicture) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("world.png");
    const std::string layers = root.file("layers/of/the/character");
    const GameRun run = run_offscreen(peer, root, "800x600", shot, {"--dump-layers=" + layers});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    // The character is a live figure: its layers are written, the feet inside each picture.
    EXPECT_TRUE(has(run.output, "Session: layers in " + layers)) << run.output;
    std::string problem;
    const std::optional<engine::Json> dump = engine::Json::load_file(layers + "/layers.json", &problem);
    ASSERT_TRUE(dump) << problem;
    for (const char* part : {"world", "figure", "screen"}) {
        const engine::PngResult picture = engine::Png::load(layers + "/" + part + ".png");
        ASSERT_TRUE(picture.ok()) << part;
        const engine::Json& p = (*dump)[part];
        EXPECT_EQ(p["size"].at(0).as_int(), picture.image.width()) << part;
        EXPECT_EQ(p["size"].at(1).as_int(), picture.image.height()) << part;
        const double x = p["foot"].at(0).as_real(), y = p["foot"].at(1).as_real();
        EXPECT_TRUE(x > 0 && y > 0 && x < picture.image.width() && y < picture.image.height()) << part;
    }
    const engine::PngResult figure = engine::Png::load(layers + "/figure.png");
    int opaque = 0;
    for (int y = 0; y < figure.image.height(); y++)
        for (int x = 0; x < figure.image.width(); x++) opaque += figure.image.pixel(x, y).a > 0;
    EXPECT_GT(opaque, 100);
    EXPECT_TRUE((*dump)["light"]["color"].is_string());
    // The 3D models were measured before the world was entered.
    const size_t waited = run.output.find("Session: waited ");
    ASSERT_NE(waited, std::string::npos) << run.output;
    EXPECT_TRUE(has(run.output.substr(waited), " ms for the 3D models, measured ")) << run.output;
    EXPECT_LT(waited, run.output.find(" in the world at ")) << run.output;
    // GAME_WORLD_SHOT=path keeps the picture, to look at it or to make it the golden one.
    if (const char* keep = std::getenv("GAME_WORLD_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(keep, bytes.bytes);
    }
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    expect_like_golden(got.image, "world_offscreen.png", 0.06);
}

// A trade against the test server: the trade window stands over the world with the offered
// coins in its first cell, drawn in the page card's colour. The picture comes a few frames after
// the server's trade arrived.
TEST(GameProgram, AnOffscreenTradeShowsTheTradeWindow) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("trade.png");
    const GameRun run =
        run_offscreen(peer, root, "1024x768", shot,
                      {"--trade=Wenna%20Thistle", "--offer=650", "--screenshot-after=0",
                       "--screenshot-on=opened", "--screenshot-on-wait=300"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: offered item 650 of container 0")) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    if (const char* keep = std::getenv("GAME_TRADE_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(keep, bytes.bytes);
    }
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok());
    const engine::Color card = {0x22, 0x1a, 0x1c, 255};  // the theme's "page_card"
    int near_card = 0, looked = 0;
    for (int y = 200; y < 560; y += 4) {
        for (int x = 200; x < 600; x += 4) {
            const engine::Color c = got.image.pixel(x, y);
            near_card += std::max({std::abs(c.r - card.r), std::abs(c.g - card.g), std::abs(c.b - card.b)}) < 12;
            looked++;
        }
    }
    EXPECT_GT(near_card, looked / 4) << near_card << " of " << looked;
}

// A picture larger than the display's first size is drawn whole: the off-screen display starts
// at the asked size, as no off-screen surface grows afterwards.
TEST(GameProgram, AnOffscreenPictureLargerThanTheFirstWindowIsDrawnWhole) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("wide.png");
    const GameRun run = run_offscreen(peer, root, "1600x900", shot);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.image.width(), 1600);
    ASSERT_EQ(got.image.height(), 900);
    int unpainted = 0;
    for (int y = 0; y < 900; y += 3) {
        for (int x = 0; x < 1600; x += 3) {
            if (got.image.pixel(x, y).a == 0) unpainted++;
        }
    }
    EXPECT_EQ(unpainted, 0) << "of " << (1600 / 3) * (900 / 3) << " px looked at";
}

// The phone's layout in the whole game off screen: the frame is laid over the world, with its
// side bands beside the world and the world showing between them; the chat line takes the
// scripted typing and says the line, which the chat settings keep at the end.
TEST(GameProgram, APhoneRunDrawsTheFrameOverTheWorld) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("phone.png");
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        shot_args("1280x600", shot, {"--phone=on", "--type=hi%0A", "--screenshot-after=1500"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The first phone game enlarges the theme's fonts, once.
    const std::string zoomed = "Session: the HUD's fonts are enlarged for the phone";
    const size_t at = run.output.find(zoomed);
    EXPECT_NE(at, std::string::npos) << run.output;
    if (at != std::string::npos) {
        EXPECT_EQ(run.output.find(zoomed, at + 1), std::string::npos);
    }
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.image.width(), 1280);
    // The side bands are the frame's dark panel; between them the world shows, mostly grass.
    for (const engine::Color band : {got.image.pixel(60, 560), got.image.pixel(1220, 560)})
        EXPECT_LT(int(band.r) + band.g + band.b, 200) << int(band.r) << "," << int(band.g) << "," << int(band.b);
    long green = 0, red = 0;
    for (int y = 100; y < 400; y += 4)
        for (int x = 300; x < 1000; x += 4) {
            green += got.image.pixel(x, y).g;
            red += got.image.pixel(x, y).r;
        }
    EXPECT_GT(green, red);
    // The chat line's section is written with the settings when the game ends.
    engine::FileRead settings = engine::Files::read_all(root.file("user") + "/settings.cfg");
    ASSERT_TRUE(settings.ok) << settings.error;
    EXPECT_NE(settings.bytes.find("[game_console]"), std::string::npos) << settings.bytes;
}

}  // namespace

namespace {

using namespace program_run;

// Without --account the game opens on the login screen; an off-screen run's picture shows it:
// the window's size, the gold login button where the form puts it, the dark shade behind the
// form and the backdrop's light beside it.
TEST(GameProgram, AnOffscreenRunWithoutAnAccountPicturesTheLoginPage) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("login.png");
    const GameRun run = run_offscreen_with(
        peer, root, {"--window-size=800x600", "--screenshot=" + shot, "--quit-after-screenshot"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the login screen")) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok()) << got.error;
    ASSERT_EQ(got.image.width(), 800);
    ASSERT_EQ(got.image.height(), 600);
    // The page scale at 800 x 600 is 800 / 1024; the form's panel is centred in height.
    const double scale = 800.0 / 1024.0;
    const double top = std::floor((600 / scale - 432) / 2);
    const engine::Color button =
        got.image.pixel(int((88 + 216) * scale), int((top + 340 + 25) * scale));
    EXPECT_GT(button.r, 160) << int(button.r) << "," << int(button.g) << "," << int(button.b);
    EXPECT_GT(button.g, 110);
    EXPECT_LT(button.b, 130);
    const engine::Color shade = got.image.pixel(20, 300);
    EXPECT_LT(int(shade.r) + shade.g + shade.b, 120);
}

// Attacking the rat off screen: the screenshot taken when a damage text floats shows the hit's
// blood effect, the blood thrown from it and the damage number over the rat, and the part of the
// world around the rat (the arrow's way, a rare and a legendary item) stays close to its golden
// picture (the drops fall by a seed of the hit's time and the rarity marks follow the clock).
// The attack waits for the world's first drawing, which a loaded machine can hold back by
// seconds, and the picture comes the text's wait after the first hit, however slow the frames.
TEST(GameProgram, AnAttackOffscreenShowsTheHitTheBloodAndTheDamage) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("attack.png");
    const GameRun run =
        run_offscreen(peer, root, "1280x720", shot,
                      {"--attack=A Field Rat", "--act-after=0", "--screenshot-on-text=physical"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    const engine::PngResult got = load_shot(shot, 1280, 720);
    ASSERT_TRUE(got.ok());
    // The golden picture is the world's part from (215, 300) on the screen, 400 x 200 px.
    const engine::Image part = got.image.cropped({215, 300, 400, 200});
    // GAME_ATTACK_SHOT=path keeps that part, to look at it or to make it the golden one.
    if (const char* keep = std::getenv("GAME_ATTACK_SHOT")) engine::Png::save(part, keep);
    expect_like_golden(part, "attack_offscreen.png", 0.06);
    // The rat stands 7 tiles west and 5 south of the character, its tile near (255, 420) on the
    // screen. Over the tile: the damage number in the physical colour; on and around it: the
    // red of the blood (not the attack mark's).
    int damage = 0;
    int blood = 0;
    for (int y = 410; y < 490; y++) {
        for (int x = 225; x < 335; x++) {
            const engine::Color c = got.image.pixel(x, y);
            if (y >= 412 && y < 470 && std::abs(c.r - 206) < 30 && std::abs(c.g - 86) < 30 &&
                std::abs(c.b - 64) < 30) {
                damage++;
            }
            if (c.r >= 100 && c.r <= 200 && c.g < 50 && c.b < 55) blood++;
        }
    }
    if (!SANITIZED) {
        EXPECT_GT(damage, 15) << "no damage number over the rat";
    }
    EXPECT_GT(blood, 60) << "no blood on the rat";
}

}  // namespace

// The fps log off screen while spells are cast: its companion lists the window's own picture and
// every off-screen picture, the figures, both effect pictures and the field walls' models,
// costliest first, each with its GPU ms a frame.
TEST(GameProgram, TheFpsLogsCompanionListsTheOffscreenPictures) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizer build's frames are too slow to read";
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string fps = root.file("fps.csv");
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        {"--fps-log=" + fps, "--fps-seconds=1", "--window-size=800x600", "--weather=none",
         "--cast=Fire Lance", "--cast-every=250", LOGOUT_CEILING});
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: fps " + fps)) << run.output;
    const std::string layers = Files::read_all(FpsLog::layers_path(fps)).bytes;
    ASSERT_EQ(layers.rfind("camada,gpu_ms\n", 0), 0u) << layers;
    for (const char* name : {"\nwindow,", "\nFigureModels,", "\nEffectsGround,", "\nEffectsAir,",
                             "\nWallModels,", "\nCharacterStage,"}) {
        EXPECT_NE(layers.find(name), std::string::npos) << name << " in " << layers;
    }
    EXPECT_EQ(std::count(layers.begin(), layers.end(), '\n'), 7) << layers;
    // The window's own picture (the HUD, the world's canvas) costs GPU time of its own.
    double window_msec = -1;
    const size_t window = layers.find("\nwindow,");
    if (window != std::string::npos)
        window_msec = std::atof(layers.c_str() + window + std::string("\nwindow,").size());
    EXPECT_GT(window_msec, 0.0) << layers;
}

// Casting a fire lance off screen: the test server answers the spoken words with fire on the
// three tiles south of the character, which the effect stage plays as its 3D look over the
// world. Against the picture of the same world without the spell, the tiles south of the
// character glow warmer and those north of it stay as they were. The casting starts once the
// world is first drawn, which a loaded machine can hold back by seconds, and repeats: the picture
// is taken a moment after the third cast's answer came, among the repeated casts.
TEST(GameProgram, ACastOffscreenShowsTheSpellsLookOverTheWorld) {
    if (SANITIZED) GTEST_SKIP() << "the cast's moment falls between the sanitizer build's frames";
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("cast.png");
    const GameRun run =
        run_offscreen(peer, root, "800x600", shot,
                      {"--cast=Fire Lance", "--cast-every=250", "--screenshot-after=0",
                       "--screenshot-on=cast:3,answer", "--screenshot-on-wait=150"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    keep_if_asked(shot, "GAME_CAST_SHOT");
    const engine::PngResult got = load_shot(shot, 800, 600);
    const engine::PngResult plain = golden("world_offscreen.png");
    ASSERT_TRUE(got.ok() && plain.ok());
    struct Change {
        int far = 0;
        double red = 0, green = 0;  // mean rise
    };
    const auto change = [&](const engine::Rect& r) {
        const int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
        Change c;
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) {
                const engine::Color a = got.image.pixel(x, y), b = plain.image.pixel(x, y);
                if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48) c.far++;
                c.red += a.r - b.r;
                c.green += a.g - b.g;
            }
        }
        c.red /= (x1 - x0) * (y1 - y0);
        c.green /= (x1 - x0) * (y1 - y0);
        return c;
    };
    // The character stands at the world's middle; the three tiles south of it and as much north,
    // each two tiles wide round its own column.
    const WorldOnScreen world = world_on_screen({800, 600});
    const engine::Rect north_box = world.box(-0.876, -3.939, 1.992, 3.201);
    const Change south = change(world.box(-0.876, 0.492, 1.992, 3.201)), north = change(north_box);
    EXPECT_GT(south.far, 300) << "no look south of the character\n" << run.output;
    EXPECT_GT(south.red, 10.0);
    EXPECT_GT(south.red, 2 * south.green) << "the look south of the character is not warm";
    // North of it only what moves on its own differs (an idling figure, a walking townsman):
    // under a twentieth of the box.
    EXPECT_LT(north.far * 20, north_box.w * north_box.h);
}
