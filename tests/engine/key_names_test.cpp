// The digit a key name types, as the windows that take typed amounts read it.

#include "engine/key_names.h"

#include <gtest/gtest.h>

TEST(KeyNames, DigitsOfTheMainKeysAndTheKeypad) {
    const struct {
        const char* name;
        int digit;
    } cases[] = {{"0", 0},   {"7", 7},     {"Kp 0", 0},   {"Kp 9", 9},      {"A", -1},  {"", -1},
                 {"Kp", -1}, {"Kp A", -1}, {"Kp 10", -1}, {"Kp Enter", -1}, {"F1", -1}, {"77", -1}};
    for (const auto& c : cases) EXPECT_EQ(engine::KeyNames::digit_of(c.name), c.digit) << c.name;
}
