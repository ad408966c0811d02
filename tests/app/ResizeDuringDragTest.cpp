// A desktop window resized again and again while a finger (the mouse) holds an instrument: every
// settled resize rebuilds the screen under the finger. The drag must end quietly, never act on the
// discarded view, and leave the new screen working.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "TestApp.h"
#include "engine/Runtime.h"

namespace {

using engine::TouchPhase;
using testing_support::TestApp;

struct Grip {
    const char* what;
    double x, y;  // where the finger takes hold (content units)
};

void PrintTo(const Grip& g, std::ostream* os) { *os << g.what; }

class ResizeDuringDrag : public ::testing::TestWithParam<Grip> {};

TEST_P(ResizeDuringDrag, RebuildsUnderTheFingerLeaveTheScreenWorking) {
    TestApp app;
    app.startApp();
    app.tap(375, 232);  // "VOR/NDB Trainer"
    app.wait(700);
    ASSERT_EQ(app.runtime().scenes().currentName(), "scenes.LateralNavScene");

    const Grip g = GetParam();
    const int sizes[][2] = {{1500, 960}, {1100, 900}, {1900, 700}, {800, 600}, {2400, 1080}, {1500, 960}};
    app.touch(TouchPhase::Began, 0, g.x, g.y);
    double angle = 0;
    for (int round = 0; round < 12; ++round) {
        const auto& s = sizes[round % 6];
        app.runtime().setDisplay(engine::Display::letterbox(s[0], s[1]));
        app.runtime().injectSystem("displayResized");
        // Moves while the rebuild is pending and after it has happened.
        for (int step = 0; step < 24; ++step) {
            angle += 0.2;
            app.touch(TouchPhase::Moved, 0, g.x + 40 * std::sin(angle), g.y - 40 * std::cos(angle));
            app.wait(1000.0 / 60);
        }
    }
    app.touch(TouchPhase::Ended, 0, g.x, g.y);
    app.wait(300);
    EXPECT_EQ(app.runtime().scenes().currentName(), "scenes.LateralNavScene");

    // The rebuilt screen still takes a drag of the heading card.
    auto* hdg = app.stage().findByName("HDGIndicator");
    ASSERT_NE(hdg, nullptr);
    ASSERT_TRUE(hdg->stateProvider);
    const double before = hdg->stateProvider()["HDG"].get<double>();
    engine::Point c = hdg->localToContent(0, 0);
    app.drag(c.x + 45, c.y, c.x, c.y - 45, 300);
    app.wait(100);
    EXPECT_NE(hdg->stateProvider()["HDG"].get<double>(), before);
}

INSTANTIATE_TEST_SUITE_P(Grips, ResizeDuringDrag,
                         ::testing::Values(Grip{"headingCard", 690, 240}, Grip{"nav1Card", 690, 80},
                                           Grip{"aircraft", 255, 240}, Grip{"map", 100, 100}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
