/*
 * Checks the template filler and the small string helpers against exact outputs. Fields are
 * matched to arguments in order; those with no argument left, or of an unknown kind, stay in the
 * text as written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/text.h"

using engine::Text;

TEST(Text, FillsTemplates) {
    struct Case {
        std::string got;
        const char* want;
    };
    // Arguments are converted to suit the field: 2.9 under %d is cut towards zero to 2, NaN gives
    // 0, and values beyond 64 bits stop at the nearest limit.
    const Case cases[] = {
        {Text::format("%s took %d", "Ana", 3), "Ana took 3"},
        {Text::format("100%% of %s", "it"), "100% of it"},
        {Text::format("%%s %s", "x"), "%s x"},
        {Text::format("%02X%02x", 10, 255), "0Aff"},
        {Text::format("%x", -1), "ffffffffffffffff"},
        {Text::format("[%5d|%-5d|%05d]", 42, 42, -42), "[   42|42   |-0042]"},
        {Text::format("%.2f %f", 3.14159, 2), "3.14 2.000000"},
        {Text::format("%d", "a text"), "a text"},
        {Text::format("%d %i", 2.9, -2.9), "2 -2"},
        {Text::format("%s", 0.5), "0.5"},
        {Text::format("%lld %zu", 7, 8), "7 8"},
        {Text::format("%.3s", "abcdef"), "abc"},
        {Text::format("%s and %s", "one"), "one and %s"},
        {Text::format("no fields", 1, 2), "no fields"},
        {Text::format("%d", std::nan("")), "0"},
        {Text::format("%d", 1e300), "9223372036854775807"},
        {Text::format("%d", -1e300), "-9223372036854775808"},
        {Text::format("ends with %"), "ends with %"},
        {Text::format("%q %s", "x"), "%q x"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Text, HostileTemplatesNeverReadPastTheArguments) {
    const std::string hostile = "%s%s%s%n%p%999999d%.99999f%c%ls%";
    std::string out = Text::format(hostile, "only one");
    // rfind with position 0 tests for a prefix: the first %s takes the one argument and the rest
    // stay literal.
    EXPECT_EQ(out.rfind("only one%s%s%n%p", 0), 0u) << out;
    out = Text::fill(hostile, {});
    EXPECT_EQ(out, hostile);
    // A huge width or precision is filled but stays bounded.
    out = Text::format("%9999d", 1);
    EXPECT_EQ(out.size(), 9999u);
    out = Text::format("%.999f", 1e300);
    // 1e300 has 301 digits before the point, then the point and 999 decimals, 1301 characters in
    // all.
    EXPECT_EQ(out.size(), 301u + 1 + 999);
    EXPECT_EQ(out.substr(0, 4), "1000");
}

TEST(Text, Helpers) {
    EXPECT_EQ(Text::quoted("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
    // Only ASCII letters change case, so the Ä keeps its bytes.
    EXPECT_EQ(Text::lower("AbC-Ä"), "abc-Ä");
    EXPECT_EQ(Text::upper("aBc"), "ABC");
    EXPECT_EQ(Text::trim(" \t\r\n x y \n"), "x y");
    EXPECT_EQ(Text::trim("   "), "");
}
