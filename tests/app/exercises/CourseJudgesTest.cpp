// The VOR radial and NDB inbound judges on flown paths worked by hand: phases with their times, the
// first broken tolerance, PASS or FAIL and every part of the score.
//
// Course 060 outbound on the VOR: the aircraft on radial r reads a deviation of 60 - r (positive:
// the course lies to the right); 7.5 degrees is three-quarter scale. Course 270 inbound to the NDB:
// on radial r the bearing to the station is r + 180 and the track error r - 90.
#include <gtest/gtest.h>

#include "FlownPath.h"
#include "exercises/NDBInboundJudge.h"
#include "exercises/VORRadialJudge.h"

namespace {

using namespace flown;
using P = Phase;

struct Leg {
    int from, to;    // seconds, both included
    double radial;   // the radial the aircraft is on
    double heading;  // off the course: the heading flown is the course plus this
};

struct VORCase {
    const char* name;
    bool hard;
    std::vector<Leg> legs;
    int stopAt;  // 0: flown until the judge is done
    std::vector<P> phases;
    std::vector<double> times;
    bool complete, passed;
    std::vector<int> parts;
    int score;
    const char* verdict;
};

// Par 30 s, time limit 210 s; wind correction needed 10 degrees right in the hard level.
const VORCase kVORCases[] = {
    {"wellFlown",
     false,
     {{0, 19, 40, 45}, {20, 39, 55, 0}, {40, 200, 60, 0}},
     0,
     {P::Intercepting, P::Established, P::Done},
     {0, 20, 140},
     true,
     true,
     // In by 20 s (par 30): 40. Deviation 5 for 20 s then 0, over the 120 s: mean 0.83 <= 1.5: 60.
     {40, 60},
     100,
     "Tracked within three-quarter scale"},
    {"slowAndOffCentre",
     false,
     {{0, 89, 40, 0}, {90, 300, 54, 0}},
     0,
     {P::Intercepting, P::Established, P::Done},
     {0, 90, 210},
     true,
     true,
     // 90 s: 60 s past par of the 120 s grace, half of 40. Mean 6: (7.5 - 6) / 6 of 60 = 15.
     {20, 15},
     35,
     "Tracked within three-quarter scale"},
    {"overshootsTheRadial",
     false,
     {{0, 19, 40, 45}, {20, 29, 55, 0}, {30, 44, 70, -30}, {45, 200, 60, 0}},
     0,
     {P::Intercepting, P::Established, P::OffCourse, P::Established, P::Done},
     {0, 20, 30, 45, 140},
     true,
     false,
     // Mean (10 x 5 + 15 x 10) / 120 = 1.667: (7.5 - 1.667) / 6 of 60 = 58.3.
     {40, 58},
     98,
     "Needle beyond three-quarter scale at 0:30"},
    {"neverEstablished",
     false,
     {{0, 400, 40, 0}},
     0,
     {P::Intercepting, P::Done},
     {0, 210},
     true,
     false,
     {0, 0},
     0,
     "Not established within 3:30"},
    {"backOverTheStationThenStopped",
     false,
     {{0, 19, 40, 45}, {20, 49, 60, 0}, {50, 80, 240, 0}},
     80,
     {P::Intercepting, P::Established, P::OffCourse, P::Done},
     {0, 20, 50, 80},
     false,
     false,
     // Deviation 0 throughout (the TO side folds to 0 too), but only 60 of the 120 s: 30 of 60.
     {40, 30},
     70,
     "TO flag: on the wrong side of the station at 0:50"},
    {"hardWindCorrectedShortOfTheRightAngle",
     true,
     {{0, 19, 40, 45}, {20, 79, 60, 0}, {80, 200, 60, 6}},
     0,
     {P::Intercepting, P::Established, P::Done},
     {0, 20, 140},
     true,
     true,
     // Last minute (80..140) flown 6 right, 10 needed: 4 off, (10 - 4) / 8 of 20 = 15.
     {30, 50, 15},
     95,
     "Tracked within three-quarter scale"},
};

void PrintTo(const VORCase& c, std::ostream* os) { *os << c.name; }

class VORJudge : public testing::TestWithParam<VORCase> {};

TEST_P(VORJudge, PhasesVerdictAndScore) {
    const VORCase& c = GetParam();
    VORRadialJudge judge({60, 30, 210, c.hard, 10});
    flyLegs<Leg>(judge, c.legs, c.stopAt, [](const Leg& leg, double t) {
        return sampleAt(t, onRadial(leg.radial, 5 * kNM), 60 + leg.heading, 60);
    });
    Result r = expectOutcome(judge, {c.phases, c.times, c.passed, c.parts, c.score, c.verdict});
    EXPECT_EQ(r.complete, c.complete);
    EXPECT_DOUBLE_EQ(r.duration, c.times.back());
}

INSTANTIATE_TEST_SUITE_P(Paths, VORJudge, testing::ValuesIn(kVORCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VORJudgeDetails, FiguresTraceAndBreak) {
    VORRadialJudge judge({60, 30, 210, true, 10});
    fly(judge, 0, 19, [](double t) { return sampleAt(t, onRadial(40, 5 * kNM), 105, 60); });
    fly(judge, 20, 29, [](double t) { return sampleAt(t, onRadial(55, 5 * kNM), 60, 60); });
    fly(judge, 30, 200, [](double t) { return sampleAt(t, onRadial(70, 5 * kNM), 30, 60); });
    Result r = judge.result();
    ASSERT_TRUE(r.firstBreak);
    EXPECT_EQ(r.firstBreak->t, 30);
    EXPECT_EQ(figure(r, "timeToEstablish")->value, 20);
    EXPECT_EQ(figure(r, "firstBreak")->value, 30);
    EXPECT_EQ(figure(r, "windCorrectionRight")->value, 10);
    EXPECT_EQ(figure(r, "windCorrectionFound")->value, -30);  // the last minute flown 30 left
    // The trace is the needle in degrees, 10 at full scale, with the band at three-quarter scale.
    auto traces = judge.traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].bandHigh, 7.5);
    EXPECT_EQ(traces[0].points.front().y, 10);  // radial 40: 20 off, shown at full scale
    EXPECT_EQ(traces[0].points[25].y, 5);       // radial 55
    EXPECT_EQ(traces[0].points.back().y, -10);  // radial 70
    EXPECT_EQ(traces[0].points.back().x, 140);
}

TEST(VORJudgeDetails, HintsSayWhichWayToTurn) {
    struct Case {
        double radial, heading;
        const char* hint;  // nullptr: no cue
        bool established;
    } cases[] = {
        {40, 60, "Turn right to intercept", false},  // course to the right, flying parallel
        {40, 100, nullptr, false},                   // already turned 40 toward it
        {40, 250, "Turn left to intercept", false},  // flying back toward the station: left is shorter
        {80, 60, "Turn left to intercept", false},
        {57, 60, "Turn right to centre the needle", true},
        {59, 60, nullptr, true},  // 1 degree: nothing to say
        {240, 60, "Fly away from the station: the FROM flag must show", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radial " << c.radial << " heading " << c.heading);
        VORRadialJudge judge({60, 30, 210, false, 0});
        if (c.established) judge.observe(sampleAt(0, onRadial(60, 5 * kNM), 60, 60));
        judge.observe(sampleAt(1, onRadial(c.radial, 5 * kNM), c.heading, 60));
        auto hint = judge.hint();
        if (c.hint) {
            ASSERT_TRUE(hint);
            EXPECT_EQ(*hint, c.hint);
        } else {
            EXPECT_FALSE(hint) << *hint;
        }
    }
}

struct NDBCase {
    const char* name;
    bool hard;
    std::vector<Leg> legs;  // heading: off the bearing to the station (0: the needle on the nose)
    int stopAt;
    std::vector<P> phases;
    std::vector<double> times;
    bool passed;
    std::vector<int> parts;
    int score;
    const char* verdict;
    double windFound;  // NAN: not judged
};

// Par 40 s, limit 220 s; starts 6.49 NM out and closes 1 NM every 30 s, so it is within 1 NM (the
// end) from 165 s. Wind correction needed: 10 degrees right.
const NDBCase kNDBCases[] = {
    {"wellFlown",
     false,
     {{0, 29, 105, 0}, {30, 59, 92, 0}, {60, 300, 90, 0}},
     0,
     {P::Intercepting, P::Established, P::Done},
     {0, 30, 165},
     true,
     // 30 s, inside par: 30. Mean (30 x 2) / 135 = 0.44 <= 3: 70.
     {30, 70},
     100,
     "Tracked within 10º to the station",
     NAN},
    {"homingInACrosswind",
     true,
     {{0, 9, 102, 0}, {10, 39, 98, 0}, {40, 99, 101, 0}, {100, 300, 104, 0}},
     0,
     {P::Intercepting, P::Established, P::OffCourse, P::Done},
     {0, 10, 40, 165},
     false,
     // Needle on the nose: no correction found (0 against 10): nothing. Track error mean
     // (30 x 8 + 60 x 11 + 65 x 14) / 155 = 11.7, past the tolerance: nothing.
     {20, 0, 0},
     20,
     "Track error beyond 10º at 0:40",
     0},
    {"crabbedIntoTheWind",
     true,
     {{0, 29, 105, 7}, {30, 59, 92, 7}, {60, 300, 90, 7}},
     0,
     {P::Intercepting, P::Established, P::Done},
     {0, 30, 165},
     true,
     // 7 right of the needle against 10: 3 off, (10 - 3) / 8 of 30 = 26.25.
     {20, 50, 26},
     96,
     "Tracked within 10º to the station",
     7},
    {"establishedOnlyOverTheStation",
     false,
     {{0, 300, 104, 0}},
     0,
     {P::Intercepting, P::Done},
     {0, 165},
     false,
     // 14 degrees off all the way in: within 1 NM it is too late, whatever the needle does there.
     {0, 0},
     0,
     "Not established before 1 NM from the station",
     NAN},
    {"turnsAwayThenStops",
     false,
     {{0, 29, 105, 0}, {30, 59, 92, 0}, {60, 90, 90, 180}},
     90,
     {P::Intercepting, P::Established, P::OffCourse, P::Done},
     {0, 30, 60, 90},
     false,
     // Mean (30 x 2) / 60 = 1: all 70, for 3 of the 5.49 NM flown: 38.25.
     {30, 38},
     68,
     "The station is behind at 1:00",
     NAN},
};

void PrintTo(const NDBCase& c, std::ostream* os) { *os << c.name; }

class NDBJudge : public testing::TestWithParam<NDBCase> {};

TEST_P(NDBJudge, PhasesVerdictAndScore) {
    const NDBCase& c = GetParam();
    const double start = 6.49 * kNM;
    NDBInboundJudge judge({270, 40, 220, c.hard, 10}, start);
    flyLegs<Leg>(judge, c.legs, c.stopAt, [&](const Leg& leg, double t) {
        return sampleAt(t, onRadial(leg.radial, start - t / 30 * kNM), leg.radial + 180 + leg.heading, 270);
    });
    Result r = expectOutcome(judge, {c.phases, c.times, c.passed, c.parts, c.score, c.verdict});
    const Figure* found = figure(r, "windCorrectionFound");
    if (std::isnan(c.windFound)) {
        EXPECT_FALSE(found);
    } else {
        ASSERT_TRUE(found);
        EXPECT_NEAR(found->value, c.windFound, 1e-9);
        EXPECT_EQ(figure(r, "windCorrectionRight")->value, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NDBJudge, testing::ValuesIn(kNDBCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NDBJudgeDetails, TrackErrorTraceAndCues) {
    NDBInboundJudge judge({270, 40, 220, false, 0}, 6 * kNM);
    judge.observe(sampleAt(0, onRadial(105, 6 * kNM), 270, 270));
    EXPECT_EQ(judge.traces()[0].points[0].y, 15);  // radial 105: 15 off, course to the right
    EXPECT_EQ(judge.traces()[0].bandHigh, 10);
    EXPECT_EQ(judge.hint().value_or(""), "Turn right to intercept");
    judge.observe(sampleAt(1, onRadial(75, 6 * kNM), 270, 270));
    EXPECT_EQ(judge.traces()[0].points[1].y, -15);
    EXPECT_EQ(judge.hint().value_or(""), "Turn left to intercept");
    judge.observe(sampleAt(2, onRadial(75, 6 * kNM), 75, 270));  // heading away: the station behind
    EXPECT_EQ(judge.hint().value_or(""), "The station is behind you: turn back toward it");
}

}  // namespace
