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
    // The visible screen that screens lay out against, in content units (its top-left may be
    // negative): the window less its safe-area insets (a notch, rounded corners, a home indicator),
    // so that whatever a screen places inside it can be touched.
    double screenOriginX = 0, screenOriginY = 0;
    double actualContentWidth = 750, actualContentHeight = 480;
    double safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;  // the insets, content units
    // The window's own top-left in content units (the same as the screen's without insets).
    double windowOriginX = 0, windowOriginY = 0;
    double contentCenterX() const { return contentWidth / 2; }
    double contentCenterY() const { return contentHeight / 2; }
    // Window pixels to content units and back.
    Point toContent(double px, double py) const {
        return {px / pixelsPerUnit + windowOriginX, py / pixelsPerUnit + windowOriginY};
    }
    Point toPixels(double cx, double cy) const {
        return {(cx - windowOriginX) * pixelsPerUnit, (cy - windowOriginY) * pixelsPerUnit};
    }
    // Suffix of the image variant for this density: "", "@2x", "@3x" or "@4x".
    std::string imageSuffix() const;
    // Whether the window's pixels, their scale and its safe area are the same (what a platform must
    // pass on when any differs).
    bool sameWindowAs(const Display& other) const {
        return pixelWidth == other.pixelWidth && pixelHeight == other.pixelHeight &&
               pixelsPerUnit == other.pixelsPerUnit && sameInsetsAs(other);
    }
    // Whether the visible screen and its safe area have the same shape, which screens lay themselves
    // out against.
    bool sameLayoutAs(const Display& other) const {
        return actualContentWidth == other.actualContentWidth &&
               actualContentHeight == other.actualContentHeight && sameInsetsAs(other);
    }
    bool sameInsetsAs(const Display& other) const {
        return safeLeft == other.safeLeft && safeTop == other.safeTop && safeRight == other.safeRight &&
               safeBottom == other.safeBottom;
    }
    static Display letterbox(double pixelWidth, double pixelHeight, double contentWidth = 750,
                             double contentHeight = 480);
    // The same with the window's safe-area insets (device pixels from each edge): the content area
    // is fitted into the safe area, and the visible screen is the safe area.
    static Display letterboxSafe(double pixelWidth, double pixelHeight, double insetLeft, double insetTop,
                                 double insetRight, double insetBottom, double contentWidth = 750,
                                 double contentHeight = 480);
};

}  // namespace engine
