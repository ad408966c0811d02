// The browser's way of showing a web view's page: an iframe above the canvas, where the view's
// container lies, with the page's own document laid out by the browser. The view (routing, status,
// messages) is the engine's own, as on the desktop.
#include "platform/web/WebViewDom.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Runtime.h"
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
            if (/^(https?:|mailto:|tel:)/i.test(href)) {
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

namespace platform {

namespace {

class DomPage;
std::set<DomPage*>& livePages() {
    static std::set<DomPage*> pages;
    return pages;
}

class DomPage : public engine::widgets::WebPage {
   public:
    explicit DomPage(engine::widgets::WebView& view) : view(view), id(skelmir_view_create()) {
        livePages().insert(this);
    }
    ~DomPage() override {
        livePages().erase(this);
        skelmir_view_destroy(id);
    }
    void show(const std::string& html, const std::string& baseDir, const std::string& path,
              const std::string& anchor) override {
        // A packaged page is loaded by its address (it lies beside the page, and in the offline
        // cache); a page given as text or a message goes in whole.
        if (!path.empty()) {
            skelmir_view_src(id, (path + (anchor.empty() ? "" : "#" + anchor)).c_str());
            return;
        }
        std::string base =
            baseDir.empty() ? "" : "<base href=\"" + engine::widgets::htmlEscape(baseDir) + "/\">";
        skelmir_view_html(id, (base + html).c_str());
    }
    void resize(double, double) override {}  // placed every frame
    double documentHeight() const override { return skelmir_view_doc_height(id); }
    double scrollY() const override { return skelmir_view_scroll_y(id); }
    void scrollTo(double y) override { skelmir_view_scroll(id, y); }
    std::optional<double> anchorY(const std::string&) override {
        return std::nullopt;
    }  // the page goes there
    void setTransparent(bool on) override { skelmir_view_transparent(id, on ? 1 : 0); }
    bool clickAt(double, double) override { return false; }  // the browser follows links itself

    engine::widgets::WebView& view;
    const int id;
};

}  // namespace

std::unique_ptr<engine::widgets::WebPage> newDomPage(engine::widgets::WebView& view) {
    return std::make_unique<DomPage>(view);
}

void placeWebViews(engine::Runtime& runtime) {
    const engine::Display& d = runtime.display();
    double ratio = emscripten_get_device_pixel_ratio();
    for (DomPage* page : livePages()) {
        const engine::widgets::WebView* v = &page->view;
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
        skelmir_view_place(page->id, shown ? 1 : 0, p.x / ratio, p.y / ratio, v->viewWidth(), v->viewHeight(),
                           k, alpha);
    }
}

}  // namespace platform
