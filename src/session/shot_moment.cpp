/*
 * Moves through a chain of awaited events, logging each step reached; an event counts only toward
 * the current step, so one that comes too early is dropped.
 */
#include "session/shot_moment.h"

#include <limits>

#include "engine/log.h"
#include "engine/text.h"

void ShotMoment::note(LaunchOptions::ShotEvent event, int64_t now_msec, int64_t since_entered) {
    if (!waits_for(event)) return;
    const ShotStep& step = _steps[_reached];
    if (++_counted < step.count) return;
    _reached++;
    _counted = 0;
    _last_msec = now_msec;
    engine::Log::progress(engine::Text::format(
        "Session: screenshot moment %d of %d: %s (%d), %d ms in", int(_reached), int(_steps.size()),
        LaunchOptions::SHOT_EVENT_NAMES[step.event], step.count, since_entered));
}

bool ShotMoment::waits_for(LaunchOptions::ShotEvent event) const {
    return _reached < _steps.size() && _steps[_reached].event == int(event);
}

int64_t ShotMoment::due_msec() const {
    // A last step reached at 5000 with a wait of 200 gives 5200.
    return _steps.empty() ? std::numeric_limits<int64_t>::min() : _last_msec + _wait;
}
