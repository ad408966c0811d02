/*
 * Assembles a map from back to front: ground, grid, border, contrail layer. The parts are children
 * of the map and also kept in its fields. The two free functions let code that moves things on a
 * map find its background and measure it, whether the group is a MapArea or a plain group with a
 * child named "bg".
 */
#include "UIComponents/MapArea.h"

#include <cmath>

#include "engine/Log.h"

namespace app {

namespace {
const engine::Color kBgColor = engine::Color::rgb(0.78, 0.78, 0.86);
const engine::Color kGridColor = engine::Color::rgb(0.7, 0.7, 0.9);
const engine::Color kBorderColor = engine::Color::rgb(0, 0, 0, 0.8);
constexpr double kGridStroke = 6;
constexpr double kBorderStroke = 6;

// With the anchor at its top-left corner, the rectangle covers 0 to w and 0 to h in its parent's
// coordinates.
std::shared_ptr<engine::RectShape> topLeftRect(engine::Group* parent, double w, double h) {
    auto r = engine::newRect(parent, 0, 0, w, h);
    r->anchorX = 0;
    r->anchorY = 0;
    r->x = 0;
    r->y = 0;
    return r;
}

void addGridLine(engine::Group* grid, double x1, double y1, double x2, double y2) {
    auto l = engine::newLine(grid, {{x1, y1}, {x2, y2}});
    l->setStrokeWidth(kGridStroke);
    l->setStrokeColor(kGridColor);
}
}  // namespace

std::shared_ptr<MapArea> MapArea::create(double width, double height, std::optional<double> gridSpacing,
                                         Options options) {
    std::shared_ptr<MapArea> map(new MapArea());
    map->name = "mapArea";

    map->bg = topLeftRect(map.get(), width, height);
    map->bg->name = "bg";
    map->bg->setFillColor(kBgColor);

    map->grid = engine::newGroup(map.get());
    map->grid->name = "grid";
    if (options.drawGrid && gridSpacing) {
        const double s = *gridSpacing;
        // Written as !(s > 0) so that NaN is refused too. A spacing of zero would keep the loops
        // below from ending.
        if (!(s > 0) || !std::isfinite(s)) {
            engine::print("MapArea: grid spacing must be a positive number, got " + std::to_string(s) +
                          "; no grid drawn");
        } else {
            // Lines lie on the zero edges, and on the far edges only when the size is a whole multiple
            // of the spacing (a hair of tolerance for the rounding of i * s).
            const double eps = 1e-9 * std::max({1.0, width, height});
            // A height of 1000 with spacing 300 gives lines at 0, 300, 600 and 900; spacing 250
            // also gives one at 1000.
            for (int i = 0; i * s <= height + eps; ++i) addGridLine(map->grid.get(), 0, i * s, width, i * s);
            for (int i = 0; i * s <= width + eps; ++i) addGridLine(map->grid.get(), i * s, 0, i * s, height);
        }
    }

    map->border = topLeftRect(map.get(), width, height);
    map->border->name = "border";
    // The clear fill leaves the ground and grid visible inside the border.
    map->border->setFillColor(engine::Color::rgb(0, 0, 0, 0));
    map->border->setStrokeColor(kBorderColor);
    map->border->setStrokeWidth(kBorderStroke);

    map->contrail = map->insert(ContrailLayer::create());

    // The map owns this function, so it holds the map weakly to avoid a cycle.
    map->stateProvider = [weak = std::weak_ptr<MapArea>(map)]() {
        nlohmann::json s = nlohmann::json::object();
        if (auto self = weak.lock()) {
            s["width"] = self->bg->width();
            s["height"] = self->bg->height();
            s["gridLines"] = self->grid->numChildren();
        }
        return s;
    };
    return map;
}

// The bg field counts only while it is still a direct child of the map; otherwise the children are
// searched by name and the first match is taken.
engine::DisplayObject* mapBackgroundOf(const engine::Group* group) {
    if (!group) return nullptr;
    if (auto map = dynamic_cast<const MapArea*>(group)) {
        if (map->bg && map->bg->parent() == map) return map->bg.get();
    }
    for (const auto& child : group->children())
        if (child->name == "bg") return child.get();
    return nullptr;
}

engine::Point mapBackgroundSize(const engine::DisplayObject& bg) {
    return {bg.width() * std::abs(bg.xScale), bg.height() * std::abs(bg.yScale)};
}

}  // namespace app
