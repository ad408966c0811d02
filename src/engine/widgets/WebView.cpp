#include "engine/widgets/WebView.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/widgets/WebAddress.h"

namespace engine::widgets {

namespace {
// How far the backdrop and edge-to-edge backgrounds reach past the view (cut by its clip, which is
// rounded outward to whole device pixels): more than the one-pixel soft edge of a shape.
constexpr double kEdgeBleed = 2;
}  // namespace

namespace {

// Our own default styles: litehtml ships none. Kept to what the app's pages use.
const char* kMasterCss = R"CSS(
html { display: block; }
head, style, script, title, meta, link, base, template { display: none; }
body { display: block; margin: 10px; line-height: 1.35; }
div, section, article, header, footer, nav, main, aside, address, figure, figcaption, form, fieldset,
center, details, summary { display: block; }
p { display: block; margin-top: 0.8em; margin-bottom: 0.8em; }
blockquote { display: block; margin: 0.8em 30px; }
h1 { display: block; font-size: 1.8em; font-weight: bold; margin: 0.6em 0; }
h2 { display: block; font-size: 1.45em; font-weight: bold; margin: 0.7em 0; }
h3 { display: block; font-size: 1.2em; font-weight: bold; margin: 0.8em 0; }
h4 { display: block; font-size: 1em; font-weight: bold; margin: 1em 0; }
h5 { display: block; font-size: 0.85em; font-weight: bold; margin: 1em 0; }
h6 { display: block; font-size: 0.75em; font-weight: bold; margin: 1em 0; }
ul, ol, dl { display: block; margin-top: 0.8em; margin-bottom: 0.8em; }
ul, ol { padding-left: 30px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin: 0; }
li { display: list-item; }
dt { display: block; font-weight: bold; }
dd { display: block; margin-left: 30px; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
a[href] { color: #1a5fd6; text-decoration: underline; }
pre { display: block; white-space: pre; margin: 0.8em 0; }
pre, code, kbd, samp, tt { font-family: monospace; }
hr { display: block; height: 0; border-top: 1px solid #b0b4ba; margin: 0.6em 0; }
img { display: inline-block; }
table { display: table; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; padding: 2px 4px; vertical-align: inherit; }
th { text-align: center; }
br { display: block; }
)CSS";

litehtml::context& htmlContext() {
    static litehtml::context* ctx = [] {
        auto* c = new litehtml::context();
        c->load_master_stylesheet(kMasterCss);
        return c;
    }();
    return *ctx;
}

// A path relative to the resource root from a link or source relative to baseDir; nothing when it
// would lead outside the resources.
std::optional<std::string> resolveLocal(const std::string& baseDir, const std::string& ref) {
    if (ref.empty()) return std::nullopt;
    std::filesystem::path p(ref);
    if (p.is_absolute()) return std::nullopt;
    std::filesystem::path joined = (std::filesystem::path(baseDir) / p).lexically_normal();
    if (joined.empty()) return std::nullopt;
    auto first = *joined.begin();
    if (first == ".." || joined.is_absolute()) return std::nullopt;
    return joined.generic_string();
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* reason) {
    std::error_code ec;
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
    ss << in.rdbuf();
    return ss.str();
}

Color toColor(const litehtml::web_color& c) { return Color::bytes(c.red, c.green, c.blue, c.alpha); }

// A finger leaving the glass faster than this (units per ms) flicks the page on.
constexpr double kFlickSpeed = 1.0;
// How quickly a flicked page slows down (ms for the speed to fall to about a third).
constexpr double kGlideTimeConstant = 325;

std::weak_ptr<WebView>& popupSlot() {
    static std::weak_ptr<WebView> slot;
    return slot;
}

}  // namespace

// Lays out and draws through litehtml's callbacks: fonts are the engine's, drawing makes display
// objects in the target group.
class HtmlPainter : public litehtml::document_container {
   public:
    explicit HtmlPainter(WebView& view) : view_(view) {}

    Group* target = nullptr;
    std::string baseDir;

    struct Font {
        std::string face;
        double size = 16;
        bool underline = false, strike = false;
        int ascent = 0, descent = 0;
    };

    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        Font f;
        f.face = weight >= 600 ? "systemBold" : "system";
        f.size = size > 0 ? size : 16;
        f.underline = decoration & litehtml::font_decoration_underline;
        f.strike = decoration & litehtml::font_decoration_linethrough;
        TextMetrics m = measureText(f.face, f.size, "Xg");
        f.ascent = int(std::lround(m.ascent));
        f.descent = int(std::lround(m.descent));
        if (fm) {
            fm->ascent = f.ascent;
            fm->descent = f.descent;
            fm->height = f.ascent + f.descent;
            fm->x_height = int(std::lround(f.size * 0.53));
            fm->draw_spaces = f.underline || f.strike;
        }
        fonts_.push_back(f);
        return fonts_.size();
    }
    void delete_font(litehtml::uint_ptr) override {}

    const Font& font(litehtml::uint_ptr h) const {
        static const Font fallback{"system", 16, false, false, 12, 4};
        return h >= 1 && h <= fonts_.size() ? fonts_[h - 1] : fallback;
    }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        const Font& f = font(hFont);
        return int(std::lround(measureText(f.face, f.size, text ? text : "").width));
    }

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override {
        if (!target || !text) return;
        const Font& f = font(hFont);
        std::string s(text);
        bool blank = s.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!blank) {
            auto t = newText(target, s, pos.x, pos.y, f.face, f.size);
            t->anchorX = 0;
            t->anchorY = 0;
            t->setColor(toColor(color));
        }
        double w = measureText(f.face, f.size, s).width;
        double thick = std::max(1.0, f.size / 15);
        if (f.underline) addRect(pos.x, pos.y + f.ascent + thick, w, thick, toColor(color));
        if (f.strike) addRect(pos.x, pos.y + f.ascent * 0.65, w, thick, toColor(color));
    }

    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!target) return;
        Color c = toColor(marker.color);
        const auto& p = marker.pos;
        double r = std::max(1.5, std::min(p.width, p.height) / 2.0);
        double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
        switch (marker.marker_type) {
            case litehtml::list_style_type_circle: {
                auto o = newCircle(target, cx, cy, r - 0.5);
                o->setFillColor(Color::rgb(0, 0, 0, 0));
                o->setStrokeColor(c);
                o->setStrokeWidth(1);
                break;
            }
            case litehtml::list_style_type_square:
                addRect(p.x, p.y, p.width, p.height, c);
                break;
            case litehtml::list_style_type_none:
                break;
            default:
                newCircle(target, cx, cy, r)->setFillColor(c);
                break;
        }
    }

    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = sz.height = 0;
        auto rel = src ? resolveLocal(baseDir, src) : std::nullopt;
        if (!rel) return;
        Point n = imageNaturalSize(*rel);
        sz.width = int(std::lround(n.x));
        sz.height = int(std::lround(n.y));
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!target) return;
        if (bg.color.alpha > 0) {
            const auto& b = bg.clip_box;
            double radius = bg.border_radius.top_left_x;
            if (radius > 0) {
                auto r = newRoundedRect(target, b.x, b.y, b.width, b.height, radius);
                r->anchorX = r->anchorY = 0;
                r->setFillColor(toColor(bg.color));
            } else {
                // A background that reaches an edge of the view bleeds past it, so that its soft
                // edge falls outside the clip instead of leaving a light seam in the last pixels.
                double x0 = b.x, y0 = b.y, x1 = b.x + b.width, y1 = b.y + b.height;
                const double right = std::ceil(view_.clipWidth);
                if (x0 <= 0) x0 -= kEdgeBleed;
                if (y0 <= 0) y0 -= kEdgeBleed;
                if (x1 >= right) x1 += kEdgeBleed;
                // One that reaches the end of a page shorter than the view goes on to the view's
                // bottom, as a browser paints the page's background over its whole window.
                if (y1 >= view_.docHeight_ - 0.5) y1 = std::max(y1, view_.clipHeight) + kEdgeBleed;
                addRect(x0, y0, x1 - x0, y1 - y0, toColor(bg.color));
            }
        }
        if (!bg.image.empty() && bg.image_size.width > 0 && bg.image_size.height > 0) {
            auto rel = resolveLocal(baseDir, bg.image);
            if (!rel) return;
            auto img = newImage(target, *rel, bg.image_size.width, bg.image_size.height);
            img->anchorX = img->anchorY = 0;
            img->x = bg.position_x;
            img->y = bg.position_y;
        }
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p,
                      bool) override {
        if (!target) return;
        auto side = [&](const litehtml::border& s, double x, double y, double w, double h) {
            if (s.width <= 0 || s.style == litehtml::border_style_none ||
                s.style == litehtml::border_style_hidden)
                return;
            addRect(x, y, w, h, toColor(s.color));
        };
        side(b.top, p.x, p.y, p.width, b.top.width);
        side(b.bottom, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width);
        side(b.left, p.x, p.y, b.left.width, p.height);
        side(b.right, p.right() - b.right.width, p.y, b.right.width, p.height);
    }

    void set_caption(const litehtml::tchar_t* caption) override { view_.setCaption(caption ? caption : ""); }
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
        clicked = true;
        if (url) view_.onAnchorClick(url);
    }
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase) {
            for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_lowercase) {
            for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring&) override {
        auto rel = resolveLocal(baseDir, url);
        if (!rel) return;
        if (auto body = readFile(view_.resourceRoot() / *rel, nullptr)) text = *body;
    }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, int(view_.viewWidth()), int(view_.viewHeight()));
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = int(view_.viewWidth());
        media.height = int(view_.viewHeight());
        bool live = Runtime::hasCurrent();
        media.device_width = live ? int(display().actualContentWidth) : media.width;
        media.device_height = live ? int(display().actualContentHeight) : media.height;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }

    bool clicked = false;
    // A new document: the fonts of the old one are no longer asked for.
    void resetFonts() { fonts_.clear(); }

   private:
    void addRect(double x, double y, double w, double h, Color c) {
        if (w <= 0 || h <= 0) return;
        auto r = newRect(target, x, y, w, h);
        r->anchorX = r->anchorY = 0;
        r->setFillColor(c);
    }

    WebView& view_;
    std::vector<Font> fonts_;
};

WebView::WebView(double width, double height) : painter_(std::make_unique<HtmlPainter>(*this)) {
    name = "webView";
    anchorX = anchorY = 0;
    clipWidth = width;
    clipHeight = height;
    backdrop_ = newRect(this, -kEdgeBleed, -kEdgeBleed, width + 2 * kEdgeBleed, height + 2 * kEdgeBleed);
    backdrop_->name = "webViewBackground";
    backdrop_->anchorX = backdrop_->anchorY = 0;
    backdrop_->setFillColor(Color::rgb(1, 1, 1));
    backdrop_->isHitTestable = true;  // drags on empty parts of the page scroll too
    page_ = newGroup(this);
    page_->name = "webPage";
    indicator_ = newRoundedRect(this, width - 3, 0, 4, 40, 2);
    indicator_->name = "webScrollIndicator";
    indicator_->anchorX = 1;
    indicator_->anchorY = 0;
    indicator_->setFillColor(Color::rgb(0.2, 0.2, 0.2));
    indicator_->alpha = 0;

    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
    stateProvider = [this]() {
        return nlohmann::json{{"url", url_},
                              {"status", statusName(status_)},
                              {"title", pageTitle_},
                              {"message", message_},
                              {"scrollY", scrollY_},
                              {"maxScrollY", maxScrollY()},
                              {"documentHeight", docHeight_},
                              {"transparent", transparent_}};
    };
}

WebView::~WebView() {
    // The document calls back into the painter while it is destroyed.
    doc_.reset();
}

std::filesystem::path WebView::resourceRoot() const {
    if (!root_.empty()) return root_;
    if (Runtime::hasCurrent() && rt().platform()) return rt().platform()->resourceDirectory();
    return std::filesystem::path(SKELMIR_DATA_DIR);
}

void WebView::ensureListeners() {
    if (listening_ || !Runtime::hasCurrent()) return;
    listening_ = true;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    wheelListener_ = rt().addWheelListener(
        [weak](double cx, double cy, double steps) {
            auto self = weak.lock();
            if (!self || self->isRemoved() || !self->isOnStage() || !self->effectiveVisible()) return false;
            Point p = self->contentToLocal(cx, cy);
            if (p.x < 0 || p.y < 0 || p.x > self->clipWidth || p.y > self->clipHeight) return false;
            if (self->maxScrollY() <= 0) return true;  // over the page: nothing beneath should zoom
            self->scrollBy(-steps * 40);
            self->updateScrollIndicator(true);
            return true;
        },
        weak);
}

double WebView::maxScrollY() const { return std::max(0.0, docHeight_ - clipHeight); }

void WebView::scrollTo(double y) {
    scrollY_ = std::clamp(y, 0.0, maxScrollY());
    page_->y = -scrollY_;
    updateScrollIndicator(false);
}

void WebView::updateScrollIndicator(bool flash) {
    double maxS = maxScrollY();
    if (maxS <= 0 || docHeight_ <= 0) {
        indicator_->alpha = 0;
        return;
    }
    double h = std::max(20.0, clipHeight * clipHeight / docHeight_);
    indicator_->setSize(4, h);
    indicator_->x = clipWidth - 3;
    indicator_->y = (clipHeight - h) * (scrollY_ / maxS);
    if (flash && Runtime::hasCurrent()) {
        if (indicatorFade_) rt().cancel(indicatorFade_);
        indicator_->alpha = 0.45;
        TransitionParams p;
        p.time = 300;
        p.delay = 700;
        p.alpha = 0.0;
        indicatorFade_ = rt().to(indicator_, p);
    }
}

void WebView::setTransparent(bool on) {
    transparent_ = on;
    backdrop_->setFillColor(on ? Color::rgb(1, 1, 1, 0) : Color::rgb(1, 1, 1));
}

bool WebView::openExternal(const std::string& url) {
    std::string scheme = schemeOf(url);
    // Only web, mail and phone addresses go to the system: anything else could start a program.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") {
        print("webView: not opening " + url);
        return false;
    }
    if (Runtime::hasCurrent() && rt().platform() && rt().platform()->openURL(url)) return true;
    print("webView: no web browser could be started for " + url);
    return false;
}

void WebView::request(const std::string& rawUrl, WebRequestOptions options) {
    ensureListeners();
    url_ = rawUrl;
    lastOptions_ = options;
    pageTitle_.clear();
    message_.clear();
    openedInBrowser_ = false;
    scrollY_ = 0;
    pendingAnchor_.clear();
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
        openedInBrowser_ = options.openRemoteInBrowser ? openExternal(url) : options.remoteOpened;
        showMessage(pageTitle_,
                    openedInBrowser_ ? "The page opened in your web browser."
                                     : "The page could not be opened: no web browser could be started.",
                    url);
        return;
    }
    if (!scheme.empty()) {
        status_ = WebViewStatus::Failed;
        print("webView: cannot show " + url);
        showMessage("This page cannot be shown", "Addresses of this kind cannot be opened here.", "");
        message_ += "\n" + url;
        return;
    }

    std::string path = url;
    size_t hash = path.find('#');
    if (hash != std::string::npos) {
        pendingAnchor_ = path.substr(hash + 1);
        path = path.substr(0, hash);
    }
    size_t query = path.find('?');
    if (query != std::string::npos) path = path.substr(0, query);

    auto rel = resolveLocal("", path);
    std::string reason = "outside the app's resources";
    std::optional<std::string> body;
    if (rel) body = readFile(resourceRoot() / *rel, &reason);
    if (!body) {
        status_ = WebViewStatus::Failed;
        print("webView: cannot load " + url + ": " + reason);
        showMessage("This page could not be loaded", url);
        return;
    }
    status_ = WebViewStatus::Local;
    html_ = *body;
    baseDir_ = std::filesystem::path(*rel).parent_path().generic_string();
    layoutAndDraw();
    if (!pendingAnchor_.empty()) scrollToAnchor(pendingAnchor_);
}

void WebView::loadHTML(const std::string& html, const std::string& baseDir) {
    ensureListeners();
    status_ = WebViewStatus::Local;
    pageTitle_.clear();
    message_.clear();
    scrollY_ = 0;
    html_ = html;
    baseDir_ = baseDir;
    layoutAndDraw();
}

void WebView::reload() {
    WebRequestOptions o = lastOptions_;
    o.openRemoteInBrowser = false;
    if (status_ == WebViewStatus::Local && url_.empty()) {
        layoutAndDraw();  // a page given as text
        return;
    }
    request(url_, o);
}

void WebView::resize(double width, double height) {
    clipWidth = width;
    clipHeight = height;
    backdrop_->setSize(width + 2 * kEdgeBleed, height + 2 * kEdgeBleed);
    touchVersion();
    double keep = scrollY_;
    layoutAndDraw();
    scrollTo(keep);
}

void WebView::showMessage(const std::string& heading, const std::string& detail, const std::string& linkUrl) {
    message_ = heading + "\n" + detail;
    std::string html =
        "<html><body style=\"margin:0; padding:24px 20px; text-align:center; color:#4a5058;"
        " background-color:#f2f3f5\">"
        "<div style=\"font-size:20px; font-weight:bold; color:#20262e; margin-bottom:10px\">" +
        htmlEscape(heading) + "</div>";
    if (!linkUrl.empty()) {
        message_ += "\n" + linkUrl;
        html += "<div style=\"font-size:15px; margin-bottom:10px\"><a href=\"" + htmlEscape(linkUrl) + "\">" +
                htmlEscape(linkUrl) + "</a></div>";
    }
    html += "<div style=\"font-size:15px\">" + htmlEscape(detail) + "</div></body></html>";
    html_ = html;
    baseDir_.clear();
    std::string keepTitle = pageTitle_;
    layoutAndDraw();
    pageTitle_ = keepTitle;
}

void WebView::layoutAndDraw() {
    page_->removeAll();
    doc_.reset();
    painter_->baseDir = baseDir_;
    painter_->resetFonts();
    auto doc = litehtml::document::createFromUTF8(html_.c_str(), painter_.get(), &htmlContext());
    docHeight_ = 0;
    if (doc) {
        // Whole CSS pixels, rounded up: the page covers the view to its last device pixel.
        int w = std::max(1, int(std::ceil(clipWidth)));
        doc->render(w);
        docHeight_ = doc->height();
        painter_->target = page_.get();
        litehtml::position clip(0, 0, std::max(w, doc->width()), std::max(1, doc->height()));
        doc->draw(0, 0, 0, &clip);
        painter_->target = nullptr;
        doc_ = std::static_pointer_cast<void>(doc);
    }
    scrollTo(scrollY_);
}

void WebView::scrollToAnchor(const std::string& anchor) {
    auto* doc = static_cast<litehtml::document*>(doc_.get());
    if (!doc || !doc->root() || anchor.empty()) return;
    // Only plain names: a selector built from page text must stay a simple id or name lookup.
    for (char c : anchor)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return;
    auto el = doc->root()->select_one("#" + anchor);
    if (!el) el = doc->root()->select_one("a[name=" + anchor + "]");
    if (!el) return;
    litehtml::position p = el->get_placement();
    scrollTo(p.y);
}

void WebView::onAnchorClick(const std::string& href) {
    std::string url = trimAddress(href);
    if (url.empty()) return;
    if (url[0] == '#') {
        scrollToAnchor(url.substr(1));
        return;
    }
    std::string scheme = schemeOf(url);
    if (!scheme.empty()) {
        openExternal(url);
        return;
    }
    // Another page of the app's own: shown here.
    auto rel = resolveLocal(baseDir_, url);
    if (!rel) {
        print("webView: not following " + url);
        return;
    }
    request(*rel);
}

bool WebView::clickAt(double cx, double cy) {
    auto* doc = static_cast<litehtml::document*>(doc_.get());
    if (!doc) return false;
    Point p = contentToLocal(cx, cy);
    if (p.x < 0 || p.y < 0 || p.x > clipWidth || p.y > clipHeight) return false;
    int dx = int(std::lround(p.x)), dy = int(std::lround(p.y + scrollY_));
    litehtml::position::vector boxes;
    painter_->clicked = false;
    // Keep the document alive: following a link replaces it.
    auto keep = doc_;
    auto self = shared_from_this();
    doc->on_mouse_over(dx, dy, dx, dy, boxes);
    doc->on_lbutton_down(dx, dy, dx, dy, boxes);
    doc->on_lbutton_up(dx, dy, dx, dy, boxes);
    if (doc_ == keep) doc->on_mouse_leave(boxes);
    return painter_->clicked;
}

bool WebView::onTouch(const TouchEvent& e) {
    if (!Runtime::hasCurrent()) return false;
    switch (e.phase) {
        case TouchPhase::Began:
            if (dragTouch_ >= 0) return true;
            stopGlide();
            dragTouch_ = e.id;
            dragStartY_ = e.y;
            dragStartScroll_ = scrollY_;
            dragMaxMove_ = 0;
            lastMoveTime_ = e.time;
            lastMoveY_ = e.y;
            velocity_ = 0;
            rt().setFocus(this, e.id);
            return true;
        case TouchPhase::Moved:
            if (e.id != dragTouch_) return true;
            dragMaxMove_ = std::max(dragMaxMove_, std::hypot(e.x - e.xStart, e.y - e.yStart));
            if (dragMaxMove_ >= rt().tapSlop || scrollY_ != dragStartScroll_) {
                scrollTo(dragStartScroll_ - (e.y - dragStartY_));
                updateScrollIndicator(true);
            }
            if (e.time > lastMoveTime_) {
                double v = -(e.y - lastMoveY_) / (e.time - lastMoveTime_);
                velocity_ = 0.6 * v + 0.4 * velocity_;  // smoothed over the last few frames
                lastMoveTime_ = e.time;
                lastMoveY_ = e.y;
            }
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (e.id != dragTouch_) return true;
            dragTouch_ = -1;
            rt().setFocus(nullptr, e.id);
            dragMaxMove_ = std::max(dragMaxMove_, std::hypot(e.x - e.xStart, e.y - e.yStart));
            if (e.phase == TouchPhase::Ended && dragMaxMove_ < rt().tapSlop) clickAt(e.x, e.y);
            // A flick (a finger still moving fast when it lets go) glides on; a finger that stopped
            // before letting go does not.
            else if (e.phase == TouchPhase::Ended && std::fabs(velocity_) >= kFlickSpeed &&
                     e.time - lastMoveTime_ < 60)
                startGlide(velocity_);
            return true;
        }
    }
    return true;
}

void WebView::startGlide(double velocity) {
    stopGlide();
    if (!Runtime::hasCurrent()) return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    auto last = std::make_shared<double>(rt().now());
    auto v = std::make_shared<double>(velocity);
    glide_ = rt().addEnterFrameListener(
        [weak, last, v](const FrameEvent& f) {
            auto self = weak.lock();
            if (!self || self->isRemoved()) return;
            double dt = std::max(0.0, f.time - *last);
            *last = f.time;
            double before = self->scrollY_;
            self->scrollTo(before + *v * dt);
            self->updateScrollIndicator(true);
            *v *= std::exp(-dt / kGlideTimeConstant);
            // Stops when slow or at either end of the page.
            if (std::fabs(*v) < 0.02 || self->scrollY_ == before) self->stopGlide();
        },
        weak);
}

void WebView::stopGlide() {
    if (glide_ && Runtime::hasCurrent()) rt().removeListener(glide_);
    glide_ = 0;
}

WebViewPtr newWebView(Group* parent, double x, double y, double width, double height) {
    auto v = std::make_shared<WebView>(width, height);
    v->x = x;
    v->y = y;
    if (parent) parent->insert(v);
    return v;
}

WebViewPtr showWebPopup(const WebPopupOptions& options) {
    closeWebPopup();
    if (!Runtime::hasCurrent()) return nullptr;
    double w = options.width > 0 ? options.width : display().actualContentWidth;
    double h = options.height > 0 ? options.height : display().actualContentHeight;
    auto v = newWebView(&rt().stage(), options.x, options.y, w, h);
    v->name = "webPopup";
    v->setTransparent(options.transparent);
    popupSlot() = v;
    v->request(options.url);
    if (!options.owner.expired()) {
        std::weak_ptr<WebView> weakView = v;
        std::weak_ptr<DisplayObject> owner = options.owner;
        // Lives as long as the view: closes it once the panel that showed it is gone (on the frame that
        // follows, as one always follows the event that removed it; it keeps no still screen awake).
        rt().addFrameObserver(
            [weakView, owner](const FrameEvent&) {
                auto view = weakView.lock();
                if (!view || view->isRemoved()) return;
                auto o = owner.lock();
                if (!o || o->isRemoved()) view->removeSelf();
            },
            weakView);
    }
    return v;
}

void closeWebPopup() {
    auto v = popupSlot().lock();
    popupSlot().reset();
    if (v && !v->isRemoved()) v->removeSelf();
}

WebViewPtr currentWebPopup() {
    auto v = popupSlot().lock();
    if (v && v->isRemoved()) return nullptr;
    return v;
}

}  // namespace engine::widgets
