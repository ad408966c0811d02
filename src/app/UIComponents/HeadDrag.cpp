/*
 * Moves a slider's head with one finger: Began stores the finger's id and offset, Moved applies
 * them, and the end clears the id.
 */
#include "UIComponents/HeadDrag.h"

#include "globals.h"

namespace app {

bool HeadDrag::follow(const engine::TouchEvent& e, double localY, engine::DisplayObject& head,
                      double halfTravel) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            fingers_.claimAnother(head, e.id);
            touchId_ = e.id;
            grabOffset_ = localY - head.y;
            return false;
        case engine::TouchPhase::Moved:
            if (e.id != touchId_) return false;
            // Grabbed at 12 with the head at 10, the offset is 2, so a finger at 30 asks for 28.
            head.y = setToWithinLimits(localY - grabOffset_, -halfTravel, halfTravel);
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            fingers_.release(e.id);
            // A finger that was taken over may lift later without ending the newer one's drag.
            if (e.id == touchId_) touchId_ = -1;
            return false;
    }
    return false;
}

}  // namespace app
