#pragma once
// How a web view shows its page, given by the platform (Platform::newWebPage): laid out by litehtml
// into display objects inside the view on the desktop (HtmlPage.h), the page's own document in an
// element over the canvas in the browser. The view (WebView.h) decides what to show; the page only
// shows it and reports its size and scroll.
#include <optional>
#include <string>

namespace engine::widgets {

class WebPage {
   public:
    virtual ~WebPage() = default;
    // Shows a page. html is its text; baseDir the folder (relative to the resource root) its links
    // and pictures resolve against; path the packaged file it came from and anchor the place to go
    // to in it ("" both for a page given as text or one of the view's messages).
    virtual void show(const std::string& html, const std::string& baseDir, const std::string& path,
                      const std::string& anchor) = 0;
    // The view has a new size.
    virtual void resize(double width, double height) = 0;
    virtual double documentHeight() const = 0;
    virtual double scrollY() const = 0;
    virtual void scrollTo(double y) = 0;
    // Where the element with that id or name begins; nothing when it is not there (or the page
    // goes there by itself).
    virtual std::optional<double> anchorY(const std::string& name) = 0;
    virtual void setTransparent(bool on) = 0;
    // Follows a link at a point of the view (its own coordinates, before scrolling); true when a link
    // was there. A page whose links the browser follows itself gives false.
    virtual bool clickAt(double x, double y) = 0;
};

}  // namespace engine::widgets
