/*
 * Cuts the order of allExercises() into pages of kExercisesPerSet and keeps the index of the page
 * shown in one variable for the whole process.
 */
#include "scenes/ExerciseListSets.h"

#include <algorithm>

namespace app {

using namespace exercises;

namespace {
int gShownSet = 0;
}

// Rounds up, so a part-filled page counts: 5 exercises give (5 + 3) / 4 = 2.
int setCount() { return int((allExercises().size() + kExercisesPerSet - 1) / kExercisesPerSet); }

std::vector<ExerciseId> exercisesOfSet(int set) {
    const auto& all = allExercises();
    std::vector<ExerciseId> out;
    for (size_t i = size_t(std::max(0, set)) * kExercisesPerSet;
         i < all.size() && out.size() < kExercisesPerSet; ++i)
        out.push_back(all[i]);
    return out;
}

int setOf(ExerciseId id) {
    const auto& all = allExercises();
    const auto it = std::find(all.begin(), all.end(), id);
    // An exercise not in the list falls back to the first page.
    return it == all.end() ? 0 : int(it - all.begin()) / kExercisesPerSet;
}

int shownSet() { return gShownSet; }
// The inner max keeps the upper bound from going below 0 when there are no exercises.
void showSet(int set) { gShownSet = std::clamp(set, 0, std::max(0, setCount() - 1)); }

}  // namespace app
