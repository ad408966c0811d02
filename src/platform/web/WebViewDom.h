#pragma once
// In the browser a web view's page is a page element (an iframe) laid over the canvas where the
// view's container lies, showing the packaged pages with the browser's own layout; the container
// keeps the view's place, background and state in the display tree. Remote addresses open in a new
// tab (the view's routing is the engine's, as elsewhere).
#include <memory>

#include "engine/widgets/WebPage.h"

namespace engine {
class Runtime;
namespace widgets {
class WebView;
}
}  // namespace engine

namespace platform {

std::unique_ptr<engine::widgets::WebPage> newDomPage(engine::widgets::WebView& view);
// Moves, scales, shows or hides each page's element to match its view's container (once per frame).
void placeWebViews(engine::Runtime& runtime);

}  // namespace platform
