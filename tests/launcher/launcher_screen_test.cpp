// The launcher's page: its words by stage, the notes that fit, the controls under the pointer,
// and its picture off-screen against a tolerant golden picture.

#include "presentation/ui/launcher/launcher_screen.h"
#include "presentation/ui/launcher/launcher_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "../engine/display_fixture.h"
#include "../engine/golden_picture.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/png.h"
#include "launcher_fixture.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_texts.h"

using launcher_test::pump;
using launcher_test::Release;
using Stage = LauncherUpdate::Stage;
using Hit = LauncherScreen::Hit;

namespace {

struct ScreenRig {
    explicit ScreenRig(engine::Clock& clock = engine::Clock::system(),
                       std::string site_home = "https://example.com/")
        : home(std::move(site_home)), screen(clock) {
        setup();
    }
    std::string home;
    engine::Paths paths{GAME_SOURCE_DIR, "/tmp"};
    std::unique_ptr<Theme> hud = FrameTheme::load_from(paths);
    std::unique_ptr<Theme> theme = hud ? FrameTheme::for_login(*hud, paths) : nullptr;
    std::unique_ptr<HudTexts> texts = HudTexts::load_from(paths);
    // The packaged background, as the launcher's session loads it.
    engine::PngResult background_png = engine::Png::load(paths.data(LauncherSession::BACKGROUND));
    std::unique_ptr<engine::Texture> background =
        background_png.ok() ? engine::Texture::from_image(background_png.image) : nullptr;
    TempDir dir;
    DownloadServer server;
    LauncherScreen screen;
    int quits = 0;
    std::vector<std::string> started;
    std::vector<std::string> opened;

    void setup() {
        EXPECT_TRUE(theme && texts && texts->problem.empty());
        EXPECT_TRUE(server.start());
        LauncherScreen::Calls calls;
        calls.quit = [this](int) { ++quits; };
        calls.start_game = [this](const std::string& path) {
            started.push_back(path);
            return true;
        };
        calls.open_page = [this](const std::string& url) { opened.push_back(url); };
        screen.setup(*theme, texts->section("launcher"), home, calls);
        EXPECT_TRUE(background) << background_png.error;
        screen.use_background(background.get());
        screen.update.use_key(launcher_test::public_hex());
        screen.update.use_launcher_name("mirelands");
    }
    void begin(const std::string& base) {
        screen.update.begin(base, dir.file("install"));
        settle();
    }
    void settle() {
        pump(
            server, [&] { screen.frame(); },
            [&] {
                const Stage s = screen.update.stage();
                return s == Stage::READY || s == Stage::FAILED || screen.update.halted();
            });
    }
};

Release eight_notes() {
    Release r;
    r.notes = "[";
    for (int i = 0; i < 8; ++i) {
        r.notes += std::string(i ? ", " : "") + R"({"date": "2024-03-09", "version": "1.2.)" +
                   std::to_string(8 - i) + R"(", "title": "Marsh notes )" + std::to_string(i + 1) +
                   R"(", "text": "Boardwalks over the reeds and lanterns on the road."})";
    }
    r.notes += "]";
    return r;
}

}  // namespace

// The picture against tests/launcher/golden/<name> (written instead with GAME_WRITE_GOLDEN):
// fewer than one pixel in 200 off by more than 8 in a colour channel. False when it is not
// close, or when the golden was written.
bool matches_golden(const engine::Image& picture, const std::string& name) {
    return golden_picture::expect_like_golden(picture, "tests/launcher/golden/" + name,
                                              {8, false, 0.005}) &&
           !std::getenv("GAME_WRITE_GOLDEN");
}

std::unique_ptr<engine::VideoDisplay> offscreen_page() {
    return test_display::open_offscreen(1100, 620);
}

TEST(LauncherScreen, WordsAndControlsByStage) {
    ScreenRig rig;
    engine::LogCapture log;
    EXPECT_EQ(rig.screen.day_text("2024-03-09"), "9 March");
    EXPECT_EQ(rig.screen.time_left_for(5 * 1048576, 2 * 1048576), "3 seconds left");
    EXPECT_EQ(rig.screen.time_left_for(500 * 1048576LL, 1048576), "9 minutes left");

    rig.begin("");  // no site, nothing installed
    EXPECT_EQ(rig.screen.update.problem(), LauncherUpdate::Problem::NO_SITE);
    EXPECT_EQ(rig.screen.button_label(), "retry");
    EXPECT_EQ(rig.screen.hit({300, 70}), Hit::NOTHING);  // the first tab
    EXPECT_EQ(rig.screen.hit({500, 20}), Hit::TITLE_BAR);
    EXPECT_TRUE(rig.screen.press({500, 20}));  // a press there drags the window
    EXPECT_EQ(rig.screen.hit({1070, 15}), Hit::CLOSE);
    EXPECT_EQ(rig.screen.hit({1030, 15}), Hit::MINIMISE);
    EXPECT_EQ(rig.screen.hit({900, 550}), Hit::PLAY);
    EXPECT_TRUE(rig.screen.pointing({900, 550}));

    // Enter in FAILED retries; while CHECKING it does nothing.
    eight_notes().serve(rig.server, launcher_test::secret_key());
    rig.screen.update.begin(rig.server.url(), rig.dir.file("install"));
    EXPECT_EQ(rig.screen.update.stage(), Stage::CHECKING);
    EXPECT_EQ(rig.screen.button_label(), "busy");
    EXPECT_FALSE(rig.screen.pointing({900, 550}));
    rig.screen.enter();
    EXPECT_EQ(rig.screen.update.stage(), Stage::CHECKING);
    rig.settle();  // the launcher, then the restart's rest
    rig.screen.update.check();
    rig.settle();
    ASSERT_EQ(rig.screen.update.stage(), Stage::READY);
    EXPECT_EQ(rig.screen.count_text(), "Client 1.2.0");
    rig.screen.enter();
    ASSERT_EQ(rig.started.size(), 1u);
    EXPECT_EQ(rig.started[0], rig.dir.file("install/mirelands-game"));
    EXPECT_EQ(rig.quits, 1);
}

TEST(LauncherScreen, PictureOffScreen) {
    auto display = offscreen_page();
    ASSERT_TRUE(display);
    ScreenRig rig;
    eight_notes().serve(rig.server, launcher_test::secret_key());
    rig.begin(rig.server.url());
    rig.screen.update.check();
    rig.settle();
    ASSERT_EQ(rig.screen.update.stage(), Stage::READY);
    engine::CanvasItem& page = display->canvas().root().add_child();
    rig.screen.paint(page, 1100);
    EXPECT_EQ(rig.screen.notes_drawn(), 3);  // the fourth would end below y 500
    const engine::Image picture = display->screenshot();
    if (!matches_golden(picture, "ready.png")) return;
    // The play button's gold and the bar's fill.
    const engine::Color play = picture.pixel(860, 540);
    EXPECT_GT(play.r, 150);
    EXPECT_GT(play.r, play.b + 60);
    const engine::Color bar = picture.pixel(400, 560);
    EXPECT_GT(bar.r, 150);
    // The background's sun glows through; the shade from the left keeps the notes' side dark.
    const engine::Color sun = picture.pixel(749, 301);
    EXPECT_GT(sun.r + sun.g, 400);
    const engine::Color shaded = picture.pixel(20, 480);
    EXPECT_LT(shaded.r + shaded.g + shaded.b, 150);
}

// The site tab opens the site's page; without one configured it says so instead of doing
// nothing.
TEST(LauncherScreen, TheSiteTabOpensThePageOrSaysThereIsNone) {
    auto display = offscreen_page();
    ASSERT_TRUE(display);
    for (const std::string home : {"https://example.com/", ""}) {
        ScreenRig rig(engine::Clock::system(), home);
        engine::LogCapture log;
        rig.begin("");
        engine::CanvasItem& page = display->canvas().root().add_child();
        rig.screen.paint(page, 1100);
        float tab = 0;
        for (float x = 300; x < 700 && !tab; x += 2)
            if (rig.screen.hit({x, 70}) == Hit::SITE_TAB) tab = x + 4;
        ASSERT_GT(tab, 0) << "the site tab stands right of the first";
        EXPECT_TRUE(rig.screen.pointing({tab, 70}));
        EXPECT_FALSE(rig.screen.press({tab, 70}));
        if (home.empty()) {
            EXPECT_TRUE(rig.opened.empty());
            EXPECT_TRUE(log.has_error_containing("Launcher: the site has no page to open"));
        } else {
            EXPECT_EQ(rig.opened, std::vector<std::string>{home});
        }
        display->canvas().root().remove_child(page);
    }
}

// The page while a file comes in: a part of the engine kept from earlier, the site then silent,
// and one second on the page's clock, so the count, the speed, the time left and the bar's
// fill are always the same.
TEST(LauncherScreen, FetchingPictureOffScreen) {
    auto display = offscreen_page();
    ASSERT_TRUE(display);
    engine::FakeClock clock;
    ScreenRig rig(clock);
    Release release = eight_notes();
    release.engine = std::string(2 * 1048576, 'e');
    release.game = std::string(3 * 1048576, 'g');
    release.serve(rig.server, launcher_test::secret_key());
    rig.begin(rig.server.url());  // the launcher first, then the page waits for its restart
    ASSERT_TRUE(rig.screen.update.halted());
    ASSERT_EQ(engine::Files::write_atomic(
                  LauncherFiles(rig.dir.file("install")).part_path(release.engine_name),
                  release.engine.substr(0, 1310720)),
              "");
    rig.screen.update.check();
    ASSERT_TRUE(pump(
        rig.server, [&] { rig.screen.frame(); },
        [&] { return rig.screen.update.stage() != Stage::CHECKING; }));
    ASSERT_EQ(rig.screen.update.stage(), Stage::FETCHING);
    rig.server.set_fault(DownloadServer::Fault::SILENT);  // the engine's rest never comes
    for (int i = 0; i < 5; ++i) {
        rig.server.poll();
        rig.screen.frame();
    }
    clock.advance_msec(LauncherScreen::SPEED_EVERY_MSEC);
    rig.screen.frame();
    EXPECT_EQ(rig.screen.update.done(), 1310720);
    EXPECT_EQ(rig.screen.update.total(), 5 * 1048576);
    EXPECT_EQ(rig.screen.button_label(), "busy");
    engine::CanvasItem& page = display->canvas().root().add_child();
    rig.screen.paint(page, 1100);
    const engine::Image picture = display->screenshot();
    if (!matches_golden(picture, "fetching.png")) return;
    // The bar's fill reaches a quarter of its track and no further; the button is not gold.
    const engine::Color filled = picture.pixel(150, 560), empty = picture.pixel(700, 560);
    EXPECT_GT(filled.r, empty.r + 40);
    const engine::Color play = picture.pixel(860, 540);
    EXPECT_LT(play.r, play.b + 60);
}
