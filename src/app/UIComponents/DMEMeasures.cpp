#include "UIComponents/DMEMeasures.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "globals.h"

namespace app {

// The safe area, but reaching to the real left edge: the panel lies under a left-hand cut-out and
// keeps its own controls clear of it (the safe inset).
VisibleScreen DMEGeometry::screenArea() {
    VisibleScreen s = visibleScreen();
    const double full = fullScreen().left;
    s.width += s.left - full;
    s.left = full;
    return s;
}

DMEGeometry DMEGeometry::compute() {
    DMEGeometry g;
    g.screen = screenArea();
    g.screen.left += 0.0;  // a visible edge at 0 may come as -0
    g.screen.top += 0.0;
    g.safeInset = visibleScreen().left - fullScreen().left;
    g.panelWidth = 260 + g.safeInset;
    g.rightLimit = g.screen.right();
    g.topLimit = g.screen.top;
    // 30 units above the bottom of the content area when the letterbox is centred.
    g.groundY = g.screen.bottom() - 30 + g.screen.top;
    g.stationX = g.rightLimit - (g.screen.left + g.panelWidth);
    // A desktop window can be made far wider than any phone; the station then still stands whole on
    // the screen, at its right edge.
    g.stationX = std::min(g.stationX, g.rightLimit - dme::stationWidth / 2);
    return g;
}

DMEDistances dme::distances(double xa, double ya, double xs, double ys) {
    DMEDistances d;
    d.altitude = (ys - ya) * dme::feetPerUnitVertical;
    const double groundFeet = std::abs(xs - xa) * dme::feetPerUnitHorizontal;
    const double slantFeet = std::sqrt(groundFeet * groundFeet + d.altitude * d.altitude);
    d.groundDistance = groundFeet / dme::feetPerNM;
    d.slantRange = slantFeet / dme::feetPerNM;
    return d;
}

DMEDistances dme::shownDistances(double xa, double ya, double xs, double ys) {
    DMEDistances d = distances(xa, ya, xs, ys);
    d.altitude = roundAndTrunc(d.altitude, 0);
    d.slantRange = roundAndTrunc(d.slantRange, 1);
    d.groundDistance = roundAndTrunc(d.groundDistance, 1);
    return d;
}

std::string dme::altitudeText(double feet) { return formatNumber(feet) + " ft"; }
std::string dme::groundDistanceText(double nm) { return formatNumber(nm) + "NM"; }
std::string dme::slantRangeText(double nm) { return formatNumber(nm) + "NM DME"; }

}  // namespace app
