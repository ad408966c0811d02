// The ILS judge and the reading drill on paths and answers worked by hand.
//
// Approach: glide-slope antenna at the origin (the path aims 100 ft above the runway), localizer
// 1,195 ft east of it, course 090, the gate 4,500 ft before the antenna, decision height 200 ft. The
// aircraft flies east at 200 ft a second from 6,000 ft out, so it passes the gate at 8 s; on the path
// it is at decision height from 21 s (1,800 ft out, 194 ft up). The localizer reads whole degrees,
// a tenth of full scale each; the glide slope reads (angle - 3) / 10 of full scale.
#include <gtest/gtest.h>

#include <algorithm>

#include "FlownPath.h"
#include "exercises/ILSApproachJudge.h"
#include "exercises/ReadingStreakJudge.h"

namespace {

using namespace flown;
using P = Phase;

constexpr engine::Point kLocalizer{1195, 0};

// The aircraft `along` feet before the antenna, seen from the localizer `locDegrees` off the course
// (positive north, where the course lies to the right), and `gsDegrees` above the antenna.
// A height given instead overrides the angle.
FlightSample approachSample(double t, double along, double locDegrees, double gsDegrees,
                            double height = NAN) {
    // Half a degree past the whole degree on the north side, short of it on the south, so that the
    // receiver's whole-degree angle reads exactly locDegrees.
    const double a = engine::toRadians(locDegrees >= 0 ? locDegrees + 0.5 : -locDegrees - 0.5);
    const double range = along + kLocalizer.x;
    engine::Point plan{kLocalizer.x - range * std::cos(a), (locDegrees > 0 ? -1 : 1) * range * std::sin(a)};
    if (locDegrees == 0) plan = {-along, 0};
    if (std::isnan(height)) height = 100 + along * std::tan(engine::toRadians(gsDegrees));
    AircraftFix fix;
    fix.plan = plan;
    fix.profile = engine::Point{-along, -height};
    fix.heading = 90;
    fix.airspeed = 120;
    fix.altitude = height;
    RadioSetup radio{kLocalizer, 90, engine::Point{0, -100}};
    return makeSample(t, fix, radio, SampleFrame{{0, 0}, 1});
}

struct Leg {
    int from, to;
    double loc, gs;  // localizer degrees, glide-path angle
};

struct ApproachCase {
    const char* name;
    std::vector<Leg> legs;
    int stopAt;
    std::vector<P> phases;
    std::vector<double> times;
    bool passed;
    std::vector<int> parts;
    int score;
    const char* verdict;
};

const ApproachCase kApproaches[] = {
    {"onBothNeedles",
     {{0, 7, 2, 5}, {8, 60, 0, 3}},
     0,
     {P::Intercepting, P::Established, P::Done},
     {0, 8, 21},
     true,
     {35, 35, 30},
     100,
     "Both needles within three-quarter scale to decision height"},
    {"highForFiveSeconds",
     {{0, 7, 2, 5}, {8, 14, 0, 3}, {15, 19, 0, 11}, {20, 60, 0, 3}},
     0,
     {P::Intercepting, P::Established, P::OffCourse, P::Established, P::Done},
     {0, 8, 15, 20, 21},
     false,
     // Glide slope 0.8 for 5 of the 13 s from the gate: mean 0.31, (0.75 - 0.31) / 0.65 of 35 = 23.8.
     {35, 24, 30},
     89,
     "Glide slope beyond three-quarter scale at 0:15"},
    {"offTheLocalizerAtTheGate",
     {{0, 60, 8, 3}},
     0,
     {P::Intercepting, P::OffCourse, P::Done},
     {0, 8, 21},
     false,
     // Localizer 0.8 throughout: nothing for it, half of the decision-height points for the glide slope.
     {0, 35, 15},
     50,
     "Localizer beyond three-quarter scale at 0:08"},
    {"stoppedHalfWay",
     {{0, 7, 2, 5}, {8, 60, 0, 3}},
     14,
     {P::Intercepting, P::Established, P::Done},
     {0, 8, 14},
     false,
     // 1,300 of the 2,592 ft from the gate to where the path is at decision height: 0.50 of 35.
     {18, 18, 0},
     36,
     "Stopped before the end"},
};

void PrintTo(const ApproachCase& c, std::ostream* os) { *os << c.name; }

class ILSJudge : public testing::TestWithParam<ApproachCase> {};

TEST_P(ILSJudge, PhasesVerdictAndScore) {
    const ApproachCase& c = GetParam();
    ILSApproachJudge judge({{0, 0}, 100, 90, 4500, 200, 120});
    flyLegs<Leg>(judge, c.legs, c.stopAt,
                 [](const Leg& leg, double t) { return approachSample(t, 6000 - 200 * t, leg.loc, leg.gs); });
    expectOutcome(judge, {c.phases, c.times, c.passed, c.parts, c.score, c.verdict});
}

INSTANTIATE_TEST_SUITE_P(Paths, ILSJudge, testing::ValuesIn(kApproaches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ILSJudgeDetails, ReadsTheReceiverAndEndsAtTheRightPlaces) {
    // The sample maker gives the needles as the receiver reads them.
    FlightSample s = approachSample(0, 5000, 2, 5);
    EXPECT_DOUBLE_EQ(s.nav.cdiFraction, 0.2);
    EXPECT_DOUBLE_EQ(s.nav.glideSlopeFraction, 0.2);
    EXPECT_DOUBLE_EQ(approachSample(0, 5000, -3, 2).nav.cdiFraction, -0.3);
    EXPECT_DOUBLE_EQ(approachSample(0, 5000, -3, 2).nav.glideSlopeFraction, -0.1);

    {  // Never reaches the gate: failed at the time limit.
        ILSApproachJudge judge({{0, 0}, 100, 90, 4500, 200, 120});
        fly(judge, 0, 500, [](double t) { return approachSample(t, 6000, 0, 3); });
        EXPECT_EQ(phaseTimes(judge), (std::vector<double>{0, 120}));
        EXPECT_EQ(judge.result().verdict, "Not at the final approach fix within 2:00");
        EXPECT_EQ(judge.result().score, 0);
    }
    {  // Level at 300 ft: the glide slope goes past three-quarter scale (10.5 deg, 1,079 ft out, 25 s),
       // and the judge ends once past the antenna (31 s) with nothing at decision height.
        ILSApproachJudge judge({{0, 0}, 100, 90, 4500, 200, 120});
        fly(judge, 0, 60, [](double t) { return approachSample(t, 6000 - 200 * t, 0, 0, 300); });
        Result r = judge.result();
        EXPECT_EQ(phaseTimes(judge), (std::vector<double>{0, 8, 25, 31}));
        EXPECT_EQ(r.verdict, "Glide slope beyond three-quarter scale at 0:25");
        EXPECT_EQ(r.parts.back().points, 0);
        EXPECT_FALSE(r.passed);
    }
    {  // Traces in per cent of full scale, band at three-quarter scale, and the cues.
        ILSApproachJudge judge({{0, 0}, 100, 90, 4500, 200, 120});
        judge.observe(approachSample(0, 5000, 3, 3));
        EXPECT_EQ(judge.hint().value_or(""), "Turn right toward the localizer");
        judge.observe(approachSample(1, 4800, 2, 3));  // coming back: no cue
        EXPECT_FALSE(judge.hint());
        judge.observe(approachSample(2, 4600, 0, 6));
        EXPECT_EQ(judge.hint().value_or(""), "Above the glide slope: descend faster");
        judge.observe(approachSample(3, 4400, -3, 3));
        EXPECT_EQ(judge.hint().value_or(""), "Turn left toward the localizer");
        // Far out, where 2.2 deg below the path is still above decision height.
        judge.observe(approachSample(4, 9000, 0, 0.8));
        EXPECT_EQ(judge.hint().value_or(""), "Below the glide slope: descend slower");
        auto traces = judge.traces();
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_DOUBLE_EQ(traces[0].points[0].y, 30);
        EXPECT_DOUBLE_EQ(traces[1].points[2].y, 30);
        EXPECT_DOUBLE_EQ(traces[1].points[4].y, -22);
        EXPECT_EQ(traces[0].bandHigh, 75);
    }
}

TEST(ReadingStreak, ScoresRightAnswersStreakAndTime) {
    struct Case {
        const char* why;
        int questions;             // answered
        std::vector<int> wrongAt;  // questions (1-based) with one wrong tap first
        double answerTime;         // seconds to the right tap, each question
        bool stop;
        std::vector<int> parts;
        int score;
        bool passed;
        int longest;
    } cases[] = {
        {"ten right in 4 s each", 10, {}, 4, false, {60, 20, 20}, 100, true, 10},
        // 8 right: 48; longest run 3 (4-6 or 8-10): 6; mean (8 x 4 + 2 x 6) / 10 = 4.4 s: 20.
        {"two wrong first taps", 10, {3, 7}, 4, false, {48, 6, 20}, 74, true, 3},
        // 7 right first time is below 8 in 10.
        {"three wrong", 10, {1, 5, 9}, 4, false, {42, 6, 20}, 68, false, 3},
        // 4 of 10 right: 24; streak 4 of 10: 8; 10 s each: (20 - 10) / 15 of 20 = 13.3.
        {"stopped after four slow answers", 4, {}, 10, true, {24, 8, 13}, 45, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReadingStreakJudge judge;
        double t = 0;
        for (int q = 1; q <= c.questions; ++q) {
            judge.questionShown(t);
            const bool wrong = std::find(c.wrongAt.begin(), c.wrongAt.end(), q) != c.wrongAt.end();
            if (wrong) judge.answered(t + 2, false);
            judge.answered(t + c.answerTime + (wrong ? 2 : 0), true);
            t += 20;
        }
        if (c.stop) judge.stop(t);
        Result r = judge.result();
        EXPECT_EQ(partPoints(r), c.parts);
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.passed, c.passed);
        EXPECT_EQ(r.complete, !c.stop);
        EXPECT_EQ(judge.longestStreak(), c.longest);
        EXPECT_EQ(figure(r, "longestStreak")->value, c.longest);
        if (!c.wrongAt.empty()) {
            ASSERT_TRUE(r.firstBreak);
            EXPECT_EQ(r.firstBreak->what, "Wrong aircraft at question " + std::to_string(c.wrongAt[0]));
        }
    }
}

TEST(ReadingStreak, IgnoresTapsWithoutAQuestionAndAfterTheEnd) {
    ReadingStreakJudge judge(2);
    judge.answered(1, true);  // nothing asked yet
    EXPECT_EQ(judge.asked(), 0);
    judge.questionShown(2);
    judge.questionShown(3);  // one open already: ignored
    judge.answered(5, true);
    EXPECT_EQ(judge.currentStreak(), 1);
    judge.questionShown(6);
    judge.answered(7, false);
    judge.answered(7.5, false);  // a second wrong tap on the same question counts once
    judge.answered(9, true);
    EXPECT_TRUE(judge.done());
    judge.questionShown(10);
    EXPECT_EQ(judge.asked(), 2);
    EXPECT_EQ(judge.currentStreak(), 0);
    EXPECT_EQ(judge.rightFirstTime(), 1);
    auto trace = judge.traces()[0];
    ASSERT_EQ(trace.points.size(), 2u);
    EXPECT_EQ(trace.points[0].x, 1);
    EXPECT_EQ(trace.points[0].y, 3);
    EXPECT_EQ(trace.points[1].y, 3);
}

}  // namespace
