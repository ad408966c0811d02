/*
 * Declares one function per screen, each handing back a shared pointer to the engine's base scene
 * type, so the code that registers and builds screens needs only this header and none of the
 * concrete scene classes behind it.
 */
#pragma once
// Factories of the app's screens, registered by start-up under their names.
#include <memory>

#include "engine/Scene.h"

namespace app {

std::shared_ptr<engine::Scene> newMainMenuScene();
std::shared_ptr<engine::Scene> newSettingsScene();
std::shared_ptr<engine::Scene> newWebViewScene();
std::shared_ptr<engine::Scene> newLateralNavScene();
std::shared_ptr<engine::Scene> newILSScene();
std::shared_ptr<engine::Scene> newDMEScene();
std::shared_ptr<engine::Scene> newExerciseListScene();
std::shared_ptr<engine::Scene> newExerciseBriefScene();
std::shared_ptr<engine::Scene> newExerciseNavScene();
std::shared_ptr<engine::Scene> newExerciseILSScene();
std::shared_ptr<engine::Scene> newExerciseWhereScene();
std::shared_ptr<engine::Scene> newExerciseDebriefScene();
std::shared_ptr<engine::Scene> newProgressScene();

}  // namespace app
