#include "nav/Receiver.h"

#include <cmath>

#include "globals.h"

namespace app::nav {

const char* flagName(Flag flag) {
    switch (flag) {
        case Flag::TO:
            return "TO";
        case Flag::FROM:
            return "FROM";
        case Flag::NAV:
            break;
    }
    return "NAV";
}

double bearingTo(engine::Point aircraft, engine::Point station, ReceiverMode) {
    // Direction of the station-to-aircraft vector from east, turned into the compass bearing from the
    // aircraft back to the station.
    return calcBRGTo(aircraft.x, aircraft.y, station.x, station.y) + 270;
}

double radialFrom(double brgTo) { return fix360(brgTo + 180); }

double courseDeviation(double OBS, double brgTo) {
    double d = OBS - brgTo + 180;  // the course minus the radial the aircraft is on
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

double cdiDeflection(double deviation, ReceiverMode) {
    // Five units a degree, full scale at 10 degrees.
    if (deviation > 10) return kCDIFullScale;
    if (deviation < -10) return -kCDIFullScale;
    return 5 * deviation;
}

Flag toFromFlag(double OBS, double brgFrom) {
    const double lo = fix360(OBS - 90) + 5;
    const double hi = fix360(OBS + 90) - 5;
    if (withinRange(brgFrom, lo, hi)) return Flag::FROM;
    if (withinRange(brgFrom - 180, lo, hi)) return Flag::TO;
    return Flag::NAV;
}

double relativeBearing(double brgTo, double heading) { return fix360(brgTo - heading); }

double distance(engine::Point aircraft, engine::Point station) {
    return std::hypot(aircraft.x - station.x, aircraft.y - station.y);
}

double glidePathAngle(engine::Point aircraftProfile, engine::Point antenna, ReceiverMode) {
    double phi = engine::toDegrees(std::atan2(antenna.y - aircraftProfile.y, antenna.x - aircraftProfile.x));
    return roundAndTrunc(phi, 1);
}

std::optional<GlideSlopeIndication> glideSlopeIndication(double phi, ReceiverMode) {
    if (!(phi > -27 && phi < 27)) return std::nullopt;
    const double e = 4 * (phi - kGlidePathDegrees);  // needle degrees (or pointer units) per degree off
    return GlideSlopeIndication{setToWithinLimits(e, -kGSNeedleLimit, kGSNeedleLimit),
                                setToWithinLimits(e, -kGSPointerFullScale, kGSPointerFullScale)};
}

GlideSlopeIndication heldGlideSlope(double phi, GlideSlopeIndication before, ReceiverMode mode) {
    return glideSlopeIndication(phi, mode).value_or(before);
}

bool glideSlopeFlag(double phi, ReceiverMode) { return phi > 28 && phi < 180; }

double cdiFraction(double deflection, ReceiverMode) { return deflection / kCDIFullScale; }

double glideSlopeFraction(const GlideSlopeIndication& gs, ReceiverMode) {
    return gs.pointer / kGSPointerFullScale;
}

Reading read(const Tuning& t, const Reading* before, ReceiverMode mode) {
    Reading r;
    r.brgTo = bearingTo(t.aircraft, t.station, mode);
    r.brgFrom = radialFrom(r.brgTo);
    r.courseDeviation = courseDeviation(t.OBS, r.brgTo);
    r.cdiDeflection = cdiDeflection(r.courseDeviation, mode);
    r.cdiFraction = cdiFraction(r.cdiDeflection, mode);
    r.flag = toFromFlag(t.OBS, r.brgFrom);
    r.relativeBearing = relativeBearing(r.brgTo, t.heading);
    r.distance = distance(t.aircraft, t.station);
    if (t.aircraftProfile && t.GSAntenna) {
        r.hasGlideSlope = true;
        r.glidePathAngle = glidePathAngle(*t.aircraftProfile, *t.GSAntenna, mode);
        r.glideSlope = heldGlideSlope(
            r.glidePathAngle, before && before->hasGlideSlope ? before->glideSlope : GlideSlopeIndication{},
            mode);
        r.glideSlopeFraction = glideSlopeFraction(r.glideSlope, mode);
        r.GSFlag = glideSlopeFlag(r.glidePathAngle, mode);
    }
    return r;
}

}  // namespace app::nav
