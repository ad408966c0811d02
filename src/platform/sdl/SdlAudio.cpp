#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/Log.h"

// The library by its ABI name (the same for every SDL_mixer 2).
#define SKELMIR_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"

namespace platform {

// SDL_mixer is opened when the first sound is to be played, not linked: as Debian builds it, it
// brings in every decoder it knows (MIDI through FluidSynth with JACK, PulseAudio and GLib, MOD,
// MP3, Ogg, FLAC, Opus) although the app plays only WAV files, which cost start-up time and memory
// in every run, with sound or without.
struct Mixer {
    int (*OpenAudio)(int, Uint16, int, int);
    int (*AllocateChannels)(int);
    int (*HaltChannel)(int);
    void (*FreeChunk)(Mix_Chunk*);
    void (*CloseAudio)();
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int);
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int);
    int (*ReserveChannels)(int);
    int (*FadeInChannelTimed)(int, Mix_Chunk*, int, int, int);
    int (*FadeOutChannel)(int, int);
    int (*Volume)(int, int);
    int (*Playing)(int);
    Mix_Chunk* (*GetChunk)(int);
};

namespace {
constexpr int kChannels = 16;

bool mixerTried = false;

// The mixer's functions, or null (with a diagnostic once) when the library cannot be opened.
const Mixer* mixer() {
    mixerTried = true;
    static const Mixer* loaded = []() -> const Mixer* {
        void* lib = dlopen(SKELMIR_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            engine::print(std::string("sound: cannot open SDL_mixer (") + dlerror() + "), sound is off");
            return nullptr;
        }
        static Mixer m;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        get(m.OpenAudio, "Mix_OpenAudio");
        get(m.AllocateChannels, "Mix_AllocateChannels");
        get(m.HaltChannel, "Mix_HaltChannel");
        get(m.FreeChunk, "Mix_FreeChunk");
        get(m.CloseAudio, "Mix_CloseAudio");
        get(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        get(m.PlayChannelTimed, "Mix_PlayChannelTimed");
        get(m.ReserveChannels, "Mix_ReserveChannels");
        get(m.FadeInChannelTimed, "Mix_FadeInChannelTimed");
        get(m.FadeOutChannel, "Mix_FadeOutChannel");
        get(m.Volume, "Mix_Volume");
        get(m.Playing, "Mix_Playing");
        get(m.GetChunk, "Mix_GetChunk");
        if (!all) {
            engine::print("sound: SDL_mixer lacks functions the app uses, sound is off");
            return nullptr;
        }
        // Kept loaded for the rest of the run.
        return &m;
    }();
    return loaded;
}
// Our channels count from 1 (0 = any); the mixer's from 0 (-1 = any / all).
int mixChannel(int channel) { return channel <= 0 ? -1 : channel - 1; }

// Mono 16-bit samples as the bytes of a WAV file, which the mixer reads and converts to the format
// the device was opened with.
std::vector<Uint8> wavImage(std::span<const std::int16_t> samples, int rate) {
    const Uint32 dataBytes = Uint32(samples.size() * 2);
    std::vector<Uint8> out;
    out.reserve(44 + dataBytes);
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(Uint8(t[i]));
    };
    auto u32 = [&](Uint32 v) {
        for (int i = 0; i < 4; ++i) out.push_back(Uint8(v >> (8 * i)));
    };
    auto u16 = [&](Uint16 v) {
        out.push_back(Uint8(v));
        out.push_back(Uint8(v >> 8));
    };
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(Uint32(rate));
    u32(Uint32(rate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    for (std::int16_t v : samples) u16(Uint16(v));
    return out;
}

// ALSA prints a dozen lines of its own to stderr when there is no sound card, before SDL falls back
// and we say so in one line. SDL loads libasound at run time; we reach the same library the same
// way and give it an error handler that prints nothing.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;  // no ALSA: nothing to silence
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(&silentAlsaError);
    // Kept loaded: the handler must stay in place for as long as SDL may use the library.
}
}  // namespace

bool SdlAudio::mixerOpened() { return mixerTried; }

SdlAudio::SdlAudio(std::filesystem::path resources) : resources_(std::move(resources)) {
    mix_ = mixer();
    if (!mix_) return;
    silenceAlsa();
    auto tryOpen = [this] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    };
    open_ = tryOpen();
    if (!open_) {
        engine::print(std::string("sound: no audio device (") + SDL_GetError() +
                      "), playing into the dummy driver");
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        open_ = tryOpen();
        dummy_ = open_;
        if (!open_) engine::print(std::string("sound: audio is off: ") + SDL_GetError());
    }
    if (open_) mix_->AllocateChannels(kChannels);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    mix_->HaltChannel(-1);
    for (auto& [path, c] : byPath_) mix_->FreeChunk(c);
    for (const Made& m : made_) mix_->FreeChunk(m.chunk);
    mix_->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::resolve(const std::string& path) const {
    std::filesystem::path p(path);
    return (p.is_absolute() ? p : resources_ / p).string();
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    if (!open_) return nullptr;
    std::string full = resolve(path);
    auto it = byPath_.find(full);
    if (it != byPath_.end()) return it->second;
    Mix_Chunk* c = mix_->LoadWAV_RW(SDL_RWFromFile(full.c_str(), "rb"), 1);
    if (!c) {
        engine::print("sound: cannot load " + full + ": " + SDL_GetError());
        return nullptr;
    }
    byPath_[full] = c;
    return c;
}

int SdlAudio::loadSound(const std::string& path) {
    if (!open_) return -1;
    Mix_Chunk* c = chunk(path);
    if (!c) return -1;
    sounds_.push_back(c);
    return int(sounds_.size()) - 1;
}

int SdlAudio::play(int soundId) {
    if (!open_ || soundId < 0 || soundId >= int(sounds_.size())) return -1;
    int ch = mix_->PlayChannelTimed(-1, sounds_[size_t(soundId)], 0, -1);  // never a reserved channel
    return ch < 0 ? -1 : ch + 1;
}

int SdlAudio::playPCM(std::span<const std::int16_t> samples, int sampleRate) {
    if (!open_ || samples.empty() || sampleRate <= 0) return -1;
    releaseFinished();
    const std::vector<Uint8> wav = wavImage(samples, sampleRate);
    Mix_Chunk* c = mix_->LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    if (!c) {
        engine::print(std::string("sound: cannot play the sound made: ") + SDL_GetError());
        return -1;
    }
    const int ch = mix_->PlayChannelTimed(-1, c, 0, -1);  // never a reserved channel
    if (ch < 0) {
        mix_->FreeChunk(c);
        return -1;
    }
    made_.push_back({c, ch});
    return ch + 1;
}

// A made sound is let go once its channel has finished it (or plays something else).
void SdlAudio::releaseFinished() {
    for (size_t i = 0; i < made_.size();) {
        const Made& m = made_[i];
        if (!mix_->Playing(m.channel) || mix_->GetChunk(m.channel) != m.chunk) {
            mix_->FreeChunk(m.chunk);
            made_.erase(made_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void SdlAudio::reserveChannels(int n) {
    reserved_ = std::clamp(n, 0, kChannels - 1);
    if (open_) mix_->ReserveChannels(reserved_);
}

int SdlAudio::playStream(const std::string& path, int channel, int loops, int fadeInMs) {
    Mix_Chunk* c = chunk(path);
    if (!c) return -1;
    int ch = fadeInMs > 0 ? mix_->FadeInChannelTimed(mixChannel(channel), c, loops, fadeInMs, -1)
                          : mix_->PlayChannelTimed(mixChannel(channel), c, loops, -1);
    return ch < 0 ? -1 : ch + 1;
}

void SdlAudio::fadeOut(int channel, int ms) {
    if (!open_) return;
    if (ms <= 0)
        mix_->HaltChannel(mixChannel(channel));
    else
        mix_->FadeOutChannel(mixChannel(channel), ms);
}

void SdlAudio::setVolume(int channel, double volume) {
    if (!open_) return;
    mix_->Volume(mixChannel(channel), int(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

void SdlAudio::stopAll() {
    if (open_) mix_->HaltChannel(-1);
}

}  // namespace platform
