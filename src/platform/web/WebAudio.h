#pragma once
// Sound through the browser's Web Audio: sounds are read from the packaged files and decoded by the
// browser; 16 channels numbered from 1, the first n reserved for streams, each with its own volume
// and fades. Browsers start audio only after a user gesture: the page resumes it on the first touch.
#include <filesystem>
#include <map>
#include <string>

#include "engine/Platform.h"

namespace platform {

class WebAudio : public Audio {
   public:
    int loadSound(const std::string& path) override;
    int play(int soundId) override;
    int playPCM(std::span<const std::int16_t> samples, int sampleRate) override;
    void reserveChannels(int n) override;
    int playStream(const std::string& path, int channel, int loops, int fadeInMs) override;
    void fadeOut(int channel, int ms) override;
    void setVolume(int channel, double volume) override;
    void stopAll() override;

   private:
    // The browser's buffer id for a file (decoded once), or -1 when it cannot be read.
    int bufferFor(const std::string& path);
    std::map<std::string, int> byPath_;
    int reserved_ = 0;
};

}  // namespace platform
