/*
 * Moves an aircraft through time in small steps. stepOver works out a step from the state without
 * changing it and apply adds one to the state; step does both, and a caller may alter a step in
 * between by using the two itself.
 */
#include "flight/FlightModel.h"

#include <algorithm>
#include <cmath>

#include "engine/Geometry.h"
#include "globals.h"

namespace app::flight {

double FlightState::groundSpeed() const {
    if (!applyWind) return trueAirspeed;
    // Wind and heading both at 0 with 20 knots of wind give a headwind of 20, so 120 knots becomes
    // 100.
    const double relative = fix360(wind.direction - heading);
    // Wind from ahead is positive.
    const double headwind = -std::cos(engine::toRadians(fix360(relative + 180))) * wind.speed;
    return trueAirspeed - headwind;
}

double unitsFlown(double knots, double ms, double feetPerUnit) {
    return knots * kKnotsToFeetPerSecond / feetPerUnit * ms * 0.001;
}

Step FlightModel::stepOver(double ms) const {
    Step s;
    // Everything below uses the capped time, so distance, climb and turn stay in proportion.
    s.ms = std::clamp(ms, 0.0, kMaxStepMs);
    const double h = engine::toRadians(state.heading);
    const double d = unitsFlown(state.trueAirspeed, s.ms, feetPerUnit_);
    s.dx = d * std::sin(h);
    // Y grows southwards, so flying north lowers it.
    s.dy = -d * std::cos(h);
    if (state.applyWind) {
        // The wind carries the aircraft towards where it blows; it never changes the height.
        const double w = unitsFlown(state.wind.speed, s.ms, feetPerUnit_);
        const double towards = engine::toRadians(fix360(state.wind.direction + 180));
        s.dx += w * std::sin(towards);
        s.dy -= w * std::cos(towards);
    }
    s.climb = unitsFlown(state.verticalSpeed * kFeetPerMinuteToKnots, s.ms, feetPerUnitUp_);
    // A full 100 ms step at turn rate 1 turns 0.3 degrees.
    s.turn = kStdRateDegreesPerMs * s.ms * state.turnRate;
    return s;
}

Step FlightModel::step(double ms) {
    const Step s = stepOver(ms);
    apply(s);
    return s;
}

void FlightModel::apply(const Step& s) {
    state.x += s.dx;
    state.y += s.dy;
    state.height += s.climb;
    // Wrapped after adding, to keep the heading from 0 up to but not including 360.
    state.heading = fix360(state.heading + s.turn);
}

}  // namespace app::flight
