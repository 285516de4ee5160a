#pragma once
// A JSON text of a test's own, parsed: a text that does not parse fails the test where it is
// used and gives an empty value, so a typo in a fixture shows as itself.

#include <gtest/gtest.h>

#include <string>

#include "engine/json.h"

namespace json_text {

inline engine::Json parse(const std::string& text) {
    std::string problem;
    auto json = engine::Json::parse(text, &problem);
    EXPECT_TRUE(json) << problem << " in " << text;
    return json ? *json : engine::Json();
}

}  // namespace json_text
