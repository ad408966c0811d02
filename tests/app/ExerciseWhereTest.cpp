// "Where am I?" and the start's copy button, through taps: the instruments read the place asked, a
// tap on the blank map is judged by its distance from the aircraft and the map then shows the truth;
// the brief's copy button puts the code (or on a page the link) on the clipboard and says "Copied"
// only when it is there.
#include <gtest/gtest.h>

#include <cmath>

#include "ShellTestHelpers.h"
#include "UIComponents/NavDisplay.h"
#include "engine/Runtime.h"
#include "exercises/Exercise.h"
#include "exercises/ExerciseStart.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/StartCodeEntry.h"

using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

nlohmann::json exerciseState(TestApp& t) {
    engine::DisplayObject* v = find(t, "ExerciseWhere");
    if (!v || !v->stateProvider) return {};
    return v->stateProvider()["exercise"];
}

// From the menu to the exercise's brief, by the list's row.
void openBrief(TestApp& t) {
    tapOn(t, "exercisesBtn");
    settle(t);
    // Where the list shows four a page, it is on the second.
    if (!find(t, "exercise_whereAmI") && find(t, "exerciseSetBtn")) {
        tapOn(t, "exerciseSetBtn");
        settle(t);
    }
    auto* row = static_cast<engine::Group*>(find(t, "exercise_whereAmI"));
    ASSERT_NE(row, nullptr) << "the list has no row for Where am I?";
    const engine::Bounds title = row->findByName("exerciseTitle")->contentBounds();
    t.tap((title.xMin + title.xMax) / 2, (title.yMin + title.yMax) / 2);
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseBriefScene");
}

void openDrill(TestApp& t) {
    openBrief(t);
    tapOn(t, "briefStartBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseWhereScene");
    tapOn(t, "exerciseStartBtn");
    t.wait(300);
}

}  // namespace

TEST(ExerciseWhere, EachTapIsJudgedByItsDistanceAndTheMapShowsTheTruth) {
    TestApp t;
    t.startApp();
    openDrill(t);
    const app::AttemptKey key{app::exercises::ExerciseId::WhereAmI, app::exercises::Level::Easy,
                              exerciseState(t)["seed"].get<std::uint32_t>()};
    const auto start = app::exercises::generateStart(key.exercise, key.level, key.seed);
    // The two tapped: one on the aircraft, one 2.5 NM east of it, then the first again.
    struct Case {
        double offNM;
        bool right;
    };
    const Case cases[] = {{0.3, true}, {2.5, false}, {0, true}};
    for (size_t q = 0; q < std::size(cases); ++q) {
        SCOPED_TRACE(q + 1);
        nlohmann::json s = exerciseState(t);
        ASSERT_EQ(s["question"], int(q + 1));
        EXPECT_FALSE(s["revealed"].get<bool>());
        EXPECT_FALSE(find(t, "topDownSprite")->isVisible) << "the aircraft is hidden until the tap";
        // NAV1 reads the radial from station 1 to the place asked.
        const auto& place = start.places[q].position;
        auto* nav1 = static_cast<app::NavDisplay*>(find(t, "NavDisplay1"));
        EXPECT_NEAR(std::fabs(app::exercises::angleDiff(nav1->brgFrom, app::exercises::radialOf(place))), 0,
                    1.0);
        const double u = s["unitsPerNM"].get<double>();
        t.tap(s["truth"][0].get<double>() + cases[q].offNM * u, s["truth"][1].get<double>());
        t.wait(100);
        s = exerciseState(t);
        EXPECT_TRUE(s["revealed"].get<bool>());
        EXPECT_NEAR(s["offNM"].get<double>(), cases[q].offNM, 0.05);
        EXPECT_TRUE(find(t, "topDownSprite")->isVisible);
        EXPECT_NE(find(t, "whereTap"), nullptr);
        auto* words = static_cast<engine::Text*>(find(t, "whereResult"));
        EXPECT_EQ(words->text().rfind("Right", 0) == 0, cases[q].right) << words->text();
        // A second tap on the map changes nothing; "Next" asks the next place.
        t.tap(s["truth"][0].get<double>() + 100, s["truth"][1].get<double>());
        EXPECT_NEAR(exerciseState(t)["offNM"].get<double>(), cases[q].offNM, 0.05);
        tapOn(t, "whereNextBtn");
        t.wait(100);
    }
    EXPECT_EQ(exerciseState(t)["right"], 2);
    EXPECT_EQ(exerciseState(t)["streak"], 1) << "the run of right answers so far";
}

TEST(ExerciseWhere, TheTenthTapEndsTheDrillAndTheDebriefShowsEveryTap) {
    TestApp t;
    t.startApp();
    openDrill(t);
    for (int q = 0; q < 10; ++q) {
        nlohmann::json s = exerciseState(t);
        // Right but for the fourth.
        const double off = q == 3 ? 3 : 0;
        t.tap(s["truth"][0].get<double>(), s["truth"][1].get<double>() + off * s["unitsPerNM"].get<double>());
        t.wait(100);
        if (q < 9) tapOn(t, "whereNextBtn");
        t.wait(100);
    }
    const nlohmann::json s = exerciseState(t);
    EXPECT_TRUE(s["over"].get<bool>());
    ASSERT_EQ(app::progress().attempts().size(), 1u);
    EXPECT_TRUE(app::progress().attempts()[0].complete);
    EXPECT_TRUE(app::progress().attempts()[0].passed);
    // The last truth stays on the map until "Debrief".
    EXPECT_TRUE(find(t, "topDownSprite")->isVisible);
    tapOn(t, "whereNextBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ExerciseDebriefScene");
    const nlohmann::json map = find(t, "TrackMap")->stateProvider();
    EXPECT_EQ(map["fixes"], 10);
    EXPECT_EQ(map["stations"], 2);
}

// The copy button on the brief, on the desktop and on a page, with the clipboard working or not.
TEST(StartCopyButton, CopiesTheCodeOrTheLinkAndSaysSoOnlyWhenItWorked) {
    struct Case {
        const char* name;
        std::string pageAddress;
        bool clipboard;
        const char* label;
    };
    const Case cases[] = {
        {"desktop", "", true, "Copy code"},
        {"page", "https://example.org/skelmir/", true, "Copy link"},
        {"page without a clipboard", "https://example.org/skelmir/", false, "Copy link"},
        {"desktop without a clipboard", "", false, "Copy code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessPlatform::Options o;
        o.pageAddress = c.pageAddress;
        TestApp t(o);
        t.platform().clipboardAvailable = c.clipboard;
        t.startApp();
        openBrief(t);
        auto* code = static_cast<engine::Text*>(find(t, "briefCode"));
        ASSERT_NE(code, nullptr);
        const std::string shown = code->text().substr(code->text().rfind(' ') + 1);
        const std::string expected = c.pageAddress.empty() ? shown : c.pageAddress + "?start=" + shown;
        auto* button = find(t, "copyStartBtn");
        ASSERT_NE(button, nullptr);
        EXPECT_NE(nlohmann::json(button->stateProvider()).dump().find(c.label), std::string::npos);
        EXPECT_EQ(find(t, "copyStatus"), nullptr);
        tapOn(t, "copyStartBtn");
        t.wait(100);
        auto* words = static_cast<engine::Text*>(find(t, "copyStatusText"));
        ASSERT_NE(words, nullptr);
        if (c.clipboard) {
            EXPECT_EQ(t.platform().clipboard, expected);
            EXPECT_EQ(words->text().rfind("Copied", 0), 0u) << words->text();
        } else {
            EXPECT_EQ(t.platform().clipboard, "");
            EXPECT_EQ(words->text().rfind("Could not copy", 0), 0u) << words->text();
            EXPECT_NE(words->text().find(expected), std::string::npos) << "the note shows what to type";
        }
        // A tap on the note puts it away.
        tapOn(t, "copyStatusText");
        t.wait(100);
        EXPECT_EQ(find(t, "copyStatus"), nullptr);
    }
}

// The hard level reads the second station, an NDB, on an ADF: its bearing takes the heading too.
TEST(ExerciseWhere, TheHardLevelReadsAnNDBOnAnADF) {
    TestApp t;
    t.startApp();
    tapOn(t, "exercisesBtn");
    settle(t);
    tapOn(t, "levelHard");
    t.wait(100);
    ASSERT_EQ(app::chosenLevel(), app::exercises::Level::Hard);
    tapOn(t, "closeBtn");
    settle(t);
    openDrill(t);
    EXPECT_EQ(exerciseState(t)["level"], "hard");
    auto* nav2 = static_cast<app::NavDisplay*>(find(t, "NavDisplay2"));
    EXPECT_EQ(nav2->getType(), "ADF");
    EXPECT_FALSE(nav2->faceSwitch->isVisible) << "no other face offered";
    const nlohmann::json st = find(t, "Nav2")->stateProvider();
    EXPECT_NE(st.dump().find("\"NDB\""), std::string::npos) << st.dump();
}

// A new window shape during a question: the view is built anew, the same place waits on a "Paused"
// card with the clock stopped, and "Continue" carries on with it.
TEST(ExerciseWhere, ANewWindowShapeKeepsThePlaceAskedAndStopsTheClock) {
    TestApp t;
    t.startApp();
    openDrill(t);
    t.wait(2000);
    const nlohmann::json before = exerciseState(t);
    t.runtime().injectSystem("displayResized");
    t.wait(5000);
    ASSERT_NE(find(t, "exerciseStartBtn"), nullptr) << "the rebuilt view waits on its card";
    tapOn(t, "exerciseStartBtn");
    t.wait(100);
    const nlohmann::json s = exerciseState(t);
    EXPECT_EQ(s["question"], before["question"]);
    EXPECT_EQ(s["truth"], before["truth"]);
    t.tap(s["truth"][0].get<double>(), s["truth"][1].get<double>());
    t.wait(100);
    EXPECT_TRUE(exerciseState(t)["revealed"].get<bool>());
    // About two seconds before the rebuild, none of the five on the card.
    const auto* hud = find(t, "ExerciseHud");
    ASSERT_NE(hud, nullptr);
    const std::string clock = hud->stateProvider()["clock"];
    EXPECT_EQ(clock, "0:02");
}
