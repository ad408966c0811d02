// The push button as a finger meets it: pressed look, acting on release over it, disabled state.
#include <gtest/gtest.h>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "engine/widgets/PushButton.h"

using engine::TouchPhase;
using engine::widgets::ButtonEvent;
using engine::widgets::ButtonLook;
using testing_support::TestApp;

namespace {

// The handlers capture this, so a Fixture must stay where it was built. A release that acts raises
// releases, while phases keeps what onEvent was told, in order. The app is the first member, so it
// outlives the fixture's own handle to the button.
struct Fixture {
    TestApp t;
    int releases = 0;
    std::vector<TouchPhase> phases;
    engine::widgets::PushButtonPtr button;

    explicit Fixture(ButtonLook look = ButtonLook::Blue) {
        engine::widgets::ButtonOptions o;
        o.id = "okBtn";
        o.label = "OK";
        o.x = 200;
        o.y = 100;
        o.width = 80;
        o.height = 44;
        o.look = look;
        o.onRelease = [this](const ButtonEvent&) {
            ++releases;
            return true;
        };
        o.onEvent = [this](const ButtonEvent& e) {
            phases.push_back(e.phase);
            return true;
        };
        button = engine::widgets::newButton(&t.stage(), o);
    }
};

}  // namespace

TEST(PushButton, ActsOnceWhenAPressIsReleasedOverIt) {
    Fixture f;
    f.t.touch(TouchPhase::Began, 1, 200, 100);
    f.t.wait(100);
    EXPECT_EQ(f.releases, 0) << "a press alone does nothing yet";
    EXPECT_TRUE(f.button->isPressed());
    // Blue look while pressed: half transparent label, lighter and translucent fill.
    EXPECT_FLOAT_EQ(f.button->labelText()->color().a, 0.5f);
    EXPECT_LT(f.button->background()->fillColor().a, 1.0f);
    EXPECT_GT(f.button->background()->fillColor().g, engine::widgets::blueButtonFill().g);
    // The finger comes up 5 right of and 4 below the press point with no move in between: what
    // counts is that it is still over the button, not that it kept still.
    f.t.touch(TouchPhase::Ended, 1, 205, 104);
    EXPECT_EQ(f.releases, 1);
    EXPECT_FALSE(f.button->isPressed());
    EXPECT_FLOAT_EQ(f.button->labelText()->color().a, 1.0f);
    // The exact list also shows that onEvent hears both ends of the press although onRelease
    // handles the release as well, and hears nothing during the wait.
    EXPECT_EQ(f.phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST(PushButton, SlidingOffAndLettingGoDoesNotAct) {
    Fixture f;
    f.t.touch(TouchPhase::Began, 1, 200, 100);
    // 320 is 120 units from the button's x, more than its whole width of 80, so the finger is
    // clear of it.
    f.t.touch(TouchPhase::Moved, 1, 320, 100);
    EXPECT_FALSE(f.button->isPressed()) << "the pressed look follows the finger off the button";
    f.t.touch(TouchPhase::Moved, 1, 210, 100);
    EXPECT_TRUE(f.button->isPressed()) << "and back on";
    f.t.touch(TouchPhase::Moved, 1, 320, 200);
    // The last place decides: the finger was back on the button in between, but it comes up off
    // it.
    f.t.touch(TouchPhase::Ended, 1, 320, 200);
    EXPECT_EQ(f.releases, 0);
    // A cancelled touch never acts either.
    f.t.touch(TouchPhase::Began, 2, 200, 100);
    // This point is on the button, where an ended touch would act, so the phase alone holds the
    // release back.
    f.t.touch(TouchPhase::Cancelled, 2, 200, 100);
    EXPECT_EQ(f.releases, 0);
    EXPECT_FALSE(f.button->isPressed());
}

TEST(PushButton, GreyLookTurnsBlueWhilePressed) {
    Fixture f(ButtonLook::Grey);
    auto* bg = f.button->background();
    EXPECT_EQ(bg->strokeWidth(), 2);
    // The colours at rest are kept before the press, because exactly these must come back after
    // it; the pressed ones are only checked for more blue than red.
    engine::Color restFill = bg->fillColor(), restStroke = bg->strokeColor();
    f.t.touch(TouchPhase::Began, 1, 200, 100);
    EXPECT_GT(bg->fillColor().b, bg->fillColor().r) << "blue fill while pressed";
    EXPECT_GT(bg->strokeColor().b, bg->strokeColor().r) << "blue outline while pressed";
    f.t.touch(TouchPhase::Ended, 1, 200, 100);
    EXPECT_EQ(bg->fillColor(), restFill);
    EXPECT_EQ(bg->strokeColor(), restStroke);
    EXPECT_NE(f.button->findByName("emboss"), nullptr);
}

TEST(PushButton, DisabledButtonLetsTouchesThroughAndDoesNotAct) {
    Fixture f;
    int beneath = 0;
    auto under = engine::newRect(&f.t.stage(), 200, 100, 300, 300);
    // The rectangle was added after the button and would lie over it; at the back it gets only the
    // touches the button lets by.
    f.t.stage().toBack(under.get());
    under->addTouchListener([&](const engine::TouchEvent& e) {
        // The comparison adds 1 for a press and 0 for other phases, so a tap counts once though it
        // has both a press and a release.
        beneath += e.phase == TouchPhase::Began;
        return true;
    });
    f.button->setEnabled(false);
    f.t.tap(200, 100);
    EXPECT_EQ(f.releases, 0);
    EXPECT_EQ(beneath, 1);
    EXPECT_LT(f.button->background()->alpha, 1.0);
    f.button->setEnabled(true);
    f.t.tap(200, 100);
    EXPECT_EQ(f.releases, 1);
}

TEST(PushButton, ReleaseHandlerMayRemoveTheButton) {
    Fixture f;
    // This replaces the fixture's own handler, which would otherwise count the release too and
    // make it 2. While it runs, the stage and the fixture both let go of the button, so the code
    // calling it cannot rely on either to keep the button alive.
    f.button->setOnRelease([&](const ButtonEvent& e) {
        e.target->removeSelf();
        f.button.reset();
        ++f.releases;
        return true;
    });
    f.t.tap(200, 100);
    f.t.wait(50);
    EXPECT_EQ(f.releases, 1);
    EXPECT_EQ(f.t.stage().findByName("okBtn"), nullptr);
}

TEST(PushButton, LongLabelShrinksToStayInsideTheButton) {
    TestApp t;
    engine::widgets::ButtonOptions o;
    o.label = "Much too long here";
    o.width = 120;
    auto b = engine::widgets::newButton(&t.stage(), o);
    EXPECT_LT(b->labelText()->fontSize(), 22);
    EXPECT_LE(b->labelText()->width(), 120);
    // The size must be worked out anew from the 22 used when none is asked for, not from the
    // shrunk size of the label before, or the short label would stay small.
    b->setLabel("OK");
    EXPECT_EQ(b->labelText()->fontSize(), 22) << "a short label keeps the size asked for";
}

// The release's tap is the button's own: what its handler puts under the finger (the next question's
// aircraft, another screen's control) does not answer it, and neither does what lay under it before.
TEST(PushButton, TheTapOfAReleaseIsTheButtonsAlone) {
    // A button that stays gets the tap itself, with a count of 1; one that removed itself in its
    // handler leaves the tap with nobody.
    for (bool removeItself : {false, true}) {
        SCOPED_TRACE(removeItself);
        TestApp t;
        std::vector<std::string> taps;
        auto under = engine::newRect(&t.stage(), 200, 100, 300, 200);
        under->addTapListener([&](const engine::TapEvent&) {
            taps.push_back("under");
            return true;
        });
        engine::widgets::ButtonOptions o;
        o.id = "newBtn";
        o.x = 200;
        o.y = 100;
        // Declared ahead of the handler, which captures it by reference; it is null at that point
        // and is set before the first tap runs the handler.
        engine::widgets::PushButtonPtr button;
        std::shared_ptr<engine::DisplayObject> placed;
        o.onRelease = [&](const ButtonEvent&) {
            if (removeItself) button->removeSelf();
            // The new rectangle covers the touched point, so a tap aimed afresh after the release
            // would find it.
            placed = engine::newRect(&t.stage(), 200, 100, 65, 65);
            placed->addTapListener([&](const engine::TapEvent&) {
                taps.push_back("placed");
                return true;
            });
            placed->addTouchListener([](const engine::TouchEvent&) { return true; });
            return true;
        };
        button = engine::widgets::newButton(&t.stage(), o);
        button->addTapListener([&](const engine::TapEvent& e) {
            taps.push_back("button" + std::to_string(e.numTaps));
            return true;
        });
        t.tap(200, 100);
        // With removeItself the expected list is empty, which alone would not show that the
        // handler ran; the placed rectangle does.
        ASSERT_TRUE(placed);
        EXPECT_EQ(taps, removeItself ? std::vector<std::string>{} : std::vector<std::string>{"button1"});
        // The next touch is an ordinary tap on what lies on top now.
        t.wait(500);
        t.tap(200, 100);
        // Only the newest entry matters here, since the first pass already holds the button's own
        // tap.
        EXPECT_EQ(taps.back(), "placed");
    }
}
