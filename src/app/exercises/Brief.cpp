/*
 * Writes the text a pilot reads before an exercise: goal, instruments, phases, pass rule, scoring
 * and wind. briefFor picks a builder by exercise id, then adds the title and, where needed, the
 * wind line. Most limits and point counts are read from the judges' constants and the rest from
 * the ExerciseStart, so the wording follows the scoring when those change. listGoal is separate:
 * it needs only the id and returns fixed one-line goals.
 */
#include "exercises/Brief.h"

#include <cmath>

#include "exercises/ILSApproachJudge.h"
#include "exercises/NDBInboundJudge.h"
#include "exercises/NavExercises.h"
#include "exercises/ReadingStreakJudge.h"
#include "exercises/VORRadialJudge.h"
#include "globals.h"

namespace app::exercises {

namespace {

std::string deg(double v) { return formatNumber(v) + kDeg; }
std::string num(double v) { return formatNumber(v); }
// Takes a fraction and shows a whole percentage: 0.75 gives "75%".
std::string pct(double fraction) { return formatNumber(std::round(100 * fraction)) + "%"; }
// 4500 -> "4,500"
std::string feet(double v) {
    // Rounds to whole feet, then inserts commas from the right, so that an insertion does not
    // shift the places still to come: 1234567 becomes "1234,567" and then "1,234,567". Three
    // digits or fewer get none, as i starts at 0 or below. Meant for heights and distances of zero
    // or more.
    std::string s = std::to_string(long(std::lround(v)));
    for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(size_t(i), ",");
    return s + " ft";
}
std::string points(int n) { return std::to_string(n) + " points"; }

// The sign of windCorrection becomes the word for the side, so the size is taken before rounding:
// -7.6 reads "about 8° left". A wind straight along the course, with a correction of 0, reads
// "right".
std::string windText(const ExerciseStart& s) {
    if (s.wind.speed == 0) return "Wind off.";
    return "Wind from " + courseText(s.wind.direction) + kDeg + " at " + num(s.wind.speed) +
           " kt: correct for the drift (about " + deg(std::round(std::fabs(s.windCorrection))) +
           (s.windCorrection >= 0 ? " right" : " left") + " of the course).";
}

// The par time belongs to this start, while the grace after it is a judge constant in seconds,
// divided by 60 to read as minutes.
std::string timeLine(int outOf, const ExerciseStart& s) {
    return "Time to establish, " + points(outOf) + ": all of them within " + clockText(s.parSeconds) +
           " (a standard-rate turn to a 45" + kDeg + " intercept and the flight in), none " +
           num(CourseTrackJudge::kTimeGraceSeconds / 60) + " minutes later.";
}

// `what` must be a phrase that reads on into "over the last minute", as both callers' phrases do.
// Those words and the minute itself are fixed text, not taken from the judge.
std::string windLine(int outOf, const std::string& what) {
    return "Wind correction, " + points(outOf) + ": " + what +
           " over the last minute, against the correction the " + "wind needs; all of them within " +
           deg(CourseTrackJudge::kWindFullDegrees) + ", none " + deg(CourseTrackJudge::kWindZeroDegrees) +
           " off.";
}

Brief vorBrief(const ExerciseStart& s) {
    const std::string radial = courseText(s.course);
    const bool hard = s.level == Level::Hard;
    // The split of points depends on the level. The wind share is printed only on Hard, so on Easy
    // the brief lists just time and deviation.
    const auto w = hard ? VORRadialJudge::kHard : VORRadialJudge::kEasy;
    // One tolerance serves three places: being established, the pass rule and the deviation that
    // scores nothing. Sharing the string keeps them in agreement.
    const std::string tol = deg(VORRadialJudge::kTolerance);
    Brief b;
    b.goal = "Intercept the " + radial + " radial outbound and track it for " +
             num(VORRadialJudge::kTrackSeconds / 60) + " minutes.";
    b.use = {"NAV1 on the VOR or HSI face, with the OBS set to " + radial + ".",
             "The heading indicator and the turn buttons.",
             "Outbound on a radial the FROM flag shows; the needle points to the radial."};
    b.phases = {
        "Intercepting: until the needle is within three-quarter scale (" + tol + ") with the FROM flag.",
        "Established: the needle within three-quarter scale with the FROM flag.",
        "Off course: once established, the needle beyond three-quarter scale or the flag not FROM.",
        "Done: " + num(VORRadialJudge::kTrackSeconds / 60) +
            " minutes after you are established, or if you are not established within " +
            clockText(s.timeLimit) + "."};
    b.tolerances = {
        "PASS: established in time and never off course: the radial tracked within three-quarter "
        "scale of the CDI (" +
        tol + ")."};
    // Deviation is scored between two limits: full points up to kFullPointsDeviation and none at
    // the tolerance. A pilot whose mean lies at the edge of the pass band therefore earns nothing
    // for this part.
    b.scoring = {timeLine(w.time, s),
                 "Mean deviation, " + points(w.deviation) +
                     ": the mean needle deviation from the moment you are established; all of them up to " +
                     deg(VORRadialJudge::kFullPointsDeviation) + ", none at " + tol + "."};
    if (hard) b.scoring.push_back(windLine(w.wind, "the heading you hold off the radial"));
    return b;
}

Brief ndbBrief(const ExerciseStart& s) {
    // The degree sign is part of this string, unlike the radial in vorBrief, so the sentences
    // below must not add another.
    const std::string course = courseText(s.course) + kDeg;
    const bool hard = s.level == Level::Hard;
    const auto w = hard ? NDBInboundJudge::kHard : NDBInboundJudge::kEasy;
    const std::string tol = deg(NDBInboundJudge::kTolerance);
    Brief b;
    b.goal = "Track inbound on the " + course + " bearing to the NDB.";
    b.use = {
        "NAV1 on the RMI face (the needle shows the bearing to the station) or the ADF face (the heading "
        "plus the needle).",
        "The heading indicator and the turn buttons.",
        "Homing, keeping the needle on the nose, drifts downwind on a curve in a crosswind: hold a wind "
        "correction instead."};
    // Both conditions count, the bearing and the station being ahead, so flying away from the
    // station is not established even on the right line. The exercise can end in three ways: near
    // the station, by not being established before that point, or by the time limit.
    b.phases = {"Intercepting: until the bearing to the station is within " + tol + " of " + course +
                    " with the station ahead.",
                "Established: the bearing within " + tol + " of " + course + ", the station ahead.",
                "Off course: once established, the bearing more than " + tol + " off, or the station behind.",
                "Done: " + num(NDBInboundJudge::kEndDistanceNM) +
                    " NM before the station, where the needle swings too fast to read; or if you are not "
                    "established by then, or within " +
                    clockText(s.timeLimit) + "."};
    b.tolerances = {"PASS: established in time and the bearing held within " + tol + " to the end (" + tol +
                    " on an RMI or ADF)."};
    b.scoring = {timeLine(w.time, s),
                 "Mean track error, " + points(w.deviation) +
                     ": the mean difference between the bearing to "
                     "the station and " +
                     course + " from the moment you are established; all of them up to " +
                     deg(NDBInboundJudge::kFullPointsDeviation) + ", none at " + tol + "."};
    if (hard) b.scoring.push_back(windLine(w.wind, "how far you hold the nose off the needle"));
    return b;
}

Brief ilsBrief(const ExerciseStart& s) {
    // A start without a layout falls back to the default ILSLayout, so the brief is still written,
    // with that layout's heights, distances and times.
    const ILSLayout l = s.ils.value_or(ILSLayout{});
    const std::string dh = feet(l.decisionHeight);
    // These are shares of full-scale deflection, not degrees, and the same pair of limits is
    // quoted for both needles and for the score at decision height.
    const std::string full = pct(ILSApproachJudge::kFullPointsFraction),
                      zero = pct(ILSApproachJudge::kToleranceFraction);
    // The descent that holds the 3 degree path at the start's airspeed, to the nearest 10 ft/min.
    const double descent = 10 * std::round(s.aircraft.airspeed * kKnotsToFeetPerSecond * 60 *
                                           std::tan(engine::toRadians(nav::kGlidePathDegrees)) / 10);
    Brief b;
    b.goal = "Fly the localizer and the glide slope down to decision height, " + dh + " above the runway.";
    b.use = {
        "The navigation display on the HSI or VOR face: the localizer needle and the glide-slope pointer.",
        "The vertical speed indicator sets the descent: about " + num(descent) + " ft/min holds the " +
            deg(nav::kGlidePathDegrees) + " path at " + num(s.aircraft.airspeed) + " kt.",
        "The heading indicator and the turn buttons."};
    // The path starts at the antenna's top, or on a realistic receiver at the touchdown point.
    const std::string origin = l.GSAntennaHeight > 0 ? "the glide-slope antenna" : "the touchdown point";
    // The time limit here comes from the ILS layout, whereas the VOR and NDB briefs use the one in
    // the start itself.
    b.phases = {
        "Intercepting: until the final approach fix, " + feet(l.gateDistance) + " before " + origin + ".",
        "Established: from the fix on, both needles within three-quarter scale and no GS flag.",
        "Off course: after the fix, either needle beyond three-quarter scale, or the GS flag.",
        "Done: at decision height, where the judge stops; or past " +
            std::string(l.GSAntennaHeight > 0 ? "the antenna" : "the touchdown point") +
            " above it; or after " + clockText(l.timeLimit) + "."};
    b.tolerances = {
        "PASS: decision height reached with neither needle beyond three-quarter scale from the final "
        "approach fix."};
    // The points at decision height are split by integer division, so kDecisionPoints has to be
    // even for the two halves to add up to the total printed before them.
    b.scoring = {
        "Localizer, " + points(ILSApproachJudge::kLocalizerPoints) +
            ": the mean deflection from the fix to decision height, as a share of full scale; all of "
            "them up to " +
            full + ", none at " + zero + ".",
        "Glide slope, " + points(ILSApproachJudge::kGlideSlopePoints) +
            ": the same for the glide slope, on the HSI's two-dot scale.",
        "At decision height, " + points(ILSApproachJudge::kDecisionPoints) + ": " +
            std::to_string(ILSApproachJudge::kDecisionPoints / 2) +
            " for each needle there, by the same rule."};
    return b;
}

Brief drillBrief(const ExerciseStart& s) {
    using J = ReadingStreakJudge;
    // Zero or a negative count in the start means the judge's default number of questions; the
    // goal, the phases and the pass rule all use this n.
    const int n = s.questions > 0 ? s.questions : J::kQuestions;
    Brief b;
    b.goal = "Find the aircraft that matches the instruments, " + std::to_string(n) +
             " times, as fast as you can read them.";
    b.use = {"Both navigation displays, the heading indicator and the DME labels.",
             "Tap the aircraft you think is right: a question ends at the right one, and a wrong tap first "
             "breaks the streak."};
    b.phases = {"Each question is open until you tap the right aircraft; the drill is done after " +
                std::to_string(n) + " questions."};
    // A fractional result rounds up: a share of 0.8 over 12 questions gives 9.6, so 10 are needed.
    // The small subtraction absorbs floating-point excess: 0.55 times 100 comes out as
    // 55.00000000000001, and a plain ceil would ask for 56.
    b.tolerances = {"PASS: at least " + std::to_string(int(std::ceil(J::kPassShare * n - 1e-9))) + " of " +
                    std::to_string(n) + " right at the first tap."};
    b.scoring = {"Right first time, " + points(J::kRightPoints) +
                     ": a share for each question right at the first "
                     "tap.",
                 "Longest streak, " + points(J::kStreakPoints) +
                     ": a share for each question of your longest run right at the first tap.",
                 "Time per answer, " + points(J::kTimePoints) +
                     ": the mean time to the right aircraft; all of "
                     "them up to " +
                     num(J::kFullTime) + " s, none from " + num(J::kZeroTime) + " s."};
    b.wind = "";
    return b;
}

}  // namespace

Brief briefFor(const ExerciseStart& s) {
    Brief b;
    // There is no default case, so an id outside the list would leave the brief with no goal or
    // phases, only what is added after the switch. A new exercise needs a case here and in
    // listGoal.
    switch (s.exercise) {
        case ExerciseId::VORRadial:
            b = vorBrief(s);
            break;
        case ExerciseId::NDBInbound:
            b = ndbBrief(s);
            break;
        case ExerciseId::ILSApproach:
            b = ilsBrief(s);
            break;
        case ExerciseId::ReadingStreak:
            b = drillBrief(s);
            break;
        case ExerciseId::Hold:
        case ExerciseId::DMEArc:
        case ExerciseId::TimeDistance:
        case ExerciseId::WhereAmI:
            b = navExerciseBrief(s);
            break;
    }
    // Title and wind are added after the switch so that the builders need not repeat them. The
    // title replaces whatever a builder set, but a wind text that a builder supplied is kept.
    b.title = std::string(exerciseTitle(s.exercise)) + " (" + levelTitle(s.level) + ")";
    if (isFlown(s.exercise) && b.wind.empty()) b.wind = windText(s);
    return b;
}

// Serves a place where no start exists yet, so nothing can be computed from one. The "2 minutes"
// and "ten in a row" are plain text and must be edited by hand if the judges' track time or
// question count changes.
std::string listGoal(ExerciseId id) {
    switch (id) {
        case ExerciseId::VORRadial:
            return "Intercept a radial outbound and track it for 2 minutes.";
        case ExerciseId::NDBInbound:
            return "Track inbound to an NDB, correcting for the wind.";
        case ExerciseId::ILSApproach:
            return "Fly the localizer and the glide slope to decision height.";
        case ExerciseId::ReadingStreak:
            return "Read the instruments and find the aircraft, ten in a row.";
        case ExerciseId::Hold:
        case ExerciseId::DMEArc:
        case ExerciseId::TimeDistance:
        case ExerciseId::WhereAmI:
            return navExerciseGoal(id);
    }
    // Reached only by a value that is none of the listed ids; the caller then gets an empty goal.
    return "";
}

}  // namespace app::exercises
