// Modal backdrop: blocks every touch at once, hands taps to its owner only once armed.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/FullScreenOverlay.h"

using app::FullScreenOverlay;
using engine::TouchPhase;

namespace {

// Member order matters: app is built before owner, whose initializer already asks it for the
// stage. The tests tell who received a touch from the three counters alone.
struct OverlayFixture : ::testing::Test {
    testing_support::TestApp app;
    engine::GroupPtr owner = engine::newGroup(&app.stage());
    std::shared_ptr<engine::RectShape> beneath;  // a control under the overlay, in another group
    std::shared_ptr<FullScreenOverlay> overlay;
    int handled = 0, touchesBeneath = 0, tapsBeneath = 0;

    void SetUp() override {
        // Made without a parent and then put at index 0 of the stage, this group lies behind
        // owner, which was already there. The control therefore sits under the overlay, not beside
        // it in one group.
        auto under = engine::newGroup(nullptr);
        app.stage().insert(0, under);
        beneath = engine::newRect(under.get(), 300, 200, 200, 200);
        beneath->addTouchListener([this](const engine::TouchEvent&) {
            ++touchesBeneath;
            return true;
        });
        beneath->addTapListener([this](const engine::TapEvent&) {
            ++tapsBeneath;
            return true;
        });
        overlay = FullScreenOverlay::create([this](const engine::TapEvent&) { ++handled; });
        owner->insert(0, overlay);
    }
};

TEST_F(OverlayFixture, CoversTheVisibleScreenInTranslucentGrey) {
    EXPECT_DOUBLE_EQ(overlay->width(), engine::display().actualContentWidth);
    EXPECT_DOUBLE_EQ(overlay->height(), engine::display().actualContentHeight);
    EXPECT_DOUBLE_EQ(overlay->x, 375);
    EXPECT_DOUBLE_EQ(overlay->y, 240);
    EXPECT_EQ(overlay->fillColor(), FullScreenOverlay::kFill);
    EXPECT_FLOAT_EQ(overlay->fillColor().a, 0.5f);
}

TEST_F(OverlayFixture, TapsInTheFirstHalfSecondAreSwallowedThenReachTheHandler) {
    app.wait(100);
    app.tap(300, 200);
    app.wait(300);  // 400 ms after it was made: still not armed
    app.tap(320, 210);
    EXPECT_FALSE(overlay->isArmed());
    EXPECT_EQ(handled, 0);
    // 400 + 150 = 550 ms, just past the half second, so the same tap that was swallowed before now
    // counts.
    app.wait(150);
    EXPECT_TRUE(overlay->isArmed());
    EXPECT_EQ(overlay->stateProvider()["armed"], true);
    app.tap(300, 200);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(tapsBeneath, 0);
    EXPECT_EQ(touchesBeneath, 0);
}

TEST_F(OverlayFixture, TouchesNeverReachWhatLiesBeneathArmedOrNot) {
    // The first pass runs on an unarmed overlay, the second after 600 ms on an armed one. Each
    // pass sends one touch that ends and one that is cancelled.
    for (double wait : {0.0, 600.0}) {
        app.wait(wait);
        app.touch(TouchPhase::Began, 1, 300, 200);
        app.touch(TouchPhase::Moved, 1, 350, 220);
        app.touch(TouchPhase::Ended, 1, 350, 220);
        app.touch(TouchPhase::Began, 2, 310, 190);
        app.touch(TouchPhase::Cancelled, 2, 310, 190);
    }
    EXPECT_EQ(touchesBeneath, 0);
    EXPECT_EQ(tapsBeneath, 0);
    // Once the owner takes it away, the control beneath works again.
    overlay->removeSelf();
    app.tap(300, 200);
    EXPECT_EQ(tapsBeneath, 1);
}

TEST_F(OverlayFixture, AHandlerThatRemovesTheOverlayAndItsOwnerIsSafe) {
    overlay = nullptr;
    owner->removeAll();
    std::weak_ptr<engine::Group> weakOwner = owner;
    // The handler holds its owner weakly. A strong pointer would close a ring of owner, overlay,
    // handler and owner, and the overlay would never expire.
    auto o = FullScreenOverlay::create([weakOwner](const engine::TapEvent&) {
        if (auto g = weakOwner.lock()) g->removeSelf();
    });
    owner->insert(0, o);
    std::weak_ptr<FullScreenOverlay> weakOverlay = o;
    // With both local pointers dropped, the test keeps nothing alive itself, so the handler's
    // removeSelf can release the overlay during its own tap.
    o = nullptr;
    owner = nullptr;
    app.wait(600);
    // This point misses the control beneath, so the one tap counted at the end comes from the
    // second tap.
    app.tap(100, 100);
    app.wait(20);
    EXPECT_TRUE(weakOverlay.expired());
    app.tap(300, 200);
    EXPECT_EQ(tapsBeneath, 1);
}

TEST_F(OverlayFixture, AnOverlayDiscardedBeforeItArmsLeavesNoTimerBehind) {
    std::weak_ptr<FullScreenOverlay> weak = overlay;
    overlay->removeSelf();
    overlay = nullptr;
    // 600 ms outlasts the arming delay, so a timer left running would fire within this test.
    app.wait(600);  // the arming timer must not touch the released overlay (sanitizer build)
    EXPECT_TRUE(weak.expired());
}

}  // namespace
