#pragma once
// Heading indicator: the compass card that holds the aircraft's heading.
//
// Reads: setHDG calls from the trainer (turn buttons, tilt steering, taps, the test mode) and drags of
// its card by the user; `freeze`, written by the test mode.
// Shows: the compass card turned so that the heading stands under the orange marker at the top, around
// a fixed miniature aircraft. After every accepted change it calls its observers, through which the
// trainer turns the aircraft and refreshes the other instruments.
#include <functional>
#include <memory>
#include <vector>

#include "UIComponents/RotaryDrag.h"
#include "engine/DisplayObject.h"

namespace app {

class HDGIndicator : public engine::Group {
   public:
    static std::shared_ptr<HDGIndicator> create();

    double HDG = 0;              // degrees, 0 <= HDG < 360
    bool freeze = false;         // the card ignores every touch while true
    bool dragInProsses = false;  // a finger turns the card; other setHDG calls are ignored meanwhile

    // Accepted when fromDrag or when no drag is in progress: HDG = fix360(heading), the card turns and
    // every observer runs (also when the value is unchanged).
    void setHDG(double heading, bool fromDrag = false);
    double getHDG() const;
    void addHDGChangeObserver(std::function<void()> callback);

    std::shared_ptr<engine::Circle> bg;           // "bg"
    std::shared_ptr<engine::Image> compassCard;   // "compassCard"
    std::shared_ptr<engine::Image> miniAirplane;  // "miniAirplane"
    std::shared_ptr<engine::Polygon> marker;      // "marker"

   protected:
    HDGIndicator() = default;

   private:
    void build();
    bool onCardTouch(const engine::TouchEvent& e);

    std::vector<std::function<void()>> observers_;
    RotaryDrag drag_;
    double dragStartHDG_ = 0;
};

}  // namespace app
