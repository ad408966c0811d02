#pragma once
// What the engine and the app need from the device: identity, folders, system UI, browser, exit,
// sensors and audio. Implemented by the SDL platform (a real window) and the headless one (tests and
// the automation driver). Nothing here knows the display list.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Audio {
   public:
    virtual ~Audio() = default;
    // Loads a sound file (a path relative to the resource directory, or absolute); gives an id (>= 0)
    // or -1 when it cannot be loaded.
    virtual int loadSound(const std::string& path) = 0;
    // Plays a loaded sound on a free channel that is not reserved; gives the channel or -1.
    virtual int play(int soundId) = 0;
    // Keeps channels 1..n for streams (channel numbers start at 1; 0 means "any").
    virtual void reserveChannels(int n) = 0;
    // Plays a file on a channel, looping without end (loops = -1) and fading in.
    virtual int playStream(const std::string& path, int channel, int loops, int fadeInMs) = 0;
    virtual void fadeOut(int channel, int ms) = 0;
    virtual void setVolume(int channel, double volume) = 0;
    virtual void stopAll() = 0;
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

    // Hands an address to the system browser. False when it was refused or no browser could be
    // started, so that the caller can say so instead of claiming that the page opened.
    virtual bool openURL(const std::string& url) = 0;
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
    // The device's orientation now ("landscapeLeft", "landscapeRight", "portrait", "portraitUpsideDown",
    // "faceUp", "faceDown"), for screens that need it before the first orientation report.
    virtual std::string deviceOrientation() const = 0;
    // The app asks for mouse-wheel zooming (the map viewport); the platform then reports the wheel.
    virtual void setWheelHandler(std::function<void(double x, double y, double steps)> handler) = 0;

    virtual Audio& audio() = 0;

    // Captures the frame last drawn at the window's pixel size; false when it cannot.
    virtual bool captureScreen(Pixels& out) = 0;
};

}  // namespace platform
