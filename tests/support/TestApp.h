#pragma once
// Fixture for component and screen tests: a headless platform and a fresh runtime (1500x960 window,
// 2 pixels per unit), with helpers that inject input the way a finger would.
#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"

namespace testing_support {

class TestApp {
   public:
    explicit TestApp(platform::HeadlessPlatform::Options options = {});
    ~TestApp();

    platform::HeadlessPlatform& platform() { return *platform_; }
    engine::Runtime& runtime() { return *runtime_; }
    engine::Group& stage() { return runtime_->stage(); }

    // Runs the app's real start-up (settings, screens, main menu).
    void startApp();

    void wait(double ms) { runtime_->advance(ms); }
    void touch(engine::TouchPhase phase, int id, double x, double y) {
        runtime_->injectTouch(phase, id, x, y);
    }
    // A quick touch (down, one frame, up) at a content point.
    void tap(double x, double y);
    // One finger from (x1, y1) to (x2, y2) over ms, moving once per frame.
    void drag(double x1, double y1, double x2, double y2, double ms = 200, int id = 0);
    void key(const std::string& name);  // down then up
    // Renders the frame to a PNG; false when it cannot.
    bool screenshot(const std::string& path);

   private:
    std::unique_ptr<platform::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace testing_support
