#include "engine/Display.h"

#include <algorithm>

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
    d.screenOriginX = -(d.actualContentWidth - cw) / 2;
    d.screenOriginY = -(d.actualContentHeight - ch) / 2;
    return d;
}

}  // namespace engine
