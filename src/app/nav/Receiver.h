#pragma once
// The arithmetic of the navigation receivers, apart from any display: what a VOR, ADF or ILS receiver
// tuned to one station makes of the aircraft's place and heading and of the selected course.
//
// Reads: the aircraft's position in a plan frame (x east, y south; any unit, the same for the station),
// its heading, the station's position, the selected course (OBS) and, for a glide slope, the aircraft
// and the glide-slope antenna in a profile frame (x as in the plan, y down).
// Gives: the bearing to the station, the radial the aircraft is on, the course deviation and the CDI
// deflection, the TO/FROM/NAV flag, the relative bearing an ADF needle shows, the glide-path angle and
// the glide-slope needle, pointer and flag; and, for judging, each deflection as a fraction of its
// full scale.
//
// The navigation display draws these numbers and the exercises judge and plot them: both call these
// functions, so the two can never disagree. Every function is pure.
#include <optional>

#include "engine/Geometry.h"

namespace app::nav {

// How sensitive the receivers are. Trainer is the classroom scale (a localizer as wide as a VOR, a
// glide slope readable from far off the path); a receiver as sensitive as in the aircraft joins it as
// another mode with its own scales, and every function below takes the mode for that reason.
enum class ReceiverMode { Trainer };

enum class Flag { TO, FROM, NAV };
const char* flagName(Flag flag);

// Full-scale deflections, in display units.
inline constexpr double kCDIFullScale = 50;        // course deviation: 5 units a degree, full at 10 deg
inline constexpr double kGSPointerFullScale = 40;  // HSI glide-slope pointer: two dots of 20 units
inline constexpr double kGSNeedleLimit = 27;       // VOR-face glide-slope needle, degrees of turn
inline constexpr double kGlidePathDegrees = 3;

// Bearing from the aircraft to the station in whole degrees, kept in 90..450 (not reduced to 0..359:
// readers reduce it with fix360).
double bearingTo(engine::Point aircraft, engine::Point station, ReceiverMode mode = ReceiverMode::Trainer);
// The radial the aircraft is on (the bearing from the station), 0..359.
double radialFrom(double brgTo);
// Selected course minus the radial, folded into -90..90 so that a positive deviation means the course
// lies to the right of an aircraft heading along the course, inbound or outbound.
double courseDeviation(double OBS, double brgTo);
// The deviation in display units, -50..50.
double cdiDeflection(double deviation, ReceiverMode mode = ReceiverMode::Trainer);
// FROM while the radial is less than 85 deg from the course, TO while it is less than 85 deg from its
// reciprocal, NAV in the two bands about the abeam radials between.
Flag toFromFlag(double OBS, double brgFrom);
// Where an ADF needle points, clockwise from the nose, 0 up to 360.
double relativeBearing(double brgTo, double heading);
// Straight-line distance between aircraft and station, in the frame's unit.
double distance(engine::Point aircraft, engine::Point station);

// Angle, in degrees below the horizontal, at which the aircraft sees the glide-slope antenna in the
// profile frame: 3 on the path, more above it. One decimal in the trainer mode.
double glidePathAngle(engine::Point aircraftProfile, engine::Point antenna,
                      ReceiverMode mode = ReceiverMode::Trainer);

struct GlideSlopeIndication {
    double needle = 0;   // VOR face: needle turn about its hinge, positive = free end down (fly down)
    double pointer = 0;  // HSI face: pointer below the scale's centre, display units
};
// The needles for the angle; nothing outside the receiver's range, where they stay where they were.
std::optional<GlideSlopeIndication> glideSlopeIndication(double glidePathAngle,
                                                         ReceiverMode mode = ReceiverMode::Trainer);
// The indication the needles show after this angle, given what they showed before.
GlideSlopeIndication heldGlideSlope(double glidePathAngle, GlideSlopeIndication before,
                                    ReceiverMode mode = ReceiverMode::Trainer);
bool glideSlopeFlag(double glidePathAngle, ReceiverMode mode = ReceiverMode::Trainer);

// Deflections as a fraction of full scale (-1..1), the measure the checkride tolerances use
// ("three-quarter scale" is 0.75). The glide slope is measured on the HSI's two-dot scale; positive
// means the aircraft is above the path (the pointer sits low: fly down).
double cdiFraction(double deflection, ReceiverMode mode = ReceiverMode::Trainer);
double glideSlopeFraction(const GlideSlopeIndication& gs, ReceiverMode mode = ReceiverMode::Trainer);

// One receiver tuned to one station, read at one moment.
struct Tuning {
    engine::Point aircraft;  // plan frame
    double heading = 0;
    engine::Point station;  // plan frame
    double OBS = 0;         // the course the deviation is measured from
    // For an ILS receiver: the aircraft and the glide-slope antenna in the profile frame.
    std::optional<engine::Point> aircraftProfile;
    std::optional<engine::Point> GSAntenna;
};

struct Reading {
    double brgTo = 0;    // 90..450
    double brgFrom = 0;  // radial, 0..359
    double courseDeviation = 0;
    double cdiDeflection = 0;
    double cdiFraction = 0;
    Flag flag = Flag::NAV;
    double relativeBearing = 0;
    double distance = 0;  // frame units
    // Glide slope (ILS receivers only; hasGlideSlope false otherwise).
    bool hasGlideSlope = false;
    double glidePathAngle = 0;
    GlideSlopeIndication glideSlope;  // as held by the needles
    double glideSlopeFraction = 0;
    bool GSFlag = false;
};

// Everything the receiver shows. `before` is the previous reading of the same receiver, whose
// glide-slope needles stay put while the angle is outside their range (none: they rest at centre).
Reading read(const Tuning& tuning, const Reading* before = nullptr,
             ReceiverMode mode = ReceiverMode::Trainer);

}  // namespace app::nav
