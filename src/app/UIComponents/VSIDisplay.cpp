#include "UIComponents/VSIDisplay.h"

#include <cmath>

#include "UIComponents/InstrumentParts.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

std::shared_ptr<VSIDisplay> VSIDisplay::create(std::function<void()> onChange) {
    std::shared_ptr<VSIDisplay> v(new VSIDisplay());
    v->onChange_ = std::move(onChange);
    v->build();
    return v;
}

void VSIDisplay::build() {
    name = "VSIDisplay";
    instrument::newBezel(this)->name = "bezel";
    dial = engine::newImage(this, "images/VSIBG.png", 245, 245);
    dial->name = "dial";
    // The needle pivots 77 units from its left end, the tip of its pointer arm.
    needle = engine::newImage(this, "images/VSINeedle.png", 95, 17);
    needle->name = "needle";
    needle->anchorX = 77.0 / 95.0;
    needle->anchorY = 0.5;

    std::weak_ptr<VSIDisplay> weak = sharedAs<VSIDisplay>();
    dial->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onDialTouch(e) : false;
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{
            {"VS", self->VS_}, {"needleTurn", self->needleTurn()}, {"dragging", self->dragging_}};
    };
}

double VSIDisplay::needleTurn() const { return needle->rotation; }

double VSIDisplay::readTurn(double turn) {
    return turn <= 180 ? kFeetPerDegree * turn : -kFeetPerDegree * (360 - turn);
}

void VSIDisplay::setVS(double feetPerMinute) {
    if (dragging_) return;
    VS_ = setToWithinLimits(feetPerMinute, -kLimit, kLimit);
    double turn = VS_ >= 0 ? VS_ / kFeetPerDegree : 360 + VS_ / kFeetPerDegree;
    // Beyond the dial's marks the needle rests where it was.
    if ((turn >= 0 && turn <= 168) || turn > 192) needle->rotation = turn;
}

bool VSIDisplay::onDialTouch(const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            if (dragging_ && touchId_ != e.id) return true;
            engine::rt().setFocus(dial.get(), e.id);
            dragging_ = true;
            touchId_ = e.id;
            return true;
        case engine::TouchPhase::Moved: {
            if (!dragging_ || touchId_ != e.id) return true;
            double a =
                fix360(std::floor(instrument::screenAngle(instrument::contentOrigin(*this), {e.x, e.y})));
            double turn = fix360(a - 180);  // the pointer arm onto the finger
            // The gap around 3 o'clock is the dial's stop.
            if ((turn >= 0 && turn <= 174) || turn > 186) needle->rotation = turn;
            VS_ = readTurn(needle->rotation);
            if (onChange_) onChange_();
            return true;
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (dragging_ && touchId_ == e.id) {
                engine::rt().setFocus(nullptr, e.id);
                dragging_ = false;
            }
            return true;
    }
    return true;
}

}  // namespace app
