/*
 * Supplies the VOR-specific answers that CourseTrackJudge asks for: how far off the needle is,
 * whether the flag allows tracking, and when the two minutes are up. It keeps no state of its own;
 * the times come from the base.
 */
#include "exercises/VORRadialJudge.h"

#include <cmath>

namespace app::exercises {

namespace {
const CourseRules kRules{VORRadialJudge::kTolerance,
                         VORRadialJudge::kFullPointsDeviation,
                         VORRadialJudge::kEasy,
                         VORRadialJudge::kHard,
                         "Course deviation",
                         "Mean deviation",
                         "Needle beyond three-quarter scale",
                         "Tracked within three-quarter scale"};
}  // namespace

VORRadialJudge::VORRadialJudge(const CourseAttempt& attempt) : CourseTrackJudge(attempt, kRules) {}

double VORRadialJudge::deviation(const FlightSample& s) const {
    // The sign of the deflection is kept: a fraction of -0.75 gives -7.5 degrees, right at the
    // tolerance.
    return s.nav.cdiFraction * kFullScaleDegrees;
}

std::optional<std::string> VORRadialJudge::conditionBroken(const FlightSample& s) const {
    // Only FROM passes; a flag that is neither FROM nor TO falls through to the NAV message.
    if (s.nav.flag == nav::Flag::FROM) return std::nullopt;
    return s.nav.flag == nav::Flag::TO ? "TO flag: on the wrong side of the station"
                                       : "NAV flag: abeam the station";
}

bool VORRadialJudge::finished(const FlightSample& s) const {
    // The optional is tested first because it is empty until established. Established at 30 s, the
    // track ends with the first sample at 150 s or later.
    return establishedAt_ && s.t - *establishedAt_ >= kTrackSeconds;
}

double VORRadialJudge::completion() const {
    return establishedAt_ ? (lastTrackT_ - *establishedAt_) / kTrackSeconds : 0;
}

std::optional<std::string> VORRadialJudge::conditionHint(const FlightSample& s) const {
    if (s.nav.flag == nav::Flag::FROM) return std::nullopt;
    return "Fly away from the station: the FROM flag must show";
}

}  // namespace app::exercises
