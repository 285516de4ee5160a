/*
 * Checks how parsed engine options choose a display mode, then opens a real off-screen display and
 * uses it. The second test goes through drawing, resizing, window calls and the clipboard on that
 * one display.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/display_video.h"

using namespace engine;

namespace {

TEST(Display, EngineOptionsPickTheMode) {
    struct Case {
        std::vector<const char*> args;
        DisplayMode mode;
        const char* name;
    };
    const Case cases[] = {{{"game"}, DisplayMode::WINDOW, "window"},
                          {{"game", "--offscreen"}, DisplayMode::OFFSCREEN, "offscreen"},
                          {{"game", "--headless"}, DisplayMode::HEADLESS, "headless"}};
    for (const Case& c : cases) {
        // The first argument is the program's name, as in main, so {"game"} alone means no
        // options.
        EngineOptionsParse p = EngineArgs::parse(int(c.args.size()), c.args.data());
        ASSERT_TRUE(p.ok) << p.problem;
        EXPECT_EQ(VideoDisplay::mode_for(p.options), c.mode) << c.name;
    }
}

TEST(Display, OffscreenDrawsWithNoDisplayAtAll) {
    // Without DISPLAY no X server can be found, so the opening cannot lean on one.
    unsetenv("DISPLAY");
    auto d = test_display::open_offscreen(40, 30);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name(), "offscreen");
    EXPECT_TRUE(d->draws());
    // llvmpipe is Mesa's software rasteriser.
    EXPECT_NE(d->gl_renderer().find("llvmpipe"), std::string::npos) << d->gl_renderer();
    EXPECT_EQ(d->canvas().width(), 40);
    int seen_w = 0;
    // The connection has to live until set_size has run, since the size is reported through this
    // signal.
    ScopedConnection c = d->resized.connect([&](int w, int) { seen_w = w; });
    d->set_size(64, 32);
    EXPECT_EQ(seen_w, 64);
    EXPECT_EQ(d->screenshot().width(), 64);
    // Window calls mean nothing here but are safe; the clipboard still works.
    d->maximise();
    d->set_fullscreen(true);
    d->set_cursor(SystemCursor::CROSS);
    d->set_clipboard("kept");
    EXPECT_EQ(d->clipboard(), "kept");
}

}  // namespace
