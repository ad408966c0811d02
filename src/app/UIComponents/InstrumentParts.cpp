/*
 * Draws the fixed parts of the round instruments about their group's origin and does the angle
 * arithmetic for turning them by touch. Screen angles run from +x, compass angles from straight
 * up.
 */
#include "UIComponents/InstrumentParts.h"

#include <cmath>

#include "globals.h"

namespace app::instrument {

std::shared_ptr<engine::Circle> newBezel(engine::Group* parent) {
    auto bezel = engine::newCircle(parent, 0, 0, kBezelRadius);
    bezel->setFillColor(engine::Color::rgb(0, 0, 0));
    bezel->setStrokeColor(kBezelRim);
    bezel->setStrokeWidth(2);
    return bezel;
}

engine::GroupPtr newIndexTicks(engine::Group* parent) {
    auto ticks = engine::newGroup(parent);
    ticks->name = "indexTicks";
    for (int i = 1; i < 8; ++i) {
        double a = 45.0 * i;
        double r = (103 + kCardRim) / 2;  // bar centre between radius 103 and the rim
        // With r = 108, the bar for 90 degrees lands at (108, 0); its rotation by the same angle
        // keeps it pointing at the centre.
        auto bar = engine::newRect(ticks.get(), r * std::sin(engine::toRadians(a)),
                                   -r * std::cos(engine::toRadians(a)), 4, 10);
        bar->rotation = a;
        bar->setFillColor(kIndexOrange);
    }
    return ticks;
}

std::shared_ptr<engine::Polygon> newHeadingMarker(engine::Group* parent) {
    auto marker = engine::newPolygon(parent, 0, kMarkerCentreY, {{-9, -7}, {9, -7}, {0, 7}});
    marker->setFillColor(kIndexOrange);
    return marker;
}

double screenAngle(engine::Point centre, engine::Point point) {
    return engine::toDegrees(std::atan2(point.y - centre.y, point.x - centre.x));
}

// A point straight above has a screen angle of -90 and gives 0; one to the left has 180 and gives
// 270.
double touchAngle(engine::Point centre, engine::Point point) {
    return fix360(std::floor(screenAngle(centre, point)) + 90);
}

bool onRoundFace(const engine::DisplayObject& obj, engine::Point content, double radius) {
    engine::Point p = obj.contentToLocal(content.x, content.y);
    return std::hypot(p.x, p.y) <= radius;
}

// From 350 to 10 the difference is -340, which becomes 20. One correction is enough for two angles
// taken from the same full turn.
double wrapDelta(double delta) {
    if (delta < -180) return delta + 360;
    if (delta > 180) return delta - 360;
    return delta;
}

engine::Point contentOrigin(const engine::DisplayObject& obj) { return obj.localToContent(0, 0); }

}  // namespace app::instrument
