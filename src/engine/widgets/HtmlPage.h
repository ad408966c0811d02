#pragma once
// The web view's page laid out by litehtml into display objects inside the view (the desktop and
// headless platforms give their views this page).
#include <memory>

#include "engine/widgets/WebPage.h"

namespace engine::widgets {

class WebView;
std::unique_ptr<WebPage> newHtmlPage(WebView& view);

}  // namespace engine::widgets
