// Vertical speed indicator: the needle's place for a set value, its stops, and the needle drag.
#include <gtest/gtest.h>

#include "InstrumentFixture.h"
#include "UIComponents/VSIDisplay.h"

using namespace instrument_test;
using app::VSIDisplay;

namespace {

class VSIDisplayTest : public InstrumentTest {
   protected:
    int changes = 0;
    // The counter is declared before vsi, so it is already zero when the callback that captures it
    // is handed over.
    std::shared_ptr<VSIDisplay> vsi = VSIDisplay::create([this] { ++changes; });
    engine::Point c{375, 240};
    void SetUp() override {
        vsi->x = c.x;
        vsi->y = c.y;
        app.stage().insert(vsi);
    }
    // Where the needle's pointer points on the screen, as a compass direction from the centre.
    double pointerDirection() {
        // The unturned needle points left, so the direction is 270 plus the turn: a turn of 168
        // gives 438, which wraps to 78. The y difference is negated because screen y grows
        // downward. Rounding to whole degrees lets the cases compare with EXPECT_EQ.
        engine::Point tip = vsi->needle->localToContent(-77, 0);  // the pointer's tip
        return norm360(std::round(engine::toDegrees(std::atan2(tip.x - c.x, -(tip.y - c.y)))));
    }
};

TEST_F(VSIDisplayTest, SetVSTurnsTheNeedleWithinTheDial) {
    struct Case {
        double set, vs, turn, pointsTo;
        const char* why;
    } cases[] = {
        {0, 0, 0, 270, "zero at 9 o'clock"},
        {1000, 1000, 60, 330, "climb: 60 deg clockwise from 9 o'clock"},
        {-500, -500, 330, 240, "descent: 30 deg counter-clockwise"},
        {2800, 2800, 168, 78, "last mark of the climb side"},
        {-2800, -2800, 168, 78, "beyond the descent marks: the needle stays"},
        {3000, 2900, 168, 78, "limited to 2900, the needle stays"},
        {-1500, -1500, 270, 180, "straight down"},
        {-4000, -2900, 270, 180, "limited to -2900, the needle stays"},
    };
    // The rows share one instrument and depend on their order: a row where the needle stays
    // expects the turn of the row before it. After 2800 the turn is 168, and -2800 changes the
    // value but leaves that 168.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.why);
        vsi->setVS(cs.set);
        EXPECT_DOUBLE_EQ(vsi->getVS(), cs.vs);
        EXPECT_NEAR(vsi->needleTurn(), cs.turn, 1e-9);
        EXPECT_EQ(pointerDirection(), cs.pointsTo);
    }
    EXPECT_EQ(changes, 0);  // setVS is the owner's own change
}

TEST_F(VSIDisplayTest, DraggingPutsThePointerOnTheFinger) {
    struct Case {
        double finger, turn, vs;
        const char* why;
    } cases[] = {
        {0, 90, 1500, "finger straight above"},
        {180, 270, -1500, "straight below"},
        {270, 0, 0, "9 o'clock reads zero"},
        {90, 0, 0, "3 o'clock is the stop: needle and VS stay"},
        {84, 174, 2900, "last step of the climb side"},
        {96, 174, 2900, "the stop on the descent side: stays"},
        {97, 187, -173 * VSIDisplay::kFeetPerDegree, "first step of the descent side"},
    };
    vsi->setVS(-1500);
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.why);
        int before = changes;
        down(compassPoint(c, cs.finger, 90));
        move(compassPoint(c, cs.finger, 90));
        EXPECT_TRUE(vsi->dragging());
        // The turn is the finger's direction plus 90, so 84 gives 174 degrees, or 2900 at 1000 per
        // 60 degrees. 97 gives 187, which is read as 187 - 360 = -173.
        EXPECT_NEAR(vsi->needleTurn(), cs.turn, 1e-9);
        EXPECT_NEAR(vsi->getVS(), cs.vs, 1e-9);
        // One press and move reports one change, even at the stop where neither needle nor value
        // moves.
        EXPECT_EQ(changes, before + 1);
        up(compassPoint(c, cs.finger, 90));
        EXPECT_FALSE(vsi->dragging());
    }
}

TEST_F(VSIDisplayTest, SetVSIsIgnoredWhileTheNeedleIsHeld) {
    down(compassPoint(c, 0, 90));
    move(compassPoint(c, 0, 90));
    vsi->setVS(-700);  // tilt steering during the drag
    EXPECT_DOUBLE_EQ(vsi->getVS(), 1500);
    up(compassPoint(c, 0, 90));
    vsi->setVS(-700);
    EXPECT_DOUBLE_EQ(vsi->getVS(), -700);
    auto s = vsi->stateProvider();
    EXPECT_EQ(s["VS"], -700);
    // 700 is 42 degrees of descent, and 360 - 42 = 318.
    EXPECT_NEAR(s["needleTurn"].get<double>(), 318, 1e-9);
}

}  // namespace
