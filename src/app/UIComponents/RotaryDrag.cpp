/*
 * Follows one finger round a centre: begin() claims it and records its start angle, turn() and
 * angle() answer for that finger alone, and end() or cancel() gives it up.
 */
#include "UIComponents/RotaryDrag.h"

#include "UIComponents/InstrumentParts.h"

namespace app {

double RotaryDrag::angleOf(engine::Point centre, engine::Point point) const {
    return angles_ == Angles::Compass ? instrument::touchAngle(centre, point)
                                      : instrument::screenAngle(centre, point);
}

bool RotaryDrag::begin(const engine::TouchEvent& e, engine::DisplayObject& holder, engine::Point centre) {
    // A refused claim returns before anything is written, so the drag under way keeps its start
    // angle.
    if (!finger_.claim(holder, e.id)) return false;
    holder_ = &holder;
    startAngle_ = angleOf(centre, {e.x, e.y});
    turned_ = false;
    return true;
}

std::optional<double> RotaryDrag::turn(const engine::TouchEvent& e, engine::Point centre) {
    if (!finger_.holds(e.id)) return std::nullopt;
    // Counted from the start of the drag, not from the last move, so successive results must not
    // be added up. From 350 to 10 is -340, wrapped to 20.
    const double t = instrument::wrapDelta(angleOf(centre, {e.x, e.y}) - startAngle_);
    if (t != 0) turned_ = true;
    return t;
}

std::optional<double> RotaryDrag::angle(const engine::TouchEvent& e, engine::Point centre) const {
    if (!finger_.holds(e.id)) return std::nullopt;
    return angleOf(centre, {e.x, e.y});
}

bool RotaryDrag::end(const engine::TouchEvent& e) { return finger_.release(e.id); }

void RotaryDrag::cancel() { finger_.releaseAll(); }

}  // namespace app
