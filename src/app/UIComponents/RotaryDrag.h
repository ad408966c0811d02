#pragma once
// A finger turning a dial, shared by every dial of the app (the heading card, the OBS knob and card,
// the vertical speed needle, the wind dial): the touch that begins on the dial takes hold of it, one
// finger at a time (later phases come to the dial alone, see engine::FingerClaim), and each move
// tells how far the finger has turned about the dial's centre since it took hold, or where it points.
#include <optional>

#include "engine/DisplayObject.h"
#include "engine/Events.h"
#include "engine/FingerClaim.h"

namespace app {

class RotaryDrag {
   public:
    enum class Angles {
        Compass,  // whole compass degrees clockwise from straight up (instrument::touchAngle)
        Screen,   // the exact screen angle (instrument::screenAngle)
    };
    explicit RotaryDrag(Angles angles = Angles::Compass) : angles_(angles) {}

    // A touch begins on `holder`, which turns about `centre` (content coordinates): the dial takes the
    // finger unless it holds one already. True when it took it.
    bool begin(const engine::TouchEvent& e, engine::DisplayObject& holder, engine::Point centre);
    // A move of the dial's finger: its clockwise turn about `centre` since it took hold, in
    // [-180, 180] (crossing north does not jump a whole turn); nothing for any other touch.
    std::optional<double> turn(const engine::TouchEvent& e, engine::Point centre);
    // Where the dial's finger points about `centre` now; nothing for any other touch.
    std::optional<double> angle(const engine::TouchEvent& e, engine::Point centre) const;
    // The touch ends or is cancelled: the dial lets go. True when it was the dial's finger.
    bool end(const engine::TouchEvent& e);
    // Lets go whatever the touch (a dial that stops listening mid-drag).
    void cancel();

    bool isDragged() const { return finger_.isHeld(); }
    bool holds(int touchId) const { return finger_.holds(touchId); }
    // The object that took the finger (a dial with two parts that turn, such as a knob and a card).
    const engine::DisplayObject* holder() const { return isDragged() ? holder_ : nullptr; }
    // Whether a move of the current (or last) drag turned the dial.
    bool turned() const { return turned_; }

   private:
    double angleOf(engine::Point centre, engine::Point point) const;

    Angles angles_;
    engine::FingerClaim finger_;
    const engine::DisplayObject* holder_ = nullptr;
    double startAngle_ = 0;
    bool turned_ = false;
};

}  // namespace app
