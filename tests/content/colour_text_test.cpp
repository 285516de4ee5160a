// Colour texts of the content tables: every written form, the '#' optional, and any other
// length or digit refused.

#include "content/colour_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourText, ReadsEveryFormAndRefusesTheRest) {
    using Channels = ColourText::Channels;
    const struct {
        const char* text;
        std::optional<Channels> want;
    } cases[] = {
        {"#fff", Channels{255, 255, 255, 255}},        // a one-digit channel doubles, opaque
        {"1a3", Channels{0x11, 0xaa, 0x33, 255}},      // the '#' may be left out
        {"#00f8", Channels{0, 0, 255, 0x88}},          // with alpha
        {"#1A2b3C", Channels{0x1a, 0x2b, 0x3c, 255}},  // either case
        {"80402010", Channels{0x80, 0x40, 0x20, 0x10}},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#ff", std::nullopt},
        {"#fffff", std::nullopt},
        {"#fffffffff", std::nullopt},
        {"#ggg", std::nullopt},
        {"##fff", std::nullopt},
        {"#12 456", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ColourText::channels(c.text), c.want) << c.text;
}

}  // namespace
