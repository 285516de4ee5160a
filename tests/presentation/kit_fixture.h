#pragma once
// Helpers of the kit's tests: the shipped data root, a theme built from a small table, and a
// log capture that tests read.

#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "presentation/frame_theme.h"

namespace kit_test {

inline engine::Paths source_paths() { return engine::Paths(GAME_SOURCE_DIR, "/tmp"); }

inline engine::Json parse(const std::string& text) {
    std::string problem;
    auto json = engine::Json::parse(text, &problem);
    return json ? *json : engine::Json();
}

// A theme with every floating ink and the text colours that pass the contrast rule, plus the
// given colours and fonts ("extra" is JSON members to add at the top level, with a comma).
inline std::string small_theme(const std::string& colours = "", const std::string& text = "",
                               const std::string& extra = "") {
    std::string floating;
    for (int k = 0; k < FloatingText::COUNT; ++k)
        floating += std::string(k ? "," : "") + "\"" +
                    FloatingText::name_of(FloatingText::Kind(k)) + "\": \"#ffffff\"";
    std::string text_colours;
    for (const auto& pair : FrameTheme::TEXT_ON)
        text_colours += ",\"" + std::string(pair.key) + "\": \"#ffffff\"";
    return "{\"name\": \"small\", \"colours\": {\"text_shadow\": \"#000000\"" + colours +
           "}, \"text\": {\"shadow\": \"#000000\"" + text_colours + text +
           "}, \"floating\": {" + floating + "}" + extra + "}";
}

// Builds it without the kit's required names (the tests look at one thing at a time).
inline std::unique_ptr<Theme> build_small(const std::string& json) {
    return FrameTheme::build(parse(json), source_paths(), FrameTheme::Names{});
}

inline const std::string FONT = "assets/fonts/Inter-roman.var.ttf";

}  // namespace kit_test
