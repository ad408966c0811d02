#pragma once
// A platform without a window: a virtual clock driven by the caller, injected input, software
// rendering to PNG, and a record of every sound, URL, exit request and diagnostic so that tests and
// the automation driver can see what happened.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace engine {
class Runtime;
}

namespace platform {

struct LogEntry {
    // "print", "sound", "pcm", "stream", "stop", "load", "url", "exit", "popup", "fade", "volume"
    std::string kind;
    std::string text;
};

class HeadlessAudio : public Audio {
   public:
    explicit HeadlessAudio(std::vector<LogEntry>& log) : log_(log) {}
    int loadSound(const std::string& path) override;
    int play(int soundId) override;
    int playPCM(std::span<const std::int16_t> samples, int sampleRate) override;
    void reserveChannels(int n) override { reserved_ = n; }
    int playStream(const std::string& path, int channel, int loops, int fadeInMs) override;
    void fadeOut(int channel, int ms) override;
    void setVolume(int channel, double volume) override;
    void stopAll() override;
    int reserved() const { return reserved_; }
    // What playPCM was last given (tests read the samples the app made).
    struct PCM {
        std::vector<std::int16_t> samples;
        int sampleRate = 0;
        int channel = -1;
    };
    const std::vector<PCM>& playedPCM() const { return pcm_; }

   private:
    int nextFreeChannel();
    std::vector<LogEntry>& log_;
    std::vector<PCM> pcm_;
    std::vector<std::string> sounds_;
    int reserved_ = 0;
    int nextChannel_ = 0;
};

class HeadlessPlatform : public Platform {
   public:
    struct Options {
        std::string platformName = "desktop";
        std::string osVersion = "1.0";
        std::string launchQuery;          // as a browser page's address would give it
        std::string pageAddress;          // set: the app runs as if on a page at this address
        std::filesystem::path documents;  // empty: a fresh temporary folder
        int pixelWidth = 1500, pixelHeight = 960;
        std::filesystem::path resources;  // the asset tree; empty: the one beside the program or the build's
        // Keep every entry for log() (tests look back over the whole run); otherwise takeLog drops
        // what it gives, so that a long driver session does not grow without end.
        bool keepLogHistory = false;
    };
    explicit HeadlessPlatform(Options options);
    HeadlessPlatform() : HeadlessPlatform(Options{}) {}
    ~HeadlessPlatform() override;

    std::string platformName() const override { return opt_.platformName; }
    std::string osVersion() const override { return opt_.osVersion; }
    std::string launchQuery() const override { return opt_.launchQuery; }
    std::string pageAddress() const override { return opt_.pageAddress; }
    // The clipboard: what was last copied to it, kept (and logged) unless a test takes it away.
    void copyText(const std::string& text, std::function<void(bool ok)> done) override {
        if (clipboardAvailable) {
            clipboard = text;
            record("clipboard", text);
        }
        if (done) done(clipboardAvailable);
    }
    bool clipboardAvailable = true;
    std::string clipboard;
    bool isSimulator() const override { return true; }
    std::filesystem::path documentsDirectory() const override { return opt_.documents; }
    std::filesystem::path resourceDirectory() const override;
    int pixelWidth() const override { return opt_.pixelWidth; }
    int pixelHeight() const override { return opt_.pixelHeight; }

    bool openURL(const std::string& url) override {
        if (!browserAvailable) return false;
        record("url", url);
        return true;
    }
    void requestExit() override {
        exitRequested = true;
        record("exit", "");
    }
    void setMultitouch(bool on) override { multitouch = on; }
    void setStatusBarHidden(bool hidden) override { statusBarHidden = hidden; }
    void setIdleTimer(bool on) override { idleTimer = on; }
    void setAndroidSystemUiVisibility(const std::string& mode) override { systemUiMode = mode; }
    void setAudioMixMode(const std::string& mode) override { audioMixMode = mode; }
    void setWidgetTheme(const std::string& theme) override { widgetTheme = theme; }
    void setAccelerometerInterval(double hz) override { accelerometerHz = hz; }
    std::string deviceOrientation() const override { return orientation; }
    void setWheelHandler(std::function<void(double, double, double)> h) override {
        wheelHandler = std::move(h);
    }
    Audio& audio() override { return audio_; }
    HeadlessAudio& headlessAudio() { return audio_; }  // what tests read back
    std::unique_ptr<engine::widgets::WebPage> newWebPage(engine::widgets::WebView& view) override;
    // What a test sets as the screen's safe area (device pixels); none unless set.
    SafeAreaInsets safeAreaInsets() const override { return safeArea_; }
    void setSafeAreaInsets(const SafeAreaInsets& insets) { safeArea_ = insets; }
    // Whether the pretended device has motion sensors (it has unless a test says otherwise).
    bool motionSensorsAvailable() const override { return motionSensors_; }
    void setMotionSensorsAvailable(bool on) { motionSensors_ = on; }
    bool captureScreen(Pixels& out) override;
    // Files that come after the first frame, as on a browser page: a test holds them back, says
    // how much has come, and lets them come (or fail); until then awaitResources waits.
    bool awaitResources(std::function<void(bool ok)> done) override {
        if (!resourcesHeld) return false;
        resourceWaiters.push_back(std::move(done));
        return true;
    }
    double resourcesProgress() const override { return resourcesHeld ? resourcesCame : 1; }
    void resourcesArrive(bool ok) {
        resourcesHeld = !ok;
        auto waiting = std::move(resourceWaiters);
        resourceWaiters.clear();
        for (auto& f : waiting)
            if (f) f(ok);
    }
    bool resourcesHeld = false;
    double resourcesCame = 0;
    // Files that a test lets come later, as a browser page fetches the help slides: given the path,
    // true when the test will call done once the file is there (or could not come).
    std::function<bool(const std::string& path, std::function<void(bool)> done)> fetcher;
    bool fetchResource(const std::string& path, std::function<void(bool ok)> done) override {
        return fetcher && fetcher(path, std::move(done));
    }
    std::vector<std::function<void(bool)>> resourceWaiters;

    // Renders the runtime's stage at the window's pixel size (the software renderer).
    bool render(engine::Runtime& runtime, Pixels& out);
    void setRuntime(engine::Runtime* rt) { runtime_ = rt; }

    void record(const std::string& kind, const std::string& text) { log_.push_back({kind, text}); }
    // Entries since the last call.
    std::vector<LogEntry> takeLog();
    // What is held: the whole run with keepLogHistory, else what takeLog has not given yet.
    const std::vector<LogEntry>& log() const { return log_; }

    bool exitRequested = false;
    bool browserAvailable = true;  // false: openURL fails, as without xdg-open
    bool multitouch = false, statusBarHidden = false, idleTimer = true;
    std::string systemUiMode, audioMixMode, widgetTheme;
    double accelerometerHz = 0;
    // What deviceOrientation reports; the driver's orientation command turns the device too.
    std::string orientation = "landscapeRight";
    std::function<void(double, double, double)> wheelHandler;

   private:
    Options opt_;
    bool ownsDocuments_ = false;
    std::vector<LogEntry> log_;
    size_t logRead_ = 0;
    HeadlessAudio audio_{log_};
    engine::Runtime* runtime_ = nullptr;
    SafeAreaInsets safeArea_;
    bool motionSensors_ = true;
};

// Input the way a finger gives it, one frame (1/60 s) between events.
void tapAt(engine::Runtime& runtime, double x, double y, int id = 0);
void dragAlong(engine::Runtime& runtime, double x1, double y1, double x2, double y2, double ms, int id = 0);

}  // namespace platform
