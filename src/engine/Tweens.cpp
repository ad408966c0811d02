/*
 * Moves an object's properties from the values they had when the tween began to the given ends. A
 * tween is filed under a rising id, and step works out its progress from the clock rather than
 * from the previous step. The target is held weakly, and a tween whose object is gone is dropped
 * without its onComplete.
 */
#include "engine/Tweens.h"

#include <algorithm>
#include <vector>

namespace engine {

void TweenSet::Tween::begin(const DisplayObject& o) {
    started = true;
    x0 = o.x;
    y0 = o.y;
    rot0 = o.rotation;
    alpha0 = o.alpha;
    xs0 = o.xScale;
    ys0 = o.yScale;
}

void TweenSet::Tween::apply(DisplayObject& o, double e) const {
    auto to = [e](double& v, double from, const std::optional<double>& end) {
        // A property without an end value is left alone. At the end the value is written directly,
        // as the sum could miss it by rounding.
        if (end) v = e >= 1 ? *end : from + (*end - from) * e;
    };
    to(o.x, x0, p.x);
    to(o.y, y0, p.y);
    to(o.rotation, rot0, p.rotation);
    to(o.alpha, alpha0, p.alpha);
    to(o.xScale, xs0, p.xScale);
    to(o.yScale, ys0, p.yScale);
}

TransitionHandle TweenSet::start(const DisplayObjectPtr& obj, TransitionParams params, double now) {
    if (!obj || obj->isRemoved()) return {};
    Tween t;
    t.target = obj;
    t.startTime = now + std::max(0.0, params.delay);
    t.p = std::move(params);
    t.p.time = std::max(0.0, t.p.time);
    // A delayed tween reads its start values in step, once the delay is over, so changes made
    // while it waits count.
    if (t.p.delay <= 0) {
        t.begin(*obj);
        if (t.p.time <= 0) {
            t.apply(*obj, 1);
            // The entry is still filed, and onComplete waits for the next step instead of running
            // inside start.
            t.finished = true;
        }
    }
    int id = nextId_++;
    tweens_.emplace(id, std::move(t));
    return {id};
}

void TweenSet::step(double now) {
    std::vector<int> ids;
    for (auto& [id, t] : tweens_) ids.push_back(id);
    for (int id : ids) {
        auto it = tweens_.find(id);
        if (it == tweens_.end()) continue;
        Tween& t = it->second;
        auto obj = t.target.lock();
        if (!obj || obj->isRemoved()) {
            tweens_.erase(it);
            continue;
        }
        if (!t.finished) {
            if (now + 1e-9 < t.startTime) continue;
            if (!t.started) t.begin(*obj);
            // (A microsecond of slack, so that rounding in frame times never costs an extra frame.)
            double f = t.p.time > 0 && now + 1e-6 < t.startTime + t.p.time
                           ? std::clamp((now - t.startTime) / t.p.time, 0.0, 1.0)
                           : 1.0;
            // Started at 1000 with time 500, now 1250 gives f = 0.5; InQuad makes it 0.25, so x
            // going from 0 to 80 stands at 20.
            t.apply(*obj, f >= 1 ? 1.0 : ease(t.p.easing, f));
            if (f < 1) continue;
        }
        // Taken out and the entry erased first, because done may start or cancel tweens and so
        // change the map.
        auto done = std::move(t.p.onComplete);
        tweens_.erase(it);
        if (done) done();
    }
}

void TweenSet::cancelOf(const DisplayObject* obj) {
    std::erase_if(tweens_, [obj](const auto& kv) {
        auto t = kv.second.target.lock();
        return !t || t.get() == obj;
    });
}

void TweenSet::dropTargets(const std::unordered_set<const DisplayObject*>& objs) {
    std::erase_if(tweens_, [&](const auto& kv) {
        auto t = kv.second.target.lock();
        return !t || objs.count(t.get()) > 0;
    });
}

size_t TweenSet::active() const {
    size_t n = 0;
    for (auto& [id, t] : tweens_) {
        auto o = t.target.lock();
        if (o && !o->isRemoved()) ++n;
    }
    return n;
}

}  // namespace engine
