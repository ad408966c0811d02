// Keys, sensors, wheel and system events and their listeners.
#include <gtest/gtest.h>

#include "engine/Runtime.h"

using namespace engine;

// Feeds injected input to a Runtime and records which listeners ran, in what order and with what
// values. Keys and wheel steps go to the newest listener first and stop at the one that returns
// true, while a key observer sees keys even when a listener claims them. A listener added with an
// owner falls silent once that owner is gone, be it a plain shared pointer or a display object
// removed from the stage.
TEST(RuntimeEvents, KeyListenersRunLastAddedFirstUntilOneClaims) {
    Runtime rt(nullptr);
    std::vector<std::string> calls;
    rt.addKeyObserver([&](const KeyEvent& e) { calls.push_back("observer:" + e.keyName); });
    rt.addKeyListener([&](const KeyEvent&) { return calls.push_back("menu"), true; });
    // The number is never read; only the lifetime of this pointer matters, as the owner of the
    // next listener.
    auto screenOwner = std::make_shared<int>(0);
    rt.addKeyListener([&](const KeyEvent& e) { return calls.push_back("screen"), e.keyName == "back"; },
                      screenOwner);

    rt.injectKey("back", KeyPhase::Up);
    EXPECT_TRUE(rt.lastKeyHandled());
    rt.injectKey("s", KeyPhase::Up);
    EXPECT_TRUE(rt.lastKeyHandled());
    // "back" stops at screen, so menu is not asked; "s" is declined there and falls through to
    // menu.
    EXPECT_EQ(calls, (std::vector<std::string>{"observer:back", "screen", "observer:s", "screen", "menu"}));

    // Once the screen is gone its listener is silent; with nobody claiming, the key is unhandled.
    calls.clear();
    screenOwner.reset();
    rt.injectKey("back", KeyPhase::Down);
    EXPECT_EQ(calls, (std::vector<std::string>{"observer:back", "menu"}));

    Runtime quiet(nullptr);
    quiet.injectKey("back", KeyPhase::Up);
    EXPECT_FALSE(quiet.lastKeyHandled());
}

TEST(RuntimeEvents, SensorSystemAndWheelListeners) {
    Runtime rt(nullptr);
    rt.setAccelerometerInterval(60);
    EXPECT_EQ(rt.accelerometerInterval(), 60);

    std::vector<double> dts;
    double gx = 0;
    auto id = rt.addAccelerometerListener([&](const AccelerometerEvent& e) {
        gx = e.xGravity;
        dts.push_back(e.deltaTime);
    });
    rt.injectAccelerometer(0.5, -0.2, -0.8);
    rt.advance(100);
    rt.injectAccelerometer(0.25, 0, -1);
    EXPECT_EQ(gx, 0.25);
    ASSERT_EQ(dts.size(), 2u);
    // The clock moved 100 ms between the two readings, and deltaTime is in seconds: 0.1.
    EXPECT_NEAR(dts[1], 0.1, 1e-9);
    rt.removeListener(id);
    rt.injectAccelerometer(1, 0, 0);
    EXPECT_EQ(gx, 0.25);

    std::string orientation, system;
    rt.addOrientationListener([&](const OrientationEvent& e) { orientation = e.type; });
    rt.addSystemListener([&](const SystemEvent& e) { system = e.type; });
    rt.injectOrientation("landscapeRight");
    rt.injectSystem("applicationExit");
    EXPECT_EQ(orientation, "landscapeRight");
    EXPECT_EQ(system, "applicationExit");

    std::vector<std::string> wheel;
    rt.addWheelListener([&](double, double, double) { return wheel.push_back("map"), true; });
    rt.addWheelListener(
        [&](double x, double, double steps) { return wheel.push_back("popup"), x > 100 && steps > 0; });
    rt.injectWheel(50, 50, 1);
    rt.injectWheel(150, 50, 1);
    // At x = 50 popup is asked first but declines, so map gets the step; at x = 150 popup claims
    // it and map is not called.
    EXPECT_EQ(wheel, (std::vector<std::string>{"popup", "map", "popup"}));
}

TEST(RuntimeEvents, RemovedObjectsOwnNoListeners) {
    Runtime rt(nullptr);
    auto needle = newRect(&rt.stage(), 0, 0, 2, 40);
    int frames = 0;
    rt.addEnterFrameListener([&](const FrameEvent&) { ++frames; }, needle);
    rt.advance(100);
    // 100 ms hold six frames of about 16.7 ms each.
    EXPECT_EQ(frames, 6);
    needle->removeSelf();
    rt.advance(100);
    EXPECT_EQ(frames, 6);
}
