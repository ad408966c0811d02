#pragma once
// The desktop platform: a resizable, HiDPI-aware SDL window showing the letterboxed content area,
// mouse and multi-touch input, keys, the accelerometer and orientation, SDL2_mixer sound, the system
// browser and screenshots. The frame loop itself lives in the executable (waitEvents, renderFrame):
// a frame is presented only when its picture differs from the one on screen, so a still screen
// costs nothing but the wait for the next event.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/render/DrawList.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace platform {

class SdlPlatform : public Platform {
   public:
    struct Options {
        int width = 1500, height = 960;  // window size in screen points
        std::string title = "Skelmir";
        bool fitToScreen = true;  // shrink the window, keeping its shape, where the screen is smaller
        // Make the window (hidden) now and its renderer in openRenderer(), so that start-up work can
        // go on while the graphics driver starts.
        bool deferRenderer = false;
    };
    explicit SdlPlatform(Options options);
    SdlPlatform() : SdlPlatform(Options{}) {}
    ~SdlPlatform() override;
    // False when no window could be made (the reason was printed).
    bool ok() const { return renderer_ != nullptr || (window_ != nullptr && opt_.deferRenderer); }
    // Makes the renderer (once) and shows the window; false when no renderer could be made.
    static bool hasGraphicsDevice();
    bool openRenderer();
    // Why no window could be made (empty when ok): start-up reports it even where diagnostics are off.
    const std::string& failure() const { return failure_; }

    std::string platformName() const override { return "desktop"; }
    std::string osVersion() const override;
    bool isSimulator() const override;
    std::filesystem::path documentsDirectory() const override;
    std::filesystem::path resourceDirectory() const override;
    int pixelWidth() const override;
    int pixelHeight() const override;

    bool openURL(const std::string& url) override;
    void copyText(const std::string& text, std::function<void(bool ok)> done) override;
    void requestExit() override { quit_ = true; }
    void setMultitouch(bool on) override { multitouch_ = on; }
    void setStatusBarHidden(bool) override {}
    void setIdleTimer(bool on) override;
    void setAndroidSystemUiVisibility(const std::string&) override {}
    void setAudioMixMode(const std::string&) override {}
    void setWidgetTheme(const std::string&) override {}
    void setAccelerometerInterval(double hz) override;
    std::string deviceOrientation() const override;
    // Whether the machine has an accelerometer (looked for without keeping it open).
    bool motionSensorsAvailable() const override;
    void setWheelHandler(std::function<void(double, double, double)> handler) override {
        wheelHandler_ = std::move(handler);
    }
    Audio& audio() override;
    // The desktop lays pages out itself (litehtml); its window has no cut-outs.
    std::unique_ptr<engine::widgets::WebPage> newWebPage(engine::widgets::WebView& view) override;
    SafeAreaInsets safeAreaInsets() const override { return {}; }
    bool captureScreen(Pixels& out) override;

    // The runtime whose display follows the window and whose stage is drawn.
    void attach(engine::Runtime* runtime);
    // The letterbox of the window's current pixel size.
    engine::Display currentDisplay() const;
    // Handles pending events (input goes to the runtime); false once the app should end.
    bool pumpEvents();
    // Milliseconds since the frame clock was started (when the window opened, or restartClock).
    double clockMs() const;
    void restartClock() { clockStart_ = SDL_GetPerformanceCounter(); }
    // Sleeps until an event arrives or timeoutMs have passed (infinity: until an event), then handles
    // every pending event. Gives the number of events handled, or -1 once the app should end.
    int waitEvents(double timeoutMs);
    // Time between frames: the display's refresh, held to at most 60 a second.
    double frameInterval() const;
    // When the accelerometer is next to be read (ms on the frame clock); infinity without a sensor
    // or with nothing listening.
    double nextSensorDue() const;
    // Feeds the accelerometer at the rate set while something listens to it (the sensor is opened
    // then, and closed once nothing does).
    void pollSensor(double nowMs);
    // Builds the stage's draw list; draws and presents it (waiting for vsync) only when the picture
    // differs from the one last presented, or the window needs its contents again. True when presented.
    bool renderFrame(double nowMs);
    // When the pictures of screens left behind are next due to be let go (ms on the frame clock;
    // infinity when none waits): the loop wakes for it even on a still screen, and renderFrame lets
    // them go.
    double nextReleaseDue() const;
    // Frames presented since the window opened.
    long long presentedFrames() const { return presented_; }
    bool quitRequested() const { return quit_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

   private:
    void updateDisplay();
    void touch(engine::TouchPhase phase, int id, double px, double py);
    int fingerId(SDL_FingerID f, bool create);
    static std::string keyName(SDL_Keycode key);
    static const char* orientationName(int sdlOrientation);
    void reapChildren();

    Options opt_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string failure_;
    std::unique_ptr<SdlRenderBackend> backend_;
    std::unique_ptr<SdlAudio> audio_;
    engine::Runtime* runtime_ = nullptr;
    engine::render::DrawList list_;
    engine::render::FrameSignature shown_;  // what the window shows
    long long presented_ = 0;
    long long eventsHandled_ = 0;
    bool quit_ = false, multitouch_ = false, mouseDown_ = false;
    bool windowShown_ = false;    // a deferred window is shown with its first frame
    bool busAddressSet_ = false;  // DBUS_SESSION_BUS_ADDRESS set here (not passed on to children)
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    std::function<void(double, double, double)> wheelHandler_;
    bool openSensor();
    void closeSensor();
    SDL_Sensor* accel_ = nullptr;
    bool sensorTried_ = false;  // looked for since it was last closed
    double accelHz_ = 10, lastAccelMs_ = -1e9;
    std::vector<int> children_;
    uint64_t clockStart_ = 0;
};

}  // namespace platform
