#pragma once
// Judge of an intercept followed by a tracked course, shared by the VOR radial and the NDB bearing:
// they differ only in what they read as the deviation, the instrument condition besides it (the FROM
// flag, the station ahead) and when the tracking ends.
//
// Rule: Intercepting until the deviation is within the tolerance with the condition met; then
// Established, Off course while the deviation or the condition is out (the first time is the broken
// tolerance), back to Established when both are in again; Done when the tracking ends, or when the
// aircraft was not established within the time limit (or before it was too late to: see
// tooLateToEstablish). PASS when it ended, was established in time and
// never went off course.
//
// Score: "Time to establish" (all points up to the par time, none two minutes after it), the mean
// deviation from the moment of establishing (all points up to a small mean deviation, none at the
// tolerance; each sample counted up to twice the tolerance) and, in the hard level, "Wind correction":
// the mean heading correction over the last minute of tracking (off the course; for an NDB, the nose
// off the needle) against the right correction angle
// (all points within 2 degrees, none 10 degrees off). Stopped early, the deviation part counts for the
// share of the tracking flown.
#include <optional>
#include <string>
#include <vector>

#include "exercises/Judge.h"

namespace app::exercises {

// What an attempt's start gives a course judge.
struct CourseAttempt {
    double course = 0;  // the track to hold, degrees
    double parSeconds = 60;
    double timeLimit = 240;  // to establish, seconds from the start
    bool judgeWind = false;  // the hard level
    double windCorrection = 0;
};

// What each kind of course judge brings: its tolerance, its scoring and its words.
struct CourseRules {
    double tolerance = 0;            // largest deviation within tolerance, degrees
    double fullPointsDeviation = 0;  // mean deviation up to which the deviation part gives every point
    struct Weights {
        int time = 0, deviation = 0, wind = 0;
    } easy, hard;
    const char* deviationTitle = "";  // the trace, "Course deviation"
    const char* meanPartTitle = "";   // the score part, "Mean deviation"
    const char* beyondTolerance = "";
    const char* pass = "";
};

class CourseTrackJudge : public FlightJudge {
   public:
    using Weights = CourseRules::Weights;
    static constexpr double kTimeGraceSeconds = 120;  // from par to no points
    static constexpr double kWindWindowSeconds = 60;
    static constexpr double kWindFullDegrees = 2, kWindZeroDegrees = 10;
    static constexpr double kHintDegrees = 2;  // deviations below this draw no cue while established

    Result result() const override;
    std::vector<Trace> traces() const override;
    std::optional<std::string> hint() const override;

    std::optional<double> timeToEstablish() const;
    double meanDeviation() const { return mean_.mean(); }
    // The mean heading off the course over the last minute of tracking; nothing before tracking.
    std::optional<double> windCorrectionFound() const;
    const CourseAttempt& attempt() const { return attempt_; }
    const CourseRules& rules() const { return rules_; }

   protected:
    CourseTrackJudge(const CourseAttempt& attempt, const CourseRules& rules)
        : attempt_(attempt), rules_(rules) {}
    // Degrees, positive when the course lies to the right of an aircraft flying along it.
    virtual double deviation(const FlightSample& s) const = 0;
    // What is wrong with the instrument besides the deviation ("FROM flag lost"), or nothing.
    virtual std::optional<std::string> conditionBroken(const FlightSample& s) const = 0;
    // True when the tracking has gone on long (or far) enough.
    virtual bool finished(const FlightSample& s) const = 0;
    // Why it is too late to establish now (too close to the station to track anything), or nothing.
    virtual std::optional<std::string> tooLateToEstablish(const FlightSample&) const { return std::nullopt; }
    // The share of the tracking flown, 0..1.
    virtual double completion() const = 0;
    // A cue when the instrument condition is broken ("Fly to the other side of the station").
    virtual std::optional<std::string> conditionHint(const FlightSample& s) const = 0;
    // The heading's correction for the wind at this moment (degrees right): off the course by default.
    virtual double windCorrectionOf(const FlightSample& s) const {
        return angleDiff(s.heading, attempt_.course);
    }

    void judge(const FlightSample& s) override;
    std::optional<double> establishedAt_;
    double lastTrackT_ = 0;

   private:
    const Weights& weights() const { return attempt_.judgeWind ? rules_.hard : rules_.easy; }

    CourseAttempt attempt_;
    CourseRules rules_;
    TimeWeightedMean mean_;
    std::vector<engine::Point> trace_;
    std::vector<engine::Point> headingOffsets_;  // (t, heading - course) while tracking
};

// The cue toward a course: which way to turn, given the deviation (positive: the course lies to the
// right) and the heading off the course. Nothing while the heading already closes on it.
std::optional<std::string> turnCue(double deviation, double headingOffset, bool intercepting);

}  // namespace app::exercises
