// Angle, number and display helpers shared by every instrument and label.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/DisplayObject.h"
#include "globals.h"

using namespace app;

// Checks free helpers for angles, number text, limits, anchors and groups against fixed expected
// results. Several tests loop over a local table, and many of those stream the input into the
// failure message so that the failing row can be told apart. The tests share no state, so they can
// run in any order. Angles may lie more than one turn out: -721 plus three turns (1080) gives 359.
TEST(Globals, Fix360BringsAnglesIntoOneTurn) {
    struct Case {
        double in, out;
    } cases[] = {
        {-1, 359},     {-360, 0}, {360, 0}, {725, 5},    {359.5, 359.5},
        {-0.5, 359.5}, {0, 0},    {720, 0}, {-721, 359},
    };
    for (auto c : cases) EXPECT_DOUBLE_EQ(fix360(c.in), c.out) << c.in;
}

TEST(Globals, ReciprocalIsTheOppositeHeading) {
    struct Case {
        double in, out;
    } cases[] = {{0, 180}, {180, 0}, {359, 179}, {90, 270}, {179, 359}};
    // 359 + 180 = 539 passes a full turn, so 360 comes off and 179 is left.
    for (auto c : cases) EXPECT_DOUBLE_EQ(reciprocal(c.in), c.out) << c.in;
}

TEST(Globals, RoundAndTruncRoundsHalvesUpAndPrintsShortest) {
    struct Case {
        double v;
        int d;
        double out;
        const char* printed;
    } cases[] = {
        {12.25, 1, 12.3, "12.3"}, {-2.5, 0, -2, "-2"}, {119.6, 0, 120, "120"},
        {12.04, 1, 12, "12"},     {0.04, 1, 0, "0"},   {-0.04, 1, 0, "0"},
    };
    for (auto c : cases) {
        // The tolerance is needed because 12.3 has no exact double. It also lets a negative zero
        // pass for the -0.04 row, which the text comparison below catches.
        EXPECT_NEAR(roundAndTrunc(c.v, c.d), c.out, 1e-12) << c.v;
        EXPECT_EQ(formatNumber(roundAndTrunc(c.v, c.d)), c.printed) << c.v;
    }
}

TEST(Globals, FormatNumberUsesTheShortestForm) {
    EXPECT_EQ(formatNumber(12.0), "12");
    EXPECT_EQ(formatNumber(12.5), "12.5");
    EXPECT_EQ(formatNumber(-1), "-1");
    // The sum is slightly above 0.3 as a double, so this small value must lose its noise instead
    // of printing all its digits.
    EXPECT_EQ(formatNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(formatNumber(-0.0), "0");
    // Large values: the shortest text that reads back as the same double, whole or rounded.
    struct Case {
        double v;
        const char* printed;
    } cases[] = {
        {roundAndTrunc(8841191.7, 1), "8841191.7"},
        {roundAndTrunc(123456789.25, 1), "123456789.3"},
        {1e15 + 0.5, "1000000000000000.5"},
        {-2.5e20, "-250000000000000000000"},
        {1e60, "1000000000000000000000000000000000000000000000000000000000000"},
        {1.7976931348623157e308, nullptr},
        {1e-12, "0"},
        {0.000123, "0.000123"},
    };
    for (auto c : cases) {
        std::string text = formatNumber(c.v);
        // A null text marks a row too long to spell out; only the read-back below checks it.
        if (c.printed) {
            EXPECT_EQ(text, c.printed) << c.v;
        }
        // Smaller values are left out because they may lose digits: 1e-12 prints as "0" and cannot
        // be read back.
        if (std::fabs(c.v) >= 1) {
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.v) << text;
        }
    }
}

TEST(Globals, CalcBRGToGivesTheCompassDirectionAfterAddingNinety) {
    // Point 1 seen from point 2 on a map whose y grows to the south.
    struct Case {
        double x1, y1, x2, y2;
        double compass;
    } cases[] = {
        {0, -10, 0, 0, 0},    // north
        {10, 0, 0, 0, 90},    // east
        {0, 10, 0, 0, 180},   // south
        {-10, 0, 0, 0, 270},  // west
        {10, -10, 0, 0, 45},  // north-east
    };
    // The raw angle is 0 towards the east, hence the added 90. North-east gives -45 + 90 = 45.
    for (auto c : cases) EXPECT_DOUBLE_EQ(fix360(calcBRGTo(c.x1, c.y1, c.x2, c.y2) + 90), c.compass);
    EXPECT_EQ(calcBRGTo(10, 0.1, 0, 0), 0);  // rounded down to a whole degree
    // The angle is about -0.57 degrees; rounding down gives -1, where cutting off the fraction
    // would give 0.
    EXPECT_EQ(calcBRGTo(10, -0.1, 0, 0), -1);
}

TEST(Globals, Format3DigitDegreesShowsNorthAs360) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {
        {0, "360"}, {0.5, "360"}, {7, "007"}, {45, "045"}, {270, "270"}, {100, "100"}, {359, "359"},
    };
    // 0.5 must also read "360", so the fraction is dropped before north is recognised.
    for (auto c : cases) EXPECT_EQ(format3DigitDegrees(c.in), c.out) << c.in;
}

// A start above the end means the range passes through north: 350 to 10 holds 0 but not 180. The
// angle is normalised first, so -30 counts as 330 and lies between 300 and 340.
TEST(Globals, WithinRangeExcludesBothEndsAndWrapsThroughNorth) {
    struct Case {
        double a, from, to;
        bool in;
    } cases[] = {
        {0, 350, 10, true},    {350, 350, 10, false}, {10, 350, 10, false}, {5, 10, 10, false},
        {-30, 300, 340, true}, {20, 10, 30, true},    {40, 10, 30, false},  {180, 350, 10, false},
    };
    for (auto c : cases)
        EXPECT_EQ(withinRange(c.a, c.from, c.to), c.in) << c.a << " " << c.from << " " << c.to;
}

TEST(Globals, SetToWithinLimitsTestsTheUpperLimitFirst) {
    EXPECT_EQ(setToWithinLimits(5, 0, 1), 1);
    EXPECT_EQ(setToWithinLimits(-5, 0, 1), 0);
    EXPECT_EQ(setToWithinLimits(0.5, 0, 1), 0.5);
    // With crossed limits the order decides: 5 is above 1, so 1 comes back, while testing the
    // lower limit first would give 10.
    EXPECT_EQ(setToWithinLimits(5, 10, 1), 1);  // lower above upper
}

TEST(Globals, SetRefPointKnowsNineNamesAndIgnoresOthers) {
    auto r = engine::newRect(nullptr, 0, 0, 100, 50);
    setRefPoint(r.get(), "bottomRight");
    EXPECT_EQ(r->anchorX, 1);
    EXPECT_EQ(r->anchorY, 1);
    setRefPoint(r.get(), "centerLeft");
    EXPECT_EQ(r->anchorX, 0);
    EXPECT_EQ(r->anchorY, 0.5);
    setRefPoint(r.get(), "middle");  // unknown: unchanged
    EXPECT_EQ(r->anchorX, 0);
    EXPECT_EQ(r->anchorY, 0.5);
    setRefPoint(nullptr, "center");  // no object: nothing happens
}

TEST(Globals, RemoveChildrenEmptiesAGroup) {
    auto g = engine::newGroup();
    for (int i = 0; i < 5; ++i) engine::newRect(g.get(), i, 0, 1, 1);
    // Fetched before the group is emptied, because afterwards there is no child at index 0 to ask
    // whether it was removed.
    auto first = g->childPtr(0);
    removeChildren(g.get());
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_TRUE(first->isRemoved());
    // An empty group and a null one must both be accepted; returning normally is all that is
    // checked here.
    removeChildren(g.get());
    removeChildren(nullptr);
}
