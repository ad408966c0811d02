#pragma once
// What names an exercise and its level, the few units the exercises share, and small helpers of
// their arithmetic (the wind correction angle, minutes and seconds for texts).
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace app::exercises {

enum class ExerciseId {
    VORRadial,
    NDBInbound,
    ILSApproach,
    ReadingStreak,
    Hold,
    DMEArc,
    TimeDistance,
    WhereAmI,
};
// Easy: wind off. Hard: wind on, and its correction is judged.
enum class Level { Easy, Hard };

// The names stored in the progress file and used by scripts ("vorRadial", "easy").
const char* exerciseKey(ExerciseId id);
std::optional<ExerciseId> exerciseFromKey(const std::string& key);
const char* levelKey(Level level);
std::optional<Level> levelFromKey(const std::string& key);
// The title shown in the list and on the brief.
const char* exerciseTitle(ExerciseId id);
const char* levelTitle(Level level);  // "Easy", "Hard"
// Every exercise in the order of the list.
const std::vector<ExerciseId>& allExercises();
// True for the exercises flown in a trainer (and judged from flight samples).
bool isFlown(ExerciseId id);
// The exercise's number in a start code (never changes once given out), and back: only the
// exercises of the list (nothing for a number of none).
int exerciseNumber(ExerciseId id);
std::optional<ExerciseId> exerciseFromNumber(int number);

inline constexpr double kFeetPerNM = 6076.1155;
inline constexpr double kKnotsToFeetPerSecond = 1.68781;
inline constexpr double kStandardRateDegPerSecond = 3;

struct Wind {
    double direction = 0;  // from which it blows, degrees
    double speed = 0;      // knots; 0 when the wind is off
};

// The heading correction into the wind that makes the aircraft track `course` at `airspeed`:
// positive to the right of the course. Nothing when the crosswind is stronger than the airspeed.
std::optional<double> windCorrectionAngle(double course, double airspeed, const Wind& wind);

// The radial (bearing from the station at the frame's origin) of a point, exact, 0..360.
double radialOf(engine::Point fromStation);

// The signed difference a - b brought into -180..180.
double angleDiff(double a, double b);
// "1:05" for 65 seconds (whole seconds, rounded down).
std::string clockText(double seconds);
// A course as instruments print it: "060", "360" for north.
std::string courseText(double degrees);

}  // namespace app::exercises
