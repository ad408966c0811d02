#include "exercises/ExerciseStart.h"

#include <cmath>

#include "exercises/ILSApproachJudge.h"
#include "exercises/NDBInboundJudge.h"
#include "exercises/NavExercises.h"
#include "exercises/ReadingStreakJudge.h"
#include "exercises/VORRadialJudge.h"
#include "globals.h"
#include "nav/Receiver.h"
#include "random.h"

namespace app::exercises {

namespace {

constexpr double kMarginNM = 1.5;
constexpr double kTimeLimitAfterPar = 180;

engine::Point along(engine::Point from, double bearing, double feet) {
    const double r = engine::toRadians(bearing);
    return {from.x + feet * std::sin(r), from.y - feet * std::cos(r)};
}

// Wind drawn in every level (so a seed places everything the same either way), kept on the hard one.
Wind drawWind(random::Source& rng, Level level, double directionBase, int minSpeed, int maxSpeed,
              bool acrossCourse) {
    Wind w;
    if (acrossCourse)
        w.direction = fix360(directionBase + rng.randomSign() * rng.randomInt(45, 135));
    else
        w.direction = 10 * rng.randomInt(0, 35);
    w.speed = rng.randomInt(minSpeed, maxSpeed);
    if (level == Level::Easy) w = Wind{};
    return w;
}

// A start off a course to intercept: how far off it, how far out and how far the nose is turned
// away from it.
struct CourseRanges {
    bool inbound;  // to the station along the course (otherwise outbound on the radial)
    StationPlace::Kind kind;
    int offsetMin, offsetMax;  // degrees between the aircraft's radial and the course line
    int tenthsMin, tenthsMax;  // tenths of a mile from the station
    int turnedMin, turnedMax;  // degrees the heading is turned away from the course
    double tolerance;
};

void courseStart(ExerciseStart& s, random::Source& rng, const StartOptions& o, const CourseRanges& r) {
    s.course = 10 * rng.randomInt(1, 36);
    // The course lies to the right of the aircraft when it is anticlockwise of the radial outbound, or
    // clockwise of the reciprocal radial inbound.
    const int side = rng.randomSign();
    const double offset = rng.randomInt(r.offsetMin, r.offsetMax);
    const double radial =
        r.inbound ? fix360(s.course + 180 + side * offset) : fix360(s.course - side * offset);
    const double feet = rng.randomInt(r.tenthsMin, r.tenthsMax) / 10.0 * kFeetPerNM;
    s.stations = {{r.kind, {0, 0}}};
    s.aircraft.position = along({0, 0}, radial, feet);
    // Turned away from the course line, so that it takes a turn to intercept it (inbound, the station
    // stays ahead: homing or holding on would not do).
    s.aircraft.heading = fix360(s.course - side * rng.randomInt(r.turnedMin, r.turnedMax));
    s.aircraft.airspeed = o.airspeed;
    s.wind = drawWind(rng, s.level, s.course, 15, 30, r.inbound);
    s.parSeconds =
        parTime(s.aircraft.position, s.aircraft.heading, s.course, r.inbound, r.tolerance, o.airspeed);
}

void approachStart(ExerciseStart& s, random::Source& rng, const StartOptions& o) {
    const ILSLayout& l = o.ils;
    s.ils = l;
    s.course = l.course;
    s.stations = {{StationPlace::Kind::Localizer, along({0, 0}, l.course, l.localizerBeyondGS)}};
    const double distance = rng.randomInt(int(l.nearestStart), int(l.farthestStart));
    const double lateral = rng.randomSign() * rng.randomInt(100, 400);
    const double above = rng.randomSign() * rng.randomInt(50, 150);
    engine::Point p = along({0, 0}, l.course + 180, distance);
    s.aircraft.position = along(p, l.course + 90, lateral);
    s.aircraft.heading = fix360(l.course + rng.randomInt(-10, 10));
    s.aircraft.airspeed = o.airspeed;
    s.aircraft.altitude =
        l.GSAntennaHeight + distance * std::tan(engine::toRadians(nav::kGlidePathDegrees)) + above;
    s.aircraft.verticalSpeed = 0;
    s.wind = drawWind(rng, s.level, s.course, 10, 20, false);
    s.timeLimit = l.timeLimit;
}

}  // namespace

double parTime(engine::Point position, double heading, double course, bool inbound, double tolerance,
               double airspeed) {
    const double brgTo = nav::bearingTo(position, {0, 0});
    // The course line as seen from the station, and how far off it the aircraft is.
    const double line = inbound ? fix360(course + 180) : course;
    const double off = std::fabs(angleDiff(nav::radialFrom(brgTo), line));
    const double deviation = inbound ? angleDiff(fix360(brgTo), course) : nav::courseDeviation(course, brgTo);
    const double intercept = fix360(course + (deviation >= 0 ? 45 : -45));
    const double turn = std::fabs(angleDiff(intercept, heading)) / kStandardRateDegPerSecond;
    // Across the line and along it: at 45 degrees both shrink (inbound) or the distance along grows
    // (outbound) by x while the offset across shrinks by x. In tolerance when across / along reaches
    // tan(tolerance).
    const double range = std::hypot(position.x, position.y);
    const double across = range * std::sin(engine::toRadians(std::fmin(90, off)));
    const double alongLine = range * std::cos(engine::toRadians(std::fmin(90, off)));
    const double k = std::tan(engine::toRadians(tolerance));
    const double x = std::fmax(0, (across - k * alongLine) / (inbound ? 1 - k : 1 + k));
    const double speed = airspeed * kKnotsToFeetPerSecond * std::sin(engine::toRadians(45));
    return std::ceil(turn + (speed > 0 ? x / speed : 0));
}

ExerciseStart generateStart(ExerciseId exercise, Level level, std::uint32_t seed,
                            const StartOptions& options) {
    ExerciseStart s;
    s.exercise = exercise;
    s.level = level;
    s.seed = seed;
    random::Source rng(seed);
    switch (exercise) {
        case ExerciseId::VORRadial:
            courseStart(
                s, rng, options,
                {false, StationPlace::Kind::VOR, 20, 60, 30, 60, 20, 160, VORRadialJudge::kTolerance});
            break;
        case ExerciseId::NDBInbound:
            courseStart(s, rng, options,
                        {true, StationPlace::Kind::NDB, 12, 20, 60, 90, 20, 45, NDBInboundJudge::kTolerance});
            break;
        case ExerciseId::ILSApproach:
            approachStart(s, rng, options);
            break;
        case ExerciseId::ReadingStreak:
            s.questions = ReadingStreakJudge::kQuestions;
            break;
        case ExerciseId::Hold:
        case ExerciseId::DMEArc:
        case ExerciseId::TimeDistance:
        case ExerciseId::WhereAmI:
            navExerciseStart(s, rng, options.airspeed);
            break;
    }
    if (isFlown(exercise)) {
        s.windCorrection = windCorrectionAngle(s.course, s.aircraft.airspeed, s.wind).value_or(0);
        if (exercise == ExerciseId::VORRadial || exercise == ExerciseId::NDBInbound)
            s.timeLimit = s.parSeconds + kTimeLimitAfterPar;
    }
    return s;
}

std::unique_ptr<FlightJudge> makeFlightJudge(const ExerciseStart& s) {
    const CourseAttempt attempt{s.course, s.parSeconds, s.timeLimit, s.level == Level::Hard,
                                s.windCorrection};
    switch (s.exercise) {
        case ExerciseId::VORRadial:
            return std::make_unique<VORRadialJudge>(attempt);
        case ExerciseId::NDBInbound:
            return std::make_unique<NDBInboundJudge>(
                attempt, std::hypot(s.aircraft.position.x, s.aircraft.position.y));
        case ExerciseId::ILSApproach: {
            const ILSLayout l = s.ils.value_or(ILSLayout{});
            return std::make_unique<ILSApproachJudge>(ILSApproachSetup{
                {0, 0}, l.GSAntennaHeight, l.course, l.gateDistance, l.decisionHeight, l.timeLimit});
        }
        case ExerciseId::Hold:
        case ExerciseId::DMEArc:
        case ExerciseId::TimeDistance:
            return navExerciseJudge(s);
        case ExerciseId::ReadingStreak:
        case ExerciseId::WhereAmI:
            break;
    }
    return nullptr;
}

std::vector<engine::Point> idealTrack(const ExerciseStart& s) {
    const double range = std::hypot(s.aircraft.position.x, s.aircraft.position.y);
    switch (s.exercise) {
        case ExerciseId::VORRadial: {
            // Outbound along the radial, from abeam the start to two minutes of tracking beyond it.
            const double abeam = std::fmax(
                0, range * std::cos(engine::toRadians(angleDiff(
                               nav::radialFrom(nav::bearingTo(s.aircraft.position, {0, 0})), s.course))));
            const double track = VORRadialJudge::kTrackSeconds * s.aircraft.airspeed * kKnotsToFeetPerSecond;
            return {along({0, 0}, s.course, abeam * 0.5), along({0, 0}, s.course, abeam + 1.5 * track)};
        }
        case ExerciseId::NDBInbound:
            return {along({0, 0}, s.course + 180, range), {0, 0}};
        case ExerciseId::ILSApproach: {
            const double start = std::hypot(s.aircraft.position.x, s.aircraft.position.y);
            return {along({0, 0}, s.course + 180, start), {0, 0}};
        }
        case ExerciseId::Hold:
        case ExerciseId::DMEArc:
        case ExerciseId::TimeDistance:
        case ExerciseId::WhereAmI:
            return navExerciseIdealTrack(s);
        case ExerciseId::ReadingStreak:
            break;
    }
    return {};
}

engine::Bounds flyingArea(const ExerciseStart& s) {
    engine::Bounds b;
    for (const auto& st : s.stations) b.add(st.position);
    if (isFlown(s.exercise)) b.add(s.aircraft.position);
    for (const auto& p : idealTrack(s)) b.add(p);
    if (b.empty()) return b;
    const double m = kMarginNM * kFeetPerNM;
    return {b.xMin - m, b.yMin - m, b.xMax + m, b.yMax + m};
}

}  // namespace app::exercises
