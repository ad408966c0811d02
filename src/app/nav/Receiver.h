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

// How sensitive the receivers are.
// - Trainer, the classroom scale: bearings in whole degrees, a localizer as wide as a VOR (full scale
//   at 10 degrees), a glide slope read to a tenth of a degree and full scale 10 degrees off the path,
//   aimed at an antenna 100 ft above the runway; the DME gives the distance over the ground.
// - Realistic, as in the aircraft: bearings unrounded, a localizer at full scale 2.5 degrees either
//   side (0.5 degree a dot) without TO/FROM, a glide slope at full scale 0.7 degrees either side of a
//   path that starts on the runway at the touchdown point, flagged behind it and outside the
//   1.35-5.25 degree sector it covers; a VOR flagged in the cone of confusion overhead; the DME gives
//   the slant range.
enum class ReceiverMode { Trainer, Realistic };
const char* receiverModeName(ReceiverMode mode);  // "Trainer", "Realistic"

// What the course deviation is measured from: a VOR's radials or a localizer's beam.
enum class Beam { VOR, Localizer };

// The flag window of a CDI: TO, FROM, the red NAV warning, or nothing (a realistic localizer has no
// TO/FROM).
enum class Flag { TO, FROM, NAV, None };
const char* flagName(Flag flag);

// Full-scale deflections, in display units.
inline constexpr double kCDIFullScale = 50;        // course deviation: five dots of 10 units either side
inline constexpr double kGSPointerFullScale = 40;  // HSI glide-slope pointer: two dots of 20 units
inline constexpr double kGSNeedleLimit = 27;       // VOR-face glide-slope needle, degrees of turn
inline constexpr double kGlidePathDegrees = 3;

// The realistic receivers' scales and limits.
inline constexpr double kVORFullScaleDegrees = 10;         // both modes: 2 degrees a dot
inline constexpr double kLocalizerFullScaleDegrees = 2.5;  // 0.5 degree a dot
inline constexpr double kLocalizerCoverageDegrees = 35;    // either side of the course, front and back
inline constexpr double kGlideSlopeFullScaleDegrees = 0.7;
// The glide slope is usable from 0.45 to 1.75 times the path angle above the horizon; below and above
// (where false paths lie) the GS flag shows.
inline constexpr double kGlideSlopeLowestDegrees = 0.45 * kGlidePathDegrees;   // 1.35
inline constexpr double kGlideSlopeHighestDegrees = 1.75 * kGlidePathDegrees;  // 5.25
// A VOR's signal is unusable in the cone above it: within this angle of the vertical.
inline constexpr double kConeOfConfusionDegrees = 40;

// Bearing from the aircraft to the station, kept in 90..450 (not reduced to 0..359: readers reduce it
// with fix360): in whole degrees (taken down) on the trainer's receivers, unrounded on realistic ones.
double bearingTo(engine::Point aircraft, engine::Point station, ReceiverMode mode = ReceiverMode::Trainer);
// The radial the aircraft is on (the bearing from the station), 0 up to 360.
double radialFrom(double brgTo);
// Selected course minus the radial, folded into -90..90 so that a positive deviation means the course
// lies to the right of an aircraft heading along the course, inbound or outbound (on a localizer:
// on the front course flown inbound and on the back course flown outbound).
double courseDeviation(double OBS, double brgTo);
// The deviation in display units, -50..50: full scale at 10 degrees, except on a realistic localizer
// (2.5 degrees).
double cdiDeflection(double deviation, ReceiverMode mode = ReceiverMode::Trainer, Beam beam = Beam::VOR);
// FROM while the radial is less than 85 deg from the course, TO while it is less than 85 deg from its
// reciprocal, NAV in the two bands about the abeam radials between.
Flag toFromFlag(double OBS, double brgFrom);
// What the flag window of a receiver tuned to a VOR or a localizer shows. On the trainer's receivers
// both show TO/FROM/NAV as above. Realistic: a VOR adds the NAV flag within the cone of confusion
// (`overhead`); a localizer shows no TO/FROM, only the NAV flag outside its coverage (more than 35
// degrees off the course line, front or back).
Flag courseFlag(double OBS, double brgTo, ReceiverMode mode = ReceiverMode::Trainer, Beam beam = Beam::VOR,
                bool overhead = false);
// Whether an aircraft `height` above a VOR and `groundDistance` from it (the same unit) is in the cone
// of confusion.
bool inConeOfConfusion(double groundDistance, double height);
// How far from a VOR, over the ground, the cone of confusion reaches at `height` above it (the same
// unit): its footprint's radius; 0 at no height.
double coneOfConfusionRadius(double height);
// What a DME shows, in the unit given: the distance over the ground on the trainer's receivers, the
// slant range from the aircraft `height` above the station on realistic ones.
double dmeDistance(double groundDistance, double height, ReceiverMode mode = ReceiverMode::Trainer);
// Where an ADF needle points, clockwise from the nose, 0 up to 360.
double relativeBearing(double brgTo, double heading);
// Straight-line distance between aircraft and station, in the frame's unit.
double distance(engine::Point aircraft, engine::Point station);

// Angle, in degrees below the horizontal, at which the aircraft sees the glide path's reference point
// in the profile frame: 3 on the path, more above it, near 180 past it. The trainer's reference is
// the antenna 100 ft above the runway and its angle is rounded to one decimal; the realistic one is
// the path's origin on the runway at the touchdown point, unrounded. `heightScale`: the profile frame
// draws heights this many times larger than lengths (the angle is taken in true proportions).
double glidePathAngle(engine::Point aircraftProfile, engine::Point antenna,
                      ReceiverMode mode = ReceiverMode::Trainer, double heightScale = 1);

struct GlideSlopeIndication {
    double needle = 0;   // VOR face: needle turn about its hinge, positive = free end down (fly down)
    double pointer = 0;  // HSI face: pointer below the scale's centre, display units
};
// The needles for the angle; nothing outside the receiver's range, where they stay where they were
// (trainer: beyond 27 degrees either way; realistic: behind the reference point). Trainer: 4 units
// (and degrees of needle) per degree off the path; realistic: full scale 0.7 degree off it.
std::optional<GlideSlopeIndication> glideSlopeIndication(double glidePathAngle,
                                                         ReceiverMode mode = ReceiverMode::Trainer);
// The indication the needles show after this angle, given what they showed before.
GlideSlopeIndication heldGlideSlope(double glidePathAngle, GlideSlopeIndication before,
                                    ReceiverMode mode = ReceiverMode::Trainer);
// Trainer: above 28 degrees (and behind the antenna, above it). Realistic: behind the reference
// point, and outside 1.35..5.25 degrees above the horizon.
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
    // For an ILS receiver: the aircraft and the glide path's reference point in the profile frame.
    std::optional<engine::Point> aircraftProfile;
    std::optional<engine::Point> GSAntenna;
    // A localizer's beam, or a VOR's radials (the default; also when a glide slope is given).
    Beam beam = Beam::VOR;
    // The aircraft's height above the station, in plan-frame units (the cone of confusion, the slant
    // range of the DME).
    double height = 0;
    // Heights in the profile frame are drawn this many times larger than lengths.
    double profileHeightScale = 1;
};

struct Reading {
    double brgTo = 0;    // 90..450
    double brgFrom = 0;  // radial, 0..359
    double courseDeviation = 0;
    double cdiDeflection = 0;
    double cdiFraction = 0;
    Flag flag = Flag::NAV;
    double relativeBearing = 0;
    double distance = 0;  // over the ground, frame units
    double DME = 0;       // what the DME shows, frame units (slant range on realistic receivers)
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
