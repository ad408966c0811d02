/*
 * Adapts the shared course tracking to an NDB by measuring the track error from the bearing to the
 * station. It also requires the station to be ahead and ends the tracking at a set distance from
 * it. The distance saved from each sample gives the share of the track flown.
 */
#include "exercises/NDBInboundJudge.h"

#include <cmath>

#include "globals.h"

namespace app::exercises {

namespace {
const CourseRules kRules{NDBInboundJudge::kTolerance,
                         NDBInboundJudge::kFullPointsDeviation,
                         NDBInboundJudge::kEasy,
                         NDBInboundJudge::kHard,
                         "Track error",
                         "Mean track error",
                         "Track error beyond 10º",
                         "Tracked within 10º to the station"};

// A station exactly abeam, at 90 or 270, counts as behind.
bool stationAhead(const FlightSample& s) {
    const double rel = s.nav.relativeBearing;
    return rel < 90 || rel > 270;
}
}  // namespace

NDBInboundJudge::NDBInboundJudge(const CourseAttempt& attempt, double startDistance)
    : CourseTrackJudge(attempt, kRules), startDistance_(startDistance), lastDistance_(startDistance) {}

void NDBInboundJudge::judge(const FlightSample& s) {
    // Saved before the base class judges, so completion() already has this sample's distance if
    // the attempt ends on it.
    lastDistance_ = s.distance;
    CourseTrackJudge::judge(s);
}

double NDBInboundJudge::deviation(const FlightSample& s) const {
    return angleDiff(fix360(s.nav.brgTo), attempt().course);
}

double NDBInboundJudge::windCorrectionOf(const FlightSample& s) const {
    return angleDiff(s.heading, fix360(s.nav.brgTo));
}

std::optional<std::string> NDBInboundJudge::conditionBroken(const FlightSample& s) const {
    if (stationAhead(s)) return std::nullopt;
    return "The station is behind";
}

bool NDBInboundJudge::finished(const FlightSample& s) const {
    // Without having been established, reaching this distance is left to tooLateToEstablish(),
    // which tests the same limit.
    return establishedAt_ && s.distance <= kEndDistanceNM * kFeetPerNM;
}

std::optional<std::string> NDBInboundJudge::tooLateToEstablish(const FlightSample& s) const {
    if (s.distance > kEndDistanceNM * kFeetPerNM) return std::nullopt;
    return "Not established before " + formatNumber(kEndDistanceNM) + " NM from the station";
}

double NDBInboundJudge::completion() const {
    const double end = kEndDistanceNM * kFeetPerNM;
    // A start at or inside the end distance would make the divisor below zero or negative, so the
    // share is then all or nothing.
    if (!establishedAt_ || startDistance_ <= end) return establishedAt_ ? 1 : 0;
    // Starting at 5 NM and last seen at 3 NM gives (5 - 3) / (5 - 1) = 0.5; flying away beyond the
    // start gives 0.
    return std::fmax(0, (startDistance_ - lastDistance_) / (startDistance_ - end));
}

std::optional<std::string> NDBInboundJudge::conditionHint(const FlightSample& s) const {
    if (stationAhead(s)) return std::nullopt;
    return "The station is behind you: turn back toward it";
}

}  // namespace app::exercises
