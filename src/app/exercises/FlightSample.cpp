/*
 * Builds one sample by reading the receiver in map units, then bringing the position and distance
 * into feet.
 */
#include "exercises/FlightSample.h"

namespace app::exercises {

FlightSample makeSample(double t, const AircraftFix& fix, const RadioSetup& radio, const SampleFrame& frame,
                        const FlightSample* before, nav::ReceiverMode mode) {
    nav::Tuning tuning;
    tuning.aircraft = fix.plan;
    tuning.heading = fix.heading;
    tuning.station = radio.station;
    tuning.OBS = radio.course;
    tuning.aircraftProfile = fix.profile;
    tuning.GSAntenna = radio.GSAntenna;
    tuning.profileHeightScale = radio.profileHeightScale;
    tuning.height = fix.aboveStation;

    FlightSample s;
    s.t = t;
    // Shifted before scaling: with the origin at (100, 50) and 20 feet per unit, map point (110,
    // 40) becomes (200, -200), north-east of the origin.
    s.position = {(fix.plan.x - frame.origin.x) * frame.feetPerUnit,
                  (fix.plan.y - frame.origin.y) * frame.feetPerUnit};
    s.heading = fix.heading;
    s.airspeed = fix.airspeed;
    s.altitude = fix.altitude;
    s.verticalSpeed = fix.verticalSpeed;
    // An attempt's first sample has no earlier reading to pass on.
    s.nav = nav::read(tuning, before ? &before->nav : nullptr, mode);
    s.distance = s.nav.distance * frame.feetPerUnit;
    return s;
}

}  // namespace app::exercises
