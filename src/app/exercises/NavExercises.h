#pragma once
// The exercises flown about one station without a course to intercept: the hold at a VOR, the DME
// arc, time and distance to a station by the wing-tip method; and "Where am I?", answered on a
// blank map. Their starts from the seed, their judges set up from the start, the track a perfect
// flight follows and their briefs, for ExerciseStart.h and Brief.h to hand on.
#include <memory>
#include <string>
#include <vector>

#include "exercises/Brief.h"
#include "exercises/DMEArcJudge.h"
#include "exercises/ExerciseStart.h"
#include "exercises/HoldJudge.h"
#include "exercises/WingTipJudge.h"
#include "random.h"

namespace app::exercises {

void navExerciseStart(ExerciseStart& s, random::Source& rng, double airspeed);
std::unique_ptr<FlightJudge> navExerciseJudge(const ExerciseStart& s);
std::vector<engine::Point> navExerciseIdealTrack(const ExerciseStart& s);
Brief navExerciseBrief(const ExerciseStart& s);
std::string navExerciseGoal(ExerciseId id);
// The line the exercise strip shows: "Hold on the 270 radial, right turns".
std::string navExerciseTask(const ExerciseStart& s);

HoldAttempt holdAttemptOf(const ExerciseStart& s);
DMEArcAttempt arcAttemptOf(const ExerciseStart& s);
WingTipAttempt wingTipAttemptOf(const ExerciseStart& s);

// Where am I?: how far apart the two stations stand, and the box the places are drawn in (feet
// about the middle between the stations).
inline constexpr double kWhereStationsMinNM = 8, kWhereStationsMaxNM = 14, kWhereBoxNM = 10;
// The radial the aircraft is on from each station differs by at least this much (a clear fix).
inline constexpr double kWhereMinCut = 30;

}  // namespace app::exercises
