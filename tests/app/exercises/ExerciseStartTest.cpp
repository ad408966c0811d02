// Seeded starts: the same seed gives the same start, every start is fair (not already established,
// the station where the brief says, the wind only in the hard level), and a pilot who flies the
// needles passes each one while one who holds the start heading does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FlownPath.h"
#include "exercises/ExerciseStart.h"
#include "exercises/ILSApproachJudge.h"
#include "exercises/NDBInboundJudge.h"
#include "exercises/VORRadialJudge.h"
#include "globals.h"
#include "random.h"

namespace {

using namespace app::exercises;
using app::fix360;
constexpr double kNM = kFeetPerNM;

bool sameStart(const ExerciseStart& a, const ExerciseStart& b) {
    auto samePoint = [](engine::Point p, engine::Point q) { return p.x == q.x && p.y == q.y; };
    if (a.stations.size() != b.stations.size()) return false;
    for (size_t i = 0; i < a.stations.size(); ++i)
        if (a.stations[i].kind != b.stations[i].kind ||
            !samePoint(a.stations[i].position, b.stations[i].position))
            return false;
    return a.exercise == b.exercise && a.course == b.course &&
           samePoint(a.aircraft.position, b.aircraft.position) && a.aircraft.heading == b.aircraft.heading &&
           a.aircraft.altitude == b.aircraft.altitude && a.wind.direction == b.wind.direction &&
           a.wind.speed == b.wind.speed && a.parSeconds == b.parSeconds && a.timeLimit == b.timeLimit &&
           a.questions == b.questions;
}

FlightSample firstSample(const ExerciseStart& s) {
    AircraftFix fix;
    fix.plan = s.aircraft.position;
    fix.heading = s.aircraft.heading;
    fix.airspeed = s.aircraft.airspeed;
    fix.altitude = s.aircraft.altitude;
    RadioSetup radio{s.stations[0].position, s.course, std::nullopt};
    if (s.ils) {
        fix.profile = engine::Point{s.aircraft.position.x, -*s.aircraft.altitude};
        radio.GSAntenna = engine::Point{0, -s.ils->GSAntennaHeight};
    }
    return makeSample(0, fix, radio, SampleFrame{{0, 0}, 1});
}

TEST(ExerciseStart, TheSameSeedGivesTheSameStartAndTheLevelOnlyTheWind) {
    for (ExerciseId ex : allExercises())
        for (std::uint32_t seed : {1u, 2u, 99u, 123456789u}) {
            SCOPED_TRACE(testing::Message() << exerciseKey(ex) << " seed " << seed);
            ExerciseStart easy = generateStart(ex, Level::Easy, seed);
            EXPECT_TRUE(sameStart(easy, generateStart(ex, Level::Easy, seed)));
            ExerciseStart hard = generateStart(ex, Level::Hard, seed);
            EXPECT_EQ(easy.course, hard.course);
            EXPECT_EQ(easy.aircraft.position.x, hard.aircraft.position.x);
            EXPECT_EQ(easy.aircraft.heading, hard.aircraft.heading);
            EXPECT_EQ(easy.wind.speed, 0);
            EXPECT_EQ(easy.windCorrection, 0);
            if (isFlown(ex)) {
                EXPECT_GT(hard.wind.speed, 0);
            }
            EXPECT_EQ(easy.seed, seed);
        }
    // Other seeds give other starts.
    int differ = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
        differ += !sameStart(generateStart(ExerciseId::VORRadial, Level::Easy, seed),
                             generateStart(ExerciseId::VORRadial, Level::Easy, seed + 1));
    EXPECT_EQ(differ, 20);
}

// Pinned so that a change of compiler, library or drawing order cannot move the starts that shared
// seeds and stored attempts refer to.
TEST(ExerciseStart, GoldenStartOfOneSeed) {
    ExerciseStart s = generateStart(ExerciseId::VORRadial, Level::Hard, 7);
    // Course 280; the aircraft 3.5 NM out on the 314 radial, heading 025; wind 150 at 22 kt.
    EXPECT_EQ(s.course, 280);
    EXPECT_NEAR(s.aircraft.position.x, -15297.770987, 1e-5);
    EXPECT_NEAR(s.aircraft.position.y, -14772.885722, 1e-5);
    EXPECT_EQ(s.aircraft.heading, 25);
    EXPECT_EQ(s.wind.direction, 150);
    EXPECT_EQ(s.wind.speed, 22);
    EXPECT_NEAR(s.windCorrection, -8.073394, 1e-6);
    EXPECT_EQ(s.parSeconds, 107);
    EXPECT_EQ(s.timeLimit, 287);
}

TEST(ExerciseStart, StartsAreFair) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        {
            ExerciseStart s = generateStart(ExerciseId::VORRadial, Level::Hard, seed);
            FlightSample f = firstSample(s);
            EXPECT_EQ(std::fmod(s.course, 10), 0);
            EXPECT_EQ(f.nav.flag, app::nav::Flag::FROM);  // on the radial's side of the station
            EXPECT_GT(std::fabs(f.nav.courseDeviation), VORRadialJudge::kTolerance);
            EXPECT_GE(f.distance, 3 * kNM - 1);
            EXPECT_LE(f.distance, 6 * kNM + 1);
            auto judge = makeFlightJudge(s);
            judge->observe(f);
            EXPECT_EQ(judge->phase(), Phase::Intercepting);
            EXPECT_GT(s.parSeconds, 0);
            EXPECT_EQ(s.timeLimit, s.parSeconds + 180);
            EXPECT_GE(s.wind.speed, 15);
            EXPECT_LE(s.wind.speed, 30);
            engine::Bounds area = flyingArea(s);
            EXPECT_LE(area.width(), 16 * kNM);  // fits the trainer's map of about 13 x 10 NM zoomed out
            EXPECT_LE(area.height(), 16 * kNM);
        }
        {
            ExerciseStart s = generateStart(ExerciseId::NDBInbound, Level::Hard, seed);
            FlightSample f = firstSample(s);
            const double error = angleDiff(fix360(f.nav.brgTo), s.course);
            EXPECT_GT(std::fabs(error), NDBInboundJudge::kTolerance);
            EXPECT_LE(std::fabs(error), 21);
            const double rel = f.nav.relativeBearing;
            EXPECT_TRUE(rel < 90 || rel > 270) << rel;  // the station ahead
            EXPECT_GE(f.distance, 6 * kNM - 1);
            // A real crosswind: between 45 and 135 degrees off the course, so some correction is needed.
            EXPECT_GE(std::fabs(s.windCorrection), 5);
            EXPECT_LE(std::fabs(s.windCorrection), 15);
            auto judge = makeFlightJudge(s);
            judge->observe(f);
            EXPECT_EQ(judge->phase(), Phase::Intercepting);
        }
        {
            ExerciseStart s = generateStart(ExerciseId::ILSApproach, Level::Hard, seed);
            ASSERT_TRUE(s.ils);
            FlightSample f = firstSample(s);
            EXPECT_GT(-f.position.x, s.ils->gateDistance);  // before the final approach fix
            EXPECT_GT(*s.aircraft.altitude, s.ils->decisionHeight);
            EXPECT_LT(std::fabs(f.nav.cdiFraction), ILSApproachJudge::kToleranceFraction);
            EXPECT_LT(std::fabs(f.nav.glideSlopeFraction), ILSApproachJudge::kToleranceFraction);
            EXPECT_NE(f.position.y, 0);  // offset from the centre line
            EXPECT_FALSE(f.nav.GSFlag);
        }
    }
    EXPECT_EQ(generateStart(ExerciseId::ReadingStreak, Level::Easy, 5).questions, 10);
    EXPECT_FALSE(makeFlightJudge(generateStart(ExerciseId::ReadingStreak, Level::Easy, 5)));
}

TEST(ExerciseStart, SeedsComeFromTheAppsOneSource) {
    app::random::seed(42);
    const auto a = app::random::newSeed(), b = app::random::newSeed();
    app::random::seed(42);
    EXPECT_EQ(app::random::newSeed(), a);
    EXPECT_EQ(app::random::newSeed(), b);
    EXPECT_NE(a, b);
    EXPECT_LE(a, 0x7fffffffu);
}

TEST(ExerciseStart, ParTimeIsATurnToFortyFiveDegreesAndTheFlightIn) {
    // On the 030 radial 5 NM out, course 060 outbound, heading 060: a 45 degree turn right (15 s).
    // Across the radial 5 NM x sin 30 = 15,190 ft, along it 26,311 ft; at 45 degrees x more along and
    // x less across until across / along = tan 7.5 = 0.13165: x = (15,190 - 3,464) / 1.13165 =
    // 10,362 ft at 120 kt x sin 45 = 143.2 ft/s: 72.4 s. 88 in all.
    const engine::Point p{5 * kNM * std::sin(engine::toRadians(30.5)),
                          -5 * kNM * std::cos(engine::toRadians(30.5))};
    EXPECT_EQ(parTime(p, 60, 60, false, 7.5, 120), 88);
    // Inbound to the station from the same place, course 240 (the bearing line is the 060 radial):
    // along shrinks too, x = (15,190 - 3,464) / 0.86835 = 13,504 ft: 94.3 s after a 135 degree
    // turn (45 s): 140.
    EXPECT_EQ(parTime(p, 60, 240, true, 7.5, 120), 140);
}

// A small flight for the end-to-end check: airspeed along the heading plus the wind, standard-rate
// turns toward the heading the pilot wants, and the glide path flown by vertical speed.
struct Flight {
    engine::Point p;
    double heading, altitude = 0;
    void step(double dt, double wanted, double vs, double tas, const Wind& w) {
        const double turn = std::clamp(angleDiff(wanted, heading), -3 * dt, 3 * dt);
        heading = fix360(heading + turn);
        const double v = tas * kKnotsToFeetPerSecond, wv = w.speed * kKnotsToFeetPerSecond;
        const double h = engine::toRadians(heading), to = engine::toRadians(w.direction + 180);
        p.x += (v * std::sin(h) + wv * std::sin(to)) * dt;
        p.y += (-v * std::cos(h) - wv * std::cos(to)) * dt;
        altitude += vs / 60 * dt;
    }
};

Result flyStart(const ExerciseStart& s, bool good) {
    auto judge = makeFlightJudge(s);
    Flight f{s.aircraft.position, s.aircraft.heading, s.aircraft.altitude.value_or(0)};
    const double wca = s.windCorrection;
    std::optional<FlightSample> last;
    for (double t = 0; t < 900 && !judge->done(); t += 0.25) {
        AircraftFix fix{f.p, std::nullopt, f.heading, s.aircraft.airspeed, std::nullopt, std::nullopt};
        RadioSetup radio{s.stations[0].position, s.course, std::nullopt};
        if (s.ils) {
            fix.profile = engine::Point{f.p.x, -f.altitude};
            fix.altitude = f.altitude;
            radio.GSAntenna = engine::Point{0, -s.ils->GSAntennaHeight};
        }
        FlightSample sample = makeSample(t, fix, radio, SampleFrame{{0, 0}, 1}, last ? &*last : nullptr);
        judge->observe(sample);
        last = sample;

        double wanted = s.aircraft.heading, vs = 0;
        if (good) {
            const auto& n = sample.nav;
            if (s.exercise == ExerciseId::VORRadial) {
                const double dev = n.cdiFraction * 10;
                wanted = s.course + wca + std::clamp(6 * dev, -45.0, 45.0);
            } else if (s.exercise == ExerciseId::NDBInbound) {
                const double err = angleDiff(fix360(n.brgTo), s.course);
                wanted = s.course + wca + std::clamp(4 * err, -45.0, 45.0);
            } else {
                wanted = s.course + wca + std::clamp(100 * n.cdiFraction, -30.0, 30.0);
                const double onPath =
                    -s.aircraft.airspeed * kKnotsToFeetPerSecond * 60 * std::tan(engine::toRadians(3));
                vs = onPath - 3000 * n.glideSlopeFraction;
            }
        }
        f.step(0.25, wanted, vs, s.aircraft.airspeed, s.wind);
    }
    return judge->result();
}

TEST(ExerciseStart, APilotWhoFliesTheNeedlesPassesAndOneWhoDoesNotFails) {
    int heldHeadingPassed = 0, runs = 0, goodTotal = 0;
    for (ExerciseId ex : {ExerciseId::VORRadial, ExerciseId::NDBInbound, ExerciseId::ILSApproach})
        for (Level level : {Level::Easy, Level::Hard})
            for (std::uint32_t seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << exerciseKey(ex) << " " << levelKey(level) << " seed " << seed);
                const ExerciseStart s = generateStart(ex, level, seed);
                Result good = flyStart(s, true);
                EXPECT_TRUE(good.passed) << good.verdict;
                EXPECT_GE(good.score, 70);
                goodTotal += good.score;
                Result bad = flyStart(s, false);

                heldHeadingPassed += bad.passed;
                ++runs;
                EXPECT_LT(bad.score, good.score);
            }
    EXPECT_EQ(heldHeadingPassed, 0) << "of " << runs;
    EXPECT_GE(goodTotal / runs, 85);
}

TEST(ExerciseStart, HomingToTheNDBFindsNoWindCorrection) {
    int failed = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const ExerciseStart s = generateStart(ExerciseId::NDBInbound, Level::Hard, seed);
        auto judge = makeFlightJudge(s);
        Flight f{s.aircraft.position, s.aircraft.heading};
        for (double t = 0; t < 900 && !judge->done(); t += 0.25) {
            FlightSample sample =
                makeSample(t, {f.p, std::nullopt, f.heading, 120, std::nullopt, std::nullopt},
                           {{0, 0}, s.course, std::nullopt}, SampleFrame{{0, 0}, 1});
            judge->observe(sample);
            f.step(0.25, fix360(sample.nav.brgTo), 0, 120, s.wind);  // the needle on the nose
        }
        Result r = judge->result();
        failed += !r.passed;
        if (const Figure* found = flown::figure(r, "windCorrectionFound")) {
            EXPECT_LT(std::fabs(found->value), 2) << "seed " << seed;
        }
    }
    EXPECT_GE(failed, 10);
}

}  // namespace
