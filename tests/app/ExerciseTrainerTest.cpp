// An exercise attempt under way on a screen built anew for a new window shape (its strip made again
// with it): closing the app or sending it away still keeps the attempt, as stopped. The way in is the
// user's: the menu's "Exercises", the exercise's row, its brief's "Fly it" and the card's "Fly!".
// And the ILS approach laid out on the world of the receivers chosen in the settings.
#include <gtest/gtest.h>

#include <string>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "scenes/ExerciseFlow.h"

using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

// The user's way into an exercise: the menu's "Exercises", the exercise's row, its brief's "Fly it"
// and the card's "Fly!".
void flyExercise(TestApp& t, const std::string& row, const std::string& screen) {
    tapOn(t, "exercisesBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseListScene");
    auto* r = static_cast<engine::Group*>(find(t, row));
    ASSERT_NE(r, nullptr);
    const engine::Bounds title = r->findByName("exerciseTitle")->contentBounds();
    t.tap((title.xMin + title.xMax) / 2, (title.yMin + title.yMax) / 2);
    settle(t);
    tapOn(t, "briefStartBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), screen);
    tapOn(t, "exerciseStartBtn");
}

}  // namespace

TEST(ExerciseTrainer, AnAttemptUnderWayIsKeptThroughARebuiltScreen) {
    for (const char* event : {"applicationSuspend", "applicationExit"}) {
        SCOPED_TRACE(event);
        TestApp t;
        t.startApp();
        ASSERT_NO_FATAL_FAILURE(flyExercise(t, "exercise_vorRadial", "scenes.ExerciseNavScene"));
        t.wait(1500);
        t.runtime().injectSystem("displayResized");
        t.wait(1500);
        ASSERT_NE(find(t, "ExerciseHud"), nullptr);
        t.runtime().injectSystem(event);
        const auto& attempts = app::progress().attempts();
        ASSERT_EQ(attempts.size(), 1u);
        EXPECT_EQ(attempts[0].exercise, "vorRadial");
        EXPECT_FALSE(attempts[0].complete);
        // The rebuilt screen waits with its card ("Paused"): the time is what was flown before it.
        EXPECT_NEAR(attempts[0].duration, 1.5, 0.3);
        ASSERT_NE(find(t, "exerciseStartBtn"), nullptr);
    }
}

// The judged ILS approach as each screen's world lays it out. With realistic receivers the path
// starts at the touchdown point, 954.06 ft past the threshold, whose localizer antenna stands
// 12,375 ft further on (247.5 units at 50 ft a unit): 11,420.9 ft past the touchdown point. The
// starts lie 3.0 to 3.3 NM out and the fix 15,000 ft out on every screen, whose world has room for
// them west of the runway. The trainer's receivers keep their short approach.
TEST(ExerciseTrainer, TheILSApproachIsLaidOutOnTheWorldOfTheReceiversChosen) {
    const struct { int pixelWidth, pixelHeight; } screens[] = {{1500, 960}, {2532, 1170}, {2048, 1536}};
    for (const auto& screen : screens) {
        for (bool realistic : {false, true}) {
            SCOPED_TRACE(std::to_string(screen.pixelWidth) + (realistic ? " realistic" : " trainer"));
            platform::HeadlessPlatform::Options o;
            o.pixelWidth = screen.pixelWidth;
            o.pixelHeight = screen.pixelHeight;
            TestApp t(o);
            t.startApp();
            app::settings()["realisticReceivers"] = realistic;
            const app::exercises::ILSLayout l = app::ilsLayoutForScreen();
            if (realistic) {
                EXPECT_DOUBLE_EQ(l.GSAntennaHeight, 0);
                EXPECT_NEAR(l.localizerBeyondGS, 11420.94, 0.05);
                EXPECT_DOUBLE_EQ(l.farthestStart, 20000);
                EXPECT_DOUBLE_EQ(l.nearestStart, 18500);
                EXPECT_DOUBLE_EQ(l.gateDistance, 15000);
                EXPECT_DOUBLE_EQ(l.timeLimit, 180);
            } else {
                EXPECT_DOUBLE_EQ(l.GSAntennaHeight, 100);
                EXPECT_DOUBLE_EQ(l.localizerBeyondGS, 1195);
                EXPECT_LE(l.farthestStart, 6000);
                EXPECT_LE(l.gateDistance, 4500);
                EXPECT_DOUBLE_EQ(l.timeLimit, 120);
            }
        }
    }
}

// On the ILS approach the strip would lie across the course line under the tools; it stands at the
// top of the side view instead, so that neither of the aircraft's pictures flies under it, on either
// receivers, and it keeps clear of the throttle and the turn buttons.
TEST(ExerciseTrainer, TheILSStripLeavesTheApproachInView) {
    for (bool realistic : {false, true}) {
        SCOPED_TRACE(realistic ? "realistic" : "trainer");
        TestApp t;
        t.startApp();
        app::settings()["realisticReceivers"] = realistic;
        app::settings()["applyWind"] = false;
        ASSERT_NO_FATAL_FAILURE(flyExercise(t, "exercise_ilsApproach", "scenes.ExerciseILSScene"));
        const double middle =
            t.runtime().display().screenOriginY + t.runtime().display().actualContentHeight / 2;
        for (int s = 0; s < 10; ++s) {
            t.wait(1000);
            const engine::Bounds hud = find(t, "ExerciseHud")->contentBounds();
            EXPECT_GE(hud.yMin, middle);
            for (const char* name :
                 {"topDownSprite", "profileSprite", "SpeedControlSlider", "STDRateButtons"}) {
                const engine::Bounds b = find(t, name)->contentBounds();
                const bool overlap =
                    b.xMin < hud.xMax && hud.xMin < b.xMax && b.yMin < hud.yMax && hud.yMin < b.yMax;
                EXPECT_FALSE(overlap) << name << " under the strip after " << s + 1 << " s";
            }
        }
    }
}
