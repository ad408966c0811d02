/*
 * Creates the aircraft image and turns touches into movement. The finger that lands first is
 * claimed and its offset from the centre stored; its moves then set the position within the limits
 * before the observer runs, and its end frees the claim for another finger.
 */
#include "UIComponents/DMEAircraft.h"

#include "globals.h"

namespace app {

std::shared_ptr<DMEAircraft> DMEAircraft::create() {
    auto a = std::make_shared<DMEAircraft>();
    a->name = "aircraft";
    a->setPath("images/aircraftFront.png");
    a->setSize(kWidth, kHeight);
    fitForFinger(*a);
    std::weak_ptr<DMEAircraft> weak = a;
    a->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    a->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"isDragged", self->isDragged()},
                              {"limits",
                               {{"left", self->limits.left},
                                {"right", self->limits.right},
                                {"top", self->limits.top},
                                {"bottom", self->limits.bottom}}}};
    };
    return a;
}

bool DMEAircraft::onTouch(const engine::TouchEvent& e) {
    const engine::Group* p = parent();
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            if (!p) return false;
            if (drag_.finger.isHeld()) return true;  // a second finger on the held aircraft changes nothing
            const engine::Point at = p->contentToLocal(e.x, e.y);
            // Keeps the grabbed spot under the finger instead of centring the image on it: grabbed
            // at 110 with x at 100, the offset is 10, so a move to 150 asks for 140.
            drag_.offset = {at.x - x, at.y - y};
            drag_.finger.claim(*this, e.id);
            return true;
        }
        case engine::TouchPhase::Moved: {
            if (!drag_.finger.holds(e.id)) return false;
            if (!p) return true;
            const engine::Point at = p->contentToLocal(e.x, e.y);
            // The offset is not adjusted when a limit stops the aircraft, so a finger that
            // overshoots must come back as far before the aircraft follows again.
            x = setToWithinLimits(at.x - drag_.offset.x, limits.left, limits.right);
            y = setToWithinLimits(at.y - drag_.offset.y, limits.top, limits.bottom);
            if (dragMoved_) {
                auto fn = dragMoved_;  // the observer may replace itself
                fn();
            }
            return true;
        }
        case engine::TouchPhase::Ended:
        // A cancelled touch gives up the claim just as a lifted finger does; otherwise the
        // aircraft would go on counting as dragged.
        case engine::TouchPhase::Cancelled:
            return drag_.finger.release(e.id);
    }
    return false;
}

}  // namespace app
