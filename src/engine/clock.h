#pragma once
// Time sources. Code that needs the time takes a Clock&, so tests can drive it with a FakeClock.

#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t now_msec() const = 0;  // monotonic milliseconds since an arbitrary start
    virtual int64_t now_usec() const = 0;  // the same clock in microseconds
    virtual int64_t unix_sec() const = 0;  // the system's Unix time in seconds

    static Clock& system();  // the process's real clock
};

class SystemClock : public Clock {
public:
    int64_t now_msec() const override;
    int64_t now_usec() const override;
    int64_t unix_sec() const override;
};

// A clock that moves only when told to.
class FakeClock : public Clock {
public:
    explicit FakeClock(int64_t start_msec = 0, int64_t unix_start_sec = 1'700'000'000)
        : _usec(start_msec * 1000), _unix_start(unix_start_sec) {}
    int64_t now_msec() const override { return _usec / 1000; }
    int64_t now_usec() const override { return _usec; }
    int64_t unix_sec() const override { return _unix_start + _usec / 1'000'000; }
    void advance_msec(int64_t msec) { _usec += msec * 1000; }
    void set_msec(int64_t msec) { _usec = msec * 1000; }

private:
    int64_t _usec;
    int64_t _unix_start;
};

}  // namespace engine
