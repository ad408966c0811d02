// The main menu: its layout, the screens its buttons open, going back, the logo and the device keys.
#include <gtest/gtest.h>

#include "ShellTestHelpers.h"
#include "config.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

// id is the name find() looks up, label the text drawn on the button, and screen the name the
// scene manager reports once that button's scene is current.
struct MenuButton {
    const char* id;
    const char* label;
    const char* screen;
};
// Listed from top to bottom of the menu: the layout test measures the first entry from the version
// line and each later one from the entry before it, so the order here must match the column.
const MenuButton kButtons[] = {
    {"exercisesBtn", "Exercises", "scenes.ExerciseListScene"},
    {"lateralNavBtn", "VOR/NDB Trainer", "scenes.LateralNavScene"},
    {"ILSBtn", "ILS Trainer", "scenes.ILSScene"},
    {"DMEBtn", "DME Visualizer", "scenes.DMEScene"},
    {"settingsBtn", "Settings", "scenes.settingsScene"},
};

}  // namespace

TEST(MainMenu, ShowsTitleVersionAndAColumnOfFiveButtons) {
    TestApp t;
    t.startApp();
    auto* title = dynamic_cast<engine::Text*>(find(t, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Skelmir");
    EXPECT_EQ(title->font(), "LCDMono");
    EXPECT_EQ(title->fontSize(), 48);
    auto* ver = dynamic_cast<engine::Text*>(find(t, "versionLine"));
    ASSERT_NE(ver, nullptr);
    EXPECT_EQ(ver->text(), "Ver. 3.4.1");
    auto* logo = find(t, "logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(logo->contentBounds().width(), 195, 0.01);
    // Y grows downwards, so yMax is a lower edge and yMin an upper one; the 0.01 lets the two
    // boxes touch.
    EXPECT_LT(logo->contentBounds().yMax, title->contentBounds().yMin + 0.01) << "title just below the logo";

    // Centre line of the button before, kept as top edge plus 22.5, half the 45 height. Centres 55
    // apart leave a gap of 55 - 45 = 10 between neighbours.
    double previousY = 0;
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        auto* b = find(t, kButtons[i].id);
        ASSERT_NE(b, nullptr) << kButtons[i].id;
        engine::Bounds box = b->contentBounds();
        EXPECT_NEAR(box.width(), 250, 0.01);
        EXPECT_NEAR(box.height(), 45, 0.01);
        EXPECT_NEAR((box.xMin + box.xMax) / 2, 375, 0.01) << "centred across the screen";
        if (i == 0)
            EXPECT_NEAR(box.yMin - ver->contentBounds().yMax, 13, 0.01) << "13 below the title block";
        else
            EXPECT_NEAR(box.yMin + 22.5 - previousY, 55, 0.01) << "one every 55 units";
        previousY = box.yMin + 22.5;
        // The cast is unchecked, so every button in the table has to be an engine::Group.
        // Searching inside the button keeps the shared child name "label" from matching another
        // button's text.
        auto* label = dynamic_cast<engine::Text*>(static_cast<engine::Group*>(b)->findByName("label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), kButtons[i].label);
        EXPECT_EQ(label->fontSize(), 22);
    }
    auto* footer = dynamic_cast<engine::Text*>(find(t, "footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), app::config::legalNotice);
    EXPECT_NEAR(footer->contentBounds().yMax, 470, 0.01) << "10 above the bottom of the screen";
    // Settings is the last of the column, so if it clears the footer the buttons above it do too.
    EXPECT_LT(find(t, "settingsBtn")->contentBounds().yMax, footer->contentBounds().yMin);
}

TEST(MainMenu, EachButtonOpensItsScreenOnceAndTheMenuIsDiscarded) {
    // Each button gets a fresh app, because opening a screen throws the menu's view away.
    for (const auto& b : kButtons) {
        TestApp t;
        t.startApp();
        // Read again after the slide, so the scene object has to outlive its view: only the view
        // may be dropped when the menu is left.
        auto* menu = t.runtime().scenes().currentScene();
        tapOn(t, b.id);
        t.wait(200);
        // Mid-way through the slide both screens are drawn: the new one coming in from the right.
        EXPECT_NE(find(t, "settingsBtn"), nullptr) << b.id;
        settle(t);
        EXPECT_EQ(t.runtime().scenes().currentName(), b.screen) << b.id;
        EXPECT_EQ(find(t, "lateralNavBtn"), nullptr) << "the menu's view is gone after " << b.id;
        EXPECT_EQ(menu->view(), nullptr);
        EXPECT_EQ(t.runtime().scenes().previousName(), "scenes.MainMenuScene");
    }
}

TEST(MainMenu, PressingTwoButtonsDuringTheSlideOpensOnlyTheFirst) {
    TestApp t;
    t.startApp();
    tapOn(t, "DMEBtn");
    // Sent with no settle after the first tap, so that the change of scene is still under way. It
    // goes by coordinates, and x = 375 is the centre line shared by the buttons.
    t.tap(375, 420);
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.DMEScene");
}

TEST(MainMenu, AReleaseOnANeighbourOrBeyondTheSlopOpensNothing) {
    // The buttons are closer together than a press may slide off one: a release on the next button
    // is not a release on the pressed one.
    struct Case {
        const char* what;
        double dy;
    } cases[] = {
        {"on the button below, just past the gap", 1},
        {"far below the pressed button", 40},
    };
    for (const auto& c : cases) {
        TestApp t;
        t.startApp();
        engine::Bounds pressed = find(t, "lateralNavBtn")->contentBounds();
        engine::Bounds below = find(t, "ILSBtn")->contentBounds();
        // With the 10 unit gap, the first case releases 10 + 1 = 11 below the pressed button and
        // the second 10 + 40 = 50 below it, which is still on the 45 high neighbour.
        ASSERT_LT(below.yMin - pressed.yMax, 12) << "the gap between the buttons";
        double x = (pressed.xMin + pressed.xMax) / 2;
        // Measured from the lower of the two edges, so the release would be outside the pressed
        // button even if the two boxes overlapped.
        double y = std::max(below.yMin, pressed.yMax) + c.dy;
        t.touch(engine::TouchPhase::Began, 0, x, (pressed.yMin + pressed.yMax) / 2);
        t.wait(16);
        t.touch(engine::TouchPhase::Moved, 0, x, y);
        t.wait(16);
        t.touch(engine::TouchPhase::Ended, 0, x, y);
        settle(t);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene") << c.what;
    }
    // Within the slop beside the button, where no other button lies, a release still counts.
    TestApp t;
    t.startApp();
    engine::Bounds b = find(t, "lateralNavBtn")->contentBounds();
    double y = (b.yMin + b.yMax) / 2;
    // Pressed 5 inside the right edge and released 8 outside it, at the same height so that no
    // neighbour is involved. No move is sent, so the release position alone has to be accepted.
    t.touch(engine::TouchPhase::Began, 0, b.xMax - 5, y);
    t.wait(16);
    t.touch(engine::TouchPhase::Ended, 0, b.xMax + 8, y);
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene");
}

TEST(MainMenu, BackFromATrainerSlidesItAwayToTheRight) {
    TestApp t;
    t.startApp();
    tapOn(t, "ILSBtn");
    settle(t);
    // The trainer's "< Back" is on its top bar, behind the drop-down button.
    tapOn(t, "dropDownMenuBtn");
    // The drop-down must have come to rest before restX is read, or its own movement would be
    // mistaken for the slide.
    t.wait(400);
    auto* back = find(t, "closeBtn");
    ASSERT_NE(back, nullptr);
    double restX = shell_test::at(back).x;
    tapOn(t, "closeBtn");
    t.wait(150);
    // panelRight: the trainer moves right over the menu, which is already in place beneath it.
    auto* stillBack = find(t, "closeBtn");
    ASSERT_NE(stillBack, nullptr);
    // The margin of 10 asks for a real movement to the right, not a rounding difference.
    EXPECT_GT(shell_test::at(stillBack).x, restX + 10);
    auto* settingsBtn = find(t, "settingsBtn");
    ASSERT_NE(settingsBtn, nullptr);
    EXPECT_NEAR(shell_test::at(settingsBtn).x, 375, 0.01);
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    EXPECT_EQ(find(t, "closeBtn"), nullptr);
}

TEST(MainMenu, LogoOpensTheMakersWebsite) {
    TestApp t;
    t.startApp();
    tapOn(t, "logo");
    // Exactly one, so a tap handled twice fails here just as an ignored one does.
    EXPECT_EQ(shell_test::count(t, "url", app::config::makerWebsite), 1);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}

TEST(MainMenu, AndroidBackKeyEndsTheApp100msAfterRelease) {
    // Both keys must leave the app from the menu, each tried in an app of its own since the exit
    // request stays set.
    for (const char* key : {"back", "left"}) {
        TestApp t(shell_test::on("android"));
        t.startApp();
        settle(t);
        t.runtime().injectKey(key, engine::KeyPhase::Down);
        EXPECT_TRUE(t.runtime().lastKeyHandled()) << "every key is taken, so the system does nothing";
        // Three times the exit delay: a timer started by the press instead of the release would
        // have run out by now.
        t.wait(300);
        EXPECT_FALSE(t.platform().exitRequested) << "nothing happens before the key is released";
        t.runtime().injectKey(key, engine::KeyPhase::Up);
        // The two waits bracket the delay: no exit at 80 ms after the release, but one by 80 + 40
        // = 120 ms.
        t.wait(80);
        EXPECT_FALSE(t.platform().exitRequested) << key;
        t.wait(40);
        EXPECT_TRUE(t.platform().exitRequested) << key;
    }
}

TEST(MainMenu, MenuKeyDoesNothingAndOtherPlatformsIgnoreKeys) {
    {
        TestApp t(shell_test::on("android"));
        t.startApp();
        settle(t);
        t.key("up");
        t.key("menu");
        t.wait(300);
        EXPECT_FALSE(t.platform().exitRequested);
        // Taking a key and acting on it are separate: Android reports the menu key as handled
        // although nothing follows from it.
        EXPECT_TRUE(t.runtime().lastKeyHandled());
    }
    for (const char* p : {"desktop", "ios"}) {
        TestApp t(shell_test::on(p));
        t.startApp();
        settle(t);
        t.key("back");
        // Checked before the next key, because lastKeyHandled tells of the latest one only.
        EXPECT_FALSE(t.runtime().lastKeyHandled()) << p;
        t.key("left");
        // Long enough to outlast the 100 ms exit delay for both keys sent above.
        t.wait(300);
        EXPECT_FALSE(t.platform().exitRequested) << p;
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    }
}

TEST(MainMenu, KeysStopWhileAnotherScreenIsShown) {
    TestApp t(shell_test::on("android"));
    t.startApp();
    settle(t);
    tapOn(t, "settingsBtn");
    settle(t);
    t.key("back");  // the settings screen's back: to the menu, not out of the app
    // Had the menu's key handling stayed active under the settings screen, its 100 ms exit would
    // show within this wait.
    t.wait(300);
    EXPECT_FALSE(t.platform().exitRequested);
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}
