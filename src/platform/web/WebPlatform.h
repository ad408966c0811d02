#pragma once
// The browser platform: a WebGL canvas filling the page at the device pixel ratio with the content
// letterboxed on it, touch (several fingers), mouse, wheel and keys from the page, device motion and
// screen orientation, Web Audio sound, settings kept in the browser's local storage, links in a new
// tab and the browser's back button read as the device's back key. The frame loop is the browser's
// (requestAnimationFrame, set up by the entry point).
#include <functional>
#include <map>
#include <memory>
#include <string>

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

    // The page is a touch-first build: it answers as the phone platform, so that the back button
    // and the phone layout apply.
    std::string platformName() const override { return "android"; }
    std::string osVersion() const override;
    bool isSimulator() const override { return true; }  // diagnostics go to the browser's console
    std::filesystem::path documentsDirectory() const override { return storage_.directory(); }
    std::filesystem::path resourceDirectory() const override { return "/data"; }
    int pixelWidth() const override { return pixelW_; }
    int pixelHeight() const override { return pixelH_; }

    bool openURL(const std::string& url) override;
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

    void attach(engine::Runtime* runtime);
    engine::Display currentDisplay() const;
    // One frame: follows the page's size, runs the clock, draws when the picture changed, places the page
    // elements that lie above the canvas and keeps the settings in the browser's storage.
    void frame(double nowMs);
    // Frames drawn so far (a frame that would show the same picture is not drawn).
    long framesDrawn() const { return frames_; }

    // Input from the page (device pixels of the canvas).
    void touch(engine::TouchPhase phase, long browserId, double px, double py);
    void mouse(engine::TouchPhase phase, double px, double py);
    void wheel(double px, double py, double steps);
    void key(const std::string& name, bool down);
    void motion(double ax, double ay, double az, double nowMs);
    void orientation(const std::string& name);
    void back();
    void visibility(bool hidden);
    void contextLost();
    void contextRestored();
    void resized();

   private:
    void updateSize();
    std::string orientation_ = "landscapeRight";
    void updateDisplay();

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
    long frames_ = 0;
};

// The platform of the running page (for the page's event callbacks and the test's state query).
WebPlatform* currentWebPlatform();

}  // namespace platform
