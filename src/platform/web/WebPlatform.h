#pragma once
// The browser platform: a WebGL canvas filling the page at the device pixel ratio with the content
// letterboxed on it and the screen's safe area (env(safe-area-inset-*)) reported to the app, touch
// (several fingers), mouse, wheel and keys from the page, device motion and screen orientation, Web
// Audio sound, settings kept in the browser's local storage, screenshots downloaded as files, links
// in a new tab and, on Android-like devices, the browser's back button read as the device's back key.
// It answers as "ios" on iPhones and iPads, "android" on other touch devices and "desktop" elsewhere.
//
// Frames are drawn on demand, as on the desktop: the page asks the browser for a frame only when
// something can change (input, a timer falling due, a transition or a screen's per-frame work, a new
// size), so a still screen costs no frames at all.
#include <emscripten/html5.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/render/DrawList.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebGlBackend.h"
#include "platform/web/WebStorage.h"

namespace platform {

class WebPlatform : public Platform {
   public:
    WebPlatform();
    ~WebPlatform() override;
    // False when the page has no WebGL (the reason was shown on the page).
    bool ok() const { return backend_ != nullptr; }

    // "ios" on iPhones and iPads, "android" on other touch devices, "desktop" in a desktop browser.
    std::string platformName() const override { return platformName_; }
    bool runsInBrowser() const override { return true; }
    std::string osVersion() const override;
    bool isSimulator() const override { return true; }  // diagnostics go to the browser's console
    std::filesystem::path documentsDirectory() const override { return storage_.directory(); }
    std::filesystem::path resourceDirectory() const override { return "/data"; }
    int pixelWidth() const override { return pixelW_; }
    int pixelHeight() const override { return pixelH_; }
    SafeAreaInsets safeAreaInsets() const override { return safeArea_; }

    bool openURL(const std::string& url) override;
    std::string launchQuery() const override;
    std::string pageAddress() const override;
    void copyText(const std::string& text, std::function<void(bool ok)> done) override;
    // The last orientation the page reported; landscape until it says otherwise.
    std::string deviceOrientation() const override { return orientation_; }
    void requestExit() override;
    void setMultitouch(bool on) override { multitouch_ = on; }
    void setStatusBarHidden(bool) override {}
    void setIdleTimer(bool on) override;
    void setAndroidSystemUiVisibility(const std::string&) override {}
    void setAudioMixMode(const std::string&) override {}
    void setWidgetTheme(const std::string&) override {}
    void setAccelerometerInterval(double hz) override;
    void setWheelHandler(std::function<void(double, double, double)> handler) override {
        wheelHandler_ = std::move(handler);
    }
    Audio& audio() override { return audio_; }
    bool captureScreen(Pixels& out) override;
    // Pages are the browser's own documents, in an element over the canvas.
    std::unique_ptr<engine::widgets::WebPage> newWebPage(engine::widgets::WebView& view) override;
    // A picture goes to the user's downloads, not into the page's storage.
    bool savePicture(const std::filesystem::path& path, const Pixels& pixels, std::string* where,
                     std::string* why) override;
    // False where the page cannot have motion reports: not a secure context, no such sensors, or
    // the user refused them.
    bool motionSensorsAvailable() const override;
    // The help slides come from the site when first wanted.
    bool fetchResource(const std::string& path, std::function<void(bool ok)> done) override;
    void fetched(int token, bool ok);
    // All but the menu's assets come after the first frame (page.js streams them).
    bool awaitResources(std::function<void(bool ok)> done) override;
    double resourcesProgress() const override;
    void resourcesArrived(bool ok);

    void attach(engine::Runtime* runtime);
    engine::Display currentDisplay() const;
    // One frame: follows the page's size, runs the clock, draws when the picture changed, places the page
    // elements that lie above the canvas, keeps the settings in the browser's storage, and asks for
    // the next frame only when something can change by then.
    void frame();
    // Something may have changed: a frame is drawn as soon as the browser can.
    void wake();
    // Told once when the first frame is drawn, and when a frame stopped on an error the app did not
    // handle (no frames follow then).
    void setFrameHandlers(std::function<void()> firstFrame, std::function<void(const std::string&)> stopped) {
        firstFrame_ = std::move(firstFrame);
        stopped_ = std::move(stopped);
    }
    // Milliseconds on the app's clock (from the start of the page's frames).
    double clockMs() const;
    // Frames drawn so far (a frame that would show the same picture is not drawn) and frames run.
    long framesDrawn() const { return frames_; }
    long framesRun() const { return steps_; }

    // Input from the page (device pixels of the canvas).
    void touch(engine::TouchPhase phase, long browserId, double px, double py);
    void mouse(engine::TouchPhase phase, double px, double py);
    void wheel(double px, double py, double steps);
    void key(const std::string& name, bool down);
    void motion(double ax, double ay, double az, double nowMs);
    void orientation(const std::string& name);
    void back();
    void visibility(bool hidden);
    void motionRefused();
    void motionReport(bool withValues);
    void contextLost();
    void contextRestored();
    void resized();

   private:
    void updateSize();
    std::string orientation_ = "landscapeRight";
    void updateDisplay();
    void scheduleNext();
    void toAppClock();
    static EM_BOOL onAnimationFrame(double, void* self);
    static void onTimer(void* self);

    std::unique_ptr<WebGlBackend> backend_;
    WebAudio audio_;
    WebStorage storage_;
    engine::Runtime* runtime_ = nullptr;
    engine::render::DrawList list_;
    engine::render::FrameSignature shown_;  // what the canvas shows
    int pixelW_ = 1500, pixelH_ = 960;
    bool multitouch_ = false, mouseDown_ = false, exitRequested_ = false;
    std::map<long, int> fingers_;
    int nextFinger_ = 1;
    std::function<void(double, double, double)> wheelHandler_;
    double accelHz_ = 10, lastAccelMs_ = -1e9;
    long frames_ = 0, steps_ = 0;
    std::string platformName_;
    SafeAreaInsets safeArea_;
    double startMs_ = 0;
    bool framePending_ = false, halted_ = false, toldFirst_ = false;
    std::function<void()> firstFrame_;
    std::function<void(const std::string&)> stopped_;
    long timer_ = 0;       // the browser's timeout for the next timer of the app, or 0
    double timerDue_ = 0;  // when it fires, on the app's clock
    bool motionRefused_ = false;
    std::string sceneShown_;
    std::map<std::string, std::vector<std::function<void(bool)>>> fetching_;  // path -> who waits
    std::map<int, std::string> fetchTokens_;
    std::set<std::string> failedFetches_;
    int nextFetch_ = 1;
    std::vector<std::function<void(bool)>> awaiting_;  // who waits for the rest of the assets
    mutable int motionSeen_ = 0;  // 1 when reports with values arrived, -1 when empty ones did
};

// The platform of the running page (for the page's event callbacks and the test's state query).
WebPlatform* currentWebPlatform();

}  // namespace platform
