#pragma once
// The brief shown before an attempt (and from "?" during it): the goal in one sentence, what to use,
// the judge's rule phase by phase, the tolerances that make PASS, how the score is made, and the wind.
// The numbers come from the judges' own constants and from the attempt's start, so the brief says
// exactly what the judge does.
#include <string>
#include <vector>

#include "exercises/ExerciseStart.h"

namespace app::exercises {

struct Brief {
    std::string title;
    std::string goal;  // one sentence
    std::vector<std::string> use;
    std::vector<std::string> phases;
    std::vector<std::string> tolerances;
    std::vector<std::string> scoring;
    std::string wind;
};

Brief briefFor(const ExerciseStart& start);
// The one-line goal of the exercise list, the same for every start.
std::string listGoal(ExerciseId id);

}  // namespace app::exercises
