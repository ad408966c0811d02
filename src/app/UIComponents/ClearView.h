#pragma once
// Where a view that scrolls (the VOR/NDB map, the ILS world) must go so that what the user follows (the
// aircraft, the stations) stands whole inside its window and clear of the controls drawn over it.
//
// Everything is in content units, as drawn on the screen. A body is a box (the aircraft seen from above
// is a disc that its box holds), the covered areas are the boxes of the controls, and the view's scroll
// is a displacement of everything on the map at once. The answer is the smallest displacement that
// works: a view that need not move does not move.
#include <optional>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/Geometry.h"

namespace app::clearview {

// Something that must stay whole in `window`: a box centred on `at`.
struct Body {
    engine::Point at;
    double halfWidth = 0, halfHeight = 0;
    engine::Bounds window;
    // Kept off the covered boxes only while every body can be (the side view of an aircraft whose top
    // view comes first).
    bool secondary = false;
};

// The displacements a view can make from where it is, along each axis.
struct Range {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool contains(engine::Point d) const;
    // Grown by `by` on every side that can move at all (an axis the view never scrolls stays shut).
    Range widened(double byX, double byY) const;
};

struct Request {
    std::vector<Body> bodies;
    std::vector<engine::Bounds> covered;
    // Room to keep ahead of every body, along its track (signed: +x is room to the right).
    engine::Point lead;
    // What the view may scroll keeping its world over the whole window, and what it may scroll at most
    // where its world's edge would stop it (showing a little beyond the edge).
    Range scroll, overscroll;
};

// The smallest displacement within `range` that puts every body whole inside its window (less the lead
// room ahead) and off every covered box (the secondary ones only with `secondaryClear`); nothing when
// there is none.
std::optional<engine::Point> nearest(const std::vector<Body>& bodies,
                                     const std::vector<engine::Bounds>& covered, engine::Point lead,
                                     const Range& range, bool secondaryClear = true);

// nearest() with what can be given up given up in this order when it cannot all be had: first the
// lead, then staying within the world's edges, then the controls for the secondary bodies, then for
// all (the bodies stay whole in their windows). Zero when not even that can be had.
engine::Point solve(const Request& request);

// A view that follows something moving never jumps (across a control, back within its world's
// edge, or to make room ahead): it moves at most `maxStep` along each axis at a time towards `target`
// (what solve() gave) where that step keeps every body clear without the lead; where the step towards
// it would take a body under a control (the target lies on the control's other side), the nearest
// displacement within the step that keeps them clear; the target itself where none within the step
// does.
engine::Point limitedStep(const Request& request, engine::Point target, double maxStep);

// The box a display object covers on the screen, for a body: its centre and half size as drawn.
// `radius` (in its own units) gives a disc's box instead of its own box (the aircraft seen from above,
// whose picture lies inside the circle its width draws, whatever its heading).
Body bodyOf(const engine::DisplayObject& object, const engine::Bounds& window,
            std::optional<double> radius = std::nullopt);

// The boxes of the given controls as they show now: every visible, not transparent part of each counts
// (a control faded out or a bar slid away covers nothing).
std::vector<engine::Bounds> coveredBy(const std::vector<std::weak_ptr<engine::DisplayObject>>& controls);

}  // namespace app::clearview
