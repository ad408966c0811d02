#pragma once
// Judge of "Hold at the station on the 270 radial inbound, right turns, 1-minute legs".
//
// The entry: the heading at the first station passage decides it by the sector rule. With the
// inbound course C and right turns (left turns are the mirror image), take the heading at the fix
// less C, 0..360: from 290 round through 0 to below 110 the entry is direct (turn the way of the hold
// onto the outbound heading); from 110 to below 180 it is a teardrop (outbound 30 degrees off the
// outbound course toward the holding side, then turn the way of the hold onto the inbound course);
// from 180 to below 290 it is parallel (outbound on the non-holding side, then turn back against the
// hold's direction to the inbound course). 110 and 290 are the 70 degree line through the fix on the
// holding side; 180 is the inbound course. Within 5 degrees of a sector's edge either neighbour counts
// as right.
//
// The entry flown is read from the first heading held (no turn for 3 s) after the fix: near the
// teardrop heading it is a teardrop; near the outbound heading it is direct on the holding side and
// parallel on the other side.
//
// A station passage is the nearest point to the station, within half a mile (and within three
// quarters of a standard-rate turn's radius). The circuits: after the entry's return to the fix come
// two circuits, each a turn the way of the hold, the outbound leg (from the roll-out to the start of
// the inbound turn), the inbound turn and the inbound leg (from the roll-out within 10 degrees of the
// inbound heading to the station). The inbound legs of the circuits are judged outside the last
// 0.75 NM before the station, where the needle swings: PASS when the needle stays within
// three-quarter scale (7.5 degrees) and the heading within 10 degrees of the inbound heading (the
// course plus the wind correction). The attempt is done at the station at the end of the second
// circuit; it ends early if the aircraft is not at the station within 5 minutes of the start, or
// finds no station passage for 6 minutes.
//
// Score: "Entry" (all points for a right entry, none otherwise), "Inbound track" (the mean needle
// deviation on the judged inbound legs: all points up to 2 degrees, none at 7.5), "Inbound leg time"
// (the last inbound leg timed against 1 minute: all points within 5 s, none 20 s off) and, in
// the hard level, "Outbound heading" (the mean heading of the circuits' outbound legs against the
// outbound course with three times the inbound wind correction the other way: all points within 3
// degrees, none 15 off) and "Outbound time" (the second outbound leg against 1 minute less 1 s for
// each knot of headwind inbound: all points within 3 s, none 15 s off).
#include <optional>
#include <string>
#include <vector>

#include "exercises/Judge.h"

namespace app::exercises {

enum class HoldEntry { Direct, Teardrop, Parallel };
// "Direct", "Teardrop", "Parallel".
const char* entryTitle(HoldEntry entry);

// The entry the sector rule gives for this heading at the fix.
HoldEntry holdEntry(double inboundCourse, double headingAtFix, bool rightTurns);
// True when `flown` is right for the heading: the sector's own entry, or a neighbour's within
// kEntryEdgeDegrees of the edge between them.
bool entryAcceptable(HoldEntry flown, double inboundCourse, double headingAtFix, bool rightTurns);

// The outbound leg that makes the inbound leg last its minute with this wind.
struct OutboundPlan {
    double inboundHeading = 0;    // the course plus its wind correction
    double outboundHeading = 0;   // the reciprocal corrected by three times that correction, the other way
    double outboundSeconds = 60;  // 1 s less for each knot of headwind on the inbound leg
    double teardropHeading = 0;   // 30 degrees off the outbound course toward the holding side
};
OutboundPlan outboundPlan(double inboundCourse, bool rightTurns, double airspeed, const Wind& wind,
                          double legSeconds = 60);

struct HoldAttempt {
    double inboundCourse = 90;  // the course flown inbound to the station
    bool rightTurns = true;
    double airspeed = 120;
    Wind wind;               // speed 0 in the easy level
    bool judgeWind = false;  // the hard level
    double legSeconds = 60;
};

class HoldJudge : public FlightJudge {
   public:
    static constexpr double kEntryEdgeDegrees = 5;
    static constexpr double kTeardropOffset = 30;
    static constexpr double kFullScaleDegrees = 10, kTolerance = 7.5;  // three-quarter scale
    static constexpr double kHeadingTolerance = 10;
    // A station passage: the nearest point within this, and within this share of the turn's radius (a
    // standard-rate turn near the station passes abeam it at one radius, which is no passage).
    static constexpr double kFixNM = 0.5, kFixTurnShare = 0.75;
    static constexpr double kRearmNM = 1.0;     // the next passage counts once this far again
    static constexpr double kConeNM = 0.75;     // the last part inbound, where the needle swings: not judged
    static constexpr double kSteadyRate = 0.5;  // degrees a second: below it the wings are level
    static constexpr double kSteadySeconds = 3;
    static constexpr int kCircuits = 2;
    static constexpr double kToFixLimit = 300, kPassageLimit = 360;
    static constexpr double kTrackFull = 2;
    static constexpr double kTimeFull = 5, kTimeZero = 20;
    static constexpr double kOutHeadingFull = 3, kOutHeadingZero = 15;
    static constexpr double kOutTimeFull = 3, kOutTimeZero = 15;
    struct Weights {
        int entry, track, inboundTime, outHeading, outTime;
    };
    static constexpr Weights kEasy{25, 35, 40, 0, 0}, kHard{25, 30, 25, 10, 10};

    explicit HoldJudge(const HoldAttempt& attempt);

    Result result() const override;
    std::vector<Trace> traces() const override;
    std::optional<std::string> hint() const override;

    const HoldAttempt& attempt() const { return attempt_; }
    const OutboundPlan& plan() const { return plan_; }
    std::optional<double> headingAtFix() const { return headingAtFix_; }
    std::optional<HoldEntry> entryRight() const;
    std::optional<HoldEntry> entryFlown() const { return entryFlown_; }
    // 0 while flying to the fix, 1 during the entry, then the circuit under way (kCircuits + 1 when done).
    int stage() const { return stage_; }
    // The circuits' legs timed so far, seconds.
    const std::vector<double>& inboundTimes() const { return inboundTimes_; }
    const std::vector<double>& outboundTimes() const { return outboundTimes_; }
    const std::vector<double>& outboundHeadings() const { return outboundHeadings_; }

   protected:
    void judge(const FlightSample& s) override;

   private:
    enum class Leg { OutboundTurn, Outbound, InboundTurn, Inbound };
    void passage(const FlightSample& at);
    void readEntry(const FlightSample& s);
    void circuit(const FlightSample& s);
    double side(engine::Point p) const;  // > 0 on the holding side of the inbound course
    const Weights& weights() const { return attempt_.judgeWind ? kHard : kEasy; }

    HoldAttempt attempt_;
    OutboundPlan plan_;
    int stage_ = 0;
    bool armed_ = true;
    std::optional<double> headingAtFix_;
    std::optional<HoldEntry> entryFlown_;
    double lastPassage_ = 0;
    double steadySince_ = 0;
    bool steady_ = false;
    double turned_ = 0;  // degrees turned the way of the hold since the last passage
    // The circuit under way.
    Leg leg_ = Leg::OutboundTurn;
    double legStart_ = 0, legTurned_ = 0, lastStraight_ = 0;
    double legHeadingSum_ = 0, legHeadingTime_ = 0;  // heading off the plan's, while straight
    double inboundStart_ = 0;
    std::vector<double> inboundTimes_, outboundTimes_, outboundHeadings_;
    TimeWeightedMean track_;
    std::vector<engine::Point> trace_;
};

}  // namespace app::exercises
