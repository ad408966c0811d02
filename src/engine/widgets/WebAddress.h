#pragma once
// Reading addresses the web views are given, shared by the desktop view (laid out by litehtml) and
// the browser build's (a page element).
#include <string>

namespace engine::widgets {

std::string trimAddress(const std::string& s);
// The scheme of an address ("http", "mailto", ...) in lower case, or "" for a relative path.
std::string schemeOf(const std::string& url);
// The host of an address with "://", else the address itself.
std::string hostOf(const std::string& url);

}  // namespace engine::widgets
