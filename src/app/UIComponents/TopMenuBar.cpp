#include "UIComponents/TopMenuBar.h"

#include "engine/Runtime.h"

namespace app {

std::shared_ptr<TopMenuBar> TopMenuBar::create() {
    std::shared_ptr<TopMenuBar> bar(new TopMenuBar());
    bar->build();
    return bar;
}

void TopMenuBar::build() {
    name = "TopMenuBar";
    const engine::Display& d = engine::display();
    bar_ = engine::newImage(this, "images/topMenuBar.png", d.actualContentWidth, kHeight);
    bar_->name = "topMenuBar";
    bar_->anchorY = 0;
    bar_->x = d.contentCenterX();
    bar_->y = 0;
    bar_->alpha = 0.8;
    cursor_ = d.screenOriginX;
    hide(false);

    std::weak_ptr<TopMenuBar> weak = sharedAs<TopMenuBar>();
    // While it slides in, and for a touch that began before it was shown, a tap on the bar beside its
    // buttons ends here too, instead of reaching the map beneath (which would close it again).
    addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        return self && self->isShowing_ && !self->takesTap(e);
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"isShowing", self->isShowing_}, {"buttons", self->buttons_.size()}};
    };
}

void TopMenuBar::moveTo(double targetY, double targetAlpha, bool animate) {
    if (slide_ && engine::Runtime::hasCurrent()) engine::rt().cancel(slide_);
    slide_ = {};
    if (animate && engine::Runtime::hasCurrent()) {
        engine::TransitionParams p;
        p.time = kSlideTime;
        p.y = targetY;
        p.alpha = targetAlpha;
        p.easing = engine::Easing::OutExpo;
        slide_ = engine::rt().to(shared_from_this(), p);
    } else {
        y = targetY;
        alpha = targetAlpha;
    }
}

bool TopMenuBar::show(bool animate) {
    if (isShowing_) return false;
    isShowing_ = true;
    isHitTestable = true;  // while it fades in from nothing
    if (engine::Runtime::hasCurrent()) {
        settledAt_ = engine::rt().now() + (animate ? kSlideTime : 0);
        touchesAtShow_ = engine::rt().touchesBegun();
    }
    moveTo(engine::display().screenOriginY, 1, animate);
    return true;
}

bool TopMenuBar::hide(bool animate) {
    if (!isShowing_) return false;
    isShowing_ = false;
    isHitTestable = false;
    // Its bottom edge meets the top of the visible screen.
    moveTo(engine::display().screenOriginY - kHeight, 0, animate);
    return true;
}

bool TopMenuBar::hitLocal(engine::Point p) const {
    if (!isShowing_) return false;
    // Where the bar ends up, in its own coordinates: its top at the top of the visible screen.
    const double top = engine::display().screenOriginY - y;
    return p.y >= top && p.y <= top + kHeight;
}

bool TopMenuBar::toggle(bool animate) { return isShowing_ ? hide(animate) : show(animate); }

bool TopMenuBar::takesTap(const engine::TapEvent& e) const {
    if (!isShowing_) return false;
    if (engine::Runtime::hasCurrent() && engine::rt().now() < settledAt_) return false;
    return e.touchNumber > touchesAtShow_;
}

void TopMenuBar::addButton(const TopBarMenuButtonPtr& button) {
    if (!button) return;
    std::weak_ptr<TopMenuBar> weak = sharedAs<TopMenuBar>();
    button->setTapGate([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        return !self || self->takesTap(e);
    });
    insert(button);
    buttons_.push_back(button);
    button->x = cursor_ + kSpacing;
    button->y = (kHeight - button->controlHeight()) / 2;
    cursor_ = button->x + button->controlWidth();
}

void TopMenuBar::addGap(double width) { cursor_ += width; }

}  // namespace app
