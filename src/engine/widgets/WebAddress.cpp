/*
 * Sorts addresses into kinds and prepares the text a web view shows. routeAddress trims the input,
 * lets the scheme decide first, and only an address without one goes on to be split into path and
 * anchor and checked by resolveLocal. Nothing here keeps state, so each function depends on its
 * arguments alone, except readLocalFile, which also reads the disk. Values put into a page, by
 * fillFields or messagePage, pass through htmlEscape on the way.
 */
#include "engine/widgets/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::widgets {

const char* statusName(WebViewStatus s) {
    switch (s) {
        case WebViewStatus::Empty:
            return "empty";
        case WebViewStatus::Local:
            return "local";
        case WebViewStatus::Remote:
            return "remote";
        case WebViewStatus::Failed:
            return "failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "empty";
}

// Copies character by character and never looks at its own output, so the ampersand that begins a
// replacement is not escaped again. Both kinds of quote are covered because messagePage also puts
// the result inside a quoted attribute.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Names are matched exactly, spaces included. With "Hi {{n}}!" open is 3 and close is 6, so the
// key is the one character between, and the search resumes at 8, on the "!". Values go straight to
// out and are not searched, so a value that itself contains "{{x}}" is shown as written.
std::string fillFields(const std::string& html, const std::map<std::string, std::string>& fields) {
    if (fields.empty()) return html;
    std::string out;
    out.reserve(html.size());
    size_t at = 0;
    while (at < html.size()) {
        size_t open = html.find("{{", at);
        size_t close = open == std::string::npos ? open : html.find("}}", open + 2);
        // No complete pair is left: the tail, with any unclosed "{{", is copied below.
        if (close == std::string::npos) break;
        auto it = fields.find(html.substr(open + 2, close - open - 2));
        out.append(html, at, open - at);
        if (it != fields.end()) {
            out += htmlEscape(it->second);
            at = close + 2;
        } else {
            out += "{{";  // not ours: kept, and the search goes on after it
            // Steps over the two braces only, not the whole span, so a field further in is still
            // found: in "{{a {{n}}" the first key is "a {{n", which is unknown, and the next round
            // finds "n".
            at = open + 2;
        }
    }
    out.append(html, at, std::string::npos);
    return out;
}

std::string messagePage(const std::string& heading, const std::string& detail, const std::string& linkUrl) {
    std::string html =
        "<!doctype html><html><body style=\"margin:0; padding:24px 20px; text-align:center; color:#4a5058;"
        " font-family:'DejaVu Sans',sans-serif; background-color:#f2f3f5\">"
        "<div style=\"font-size:20px; font-weight:bold; color:#20262e; margin-bottom:10px\">" +
        htmlEscape(heading) + "</div>";
    if (!linkUrl.empty())
        html += "<div style=\"font-size:15px; margin-bottom:10px\"><a href=\"" + htmlEscape(linkUrl) + "\">" +
                htmlEscape(linkUrl) + "</a></div>";
    html += "<div style=\"font-size:15px\">" + htmlEscape(detail) + "</div></body></html>";
    return html;
}

std::string trimAddress(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The first colon counts only if everything before it could be a scheme. "docs/a:b" gives ""
// because of the slash and stays a relative path, while "C:/a" gives "c" and is routed as
// Unsupported.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    // The cast matters: the cctype functions are undefined for negative values, which a plain char
    // can hold for bytes above 0x7f.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return "";
    }
    std::string s = url.substr(0, colon);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string hostOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return url;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool opensOutside(const std::string& url) {
    // Looks at the whole address, not just the scheme. Taking unsigned char keeps bytes from 0x80
    // up out of the below-0x20 test, so UTF-8 text is not refused.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Works on the text of the path, so the file need not exist. From "help", "../img/x.png" becomes
// "img/x.png", while "../../x.png" becomes "../x.png" and is refused.
std::optional<std::string> resolveLocal(const std::string& baseDir, const std::string& ref) {
    if (ref.empty() || ref.find('\0') != std::string::npos) return std::nullopt;
    std::filesystem::path p(ref);
    if (p.is_absolute()) return std::nullopt;
    std::filesystem::path joined = (std::filesystem::path(baseDir) / p).lexically_normal();
    // "." is the root folder itself, as from "a/..", and names no page.
    if (joined.empty() || joined == ".") return std::nullopt;
    if (joined.is_absolute()) return std::nullopt;
    // After normalizing, a ".." can remain only where the path climbs above the root, so one that
    // merely cancels a folder is accepted.
    for (const auto& part : joined)
        if (part == "..") return std::nullopt;
    return joined.generic_string();
}

WebRoute routeAddress(const std::string& rawUrl) {
    WebRoute r;
    r.url = trimAddress(rawUrl);
    if (r.url.empty()) return r;
    std::string scheme = schemeOf(r.url);
    if (scheme == "http" || scheme == "https") {
        r.kind = WebRoute::Kind::Remote;
        return r;
    }
    if (!scheme.empty()) {
        r.kind = WebRoute::Kind::Unsupported;
        return r;
    }
    std::string path = r.url;
    // The anchor is cut before the query because a '?' after '#' belongs to the anchor:
    // "a.html#b?c" has the anchor "b?c", and "a.html?x=1#top" has the path "a.html" and the anchor
    // "top".
    if (size_t hash = path.find('#'); hash != std::string::npos) {
        r.anchor = path.substr(hash + 1);
        path = path.substr(0, hash);
    }
    if (size_t query = path.find('?'); query != std::string::npos) path = path.substr(0, query);
    // An address that is only an anchor or a query leaves an empty path here, which resolveLocal
    // refuses, so it ends as Outside.
    auto rel = resolveLocal("", path);
    if (!rel) {
        r.kind = WebRoute::Kind::Outside;
        return r;
    }
    r.kind = WebRoute::Kind::Local;
    r.path = *rel;
    return r;
}

std::optional<std::string> readLocalFile(const std::filesystem::path& path, std::string* reason) {
    std::error_code ec;
    // The error_code form reports trouble by returning false instead of throwing; a folder gives
    // the same reason as a missing file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (reason) *reason = "no such file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (reason) *reason = "cannot be opened";
        return std::nullopt;
    }
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, not on in, and str() still gives "", so the caller
    // gets an empty page and not a failure.
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine::widgets
