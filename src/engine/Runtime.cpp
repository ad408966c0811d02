/*
 * Runs the engine's clock and passes input on: step() runs a frame, and the inject functions
 * deliver touches, keys, sensor reports and system events to the lists and queues kept in Impl.
 * Due timers, tweens and frame listeners share one time in a frame, now_. Frames and injected
 * input open a DispatchScope, and objects given to keepAliveUntilIdle live until the outermost
 * scope ends. objectRemoved() cuts a removed subtree off from timers, tweens, listeners and
 * touches. A runtime makes itself current while it is built, and code without a reference reaches
 * it through current().
 */
#include "engine/Runtime.h"

#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Timers.h"
#include "engine/TouchDispatch.h"
#include "engine/Tweens.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
}  // namespace

// Counts the dispatches running; objects removed during them are released when the last ends.
struct DispatchScope {
    Runtime& rt;
    explicit DispatchScope(Runtime& r) : rt(r) { ++rt.dispatchDepth_; }
    ~DispatchScope();
};

struct Runtime::Impl {
    // One counter serves all the lists, so an id is unique across them and removeListener can
    // offer it to each list without knowing its kind.
    ListenerId nextListener = 1;
    ListenerList<std::function<void(const FrameEvent&)>> frame;
    std::unordered_set<ListenerId> frameObservers;  // frame listeners that ask for no frames
    ListenerList<std::function<bool(const KeyEvent&)>> key;
    ListenerList<std::function<void(const KeyEvent&)>> keyObs;
    ListenerList<std::function<void(const AccelerometerEvent&)>> accel;
    ListenerList<std::function<void(const OrientationEvent&)>> orient;
    ListenerList<std::function<void(const SystemEvent&)>> system;
    ListenerList<std::function<bool(double, double, double)>> wheel;

    TimerQueue timers;
    TweenSet tweens;
    TouchDispatcher touches;
    // Negative until the first report, which has no earlier one to measure its interval from.
    double lastAccelTime = -1;

    std::vector<DisplayObjectPtr> keepAlive;
    bool stepping = false;
    long long advanceFrames = 0;  // frames run by advance(); its clock is frames * 1000/60
    double advanceTarget = 0;     // sum of the times asked of advance() since advanceBase
    double advanceBase = 0;

    template <class List, class Fn>
    ListenerId add(List& list, Fn fn, std::weak_ptr<void> owner) {
        ListenerId id = nextListener++;
        list.add(id, std::move(fn), std::move(owner));
        return id;
    }
    // Every listener list, for what applies to all of them.
    template <class Visit>
    void eachList(Visit visit) {
        visit(frame);
        visit(key);
        visit(keyObs);
        visit(accel);
        visit(orient);
        visit(system);
        visit(wheel);
    }
};

DispatchScope::~DispatchScope() {
    // Dispatches nest: when a touch listener injects a system event the depth goes 1, 2, 1, and
    // nothing is released until the touch itself is done and it reaches 0.
    if (--rt.dispatchDepth_ == 0 && !rt.impl_->keepAlive.empty()) {
        // Release outside the list: destructors may remove further objects.
        auto released = std::move(rt.impl_->keepAlive);
        // A moved-from vector has no promised contents. Objects handed over by the destructors
        // below land in this emptied list and wait for the next dispatch to end.
        rt.impl_->keepAlive.clear();
        released.clear();
    }
}

Runtime::Runtime(platform::Platform* platform, Display display)
    : impl_(std::make_unique<Impl>()),
      platform_(platform),
      display_(display),
      stage_(std::make_shared<Group>()) {
    stage_->name = "stage";
    auto layer = newGroup(stage_.get());
    layer->name = "scenes";
    // Set before the scene manager is built, so that whatever its constructor runs already finds
    // this runtime.
    g_current = this;
    scenes_ = std::make_unique<SceneManager>(*layer, *this);
}

Runtime::~Runtime() {
    // Tear down while this runtime is still current, so that destructors that unregister find it.
    scenes_.reset();
    // Callbacks go while the stage is still there: destroying what they captured can run
    // destructors that call back into this runtime.
    impl_->timers.clear();
    impl_->tweens.clear();
    impl_->eachList([](auto& list) { list.clear(); });
    impl_->touches.clear();
    stage_.reset();
    impl_->keepAlive.clear();
    // A runtime built later may have become current meanwhile; it stays so.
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

// For code that may run with no runtime left, such as destructors, where current() would abort.
bool Runtime::hasCurrent() { return g_current != nullptr; }

void Runtime::updateDisplay(const Display& d) {
    if (d.sameWindowAs(display_)) return;
    // Compared before display_ is overwritten. A new window with the same layout is stored without
    // an event, and listeners that do get the event already read the new display.
    bool reshaped = !d.sameLayoutAs(display_);
    display_ = d;
    // Screens lay out against the visible screen and its safe area: tell the app when either changed.
    if (reshaped) injectSystem("displayResized");
}

void Runtime::keepAliveUntilIdle(DisplayObjectPtr obj) {
    // Outside a dispatch the object simply waits until the next one ends.
    if (obj) impl_->keepAlive.push_back(std::move(obj));
}

void Runtime::objectRemoved(DisplayObject& root) {
    // Ordered by shared ownership rather than by address, so that an owner matches whichever
    // pointer to the object it was made from.
    std::set<std::weak_ptr<void>, std::owner_less<std::weak_ptr<void>>> owners;
    std::unordered_set<const DisplayObject*> objs;
    std::vector<DisplayObject*> stack{&root};
    // The subtree is walked with a stack of its own instead of recursion, noting each object both
    // by address, for tweens and touches, and by owner, for timers and listeners.
    while (!stack.empty()) {
        DisplayObject* o = stack.back();
        stack.pop_back();
        objs.insert(o);
        std::weak_ptr<void> w = o->weak_from_this();
        // An object that no shared_ptr manages gives an empty pointer, which stands for no owner
        // and must not be matched.
        if (hasOwner(w)) owners.insert(w);
        if (auto* g = dynamic_cast<Group*>(o))
            for (auto& c : g->children()) stack.push_back(c.get());
    }
    auto gone = [&](const std::weak_ptr<void>& owner) { return owners.count(owner) > 0; };
    impl_->tweens.dropTargets(objs);
    impl_->timers.dropOwned(gone);
    impl_->eachList([&](auto& list) { list.dropOwned(gone); });
    impl_->touches.forget(objs);
}

// --- clock ---

void Runtime::step(double timeMs) {
    if (impl_->stepping) {
        print("runtime: a frame cannot be run from inside a frame; ignored");
        return;
    }
    impl_->stepping = true;
    DispatchScope scope(*this);
    // The clock never runs backwards: at 500, a step to 480 still runs a frame, but at 500.
    now_ = std::max(now_, timeMs);
    // The order matters: frame listeners run last and so see what this frame's timers and tweens
    // have changed.
    impl_->timers.runDue(now_);
    impl_->tweens.step(now_);
    impl_->frame.notify(FrameEvent{now_});
    impl_->stepping = false;
}

bool Runtime::wantsFrames() const {
    // Observers get the frames that run anyway but do not ask for any. Waiting timers do not count
    // here; nextTimerDue() reports them.
    return impl_->frame.anyAliveBut([this](ListenerId id) { return impl_->frameObservers.count(id) > 0; }) ||
           activeTransitions() > 0;
}

bool Runtime::wantsAccelerometer() const { return impl_->accel.anyAlive(); }

double Runtime::nextTimerDue() const { return impl_->timers.nextDue(); }

bool Runtime::isSettled() const {
    // Frame listeners are left out, so one that stays for good does not keep this false, while a
    // waiting timer does.
    return !(scenes_ && scenes_->isChanging()) && activeTransitions() == 0 &&
           nextTimerDue() == std::numeric_limits<double>::infinity();
}

void Runtime::advance(double ms) {
    if (impl_->stepping) {
        print("runtime: the clock cannot be advanced from inside a frame; ignored");
        return;
    }
    // Written this way round so that NaN is turned away along with zero and negative times.
    if (!(ms > 0)) return;
    // Frame times come from a frame count, so that long runs do not drift. When frames were run at
    // other times in between (a real clock), count again from the present.
    if (now_ > impl_->advanceBase + impl_->advanceTarget + 1e-6) {
        impl_->advanceBase = now_;
        impl_->advanceTarget = 0;
        impl_->advanceFrames = 0;
    }
    // What is left over carries to the next call. From a base of 0, advance(10) runs nothing, as
    // the first frame is due at 16.67; another advance(10) makes the target 20 and runs that
    // frame, and the next waits for 33.33.
    impl_->advanceTarget += ms;
    while (true) {
        double t = double(impl_->advanceFrames + 1) * 1000.0 / 60.0;
        // The small slack lets a frame through when rounding puts its time just past the target.
        if (t > impl_->advanceTarget + 1e-6) break;
        ++impl_->advanceFrames;
        step(impl_->advanceBase + t);
    }
}

// --- input ---

std::vector<DisplayObjectPtr> Runtime::hitsAt(double x, double y) const { return hitTest(stage_, x, y); }

void Runtime::injectTouch(TouchPhase phase, int id, double x, double y) {
    DispatchScope scope(*this);
    // The touch carries now_, the time of the latest frame, and the tap rules as they stand at
    // this moment, so a changed tap setting applies from the next touch event.
    bool changing = scenes_ && scenes_->isChanging();
    impl_->touches.touch(phase, id, x, y, now_, stage_, changing,
                         TapRules{tapInterval, tapSlop, tapRepeatRadius});
}

void Runtime::setFocus(DisplayObject* obj, int touchId) { impl_->touches.setFocus(obj, touchId); }

void Runtime::takeTap(DisplayObject* obj, int touchId) { impl_->touches.takeTap(obj, touchId); }

long long Runtime::touchesBegun() const { return impl_->touches.begun(); }

DisplayObject* Runtime::focus(int touchId) const { return impl_->touches.focus(touchId); }

void Runtime::injectKey(const std::string& keyName, KeyPhase phase) {
    DispatchScope scope(*this);
    KeyEvent e{phase, keyName};
    // Observers hear of the key first and cannot claim it. The key listeners follow, the last
    // added first, until one returns true; lastKeyHandled_ keeps whether one did.
    impl_->keyObs.notify(e);
    lastKeyHandled_ = impl_->key.run(true, [&](auto& fn) { return fn(e); });
}

void Runtime::injectAccelerometer(double gx, double gy, double gz) {
    DispatchScope scope(*this);
    AccelerometerEvent e{gx, gy, gz, 0};
    // The interval is in seconds: reports at 1000 and 1100 ms give 0.1. The first report, or a
    // second one within the same frame, gives 0 and takes the nominal interval instead, 1/50 at 50
    // Hz, so listeners never get a zero interval.
    double dt = impl_->lastAccelTime >= 0 ? (now_ - impl_->lastAccelTime) / 1000.0 : 0;
    e.deltaTime = dt > 0 ? dt : 1.0 / (accelHz_ > 0 ? accelHz_ : 10);
    impl_->lastAccelTime = now_;
    impl_->accel.notify(e);
}

void Runtime::injectOrientation(const std::string& type) {
    DispatchScope scope(*this);
    impl_->orient.notify(OrientationEvent{type});
}

void Runtime::injectSystem(const std::string& type) {
    DispatchScope scope(*this);
    impl_->system.notify(SystemEvent{type});
}

void Runtime::injectWheel(double x, double y, double steps) {
    DispatchScope scope(*this);
    // The last added listener is asked first, and one that returns true keeps the wheel from those
    // added before it.
    impl_->wheel.run(true, [&](auto& fn) { return fn(x, y, steps); });
}

// --- listeners ---

ListenerId Runtime::addEnterFrameListener(std::function<void(const FrameEvent&)> fn,
                                          std::weak_ptr<void> owner) {
    return impl_->add(impl_->frame, std::move(fn), std::move(owner));
}
ListenerId Runtime::addKeyListener(std::function<bool(const KeyEvent&)> fn, std::weak_ptr<void> owner) {
    return impl_->add(impl_->key, std::move(fn), std::move(owner));
}
ListenerId Runtime::addKeyObserver(std::function<void(const KeyEvent&)> fn, std::weak_ptr<void> owner) {
    return impl_->add(impl_->keyObs, std::move(fn), std::move(owner));
}
ListenerId Runtime::addAccelerometerListener(std::function<void(const AccelerometerEvent&)> fn,
                                             std::weak_ptr<void> owner) {
    return impl_->add(impl_->accel, std::move(fn), std::move(owner));
}
ListenerId Runtime::addOrientationListener(std::function<void(const OrientationEvent&)> fn,
                                           std::weak_ptr<void> owner) {
    return impl_->add(impl_->orient, std::move(fn), std::move(owner));
}
ListenerId Runtime::addSystemListener(std::function<void(const SystemEvent&)> fn, std::weak_ptr<void> owner) {
    return impl_->add(impl_->system, std::move(fn), std::move(owner));
}
ListenerId Runtime::addWheelListener(std::function<bool(double x, double y, double steps)> fn,
                                     std::weak_ptr<void> owner) {
    return impl_->add(impl_->wheel, std::move(fn), std::move(owner));
}

void Runtime::removeListener(ListenerId id) {
    impl_->frameObservers.erase(id);
    impl_->eachList([id](auto& list) { list.remove(id); });
}

ListenerId Runtime::addFrameObserver(std::function<void(const FrameEvent&)> fn, std::weak_ptr<void> owner) {
    const ListenerId id = addEnterFrameListener(std::move(fn), std::move(owner));
    // Noting the id is all that sets an observer apart from an ordinary frame listener;
    // wantsFrames() looks it up there.
    impl_->frameObservers.insert(id);
    return id;
}

void Runtime::setAccelerometerInterval(double hz) {
    // This refuses NaN too, and the earlier rate stays in force.
    if (!(hz > 0)) {
        print("setAccelerometerInterval: the rate must be positive");
        return;
    }
    // Kept even without a platform, since injectAccelerometer falls back on it.
    accelHz_ = hz;
    if (platform_) platform_->setAccelerometerInterval(hz);
}

// --- timers and transitions ---

TimerHandle Runtime::performWithDelay(double delayMs, std::function<void()> fn, int iterations,
                                      std::weak_ptr<void> owner) {
    // The delay counts from now_, the time of the latest frame, not from the moment of the call on
    // a real clock.
    return impl_->timers.add(now_, delayMs, std::move(fn), iterations, std::move(owner));
}

void Runtime::cancel(TimerHandle h) { impl_->timers.cancel(h); }

bool Runtime::isActive(TimerHandle h) const { return impl_->timers.isActive(h); }

TransitionHandle Runtime::to(const DisplayObjectPtr& obj, TransitionParams params) {
    return impl_->tweens.start(obj, std::move(params), now_);
}

void Runtime::cancel(TransitionHandle h) { impl_->tweens.cancel(h); }

void Runtime::cancelTransitionsOf(const DisplayObject* obj) { impl_->tweens.cancelOf(obj); }

size_t Runtime::activeTransitions() const { return impl_->tweens.active(); }

// --- shorthands ---

TransitionHandle to(const DisplayObjectPtr& obj, TransitionParams params) {
    return rt().to(obj, std::move(params));
}
TimerHandle performWithDelay(double delayMs, std::function<void()> fn, int iterations,
                             std::weak_ptr<void> owner) {
    return rt().performWithDelay(delayMs, std::move(fn), iterations, std::move(owner));
}
void cancel(TransitionHandle h) {
    // With no runtime left there is nothing to cancel, so an object that outlives it can still
    // call this from its destructor.
    if (Runtime::hasCurrent()) rt().cancel(h);
}
void cancel(TimerHandle h) {
    if (Runtime::hasCurrent()) rt().cancel(h);
}

}  // namespace engine
