// An exercise attempt under way on a screen built anew for a new window shape (its strip made again
// with it): closing the app or sending it away still keeps the attempt, as stopped. The way in is the
// user's: the menu's "Exercises", the exercise's row, its brief's "Fly it" and the card's "Fly!".
#include <gtest/gtest.h>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "scenes/ExerciseFlow.h"

using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

TEST(ExerciseTrainer, AnAttemptUnderWayIsKeptThroughARebuiltScreen) {
    for (const char* event : {"applicationSuspend", "applicationExit"}) {
        SCOPED_TRACE(event);
        TestApp t;
        t.startApp();
        tapOn(t, "exercisesBtn");
        settle(t);
        ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseListScene");
        auto* row = static_cast<engine::Group*>(find(t, "exercise_vorRadial"));
        ASSERT_NE(row, nullptr);
        const engine::Bounds title = row->findByName("exerciseTitle")->contentBounds();
        t.tap((title.xMin + title.xMax) / 2, (title.yMin + title.yMax) / 2);
        settle(t);
        tapOn(t, "briefStartBtn");
        settle(t);
        ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseNavScene");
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
