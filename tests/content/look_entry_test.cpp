/*
 * Checks the readers that turn pieces of a JSON look entry into typed values: counts, lengths,
 * spans, colours and lights, and then the loading of models. The field readers return an empty
 * string on success or a short reason, and write their results into targets the caller passes. The
 * readers of a single colour and of a light return an optional instead. None of them is given a
 * name for the art being read, so refuse joins a reason to the caller's prefix and logs it as one
 * line.
 */
#include <gtest/gtest.h>

#include "../engine/json_text.h"
#include "content/look_entry.h"
#include "content_fixture.h"
#include "engine/log.h"

namespace {

using engine::Json;

using json_text::parse;

// Fields are read in the order listed, and each good one is written before the next is looked at.
// A failure therefore leaves the earlier targets filled and the later ones as they were: with msec
// 300 and a bad frames, msec is 300 and frames is still -1.
TEST(LookEntryTest, CountsDropTheFractionAndStopAtTheFirstBadField) {
    struct Case {
        const char* entry;
        const char* reason;
        int msec, frames;
    };
    // 1e12 does not fit an int and is held at 1000000000. -0.5 would become 0 if its fraction were
    // dropped first, yet it is refused, so the sign is judged before that. Quoted numbers, missing
    // keys and an entry that is an array share one reason.
    const Case cases[] = {
        {R"({"msec": 2.9, "frames": 4})", "", 2, 4},
        {R"({"msec": 0, "frames": 1e12})", "", 0, 1000000000},
        {R"({"msec": 300, "frames": -0.5})", "no count frames", 300, -1},
        {R"({"msec": "300", "frames": 4})", "no count msec", -1, -1},
        {R"({"frames": 4})", "no count msec", -1, -1},
        {R"([300, 4])", "no count msec", -1, -1},
    };
    for (const Case& c : cases) {
        // No count can be negative, so a -1 after the call shows that the target was left alone.
        int msec = -1, frames = -1;
        EXPECT_EQ(LookEntry::counts(parse(c.entry), {{"msec", &msec}, {"frames", &frames}}),
                  c.reason)
            << c.entry;
        EXPECT_EQ(msec, c.msec) << c.entry;
        EXPECT_EQ(frames, c.frames) << c.entry;
    }
}

TEST(LookEntryTest, LengthsKeepTheReal) {
    double width = -1, gravity = -1;
    EXPECT_EQ(LookEntry::lengths(parse(R"({"width_tiles": 0.25, "gravity_tiles": 3})"),
                                 {{"width_tiles", &width}, {"gravity_tiles", &gravity}}),
              "");
    EXPECT_DOUBLE_EQ(width, 0.25);
    EXPECT_DOUBLE_EQ(gravity, 3);
    // A negative number and a boolean get the same reason, so true is not taken for 1.
    EXPECT_EQ(LookEntry::lengths(parse(R"({"width_tiles": -0.1})"), {{"width_tiles", &width}}),
              "no length width_tiles");
    EXPECT_EQ(LookEntry::lengths(parse(R"({"width_tiles": true})"), {{"width_tiles", &width}}),
              "no length width_tiles");
}

TEST(LookEntryTest, SpansAreOrderedPairs) {
    struct Case {
        const char* value;
        bool good;
    };
    // Equal ends and negative ends are good. What fails is a falling pair, a list of any length
    // but two, a quoted number, or a value that is no list.
    const Case cases[] = {
        {"[2, 2]", true},     {"[-1, 2.5]", true},   {"[3, 2]", false}, {"[1]", false},
        {"[1, 2, 3]", false}, {"[1, \"2\"]", false}, {"2", false},      {"null", false},
    };
    for (const Case& c : cases) {
        // None of the good values holds -9, so a bad value that wrote even one end would show in
        // the comparison below.
        LookSpan span{-9, -9};
        const std::string reason = LookEntry::span(
            parse(std::string(R"({"life_msec": )") + c.value + "}"), "life_msec", span);
        if (c.good) {
            EXPECT_EQ(reason, "") << c.value;
            EXPECT_LE(span.smallest, span.biggest) << c.value;
        } else {
            EXPECT_EQ(reason, "no life_msec [smallest, biggest]") << c.value;
            EXPECT_EQ(span, (LookSpan{-9, -9})) << c.value;
        }
    }
    // The loop only checks that the ends are in order; this pins which number lands in which end.
    LookSpan span;
    ASSERT_EQ(LookEntry::span(parse(R"({"s": [-1, 2.5]})"), "s", span), "");
    EXPECT_EQ(span, (LookSpan{-1, 2.5}));
}

TEST(LookEntryTest, ColoursFollowTheDigitRule) {
    struct Case {
        const char* text;
        std::optional<LookColor> color;
    };
    const float h = 0x80 / 255.0f;
    // A single digit is doubled, so 8 reads as 0x88, and case does not matter. Three, four, six or
    // eight digits are taken, after one # at most. "12345g" has a good length and fails on its
    // last character alone.
    const Case cases[] = {
        {"F80", LookColor{1, 0x88 / 255.0f, 0, 1}},
        {"#f80", LookColor{1, 0x88 / 255.0f, 0, 1}},
        {"ff000080", LookColor{1, 0, 0, h}},
        {"#FF0000", LookColor{1, 0, 0, 1}},
        // Four digits are red, green, blue and alpha, one digit each: yellow, see-through.
        {"ff00", LookColor{1, 1, 0, 0}},
        {"red", std::nullopt},
        {"fff0f", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"12345g", std::nullopt},
        {"##fff", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<LookColor> got = LookEntry::color(std::string_view(c.text));
        // This has to stop the test on a mismatch, since the lines below reach into both
        // optionals.
        ASSERT_EQ(got.has_value(), c.color.has_value()) << c.text;
        if (got) {
            EXPECT_FLOAT_EQ(got->r, c.color->r) << c.text;
            EXPECT_FLOAT_EQ(got->g, c.color->g) << c.text;
            EXPECT_FLOAT_EQ(got->b, c.color->b) << c.text;
            EXPECT_FLOAT_EQ(got->a, c.color->a) << c.text;
        }
    }
    // Only text is a colour; a JSON number is refused even though its hex digits would spell one.
    EXPECT_FALSE(LookEntry::color(Json::integer(0xfff)));
}

TEST(LookEntryTest, ColorsReadEachNameInOrder) {
    LookEntry::Colors read;
    EXPECT_EQ(LookEntry::colors(parse(R"({"colors": {"core": "fff", "rim": "#00f8"}})"),
                                {"core", "rim"}, read),
              "");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("rim"), (LookColor{0, 0, 1, 0x88 / 255.0f}));

    // Emptied so that the size checked below counts only what the next call reads.
    read.clear();
    // "core" is stored before "rim" fails, and "tip" is not reached, which leaves one colour in
    // the map. A caller must not take a filled map for success.
    EXPECT_EQ(LookEntry::colors(parse(R"({"colors": {"core": "fff", "rim": "blue"}})"),
                                {"core", "rim", "tip"}, read),
              "no colour rim");
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(LookEntry::colors(parse(R"({"colors": ["fff"]})"), {"core"}, read), "no colour core");
    EXPECT_EQ(LookEntry::colors(parse(R"({})"), {"tip"}, read), "no colour tip");
}

TEST(LookEntryTest, LightsAreWholeAndInRange) {
    struct Case {
        const char* light;
        std::optional<LookLight> read;
    };
    // The fraction is dropped before the range is checked: 215.5 becomes 215 and passes, while an
    // intensity of 0.9 becomes 0 and fails. 215 is the highest colour taken.
    const Case cases[] = {
        {R"({"intensity": 1, "color": 215})", LookLight{1, 215}},
        {R"({"intensity": 4.7, "color": 215.5})", LookLight{4, 215}},
        {R"({"intensity": 0.9, "color": 3})", std::nullopt},
        {R"({"intensity": 2, "color": 216})", std::nullopt},
        {R"({"intensity": 2, "color": -1})", std::nullopt},
        {R"({"intensity": 2})", std::nullopt},
        {R"({"intensity": "2", "color": 3})", std::nullopt},
        {R"([2, 3])", std::nullopt},
    };
    // Captured to show that a refused or absent light logs nothing; telling anyone about it is
    // left to the caller.
    engine::LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(LookEntry::light(parse(std::string(R"({"light": )") + c.light + "}"), "light"),
                  c.read)
            << c.light;
    }
    EXPECT_EQ(LookEntry::light(parse("{}"), "light"), std::nullopt);
    EXPECT_TRUE(log.errors().empty());
}

TEST(LookEntryTest, RefusalsAreOneLineInTheReadersForm) {
    engine::LogCapture log;
    // The first argument is a format whose %s takes the reason, so each reader supplies its own
    // prefix.
    LookEntry::refuse("Beam art: %s", "no light");
    LookEntry::refuse("Crown art: %s", "the order " + LookEntry::number_text(1.5) + " is no place");
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Beam art: no light",
                                                      "Crown art: the order 1.5 is no place"}));
    // Whole numbers are written without a decimal point, though number_text also takes reals.
    EXPECT_EQ(LookEntry::number_text(40), "40");
    EXPECT_EQ(LookEntry::number_text(-2), "-2");
    EXPECT_EQ(LookEntry::number_text(1.6), "1.6");
}

}  // namespace

namespace {

class LookFilesTest : public ContentFixture {};

TEST_F(LookFilesTest, ReadsEachModelOnceAndOnlyInsideTheData) {
    write(
        "assets/effects3d/one.gltf",
        R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"name": "q0"}]})");
    // One LookFiles serves all the requests below, since the sharing checked here is between calls
    // on the same object.
    LookFiles files(paths);
    std::string problem;
    const auto model = files.model("assets/effects3d/one.gltf", &problem);
    ASSERT_TRUE(model) << problem;
    // The same pointer comes back, so callers share one model and a change made through one would
    // show in the others.
    EXPECT_EQ(files.model("assets/effects3d/one.gltf", &problem), model);
    ASSERT_NE(model->root->find("q0"), nullptr);

    EXPECT_FALSE(files.model("assets/effects3d/none.glb", &problem));
    EXPECT_FALSE(problem.empty());
    // Cleared so that the next text can only come from the next call.
    problem.clear();
    // A path that climbs out with .. and an absolute path are both refused with a reason about
    // where they lead, not about a file that can't be read.
    EXPECT_FALSE(files.model("../outside.glb", &problem));
    EXPECT_EQ(problem, "it lies outside the data");
    problem.clear();
    EXPECT_FALSE(files.model("/etc/passwd", &problem));
    EXPECT_EQ(problem, "it lies outside the data");
}

}  // namespace
