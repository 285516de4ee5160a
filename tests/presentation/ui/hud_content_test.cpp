/*
 * The interface kit is loaded from a data folder, once as a part of the session's content and
 * twice directly through load(). An empty problem text means success, and a failed load returns
 * its reason and also logs an error.
 */
#include "presentation/ui/hud_content.h"

#include <gtest/gtest.h>

#include "../../session/session_fakes.h"
#include "engine/log.h"

namespace {

TEST(HudContent, TheShippedKitLoadsWithTheSessionsStepsWithoutAProblem) {
    TempDir root;
    make_data_root(root.path(), server_cfg(7171));
    SessionContent content(engine::Paths(root.path(), root.path()));
    content.add_part(std::make_unique<HudContent>());
    engine::LogCapture log;
    content.load_parts({});
    EXPECT_EQ(content.problem, "");
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    const HudContent* kit = content.part<HudContent>();
    ASSERT_TRUE(kit);
    ASSERT_TRUE(kit->theme);
    ASSERT_TRUE(kit->login_theme);
    EXPECT_EQ(kit->font.problem, "");
    EXPECT_EQ(kit->icons->problem, "");
    EXPECT_EQ(kit->texts->problem, "");
    EXPECT_GT(kit->texts->section("login").size(), 10u);
}

TEST(HudContent, APhoneEnlargesTheFontsAndMakesTheLoginCopyAgain) {
    HudContent kit;
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    ASSERT_EQ(kit.load(paths, ContentPart::Stage::HUD), "");
    // Taken as a number before apply_phone(), since the theme is changed by that call.
    const int before = kit.theme->constant(FrameTheme::font_tenths("chat"));
    kit.apply_phone(paths);
    EXPECT_GT(kit.theme->constant(FrameTheme::font_tenths("chat")), before);
    EXPECT_EQ(kit.login_theme->constant(FrameTheme::font_tenths("chat")),
              kit.theme->constant(FrameTheme::font_tenths("chat")));
}

TEST(HudContent, AThemeThatDoesNotLoadFailsTheStep) {
    TempDir root;
    make_data_root(root.path(), server_cfg(7171));
    // The file is still valid JSON, so the failure comes from its content and not from parsing.
    engine::Files::write_atomic(root.file("data/ui/theme.json"), "{}");
    HudContent kit;
    engine::LogCapture log;
    EXPECT_EQ(kit.load(engine::Paths(root.path(), root.path()), ContentPart::Stage::HUD),
              "no theme");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Frame theme: data/ui/theme.json holds no theme"});
}

}  // namespace
