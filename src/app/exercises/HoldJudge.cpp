/*
 * Follows a holding pattern sample by sample and scores it. judge() sums the turn made in the
 * hold's direction and watches for steady flight and station passages, which move stage_ from the
 * way to the fix (0) through the entry (1) to the circuits (2 and up). readEntry() names the entry
 * flown, and circuit() walks through turns and legs, collecting times, headings and deviations.
 * result() weighs these against the plan made once in the constructor, which hint() also quotes.
 * Samples must come in time order, as rates and passages are found by comparison with the one
 * before.
 */
#include "exercises/HoldJudge.h"

#include <cmath>

#include "globals.h"

namespace app::exercises {

namespace {
// Sector edges in degrees from the inbound course, measured in the hold's turning direction:
// teardrop covers 110 up to 180, parallel 180 up to 290, and direct the rest, through 0.
constexpr double kDirectFrom = 290, kTeardropFrom = 110, kParallelFrom = 180;

double turnSign(bool rightTurns) { return rightTurns ? 1 : -1; }
}  // namespace

const char* entryTitle(HoldEntry entry) {
    switch (entry) {
        case HoldEntry::Direct:
            return "Direct";
        case HoldEntry::Teardrop:
            return "Teardrop";
        case HoldEntry::Parallel:
            break;
    }
    return "Parallel";
}

// Inbound 090 with heading 220 gives 130 for right turns, a teardrop, but 230 for left turns, a
// parallel entry.
HoldEntry holdEntry(double inboundCourse, double headingAtFix, bool rightTurns) {
    // Measured the way of the hold from the inbound course, so that left turns read as right ones.
    const double d = fix360(turnSign(rightTurns) * (headingAtFix - inboundCourse));
    if (d >= kDirectFrom || d < kTeardropFrom) return HoldEntry::Direct;
    if (d < kParallelFrom) return HoldEntry::Teardrop;
    return HoldEntry::Parallel;
}

// Tries the heading as flown and shifted by kEntryEdgeDegrees each way, so near a sector edge the
// entries on both sides of it count.
bool entryAcceptable(HoldEntry flown, double inboundCourse, double headingAtFix, bool rightTurns) {
    const double e = HoldJudge::kEntryEdgeDegrees;
    return flown == holdEntry(inboundCourse, headingAtFix, rightTurns) ||
           flown == holdEntry(inboundCourse, headingAtFix + e, rightTurns) ||
           flown == holdEntry(inboundCourse, headingAtFix - e, rightTurns);
}

// A crosswind stronger than the airspeed has no correction angle and is planned as a correction of
// 0.
OutboundPlan outboundPlan(double inboundCourse, bool rightTurns, double airspeed, const Wind& wind,
                          double legSeconds) {
    const double wca = windCorrectionAngle(inboundCourse, airspeed, wind).value_or(0);
    const double headwind = wind.speed * std::cos(engine::toRadians(wind.direction - inboundCourse));
    OutboundPlan p;
    p.inboundHeading = fix360(inboundCourse + wca);
    // Triple the inbound correction, the other way, because the turns drift too and the outbound
    // leg has to make up for it. Inbound 090 with +5º gives 095 inbound and 255 outbound.
    p.outboundHeading = fix360(inboundCourse + 180 - 3 * wca);
    // A headwind inbound is a tailwind outbound, so the leg loses one second per knot: 60 s with
    // 20 knots gives 40 s. A tailwind inbound lengthens it; the floor is a quarter of the leg.
    p.outboundSeconds = std::fmax(legSeconds / 4, legSeconds - headwind);
    p.teardropHeading = fix360(inboundCourse + 180 - turnSign(rightTurns) * HoldJudge::kTeardropOffset);
    return p;
}

// Without wind judging the plan is made for still air: outbound is then the plain reciprocal,
// flown for legSeconds.
HoldJudge::HoldJudge(const HoldAttempt& attempt)
    : attempt_(attempt),
      plan_(outboundPlan(attempt.inboundCourse, attempt.rightTurns, attempt.airspeed,
                         attempt.judgeWind ? attempt.wind : Wind{}, attempt.legSeconds)) {}

std::optional<HoldEntry> HoldJudge::entryRight() const {
    if (!headingAtFix_) return std::nullopt;
    return holdEntry(attempt_.inboundCourse, *headingAtFix_, attempt_.rightTurns);
}

// Feet from the inbound course line, positive on the side where the hold is flown. Inbound 090
// with right turns makes south positive, which is +y in this frame.
double HoldJudge::side(engine::Point p) const {
    const double r = engine::toRadians(attempt_.inboundCourse + turnSign(attempt_.rightTurns) * 90);
    return p.x * std::sin(r) - p.y * std::cos(r);
}

// lastSample() is still the sample before this one here, and is empty at first, so the rate then
// stays 0.
void HoldJudge::judge(const FlightSample& s) {
    const auto& prev = lastSample();
    double rate = 0;
    if (prev && s.t > prev->t) {
        const double dh = angleDiff(s.heading, prev->heading);
        rate = dh / (s.t - prev->t);
        // Summed in small steps so that it can pass 180 and 360, which a single heading difference
        // cannot; turns against the hold subtract.
        turned_ += turnSign(attempt_.rightTurns) * dh;
    }
    if (std::fabs(rate) < kSteadyRate) {
        // The whole interval since the previous sample was steady, so steadiness dates from its
        // beginning.
        if (!steady_) steadySince_ = prev ? prev->t : s.t;
        steady_ = true;
    } else {
        steady_ = false;
    }

    // A station passage is the nearest point to it, found as the distance grows again.
    const double radiusNM = s.airspeed / 3600 / engine::toRadians(kStandardRateDegPerSecond);
    // The fix zone is a share of the turn radius, capped at kFixNM: at 120 knots and 3º a second
    // the radius is about 0.64 NM.
    const double fixFeet = std::fmin(kFixNM, kFixTurnShare * radiusNM) * kFeetPerNM;
    // Disarming until the aircraft is beyond kRearmNM keeps one overflight from counting twice.
    if (armed_ && prev && prev->distance < fixFeet && s.distance > prev->distance) {
        armed_ = false;
        passage(*prev);
        if (done()) return;
    } else if (!armed_ && s.distance > kRearmNM * kFeetPerNM) {
        armed_ = true;
    }

    if (stage_ == 0) {
        if (s.t - startTime() >= kToFixLimit) {
            breakTolerance(s.t, "Not at the station within " + clockText(kToFixLimit));
            setPhase(s.t, Phase::Done);
        }
        return;
    }
    if (s.t - lastPassage_ >= kPassageLimit) {
        breakTolerance(s.t, "No station passage for " + clockText(kPassageLimit));
        setPhase(s.t, Phase::Done);
        return;
    }
    if (stage_ == 1) {
        if (!entryFlown_) readEntry(s);
        return;
    }
    circuit(s);
}

// Arriving at the fix records the heading that decides the right entry; the next passage ends the
// entry and opens the first circuit, and later ones close a circuit each.
void HoldJudge::passage(const FlightSample& at) {
    lastPassage_ = at.t;
    turned_ = 0;
    if (stage_ == 0) {
        headingAtFix_ = at.heading;
        stage_ = 1;
        return;
    }
    if (stage_ >= 2) {
        // The end of a circuit: its inbound leg is timed to here.
        inboundTimes_.push_back(leg_ == Leg::Inbound ? at.t - inboundStart_ : NAN);
        // A circuit whose outbound leg was not completed gets NAN, so that an index means the same
        // circuit in each list.
        if (outboundTimes_.size() < inboundTimes_.size()) {
            outboundTimes_.push_back(NAN);
            outboundHeadings_.push_back(NAN);
        }
        // stage_ 2 is the first circuit, so the number just finished is stage_ - 1.
        if (stage_ - 1 >= kCircuits) {
            stage_ = kCircuits + 1;
            setPhase(at.t, Phase::Done);
            return;
        }
    }
    ++stage_;
    leg_ = Leg::OutboundTurn;
    legStart_ = at.t;
    setPhase(at.t, Phase::Established);
}

void HoldJudge::readEntry(const FlightSample& s) {
    // Steady time before the passage is left out, so the straight flight towards the fix is not
    // taken for an entry heading.
    const double heldFor = s.t - std::fmax(steadySince_, lastPassage_);
    if (!steady_ || heldFor < kSteadySeconds) return;
    // With under 20º of turn in the first 10 seconds, the aircraft may still be on its arrival
    // heading.
    if (std::fabs(turned_) < 20 && s.t - lastPassage_ < 10) return;
    const double toTeardrop = std::fabs(angleDiff(s.heading, plan_.teardropHeading));
    const double toOutbound = std::fabs(angleDiff(s.heading, attempt_.inboundCourse + 180));
    if (std::fmin(toTeardrop, toOutbound) > 25) return;  // not a heading of any entry: keep watching
    // Direct and parallel both end near the reciprocal of the inbound course, so the side of the
    // course line tells them apart.
    if (toTeardrop < toOutbound)
        entryFlown_ = HoldEntry::Teardrop;
    else
        entryFlown_ = side(s.position) > 0 ? HoldEntry::Direct : HoldEntry::Parallel;
}

void HoldJudge::circuit(const FlightSample& s) {
    const auto& prev = lastSample();
    switch (leg_) {
        case Leg::OutboundTurn:
            if (turned_ >= 135 && steady_ && s.t - steadySince_ >= kSteadySeconds) {
                leg_ = Leg::Outbound;
                // Dated back to when the heading became steady, not to when that was confirmed,
                // but not before the passage.
                legStart_ = std::fmax(steadySince_, legStart_);
                legTurned_ = turned_;
                lastStraight_ = s.t;
                legHeadingSum_ = legHeadingTime_ = 0;
            }
            break;
        case Leg::Outbound:
            if (steady_ && prev && s.t > prev->t) {
                lastStraight_ = s.t;
                // Differences from the planned heading are averaged by time, because plain
                // headings of 350 and 010 would average to 180.
                legHeadingSum_ += angleDiff(s.heading, plan_.outboundHeading) * (s.t - prev->t);
                legHeadingTime_ += s.t - prev->t;
            }
            // Turning 45º further marks the inbound turn, but the leg is timed to the last steady
            // sample: at 3º a second those 45º would add 15 s.
            if (turned_ >= legTurned_ + 45) {
                outboundTimes_.push_back(lastStraight_ - legStart_);
                outboundHeadings_.push_back(legHeadingTime_ > 0 ? legHeadingSum_ / legHeadingTime_ : NAN);
                leg_ = Leg::InboundTurn;
            }
            break;
        case Leg::InboundTurn:
            if (turned_ >= 270 &&
                std::fabs(angleDiff(s.heading, plan_.inboundHeading)) <= kHeadingTolerance) {
                leg_ = Leg::Inbound;
                inboundStart_ = s.t;
            }
            break;
        case Leg::Inbound: {
            // Close to the station a small offset is a large angle, so this stretch is left out of
            // the track and the tolerance check.
            if (s.distance <= kConeNM * kFeetPerNM) break;
            const double dev = s.nav.cdiFraction * kFullScaleDegrees;
            const double off = angleDiff(s.heading, plan_.inboundHeading);
            // Capped at twice the tolerance so that one wide excursion cannot swamp the mean.
            track_.add(s.t, std::fmin(std::fabs(dev), 2 * kTolerance));
            trace_.push_back({s.t - startTime(), std::fmax(-2 * kTolerance, std::fmin(2 * kTolerance, dev))});
            const bool needleIn = std::fabs(dev) <= kTolerance,
                       headingIn = std::fabs(off) <= kHeadingTolerance;
            // The break is reported on leaving Established, so once per excursion; needle and
            // heading must both be back before the phase recovers.
            if ((!needleIn || !headingIn) && phase() == Phase::Established) {
                setPhase(s.t, Phase::OffCourse);
                breakTolerance(s.t, needleIn ? "Heading more than 10º off inbound"
                                             : "Needle beyond three-quarter scale inbound");
            } else if (needleIn && headingIn && phase() == Phase::OffCourse) {
                setPhase(s.t, Phase::Established);
            }
            break;
        }
    }
}

namespace {
// The latest circuit with a measurement; NAN entries are passed over.
std::optional<double> lastOf(const std::vector<double>& v) {
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (!std::isnan(*it)) return *it;
    return std::nullopt;
}
}  // namespace

// Also serves an attempt stopped early: a part without a measurement scores 0 but keeps its full
// weight.
Result HoldJudge::result() const {
    const auto& w = weights();
    std::vector<ScorePart> parts;
    std::vector<Figure> figures;
    const auto right = entryRight();
    const bool entryOK =
        right && entryFlown_ &&
        entryAcceptable(*entryFlown_, attempt_.inboundCourse, *headingAtFix_, attempt_.rightTurns);
    parts.push_back({"Entry", entryOK ? w.entry : 0, w.entry});

    int trackPoints = 0;
    if (track_.duration() > 0) {
        int judged = 0;
        for (double t : inboundTimes_) judged += std::isnan(t) ? 0 : 1;
        // Track points shrink with the share of kCircuits whose inbound leg was timed; a first leg
        // still under way counts as one, so stopping during it earns something.
        const double share = std::fmin(1, double(std::max(judged, 1)) / kCircuits);
        trackPoints = linearPoints(w.track, track_.mean(), kTrackFull, kTolerance);
        trackPoints = int(std::floor(trackPoints * share + 0.5));
        figures.push_back({"meanDeviation", "Mean deviation inbound", track_.mean(), "º"});
    }
    parts.push_back({"Inbound track", trackPoints, w.track});

    // Leg times are scored on the latest measured circuit, whereas the deviation is averaged over
    // the inbound legs together.
    const auto inbound = lastOf(inboundTimes_);
    parts.push_back({"Inbound leg time",
                     inbound ? linearPoints(w.inboundTime, std::fabs(*inbound - attempt_.legSeconds),
                                            kTimeFull, kTimeZero)
                             : 0,
                     w.inboundTime});
    if (inbound) figures.push_back({"inboundLegTime", "Inbound leg", *inbound, "s"});
    const auto outbound = lastOf(outboundTimes_);
    if (outbound) figures.push_back({"outboundLegTime", "Outbound leg", *outbound, "s"});

    if (attempt_.judgeWind) {
        double sum = 0;
        int n = 0;
        for (double h : outboundHeadings_)
            if (!std::isnan(h)) {
                sum += h;
                ++n;
            }
        int headingPoints = 0;
        if (n) {
            // The mean error keeps its sign so that the heading flown can be rebuilt from it: 255
            // needed and +4 shows 259.
            const double err = sum / n;
            headingPoints = linearPoints(w.outHeading, std::fabs(err), kOutHeadingFull, kOutHeadingZero);
            figures.push_back(
                {"outboundHeading", "Outbound heading flown", fix360(plan_.outboundHeading + err), "º"});
        }
        figures.push_back({"outboundHeadingRight", "Outbound heading needed", plan_.outboundHeading, "º"});
        parts.push_back({"Outbound heading", headingPoints, w.outHeading});
        parts.push_back({"Outbound time",
                         outbound ? linearPoints(w.outTime, std::fabs(*outbound - plan_.outboundSeconds),
                                                 kOutTimeFull, kOutTimeZero)
                                  : 0,
                         w.outTime});
        figures.push_back({"outboundTimeRight", "Outbound leg needed", plan_.outboundSeconds, "s"});
    }
    if (headingAtFix_) figures.push_back({"headingAtFix", "Heading at the fix", *headingAtFix_, "º"});
    if (firstBreak())
        figures.push_back({"firstBreak", "Tolerance first broken", firstBreak()->t - startTime(), "s"});

    std::string verdict;
    if (firstBreak())
        verdict = firstBreak()->what + " at " + clockText(firstBreak()->t - startTime());
    else if (stopped())
        verdict = "Stopped before the end";
    else if (done())
        verdict = "Held within three-quarter scale and 10º inbound";
    // An entry that differs from the right one but passed entryAcceptable() is worded as right on
    // the sector's edge, not as a mistake.
    if (right) {
        std::string entry = std::string(entryTitle(*right)) + " entry right";
        if (!entryFlown_)
            entry += ", no entry recognised";
        else if (!entryOK)
            entry += ", " + std::string(entryTitle(*entryFlown_)) + " flown";
        else if (*entryFlown_ != *right)
            entry = std::string(entryTitle(*entryFlown_)) + " entry flown, right on the sector's edge";
        else
            entry += " and flown";
        verdict = verdict.empty() ? entry : verdict + "; " + entry;
    }
    return baseResult(std::move(parts), std::move(figures), std::move(verdict), true);
}

std::vector<Trace> HoldJudge::traces() const {
    return {{"Inbound deviation", "º", trace_, -kTolerance, kTolerance}};
}

// The entry advised is the right one for the heading at the fix, whatever is being flown. The
// inbound turn and inbound leg of a circuit give no hint.
std::optional<std::string> HoldJudge::hint() const {
    if (done()) return std::nullopt;
    const std::string turn = attempt_.rightTurns ? "right" : "left";
    const std::string against = attempt_.rightTurns ? "left" : "right";
    const std::string in = courseText(plan_.inboundHeading), out = courseText(plan_.outboundHeading);
    if (stage_ == 0) return "Fly to the station: the entry is decided over it";
    if (stage_ == 1 && entryRight()) {
        switch (*entryRight()) {
            case HoldEntry::Direct:
                return "Direct entry: turn " + turn + " to " + out;
            case HoldEntry::Teardrop:
                return "Teardrop entry: fly " + courseText(plan_.teardropHeading) +
                       " for 1 minute, then turn " + turn + " to " + in;
            case HoldEntry::Parallel:
                return "Parallel entry: turn " + against + " to " + out + " for 1 minute, then " + against +
                       " back to " + in;
        }
    }
    if (leg_ == Leg::Outbound || leg_ == Leg::OutboundTurn)
        return "Outbound: " + out + " for " + clockText(plan_.outboundSeconds);
    return std::nullopt;
}

}  // namespace app::exercises
