/*
 * Judges a DME arc in three stages held across samples: the turn onto the arc, the arc itself and
 * the turn inbound. Positions become progress in degrees from the first radial, with a direction
 * sign that lets the same arithmetic serve both ways round. Distance statistics are gathered only
 * between the roll-out onto the arc and the start of the turn off it. The errors at the two
 * roll-outs are stored once each, and the result reads them together with those statistics.
 */
#include "exercises/DMEArcJudge.h"

#include <cmath>

#include "globals.h"

namespace app::exercises {

namespace {
std::string nm(double v) { return formatNumber(std::round(v * 10) / 10) + " NM"; }
}  // namespace

DMEArcJudge::DMEArcJudge(const DMEArcAttempt& attempt) : attempt_(attempt) {
    dir_ = attempt_.clockwise ? 1 : -1;
    // Clockwise from 360 to 090 gives -270, wrapped to 90; the other way from 090 to 360 also
    // gives 90. Equal radials give 0, which is taken as a full circle and keeps result() from
    // dividing by zero.
    span_ = fix360(dir_ * (attempt_.toRadial - attempt_.fromRadial));
    if (span_ == 0) span_ = 360;
}

double DMEArcJudge::progress(engine::Point p) const {
    // Up to a quarter circle behind the first radial counts as before it (negative).
    return fix360(dir_ * (radialOf(p) - attempt_.fromRadial) + 90) - 90;
}

// The heading that follows the arc at this place: on the 090 radial it is 180 clockwise and 000
// the other way.
double DMEArcJudge::tangent(engine::Point p) const { return fix360(radialOf(p) + dir_ * 90); }
double DMEArcJudge::inboundCourse() const { return fix360(attempt_.toRadial + 180); }

// Turn radius is speed over turn rate in radians: 120 knots at 3 degrees per second gives about
// 0.64 NM.
double DMEArcJudge::leadNM() const {
    return attempt_.airspeed / 3600 / engine::toRadians(kStandardRateDegPerSecond);
}
double DMEArcJudge::leadDegrees() const { return engine::toDegrees(leadNM() / attempt_.arcNM); }

// Both legs are in feet until the division. Height matters most close in: right over the station
// at 3000 feet this still reads about 0.49 NM.
double DMEArcJudge::slantRange(const FlightSample& s) const {
    return std::hypot(s.distance, s.altitude.value_or(attempt_.height)) / kFeetPerNM;
}

double DMEArcJudge::shareWithinGood() const { return within_.duration() > 0 ? within_.mean() : 0; }

void DMEArcJudge::judge(const FlightSample& s) {
    const double slant = slantRange(s);
    const double err = slant - attempt_.arcNM;
    const double prog = progress(s.position);
    const double elapsed = s.t - startTime();
    trace_.push_back({elapsed, slant});
    // The overall limit is tested before any phase logic, so it ends the attempt in every phase,
    // even on a sample that would have completed it.
    if (elapsed >= kTotalLimit) {
        breakTolerance(
            s.t, "Not at the " + courseText(attempt_.toRadial) + " radial within " + clockText(kTotalLimit));
        setPhase(s.t, Phase::Done);
        return;
    }
    if (phase() == Phase::Intercepting) {
        const bool rolledOut = std::fabs(angleDiff(s.heading, tangent(s.position))) <= kRollOutDegrees;
        // The window is wider than the tolerance, so a roll-out 1.2 NM off still ends the
        // intercept but starts off course, with the tolerance broken at once.
        if (rolledOut && std::fabs(err) <= kOntoWindowNM) {
            leadOn_ = err;
            if (std::fabs(err) <= kTolerance) {
                setPhase(s.t, Phase::Established);
            } else {
                setPhase(s.t, Phase::OffCourse);
                breakTolerance(s.t, "More than 1 NM off the arc");
            }
        } else if (elapsed >= attempt_.timeLimit) {
            breakTolerance(s.t, "Not on the arc within " + clockText(attempt_.timeLimit));
            setPhase(s.t, Phase::Done);
        }
        // The roll-out sample itself is not averaged; the arc statistics start with the next one.
        return;
    }
    maxProgress_ = std::fmax(maxProgress_, prog);
    if (!arcDone_) {
        const bool turningOff = prog >= span_ - kTurnOffArcDegrees &&
                                std::fabs(angleDiff(s.heading, tangent(s.position))) > kTurnOffHeading;
        if (turningOff || prog >= span_) {
            // This stays set, so the distance from the arc during the turn inbound no longer
            // affects the score or the phase.
            arcDone_ = true;
        } else {
            mean_.add(s.t, std::fmin(std::fabs(err), 2 * kTolerance));
            within_.add(s.t, std::fabs(err) <= kGoodNM ? 1 : 0);
            const bool in = std::fabs(err) <= kTolerance;
            if (!in && phase() == Phase::Established) {
                setPhase(s.t, Phase::OffCourse);
                breakTolerance(s.t, "More than 1 NM off the arc");
            } else if (in && phase() == Phase::OffCourse) {
                setPhase(s.t, Phase::Established);
            }
        }
    }
    // Needs arcDone_, so passing through the inbound heading earlier on the arc does not end the
    // attempt. It is tested before the overshoot, which therefore loses when both hold on one
    // sample.
    if (arcDone_ && std::fabs(angleDiff(s.heading, inboundCourse())) <= kRollOutDegrees) {
        leadOff_ = angleDiff(radialOf(s.position), attempt_.toRadial);
        setPhase(s.t, Phase::Done);
    } else if (prog >= span_ + kOvershootDegrees) {
        breakTolerance(s.t, "Flew past the " + courseText(attempt_.toRadial) + " radial");
        setPhase(s.t, Phase::Done);
    }
}

Result DMEArcJudge::result() const {
    std::vector<ScorePart> parts;
    std::vector<Figure> figures;
    const double flown = std::fmin(1, std::fmax(0, maxProgress_ / span_));
    const bool onArc = leadOn_.has_value() && mean_.duration() > 0;
    // A finished attempt counts in full because the turn off the arc may begin before the last
    // radial: rolling out at 80 of 90 degrees would otherwise lose a ninth of the distance points.
    const double share = done() && !stopped() ? 1 : flown;
    parts.push_back({"Within 0.5 NM",
                     onArc ? int(std::floor(kWithinPoints * shareWithinGood() * share + 0.5)) : 0,
                     kWithinPoints});
    parts.push_back(
        {"Mean distance error",
         onArc ? int(std::floor(linearPoints(kMeanPoints, meanError(), kMeanFull, kTolerance) * share + 0.5))
               : 0,
         kMeanPoints});
    parts.push_back({"Lead onto the arc",
                     leadOn_ ? linearPoints(kLeadOnPoints, std::fabs(*leadOn_), kLeadOnFull, kTolerance) : 0,
                     kLeadOnPoints});
    parts.push_back(
        {"Lead off the arc",
         leadOff_ ? linearPoints(kLeadOffPoints, std::fabs(*leadOff_), kLeadOffFull, kLeadOffZero) : 0,
         kLeadOffPoints});
    if (onArc) {
        figures.push_back({"meanArcError", "Mean distance error", meanError(), " NM"});
        figures.push_back({"withinHalfMile", "Within 0.5 NM", 100 * shareWithinGood(), "%"});
    }
    if (leadOn_) figures.push_back({"leadOnError", "Off the arc at the roll-out", *leadOn_, " NM"});
    if (leadOff_) figures.push_back({"leadOffError", "Off the radial at the roll-out", *leadOff_, "º"});
    if (firstBreak())
        figures.push_back({"firstBreak", "Tolerance first broken", firstBreak()->t - startTime(), "s"});
    std::string verdict;
    // Without a roll-out onto the arc the reason stands alone; otherwise the time of the break is
    // added.
    if (firstBreak() && !leadOn_)
        verdict = firstBreak()->what;
    else if (firstBreak())
        verdict = firstBreak()->what + " at " + clockText(firstBreak()->t - startTime());
    else if (done() && !stopped())
        verdict = "Arc held within 1 NM";
    // leadOff_ is set only by the roll-out inbound, so the last argument is false for a time-out,
    // an overshoot or an early stop.
    return baseResult(std::move(parts), std::move(figures), std::move(verdict), leadOff_.has_value());
}

std::vector<Trace> DMEArcJudge::traces() const {
    return {{"DME distance", "NM", trace_, attempt_.arcNM - kTolerance, attempt_.arcNM + kTolerance}};
}

std::optional<std::string> DMEArcJudge::hint() const {
    const auto& s = lastSample();
    if (!s || done()) return std::nullopt;
    // The station lies on the inside of the arc, so turning the way of the arc also turns toward
    // it.
    const std::string way = attempt_.clockwise ? "right" : "left";
    const std::string away = attempt_.clockwise ? "left" : "right";
    const double err = slantRange(*s) - attempt_.arcNM;
    if (phase() == Phase::Intercepting)
        return "Turn " + way + " onto the arc at " + nm(attempt_.arcNM - leadNM());
    // The inbound cue comes before the distance cues, so near the last radial a distance error no
    // longer draws one.
    if (arcDone_ || progress(s->position) >= span_ - leadDegrees())
        return "Turn " + way + " to " + courseText(inboundCourse()) + " inbound";
    if (err > 0.2) return "Turn " + way + " toward the station: " + nm(attempt_.arcNM + err);
    if (err < -0.2) return "Turn " + away + " away from the station: " + nm(attempt_.arcNM + err);
    return std::nullopt;
}

}  // namespace app::exercises
