/*
 * Finds the smallest shift that brings a set of bodies into their windows and out from under the
 * controls covering them. bodyOf and coveredBy measure both in content coordinates, and all bodies
 * move by the same shift. nearest searches under one set of demands, solve calls it with other,
 * looser demands until one set can be met, and limitedStep cuts a long shift down to a step that
 * is clear too, where there is one. Nothing here keeps state or moves an object: the caller gets a
 * displacement to apply.
 */
#include "UIComponents/ClearView.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace app::clearview {

namespace {

// Candidates are computed to land exactly on an edge; without this slack, rounding could make the
// tests refuse them.
constexpr double kEps = 1e-7;

// Where a body's centre may stand along one axis: inside the window by its half size, and the lead's
// room further from the side it heads for (never so much that nothing is left).
struct Span {
    double lo = 0, hi = 0;
};
// With a window of 0 to 100 and a half size of 10 the centre may stand from 10 to 90; a lead of 30
// makes that 10 to 60, and a lead of 200 is held to half the span, 10 to 50.
Span allowed(double winMin, double winMax, double half, double lead) {
    Span s{winMin + half, winMax - half};
    // A body larger than its window gives hi below lo, left as it is for nearest to recognise.
    if (s.hi < s.lo) return s;
    const double room = std::min(std::abs(lead), (s.hi - s.lo) / 2);
    if (lead > 0) s.hi -= room;
    if (lead < 0) s.lo += room;
    return s;
}

// Touching edges do not overlap, which lets a body rest right against a control.
bool overlaps(const Body& b, engine::Point at, const engine::Bounds& c) {
    return at.x + b.halfWidth > c.xMin + kEps && at.x - b.halfWidth < c.xMax - kEps &&
           at.y + b.halfHeight > c.yMin + kEps && at.y - b.halfHeight < c.yMax - kEps;
}

bool fits(const std::vector<Body>& bodies, const std::vector<Span>& xs, const std::vector<Span>& ys,
          const std::vector<engine::Bounds>& covered, engine::Point d, bool secondaryClear) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        const engine::Point at{bodies[i].at.x + d.x, bodies[i].at.y + d.y};
        if (at.x < xs[i].lo - kEps || at.x > xs[i].hi + kEps || at.y < ys[i].lo - kEps ||
            at.y > ys[i].hi + kEps)
            return false;
        // A secondary body has passed the window test by now; only the controls are waived for it.
        if (bodies[i].secondary && !secondaryClear) continue;
        for (const engine::Bounds& c : covered)
            if (overlaps(bodies[i], at, c)) return false;
    }
    return true;
}

}  // namespace

bool Range::contains(engine::Point d) const {
    return d.x >= xMin - kEps && d.x <= xMax + kEps && d.y >= yMin - kEps && d.y <= yMax + kEps;
}

// An axis without extent is one that cannot scroll, and it stays fixed: x -10 to 10 and y 0 to 0,
// widened by 5 each way, give x -15 to 15 and y still 0 to 0.
Range Range::widened(double byX, double byY) const {
    Range r = *this;
    if (xMax > xMin) r.xMin -= byX, r.xMax += byX;
    if (yMax > yMin) r.yMin -= byY, r.yMax += byY;
    return r;
}

// Gives nothing when a body is larger than its window or no shift in the range will do; without
// bodies the answer is no shift, whatever the range.
std::optional<engine::Point> nearest(const std::vector<Body>& bodies,
                                     const std::vector<engine::Bounds>& covered, engine::Point lead,
                                     const Range& range, bool secondaryClear) {
    if (bodies.empty()) return engine::Point{0, 0};
    std::vector<Span> xs, ys;
    for (const Body& b : bodies) {
        xs.push_back(allowed(b.window.xMin, b.window.xMax, b.halfWidth, lead.x));
        ys.push_back(allowed(b.window.yMin, b.window.yMax, b.halfHeight, lead.y));
        if (xs.back().hi < xs.back().lo || ys.back().hi < ys.back().lo) return std::nullopt;
    }
    // Bodies that already stand well are left alone, and the search below is spared.
    if (range.contains({0, 0}) && fits(bodies, xs, ys, covered, {0, 0}, secondaryClear))
        return engine::Point{0, 0};

    // The nearest point of a region bounded by these edges has each coordinate either where it is now
    // or on one of the edges: try those, nearest first.
    std::vector<double> cx{0, range.xMin, range.xMax}, cy{0, range.yMin, range.yMax};
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        for (double e : {xs[i].lo, xs[i].hi}) cx.push_back(e - b.at.x);
        for (double e : {ys[i].lo, ys[i].hi}) cy.push_back(e - b.at.y);
        // The shifts that put the body flush against each side of the control. A body at x 50 with
        // half width 10 and a control from 45 to 80: -15 sets it to the left, 40 to the right.
        for (const engine::Bounds& c : covered) {
            cx.push_back(c.xMin - b.halfWidth - b.at.x);
            cx.push_back(c.xMax + b.halfWidth - b.at.x);
            cy.push_back(c.yMin - b.halfHeight - b.at.y);
            cy.push_back(c.yMax + b.halfHeight - b.at.y);
        }
    }
    // Drops what lies outside the range, pulls values within the slack back onto its ends and
    // removes neighbouring duplicates, as the two lists are multiplied below.
    auto keep = [](std::vector<double>& v, double lo, double hi) {
        std::vector<double> out;
        for (double x : v)
            if (x >= lo - kEps && x <= hi + kEps) out.push_back(std::clamp(x, lo, hi));
        std::sort(out.begin(), out.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
        out.erase(
            std::unique(out.begin(), out.end(), [](double a, double b) { return std::abs(a - b) < kEps; }),
            out.end());
        return out;
    };
    cx = keep(cx, range.xMin, range.xMax);
    cy = keep(cy, range.yMin, range.yMax);
    std::vector<engine::Point> candidates;
    // Two bodies and three controls give at most 3 + 2 * (2 + 6) = 19 values an axis, so 361
    // pairs.
    candidates.reserve(cx.size() * cy.size());
    for (double x : cx)
        for (double y : cy) candidates.push_back({x, y});
    // The first pair that fits is then the shortest shift; between equally short ones the order is
    // unspecified.
    std::sort(candidates.begin(), candidates.end(),
              [](engine::Point a, engine::Point b) { return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y; });
    for (engine::Point d : candidates)
        if (fits(bodies, xs, ys, covered, d, secondaryClear)) return d;
    return std::nullopt;
}

// The order sets what is given up first: the lead, then the scroll limits, then secondary bodies
// clear of the controls, then the controls altogether. The windows hold throughout, so a body too
// large for its window ends in no shift.
engine::Point solve(const Request& r) {
    const std::vector<engine::Bounds> none;
    if (auto d = nearest(r.bodies, r.covered, r.lead, r.scroll)) return *d;
    if (auto d = nearest(r.bodies, r.covered, {}, r.scroll)) return *d;
    if (auto d = nearest(r.bodies, r.covered, {}, r.overscroll)) return *d;
    // The secondary bodies whole in their windows, the others off the controls too.
    if (auto d = nearest(r.bodies, r.covered, {}, r.scroll, false)) return *d;
    if (auto d = nearest(r.bodies, r.covered, {}, r.overscroll, false)) return *d;
    if (auto d = nearest(r.bodies, none, {}, r.scroll)) return *d;
    if (auto d = nearest(r.bodies, none, {}, r.overscroll)) return *d;
    return {0, 0};
}

// The limit applies to each axis by itself: a target of (30, 4) with a step of 10 becomes (10, 4).
// A negative step counts as 0.
engine::Point limitedStep(const Request& r, engine::Point target, double maxStep) {
    const double m = std::max(maxStep, 0.0) + kEps;
    if (std::abs(target.x) <= m && std::abs(target.y) <= m) return target;
    // The part of the overscroll within the step.
    Range box = r.overscroll;
    box.xMin = std::max(box.xMin, -m), box.xMax = std::min(box.xMax, m);
    box.yMin = std::max(box.yMin, -m), box.yMax = std::min(box.yMax, m);
    // The overscroll has no part within one step of the present place, so no short step is allowed
    // and the whole shift is taken at once.
    if (box.xMin > box.xMax || box.yMin > box.yMax) return target;
    const engine::Point towards{std::clamp(target.x, box.xMin, box.xMax),
                                std::clamp(target.y, box.yMin, box.yMax)};
    // A range of a single point turns nearest into a plain test of that point.
    const Range at{towards.x, towards.x, towards.y, towards.y};
    if (nearest(r.bodies, r.covered, {}, at)) return towards;
    // The way there passes the bodies under a control: the nearest clear step instead.
    if (auto d = nearest(r.bodies, r.covered, {}, box)) return *d;
    // No step within reach is clear, so the bodies cross in one jump.
    return target;
}

Body bodyOf(const engine::DisplayObject& o, const engine::Bounds& window, std::optional<double> radius) {
    Body b;
    b.window = window;
    if (radius) {
        // The drawn scale along the object's own x axis, whatever its rotation.
        const engine::Point c = o.localToContent(0, 0), e = o.localToContent(1, 0);
        // A circle's size must not change as it turns, while the bounding box of a turned picture
        // grows. At a scale of 2 the two points lie 2 apart, and a radius of 20 becomes 40.
        const double k = std::hypot(e.x - c.x, e.y - c.y);
        b.at = c;
        b.halfWidth = b.halfHeight = *radius * k;
        return b;
    }
    const engine::Bounds box = o.contentBounds();
    // An object that draws nothing still has a place: its origin, with the half sizes Body starts
    // with.
    if (box.empty()) {
        b.at = o.localToContent(0, 0);
        return b;
    }
    b.at = {(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    b.halfWidth = box.width() / 2;
    b.halfHeight = box.height() / 2;
    return b;
}

std::vector<engine::Bounds> coveredBy(const std::vector<std::weak_ptr<engine::DisplayObject>>& controls) {
    std::vector<engine::Bounds> out;
    // Every shown part that draws something: a group of controls covers only where its parts are.
    std::function<void(const engine::DisplayObject&)> add = [&](const engine::DisplayObject& o) {
        // Inside the recursion an object's own flags are enough, because its ancestors have been
        // checked on the way down.
        if (!o.isVisible || o.alpha <= 0) return;
        if (auto* g = dynamic_cast<const engine::Group*>(&o)) {
            for (const auto& c : g->children()) add(*c);
            return;
        }
        const engine::Bounds b = o.contentBounds();
        if (!b.empty()) out.push_back(b);
    };
    // Controls are held weakly, so one that has gone is passed over. The effective values take in
    // the ancestors above the control, which the recursion does not see.
    for (const auto& w : controls)
        if (auto c = w.lock(); c && !c->isRemoved() && c->effectiveVisible() && c->effectiveAlpha() > 0)
            add(*c);
    return out;
}

}  // namespace app::clearview
