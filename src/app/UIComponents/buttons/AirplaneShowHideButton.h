#pragma once
// The eye toggle beside the stopwatch that hides or shows the aircraft. A struck-through eye means
// the aircraft is hidden. The button consumes every tap on it, enabled or not, so that a tap on a
// disabled eye never reaches the map beneath.
#include <functional>
#include <memory>

#include "engine/DisplayObject.h"
#include "engine/Transition.h"

namespace app {

struct AirplaneShowHideButtonOptions {
    // Called after each tap has flipped `showAirplane`; it reads the new state from the button.
    std::function<void()> onTap;
};

class AirplaneShowHideButton : public engine::Group {
   public:
    static std::shared_ptr<AirplaneShowHideButton> create(AirplaneShowHideButtonOptions options);

    static constexpr double kIconWidth = 42, kIconHeight = 29;
    static constexpr double kFadeTime = 300;  // ms, exponential ease-out of the strike line

    bool showAirplane() const { return showAirplane_; }
    bool isEnabled() const { return isEnabled_; }

    // Flips showAirplane and fades the strike line in or out (without calling the handler).
    void toggle();
    // Disabled: drawn at 70% opacity; taps are still swallowed but change nothing.
    void setEnabled(bool on);

    engine::Image* icon() const { return icon_.get(); }
    engine::Line* strike() const { return strike_.get(); }

   protected:
    AirplaneShowHideButton() = default;

   private:
    void build();

    AirplaneShowHideButtonOptions opt_;
    bool showAirplane_ = true;
    bool isEnabled_ = true;
    engine::ImagePtr icon_;
    engine::LinePtr strike_;
    engine::TransitionHandle fade_;
};
using AirplaneShowHideButtonPtr = std::shared_ptr<AirplaneShowHideButton>;

}  // namespace app
