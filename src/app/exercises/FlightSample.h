#pragma once
// One moment of an attempt as the judges see it: where the aircraft is, how it flies, and what the
// receiver tuned to the exercise's station shows at that moment.
//
// Positions are in feet in the exercise's own frame (x east, y south, the origin where the exercise
// put its station), so that a judge reads the same numbers whichever trainer's map, and whichever
// scale of map units, the attempt was flown on. The instrument values are read through the receiver
// functions (nav/Receiver.h) from the same map positions the navigation display reads.
#include <optional>

#include "engine/Geometry.h"
#include "nav/Receiver.h"

namespace app::exercises {

struct FlightSample {
    double t = 0;                         // seconds since the attempt began
    engine::Point position;               // feet, exercise frame
    double heading = 0;                   // degrees
    double airspeed = 0;                  // true airspeed, knots
    std::optional<double> altitude;       // feet above the runway (approaches)
    std::optional<double> verticalSpeed;  // feet per minute, positive up
    double distance = 0;                  // feet from the station
    // The receiver tuned to the exercise's station with its course set to the course asked for.
    nav::Reading nav;
};

// Where the aircraft is and how it flies, in the map's own units, as the trainer's flight knows it.
struct AircraftFix {
    engine::Point plan;                    // map units
    std::optional<engine::Point> profile;  // profile view, map units (approaches)
    double heading = 0;
    double airspeed = 0;
    std::optional<double> altitude;  // feet above the runway
    std::optional<double> verticalSpeed;
    double aboveStation = 0;  // map units above the station (the cone over a VOR, the DME's slant)
};

// The exercise's receiver in the map's own units.
struct RadioSetup {
    engine::Point station;                   // plan position of the station (the localizer antenna)
    double course = 0;                       // the course asked for
    std::optional<engine::Point> GSAntenna;  // profile position of the glide-slope antenna
    double profileHeightScale = 1;           // the profile view draws heights this many times larger
};

// How map units relate to the exercise's frame: the map point of the frame's origin and its scale.
struct SampleFrame {
    engine::Point origin;
    double feetPerUnit = 1;
};

// The sample of this moment. `before` is the previous sample of the attempt (the glide-slope needles
// hold their place outside their range).
FlightSample makeSample(double t, const AircraftFix& fix, const RadioSetup& radio, const SampleFrame& frame,
                        const FlightSample* before = nullptr,
                        nav::ReceiverMode mode = nav::ReceiverMode::Trainer);

}  // namespace app::exercises
