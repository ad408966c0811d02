#include "engine/widgets/PushButton.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"

namespace engine::widgets {

Color blueButtonFill() { return Color::rgb(0.16, 0.38, 0.86); }
Color blueButtonFillOver() { return Color::rgb(0.45, 0.62, 1.0, 0.7); }
Color greyButtonFill() { return Color::rgb(0.50, 0.52, 0.55); }
Color greyButtonStroke() { return Color::rgb(0.80, 0.81, 0.83); }
Color greyButtonOver() { return Color::rgb(0.25, 0.48, 0.95); }

namespace {

// How far a finger may slide off the button and still count as over it (as native buttons allow).
constexpr double kTouchSlop = 12;
// Room kept between the label and the button's sides.
constexpr double kLabelPadding = 4;

}  // namespace

PushButton::PushButton(ButtonOptions options) : opt_(std::move(options)) {
    name = opt_.id;
    x = opt_.x;
    y = opt_.y;
    if (opt_.look == ButtonLook::Grey && opt_.strokeWidth <= 0) opt_.strokeWidth = 2;

    bg_ = newRoundedRect(this, 0, 0, opt_.width, opt_.height, opt_.cornerRadius);
    bg_->name = "background";
    if (opt_.look == ButtonLook::Grey) {
        shadow_ = newText(this, opt_.label, 0, 1, opt_.font, opt_.fontSize);
        shadow_->name = "emboss";
        shadow_->setColor(Color::rgb(0, 0, 0, 0.45));
    }
    label_ = newText(this, opt_.label, 0, 0, opt_.font, opt_.fontSize);
    label_->name = "label";
    fitLabel();
    applyLook();

    touchArea.minWidth = touchArea.minHeight = opt_.minTouchSize;
    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
    stateProvider = [this]() {
        return nlohmann::json{{"label", opt_.label}, {"enabled", enabled_}, {"pressed", pressed_}};
    };
}

void PushButton::setLabel(const std::string& text) {
    opt_.label = text;
    label_->setText(text);
    if (shadow_) shadow_->setText(text);
    fitLabel();
}

void PushButton::fitLabel() {
    // A label longer than the button gets a smaller font rather than running over its edges.
    double room = opt_.width - 2 * kLabelPadding;
    double size = opt_.fontSize;
    double w = measureText(opt_.font, size, opt_.label).width;
    if (w > room && w > 0 && room > 0) size = std::max(8.0, std::floor(size * room / w * 2) / 2);
    label_->setFontSize(size);
    if (shadow_) shadow_->setFontSize(size);
}

void PushButton::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on && pressed_) {
        pressed_ = false;
        if (Runtime::hasCurrent() && activeTouch_ >= 0 && rt().focus(activeTouch_) == this)
            rt().setFocus(nullptr, activeTouch_);
        activeTouch_ = -1;
    }
    applyLook();
}

bool PushButton::coversPoint(double cx, double cy) const {
    if (touchArea.active() && touchBounds().contains({cx, cy})) return true;
    Point p = contentToLocal(cx, cy);
    return std::fabs(p.x) <= opt_.width / 2 && std::fabs(p.y) <= opt_.height / 2;
}

namespace {

// Another shown, enabled button whose own face lies under the point.
bool otherButtonAt(const DisplayObject& root, const PushButton* self, double cx, double cy) {
    auto* group = dynamic_cast<const Group*>(&root);
    if (!group || !root.isVisible || root.alpha <= 0) return false;
    for (const auto& child : group->children()) {
        auto* button = dynamic_cast<const PushButton*>(child.get());
        if (button && button != self) {
            if (button->isEnabled() && button->effectiveVisible() && button->coversPoint(cx, cy)) return true;
            continue;
        }
        if (otherButtonAt(*child, self, cx, cy)) return true;
    }
    return false;
}

}  // namespace

bool PushButton::within(double cx, double cy) const {
    if (coversPoint(cx, cy)) return true;
    Point p = contentToLocal(cx, cy);
    if (std::fabs(p.x) > opt_.width / 2 + kTouchSlop || std::fabs(p.y) > opt_.height / 2 + kTouchSlop)
        return false;
    // In the slop around the edge: not where it already lies over a neighbouring button (buttons in
    // a column are closer together than the slop is wide).
    const DisplayObject* root = this;
    while (root->parent()) root = root->parent();
    return !otherButtonAt(*root, this, cx, cy);
}

void PushButton::applyLook() {
    const bool over = pressed_;
    Color fill, stroke, text;
    if (opt_.look == ButtonLook::Blue) {
        fill = over ? opt_.fillColorOver.value_or(blueButtonFillOver())
                    : opt_.fillColor.value_or(blueButtonFill());
        stroke = over ? opt_.strokeColorOver.value_or(Color::rgb(1, 1, 1, 0.7))
                      : opt_.strokeColor.value_or(Color::rgb(1, 1, 1, 0.9));
        Color white = Color::rgb(1, 1, 1);
        text =
            over ? opt_.labelColorOver.value_or(Color::rgb(1, 1, 1, 0.5)) : opt_.labelColor.value_or(white);
    } else {
        fill =
            over ? opt_.fillColorOver.value_or(greyButtonOver()) : opt_.fillColor.value_or(greyButtonFill());
        stroke = over ? opt_.strokeColorOver.value_or(greyButtonOver())
                      : opt_.strokeColor.value_or(greyButtonStroke());
        text = over ? opt_.labelColorOver.value_or(Color::rgb(1, 1, 1))
                    : opt_.labelColor.value_or(Color::rgb(1, 1, 1));
    }
    bg_->setFillColor(fill);
    bg_->setStrokeColor(stroke);
    bg_->setStrokeWidth(opt_.strokeWidth);
    label_->setColor(text);
    // Disabled: the parts dim (the button's own alpha stays the owner's, for fades).
    double a = enabled_ ? 1.0 : 0.45;
    bg_->alpha = a;
    label_->alpha = a;
    if (shadow_) shadow_->alpha = a;
}

bool PushButton::onTouch(const TouchEvent& e) {
    if (!enabled_) return false;
    if (!Runtime::hasCurrent()) return false;
    ButtonEvent be;
    be.phase = e.phase;
    be.x = e.x;
    be.y = e.y;
    be.id = opt_.id;
    be.target = this;
    // Keep this button alive through its own handlers, which may leave the screen it is on.
    auto self = shared_from_this();

    switch (e.phase) {
        case TouchPhase::Began:
            if (activeTouch_ >= 0) return true;  // a second finger on a pressed button changes nothing
            activeTouch_ = e.id;
            rt().setFocus(this, e.id);
            pressed_ = true;
            applyLook();
            be.isWithinBounds = true;
            if (opt_.onEvent) opt_.onEvent(be);
            return true;
        case TouchPhase::Moved: {
            if (e.id != activeTouch_) return true;
            bool in = within(e.x, e.y);
            if (in != pressed_) {
                pressed_ = in;
                applyLook();
            }
            be.isWithinBounds = in;
            if (opt_.onEvent) opt_.onEvent(be);
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (e.id != activeTouch_) return true;
            bool in = e.phase == TouchPhase::Ended && within(e.x, e.y);
            rt().setFocus(nullptr, e.id);
            // The press was the button's, and so is the tap it ends with: whatever the release puts
            // under the finger (the next screen's controls, a new question) does not get it.
            if (e.phase == TouchPhase::Ended) rt().takeTap(this, e.id);
            activeTouch_ = -1;
            pressed_ = false;
            applyLook();
            be.isWithinBounds = in;
            if (opt_.onEvent) opt_.onEvent(be);
            if (in && opt_.onRelease && !isRemoved()) opt_.onRelease(be);
            return true;
        }
    }
    return true;
}

PushButtonPtr newButton(Group* parent, ButtonOptions options) {
    auto b = std::make_shared<PushButton>(std::move(options));
    if (parent) parent->insert(b);
    return b;
}

}  // namespace engine::widgets
