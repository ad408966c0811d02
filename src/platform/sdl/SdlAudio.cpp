#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace platform {

namespace {
constexpr int kChannels = 16;
// Our channels count from 1 (0 = any); the mixer's from 0 (-1 = any / all).
int mixChannel(int channel) { return channel <= 0 ? -1 : channel - 1; }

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

SdlAudio::SdlAudio(std::filesystem::path resources) : resources_(std::move(resources)) {
    silenceAlsa();
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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
    if (open_) Mix_AllocateChannels(kChannels);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, c] : byPath_) Mix_FreeChunk(c);
    Mix_CloseAudio();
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
    Mix_Chunk* c = Mix_LoadWAV(full.c_str());
    if (!c) {
        engine::print("sound: cannot load " + full + ": " + Mix_GetError());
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
    int ch = Mix_PlayChannel(-1, sounds_[size_t(soundId)], 0);  // never a reserved channel
    return ch < 0 ? -1 : ch + 1;
}

void SdlAudio::reserveChannels(int n) {
    reserved_ = std::clamp(n, 0, kChannels - 1);
    if (open_) Mix_ReserveChannels(reserved_);
}

int SdlAudio::playStream(const std::string& path, int channel, int loops, int fadeInMs) {
    Mix_Chunk* c = chunk(path);
    if (!c) return -1;
    int ch = fadeInMs > 0 ? Mix_FadeInChannel(mixChannel(channel), c, loops, fadeInMs)
                          : Mix_PlayChannel(mixChannel(channel), c, loops);
    return ch < 0 ? -1 : ch + 1;
}

void SdlAudio::fadeOut(int channel, int ms) {
    if (!open_) return;
    if (ms <= 0)
        Mix_HaltChannel(mixChannel(channel));
    else
        Mix_FadeOutChannel(mixChannel(channel), ms);
}

void SdlAudio::setVolume(int channel, double volume) {
    if (!open_) return;
    Mix_Volume(mixChannel(channel), int(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

void SdlAudio::stopAll() {
    if (open_) Mix_HaltChannel(-1);
}

}  // namespace platform
