#pragma once
// Judge of "Intercept the 060 radial outbound and track it for 2 minutes".
//
// Reads the receiver tuned to the VOR with its course set to the radial: the CDI deflection (as
// degrees of deviation, 10 at full scale) and the TO/FROM flag. Established while the needle is within
// three-quarter scale (7.5 degrees) with the FROM flag; the tracking lasts two minutes from the moment
// of establishing. See CourseTrackJudge for the phases and the score.
#include "exercises/CourseTrackJudge.h"

namespace app::exercises {

class VORRadialJudge : public CourseTrackJudge {
   public:
    static constexpr double kFullScaleDegrees = 10;
    static constexpr double kToleranceFraction = 0.75;  // three-quarter scale
    static constexpr double kTolerance = kFullScaleDegrees * kToleranceFraction;
    static constexpr double kTrackSeconds = 120;
    static constexpr double kFullPointsDeviation = 1.5;
    static constexpr Weights kEasy{40, 60, 0}, kHard{30, 50, 20};

    // The attempt's course is the radial.
    explicit VORRadialJudge(const CourseAttempt& attempt);

   protected:
    double deviation(const FlightSample& s) const override;
    std::optional<std::string> conditionBroken(const FlightSample& s) const override;
    bool finished(const FlightSample& s) const override;
    double completion() const override;
    std::optional<std::string> conditionHint(const FlightSample& s) const override;
};

}  // namespace app::exercises
