// Heading indicator: the card drag turns the heading the way the card turns, setHDG is blocked only by
// a drag, freeze stops every touch but not the test mode's headings.
#include <gtest/gtest.h>

#include "InstrumentFixture.h"
#include "UIComponents/HDGIndicator.h"

using namespace instrument_test;
using app::HDGIndicator;

namespace {

class HDGIndicatorTest : public InstrumentTest {
   protected:
    std::shared_ptr<HDGIndicator> hdg = HDGIndicator::create();
    int calls = 0;
    engine::Point c{375, 240};

    void SetUp() override {
        hdg->x = c.x;
        hdg->y = c.y;
        app.stage().insert(hdg);
        hdg->addHDGChangeObserver([this] { ++calls; });
    }
};

TEST_F(HDGIndicatorTest, DraggingTheCardTurnsItWithTheFinger) {
    struct Case {
        double start, fingerFrom, turn, expected;
        const char* why;
    } cases[] = {
        {10, 30, 20, 350, "card turned 20 clockwise: heading falls through north"},
        {350, 200, -20, 10, "20 counter-clockwise: heading rises through north"},
        {90, 350, 40, 50, "finger crossing north clockwise"},
        {0, 100, 0, 0, "no turn, no change"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.why);
        hdg->setHDG(cs.start);
        turnFinger(c, 80, cs.fingerFrom, cs.turn);
        EXPECT_DOUBLE_EQ(hdg->HDG, cs.expected);
        // The new heading stands under the marker at the top.
        EXPECT_DOUBLE_EQ(norm360(hdg->compassCard->rotation), norm360(-cs.expected));
        EXPECT_FALSE(hdg->dragInProsses);
    }
}

TEST_F(HDGIndicatorTest, OnlyTheRoundCardTurnsNotTheCornersOfItsImage) {
    // 140 from the centre at 40 degrees lies inside the card's square image but off the round card.
    hdg->setHDG(100);
    calls = 0;
    turnFinger(c, 140, 39.5, 30);  // 90 across and 107 up
    EXPECT_DOUBLE_EQ(hdg->HDG, 100);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(hdg->dragInProsses);
    turnFinger(c, 105, 40, 30);  // just inside the rim
    EXPECT_DOUBLE_EQ(hdg->HDG, 70);
}

TEST_F(HDGIndicatorTest, AFullTurnOfTheFingerGivesTheHeadingBack) {
    hdg->setHDG(123.5);
    down(compassPoint(c, 0, 80));
    for (int a = 10; a <= 90; a += 10) move(compassPoint(c, a, 80));
    EXPECT_DOUBLE_EQ(hdg->HDG, 33.5);
    for (int a = 100; a <= 360; a += 10) move(compassPoint(c, a, 80));
    EXPECT_DOUBLE_EQ(hdg->HDG, 123.5);
    up(compassPoint(c, 0, 80));
}

TEST_F(HDGIndicatorTest, DuringADragOnlyTheDragSetsTheHeading) {
    hdg->setHDG(100);
    down(compassPoint(c, 45, 80));
    EXPECT_TRUE(hdg->dragInProsses);
    hdg->setHDG(105);  // a turn-button tick while the finger holds the card
    EXPECT_DOUBLE_EQ(hdg->HDG, 100);
    move(compassPoint(c, 35, 80));
    EXPECT_DOUBLE_EQ(hdg->HDG, 110);
    up(compassPoint(c, 35, 80));
    EXPECT_FALSE(hdg->dragInProsses);
    hdg->setHDG(105);
    EXPECT_DOUBLE_EQ(hdg->HDG, 105);
}

TEST_F(HDGIndicatorTest, SetHDGNormalisesAndAlwaysTellsTheObservers) {
    std::vector<int> order;
    hdg->addHDGChangeObserver([&] { order.push_back(1); });
    hdg->addHDGChangeObserver([&] { order.push_back(2); });
    struct Case {
        double in, out;
    } cases[] = {{360, 0}, {-90, 270}, {725, 5}, {359.5, 359.5}, {359.5, 359.5}};
    int n = 0;
    for (auto cs : cases) {
        hdg->setHDG(cs.in);
        ++n;
        EXPECT_DOUBLE_EQ(hdg->HDG, cs.out);
        EXPECT_DOUBLE_EQ(hdg->getHDG(), cs.out);
        EXPECT_DOUBLE_EQ(hdg->compassCard->rotation, -cs.out);
        EXPECT_EQ(calls, n);  // also for an unchanged value
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
}

TEST_F(HDGIndicatorTest, FreezeStopsTheCardButNotTheTestsHeadings) {
    hdg->setHDG(40);
    hdg->freeze = true;
    turnFinger(c, 80, 30, 60);
    EXPECT_DOUBLE_EQ(hdg->HDG, 40);
    EXPECT_FALSE(hdg->dragInProsses);
    hdg->setHDG(200);
    EXPECT_DOUBLE_EQ(hdg->HDG, 200);
    EXPECT_DOUBLE_EQ(hdg->compassCard->rotation, -200);

    // A drag that was running when the card froze: moves do nothing, its end still lets go.
    hdg->freeze = false;
    down(compassPoint(c, 30, 80));
    EXPECT_TRUE(hdg->dragInProsses);
    hdg->freeze = true;
    move(compassPoint(c, 60, 80));
    EXPECT_DOUBLE_EQ(hdg->HDG, 200);
    up(compassPoint(c, 60, 80));
    EXPECT_FALSE(hdg->dragInProsses);
    hdg->setHDG(10);
    EXPECT_DOUBLE_EQ(hdg->HDG, 10);
}

TEST_F(HDGIndicatorTest, PublishesItsStateAndNamesItsElements) {
    hdg->setHDG(270);
    auto s = hdg->stateProvider();
    EXPECT_EQ(s["HDG"], 270);
    EXPECT_EQ(s["freeze"], false);
    EXPECT_EQ(s["dragInProsses"], false);
    for (const char* n : {"bg", "compassCard", "miniAirplane", "marker"})
        EXPECT_NE(hdg->findByName(n), nullptr) << n;
    // The marker stands on the card's top edge, straight above the centre.
    EXPECT_DOUBLE_EQ(hdg->marker->x, 0);
    EXPECT_DOUBLE_EQ(hdg->marker->y, -108);
}

}  // namespace
