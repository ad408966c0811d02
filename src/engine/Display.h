#pragma once
// Display metrics: where the 750 x 480 landscape content area lies on the real screen, letterboxed
// (uniform scale, centred), and which picture variant its density takes.
#include <string>

#include "engine/Geometry.h"

namespace engine {

struct Display {
    double contentWidth = 750, contentHeight = 480;
    double pixelWidth = 1500, pixelHeight = 960;  // window in device pixels
    double pixelsPerUnit = 2;                     // uniform letterbox scale
    double screenOriginX = 0, screenOriginY = 0;  // visible top-left in content units (may be negative)
    double actualContentWidth = 750, actualContentHeight = 480;       // visible size in content units
    double safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;  // insets in content units
    double contentCenterX() const { return contentWidth / 2; }
    double contentCenterY() const { return contentHeight / 2; }
    // Window pixels to content units and back.
    Point toContent(double px, double py) const {
        return {px / pixelsPerUnit + screenOriginX, py / pixelsPerUnit + screenOriginY};
    }
    Point toPixels(double cx, double cy) const {
        return {(cx - screenOriginX) * pixelsPerUnit, (cy - screenOriginY) * pixelsPerUnit};
    }
    // Suffix of the image variant for this density: "", "@2x", "@3x" or "@4x".
    std::string imageSuffix() const;
    // Whether the window's pixels or their scale differ (what a platform must pass on).
    bool sameWindowAs(const Display& other) const {
        return pixelWidth == other.pixelWidth && pixelHeight == other.pixelHeight &&
               pixelsPerUnit == other.pixelsPerUnit;
    }
    // Whether the visible area has another shape, which screens lay themselves out against.
    bool sameVisibleAreaAs(const Display& other) const {
        return actualContentWidth == other.actualContentWidth &&
               actualContentHeight == other.actualContentHeight;
    }
    static Display letterbox(double pixelWidth, double pixelHeight, double contentWidth = 750,
                             double contentHeight = 480);
};

}  // namespace engine
