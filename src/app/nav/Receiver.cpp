/*
 * Computes what the navigation instruments show from the positions of aircraft and station, the
 * selected course and the heading. The functions keep no state; read() runs them in order, since
 * the bearing to the station feeds the deviation, the flag and the relative bearing. The receiver
 * mode picks between two sets of rules, Trainer and Realistic. The one value carried over from an
 * earlier reading is the glide slope indication, which the caller passes back in.
 */
#include "nav/Receiver.h"

#include <cmath>

#include "globals.h"

namespace app::nav {

const char* receiverModeName(ReceiverMode mode) {
    return mode == ReceiverMode::Realistic ? "Realistic" : "Trainer";
}

const char* flagName(Flag flag) {
    switch (flag) {
        case Flag::TO:
            return "TO";
        case Flag::FROM:
            return "FROM";
        case Flag::None:
            return "none";
        // Leaves the switch for the final return, which also serves a value outside the enum.
        case Flag::NAV:
            break;
    }
    return "NAV";
}

// The result is not brought into one turn: the realistic form runs from 90 to 450. With y growing
// downwards, an aircraft due east of the station gives 0 + 270 = 270, and one due south gives 90 +
// 270 = 360. Trainer bearings are whole degrees.
double bearingTo(engine::Point aircraft, engine::Point station, ReceiverMode mode) {
    // Direction of the station-to-aircraft vector from east, turned into the compass bearing from the
    // aircraft back to the station.
    if (mode == ReceiverMode::Trainer) return calcBRGTo(aircraft.x, aircraft.y, station.x, station.y) + 270;
    return engine::toDegrees(std::atan2(aircraft.y - station.y, aircraft.x - station.x)) + 270;
}

double radialFrom(double brgTo) { return fix360(brgTo + 180); }

double courseDeviation(double OBS, double brgTo) {
    double d = OBS - brgTo + 180;  // the course minus the radial the aircraft is on
    // One turn is enough for a course of 0 to 360 and a realistic bearing of 90 to 450, as the
    // difference then lies between -270 and 450.
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    // Folded so that the sign tells on which side the course lies whether flying to or from.
    if (d > 90)
        d = 180 - d;
    else if (d < -90)
        d = -d - 180;
    return d;
}

double cdiDeflection(double deviation, ReceiverMode mode, Beam beam) {
    if (mode == ReceiverMode::Trainer) {
        // Five units a degree, full scale at 10 degrees.
        if (deviation > 10) return kCDIFullScale;
        if (deviation < -10) return -kCDIFullScale;
        return 5 * deviation;
    }
    const double full = beam == Beam::Localizer ? kLocalizerFullScaleDegrees : kVORFullScaleDegrees;
    // The limit pins the needle at full scale beyond the beam's width; half of that width gives
    // half of full scale.
    return kCDIFullScale * setToWithinLimits(deviation / full, -1, 1);
}

// TO and FROM each cover 170 degrees, which leaves NAV for 5 degrees on either side of the line
// square to the course. For course 100 the limits are 15 and 185: radial 120 gives FROM, and
// radial 300 less 180 is 120 again, so TO.
Flag toFromFlag(double OBS, double brgFrom) {
    const double lo = fix360(OBS - 90) + 5;
    const double hi = fix360(OBS + 90) - 5;
    if (withinRange(brgFrom, lo, hi)) return Flag::FROM;
    if (withinRange(brgFrom - 180, lo, hi)) return Flag::TO;
    return Flag::NAV;
}

// The trainer's flag depends on course and bearing alone and ignores both beam and overhead. A
// realistic localizer has no TO or FROM: it shows either NAV or no flag, and overhead plays no
// part.
Flag courseFlag(double OBS, double brgTo, ReceiverMode mode, Beam beam, bool overhead) {
    if (mode == ReceiverMode::Trainer) return toFromFlag(OBS, radialFrom(brgTo));
    if (beam == Beam::Localizer)
        // The folded deviation is the angle off the course line, in front of the antenna or behind it.
        return std::fabs(courseDeviation(OBS, brgTo)) > kLocalizerCoverageDegrees ? Flag::NAV : Flag::None;
    if (overhead) return Flag::NAV;
    return toFromFlag(OBS, radialFrom(brgTo));
}

// Both arguments must be in the same unit. A height of zero or less has no cone, even at distance
// zero.
bool inConeOfConfusion(double groundDistance, double height) {
    // Within the cone when the aircraft is nearer the vertical than the cone's half-angle.
    return height > 0 && std::fabs(groundDistance) < coneOfConfusionRadius(height);
}

double coneOfConfusionRadius(double height) {
    return height > 0 ? height * std::tan(engine::toRadians(kConeOfConfusionDegrees)) : 0;
}

double dmeDistance(double groundDistance, double height, ReceiverMode mode) {
    // The realistic value is the slant range: 3 along the ground and 4 up give 5, so it does not
    // fall to zero overhead.
    return mode == ReceiverMode::Trainer ? groundDistance : std::hypot(groundDistance, height);
}

double relativeBearing(double brgTo, double heading) { return fix360(brgTo - heading); }

double distance(engine::Point aircraft, engine::Point station) {
    return std::hypot(aircraft.x - station.x, aircraft.y - station.y);
}

double glidePathAngle(engine::Point aircraftProfile, engine::Point antenna, ReceiverMode mode,
                      double heightScale) {
    // Profile y grows downwards, so an aircraft above the antenna gives a positive angle. Dividing
    // by the scale undoes a stretched height: 30 units up at scale 10, with the antenna 60 units
    // ahead, is atan(3 / 60), about 2.86 degrees. An aircraft past the antenna gets more than 90.
    const double dy = (antenna.y - aircraftProfile.y) / (heightScale > 0 ? heightScale : 1);
    const double phi = engine::toDegrees(std::atan2(dy, antenna.x - aircraftProfile.x));
    return mode == ReceiverMode::Trainer ? roundAndTrunc(phi, 1) : phi;
}

std::optional<GlideSlopeIndication> glideSlopeIndication(double phi, ReceiverMode mode) {
    if (mode == ReceiverMode::Realistic) {
        // Behind the path's origin there is no path to be above or below.
        if (!(std::fabs(phi) < 90)) return std::nullopt;
        const double f = setToWithinLimits((phi - kGlidePathDegrees) / kGlideSlopeFullScaleDegrees, -1, 1);
        return GlideSlopeIndication{kGSNeedleLimit * f, kGSPointerFullScale * f};
    }
    if (!(phi > -27 && phi < 27)) return std::nullopt;
    // One degree above the path gives 4, for needle and pointer alike; each is then held to its
    // own limit.
    const double e = 4 * (phi - kGlidePathDegrees);  // needle degrees (or pointer units) per degree off
    return GlideSlopeIndication{setToWithinLimits(e, -kGSNeedleLimit, kGSNeedleLimit),
                                setToWithinLimits(e, -kGSPointerFullScale, kGSPointerFullScale)};
}

GlideSlopeIndication heldGlideSlope(double phi, GlideSlopeIndication before, ReceiverMode mode) {
    // Where the angle gives no indication the needles stay where they were.
    return glideSlopeIndication(phi, mode).value_or(before);
}

bool glideSlopeFlag(double phi, ReceiverMode mode) {
    if (mode == ReceiverMode::Realistic)
        return !(phi >= kGlideSlopeLowestDegrees && phi <= kGlideSlopeHighestDegrees);
    // The trainer's flag has its own limits, apart from those of the needles: at 27.5 degrees they
    // are already held, but the flag is not yet shown.
    return phi > 28 && phi < 180;
}

double cdiFraction(double deflection, ReceiverMode) { return deflection / kCDIFullScale; }

double glideSlopeFraction(const GlideSlopeIndication& gs, ReceiverMode) {
    return gs.pointer / kGSPointerFullScale;
}

// The earlier reading may be null. Each result is stored before a later step uses it, so the order
// matters: the distance, for example, is needed for the cone test in the flag.
Reading read(const Tuning& t, const Reading* before, ReceiverMode mode) {
    Reading r;
    r.brgTo = bearingTo(t.aircraft, t.station, mode);
    r.brgFrom = radialFrom(r.brgTo);
    r.courseDeviation = courseDeviation(t.OBS, r.brgTo);
    r.cdiDeflection = cdiDeflection(r.courseDeviation, mode, t.beam);
    r.cdiFraction = cdiFraction(r.cdiDeflection, mode);
    r.distance = distance(t.aircraft, t.station);
    r.flag = courseFlag(t.OBS, r.brgTo, mode, t.beam, inConeOfConfusion(r.distance, t.height));
    r.relativeBearing = relativeBearing(r.brgTo, t.heading);
    r.DME = dmeDistance(r.distance, t.height, mode);
    // Both the profile position and the antenna are needed; otherwise the glide slope members keep
    // their defaults and hasGlideSlope tells the caller not to use them.
    if (t.aircraftProfile && t.GSAntenna) {
        r.hasGlideSlope = true;
        r.glidePathAngle = glidePathAngle(*t.aircraftProfile, *t.GSAntenna, mode, t.profileHeightScale);
        // Only an earlier reading that had a glide slope can be held; without one the needles
        // start from the default indication.
        r.glideSlope = heldGlideSlope(
            r.glidePathAngle, before && before->hasGlideSlope ? before->glideSlope : GlideSlopeIndication{},
            mode);
        r.glideSlopeFraction = glideSlopeFraction(r.glideSlope, mode);
        r.GSFlag = glideSlopeFlag(r.glidePathAngle, mode);
    }
    return r;
}

}  // namespace app::nav
