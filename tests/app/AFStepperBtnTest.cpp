// Stepper: one step at once, the repeat schedule on the virtual clock, the held look, and no repeat
// left running once every touch has ended or the stepper has gone.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/buttons/AFStepperBtn.h"

using app::AFStepperBtn;
using engine::TouchPhase;

namespace {

// The callbacks capture this fixture and count into plus and minus, so a test moves the virtual
// clock through app and reads the steps taken from those two counters.
struct StepperFixture : ::testing::Test {
    testing_support::TestApp app;
    std::shared_ptr<AFStepperBtn> stepper;
    int plus = 0, minus = 0;
    // Top-left corner at (100, 200): minus covers x 100..144, plus 144..188.
    static constexpr double minusX = 122, plusX = 166, y = 217.5;

    void SetUp() override { make(); }
    // The old stepper leaves the stage before the counters go back to zero and a new one takes its
    // place, so a test can call this in a loop without an earlier stepper under the touch. On the
    // first call there is none to remove.
    void make() {
        if (stepper) stepper->removeSelf();
        plus = minus = 0;
        stepper = AFStepperBtn::create();
        stepper->x = 100;
        stepper->y = 200;
        stepper->setPlusCallback([this] { ++plus; });
        stepper->setMinusCallback([this] { ++minus; });
        app.stage().insert(stepper);
    }
};

TEST_F(StepperFixture, HoldingRunsTheRepeatSchedule) {
    // Steps after holding for t ms (the tick at t itself included).
    struct Case {
        double heldMs;
        int steps;
    };
    // One step comes at the press, then runs of ten at 700, 1400 and 2100 ms, and from there a run
    // every 100 ms. Held for 3000 ms that makes 1 + 3 * 10 + 9 * 10 = 121. Pairs such as 683 and
    // 700 check both sides of a run's moment.
    const Case cases[] = {{0, 1},     {500, 1},   {683, 1},   {700, 11},  {1383, 11}, {1400, 21},
                          {2083, 21}, {2100, 31}, {2200, 41}, {2300, 51}, {3000, 121}};
    for (auto c : cases) {
        make();
        app.touch(TouchPhase::Began, 1, plusX, y);
        app.wait(c.heldMs);
        EXPECT_EQ(plus, c.steps) << "held " << c.heldMs << " ms";
        app.touch(TouchPhase::Ended, 1, plusX, y);
        // The wait is longer than the widest gap between runs, 700 ms, so a repeat that survived
        // the release would show in the count.
        app.wait(1500);
        EXPECT_EQ(plus, c.steps) << "nothing more once let go after " << c.heldMs << " ms";
        EXPECT_EQ(minus, 0);
        EXPECT_FALSE(stepper->isRepeating());
    }
}

TEST_F(StepperFixture, AHeldHalfIsDimmedUntilTheFingerMovesOrLetsGo) {
    app.touch(TouchPhase::Began, 1, minusX, y);
    EXPECT_DOUBLE_EQ(stepper->minusBtn->alpha, 0.3);
    EXPECT_DOUBLE_EQ(stepper->plusBtn->alpha, 1);
    auto s = stepper->stateProvider();
    EXPECT_EQ(s["held"], true);
    EXPECT_EQ(s["repeating"], true);
    EXPECT_EQ(s["repeatButton"], "-");
    app.wait(300);
    app.touch(TouchPhase::Moved, 1, minusX + 3, y + 2);
    EXPECT_DOUBLE_EQ(stepper->minusBtn->alpha, 1);
    app.wait(400);
    // 300 ms before the move and 400 after it make 700 since the press, the moment of the first
    // run: 1 + 10 = 11. A schedule restarted by the move would still stand at 1.
    EXPECT_EQ(minus, 11) << "a move does not stop the repeat";
    app.touch(TouchPhase::Cancelled, 1, minusX, y);
    EXPECT_DOUBLE_EQ(stepper->minusBtn->alpha, 1);
    app.wait(1000);
    EXPECT_EQ(minus, 11) << "a cancelled touch stops it as an ended one does";
    s = stepper->stateProvider();
    EXPECT_EQ(s["held"], false);
    EXPECT_EQ(s["repeating"], false);
}

TEST_F(StepperFixture, TwoFingersShareOneRepeatAndNoneOutlivesThem) {
    app.touch(TouchPhase::Began, 1, plusX, y);
    app.wait(300);
    app.touch(TouchPhase::Began, 2, minusX, y);  // takes the repeat over
    EXPECT_EQ(plus, 1);
    EXPECT_EQ(minus, 1);
    app.wait(700);
    // Now 1000 ms after the first press and 700 after the second: plus would be 11 had its own
    // repeat gone on.
    EXPECT_EQ(plus, 1) << "only one repeat at a time";
    EXPECT_EQ(minus, 11);
    app.touch(TouchPhase::Ended, 1, plusX, y);  // the older finger goes: the newer's repeat goes on
    app.wait(700);
    EXPECT_EQ(minus, 21);
    app.touch(TouchPhase::Ended, 2, minusX, y);
    app.wait(2000);
    EXPECT_EQ(minus, 21);
    EXPECT_EQ(plus, 1);
    EXPECT_FALSE(stepper->isHeld());
    EXPECT_FALSE(stepper->isRepeating());
}

TEST_F(StepperFixture, WithoutCallbacksAStepDoesNothingAndARemovedStepperStops) {
    auto bare = AFStepperBtn::create();
    bare->x = 400;
    bare->y = 100;
    app.stage().insert(bare);
    // 466 is 66 units into this stepper, in its plus half (44 to 88), and 800 ms passes the first
    // run at 700, so a single step and a run both happen with no callback set.
    app.touch(TouchPhase::Began, 3, 466, 117);
    app.wait(800);
    app.touch(TouchPhase::Ended, 3, 466, 117);

    app.touch(TouchPhase::Began, 1, plusX, y);
    app.wait(800);
    EXPECT_EQ(plus, 11);
    // The weak pointer shows that neither the running repeat nor the touch still down keeps the
    // stepper alive once the stage and the test let go of it.
    std::weak_ptr<AFStepperBtn> weak = stepper;
    stepper->removeSelf();
    stepper = nullptr;
    app.wait(2000);
    EXPECT_EQ(plus, 11);
    EXPECT_TRUE(weak.expired());
    app.touch(TouchPhase::Ended, 1, plusX, y);  // the finger lifts after its stepper went
}

TEST_F(StepperFixture, AStepThatRemovesTheStepperEndsTheRunOfSteps) {
    stepper->setPlusCallback([this] {
        // 15 falls inside the second run, at 1400 ms: 1 + 10 + 4, so six steps of that run are
        // still due when the stepper goes, and none of them may be made.
        if (++plus == 15 && stepper) {
            stepper->removeSelf();
            stepper = nullptr;
        }
    });
    app.touch(TouchPhase::Began, 1, plusX, y);
    app.wait(1500);
    EXPECT_EQ(plus, 15);
    app.touch(TouchPhase::Ended, 1, plusX, y);
}

}  // namespace
