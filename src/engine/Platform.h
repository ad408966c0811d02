#pragma once
// What the engine and the app need from the device: identity, folders, the safe area, system UI,
// browser, exit, sensors, audio and how a web page is shown. Implemented by the SDL platform (a real window)
// and the headless one (tests and the automation driver). Nothing here knows the display list.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Png.h"

namespace engine::widgets {
class WebPage;
class WebView;
}  // namespace engine::widgets

namespace platform {

class Audio {
   public:
    virtual ~Audio() = default;
    // Loads a sound file (a path relative to the resource directory, or absolute); gives an id (>= 0)
    // or -1 when it cannot be loaded.
    virtual int loadSound(const std::string& path) = 0;
    // Plays a loaded sound on a free channel that is not reserved; gives the channel or -1.
    virtual int play(int soundId) = 0;
    // Plays sound the app made itself, once, on a free channel that is not reserved: mono 16-bit
    // samples at sampleRate Hz, copied before the call returns. Gives the channel or -1.
    virtual int playPCM(std::span<const std::int16_t> samples, int sampleRate) = 0;
    // Keeps channels 1..n for streams (channel numbers start at 1; 0 means "any").
    virtual void reserveChannels(int n) = 0;
    // Plays a file on a channel, looping without end (loops = -1) and fading in.
    virtual int playStream(const std::string& path, int channel, int loops, int fadeInMs) = 0;
    virtual void fadeOut(int channel, int ms) = 0;
    virtual void setVolume(int channel, double volume) = 0;
    virtual void stopAll() = 0;
};

// How far the screen's safe area lies inside each edge of the window (rounded corners, a notch or
// camera cut-out, the home indicator), in device pixels; all 0 where the whole window is safe.
struct SafeAreaInsets {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

// Pixels of a captured frame, RGBA, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Platform {
   public:
    virtual ~Platform() = default;
    // "desktop", "android" or "ios"; the driver can pretend to be any.
    virtual std::string platformName() const = 0;
    virtual std::string osVersion() const = 0;
    // True where diagnostics should be printed (development builds, the driver).
    virtual bool isSimulator() const = 0;
    virtual std::filesystem::path documentsDirectory() const = 0;
    // Root of the runtime asset tree (images/, sounds/, content/).
    virtual std::filesystem::path resourceDirectory() const = 0;
    // Window size in device pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // The safe area of the window now; a platform whose insets change reports it to the runtime
    // as a new display ("displayResized").
    virtual SafeAreaInsets safeAreaInsets() const = 0;

    // Hands an address to the system browser. False when it was refused or no browser could be
    // started, so that the caller can say so instead of claiming that the page opened.
    virtual bool openURL(const std::string& url) = 0;
    // The query of the address the app was opened from ("?start=K7Q-2M9-XD4"): the browser's page
    // address; empty where there is none.
    virtual std::string launchQuery() const { return {}; }
    // The page's own address without its query ("https://host/skelmir/"): a browser page's; empty
    // where the app is not a page.
    virtual std::string pageAddress() const { return {}; }
    // Puts text on the system clipboard; done(ok) says on this thread (at once or later) whether it
    // is there. Where there is no clipboard, done(false).
    virtual void copyText(const std::string& text, std::function<void(bool ok)> done) {
        (void)text;
        if (done) done(false);
    }
    virtual void requestExit() = 0;

    // System UI and behaviour; each may do nothing where it has no meaning.
    virtual void setMultitouch(bool on) = 0;
    virtual void setStatusBarHidden(bool hidden) = 0;
    virtual void setIdleTimer(bool on) = 0;
    virtual void setAndroidSystemUiVisibility(
        const std::string& mode) = 0;                           // "immersiveSticky", "lowProfile"
    virtual void setAudioMixMode(const std::string& mode) = 0;  // "ambient"
    virtual void setWidgetTheme(
        const std::string& theme) = 0;  // "widget_theme_android_holo_light", "widget_theme_ios7"
    virtual void setAccelerometerInterval(double hz) = 0;
    // A resource that is not here yet but can be fetched (a browser page leaves its help slides on
    // the server until wanted): true when it is on its way, and done(ok) is called on this thread
    // once it is there or could not come; false when there is nothing to wait for.
    virtual bool fetchResource(const std::string& path, std::function<void(bool ok)> done) { return false; }
    // The app's files that come after its first frame (a browser page has only the menu's at the
    // start): true while they are on their way (asking after they could not come tries again), and
    // done(ok) is called on this thread once all are there or could not come; false when all are
    // here. The progress is how much of them has come, 0..1.
    virtual bool awaitResources(std::function<void(bool ok)> done) { return false; }
    virtual double resourcesProgress() const { return 1; }
    // Whether the app runs as a page in a web browser (rather than as a program of its own).
    virtual bool runsInBrowser() const { return false; }
    // Whether motion reports can come at all (false where the device has no sensors or the user
    // refused them); where it cannot tell yet it says true.
    virtual bool motionSensorsAvailable() const { return true; }
    // The device's orientation now ("landscapeLeft", "landscapeRight", "portrait", "portraitUpsideDown",
    // "faceUp", "faceDown"), for screens that need it before the first orientation report.
    virtual std::string deviceOrientation() const = 0;
    // The app asks for mouse-wheel zooming (the map viewport); the platform then reports the wheel.
    virtual void setWheelHandler(std::function<void(double x, double y, double steps)> handler) = 0;

    virtual Audio& audio() = 0;

    // How a web view shows its pages here: laid out in the display list (litehtml) or by the
    // browser itself. Called once for each view.
    virtual std::unique_ptr<engine::widgets::WebPage> newWebPage(engine::widgets::WebView& view) = 0;

    // Captures the frame last drawn at the window's pixel size; false when it cannot.
    virtual bool captureScreen(Pixels& out) = 0;
    // Keeps a picture for the user as PNG: written to path here, or handed to the browser's
    // downloads under path's file name. *where says where it went; false when it could not.
    // why says why not, in a few words.
    virtual bool savePicture(const std::filesystem::path& path, const Pixels& pixels, std::string* where,
                             std::string* why);
};

// Screenshots live in the user's own settings folder, under the same rules as the settings file.
inline bool Platform::savePicture(const std::filesystem::path& path, const Pixels& pixels, std::string* where,
                                  std::string* why) {
    if (where) *where = path.string();
    return engine::writePNG(path, pixels, why, engine::files::Rules{/*ownFolder=*/true});
}

}  // namespace platform
