#pragma once
// Judge of "Time and distance to a station" by the wing-tip method.
//
// The pilot turns to put the station on a wing (the ADF needle or the RMI at 090 or 270 relative),
// holds the heading and times the bearing change of 10 degrees; then the time to the station in
// minutes is the seconds timed divided by the degrees of change, and the distance in miles the true
// airspeed times those minutes divided by 60. The user enters both.
//
// Reads the relative bearing and the radial the aircraft is on. Rule: Intercepting until the station
// is within 5 degrees of a wing; Established from then (the timing: it starts there and ends when the
// radial has changed by the degrees asked for); Done when the user enters the figures (or after 10
// minutes). The true figures are those at the end of the timing (or at the answer when the timing
// never ended): the distance to the station, and the time to fly straight to it at the ground speed
// the wind leaves on that course.
//
// PASS: both entries within 20% of the true figures. Score: "Minutes to station" and "Miles to
// station" (each all points within 10%, none from 50% off) and "Heading held" (the largest change of
// heading while timing, which the method takes as none: all points up to 2 degrees, none from 10).
#include <optional>
#include <string>
#include <vector>

#include "exercises/Judge.h"

namespace app::exercises {

struct WingTipAttempt {
    double bearingChange = 10;  // degrees to time
    double airspeed = 120;      // true airspeed, knots
    Wind wind;
};

// The wing-tip rule: minutes to the station and miles, from the seconds a bearing change took.
struct WingTipEstimate {
    double minutes = 0, miles = 0;
};
WingTipEstimate wingTipEstimate(double seconds, double degrees, double airspeed);

// The ground speed on a course with this wind (the heading corrected for the drift), knots.
double groundSpeedOnCourse(double course, double airspeed, const Wind& wind);

class WingTipJudge : public FlightJudge {
   public:
    static constexpr double kOnWingDegrees = 5;
    static constexpr double kHeadingFull = 2, kHeadingZero = 10;
    static constexpr double kFullShare = 0.10, kZeroShare = 0.50, kPassShare = 0.20;
    static constexpr int kMinutesPoints = 40, kMilesPoints = 40, kHeadingPoints = 20;
    static constexpr double kAnswerLimit = 600;

    explicit WingTipJudge(const WingTipAttempt& attempt) : attempt_(attempt) {}

    // The user's estimate, entered at time t: ends the attempt.
    void answer(double t, double minutes, double miles);

    Result result() const override;
    std::vector<Trace> traces() const override;
    std::optional<std::string> hint() const override;

    const WingTipAttempt& attempt() const { return attempt_; }
    bool timing() const { return timingStart_.has_value() && !timingEnd_; }
    std::optional<double> timedSeconds() const;
    // The method's figures from the timing flown, once it has ended.
    std::optional<WingTipEstimate> methodEstimate() const;
    std::optional<WingTipEstimate> truth() const { return truth_; }
    std::optional<WingTipEstimate> answerGiven() const { return answer_; }
    // The largest change of heading from the timing's start, degrees.
    double worstHeadingChange() const { return worstHeading_; }

   protected:
    void judge(const FlightSample& s) override;

   private:
    WingTipEstimate truthAt(const FlightSample& s) const;

    WingTipAttempt attempt_;
    std::optional<double> timingStart_, timingEnd_;
    double startRadial_ = 0, startHeading_ = 0, worstHeading_ = 0;
    std::optional<WingTipEstimate> truth_, answer_;
    std::vector<engine::Point> trace_;
};

}  // namespace app::exercises
