// Wind panel: the record written in place and reported on every change (twice on opening), the
// dial's normalising and rounding, the slider's whole knots, steppers with their repeat through real
// touches, dragging both controls, and closing from the armed overlay only.
#include <gtest/gtest.h>

#include <cmath>

#include "TestApp.h"
#include "UIComponents/WindControlPanel.h"
#include "globals.h"

using app::WindControlPanel;
using app::WindRecord;
using engine::TouchPhase;

namespace {

// Drives a wind panel through the headless app and checks what it does to a shared wind record, to
// the widgets and to the listener. The fixture owns the record and hands the same pointer to the
// panel, so a test reads results straight from `wind`, while `reports` keeps a copy of the record
// from each callback. A test begins with `open`, then calls the setters or sends touches at the
// fixed content coordinates, and moves time on with `app.wait`. Those coordinates hold only for a
// panel centred on (375, 240), which the opening test confirms through the layout.
struct WindPanelFixture : ::testing::Test {
    testing_support::TestApp app;
    engine::GroupPtr screen = engine::newGroup(&app.stage());
    std::shared_ptr<WindRecord> wind = std::make_shared<WindRecord>();
    std::shared_ptr<WindControlPanel> panel;
    std::vector<WindRecord> reports;
    // Where things are with the panel centred on (375, 240).
    static constexpr double dialX = 295, sliderX = 455, cy = 240, stepperY = cy + 121 + 17.5;
    // The buttons lie 22 either side of their control's centre: 295 - 22 = 273 and 295 + 22 = 317
    // for the direction, 455 - 22 = 433 and 455 + 22 = 477 for the speed.
    static constexpr double dirMinusX = 273, dirPlusX = 317, speedMinusX = 433, speedPlusX = 477;

    // May be called several times in one test. The old panel is closed before the record is
    // rewritten, and the reports are cleared before the new panel is made, so that afterwards they
    // hold just what opening sent.
    void open(double direction, double speed, double maxSpeed = 200) {
        if (panel) panel->close();
        reports.clear();
        wind->direction = direction;
        wind->speed = speed;
        panel =
            WindControlPanel::create(wind, {[this](const WindRecord& w) { reports.push_back(w); }, maxSpeed});
        screen->insert(panel);
    }
    double headContentY() const { return panel->slider->head->localToContent(0, 0).y; }
    // The button steps as soon as the finger lands, so the default 17 ms hold gives one step. A
    // hold of 700 ms or more would add repeats.
    void press(double x, double ms = 17) {
        app.touch(TouchPhase::Began, 7, x, stepperY);
        app.wait(ms);
        app.touch(TouchPhase::Ended, 7, x, stepperY);
        app.wait(300);
    }
};

TEST_F(WindPanelFixture, OpeningReportsThePresentWindTwiceDirectionFirst) {
    open(270, 35);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].direction, 270);
    EXPECT_EQ(reports[0].speed, 35) << "the record already held the speed";
    EXPECT_EQ(panel->dial->label->text(), "270\xC2\xBA");
    EXPECT_EQ(panel->slider->headText->text(), "35 kt");
    // The head travels 180 units, from 90 at calm to -90 at the top speed of 200 kt, which is 0.9
    // a knot: 35 kt puts it at 90 - 31.5 = 58.5.
    EXPECT_NEAR(panel->slider->head->y, 90 - 0.9 * 35, 1e-9);
    EXPECT_DOUBLE_EQ(panel->dial->disc->rotation, 270);

    // Layout: 70% of the content area, centred; the title 5 below its top; steppers under the controls.
    auto b = panel->background->contentBounds();
    // 70% of a 750 x 480 content area is 525 x 336. Centred on (375, 240), it starts at 375 -
    // 262.5 = 112.5 and 240 - 168 = 72.
    EXPECT_DOUBLE_EQ(b.width(), 525);
    EXPECT_DOUBLE_EQ(b.height(), 336);
    EXPECT_DOUBLE_EQ(b.xMin, 112.5);
    EXPECT_DOUBLE_EQ(b.yMin, 72);
    EXPECT_NEAR(panel->title->contentBounds().yMin, 77, 1e-9);
    EXPECT_EQ(panel->title->text(), "Wind Control");
    EXPECT_DOUBLE_EQ(panel->dial->x, dialX);
    EXPECT_DOUBLE_EQ(panel->slider->x, sliderX);
    EXPECT_DOUBLE_EQ(panel->directionStepper->x, dialX - 44);
    EXPECT_DOUBLE_EQ(panel->directionStepper->y, cy + WindControlPanel::kStepperDrop);
    EXPECT_EQ(panel->child(0), panel->overlay.get());

    auto s = panel->stateProvider();
    EXPECT_EQ(s["wind"]["direction"], 270);
    EXPECT_EQ(s["wind"]["speed"], 35);
}

TEST_F(WindPanelFixture, DirectionsAreNormalisedRoundedAndShownInThreeDigits) {
    open(0, 0);
    struct Case {
        double set, direction;
        const char* shown;
    };
    // The order is to bring the angle into 0 up to 360 first and to round afterwards. So 360
    // becomes 0, but 359.5 stays as it is and rounds to 360, and -0.4 becomes 359.6 and then 360.
    // Both 0 and 360 can therefore stand in the record for north, and both are shown as 360.
    // Rounding first would store 0 for 359.5.
    const Case cases[] = {{0, 0, "360"},     {360, 0, "360"},     {5, 5, "005"},       {45, 45, "045"},
                          {270, 270, "270"}, {359.4, 359, "359"}, {359.5, 360, "360"}, {-1, 359, "359"},
                          {361, 1, "001"},   {720.6, 1, "001"},   {12.5, 13, "013"},   {-0.4, 360, "360"}};
    for (auto c : cases) {
        reports.clear();
        panel->dial->setWindDirection(c.set);
        EXPECT_EQ(wind->direction, c.direction) << c.set;
        EXPECT_EQ(panel->dial->label->text(), std::string(c.shown) + "\xC2\xBA") << c.set;
        EXPECT_EQ(panel->dial->disc->rotation, c.direction);
        // The first case sets 0 on a record already at 0, so this also requires a report when the
        // value stays the same.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].direction, c.direction);
    }
}

TEST_F(WindPanelFixture, SpeedsAreRoundedHalfUpAndLimited) {
    open(90, 10, 200);
    struct Case {
        double set, speed;
    };
    // 0.5 giving 1 tells rounding half up from rounding half to even, which would give 0. The
    // limits are 0 and the maximum passed to `open`.
    for (auto c :
         {Case{35.5, 36}, Case{35.49, 35}, Case{-3, 0}, Case{250, 200}, Case{200, 200}, Case{0.5, 1}}) {
        panel->slider->setWindSpeed(c.set);
        EXPECT_EQ(wind->speed, c.speed) << c.set;
        EXPECT_NEAR(panel->slider->head->y, 90 - 0.9 * c.speed, 1e-9) << c.set;
        EXPECT_EQ(panel->slider->headText->text(), app::formatNumber(c.speed) + " kt");
    }
}

TEST_F(WindPanelFixture, CallsWithoutAValueAreIgnoredAndSetWindReportsEach) {
    open(90, 10);
    reports.clear();
    panel->dial->setWindDirection(std::nullopt);
    panel->slider->setWindSpeed(std::nullopt);
    panel->dial->setWindDirection(NAN);
    panel->slider->setWindSpeed(INFINITY);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(wind->direction, 90);
    EXPECT_EQ(wind->speed, 10);
    // The direction is written and reported before the speed, so a listener briefly sees the new
    // direction with the old speed: (180, 10), then (180, 45).
    panel->setWind({180.2, 44.7});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].direction, 180);
    EXPECT_EQ(reports[0].speed, 10);
    EXPECT_EQ(reports[1].speed, 45);
    // A record whose fields are not numbers opens as calm from the north.
    wind->direction = NAN;
    wind->speed = NAN;
    open(NAN, NAN);
    // Opening replaces a value that is not a number with 0, whereas the setters above leave the
    // record as it was.
    EXPECT_EQ(wind->direction, 0);
    EXPECT_EQ(wind->speed, 0);
}

TEST_F(WindPanelFixture, SteppersStepAtTheEdgesAsAUserExpects) {
    open(360, 200, 200);
    reports.clear();
    press(speedPlusX);
    ASSERT_EQ(reports.size(), 1u) << "at the top it is reported again";
    EXPECT_EQ(wind->speed, 200);
    // A step past north wraps round instead of stopping as the speed does: 360 + 1 gives 1 here,
    // and 0 - 1 gives 359 below.
    press(dirPlusX);
    EXPECT_EQ(wind->direction, 1);
    EXPECT_EQ(panel->dial->label->text(), "001\xC2\xBA");
    open(0, 0, 200);
    press(speedMinusX);
    EXPECT_EQ(wind->speed, 0);
    press(dirMinusX);
    EXPECT_EQ(wind->direction, 359);
    press(dirMinusX, 500);  // released before 700 ms: exactly one step
    EXPECT_EQ(wind->direction, 358);
}

TEST_F(WindPanelFixture, HoldingPlusOnTheSpeedRepeatsFasterAndFaster) {
    open(90, 20, 200);
    app.touch(TouchPhase::Began, 1, speedPlusX, stepperY);
    EXPECT_EQ(wind->speed, 21);
    EXPECT_DOUBLE_EQ(panel->speedStepper->plusBtn->alpha, 0.3);
    struct Mark {
        double atMs;
        double speed;
    };
    double now = 0;
    // The touch itself adds 1, then each repeat adds 10: at 700, 1400 and 2100 ms, and from there
    // every 100 ms. From 71 at 2300 ms, twelve more repeats give 191 at 3500 ms, and the next
    // would be 201 but is held at 200. The marks 17 ms before a repeat show that it does not come
    // early.
    for (auto m : {Mark{683, 21}, Mark{700, 31}, Mark{1383, 31}, Mark{1400, 41}, Mark{2100, 51},
                   Mark{2183, 51}, Mark{2200, 61}, Mark{2300, 71}, Mark{3500, 191}, Mark{3600, 200}}) {
        // The marks count from the touch, so only the difference from the last one is waited.
        app.wait(m.atMs - now);
        now = m.atMs;
        EXPECT_EQ(wind->speed, m.speed) << "at " << m.atMs << " ms";
    }
    EXPECT_EQ(panel->speedStepper->stateProvider()["repeating"], true);
    app.touch(TouchPhase::Ended, 1, speedPlusX, stepperY);
    EXPECT_FALSE(panel->speedStepper->isRepeating());
    EXPECT_EQ(panel->slider->headText->text(), "200 kt");
}

TEST_F(WindPanelFixture, DraggingTheDialTurnsItWithTheFingerAcrossNorth) {
    open(350, 0);
    // From the top of the disc a quarter turn clockwise: 350 + 90 = 80, through north.
    app.touch(TouchPhase::Began, 1, dialX, cy - 65);
    EXPECT_TRUE(panel->dial->isDragged());
    app.touch(TouchPhase::Moved, 1, dialX + 65 * std::sin(0.3), cy - 65 * std::cos(0.3));
    // The finger has gone 0.3 radians round the centre, or 17.19 degrees: 367.19 rounds to 367,
    // less a full turn is 7.
    EXPECT_EQ(wind->direction, std::floor(350 + 17.188733853924695 + 0.5) - 360);
    app.touch(TouchPhase::Moved, 1, dialX + 65, cy);
    EXPECT_EQ(wind->direction, 80);
    EXPECT_EQ(panel->dial->label->text(), "080\xC2\xBA");
    app.touch(TouchPhase::Moved, 1, dialX, cy - 65);  // and back
    EXPECT_EQ(wind->direction, 350);
    app.touch(TouchPhase::Moved, 1, dialX - 65, cy);  // a quarter anticlockwise
    EXPECT_EQ(wind->direction, 260);
    app.touch(TouchPhase::Ended, 1, dialX - 65, cy);
    EXPECT_FALSE(panel->dial->isDragged());
}

// As on every dial, one finger turns it: a second finger landing on the disc while the first turns it
// changes nothing, and the first goes on from where it was.
TEST_F(WindPanelFixture, ASecondFingerOnTheTurningDialChangesNothing) {
    open(0, 0);
    app.touch(TouchPhase::Began, 1, dialX, cy - 65);
    app.touch(TouchPhase::Moved, 1, dialX + 65, cy);
    EXPECT_EQ(wind->direction, 90);
    app.touch(TouchPhase::Began, 2, dialX - 65, cy);
    app.touch(TouchPhase::Moved, 2, dialX, cy + 65);
    EXPECT_EQ(wind->direction, 90) << "the second finger does not turn the dial";
    app.touch(TouchPhase::Ended, 2, dialX, cy + 65);
    // Lifting the second finger must not end the first one's drag.
    EXPECT_TRUE(panel->dial->isDragged());
    app.touch(TouchPhase::Moved, 1, dialX, cy + 65);
    EXPECT_EQ(wind->direction, 180);
    app.touch(TouchPhase::Ended, 1, dialX, cy + 65);
    EXPECT_FALSE(panel->dial->isDragged());
    // The dial has to give up its hold on finger 1 when the drag ends, so that other objects can
    // receive that finger.
    EXPECT_EQ(app.runtime().focus(1), nullptr);
}

TEST_F(WindPanelFixture, DraggingTheSpeedHeadSnapsToWholeKnotsAndStopsAtTheEnds) {
    open(90, 35, 200);
    // Read from the head itself, so that the finger lands on it wherever the speed has put it.
    const double y0 = headContentY();
    app.touch(TouchPhase::Began, 1, sliderX + 30, y0 + 10);   // off centre: the offset is kept
    app.touch(TouchPhase::Moved, 1, sliderX, y0 + 10 - 9.5);  // 9.5 up: 10.56 kt more, rounds to 46
    EXPECT_EQ(wind->speed, 46);
    EXPECT_NEAR(panel->slider->head->y, 90 - 0.9 * 46, 1e-9) << "the head sits on the whole knot";
    // Dragging far beyond either end pins the head there and the speed at its limit.
    app.touch(TouchPhase::Moved, 1, sliderX, 0);
    EXPECT_EQ(wind->speed, 200);
    EXPECT_NEAR(panel->slider->head->y, -90, 1e-9);
    app.touch(TouchPhase::Moved, 1, sliderX, 470);
    EXPECT_EQ(wind->speed, 0);
    EXPECT_NEAR(panel->slider->head->y, 90, 1e-9);
    app.touch(TouchPhase::Cancelled, 1, sliderX, 470);
    EXPECT_FALSE(panel->slider->isDragged());
    // After a cancelled touch further moves are ignored. This one is well above where the finger
    // first landed and would otherwise raise the speed.
    app.touch(TouchPhase::Moved, 1, sliderX, 100);
    EXPECT_EQ(wind->speed, 0);
}

TEST_F(WindPanelFixture, DoneAndTheCloseMarkCloseItAndSaySo) {
    struct Way {
        const char* name;
        engine::Point at;  // where a finger lands
    } ways[] = {
        {"Done", {587.5, 104}},       // top right, 10 in from the corner
        {"Done's edge", {600, 129}},  // under the button, inside its finger-sized square
        {"close mark", {125, 85}},    // top left, on the mark
        {"close mark's square", {160, 120}},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Each way needs a fresh panel, since the tap before it closed the last one.
        open(270, 35);
        EXPECT_EQ(panel->doneButton->label(), "Done");
        EXPECT_EQ(panel->closeMark->text(), "\xE2\x9C\x95");
        EXPECT_TRUE(panel->closeMark->effectiveVisible());
        // No need to wait for the overlay to arm: these are the panel's own controls.
        app.tap(w.at.x, w.at.y);
        app.wait(50);
        EXPECT_FALSE(panel->isOpen());
        EXPECT_EQ(wind->direction, 270) << "closing keeps the wind as it was set";
    }
}

TEST_F(WindPanelFixture, OnlyAnArmedTapOutsideThePanelClosesIt) {
    open(270, 35);
    // Watches the panel without owning it, so that its expiry below shows that neither the screen
    // nor a leftover callback keeps a closed panel alive.
    std::weak_ptr<WindControlPanel> weak = panel;
    app.tap(40, 40);  // in the first 500 ms
    app.wait(600);
    // The rectangle spans 112.5 to 637.5 across and 72 to 408 down, so these points are inside it,
    // while (40, 40) is outside.
    for (auto p : {engine::Point{250, 90}, engine::Point{375, 390}, engine::Point{520, 400}}) {
        app.tap(p.x, p.y);  // on the rectangle, beside its controls
        app.wait(400);
    }
    EXPECT_TRUE(panel->isOpen());
    app.tap(40, 40);
    EXPECT_FALSE(panel->isOpen());
    panel->close();  // again: nothing
    panel = nullptr;
    app.wait(20);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(screen->numChildren(), 0u);
}

TEST_F(WindPanelFixture, ClosingWithAStepperHeldEndsItsRepeat) {
    open(90, 20, 200);
    // Takes the overlay past its first 500 ms, in which a tap would not close the panel.
    app.wait(600);
    app.touch(TouchPhase::Began, 1, speedPlusX, stepperY);
    // One step at the touch and one repeat at 700 ms: 20 + 1 + 10 = 31.
    app.wait(800);
    EXPECT_EQ(wind->speed, 31);
    app.tap(40, 40);  // a second finger on the overlay
    EXPECT_FALSE(panel->isOpen());
    reports.clear();
    // Long enough for many more repeats, the next being due 600 ms from here, so an unchanged
    // record and no reports show that the repeat ended with the panel.
    app.wait(2000);
    EXPECT_EQ(wind->speed, 31);
    EXPECT_TRUE(reports.empty());
    app.touch(TouchPhase::Ended, 1, speedPlusX, stepperY);
}

}  // namespace
