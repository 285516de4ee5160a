// The drop sounds of rare loot over a silent mixer, with the shipped sound files: which drop
// is heard, which one cuts another off, and the volume.

#include "presentation/audio/drop_sounds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ItemPtr item_of(Item::Rarity rarity) {
    // The type is static so that it outlives the items built from it; all of them share it, and
    // only the rarity differs.
    static ItemType type;
    type.id = 915;
    auto item = std::make_shared<Item>(type, 0);
    item->rarity = rarity;
    return item;
}

TEST(DropSounds, AHigherGradeIsNeverCutOffByALowerOne) {
    std::unique_ptr<engine::Audio> audio = engine::Audio::open(true);
    DropSounds sounds(*audio, engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_TRUE(sounds.has_sound(Item::Rarity::MYTHIC));
    ASSERT_TRUE(sounds.has_sound(Item::Rarity::LEGENDARY));
    EXPECT_FALSE(sounds.has_sound(Item::Rarity::RARE));

    // Times are passed in by the caller, so the test sets its own clock and never waits. RARE has
    // no sound, and COMMON is the answer while nothing is sounding.
    sounds.play_for(*item_of(Item::Rarity::RARE), 0);
    EXPECT_EQ(sounds.sounding_at(0), Item::Rarity::COMMON);
    sounds.play_for(*item_of(Item::Rarity::MYTHIC), 0);
    EXPECT_EQ(sounds.sounding_at(10), Item::Rarity::MYTHIC);
    sounds.play_for(*item_of(Item::Rarity::LEGENDARY), 100);  // heard at once
    EXPECT_EQ(sounds.sounding_at(110), Item::Rarity::LEGENDARY);
    sounds.play_for(*item_of(Item::Rarity::MYTHIC), 200);     // not while the legendary plays
    EXPECT_EQ(sounds.sounding_at(210), Item::Rarity::LEGENDARY);
    // The legendary began at 100, so it ends at 100 plus its length in milliseconds. The end
    // itself already counts as silent, which lets the mythic drop start at that very moment.
    const int64_t ends = 100 + int64_t(audio->length_seconds(2) * 1000);
    EXPECT_EQ(sounds.sounding_at(ends), Item::Rarity::COMMON);
    sounds.play_for(*item_of(Item::Rarity::MYTHIC), ends);
    EXPECT_EQ(sounds.sounding_at(ends), Item::Rarity::MYTHIC);
}

TEST(DropSounds, VolumeZeroSilencesUntilRaised) {
    std::unique_ptr<engine::Audio> audio = engine::Audio::open(true);
    DropSounds sounds(*audio, engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    engine::Signal<const ItemPtr&> fell;
    int64_t now = 0;
    // The clock is read through a reference, so changing now later moves the time of the drops
    // that follow.
    sounds.listen(fell, [&] { return now; });
    sounds.set_volume(0);
    fell.emit(item_of(Item::Rarity::LEGENDARY));
    EXPECT_EQ(sounds.sounding_at(0), Item::Rarity::COMMON);
    // Raising the volume does not bring back the drop missed at zero; a new one has to fall.
    sounds.set_volume(50);
    now = 10;
    fell.emit(item_of(Item::Rarity::LEGENDARY));
    EXPECT_EQ(sounds.sounding_at(10), Item::Rarity::LEGENDARY);
    // Half the volume is 20 * log10(50 / 100), about -6.02 decibels. Zero has no finite value on
    // that scale.
    EXPECT_NEAR(DropSounds::decibels_of(50), -6.0206, 1e-3);
    EXPECT_TRUE(std::isinf(DropSounds::decibels_of(0)));
    sounds.set_volume(0);  // stops what plays
    EXPECT_EQ(sounds.sounding_at(11), Item::Rarity::COMMON);
}

}  // namespace
