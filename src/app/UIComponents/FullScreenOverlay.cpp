/*
 * Sizes a rectangle to the visible screen and gives it listeners that claim every touch and tap,
 * while a one-shot timer sets the flag that lets taps through to the owner's handler.
 */
#include "UIComponents/FullScreenOverlay.h"

namespace app {

const engine::Color FullScreenOverlay::kFill = engine::Color::rgb(0.5, 0.5, 0.5, 0.5);

std::shared_ptr<FullScreenOverlay> FullScreenOverlay::create(TapHandler onTap) {
    std::shared_ptr<FullScreenOverlay> o(new FullScreenOverlay());
    // build asks the overlay for a shared pointer to itself, so a shared_ptr must already own it;
    // a constructor could not do this.
    o->build(std::move(onTap));
    return o;
}

void FullScreenOverlay::build(TapHandler onTap) {
    name = "FullScreenOverlay";
    const auto& d = engine::display();
    setSize(d.actualContentWidth, d.actualContentHeight);
    x = d.contentCenterX();
    y = d.contentCenterY();
    setFillColor(kFill);

    // Blocking starts at once; only the handler waits for the arming delay.
    addTouchListener([](const engine::TouchEvent&) { return true; });
    std::weak_ptr<FullScreenOverlay> weak = sharedAs<FullScreenOverlay>();
    addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        if (!self) return true;
        if (self->armed_ && self->handler_) {
            // A copy: the handler may well remove the overlay and its owner.
            auto fn = self->handler_;
            fn(e);
        }
        return true;
    });
    handler_ = std::move(onTap);
    // The timer holds the overlay weakly: one freed before the delay ends is not kept alive for
    // it.
    engine::performWithDelay(
        kArmingDelayMs,
        [weak] {
            if (auto self = weak.lock()) self->armed_ = true;
        },
        1, weak);

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"armed", self->armed_}};
    };
}

}  // namespace app
