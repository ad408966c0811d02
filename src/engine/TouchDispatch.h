#pragma once
// Hit testing and the dispatch of touches and taps. A touch goes to the top-most object under it
// that takes hits and up through its ancestors until one handles it; an object that took focus of a
// touch (setFocus) gets its later phases alone, wherever the finger goes. A touch that ends near
// where it began also makes a tap, whose numTaps counts quick repeats at the same place.
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/Events.h"

namespace engine {

// The objects that take hits at a content point below `root`, top-most first.
std::vector<DisplayObjectPtr> hitTest(const GroupPtr& root, double x, double y);

// How near and how quick touches must be to count as taps (content units and ms).
struct TapRules {
    double interval = 350;     // a tap within this time of the previous one counts numTaps up
    double slop = 10;          // how far a touch may move and still be a tap
    double repeatRadius = 20;  // how far apart repeated taps may be
};

class TouchDispatcher {
   public:
    // One phase of touch `id` at (x, y) at time `now`. While `blocked` (the screen is changing) a
    // touch that begins is ignored as a whole, and later phases of any touch are dropped.
    void touch(TouchPhase phase, int id, double x, double y, double now, const GroupPtr& stage, bool blocked,
               const TapRules& rules);
    // Later phases of touch `id` go to `obj` alone (nullptr releases it).
    void setFocus(DisplayObject* obj, int touchId);
    DisplayObject* focus(int touchId) const;
    // The tap that touch `id` makes when it ends goes to `obj` (and up its parents) alone, and
    // nowhere once obj is gone. Callable during any phase of the touch, its end included.
    void takeTap(DisplayObject* obj, int touchId);
    // How many touches have begun so far (each tap carries the number of its touch).
    long long begun() const { return begun_; }
    // These objects were taken out of the tree: touches they held go nowhere for the rest of them.
    void forget(const std::unordered_set<const DisplayObject*>& objs);
    void clear() { touches_.clear(); }

   private:
    struct Touch {
        double xStart = 0, yStart = 0;
        bool tapCandidate = true;
        bool blocked = false;  // began while the screen was changing: the whole touch is ignored
        bool hasFocus = false;
        bool orphaned = false;  // its focus object was removed: the rest of the touch goes nowhere
        std::weak_ptr<DisplayObject> focus;
        long long number = 0;   // begun() when it began
        bool tapTaken = false;  // its tap goes to tapTaker alone (takeTap)
        std::weak_ptr<DisplayObject> tapTaker;
    };
    void tap(int id, const Touch& st, double x, double y, double now, const GroupPtr& stage,
             const TapRules& rules);
    std::map<int, Touch> touches_;
    long long begun_ = 0;
    // The touch whose end is being dispatched (it has left touches_ by then), for takeTap.
    int endingId_ = -1;
    Touch* ending_ = nullptr;
    double lastTapTime_ = -1e9, lastTapX_ = 0, lastTapY_ = 0;
    int lastTapCount_ = 0;
};

}  // namespace engine
