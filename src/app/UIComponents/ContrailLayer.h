#pragma once
// The aircraft's track drawn as translucent polylines. The flight loops feed it one point per frame;
// a jump of more than the gap threshold along either axis (a drag, a reposition, a long pause) starts
// a new polyline so that no straight streak is drawn across the map.
#include <memory>
#include <optional>
#include <vector>

#include "engine/DisplayObject.h"

namespace app {

class ContrailLayer : public engine::Group {
   public:
    // A jump larger than this (map units, per axis) leaves a gap in the trail.
    static constexpr double kGapThreshold = 50;
    static constexpr double kStrokeWidth = 5;

    // An empty layer, named "contrail".
    static std::shared_ptr<ContrailLayer> create();

    // Appends a polyline from (x1, y1) to (x2, y2 + 1): callers pass one point twice and the one-unit
    // offset gives the new polyline a first segment of non-zero length.
    engine::LinePtr newLine(double x1, double y1, double x2, double y2);
    // Extends the trail by one point (continues the newest polyline, or starts one after a gap).
    void addPoint(double x, double y);
    // Removes every polyline; the last point is kept.
    void reset();
    // Draws a trail kept from another layer (each polyline's points, oldest first), moved by `shift`;
    // the next point continues its newest polyline.
    void restore(const std::vector<std::vector<engine::Point>>& polylines, engine::Point shift);

    // Oldest first, newest last.
    const std::vector<engine::LinePtr>& polylines() const { return polylines_; }
    const std::optional<engine::Point>& lastPoint() const { return lastPoint_; }

   protected:
    ContrailLayer() = default;

   private:
    std::vector<engine::LinePtr> polylines_;
    std::optional<engine::Point> lastPoint_;
};

}  // namespace app
