#pragma once
// The keys both trainers answer the same way: the Android back key pages back through open help
// slides (closing them from the first) and otherwise leaves; the menu key leaves; Escape on a desktop
// keyboard closes what lies open over the screen (the help slides, then the wind panel) and
// otherwise leaves.
#include <functional>
#include <memory>
#include <string>

#include "engine/Events.h"

namespace app {

class HelpScreens;
class WindControlPanel;

struct TrainerOverlays {
    std::shared_ptr<HelpScreens>* help = nullptr;            // reset once closed
    std::shared_ptr<WindControlPanel>* windPanel = nullptr;  // reset once closed
};

// A device key's meaning ("back", "menu", ...) on its up phase.
void trainerDeviceKey(const std::string& key, TrainerOverlays overlays, const std::function<void()>& leave);
// Escape (on its up phase): closes the help slides, else the wind panel, else leaves.
void trainerEscape(TrainerOverlays overlays, const std::function<void()>& leave);

}  // namespace app
