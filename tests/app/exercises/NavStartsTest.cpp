// The starts of the hold, the DME arc, the wing-tip and Where am I: over many seeds every hold entry
// and both turn directions come up, the aircraft starts heading for the station, the arc begins
// inside its radius on its first radial, and the places of Where am I give a clear fix.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "exercises/NavExercises.h"
#include "exercises/WhereAmIJudge.h"
#include "globals.h"

namespace {

using namespace app::exercises;
using app::fix360;

TEST(NavStarts, HoldsComeWithEveryEntryAndBothTurns) {
    std::set<int> entries;
    int right = 0, left = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const auto s = generateStart(ExerciseId::Hold, Level::Easy, seed);
        SCOPED_TRACE(seed);
        ASSERT_EQ(s.stations.size(), 1u);
        // Headed straight for the station from 2.5 to 4 NM out.
        const double d = std::hypot(s.aircraft.position.x, s.aircraft.position.y) / kFeetPerNM;
        EXPECT_GE(d, 2.5 - 1e-9);
        EXPECT_LE(d, 4.0 + 1e-9);
        EXPECT_NEAR(angleDiff(s.aircraft.heading, fix360(radialOf(s.aircraft.position) + 180)), 0, 1);
        EXPECT_EQ(std::fmod(s.course, 10), 0);
        entries.insert(int(holdEntry(s.course, s.aircraft.heading, s.rightTurns)));
        (s.rightTurns ? right : left)++;
        auto judge = makeFlightJudge(s);
        ASSERT_TRUE(dynamic_cast<HoldJudge*>(judge.get()));
        EXPECT_EQ(static_cast<HoldJudge&>(*judge).attempt().inboundCourse, s.course);
    }
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_GT(right, 2 * left);  // right turns are the default
    EXPECT_GT(left, 0);
    // The hard level judges the outbound corrections with the start's wind.
    const auto hard = generateStart(ExerciseId::Hold, Level::Hard, 7);
    EXPECT_GT(hard.wind.speed, 0);
    EXPECT_TRUE(holdAttemptOf(hard).judgeWind);
    EXPECT_FALSE(holdAttemptOf(generateStart(ExerciseId::Hold, Level::Easy, 7)).judgeWind);
}

TEST(NavStarts, ArcsBeginInsideOnTheirFirstRadial) {
    int clockwise = 0;
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        const auto s = generateStart(ExerciseId::DMEArc, Level::Hard, seed);
        SCOPED_TRACE(seed);
        EXPECT_GE(s.arcNM, 5);
        EXPECT_LE(s.arcNM, 8);
        const double d = std::hypot(s.aircraft.position.x, s.aircraft.position.y) / kFeetPerNM;
        EXPECT_LT(d, s.arcNM - 2);
        EXPECT_NEAR(angleDiff(radialOf(s.aircraft.position), s.course), 0, 1e-9);
        EXPECT_EQ(s.aircraft.heading, s.course);  // outbound
        EXPECT_EQ(std::fabs(angleDiff(s.toRadial, s.course)), 90);
        EXPECT_EQ(angleDiff(s.toRadial, s.course) > 0, s.clockwise);
        clockwise += s.clockwise;
        // The ideal track reaches the arc and ends inbound on the last radial.
        const auto ideal = idealTrack(s);
        ASSERT_GE(ideal.size(), 3u);
        EXPECT_NEAR(std::hypot(ideal[1].x, ideal[1].y) / kFeetPerNM, s.arcNM, 1e-9);
        EXPECT_NEAR(angleDiff(radialOf(ideal.back()), s.toRadial), 0, 1e-9);
    }
    EXPECT_GT(clockwise, 20);
    EXPECT_LT(clockwise, 80);
}

TEST(NavStarts, WingTipAndWhereAmI) {
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        const auto w = generateStart(ExerciseId::TimeDistance, Level::Easy, seed);
        const double d = std::hypot(w.aircraft.position.x, w.aircraft.position.y) / kFeetPerNM;
        EXPECT_GE(d, 6 - 1e-9);
        EXPECT_LE(d, 15 + 1e-9);
        EXPECT_EQ(w.bearingChange, 10);
        EXPECT_EQ(w.stations[0].kind, StationPlace::Kind::NDB);

        for (Level level : {Level::Easy, Level::Hard}) {
            const auto s = generateStart(ExerciseId::WhereAmI, level, seed);
            ASSERT_EQ(s.stations.size(), 2u);
            EXPECT_EQ(s.stations[1].kind,
                      level == Level::Hard ? StationPlace::Kind::NDB : StationPlace::Kind::VOR);
            ASSERT_EQ(int(s.places.size()), WhereAmIJudge::kQuestions);
            const engine::Point b = s.stations[1].position;
            for (const auto& p : s.places) {
                const double cut = std::fabs(
                    angleDiff(radialOf(p.position), radialOf({p.position.x - b.x, p.position.y - b.y})));
                EXPECT_GE(cut, kWhereMinCut);
                EXPECT_LE(cut, 180 - kWhereMinCut);
            }
        }
    }
}

}  // namespace
