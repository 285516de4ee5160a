// The skills table and its rows' geometry and levels.

#include "presentation/ui/tabs/skills_art.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../../../engine/temp_dir.h"
#include "engine/png.h"
#include "presentation/ui/frame/frame_layout.h"
#include "presentation/ui/hud_texts.h"
#include "tab_fixture.h"

namespace {

using engine::Json;

// Parses inline JSON for a layout or for texts. It uses EXPECT because a gtest ASSERT cannot stand
// in a function that returns a value; after a failure the caller goes on with an empty object.
Json section(const std::string& text) {
    std::string problem;
    auto parsed = Json::parse(text, &problem);
    EXPECT_TRUE(parsed) << problem;
    return parsed ? *parsed : Json::object();
}

// Seven rows with six gaps of 4 leave 200 - 24 = 176 units, which 7 does not divide. The rows must
// be 25 or 26 high, and together fill the rectangle without a leftover strip at the bottom.
TEST(SkillsArt, RowsShareTheirRectangleEvenly) {
    const Json skills = section(R"({"rows": [10, 20, 150, 200], "gap": 4, "icon": 16, "icon_x": 6})");
    // Starts one gap above the rectangle, so the first row passes through the same check as the
    // others and must begin at 20.
    double bottom = 20 - 4;
    for (int i = 0; i < 7; ++i) {
        const engine::RectF r = SkillsArt::row_rect(skills, i, 7);
        EXPECT_EQ(r.y, bottom + 4) << i;
        EXPECT_TRUE(r.h == 25 || r.h == 26) << r.h;
        bottom = r.y + r.h;
    }
    // The last row ends exactly at the rectangle's lower edge, 20 + 200.
    EXPECT_EQ(bottom, 220);
    // Across: 10 + 6 + half the icon's 16 is 24. Down: row 0 is 25 high from 20, so its middle is
    // 32.5, and the half is kept, not rounded.
    EXPECT_EQ(SkillsArt::row_icon_centre(skills, 0, 7), (engine::Vec2{24, 32.5f}));
}

// Loads the real table, so adding or removing a shipped skill changes the count of 8 expected
// here. The layout test below divides its rectangle by the same 8 and must follow.
TEST(SkillsArt, ShippedRowsAndTheirLevels) {
    const SkillsArt art = SkillsArt::load_from(tab_fixture::paths());
    ASSERT_EQ(art.problem, "");
    ASSERT_EQ(art.rows.size(), 8u);
    LocalPlayer player;
    player.stats.magic_level = 12;
    // Skill levels lie in an array indexed by the enum, while the magic level comes from the
    // stats. level_of has to choose between the two by the row.
    player.skill_levels[size_t(LocalPlayer::Skill::SWORD)] = 41;
    EXPECT_EQ(SkillsArt::level_of(art.rows[0], player), 12);
    SkillsArt::Row sword{"sword", {}, "Sword"};
    EXPECT_EQ(SkillsArt::level_of(sword, player), 41);
    SkillsArt::Row plain{"note", {}, ""};
    // -1 stands for a row that has no level, which keeps it apart from a real level of 0.
    EXPECT_EQ(SkillsArt::level_of(plain, player), -1);
}

// On the shipped layouts, desktop and phone, small and large windows, a row's level label and
// a three-digit level end inside the row's slab.
TEST(SkillsArt, ShippedLevelsEndInsideTheirRows) {
    FrameLayout layout(
        *Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), nullptr));
    FramePainter painter(*tab_fixture::content().theme);
    const auto texts = HudTexts::load_from(tab_fixture::paths());
    const std::string label = texts->section("skills").text("level");
    struct Case {
        bool phone;
        engine::Vec2 size;
    };
    // Desktop and phone use different placing functions, at and at_phone, so a change to one can
    // break its sizes while the other still passes.
    const Case cases[] = {{false, {1280, 720}}, {false, {800, 600}}, {false, {1920, 1080}},
                          {true, {1280, 720}},  {true, {844, 390}}};
    for (const Case& c : cases) {
        layout.phone = c.phone;
        const Json placed = c.phone ? layout.at_phone(c.size) : layout.at(c.size);
        const Json& skills = placed["skills"];
        const engine::RectF row = SkillsArt::row_rect(skills, 0, 8);
        ASSERT_GT(row.w, 0) << c.phone << " " << c.size.x;
        // Adds up the line as it is laid from the left: the label's start within the row, the
        // label's width, the gap and the width of "100".
        const double end = row.x + skills["level_x"].as_real() +
                           painter.text_extent(label, SkillsPainter::ROLE) +
                           skills["label_gap"].as_real() +
                           painter.text_extent("100", SkillsPainter::ROLE);
        // The limit lies one corner width inside the row's right edge, so the digits also keep off
        // the slab's corner piece.
        EXPECT_LE(end, row.x + row.w - skills["corner"].as_real())
            << (c.phone ? "phone " : "desktop ") << c.size.x << "x" << c.size.y;
    }
}

// Each case writes its own skills.json over the last one and loads it afresh. Rows read before the
// bad one stay in the table: in the second case "a" is kept while "ride" is refused, which leaves
// one row.
TEST(SkillsArt, Problems) {
    TempDir dir;
    ASSERT_EQ(engine::Files::make_dirs(dir.file("data/ui")), "");
    ASSERT_TRUE(engine::Png::save(engine::Image::make(16, 16), dir.file("icon.png")));
    // The same directory serves as both roots, so no shipped file can stand in for one that a case
    // leaves out.
    const engine::Paths paths(dir.path(), dir.path());
    struct Case {
        const char* file;
        const char* problem;
        size_t rows;
    };
    const Case cases[] = {
        {R"({"rows": {}})", "data/ui/skills.json is not a JSON object with its rows", 0},
        {R"({"rows": [{"name": "a", "icon": "icon.png"}, {"name": "ride", "icon": "icon.png",
             "source": "riding"}]})",
         "the skill ride reads riding, no skill of the server", 1},
        {R"({"rows": [{"name": "b", "icon": "../icon.png"}]})", "no icon ../icon.png for the skill b", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(engine::Files::write_atomic(dir.file("data/ui/skills.json"), c.file), "");
        const SkillsArt art = SkillsArt::load_from(paths);
        EXPECT_EQ(art.problem, c.problem);
        EXPECT_EQ(art.rows.size(), c.rows);
    }
}

TEST(SkillsPainter, NamesFallBackToTheirKeysAndLevelsAreLabelled) {
    const Json layout = tab_fixture::layout();
    const EquipmentArt art = EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    SkillsArt table;
    // The first row has a text and a level. The second has neither, so its own key must be drawn
    // and its level column must stay empty.
    table.rows = {{"fist", {}, "fist"}, {"unnamed", {}, ""}};
    FramePainter painter(*tab_fixture::content().theme);
    // At scale 1.0 layout units equal pixels, which lets inked use the row rectangles directly as
    // pixel positions.
    painter.start_frame(180, 250, 1.0);
    SkillsPainter skills(painter, art, table,
                         HudTextSection(section(R"({"names": {"fist": "Fist"}, "level": "Lv"})")));
    LocalPlayer player;
    skills.paint(layout["skills"], player);
    // A missing name text falls back to the key without being reported as a problem.
    EXPECT_TRUE(skills.problems().empty());
    // Counts pixels of exactly the named colour between two offsets from the row's left edge.
    // Blended glyph edges do not match, so the checks ask for more than 0 or exactly 0 and for no
    // fixed number. Names are sought from 30 to 86, labels and levels from 86 to 144.
    auto inked = [&](int row, double from, double to, const char* colour) {
        const engine::RectF r = SkillsArt::row_rect(layout["skills"], row, 2);
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x + from); x < int(r.x + to); ++x)
                n += painter.canvas.pixel(x, y) == painter.colour_of(colour);
        return n;
    };
    EXPECT_GT(inked(0, 30, 86, "text_option"), 0);
    EXPECT_GT(inked(0, 86, 144, "gold_light"), 0);   // the level number
    EXPECT_GT(inked(1, 30, 86, "text_option"), 0);   // "unnamed" itself
    EXPECT_EQ(inked(1, 86, 144, "gold_light"), 0);   // no level, no label
}

// A long name never runs into its level's label: at the shipped frame scales the label starts at
// least a label gap after the last inked pixel of the widest name, and the labels of all rows
// stand in one column.
TEST(SkillsPainter, ALongNameKeepsClearOfTheLevel) {
    const Json layout = tab_fixture::layout();
    const EquipmentArt art = EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    SkillsArt table;
    table.rows = {{"fist", {}, "fist"}, {"shielding", {}, "shielding"}};
    const double gap = layout["skills"]["label_gap"].as_real();
    // Glyph widths and positions are rounded differently at each scale, so a gap that holds at 1.0
    // proves nothing for the other two.
    for (const double scale : {0.8333, 1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // A new painter for each scale keeps ink from the previous pass out of the measurement.
        FramePainter painter(*tab_fixture::content().theme);
        // The added pixel makes up for the cut by int: 180 * 0.8333 is just under 150 and would
        // become 149.
        painter.start_frame(int(180 * scale) + 1, int(250 * scale) + 1, scale);
        SkillsPainter skills(painter, art, table,
                             HudTextSection(section(R"({"names": {"fist": "Fist", "shielding": "Shieldingwide"},
                                                        "level": "Level"})")));
        LocalPlayer player;
        skills.paint(layout["skills"], player);
        // Returns the leftmost and rightmost column holding exactly this colour within a row, with
        // the row's layout units turned into pixels by the scale.
        auto ink_span = [&](int row, const char* colour) {
            const engine::RectF r = SkillsArt::row_rect(layout["skills"], row, 2);
            // These start values mean "nothing found": any real pixel lowers the first and raises
            // the last.
            int first = 1 << 20, last = -1;
            for (int y = int(r.y * scale); y < int((r.y + r.h) * scale); ++y)
                for (int x = int(r.x * scale); x < int((r.x + r.w) * scale); ++x)
                    if (painter.canvas.pixel(x, y) == painter.colour_of(colour)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            return std::make_pair(first, last);
        };
        const auto name = ink_span(1, "text_option");
        const auto label = ink_span(1, "text_option_off");
        const auto fist_label = ink_span(0, "text_option_off");
        // Must come before the gap check. A label that was never drawn would have its first column
        // at 1 << 20 and would pass that check with ease.
        ASSERT_GE(name.second, 0);
        ASSERT_GE(label.second, 0);
        // The gap is given in layout units and has to grow with the scale: at 1.5 it must be one
        // and a half times as many pixels.
        EXPECT_GE(label.first - name.second, gap * scale) << "the name runs into Level";
        // Row 0 has the short name "Fist". If each label were placed after its own name, the two
        // would start far apart; one pixel is left for rounding.
        EXPECT_NEAR(label.first, fist_label.first, 1) << "the labels leave their column";
    }
}

}  // namespace
