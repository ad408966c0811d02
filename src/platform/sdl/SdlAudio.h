#pragma once
// Sound through SDL2_mixer (opened when the first sound plays): effects on free channels, streams on
// reserved channels with fades and volume. Without an audio device it falls back to SDL's dummy driver so
// that the app goes on.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Platform.h"

struct Mix_Chunk;

namespace platform {

struct Mixer;

class SdlAudio : public Audio {
   public:
    explicit SdlAudio(std::filesystem::path resources);
    ~SdlAudio() override;
    bool isOpen() const { return open_; }
    bool usingDummyDriver() const { return dummy_; }
    // Whether SDL_mixer has been opened in this process (it is, by the first SdlAudio).
    static bool mixerOpened();

    int loadSound(const std::string& path) override;
    int play(int soundId) override;
    int playPCM(std::span<const std::int16_t> samples, int sampleRate) override;
    void reserveChannels(int n) override;
    int playStream(const std::string& path, int channel, int loops, int fadeInMs) override;
    void fadeOut(int channel, int ms) override;
    void setVolume(int channel, double volume) override;
    void stopAll() override;

   private:
    Mix_Chunk* chunk(const std::string& path);
    void releaseFinished();
    std::string resolve(const std::string& path) const;
    std::filesystem::path resources_;
    const Mixer* mix_ = nullptr;  // SDL_mixer, opened on first use
    bool open_ = false, dummy_ = false;
    int reserved_ = 0;
    std::vector<Mix_Chunk*> sounds_;
    std::map<std::string, Mix_Chunk*> byPath_;
    // Sounds made by the app, each freed once its channel is done with it.
    struct Made {
        Mix_Chunk* chunk;
        int channel;  // the mixer's
    };
    std::vector<Made> made_;
};

}  // namespace platform
