/*
 * Decodes sounds once, at load time, and plays them over a single SDL audio device. open() claims
 * a process-wide flag, tries a real device, then SDL's dummy driver, and hands back a usable
 * object even when both fail. Loading appends to a list that never shrinks, so ids and the
 * pointers held by channels stay valid until destruction. play() and the other controls take the
 * device lock, then change the channel table that mix() reads on SDL's audio thread.
 */
#include "engine/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 2;
constexpr int CHUNK_SAMPLES = 1024;
constexpr int MIXING_CHANNELS = 32;
constexpr int MAX_VOLUME = SDL_MIX_MAXVOLUME;  // 128
constexpr size_t MOST_MIXED_BYTES = size_t(256) << 20;  // a sound in the device's format

std::atomic<bool> mixer_taken{false};  // the mixer is one per process

std::string sdl_error() {
    const char* text = SDL_GetError();
    return text && *text ? text : "unknown reason";
}

}  // namespace

// The mixer: loaded sounds, converted once to the device's format, and MIXING_CHANNELS
// channels, each playing one sound from a position. The device's thread mixes the playing
// channels into each buffer it asks for; the main thread changes channels and volumes only
// with the device locked.
struct Audio::Impl {
    struct Sound {
        std::vector<Uint8> samples;  // in the device's format
        // Left as it was when the sound ends or another sound takes the channel, so it proves
        // nothing by itself: plays() also checks that the channel still points back to this sound.
        int channel = -1;            // the channel it last started on
        int volume = MAX_VOLUME;
    };
    struct Channel {
        const Sound* sound = nullptr;  // nullptr: free
        size_t at = 0;                 // the next byte of its samples
    };
    // False in an Audio that found the mixer taken; its destructor must not clear the flag the
    // first one holds.
    bool owns_mixer = false;
    bool open = false;
    bool silent = true;
    int bytes_per_second = 0;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    std::vector<std::unique_ptr<Sound>> sounds;  // id - 1; each stays where it is while mixed
    Channel channels[MIXING_CHANNELS];

    ~Impl() {
        // Runs before the members are destroyed, so the callback has stopped before the samples it
        // reads are freed. With `open` false there is no device to close: a failed start() has
        // already shut the subsystem down.
        if (open) {
            SDL_CloseAudioDevice(device);  // the device's thread ends here
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (owns_mixer) mixer_taken.store(false);
    }

    // Opens the audio subsystem and a device on `driver` (nullptr: SDL's own choice).
    bool start(const char* driver, std::string& problem) {
        // The hint is read while the subsystem starts, and override priority lets it win over the
        // environment variable. It is reset right after, so a later start makes its own choice.
        if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!started) {
            problem = sdl_error();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = FREQUENCY;
        want.format = AUDIO_S16SYS;
        want.channels = CHANNELS;
        want.samples = CHUNK_SAMPLES;
        want.callback = &Impl::mix;
        want.userdata = this;
        // Rate and channel count may come back different from the request; the sample format may
        // not, as SDL converts that itself. Whatever follows must go by `have`, not `want`.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device == 0) {
            problem = sdl_error();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    // The device's thread: the sum of the playing channels, each at its sound's volume.
    static void SDLCALL mix(void* self, Uint8* stream, int length) {
        Impl& impl = *static_cast<Impl*>(self);
        // SDL does not clear the buffer, and mixing adds to what is there. Clearing first also
        // leaves silence behind a sound that ends partway through the buffer.
        std::memset(stream, impl.have.silence, size_t(length));
        for (Channel& c : impl.channels) {
            if (!c.sound) continue;
            const size_t left = c.sound->samples.size() - c.at;
            const size_t take = std::min(left, size_t(length));
            SDL_MixAudioFormat(stream, c.sound->samples.data() + c.at, impl.have.format,
                               Uint32(take), c.sound->volume);
            c.at += take;
            if (c.at >= c.sound->samples.size()) c.sound = nullptr;
        }
    }

    struct Lock {
        SDL_AudioDeviceID device;
        explicit Lock(const Impl& impl) : device(impl.open ? impl.device : 0) {
            if (device) SDL_LockAudioDevice(device);
        }
        ~Lock() {
            if (device) SDL_UnlockAudioDevice(device);
        }
    };

    Sound* find(int id) {
        if (id <= 0 || size_t(id) > sounds.size()) return nullptr;
        return sounds[size_t(id) - 1].get();
    }
    const Sound* find(int id) const { return const_cast<Impl*>(this)->find(id); }

    // With the device locked.
    bool plays(const Sound& s) const { return s.channel >= 0 && channels[s.channel].sound == &s; }
    void halt(int channel) {
        if (channel < 0) {
            for (Channel& c : channels) c.sound = nullptr;
        } else {
            channels[channel].sound = nullptr;
        }
    }
};

Audio::Audio(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
}
Audio::~Audio() = default;

std::unique_ptr<Audio> Audio::open(bool silent) {
    auto impl = std::make_unique<Impl>();
    // exchange() sets and tests in one step, so two callers cannot both find the flag clear. The
    // loser gets an Audio with no device, whose loads fail with id 0.
    if (mixer_taken.exchange(true)) {
        Log::warning("Audio: the sound device is already in use; this part plays no sound");
        return std::unique_ptr<Audio>(new Audio(std::move(impl)));
    }
    impl->owns_mixer = true;
    std::string problem;
    if (silent) {
        impl->open = impl->start("dummy", problem);
    } else if (impl->start(nullptr, problem)) {
        impl->open = true;
    } else {
        Log::warning("Audio: cannot open a sound device (" + problem + "); going on without sound");
        impl->open = impl->start("dummy", problem);
        silent = true;
    }
    if (!impl->open) {
        if (!problem.empty()) Log::warning("Audio: cannot start the sound mixer (" + problem + ")");
        return std::unique_ptr<Audio>(new Audio(std::move(impl)));
    }
    impl->bytes_per_second =
        impl->have.freq * impl->have.channels * int(SDL_AUDIO_BITSIZE(impl->have.format) / 8);
    const char* driver = SDL_GetCurrentAudioDriver();
    // A dummy or disk driver can also be SDL's own choice, through the environment for example, so
    // the name of the running driver counts as well as the request.
    impl->silent = silent || (driver && std::strcmp(driver, "dummy") == 0) ||
                   (driver && std::strcmp(driver, "disk") == 0);
    return std::unique_ptr<Audio>(new Audio(std::move(impl)));
}

bool Audio::is_silent() const {
    return _impl->silent;
}
bool Audio::can_play() const {
    return _impl->open;
}

int Audio::load_file(const std::string& path, std::string* error) {
    const int64_t size = Files::size(path);
    if (size > int64_t(MAX_FILE_BYTES)) {
        if (error) *error = "sound file " + path + " is larger than 16 MiB";
        return 0;
    }
    const FileRead read = Files::read_all(path);
    if (!read.ok) {
        if (error) *error = read.error;
        return 0;
    }
    std::string problem;
    const int id = load_bytes(read.bytes, &problem);
    if (id == 0 && error) *error = path + ": " + problem;
    return id;
}

int Audio::load_bytes(std::string_view bytes, std::string* error) {
    if (!_impl->open) {
        if (error) *error = "no sound mixer is open";
        return 0;
    }
    if (bytes.empty() || bytes.size() > MAX_FILE_BYTES) {
        if (error) *error = bytes.empty() ? "empty sound data" : "sound data larger than 16 MiB";
        return 0;
    }
    // The stream borrows the caller's bytes, which need to last only for this call. The 1 passed
    // to the WAV loader makes it close the stream, also on failure.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_AudioSpec wave{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!stream || !SDL_LoadWAV_RW(stream, 1, &wave, &samples, &length)) {
        if (error) *error = "cannot decode the sound (" + sdl_error() + ")";
        return 0;
    }
    // Converted once to the device's format, so mixing is a sum.
    const Impl& impl = *_impl;
    SDL_AudioCVT convert;
    // Negative means no conversion exists, 0 that the formats already match and 1 that
    // SDL_ConvertAudio has work to do. The loader's buffer has to be freed on each way out.
    const int built = SDL_BuildAudioCVT(&convert, wave.format, wave.channels, wave.freq,
                                        impl.have.format, impl.have.channels, impl.have.freq);
    auto sound = std::make_unique<Impl::Sound>();
    if (built < 0) {
        SDL_FreeWAV(samples);
        if (error) *error = "cannot convert the sound to the device's format (" + sdl_error() + ")";
        return 0;
    }
    // A short file of a low rate grows many times over; a sound this long is refused.
    const size_t room = size_t(length) * size_t(std::max(convert.len_mult, 1));
    if (room > MOST_MIXED_BYTES) {
        SDL_FreeWAV(samples);
        if (error) *error = "the sound is too long to be played (over 256 MiB at the device's rate)";
        return 0;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate state, len_mult
    // times the input; len_cvt tells afterwards how much of it holds the result.
    sound->samples.resize(room);
    std::memcpy(sound->samples.data(), samples, length);
    SDL_FreeWAV(samples);
    if (built > 0) {
        convert.buf = sound->samples.data();
        convert.len = int(length);
        if (SDL_ConvertAudio(&convert) != 0) {
            if (error) *error = "cannot convert the sound to the device's format (" + sdl_error() + ")";
            return 0;
        }
        sound->samples.resize(size_t(convert.len_cvt));
    } else {
        sound->samples.resize(length);
    }
    // Whole device frames only.
    const size_t frame = size_t(impl.have.channels) * (SDL_AUDIO_BITSIZE(impl.have.format) / 8);
    sound->samples.resize(sound->samples.size() / frame * frame);
    // No lock is needed: the callback reaches sounds through channel pointers, and growing this
    // vector moves the unique_ptrs, not the sounds. The new size is the id, so the first sound
    // gets 1 and 0 stays free for failure.
    _impl->sounds.push_back(std::move(sound));
    return int(_impl->sounds.size());
}

double Audio::length_seconds(int sound) const {
    const Impl::Sound* s = _impl->find(sound);
    if (!s || _impl->bytes_per_second <= 0) return 0.0;
    return double(s->samples.size()) / double(_impl->bytes_per_second);
}

int Audio::mixer_volume(float volume_db) {
    if (std::isnan(volume_db)) return 0;
    if (volume_db >= 0.0f) return MAX_VOLUME;
    // Decibels to amplitude: -6 dB gives 0.501, times 128 is 64; -20 dB gives 0.1 and so 13. Minus
    // infinity ends at 0 by itself.
    const double gain = std::pow(10.0, double(volume_db) / 20.0);
    return int(std::lround(gain * MAX_VOLUME));
}

void Audio::play(int sound, float volume_db) {
    Impl::Sound* s = _impl->find(sound);
    if (!s) return;
    const Impl::Lock lock(*_impl);
    s->volume = mixer_volume(volume_db);
    // A playing sound starts again on its channel, else on the first free one; with every
    // channel busy it is dropped.
    int channel = _impl->plays(*s) ? s->channel : -1;
    for (int c = 0; channel < 0 && c < MIXING_CHANNELS; ++c)
        if (!_impl->channels[c].sound) channel = c;
    // Becomes -1 when nothing was free, so that plays() is false for the dropped sound; the new
    // volume is kept all the same.
    s->channel = channel;
    if (channel >= 0) _impl->channels[channel] = Impl::Channel{s, 0};
}

void Audio::stop(int sound) {
    Impl::Sound* s = _impl->find(sound);
    if (!s) return;
    const Impl::Lock lock(*_impl);
    // A sound that has ended may name a channel now used by another, so halting without this check
    // would cut that one off.
    if (_impl->plays(*s)) _impl->halt(s->channel);
}

bool Audio::is_playing(int sound) const {
    const Impl::Sound* s = _impl->find(sound);
    if (!s) return false;
    // mix() clears channels on its own thread when sounds end, so even this read needs the lock.
    const Impl::Lock lock(*_impl);
    return _impl->plays(*s);
}

void Audio::set_volume_db(int sound, float volume_db) {
    Impl::Sound* s = _impl->find(sound);
    if (!s) return;
    const Impl::Lock lock(*_impl);
    s->volume = mixer_volume(volume_db);
}

void Audio::stop_all() {
    const Impl::Lock lock(*_impl);
    _impl->halt(-1);
}

}  // namespace engine
