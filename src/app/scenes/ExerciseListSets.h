#pragma once
// The exercise list shows four exercises a page: the first four (tracking and the approach), then
// the holds, arcs and fixes. The page shown is kept for the run, and the page of the exercise last
// opened is the one the list comes back to.
#include <vector>

#include "exercises/Exercise.h"

namespace app {

inline constexpr int kExercisesPerSet = 4;
int setCount();
std::vector<exercises::ExerciseId> exercisesOfSet(int set);
int setOf(exercises::ExerciseId id);
int shownSet();
void showSet(int set);

}  // namespace app
