#pragma once
// The runtime: the stage, the frame clock and the screen manager, and what the platform's events
// reach through it: touch dispatch (TouchDispatch.h), listeners (Listeners.h), timers (Timers.h),
// transitions (Tweens.h) and the display metrics (Display.h). One runtime is current at a time (tests
// make a fresh one per case); the free functions in engine:: act on the current runtime.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Display.h"
#include "engine/DisplayObject.h"
#include "engine/Events.h"
#include "engine/Listeners.h"
#include "engine/Transition.h"

namespace platform {
class Platform;
}

namespace engine {

class SceneManager;

class Runtime {
   public:
    explicit Runtime(platform::Platform* platform, Display display = Display::letterbox(1500, 960));
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool hasCurrent();

    platform::Platform* platform() const { return platform_; }
    const Display& display() const { return display_; }
    // Takes these metrics as they are (tests lay out against a display of their own).
    void setDisplay(const Display& d) { display_ = d; }
    // What a platform calls when its window or screen may have changed: takes the new metrics when
    // the window's pixels, their scale or its safe area differ, and when the visible screen or its
    // safe area took another shape tells the app with the system event "displayResized" (screens lay
    // themselves out against them).
    void updateDisplay(const Display& d);

    // The root of everything drawn; screens live in a layer of it, overlays above.
    Group& stage() { return *stage_; }
    GroupPtr stagePtr() { return stage_; }

    // --- clock ---
    double now() const { return now_; }
    // Runs one frame at the given time (ms since start): timers, transitions, enterFrame listeners, then
    // releases objects removed during the frame.
    void step(double timeMs);
    // Advances the clock by ms in frames of 1000/60 ms (for tests and the driver).
    void advance(double ms);
    // Moves the clock on to timeMs without running a frame. A platform that sleeps between frames calls
    // it before handing on input, so that events carry the time they happen at and what they start
    // (a transition, a timer) starts then, not at the last frame before the sleep.
    void setClock(double timeMs) { now_ = std::max(now_, timeMs); }
    // Whether frames must run at the frame rate: an enterFrame listener or a transition is live.
    // Otherwise nothing moves until input arrives or the next timer falls due, and a platform may
    // sleep until then.
    bool wantsFrames() const;
    // When the earliest pending timer falls due (ms on the frame clock); infinity when none is pending.
    double nextTimerDue() const;
    // Whether what input or a screen started has come to its end: no change of screen, no transition
    // running and no timer pending. Tests that drive a real window or browser wait for it.
    bool isSettled() const;

    // --- input (content coordinates) ---
    void injectTouch(TouchPhase phase, int id, double x, double y);
    void injectKey(const std::string& keyName, KeyPhase phase);
    void injectAccelerometer(double gx, double gy, double gz);
    void injectOrientation(const std::string& type);
    void injectSystem(const std::string& type);
    // Mouse wheel at a content point: steps > 0 zooms in. Goes to the wheel listeners, last added first.
    void injectWheel(double x, double y, double steps);

    // The objects hit at a content point, top-most first: the order in which a touch or a tap that
    // lands there is offered to them (and to their ancestors).
    std::vector<DisplayObjectPtr> hitsAt(double x, double y) const;

    // Later phases of touch `id` go to `obj` alone (nullptr releases it).
    void setFocus(DisplayObject* obj, int touchId);
    DisplayObject* focus(int touchId) const;
    // The tap that touch `id` makes when it ends goes to `obj` (and up its parents) alone, and nowhere
    // once obj is gone: a control that acted on the touch keeps it from whatever its action put under
    // the finger. Callable during any phase of the touch, its end included.
    void takeTap(DisplayObject* obj, int touchId);
    // How many touches have begun so far (see TapEvent::touchNumber).
    long long touchesBegun() const;

    // Double-tap window: a tap within this time and distance of the previous one counts up numTaps.
    double tapInterval = 350;     // ms
    double tapSlop = 10;          // content units a touch may move and still be a tap
    double tapRepeatRadius = 20;  // content units between repeated taps

    // --- listeners; an owner given as weak pointer silences the listener once the owner is gone ---
    ListenerId addEnterFrameListener(std::function<void(const FrameEvent&)> fn,
                                     std::weak_ptr<void> owner = {});
    // An enterFrame listener that asks for no frames (wantsFrames): it runs on the frames that input,
    // timers and transitions bring (a frame always follows an event), so a still screen stays still.
    ListenerId addFrameObserver(std::function<void(const FrameEvent&)> fn, std::weak_ptr<void> owner = {});
    // Key listeners run last added first; one that returns true stops the others (and the system).
    ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn, std::weak_ptr<void> owner = {});
    // Key observers see every key event before the listeners and cannot claim it (app-wide keys).
    ListenerId addKeyObserver(std::function<void(const KeyEvent&)> fn, std::weak_ptr<void> owner = {});
    ListenerId addAccelerometerListener(std::function<void(const AccelerometerEvent&)> fn,
                                        std::weak_ptr<void> owner = {});
    ListenerId addOrientationListener(std::function<void(const OrientationEvent&)> fn,
                                      std::weak_ptr<void> owner = {});
    ListenerId addSystemListener(std::function<void(const SystemEvent&)> fn, std::weak_ptr<void> owner = {});
    ListenerId addWheelListener(std::function<bool(double x, double y, double steps)> fn,
                                std::weak_ptr<void> owner = {});
    void removeListener(ListenerId id);
    void setAccelerometerInterval(double hz);
    double accelerometerInterval() const { return accelHz_; }
    // Whether anything listens to accelerometer reports (a platform reads its sensor only then).
    bool wantsAccelerometer() const;
    // Whether the last key event was claimed by a listener (the platform then does nothing of its own).
    bool lastKeyHandled() const { return lastKeyHandled_; }

    // --- timers (driven by the frame clock) ---
    // Runs fn after delay ms, `iterations` times (0 = forever). An owner that is gone or a display
    // object owner that was removed cancels the timer.
    TimerHandle performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1,
                                 std::weak_ptr<void> owner = {});
    void cancel(TimerHandle h);
    bool isActive(TimerHandle h) const;

    // --- transitions ---
    TransitionHandle to(const DisplayObjectPtr& obj, TransitionParams params);
    void cancel(TransitionHandle h);
    void cancelTransitionsOf(const DisplayObject* obj);
    size_t activeTransitions() const;

    SceneManager& scenes() { return *scenes_; }

    // Objects removed while events or frames run stay alive until the dispatch is over.
    void keepAliveUntilIdle(DisplayObjectPtr obj);
    // Called when a subtree has been taken out of the tree: cancels the transitions of its objects, the
    // timers and listeners they own, and the touch focus they hold.
    void objectRemoved(DisplayObject& subtreeRoot);
    bool dispatching() const { return dispatchDepth_ > 0; }

   private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    platform::Platform* platform_;
    Display display_;
    GroupPtr stage_;
    std::unique_ptr<SceneManager> scenes_;
    double now_ = 0;
    double accelHz_ = 10;
    bool lastKeyHandled_ = false;
    int dispatchDepth_ = 0;
    friend struct DispatchScope;
};

// Shorthands on the current runtime.
inline Runtime& rt() { return Runtime::current(); }
inline const Display& display() { return Runtime::current().display(); }
TransitionHandle to(const DisplayObjectPtr& obj, TransitionParams params);
TimerHandle performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1,
                             std::weak_ptr<void> owner = {});
void cancel(TransitionHandle h);
void cancel(TimerHandle h);

}  // namespace engine
