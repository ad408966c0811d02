#pragma once
// The web view's routing core, one for every platform: what an address is (nothing, a page of the
// app's own, a web address for the system browser, or a kind that cannot be shown), which addresses
// may leave the app at all, the view's status and messages, and escaping text into HTML. How a page
// is then shown is the platform's (engine/widgets/WebPage.h).
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine::widgets {

std::string trimAddress(const std::string& s);
// The scheme of an address ("http", "mailto", ...) in lower case, or "" for a relative path. Every
// comparison of schemes goes through this, so "HTTPS://..." is a web address everywhere.
std::string schemeOf(const std::string& url);
// The host of an address with "://", else the address itself.
std::string hostOf(const std::string& url);
// Whether an address may be handed to the system (a browser, a mail program): web, mail and phone
// addresses only, without control characters; anything else could start a program or run script.
bool opensOutside(const std::string& url);

// A path relative to the resource root from a link or source relative to baseDir (itself relative to
// the root); nothing when it would lead outside the resources.
std::optional<std::string> resolveLocal(const std::string& baseDir, const std::string& ref);

// A page's (or a style sheet's) file: its bytes, or nothing with the reason ("no such file",
// "cannot be opened").
std::optional<std::string> readLocalFile(const std::filesystem::path& path, std::string* reason = nullptr);

enum class WebViewStatus { Empty, Local, Remote, Failed };
const char* statusName(WebViewStatus s);

// Where an address leads.
struct WebRoute {
    enum class Kind { Empty, Remote, Unsupported, Local, Outside };
    Kind kind = Kind::Empty;
    std::string url;     // trimmed
    std::string path;    // Local: relative to the resource root, plain (no "..", no query, no anchor)
    std::string anchor;  // Local: the name after '#', if any
};
WebRoute routeAddress(const std::string& rawUrl);

// Escapes text for use inside HTML.
std::string htmlEscape(const std::string& text);
// A page with each "{{name}}" of `fields` replaced by its value, escaped for HTML; a name that is not
// among the fields stays as it is.
std::string fillFields(const std::string& html, const std::map<std::string, std::string>& fields);
// The small page a view shows instead of a page: a heading, an optional link and a line of detail.
std::string messagePage(const std::string& heading, const std::string& detail,
                        const std::string& linkUrl = "");

}  // namespace engine::widgets
