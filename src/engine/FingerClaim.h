#pragma once
// The fingers a control holds. A control that takes a touch as it begins (a drag, a dial, a held
// button) claims that finger for one of its objects: the touch's later phases then come to that
// object alone, wherever the finger goes, until the control lets go as the touch ends. A claim holds
// one finger at a time (claim) or, for controls that take several (a pinch, a stepper held by two
// fingers), one more each time (claimAnother).
#include <memory>
#include <vector>

namespace engine {

class DisplayObject;

class FingerClaim {
   public:
    FingerClaim() = default;
    FingerClaim(const FingerClaim&) = delete;
    FingerClaim& operator=(const FingerClaim&) = delete;
    // Fingers still held let go, so that no touch is left sent to a control that is gone.
    ~FingerClaim();

    // Takes finger `touchId` for `holder` when no finger is held; false, and nothing taken, while one is.
    bool claim(DisplayObject& holder, int touchId);
    // Takes one more finger for `holder` (one already held stays held).
    void claimAnother(DisplayObject& holder, int touchId);
    bool holds(int touchId) const;
    // Lets go of the finger as its touch ends; true when this claim held it.
    bool release(int touchId);
    void releaseAll();

    bool isHeld() const { return !held_.empty(); }
    int count() const { return int(held_.size()); }
    // The finger taken last, or -1 when none is held.
    int newest() const { return held_.empty() ? -1 : held_.back().touchId; }

   private:
    struct Held {
        int touchId;
        std::weak_ptr<DisplayObject> holder;
    };
    void letGo(const Held& h);
    std::vector<Held> held_;
};

}  // namespace engine
