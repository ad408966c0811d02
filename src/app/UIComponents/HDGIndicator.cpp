#include "UIComponents/HDGIndicator.h"

#include "UIComponents/InstrumentParts.h"
#include "globals.h"

namespace app {

std::shared_ptr<HDGIndicator> HDGIndicator::create() {
    std::shared_ptr<HDGIndicator> h(new HDGIndicator());
    h->build();
    return h;
}

void HDGIndicator::build() {
    name = "HDGIndicator";
    bg = instrument::newBezel(this);
    bg->name = "bg";
    compassCard =
        engine::newImage(this, "images/compassCard.png", instrument::kCardSize, instrument::kCardSize);
    compassCard->name = "compassCard";
    miniAirplane = engine::newImage(this, "images/miniAirplane.png");
    miniAirplane->name = "miniAirplane";
    marker = instrument::newHeadingMarker(this);
    marker->name = "marker";
    instrument::newIndexTicks(this);

    std::weak_ptr<HDGIndicator> weak = sharedAs<HDGIndicator>();
    compassCard->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onCardTouch(e) : false;
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"HDG", self->HDG},
                              {"freeze", self->freeze},
                              {"dragInProsses", self->dragInProsses},
                              {"cardRotation", self->compassCard->rotation}};
    };
}

void HDGIndicator::setHDG(double heading, bool fromDrag) {
    if (!fromDrag && dragInProsses) return;  // the finger on the card wins
    HDG = fix360(heading);
    compassCard->rotation = -HDG;
    // A copy, so that an observer that registers another does not disturb this round.
    auto observers = observers_;
    for (auto& fn : observers)
        if (fn) fn();
}

double HDGIndicator::getHDG() const { return fix360(HDG); }

void HDGIndicator::addHDGChangeObserver(std::function<void()> callback) {
    observers_.push_back(std::move(callback));
}

bool HDGIndicator::onCardTouch(const engine::TouchEvent& e) {
    const bool ending = e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled;
    if (freeze) {
        // The end of a drag that was running when the test froze the card still lets go, so that
        // dragInProsses never blocks the test's own headings.
        if (ending && drag_.end(e)) dragInProsses = false;
        return true;
    }
    const engine::Point centre = instrument::contentOrigin(*compassCard);
    switch (e.phase) {
        case engine::TouchPhase::Began:
            if (drag_.isDragged()) return true;  // one finger at a time
            if (!instrument::onRoundFace(*compassCard, {e.x, e.y})) return false;
            drag_.begin(e, *compassCard, centre);
            dragStartHDG_ = HDG;
            dragInProsses = true;
            return true;
        case engine::TouchPhase::Moved:
            // The card turns with the finger, so a clockwise drag lowers HDG.
            if (auto turn = drag_.turn(e, centre)) setHDG(dragStartHDG_ - *turn, true);
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (drag_.end(e)) dragInProsses = false;
            return true;
    }
    return true;
}

}  // namespace app
