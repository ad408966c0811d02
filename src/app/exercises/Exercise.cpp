/*
 * Holds the lookup tables that tie each exercise to its key, title and number, and the angle, wind
 * and text helpers the judges build on. The table lookups scan one small table, and an unknown id
 * or key gives an empty value instead of an error. Angles are in degrees, with the station at the
 * origin.
 */
#include "exercises/Exercise.h"

#include <cmath>

#include "engine/Geometry.h"
#include "globals.h"

namespace app::exercises {

namespace {
// One row per exercise. A new exercise needs a row here and an entry in allExercises(): without
// the row its number is -1 and its key and title are empty.
struct Names {
    ExerciseId id;
    const char* key;
    const char* title;
    int number;  // in start codes
};
constexpr Names kNames[] = {
    {ExerciseId::VORRadial, "vorRadial", "Intercept and track a VOR radial", 0},
    {ExerciseId::NDBInbound, "ndbInbound", "Track to an NDB in a crosswind", 1},
    {ExerciseId::ILSApproach, "ilsApproach", "ILS approach to decision height", 2},
    {ExerciseId::ReadingStreak, "readingStreak", "Instrument-reading streak", 3},
    {ExerciseId::Hold, "hold", "Hold at a VOR", 4},
    {ExerciseId::DMEArc, "dmeArc", "Fly a DME arc", 5},
    {ExerciseId::TimeDistance, "timeDistance", "Time and distance to a station", 6},
    {ExerciseId::WhereAmI, "whereAmI", "Where am I?", 7},
};
}  // namespace

const char* exerciseKey(ExerciseId id) {
    for (const auto& n : kNames)
        if (n.id == id) return n.key;
    return "";
}

std::optional<ExerciseId> exerciseFromKey(const std::string& key) {
    for (const auto& n : kNames)
        if (key == n.key) return n.id;
    return std::nullopt;
}

const char* exerciseTitle(ExerciseId id) {
    for (const auto& n : kNames)
        if (n.id == id) return n.title;
    return "";
}

const char* levelKey(Level level) { return level == Level::Hard ? "hard" : "easy"; }

// Matches the exact lower-case keys that levelKey() writes; other text gives nothing, with no
// default level.
std::optional<Level> levelFromKey(const std::string& key) {
    if (key == "easy") return Level::Easy;
    if (key == "hard") return Level::Hard;
    return std::nullopt;
}

const char* levelTitle(Level level) { return level == Level::Hard ? "Hard" : "Easy"; }

const std::vector<ExerciseId>& allExercises() {
    static const std::vector<ExerciseId> all{
        ExerciseId::VORRadial, ExerciseId::NDBInbound, ExerciseId::ILSApproach,  ExerciseId::ReadingStreak,
        ExerciseId::Hold,      ExerciseId::DMEArc,     ExerciseId::TimeDistance, ExerciseId::WhereAmI};
    return all;
}

// Lists the exceptions, so a newly added exercise counts as flown unless it is named here.
bool isFlown(ExerciseId id) { return id != ExerciseId::ReadingStreak && id != ExerciseId::WhereAmI; }

int exerciseNumber(ExerciseId id) {
    for (const auto& n : kNames)
        if (n.id == id) return n.number;
    return -1;
}

std::optional<ExerciseId> exerciseFromNumber(int number) {
    // Only the exercises this build offers.
    for (ExerciseId id : allExercises())
        if (exerciseNumber(id) == number) return id;
    return std::nullopt;
}

// The y axis grows southward, hence the minus sign: (0, -1) is radial 0, (1, 0) is 90 and (-1, 0)
// is 270.
double radialOf(engine::Point p) { return fix360(engine::toDegrees(std::atan2(p.x, -p.y))); }

// Calm wind is answered before the airspeed is looked at, so it gives 0 even at zero airspeed.
std::optional<double> windCorrectionAngle(double course, double airspeed, const Wind& wind) {
    if (wind.speed == 0) return 0.0;
    if (airspeed <= 0) return std::nullopt;
    // The part of the wind across the course, from the right when positive; turning that many
    // degrees into it cancels the drift.
    const double crosswind = wind.speed * std::sin(engine::toRadians(wind.direction - course));
    // A crosswind stronger than the airspeed cannot be cancelled by any heading, and asin would
    // give NaN. On course 360 at 100 knots, a wind of 20 from 090 gives about 11.5 degrees right.
    if (std::fabs(crosswind) > airspeed) return std::nullopt;
    return engine::toDegrees(std::asin(crosswind / airspeed));
}

// The shortest turn from b to a, above -180 and up to 180: 10 and 350 give 20, swapped they give
// -20. Exactly opposite headings give +180 in either order.
double angleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Drops the fraction, so 125.9 reads 2:05, and shows negative times as 0:00.
std::string clockText(double seconds) {
    const long s = seconds > 0 ? long(std::floor(seconds)) : 0;
    const long m = s / 60, r = s % 60;
    return std::to_string(m) + ":" + (r < 10 ? "0" : "") + std::to_string(r);
}

// Wraps before rounding, so -90 is passed on as 270, while 359.6 is passed on as 360 and not as 0.
std::string courseText(double degrees) { return format3DigitDegrees(std::round(fix360(degrees))); }

}  // namespace app::exercises
