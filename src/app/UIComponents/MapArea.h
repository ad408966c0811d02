#pragma once
// The flat ground on which the aircraft and the stations move: a background `bg` whose top-left corner
// is the map's origin (x east, y south), an optional square grid, a border and the contrail layer.
// Everything that moves on a map clamps its moves to the size of its parent's `bg`.
#include <memory>
#include <optional>

#include "UIComponents/ContrailLayer.h"
#include "engine/DisplayObject.h"

namespace app {

struct MapAreaOptions {
    bool drawGrid = false;
};

class MapArea : public engine::Group {
   public:
    using Options = MapAreaOptions;

    // width x height map units; the grid (same spacing on both axes) is drawn only with drawGrid and
    // a positive spacing.
    static std::shared_ptr<MapArea> create(double width, double height,
                                           std::optional<double> gridSpacing = std::nullopt,
                                           Options options = {});

    std::shared_ptr<engine::RectShape> bg;      // named "bg"
    std::shared_ptr<ContrailLayer> contrail;    // named "contrail", above the grid and border
    std::shared_ptr<engine::Group> grid;        // named "grid"; empty when no grid is drawn
    std::shared_ptr<engine::RectShape> border;  // named "border"

   protected:
    MapArea() = default;
};

// The background of a map group: the `bg` field of a MapArea, otherwise a direct child named "bg";
// nullptr when the group has none (or is null).
engine::DisplayObject* mapBackgroundOf(const engine::Group* group);
// Width and height of a background in its parent's units.
engine::Point mapBackgroundSize(const engine::DisplayObject& bg);

// Printed when something tries to move on a map without a background.
inline constexpr const char* kMissingMapBgMessage = "mapArea.bg cannot be nil!";

}  // namespace app
