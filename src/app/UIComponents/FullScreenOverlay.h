#pragma once
// The grey backdrop of a modal panel. It covers the whole visible screen, swallows every touch and tap
// that lands on it from the moment it exists, and 500 ms later starts passing its taps to the owner's
// handler as well (so the tap that opened the panel cannot close it again at once).
//
// The overlay is not placed in any group when made: the owner inserts it as the first child of its
// own group, so that the owner's panel lies above it. Its reference point is the centre of the content
// area, in the coordinates of that group.
#include <functional>
#include <memory>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"

namespace app {

class FullScreenOverlay : public engine::RectShape {
   public:
    using TapHandler = std::function<void(const engine::TapEvent&)>;

    // Makes the overlay and starts its arming delay.
    static std::shared_ptr<FullScreenOverlay> create(TapHandler onTap);

    static constexpr double kArmingDelayMs = 500;
    static const engine::Color kFill;  // grey at 50% opacity

    // True once the arming delay has passed: taps then reach the handler.
    bool isArmed() const { return armed_; }

   protected:
    FullScreenOverlay() = default;

   private:
    void build(TapHandler onTap);

    TapHandler handler_;
    bool armed_ = false;
};
using FullScreenOverlayPtr = std::shared_ptr<FullScreenOverlay>;

inline FullScreenOverlayPtr newFullScreenOverlay(FullScreenOverlay::TapHandler onTap) {
    return FullScreenOverlay::create(std::move(onTap));
}

}  // namespace app
