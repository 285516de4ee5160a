/*
 * Pure time checks that keep no state: a negative drawn time means nothing is drawn yet, and a
 * negative act time lifts that wait.
 */
#include "actions/scripted_play.h"

bool ScriptedPlay::cast_due(int64_t drawn_msec, int casts, int64_t last_msec, int64_t every_msec,
                            int64_t now_msec, int most) {
    if (drawn_msec < 0 || (most >= 0 && casts >= most)) return false;
    if (casts == 0) return true;
    // With every_msec at 0 the first cast is the only one.
    return every_msec > 0 && now_msec - last_msec >= every_msec;
}

bool ScriptedPlay::act_due(int64_t act_at_unix, int64_t unix_now) {
    return act_at_unix < 0 || unix_now >= act_at_unix;
}

bool ScriptedPlay::act_after_due(int64_t act_after_msec, int64_t drawn_msec, int64_t now_msec) {
    return act_after_msec < 0 || (drawn_msec >= 0 && now_msec - drawn_msec >= act_after_msec);
}
