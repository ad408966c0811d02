/*
 * Ties a head's height to a value through two opposite linear maps. setSliderValue() goes from
 * value to height; a touch goes the other way, as the drag moves the head and the value is then
 * read from where it stands. The owner's handler runs last, so it finds the new value in place.
 */
#include "UIComponents/SpeedControlSlider.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

std::shared_ptr<SpeedControlSlider> SpeedControlSlider::create(SpeedControlSliderOptions options) {
    std::shared_ptr<SpeedControlSlider> s(new SpeedControlSlider());
    s->build(std::move(options));
    return s;
}

void SpeedControlSlider::build(SpeedControlSliderOptions options) {
    name = "SpeedControlSlider";
    // The range comes first: the height of the marks and the head's starting place are both worked
    // out from it.
    min_ = options.minValue;
    max_ = options.maxValue;
    onSlide_ = std::move(options.onSlide);

    track = engine::newImage(this, "images/throttleTrack.png", 18, kTravel);
    track->name = "throttleTrack";
    track->alpha = 0.5;

    // The marks lie beneath the head, at the height of the value 0.
    const double zeroY = headYForValue(0);
    const engine::Color black = engine::Color::rgb(0, 0, 0);
    revLeft = engine::newText(this, "Rev-", -35, zeroY, "system", 20);
    revLeft->name = "revLeft";
    revLeft->setColor(black);
    revRight = engine::newText(this, "-Rev", 35, zeroY, "system", 20);
    revRight->name = "revRight";
    revRight->setColor(black);

    head = engine::newImage(this, "images/throttleHead.png", 112, 44);
    head->name = "throttleHead";
    fitForFinger(*head);
    std::weak_ptr<SpeedControlSlider> weak = sharedAs<SpeedControlSlider>();
    head->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onHeadTouch(e) : false;
    });
    // Zero is limited to the range like any other value: with 100 to 300 the slider starts at 100,
    // its head at the bottom.
    setSliderValue(0);

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"sliderValue", self->value_},
                              {"minValue", self->min_},
                              {"maxValue", self->max_},
                              {"isDragged", self->isDragged()}};
    };
}

double SpeedControlSlider::headYForValue(double v) const {
    // A range of no width has only one place for the head: the middle.
    double f = max_ > min_ ? (setToWithinLimits(v, min_, max_) - min_) / (max_ - min_) : 0.5;
    // y grows downwards, so the largest value has the smallest y. In a range of -300 to 650, the
    // value 0 gives f = 0.316 and a height of about 44.6, below the middle.
    return kTravel * (0.5 - f);
}

double SpeedControlSlider::valueForHeadY(double y) const {
    // In the range 0 to 300, a height of 60.5 gives f = 0.25 and the value 75. A range of no width
    // gives its minimum at every height.
    double f = setToWithinLimits((kHalfTravel - y) / kTravel, 0, 1);
    return min_ + f * (max_ - min_);
}

void SpeedControlSlider::setSliderValue(double v) {
    value_ = setToWithinLimits(v, min_, max_);
    head->y = headYForValue(value_);
}

bool SpeedControlSlider::onHeadTouch(const engine::TouchEvent& e) {
    // Straight from the head's height: at either end this is exactly min or max.
    if (drag_.follow(e, contentToLocal(e.x, e.y).y, *head, kHalfTravel)) value_ = valueForHeadY(head->y);
    // Called whether or not the drag moved the head.
    if (onSlide_) {
        auto fn = onSlide_;  // the handler may replace or drop the slider
        fn(e);
    } else {
        engine::print("no custom slide supplied");
    }
    return true;
}

}  // namespace app
