#pragma once
// The vertical throttle: a head slides along a track and its height maps linearly onto a value range
// (the trainers use -300 to 650 kt). "Rev-" and "-Rev" flank the track at the height of 0.
//
// Reads: touches on the head (dragged with the grab offset kept; the touch's x is ignored).
// Shows: the head at y = 242 (0.5 - f) for the fraction f of the range, from -121 (maxValue) to 121
// (minValue), on a half-transparent track centred on the slider's origin.
// Tells: onSlide with every touch event that reaches the head, every phase, cancelled included; the
// owner reads sliderValue() (never rounded) while it handles it.
#include <functional>
#include <memory>

#include "UIComponents/HeadDrag.h"
#include "engine/DisplayObject.h"

namespace app {

struct SpeedControlSliderOptions {
    double minValue = 0, maxValue = 300;
    // Without it each touch on the head prints "no custom slide supplied".
    std::function<void(const engine::TouchEvent&)> onSlide;
};

class SpeedControlSlider : public engine::Group {
   public:
    static std::shared_ptr<SpeedControlSlider> create(SpeedControlSliderOptions options = {});

    double sliderValue() const { return value_; }
    // Limits v to minValue..maxValue and moves the head there; onSlide is not called.
    void setSliderValue(double v);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    bool isDragged() const { return drag_.isDragged(); }

    // Head height for a value and value for a head height (limited to the range), in slider units.
    double headYForValue(double v) const;
    double valueForHeadY(double y) const;

    static constexpr double kTravel = 242;  // track length; the head's centre runs its whole length
    static constexpr double kHalfTravel = kTravel / 2;

    std::shared_ptr<engine::Image> track;             // "throttleTrack"
    std::shared_ptr<engine::Image> head;              // "throttleHead"
    std::shared_ptr<engine::Text> revLeft, revRight;  // "Rev-", "-Rev"

   protected:
    SpeedControlSlider() = default;

   private:
    void build(SpeedControlSliderOptions options);
    bool onHeadTouch(const engine::TouchEvent& e);

    std::function<void(const engine::TouchEvent&)> onSlide_;
    double min_ = 0, max_ = 300;
    double value_ = 0;
    HeadDrag drag_;
};
using SpeedControlSliderPtr = std::shared_ptr<SpeedControlSlider>;

inline SpeedControlSliderPtr newSpeedControlSlider(SpeedControlSliderOptions options = {}) {
    return SpeedControlSlider::create(std::move(options));
}

}  // namespace app
