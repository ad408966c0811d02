#pragma once
// The DME visualizer's aircraft seen from the front, "images/aircraftFront.png", centred on its position. A
// finger that lands on it drags it; each step keeps its centre inside `limits` and then calls the drag
// observer.
#include <functional>
#include <memory>

#include "engine/DisplayObject.h"
#include "engine/Events.h"
#include "engine/FingerClaim.h"

namespace app {

class DMEAircraft : public engine::Image {
   public:
    static constexpr double kWidth = 133, kHeight = 44;
    struct Limits {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    static std::shared_ptr<DMEAircraft> create();

    Limits limits;
    // The one observer called after each drag step (a new one replaces the old).
    void addDragMovedEvent(std::function<void()> fn) { dragMoved_ = std::move(fn); }
    bool isDragged() const { return drag_.finger.isHeld(); }

   private:
    bool onTouch(const engine::TouchEvent& e);
    struct Drag {
        engine::FingerClaim finger;
        engine::Point offset;
    };
    Drag drag_;
    std::function<void()> dragMoved_;
};

}  // namespace app
