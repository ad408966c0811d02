#pragma once
// What the DME visualizer measures and where its parts stand: the distances between the aircraft and
// the station and how they are written, at the visualizer's scale (80 ft a unit up and 800 ft a unit
// across: the ground is squeezed tenfold so that a useful range fits the screen; 6076 ft to the
// nautical mile), and the screen's measures.
#include <string>

#include "scenes/SceneKit.h"

namespace app {

// Distances between the aircraft and the station.
struct DMEDistances {
    double altitude = 0;        // feet
    double slantRange = 0;      // nautical miles
    double groundDistance = 0;  // nautical miles
};

// The screen's measures, in content units.
struct DMEGeometry {
    static constexpr double handleWidth = 28;
    VisibleScreen screen;
    double safeInset = 0;   // from the visible left edge to the safe area's
    double panelWidth = 0;  // 260 + safeInset
    double rightLimit = 0;  // right edge of the visible screen
    double topLimit = 0;    // top edge of the visible screen
    double groundY = 0;     // the ground line G
    double stationX = 0;    // S
    double openLeftLimit() const { return screen.left + panelWidth; }
    double closedLeftLimit() const { return screen.left + handleWidth; }

    static DMEGeometry compute();
    // The screen the visualizer lays out on: the safe area, reaching to the real left edge.
    static VisibleScreen screenArea();
};

namespace dme {

inline constexpr double feetPerUnitVertical = 80;
inline constexpr double feetPerUnitHorizontal = 800;
inline constexpr double feetPerNM = 6076;
inline constexpr double stationWidth = 100, stationHeight = 52;  // "images/VORTACStation.png"

// Unrounded distances between the centres of the aircraft (xa, ya) and of the station (xs, ys).
DMEDistances distances(double xa, double ya, double xs, double ys);
// Rounded as shown: whole feet, tenths of a mile.
DMEDistances shownDistances(double xa, double ya, double xs, double ys);
// "800 ft", "13.2NM", "5NM DME".
std::string altitudeText(double feet);
std::string groundDistanceText(double nm);
std::string slantRangeText(double nm);

}  // namespace dme

}  // namespace app
