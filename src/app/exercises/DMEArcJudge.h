#pragma once
// Judge of "Fly the 5 NM arc clockwise from the 360 to the 090 radial".
//
// Reads the slant range to the DME (the distance along the ground and the height above the station
// together), the radial the aircraft is on and its heading. The attempt starts outbound on the first
// radial inside the arc.
//
// Rule: Intercepting until the turn onto the arc is complete (the heading first within 10 degrees of
// the arc's tangent, within 1.5 NM of the arc): the distance off the arc then is the lead onto it.
// From there the arc is judged until the turn off it begins (within 20 degrees of arc of the last
// radial, the heading more than 20 degrees off the tangent) or the last radial is reached: Established
// while the slant range is within 1 NM of the arc, Off course beyond it (the first time is the broken
// tolerance). Done when the heading first comes within 10 degrees of the inbound course on the last
// radial: the angle off that radial then is the lead off the arc. It also ends if the aircraft is not
// on the arc within the time limit, flies 30 degrees of arc past the last radial, or takes 15 minutes.
// PASS when it ended on the last radial, never more than 1 NM off the arc.
//
// Score: "Within 0.5 NM" (the share of the judged arc flown within half a mile), "Mean distance
// error" (all points up to 0.2 NM, none at 1 NM), "Lead onto the arc" (the distance off the arc at
// the roll-out: all points up to 0.2 NM, none at 1 NM) and "Lead off the arc" (the angle off the last
// radial at the roll-out: all points up to 2 degrees, none at 10). Stopped early, the two distance
// parts count for the share of the arc flown.
#include <optional>
#include <string>
#include <vector>

#include "exercises/Judge.h"

namespace app::exercises {

struct DMEArcAttempt {
    double arcNM = 5;
    double fromRadial = 360, toRadial = 90;
    bool clockwise = true;
    double height = 3000;  // feet above the station, when the samples give none
    double airspeed = 120;
    double timeLimit = 180;  // to be on the arc, seconds
};

class DMEArcJudge : public FlightJudge {
   public:
    static constexpr double kTolerance = 1;  // NM
    static constexpr double kGoodNM = 0.5;   // what the score rewards
    static constexpr double kRollOutDegrees = 10;
    static constexpr double kOntoWindowNM = 1.5;
    static constexpr double kTurnOffArcDegrees = 20;  // of arc before the last radial
    static constexpr double kTurnOffHeading = 20;
    static constexpr double kOvershootDegrees = 30;
    static constexpr double kTotalLimit = 900;
    static constexpr int kWithinPoints = 50, kMeanPoints = 20, kLeadOnPoints = 15, kLeadOffPoints = 15;
    static constexpr double kMeanFull = 0.2, kLeadOnFull = 0.2, kLeadOffFull = 2, kLeadOffZero = 10;

    explicit DMEArcJudge(const DMEArcAttempt& attempt);

    Result result() const override;
    std::vector<Trace> traces() const override;
    std::optional<std::string> hint() const override;

    const DMEArcAttempt& attempt() const { return attempt_; }
    // Degrees of arc the aircraft has come from the first radial the way of the arc (negative before it).
    double progress(engine::Point p) const;
    double span() const { return span_; }
    // The standard-rate turn's radius at the airspeed (the lead onto the arc), NM, and the same as
    // degrees of arc (the lead radials before the last radial).
    double leadNM() const;
    double leadDegrees() const;
    double slantRange(const FlightSample& s) const;  // NM
    std::optional<double> leadOnError() const { return leadOn_; }
    std::optional<double> leadOffError() const { return leadOff_; }
    double meanError() const { return mean_.mean(); }
    double shareWithinGood() const;

   protected:
    void judge(const FlightSample& s) override;

   private:
    double tangent(engine::Point p) const;
    double inboundCourse() const;

    DMEArcAttempt attempt_;
    double span_ = 90;
    double dir_ = 1;
    bool arcDone_ = false;
    double maxProgress_ = 0;
    std::optional<double> leadOn_, leadOff_;
    TimeWeightedMean mean_, within_;
    std::vector<engine::Point> trace_;
};

}  // namespace app::exercises
