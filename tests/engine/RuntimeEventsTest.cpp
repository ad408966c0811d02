// Keys, sensors, wheel and system events, the letterbox metrics and the diagnostic print.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;

TEST(RuntimeEvents, KeyListenersRunLastAddedFirstUntilOneClaims) {
    Runtime rt(nullptr);
    std::vector<std::string> calls;
    rt.addKeyObserver([&](const KeyEvent& e) { calls.push_back("observer:" + e.keyName); });
    rt.addKeyListener([&](const KeyEvent&) { return calls.push_back("menu"), true; });
    auto screenOwner = std::make_shared<int>(0);
    rt.addKeyListener([&](const KeyEvent& e) { return calls.push_back("screen"), e.keyName == "back"; },
                      screenOwner);

    rt.injectKey("back", KeyPhase::Up);
    EXPECT_TRUE(rt.lastKeyHandled());
    rt.injectKey("s", KeyPhase::Up);
    EXPECT_TRUE(rt.lastKeyHandled());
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
    EXPECT_EQ(wheel, (std::vector<std::string>{"popup", "map", "popup"}));
}

TEST(RuntimeEvents, RemovedObjectsOwnNoListeners) {
    Runtime rt(nullptr);
    auto needle = newRect(&rt.stage(), 0, 0, 2, 40);
    int frames = 0;
    rt.addEnterFrameListener([&](const FrameEvent&) { ++frames; }, needle);
    rt.advance(100);
    EXPECT_EQ(frames, 6);
    needle->removeSelf();
    rt.advance(100);
    EXPECT_EQ(frames, 6);
}

TEST(DisplayMetrics, LetterboxCentresTheContentOnAnyWindow) {
    struct Case {
        double pw, ph;
        double scale, originX, originY, width, height;
        const char* suffix;
    };
    const Case cases[] = {
        {1500, 960, 2, 0, 0, 750, 480, "@2x"},
        {750, 480, 1, 0, 0, 750, 480, ""},
        {1600, 960, 2, -25, 0, 800, 480, "@2x"},  // wider: margins left and right
        {750, 600, 1, 0, -60, 750, 600, ""},      // taller: margins above and below
        {2250, 1440, 3, 0, 0, 750, 480, "@3x"},
        {2960, 1440, 3, -118.33333333333333, 0, 986.66666666666663, 480, "@3x"},
        {1125, 720, 1.5, 0, 0, 750, 480, "@2x"},  // 1.5 pixels per unit already takes @2x
        {1124, 720, 1124.0 / 750, 0, (750 * 720.0 / 1124 - 480) / -2, 750, 750 * 720.0 / 1124, ""},
        {3000, 1920, 4, 0, 0, 750, 480, "@4x"},
    };
    for (const Case& c : cases) {
        Display d = Display::letterbox(c.pw, c.ph);
        EXPECT_NEAR(d.pixelsPerUnit, c.scale, 1e-9) << c.pw << "x" << c.ph;
        EXPECT_NEAR(d.screenOriginX, c.originX, 1e-9) << c.pw << "x" << c.ph;
        EXPECT_NEAR(d.screenOriginY, c.originY, 1e-9) << c.pw << "x" << c.ph;
        EXPECT_NEAR(d.actualContentWidth, c.width, 1e-9) << c.pw << "x" << c.ph;
        EXPECT_NEAR(d.actualContentHeight, c.height, 1e-9) << c.pw << "x" << c.ph;
        EXPECT_EQ(d.imageSuffix(), c.suffix) << c.pw << "x" << c.ph;
        // The window's corners are the visible area's corners.
        Point tl = d.toContent(0, 0), br = d.toContent(c.pw, c.ph);
        EXPECT_NEAR(tl.x, d.screenOriginX, 1e-9);
        EXPECT_NEAR(br.y, d.screenOriginY + d.actualContentHeight, 1e-9);
        Point px = d.toPixels(375, 240);
        EXPECT_NEAR(px.x, c.pw / 2, 1e-9);
        EXPECT_NEAR(px.y, c.ph / 2, 1e-9);
    }
}

TEST(DiagnosticPrint, GoesToTheSinkOnlyWhileEnabled) {
    std::vector<std::string> got;
    setPrintSink([&](const std::string& s) { got.push_back(s); });
    setPrintEnabled(false);
    print("hidden");
    setPrintEnabled(true);
    EXPECT_TRUE(printEnabled());
    print("sounds: no such sound: x");
    setPrintSink(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"sounds: no such sound: x"}));
}
