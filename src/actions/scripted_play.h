#pragma once
// The pieces of scripted play that the session's per-frame checks share: a scripted click read
// from its option text, and the gates that say when a scripted cast, use or attack may act.
// The session keeps the progress (what is done, counts, times) and calls these every frame.

#include <cstdint>
#include <optional>
#include <string_view>

class ScriptedClick {
public:
    enum class Button { LEFT, RIGHT };

    Button button = Button::LEFT;
    double tile_x = 0;  // offset from the world view's centre, in visible tiles
    double tile_y = 0;
    int64_t msec = 0;  // after the world's first drawing

    // "left,1.5,-2,300": a known button, two reals and a whole number at least 0; else nothing.
    static std::optional<ScriptedClick> read(std::string_view text);
};

class ScriptedPlay {
public:
    static constexpr int64_t TYPE_EVERY_MSEC = 150;
    static constexpr int64_t RIDE_ASK_EVERY_MSEC = 1000;

    // Whether a scripted cast is due; `most` -1 for no limit.
    static bool cast_due(int64_t drawn_msec, int casts, int64_t last_msec, int64_t every_msec,
                         int64_t now_msec, int most);
    static bool act_due(int64_t act_at_unix, int64_t unix_now);  // --act-at
    static bool act_after_due(int64_t act_after_msec, int64_t drawn_msec,
                              int64_t now_msec);  // --act-after
};
