// The DME arc flown by a pilot a second at a time (leads, wandering, stopped), the wing-tip method's
// arithmetic and a timing worked by hand, and the Where am I? drill's taps.
#include <gtest/gtest.h>

#include "Pilot.h"
#include "exercises/DMEArcJudge.h"
#include "exercises/WhereAmIJudge.h"
#include "exercises/WingTipJudge.h"

namespace {

using namespace flown;
using P = Phase;

// ---------------------------------------------------------------------------------------------------
// DME arc: 5 NM clockwise from the 360 to the 090 radial at 3,000 ft, from 2 NM out on the 360.

struct ArcFlying {
    bool leadOn;   // turns onto the arc by the turn's radius early (or at the arc itself)
    bool leadOff;  // turns inbound by the lead radials early (or at the radial itself)
    double steer;  // degrees a mile off the arc the pilot corrects by (0: holds the arc's first heading)
    int stopAt;    // 0: to the end
};

struct ArcCase {
    const char* name;
    Wind wind;
    ArcFlying flying;
    std::vector<P> phases;
    bool passed;
    std::vector<int> parts;
    int score;
    const char* verdict;
};

const ArcCase kArcCases[] = {
    {"wellFlown",
     {},
     {true, true, 40, 0},
     {P::Intercepting, P::Established, P::Done},
     true,
     {50, 20, 15, 15},
     100,
     "Arc held within 1 NM"},
    {"wellFlownInWind",
     {270, 20},
     {true, true, 40, 0},
     {P::Intercepting, P::Established, P::Done},
     true,
     {50, 20, 15, 15},
     100,
     "Arc held within 1 NM"},
    // Turning at 5 NM instead of 4.4: the roll-out is 0.7 NM outside (6 of 15) and a tenth of the arc
    // is flown beyond half a mile while it comes back; turning on the radial overshoots it (4 of 15).
    {"noLeadTurns",
     {},
     {false, false, 40, 0},
     {P::Intercepting, P::Established, P::Done},
     true,
     {45, 20, 6, 4},
     75,
     "Arc held within 1 NM"},
    // The arc's first heading held: the aircraft flies off the arc on a tangent, never to turn inbound.
    {"heldTheFirstHeading",
     {},
     {true, true, 0, 0},
     {P::Intercepting, P::Established, P::OffCourse, P::Done},
     false,
     {6, 0, 15, 0},
     21,
     "More than 1 NM off the arc at 3:01"},
    // Stopped with 30% of the arc flown: the distance parts count for that share.
    {"stoppedOnTheArc",
     {},
     {true, true, 40, 150},
     {P::Intercepting, P::Established, P::Done},
     false,
     {15, 6, 15, 0},
     36,
     "Stopped before the end"},
};

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }
class ArcFlights : public testing::TestWithParam<ArcCase> {};

TEST_P(ArcFlights, PhasesAndScore) {
    const ArcCase& c = GetParam();
    DMEArcAttempt a;  // 5 NM, 360 to 090 clockwise, 3,000 ft, 120 kt
    DMEArcJudge judge(a);
    Pilot pilot{judge, {0, -2 * kNM}, 0, 0, c.wind};
    pilot.height = a.height;
    pilot.observe();
    const auto& f = c.flying;
    auto slant = [&] { return std::hypot(std::hypot(pilot.p.x, pilot.p.y), a.height) / kNM; };
    auto stop = [&] { return f.stopAt && pilot.t >= f.stopAt; };
    // Outbound (corrected for the wind) to the turn.
    const double turnAt = f.leadOn ? a.arcNM - judge.leadNM() : a.arcNM;
    while (slant() < turnAt && !judge.done() && !stop()) {
        const double wca = windCorrectionAngle(0, 120, c.wind).value_or(0);
        pilot.heading = fix360(wca);
        pilot.step();
    }
    pilot.turnTo(90, true);
    // Round the arc: the heading along it (into the wind), steered back by the distance off.
    const double endAt = f.leadOff ? 90 - judge.leadDegrees() : 90;
    const double firstHeading = pilot.heading;
    while (judge.progress(pilot.p) < endAt && !judge.done() && !stop()) {
        const double tangent = fix360(radialOf(pilot.p) + 90);
        const double wca = windCorrectionAngle(tangent, 120, c.wind).value_or(0);
        const double want =
            f.steer > 0 ? fix360(tangent + wca + f.steer * (slant() - a.arcNM)) : firstHeading;
        pilot.step(std::fmax(-3, std::fmin(3, angleDiff(want, pilot.heading))));
    }
    if (!stop()) pilot.turnTo(270, true);
    pilot.until(stop, 30);
    if (f.stopAt) judge.stop(pilot.t);

    EXPECT_EQ(phaseList(judge), c.phases);
    const Result r = judge.result();
    EXPECT_EQ(r.passed, c.passed);
    EXPECT_EQ(partPoints(r), c.parts);
    EXPECT_EQ(r.score, c.score);
    EXPECT_EQ(r.verdict, c.verdict);
    // The plot: the slant range against time with the band a mile each side of the arc.
    const auto traces = judge.traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].bandLow, 4);
    EXPECT_EQ(traces[0].bandHigh, 6);
    EXPECT_NEAR(traces[0].points.front().y, std::hypot(2 * kNM, 3000) / kNM, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Flights, ArcFlights, testing::ValuesIn(kArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArcJudgeDetails, LeadsProgressAndLimits) {
    DMEArcAttempt a;
    DMEArcJudge cw(a);
    // 120 kt at 3 degrees a second: a radius of 120 / 3600 / (pi / 60) = 0.637 NM; 7.3 degrees of a 5 NM arc.
    EXPECT_NEAR(cw.leadNM(), 0.6366, 1e-4);
    EXPECT_NEAR(cw.leadDegrees(), 7.295, 1e-3);
    EXPECT_NEAR(cw.progress(onRadial(45, kNM)), 45.5, 1e-9);
    EXPECT_NEAR(cw.progress(onRadial(350, kNM)), -9.5, 1e-9);  // short of the first radial
    a.clockwise = false;
    a.toRadial = 270;
    DMEArcJudge acw(a);
    EXPECT_NEAR(acw.progress(onRadial(300, kNM)), 59.5, 1e-9);
    EXPECT_EQ(acw.span(), 90);
    // Never turned onto the arc: done at the time limit, FAIL.
    DMEArcAttempt b;
    DMEArcJudge never(b);
    Pilot pilot{never, {0, -2 * kNM}, 0, 0, {}};
    pilot.until([] { return false; }, 400);
    EXPECT_TRUE(never.done());
    EXPECT_EQ(never.result().verdict, "Not on the arc within 3:00");
    EXPECT_EQ(never.result().score, 0);
}

// ---------------------------------------------------------------------------------------------------
// Wing-tip: the station at the origin, the aircraft 10 NM south of it heading 090 at 120 kt, the
// station on the left wing. The radial goes from 180 toward 170 as it flies east: 10 degrees after
// 10 tan 10 = 1.763 NM, 52.3 s; the first whole second past it is 53 s (1.767 NM, 10.02 degrees).
// The method then says 53 / 10 = 5.3 minutes and 120 x 5.3 / 60 = 10.6 NM; the truth there is
// hypot(10, 1.767) = 10.155 NM, 5.077 minutes at 120 kt.

TEST(WingTipRule, ArithmeticAndGroundSpeed) {
    const auto e = wingTipEstimate(60, 10, 120);
    EXPECT_DOUBLE_EQ(e.minutes, 6);
    EXPECT_DOUBLE_EQ(e.miles, 12);
    EXPECT_DOUBLE_EQ(wingTipEstimate(45, 5, 90).minutes, 9);
    EXPECT_DOUBLE_EQ(wingTipEstimate(45, 5, 90).miles, 13.5);
    EXPECT_DOUBLE_EQ(wingTipEstimate(45, 0, 90).minutes, 0);
    EXPECT_DOUBLE_EQ(groundSpeedOnCourse(360, 120, {}), 120);
    EXPECT_DOUBLE_EQ(groundSpeedOnCourse(360, 120, {180, 20}), 140);  // tailwind
    EXPECT_DOUBLE_EQ(groundSpeedOnCourse(360, 120, {0, 20}), 100);    // headwind
    // Across: the heading turned 9.59 degrees into it, 120 cos 9.59 = 118.32.
    EXPECT_NEAR(groundSpeedOnCourse(360, 120, {90, 20}), 118.322, 1e-3);
}

struct WingCase {
    const char* name;
    double minutes, miles;  // entered
    int turnAt;             // a 12 degree turn at this second of the timing (0: none)
    bool passed;
    std::vector<int> parts;
    const char* verdict;
};

const WingCase kWingCases[] = {
    // 5.3 / 5.077: 4.4% off; 10.6 / 10.155: 4.4% off.
    {"theMethodsFigures", 5.3, 10.6, 0, true, {40, 40, 20}, "Both figures within 20% of the truth"},
    // 6.5 min: 28% off, (0.5 - 0.28) / 0.4 of 40 = 22; 8 NM: 21.2% off: 29.
    {"minutesOff", 6.5, 8, 0, false, {22, 29, 20}, "Minutes to station more than 20% off"},
    // 13 NM: 28% off, 22 of 40.
    {"milesOff", 5, 13, 0, false, {40, 22, 20}, "Miles to station more than 20% off"},
    // A 12 degree turn in the timing: none of the heading's points.
    {"turnedWhileTiming", 5.3, 10.6, 20, true, {40, 40, 0}, "Both figures within 20% of the truth"},
};

void PrintTo(const WingCase& c, std::ostream* os) { *os << c.name; }
class WingTipFlights : public testing::TestWithParam<WingCase> {};

TEST_P(WingTipFlights, EstimateAgainstTheTruth) {
    const WingCase& c = GetParam();
    WingTipJudge judge({10, 120, {}});
    Pilot pilot{judge, {0, 10 * kNM}, 90, 0, {}};
    pilot.observe();
    EXPECT_EQ(judge.phase(), P::Established);  // on the wing from the start
    for (int i = 0; i < 120 && !judge.truth(); ++i) {
        if (c.turnAt && i == c.turnAt) {
            pilot.step(-12);  // and back after a while
        } else if (c.turnAt && i == c.turnAt + 5) {
            pilot.step(12);
        } else {
            pilot.step();
        }
    }
    judge.answer(pilot.t + 20, c.minutes, c.miles);
    ASSERT_TRUE(judge.done());
    const Result r = judge.result();
    EXPECT_EQ(r.passed, c.passed);
    EXPECT_EQ(partPoints(r), c.parts);
    EXPECT_EQ(r.verdict, c.verdict);
    if (!c.turnAt) {
        EXPECT_EQ(*judge.timedSeconds(), 53);
        EXPECT_NEAR(judge.methodEstimate()->minutes, 5.3, 1e-9);
        EXPECT_NEAR(judge.methodEstimate()->miles, 10.6, 1e-9);
        EXPECT_NEAR(judge.truth()->miles, 10.155, 1e-3);
        EXPECT_NEAR(judge.truth()->minutes, 5.077, 1e-3);
        EXPECT_NEAR(figure(r, "minutesTrue")->value, 5.077, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Timings, WingTipFlights, testing::ValuesIn(kWingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WingTipDetails, BeforeTheWingAndAnsweredEarly) {
    // Heading at the station: not timing; an answer before any timing is judged on the distance then.
    WingTipJudge judge({10, 120, {}});
    Pilot pilot{judge, {0, 10 * kNM}, 0, 0, {}};
    pilot.observe();
    pilot.straight(30);  // 1 NM closer
    EXPECT_EQ(judge.phase(), P::Intercepting);
    ASSERT_TRUE(judge.hint());
    EXPECT_EQ(*judge.hint(), "Turn to put the station on a wing");
    judge.answer(30, 4.5, 9);
    const Result r = judge.result();
    EXPECT_NEAR(judge.truth()->miles, 9, 1e-3);
    EXPECT_NEAR(judge.truth()->minutes, 4.5, 1e-3);
    EXPECT_EQ(partPoints(r), (std::vector<int>{40, 40, 0}));  // right, but no heading held for a timing
    EXPECT_TRUE(r.passed);
    // Never answered: done after ten minutes, FAIL.
    WingTipJudge late({10, 120, {}});
    Pilot slow{late, {0, 100 * kNM}, 0, 0, {}};
    slow.observe();
    slow.straight(700);
    EXPECT_TRUE(late.done());
    EXPECT_FALSE(late.result().passed);
    EXPECT_EQ(late.result().verdict, "No estimate within 10:00");
}

// ---------------------------------------------------------------------------------------------------
// Where am I?

TEST(WhereAmI, TapsStreakTimeAndScore) {
    struct Q {
        double offNM;  // the tap this far east of the truth
        double seconds;
    };
    struct Case {
        const char* name;
        std::vector<Q> taps;
        bool passed;
        std::vector<int> parts;
        int streak;
    } cases[] = {
        // All ten within 0.5 NM in 10 s: everything.
        {"allClose", std::vector<Q>(10, {0.5, 10}), true, {50, 20, 15, 15}, 10},
        // 8 right (two misses of 2 NM at the 3rd and 8th): a streak of 4; mean off (8 x 0.5 + 2 x 2) / 10 =
        // 0.8: (3 - 0.8) / 2.5 of 15 = 13.2; 25 s a tap: 7.5.
        {"twoMisses",
         {{0.5, 25},
          {0.5, 25},
          {2, 25},
          {0.5, 25},
          {0.5, 25},
          {0.5, 25},
          {0.5, 25},
          {2, 25},
          {0.5, 25},
          {0.5, 25}},
         true,
         {40, 8, 13, 8},
         4},
        // Exactly 1 NM counts as right; 1.1 NM not. 7 right: FAIL. Mean off 1.03: (3 - 1.03) / 2.5 of 15.
        {"onTheEdge",
         {{1, 5}, {1.1, 5}, {1, 5}, {1.1, 5}, {1, 5}, {1.1, 5}, {1, 5}, {1, 5}, {1, 5}, {1, 5}},
         false,
         {35, 8, 12, 15},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WhereAmIJudge judge;
        double t = 0;
        for (size_t i = 0; i < c.taps.size(); ++i) {
            const engine::Point truth{double(i) * kNM, 3 * kNM};
            judge.questionShown(t, truth);
            const auto off = judge.tapped(t + c.taps[i].seconds, {truth.x + c.taps[i].offNM * kNM, truth.y});
            ASSERT_TRUE(off);
            EXPECT_NEAR(*off, c.taps[i].offNM, 1e-9);
            t += c.taps[i].seconds + 2;
        }
        EXPECT_TRUE(judge.done());
        const Result r = judge.result();
        EXPECT_EQ(r.passed, c.passed);
        EXPECT_EQ(partPoints(r), c.parts);
        EXPECT_EQ(judge.longestStreak(), c.streak);
        EXPECT_EQ(judge.traces()[0].points.size(), 10u);
    }
}

TEST(WhereAmI, OneTapAQuestionAndStopped) {
    WhereAmIJudge judge(4);
    EXPECT_FALSE(judge.tapped(0, {0, 0}));  // no question yet
    judge.questionShown(0, {0, 0});
    judge.questionShown(1, {kNM, 0});  // ignored: one is open
    ASSERT_TRUE(judge.tapped(2, {0, 0}));
    EXPECT_FALSE(judge.tapped(3, {0, 0}));  // answered already
    EXPECT_EQ(judge.currentStreak(), 1);
    judge.stop(5);
    const Result r = judge.result();
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.passed);
    // One of four right: 50 / 4 = 12.5 rounds to 13; the streak of 1 in 4 is 5; distance and time count for
    // a quarter of their points.
    EXPECT_EQ(partPoints(r), (std::vector<int>{13, 5, 4, 4}));
}

}  // namespace
