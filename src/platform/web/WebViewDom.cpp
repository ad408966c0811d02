// The browser's web view: the same widget interface as elsewhere, with the page shown by an iframe
// above the canvas instead of being laid out in the display list.
#include "platform/web/WebViewDom.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/Resources.h"
#include "engine/widgets/WebAddress.h"
#include "engine/widgets/WebView.h"

// clang-format off
EM_JS(int, skelmir_view_create, (), {
    var M = Module;
    M.skelmirViews = M.skelmirViews || { next: 1, all: {} };
    var id = M.skelmirViews.next++;
    var f = document.createElement("iframe");
    f.className = "skelmir-webview";
    f.setAttribute("title", "page");
    f.style.display = "none";
    // Links to other sites open in a new tab; links between our pages stay in the view.
    f.addEventListener("load", function() {
        var d;
        try { d = f.contentDocument; } catch (e) { d = null; }
        if (!d) return;
        d.addEventListener("click", function(ev) {
            var a = ev.target && ev.target.closest ? ev.target.closest("a[href]") : null;
            if (!a) return;
            var href = a.getAttribute("href") || "";
            if (href.charAt(0) === "#") return;
            if (/^(https?:|mailto:)/i.test(href)) {
                ev.preventDefault();
                window.open(a.href, "_blank", "noopener");
            } else if (/^[a-z][a-z0-9+.-]*:/i.test(href)) {
                ev.preventDefault();  // no javascript:, data: or file: addresses
            }
        }, true);
    });
    (document.getElementById("views") || document.body).appendChild(f);
    M.skelmirViews.all[id] = f;
    return id;
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_view_destroy, (int id), {
    var V = Module.skelmirViews, f = V && V.all[id];
    if (!f) return;
    f.remove();
    delete V.all[id];
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_view_src, (int id, const char* url), {
    var f = Module.skelmirViews.all[id];
    if (!f) return;
    f.removeAttribute("srcdoc");
    f.src = UTF8ToString(url);
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_view_html, (int id, const char* html), {
    var f = Module.skelmirViews.all[id];
    if (!f) return;
    f.removeAttribute("src");
    f.srcdoc = UTF8ToString(html);
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_view_transparent, (int id, int on), {
    var f = Module.skelmirViews.all[id];
    if (f) f.style.background = on ? "transparent" : "#ffffff";
    if (f) f.setAttribute("allowtransparency", on ? "true" : "false");
});
// clang-format on

// Places the element in CSS pixels: its box is w x h content units, scaled by k CSS pixels per unit.
// clang-format off
EM_JS(void, skelmir_view_place, (int id, int shown, double left, double top, double w, double h, double k, double alpha), {
    var f = Module.skelmirViews.all[id];
    if (!f) return;
    if (!shown) {
        if (f.style.display !== "none") f.style.display = "none";
        return;
    }
    // Styles are written only when the place changed (this runs every frame).
    var key = [left, top, w, h, k, alpha].join(" ");
    if (f.style.display === "block" && f.skelmirPlace === key) return;
    f.skelmirPlace = key;
    var s = f.style;
    s.display = "block";
    s.left = left + "px";
    s.top = top + "px";
    s.width = w + "px";
    s.height = h + "px";
    s.transform = "scale(" + k + ")";
    s.opacity = String(alpha);
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_view_scroll, (int id, double y), {
    var f = Module.skelmirViews.all[id];
    try { if (f && f.contentWindow) f.contentWindow.scrollTo(0, y); } catch (e) {}
});
// clang-format on

// clang-format off
EM_JS(double, skelmir_view_scroll_y, (int id), {
    var f = Module.skelmirViews.all[id];
    try { return f && f.contentWindow ? f.contentWindow.scrollY : 0; } catch (e) { return 0; }
});
// clang-format on

// clang-format off
EM_JS(double, skelmir_view_doc_height, (int id), {
    var f = Module.skelmirViews.all[id];
    try { return f && f.contentDocument && f.contentDocument.documentElement ? f.contentDocument.documentElement.scrollHeight : 0; }
    catch (e) { return 0; }
});
// clang-format on

namespace engine::widgets {

// Here the painter is the link to the page element.
class HtmlPainter {
   public:
    HtmlPainter() : id(skelmir_view_create()) {}
    ~HtmlPainter() { skelmir_view_destroy(id); }
    const int id;
    // The painter is the widget's friend: the page element of a view.
    static int of(const WebView& v) { return v.painter_->id; }
};

namespace {

std::set<WebView*>& liveViews() {
    static std::set<WebView*> views;
    return views;
}

// A local path made plain; nothing when it would leave the resources.
std::optional<std::string> plainLocal(const std::string& path) {
    std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    if (p.empty() || p.is_absolute()) return std::nullopt;
    for (const auto& part : p)
        if (part == "..") return std::nullopt;
    return p.generic_string();
}

}  // namespace

WebView::WebView(double width, double height) : painter_(std::make_unique<HtmlPainter>()) {
    name = "webView";
    anchorX = anchorY = 0;
    clipWidth = width;
    clipHeight = height;
    backdrop_ = newRect(this, 0, 0, width, height);
    backdrop_->name = "webViewBackground";
    backdrop_->anchorX = backdrop_->anchorY = 0;
    backdrop_->setFillColor(Color::rgb(1, 1, 1));
    page_ = newGroup(this);
    page_->name = "webPage";
    liveViews().insert(this);
    stateProvider = [this]() {
        return nlohmann::json{{"url", url_},
                              {"status", statusName(status_)},
                              {"title", pageTitle_},
                              {"message", message_},
                              {"scrollY", scrollY()},
                              {"maxScrollY", maxScrollY()},
                              {"documentHeight", documentHeight()},
                              {"transparent", transparent_},
                              {"element", painter_->id}};
    };
}

WebView::~WebView() { liveViews().erase(this); }

std::filesystem::path WebView::resourceRoot() const {
    if (!root_.empty()) return root_;
    return engine::resourceRoot();
}

double WebView::maxScrollY() const { return std::max(0.0, documentHeight() - clipHeight); }

void WebView::scrollTo(double y) {
    scrollY_ = std::clamp(y, 0.0, maxScrollY());
    skelmir_view_scroll(painter_->id, scrollY_);
}

void WebView::setTransparent(bool on) {
    transparent_ = on;
    backdrop_->isVisible = !on;
    skelmir_view_transparent(painter_->id, on ? 1 : 0);
}

bool WebView::openExternal(const std::string& url) {
    if (Runtime::hasCurrent() && rt().platform() && rt().platform()->openURL(url)) return true;
    print("webView: the browser did not open " + url);
    return false;
}

void WebView::showMessage(const std::string& heading, const std::string& detail, const std::string& linkUrl) {
    message_ = heading + "\n" + detail;
    std::string html =
        "<!doctype html><html><body style=\"margin:0; padding:24px 20px; text-align:center; color:#4a5058;"
        " font-family:'DejaVu Sans',sans-serif; background-color:#f2f3f5\">"
        "<div style=\"font-size:20px; font-weight:bold; color:#20262e; margin-bottom:10px\">" +
        htmlEscape(heading) + "</div>";
    if (!linkUrl.empty()) {
        message_ += "\n" + linkUrl;
        html += "<div style=\"font-size:15px; margin-bottom:10px\"><a href=\"" + htmlEscape(linkUrl) + "\">" +
                htmlEscape(linkUrl) + "</a></div>";
    }
    html += "<div style=\"font-size:15px\">" + htmlEscape(detail) + "</div></body></html>";
    html_ = html;
    skelmir_view_html(painter_->id, html.c_str());
}

void WebView::request(const std::string& rawUrl, WebRequestOptions options) {
    url_ = rawUrl;
    lastOptions_ = options;
    pageTitle_.clear();
    message_.clear();
    openedInBrowser_ = false;
    scrollY_ = 0;
    std::string url = trimAddress(rawUrl);
    if (url.empty()) {
        status_ = WebViewStatus::Empty;
        showMessage("No page to show", "This view was given no address.");
        return;
    }
    std::string scheme = schemeOf(url);
    if (scheme == "http" || scheme == "https") {
        status_ = WebViewStatus::Remote;
        pageTitle_ = options.title.empty() ? hostOf(url) : options.title;
        // A view laid out again (after a resize) tells what the first request did, without opening
        // the page a second time.
        openedInBrowser_ = options.openRemoteInBrowser ? openExternal(url) : options.remoteOpened;
        showMessage(pageTitle_,
                    openedInBrowser_ ? "The page opened in a new tab."
                                     : "The page could not be opened: the browser blocked the new tab.",
                    url);
        return;
    }
    if (!scheme.empty()) {
        status_ = WebViewStatus::Failed;
        print("webView: cannot show " + url);
        showMessage("This page cannot be shown", "Addresses of this kind cannot be opened here.");
        message_ += "\n" + url;
        return;
    }
    std::string path = url, anchor;
    if (size_t hash = path.find('#'); hash != std::string::npos) {
        anchor = path.substr(hash);
        path = path.substr(0, hash);
    }
    if (size_t query = path.find('?'); query != std::string::npos) path = path.substr(0, query);
    auto rel = plainLocal(path);
    std::error_code ec;
    // The pages lie in the packaged files and, for the browser to show them, beside the page.
    if (!rel || !std::filesystem::is_regular_file(resourceRoot() / *rel, ec)) {
        status_ = WebViewStatus::Failed;
        print("webView: cannot load " + url + ": " +
              (rel ? "there is no such page" : "outside the app's resources"));
        showMessage("This page could not be loaded", url);
        return;
    }
    status_ = WebViewStatus::Local;
    std::ifstream in(resourceRoot() / *rel, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    html_ = ss.str();
    if (size_t a = html_.find("<title>"), b = html_.find("</title>");
        a != std::string::npos && b != std::string::npos && b > a)
        pageTitle_ = trimAddress(html_.substr(a + 7, b - a - 7));
    skelmir_view_src(painter_->id, (*rel + anchor).c_str());
}

void WebView::loadHTML(const std::string& html, const std::string& baseDir) {
    status_ = WebViewStatus::Local;
    html_ = html;
    baseDir_ = baseDir;
    std::string base = baseDir.empty() ? "" : "<base href=\"" + htmlEscape(baseDir) + "/\">";
    skelmir_view_html(painter_->id, (base + html).c_str());
}

void WebView::reload() {
    if (status_ == WebViewStatus::Local && url_.empty())
        loadHTML(html_, baseDir_);
    else {
        WebRequestOptions o = lastOptions_;
        o.openRemoteInBrowser = false;
        request(url_, o);
    }
}

void WebView::resize(double width, double height) {
    clipWidth = width;
    clipHeight = height;
    backdrop_->setSize(width, height);
}

bool WebView::clickAt(double, double) { return false; }  // the browser follows links itself

void WebView::onAnchorClick(const std::string& href) {
    if (schemeOf(href) == "http" || schemeOf(href) == "https") openExternal(href);
}

WebViewPtr newWebView(Group* parent, double x, double y, double width, double height) {
    auto v = std::make_shared<WebView>(width, height);
    v->x = x;
    v->y = y;
    if (parent) parent->insert(v);
    return v;
}

namespace {
std::weak_ptr<WebView>& popupSlot() {
    static std::weak_ptr<WebView> p;
    return p;
}
}  // namespace

WebViewPtr showWebPopup(const WebPopupOptions& options) {
    closeWebPopup();
    if (!Runtime::hasCurrent()) return nullptr;
    auto v = newWebView(&rt().stage(), options.x, options.y, options.width, options.height);
    v->name = "webPopup";
    v->setTransparent(options.transparent);
    v->request(options.url);
    popupSlot() = v;
    if (auto owner = options.owner.lock()) {
        std::weak_ptr<WebView> weak = v;
        rt().addEnterFrameListener(
            [weak, ownerWeak = options.owner](const FrameEvent&) {
                auto o = ownerWeak.lock();
                if (o && o->parent()) return;
                if (auto p = weak.lock()) {
                    if (popupSlot().lock() == p) closeWebPopup();
                }
            },
            v);
    }
    return v;
}

void closeWebPopup() {
    if (auto p = popupSlot().lock()) p->removeSelf();
    popupSlot().reset();
}

WebViewPtr currentWebPopup() { return popupSlot().lock(); }

}  // namespace engine::widgets

namespace platform {

void placeWebViews(engine::Runtime& runtime) {
    const engine::Display& d = runtime.display();
    double ratio = emscripten_get_device_pixel_ratio();
    for (engine::widgets::WebView* v : engine::widgets::liveViews()) {
        // Shown only while it is part of the stage and visible through its ancestors.
        bool onStage = false;
        for (const engine::DisplayObject* o = v; o; o = o->parent())
            if (o == &runtime.stage()) onStage = true;
        double alpha = v->effectiveAlpha();
        bool shown = onStage && v->effectiveVisible() && alpha > 0.01;
        engine::Point tl = v->localToContent(0, 0);
        engine::Point br = v->localToContent(v->viewWidth(), v->viewHeight());
        engine::Point p = d.toPixels(tl.x, tl.y);
        double k = (br.x - tl.x) / std::max(1e-6, v->viewWidth()) * d.pixelsPerUnit / ratio;
        skelmir_view_place(engine::widgets::HtmlPainter::of(*v), shown ? 1 : 0, p.x / ratio, p.y / ratio,
                           v->viewWidth(), v->viewHeight(), k, alpha);
    }
}

}  // namespace platform
