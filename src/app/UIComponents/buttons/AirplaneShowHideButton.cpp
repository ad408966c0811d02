/*
 * Draws an eye with a strike line and flips between shown and hidden on a tap. An enabled tap goes
 * through toggle, which changes the flag and fades the line, and then reaches the owner's onTap.
 */
#include "UIComponents/buttons/AirplaneShowHideButton.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

std::shared_ptr<AirplaneShowHideButton> AirplaneShowHideButton::create(
    AirplaneShowHideButtonOptions options) {
    std::shared_ptr<AirplaneShowHideButton> b(new AirplaneShowHideButton());
    b->opt_ = std::move(options);
    if (!b->opt_.onTap) engine::print("AirplaneShowHideButton: an onTap handler is required");
    b->build();
    return b;
}

void AirplaneShowHideButton::build() {
    name = "AirplaneShowHideButton";
    // Centred on the group's origin; the owner places the group.
    icon_ = engine::newImage(this, "images/buttons/eyeIcon.png", kIconWidth, kIconHeight);
    icon_->name = "eyeIcon";
    icon_->setFillColor(blueBtnColor);
    const double hw = kIconWidth / 2, hh = kIconHeight / 2;
    // Runs from the icon's bottom-left corner (-21, 14.5) to its top-right (21, -14.5). It starts
    // transparent because showAirplane_ starts true.
    strike_ = engine::newLine(this, {{-hw, hh}, {hw, -hh}});
    strike_->name = "strike";
    strike_->setStrokeWidth(4);
    strike_->setStrokeColor(blueBtnColor);
    strike_->alpha = 0;
    fitForFinger(*this);

    std::weak_ptr<AirplaneShowHideButton> weak = sharedAs<AirplaneShowHideButton>();
    addTapListener([weak](const engine::TapEvent&) {
        auto self = weak.lock();
        if (!self) return false;
        if (self->isEnabled_) {
            // Toggled before the handler runs, so that it reads the new state.
            self->toggle();
            if (self->opt_.onTap) self->opt_.onTap();
        }
        return true;
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"showAirplane", self->showAirplane_}, {"isEnabled", self->isEnabled_}};
    };
}

void AirplaneShowHideButton::toggle() {
    showAirplane_ = !showAirplane_;
    double target = showAirplane_ ? 0 : 1;
    // Without a runtime there is nothing to run a transition, so the line takes its final opacity
    // at once.
    if (!engine::Runtime::hasCurrent()) {
        strike_->alpha = target;
        return;
    }
    // Two quick taps would otherwise leave two fades pulling the same alpha towards opposite ends.
    if (fade_) engine::rt().cancel(fade_);
    engine::TransitionParams p;
    p.time = kFadeTime;
    p.alpha = target;
    p.easing = engine::Easing::OutExpo;
    fade_ = engine::rt().to(strike_, p);
}

void AirplaneShowHideButton::setEnabled(bool on) {
    isEnabled_ = on;
    alpha = on ? 1.0 : 0.7;
}

}  // namespace app
