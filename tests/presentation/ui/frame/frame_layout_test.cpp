// The frame layout: the shipped file's checks, scales and interface sizes, the chat and battle
// heights, the desktop and phone records, and the refusals of files that would divide by zero
// or leave keys out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "frame_fixture.h"
#include "presentation/ui/frame/frame_layout.h"

namespace {

using engine::Json;
using engine::RectF;
using engine::Vec2;

const Json& shipped_file() {
    static const Json file = [] {
        std::string problem;
        return *Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json", &problem);
    }();
    return file;
}

FrameLayout shipped(bool phone = false) {
    FrameLayout layout(shipped_file());
    layout.phone = phone;
    return layout;
}

// The shipped file with one value replaced (or removed with a null `value`) at a path of keys.
Json edited(std::vector<std::string> keys, std::optional<Json> value) {
    std::function<Json(const Json&, size_t)> walk = [&](const Json& at, size_t i) -> Json {
        Json out = Json::object();
        for (const Json::Member& m : at.members()) {
            if (m.first != keys[i]) {
                out.set(m.first, m.second);
            } else if (i + 1 < keys.size()) {
                out.set(m.first, walk(m.second, i + 1));
            } else if (value) {
                out.set(m.first, *value);
            }
        }
        return out;
    };
    return walk(shipped_file(), 0);
}

bool inside(const RectF& r, Vec2 size) {
    return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= size.x &&
           r.y + r.h <= size.y;
}

// Every four-number array of a record lies within the screen.
void expect_all_inside(const Json& v, Vec2 size, const std::string& where) {
    if (v.is_array() && v.size() == 4 && v.at(0).is_number()) {
        EXPECT_TRUE(inside(FrameLayout::rect(v), size)) << where << " " << v.dump();
        return;
    }
    for (const Json& e : v.elements()) expect_all_inside(e, size, where);
    // The battle section's own measures are relative to the list; only its "rect" is placed.
    const bool battle = where.size() > 7 && where.substr(where.size() - 7) == ".battle";
    for (const Json::Member& m : v.members())
        if (m.first != "tasks" && m.first != "action_at" && m.first != "links" &&
            (!battle || m.first == "rect"))
            expect_all_inside(m.second, size, where + "." + m.first);
}

TEST(FrameLayout, TheShippedFilePassesItsChecks) {
    EXPECT_EQ(FrameLayout::check(shipped_file()), "");
    const auto loaded = FrameLayout::load_from(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cell_count(), 12);
    EXPECT_EQ(loaded->world_size, (Vec2{544, 337}));  // 17 x 32 by 13 x 32 x 0.809017
}

TEST(FrameLayout, ScaleAndInterfaceSize) {
    const FrameLayout desk = shipped();
    const Vec2 least = desk.smallest_size;
    EXPECT_DOUBLE_EQ(desk.scale_for(least), 1.0);
    EXPECT_EQ(desk.size_for(least, 1.0), least);
    EXPECT_DOUBLE_EQ(desk.scale_for({1920, 1080}), 1.0);
    EXPECT_EQ(desk.size_for({1920, 1080}, 1.0), (Vec2{1920, 1080}));
    const double small = desk.scale_for({800, 600});
    EXPECT_DOUBLE_EQ(small, 800.0 / least.x);
    const Vec2 units = desk.size_for({800, 600}, small);
    EXPECT_EQ(units.x, least.x);
    EXPECT_EQ(units.y, std::ceil(600 / small));
    // A phone's scale is the fit of the least phone screen, above 1 too.
    const FrameLayout phone = shipped(true);
    EXPECT_DOUBLE_EQ(phone.scale_for({1800, 800}), 2.0);
    EXPECT_EQ(phone.cell_count(), 8);
    EXPECT_EQ(desk.cell_count(), 12);
}

TEST(FrameLayout, ChatAndBattleHeights) {
    const FrameLayout desk = shipped();
    const int least = int(desk.file()["chat"]["least"].as_int());
    // A screen tall enough for the world's natural aspect hands the spare height to the chat;
    // one pixel more gives one pixel more.
    const int opening = desk.opening_chat({1024, 768});
    EXPECT_GT(opening, least);
    EXPECT_EQ(desk.opening_chat({1024, 769}), opening + 1);
    EXPECT_EQ(desk.opening_chat({1024, 300}), least);
    EXPECT_EQ(desk.chat_heights({1024, 768}), (std::pair<int, int>{least, 768 - 4 - 4 - 300}));
    EXPECT_EQ(desk.battle_heights({1024, 768}), (std::pair<int, int>{120, 768 - 14}));
    EXPECT_EQ(desk.battle_heights({1024, 100}), (std::pair<int, int>{86, 86}));  // least = most
}

TEST(FrameLayout, DesktopRecord) {
    const FrameLayout desk = shipped();
    const Vec2 size{1024, 768};
    const Json r = desk.at(size);
    ASSERT_FALSE(r.has("error")) << r.dump();
    EXPECT_FALSE(r.has("over_world"));
    const RectF world = FrameLayout::rect(r["world"]);
    const RectF block = FrameLayout::rect(r["block"]);
    EXPECT_EQ(world.x, block.x + 48);
    EXPECT_EQ(world.w, block.w - 96);
    EXPECT_EQ(world.y, 10);
    const Json& cells = r["hotkeys"]["cells"];
    ASSERT_EQ(cells.size(), 12u);
    // The cells share their bar's free height in equal gaps and stand beside the world.
    const RectF first = FrameLayout::rect(cells.at(0)), second = FrameLayout::rect(cells.at(1));
    const RectF bar = FrameLayout::rect(r["hotkeys"]["bars"].at(0));
    EXPECT_NEAR(first.y - bar.y, second.y - (first.y + first.h), 1);
    EXPECT_LT(first.x + first.w, world.x);
    EXPECT_GE(FrameLayout::rect(cells.at(6)).x, world.x + world.w);
    // The chat fills the height under the world, its lines above its line.
    const Json& chat = r["chat"];
    EXPECT_EQ(FrameLayout::rect(chat["rect"]).h, desk.opening_chat(size));
    EXPECT_EQ(FrameLayout::rect(chat["rect"]).y + FrameLayout::rect(chat["rect"]).h, 768 - 4);
    EXPECT_GE(chat["lines"].as_int(), 1);
    EXPECT_EQ(FrameLayout::rect(r["splitter"]).y + 4, FrameLayout::rect(chat["rect"]).y);
    EXPECT_EQ(FrameLayout::rect(r["column"]).x, 1024 - 6 - 200);
    EXPECT_EQ(r["tabs_top"]["buttons"].size(), 6u);
    EXPECT_EQ(r["tabs_bottom"]["active"].as_int(), -1);
    EXPECT_EQ(r["minimap"]["buttons"]["centres"].size(), 6u);
    EXPECT_EQ(r["status"]["rows"].size(), 2u);
    EXPECT_EQ(r["status"]["rows"].at(0)["kind"].as_string(), "life");
    EXPECT_TRUE(r.has("status_divider"));
    EXPECT_EQ(r["action_at"], desk.file()["action_at"]);
    expect_all_inside(r, size, "desktop");
    // A dragged chat height gives that height, within its bounds.
    const Json higher = desk.at(size, 300, 200);
    EXPECT_EQ(FrameLayout::rect(higher["chat"]["rect"]).h, 300);
    EXPECT_EQ(FrameLayout::rect(higher["battle"]["rect"]).h, 200);
}

TEST(FrameLayout, ALayoutThatDoesNotFitTellsWhy) {
    const FrameLayout desk = shipped();
    // A chat too low for one line above its line.
    const Json low = desk.at({1024, 768}, 40);
    EXPECT_EQ(low["error"].as_string(), "the chat has no room for a line");
    EXPECT_EQ(low.size(), 1u);
    // No width for the world and no line in the chat.
    const Json both = desk.at({300, 768}, 40);
    EXPECT_EQ(both["error"].as_string(), "no room for the world; the chat has no room for a line");
}

TEST(FrameLayout, PhoneRecord) {
    const FrameLayout phone = shipped(true);
    for (Vec2 size : {Vec2{900, 400}, Vec2{1000, 400}, Vec2{900, 500}}) {
        SCOPED_TRACE(size.x);
        const Json r = phone.at(size, 999, 999);  // the heights are ignored
        ASSERT_FALSE(r.has("error"));
        EXPECT_TRUE(r["over_world"].as_bool());
        EXPECT_EQ(r["menu_zoom"].as_real(), 1.5);
        EXPECT_EQ(r["block"], r["world"]);
        EXPECT_FALSE(r.has("minimap"));
        EXPECT_FALSE(r.has("status_divider"));
        EXPECT_FALSE(r.has("column"));
        EXPECT_EQ(r["hotkeys"]["bars"].size(), 0u);
        EXPECT_EQ(r["hotkeys"]["cells"].size(), 8u);
        EXPECT_EQ(FrameLayout::rect(r["splitter"]), (RectF{0, 0, 0, 0}));
        EXPECT_TRUE(r["tabs_top"]["closable"].as_bool());
        EXPECT_EQ(r["tabs_top"]["buttons"].size(), 6u);
        EXPECT_EQ(r["tabs_bottom"]["buttons"].size(), 2u);
        EXPECT_TRUE(r.has("battle_key"));
        EXPECT_EQ(r["drawer"], r["tab_panel"]["rect"]);
        // The world is centred; the pad and the right cells end level.
        const RectF world = FrameLayout::rect(r["world"]);
        EXPECT_NEAR(world.x, size.x - (world.x + world.w), 1);
        const RectF pad = FrameLayout::rect(r["pad"]);
        const RectF last = FrameLayout::rect(r["hotkeys"]["cells"].at(7));
        EXPECT_EQ(last.y + last.h, pad.y + pad.h);
        EXPECT_EQ(FrameLayout::rect(r["loot"]["rect"]).w, last.w);
        const RectF box = FrameLayout::rect(r["status_box"]);
        const RectF status = FrameLayout::rect(r["status"]["rect"]);
        EXPECT_EQ(box.w, status.w + 8);
        // The chat's veil lies behind its lines and its line, the placeholder included.
        const RectF veil = FrameLayout::rect(r["chat"]["veil"]);
        const RectF input = FrameLayout::rect(r["chat"]["input"]);
        EXPECT_LE(veil.y, FrameLayout::point(r["chat"]["lines_at"]).y);
        EXPECT_GE(veil.y + veil.h, input.y + input.h);
        EXPECT_LE(veil.x, input.x);
        EXPECT_GE(veil.x + veil.w, input.x + input.w);
        expect_all_inside(r, size, "phone");
    }
}

TEST(FrameLayout, PhoneBandsKeepTheirLeastWidthAndTheWorldGivesWay) {
    // The world covering the height of a wide screen would leave the side bands 7 px (1280 x 720)
    // or nothing (1024 x 768): the bands keep their least width and the world is narrowed.
    const FrameLayout phone = shipped(true);
    const struct {
        Vec2 window;
        int pad;  // the walk pad's side
    } cases[] = {{{900, 400}, 98}, {{1280, 600}, 96}, {{1280, 720}, 96}, {{1024, 768}, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << " x " << c.window.y);
        const Vec2 size = phone.size_for(c.window, phone.scale_for(c.window));
        const Json r = phone.at(size);
        ASSERT_FALSE(r.has("error"));
        const RectF world = FrameLayout::rect(r["world"]);
        const RectF pad = FrameLayout::rect(r["pad"]);
        EXPECT_EQ(pad.w, c.pad);
        EXPECT_LE(pad.x + pad.w, world.x);
        EXPECT_NEAR(world.x, size.x - (world.x + world.w), 1);
        // The world keeps the height that covers the screen's rows (cut at the screen's edges).
        EXPECT_GE(world.h, size.y);
        for (const Json& cell : r["hotkeys"]["cells"].elements()) {
            const RectF rc = FrameLayout::rect(cell);
            EXPECT_EQ(rc.w, (c.pad - 4) / 2);
            EXPECT_TRUE(rc.x + rc.w <= world.x || rc.x >= world.x + world.w);
        }
        for (std::string_view key : {"loot", "attack"}) {
            const RectF rc = FrameLayout::rect(r[key]["rect"]);
            EXPECT_GE(rc.x, world.x + world.w) << key;
            EXPECT_LE(rc.x + rc.w, size.x) << key;
        }
        EXPECT_GE(FrameLayout::rect(r["battle_key"]).w, 20);
        expect_all_inside(r, size, "wide phone");
    }
}

TEST(FrameLayout, PhoneOnATinyScreenKeepsEveryRectangleOnIt) {
    // Below the least phone screen nothing is negative and nothing leaves the screen.
    const FrameLayout phone = shipped(true);
    for (Vec2 size : {Vec2{200, 120}, Vec2{60, 400}, Vec2{1, 1}}) {
        const Json r = phone.at(size);
        expect_all_inside(r, size, "tiny phone");
    }
}

TEST(FrameLayout, OnWindowKeepsTouchingRectanglesTouching) {
    for (double scale : {0.7, 1.0, 1.37, 2.5}) {
        const engine::Rect a = FrameLayout::on_window({10, 10, 33, 20}, scale);
        const engine::Rect b = FrameLayout::on_window({43, 10, 17, 20}, scale);
        EXPECT_EQ(a.x + a.w, b.x) << scale;
    }
}

TEST(FrameLayout, FilesThatWouldBreakALayoutAreRefused) {
    struct Case {
        std::vector<std::string> keys;
        std::optional<Json> value;
        std::string problem;
    };
    const Case cases[] = {
        {{"phone", "rows"}, Json::integer(0), "\"phone\".\"rows\" must be a whole number from 1"},
        {{"phone", "buttons", "side"}, Json::integer(0), "\"phone\".\"buttons\".\"side\" must be"},
        {{"phone", "buttons", "columns"}, Json::integer(0), "\"phone\".\"buttons\".\"columns\" must be"},
        {{"chat", "lines", "height"}, Json::integer(0), "\"chat\".\"lines\".\"height\" must be"},
        {{"world_tiles"}, kit_test::parse("[0, 13]"), "\"world_tiles\" must be 2 whole numbers"},
        {{"hotkeys", "cells"}, Json::string("six"), "\"hotkeys\".\"cells\" must be a whole number"},
        {{"chat", "input"}, std::nullopt, "no \"chat\".\"input\""},
        {{"phone", "battle"}, kit_test::parse("[200, 100]"), "\"phone\".\"battle\" must end below"},
        {{"tabs", "names"}, Json::array(), "\"tabs\".\"names\" must be a list of one text or more"},
        {{"phone", "vitals"}, kit_test::parse(R"({"width": "wide"})"), "\"phone\".\"vitals\".\"width\""},
        {{"equipment", "pillars", "x"}, kit_test::parse("[4]"), "two numbers or more"},
    };
    for (const Case& c : cases) {
        const std::string problem = FrameLayout::check(edited(c.keys, c.value));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.problem << " / " << problem;
    }
}

TEST(FrameLayout, MissingAndBrokenFilesLoadNothing) {
    std::string missing;
    EXPECT_FALSE(FrameLayout::load_from("/nonexistent/frame_layout.json", &missing));
    EXPECT_EQ(missing, "no /nonexistent/frame_layout.json");
    const std::string path = std::string(GAME_BINARY_DIR) + "/frame_layout_array.json";
    {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        fputs("[1, 2]", f);
        fclose(f);
    }
    std::string problem;
    EXPECT_FALSE(FrameLayout::load_from(path, &problem));
    EXPECT_NE(problem.find("is not a JSON object"), std::string::npos) << problem;
    std::remove(path.c_str());
}

}  // namespace

namespace {

bool overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

RectF grown(const RectF& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

}  // namespace

// The character's name stays readable: its box is clear of the minimap's square and rim and of
// every vital bar with its outline, on a desktop and on a phone, at small and large screens.
TEST(FrameLayout, TheNameStandsClearOfTheMinimapAndTheBars) {
    const Json& file = shipped_file();
    const float name_height = float(file["portrait"]["name_height"].as_int());
    const float rim = float(4);  // the minimap rim's gold, gap and edge bands
    for (bool on_phone : {false, true})
        for (Vec2 size : {Vec2{1024, 680}, Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{900, 400}}) {
            SCOPED_TRACE(std::string(on_phone ? "phone " : "desktop ") + std::to_string(int(size.x)));
            const Json r = shipped(on_phone).at(size);
            ASSERT_FALSE(r.has("error")) << r.dump();
            const Json& status = r["status"];
            const Vec2 at = FrameLayout::point(status["name_at"]);
            const RectF bar0 = FrameLayout::rect(status["rows"].at(0)["bar"]);
            const RectF name{at.x, at.y, bar0.w, name_height};
            for (const Json& row : status["rows"].elements())
                EXPECT_FALSE(overlap(name, grown(FrameLayout::rect(row["bar"]), float(row["outline"].as_int()))))
                    << row.dump();
            if (on_phone) continue;
            // The map is the square the minimap draws, and its rim stays inside the column.
            const RectF map = FrameLayout::rect(r["minimap"]["map"]);
            EXPECT_EQ(map.w, map.h);
            EXPECT_FALSE(overlap(name, grown(map, rim)));
            const RectF column = FrameLayout::rect(r["column"]);
            EXPECT_GE(map.x - rim, column.x);
            const Json& buttons = r["minimap"]["buttons"];
            const float left_of_buttons =
                FrameLayout::point(buttons["centres"].at(0)).x - float(buttons["radius"].as_int());
            EXPECT_LE(map.x + map.w + rim, left_of_buttons);
        }
}

// The frame's scale, interface size and height shares at the window sizes players use: below
// the least screen the frame shrinks (never past it: the interface stays at least that size),
// above it the frame keeps its size and the world area takes the room; the world drawn on the
// screen grows with the window and keeps at least its natural aspect.
TEST(FrameLayout, ScaleAndSharesAtCommonWindowSizes) {
    const FrameLayout desk = shipped();
    const struct {
        Vec2 window;
        double scale;
        Vec2 units;
        int chat;
    } cases[] = {
        {{640, 480}, 0.625, {1024, 768}, 406},   {{800, 600}, 0.78125, {1024, 768}, 406},
        {{1024, 680}, 1.0, {1024, 680}, 318},    {{1280, 720}, 1.0, {1280, 720}, 199},
        {{1366, 768}, 1.0, {1366, 768}, 194},    {{1920, 1080}, 1.0, {1920, 1080}, 163},
        {{2560, 1440}, 1.0, {2560, 1440}, 126},
    };
    double last_world_w = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << " x " << c.window.y);
        const double scale = desk.scale_for(c.window);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        const Vec2 units = desk.size_for(c.window, scale);
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(desk.opening_chat(units), c.chat);
        const Json r = desk.at(units);
        ASSERT_FALSE(r.has("error")) << r.dump();
        const RectF world = FrameLayout::rect(r["world"]);
        EXPECT_EQ(FrameLayout::rect(r["chat"]["rect"]).h, c.chat);
        const double natural_h = world.w * desk.world_size.y / desk.world_size.x;
        EXPECT_GE(world.h, std::round(natural_h) - 1);
        const double on_screen = world.w * scale;
        EXPECT_GE(on_screen, last_world_w);
        last_world_w = on_screen;
    }
}

// On a phone every tab's content lies inside the drawer, and the drawer on the screen, at small
// and large phone screens; the drawer stands beside the buttons, clear of the status block and
// the chat; the battle list stands between the status block and the chat's veil.
TEST(FrameLayout, PhoneDrawerAndBattleListFitTheScreen) {
    const FrameLayout phone = shipped(true);
    const float margin = float(shipped_file()["phone"]["margin"].as_int());
    for (Vec2 window : {Vec2{900, 400}, Vec2{1280, 720}, Vec2{1800, 800}, Vec2{1024, 768},
                        Vec2{2400, 1080}, Vec2{2778, 1284}}) {
        SCOPED_TRACE(testing::Message() << window.x << " x " << window.y);
        const Vec2 size = phone.size_for(window, phone.scale_for(window));
        const Json r = phone.at(size);
        ASSERT_FALSE(r.has("error"));
        const RectF drawer = FrameLayout::rect(r["drawer"]);
        const float bottom = drawer.y + drawer.h;
        EXPECT_GE(drawer.y, margin);
        EXPECT_LE(bottom, size.y - margin);
        auto within = [&](const RectF& rc, const char* what) {
            EXPECT_GE(rc.y, drawer.y) << what;
            EXPECT_LE(rc.y + rc.h, bottom) << what;
            EXPECT_GE(rc.x, drawer.x) << what;
            EXPECT_LE(rc.x + rc.w, drawer.x + drawer.w) << what;
        };
        const Json& inv = r["inventory"];
        const Vec2 at = FrameLayout::point(inv["at"]);
        const Vec2 pitch = FrameLayout::point(inv["pitch"]), cell = FrameLayout::point(inv["cell"]);
        const float rows = float(inv["rows"].as_int()), columns = float(inv["columns"].as_int());
        within({at.x, at.y, (columns - 1) * pitch.x + cell.x, (rows - 1) * pitch.y + cell.y}, "bag grid");
        const RectF capacity = FrameLayout::rect(r["capacity"]["rect"]);
        EXPECT_EQ(capacity.h, float(shipped_file()["capacity"]["height"].as_int()));
        within(capacity, "capacity");
        within(FrameLayout::rect(r["equipment"]["back"]), "equipment");
        within(FrameLayout::rect(r["equipment"]["capacity"]["rect"]), "equipment capacity");
        for (const Json& b : r["bags"]["buttons"].elements()) within(FrameLayout::rect(b), "bag button");
        for (const Json& s : r["combat"]["switches"]["rects"].elements())
            within(FrameLayout::rect(s), "combat switch");
        EXPECT_LT(r["combat"]["legend"]["top"].as_real(), bottom);
        within(FrameLayout::rect(r["tasks"]["area"]), "quests");
        for (const Json& b : r["spells"]["buttons"]["buttons"].elements())
            within(FrameLayout::rect(b), "spell group");
        // Beside the buttons and clear of the status block and the chat.
        const RectF first_button = FrameLayout::rect(r["tabs_top"]["buttons"].at(0));
        EXPECT_LE(drawer.x + drawer.w, first_button.x);
        EXPECT_LE(drawer.y, first_button.y);
        const RectF status = FrameLayout::rect(r["status_box"]);
        const RectF veil = FrameLayout::rect(r["chat"]["veil"]);
        EXPECT_FALSE(overlap(drawer, status));
        EXPECT_FALSE(overlap(drawer, veil));
        const RectF battle = FrameLayout::rect(r["battle"]["rect"]);
        EXPECT_FALSE(overlap(battle, status)) << battle.y << " " << status.y + status.h;
        EXPECT_FALSE(overlap(battle, veil)) << battle.y + battle.h << " " << veil.y;
        // The list's rows below its filters and divider hold whole rows.
        const Json& b = r["battle"];
        const double header = b["filters"]["top"].as_real() + b["filters"]["cell"].as_real() +
                              b["divider"]["below"].as_real() + b["rows"]["top"].as_real();
        const double room = battle.h - header - b["rows"]["bottom"].as_real();
        const double spare = std::fmod(room - b["rows"]["first"].as_real() - b["rows"]["outfit"].as_real(),
                                       b["rows"]["pitch"].as_real());
        EXPECT_LT(spare, b["rows"]["pitch"].as_real() - b["rows"]["outfit"].as_real() + 1) << room;
    }
}
