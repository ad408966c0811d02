#pragma once
// Description of the side-view sprite sheet "images/spriteSheets/airplaneProfile.png": 36 pictures
// of the aircraft seen from the south (the viewer looks north, east is to the right), frame k
// showing heading 10*k degrees, so frame 9 has the nose to the right and frame 27 to the left.
// Every picture is trimmed of its empty border; each frame remembers where it sat inside its
// 82 x 46 untrimmed picture so that all frames share one reference point.
//
// airplaneProfile.cpp is written by tools/assetgen (assetgen_airplane) together with the sheet
// image; do not edit it by hand.
#include <map>
#include <string>

#include "engine/SpriteSheet.h"

namespace app::airplaneProfile {

// The 36 frames in order, in the sheet's logical units; the sheet is 221 x 326 units.
extern const engine::SheetOptions sheet;

// "0001" .. "0036" -> 1 .. 36.
extern const std::map<std::string, int> frameIndex;

const engine::SheetOptions& getSheet();

// 1-based position of the named frame, or 0 when there is no frame of that name.
int getFrameIndex(const std::string& name);

}  // namespace app::airplaneProfile
