/*
 * Keeps its own list of taken touches in step with the runtime's focus: claiming sets the focus
 * and records the touch, and both ways of releasing take the record out before letGo clears the
 * focus.
 */
#include "engine/FingerClaim.h"

#include <algorithm>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"

namespace engine {

FingerClaim::~FingerClaim() { releaseAll(); }

bool FingerClaim::claim(DisplayObject& holder, int touchId) {
    if (isHeld()) return false;
    claimAnother(holder, touchId);
    return true;
}

void FingerClaim::claimAnother(DisplayObject& holder, int touchId) {
    if (!Runtime::hasCurrent()) return;
    Runtime::current().setFocus(&holder, touchId);
    // A touch claimed again moves to the back rather than being listed twice: with 1 and 2 held,
    // claiming 1 leaves 2, 1, and newest() gives 1.
    std::erase_if(held_, [touchId](const Held& h) { return h.touchId == touchId; });
    held_.push_back({touchId, holder.weak_from_this()});
}

bool FingerClaim::holds(int touchId) const {
    return std::any_of(held_.begin(), held_.end(), [touchId](const Held& h) { return h.touchId == touchId; });
}

bool FingerClaim::release(int touchId) {
    auto it =
        std::find_if(held_.begin(), held_.end(), [touchId](const Held& h) { return h.touchId == touchId; });
    if (it == held_.end()) return false;
    // Copied, since the erase below destroys the entry that letGo still needs.
    const Held h = *it;
    held_.erase(it);
    letGo(h);
    return true;
}

void FingerClaim::releaseAll() {
    const auto held = std::move(held_);
    held_.clear();
    for (const Held& h : held) letGo(h);
}

// Only while the touch still comes to this holder: a later claim by another control stays.
void FingerClaim::letGo(const Held& h) {
    if (!Runtime::hasCurrent()) return;
    Runtime& rt = Runtime::current();
    auto holder = h.holder.lock();
    if (holder && rt.focus(h.touchId) == holder.get()) rt.setFocus(nullptr, h.touchId);
}

}  // namespace engine
