#include "scenes/NavExerciseScreens.h"

#include "globals.h"

namespace app {

using namespace exercises;

void setUpNavExerciseInstruments(const ExerciseStart& s, NavDisplay& nav1, NavDisplay& nav2) {
    switch (s.exercise) {
        case ExerciseId::Hold:
            nav1.setType("HSI");
            nav2.setType("VOR");
            nav1.setOBS(s.course);
            nav2.setOBS(s.course);
            break;
        case ExerciseId::DMEArc:
            nav1.setType("HSI");
            nav2.setType("RMI");
            nav1.setOBS(fix360(s.toRadial + 180));
            break;
        case ExerciseId::TimeDistance:
            nav1.setType("RMI");
            nav2.setType("ADF");
            break;
        default:
            break;
    }
}

}  // namespace app
