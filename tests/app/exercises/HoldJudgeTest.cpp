// The hold at a VOR: the entry rule over the whole circle of headings with its edges, and holds flown
// by a pilot a second at a time (entries, circuits, timing, the wind's corrections) with the phases,
// PASS or FAIL and the parts of the score.
//
// The example hold: on the 270 radial, inbound course 090, right turns, so the holding side is south
// of the course line. The sector edges for the heading at the fix: 020 (the 70 degree line, parallel
// to direct), 200 (the 70 degree line, direct to teardrop), 270 (the inbound course's reciprocal,
// teardrop to parallel).
#include <gtest/gtest.h>

#include <map>

#include "Pilot.h"
#include "exercises/HoldJudge.h"

namespace app::exercises {
inline void PrintTo(HoldEntry e, std::ostream* os) { *os << entryTitle(e); }
}  // namespace app::exercises

namespace {

using namespace flown;
using E = HoldEntry;

TEST(HoldEntryRule, WholeCircleRightTurns) {
    // Sector edges (the heading where the entry begins) for the inbound course 090.
    std::map<int, E> expected;
    for (int h = 0; h < 360; ++h)
        expected[h] = (h >= 20 && h < 200) ? E::Direct : h < 270 && h >= 200 ? E::Teardrop : E::Parallel;
    int counts[3] = {0, 0, 0};
    for (int h = 0; h < 360; ++h) {
        SCOPED_TRACE(testing::Message() << "heading " << h);
        const E e = holdEntry(90, h, true);
        EXPECT_EQ(e, expected[h]);
        ++counts[int(e)];
    }
    // Direct takes half the circle, the teardrop 70 degrees, the parallel 110.
    EXPECT_EQ(counts[int(E::Direct)], 180);
    EXPECT_EQ(counts[int(E::Teardrop)], 70);
    EXPECT_EQ(counts[int(E::Parallel)], 110);
}

TEST(HoldEntryRule, EdgesBothWaysAndOtherCourses) {
    struct Case {
        double course, heading;
        bool right;
        E entry;
    } cases[] = {
        // Inbound 090, right turns: each edge and just short of it.
        {90, 19.9, true, E::Parallel},
        {90, 20, true, E::Direct},
        {90, 199.9, true, E::Direct},
        {90, 200, true, E::Teardrop},
        {90, 269.9, true, E::Teardrop},
        {90, 270, true, E::Parallel},
        {90, 90, true, E::Direct},     // along the inbound course
        {90, 360, true, E::Parallel},  // from the holding side
        {90, 240, true, E::Teardrop},
        // Left turns mirror the sectors about the inbound course: holding side north.
        {90, 160, false, E::Direct},
        {90, 160.1, false, E::Parallel},
        {90, 270, false, E::Parallel},
        {90, 270.1, false, E::Teardrop},
        {90, 340, false, E::Teardrop},
        {90, 340.1, false, E::Direct},
        {90, 180, false, E::Parallel},  // from the holding side
        {90, 300, false, E::Teardrop},
        // Inbound 360, right turns (holding east): headings from the west are direct, from the
        // east parallel, from the north-west a teardrop; the edges wrap through north.
        {360, 90, true, E::Direct},
        {360, 270, true, E::Parallel},
        {360, 135, true, E::Teardrop},
        {0, 290, true, E::Direct},
        {0, 289.5, true, E::Parallel},
        {0, -70, true, E::Direct},
        {720, 110, true, E::Teardrop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "course " << c.course << " heading " << c.heading << (c.right ? " R" : " L"));
        EXPECT_EQ(holdEntry(c.course, c.heading, c.right), c.entry);
    }
    // Within 5 degrees of an edge either neighbour is right; beyond it only the sector's own.
    EXPECT_TRUE(entryAcceptable(E::Direct, 90, 204, true));
    EXPECT_TRUE(entryAcceptable(E::Teardrop, 90, 204, true));
    EXPECT_FALSE(entryAcceptable(E::Direct, 90, 206, true));
    EXPECT_TRUE(entryAcceptable(E::Parallel, 90, 24, true));
    EXPECT_FALSE(entryAcceptable(E::Parallel, 90, 26, true));
    EXPECT_FALSE(entryAcceptable(E::Parallel, 90, 240, true));
    EXPECT_TRUE(entryAcceptable(E::Teardrop, 90, 266, false));  // left turns: the edge at 270
    EXPECT_FALSE(entryAcceptable(E::Teardrop, 90, 264, false));
}

TEST(HoldOutboundPlan, TripleDriftAndASecondAKnot) {
    struct Case {
        Wind wind;
        bool right;
        double inbound, outbound, seconds, teardrop;
    } cases[] = {
        {{0, 0}, true, 90, 270, 60, 240},
        {{0, 0}, false, 90, 270, 60, 300},
        // 20 kt straight down the inbound course: a headwind inbound, the outbound leg 40 s.
        {{90, 20}, true, 90, 270, 40, 240},
        {{270, 20}, true, 90, 270, 80, 240},
        // 20 kt from the south at 120 kt: asin(20/120) = 9.59 right inbound, 28.8 left outbound.
        {{180, 20}, true, 99.594, 241.218, 60, 240},
    };
    for (const auto& c : cases) {
        const auto p = outboundPlan(90, c.right, 120, c.wind);
        EXPECT_NEAR(p.inboundHeading, c.inbound, 1e-3);
        EXPECT_NEAR(p.outboundHeading, c.outbound, 1e-3);
        EXPECT_NEAR(p.outboundSeconds, c.seconds, 1e-9);
        EXPECT_NEAR(p.teardropHeading, c.teardrop, 1e-9);
    }
}

// How the pilot of a case flies the entry and the circuits.
struct Flying {
    E entry;                 // the entry flown
    double outboundSeconds;  // of each circuit (0: the plan's)
    double outboundOffset;   // degrees added to the plan's outbound heading
    bool correctForWind;     // flies the plan for the wind (or the no-wind one)
    double inboundOff = 0;   // heading held off the inbound course on the last inbound leg (0: tracks)
};

struct HoldCase {
    const char* name;
    bool right;
    double headingAtFix;
    Wind wind;  // hard level when it blows
    Flying flying;
    int stopAt;  // 0: flown to the end
    bool passed;
    std::vector<int> parts;
    int score;
    const char* verdict;
};

const HoldCase kHoldCases[] = {
    {"teardropWellFlown",
     true,
     240,
     {},
     {E::Teardrop, 0, 0, true},
     0,
     true,
     {25, 35, 40},
     100,
     "Held within three-quarter scale and 10º inbound; Teardrop entry right and flown"},
    {"directFromTheNonHoldingSide",
     true,
     180,
     {},
     {E::Direct, 0, 0, true},
     0,
     true,
     {25, 35, 40},
     100,
     "Held within three-quarter scale and 10º inbound; Direct entry right and flown"},
    {"parallelFromTheHoldingSide",
     true,
     0,
     {},
     {E::Parallel, 0, 0, true},
     0,
     true,
     {25, 35, 40},
     100,
     "Held within three-quarter scale and 10º inbound; Parallel entry right and flown"},
    {"directFlownWhereParallelIsRight",
     true,
     0,
     {},
     {E::Direct, 0, 0, true},
     0,
     true,
     {0, 35, 40},
     75,
     "Held within three-quarter scale and 10º inbound; Parallel entry right, Direct flown"},
    {"directNearTheTeardropEdge",
     true,
     203,
     {},
     {E::Direct, 0, 0, true},
     0,
     true,
     {25, 35, 40},
     100,
     "Held within three-quarter scale and 10º inbound; Direct entry flown, right on the sector's edge"},
    {"leftTurnsTeardrop",
     false,
     300,
     {},
     {E::Teardrop, 0, 0, true},
     0,
     true,
     {25, 35, 40},
     100,
     "Held within three-quarter scale and 10º inbound; Teardrop entry right and flown"},
    {"outboundLegsTooLong",
     true,
     240,
     {},
     {E::Teardrop, 80, 0, true},
     0,
     true,
     {25, 35, 0},
     60,
     "Held within three-quarter scale and 10º inbound; Teardrop entry right and flown"},
    // The last inbound leg flown 15 degrees off: FAIL at the roll-out, the needle drifts too.
    {"lastInboundHeadingOff",
     true,
     240,
     {},
     {E::Teardrop, 0, 0, true, 15},
     0,
     false,
     {25, 15, 40},
     80,
     "Heading more than 10º off inbound at 11:45; Teardrop entry right and flown"},
    {"hardWindCorrected",
     true,
     240,
     {180, 20},
     {E::Teardrop, 0, 0, true},
     0,
     true,
     {25, 30, 25, 10, 10},
     100,
     "Held within three-quarter scale and 10º inbound; Teardrop entry right and flown"},
    // 20 kt across the legs, the outbound heading not corrected: the roll-out inbound is far off.
    {"hardWindUncorrectedOutbound",
     true,
     240,
     {180, 20},
     {E::Teardrop, 0, 0, false},
     0,
     false,
     {25, 0, 0, 0, 10},
     35,
     "Needle beyond three-quarter scale inbound at 8:04; Teardrop entry right and flown"},
    // Stopped after the first circuit: the track counts for half, the timing from that circuit.
    {"stoppedAfterTheFirstCircuit",
     true,
     240,
     {},
     {E::Teardrop, 0, 0, true},
     400,
     false,
     {25, 18, 40},
     83,
     "Stopped before the end; Teardrop entry right and flown"},
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class HoldFlights : public testing::TestWithParam<HoldCase> {};

// Flies to the fix from 3 NM out on the heading, the entry, and the circuits.
void flyHold(Pilot& pilot, const HoldJudge& judge, const Flying& f, int stopAt) {
    const auto& a = judge.attempt();
    const bool right = a.rightTurns;
    const auto plan = f.correctForWind ? judge.plan() : outboundPlan(a.inboundCourse, right, a.airspeed, {});
    const double wca = angleDiff(plan.inboundHeading, a.inboundCourse);
    const double outH = plan.outboundHeading + f.outboundOffset;
    const double outT = f.outboundSeconds > 0 ? f.outboundSeconds : plan.outboundSeconds;
    auto stopped = [&] { return stopAt && pilot.t >= stopAt; };
    auto legs = [&](bool lastOff) {
        pilot.turnTo(outH, right);
        pilot.straight(outT);
        pilot.turnTo(plan.inboundHeading, right);
        if (lastOff) {
            pilot.heading = fix360(plan.inboundHeading + f.inboundOff);
            pilot.until([] { return false; }, 120);
        } else {
            pilot.trackInbound(a.inboundCourse, wca);
        }
    };
    pilot.trackInbound(pilot.heading, 0);  // to the fix
    switch (f.entry) {
        case E::Direct:
            legs(false);
            break;
        case E::Teardrop: {
            const double td = plan.teardropHeading;
            pilot.turnTo(td, angleDiff(td, pilot.heading) > 0);
            pilot.straight(60);
            pilot.turnTo(plan.inboundHeading, right);
            pilot.trackInbound(a.inboundCourse, wca);
            break;
        }
        case E::Parallel:
            pilot.turnTo(outH, !right);
            pilot.straight(60);
            pilot.turnTo(fix360(a.inboundCourse + (right ? 1 : -1) * 40), !right);
            pilot.trackInbound(a.inboundCourse, wca);
            break;
    }
    for (int c = 0; c < HoldJudge::kCircuits && !judge.done() && !stopped(); ++c)
        legs(f.inboundOff != 0 && c == HoldJudge::kCircuits - 1);
}

TEST_P(HoldFlights, EntryCircuitsAndScore) {
    const HoldCase& c = GetParam();
    HoldAttempt attempt{90, c.right, 120, c.wind, c.wind.speed > 0, 60};
    HoldJudge judge(attempt);
    const double r = engine::toRadians(c.headingAtFix + 180);
    Pilot pilot{judge, {3 * kNM * std::sin(r), -3 * kNM * std::cos(r)}, c.headingAtFix, 90, c.wind};
    pilot.observe();
    flyHold(pilot, judge, c.flying, c.stopAt);
    if (c.stopAt) judge.stop(pilot.t);
    Result res = judge.result();
    ASSERT_TRUE(judge.headingAtFix());
    // With a wind the pilot's heading to the station is corrected for the drift; the sector is the same.
    if (c.wind.speed == 0) {
        EXPECT_NEAR(*judge.headingAtFix(), c.headingAtFix, 1e-6);
    }
    EXPECT_EQ(judge.entryRight(), holdEntry(90, c.headingAtFix, c.right));
    EXPECT_EQ(judge.entryFlown(), c.flying.entry);
    EXPECT_EQ(res.passed, c.passed);
    EXPECT_EQ(partPoints(res), c.parts);
    EXPECT_EQ(res.score, c.score);
    std::string verdict = res.verdict;
    EXPECT_EQ(verdict, c.verdict);
}

INSTANTIATE_TEST_SUITE_P(Flights, HoldFlights, testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
