#pragma once
// Description of an image sheet that holds several animation frames (texture-packer style). Frame
// rectangles are in the sheet's logical units; a trimmed frame remembers where it sat inside its
// untrimmed source rectangle so that every frame draws at the same reference point.
#include <string>
#include <vector>

namespace engine {

struct SheetFrame {
    int x = 0, y = 0, width = 0, height = 0;  // rectangle inside the sheet (logical units)
    int sourceX = 0, sourceY = 0;             // offset of the trimmed rectangle inside the untrimmed frame
    int sourceWidth = 0, sourceHeight = 0;    // untrimmed frame size
};

struct SheetOptions {
    std::vector<SheetFrame> frames;
    int sheetContentWidth = 0;  // logical size of the whole sheet (the @Nx files are N times this)
    int sheetContentHeight = 0;
};

}  // namespace engine
