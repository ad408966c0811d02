// Stopwatch: clock strings, the three-tap cycle with its icon tints, a stopped watch that holds.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/TimerWatch.h"

using app::TimerWatch;

namespace {

TEST(TimerWatchTest, ClockStrings) {
    struct Case {
        double s;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},     {59, "00:00:59"},      {61, "00:01:01"},     {3600, "01:00:00"},
        {86399, "23:59:59"}, {360000, "100:00:00"}, {3599.9, "00:59:59"}, {45296, "12:34:56"},
    };
    for (auto c : cases) EXPECT_EQ(TimerWatch::secToClockString(c.s), c.text) << c.s;
}

class TimerWatchTap : public ::testing::Test {
   protected:
    testing_support::TestApp app;
    std::shared_ptr<TimerWatch> watch = TimerWatch::create();
    double wall = 1000;  // wall clock, seconds

    void SetUp() override {
        watch->clock = [this] { return wall; };
        watch->x = 375;
        watch->y = 30;
        app.stage().insert(watch);
    }
    void tapWatch() {
        app.tap(375, 30);
        app.wait(500);  // separate taps, not a double tap
    }
};

TEST_F(TimerWatchTap, ThreeTapsStartStopAndClear) {
    EXPECT_EQ(watch->icon->tint(), TimerWatch::kIdleTint);
    tapWatch();
    EXPECT_EQ(watch->state(), TimerWatch::State::Running);
    EXPECT_EQ(watch->icon->tint(), TimerWatch::kRunningTint);
    wall += 65.4;  // the text follows the clock, refreshed once a second
    app.wait(1000);
    EXPECT_EQ(watch->label->text(), "00:01:05");
    EXPECT_DOUBLE_EQ(watch->elapsedTime, 65);

    tapWatch();
    EXPECT_EQ(watch->state(), TimerWatch::State::Stopped);
    EXPECT_EQ(watch->icon->tint(), TimerWatch::kStoppedTint);
    wall += 3600;  // a stopped watch holds its time however long it waits
    app.wait(2000);
    EXPECT_EQ(watch->label->text(), "00:01:05");

    tapWatch();
    EXPECT_EQ(watch->state(), TimerWatch::State::Idle);
    EXPECT_EQ(watch->label->text(), "00:00:00");
    EXPECT_DOUBLE_EQ(watch->elapsedTime, 0);
    EXPECT_EQ(watch->icon->tint(), TimerWatch::kIdleTint);
    wall += 10;
    app.wait(100);
    EXPECT_EQ(watch->label->text(), "00:00:00");
}

TEST_F(TimerWatchTap, StopWhileIdleShowsZeroAndTheNextTapClears) {
    watch->stop();
    EXPECT_EQ(watch->state(), TimerWatch::State::Stopped);
    EXPECT_EQ(watch->label->text(), "00:00:00");
    tapWatch();
    EXPECT_EQ(watch->state(), TimerWatch::State::Idle);
    watch->updateTimeLabel();  // no start time: zero
    EXPECT_EQ(watch->label->text(), "00:00:00");
}

TEST_F(TimerWatchTap, FollowsTheAppClockByDefaultAndStopsRefreshingOnceGone) {
    watch->clock = nullptr;
    watch->start();
    app.wait(3500);  // the first change may come early (at the next whole second), then once a second
    EXPECT_GE(watch->elapsedTime, 3);
    EXPECT_LE(watch->elapsedTime, 4);
    auto s = watch->stateProvider();
    EXPECT_EQ(s["elapsedTime"], watch->elapsedTime);
    EXPECT_EQ(s["state"], "running");
    std::weak_ptr<TimerWatch> weak = watch;
    watch->removeSelf();
    watch.reset();
    app.wait(100);  // its frame listener must not touch the discarded watch
    EXPECT_TRUE(weak.expired());
}

}  // namespace
