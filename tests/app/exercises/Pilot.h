#pragma once
// A pilot for the judges' tables of longer flights (holds, arcs): flies the aircraft a second at a
// time (standard-rate turns, straight legs, a wind) and hands each moment to the judge as the
// screens do, through makeSample with the station at the origin and a foot per map unit.
#include <cmath>
#include <functional>

#include "FlownPath.h"
#include "globals.h"

namespace flown {

using app::fix360;

struct Pilot {
    FlightJudge& judge;
    engine::Point p;
    double heading = 0;
    double course = 0;  // the receiver's course (OBS)
    Wind wind;
    double airspeed = 120;
    double t = 0;
    double height = 0;  // feet above the station (DME slant range); 0: none given
    double rate = kStandardRateDegPerSecond;

    // The ground speed of this heading, feet a second, as a move.
    engine::Point move() const {
        const double h = engine::toRadians(heading);
        const double v = airspeed * kKnotsToFeetPerSecond;
        // The wind blows from its direction toward the reciprocal.
        const double w = engine::toRadians(wind.direction + 180);
        const double ws = wind.speed * kKnotsToFeetPerSecond;
        return {v * std::sin(h) + ws * std::sin(w), -v * std::cos(h) - ws * std::cos(w)};
    }
    FlightSample sample() const {
        AircraftFix fix;
        fix.plan = p;
        fix.heading = heading;
        fix.airspeed = airspeed;
        if (height > 0) fix.altitude = height;
        RadioSetup radio{{0, 0}, course, std::nullopt};
        return makeSample(t, fix, radio, SampleFrame{{0, 0}, 1});
    }
    void observe() {
        if (!judge.done()) judge.observe(sample());
    }
    // One second: turn by `turn` degrees (positive right), then move.
    void step(double turn = 0) {
        heading = fix360(heading + turn);
        const auto m = move();
        p = {p.x + m.x, p.y + m.y};
        t += 1;
        observe();
    }
    void straight(double seconds) {
        for (int i = 0; i < int(std::lround(seconds)) && !judge.done(); ++i) step();
    }
    // A turn the given way (right: true) onto `to`.
    void turnTo(double to, bool right) {
        for (int i = 0; i < 200 && !judge.done(); ++i) {
            double left = fix360(right ? to - heading : heading - to);
            if (left < 1e-9 || left > 360 - 1e-9) return;
            step((right ? 1 : -1) * std::fmin(rate, left));
        }
    }
    // Steers onto the course line through the station toward it (`course` inbound), the heading
    // `wca` degrees into the wind, until the station passes (the distance grows again) or `maxSeconds`.
    void trackInbound(double inbound, double wca, double maxSeconds = 600) {
        double lastDistance = std::hypot(p.x, p.y);
        for (int i = 0; i < maxSeconds && !judge.done(); ++i) {
            // Offset to the right of the course line, feet.
            const double r = engine::toRadians(inbound + 90);
            const double right = p.x * std::sin(r) - p.y * std::cos(r);
            const double want = fix360(inbound + wca + std::fmax(-30, std::fmin(30, -right / 60)));
            const double turn = angleDiff(want, heading);
            step(std::fmax(-rate, std::fmin(rate, turn)));
            const double d = std::hypot(p.x, p.y);
            if (d > lastDistance && d < 0.75 * kNM) return;
            lastDistance = d;
        }
    }
    // Flies on until the judge is done or `seconds` pass.
    void until(const std::function<bool()>& stop, int seconds) {
        for (int i = 0; i < seconds && !judge.done() && !stop(); ++i) step();
    }
};

}  // namespace flown
