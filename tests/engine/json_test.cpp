/*
 * Checks how JSON text becomes a value, how typed fields are read from it, and how it is written
 * back. Parsing and loading give a result that tests as false on failure and leave the reason in
 * the string passed by pointer; the typed readers return a bool and write their reason into a
 * string passed by reference. The tests look at the result first and at the wording of the reason
 * after it. Values are also dumped and parsed again to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "temp_dir.h"

using engine::Json;
using engine::JsonRead;

TEST(Json, TypedReads) {
    std::string problem;
    auto j = Json::parse(
        R"({"count": 3, "whole_real": 4.0, "ratio": 0.5, "name": "moss", "on": true,
            "list": [1], "obj": {}, "big": 18446744073709551615, "n": null})",
        &problem);
    ASSERT_TRUE(j) << problem;
    int64_t i = 0;
    double d = 0;
    std::string t;
    bool b = false;
    EXPECT_TRUE(JsonRead::integer(*j, "count", i, problem));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(JsonRead::integer(*j, "whole_real", i, problem));
    EXPECT_EQ(i, 4);
    struct Bad {
        const char* key;
        const char* problem;
    };
    // A fraction, a wrong type, an absent key and an explicit null share one wording. The same
    // string is used for each case, so a reader must replace the old reason, not add to it.
    const Bad bad_integers[] = {{"ratio", "\"ratio\" must be a whole number"},
                                {"name", "\"name\" must be a whole number"},
                                {"on", "\"on\" must be a whole number"},
                                {"missing", "\"missing\" must be a whole number"},
                                {"n", "\"n\" must be a whole number"}};
    for (const Bad& c : bad_integers) {
        EXPECT_FALSE(JsonRead::integer(*j, c.key, i, problem));
        EXPECT_EQ(problem, c.problem);
    }
    // The last two arguments bound the value: 3 lies outside 5 to 10, and the reason then names
    // the range as well.
    EXPECT_FALSE(JsonRead::integer(*j, "count", i, problem, 5, 10));
    EXPECT_EQ(problem, "\"count\" must be a whole number from 5 to 10");
    EXPECT_TRUE(JsonRead::number(*j, "count", d, problem));
    // 18446744073709551615 is 2^64 - 1, too large for int64_t, yet it must still read as a double.
    EXPECT_TRUE(JsonRead::number(*j, "big", d, problem));
    EXPECT_FALSE(JsonRead::number(*j, "name", d, problem));
    EXPECT_TRUE(JsonRead::text(*j, "name", t, problem));
    EXPECT_FALSE(JsonRead::text(*j, "count", t, problem));
    EXPECT_EQ(problem, "\"count\" must be a text");
    EXPECT_TRUE(JsonRead::boolean(*j, "on", b, problem));
    EXPECT_FALSE(JsonRead::boolean(*j, "count", b, problem));
    EXPECT_TRUE(JsonRead::array(*j, "list", problem));
    EXPECT_FALSE(JsonRead::array(*j, "obj", problem));
    EXPECT_TRUE(JsonRead::object(*j, "obj", problem));
    EXPECT_FALSE(JsonRead::object(*j, "list", problem));
    // Looking up an absent key or an index past the end gives a null value, so lookups can be
    // chained without a check at each step.
    EXPECT_TRUE((*j)["missing"].is_null());
    EXPECT_TRUE((*j)["list"].at(5).is_null());
}

TEST(Json, FormatIsComparedAsANumber) {
    struct Case {
        const char* text;
        bool ok;
    };
    // 2, 2.0 and 2e0 are the same number and pass. A text, a fraction, an absent key and a root
    // that is not an object are refused with the same reason.
    const Case cases[] = {{R"({"format": 2})", true},
                          {R"({"format": 2.0})", true},
                          {R"({"format": 2e0})", true},
                          {R"({"format": "2"})", false},
                          {R"({"format": 3})", false},
                          {R"({"format": 2.5})", false},
                          {R"({})", false},
                          {R"([2])", false}};
    for (const Case& c : cases) {
        std::string problem;
        auto j = Json::parse(c.text, &problem);
        ASSERT_TRUE(j) << c.text;
        EXPECT_EQ(JsonRead::format(*j, 2, problem), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(problem, "\"format\" must be 2");
        }
    }
}

TEST(Json, BadAndHostileTextsAreRefused) {
    // A million open brackets must end in an ordinary refusal, where a parser recursing without a
    // limit could run out of stack.
    const std::string deep_array(1000000, '[');
    std::string deep_object;
    for (int i = 0; i < 100000; i++) deep_object += "{\"a\":";
    const std::string bad[] = {
        "",           "{",  "[1,]", "{\"a\" 1}", "nul",      "\"\xff\xfe\"", "[1] trailing",
        "{\"a\":1,}", "01", "NaN",  deep_array,  deep_object};
    for (const std::string& text : bad) {
        std::string problem;
        EXPECT_FALSE(Json::parse(text, &problem)) << text.substr(0, 40);
        EXPECT_FALSE(problem.empty());
    }
    std::string problem;
    // Both texts are balanced, so depth is the only thing that differs: 200 levels pass and 300 do
    // not, which puts the limit between them.
    EXPECT_TRUE(Json::parse(std::string(200, '[') + std::string(200, ']'), &problem)) << problem;
    EXPECT_FALSE(Json::parse(std::string(300, '[') + std::string(300, ']'), &problem));
    EXPECT_NE(problem.find("nested too deeply"), std::string::npos) << problem;
}

TEST(Json, RoundTripKeepsOrderTypesAndEscapes) {
    const char* text =
        R"({"z":1,"a":[true,false,null,-5,2.5,1e+100,"q\"\\\n\u0001é"],"m":{"k":{}},"e":[]})";
    std::string problem;
    auto j = Json::parse(text, &problem);
    ASSERT_TRUE(j) << problem;
    // Members stay in the order of the text; sorted keys would put "a" first.
    EXPECT_EQ(j->members().front().first, "z");
    EXPECT_TRUE((*j)["a"].at(3).is_integer());
    EXPECT_FALSE((*j)["a"].at(4).is_integer());
    std::string one_line = j->dump();
    auto back = Json::parse(one_line, &problem);
    ASSERT_TRUE(back) << one_line;
    // Equal values alone would not show a change in order or number format, so the second dump
    // must also match the first byte for byte.
    EXPECT_TRUE(*back == *j);
    EXPECT_EQ(back->dump(), one_line);
    auto pretty = Json::parse(j->dump(2), &problem);
    ASSERT_TRUE(pretty);
    EXPECT_TRUE(*pretty == *j);

    Json built = Json::object();
    built.set("b", Json::integer(1));
    built.set("a", Json::string("x"));
    built.set("b", Json::integer(2));  // keeps its place
    EXPECT_EQ(built.dump(), R"({"b":2,"a":"x"})");

    TempDir dir;
    ASSERT_EQ(engine::Files::write_atomic(dir.file("t.json"), "{\"a\": }"), "");
    EXPECT_FALSE(Json::load_file(dir.file("t.json"), &problem));
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // reason begins with the path.
    EXPECT_EQ(problem.rfind(dir.file("t.json") + " is not valid JSON (", 0), 0u) << problem;
    EXPECT_FALSE(Json::load_file(dir.file("none.json"), &problem));
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos);
}
