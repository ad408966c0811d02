// What a newcomer reads when the window or the sound cannot start: our one diagnostic, not pages
// of messages from the libraries beneath.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sdl/SdlAudio.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A display number with no X server behind it.
int freeDisplay() {
    for (int n = 97; n > 50; --n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return -1;
}

}  // namespace

// A display named that does not answer, and no display at all (nor XDG_RUNTIME_DIR, as in a bare
// container): each time our one message, nothing from the libraries before it.
TEST(StartupNoise, NoDisplayGivesOnlyOurMessage) {
    int n = freeDisplay();
    if (n < 0) GTEST_SKIP() << "no free display number";
    struct Case {
        std::string env, message;
    } cases[] = {
        {"DISPLAY=:" + std::to_string(n), "the display :" + std::to_string(n) + " does not answer"},
        {"-u DISPLAY", "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        fs::path out = fs::temp_directory_path() / ("skelmir-noise-" + std::to_string(::getpid()));
        // (Leaks of the display libraries on this early exit are not what this test is about.)
        std::string cmd = "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + c.env +
                          " ASAN_OPTIONS=detect_leaks=0 timeout 30 '" + std::string(SKELMIR_APP) +
                          "' > /dev/null 2> '" + out.string() + "'";
        int status = std::system(cmd.c_str());
        std::string err = slurp(out);
        fs::remove(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        // Our message (a development build also prints the diagnostic behind it), and nothing else.
        EXPECT_NE(err.find("skelmir: " + c.message + "\n"), std::string::npos) << err;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
}

TEST(StartupNoise, NoSoundCardPrintsNothingFromALSA) {
    // ALSA asked for a card that does not exist: it reports through its error handler.
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    std::string saved = oldDriver ? oldDriver : "";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CARD", "skelmirNoSuchCard", 1);
    fs::path out = fs::temp_directory_path() / ("skelmir-alsa-" + std::to_string(::getpid()));
    std::fflush(stderr);
    int keep = ::dup(2);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    { platform::SdlAudio audio(fs::temp_directory_path()); }
    std::fflush(stderr);
    ::dup2(keep, 2);
    ::close(keep);
    ::unsetenv("ALSA_CARD");
    if (oldDriver)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    std::string err = slurp(out);
    fs::remove(out);
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

// The mixer and the decoders it brings are loaded when sound is first wanted, not at start-up; then
// the app's WAV effects load and play (here on SDL's dummy driver), a stream fades in on a reserved
// channel and fades out.
TEST(StartupNoise, TheMixerIsOpenedWhenSoundIsFirstWantedAndPlays) {
    auto mapped = [](const std::string& lib) {
        return slurp("/proc/self/maps").find(lib) != std::string::npos;
    };
    if (!platform::SdlAudio::mixerOpened()) {
        EXPECT_FALSE(mapped("libSDL2_mixer")) << "nothing of the mixer before a sound is wanted";
        EXPECT_FALSE(mapped("libfluidsynth"));
    }
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    std::string saved = oldDriver ? oldDriver : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        platform::SdlAudio audio(fs::path(SKELMIR_BINARY_DIR) / "data");
        ASSERT_TRUE(audio.isOpen());
        EXPECT_TRUE(mapped("libSDL2_mixer"));
        audio.reserveChannels(2);
        const int effect = audio.loadSound("sounds/success.wav");
        ASSERT_GE(effect, 0);
        EXPECT_GE(audio.play(effect), 3) << "effects never take a reserved channel";
        EXPECT_LT(audio.loadSound("sounds/noSuchSound.wav"), 0);
        EXPECT_EQ(audio.playStream("sounds/knobClick.wav", 1, -1, 500), 1);
        audio.setVolume(1, 0.5);
        audio.fadeOut(1, 200);
        audio.stopAll();
    }
    if (oldDriver)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}
