#pragma once
// The gates of scripted play that the session's per-frame checks share: when a scripted cast,
// use or attack may act. (A scripted click is read with the command line, in the platform.)
// The session keeps the progress (what is done, counts, times) and calls these every frame.

#include <cstdint>

#include "platform/scripted_click.h"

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
