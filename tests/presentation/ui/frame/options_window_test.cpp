/*
 * Clicks through the options window and checks that the settings it was opened on change at once,
 * with one changed signal for each real change. Presses are aimed with the window's own rects,
 * which are relative to its corner. The last test saves the settings to a file shared with other
 * sections and reads them back, also after the file was damaged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "frame_fixture.h"
#include "platform/client_settings.h"
#include "platform/settings_file.h"
#include "presentation/ui/frame/options_window.h"
#include "presentation/ui/window_chrome.h"

namespace {

using engine::InputType;
using frame_test::pointer;
using Tab = OptionsWindow::Tab;

// An open window over its own settings, with a counter of the changed signal. The phone flag is
// set before setup and open.
struct Window {
    explicit Window(bool phone = false) {
        window.on_phone = phone;
        window.setup(frame_test::theme(), frame_test::texts().section("options_window"));
        window.place({1280, 720}, 1.0);
        window.changed.connect([this] { ++changes; });
        window.open(settings);
    }
    // A left press at a point in window units.
    void press(double x, double y) {
        const engine::Vec2 c = window.corner();
        // The corner is in window px and the point in units, which can be added only at scale 1.
        window.pointer(pointer(InputType::MOUSE_DOWN, float(c.x + x), float(c.y + y)));
    }
    void press(const engine::RectF& r) { press(r.x + r.w / 2, r.y + r.h / 2); }
    ClientSettings settings;
    OptionsWindow window;
    int changes = 0;
};

std::vector<std::string> names(const std::vector<const ClientSettings::Key*>& rows) {
    std::vector<std::string> out;
    for (const auto* k : rows) out.emplace_back(k->name);
    return out;
}

TEST(OptionsWindow, RowsAndGeometry) {
    Window desk, phone(true);
    EXPECT_EQ(names(desk.window.rows(Tab::GENERAL)),
              (std::vector<std::string>{"smart_walk", "loot_volume", "attack_on_click", "map_walk",
                                        "loot_key"}));
    // A phone has one row more than the five of a desktop, yet the height stays 252.
    EXPECT_EQ(phone.window.rows(Tab::GENERAL).size(), 6u);
    EXPECT_EQ(desk.window.height(), 252);
    EXPECT_EQ(phone.window.height(), 252);
    // Centred for a size of 400 by 252: (1280 - 400) / 2 = 440 and (720 - 252) / 2 = 234.
    EXPECT_EQ(desk.window.corner().x, 440);
    EXPECT_EQ(desk.window.corner().y, 234);
    // The arguments are the row, the value's index and the number of values in that row. Row 1
    // starts 28 below the first, at 74 + 28, and the value lies 4 further in.
    const engine::RectF first = OptionsWindow::value_rect(1, 0, 4);
    EXPECT_EQ(first.x, 18 + 364 - 255);
    EXPECT_EQ(first.y, 74 + 28 + 4);
    EXPECT_EQ(OptionsWindow::tab_rect(1).x, 118);
    // Every row has its name and every choice row one label a value.
    const HudTextSection texts = frame_test::texts().section("options_window");
    // The phone's rows are walked because they include the extra one. A missing name or label
    // would show up here as soon as a setting is added without its text.
    for (Tab tab : {Tab::GENERAL, Tab::GRAPHICS})
        for (const ClientSettings::Key* k : phone.window.rows(tab)) {
            EXPECT_NE(texts.section("names").text(k->name), "") << k->name;
            if (!k->allowed.empty()) {
                EXPECT_EQ(texts.section("values").list(k->name).size(), k->allowed.size())
                    << k->name;
            }
        }
    desk.window.place({1280, 720}, 2.0);
    EXPECT_EQ(desk.window.corner().x, 120);  // (640 - 400) / 2
}

TEST(OptionsWindow, ClicksChangeTheSettings) {
    Window w;
    // The whole row is a switch, so a press on its label flips the setting as well.
    w.press(OptionsWindow::row_rect(0).x + 4, OptionsWindow::row_rect(0).y + 10);  // the label
    EXPECT_TRUE(w.settings.smart_walk);
    EXPECT_EQ(w.changes, 1);
    // Choosing the value already set sends no signal, so the count stays at 1.
    w.press(OptionsWindow::value_rect(1, 3, 4));  // 100: already chosen
    EXPECT_EQ(w.changes, 1);
    w.press(OptionsWindow::value_rect(1, 1, 4));
    EXPECT_EQ(w.settings.loot_volume, 25);
    w.press(OptionsWindow::value_rect(4, 2, 4));
    EXPECT_EQ(w.settings.loot_key, ClientSettings::TAB_KEY_CODE);
    EXPECT_EQ(w.changes, 3);

    w.press(OptionsWindow::tab_rect(1));
    EXPECT_EQ(w.window.tab(), Tab::GRAPHICS);
    w.press(OptionsWindow::value_rect(5, 3, 4));  // no limit
    EXPECT_EQ(w.settings.fps_limit, ClientSettings::UNLIMITED_FPS);
    w.press(OptionsWindow::row_rect(3));  // lights off
    EXPECT_FALSE(w.settings.lights);
    EXPECT_EQ(w.changes, 5);

    w.window.pointer(pointer(InputType::MOUSE_DOWN, 5, 5));  // outside the window: stays open
    EXPECT_TRUE(w.window.is_open());
    // The repeat is taken but doesn't close: an Escape held down from before must not shut the
    // window.
    EXPECT_TRUE(w.window.key(frame_test::key("Escape", true)));  // a repeat does nothing
    EXPECT_TRUE(w.window.is_open());
    w.window.key(frame_test::key("Escape"));
    EXPECT_FALSE(w.window.is_open());
    // Opening again goes back to the first tab, although Graphics was left selected.
    w.window.open(w.settings);
    EXPECT_EQ(w.window.tab(), Tab::GENERAL);
    const engine::RectF close = WindowChrome::close_rect(OptionsWindow::WIDTH);
    w.press(close);
    EXPECT_FALSE(w.window.is_open());
}

// What the window changed is written into the options section alone: the other sections stay,
// and a damaged file is set aside rather than replaced by one holding only the options.
TEST(OptionsWindow, ChangedOptionsAreSavedBesideTheOtherSections) {
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    engine::KeyFile before;
    before.set("game_console", "wasdMode", true);
    before.set("hotkeys", "cells", 3);
    ASSERT_EQ(before.save(path), "");
    Window w;
    // Flips the setting away from its default, so that reading true back proves it was saved.
    w.press(OptionsWindow::row_rect(2));  // attack on click
    // Save returns an error text, and an empty one means success.
    ASSERT_EQ(w.settings.save(path), "");
    engine::KeyFile file;
    ASSERT_EQ(file.load(path), "");
    bool value = false;
    EXPECT_TRUE(file.get_bool("game_console", "wasdMode", value));
    EXPECT_TRUE(value);
    EXPECT_NE(file.get("hotkeys", "cells"), nullptr);
    EXPECT_TRUE(ClientSettings::load_from(path).attack_on_click);

    // The missing bracket makes the file unreadable. Saving still succeeds: the damaged file is
    // kept under the added suffix and a new one is written.
    ASSERT_EQ(engine::Files::write_atomic(path, "[game_console\nbroken"), "");
    EXPECT_EQ(w.settings.save(path), "");
    EXPECT_TRUE(engine::Files::exists(path + std::string(SettingsFile::BAD_SUFFIX)));
    EXPECT_TRUE(ClientSettings::load_from(path).attack_on_click);
}

}  // namespace
