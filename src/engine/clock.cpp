/*
 * Real time is read from the steady clock, which never runs backwards, for milliseconds and
 * microseconds, and from the adjustable system clock for Unix seconds.
 */
#include "engine/clock.h"

#include <chrono>

namespace engine {

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

int64_t SystemClock::now_msec() const { return now_usec() / 1000; }

int64_t SystemClock::now_usec() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::unix_sec() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
