// The window platform on SDL's dummy video driver: SDL events as the runtime receives them, the
// letterbox following the window, screen capture, and sound falling back to the dummy driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPlatform.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Drives the SDL window platform without a real screen: helpers queue synthetic SDL events,
// pumpEvents turns them into touches, wheel steps and keys, and listeners on the runtime record
// what arrives for the assertions. Nothing is delivered at the moment of pushing, so a test
// registers its listeners and queues its events before it pumps. Each test gets a fresh platform
// and runtime, joined by attach, and printed text is gathered in a list that messages can be
// searched in. With the default window, 1500 x 960 pixels show 750 x 480 content units, so pixel
// positions halve.
class SdlPlatformTest : public ::testing::Test {
   protected:
    SdlPlatformTest() {
        // Must come before the platform is built, because SDL reads the variable when its video
        // part starts. The 1 replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::SdlPlatform::Options o;
        o.fitToScreen = false;  // the dummy screen is smaller than the default window
        platform_ = std::make_unique<platform::SdlPlatform>(o);
        runtime_ = std::make_unique<Runtime>(platform_.get(), platform_->currentDisplay());
        platform_->attach(runtime_.get());
        // Installed after the platform and runtime exist, so text printed while they are being
        // built is not collected.
        setPrintSink([this](const std::string& s) { printed_.push_back(s); });
        setPrintEnabled(true);
    }
    ~SdlPlatformTest() override {
        // The sink holds this fixture's pointer, so it is removed before printed_ goes away. The
        // runtime is then destroyed before the platform whose raw pointer it was given.
        setPrintSink(nullptr);
        runtime_.reset();
        platform_.reset();
    }
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        // SDL copies the event into its queue, so passing the address of a local is fine.
        SDL_PushEvent(&e);
    }
    // Positions are window pixels, not content units.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // Set on every motion this helper makes, whether or not a press came before it.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, so x = 0.2 means 300 of
    // 1500 pixels, which is 150 units.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        push(e);
    }
    // Matches a substring in everything printed since the fixture was built; the list is not
    // cleared between steps, so search for text that only the step under test prints.
    bool printedSomething(const std::string& part) const {
        for (const auto& s : printed_)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<platform::SdlPlatform> platform_;
    std::unique_ptr<Runtime> runtime_;
    std::vector<std::string> printed_;
};

// A copy of the touch's fields, kept so they can be checked after pumpEvents has returned.
// Positions are in content units.
struct SeenTouch {
    TouchPhase phase;
    int id;
    double x, y;
};

}  // namespace

TEST_F(SdlPlatformTest, TheWindowOpensAtItsDefaultSizeWithTheContentLetterboxed) {
    ASSERT_TRUE(platform_->ok());
    EXPECT_EQ(platform_->pixelWidth(), 1500);
    EXPECT_EQ(platform_->pixelHeight(), 960);
    EXPECT_DOUBLE_EQ(runtime_->display().pixelsPerUnit, 2);
    // A wider window: same height, so 2 pixels per unit, and margins left and right of the content.
    SDL_SetWindowSize(platform_->window(), 1920, 960);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1920;
    e.window.data2 = 960;
    push(e);
    platform_->pumpEvents();
    EXPECT_EQ(platform_->pixelWidth(), 1920);
    EXPECT_DOUBLE_EQ(runtime_->display().pixelsPerUnit, 2);
    // 1920 pixels at 2 per unit are 960 units, 210 more than the content's 750. Half of that lies
    // on each side, so the screen's left edge is at -105.
    EXPECT_DOUBLE_EQ(runtime_->display().screenOriginX, -105);
}

TEST_F(SdlPlatformTest, TheMouseIsTouchZeroInContentUnits) {
    auto target = newRect(&runtime_->stage(), 150, 100, 40, 40);
    std::vector<SeenTouch> seen;
    target->addTouchListener([&](const TouchEvent& t) {
        seen.push_back({t.phase, t.id, t.x, t.y});
        // Ties this touch id to the target from the press on, so the later phases go to it too.
        if (t.phase == TouchPhase::Began) runtime_->setFocus(t.target, t.id);
        return true;
    });
    // The press lands at 300 / 2 = 150 and 200 / 2 = 100, the centre of the target. The release at
    // 320, 210 becomes 160, 105.
    mouse(SDL_MOUSEBUTTONDOWN, 300, 200);
    mouse(SDL_MOUSEMOTION, 320, 210);
    mouse(SDL_MOUSEBUTTONUP, 320, 210);
    mouse(SDL_MOUSEMOTION, 400, 400);  // no button: not a touch
    platform_->pumpEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
    for (const auto& s : seen) EXPECT_EQ(s.id, 0);
    EXPECT_DOUBLE_EQ(seen[0].x, 150);
    EXPECT_DOUBLE_EQ(seen[0].y, 100);
    EXPECT_DOUBLE_EQ(seen[2].x, 160);
    EXPECT_DOUBLE_EQ(seen[2].y, 105);
}

TEST_F(SdlPlatformTest, FingersGetTheirOwnIdsAndOnlyTheFirstCountsWithoutMultitouch) {
    std::vector<SeenTouch> seen;
    // Covers the whole content, so a finger cannot be missed for lack of something under it.
    auto bg = newRect(&runtime_->stage(), 375, 240, 750, 480);
    bg->addTouchListener([&](const TouchEvent& t) {
        seen.push_back({t.phase, t.id, t.x, t.y});
        return true;
    });

    finger(SDL_FINGERDOWN, 77, 0.2f, 0.25f);
    finger(SDL_FINGERDOWN, 78, 0.6f, 0.5f);  // ignored: multi-touch is off
    finger(SDL_FINGERUP, 78, 0.6f, 0.5f);
    finger(SDL_FINGERUP, 77, 0.2f, 0.25f);
    platform_->pumpEvents();
    ASSERT_EQ(seen.size(), 2u);
    // Id 0 belongs to the mouse, so finger ids start above it. SDL's own finger id, 77 here, is
    // not what is checked.
    EXPECT_GE(seen[0].id, 1);
    EXPECT_NEAR(seen[0].x, 150, 1e-3);
    EXPECT_NEAR(seen[0].y, 120, 1e-3);

    seen.clear();
    platform_->setMultitouch(true);
    finger(SDL_FINGERDOWN, 90, 0.2f, 0.25f);
    finger(SDL_FINGERDOWN, 91, 0.6f, 0.5f);
    finger(SDL_FINGERMOTION, 91, 0.7f, 0.5f);
    finger(SDL_FINGERUP, 90, 0.2f, 0.25f);
    finger(SDL_FINGERUP, 91, 0.7f, 0.5f);
    platform_->pumpEvents();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NE(seen[0].id, seen[1].id);
    // A finger keeps its id while it is down: the motion of 91 must match its own press, not that
    // of 90. Its x is 0.7 * 750 = 525.
    EXPECT_EQ(seen[2].id, seen[1].id);
    EXPECT_EQ(seen[2].phase, TouchPhase::Moved);
    EXPECT_NEAR(seen[2].x, 525, 1e-3);
}

TEST_F(SdlPlatformTest, TheWheelGoesToTheRuntimeAtTheMousePosition) {
    double wx = 0, wy = 0, ws = 0;
    runtime_->addWheelListener([&](double x, double y, double steps) {
        wx = x;
        wy = y;
        ws = steps;
        return true;
    });
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    // Both the whole and the precise step count are 2, so the expected result is the same
    // whichever one is read.
    e.wheel.preciseY = 2;
    e.wheel.mouseX = 750;
    e.wheel.mouseY = 480;
    push(e);
    platform_->pumpEvents();
    EXPECT_DOUBLE_EQ(ws, 2);
    EXPECT_DOUBLE_EQ(wx, 375);
    EXPECT_DOUBLE_EQ(wy, 240);
}

TEST_F(SdlPlatformTest, KeysArriveByName) {
    std::vector<std::string> seen;
    runtime_->addKeyObserver([&](const KeyEvent& k) {
        seen.push_back(k.keyName + (k.phase == KeyPhase::Down ? " down" : " up"));
    });
    key(SDL_KEYDOWN, SDLK_s);
    key(SDL_KEYDOWN, SDLK_s, true);  // auto-repeat is not a new press
    key(SDL_KEYUP, SDLK_s);
    // These releases have no press before them and must still be delivered.
    key(SDL_KEYUP, SDLK_LEFT);
    key(SDL_KEYUP, SDLK_UP);
    key(SDL_KEYUP, SDLK_AC_BACK);
    key(SDL_KEYUP, SDLK_MENU);
    platform_->pumpEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"s down", "s up", "left up", "up up", "back up", "menu up"}));
}

TEST_F(SdlPlatformTest, CaptureGivesTheFrameAtTheWindowsPixelSize) {
    auto r = newRect(&runtime_->stage(), 375, 240, 750, 480);
    r->setFillColor({1, 0, 0, 1});
    auto g = newRect(&runtime_->stage(), 100, 100, 50, 50);
    g->setFillColor({0, 1, 0, 1});
    // A frame has to be drawn first, since the capture is expected to show the two rectangles.
    platform_->renderFrame(0);
    platform::Pixels px;
    ASSERT_TRUE(platform_->captureScreen(px));
    ASSERT_EQ(px.width, 1500);
    ASSERT_EQ(px.height, 960);
    auto at = [&](int x, int y) {
        // Four bytes per pixel, with rows packed from the top without padding.
        const uint8_t* p = &px.rgba[size_t(y * px.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(1000, 700), (std::array<int, 3>{255, 0, 0}));
    // Pixel 200, 200 is unit 100, 100, the centre of the green square, which covers pixels 150 to
    // 250 both ways. It was added later, so it lies over the red one.
    EXPECT_EQ(at(200, 200), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(SdlPlatformTest, OpenURLRefusesAddressesThatLookLikeOptions) {
    EXPECT_FALSE(platform_->openURL("--help"));
    EXPECT_FALSE(platform_->openURL("http://example.com/\nrm"));
    EXPECT_TRUE(printedSomething("refusing"));
}

TEST_F(SdlPlatformTest, RequestExitEndsTheLoop) {
    // True means keep running; after requestExit the next pump returns false.
    EXPECT_TRUE(platform_->pumpEvents());
    platform_->requestExit();
    EXPECT_FALSE(platform_->pumpEvents());
}

// A short 16-bit mono WAV.
static fs::path writeWav(const fs::path& path) {
    // A tenth of a second: 2205 samples of two bytes, so 4410 bytes of data and a RIFF size of
    // 4446.
    const int rate = 22050, n = rate / 10;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + n * 2);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    // The sign flips every 25 samples, giving a square wave with a period of 50 samples, or 441
    // Hz.
    for (int i = 0; i < n; ++i) u16(uint16_t(int16_t(8000 * ((i / 25) % 2 ? 1 : -1))));
    return path;
}

TEST_F(SdlPlatformTest, SoundFallsBackToTheDummyDriverAndReportsMissingFiles) {
    // An unknown driver name makes opening the device fail, which forces the fallback. It must be
    // set before SdlAudio is constructed.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    fs::path dir = fs::temp_directory_path() / ("skelmir-audio-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Cleans up even when an ASSERT leaves the test early. Being declared before audio, it is
    // destroyed after it, so the files outlast the player. The error_code form keeps remove_all
    // from throwing inside a destructor over file errors.
    struct RemoveAtEnd {
        fs::path p;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } removeAtEnd{dir};
    writeWav(dir / "beep.wav");
    platform::SdlAudio audio(dir);
    EXPECT_TRUE(audio.isOpen());
    EXPECT_TRUE(audio.usingDummyDriver());
    EXPECT_TRUE(printedSomething("no audio device"));

    EXPECT_EQ(audio.loadSound("missing.wav"), -1);
    EXPECT_TRUE(printedSomething("missing.wav"));
    // The -1 from a failed load can be passed straight to play, which answers -1 as well.
    EXPECT_EQ(audio.play(-1), -1);
    int beep = audio.loadSound("beep.wav");
    ASSERT_GE(beep, 0);
    audio.reserveChannels(2);
    int ch = audio.play(beep);
    // Channels count from 1, so reserving two sets aside 1 and 2, and an automatic choice starts
    // at 3. Naming channel 1 explicitly, as playStream does next, still works.
    EXPECT_GT(ch, 2);  // never a reserved channel
    EXPECT_EQ(audio.playStream("beep.wav", 1, -1, 500), 1);
    audio.setVolume(1, 0.5);
    audio.fadeOut(1, 200);
    audio.stopAll();
    // The environment is shared by the whole process, so later tests would otherwise inherit the
    // bad driver name.
    unsetenv("SDL_AUDIODRIVER");
}
