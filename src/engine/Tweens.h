#pragma once
// The runtime's transitions (tweens): each moves some of an object's position, rotation, scale and
// opacity from where they are when it starts to its end values over its time, eased. A tween holds
// its object weakly and ends quietly, without its completion, once the object is gone or removed.
#include <map>
#include <memory>
#include <unordered_set>

#include "engine/DisplayObject.h"
#include "engine/Transition.h"

namespace engine {

class TweenSet {
   public:
    // Starts a tween on obj at `now`; an empty handle for no object or a removed one. One of no time
    // and no delay applies its end values at once; its completion follows on the next step, so that
    // the caller has the handle first.
    TransitionHandle start(const DisplayObjectPtr& obj, TransitionParams params, double now);
    // Advances every tween to `now`, in the order they were started, and calls the completions of
    // those that ended.
    void step(double now);
    void cancel(TransitionHandle h) { tweens_.erase(h.id); }
    void cancelOf(const DisplayObject* obj);
    // Ends the tweens of these objects (taken out of the tree) and of objects that are gone.
    void dropTargets(const std::unordered_set<const DisplayObject*>& objs);
    size_t active() const;
    // Ends every tween; their completions are released after the set is empty.
    void clear() {
        auto gone = std::move(tweens_);
        tweens_.clear();
    }

   private:
    struct Tween {
        std::weak_ptr<DisplayObject> target;
        TransitionParams p;
        double startTime = 0;  // when the delay is over
        bool started = false;
        bool finished = false;  // end values applied, completion due on the next step (time 0)
        double x0 = 0, y0 = 0, rot0 = 0, alpha0 = 0, xs0 = 0, ys0 = 0;
        void begin(const DisplayObject& o);
        // Sets the animated properties at eased fraction e; at 1 and beyond, exactly the end values.
        void apply(DisplayObject& o, double e) const;
    };
    int nextId_ = 1;
    std::map<int, Tween> tweens_;
};

}  // namespace engine
