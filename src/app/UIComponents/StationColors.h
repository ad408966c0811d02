#pragma once
// The colour that tells the VOR/NDB trainer's two stations apart, the same wherever a station is
// shown: its symbol, rose and course pointer and its numbered badge on the map (a dark shade, for the
// light map), and the pointers that read it on every face of its navigation display (a light shade,
// for the dark instrument). Station 1 is magenta, station 2 teal: far apart in hue, so that NAV1 and
// NAV2 cannot be taken for each other.
#include "engine/Geometry.h"

namespace app {

struct StationColors {
    engine::Color onMap;      // the symbol, the rose, the course pointer and the badge
    engine::Color onDisplay;  // needles, course arrow and deviation bar, and the display's title
};

// Station 1 or 2 (any other number is station 2).
inline StationColors stationColors(int station) {
    if (station == 1) return {engine::Color::rgb(0.58, 0.06, 0.52), engine::Color::rgb(0.98, 0.42, 0.9)};
    return {engine::Color::rgb(0, 0.42, 0.44), engine::Color::rgb(0.3, 0.9, 0.94)};
}

}  // namespace app
