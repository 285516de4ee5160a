#pragma once
// The moment of a scripted screenshot given by --screenshot-on: a chain of the run's logged
// moments (the world drawn, casts asked, the typing done, the character standing, the server's
// answers, the appearance window, clicks, figures' pieces borne, the start of the character's
// fall, a trade's or the bank's window, a creature's roll, a 3D look first shown, at its own age
// 0), each counted from the one before, over every game of the run (the world drawn a second
// time is the next game's). Each step reached is logged; the picture is due
// --screenshot-on-wait ms after the last, on the frames' clock. Main thread only.

#include <cstdint>
#include <vector>

#include "platform/launch_options.h"

class ShotMoment {
public:
    explicit ShotMoment(const LaunchOptions& options)
        : _steps(options.screenshot_on), _wait(options.screenshot_on_wait_msec) {}

    // One moment of the kind happened at `now_msec`, `since_entered` ms after entering.
    void note(LaunchOptions::ShotEvent event, int64_t now_msec, int64_t since_entered);
    bool waits_for(LaunchOptions::ShotEvent event) const;  // the step now counted is of the kind
    bool reached() const { return _reached == _steps.size(); }  // every step (or none asked)
    // Once reached: the clock's time the picture is due at (the start of time when no moment
    // is asked).
    int64_t due_msec() const;

private:
    std::vector<ShotStep> _steps;
    int64_t _wait;
    size_t _reached = 0;  // steps done
    int _counted = 0;     // of the step now counted
    int64_t _last_msec = -1;
};
