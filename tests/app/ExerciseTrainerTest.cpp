// An exercise attempt under way on a screen built anew for a new window shape (its strip made again
// with it): closing the app or sending it away still keeps the attempt, as stopped; the reading drill
// waits behind its card with its questions and streak kept. The way in is the user's: the menu's
// "Exercises", the exercise's row, its brief's "Fly it" (or "Start") and the card's button. And the
// ILS approach laid out on the world of the receivers chosen in the settings.
#include <gtest/gtest.h>

#include <string>

#include "ShellTestHelpers.h"
#include "UIComponents/TopMenuBar.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "quizzes/FindCorrectAircraft.h"
#include "scenes/ExerciseFlow.h"

using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

// From the main menu to the exercise's screen, through its row and its brief.
void openExercise(TestApp& t, const std::string& key, const std::string& screen = "scenes.ExerciseNavScene") {
    tapOn(t, "exercisesBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseListScene");
    auto* row = static_cast<engine::Group*>(find(t, "exercise_" + key));
    ASSERT_NE(row, nullptr);
    const engine::Bounds title = row->findByName("exerciseTitle")->contentBounds();
    t.tap((title.xMin + title.xMax) / 2, (title.yMin + title.yMax) / 2);
    settle(t);
    tapOn(t, "briefStartBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), screen);
}

// ... and on through the card's "Fly!".
void flyExercise(TestApp& t, const std::string& key, const std::string& screen) {
    openExercise(t, key, screen);
    if (testing::Test::HasFatalFailure()) return;
    tapOn(t, "exerciseStartBtn");
}

// What the exercise screen publishes of its attempt.
nlohmann::json attemptState(TestApp& t) {
    engine::DisplayObject* view = find(t, "ExerciseNavScene");
    return view ? view->stateProvider()["exercise"] : nlohmann::json();
}

std::string hudPhase(TestApp& t) {
    engine::DisplayObject* hud = find(t, "ExerciseHud");
    return hud ? hud->stateProvider()["phase"].get<std::string>() : "";
}

// The drill's question answered with a tap on the real aircraft.
void answerRight(TestApp& t) {
    ASSERT_TRUE(app::FindCorrectAircraft::isTestRunning());
    ASSERT_FALSE(app::FindCorrectAircraft::isAnswered());
    tapOn(t, "topDownSprite");
    t.wait(600);
    ASSERT_TRUE(app::FindCorrectAircraft::isAnswered());
}

}  // namespace

TEST(ExerciseTrainer, AnAttemptUnderWayIsKeptThroughARebuiltScreen) {
    for (const char* event : {"applicationSuspend", "applicationExit"}) {
        SCOPED_TRACE(event);
        TestApp t;
        t.startApp();
        openExercise(t, "vorRadial");
        tapOn(t, "exerciseStartBtn");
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

// The window resized in the middle of the drill: the new screen waits on its card ("Continue") with
// no test running under it and the clock standing still; "Continue" takes up the same question (or,
// once it was answered, the next), and nothing was answered or skipped by the resize.
TEST(ExerciseTrainer, TheReadingDrillWaitsOnItsCardThroughARebuiltScreen) {
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "the second question answered" : "the second question open");
        TestApp t;
        t.startApp();
        openExercise(t, "readingStreak");
        tapOn(t, "exerciseStartBtn");  // "Start"
        t.wait(1000);
        answerRight(t);
        tapOn(t, app::FindCorrectAircraft::kNewTestButtonId);
        t.wait(1500);
        if (answered) answerRight(t);
        const std::string phase = answered ? "2 of 10, streak 2" : "2 of 10, streak 1";
        EXPECT_EQ(hudPhase(t), phase);
        const double before = attemptState(t)["time"].get<double>();

        t.runtime().injectSystem("displayResized");
        t.wait(1500);
        ASSERT_NE(find(t, "ExerciseHud"), nullptr);
        ASSERT_NE(find(t, "exerciseStartBtn"), nullptr);  // "Continue"
        EXPECT_FALSE(app::FindCorrectAircraft::isTestRunning());
        EXPECT_TRUE(app::FindCorrectAircraft::phantoms().empty());
        nlohmann::json s = attemptState(t);
        EXPECT_EQ(s["asked"], 2);
        EXPECT_EQ(s["questionOpen"], !answered);
        EXPECT_EQ(hudPhase(t), phase);
        // The bar's test switch cannot start a test under the card.
        auto* bar = static_cast<app::TopMenuBar*>(find(t, "TopMenuBar"));
        ASSERT_NE(bar, nullptr);
        tapOn(t, "dropDownMenuBtn");
        t.wait(600);
        ASSERT_TRUE(bar->isShowing());
        tapOn(t, "testBtn");
        t.wait(600);
        EXPECT_FALSE(app::FindCorrectAircraft::isTestRunning());
        t.tap(40, 300);  // the map beside the card closes the bar
        t.wait(3000);
        ASSERT_FALSE(bar->isShowing());
        EXPECT_NEAR(attemptState(t)["time"].get<double>(), before, 0.3);  // the wait counts for nothing

        tapOn(t, "exerciseStartBtn");
        t.wait(1000);
        ASSERT_TRUE(app::FindCorrectAircraft::isTestRunning());
        s = attemptState(t);
        EXPECT_EQ(s["asked"], answered ? 3 : 2);
        EXPECT_EQ(s["questionOpen"], true);
        EXPECT_NEAR(s["time"].get<double>(), before + 1, 0.3);
        answerRight(t);
        EXPECT_EQ(hudPhase(t), answered ? "3 of 10, streak 3" : "2 of 10, streak 2");

        tapOn(t, "exerciseStopBtn");
        t.wait(300);
        const auto& attempts = app::progress().attempts();
        ASSERT_EQ(attempts.size(), 1u);
        EXPECT_EQ(attempts[0].exercise, "readingStreak");
        EXPECT_FALSE(attempts[0].complete);
        EXPECT_EQ(attempts[0].figure("rightFirstTime"), answered ? 3 : 2);
        EXPECT_EQ(attempts[0].figure("longestStreak"), answered ? 3 : 2);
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
        ASSERT_NO_FATAL_FAILURE(flyExercise(t, "ilsApproach", "scenes.ExerciseILSScene"));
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
