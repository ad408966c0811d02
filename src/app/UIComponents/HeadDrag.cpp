#include "UIComponents/HeadDrag.h"

#include "engine/Runtime.h"
#include "globals.h"

namespace app {

bool HeadDrag::follow(const engine::TouchEvent& e, double localY, engine::DisplayObject& head,
                      double halfTravel) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            engine::rt().setFocus(&head, e.id);
            touchId_ = e.id;
            grabOffset_ = localY - head.y;
            return false;
        case engine::TouchPhase::Moved:
            if (e.id != touchId_) return false;
            head.y = setToWithinLimits(localY - grabOffset_, -halfTravel, halfTravel);
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            engine::rt().setFocus(nullptr, e.id);
            if (e.id == touchId_) touchId_ = -1;
            return false;
    }
    return false;
}

}  // namespace app
