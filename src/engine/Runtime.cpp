#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Display metrics

std::string Display::imageSuffix() const {
    if (pixelsPerUnit >= 3.5) return "@4x";
    if (pixelsPerUnit >= 2.5) return "@3x";
    if (pixelsPerUnit >= 1.5) return "@2x";
    return "";
}

Display Display::letterbox(double pw, double ph, double cw, double ch) {
    Display d;
    d.contentWidth = cw;
    d.contentHeight = ch;
    d.pixelWidth = pw;
    d.pixelHeight = ph;
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) {
        // No window yet: keep the content area at one pixel per unit.
        d.pixelsPerUnit = 1;
        d.actualContentWidth = cw;
        d.actualContentHeight = ch;
        return d;
    }
    d.pixelsPerUnit = std::min(pw / cw, ph / ch);
    d.actualContentWidth = pw / d.pixelsPerUnit;
    d.actualContentHeight = ph / d.pixelsPerUnit;
    // The content area is centred; the margins lie at negative coordinates on the left and top.
    d.screenOriginX = d.windowOriginX = -(d.actualContentWidth - cw) / 2;
    d.screenOriginY = d.windowOriginY = -(d.actualContentHeight - ch) / 2;
    return d;
}

Display Display::letterboxSafe(double pw, double ph, double l, double t, double r, double b, double cw,
                               double ch) {
    // Insets that would leave less than half the window are the system's nonsense: capped.
    auto cap = [](double v, double whole) { return std::isfinite(v) ? std::clamp(v, 0.0, whole / 4) : 0.0; };
    l = cap(l, pw);
    r = cap(r, pw);
    t = cap(t, ph);
    b = cap(b, ph);
    if (pw <= 0 || ph <= 0 || (l == 0 && t == 0 && r == 0 && b == 0)) return letterbox(pw, ph, cw, ch);
    Display d = letterbox(pw - l - r, ph - t - b, cw, ch);
    // d describes the safe area as if it were the window; the window reaches past it by the insets.
    d.pixelWidth = pw;
    d.pixelHeight = ph;
    d.safeLeft = l / d.pixelsPerUnit;
    d.safeTop = t / d.pixelsPerUnit;
    d.safeRight = r / d.pixelsPerUnit;
    d.safeBottom = b / d.pixelsPerUnit;
    d.windowOriginX = d.screenOriginX - d.safeLeft;
    d.windowOriginY = d.screenOriginY - d.safeTop;
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Internals

namespace {

Runtime* g_current = nullptr;

bool hasOwner(const std::weak_ptr<void>& w) {
    std::weak_ptr<void> none;
    return w.owner_before(none) || none.owner_before(w);
}

template <class F>
struct ListenerEntry {
    ListenerId id;
    F fn;
    std::weak_ptr<void> owner;
    bool owned;
    bool alive() const { return !owned || !owner.expired(); }
};

struct TransitionState {
    int id = 0;
    std::weak_ptr<DisplayObject> target;
    TransitionParams p;
    double startTime = 0;  // when the delay is over
    bool started = false;
    bool finished = false;  // end values applied, completion due on the next step (time 0)
    double x0 = 0, y0 = 0, rot0 = 0, alpha0 = 0, xs0 = 0, ys0 = 0;
};

struct TimerState {
    double next = 0;
    double delay = 0;
    int remaining = 1;  // 0: forever
    std::function<void()> fn;
    std::weak_ptr<void> owner;
    bool owned = false;
};

struct TouchState {
    double xStart = 0, yStart = 0;
    bool tapCandidate = true;
    bool blocked = false;  // began while the screen was changing: the whole touch is ignored
    bool hasFocus = false;
    bool orphaned = false;  // its focus object was removed: the rest of the touch goes nowhere
    std::weak_ptr<DisplayObject> focus;
    long long number = 0;   // Runtime::touchesBegun when it began
    bool tapTaken = false;  // its tap goes to tapTaker alone (takeTap)
    std::weak_ptr<DisplayObject> tapTaker;
};

}  // namespace

struct DispatchScope {
    Runtime& rt;
    explicit DispatchScope(Runtime& r) : rt(r) { ++rt.dispatchDepth_; }
    ~DispatchScope();
};

struct Runtime::Impl {
    ListenerId nextListener = 1;
    std::vector<ListenerEntry<std::function<void(const FrameEvent&)>>> frame;
    std::unordered_set<ListenerId> frameObservers;  // frame listeners that ask for no frames
    std::vector<ListenerEntry<std::function<bool(const KeyEvent&)>>> key;
    std::vector<ListenerEntry<std::function<void(const KeyEvent&)>>> keyObs;
    std::vector<ListenerEntry<std::function<void(const AccelerometerEvent&)>>> accel;
    std::vector<ListenerEntry<std::function<void(const OrientationEvent&)>>> orient;
    std::vector<ListenerEntry<std::function<void(const SystemEvent&)>>> system;
    std::vector<ListenerEntry<std::function<bool(double, double, double)>>> wheel;

    int nextTimer = 1;
    std::map<int, TimerState> timers;
    int nextTransition = 1;
    std::map<int, TransitionState> transitions;

    std::map<int, TouchState> touches;
    // The touch whose end is being dispatched (it has left `touches` by then), for takeTap.
    int endingId = -1;
    TouchState* ending = nullptr;
    double lastTapTime = -1e9, lastTapX = 0, lastTapY = 0;
    int lastTapCount = 0;
    double lastAccelTime = -1;

    std::vector<DisplayObjectPtr> keepAlive;
    bool stepping = false;
    long long advanceFrames = 0;  // frames run by advance(); its clock is frames * 1000/60
    double advanceTarget = 0;     // sum of the times asked of advance() since advanceBase
    double advanceBase = 0;

    template <class V>
    static void removeFrom(V& v, ListenerId id) {
        std::erase_if(v, [id](const auto& e) { return e.id == id; });
    }
    template <class V>
    static void dropDead(V& v) {
        std::erase_if(v, [](const auto& e) { return !e.alive(); });
    }
    // Runs listeners over a snapshot taken now, so that additions and removals wait for the next event.
    template <class V, class Call>
    static bool run(V& v, bool lastFirst, Call call) {
        dropDead(v);
        auto snap = v;
        if (lastFirst) std::reverse(snap.begin(), snap.end());
        for (auto& e : snap) {
            if (!e.alive()) continue;
            auto keep = e.owner.lock();
            if (call(e.fn)) return true;
        }
        return false;
    }
};

DispatchScope::~DispatchScope() {
    if (--rt.dispatchDepth_ == 0 && !rt.impl_->keepAlive.empty()) {
        // Release outside the list: destructors may remove further objects.
        auto released = std::move(rt.impl_->keepAlive);
        rt.impl_->keepAlive.clear();
        released.clear();
    }
}

// ---------------------------------------------------------------------------------------------------
// Runtime

Runtime::Runtime(platform::Platform* platform, Display display)
    : impl_(std::make_unique<Impl>()),
      platform_(platform),
      display_(display),
      stage_(std::make_shared<Group>()) {
    stage_->name = "stage";
    auto layer = newGroup(stage_.get());
    layer->name = "scenes";
    g_current = this;
    scenes_ = std::make_unique<SceneManager>(*layer, *this);
}

Runtime::~Runtime() {
    // Tear down while this runtime is still current, so that destructors that unregister find it.
    scenes_.reset();
    {
        auto timers = std::move(impl_->timers);
        auto transitions = std::move(impl_->transitions);
        impl_->timers.clear();
        impl_->transitions.clear();
    }
    impl_->frame.clear();
    impl_->key.clear();
    impl_->keyObs.clear();
    impl_->accel.clear();
    impl_->orient.clear();
    impl_->system.clear();
    impl_->wheel.clear();
    impl_->touches.clear();
    stage_.reset();
    impl_->keepAlive.clear();
    if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) {
        // Calling into the engine without a runtime is a programming error that must not go unseen.
        std::fprintf(stderr, "engine: no current runtime\n");
        std::abort();
    }
    return *g_current;
}

bool Runtime::hasCurrent() { return g_current != nullptr; }

void Runtime::keepAliveUntilIdle(DisplayObjectPtr obj) {
    if (obj) impl_->keepAlive.push_back(std::move(obj));
}

void Runtime::objectRemoved(DisplayObject& root) {
    std::set<std::weak_ptr<void>, std::owner_less<std::weak_ptr<void>>> owners;
    std::unordered_set<const DisplayObject*> objs;
    std::vector<DisplayObject*> stack{&root};
    while (!stack.empty()) {
        DisplayObject* o = stack.back();
        stack.pop_back();
        objs.insert(o);
        std::weak_ptr<void> w = o->weak_from_this();
        if (hasOwner(w)) owners.insert(w);
        if (auto* g = dynamic_cast<Group*>(o))
            for (auto& c : g->children()) stack.push_back(c.get());
    }
    auto ownedByRemoved = [&](const std::weak_ptr<void>& w, bool owned) {
        return owned && owners.count(w) > 0;
    };

    std::erase_if(impl_->transitions, [&](const auto& kv) {
        auto t = kv.second.target.lock();
        return !t || objs.count(t.get()) > 0;
    });
    std::erase_if(impl_->timers,
                  [&](const auto& kv) { return ownedByRemoved(kv.second.owner, kv.second.owned); });
    auto dropOwned = [&](auto& v) {
        std::erase_if(v, [&](const auto& e) { return ownedByRemoved(e.owner, e.owned); });
    };
    dropOwned(impl_->frame);
    dropOwned(impl_->key);
    dropOwned(impl_->keyObs);
    dropOwned(impl_->accel);
    dropOwned(impl_->orient);
    dropOwned(impl_->system);
    dropOwned(impl_->wheel);
    for (auto& [id, st] : impl_->touches) {
        if (!st.hasFocus) continue;
        auto f = st.focus.lock();
        if (!f || objs.count(f.get())) {
            st.hasFocus = false;
            st.focus.reset();
            st.orphaned = true;
        }
    }
}

// --- clock ---

void Runtime::step(double timeMs) {
    if (impl_->stepping) {
        print("runtime: a frame cannot be run from inside a frame; ignored");
        return;
    }
    impl_->stepping = true;
    DispatchScope scope(*this);
    now_ = std::max(now_, timeMs);

    // Timers due by now, in the order they were made; timers made here wait for the next frame.
    std::vector<int> ids;
    for (auto& [id, t] : impl_->timers) ids.push_back(id);
    for (int id : ids) {
        auto it = impl_->timers.find(id);
        if (it == impl_->timers.end()) continue;
        TimerState& t = it->second;
        if (t.owned && t.owner.expired()) {
            impl_->timers.erase(it);
            continue;
        }
        if (now_ + 1e-9 < t.next) continue;
        auto fn = t.fn;
        auto keep = t.owner.lock();
        if (t.remaining == 1) {
            impl_->timers.erase(it);
        } else {
            if (t.remaining > 1) --t.remaining;
            t.next += std::max(t.delay, 1e-6);
            if (t.next < now_) t.next = now_ + std::max(t.delay, 1e-6);
        }
        if (fn) fn();
    }

    // Transitions, in the order they were started.
    ids.clear();
    for (auto& [id, t] : impl_->transitions) ids.push_back(id);
    for (int id : ids) {
        auto it = impl_->transitions.find(id);
        if (it == impl_->transitions.end()) continue;
        TransitionState& t = it->second;
        auto obj = t.target.lock();
        if (!obj || obj->isRemoved()) {
            impl_->transitions.erase(it);
            continue;
        }
        if (!t.finished) {
            if (now_ + 1e-9 < t.startTime) continue;
            if (!t.started) {
                t.started = true;
                t.x0 = obj->x;
                t.y0 = obj->y;
                t.rot0 = obj->rotation;
                t.alpha0 = obj->alpha;
                t.xs0 = obj->xScale;
                t.ys0 = obj->yScale;
            }
            // (A microsecond of slack, so that rounding in frame times never costs an extra frame.)
            double f = t.p.time > 0 && now_ + 1e-6 < t.startTime + t.p.time
                           ? std::clamp((now_ - t.startTime) / t.p.time, 0.0, 1.0)
                           : 1.0;
            const TransitionParams& p = t.p;
            if (f >= 1) {
                if (p.x) obj->x = *p.x;
                if (p.y) obj->y = *p.y;
                if (p.rotation) obj->rotation = *p.rotation;
                if (p.alpha) obj->alpha = *p.alpha;
                if (p.xScale) obj->xScale = *p.xScale;
                if (p.yScale) obj->yScale = *p.yScale;
            } else {
                double e = ease(p.easing, f);
                if (p.x) obj->x = t.x0 + (*p.x - t.x0) * e;
                if (p.y) obj->y = t.y0 + (*p.y - t.y0) * e;
                if (p.rotation) obj->rotation = t.rot0 + (*p.rotation - t.rot0) * e;
                if (p.alpha) obj->alpha = t.alpha0 + (*p.alpha - t.alpha0) * e;
                if (p.xScale) obj->xScale = t.xs0 + (*p.xScale - t.xs0) * e;
                if (p.yScale) obj->yScale = t.ys0 + (*p.yScale - t.ys0) * e;
                continue;
            }
        }
        auto done = std::move(t.p.onComplete);
        impl_->transitions.erase(it);
        if (done) done();
    }

    FrameEvent fe{now_};
    Impl::run(impl_->frame, false, [&](auto& fn) {
        fn(fe);
        return false;
    });
    impl_->stepping = false;
}

bool Runtime::wantsFrames() const {
    for (const auto& l : impl_->frame)
        if (l.alive() && !impl_->frameObservers.count(l.id)) return true;
    return activeTransitions() > 0;
}

double Runtime::nextTimerDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [id, t] : impl_->timers)
        if (!(t.owned && t.owner.expired())) due = std::min(due, t.next);
    return due;
}

void Runtime::advance(double ms) {
    if (impl_->stepping) {
        print("runtime: the clock cannot be advanced from inside a frame; ignored");
        return;
    }
    if (!(ms > 0)) return;
    // Frame times come from a frame count, so that long runs do not drift. When frames were run at
    // other times in between (a real clock), count again from the present.
    if (now_ > impl_->advanceBase + impl_->advanceTarget + 1e-6) {
        impl_->advanceBase = now_;
        impl_->advanceTarget = 0;
        impl_->advanceFrames = 0;
    }
    impl_->advanceTarget += ms;
    while (true) {
        double t = double(impl_->advanceFrames + 1) * 1000.0 / 60.0;
        if (t > impl_->advanceTarget + 1e-6) break;
        ++impl_->advanceFrames;
        step(impl_->advanceBase + t);
    }
}

// --- input ---

namespace {

// Hit objects under a content point, top-most first.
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

}  // namespace

template <class Ev, class Call>
static bool propagate(const std::vector<DisplayObjectPtr>& hits, Call call) {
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

static std::vector<DisplayObjectPtr> hitTest(const GroupPtr& stage, double x, double y) {
    std::vector<DisplayObjectPtr> hits;
    // The stage is the root: its parent space is content space.
    collectHits(stage, {x, y}, {x, y}, hits);
    return hits;
}

std::vector<DisplayObjectPtr> Runtime::hitsAt(double x, double y) const { return hitTest(stage_, x, y); }

void Runtime::injectTouch(TouchPhase phase, int id, double x, double y) {
    DispatchScope scope(*this);
    bool changing = scenes_ && scenes_->isChanging();
    auto& touches = impl_->touches;

    if (phase == TouchPhase::Began) {
        TouchState st;
        st.xStart = x;
        st.yStart = y;
        st.number = ++touchesBegun_;
        // A finger must not act on a screen that is half gone.
        st.blocked = changing;
        touches[id] = st;
        if (st.blocked) return;
    }
    auto it = touches.find(id);
    bool known = it != touches.end();
    bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    TouchState st = known ? it->second : TouchState{x, y, false, false, false, false, {}, 0, false, {}};
    if (known && ends) touches.erase(it);  // ending a touch clears its focus
    if (st.blocked || changing) return;

    if (phase == TouchPhase::Moved && known && std::hypot(x - st.xStart, y - st.yStart) > tapSlop)
        it->second.tapCandidate = false;

    TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    e.xStart = st.xStart;
    e.yStart = st.yStart;
    e.time = now_;

    if (st.orphaned) return;
    if (st.hasFocus) {
        // A touch with focus goes to its holder alone, wherever the finger is.
        auto f = st.focus.lock();
        if (!f || f->isRemoved()) {
            // The holder is gone: the rest of this touch goes nowhere (and makes no tap).
            if (!ends) {
                auto& live = touches[id];
                live.hasFocus = false;
                live.focus.reset();
                live.orphaned = true;
            }
            return;
        }
        if (ends) {
            impl_->endingId = id;
            impl_->ending = &st;
        }
        f->dispatchTouch(e);
    } else {
        if (ends) {
            impl_->endingId = id;
            impl_->ending = &st;
        }
        auto hits = hitTest(stage_, x, y);
        propagate<TouchEvent>(hits, [&](DisplayObject& o) { return o.dispatchTouch(e); });
    }
    impl_->endingId = -1;
    impl_->ending = nullptr;
    // A listener may have set focus on a touch that is over.
    if (ends) touches.erase(id);

    if (phase != TouchPhase::Ended || !known || !st.tapCandidate) return;
    if (std::hypot(x - st.xStart, y - st.yStart) > tapSlop) return;
    // A tap: counted up when it follows the previous one quickly and close by.
    if (now_ - impl_->lastTapTime <= tapInterval &&
        std::hypot(x - impl_->lastTapX, y - impl_->lastTapY) <= tapRepeatRadius)
        ++impl_->lastTapCount;
    else
        impl_->lastTapCount = 1;
    impl_->lastTapTime = now_;
    impl_->lastTapX = x;
    impl_->lastTapY = y;
    TapEvent tap;
    tap.numTaps = impl_->lastTapCount;
    tap.x = x;
    tap.y = y;
    tap.time = now_;
    tap.touchId = id;
    tap.touchNumber = st.number;
    if (st.tapTaken) {
        // Taken by a control that acted on the touch: to it alone, or nowhere once it is gone.
        auto taker = st.tapTaker.lock();
        if (!taker || taker->isRemoved() || !taker->isOnStage()) return;
        propagate<TapEvent>({taker}, [&](DisplayObject& o) { return o.dispatchTap(tap); });
        return;
    }
    auto hits = hitTest(stage_, x, y);
    propagate<TapEvent>(hits, [&](DisplayObject& o) { return o.dispatchTap(tap); });
}

void Runtime::takeTap(DisplayObject* obj, int touchId) {
    if (!obj) return;
    TouchState* st = nullptr;
    if (impl_->ending && impl_->endingId == touchId)
        st = impl_->ending;
    else if (auto it = impl_->touches.find(touchId); it != impl_->touches.end())
        st = &it->second;
    if (!st) return;
    st->tapTaken = true;
    st->tapTaker = obj->weak_from_this();
}

void Runtime::setFocus(DisplayObject* obj, int touchId) {
    auto it = impl_->touches.find(touchId);
    if (!obj) {
        if (it != impl_->touches.end()) {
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
    if (it == impl_->touches.end()) {
        // Focus on a touch that has not begun here: it is no tap candidate.
        it = impl_->touches.emplace(touchId, TouchState{}).first;
        it->second.tapCandidate = false;
    }
    TouchState& st = it->second;
    st.focus = w;
    st.hasFocus = true;
}

DisplayObject* Runtime::focus(int touchId) const {
    auto it = impl_->touches.find(touchId);
    if (it == impl_->touches.end() || !it->second.hasFocus) return nullptr;
    auto f = it->second.focus.lock();
    return f && !f->isRemoved() ? f.get() : nullptr;
}

void Runtime::injectKey(const std::string& keyName, KeyPhase phase) {
    DispatchScope scope(*this);
    KeyEvent e{phase, keyName};
    Impl::run(impl_->keyObs, false, [&](auto& fn) {
        fn(e);
        return false;
    });
    lastKeyHandled_ = Impl::run(impl_->key, true, [&](auto& fn) { return fn(e); });
}

void Runtime::injectAccelerometer(double gx, double gy, double gz) {
    DispatchScope scope(*this);
    AccelerometerEvent e{gx, gy, gz, 0};
    double dt = impl_->lastAccelTime >= 0 ? (now_ - impl_->lastAccelTime) / 1000.0 : 0;
    e.deltaTime = dt > 0 ? dt : 1.0 / (accelHz_ > 0 ? accelHz_ : 10);
    impl_->lastAccelTime = now_;
    Impl::run(impl_->accel, false, [&](auto& fn) {
        fn(e);
        return false;
    });
}

void Runtime::injectOrientation(const std::string& type) {
    DispatchScope scope(*this);
    OrientationEvent e{type};
    Impl::run(impl_->orient, false, [&](auto& fn) {
        fn(e);
        return false;
    });
}

void Runtime::injectSystem(const std::string& type) {
    DispatchScope scope(*this);
    SystemEvent e{type};
    Impl::run(impl_->system, false, [&](auto& fn) {
        fn(e);
        return false;
    });
}

void Runtime::injectWheel(double x, double y, double steps) {
    DispatchScope scope(*this);
    Impl::run(impl_->wheel, true, [&](auto& fn) { return fn(x, y, steps); });
}

// --- listeners ---

#define SKELMIR_ADD_LISTENER(vec)                                       \
    ListenerId id = impl_->nextListener++;                              \
    bool owned = hasOwner(owner);                                       \
    impl_->vec.push_back({id, std::move(fn), std::move(owner), owned}); \
    return id;

ListenerId Runtime::addEnterFrameListener(std::function<void(const FrameEvent&)> fn,
                                          std::weak_ptr<void> owner){
    SKELMIR_ADD_LISTENER(frame)} ListenerId Runtime::addKeyListener(std::function<bool(const KeyEvent&)> fn,
                                                                    std::weak_ptr<void> owner){
    SKELMIR_ADD_LISTENER(key)} ListenerId Runtime::addKeyObserver(std::function<void(const KeyEvent&)> fn,
                                                                  std::weak_ptr<void> owner){
    SKELMIR_ADD_LISTENER(keyObs)} ListenerId
    Runtime::addAccelerometerListener(std::function<void(const AccelerometerEvent&)> fn,
                                      std::weak_ptr<void> owner){SKELMIR_ADD_LISTENER(accel)} ListenerId
    Runtime::addOrientationListener(std::function<void(const OrientationEvent&)> fn,
                                    std::weak_ptr<void> owner){SKELMIR_ADD_LISTENER(orient)} ListenerId
    Runtime::addSystemListener(std::function<void(const SystemEvent&)> fn,
                               std::weak_ptr<void> owner){SKELMIR_ADD_LISTENER(system)} ListenerId
    Runtime::addWheelListener(std::function<bool(double x, double y, double steps)> fn,
                              std::weak_ptr<void> owner) {
    SKELMIR_ADD_LISTENER(wheel)
}
#undef SKELMIR_ADD_LISTENER

void Runtime::removeListener(ListenerId id) {
    impl_->frameObservers.erase(id);
    Impl::removeFrom(impl_->frame, id);
    Impl::removeFrom(impl_->key, id);
    Impl::removeFrom(impl_->keyObs, id);
    Impl::removeFrom(impl_->accel, id);
    Impl::removeFrom(impl_->orient, id);
    Impl::removeFrom(impl_->system, id);
    Impl::removeFrom(impl_->wheel, id);
}

ListenerId Runtime::addFrameObserver(std::function<void(const FrameEvent&)> fn, std::weak_ptr<void> owner) {
    const ListenerId id = addEnterFrameListener(std::move(fn), std::move(owner));
    impl_->frameObservers.insert(id);
    return id;
}

void Runtime::setAccelerometerInterval(double hz) {
    if (!(hz > 0)) {
        print("setAccelerometerInterval: the rate must be positive");
        return;
    }
    accelHz_ = hz;
    if (platform_) platform_->setAccelerometerInterval(hz);
}

// --- timers ---

TimerHandle Runtime::performWithDelay(double delayMs, std::function<void()> fn, int iterations,
                                      std::weak_ptr<void> owner) {
    TimerState t;
    t.delay = std::max(0.0, delayMs);
    t.next = now_ + t.delay;
    t.remaining = std::max(0, iterations);
    t.fn = std::move(fn);
    t.owned = hasOwner(owner);
    t.owner = std::move(owner);
    if (t.owned && t.owner.expired()) return {};
    int id = impl_->nextTimer++;
    impl_->timers.emplace(id, std::move(t));
    return {id};
}

void Runtime::cancel(TimerHandle h) { impl_->timers.erase(h.id); }

bool Runtime::isActive(TimerHandle h) const {
    auto it = impl_->timers.find(h.id);
    return it != impl_->timers.end() && !(it->second.owned && it->second.owner.expired());
}

// --- transitions ---

TransitionHandle Runtime::to(const DisplayObjectPtr& obj, TransitionParams params) {
    if (!obj || obj->isRemoved()) return {};
    TransitionState t;
    t.id = impl_->nextTransition++;
    t.target = obj;
    t.startTime = now_ + std::max(0.0, params.delay);
    t.p = std::move(params);
    t.p.time = std::max(0.0, t.p.time);
    if (t.p.delay <= 0) {
        t.started = true;
        t.x0 = obj->x;
        t.y0 = obj->y;
        t.rot0 = obj->rotation;
        t.alpha0 = obj->alpha;
        t.xs0 = obj->xScale;
        t.ys0 = obj->yScale;
        if (t.p.time <= 0) {
            // At once; the completion follows on the next frame, so that the caller gets its handle first.
            if (t.p.x) obj->x = *t.p.x;
            if (t.p.y) obj->y = *t.p.y;
            if (t.p.rotation) obj->rotation = *t.p.rotation;
            if (t.p.alpha) obj->alpha = *t.p.alpha;
            if (t.p.xScale) obj->xScale = *t.p.xScale;
            if (t.p.yScale) obj->yScale = *t.p.yScale;
            t.finished = true;
        }
    }
    int id = t.id;
    impl_->transitions.emplace(id, std::move(t));
    return {id};
}

void Runtime::cancel(TransitionHandle h) { impl_->transitions.erase(h.id); }

void Runtime::cancelTransitionsOf(const DisplayObject* obj) {
    std::erase_if(impl_->transitions, [obj](const auto& kv) {
        auto t = kv.second.target.lock();
        return !t || t.get() == obj;
    });
}

size_t Runtime::activeTransitions() const {
    size_t n = 0;
    for (auto& [id, t] : impl_->transitions) {
        auto o = t.target.lock();
        if (o && !o->isRemoved()) ++n;
    }
    return n;
}

// --- shorthands ---

TransitionHandle to(const DisplayObjectPtr& obj, TransitionParams params) {
    return rt().to(obj, std::move(params));
}
TimerHandle performWithDelay(double delayMs, std::function<void()> fn, int iterations,
                             std::weak_ptr<void> owner) {
    return rt().performWithDelay(delayMs, std::move(fn), iterations, std::move(owner));
}
void cancel(TransitionHandle h) {
    if (Runtime::hasCurrent()) rt().cancel(h);
}
void cancel(TimerHandle h) {
    if (Runtime::hasCurrent()) rt().cancel(h);
}

}  // namespace engine
