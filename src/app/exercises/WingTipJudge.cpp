/*
 * Times a bearing change flown with the station on a wing, then compares the user's minutes and
 * miles with the true ones. Samples drive judge(), which starts the timing, follows the heading
 * and freezes the truth when the radial has changed enough; answer() then ends the attempt, or the
 * time limit does. The optionals timingStart_, timingEnd_, truth_ and answer_ record how far it
 * got, and the score and hints are read from them.
 */
#include "exercises/WingTipJudge.h"

#include <cmath>

#include "globals.h"

namespace app::exercises {

namespace {
double shareOff(double estimate, double truth) {
    // A truth of 0 cannot be divided by: an entry of 0 is then exact, and anything else counts as
    // 100% off, which is beyond both the pass and the scoring limits.
    return truth > 0 ? std::fabs(estimate - truth) / truth : (estimate == 0 ? 0 : 1);
}
}  // namespace

WingTipEstimate wingTipEstimate(double seconds, double degrees, double airspeed) {
    if (degrees <= 0) return {};
    // Seconds per degree gives minutes directly: 75 s for 10 degrees is 7.5 minutes, and at 120
    // knots 15 NM.
    const double minutes = seconds / degrees;
    return {minutes, airspeed * minutes / 60};
}

double groundSpeedOnCourse(double course, double airspeed, const Wind& wind) {
    // When there is no correction angle the course itself is taken as the heading.
    const double wca = windCorrectionAngle(course, airspeed, wind).value_or(0);
    const double headwind = wind.speed * std::cos(engine::toRadians(wind.direction - course));
    // Only the part of the airspeed along the course counts, less the wind from ahead; with 120
    // knots straight into a 20 knot wind that leaves 100. A wind too strong to fly against gives
    // 0, not a negative speed.
    return std::fmax(0, airspeed * std::cos(engine::toRadians(wca)) - headwind);
}

WingTipEstimate WingTipJudge::truthAt(const FlightSample& s) const {
    const double miles = s.distance / kFeetPerNM;
    // The course to the station is the reciprocal of the radial: from radial 060 it is 240.
    const double course = fix360(radialOf(s.position) + 180);
    const double gs = groundSpeedOnCourse(course, attempt_.airspeed, attempt_.wind);
    // With no headway the time would be infinite; 0 stands in for it.
    return {gs > 0 ? 60 * miles / gs : 0, miles};
}

void WingTipJudge::judge(const FlightSample& s) {
    const double rel = s.nav.relativeBearing;
    // Either wing will do. The start is taken once only, so drifting out of the 5 degrees later
    // does not restart the timing.
    if (!timingStart_ && (std::fabs(angleDiff(rel, 90)) <= kOnWingDegrees ||
                          std::fabs(angleDiff(rel, 270)) <= kOnWingDegrees)) {
        timingStart_ = s.t;
        startRadial_ = radialOf(s.position);
        startHeading_ = s.heading;
        setPhase(s.t, Phase::Established);
    }
    // Also runs for the very sample that started the timing, so the trace begins with a change of
    // 0.
    if (timingStart_ && !timingEnd_) {
        const double off = angleDiff(s.heading, startHeading_);
        worstHeading_ = std::fmax(worstHeading_, std::fabs(off));
        // The plotted change is cut at 20 degrees either way, while worstHeading_ keeps the full
        // value for the score. Times on the trace count from the attempt's start, not the
        // timing's.
        trace_.push_back({s.t - startTime(), std::fmax(-2 * kHeadingZero, std::fmin(2 * kHeadingZero, off))});
        // A change in either direction ends the timing, at the first sample that reaches it, so
        // the seconds are as fine as the sampling.
        if (std::fabs(angleDiff(radialOf(s.position), startRadial_)) >= attempt_.bearingChange) {
            timingEnd_ = s.t;
            // Fixed here, so flying on while working out the answer does not move the target.
            truth_ = truthAt(s);
        }
    }
    // Counted from the attempt's start whether or not the timing has begun.
    if (s.t - startTime() >= kAnswerLimit) {
        breakTolerance(s.t, "No estimate within " + clockText(kAnswerLimit));
        setPhase(s.t, Phase::Done);
    }
}

void WingTipJudge::answer(double t, double minutes, double miles) {
    if (done() || !started_) return;
    answer_ = WingTipEstimate{minutes, miles};
    // Answered before the timing ended: the latest sample supplies the truth, which the lines
    // below need.
    if (!truth_ && lastSample()) truth_ = truthAt(*lastSample());
    lastTime_ = std::fmax(lastTime_, t);
    const bool minutesIn = shareOff(minutes, truth_->minutes) <= kPassShare;
    const bool milesIn = shareOff(miles, truth_->miles) <= kPassShare;
    // One break is reported even if both entries are off, and the minutes take precedence.
    if (!minutesIn || !milesIn)
        breakTolerance(lastTime_, !minutesIn ? "Minutes to station more than 20% off"
                                             : "Miles to station more than 20% off");
    setPhase(lastTime_, Phase::Done);
}

std::optional<double> WingTipJudge::timedSeconds() const {
    if (!timingStart_ || !timingEnd_) return std::nullopt;
    return *timingEnd_ - *timingStart_;
}

std::optional<WingTipEstimate> WingTipJudge::methodEstimate() const {
    const auto s = timedSeconds();
    if (!s) return std::nullopt;
    // Uses the degrees asked for, not the slightly larger change the last sample may have reached.
    return wingTipEstimate(*s, attempt_.bearingChange, attempt_.airspeed);
}

Result WingTipJudge::result() const {
    std::vector<ScorePart> parts;
    std::vector<Figure> figures;
    const bool answered = answer_ && truth_;
    auto pointsFor = [&](int outOf, double est, double truth) {
        return linearPoints(outOf, shareOff(est, truth), kFullShare, kZeroShare);
    };
    parts.push_back({"Minutes to station",
                     answered ? pointsFor(kMinutesPoints, answer_->minutes, truth_->minutes) : 0,
                     kMinutesPoints});
    parts.push_back({"Miles to station",
                     answered ? pointsFor(kMilesPoints, answer_->miles, truth_->miles) : 0, kMilesPoints});
    parts.push_back(
        {"Heading held",
         answered && timingEnd_ ? linearPoints(kHeadingPoints, worstHeading_, kHeadingFull, kHeadingZero) : 0,
         kHeadingPoints});
    if (answered) {
        figures.push_back({"minutesEntered", "Minutes entered", answer_->minutes, " min"});
        figures.push_back({"minutesTrue", "Minutes to station", truth_->minutes, " min"});
        figures.push_back({"milesEntered", "Miles entered", answer_->miles, " NM"});
        figures.push_back({"milesTrue", "Miles to station", truth_->miles, " NM"});
    }
    if (const auto s = timedSeconds()) {
        figures.push_back({"timedSeconds", "Bearing change timed", *s, "s"});
        figures.push_back(
            {"worstHeadingChange", "Heading changed while timing, at most", worstHeading_, "º"});
    }
    std::string verdict;
    // A break outranks the success sentence, since an answer outside 20% is still an answer.
    if (firstBreak())
        verdict = firstBreak()->what;
    else if (answered)
        verdict = "Both figures within 20% of the truth";
    return baseResult(std::move(parts), std::move(figures), std::move(verdict), answered);
}

std::vector<Trace> WingTipJudge::traces() const {
    return {{"Heading change while timing", "º", trace_, -kHeadingFull, kHeadingFull}};
}

std::optional<std::string> WingTipJudge::hint() const {
    // The tests follow the order of the attempt, so the first stage not yet reached decides the
    // hint.
    if (done()) return std::nullopt;
    if (!timingStart_) return "Turn to put the station on a wing";
    if (!timingEnd_)
        return "Hold the heading: time " + formatNumber(attempt_.bearingChange) + kDeg + " of bearing change";
    return "Enter minutes and miles to the station";
}

}  // namespace app::exercises
