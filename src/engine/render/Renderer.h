#pragma once
// Turns the display tree into a frame's draw list: walks it with accumulated transforms, opacity and
// clip rectangles, and reuses each object's cached tessellation until its geometry, paint or device
// scale changes. A line that only grew extends its cached mesh.
#include <cstddef>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"
#include "engine/render/DrawList.h"

namespace engine::render {

struct RenderStats {
    size_t visited = 0;      // drawable objects reached
    size_t culled = 0;       // wholly outside their clip (not tessellated)
    size_t tessellated = 0;  // meshes rebuilt this frame
    size_t extended = 0;     // growing lines extended this frame
};

// The transform from content units to device pixels for a display.
Affine deviceTransform(const Display& display);

// Builds the frame of the tree below `root` (normally the stage) for the display.
void buildDrawList(DisplayObject& root, const Display& display, DrawList& out, RenderStats* stats = nullptr);

// Starts reading the pictures that the tree below `root` shows and that are not read yet, on threads
// of their own (the next frame waits for them); for start-up, while the window's driver starts.
void startReadingImages(DisplayObject& root, const Display& display);

}  // namespace engine::render
