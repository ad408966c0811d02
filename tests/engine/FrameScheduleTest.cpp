// The runtime says when frames must run (a transition, a per-frame listener) and when the next timer
// falls due, so that a platform can sleep in between.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TestApp.h"
#include "engine/Runtime.h"

using namespace engine;
using testing_support::TestApp;

TEST(FrameSchedule, RuntimeSaysWhenFramesMustRunAndWhenTheNextTimerIsDue) {
    TestApp app;
    Runtime& rt = app.runtime();
    EXPECT_FALSE(rt.wantsFrames());
    EXPECT_TRUE(std::isinf(rt.nextTimerDue()));

    // A timer: no frames needed until it is due.
    app.wait(100);
    auto fired = std::make_shared<int>(0);
    TimerHandle t = rt.performWithDelay(500, [fired] { ++*fired; });
    EXPECT_FALSE(rt.wantsFrames());
    EXPECT_NEAR(rt.nextTimerDue(), rt.now() + 500, 1e-9);
    rt.step(rt.nextTimerDue());
    EXPECT_EQ(*fired, 1);
    EXPECT_TRUE(std::isinf(rt.nextTimerDue()));
    (void)t;

    // A transition wants frames until it is over.
    auto dot = newCircle(&app.stage(), 10, 10, 5);
    TransitionParams slide;
    slide.time = 200;
    slide.x = 100;
    rt.to(dot, slide);
    EXPECT_TRUE(rt.wantsFrames());
    app.wait(250);
    EXPECT_FALSE(rt.wantsFrames());

    // A per-frame listener wants frames while its owner lives.
    auto owner = std::make_shared<int>(0);
    rt.addEnterFrameListener([](const FrameEvent&) {}, owner);
    EXPECT_TRUE(rt.wantsFrames());
    owner.reset();
    EXPECT_FALSE(rt.wantsFrames());

    // Input handled after a sleep starts what it starts at the time it happens.
    rt.setClock(rt.now() + 5000);
    double at = rt.now();
    slide.time = 1000;
    slide.x = 200;
    rt.to(dot, slide);
    rt.step(at + 500);
    EXPECT_NEAR(dot->x, 150, 1e-6) << "halfway after half the time, not finished at once";
}
