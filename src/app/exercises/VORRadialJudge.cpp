#include "exercises/VORRadialJudge.h"

#include <cmath>

namespace app::exercises {

namespace {
CourseTrackSetup courseSetup(const VORRadialSetup& v) {
    CourseTrackSetup c;
    c.course = v.radial;
    c.tolerance = VORRadialJudge::kTolerance;
    c.fullPointsDeviation = VORRadialJudge::kFullPointsDeviation;
    c.parSeconds = v.parSeconds;
    c.timeLimit = v.timeLimit;
    c.judgeWind = v.judgeWind;
    c.windCorrection = v.windCorrection;
    c.weights = v.judgeWind ? VORRadialJudge::kHard : VORRadialJudge::kEasy;
    return c;
}
}  // namespace

VORRadialJudge::VORRadialJudge(const VORRadialSetup& setup) : CourseTrackJudge(courseSetup(setup)) {}

double VORRadialJudge::deviation(const FlightSample& s) const {
    return s.nav.cdiFraction * kFullScaleDegrees;
}

std::optional<std::string> VORRadialJudge::conditionBroken(const FlightSample& s) const {
    if (s.nav.flag == nav::Flag::FROM) return std::nullopt;
    return s.nav.flag == nav::Flag::TO ? "TO flag: on the wrong side of the station"
                                       : "NAV flag: abeam the station";
}

bool VORRadialJudge::finished(const FlightSample& s) const {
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
