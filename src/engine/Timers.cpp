/*
 * Keeps timers in a map by rising id, so a pass visits them in the order they were made. A timer
 * whose owner has expired counts as dead at once, though its entry may stay until a later runDue.
 */
#include "engine/Timers.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/Listeners.h"

namespace engine {

TimerHandle TimerQueue::add(double now, double delayMs, std::function<void()> fn, int iterations,
                            std::weak_ptr<void> owner) {
    Timer t;
    t.delay = std::max(0.0, delayMs);
    t.next = now + t.delay;
    t.remaining = std::max(0, iterations);
    t.fn = std::move(fn);
    t.owned = hasOwner(owner);
    t.owner = std::move(owner);
    if (t.dead()) return {};
    int id = nextId_++;
    timers_.emplace(id, std::move(t));
    return {id};
}

bool TimerQueue::isActive(TimerHandle h) const {
    auto it = timers_.find(h.id);
    return it != timers_.end() && !it->second.dead();
}

void TimerQueue::runDue(double now) {
    // A snapshot, since a function run below may add or cancel timers; each id is therefore looked
    // up again.
    std::vector<int> ids;
    for (auto& [id, t] : timers_) ids.push_back(id);
    for (int id : ids) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;
        Timer& t = it->second;
        if (t.dead()) {
            timers_.erase(it);
            continue;
        }
        if (now + 1e-9 < t.next) continue;
        // The copy outlives the entry, which may be erased before or during the call; keep holds
        // the owner meanwhile.
        auto fn = t.fn;
        auto keep = t.owner.lock();
        if (t.remaining == 1) {
            timers_.erase(it);
        } else {
            if (t.remaining > 1) --t.remaining;
            t.next += std::max(t.delay, 1e-6);
            // Missed runs are skipped: with delay 100, next 100 and now 350, next becomes 200,
            // then 450.
            if (t.next < now) t.next = now + std::max(t.delay, 1e-6);
        }
        if (fn) fn();
    }
}

double TimerQueue::nextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [id, t] : timers_)
        if (!t.dead()) due = std::min(due, t.next);
    return due;
}

}  // namespace engine
