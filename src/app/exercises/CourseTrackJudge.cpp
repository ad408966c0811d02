/*
 * Scores a flown course by taking samples one at a time and moving through a small state machine:
 * intercept, established, off course, done. Subclasses supply the deviation, the instrument
 * condition and the end of tracking, while this code keeps the phase, the running mean and the
 * heading log. The result, the trace and the hint are all derived from that stored state. Tracking
 * data begins with the sample that establishes the aircraft, so deviation and wind points depend
 * on having established.
 */
#include "exercises/CourseTrackJudge.h"

#include <cmath>

namespace app::exercises {

void CourseTrackJudge::judge(const FlightSample& s) {
    const double dev = deviation(s);
    const double tol = rules_.tolerance;
    const auto broken = conditionBroken(s);
    const bool within = std::fabs(dev) <= tol && !broken;
    // The plotted deviation is held to twice the tolerance: with a tolerance of 10, a deviation of
    // -35 is stored as -20.
    trace_.push_back({s.t - startTime(), std::fmax(-2 * tol, std::fmin(2 * tol, dev))});

    if (phase() == Phase::Intercepting) {
        // This comes before the test of being within tolerance, so a sample that is on course but
        // too late still ends the attempt.
        if (auto late = tooLateToEstablish(s)) {
            breakTolerance(s.t, *late);
            setPhase(s.t, Phase::Done);
            return;
        }
        // An aircraft that gets within tolerance on the very sample that reaches the time limit
        // still counts as established, because the limit is tested second. This branch does not
        // return: the same sample is also the first one tracked.
        if (within) {
            establishedAt_ = s.t;
            setPhase(s.t, Phase::Established);
        } else if (s.t - startTime() >= attempt_.timeLimit) {
            breakTolerance(s.t, "Not established within " + clockText(attempt_.timeLimit));
            setPhase(s.t, Phase::Done);
            return;
        } else {
            return;
        }
    } else if (!within && phase() == Phase::Established) {
        setPhase(s.t, Phase::OffCourse);
        breakTolerance(s.t, broken ? *broken : rules_.beyondTolerance);
    } else if (within && phase() == Phase::OffCourse) {
        setPhase(s.t, Phase::Established);
    }
    // Tracking: from the moment of establishing to the end.
    mean_.add(s.t, std::fmin(std::fabs(dev), 2 * tol));
    headingOffsets_.push_back({s.t, windCorrectionOf(s)});
    lastTrackT_ = s.t;
    if (finished(s)) setPhase(s.t, Phase::Done);
}

std::optional<double> CourseTrackJudge::timeToEstablish() const {
    if (!establishedAt_) return std::nullopt;
    return *establishedAt_ - startTime();
}

// Averages only the offsets from the last minute of tracking, or from establishing if that was
// later. Established at 100 s and last tracked at 250 s, the window starts at 190 s. Two stored
// offsets imply that establishedAt_ is set, since judge() sets it before storing the first.
std::optional<double> CourseTrackJudge::windCorrectionFound() const {
    if (headingOffsets_.size() < 2) return std::nullopt;
    const double from = std::fmax(*establishedAt_, lastTrackT_ - kWindWindowSeconds);
    TimeWeightedMean m;
    for (const auto& p : headingOffsets_)
        if (p.x >= from) m.add(p.x, p.y);
    if (m.duration() <= 0) return std::nullopt;
    return m.mean();
}

Result CourseTrackJudge::result() const {
    const auto& w = weights();
    std::vector<ScorePart> parts;
    std::vector<Figure> figures;
    const auto tEst = timeToEstablish();
    const int timePoints =
        tEst ? linearPoints(w.time, *tEst, attempt_.parSeconds, attempt_.parSeconds + kTimeGraceSeconds) : 0;
    parts.push_back({"Time to establish", timePoints, w.time});
    int devPoints = 0;
    if (tEst) {
        devPoints = linearPoints(w.deviation, mean_.mean(), rules_.fullPointsDeviation, rules_.tolerance);
        // Adding 0.5 before the floor rounds to the nearest point: 35 points at half the tracking
        // give 17.5, scored as 18.
        devPoints = int(std::floor(devPoints * std::fmin(1, completion()) + 0.5));
    }
    parts.push_back({rules_.meanPartTitle, devPoints, w.deviation});
    if (tEst) {
        figures.push_back({"timeToEstablish", "Time to establish", *tEst, "s"});
        figures.push_back({"meanDeviation", rules_.meanPartTitle, mean_.mean(), "º"});
    }
    if (attempt_.judgeWind) {
        const auto found = windCorrectionFound();
        int windPoints = 0;
        if (found) {
            // The sign counts: flying 8 degrees left when 8 degrees right is needed is an error of
            // 16, not 0.
            const double err = std::fabs(*found - attempt_.windCorrection);
            windPoints = linearPoints(w.wind, err, kWindFullDegrees, kWindZeroDegrees);
            figures.push_back({"windCorrectionFound", "Wind correction flown", *found, "º"});
        }
        figures.push_back({"windCorrectionRight", "Wind correction needed", attempt_.windCorrection, "º"});
        parts.push_back({"Wind correction", windPoints, w.wind});
    }
    if (firstBreak())
        figures.push_back({"firstBreak", "Tolerance first broken", firstBreak()->t - startTime(), "s"});

    std::string verdict;
    // An attempt that never established shows the reason alone; a later break also gets its time.
    // An attempt stopped early without a break leaves the verdict empty.
    if (firstBreak() && !tEst)
        verdict = firstBreak()->what;
    else if (firstBreak())
        verdict = firstBreak()->what + " at " + clockText(firstBreak()->t - startTime());
    else if (done() && !stopped())
        verdict = rules_.pass;
    return baseResult(std::move(parts), std::move(figures), std::move(verdict), true);
}

std::vector<Trace> CourseTrackJudge::traces() const {
    return {{rules_.deviationTitle, "º", trace_, -rules_.tolerance, rules_.tolerance}};
}

std::optional<std::string> CourseTrackJudge::hint() const {
    const auto& s = lastSample();
    if (!s || done()) return std::nullopt;
    if (auto cue = conditionHint(*s)) return cue;
    return turnCue(deviation(*s), angleDiff(s->heading, attempt_.course), phase() == Phase::Intercepting);
}

std::optional<std::string> turnCue(double dev, double headingOffset, bool intercepting) {
    if (dev == 0 || (!intercepting && std::fabs(dev) < CourseTrackJudge::kHintDegrees)) return std::nullopt;
    const double side = dev > 0 ? 1 : -1;
    // Positive when the nose is turned to the side where the course lies, whichever side that is,
    // so one range test serves both.
    const double closing = side * headingOffset;
    if (closing >= 5 && closing <= 100) return std::nullopt;  // already turned toward the course
    // The heading to aim for: a 45 degree intercept, or a small correction back onto the course.
    const double target = side * (intercepting ? 45 : std::fmin(20, 2 * std::fabs(dev)));
    // Compares the aim with the present heading, not with the course. Intercepting with the course
    // to the right and the nose 170 degrees right of it, the aim is 45, the difference -125, and
    // the cue is a left turn.
    const bool right = angleDiff(target, headingOffset) > 0;
    if (intercepting) return right ? "Turn right to intercept" : "Turn left to intercept";
    return right ? "Turn right to centre the needle" : "Turn left to centre the needle";
}

}  // namespace app::exercises
