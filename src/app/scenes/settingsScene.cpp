// Screen not built yet: an empty view.
#include "scenes/Scenes.h"

namespace app {

std::shared_ptr<engine::Scene> newSettingsScene() { return std::make_shared<engine::Scene>(); }

}  // namespace app
