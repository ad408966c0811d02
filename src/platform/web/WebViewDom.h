#pragma once
// In the browser the web view is a page element (an iframe) laid over the canvas where the view's
// container lies, showing the packaged pages with the browser's own layout; the container keeps the
// view's place, background and state in the display tree. Remote addresses open in a new tab.
namespace engine {
class Runtime;
}

namespace platform {

// Moves, scales, shows or hides each view's element to match its container (once per frame).
void placeWebViews(engine::Runtime& runtime);

}  // namespace platform
