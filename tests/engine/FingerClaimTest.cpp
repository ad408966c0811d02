// One way for a control to hold a finger: the finger it claims comes to it alone, wherever it goes,
// until it lets go; a one-finger claim refuses a second finger; a claim that goes with its control
// leaves no finger sent to it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/FingerClaim.h"
#include "engine/Runtime.h"

namespace {

using engine::TouchPhase;

struct Held : ::testing::Test {
    engine::Runtime rt{nullptr};
    std::shared_ptr<engine::RectShape> control = engine::newRect(&rt.stage(), 100, 100, 50, 50);
    std::vector<std::pair<int, TouchPhase>> seen;
    std::unique_ptr<engine::FingerClaim> claim = std::make_unique<engine::FingerClaim>();
    bool many = false;

    void SetUp() override {
        control->addTouchListener([this](const engine::TouchEvent& e) {
            seen.push_back({e.id, e.phase});
            if (e.phase == TouchPhase::Began) {
                if (many)
                    claim->claimAnother(*control, e.id);
                else if (!claim->claim(*control, e.id))
                    return false;
            }
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) claim->release(e.id);
            return true;
        });
    }
};

TEST_F(Held, TheClaimedFingerComesHereWhereverItGoesUntilItEnds) {
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    EXPECT_TRUE(claim->holds(1));
    EXPECT_EQ(rt.focus(1), control.get());
    rt.injectTouch(TouchPhase::Moved, 1, 600, 400);  // far off the control
    rt.injectTouch(TouchPhase::Ended, 1, 600, 400);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(claim->isHeld());
    EXPECT_EQ(rt.focus(1), nullptr);
}

TEST_F(Held, OneFingerAtATimeOrOneMoreEachTime) {
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    rt.injectTouch(TouchPhase::Began, 2, 110, 110);
    EXPECT_TRUE(claim->holds(1));
    EXPECT_FALSE(claim->holds(2)) << "a one-finger claim refuses the second";
    EXPECT_EQ(rt.focus(2), nullptr);
    EXPECT_EQ(claim->newest(), 1);
    rt.injectTouch(TouchPhase::Ended, 1, 100, 100);

    many = true;
    rt.injectTouch(TouchPhase::Began, 3, 100, 100);
    rt.injectTouch(TouchPhase::Began, 4, 110, 110);
    EXPECT_EQ(claim->count(), 2);
    EXPECT_EQ(claim->newest(), 4);
    EXPECT_EQ(rt.focus(3), control.get());
    EXPECT_EQ(rt.focus(4), control.get());
    EXPECT_FALSE(claim->release(9)) << "a finger it never held";
    rt.injectTouch(TouchPhase::Cancelled, 4, 300, 300);
    EXPECT_TRUE(claim->holds(3));
    EXPECT_EQ(claim->newest(), 3);
}

TEST_F(Held, AClaimThatGoesLetsGoButLeavesAnotherControlsFingerAlone) {
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    auto other = engine::newRect(&rt.stage(), 300, 300, 50, 50);
    rt.setFocus(other.get(), 5);  // another control's finger
    claim.reset();
    EXPECT_EQ(rt.focus(1), nullptr) << "the finger no longer goes to the control whose claim went";
    EXPECT_EQ(rt.focus(5), other.get());
}

}  // namespace
