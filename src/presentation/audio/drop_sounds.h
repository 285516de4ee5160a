#pragma once
// A sound when a mythic or legendary item falls from a dying creature as loot. A sound of a
// higher grade is never cut off by a lower one; a second drop of the same grade starts the
// sound again. The volume is the loot volume setting in percent. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/signal.h"
#include "model/item.h"

class DropSounds {
public:
    static constexpr std::string_view SOUNDS_DIR = "assets/sounds/";
    static constexpr std::string_view MYTHIC_SOUND = "rarity_3.wav";
    static constexpr std::string_view LEGENDARY_SOUND = "rarity_4.wav";

    // Loads the grades' sounds from the packaged sounds folder; a sound that does not load is
    // logged ("DropSounds: ...") and that grade stays silent.
    DropSounds(engine::Audio& audio, const engine::Paths& paths);
    ~DropSounds();
    DropSounds(const DropSounds&) = delete;
    DropSounds& operator=(const DropSounds&) = delete;

    // Listens to the world's notification of an item that fell as loot.
    void listen(engine::Signal<const ItemPtr&>& loot_fell, std::function<int64_t()> clock);
    void set_volume(int percent);
    int volume() const { return _volume; }
    Item::Rarity sounding_at(int64_t now) const;
    void play_for(const Item& item, int64_t now);
    bool has_sound(Item::Rarity rarity) const { return _sound_of(rarity) > 0; }
    static float decibels_of(int percent);

private:
    int _sound_of(Item::Rarity rarity) const;

    engine::Audio& _audio;
    int _mythic = 0;
    int _legendary = 0;
    int _volume = 100;
    Item::Rarity _playing = Item::Rarity::COMMON;
    int64_t _ends = 0;
    engine::ConnectionGroup _connections;
};
