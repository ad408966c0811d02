#pragma once
// The drag of a slider's head along its vertical track, shared by every slider of the app: the touch
// that begins on the head takes hold of it (later phases come to the head alone, see
// engine::FingerClaim; a second finger takes over from the first), the grab offset is kept so that
// the head does not jump under the finger, and moves stay within the track.
#include "engine/DisplayObject.h"
#include "engine/Events.h"
#include "engine/FingerClaim.h"

namespace app {

class HeadDrag {
   public:
    // Follows one touch phase on `head`, whose y runs from -halfTravel to +halfTravel in the slider's
    // own coordinates; localY is the touch's y there. True when the head moved.
    bool follow(const engine::TouchEvent& e, double localY, engine::DisplayObject& head, double halfTravel);
    bool isDragged() const { return touchId_ >= 0; }

   private:
    engine::FingerClaim fingers_;
    int touchId_ = -1;       // the touch that moves the head, -1 when none
    double grabOffset_ = 0;  // touch y minus head y when it took hold
};

}  // namespace app
