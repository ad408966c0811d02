#pragma once
// The randomised start of an attempt, drawn from one seed: where the stations stand, the course asked
// for, where the aircraft starts and how it flies, and the wind (drawn in both levels, so that a seed
// gives the same place either way, and set to nothing in the easy level).
//
// Everything is in feet in the exercise's own frame (x east, y south), with the exercise's station at
// the origin, or for an approach the glide-slope antenna: the screen places that origin on its map.
// The same seed gives the same start on any device; the seed of a new attempt comes from the app's
// one random source (random::newSeed, fixed by the driver's --seed), "Try again" reuses it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Geometry.h"
#include "exercises/Exercise.h"
#include "exercises/Judge.h"

namespace app::exercises {

struct StationPlace {
    enum class Kind { VOR, NDB, Localizer };
    Kind kind = Kind::VOR;
    engine::Point position;  // feet
};

// The approach as the trainer's ILS world lays it out, in feet from the glide-slope antenna: where
// the path aims, where the localizer stands, and the range of starts, the gate and decision height.
struct ILSLayout {
    double GSAntennaHeight = 100;  // the glide path aims this far above the runway
    double localizerBeyondGS = 1195;
    double course = 90;
    double nearestStart = 5000, farthestStart = 6000;
    double gateDistance = 4500;
    double decisionHeight = 200;
    double timeLimit = 120;
};

struct AircraftStart {
    engine::Point position;  // feet
    double heading = 0;
    double airspeed = 120;
    std::optional<double> altitude;  // feet above the runway (approaches)
    std::optional<double> verticalSpeed;
};

struct ExerciseStart {
    ExerciseId exercise = ExerciseId::VORRadial;
    Level level = Level::Easy;
    std::uint32_t seed = 0;
    std::vector<StationPlace> stations;  // the first is the one the exercise is flown on
    double course = 0;                   // the radial, the inbound bearing, the localizer course
    AircraftStart aircraft;
    Wind wind;                     // speed 0 in the easy level
    double windCorrection = 0;     // the right correction for the course, degrees right
    double parSeconds = 0;         // the time to establish that earns every point
    double timeLimit = 0;          // seconds
    std::optional<ILSLayout> ils;  // approaches
    int questions = 0;             // the reading drill, where am I
    // The hold (course: the inbound course), the DME arc (course: the first radial), the wing-tip.
    bool rightTurns = true;
    double arcNM = 0, toRadial = 0;
    bool clockwise = true;
    double bearingChange = 0;
    // Where am I: the aircraft's place and heading for each question, feet.
    std::vector<AircraftStart> places;
};

struct StartOptions {
    ILSLayout ils;
    double airspeed = 120;
};

ExerciseStart generateStart(ExerciseId exercise, Level level, std::uint32_t seed,
                            const StartOptions& options = {});

// The judge of a flown exercise, set up from its start; nothing for the reading drill.
std::unique_ptr<FlightJudge> makeFlightJudge(const ExerciseStart& start);

// The track a perfect flight follows in the plan view, feet (the debrief draws the flown track over it).
std::vector<engine::Point> idealTrack(const ExerciseStart& start);
// The box in which the attempt is flown: the stations, the start and the ideal track, with a margin.
engine::Bounds flyingArea(const ExerciseStart& start);

// The time a pilot needs to turn at standard rate to a 45 degree intercept and fly to within
// `tolerance` degrees of the course from `position` (station at the origin, course measured from it:
// outbound for a radial, or the inbound bearing with `inbound`).
double parTime(engine::Point position, double heading, double course, bool inbound, double tolerance,
               double airspeed);

}  // namespace app::exercises
