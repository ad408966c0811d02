// The desktop's way of showing a web view's page: litehtml lays the HTML out and the page is drawn
// as ordinary display objects (texts, rectangles, images) in the view's page group, scrolled by
// moving that group. One CSS pixel is one content unit.
#include "engine/widgets/HtmlPage.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/widgets/WebAddress.h"
#include "engine/widgets/WebView.h"

namespace engine::widgets {

namespace {
// How far edge-to-edge backgrounds reach past the view (cut by its clip, which is rounded outward
// to whole device pixels): more than the one-pixel soft edge of a shape.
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

// Made on the first call and never deleted, so documents destroyed late, even at program exit,
// still find their context. The default styles are parsed once and shared by the pages of each
// view.
litehtml::context& htmlContext() {
    static litehtml::context* ctx = [] {
        auto* c = new litehtml::context();
        c->load_master_stylesheet(kMasterCss);
        return c;
    }();
    return *ctx;
}

Color toColor(const litehtml::web_color& c) { return Color::bytes(c.red, c.green, c.blue, c.alpha); }

}  // namespace

// Lays out and draws through litehtml's callbacks: fonts are the engine's, drawing makes display
// objects in the target group.
class HtmlPainter : public litehtml::document_container {
   public:
    explicit HtmlPainter(WebView& view) : view_(view) {}

    // Set by layout() just for the length of the draw call. The drawing callbacks return at once
    // while it is null, so whatever litehtml calls while parsing, measuring or handling a click
    // adds no objects.
    Group* target = nullptr;
    // Must be set before the document is created, because litehtml asks for style sheets and image
    // sizes during parsing and layout, and those are resolved against it.
    std::string baseDir;
    double docHeight = 0;  // of the page being drawn

    struct Font {
        std::string face;
        double size = 16;
        bool underline = false, strike = false;
        int ascent = 0, descent = 0;
    };

    // The requested face name and the italic style are ignored: weight alone chooses between two
    // faces, from 600 up the bold one. A size of zero or less becomes 16.
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        Font f;
        f.face = weight >= 600 ? "systemBold" : "system";
        f.size = size > 0 ? size : 16;
        f.underline = decoration & litehtml::font_decoration_underline;
        f.strike = decoration & litehtml::font_decoration_linethrough;
        // litehtml counts in whole pixels, so the parts are rounded one by one. With the present
        // measureText, size 16 gives 12.16 and 3.84, hence ascent 12 and descent 4.
        TextMetrics m = measureText(f.face, f.size, "Xg");
        f.ascent = int(std::lround(m.ascent));
        f.descent = int(std::lround(m.descent));
        if (fm) {
            fm->ascent = f.ascent;
            fm->descent = f.descent;
            // The sum of the rounded parts, not the measured height, so that ascent and descent
            // fill the box exactly: 16 for size 16, where measureText reports 18.72.
            fm->height = f.ascent + f.descent;
            fm->x_height = int(std::lround(f.size * 0.53));
            // Spaces need drawing just when a line runs under or through them; draw_text() then
            // adds the line without a text object, and the decoration is not broken between words.
            fm->draw_spaces = f.underline || f.strike;
        }
        fonts_.push_back(f);
        // The handle is the index plus one, taken after the push, so 0 is never a valid font.
        return fonts_.size();
    }
    // Handles are positions in fonts_, so removing one entry would shift the meaning of those
    // after it. The list is emptied as a whole by resetFonts(); a document that clickAt() keeps
    // alive past that point may still hand back its handles here, harmlessly.
    void delete_font(litehtml::uint_ptr) override {}

    // Handle 0 and handles past the end of the list get a plain 16-unit font instead of reading
    // out of bounds. Its ascent and descent are those create_font() works out for that size.
    const Font& font(litehtml::uint_ptr h) const {
        static const Font fallback{"system", 16, false, false, 12, 4};
        return h >= 1 && h <= fonts_.size() ? fonts_[h - 1] : fallback;
    }

    // Layout gets the width in whole pixels: five bytes at size 15 measure 41.25 and count as 41.
    // A null text measures as empty.
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        const Font& f = font(hFont);
        return int(std::lround(measureText(f.face, f.size, text ? text : "").width));
    }

    // Each call becomes one text object whose top-left corner is at pos, hence the zero anchors.
    // Decorations are separate rectangles, added after the text and so above it.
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
        // A fifteenth of the font size but at least one unit: size 30 gives 2, size 12 gives 1
        // rather than 0.8.
        double thick = std::max(1.0, f.size / 15);
        // The baseline lies at pos.y + ascent, and the line starts one thickness below it: with
        // ascent 12 and thickness 1, its top is 13 under the top of the text.
        if (f.underline) addRect(pos.x, pos.y + f.ascent + thick, w, thick, toColor(color));
        if (f.strike) addRect(pos.x, pos.y + f.ascent * 0.65, w, thick, toColor(color));
    }

    // CSS has 96 pixels and 72 points to the inch, so 12 pt becomes 16 px.
    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!target) return;
        Color c = toColor(marker.color);
        const auto& p = marker.pos;
        // Half the smaller side of the marker's box, but never under 1.5, so that bullets of small
        // text stay visible.
        double r = std::max(1.5, std::min(p.width, p.height) / 2.0);
        double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
        switch (marker.marker_type) {
            case litehtml::list_style_type_circle: {
                // The one-unit outline straddles its circle, so drawing it at r - 0.5 puts its
                // outer edge at r, the same size as a filled bullet.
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

    // Nothing to fetch ahead: get_image_size() reads the size from the file, and draw_background()
    // makes the image object from its path.
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}

    // The size stays 0 by 0 when the source does not resolve to a local path or the file's header
    // cannot be read. Unless the page's styles give a size, draw_background() then draws no
    // picture.
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = sz.height = 0;
        auto rel = src ? resolveLocal(baseDir, src) : std::nullopt;
        if (!rel) return;
        Point n = imageNaturalSize(*rel);
        sz.width = int(std::lround(n.x));
        sz.height = int(std::lround(n.y));
    }

    // litehtml paints img elements through this call as well as CSS backgrounds. The colour goes
    // in before the image, so the picture lies on top of it.
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!target) return;
        if (bg.color.alpha > 0) {
            const auto& b = bg.clip_box;
            // The top-left radius stands for the four corners. Rounded boxes do not get the bleed
            // that plain ones do below.
            double radius = bg.border_radius.top_left_x;
            if (radius > 0) {
                auto r = newRoundedRect(target, b.x, b.y, b.width, b.height, radius);
                r->anchorX = r->anchorY = 0;
                r->setFillColor(toColor(bg.color));
            } else {
                // A background that reaches an edge of the view bleeds past it, so that its soft
                // edge falls outside the clip instead of leaving a light seam in the last pixels.
                double x0 = b.x, y0 = b.y, x1 = b.x + b.width, y1 = b.y + b.height;
                // Rounded up because layout() also rounds the page's width up. With a clip 320.5
                // wide, a box from 0 to 321 reaches the edge and is widened to run from -2 to 323,
                // while one ending at 320 keeps its right side.
                const double right = std::ceil(view_.clipWidth);
                if (x0 <= 0) x0 -= kEdgeBleed;
                if (y0 <= 0) y0 -= kEdgeBleed;
                if (x1 >= right) x1 += kEdgeBleed;
                // One that reaches the end of a page shorter than the view goes on to the view's
                // bottom, as a browser paints the page's background over its whole window.
                if (y1 >= docHeight - 0.5) y1 = std::max(y1, view_.clipHeight) + kEdgeBleed;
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

    // Every visible side is a solid filled rectangle, whatever its line style. Top and bottom take
    // the full width and left and right the full height, so they overlap at the corners, where the
    // left and right colours, drawn last, show.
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
    // The flag is set before the view is told, since following the link may lay out a new page
    // through this same painter. A link without an address still counts as clicked.
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
        clicked = true;
        if (url) view_.onAnchorClick(url);
    }
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase) {
            // The cast matters: bytes of UTF-8 text above 127 may be negative as char, and passing
            // a negative value to toupper is undefined.
            for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_lowercase) {
            for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }
    // Leaving text untouched is how a sheet that does not resolve or cannot be read is skipped;
    // the page is then laid out without it.
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring&) override {
        auto rel = resolveLocal(baseDir, url);
        if (!rel) return;
        if (auto body = readLocalFile(view_.resourceRoot() / *rel, nullptr)) text = *body;
    }
    // Clips asked for by the page are not applied, so the view's own clip is what cuts the
    // objects.
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, int(view_.viewWidth()), int(view_.viewHeight()));
    }
    // Null tells litehtml to make its own element for the tag.
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = int(view_.viewWidth());
        media.height = int(view_.viewHeight());
        // display() needs a running engine; without one, the view's size stands in for the
        // device's.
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

    // Raised by on_anchor_click() and lowered by clickAt() before it replays a click, so
    // afterwards it tells whether that click hit a link.
    bool clicked = false;
    // A new document: the fonts of the old one are no longer asked for.
    void resetFonts() { fonts_.clear(); }

   private:
    // x and y are the top-left corner, hence the zero anchors. Empty rectangles, such as the
    // underline of an empty text, make no object.
    void addRect(double x, double y, double w, double h, Color c) {
        if (w <= 0 || h <= 0) return;
        auto r = newRect(target, x, y, w, h);
        r->anchorX = r->anchorY = 0;
        r->setFillColor(c);
    }

    WebView& view_;
    std::vector<Font> fonts_;
};

namespace {

// Keeps the HTML source and rebuilds everything from it whenever the content or the view's size
// changes. Scrolling does no layout; it just moves the finished objects.
class HtmlPage : public WebPage {
   public:
    explicit HtmlPage(WebView& view) : view_(view), painter_(view) {}
    ~HtmlPage() override {
        // The document calls back into the painter while it is destroyed.
        doc_.reset();
    }

    void show(const std::string& html, const std::string& baseDir, const std::string&,
              const std::string&) override {
        html_ = html;
        baseDir_ = baseDir;
        layout();
    }
    // The given size is not used, because layout() asks the view itself; the view must already
    // have its new size when this is called.
    void resize(double, double) override {
        double keep = scrollY_;
        layout();
        scrollTo(keep);
    }
    double documentHeight() const override { return docHeight_; }
    double scrollY() const override { return scrollY_; }
    void scrollTo(double y) override {
        scrollY_ = y;
        view_.page()->y = -y;
    }
    std::optional<double> anchorY(const std::string& anchor) override {
        if (!doc_ || !doc_->root() || anchor.empty()) return std::nullopt;
        // Only plain names: a selector built from page text must stay a simple id or name lookup.
        for (char c : anchor)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return std::nullopt;
        // An element with that id wins over a named link. The result is in document coordinates,
        // the same that scrollTo() takes.
        auto el = doc_->root()->select_one("#" + anchor);
        if (!el) el = doc_->root()->select_one("a[name=" + anchor + "]");
        if (!el) return std::nullopt;
        return double(el->get_placement().y);
    }
    void setTransparent(bool) override {}  // the view's backdrop says it
    // Takes a point in the view and returns whether a link was hit. The scroll offset turns it
    // into a document point: y 30 in a page scrolled by 100 is 130.
    bool clickAt(double x, double y) override {
        if (!doc_) return false;
        int dx = int(std::lround(x)), dy = int(std::lround(y + scrollY_));
        litehtml::position::vector boxes;
        painter_.clicked = false;
        // Keep the document alive: following a link replaces it.
        auto keep = doc_;
        // litehtml reports the link from the release, so the whole sequence is played in order.
        // The areas it wants redrawn are gathered in boxes and dropped, as the objects are made
        // once, in layout().
        doc_->on_mouse_over(dx, dy, dx, dy, boxes);
        doc_->on_lbutton_down(dx, dy, dx, dy, boxes);
        doc_->on_lbutton_up(dx, dy, dx, dy, boxes);
        // Skipped when the click replaced the document: doc_ is then a page that never saw this
        // pointer, or null if the new one could not be made.
        if (doc_ == keep) doc_->on_mouse_leave(boxes);
        return painter_.clicked;
    }

   private:
    // Builds the page anew from html_. The order matters: old objects and document go first, then
    // the painter is prepared, because creating the document already calls back for fonts, style
    // sheets and image sizes.
    void layout() {
        Group* target = view_.page();
        target->removeAll();
        doc_.reset();
        painter_.baseDir = baseDir_;
        painter_.resetFonts();
        auto doc = litehtml::document::createFromUTF8(html_.c_str(), &painter_, &htmlContext());
        // Stays 0 if no document comes out, so the page counts as empty instead of keeping the old
        // height.
        docHeight_ = 0;
        if (doc) {
            // Whole CSS pixels, rounded up: the page covers the view to its last device pixel.
            int w = std::max(1, int(std::ceil(view_.viewWidth())));
            doc->render(w);
            docHeight_ = doc->height();
            // Must follow render(), which settles the height, and precede draw(), where
            // draw_background() compares boxes with it to find the one that ends the page.
            painter_.docHeight = docHeight_;
            painter_.target = target;
            // litehtml skips what lies outside the clip. Covering the whole document, including
            // content wider than the view, gives every part its objects now, so scrolling never
            // needs another draw.
            litehtml::position clip(0, 0, std::max(w, doc->width()), std::max(1, doc->height()));
            doc->draw(0, 0, 0, &clip);
            painter_.target = nullptr;
            doc_ = doc;
        }
    }

    WebView& view_;
    HtmlPainter painter_;  // declared before the document: it must outlive it
    std::shared_ptr<litehtml::document> doc_;
    // Kept so that resize() can lay the same page out again.
    std::string html_, baseDir_;
    double docHeight_ = 0, scrollY_ = 0;
};

}  // namespace

// The page holds a reference to the view, which must therefore outlive it.
std::unique_ptr<WebPage> newHtmlPage(WebView& view) { return std::make_unique<HtmlPage>(view); }

}  // namespace engine::widgets
