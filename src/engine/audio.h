#pragma once
// Sound files (WAV: PCM, float or ADPCM, any rate) played at a gain in decibels, mixed by the
// engine itself over the system's sound device.
// Opening never fails: in silent runs (headless, off-screen) and when the machine has no sound
// device, sounds go to a silent device instead, after one warning line "Audio: ...", so the
// program behaves the same (lengths, playing state) without being heard. Only one Audio may be
// open at a time, because the mixer below is one per process; a second one plays nothing.
// Use from the main thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Audio {
public:
    static constexpr size_t MAX_FILE_BYTES = 16u << 20;  // bigger sound files are refused

    // silent: the display mode is headless or off-screen, so nothing should be heard.
    static std::unique_ptr<Audio> open(bool silent);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool is_silent() const;  // nothing can be heard (silent run, no device or a silent driver)
    bool can_play() const;   // a mixer is open (a real or a silent device)

    // A sound id > 0, or 0 with the problem in *error. Sounds live as long as the Audio.
    int load_file(const std::string& path, std::string* error = nullptr);
    int load_bytes(std::string_view bytes, std::string* error = nullptr);
    double length_seconds(int sound) const;  // 0 for unknown ids
    // Plays from the start at `volume_db` (0 = as recorded; gains above 0 dB are limited to
    // 0 dB, -inf or NaN is mute); a sound that is playing restarts.
    void play(int sound, float volume_db = 0.0f);
    void stop(int sound);
    bool is_playing(int sound) const;
    void set_volume_db(int sound, float volume_db);  // for the playing sound and later plays
    void stop_all();

    static int mixer_volume(float volume_db);  // the 0..128 mixer volume for a gain

private:
    struct Impl;
    explicit Audio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
