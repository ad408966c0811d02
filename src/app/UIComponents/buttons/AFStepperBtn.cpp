/*
 * Turns touches on two halves into single steps and a speeding-up repeat. Each half passes its
 * touches to onTouch, where a press runs one step and schedules a one-shot timer; onTick runs a
 * batch of steps and schedules the next tick. held_ records which touch holds which half, while
 * repeatHalf_, repeatTouch_ and timer_ describe the one repeat and are cleared together by
 * stopRepeat. A step calls the owner's code, which may remove the stepper or end the repeat, so
 * the state is checked again after each run of steps before another tick is scheduled.
 */
#include "UIComponents/buttons/AFStepperBtn.h"

#include <cmath>
#include <vector>

#include "globals.h"

namespace app {

namespace {

constexpr double kCornerRadius = 8;  // of the background artwork

// A 44 x 35 half with its two outer corners rounded (convex, so one polygon draws it).
std::vector<engine::Point> halfOutline(bool leftHalf) {
    // The points form one unbroken walk round the edge, so the sides do not cross. The left half
    // goes from (44, 0) through (8, 0), (0, 8), (0, 27) and (8, 35) to (44, 35); the right half
    // mirrors it, starting at (0, 0).
    const double w = AFStepperBtn::kWidth / 2, h = AFStepperBtn::kHeight, r = kCornerRadius;
    std::vector<engine::Point> pts;
    auto arc = [&](double cx, double cy, double fromDeg, double toDeg) {
        for (int i = 0; i <= 6; ++i) {
            // Seven points, 15 degrees apart. With y growing downwards, 270 is the top, 180 the
            // left and 90 the bottom. The multiplication by i comes first and is done in double,
            // so i / 6 is not cut to an integer.
            double a = (fromDeg + (toDeg - fromDeg) * i / 6) * M_PI / 180;
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
    };
    if (leftHalf) {
        pts.push_back({w, 0});
        arc(r, r, 270, 180);
        arc(r, h - r, 180, 90);
        pts.push_back({w, h});
    } else {
        pts.push_back({0, 0});
        arc(w - r, r, 270, 360);
        arc(w - r, h - r, 0, 90);
        pts.push_back({0, h});
    }
    return pts;
}

}  // namespace

std::shared_ptr<AFStepperBtn> AFStepperBtn::create() {
    std::shared_ptr<AFStepperBtn> s(new AFStepperBtn());
    // Kept out of the constructor because build and makeHalf call sharedAs, which needs a
    // shared_ptr that already owns the object.
    s->build();
    return s;
}

engine::GroupPtr AFStepperBtn::makeHalf(const std::string& id, double left, const std::string& symbol,
                                        double w, double h) {
    auto half = engine::newGroup(this);
    half->name = id;
    half->x = left;
    // The hit area is the whole half; its shading follows the background's rounded outer corners.
    auto hit = engine::newRect(half.get(), 0, 0, kWidth / 2, kHeight);
    hit->name = "hit";
    hit->anchorX = 0;
    hit->anchorY = 0;
    hit->setFillColor(engine::Color::rgb(0, 0, 0, 0));
    // A finger-sized square, grown outwards: the two halves' squares meet in the middle.
    fitForFinger(*hit, left == 0 ? 1.0 : 0.0);
    auto shade = engine::newPolygon(half.get(), 0, 0, halfOutline(left == 0));
    shade->name = "shade";
    shade->setFillColor(engine::Color::rgb(0, 0, 0, 0.1));
    auto icon = engine::newImage(half.get(), symbol, w, h);
    icon->name = "symbol";
    icon->x = kWidth / 4;
    icon->y = kHeight / 2;
    std::weak_ptr<AFStepperBtn> weak = sharedAs<AFStepperBtn>();
    // A raw pointer, since a half that held itself strongly in its own listener would never be
    // freed. It stays valid as long as the half that stores the listener.
    engine::Group* raw = half.get();
    half->addTouchListener([weak, raw](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(raw, e) : false;
    });
    return half;
}

void AFStepperBtn::build() {
    name = "AFStepperBtn";
    background = engine::newImage(this, "images/buttons/StepperButtonsBG.png", kWidth, kHeight);
    background->name = "stepperBG";
    background->anchorX = 0;
    background->anchorY = 0;
    // The 0 is more than a position: makeHalf compares it with 0 to choose the rounded side and
    // the direction in which the touch area grows.
    minusBtn = makeHalf("-", 0, "images/buttons/stepperMinusOn.png", 14, 4);
    plusBtn = makeHalf("+", kWidth / 2, "images/buttons/stepperPlusOn.png", 17, 18);

    std::weak_ptr<AFStepperBtn> weak = sharedAs<AFStepperBtn>();
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        nlohmann::json heldBy = nlohmann::json::array();
        // One entry per touch, so a half under two fingers is listed twice.
        for (const auto& [id, half] : self->held_) heldBy.push_back(half->name);
        return nlohmann::json{{"held", self->isHeld()},
                              {"heldButtons", heldBy},
                              {"repeating", self->isRepeating()},
                              {"repeatButton", self->repeatingButton()},
                              {"ticks", self->ticks_}};
    };
}

bool AFStepperBtn::isRepeating() const {
    // The runtime is asked too, because the handle alone does not show whether the timer is still
    // active. While a tick runs its steps the handle is already cleared, so this is false until
    // the next tick is scheduled.
    return timer_ && engine::Runtime::hasCurrent() && engine::rt().isActive(timer_);
}

std::string AFStepperBtn::repeatingButton() const {
    return isRepeating() && repeatHalf_ ? repeatHalf_->name : "";
}

bool AFStepperBtn::onTouch(engine::Group* half, const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            fingers_.claimAnother(*half, e.id);
            held_[e.id] = half;
            half->alpha = kHeldAlpha;
            // The newest press owns the one repeat of the stepper.
            stopRepeat();
            // Set after stopRepeat, which clears both the half and the touch id.
            repeatHalf_ = half;
            repeatTouch_ = e.id;
            ticks_ = 0;
            std::weak_ptr<AFStepperBtn> weak = sharedAs<AFStepperBtn>();
            runSteps(half, 1);
            // The first step may have removed the stepper or ended this touch; scheduling then
            // would start a repeat that no finger holds. The weak pointer is tested first because
            // the other tests read members.
            if (weak.expired() || isRemoved() || held_.count(e.id) == 0) break;
            scheduleTick(kFirstDelayMs);
            break;
        }
        case engine::TouchPhase::Moved:
            if (held_.count(e.id)) half->alpha = 1;
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            fingers_.release(e.id);
            held_.erase(e.id);
            bool stillHeld = false;
            // Another finger may still be on this half, which then keeps its present opacity.
            for (const auto& [id, h] : held_) stillHeld = stillHeld || h == half;
            if (!stillHeld) half->alpha = 1;
            // With finger 1 on minus and finger 2 pressed later on plus, the repeat belongs to
            // finger 2. Lifting 1 leaves it running; lifting 2 stops it, and minus does not take
            // it up again although 1 is still down.
            if (e.id == repeatTouch_ || held_.empty()) stopRepeat();
            break;
        }
    }
    return true;
}

// An early return is not signalled, so a caller that goes on using the stepper has to check for
// removal itself.
void AFStepperBtn::runSteps(engine::Group* half, int n) {
    auto fn = half == plusBtn.get() ? plus_ : minus_;  // a copy: a step may replace the callbacks
    if (!fn) return;
    std::weak_ptr<AFStepperBtn> weak = sharedAs<AFStepperBtn>();
    for (int i = 0; i < n; ++i) {
        fn();
        // A step may close the panel that holds the stepper: stop at once then.
        auto self = weak.lock();
        if (!self || self->isRemoved()) return;
    }
}

void AFStepperBtn::scheduleTick(double delayMs) {
    std::weak_ptr<AFStepperBtn> weak = sharedAs<AFStepperBtn>();
    // A single shot each time, because the delay changes from tick to tick.
    timer_ = engine::performWithDelay(
        delayMs,
        [weak] {
            if (auto self = weak.lock()) self->onTick();
        },
        1, weak);
}

void AFStepperBtn::onTick() {
    // This timer has fired, so its handle is dropped before the steps run; a stopRepeat called
    // from a step then has nothing to cancel.
    timer_ = {};
    if (!repeatHalf_ || isRemoved()) return;
    ++ticks_;
    std::weak_ptr<AFStepperBtn> weak = sharedAs<AFStepperBtn>();
    runSteps(repeatHalf_, kStepsPerTick);
    // An empty repeatHalf_ means that the repeat was stopped during the steps, so it must not be
    // scheduled again.
    if (weak.expired() || isRemoved() || !repeatHalf_) return;
    // 700 ms after the first and the second tick, 100 ms from the third on.
    scheduleTick(ticks_ < 3 ? kFirstDelayMs : kFastDelayMs);
}

// Can be called when no repeat runs. ticks_ is left alone, so the state provider shows the last
// count until the next press resets it.
void AFStepperBtn::stopRepeat() {
    if (timer_ && engine::Runtime::hasCurrent()) engine::rt().cancel(timer_);
    timer_ = {};
    repeatHalf_ = nullptr;
    repeatTouch_ = -1;
}

}  // namespace app
