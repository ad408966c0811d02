#pragma once
// The aircraft's flight with no display objects: where it is, where it points, how fast it goes
// through the air and up or down, the wind and the turn, stepped by time. The trainers fly their
// aircraft by it, and whatever judges a flight reads the same state.
//
// A step flies the heading it began with (along it at the airspeed, and with the wind when the wind
// is on), then turns by the turn rate. No step is longer than kMaxStepMs, so a frame that comes late
// (the app back from the background, a busy machine) never jumps; the frame clock that measures the
// steps is reset whenever the flight resumes, so time spent away is never flown.
namespace app::flight {

inline constexpr double kKnotsToFeetPerSecond = 1.68781;
inline constexpr double kFeetPerMinuteToKnots = 0.00987473;
inline constexpr double kStdRateDegreesPerMs = 0.003;  // 3 degrees a second per unit of turn rate
inline constexpr double kMaxStepMs = 100;

struct Wind {
    double direction = 0;  // degrees, from which it blows
    double speed = 0;      // knots
};

struct FlightState {
    double x = 0, y = 0;        // plan position in map units, x east and y south
    double height = 0;          // map units up (0 where a trainer has no side view)
    double heading = 0;         // degrees, 0 <= heading < 360
    double trueAirspeed = 120;  // knots through the air; below 0 the aircraft flies backwards
    double verticalSpeed = 0;   // feet per minute, positive up
    Wind wind;
    bool applyWind = false;
    double turnRate = 0;  // multiple of standard rate, positive turns right

    // The airspeed less the wind's part from ahead, as the labels show it (the crosswind part does not
    // enter); the airspeed while the wind is off.
    double groundSpeed() const;
};

// What one step flies.
struct Step {
    double ms = 0;          // the time flown, capped
    double dx = 0, dy = 0;  // map units, x east and y south
    double climb = 0;       // map units of height up
    double turn = 0;        // degrees, positive right
};

// Map units flown in `ms` at `knots` on a map of `feetPerUnit` feet to the unit.
double unitsFlown(double knots, double ms, double feetPerUnit);

class FlightModel {
   public:
    explicit FlightModel(double feetPerUnit) : feetPerUnit_(feetPerUnit), feetPerUnitUp_(feetPerUnit) {}

    FlightState state;
    double feetPerUnit() const { return feetPerUnit_; }
    // Feet a map unit of height stands for (a side view may draw heights larger than lengths).
    double feetPerUnitUp() const { return feetPerUnitUp_; }
    // A new map scale: lengths and heights (the next step flies by it).
    void setScale(double feetPerUnit, double feetPerUnitUp) {
        feetPerUnit_ = feetPerUnit;
        feetPerUnitUp_ = feetPerUnitUp;
    }

    // What `ms` of flight from the state now would fly (never less than 0 nor more than kMaxStepMs).
    Step stepOver(double ms) const;
    // Flies `ms`: the state moves and turns by stepOver(ms), which it gives back.
    Step step(double ms);
    // Moves the state by a step flown elsewhere (as the trainer's aircraft stood it: a map edge may
    // have stopped it).
    void apply(const Step& s);

   private:
    double feetPerUnit_, feetPerUnitUp_;
};

// The time between frames that the flight takes as its step: measured from the last tick or reset,
// never negative. Reset it when the flight starts or resumes (the screen shown, the app back from the
// background), so that the time before is never flown.
class FrameClock {
   public:
    void reset(double nowMs) { last_ = nowMs; }
    double tick(double nowMs) {
        const double dt = nowMs - last_;
        last_ = nowMs;
        return dt < 0 ? 0 : dt;
    }
    double last() const { return last_; }

   private:
    double last_ = 0;
};

}  // namespace app::flight
