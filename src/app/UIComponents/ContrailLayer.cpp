/*
 * Builds a trail from successive positions, extending the newest polyline and starting another
 * when a step is too long. addPoint() and restore() both get their lines from newLine(), which
 * puts them at the back of the list, where growth happens. The last point outlives reset(), so it
 * may lie on no remaining line.
 */
#include "UIComponents/ContrailLayer.h"

#include <cmath>

namespace app {

namespace {
const engine::Color kTrailColor = engine::Color::rgb(0.9, 0.9, 1.0, 0.55);
}

std::shared_ptr<ContrailLayer> ContrailLayer::create() {
    std::shared_ptr<ContrailLayer> layer(new ContrailLayer());
    layer->name = "contrail";
    // Only the newest polyline grows; an hour's trail broken by drags and wraps costs one draw.
    layer->drawSettledLinesAsOne = true;
    // The layer stores this function itself, so a shared pointer captured here would keep the
    // layer alive for good.
    layer->stateProvider = [weak = std::weak_ptr<ContrailLayer>(layer)]() {
        nlohmann::json s = nlohmann::json::object();
        auto self = weak.lock();
        if (!self) return s;
        size_t points = 0;
        for (const auto& l : self->polylines_) points += l->numPoints();
        s["polylines"] = self->polylines_.size();
        s["points"] = points;
        if (self->lastPoint_) s["lastPoint"] = {self->lastPoint_->x, self->lastPoint_->y};
        return s;
    };
    return layer;
}

engine::LinePtr ContrailLayer::newLine(double x1, double y1, double x2, double y2) {
    auto line = engine::newLine(this, {{x1, y1}, {x2, y2 + 1}});
    line->setStrokeWidth(kStrokeWidth);
    line->setStrokeColor(kTrailColor);
    polylines_.push_back(line);
    return line;
}

// Exactly 50 units on an axis still connects: after (0, 0), the point (50, 50) extends the line
// while (51, 0) starts a new one.
void ContrailLayer::addPoint(double px, double py) {
    // A jump along either axis leaves a gap rather than a streak across the map.
    if (lastPoint_ &&
        (std::abs(lastPoint_->x - px) > kGapThreshold || std::abs(lastPoint_->y - py) > kGapThreshold))
        newLine(px, py, px, py);
    // Serves the very first point and the first after reset(); a gap has already added its own
    // line.
    if (polylines_.empty()) newLine(px, py, px, py);
    // Repeated identical points add nothing.
    if (!lastPoint_ || lastPoint_->x != px || lastPoint_->y != py) polylines_.back()->append(px, py);
    lastPoint_ = engine::Point{px, py};
}

void ContrailLayer::restore(const std::vector<std::vector<engine::Point>>& lines, engine::Point shift) {
    for (const auto& points : lines) {
        if (points.empty()) continue;
        std::vector<engine::Point> moved;
        moved.reserve(points.size());
        for (engine::Point p : points) moved.push_back({p.x + shift.x, p.y + shift.y});
        // The zeros are placeholders that setPoints() replaces; the call supplies the stroke and
        // the place in the list.
        auto line = newLine(0, 0, 0, 0);
        line->setPoints(std::move(moved));
        lastPoint_ = line->points().back();
    }
}

void ContrailLayer::reset() {
    for (auto& line : polylines_) line->removeSelf();
    polylines_.clear();
}

}  // namespace app
