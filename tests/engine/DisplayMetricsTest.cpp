// The display metrics: the content area letterboxed onto any window, and a window that changes
// passed on to the app once, as the runtime hears of it from any platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"

using namespace engine;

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

TEST(DisplayMetrics, AWindowOfAnotherShapeIsToldOnceAndTheSameShapeNotAtAll) {
    Runtime rt{nullptr, Display::letterbox(1500, 960)};
    std::vector<std::string> heard;
    rt.addSystemListener([&](const SystemEvent& e) { heard.push_back(e.type); });
    struct Step {
        const char* what;
        Display d;
        bool taken, told;  // the new metrics, "displayResized"
    };
    const Step steps[] = {
        {"the same window", Display::letterbox(1500, 960), false, false},
        // New pictures, no new layout.
        {"twice the pixels, the same visible area", Display::letterbox(3000, 1920), true, false},
        {"wider: the screens lay themselves out again", Display::letterbox(1600, 960), true, true},
        {"the same again", Display::letterbox(1600, 960), false, false},
        {"taller", Display::letterbox(750, 600), true, true},
        // A notch on the left: the same window, but the controls move inside the safe area.
        {"a safe-area inset", Display::letterboxSafe(750, 600, 40, 0, 0, 0), true, true},
        {"the same inset", Display::letterboxSafe(750, 600, 40, 0, 0, 0), false, false},
        {"the inset gone", Display::letterbox(750, 600), true, true},
    };
    for (const Step& s : steps) {
        heard.clear();
        Display before = rt.display();
        rt.updateDisplay(s.d);
        const Display& now = rt.display();
        EXPECT_EQ(now.pixelWidth, s.d.pixelWidth) << s.what;
        EXPECT_EQ(now.pixelsPerUnit, s.d.pixelsPerUnit) << s.what;
        EXPECT_EQ(now.safeLeft, s.d.safeLeft) << s.what;
        EXPECT_EQ(!now.sameWindowAs(before), s.taken) << s.what;
        EXPECT_EQ(heard, s.told ? std::vector<std::string>{"displayResized"} : std::vector<std::string>{})
            << s.what;
    }
}
