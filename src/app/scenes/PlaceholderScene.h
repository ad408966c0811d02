#pragma once
// A trainer screen that is still being built: its title and a way back to the menu.
#include <memory>
#include <string>

#include "engine/Scene.h"

namespace app {

std::shared_ptr<engine::Scene> newPlaceholderScene(const std::string& title);

}  // namespace app
