#include "engine/TouchDispatch.h"

#include <cmath>

#include "engine/Log.h"

namespace engine {

namespace {

// Hit objects under a point given in the parent's space (contentPt: the same point in content space),
// top-most first.
void collectHits(const DisplayObjectPtr& obj, Point parentPt, Point contentPt,
                 std::vector<DisplayObjectPtr>& out) {
    DisplayObject& o = *obj;
    bool shown = o.isVisible && o.alpha > 0;
    if (!shown && !o.isHitTestable) return;
    Point p = o.localTransform().inverse().apply(parentPt);
    if (auto* g = dynamic_cast<Group*>(&o)) {
        if (o.type() == ObjType::Container && !static_cast<Container&>(o).clipBox().contains(p)) return;
        const auto& ch = g->children();
        for (size_t i = ch.size(); i-- > 0;) collectHits(ch[i], p, contentPt, out);
    }
    if (o.hitForTouch(p, contentPt)) out.push_back(obj);
}

// Offers the event to each hit object and its ancestors (each once) until one handles it.
template <class Call>
bool propagate(const std::vector<DisplayObjectPtr>& hits, Call call) {
    std::unordered_set<DisplayObject*> visited;
    for (auto& h : hits) {
        for (DisplayObject* o = h.get(); o; o = o->parent()) {
            if (!visited.insert(o).second) break;
            if (o->isRemoved()) break;
            if (call(*o)) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<DisplayObjectPtr> hitTest(const GroupPtr& root, double x, double y) {
    std::vector<DisplayObjectPtr> hits;
    // The root's parent space is content space.
    collectHits(root, {x, y}, {x, y}, hits);
    return hits;
}

void TouchDispatcher::touch(TouchPhase phase, int id, double x, double y, double now, const GroupPtr& stage,
                            bool blocked, const TapRules& rules) {
    if (phase == TouchPhase::Began) {
        Touch st;
        st.xStart = x;
        st.yStart = y;
        st.number = ++begun_;
        // A finger must not act on a screen that is half gone.
        st.blocked = blocked;
        touches_[id] = st;
        if (st.blocked) return;
    }
    auto it = touches_.find(id);
    bool known = it != touches_.end();
    bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    Touch st = known ? it->second : Touch{x, y, false, false, false, false, {}, 0, false, {}};
    if (known && ends) touches_.erase(it);  // ending a touch clears its focus
    if (st.blocked || blocked) return;

    if (phase == TouchPhase::Moved && known && std::hypot(x - st.xStart, y - st.yStart) > rules.slop)
        it->second.tapCandidate = false;

    TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    e.xStart = st.xStart;
    e.yStart = st.yStart;
    e.time = now;

    if (st.orphaned) return;
    if (st.hasFocus) {
        // A touch with focus goes to its holder alone, wherever the finger is.
        auto f = st.focus.lock();
        if (!f || f->isRemoved()) {
            // The holder is gone: the rest of this touch goes nowhere (and makes no tap).
            if (!ends) {
                auto& live = touches_[id];
                live.hasFocus = false;
                live.focus.reset();
                live.orphaned = true;
            }
            return;
        }
        if (ends) {
            endingId_ = id;
            ending_ = &st;
        }
        f->dispatchTouch(e);
    } else {
        if (ends) {
            endingId_ = id;
            ending_ = &st;
        }
        propagate(hitTest(stage, x, y), [&](DisplayObject& o) { return o.dispatchTouch(e); });
    }
    endingId_ = -1;
    ending_ = nullptr;
    // A listener may have set focus on a touch that is over.
    if (ends) touches_.erase(id);

    if (phase != TouchPhase::Ended || !known || !st.tapCandidate) return;
    if (std::hypot(x - st.xStart, y - st.yStart) > rules.slop) return;
    tap(id, st, x, y, now, stage, rules);
}

void TouchDispatcher::tap(int id, const Touch& st, double x, double y, double now, const GroupPtr& stage,
                          const TapRules& rules) {
    // Counted up when it follows the previous one quickly and close by.
    if (now - lastTapTime_ <= rules.interval &&
        std::hypot(x - lastTapX_, y - lastTapY_) <= rules.repeatRadius)
        ++lastTapCount_;
    else
        lastTapCount_ = 1;
    lastTapTime_ = now;
    lastTapX_ = x;
    lastTapY_ = y;
    TapEvent tap;
    tap.numTaps = lastTapCount_;
    tap.x = x;
    tap.y = y;
    tap.time = now;
    tap.touchId = id;
    tap.touchNumber = st.number;
    if (st.tapTaken) {
        // Taken by a control that acted on the touch: to it alone, or nowhere once it is gone.
        auto taker = st.tapTaker.lock();
        if (!taker || taker->isRemoved() || !taker->isOnStage()) return;
        propagate(std::vector<DisplayObjectPtr>{taker}, [&](DisplayObject& o) { return o.dispatchTap(tap); });
        return;
    }
    propagate(hitTest(stage, x, y), [&](DisplayObject& o) { return o.dispatchTap(tap); });
}

void TouchDispatcher::takeTap(DisplayObject* obj, int touchId) {
    if (!obj) return;
    Touch* st = nullptr;
    if (ending_ && endingId_ == touchId)
        st = ending_;
    else if (auto it = touches_.find(touchId); it != touches_.end())
        st = &it->second;
    if (!st) return;
    st->tapTaken = true;
    st->tapTaker = obj->weak_from_this();
}

void TouchDispatcher::setFocus(DisplayObject* obj, int touchId) {
    auto it = touches_.find(touchId);
    if (!obj) {
        if (it != touches_.end()) {
            it->second.hasFocus = false;
            it->second.focus.reset();
        }
        return;
    }
    if (obj->isRemoved()) return;
    std::weak_ptr<DisplayObject> w = obj->weak_from_this();
    if (w.expired()) {
        print("setFocus: the object is not held by a shared pointer");
        return;
    }
    if (it == touches_.end()) {
        // Focus on a touch that has not begun here: it is no tap candidate.
        it = touches_.emplace(touchId, Touch{}).first;
        it->second.tapCandidate = false;
    }
    Touch& st = it->second;
    st.focus = w;
    st.hasFocus = true;
}

DisplayObject* TouchDispatcher::focus(int touchId) const {
    auto it = touches_.find(touchId);
    if (it == touches_.end() || !it->second.hasFocus) return nullptr;
    auto f = it->second.focus.lock();
    return f && !f->isRemoved() ? f.get() : nullptr;
}

void TouchDispatcher::forget(const std::unordered_set<const DisplayObject*>& objs) {
    for (auto& [id, st] : touches_) {
        if (!st.hasFocus) continue;
        auto f = st.focus.lock();
        if (!f || objs.count(f.get())) {
            st.hasFocus = false;
            st.focus.reset();
            st.orphaned = true;
        }
    }
}

}  // namespace engine
