#pragma once
// Flown paths for the judges' tables: positions chosen so that the receiver's whole-degree readings
// are known by hand, turned into samples by the same makeSample the exercise screens use (station at
// the frame's origin, one foot per map unit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "exercises/Exercise.h"
#include "exercises/FlightSample.h"
#include "exercises/Judge.h"

namespace app::exercises {
inline void PrintTo(Phase p, std::ostream* os) { *os << phaseTitle(p); }
}  // namespace app::exercises

namespace flown {

using namespace app::exercises;
constexpr double kNM = kFeetPerNM;

// A point on `radial` of a station at `centre`, `feet` out. Half a degree inside the radial, so that
// the receiver (which takes the angle down to a whole degree) reads exactly that radial.
inline engine::Point onRadial(double radial, double feet, engine::Point centre = {0, 0}) {
    const double r = engine::toRadians(radial + 0.5);
    return {centre.x + feet * std::sin(r), centre.y - feet * std::cos(r)};
}

// One sample of a VOR or NDB exercise flown on the station at the origin with the course `course`.
inline FlightSample sampleAt(double t, engine::Point position, double heading, double course) {
    AircraftFix fix;
    fix.plan = position;
    fix.heading = heading;
    fix.airspeed = 120;
    RadioSetup radio{{0, 0}, course, std::nullopt};
    return makeSample(t, fix, radio, SampleFrame{{0, 0}, 1});
}

// Feeds one sample a second from t0 to t1 (both included), stopping once the judge is done.
inline void fly(FlightJudge& judge, int t0, int t1, const std::function<FlightSample(double)>& at) {
    for (int t = t0; t <= t1 && !judge.done(); ++t) judge.observe(at(t));
}

// Flies each leg {from, to, ...} a sample a second, up to `stopAt` when it is not 0 (where the user
// stops the attempt).
template <class Leg>
void flyLegs(FlightJudge& judge, const std::vector<Leg>& legs, int stopAt,
             const std::function<FlightSample(const Leg&, double)>& at) {
    for (const auto& leg : legs)
        fly(judge, leg.from, stopAt ? std::min(leg.to, stopAt) : leg.to,
            [&](double t) { return at(leg, t); });
    if (stopAt) judge.stop(stopAt);
}

inline std::vector<Phase> phaseList(const Judge& j) {
    std::vector<Phase> out;
    for (const auto& p : j.phases()) out.push_back(p.phase);
    return out;
}
inline std::vector<double> phaseTimes(const Judge& j) {
    std::vector<double> out;
    for (const auto& p : j.phases()) out.push_back(p.t);
    return out;
}
inline std::vector<int> partPoints(const Result& r) {
    std::vector<int> out;
    for (const auto& p : r.parts) out.push_back(p.points);
    return out;
}
// The phases with their times, PASS or FAIL, the parts, the score and the verdict.
struct Outcome {
    std::vector<Phase> phases;
    std::vector<double> times;
    bool passed;
    std::vector<int> parts;
    int score;
    const char* verdict;
};
inline Result expectOutcome(const Judge& judge, const Outcome& o) {
    EXPECT_EQ(phaseList(judge), o.phases);
    EXPECT_EQ(phaseTimes(judge), o.times);
    Result r = judge.result();
    EXPECT_EQ(r.passed, o.passed);
    EXPECT_EQ(partPoints(r), o.parts);
    EXPECT_EQ(r.score, o.score);
    EXPECT_EQ(r.verdict, o.verdict);
    EXPECT_EQ(r.phases.size(), o.phases.size());
    return r;
}

inline const Figure* figure(const Result& r, const std::string& key) {
    for (const auto& f : r.figures)
        if (f.key == key) return &f;
    return nullptr;
}

}  // namespace flown
