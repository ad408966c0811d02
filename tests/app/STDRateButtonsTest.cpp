// Turn buttons: half steps by taps on the arrows, the stop one step past either end, the cancel mark,
// the arrow colours and rate labels a user sees, the finger-sized squares of the three in a row, and
// the owner told after every tap.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/STDRateButtons.h"
#include "globals.h"

using app::STDRateButtons;

namespace {

struct TurnButtonsFixture : ::testing::Test {
    testing_support::TestApp app;
    std::shared_ptr<STDRateButtons> ctl;
    std::vector<double> told;  // stdRateTurn as the owner read it in each onBtnTap

    void SetUp() override {
        ctl = STDRateButtons::create({[this] { told.push_back(ctl->stdRateTurn()); }});
        ctl->x = 100;
        ctl->y = 300;
        app.stage().insert(ctl);
    }
    void tapAt(double dx, double dy) {
        app.tap(100 + dx, 300 + dy);
        app.wait(400);  // separate taps
    }
    void tapLeft() { tapAt(-56, 0); }
    void tapRight() { tapAt(56, 0); }
    void tapCancel() { tapAt(0, 0); }
};

TEST_F(TurnButtonsFixture, StartsOffWithTheMarkHidden) {
    EXPECT_EQ(ctl->stdRateTurn(), 0);
    EXPECT_FALSE(ctl->leftBtn->isOn());
    EXPECT_FALSE(ctl->rightBtn->isOn());
    EXPECT_FALSE(ctl->cancelMark->isVisible);
    EXPECT_EQ(ctl->leftBtn->arrow->tint(), STDRateButtons::kOffColor);
    EXPECT_EQ(ctl->title->text(), "Standard Rate");
    EXPECT_DOUBLE_EQ(ctl->rightBtn->x - ctl->leftBtn->x, 2 * (app::kMinTouchSize + 1));
    EXPECT_DOUBLE_EQ(ctl->leftBtn->arrow->contentWidth(), 50.4);
    EXPECT_EQ(ctl->stateProvider()["stdRateTurn"], 0.0);
}

TEST_F(TurnButtonsFixture, SixLeftTapsGoDownInHalfStepsAndThenStop) {
    for (int i = 0; i < 6; ++i) tapLeft();
    EXPECT_EQ(told, (std::vector<double>{-0.5, -1, -1.5, -2, -2.5, 0}));
    EXPECT_FALSE(ctl->leftBtn->isOn());
    EXPECT_FALSE(ctl->cancelMark->isVisible);
}

TEST_F(TurnButtonsFixture, ButtonLooksFollowTheRate) {
    struct Case {
        int leftTaps, rightTaps;
        double rate;
        const char* leftLabel;
        const char* rightLabel;
    };
    // Labels are checked only on the side that is on (the other is hidden).
    const Case cases[] = {
        {3, 0, -1.5, "x1.5", nullptr},
        {2, 3, 0.5, nullptr, "x0.5"},  // from -1 the right button gives -0.5, 0, 0.5
        {0, 5, 2.5, nullptr, "x2.5"},
        {0, 6, 0, nullptr, nullptr},  // one past 2.5 stops the turn, it does not reverse it
        {1, 0, -0.5, "x0.5", nullptr},
        {0, 2, 1, nullptr, "x1"},
    };
    for (const auto& c : cases) {
        ctl->removeSelf();
        told.clear();
        SetUp();
        for (int i = 0; i < c.leftTaps; ++i) tapLeft();
        for (int i = 0; i < c.rightTaps; ++i) tapRight();
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(ctl->stdRateTurn(), c.rate);
        EXPECT_EQ(told.size(), size_t(c.leftTaps + c.rightTaps));
        EXPECT_EQ(ctl->leftBtn->isOn(), c.rate < 0);
        EXPECT_EQ(ctl->rightBtn->isOn(), c.rate > 0);
        EXPECT_EQ(ctl->leftBtn->label->isVisible, c.rate < 0);
        EXPECT_EQ(ctl->rightBtn->label->isVisible, c.rate > 0);
        EXPECT_EQ(ctl->cancelMark->isVisible, c.rate != 0);
        EXPECT_EQ(ctl->leftBtn->arrow->tint(),
                  c.rate < 0 ? STDRateButtons::kOnColor : STDRateButtons::kOffColor);
        EXPECT_EQ(ctl->rightBtn->arrow->tint(),
                  c.rate > 0 ? STDRateButtons::kOnColor : STDRateButtons::kOffColor);
        if (c.leftLabel) {
            EXPECT_EQ(ctl->leftBtn->label->text(), c.leftLabel);
        }
        if (c.rightLabel) {
            EXPECT_EQ(ctl->rightBtn->label->text(), c.rightLabel);
        }
    }
}

TEST_F(TurnButtonsFixture, TheCancelMarkStopsAnyTurnAndTakesNoTapsWhileHidden) {
    tapCancel();  // hidden: nothing happens, nobody is told
    EXPECT_TRUE(told.empty());
    for (int taps : {1, 4, 5}) {
        for (int i = 0; i < taps; ++i) tapRight();
        told.clear();
        tapCancel();
        EXPECT_EQ(told, std::vector<double>{0});
        EXPECT_FALSE(ctl->cancelMark->isVisible);
        EXPECT_FALSE(ctl->rightBtn->label->isVisible);
    }
    tapLeft();
    tapLeft();
    tapCancel();
    EXPECT_EQ(ctl->stdRateTurn(), 0);
}

TEST_F(TurnButtonsFixture, EachOfTheThreeTakesAFingerSizedSquareUpToItsNeighbours) {
    // The squares: left -83.5..-28.5, cross -27.5..27.5, right 28.5..83.5, each 55 high.
    tapAt(-30, 26);  // the left square's inner lower corner
    EXPECT_EQ(ctl->stdRateTurn(), -0.5);
    tapAt(-26, -26);  // the cross's square, beside the cross itself
    EXPECT_EQ(ctl->stdRateTurn(), 0);
    tapAt(82, -26);  // the right square's outer upper corner
    EXPECT_EQ(ctl->stdRateTurn(), 0.5);
    tapAt(26, 26);
    EXPECT_EQ(ctl->stdRateTurn(), 0);
    // Hidden while not turning: its square then takes nothing, and the arrows' squares do not
    // reach into it.
    tapAt(0, 0);
    tapAt(-27, 0);
    tapAt(27, 0);
    EXPECT_EQ(told, (std::vector<double>{-0.5, 0, 0.5, 0}));
}

TEST_F(TurnButtonsFixture, TheWholeHitAreaTakesTapsAndTheyGoNoFurther) {
    int beneath = 0;
    auto under = engine::newRect(nullptr, 100, 300, 200, 200);
    under->addTapListener([&](const engine::TapEvent&) {
        ++beneath;
        return true;
    });
    app.stage().insert(0, under);
    tapAt(-56 - 27, -27);  // near the left square's top-left corner
    tapAt(56 + 27, 27);    // near the right one's bottom-right corner
    EXPECT_EQ(told, (std::vector<double>{-0.5, 0}));
    EXPECT_EQ(beneath, 0);
    tapAt(0, -60);  // well above the pair
    EXPECT_EQ(beneath, 1);
}

}  // namespace
