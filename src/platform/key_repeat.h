#pragma once
// A software key repeat for the keyboard over the world: which keys are held, which modifiers
// are down, and the announcements of a key going down, its presses (the first at once, then
// repeats at a per-key delay) and its release. Repeats fire in the order in which keys were
// first seen. Key codes are the platform's; modifiers and the keypad are told by their names
// (engine::KeyNames). Main thread only.

#include <cstdint>
#include <vector>

#include "engine/signal.h"

class KeyRepeat {
public:
    static constexpr int CTRL = 1;
    static constexpr int ALT = 2;
    static constexpr int SHIFT = 4;
    static constexpr int META = 8;
    static constexpr int64_t DEFAULT_DELAY_MSEC = 30;
    static constexpr int64_t FIRE_INTERVAL_MSEC = 2;  // repeats are looked at no more often
    static constexpr int64_t NEVER = -1;

    int modifiers = 0;  // bits of the modifier keys held

    void down(int32_t key, int64_t now_msec);  // a modifier sets its bit; else a first press
    void up(int32_t key);                      // Num Lock also releases the held keypad digits
    void fire(int64_t now_msec);               // one repeat pass, at most every 2 ms
    void release_all();                        // every held key up, then no modifiers
    void set_delay(int32_t key, int64_t delay_msec);
    bool is_held(int32_t key) const;

    static int modifier_bit(int32_t key);  // 0 for a key that is no modifier

    engine::Signal<int32_t> key_down;
    engine::Signal<int32_t, int64_t> key_press;  // (key, ms since its first press; 0 the first)
    engine::Signal<int32_t> key_up;

private:
    struct Record {
        int32_t key = 0;
        bool held = false;
        int64_t first_msec = 0;
        int64_t last_msec = 0;
        int64_t delay_msec = DEFAULT_DELAY_MSEC;
    };
    size_t _record_of(int32_t key);  // made on first use; records are never removed
    const Record* _find(int32_t key) const;

    std::vector<Record> _records;  // in the order keys were first seen
    int64_t _last_pass_msec = NEVER;
};
