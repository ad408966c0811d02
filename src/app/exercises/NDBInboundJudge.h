#pragma once
// Judge of "Track inbound on the 270 degree bearing to the NDB".
//
// Reads the receiver tuned to the NDB: the bearing to the station (what the RMI needle points at, and
// the ADF needle plus the heading) and the relative bearing. The track error is the bearing to the
// station less the course asked for (positive: the course lies to the right); within 10 degrees with
// the station ahead is established. The tracking ends 1 NM before the station, where the needle swings
// too fast to be read; not established by then is a FAIL (the needle swinging through the course
// on the way over the station establishes nothing). Homing (keeping the needle on the nose) in a crosswind
// drifts downwind on a curve and breaks the tolerance; the debrief shows the wind correction angle flown
// against the right one. See CourseTrackJudge for the phases and the score.
#include "exercises/CourseTrackJudge.h"

namespace app::exercises {

struct NDBInboundSetup {
    double course = 0;         // the bearing to the station to track
    double startDistance = 0;  // feet from the station at the start (for the share flown)
    double parSeconds = 60;
    double timeLimit = 240;
    bool judgeWind = false;
    double windCorrection = 0;
};

class NDBInboundJudge : public CourseTrackJudge {
   public:
    static constexpr double kTolerance = 10;
    static constexpr double kEndDistanceNM = 1;
    // The needle reads whole degrees, and a steady offset grows in degrees as the station nears.
    static constexpr double kFullPointsDeviation = 3;
    static constexpr Weights kEasy{30, 70, 0}, kHard{20, 50, 30};

    // The attempt's course is the bearing to the station; startDistance (feet from the station at
    // the start) measures the share flown.
    NDBInboundJudge(const CourseAttempt& attempt, double startDistance);

   protected:
    double deviation(const FlightSample& s) const override;
    std::optional<std::string> conditionBroken(const FlightSample& s) const override;
    bool finished(const FlightSample& s) const override;
    std::optional<std::string> tooLateToEstablish(const FlightSample& s) const override;
    double completion() const override;
    std::optional<std::string> conditionHint(const FlightSample& s) const override;
    // The nose held off the needle: what a pilot tracking the bearing holds into the wind.
    double windCorrectionOf(const FlightSample& s) const override;
    void judge(const FlightSample& s) override;

   private:
    double startDistance_;
    double lastDistance_ = 0;
};

}  // namespace app::exercises
