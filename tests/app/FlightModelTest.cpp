// The flight model by worked figures (the same the trainers' tests and scripts hold): straight flight
// with and without wind on both trainers' scales, climbs and descents, standard-rate turns, the ground
// speed the labels show, the 100 ms cap on a step and the frame clock.
#include <gtest/gtest.h>

#include <cmath>

#include "flight/FlightModel.h"

using app::flight::FlightModel;
using app::flight::FlightState;
using app::flight::FrameClock;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// 1 kt for one second, in map units: 1.68781 ft, at 40 ft a unit (VOR/NDB) and 10 (ILS).
constexpr double kLateralUnitsPerKnotSecond = 1.68781 / 40;
constexpr double kILSUnitsPerKnotSecond = 1.68781 / 10;

// Flies `seconds` in frames of 1/60 s, as a trainer does.
void flyFrames(FlightModel& m, double seconds) {
    for (int i = 0; i < int(std::lround(seconds * 60)); ++i) m.step(kFrameMs);
}

struct StraightCase {
    const char* what;
    double feetPerUnit;
    double heading, airspeed;
    bool applyWind;
    double windFrom, windSpeed;
    double seconds;
    double east, south;  // map units
    double groundSpeed;
};
void PrintTo(const StraightCase& c, std::ostream* os) { *os << c.what; }

class Straight : public ::testing::TestWithParam<StraightCase> {};

TEST_P(Straight, FliesByAirspeedAndWindOverTheTime) {
    const StraightCase c = GetParam();
    FlightModel m(c.feetPerUnit);
    FlightState& s = m.state;
    s.x = 968;
    s.y = 768;
    s.heading = c.heading;
    s.trueAirspeed = c.airspeed;
    s.applyWind = c.applyWind;
    s.wind = {c.windFrom, c.windSpeed};
    EXPECT_NEAR(s.groundSpeed(), c.groundSpeed, 1e-9);
    flyFrames(m, c.seconds);
    EXPECT_NEAR(s.x - 968, c.east, 1e-6);
    EXPECT_NEAR(s.y - 768, c.south, 1e-6);
    EXPECT_DOUBLE_EQ(s.height, 0) << "level, and the wind never changes the height";
    EXPECT_DOUBLE_EQ(s.heading, c.heading) << "no turn";
}

constexpr double L = kLateralUnitsPerKnotSecond, I = kILSUnitsPerKnotSecond;
INSTANTIATE_TEST_SUITE_P(
    Cases, Straight,
    ::testing::Values(
        // 120 kt is two miles a minute: ten seconds are a third of a mile, 50.634 units at 40 ft a unit.
        StraightCase{"no wind, east at 120 kt", 40, 90, 120, false, 270, 30, 10, 1200 * L, 0, 120},
        StraightCase{"wind off is ignored", 40, 90, 120, false, 0, 200, 10, 1200 * L, 0, 120},
        StraightCase{"tailwind from the west", 40, 90, 120, true, 270, 30, 10, 150 * 10 * L, 0, 150},
        StraightCase{"headwind from the west", 40, 270, 120, true, 270, 30, 10, -90 * 10 * L, 0, 90},
        StraightCase{"crosswind from the north drifts south", 40, 90, 120, true, 0, 30, 10, 1200 * L,
                     30 * 10 * L, 120},
        StraightCase{"backwards into a headwind", 40, 90, -100, true, 90, 30, 10, -130 * 10 * L, 0, -130},
        StraightCase{"north at 650 kt", 40, 0, 650, false, 0, 0, 2, 0, -650 * 2 * L, 650},
        // The ILS world, 10 ft a unit: 120 kt for a second is 20.2537 units; 20 kt of tailwind 3.3756 more.
        StraightCase{"ILS, one second east at 120 kt", 10, 90, 120, false, 0, 0, 1, 120 * I, 0, 120},
        StraightCase{"ILS, a tailwind of 20 kt", 10, 90, 120, true, 270, 20, 1, 140 * I, 0, 140}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FlightModel, ClimbsAndDescendsAtTheVerticalSpeed) {
    struct Case {
        const char* what;
        double airspeed, verticalSpeed, seconds;
        double east, climb;  // ILS units (10 ft)
    } cases[] = {
        {"-600 ft/min for a second: 10 feet, one unit, down", 120, -600, 1, 20.2537, -1},
        {"level", 120, 0, 1, 20.2537, 0},
        {"+1200 ft/min for 5 s: 100 feet up", 120, 1200, 5, 5 * 20.2537, 10},
        // The rate of a 3 degree path at 120 kt, as the approach script flies it.
        {"636.87 ft/min down at 120 kt is a 3 degree path", 120, -636.87, 4.95, 4.95 * 20.2537,
         -4.95 * 20.2537 * std::tan(3 * M_PI / 180)},
    };
    for (const auto& c : cases) {
        FlightModel m(10);
        m.state.heading = 90;
        m.state.trueAirspeed = c.airspeed;
        m.state.verticalSpeed = c.verticalSpeed;
        flyFrames(m, c.seconds);
        EXPECT_NEAR(m.state.x, c.east, 1e-3) << c.what;
        EXPECT_NEAR(m.state.height, c.climb, 1e-3) << c.what;
        EXPECT_NEAR(m.state.y, 0, 1e-9) << c.what;
    }
}

TEST(FlightModel, StandardRateTurnsThreeDegreesASecondPerUnitAfterEachMove) {
    struct Case {
        double turnRate, startHeading, seconds, heading;
    } cases[] = {
        {1, 0, 30, 90},     // a quarter turn in 30 s
        {1, 0, 120, 0},     // a full turn in two minutes
        {-2.5, 0, 2, 345},  // 7.5 degrees a second to the left, through north
        {0.5, 350, 10, 5},  // half rate
        {0, 123, 10, 123},  // no turn
    };
    for (const auto& c : cases) {
        FlightModel m(40);
        m.state.heading = c.startHeading;
        m.state.turnRate = c.turnRate;
        flyFrames(m, c.seconds);
        double gap = std::fmod(std::abs(m.state.heading - c.heading), 360.0);
        EXPECT_NEAR(std::min(gap, 360 - gap), 0, 1e-6) << c.turnRate << " for " << c.seconds << " s";
        EXPECT_GE(m.state.heading, 0);
        EXPECT_LT(m.state.heading, 360);
    }
    // Each step flies the heading it began with: one step east turning right moves due east only.
    FlightModel m(10);
    m.state.heading = 90;
    m.state.turnRate = 2;
    const auto step = m.step(100);
    EXPECT_NEAR(step.dy, 0, 1e-12);
    EXPECT_NEAR(step.turn, 0.6, 1e-12);
    EXPECT_NEAR(m.state.heading, 90.6, 1e-12);
}

TEST(FlightModel, GroundSpeedIsTheAirspeedLessTheWindFromAhead) {
    struct Case {
        double heading, windFrom, windSpeed;
        bool applyWind;
        double groundSpeed;
    } cases[] = {
        {90, 90, 30, true, 90},                        // headwind
        {90, 270, 30, true, 150},                      // tailwind
        {90, 0, 30, true, 120},                        // crosswind: no part from ahead
        {0, 45, 20, true, 120 - 20 * std::sqrt(0.5)},  // quartering from ahead
        {0, 180, 200, false, 120},                     // wind off
    };
    for (const auto& c : cases) {
        FlightState s;
        s.heading = c.heading;
        s.wind = {c.windFrom, c.windSpeed};
        s.applyWind = c.applyWind;
        EXPECT_NEAR(s.groundSpeed(), c.groundSpeed, 1e-9) << c.heading << " " << c.windFrom;
    }
}

// A frame that comes ten minutes late (the app back from the background) flies 100 ms, no more; a
// step of no time or of negative time flies nothing.
TEST(FlightModel, AStepIsCappedAtATenthOfASecond) {
    struct Case {
        double ms, flown;
    } cases[] = {{600000, 100}, {100, 100}, {250, 100}, {kFrameMs, kFrameMs}, {0, 0}, {-5000, 0}};
    for (const auto& c : cases) {
        FlightModel m(40);
        m.state.heading = 90;
        m.state.trueAirspeed = 650;
        m.state.turnRate = 2.5;
        m.state.verticalSpeed = 2900;
        m.state.applyWind = true;
        m.state.wind = {270, 200};
        const auto step = m.step(c.ms);
        EXPECT_DOUBLE_EQ(step.ms, c.flown) << c.ms;
        EXPECT_NEAR(m.state.x, (650 + 200) * L * c.flown / 1000, 1e-9) << c.ms;
        EXPECT_NEAR(step.turn, 7.5 * c.flown / 1000, 1e-12) << c.ms;
    }
}

TEST(FrameClock, MeasuresFromTheLastTickOrResetAndNeverBackwards) {
    FrameClock clock;
    clock.reset(1000);
    EXPECT_NEAR(clock.tick(1000 + kFrameMs), kFrameMs, 1e-9);
    EXPECT_NEAR(clock.tick(1100), 100 - kFrameMs, 1e-9);
    // Back from ten minutes away: reset on resume, the next tick measures from then.
    clock.reset(601100);
    EXPECT_DOUBLE_EQ(clock.last(), 601100);
    EXPECT_NEAR(clock.tick(601100 + kFrameMs), kFrameMs, 1e-9);
    EXPECT_DOUBLE_EQ(clock.tick(500), 0) << "a clock that went back flies nothing";
    EXPECT_DOUBLE_EQ(clock.last(), 500);
}

}  // namespace
