/*
 * Checks how a FrameTheme turns JSON into a Theme of colours, constants and fonts, and when it
 * refuses to. Most tests make their JSON with small_theme, a table that passes every check, add or
 * remove one thing and build it in memory; tests of file handling write data/ui/theme.json under a
 * temporary root instead. A refusal shows as a null theme plus log lines, so a LogCapture is
 * opened before the call that may log. The log texts are mostly compared whole, which makes their
 * wording and order part of what is fixed here.
 */
#include "presentation/frame_theme.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "kit_fixture.h"
#include "../engine/temp_dir.h"

namespace {

using engine::Color;
using kit_test::build_small;
using kit_test::small_theme;

TEST(FrameTheme, TheShippedThemeLoadsWholeAndReadable) {
    engine::LogCapture log;
    std::unique_ptr<Theme> theme = FrameTheme::load_from(kit_test::source_paths());
    ASSERT_TRUE(theme);
    // front() is evaluated only when the check fails, because the streamed part belongs to the
    // failure branch; on an empty log it is not reached.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    for (const auto& [key, ratio] : FrameTheme::contrasts(*theme))
        EXPECT_GE(ratio, FrameTheme::MIN_CONTRAST) << key;
    for (std::string_view name : FrameTheme::KIT_COLOURS) EXPECT_TRUE(theme->has_colour(name));
    // Both halves of a role are needed: the font itself and its size, which is kept apart as a
    // constant in tenths of a pixel.
    for (std::string_view role : FrameTheme::KIT_FONTS) {
        EXPECT_TRUE(theme->has_font(role)) << role;
        EXPECT_GT(theme->constant(FrameTheme::font_tenths(role)), 0) << role;
    }
    std::unique_ptr<Theme> login = FrameTheme::for_login(*theme, kit_test::source_paths());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->name, theme->name + " login");
    EXPECT_EQ(login->colour("gold"), theme->colour("gold"));  // what "login" does not name stays
    // Compares the font objects, not their content: the login copy must not load the font files a
    // second time.
    EXPECT_EQ(login->font("chat").font, theme->font("chat").font);  // fonts are shared
}

TEST(FrameTheme, ContrastIsTheLuminanceRatio) {
    // White has luminance 1 and black 0, and 0.05 is added to each: 1.05 / 0.05 = 21, the largest
    // ratio there is. Equal colours give 1, the smallest.
    EXPECT_NEAR(FrameTheme::contrast({255, 255, 255, 255}, {0, 0, 0, 255}), 21.0, 1e-9);
    EXPECT_NEAR(FrameTheme::contrast({90, 40, 200, 255}, {90, 40, 200, 255}), 1.0, 1e-9);
    // Alpha plays no part, so a transparent colour counts like its opaque twin.
    EXPECT_NEAR(FrameTheme::contrast({90, 40, 200, 255}, {90, 40, 200, 0}), 1.0, 1e-9);
}

TEST(FrameTheme, ColoursAreHexTextsOfSixOrEightDigits) {
    // Six digits give alpha 255, and eight take it from the last pair, 0x80 = 128. Five and seven
    // digits sit on either side of the allowed lengths.
    const struct {
        const char* text;
        bool ok;
        Color colour;
    } cases[] = {
        {"#ff8000", true, {255, 128, 0, 255}},  {"#FF800080", true, {255, 128, 0, 128}},
        {"ff8000", false, {}},                  {"#ff800", false, {}},
        {"#ff80000", false, {}},                {"#gg8000", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        Color out;
        EXPECT_EQ(FrameTheme::parse_colour(c.text, out), c.ok) << c.text;
        // After a refusal the test leaves open what the output colour holds.
        if (c.ok) {
            EXPECT_EQ(out, c.colour) << c.text;
        }
    }
}

// A grey on black whose ratio is a little under 4.5 while "%.1f" shows it as 4.5.
Color grey_just_under() {
    for (int v = 0; v < 256; ++v) {
        const Color grey = {uint8_t(v), uint8_t(v), uint8_t(v), 255};
        const double ratio = FrameTheme::contrast(grey, {0, 0, 0, 255});
        // From 4.45 on, one decimal prints as 4.5, so this grey looks good enough in the message
        // and still fails. It catches a check that compares the rounded number instead of the
        // ratio itself.
        if (ratio >= 4.45 && ratio < 4.5) return grey;
    }
    // No grey in the range: the caller recognises this by alpha 0, since a grey that was found has
    // 255.
    return {};
}

// small_theme already gives these keys in white and puts the extra members behind them, so the
// test also relies on the later of two equal JSON keys winning.
TEST(FrameTheme, EveryTextUnderTheContrastRuleIsLoggedThenTheThemeIsRefused) {
    const Color grey = grey_just_under();
    ASSERT_GT(grey.a, 0);
    // Room for '#', six digits and the closing zero, exactly 8.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", grey.r, grey.g, grey.b);
    // "name" and "task" drawn in that grey on their (black) grounds.
    const std::string json = small_theme(
        "", std::string(",\"name\": \"") + hex + "\", \"task\": \"" + hex + "\"");
    engine::LogCapture log;
    // Both texts must be in the log although the first alone would refuse the theme: the check
    // goes through to the end before it gives up.
    EXPECT_FALSE(build_small(json));
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(log.errors()[0], "Frame theme small: name text reaches only 4.5:1 (at least 4.5)");
    EXPECT_EQ(log.errors()[1], "Frame theme small: task text reaches only 4.5:1 (at least 4.5)");

    log.clear();
    EXPECT_TRUE(build_small(small_theme()));
    EXPECT_TRUE(log.errors().empty());
}

TEST(FrameTheme, AFloatingKindWithoutInkRefusesTheTheme) {
    std::string json = small_theme();
    // The search text includes the comma, so that erasing it leaves valid JSON. It must match the
    // spacing small_theme writes, and the assertion below stops the test if that changes.
    const size_t at = json.find("\"fire\": \"#ffffff\",");
    ASSERT_NE(at, std::string::npos);
    json.erase(at, std::string("\"fire\": \"#ffffff\",").size());
    engine::LogCapture log;
    EXPECT_FALSE(build_small(json));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Frame theme small: no ink for the floating fire text"});
}

TEST(FrameTheme, EntriesFromEveryKey) {
    // The numbers are picked so that each way of rounding gives a different result: 12.5 and 0.125
    // for values kept in finer units, 4.9, -2.5 and 2.7 for values cut to whole ones.
    const std::string fonts = ",\"fonts\": {\"body\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 12.5, \"space\": 0.125},"
                              "\"gap\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 10, \"word_gap\": 2.7},"
                              "\"bold\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 10, \"weight\": 700}}"
                              ",\"indicators\": {\"life\": [\"#100000\", \"#200000\", \"#300000\", "
                              "\"#400000\"]}, \"stances\": {\"calm\": [\"#000010\"]}"
                              ",\"radii\": {\"cell\": 4.9}, \"world\": {\"edge\": -2.5, \"diamond\": 5}"
                              ",\"minimap_rim\": {\"gold\": 2}";
    std::unique_ptr<Theme> theme = build_small(small_theme(",\"gold\": \"#402010\"", "", fonts));
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->name, "small");
    EXPECT_EQ(theme->colour("gold"), (Color{0x40, 0x20, 0x10, 255}));
    EXPECT_EQ(theme->colour("text_name"), (Color{255, 255, 255, 255}));
    EXPECT_EQ(theme->colour(FrameTheme::floating_ink(FloatingText::Kind::MANA)),
              (Color{255, 255, 255, 255}));
    EXPECT_EQ(theme->colour("nothing"), (Color{0, 0, 0, 255}));  // missing: opaque black
    // A list becomes a count under name_tones and one colour per entry numbered from 0, so four
    // tones end at life_3.
    EXPECT_EQ(theme->constant("life_tones"), 4);
    EXPECT_EQ(theme->colour("life_3"), (Color{0x40, 0, 0, 255}));
    EXPECT_EQ(theme->constant("calm_tones"), 1);
    EXPECT_EQ(theme->constant("radius_cell"), 4);  // cut toward zero
    // Cutting gives -2, where rounding down would give -3.
    EXPECT_EQ(theme->constant("world_edge"), -2);
    EXPECT_EQ(theme->constant("minimap_rim_gold"), 2);
    EXPECT_EQ(theme->constant("font_body_tenths"), 125);
    // Letter space is rounded, not cut: 0.125 is 12.5 hundredths and becomes 13.
    EXPECT_EQ(theme->constant("font_body_space_hundredths"), 13);
    EXPECT_EQ(theme->constant("font_gap_space_hundredths"), 0);
    // A role that sets neither a word gap nor a weight uses the loaded font as it is; either
    // setting gives the role a variation of its own.
    EXPECT_FALSE(theme->font("body").variation);  // the file's font itself
    EXPECT_TRUE(theme->font("gap").variation);
    EXPECT_EQ(theme->font("gap").word_gap, 2.0f);
    EXPECT_EQ(theme->font("gap").weight, 0.0f);  // the file's own weight
    EXPECT_EQ(theme->font("bold").weight, 700.0f);
    EXPECT_EQ(theme->font("body").font, theme->font("bold").font);  // one file, one font
    // An unknown role still yields a usable font, so a caller that needs to know whether a role
    // exists has to ask has_font.
    EXPECT_EQ(theme->font("missing").font, theme->font("body").font);  // the fallback

    // The phone zoom multiplies the tenths of the roles it names, in place.
    TempDir dir;
    engine::Files::make_dirs(dir.file("data/ui"));
    engine::Files::write_atomic(dir.file("data/ui/theme.json"),
                                R"({"phone_font_zoom": {"body": 1.2, "other": 2}})");
    // The zoom is read from the file under the given root, not from the theme: 125 x 1.2 = 150,
    // while gap, which the file does not name, keeps its 100. The entry "other" matches no role of
    // this theme.
    FrameTheme::zoom_for_phone(*theme, engine::Paths(dir.path(), dir.path()));
    EXPECT_EQ(theme->constant("font_body_tenths"), 150);
    EXPECT_EQ(theme->constant("font_gap_tenths"), 100);
}

TEST(FrameTheme, FontsMustBeReadableFilesInsideTheData) {
    // In turn: a file that does not exist, an absolute path, a path that climbs out with "..", a
    // file that is no font, and an empty path. All end in the same message, logged once.
    for (const char* file : {"assets/fonts/none.ttf", "/etc/passwd", "../assets/fonts/x.ttf",
                             "data/ui/texts.json", ""}) {
        SCOPED_TRACE(file);
        engine::LogCapture log;
        const std::string fonts =
            std::string(",\"fonts\": {\"body\": {\"file\": \"") + file + "\", \"size\": 12}}";
        EXPECT_FALSE(build_small(small_theme("", "", fonts)));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("Frame theme: cannot read the font"), std::string::npos);
    }
}

TEST(FrameTheme, NamesTheKitReadsAreCheckedAtLoadEachReportedOnce) {
    const std::string_view colours[] = {"gold", "well"};
    const std::string_view fonts[] = {"chat"};
    const std::string_view constants[] = {"radius_cell"};
    engine::LogCapture log;
    // Calls build directly because build_small passes an empty list of required names. "well" is
    // present and so stays out of the log; the three others are reported together, in the order
    // colours, constants, fonts, which differs from the order in Names.
    EXPECT_FALSE(FrameTheme::build(kit_test::parse(small_theme(",\"well\": \"#101010\"")),
                                   kit_test::source_paths(), {colours, fonts, constants}));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Frame theme small: no colour gold",
                                                      "Frame theme small: no constant radius_cell",
                                                      "Frame theme small: no font chat"}));
}

TEST(FrameTheme, UnusableFilesSayWhy) {
    const struct {
        const char* content;  // nullptr: no file
        const char* logged;
    } cases[] = {
        {nullptr, "Frame theme: no data/ui/theme.json"},
        {"[1, 2]", "Frame theme: data/ui/theme.json is not a JSON object"},
        {"{\"name\": ", "Frame theme: data/ui/theme.json is not a JSON object"},
        {"{}", "Frame theme: data/ui/theme.json holds no theme"},
        {R"({"name": "x", "colours": []})", "Frame theme x: \"colours\" must be an object"},
        {R"({"name": "x", "colours": {"gold": "gold"}})",
         "Frame theme x: \"colours\".\"gold\" is not a colour (#rrggbb or #rrggbbaa)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        // A new directory for each case, so no case sees the file another one wrote.
        TempDir dir;
        engine::Files::make_dirs(dir.file("data/ui"));
        // With nullptr the directory exists but the file does not, which is told apart from a file
        // that cannot be parsed.
        if (c.content) engine::Files::write_atomic(dir.file("data/ui/theme.json"), c.content);
        engine::LogCapture log;
        EXPECT_FALSE(FrameTheme::load_from(engine::Paths(dir.path(), dir.path())));
        // Comparing the whole list also shows that one bad file gives one message.
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.logged});
    }
}

TEST(FrameTheme, TheLoginCopyLaysTheLoginColoursOverACopy) {
    TempDir dir;
    engine::Files::make_dirs(dir.file("data/ui"));
    // The file holds nothing but the login part: the base comes from the theme in memory, and only
    // the colours to lay over it are read. Names under "text" land with the text_ prefix, as in a
    // full theme.
    engine::Files::write_atomic(dir.file("data/ui/theme.json"),
                                R"({"login": {"colours": {"gold": "#010203"},
                                              "text": {"name": "#040506"}}})");
    const engine::Paths paths(dir.path(), dir.path());
    std::unique_ptr<Theme> theme = build_small(small_theme(",\"gold\": \"#402010\", \"well\": \"#111111\""));
    ASSERT_TRUE(theme);
    std::unique_ptr<Theme> login = FrameTheme::for_login(*theme, paths);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->name, "small login");
    EXPECT_EQ(login->colour("gold"), (Color{1, 2, 3, 255}));
    EXPECT_EQ(login->colour("text_name"), (Color{4, 5, 6, 255}));
    EXPECT_EQ(login->colour("well"), (Color{17, 17, 17, 255}));
    EXPECT_EQ(theme->colour("gold"), (Color{0x40, 0x20, 0x10, 255}));  // the theme is untouched

    engine::Files::write_atomic(dir.file("data/ui/theme.json"), "{\"name\": \"x\"}");
    engine::LogCapture log;
    // The file is read again on each call, so the replaced content counts at once. Without a login
    // part the result is null, not a plain copy of the theme.
    EXPECT_FALSE(FrameTheme::for_login(*theme, paths));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"Frame theme: no login colours in data/ui/theme.json"});
}

}  // namespace
