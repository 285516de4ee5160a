/*
 * Parses the option text of one click strictly: the text is split at commas into exactly four
 * parts, and each part must be used up whole by its own parser. The first part that fails gives
 * nullopt, so a half-filled click never leaves read.
 */
#include "platform/scripted_click.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Empty parts are kept, so "a,,b" gives three and an empty text gives one. The views point into
// the caller's text.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

bool read_real(std::string_view text, double& out) {
    if (text.empty()) return false;
    // strtod needs a terminated string, which a view does not promise.
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // Trailing characters fail the end test; "inf", "nan" and overflowing numbers fail isfinite.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

std::optional<ScriptedClick> ScriptedClick::read(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, ',');
    if (parts.size() != 4) return std::nullopt;
    ScriptedClick click;
    if (parts[0] == "left") {
        click.button = Button::LEFT;
    } else if (parts[0] == "right") {
        click.button = Button::RIGHT;
    } else {
        return std::nullopt;
    }
    if (!read_real(parts[1], click.tile_x) || !read_real(parts[2], click.tile_y))
        return std::nullopt;
    const std::string_view ms = parts[3];
    // from_chars takes no leading space or plus sign and reports overflow as an error; for "12a"
    // it stops early, which the end test catches.
    const auto [end, error] = std::from_chars(ms.data(), ms.data() + ms.size(), click.msec);
    if (ms.empty() || error != std::errc() || end != ms.data() + ms.size() || click.msec < 0)
        return std::nullopt;
    return click;
}
