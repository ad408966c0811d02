// Timers and the frame clock: timers fire on it and go with their owners, frames never nest, the
// clock does not drift, and the runtime settles once nothing is pending.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {
struct TimerTest : ::testing::Test {
    Runtime rt{nullptr};
    std::shared_ptr<RectShape> box = newRect(&rt.stage(), 0, 0, 10, 10);
};
}  // namespace

TEST_F(TimerTest, TimersFireOnTheFrameClock) {
    int once = 0, thrice = 0, forever = 0;
    rt.performWithDelay(100, [&] { ++once; });
    rt.performWithDelay(
        100, [&] { ++thrice; }, 3);
    auto f = rt.performWithDelay(
        50, [&] { ++forever; }, 0);
    auto never = rt.performWithDelay(100, [&] { ADD_FAILURE() << "cancelled timer ran"; });
    rt.cancel(never);
    EXPECT_FALSE(rt.isActive(never));

    rt.advance(90);
    EXPECT_EQ(once, 0);
    rt.advance(20);
    EXPECT_EQ(once, 1);
    rt.advance(1000);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(thrice, 3);
    EXPECT_GE(forever, 20);
    EXPECT_TRUE(rt.isActive(f));
    cancel(f);
    int seen = forever;
    rt.advance(500);
    EXPECT_EQ(forever, seen);
}

TEST_F(TimerTest, TimerOwnersSilenceTheirTimers) {
    int ran = 0;
    auto token = std::make_shared<int>(0);
    rt.performWithDelay(
        100, [&] { ++ran; }, 1, token);
    token.reset();  // owner gone

    auto shown = newRect(&rt.stage(), 0, 0, 5, 5);
    auto h = rt.performWithDelay(
        100, [&] { ++ran; }, 1, shown);
    shown->removeSelf();  // owner removed (still held here)
    EXPECT_FALSE(rt.isActive(h));

    rt.advance(500);
    EXPECT_EQ(ran, 0);
}

TEST_F(TimerTest, SettledOnceEveryTransitionAndTimerIsOver) {
    // (What a test driving a real window waits for instead of sleeping.)
    EXPECT_TRUE(rt.isSettled());
    TransitionParams p;
    p.time = 300;
    p.x = 50;
    rt.to(box, p);
    rt.performWithDelay(500, [] {});
    EXPECT_FALSE(rt.isSettled());
    rt.advance(400);  // the transition is over, the timer still pending
    EXPECT_FALSE(rt.isSettled());
    rt.advance(200);
    EXPECT_TRUE(rt.isSettled());
    // A timer of an owner that is gone keeps nothing pending.
    auto owner = std::make_shared<int>();
    rt.performWithDelay(
        100, [] {}, 0, owner);
    EXPECT_FALSE(rt.isSettled());
    owner.reset();
    EXPECT_TRUE(rt.isSettled());
}

TEST_F(TimerTest, FramesNeverNestAndTheClockDoesNotDrift) {
    int frames = 0, nested = 0;
    rt.addEnterFrameListener([&](const FrameEvent&) { ++frames; });
    rt.performWithDelay(10, [&] {
        ++nested;
        rt.advance(1000);  // refused: a frame is running
    });
    rt.advance(1000);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(frames, 60);
    // Ten minutes in small waits: exactly 60 frames per second, and the clock reads them exactly.
    for (int i = 0; i < 600 * 100; ++i) rt.advance(10);
    EXPECT_EQ(frames, 60 + 600 * 60);
    EXPECT_EQ(rt.now(), 1000 + 600 * 1000.0);
}
