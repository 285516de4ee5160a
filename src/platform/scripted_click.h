#pragma once
// One scripted click of the command line: which mouse button, where (tiles from the centre of the
// world view) and when (ms after the world was first drawn), read from its option text.

#include <cstdint>
#include <optional>
#include <string_view>

struct ScriptedClick {
    enum class Button { LEFT, RIGHT };

    Button button = Button::LEFT;
    double tile_x = 0;  // offset from the world view's centre, in visible tiles
    double tile_y = 0;
    int64_t msec = 0;  // after the world's first drawing

    // "left,1.5,-2,300": a known button, two reals and a whole number at least 0; else nothing.
    static std::optional<ScriptedClick> read(std::string_view text);
    bool operator==(const ScriptedClick&) const = default;
};
