// Top menu bar and its buttons: the bar's slide in and out, the layout cursor, the two-state looks of
// the presets, enabled and disabled taps (with what lies beneath), and the eye button.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "globals.h"

using namespace app;
using testing_support::TestApp;

namespace {

// Looks through all the platform has logged so far for one "print" entry whose text is exactly
// this. A longer message that merely contains the text does not count, nor does an entry of
// another kind.
bool printed(TestApp& t, const std::string& text) {
    for (const auto& e : t.platform().log())
        if (e.kind == "print" && e.text == text) return true;
    return false;
}

// A stage with something tappable under the bar, as the map lies under it in a trainer.
class BarFixture : public ::testing::Test {
   protected:
    // Declared before the bar, so it is built first and destroyed last: the bar's starting
    // position is taken from the app's display, as the letterbox test shows.
    TestApp app;
    int underTaps = 0;
    TopMenuBarPtr bar = TopMenuBar::create();

    void SetUp() override {
        // With both anchors at 0 the rectangle spans (0, 0) to (750, 480). It goes on the stage
        // before the bar, so it lies under it and counts only the taps that the bar lets through.
        auto under = engine::newRect(&app.stage(), 0, 0, 750, 480);
        under->anchorX = under->anchorY = 0;
        under->addTapListener([this](const engine::TapEvent&) {
            ++underTaps;
            return true;
        });
        app.stage().insert(bar);
    }
    void tapAndSettle(double x, double y) {
        app.tap(x, y);
        app.wait(500);  // a separate tap next time, not a double tap
    }
};

TEST_F(BarFixture, NewBarIsHiddenAtOnceAndSlidesInOver300ms) {
    EXPECT_FALSE(bar->isShowing());
    EXPECT_DOUBLE_EQ(bar->y, -60);
    EXPECT_DOUBLE_EQ(bar->alpha, 0);
    EXPECT_EQ(app.runtime().activeTransitions(), 0u);
    // show() and hide() return whether they changed anything. Hiding a hidden bar is refused and
    // must not leave a transition running.
    EXPECT_FALSE(bar->hide(true));
    EXPECT_EQ(app.runtime().activeTransitions(), 0u);

    EXPECT_TRUE(bar->show(true));
    EXPECT_TRUE(bar->isShowing());
    EXPECT_FALSE(bar->show(true));  // no second animation
    EXPECT_EQ(app.runtime().activeTransitions(), 1u);
    app.wait(100);
    // Exponential ease-out: most of the way after a third of the time, not yet there.
    EXPECT_GT(bar->y, -10);
    // On the usual 2^(-10t) curve a third of the time leaves about a tenth of the 60 units, so y
    // is near -6 here. A linear slide would still be at -40 and fail the check above.
    EXPECT_LT(bar->y, 0);
    // 100 + 250 = 350 ms, past the 300 ms of the slide, so the end values must be exact and the
    // transition gone.
    app.wait(250);
    EXPECT_DOUBLE_EQ(bar->y, 0);
    EXPECT_DOUBLE_EQ(bar->alpha, 1);
    EXPECT_EQ(app.runtime().activeTransitions(), 0u);
}

TEST_F(BarFixture, ToggleTwiceComesBackAndAgreesWithTheScreen) {
    // Each round starts hidden: the first toggle shows the bar and the second hides it, which
    // leaves the same start for the animated round.
    for (bool animate : {false, true}) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(bar->toggle(animate));
            app.wait(400);
            // Both ends are tested separately so that a bar stuck in between fails: it would be
            // neither shown nor hidden, and one of the two comparisons below must then be false
            // whatever isShowing() says.
            bool shown = bar->y == 0 && bar->alpha == 1;
            bool hidden = bar->y == -60 && bar->alpha == 0;
            EXPECT_EQ(bar->isShowing(), shown) << animate << i;
            EXPECT_EQ(!bar->isShowing(), hidden) << animate << i;
        }
        EXPECT_FALSE(bar->isShowing());
    }
}

TEST_F(BarFixture, ButtonsStandTwentyApartAfterTheGap) {
    auto a = newBackButton({});
    auto b = newFlyModeButton({});
    auto c = newContrailButton({});
    auto m = newMotionToggleButton({});
    bar->addButton(a);
    bar->addGap(50);
    bar->addButton(b);
    bar->addButton(c);
    bar->addButton(m);
    bar->show(false);
    // The first button starts at 20 and is 80 wide, so the next would start at 100 + 20 = 120; the
    // gap of 50 moves it to 170. Then 170 + 80 + 20 = 270, and the 48-wide image button puts the
    // last one at 270 + 48 + 20 = 338.
    EXPECT_DOUBLE_EQ(a->contentBounds().xMin, 20);
    EXPECT_DOUBLE_EQ(b->contentBounds().xMin, 170);
    EXPECT_DOUBLE_EQ(c->contentBounds().xMin, 270);
    EXPECT_DOUBLE_EQ(m->x, 338);
    // Centred vertically in the 60-unit bar whatever their height.
    EXPECT_DOUBLE_EQ(a->y, 8);
    // y is the button's top edge: (60 - 44) / 2 = 8 for the tall ones and (60 - 32) / 2 = 14 for
    // this one.
    EXPECT_DOUBLE_EQ(m->y, 14);
    // A gap moves the cursor but adds no entry, so the button after it is still at index 1.
    ASSERT_EQ(bar->buttons().size(), 4u);
    EXPECT_EQ(bar->buttons()[1], b);
}

TEST(TopBarMenuButtonTest, PresetsHaveTheirIdsLooksAndSizes) {
    TestApp app;
    // The name belongs to the button as a whole, while the id is that of the push button inside
    // it. Image presets have no push button, so their id column is not compared.
    struct Case {
        TopBarMenuButtonPtr button;
        const char* name;
        const char* id;
        const char* label;
        const char* image;
        double w, h;
    } cases[] = {
        {newBackButton({}), "closeBtn", "closeBtn", "< Back", "", 80, 44},
        {newHelpButton({}), "helpBtn", "helpBtn", "?", "", 80, 44},
        {newFlyModeButton({}), "flyBtn", "", "Fly!", "", 80, 44},
        {newTestModeButton({}), "testBtn", "", "Test", "", 80, 44},
        {newContrailButton({}), "contrailBtn", "", "", "images/buttons/contrailOnBtn.png", 48, 44},
        {newWindToggleButton({}), "windBtn", "", "", "images/buttons/windOnBtn.png", 48, 44},
        {newMotionToggleButton({}), "motionBtn", "", "", "images/buttons/gyroIconOff.png", 48, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->name, c.name);
        EXPECT_EQ(c.button->currentLabel(), c.label);
        EXPECT_EQ(c.button->currentImage(), c.image);
        EXPECT_DOUBLE_EQ(c.button->controlWidth(), c.w);
        EXPECT_DOUBLE_EQ(c.button->controlHeight(), c.h);
        EXPECT_FALSE(c.button->isShowingAltLabel());
        EXPECT_TRUE(c.button->isEnabled());
        // A button is built in one of two ways: around a push button, or around an image with
        // pushButton() null. Code that uses either part has to check which one is there.
        if (auto* pb = c.button->pushButton()) {
            EXPECT_EQ(pb->id(), c.id);
            EXPECT_DOUBLE_EQ(pb->width(), c.w);
            EXPECT_DOUBLE_EQ(pb->background()->strokeWidth(), 2);  // the blue look with its outline
        } else {
            ASSERT_NE(c.button->image(), nullptr);
            EXPECT_DOUBLE_EQ(c.button->image()->width(), c.w);
            EXPECT_DOUBLE_EQ(c.button->image()->height(), c.h);
        }
    }
}

TEST_F(BarFixture, TapRunsTheHandlerOnTheOldLookThenFlips) {
    std::vector<std::string> seen;
    bool hadEvent = false;
    // The handler has to exist before the button it reads, so it captures this variable by
    // reference and the pointer is filled in after creation. No tap may come before that.
    TopBarMenuButton* flyPtr = nullptr;
    auto fly = newFlyModeButton([&](const engine::TapEvent* e) {
        seen.push_back(flyPtr->currentLabel());
        hadEvent = e != nullptr;
    });
    flyPtr = fly.get();
    bar->addButton(fly);  // its centre is at (60, 30)
    bar->show(false);
    tapAndSettle(60, 30);
    tapAndSettle(60, 30);
    // The handler runs before the flip, so each entry is the look the user tapped: "Fly!" on the
    // first tap and "Stop!" on the second, after which the label is back at "Fly!".
    EXPECT_EQ(seen, (std::vector<std::string>{"Fly!", "Stop!"}));
    EXPECT_TRUE(hadEvent);
    EXPECT_EQ(fly->currentLabel(), "Fly!");
    EXPECT_FALSE(fly->isShowingAltLabel());
    EXPECT_EQ(underTaps, 0);  // consumed

    tapAndSettle(60, 30);
    EXPECT_TRUE(fly->isShowingAltLabel());
    EXPECT_EQ(fly->currentLabel(), "Stop!");
}

// The bar's buttons take no taps while it slides in, nor a tap whose touch began before it was shown
// (as the second tap of a double tap on the drop-down button, which "< Back" covers): such a tap does
// nothing and does not fall through to what lies beneath either.
TEST_F(BarFixture, ButtonsActOnlyOnceTheBarIsInAndOnTouchesBegunSince) {
    // One round for each way a button is built, both on the same bar: the first round's button
    // stays in place during the second.
    for (const auto* image : {"", "images/buttons/contrailOnBtn.png"}) {
        SCOPED_TRACE(image);
        int taps = 0;
        TopBarMenuButtonOptions o;
        if (*image) {
            o.imageOn = image;
            o.width = 48;
            o.height = 44;
        }
        o.onTap = [&](const engine::TapEvent*) { ++taps; };
        auto b = newTopBarMenuButton(o);
        bar->addButton(b);
        // Does nothing in the first round. In the second it puts away the bar that the first round
        // left showing.
        bar->hide(false);
        // Worked out from the cursor right after the button was added, because a fixed (60, 30)
        // would hit the first round's button again in the second round.
        const double x = bar->layoutCursor() - b->controlWidth() / 2, y = 30;

        // A finger down before the bar shows, lifted once it is in.
        app.touch(engine::TouchPhase::Began, 3, x, y);
        bar->show(true);
        app.wait(60);
        // At 60 of 300 ms the bar is still about 15 units high of its place, so a 44-unit button
        // covers roughly -7 to 37 and the tap at y = 30 does land on it. The tap is refused for
        // its timing, not because it missed.
        app.tap(x, y);  // while it slides in
        app.wait(400);
        EXPECT_EQ(taps, 0);
        // The bar has been in place for a while by now, so only the moment the touch began can
        // rule this one out.
        app.touch(engine::TouchPhase::Ended, 3, x, y);
        app.wait(400);
        EXPECT_EQ(taps, 0);
        EXPECT_EQ(underTaps, 0);
        EXPECT_TRUE(bar->isShowing());
        // Beside the buttons too, while it slides in; once in, such a tap reaches what lies beneath.
        bar->hide(false);
        bar->show(true);
        app.wait(50);
        // x = 700 is right of the buttons. The bar's lower edge is already near y = 41, so the tap
        // falls on the bar itself, which swallows it while it moves.
        app.tap(700, 30);
        EXPECT_EQ(underTaps, 0);
        app.wait(400);
        tapAndSettle(700, 30);
        EXPECT_EQ(underTaps, 1);
        // The next round again expects exactly 0 and then 1 from this counter, which belongs to
        // the fixture.
        underTaps = 0;
        // Once in, a new tap acts; shown at once, it acts at once.
        tapAndSettle(x, y);
        EXPECT_EQ(taps, 1);
        bar->hide(false);
        bar->show(false);
        app.tap(x, y);
        EXPECT_EQ(taps, 2);
        app.wait(500);
    }
}

TEST_F(BarFixture, ContrailToggledAtCreationShowsOffThenTapShowsOn) {
    int calls = 0;
    std::string imageSeenByHandler;
    TopBarMenuButton* ptr = nullptr;
    auto contrail = newContrailButton([&](const engine::TapEvent*) {
        ++calls;
        imageSeenByHandler = ptr->currentImage();
    });
    ptr = contrail.get();
    // toggle() changes the look without running the handler, so a stored setting can be shown at
    // creation without being reported as a user's choice.
    contrail->toggle();  // the stored setting is off
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(contrail->currentImage(), "images/buttons/contrailOffBtn.png");
    EXPECT_TRUE(contrail->isShowingAltLabel());
    bar->addButton(contrail);  // left edge 20, 48 by 44: centre (44, 30)
    bar->show(false);
    tapAndSettle(44, 30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(imageSeenByHandler, "images/buttons/contrailOffBtn.png");
    EXPECT_EQ(contrail->currentImage(), "images/buttons/contrailOnBtn.png");
    EXPECT_FALSE(contrail->isShowingAltLabel());
    // The size is checked after the picture was swapped twice: a change of image must keep the 48
    // units given at creation.
    EXPECT_DOUBLE_EQ(contrail->image()->width(), 48);
    EXPECT_EQ(underTaps, 0);
}

TEST_F(BarFixture, TestButtonKeepsItsLabelAndFlipsOnlyItsBadge) {
    int calls = 0;
    auto test = newTestModeButton([&](const engine::TapEvent*) { ++calls; });
    bar->addButton(test);
    bar->show(false);
    ASSERT_NE(test->badge(), nullptr);
    EXPECT_EQ(test->badge()->path(), "images/buttons/stopBadge.png");
    EXPECT_FALSE(test->badge()->isVisible);
    tapAndSettle(60, 30);
    EXPECT_EQ(calls, 1);
    // This preset shows its state by the badge alone. isShowingAltLabel() stays false throughout,
    // so it cannot be used to tell whether the mode is on.
    EXPECT_TRUE(test->badge()->isVisible);
    EXPECT_EQ(test->currentLabel(), "Test");
    EXPECT_FALSE(test->isShowingAltLabel());
    // The badge sits over the control's lower-right corner.
    auto badge = test->badge()->contentBounds();
    // The button covers 20 to 100 across and 8 to 52 down, so the badge has to reach beyond x = 91
    // and y = 43.
    EXPECT_GT(badge.xMax, 20 + 80 - 9);
    EXPECT_GT(badge.yMax, 8 + 44 - 9);
    tapAndSettle(60, 30);
    EXPECT_FALSE(test->badge()->isVisible);
    EXPECT_EQ(test->currentLabel(), "Test");
}

TEST_F(BarFixture, DisabledButtonLetsTheTapThroughAndProgramTapStillActs) {
    struct Case {
        const char* what;
        // The presets share one signature, so the table holds the functions themselves and each
        // round makes its button with a handler bound to that round's counters.
        TopBarMenuButtonPtr (*make)(TopBarTapHandler);
        double cx, cy;
    } cases[] = {
        {"text", newFlyModeButton, 60, 30},
        {"image", newWindToggleButton, 44, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp local;
        int under = 0, calls = 0;
        // Starts true so that the tap() made by the program has to clear it, which proves that the
        // handler was called with a null event.
        bool hadEvent = true;
        auto rect = engine::newRect(&local.stage(), 0, 0, 750, 480);
        rect->anchorX = rect->anchorY = 0;
        rect->addTapListener([&](const engine::TapEvent&) {
            ++under;
            return true;
        });
        auto b = TopMenuBar::create();
        local.stage().insert(b);
        auto button = c.make([&](const engine::TapEvent* e) {
            ++calls;
            hadEvent = e != nullptr;
        });
        b->addButton(button);
        b->show(false);

        button->setEnabled(false);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_DOUBLE_EQ(button->effectiveAlpha(), 0.7);
        if (button->pushButton()) {
            EXPECT_FALSE(button->pushButton()->isEnabled());
            // Only the 70% of the whole button dims it.
            EXPECT_DOUBLE_EQ(button->pushButton()->labelText()->effectiveAlpha(), 0.7);
        } else {
            EXPECT_FALSE(button->imageGroupEnabled());
        }
        local.tap(c.cx, c.cy);
        local.wait(500);
        EXPECT_EQ(calls, 0);
        // A disabled bar button is transparent to taps: the rectangle beneath gets this one. The
        // eye button differs, as it swallows taps while disabled.
        EXPECT_EQ(under, 1);
        EXPECT_FALSE(button->isShowingAltLabel());

        // tap() ignores the disabled state and otherwise acts like a finger: it runs the handler,
        // then flips the look. Handlers must therefore cope with a null event.
        button->tap();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(hadEvent);
        EXPECT_TRUE(button->isShowingAltLabel());

        button->setEnabled(true);
        EXPECT_DOUBLE_EQ(button->effectiveAlpha(), 1);
        local.tap(c.cx, c.cy);
        local.wait(500);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(under, 1);
        EXPECT_FALSE(button->isShowingAltLabel());
    }
}

TEST_F(BarFixture, ButtonWithoutOptionsOnlyPrints) {
    auto plain = newTopBarMenuButton();
    ASSERT_NE(plain->pushButton(), nullptr);
    EXPECT_EQ(plain->currentLabel(), "label");
    EXPECT_DOUBLE_EQ(plain->controlWidth(), 80);
    EXPECT_DOUBLE_EQ(plain->controlHeight(), 44);
    bar->addButton(plain);
    bar->show(false);
    tapAndSettle(60, 30);
    // Without a handler a tap is still consumed, but its only effect is this message; with no
    // alternative label given, the look stays as it was.
    EXPECT_TRUE(printed(app, "label no onTap method provided!"));
    EXPECT_EQ(plain->currentLabel(), "label");
    EXPECT_FALSE(plain->isShowingAltLabel());
    EXPECT_EQ(underTaps, 0);
}

TEST_F(BarFixture, HandlerThatRemovesTheBarIsSafe) {
    // Back leaves the screen: the bar and the button go while the button's tap is being handled.
    TopMenuBar* barPtr = bar.get();
    auto back = newBackButton([barPtr](const engine::TapEvent*) { barPtr->removeSelf(); });
    std::weak_ptr<TopBarMenuButton> weak = back;
    bar->addButton(back);
    bar->show(false);
    // The test gives up its own hold on the button and the bar, so removeSelf() can really free
    // them in the middle of the tap. While either was kept, the weak pointer could not expire.
    back.reset();
    bar.reset();
    tapAndSettle(60, 30);
    app.wait(100);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(underTaps, 0);
}

class EyeFixture : public ::testing::Test {
   protected:
    TestApp app;
    int underTaps = 0, calls = 0;
    std::vector<bool> seen;
    AirplaneShowHideButtonPtr eye;

    void SetUp() override {
        auto under = engine::newRect(&app.stage(), 0, 0, 750, 480);
        under->anchorX = under->anchorY = 0;
        under->addTapListener([this](const engine::TapEvent&) {
            ++underTaps;
            return true;
        });
        AirplaneShowHideButtonOptions o;
        // Reads the eye when tapped, by which time the member below has been set. It records the
        // state the handler finds, which is how the tests tell whether the flip comes before the
        // call.
        o.onTap = [this] {
            ++calls;
            seen.push_back(eye->showAirplane());
        };
        eye = AirplaneShowHideButton::create(o);
        eye->x = 400;
        eye->y = 100;
        app.stage().insert(eye);
    }
};

TEST_F(EyeFixture, TapFlipsThenTellsAndTheStrikeFades) {
    EXPECT_TRUE(eye->showAirplane());
    // The strike stands for a hidden airplane: alpha 0 while the airplane is shown, 1 once it is
    // hidden.
    EXPECT_DOUBLE_EQ(eye->strike()->alpha, 0);
    EXPECT_EQ(eye->icon()->path(), "images/buttons/eyeIcon.png");
    EXPECT_EQ(eye->icon()->tint(), blueBtnColor);
    EXPECT_EQ(eye->strike()->strokeColor(), blueBtnColor);
    EXPECT_DOUBLE_EQ(eye->strike()->strokeWidth(), 4);
    // From the icon's lower-left to its upper-right corner.
    auto box = eye->strike()->contentBounds();
    EXPECT_NEAR(box.width(), 42, 1e-9);
    EXPECT_NEAR(box.height(), 29, 1e-9);

    app.tap(400, 100);
    // Already false inside the handler: the eye flips first and calls afterwards, the reverse of
    // the bar's buttons. The call does not wait for the strike to finish fading in.
    EXPECT_EQ(seen, std::vector<bool>{false});
    app.wait(100);
    EXPECT_GT(eye->strike()->alpha, 0.8);  // ease-out: mostly there early
    EXPECT_LT(eye->strike()->alpha, 1);
    app.wait(300);
    EXPECT_DOUBLE_EQ(eye->strike()->alpha, 1);
    app.tap(400, 100);
    app.wait(400);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_DOUBLE_EQ(eye->strike()->alpha, 0);
    EXPECT_EQ(underTaps, 0);
}

TEST_F(EyeFixture, DisabledEyeSwallowsTheTapAndChangesNothing) {
    eye->setEnabled(false);
    EXPECT_FALSE(eye->isEnabled());
    EXPECT_DOUBLE_EQ(eye->alpha, 0.7);
    app.tap(400, 100);
    app.wait(400);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(eye->showAirplane());
    EXPECT_EQ(underTaps, 0);
    eye->setEnabled(true);
    EXPECT_DOUBLE_EQ(eye->alpha, 1);
    // Hidden (as the test mode hides it), it takes no taps at all.
    eye->isVisible = false;
    app.tap(400, 100);
    app.wait(400);
    EXPECT_EQ(underTaps, 1);
}

TEST(TopMenuBarLetterbox, FollowsTheVisibleScreenOfA4by3Window) {
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = 1440;
    o.pixelHeight = 1080;
    TestApp app(o);
    const auto& d = app.runtime().display();
    // A 4:3 window shows some space above the content's top edge, which makes this origin
    // negative. If it were 0, the checks below would pass even for a bar that ignored the visible
    // screen.
    ASSERT_LT(d.screenOriginY, 0);
    auto bar = TopMenuBar::create();
    app.stage().insert(bar);
    // Hidden means one bar height, 60 units, above the visible top and not above y = 0, where part
    // of the bar could still be seen.
    EXPECT_DOUBLE_EQ(bar->y, d.screenOriginY - 60);
    bar->show(false);
    EXPECT_DOUBLE_EQ(bar->contentBounds().yMin, d.screenOriginY);
    EXPECT_DOUBLE_EQ(bar->barImage()->contentBounds().xMin, d.screenOriginX);
    EXPECT_DOUBLE_EQ(bar->barImage()->contentBounds().width(), d.actualContentWidth);
}

}  // namespace
