/*
 * Turns a random source into a complete start for the hold, the DME arc, the timed bearing change
 * and the find-your-place quiz, and derives the rest from that start: the judge, the ideal track,
 * the brief and the short texts. navExerciseStart fills the ExerciseStart once; the other
 * functions only read it, so after that they can be called in any order. The attempt builders near
 * the middle feed both the briefs and the judges, which keeps the figures a brief quotes in line
 * with what the judge is given. Positions are in feet, with the first station at the origin.
 */
#include "exercises/NavExercises.h"

#include <cmath>

#include "exercises/WhereAmIJudge.h"
#include "globals.h"

namespace app::exercises {

namespace {

// x grows to the east and y to the south, hence the minus before the cosine. From {0, 0}, 100 feet
// on bearing 90 gives {100, 0} and on bearing 0 gives {0, -100}. Bearings below 0 or past 360 need
// no wrapping first, as sine and cosine repeat; the track code below relies on that.
engine::Point along(engine::Point from, double bearing, double feet) {
    const double r = engine::toRadians(bearing);
    return {from.x + feet * std::sin(r), from.y - feet * std::cos(r)};
}

// Both numbers are drawn before the level is looked at, so Easy and Hard leave the source in the
// same state. The direction is drawn first, since a braced list is evaluated from left to right;
// it comes out as 0 to 350 in steps of ten.
Wind drawAnyWind(random::Source& rng, Level level, int minSpeed, int maxSpeed) {
    Wind w{double(10 * rng.randomInt(0, 35)), double(rng.randomInt(minSpeed, maxSpeed))};
    return level == Level::Easy ? Wind{} : w;
}

std::string deg(double v) { return formatNumber(v) + kDeg; }
std::string num(double v) { return formatNumber(v); }
std::string points(int n) { return std::to_string(n) + " points"; }

// The limits come from HoldJudge's constants and the example figures from outboundPlan, so a
// changed tolerance reaches the text without an edit here. Adding 180 turns the course flown
// toward the station into the radial it lies on: inbound 090 is the 270 radial.
Brief holdBrief(const ExerciseStart& s) {
    const HoldAttempt a = holdAttemptOf(s);
    const auto plan = outboundPlan(a.inboundCourse, a.rightTurns, a.airspeed, a.wind);
    const std::string turns = a.rightTurns ? "right" : "left";
    // The points for each item differ between the two tables, because Hard shares them among five
    // items and Easy among three. This choice has to follow the same flag as the block below that
    // adds the two wind items.
    const auto w = a.judgeWind ? HoldJudge::kHard : HoldJudge::kEasy;
    Brief b;
    b.goal = "Hold at the station on the " + courseText(a.inboundCourse + 180) + " radial inbound, " + turns +
             " turns, 1-minute legs.";
    b.use = {"NAV1 with the OBS on the inbound course, " + courseText(a.inboundCourse) + ".",
             "The turn buttons at standard rate, and the stopwatch for the legs."};
    // An example of the entry rule with right turns: inbound course 090 and heading 300 over the
    // station give 300 - 90 = 210, which lies between 180 and 290, so the entry is parallel.
    // Wrapping kDeg in std::string lets + join it to the literal before it.
    b.phases = {"Intercepting: to the station, the entry, back to the station.",
                "Entry by the heading over the station less the inbound course, the way of the hold: 290" +
                    std::string(kDeg) + "-110" + kDeg + " direct, 110" + kDeg + "-180" + kDeg +
                    " teardrop (" + deg(HoldJudge::kTeardropOffset) + " toward the holding side), 180" +
                    kDeg + "-290" + kDeg + " parallel; within " + deg(HoldJudge::kEntryEdgeDegrees) +
                    " of an edge, either.",
                "Established: " + std::to_string(HoldJudge::kCircuits) +
                    " circuits, inbound legs timed from the roll-out; done over the station after the last.",
                "Off course: the needle beyond three-quarter scale or the heading " +
                    deg(HoldJudge::kHeadingTolerance) + " off inbound (not in the last " +
                    num(HoldJudge::kConeNM) + " NM)."};
    b.tolerances = {"PASS: the inbound legs within three-quarter scale (" + deg(HoldJudge::kTolerance) +
                    ") and headings within " + deg(HoldJudge::kHeadingTolerance) + " of " +
                    courseText(plan.inboundHeading) + "."};
    b.scoring = {"Entry, " + points(w.entry) + ": the entry the sector rule gives, flown.",
                 "Inbound track, " + points(w.track) +
                     ": the mean needle deviation inbound; all of them up to " + deg(HoldJudge::kTrackFull) +
                     ", none at " + deg(HoldJudge::kTolerance) + ".",
                 "Inbound leg time, " + points(w.inboundTime) +
                     ": the last inbound leg against 1 minute; all of them within " +
                     num(HoldJudge::kTimeFull) + " s, none " + num(HoldJudge::kTimeZero) + " s off."};
    // holdAttemptOf sets this flag for Hard alone. By the rule in the first text, a correction of
    // 5 degrees to the right inbound becomes 15 degrees to the left outbound.
    if (a.judgeWind) {
        b.scoring.push_back("Outbound heading, " + points(w.outHeading) +
                            ": three times the inbound wind correction, the other way (here " +
                            courseText(plan.outboundHeading) + "); all of them within " +
                            deg(HoldJudge::kOutHeadingFull) + ", none " + deg(HoldJudge::kOutHeadingZero) +
                            " off.");
        // By the rule in this text a 10 kt headwind inbound shortens the outbound leg from 60 s to
        // 50 s. The planned seconds are rounded for display only.
        b.scoring.push_back("Outbound time, " + points(w.outTime) +
                            ": 1 minute less 1 s for each knot of headwind inbound (here " +
                            num(std::round(plan.outboundSeconds)) + " s); all of them within " +
                            num(HoldJudge::kOutTimeFull) + " s, none " + num(HoldJudge::kOutTimeZero) +
                            " s off.");
    }
    return b;
}

// Builds a DMEArcJudge just to ask it for its lead distances, so the advice in the text uses the
// same calculation as the judge. That judge is local and sees no flight.
Brief arcBrief(const ExerciseStart& s) {
    const DMEArcAttempt a = arcAttemptOf(s);
    DMEArcJudge j(a);
    const std::string way = a.clockwise ? "clockwise" : "anticlockwise";
    const std::string turn = a.clockwise ? "right" : "left";
    Brief b;
    b.goal = "Fly the " + num(a.arcNM) + " NM arc " + way + " from the " + courseText(a.fromRadial) +
             " to the " + courseText(a.toRadial) + " radial.";
    // Multiplying by 10, rounding and dividing again keeps one decimal. With a 7 NM arc and a lead
    // of 0.57 NM the text says a radius of 0.6 NM and a turn at 6.4 NM (7 - 0.57 = 6.43). Flying
    // outbound, a clockwise arc begins with a right turn.
    b.use = {"The DME distance (slant range) and NAV1 for the radial.",
             "The heading indicator and the standard-rate turn buttons.",
             "Lead the turn onto the arc by the turn's radius (" + num(std::round(j.leadNM() * 10) / 10) +
                 " NM at " + num(a.airspeed) + " kt): turn " + turn + " at " +
                 num(std::round((a.arcNM - j.leadNM()) * 10) / 10) + " NM; turn inbound " +
                 num(std::round(j.leadDegrees())) + kDeg + " before the " + courseText(a.toRadial) +
                 " radial."};
    b.phases = {"Intercepting: outbound on the " + courseText(a.fromRadial) +
                    " radial until the turn onto the arc is complete (within " +
                    deg(DMEArcJudge::kRollOutDegrees) + " of the arc's heading).",
                "Established: the slant range within " + num(DMEArcJudge::kTolerance) + " NM of " +
                    num(a.arcNM) + " NM.",
                "Off course: more than " + num(DMEArcJudge::kTolerance) + " NM off the arc.",
                "Done: rolled out inbound on the " + courseText(a.toRadial) + " radial (heading " +
                    courseText(a.toRadial + 180) + ")."};
    b.tolerances = {"PASS: the arc held within " + num(DMEArcJudge::kTolerance) + " NM."};
    b.scoring = {"Within 0.5 NM, " + points(DMEArcJudge::kWithinPoints) +
                     ": the share of the arc flown within half a mile.",
                 "Mean distance error, " + points(DMEArcJudge::kMeanPoints) + ": all of them up to " +
                     num(DMEArcJudge::kMeanFull) + " NM, none at 1 NM.",
                 "Lead onto the arc, " + points(DMEArcJudge::kLeadOnPoints) +
                     ": off the arc at the roll-out; all of them up to " + num(DMEArcJudge::kLeadOnFull) +
                     " NM, none at 1 NM.",
                 "Lead off the arc, " + points(DMEArcJudge::kLeadOffPoints) +
                     ": off the radial at the roll-out; all of them up to " + deg(DMEArcJudge::kLeadOffFull) +
                     ", none at " + deg(DMEArcJudge::kLeadOffZero) + "."};
    return b;
}

// The shares in WingTipJudge are fractions, so they are multiplied by 100 to read as percentages.
Brief wingTipBrief(const ExerciseStart& s) {
    const WingTipAttempt a = wingTipAttemptOf(s);
    Brief b;
    b.goal = "Find the time and the distance to the station by the wing-tip method.";
    // The rule worked through: a 10 degree change in 120 s gives 120 / 10 = 12 minutes, and at 100
    // kt that is 100 x 12 / 60 = 20 miles.
    b.use = {"The RMI or ADF needle, the heading indicator and the stopwatch.",
             "Turn to put the station on a wing (090 or 270 on the ADF), hold the heading and time a " +
                 deg(a.bearingChange) + " change of bearing.",
             "Minutes to station = seconds timed / degrees of change. Miles to station = TAS x minutes / 60 "
             "(TAS " +
                 num(a.airspeed) + " kt)."};
    b.phases = {
        "Intercepting: until the station is within " + deg(WingTipJudge::kOnWingDegrees) + " of a wing.",
        "Established: timing, until the bearing has changed " + deg(a.bearingChange) + ".",
        "Done: when you enter minutes and miles (within " + clockText(WingTipJudge::kAnswerLimit) + ")."};
    b.tolerances = {"PASS: both figures within " + num(100 * WingTipJudge::kPassShare) +
                    "% of the true ones (the distance at the end of the timing, the time at the ground speed "
                    "to the station)."};
    b.scoring = {
        "Minutes to station, " + points(WingTipJudge::kMinutesPoints) + ": all of them within " +
            num(100 * WingTipJudge::kFullShare) + "%, none " + num(100 * WingTipJudge::kZeroShare) + "% off.",
        "Miles to station, " + points(WingTipJudge::kMilesPoints) + ": the same.",
        "Heading held, " + points(WingTipJudge::kHeadingPoints) +
            ": the method takes the heading as held; all of them while it stays within " +
            deg(WingTipJudge::kHeadingFull) + ", none from " + deg(WingTipJudge::kHeadingZero) + " off."};
    // Easy starts have no wind, so this entry stays unset for them. With wind the time is judged
    // by ground speed, while the rule above uses the true airspeed, and the pilot has to be told.
    if (s.wind.speed > 0)
        b.wind = "Wind from " + courseText(s.wind.direction) + kDeg + " at " + num(s.wind.speed) +
                 " kt: the time is judged at the ground speed to the station.";
    return b;
}

Brief whereBrief(const ExerciseStart& s) {
    Brief b;
    // The kind of the second station decides the wording, not the level. The size is tested first
    // so that a start with fewer than two stations does not read past the end of the list.
    const bool ndb = s.stations.size() > 1 && s.stations[1].kind == StationPlace::Kind::NDB;
    b.goal = "Tap where the aircraft is, from the two instruments alone.";
    b.use = {ndb ? "NAV1 reads the VOR, NAV2 the NDB (the ADF needle plus the heading gives the bearing)."
                 : "NAV1 and NAV2 each read a VOR: the radial from each.",
             "Draw each radial from its station on the map in your mind; the aircraft is where they cross."};
    b.phases = {std::to_string(s.questions) +
                " places, one after another; the map shows the truth after each tap."};
    // The pass mark is a share of the number of questions, so it moves with s.questions.
    b.tolerances = {"PASS: at least " + num(WhereAmIJudge::kPassShare * s.questions) + " of " +
                    std::to_string(s.questions) + " taps within " + num(WhereAmIJudge::kRightNM) + " NM."};
    b.scoring = {
        "Right, " + points(WhereAmIJudge::kRightPoints) + ": a share for each tap within 1 NM.",
        "Longest streak, " + points(WhereAmIJudge::kStreakPoints) + ": the longest run of right taps.",
        "Mean distance off, " + points(WhereAmIJudge::kDistancePoints) + ": all of them up to " +
            num(WhereAmIJudge::kDistanceFull) + " NM, none from " + num(WhereAmIJudge::kDistanceZero) +
            " NM.",
        "Time per answer, " + points(WhereAmIJudge::kTimePoints) + ": all of them up to " +
            num(WhereAmIJudge::kTimeFull) + " s, none from " + num(WhereAmIJudge::kTimeZero) + " s."};
    b.wind = "No wind: the aircraft does not move.";
    return b;
}

}  // namespace

// The values are matched to HoldAttempt by position, so a change in the order of its fields must
// be made here too. Wind is judged on Hard only.
HoldAttempt holdAttemptOf(const ExerciseStart& s) {
    return {s.course, s.rightTurns, s.aircraft.airspeed, s.wind, s.level == Level::Hard, 60};
}

// For the arc, s.course holds the radial flown outbound, whereas for the hold it is the course
// toward the station. Code that reads s.course has to know which exercise it is looking at.
DMEArcAttempt arcAttemptOf(const ExerciseStart& s) {
    DMEArcAttempt a;
    a.arcNM = s.arcNM;
    a.fromRadial = s.course;
    a.toRadial = s.toRadial;
    a.clockwise = s.clockwise;
    a.airspeed = s.aircraft.airspeed;
    a.timeLimit = s.timeLimit;
    return a;
}

WingTipAttempt wingTipAttemptOf(const ExerciseStart& s) {
    return {s.bearingChange, s.aircraft.airspeed, s.wind};
}

// Expects a fresh start with exercise and level already set. What a seed produces depends on the
// order and number of the draws, so adding, removing or moving one changes the exercises that
// saved seeds bring back.
void navExerciseStart(ExerciseStart& s, random::Source& rng, double airspeed) {
    s.aircraft.airspeed = airspeed;
    switch (s.exercise) {
        case ExerciseId::Hold: {
            // The radial is drawn in tens and turned round to give the inbound course: radial 270
            // gives course 090.
            const double radial = 10 * rng.randomInt(0, 35);
            s.course = fix360(radial + 180);
            s.rightTurns = rng.randomInt(0, 3) != 0;  // right turns three times in four
            // From anywhere round the station, so that every entry comes up.
            const double from = rng.randomInt(0, 359);
            // Tenths of a mile are drawn as whole numbers, here 2.5 to 4.0 NM. The heading is then
            // set straight at the station: from bearing 040 the aircraft flies 220.
            s.aircraft.position = along({0, 0}, from, rng.randomInt(25, 40) / 10.0 * kFeetPerNM);
            s.aircraft.heading = fix360(from + 180);
            s.stations = {{StationPlace::Kind::VOR, {0, 0}}};
            s.wind = drawAnyWind(rng, s.level, 10, 25);
            s.timeLimit = HoldJudge::kToFixLimit;
            break;
        }
        case ExerciseId::DMEArc: {
            s.arcNM = rng.randomInt(5, 8);
            s.course = 10 * rng.randomInt(0, 35);
            s.clockwise = rng.coinFlip();
            // The arc covers a quarter circle in the direction drawn: from radial 300 clockwise,
            // 390 wraps to 030. navExerciseIdealTrack has the same 90 degrees written into it, so
            // the two must change together.
            s.toRadial = fix360(s.course + (s.clockwise ? 90 : -90));
            // The start is 1.5 to 2.5 NM out and the arc at least 5 NM, so the aircraft begins
            // inside the arc, heading outbound on the first radial, with room before the turn.
            s.aircraft.position = along({0, 0}, s.course, rng.randomInt(15, 25) / 10.0 * kFeetPerNM);
            s.aircraft.heading = s.course;
            s.stations = {{StationPlace::Kind::VOR, {0, 0}}};
            s.wind = drawAnyWind(rng, s.level, 10, 25);
            s.timeLimit = 240;
            break;
        }
        case ExerciseId::TimeDistance: {
            const double from = rng.randomInt(0, 359);
            s.aircraft.position = along({0, 0}, from, rng.randomInt(60, 150) / 10.0 * kFeetPerNM);
            // Heading somewhere between toward the station and across it: a turn puts it on a wing.
            s.aircraft.heading = fix360(from + 180 + rng.randomSign() * rng.randomInt(0, 60));
            s.stations = {{StationPlace::Kind::NDB, {0, 0}}};
            s.bearingChange = 10;
            s.wind = drawAnyWind(rng, s.level, 10, 25);
            s.timeLimit = WingTipJudge::kAnswerLimit;
            break;
        }
        case ExerciseId::WhereAmI: {
            // A whole number of miles from 8 to 14. The second station can lie in any direction
            // from the first.
            const double apart =
                rng.randomInt(int(kWhereStationsMinNM), int(kWhereStationsMaxNM)) * kFeetPerNM;
            const double bearing = rng.randomInt(0, 359);
            const engine::Point second = along({0, 0}, bearing, apart);
            // Drawn in both levels; the hard one reads the second station on an ADF.
            s.stations = {
                {StationPlace::Kind::VOR, {0, 0}},
                {s.level == Level::Hard ? StationPlace::Kind::NDB : StationPlace::Kind::VOR, second}};
            s.questions = WhereAmIJudge::kQuestions;
            const engine::Point mid{second.x / 2, second.y / 2};
            // The box is counted in tenths of a mile, so 10 NM becomes 100 and each axis is drawn
            // from -10.0 to 10.0 NM about the middle.
            const int box = int(kWhereBoxNM * 10);
            // Candidates are drawn until enough of them pass the test at the end of the loop. A
            // rejected one has used up its three draws as well, so the limits of that test also
            // affect what a seed gives. Places already in the list count toward the total.
            while (int(s.places.size()) < s.questions) {
                AircraftStart a;
                a.position = {mid.x + rng.randomInt(-box, box) / 10.0 * kFeetPerNM,
                              mid.y + rng.randomInt(-box, box) / 10.0 * kFeetPerNM};
                a.heading = rng.randomInt(0, 359);
                a.airspeed = airspeed;
                const double r1 = radialOf(a.position);
                // radialOf measures from the origin, so the second station's position is
                // subtracted first.
                const double r2 = radialOf({a.position.x - second.x, a.position.y - second.y});
                const double cut = std::fabs(angleDiff(r1, r2));
                const bool clear = std::hypot(a.position.x, a.position.y) > kFeetPerNM &&
                                   std::hypot(a.position.x - second.x, a.position.y - second.y) > kFeetPerNM;
                // Two radials fix a place well only when they cross at a good angle, and near 180
                // degrees they are as close to parallel as near 0. Radials 040 and 100 differ by
                // 60 and pass; 040 and 205 differ by 165, which is above 150, and are drawn again.
                // Places within a mile of either station are refused too.
                if (cut >= kWhereMinCut && cut <= 180 - kWhereMinCut && clear) s.places.push_back(a);
            }
            // The flight state shows the first place at once. front() needs a filled list, so the
            // number of questions must be at least one.
            s.aircraft = s.places.front();
            break;
        }
        default:
            break;
    }
}

// Each call makes a new judge, owned by the caller. Exercises without a flight judge here, "Where
// am I?" among them, give null, which the caller has to expect.
std::unique_ptr<FlightJudge> navExerciseJudge(const ExerciseStart& s) {
    switch (s.exercise) {
        case ExerciseId::Hold:
            return std::make_unique<HoldJudge>(holdAttemptOf(s));
        case ExerciseId::DMEArc:
            return std::make_unique<DMEArcJudge>(arcAttemptOf(s));
        case ExerciseId::TimeDistance:
            return std::make_unique<WingTipJudge>(wingTipAttemptOf(s));
        default:
            return nullptr;
    }
}

// The track is drawn for still air: s.wind is not used. An exercise without a track gives an empty
// list.
std::vector<engine::Point> navExerciseIdealTrack(const ExerciseStart& s) {
    std::vector<engine::Point> out;
    switch (s.exercise) {
        case ExerciseId::Hold: {
            // The racetrack: the inbound leg to the fix, the turn, the outbound leg, the turn back.
            const double v = s.aircraft.airspeed * kKnotsToFeetPerSecond;
            // A leg is one minute of flight, and the turn radius is speed divided by turn rate in
            // radians. At 90 kt, about 152 feet a second, and 3 degrees a second, the leg is about
            // 9110 feet and the radius about 2900.
            const double leg = 60 * v, r = v / engine::toRadians(kStandardRateDegPerSecond);
            const double side = s.rightTurns ? 90 : -90;
            const engine::Point fix{0, 0}, legStart = along(fix, s.course + 180, leg);
            // Where the turn at the fix ends: one turn diameter to the holding side.
            const engine::Point far = along(fix, s.course + side, 2 * r);
            // Adds a half circle of 19 points, 10 degrees apart, starting at `from` and turning to
            // the holding side. The centre lies one radius to that side, so seen from it the start
            // is at heading - side. For heading 0 and right turns the points run from bearing -90
            // through 0 to 90.
            auto half = [&](engine::Point from, double heading) {
                const engine::Point c = along(from, heading + side, r);
                for (int i = 0; i <= 18; ++i)
                    out.push_back(along(c, heading - side + (s.rightTurns ? 10 : -10) * i, r));
            };
            out.push_back(legStart);
            half(fix, s.course);
            out.push_back(along(far, s.course + 180, leg));
            // This turn begins at the point just added, so that point occurs twice, and ends at
            // legStart, which closes the racetrack.
            half(along(far, s.course + 180, leg), s.course + 180);
            break;
        }
        case ExerciseId::DMEArc: {
            const double feet = s.arcNM * kFeetPerNM;
            out.push_back(s.aircraft.position);
            const double span = 90, dir = s.clockwise ? 1 : -1;
            // A point every 5 degrees. From 300 clockwise the bearings run up to 390 without
            // wrapping.
            for (int i = 0; i <= 18; ++i) out.push_back(along({0, 0}, s.course + dir * span * i / 18, feet));
            // The last point lies 2 NM inside the arc on the final radial, to show the turn
            // inbound.
            out.push_back(along({0, 0}, s.toRadial, feet - 2 * kFeetPerNM));
            break;
        }
        case ExerciseId::TimeDistance:
            out = {s.aircraft.position, {0, 0}};
            break;
        default:
            break;
    }
    return out;
}

Brief navExerciseBrief(const ExerciseStart& s) {
    switch (s.exercise) {
        case ExerciseId::Hold:
            return holdBrief(s);
        case ExerciseId::DMEArc:
            return arcBrief(s);
        case ExerciseId::TimeDistance:
            return wingTipBrief(s);
        case ExerciseId::WhereAmI:
            return whereBrief(s);
        default:
            return {};
    }
}

std::string navExerciseTask(const ExerciseStart& s) {
    switch (s.exercise) {
        case ExerciseId::Hold:
            // The hold's course is turned round into its radial, so course 090 reads R-270. The
            // arc below prints s.course as it is, because there it is a radial already.
            return "Hold R-" + courseText(s.course + 180) + (s.rightTurns ? ", right" : ", left");
        case ExerciseId::DMEArc:
            return num(s.arcNM) + " NM arc " + courseText(s.course) + " to " + courseText(s.toRadial);
        case ExerciseId::TimeDistance:
            return "Time and distance";
        case ExerciseId::WhereAmI:
            return std::to_string(s.questions) + " places to find";
        default:
            return "";
    }
}

std::string navExerciseGoal(ExerciseId id) {
    switch (id) {
        case ExerciseId::Hold:
            return "Enter a hold at a VOR by the sector rule and time its legs.";
        case ExerciseId::DMEArc:
            return "Hold a DME arc within a mile, with lead turns onto it and off it.";
        case ExerciseId::TimeDistance:
            return "Time a bearing change on the wing: minutes and miles to the station.";
        case ExerciseId::WhereAmI:
            return "Tap the aircraft's place from two instruments alone.";
        default:
            return "";
    }
}

}  // namespace app::exercises
