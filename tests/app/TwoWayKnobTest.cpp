// The two-way knob: starting position, turning with its click, and its text colour.
#include <gtest/gtest.h>

#include "ShellTestHelpers.h"
#include "UIComponents/new2WayKnob.h"
#include "libs/sounds.h"

using app::new2WayKnob;
using app::TwoWayKnobOptions;
using testing_support::TestApp;

namespace {

// Counts the knobClick sounds recorded so far in this TestApp. The count only grows, so a test
// that reuses one app across several knobs compares against an earlier reading.
int clicks(TestApp& t) { return shell_test::count(t, "sound", "knobClick"); }

}  // namespace

// Only the JSON boolean false starts the knob off. Null, the string "false", the number 0 and an
// empty object all leave it on, so the option is not read by truthiness.
TEST(TwoWayKnob, StartsOffOnlyForExactlyFalse) {
    TestApp t;
    struct Case {
        nlohmann::json startOn;
        bool on;
    } cases[] = {
        {nullptr, true}, {true, true}, {false, false},
        {"false", true}, {0, true},    {nlohmann::json::object(), true},
    };
    for (const auto& c : cases) {
        TwoWayKnobOptions o;
        o.startOn = c.startOn;
        auto k = new2WayKnob(o);
        EXPECT_EQ(k->isOn, c.on) << c.startOn.dump();
        EXPECT_EQ(k->knob()->rotation, c.on ? 45 : -45) << c.startOn.dump();
    }
    EXPECT_EQ(clicks(t), 0) << "a new knob is set without a click";
}

TEST(TwoWayKnob, LayoutPointsTicksAndLabelsTheWayTheKnobTurns) {
    TestApp t;
    TwoWayKnobOptions o;
    o.labelTxt = "Sound FX";
    auto k = new2WayKnob(o);
    // The positions below follow from this width: half of 60 puts the edges at -30 and 30, and the
    // caption at 30 + 10 = 40.
    EXPECT_EQ(k->knob()->width(), 60);
    EXPECT_EQ(k->offLabel()->text(), "OFF");
    EXPECT_EQ(k->onLabel()->text(), "ON");
    // Labels centred over the knob's left and right edges, the caption 10 below its bottom edge.
    EXPECT_EQ(k->offLabel()->x, -30);
    EXPECT_EQ(k->onLabel()->x, 30);
    EXPECT_LT(k->offLabel()->y, -24 - 5) << "labels stand above the ticks";
    EXPECT_EQ(k->caption()->y, 40);
    EXPECT_EQ(k->caption()->fontSize(), 16);
    EXPECT_EQ(k->offLabel()->fontSize(), 14);
    // Ticks lean outwards, each from a bottom edge 24 above the centre.
    EXPECT_EQ(k->offTick()->rotation, -45);
    EXPECT_EQ(k->onTick()->rotation, 45);
    engine::Bounds off = k->offTick()->contentBounds(), on = k->onTick()->contentBounds();
    // y grows downwards, so yMax is a tick's lower edge and yMin its upper one. The 20 on either
    // side keeps the two ticks apart, with the middle above the knob left open.
    EXPECT_LT(off.xMax, -20);
    EXPECT_GT(on.xMin, 20);
    EXPECT_NEAR(off.yMax, -24, 1.5);
    EXPECT_LT(off.yMin, -27);
}

TEST(TwoWayKnob, TurnsAtOnceAndClicksAsConfigured) {
    TestApp t;
    struct Case {
        bool clickWhenOff;
        int clicksTurningOff;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        TwoWayKnobOptions o;
        o.clickWhenOff = c.clickWhenOff;
        auto k = new2WayKnob(o);
        // Both cases share one app, and the first leaves two clicks behind, so each case measures
        // from its own starting count.
        int before = clicks(t);
        k->toggle();
        EXPECT_FALSE(k->isOn);
        EXPECT_EQ(k->knob()->rotation, -45) << "the turn is immediate";
        EXPECT_EQ(clicks(t) - before, c.clicksTurningOff) << "clickWhenOff " << c.clickWhenOff;
        k->toggle();
        EXPECT_TRUE(k->isOn);
        EXPECT_EQ(k->knob()->rotation, 45);
        EXPECT_EQ(clicks(t) - before, c.clicksTurningOff + 1) << "turning on always clicks";
    }
}

TEST(TwoWayKnob, ClickIsSilentWhileSoundIsOff) {
    TestApp t;
    auto k = new2WayKnob();
    // This flag lives outside the TestApp, so it is set back before the checks; otherwise later
    // tests in the same process would run muted.
    app::sounds::isSoundOn = false;
    k->toggle();
    k->toggle();
    app::sounds::isSoundOn = true;
    EXPECT_EQ(clicks(t), 0);
    // Two toggles return the knob to on, which shows that muting stops the sound but not the
    // turning.
    EXPECT_TRUE(k->isOn);
}

TEST(TwoWayKnob, EachKnobKeepsItsOwnTextColour) {
    TestApp t;
    auto first = new2WayKnob();
    auto second = new2WayKnob();
    EXPECT_EQ(second->caption()->color(), engine::Color::rgb(1, 1, 1, 1)) << "white by default";
    first->setTextColor(nlohmann::json::array({1, 0, 0}));
    EXPECT_EQ(first->caption()->color(), engine::Color::rgb(1, 0, 0, 1)) << "alpha missing: fully opaque";
    EXPECT_EQ(first->offLabel()->color(), first->caption()->color());
    EXPECT_EQ(first->onTick()->fillColor(), first->caption()->color());
    // Checked after the first knob turned red: a colour shared between knobs would show up here.
    EXPECT_EQ(second->caption()->color(), engine::Color::rgb(1, 1, 1, 1));
    // A component that is not a number counts as 1.
    second->setTextColor(nlohmann::json::array({0, "x", 0, 0.5}));
    EXPECT_EQ(second->onLabel()->color(), engine::Color::rgb(0, 1, 0, 0.5));
    // The colour can also come in through the options, with no call to setTextColor.
    TwoWayKnobOptions o;
    o.textColor = nlohmann::json::array({0, 0, 1, 1});
    EXPECT_EQ(new2WayKnob(o)->caption()->color(), engine::Color::rgb(0, 0, 1, 1));
}
