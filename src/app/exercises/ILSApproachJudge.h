#pragma once
// Judge of an ILS approach graded at decision height.
//
// Reads the receiver tuned to the localizer with its glide slope: both needles as a fraction of full
// scale (the glide slope on the HSI's two-dot scale), the GS flag, and the aircraft's place along the
// course and height above the runway.
//
// Rule: Intercepting until the final approach fix (the gate, a distance before the glide-slope
// antenna along the course). From the gate to decision height both needles must stay within
// three-quarter scale (and the GS flag hidden): Established while they are, Off course while either is
// out (the first time breaks the tolerance). Done at decision height, where the judge stops; also done
// (and failed) when the aircraft passes the antenna above decision height or is not there within the
// time limit. PASS when decision height was reached without a break.
//
// Score: "Localizer" and "Glide slope", each from the mean deflection from the gate to decision
// height (all points up to a tenth of full scale, none at three-quarter scale; each sample counted up
// to full scale), and "At decision height" from both deflections there, by the same line. Stopped
// early, the first two count for the share of the approach flown and the last gives nothing.
#include <optional>

#include "exercises/Judge.h"

namespace app::exercises {

struct ILSApproachSetup {
    engine::Point GSAntenna;       // plan position of the glide-slope antenna, feet
    double GSAntennaHeight = 100;  // feet above the runway at which the glide path aims
    double course = 90;
    double gateDistance = 4500;   // feet before the antenna along the course
    double decisionHeight = 200;  // feet above the runway
    double timeLimit = 300;       // seconds
};

class ILSApproachJudge : public FlightJudge {
   public:
    static constexpr double kToleranceFraction = 0.75;
    static constexpr double kFullPointsFraction = 0.1;
    static constexpr double kHintFraction = 0.2;
    static constexpr int kLocalizerPoints = 35, kGlideSlopePoints = 35, kDecisionPoints = 30;

    explicit ILSApproachJudge(const ILSApproachSetup& setup) : setup_(setup) {}

    Result result() const override;
    std::vector<Trace> traces() const override;
    std::optional<std::string> hint() const override;

    // Feet to the antenna along the course (negative past it).
    double alongDistance(const FlightSample& s) const;
    std::optional<double> gateTime() const { return gateAt_; }

   protected:
    void judge(const FlightSample& s) override;

   private:
    std::optional<std::string> outOfTolerance(const FlightSample& s) const;
    double completion() const;

    ILSApproachSetup setup_;
    std::optional<double> gateAt_;
    struct AtDH {
        double t, localizer, glideSlope;
    };
    std::optional<AtDH> atDH_;
    TimeWeightedMean localizer_, glideSlope_;
    std::vector<engine::Point> locTrace_, gsTrace_;
    double lastAlong_ = 0;
    double prevLoc_ = 0, prevGs_ = 0, loc_ = 0, gs_ = 0;
};

}  // namespace app::exercises
