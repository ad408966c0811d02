#pragma once
// The runtime's timers, driven by the frame clock: each runs its function after a delay, a number
// of times or for ever, and an owner held weakly cancels it by going away.
#include <functional>
#include <map>
#include <memory>

#include "engine/Transition.h"

namespace engine {

class TimerQueue {
   public:
    // Runs fn `delayMs` after `now`, `iterations` times (0 = for ever). An owner already gone makes
    // no timer (an empty handle).
    TimerHandle add(double now, double delayMs, std::function<void()> fn, int iterations,
                    std::weak_ptr<void> owner);
    void cancel(TimerHandle h) { timers_.erase(h.id); }
    bool isActive(TimerHandle h) const;
    // Runs the timers due by `now`, in the order they were made; timers made meanwhile wait for the
    // next call.
    void runDue(double now);
    // When the earliest pending timer falls due; infinity when none is pending.
    double nextDue() const;
    // Drops the timers whose owner `gone(owner)` says is going away.
    template <class Gone>
    void dropOwned(Gone gone) {
        std::erase_if(timers_, [&](const auto& kv) { return kv.second.owned && gone(kv.second.owner); });
    }
    // Ends every timer; their functions are released after the queue is empty, so that a destructor
    // they run may use it.
    void clear() {
        auto gone = std::move(timers_);
        timers_.clear();
    }

   private:
    struct Timer {
        double next = 0;
        double delay = 0;
        int remaining = 1;  // 0: for ever
        std::function<void()> fn;
        std::weak_ptr<void> owner;
        bool owned = false;
        bool dead() const { return owned && owner.expired(); }
    };
    int nextId_ = 1;
    std::map<int, Timer> timers_;
};

}  // namespace engine
