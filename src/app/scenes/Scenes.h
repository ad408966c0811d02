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

}  // namespace app
