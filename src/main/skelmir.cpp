// The desktop app: the SDL window platform, a runtime letterboxed onto the window, the app's
// start-up, then the frame loop. Frames run at the display's refresh while something moves (a
// transition, a screen's per-frame work) or input arrives, and a frame is presented only when its
// picture changed; otherwise the loop sleeps in the event wait until input or the next timer.
//
// SKELMIR_FRAME_COUNTER=FILE (a hook for tests and measurements) keeps in FILE the number of frames
// presented, when the first one was (seconds since the epoch), the current screen and whether the
// picture has settled (no change of screen, no transition running and no timer pending), so that a
// script driving the window can wait for what it needs instead of sleeping.
#include <SDL.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

class FrameCounterFile {
   public:
    explicit FrameCounterFile(const char* path) {
        if (path && *path) fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    ~FrameCounterFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    void update(long long presented, engine::Runtime& runtime) {
        if (fd_ < 0) return;
        std::string scene = runtime.scenes().currentName();
        bool settled = runtime.isSettled();
        if (presented == written_ && scene == scene_ && settled == settled_) return;
        if (first_ == 0 && presented > 0)
            first_ =
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        written_ = presented;
        scene_ = scene;
        settled_ = settled;
        // Fixed width, written in place: a reader never sees a half-empty file.
        char line[160];
        int n = std::snprintf(line, sizeof line,
                              "presented %12lld firstPresentedAt %20.6f scene %-48.48s settled %d\n",
                              presented, first_, scene.empty() ? "-" : scene.c_str(), settled ? 1 : 0);
        if (n > 0 && ::pwrite(fd_, line, size_t(n), 0) < 0) {
        }
    }

   private:
    int fd_ = -1;
    long long written_ = -1;
    double first_ = 0;
    std::string scene_;
    bool settled_ = false;
};

}  // namespace

int main(int, char**) {
    // Large blocks (decoded pictures, atlases, vertex buffers) get pages of their own, so that what a
    // screen frees goes back to the system instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    platform::SdlPlatform::Options options;
    options.deferRenderer = true;
    platform::SdlPlatform platform(options);
    if (!platform.ok()) {
        std::fprintf(stderr, "skelmir: %s\n", platform.failure().c_str());
        return 1;
    }
    FrameCounterFile counter(std::getenv("SKELMIR_FRAME_COUNTER"));
    engine::Runtime runtime(&platform, platform.currentDisplay());
    platform.attach(&runtime);
    app::start(runtime);
    runtime.injectSystem("applicationStart");
    // The first screen's pictures are read while the graphics driver starts.
    engine::render::startReadingImages(runtime.stage(), runtime.display());
    if (!platform.openRenderer()) {
        std::fprintf(stderr, "skelmir: %s\n", platform.failure().c_str());
        return 1;
    }

    // The frame clock counts from the first frame, as the runtime's clock does.
    platform.restartClock();
    auto now = [&] { return platform.clockMs(); };
    double lastFrame = -1e9;
    bool pending = true;  // input or a start since the last frame: a frame is due as soon as allowed
    while (true) {
        const double interval = platform.frameInterval();
        bool busy = pending || runtime.wantsFrames();
        double due =
            busy ? lastFrame + interval
                 : std::min({runtime.nextTimerDue(), platform.nextSensorDue(), platform.nextReleaseDue()});
        int events = platform.waitEvents(due - now());
        if (events < 0) break;
        if (events > 0) pending = true;
        double t = now();
        // Input that arrives between frames waits for the next one (a quarter millisecond early is on time).
        if (t < due - 0.25) continue;
        // Frames keep their cadence (a wait that ends a little late does not push the next one back);
        // a frame more than an interval late starts the count again.
        lastFrame = busy && t - due < interval ? due : t;
        pending = false;
        runtime.step(t);
        platform.pollSensor(t);
        platform.renderFrame(t);
        counter.update(platform.presentedFrames(), runtime);
    }
    if (platform.isSimulator())
        engine::print("frames presented: " + std::to_string(platform.presentedFrames()));
    return 0;
}
