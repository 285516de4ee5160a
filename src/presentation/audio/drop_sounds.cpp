/*
 * Plays one sound per high item grade and lets the higher grade win. listen routes dropped items
 * to play_for, which records the grade and its end time in _playing and _ends; sounding_at
 * compares these with the caller's clock, so the audio engine is not asked what is playing. Ids of
 * 0 or less mean silence.
 */
#include "presentation/audio/drop_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

DropSounds::DropSounds(engine::Audio& audio, const engine::Paths& paths) : _audio(audio) {
    for (auto [name, id] : {std::pair{MYTHIC_SOUND, &_mythic}, std::pair{LEGENDARY_SOUND, &_legendary}}) {
        const std::string path = paths.data(std::string(SOUNDS_DIR) + std::string(name));
        std::string error;
        *id = _audio.load_file(path, &error);
        if (*id <= 0) engine::Log::error("DropSounds: " + path + ": " + error);
    }
}

// The connected callback holds this, so it is cut off before the members go.
DropSounds::~DropSounds() {
    _connections.clear();
}

void DropSounds::listen(engine::Signal<const ItemPtr&>& loot_fell,
                        std::function<int64_t()> clock) {
    _connections.add(loot_fell.connect([this, clock](const ItemPtr& item) {
        if (item) play_for(*item, clock());
    }));
}

int DropSounds::_sound_of(Item::Rarity rarity) const {
    if (rarity == Item::Rarity::MYTHIC) return _mythic;
    if (rarity == Item::Rarity::LEGENDARY) return _legendary;
    return 0;
}

// 100 gives 0 dB, 50 about -6 dB; 0 is handled apart because its logarithm has no finite value.
float DropSounds::decibels_of(int percent) {
    if (percent <= 0) return -INFINITY;
    return float(20.0 * std::log10(double(std::min(percent, 100)) / 100.0));
}

void DropSounds::set_volume(int percent) {
    _volume = std::clamp(percent, 0, 100);
    // Muting also forgets the running sound, so it cannot hold back a lower grade after the volume
    // returns.
    if (_volume == 0) {
        if (const int id = _sound_of(_playing); id > 0) _audio.stop(id);
        _playing = Item::Rarity::COMMON;
        _ends = 0;
        return;
    }
    for (int id : {_mythic, _legendary}) {
        if (id > 0) _audio.set_volume_db(id, decibels_of(_volume));
    }
}

Item::Rarity DropSounds::sounding_at(int64_t now) const {
    return now < _ends ? _playing : Item::Rarity::COMMON;
}

void DropSounds::play_for(const Item& item, int64_t now) {
    const int id = _sound_of(item.rarity);
    // Grades are ranked by the integer values of the enum.
    if (id <= 0 || _volume == 0 || int(sounding_at(now)) > int(item.rarity)) return;
    // The same grade is not stopped here, as play below starts it again.
    if (const int old = _sound_of(sounding_at(now)); old > 0 && old != id) _audio.stop(old);
    _playing = item.rarity;
    // The clock must be in ms: a sound of 1.5 s played at 10000 ends at 11500.
    _ends = now + int64_t(_audio.length_seconds(id) * 1000.0);
    _audio.play(id, decibels_of(_volume));
}
