/*
 * Draws a two-position knob and keeps its picture in step with isOn. The constructor builds the
 * image, ticks and texts, then colours them and sets the first position; later changes go through
 * toggle, which flips the flag, turns the image and plays the click. Positions are relative to the
 * knob's centre, with y growing downwards.
 */
#include "UIComponents/new2WayKnob.h"

#include "libs/sounds.h"

namespace app {

namespace {

constexpr double kKnobSize = 60;
constexpr double kTurn = 45;         // degrees either side of straight up
constexpr double kTickOffsetX = 25;  // ticks left and right of the centre
constexpr double kTickBaseY = -24;   // bottom edge of the ticks (0.4 of the knob's width above it)
constexpr double kLabelAboveTicks = 20;
// 30 + 10 = 40 below the centre, so 10 below the image's lower edge.
constexpr double kCaptionY = kKnobSize / 2 + 10;

}  // namespace

TwoWayKnob::TwoWayKnob(const TwoWayKnobOptions& o) {
    name = o.name;
    clickWhenOff = o.clickWhenOff;
    isOn = !(o.startOn.is_boolean() && !o.startOn.get<bool>());

    knob_ = engine::newImage(this, "images/AirplaneKnob.png", kKnobSize, kKnobSize);
    knob_->name = "knobImage";

    // Each tick turns the way the knob points in that position, about its bottom edge.
    offTick_ = engine::newRect(this, -kTickOffsetX, kTickBaseY, 2, 5);
    offTick_->name = "offTick";
    offTick_->anchorY = 1;
    offTick_->rotation = -kTurn;
    onTick_ = engine::newRect(this, kTickOffsetX, kTickBaseY, 2, 5);
    onTick_->name = "onTick";
    onTick_->anchorY = 1;
    onTick_->rotation = kTurn;

    offLabel_ = engine::newText(this, o.offLbl, -kKnobSize / 2, kTickBaseY - kLabelAboveTicks, "system", 14);
    offLabel_->name = "offLabel";
    onLabel_ = engine::newText(this, o.onLbl, kKnobSize / 2, kTickBaseY - kLabelAboveTicks, "system", 14);
    onLabel_->name = "onLabel";
    caption_ = engine::newText(this, o.labelTxt, 0, kCaptionY, "system", 16);
    caption_->name = "caption";

    // Must follow the creation of the ticks and texts, which it dereferences. The first position
    // is shown through showPosition, not toggle, so making a knob is silent.
    setTextColor(o.textColor);
    showPosition();

    stateProvider = [this]() {
        return nlohmann::json{{"isOn", isOn}, {"clickWhenOff", clickWhenOff}, {"labelTxt", caption_->text()}};
    };
}

void TwoWayKnob::showPosition() { knob_->rotation = isOn ? kTurn : -kTurn; }

// isOn is public, but writing it directly does not turn the image; toggle keeps the two together.
// With clickWhenOff false, turning on clicks and turning off is silent.
void TwoWayKnob::toggle() {
    isOn = !isOn;
    showPosition();
    if (isOn || clickWhenOff) sounds::play("knobClick");
}

void TwoWayKnob::setTextColor(const nlohmann::json& rgba) {
    // Never fails on malformed input: [1, 0.5] gives (1, 0.5, 1, 1), and null gives opaque white.
    // Numbers are not clamped to the 0 to 1 range.
    auto part = [&](size_t i) -> float {
        if (rgba.is_array() && i < rgba.size() && rgba[i].is_number()) return rgba[i].get<float>();
        return 1.0f;
    };
    color_ = engine::Color{part(0), part(1), part(2), part(3)};
    caption_->setColor(color_);
    offLabel_->setColor(color_);
    onLabel_->setColor(color_);
    offTick_->setFillColor(color_);
    onTick_->setFillColor(color_);
}

TwoWayKnobPtr new2WayKnob(const TwoWayKnobOptions& options) { return std::make_shared<TwoWayKnob>(options); }

}  // namespace app
