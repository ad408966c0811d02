// Throttle: the exact mapping both ways, setSliderValue limits without telling, drags with the grab
// offset that stop at the ends, and onSlide for every phase of every touch on the head.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/SpeedControlSlider.h"

using app::SpeedControlSlider;
using engine::TouchPhase;

namespace {

// Each test gets a fresh app with a slider ranging from -300 to 650, placed at content position
// (100, 240) and set to 120. The head's y is measured from the slider's centre, so touches aimed
// at the head use cy + headY().
struct SliderFixture : ::testing::Test {
    testing_support::TestApp app;
    std::shared_ptr<SpeedControlSlider> slider;
    // The value is read inside the handler, so these pairs also show that sliderValue() is already
    // up to date when onSlide runs.
    std::vector<std::pair<TouchPhase, double>> slides;  // phase and sliderValue at each onSlide
    static constexpr double cx = 100, cy = 240;

    void SetUp() override {
        // The handler reads the slider member, which is still empty while create() runs. This
        // works because the handler is first called by a touch, after the assignment;
        // setSliderValue() does not call it.
        slider = SpeedControlSlider::create({-300, 650, [this](const engine::TouchEvent& e) {
                                                 slides.emplace_back(e.phase, slider->sliderValue());
                                             }});
        slider->x = cx;
        slider->y = cy;
        app.stage().insert(slider);
        slider->setSliderValue(120);
    }
    double headY() const { return slider->head->y; }
};

// The 950 knots of the range spread over 242 units, from y = 121 at the bottom to -121 at the top:
// y = 242 * (0.5 - (value + 300) / 950). For 120 that is 242 * (0.5 - 420 / 950) = 14.01, and for
// 0, where the Rev marks stand, 44.58.
TEST_F(SliderFixture, MapsValuesToHeightsAndBack) {
    EXPECT_NEAR(headY(), 14.0, 0.05);  // 120 kt: 14 units below the centre
    EXPECT_NEAR(slider->headYForValue(0), 44.6, 0.05);
    EXPECT_NEAR(slider->revLeft->y, 44.6, 0.05);
    EXPECT_DOUBLE_EQ(slider->revLeft->x, -35);
    EXPECT_DOUBLE_EQ(slider->revRight->x, 35);
    EXPECT_EQ(slider->revLeft->text(), "Rev-");
    EXPECT_EQ(slider->revRight->text(), "-Rev");
    EXPECT_LT(slider->indexOf(slider->revLeft.get()), slider->indexOf(slider->head.get()));
    EXPECT_DOUBLE_EQ(slider->track->alpha, 0.5);

    struct Case {
        double set, value, y;
    };
    // 700 and -400 lie outside the range and come back as the nearest limit. 175 is the middle of
    // the range, hence y = 0, and 33.3 shows that a fraction survives the way to a height and
    // back.
    const Case cases[] = {{700, 650, -121},
                          {-400, -300, 121},
                          {650, 650, -121},
                          {175, 175, 0},
                          {33.3, 33.3, 242 * (0.5 - 333.3 / 950)}};
    for (auto c : cases) {
        slider->setSliderValue(c.set);
        EXPECT_DOUBLE_EQ(slider->sliderValue(), c.value) << c.set;
        EXPECT_NEAR(headY(), c.y, 1e-9) << c.set;
        EXPECT_NEAR(slider->valueForHeadY(headY()), c.value, 1e-9) << c.set;
    }
    EXPECT_TRUE(slides.empty()) << "setSliderValue never calls onSlide";
}

TEST_F(SliderFixture, DraggingKeepsTheGrabOffsetAndGivesUnroundedValues) {
    const double y0 = cy + headY();
    app.touch(TouchPhase::Began, 1, cx + 30, y0 + 8);  // grabbed off centre
    EXPECT_DOUBLE_EQ(slider->sliderValue(), 120) << "a touch alone moves nothing";
    // The finger ends 2 units above the head's old centre, yet the head moves by the 10 units
    // travelled instead of jumping to the finger. Ten units are 10 * 950 / 242 = 39.2562 knots.
    app.touch(TouchPhase::Moved, 1, cx + 200, y0 + 8 - 10);  // 10 up; x ignored
    EXPECT_NEAR(headY(), 14.0105 - 10, 1e-3);
    EXPECT_NEAR(slider->sliderValue(), 120 + 39.2562, 1e-3);
    app.touch(TouchPhase::Moved, 1, cx, y0 + 8 - 10.3);
    EXPECT_NE(slider->sliderValue(), std::round(slider->sliderValue()))
        << "fractions of a knot reach the owner";
    EXPECT_TRUE(slider->isDragged());
    EXPECT_EQ(slider->stateProvider()["isDragged"], true);
    app.touch(TouchPhase::Ended, 1, cx, y0);
    EXPECT_FALSE(slider->isDragged());
    ASSERT_EQ(slides.size(), 4u);
    EXPECT_EQ(slides[0].first, TouchPhase::Began);
    EXPECT_EQ(slides[1].first, TouchPhase::Moved);
    EXPECT_NEAR(slides[1].second, 159.2562, 1e-3);
    EXPECT_EQ(slides[3].first, TouchPhase::Ended);
}

TEST_F(SliderFixture, DragsStopAtTheEndsWithExactlyTheLimits) {
    struct Case {
        double toY, value, headY;
    };
    // The head's centre can only reach content heights 119 to 361, so both targets are far
    // outside.
    for (auto c : {Case{-500, 650, -121}, Case{900, -300, 121}}) {
        slider->setSliderValue(120);
        app.touch(TouchPhase::Began, 3, cx, cy + headY());
        app.touch(TouchPhase::Moved, 3, cx, c.toY);  // far past the end, off the head too
        // Compared without a tolerance: at an end the owner must get the limit itself, not a value
        // a rounding error away from it.
        EXPECT_EQ(slider->sliderValue(), c.value);
        EXPECT_EQ(headY(), c.headY);
        app.touch(TouchPhase::Ended, 3, cx, c.toY);
    }
}

TEST_F(SliderFixture, ACancelledTouchLetsGoAndIsReported) {
    app.touch(TouchPhase::Began, 2, cx, cy + headY());
    app.touch(TouchPhase::Moved, 2, cx, cy + headY() - 20);
    const double value = slider->sliderValue();
    app.touch(TouchPhase::Cancelled, 2, cx, cy + headY());
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[2].first, TouchPhase::Cancelled);
    EXPECT_DOUBLE_EQ(slider->sliderValue(), value) << "the value stays where the finger left it";
    EXPECT_FALSE(slider->isDragged());
    EXPECT_EQ(app.runtime().focus(2), nullptr);
    // Later moves of that touch id no longer drag.
    app.touch(TouchPhase::Moved, 2, cx, cy - 100);
    EXPECT_DOUBLE_EQ(slider->sliderValue(), value);
}

TEST_F(SliderFixture, OnlyTheHeadTakesTouchesAndADefaultSliderSaysWhenItHasNoHandler) {
    // The head's centre is at height 254 for 120 knots, so a touch at 140 meets only the track.
    app.touch(TouchPhase::Began, 4, cx, cy - 100);  // on the track, away from the head
    app.touch(TouchPhase::Moved, 4, cx, cy - 110);
    app.touch(TouchPhase::Ended, 4, cx, cy - 110);
    EXPECT_TRUE(slides.empty());
    EXPECT_DOUBLE_EQ(slider->sliderValue(), 120);

    auto plain = SpeedControlSlider::create();
    plain->x = 400;
    plain->y = 240;
    app.stage().insert(plain);
    EXPECT_DOUBLE_EQ(plain->sliderValue(), 0);
    EXPECT_DOUBLE_EQ(plain->head->y, 121);  // 0 is the bottom of the default 0..300 range
    app.platform().takeLog();
    app.touch(TouchPhase::Began, 5, 400, 240 + 121);
    app.touch(TouchPhase::Moved, 5, 400, 240);
    app.touch(TouchPhase::Ended, 5, 400, 240);
    // One message is due for each of the three phases, just as a supplied handler would be called.
    int said = 0;
    for (const auto& e : app.platform().takeLog())
        if (e.kind == "print" && e.text == "no custom slide supplied") ++said;
    EXPECT_EQ(said, 3);
    // The missing handler does not stop the drag: the head went from y = 121 to 0, the middle of
    // 0..300.
    EXPECT_DOUBLE_EQ(plain->sliderValue(), 150);
}

}  // namespace
