#pragma once
// Vertical speed indicator, which is also the control that sets the vertical speed.
//
// Reads: setVS from the trainer (tilt steering) and drags of the needle by the user.
// Shows: the vertical speed in feet per minute on a dial, 60 degrees of needle per 1000 ft/min, zero at
// 9 o'clock, climbs clockwise above it, descents below. A needle drag calls onChange on every move; the
// owner then reads getVS.
#include <functional>
#include <memory>

#include "UIComponents/RotaryDrag.h"
#include "engine/DisplayObject.h"

namespace app {

class VSIDisplay : public engine::Group {
   public:
    // onChange (may be empty) runs after every move of a needle drag.
    static std::shared_ptr<VSIDisplay> create(std::function<void()> onChange = {});

    static constexpr double kFeetPerDegree = 16.666666666666668;
    static constexpr double kLimit = 2900;

    // Ignored while the needle is dragged; otherwise VS = value limited to +-2900 and the needle turns
    // when the value lies on the dial (-2800 < VS <= 2800). onChange is not called.
    void setVS(double feetPerMinute);
    double getVS() const { return VS_; }
    // Clockwise degrees from the zero position (9 o'clock), 0..360.
    double needleTurn() const;
    bool dragging() const { return drag_.isDragged(); }

    // The value a needle turn reads.
    static double readTurn(double turn);

    std::shared_ptr<engine::Image> dial;    // "dial"
    std::shared_ptr<engine::Image> needle;  // "needle"

   protected:
    VSIDisplay() = default;

   private:
    void build();
    bool onDialTouch(const engine::TouchEvent& e);

    std::function<void()> onChange_;
    double VS_ = 0;
    RotaryDrag drag_;
};

}  // namespace app
