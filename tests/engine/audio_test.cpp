/*
 * Drives the mixer through Audio::open, with sounds built in memory by a small WAV writer, so no
 * sound assets are needed. The fixture points SDL at its dummy driver before each test body, since
 * the choice must be in the environment when the device is opened. The tests then load a sound,
 * play it by its id and ask whether it is playing. The remaining cases open without a usable
 * device, open silent on request, and check the decibel conversion without opening anything.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"

using engine::Audio;

namespace {

// A mono 16-bit PCM WAV of a quiet tone.
std::string tone_wav(int rate, double seconds) {
    // The product is truncated: 22050 Hz for 0.5 s gives 11025 samples, so 22050 bytes of data.
    const int samples = int(rate * seconds);
    // Writes the low n bytes of v, lowest first, as WAV requires: le(16, 4) gives 16, 0, 0, 0.
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(char(v >> (8 * i)));
        return s;
    };
    std::string data;
    for (int i = 0; i < samples; ++i) {
        data += le(uint16_t(int16_t(3000 * std::sin(i * 0.05))), 2);
    }
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36.
    return "RIFF" + le(uint32_t(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(1, 2) + le(uint32_t(rate), 4) + le(uint32_t(rate * 2), 4) + le(2, 2) + le(16, 2) +
           "data" + le(uint32_t(data.size()), 4) + data;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

}  // namespace

TEST_F(AudioTest, PlaysStopsAndRestartsOnTheDummyDriver) {
    engine::LogCapture log;
    auto audio = Audio::open(false);
    ASSERT_TRUE(audio->can_play());
    EXPECT_TRUE(audio->is_silent());
    EXPECT_TRUE(log.errors().empty());

    const std::string path = std::string(GAME_BINARY_DIR) + "/audio_test_tone.wav";
    ASSERT_EQ(engine::Files::write_atomic(path, tone_wav(22050, 0.5)), "");
    std::string error;
    const int sound = audio->load_file(path, &error);
    // The file goes before the sound is used, so the length and playing checks below run on what
    // was loaded.
    std::remove(path.c_str());
    ASSERT_GT(sound, 0) << error;
    EXPECT_NEAR(audio->length_seconds(sound), 0.5, 0.01);

    EXPECT_FALSE(audio->is_playing(sound));
    audio->play(sound, -6.0f);
    EXPECT_TRUE(audio->is_playing(sound));
    audio->stop(sound);
    EXPECT_FALSE(audio->is_playing(sound));
    audio->play(sound);
    audio->play(sound);  // restarts
    EXPECT_TRUE(audio->is_playing(sound));
    audio->stop_all();
    EXPECT_FALSE(audio->is_playing(sound));

    EXPECT_EQ(audio->load_bytes("RIFF nonsense", &error), 0);
    EXPECT_FALSE(error.empty());
    // Thirty bytes end inside the byte rate field, before any data chunk.
    EXPECT_EQ(audio->load_bytes(tone_wav(8000, 0.1).substr(0, 30), &error), 0);
    EXPECT_EQ(audio->load_file("/nonexistent/sound.wav", &error), 0);
    audio->play(999);  // unknown ids are ignored
    EXPECT_FALSE(audio->is_playing(999));
    EXPECT_EQ(audio->length_seconds(0), 0.0);

    // Only one mixer per process: a second Audio is a quiet stand-in.
    auto second = Audio::open(false);
    EXPECT_FALSE(second->can_play());
    EXPECT_TRUE(log.has_error_containing("Audio: "));
}

// The engine mixes by itself: a sound ends by itself and gives its channel back, every channel
// busy drops a further sound, and a sound of another rate or layout is converted to the
// device's (its length kept).
TEST_F(AudioTest, SoundsEndByThemselvesAndShareTheChannels) {
    auto audio = Audio::open(false);
    ASSERT_TRUE(audio->can_play());
    const int short_one = audio->load_bytes(tone_wav(8000, 0.05));
    ASSERT_GT(short_one, 0);
    EXPECT_NEAR(audio->length_seconds(short_one), 0.05, 0.005);
    audio->play(short_one);
    EXPECT_TRUE(audio->is_playing(short_one));
    // The deadline turns a device that never advances into a failure instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (audio->is_playing(short_one) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(audio->is_playing(short_one)) << "the device never played the sound out";

    std::vector<int> longs;
    // Five seconds each, so that the first sounds are still playing while the last ones are
    // started and checked.
    for (int i = 0; i < 33; ++i) longs.push_back(audio->load_bytes(tone_wav(11025, 5.0)));
    for (int id : longs) {
        ASSERT_GT(id, 0);
        audio->play(id);
    }
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(audio->is_playing(longs[size_t(i)])) << i;
    EXPECT_FALSE(audio->is_playing(longs[32])) << "a 33rd sound found a channel";
    audio->stop(longs[0]);
    audio->play(longs[32]);  // the freed channel
    EXPECT_TRUE(audio->is_playing(longs[32]));
    EXPECT_FALSE(audio->is_playing(longs[0]));
    audio->stop_all();
    for (int id : longs) EXPECT_FALSE(audio->is_playing(id));
}

TEST_F(AudioTest, NoDeviceGivesOneWarningAndSilence) {
    // Replaces the fixture's dummy driver for this test; TearDown removes the variable again.
    setenv("SDL_AUDIODRIVER", "no_such_sound_driver", 1);
    engine::LogCapture log;
    auto audio = Audio::open(false);
    ASSERT_EQ(log.errors().size(), 1u);
    // rfind from position 0 can match only at the start, so 0 means the message begins with the
    // prefix.
    EXPECT_EQ(log.errors()[0].rfind("Audio: ", 0), 0u) << log.errors()[0];
    EXPECT_TRUE(audio->is_silent());
    const int sound = audio->load_bytes(tone_wav(11025, 1.0));
    ASSERT_GT(sound, 0);
    audio->play(sound);  // the program goes on as if it played
    EXPECT_TRUE(audio->is_playing(sound));
}

TEST_F(AudioTest, SilentRunsUseNoDevice) {
    // Without the dummy driver set, the silence has to come from the argument to open.
    unsetenv("SDL_AUDIODRIVER");
    engine::LogCapture log;
    auto audio = Audio::open(true);
    EXPECT_TRUE(audio->is_silent());
    EXPECT_TRUE(audio->can_play());
    EXPECT_TRUE(log.errors().empty());
}

TEST(AudioGainTest, DecibelsMapToMixerVolume) {
    // The volume follows 128 * 10^(db / 20), rounded and held to 0..128: -20 dB gives 12.8, so 13,
    // and +6 dB stays at 128. NaN counts as silence.
    const struct {
        float db;
        int volume;
    } cases[] = {{0, 128}, {6, 128}, {-6.0206f, 64}, {-20, 13}, {-60, 0}, {-INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(Audio::mixer_volume(c.db), c.volume) << c.db;
}
