#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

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

std::atomic<bool> mixer_taken{false};  // the mixer is one per process

std::string sdl_error() {
    const char* text = SDL_GetError();
    return text && *text ? text : "unknown reason";
}

// Starts the audio subsystem and the mixer on `driver` (nullptr: SDL's own choice).
bool start_mixer(const char* driver, std::string& problem) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
        problem = sdl_error();
        return false;
    }
    if (Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, CHANNELS, CHUNK_SAMPLES) != 0) {
        problem = sdl_error();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

struct Audio::Impl {
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        int channel = -1;  // the channel it last started on
        int volume = MIX_MAX_VOLUME;
    };
    bool owns_mixer = false;
    bool open = false;
    bool silent = true;
    int bytes_per_second = 0;
    std::vector<Sound> sounds;  // id - 1

    ~Impl() {
        if (open) {
            Mix_HaltChannel(-1);
            for (Sound& s : sounds) Mix_FreeChunk(s.chunk);
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (owns_mixer) mixer_taken.store(false);
    }

    Sound* find(int id) {
        if (id <= 0 || size_t(id) > sounds.size()) return nullptr;
        return &sounds[size_t(id) - 1];
    }
    const Sound* find(int id) const { return const_cast<Impl*>(this)->find(id); }

    bool plays(const Sound& s) const {
        return s.channel >= 0 && Mix_Playing(s.channel) && Mix_GetChunk(s.channel) == s.chunk;
    }
};

Audio::Audio(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
}
Audio::~Audio() = default;

std::unique_ptr<Audio> Audio::open(bool silent) {
    auto impl = std::make_unique<Impl>();
    if (mixer_taken.exchange(true)) {
        Log::warning("Audio: the sound device is already in use; this part plays no sound");
        return std::unique_ptr<Audio>(new Audio(std::move(impl)));
    }
    impl->owns_mixer = true;
    std::string problem;
    if (silent) {
        impl->open = start_mixer("dummy", problem);
    } else if (start_mixer(nullptr, problem)) {
        impl->open = true;
    } else {
        Log::warning("Audio: cannot open a sound device (" + problem + "); going on without sound");
        impl->open = start_mixer("dummy", problem);
        silent = true;
    }
    if (!impl->open) {
        if (!problem.empty()) Log::warning("Audio: cannot start the sound mixer (" + problem + ")");
        return std::unique_ptr<Audio>(new Audio(std::move(impl)));
    }
    Mix_Init(MIX_INIT_OGG);  // without it OGG still loads on most builds; a failure is not fatal
    Mix_AllocateChannels(MIXING_CHANNELS);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        impl->bytes_per_second = frequency * channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    }
    const char* driver = SDL_GetCurrentAudioDriver();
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
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!chunk) {
        if (error) *error = "cannot decode the sound (" + sdl_error() + ")";
        return 0;
    }
    _impl->sounds.push_back(Impl::Sound{chunk, -1, MIX_MAX_VOLUME});
    return int(_impl->sounds.size());
}

double Audio::length_seconds(int sound) const {
    const Impl::Sound* s = _impl->find(sound);
    if (!s || _impl->bytes_per_second <= 0) return 0.0;
    return double(s->chunk->alen) / double(_impl->bytes_per_second);
}

int Audio::mixer_volume(float volume_db) {
    if (std::isnan(volume_db)) return 0;
    if (volume_db >= 0.0f) return MIX_MAX_VOLUME;
    const double gain = std::pow(10.0, double(volume_db) / 20.0);
    return int(std::lround(gain * MIX_MAX_VOLUME));
}

void Audio::play(int sound, float volume_db) {
    Impl::Sound* s = _impl->find(sound);
    if (!s) return;
    s->volume = mixer_volume(volume_db);
    Mix_VolumeChunk(s->chunk, s->volume);
    const int reuse = _impl->plays(*s) ? s->channel : -1;
    if (reuse >= 0) Mix_HaltChannel(reuse);
    s->channel = Mix_PlayChannel(reuse, s->chunk, 0);  // -1 when every channel is busy: dropped
}

void Audio::stop(int sound) {
    Impl::Sound* s = _impl->find(sound);
    if (s && _impl->plays(*s)) Mix_HaltChannel(s->channel);
}

bool Audio::is_playing(int sound) const {
    const Impl::Sound* s = _impl->find(sound);
    return s && _impl->plays(*s);
}

void Audio::set_volume_db(int sound, float volume_db) {
    Impl::Sound* s = _impl->find(sound);
    if (!s) return;
    s->volume = mixer_volume(volume_db);
    Mix_VolumeChunk(s->chunk, s->volume);
}

void Audio::stop_all() {
    if (_impl->open) Mix_HaltChannel(-1);
}

}  // namespace engine
