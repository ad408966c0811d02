/*
 * Grades an ILS approach one sample at a time, from the final approach fix to decision height.
 * Each sample first updates the needle readings and the traces, then moves the phase, and from the
 * gate on feeds the two time-weighted means. Reaching decision height stores both deflections,
 * which marks the approach as completed; the other endings record a break instead. The result
 * scales the two mean scores by the share of the approach flown, while the hint compares the last
 * two readings of each needle.
 */
#include "exercises/ILSApproachJudge.h"

#include <cmath>

namespace app::exercises {

double ILSApproachJudge::alongDistance(const FlightSample& s) const {
    const double c = engine::toRadians(setup_.course);
    // Course direction in the frame (x east, y south).
    const double ux = std::sin(c), uy = -std::cos(c);
    // Projects the line from the aircraft to the antenna onto the course, so an offset to the side
    // changes nothing. On course 90 the direction is (1, 0), and an aircraft 4500 feet west of the
    // antenna gets 4500.
    return (setup_.GSAntenna.x - s.position.x) * ux + (setup_.GSAntenna.y - s.position.y) * uy;
}

std::optional<std::string> ILSApproachJudge::outOfTolerance(const FlightSample& s) const {
    // The first check that fails names the break, so the flag is reported ahead of a glide-slope
    // deflection. A needle at exactly three-quarter scale is still within tolerance.
    if (std::fabs(s.nav.cdiFraction) > kToleranceFraction) return "Localizer beyond three-quarter scale";
    if (s.nav.GSFlag) return "GS flag";
    if (std::fabs(s.nav.glideSlopeFraction) > kToleranceFraction)
        return "Glide slope beyond three-quarter scale";
    return std::nullopt;
}

void ILSApproachJudge::judge(const FlightSample& s) {
    // Save the old readings before they are overwritten: hint() needs both to tell whether a
    // needle is moving back.
    prevLoc_ = loc_;
    prevGs_ = gs_;
    loc_ = s.nav.cdiFraction;
    gs_ = s.nav.glideSlopeFraction;
    const double t = s.t - startTime();
    locTrace_.push_back({t, 100 * loc_});
    gsTrace_.push_back({t, 100 * gs_});
    const double along = alongDistance(s);
    lastAlong_ = along;
    // A sample without an altitude counts as infinitely high, so it can never end the attempt at
    // decision height.
    const double height = s.altitude.value_or(INFINITY);
    const auto out = outOfTolerance(s);

    if (phase() == Phase::Intercepting) {
        // Before the gate the needles are not graded: the return below skips the means and the
        // tolerance check. Only descending to decision height too early or running out of time
        // ends the attempt here.
        if (along > setup_.gateDistance) {
            if (height <= setup_.decisionHeight) {
                breakTolerance(s.t, "Decision height before the final approach fix");
                setPhase(s.t, Phase::Done);
            } else if (t >= setup_.timeLimit) {
                breakTolerance(s.t, "Not at the final approach fix within " + clockText(setup_.timeLimit));
                setPhase(s.t, Phase::Done);
            }
            return;
        }
        // The sample that crosses the gate goes on to the code below, so it is the first one in
        // the means and may even end the attempt.
        gateAt_ = s.t;
        setPhase(s.t, out ? Phase::OffCourse : Phase::Established);
        if (out) breakTolerance(s.t, *out);
    } else if (out && phase() == Phase::Established) {
        setPhase(s.t, Phase::OffCourse);
        breakTolerance(s.t, *out);
    } else if (!out && phase() == Phase::OffCourse) {
        // Coming back within tolerance restores the phase but not the pass, because the first
        // break stays recorded.
        setPhase(s.t, Phase::Established);
    }
    // Cap each reading at full scale, so a deflection of 1.4 weighs as 1 in the mean.
    localizer_.add(s.t, std::fmin(1, std::fabs(loc_)));
    glideSlope_.add(s.t, std::fmin(1, std::fabs(gs_)));

    // Decision height is tested first, so a sample that is also past the antenna or over time
    // still counts as having arrived.
    if (height <= setup_.decisionHeight) {
        atDH_ = AtDH{s.t, loc_, gs_};
        setPhase(s.t, Phase::Done);
    } else if (along < 0) {
        breakTolerance(s.t, setup_.GSAntennaHeight > 0
                                ? "Passed the glide-slope antenna above decision height"
                                : "Passed the touchdown point above decision height");
        setPhase(s.t, Phase::Done);
    } else if (t >= setup_.timeLimit) {
        breakTolerance(s.t, "Not at decision height within " + clockText(setup_.timeLimit));
        setPhase(s.t, Phase::Done);
    }
}

double ILSApproachJudge::completion() const {
    if (atDH_) return 1;
    if (!gateAt_) return 0;
    // Where the path is at decision height.
    const double atDH = (setup_.decisionHeight - setup_.GSAntennaHeight) /
                        std::tan(engine::toRadians(nav::kGlidePathDegrees));
    // With the path at decision height 1900 feet out and the gate at 4500, the span is 2600 feet;
    // stopping 3200 feet out gives 1300 / 2600, or half.
    const double span = setup_.gateDistance - atDH;
    // A gate no farther out than the decision height point leaves nothing to divide by, so the
    // approach counts as fully flown.
    if (span <= 0) return 1;
    return std::fmin(1, std::fmax(0, (setup_.gateDistance - lastAlong_) / span));
}

Result ILSApproachJudge::result() const {
    // A mean deflection of 0.36 earns (0.75 - 0.36) / 0.65 = 0.6 of 35, or 21 points; with half
    // the approach flown, share() makes that 11.
    const double full = kFullPointsFraction, zero = kToleranceFraction;
    auto share = [&](int points) { return int(std::floor(points * completion() + 0.5)); };
    std::vector<ScorePart> parts;
    std::vector<Figure> figures;
    const bool flown = gateAt_.has_value();
    parts.push_back({"Localizer",
                     flown ? share(linearPoints(kLocalizerPoints, localizer_.mean(), full, zero)) : 0,
                     kLocalizerPoints});
    parts.push_back({"Glide slope",
                     flown ? share(linearPoints(kGlideSlopePoints, glideSlope_.mean(), full, zero)) : 0,
                     kGlideSlopePoints});
    int dh = 0;
    if (atDH_)
        dh = linearPoints(kDecisionPoints / 2, std::fabs(atDH_->localizer), full, zero) +
             linearPoints(kDecisionPoints / 2, std::fabs(atDH_->glideSlope), full, zero);
    parts.push_back({"At decision height", dh, kDecisionPoints});
    if (flown) {
        figures.push_back({"localizerMean", "Mean localizer deflection", 100 * localizer_.mean(), "%"});
        figures.push_back({"glideSlopeMean", "Mean glide-slope deflection", 100 * glideSlope_.mean(), "%"});
    }
    if (atDH_) {
        figures.push_back({"localizerAtDH", "Localizer at decision height", 100 * atDH_->localizer, "%"});
        figures.push_back({"glideSlopeAtDH", "Glide slope at decision height", 100 * atDH_->glideSlope, "%"});
    }
    if (firstBreak())
        figures.push_back({"firstBreak", "Tolerance first broken", firstBreak()->t - startTime(), "s"});

    std::string verdict;
    // A break before the gate gets no time added. With neither a break nor decision height the
    // verdict stays empty, and baseResult() fills it in for a stopped attempt.
    if (firstBreak())
        verdict = firstBreak()->what + (gateAt_ ? " at " + clockText(firstBreak()->t - startTime()) : "");
    else if (atDH_)
        verdict = "Both needles within three-quarter scale to decision height";
    return baseResult(std::move(parts), std::move(figures), std::move(verdict), atDH_.has_value());
}

std::vector<Trace> ILSApproachJudge::traces() const {
    // The traces hold percent of full scale, so the band must be in percent too.
    const double band = 100 * kToleranceFraction;
    return {{"Localizer", "%", locTrace_, -band, band}, {"Glide slope", "%", gsTrace_, -band, band}};
}

std::optional<std::string> ILSApproachJudge::hint() const {
    if (!lastSample() || done()) return std::nullopt;
    // Only while a needle is off and not already coming back.
    if (std::fabs(loc_) > kHintFraction && std::fabs(loc_) >= std::fabs(prevLoc_))
        return loc_ > 0 ? "Turn right toward the localizer" : "Turn left toward the localizer";
    // Reached only when the localizer gives no cue, so the pilot gets one correction at a time.
    if (std::fabs(gs_) > kHintFraction && std::fabs(gs_) >= std::fabs(prevGs_))
        return gs_ > 0 ? "Above the glide slope: descend faster" : "Below the glide slope: descend slower";
    return std::nullopt;
}

}  // namespace app::exercises
