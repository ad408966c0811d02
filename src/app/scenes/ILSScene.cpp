// Not built yet: the screen's title and a way back.
#include "scenes/PlaceholderScene.h"
#include "scenes/Scenes.h"

namespace app {

std::shared_ptr<engine::Scene> newILSScene() { return newPlaceholderScene("ILS Trainer"); }

}  // namespace app
