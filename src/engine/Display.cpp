#include "engine/Display.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::string Display::imageSuffix() const {
    if (pixelsPerUnit >= 3.5) return "@4x";
    if (pixelsPerUnit >= 2.5) return "@3x";
    if (pixelsPerUnit >= 1.5) return "@2x";
    return "";
}

Display Display::letterbox(double pw, double ph, double cw, double ch) {
    Display d;
    d.contentWidth = cw;
    d.contentHeight = ch;
    d.pixelWidth = pw;
    d.pixelHeight = ph;
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) {
        // No window yet: keep the content area at one pixel per unit.
        d.pixelsPerUnit = 1;
        d.actualContentWidth = cw;
        d.actualContentHeight = ch;
        return d;
    }
    d.pixelsPerUnit = std::min(pw / cw, ph / ch);
    d.actualContentWidth = pw / d.pixelsPerUnit;
    d.actualContentHeight = ph / d.pixelsPerUnit;
    // The content area is centred; the margins lie at negative coordinates on the left and top.
    d.screenOriginX = d.windowOriginX = -(d.actualContentWidth - cw) / 2;
    d.screenOriginY = d.windowOriginY = -(d.actualContentHeight - ch) / 2;
    return d;
}

Display Display::letterboxSafe(double pw, double ph, double l, double t, double r, double b, double cw,
                               double ch) {
    // Insets that would leave less than half the window are the system's nonsense: capped.
    auto cap = [](double v, double whole) { return std::isfinite(v) ? std::clamp(v, 0.0, whole / 4) : 0.0; };
    l = cap(l, pw);
    r = cap(r, pw);
    t = cap(t, ph);
    b = cap(b, ph);
    if (pw <= 0 || ph <= 0 || (l == 0 && t == 0 && r == 0 && b == 0)) return letterbox(pw, ph, cw, ch);
    Display d = letterbox(pw - l - r, ph - t - b, cw, ch);
    // d describes the safe area as if it were the window; the window reaches past it by the insets.
    d.pixelWidth = pw;
    d.pixelHeight = ph;
    d.safeLeft = l / d.pixelsPerUnit;
    d.safeTop = t / d.pixelsPerUnit;
    d.safeRight = r / d.pixelsPerUnit;
    d.safeBottom = b / d.pixelsPerUnit;
    d.windowOriginX = d.screenOriginX - d.safeLeft;
    d.windowOriginY = d.screenOriginY - d.safeTop;
    return d;
}

}  // namespace engine
