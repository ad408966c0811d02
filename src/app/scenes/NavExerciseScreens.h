#pragma once
// What the screens of the hold, the DME arc and the wing-tip exercise add to the VOR/NDB trainer's
// exercise screen: the instruments' faces and courses for each, and the wing-tip's estimate.
#include <functional>

#include "UIComponents/NavDisplay.h"
#include "exercises/ExerciseStart.h"

namespace app {

// Hold: NAV1 an HSI and NAV2 a VOR face, both on the inbound course. DME arc: NAV1 an HSI on the
// inbound course of the last radial (the way out of the arc), NAV2 an RMI for the radial flown.
void setUpNavExerciseInstruments(const exercises::ExerciseStart& start, NavDisplay& nav1, NavDisplay& nav2);

}  // namespace app

namespace app {

// The wing-tip exercise's estimate: an "Estimate" button over the map window that opens a card with
// "Minutes to station" and "Miles to station" (a tap chooses the field), a number pad (digits, the
// point, backspace), "Enter" once both hold a number, and "Cancel". `onEnter` gets the two figures.
void addEstimateButton(engine::Group& view, double x, double y, std::function<void(double, double)> onEnter);
void openEstimatePad(engine::Group& view, std::function<void(double, double)> onEnter);

// The exercise's lesson page (what it trains, the rule, a drawing) among the local pages, or nullptr;
// "Lesson" on the brief opens it in the web view, centred at (x, y).
const char* lessonPage(exercises::ExerciseId id);
void addLessonButton(engine::Group& view, exercises::ExerciseId id, double x, double y);

}  // namespace app
