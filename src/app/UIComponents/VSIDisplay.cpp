#include "UIComponents/VSIDisplay.h"

#include <cmath>

#include "UIComponents/InstrumentParts.h"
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
            {"VS", self->VS_}, {"needleTurn", self->needleTurn()}, {"dragging", self->dragging()}};
    };
}

double VSIDisplay::needleTurn() const { return needle->rotation; }

double VSIDisplay::readTurn(double turn) {
    return turn <= 180 ? kFeetPerDegree * turn : -kFeetPerDegree * (360 - turn);
}

void VSIDisplay::setVS(double feetPerMinute) {
    if (dragging()) return;
    VS_ = setToWithinLimits(feetPerMinute, -kLimit, kLimit);
    double turn = VS_ >= 0 ? VS_ / kFeetPerDegree : 360 + VS_ / kFeetPerDegree;
    // Beyond the dial's marks the needle rests where it was.
    if ((turn >= 0 && turn <= 168) || turn > 192) needle->rotation = turn;
}

bool VSIDisplay::onDialTouch(const engine::TouchEvent& e) {
    const engine::Point centre = instrument::contentOrigin(*this);
    switch (e.phase) {
        case engine::TouchPhase::Began:
            drag_.begin(e, *dial, centre);  // one finger at a time
            return true;
        case engine::TouchPhase::Moved: {
            const auto angle = drag_.angle(e, centre);
            if (!angle) return true;
            // The pointer arm onto the finger: at no turn the needle points to 9 o'clock (270).
            const double turn = fix360(*angle + 90);
            // The gap around 3 o'clock is the dial's stop.
            if ((turn >= 0 && turn <= 174) || turn > 186) needle->rotation = turn;
            VS_ = readTurn(needle->rotation);
            if (onChange_) onChange_();
            return true;
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            drag_.end(e);
            return true;
    }
    return true;
}

}  // namespace app
