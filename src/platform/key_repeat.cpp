/*
 * Turns raw key events and a regular call of fire() into key_down, key_press and key_up signals.
 * down and up keep one record per ordinary key, while modifiers only change bits in `modifiers`
 * and announce nothing. Each record is updated before its signal goes out, so a listener that asks
 * is_held sees the new state.
 */
#include "platform/key_repeat.h"

#include <string>

#include "engine/key_names.h"

int KeyRepeat::modifier_bit(int32_t key) {
    const std::string name = engine::KeyNames::name_of(key);
    if (name == "Ctrl") return CTRL;
    if (name == "Alt") return ALT;
    if (name == "Shift") return SHIFT;
    if (name == "Meta") return META;
    return 0;
}

void KeyRepeat::down(int32_t key, int64_t now_msec) {
    if (const int bit = modifier_bit(key)) {
        modifiers |= bit;
        return;
    }
    const size_t i = _record_of(key);
    // A further down for a held key, such as the system's own repeat, is dropped here and does not
    // restart the timing.
    if (_records[i].held) return;
    _records[i].held = true;
    _records[i].first_msec = now_msec;
    _records[i].last_msec = now_msec;
    key_down.emit(key);
    key_press.emit(key, 0);
}

void KeyRepeat::up(int32_t key) {
    if (const int bit = modifier_bit(key)) {
        modifiers &= ~bit;
        return;
    }
    // Keypad digits may report other codes once Num Lock changes, so their own release might not
    // come. Num Lock itself is then released like any other key.
    if (engine::KeyNames::name_of(key) == "Num Lock") {
        for (int digit = 0; digit <= 9; digit++) {
            const int32_t pad = engine::KeyNames::code_of("Kp " + std::to_string(digit));
            if (pad != 0 && is_held(pad)) up(pad);
        }
    }
    const size_t i = _record_of(key);
    if (!_records[i].held) return;
    _records[i].held = false;
    key_up.emit(key);
}

void KeyRepeat::fire(int64_t now_msec) {
    if (_last_pass_msec != NEVER && now_msec - _last_pass_msec < FIRE_INTERVAL_MSEC) return;
    _last_pass_msec = now_msec;
    // By index: a listener may add records (set_delay) while the pass runs.
    for (size_t i = 0; i < _records.size(); i++) {
        if (!_records[i].held || now_msec - _records[i].last_msec < _records[i].delay_msec)
            continue;
        // Counted from now, not from the time it was due, so a late pass doesn't bring a burst: a
        // key pressed at 0 and first looked at at 100 gets one press, and the next is due at 130.
        _records[i].last_msec = now_msec;
        key_press.emit(_records[i].key, now_msec - _records[i].first_msec);
    }
}

void KeyRepeat::release_all() {
    for (size_t i = 0; i < _records.size(); i++) {
        // Going through up() makes listeners hear key_up for each key.
        if (_records[i].held) up(_records[i].key);
    }
    modifiers = 0;
}

void KeyRepeat::set_delay(int32_t key, int64_t delay_msec) {
    _records[_record_of(key)].delay_msec = delay_msec;
}

bool KeyRepeat::is_held(int32_t key) const {
    const Record* r = _find(key);
    return r && r->held;
}

size_t KeyRepeat::_record_of(int32_t key) {
    for (size_t i = 0; i < _records.size(); i++) {
        if (_records[i].key == key) return i;
    }
    Record r;
    r.key = key;
    _records.push_back(r);
    return _records.size() - 1;
}

// Makes no record, unlike _record_of. The pointer holds only until a new record is added, which
// may move the vector.
const KeyRepeat::Record* KeyRepeat::_find(int32_t key) const {
    for (const Record& r : _records) {
        if (r.key == key) return &r;
    }
    return nullptr;
}
