#pragma once
// An embedded web view, one for every platform: a clipping container in the display list that routes
// its address (WebAddress.h), keeps its status, title and messages, and scrolls by a finger drag or
// the mouse wheel. How the page itself is shown is the platform's (Platform::newWebPage): laid out
// with litehtml into display objects on the desktop, the page's own document over the canvas in the
// browser. One CSS pixel is one content unit. Links to web addresses open the system browser; links
// to other local pages load in the view; "#name" links scroll to the anchor.
//
// A remote address (http, https) is opened in the system browser, as a desktop user expects, and the
// view shows the page's title and address with a line saying so. An empty address, an address of a
// kind we cannot show, or a page that cannot be read shows a plain message instead (never a failure).
//
// The view is a container whose top-left corner is its position (anchor 0, 0).
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"
#include "engine/widgets/WebAddress.h"
#include "engine/widgets/WebPage.h"

namespace engine::widgets {

struct WebRequestOptions {
    // Shown for a remote address (which opens in the browser) in place of the page's own title.
    std::string title;
    // False when the same address is only being laid out again (a new size): the browser is not
    // opened a second time.
    bool openRemoteInBrowser = true;
    // With openRemoteInBrowser false: whether the earlier request did open the browser, so that the
    // view laid out again tells the same.
    bool remoteOpened = true;
    // Values for a local page of the app's own: each "{{name}}" in it becomes the value, escaped for
    // HTML. A page given values is shown as text (in the browser too, rather than by its address).
    std::map<std::string, std::string> fields{};
};

class WebView : public Container {
   public:
    WebView(double width, double height);
    ~WebView() override;

    // Loads an address: "" (a message), "http(s)://..." (system browser), or a path relative to the
    // resource root, optionally with "#anchor".
    void request(const std::string& url, WebRequestOptions options = {});
    // Lays out a page given as text; relative links and images resolve against baseDir, a folder
    // relative to the resource root.
    void loadHTML(const std::string& html, const std::string& baseDir = "");
    // Loads the same address again, at the current size.
    void reload();
    // New size; the page is laid out again.
    void resize(double width, double height);

    const std::string& url() const { return url_; }
    WebViewStatus status() const { return status_; }
    // The page's <title>, or for a remote address the title given with the request.
    const std::string& pageTitle() const { return pageTitle_; }
    // Plain text of the message shown for an empty, remote or unloadable address.
    const std::string& message() const { return message_; }
    // The text of the page shown (a local page with its values filled in, or the message page).
    const std::string& html() const { return html_; }
    // For a remote address: whether it was handed to the system browser.
    bool openedInBrowser() const { return openedInBrowser_; }

    double viewWidth() const { return clipWidth; }
    double viewHeight() const { return clipHeight; }
    double documentHeight() const { return shown_->documentHeight(); }
    double scrollY() const { return shown_->scrollY(); }
    double maxScrollY() const;
    void scrollTo(double y);
    void scrollBy(double dy) { scrollTo(scrollY() + dy); }

    // Without a background the page is drawn over whatever lies beneath (the popover's look).
    void setTransparent(bool on);
    bool isTransparent() const { return transparent_; }

    // Where local pages are looked up; the platform's resource directory unless set.
    void setResourceRoot(std::filesystem::path root) { root_ = std::move(root); }
    std::filesystem::path resourceRoot() const;

    // Follows a link as a click at a point of the view (content coordinates) would; true when a link
    // was there.
    bool clickAt(double contentX, double contentY);

    // The group that holds a page drawn in the display list (scrolled inside the clip).
    Group* page() const { return page_.get(); }
    // How the page is shown (the platform's).
    WebPage& shownPage() const { return *shown_; }

    // Called by the page: a link was followed, the document has a title.
    void onAnchorClick(const std::string& href);
    void setCaption(const std::string& caption) { pageTitle_ = caption; }

   private:
    void ensureListeners();
    bool onTouch(const TouchEvent& e);
    void showMessage(const std::string& heading, const std::string& detail, const std::string& linkUrl = "");
    void showPage(const std::string& path, const std::string& anchor);
    void updateScrollIndicator(bool flash);
    void scrollToAnchor(const std::string& anchor);
    bool openExternal(const std::string& url);

    std::unique_ptr<WebPage> shown_;
    bool openedInBrowser_ = false;
    std::shared_ptr<RectShape> backdrop_;
    GroupPtr page_;
    std::shared_ptr<RoundedRect> indicator_;
    std::filesystem::path root_;
    std::string url_, pageTitle_, message_, html_, baseDir_, path_;
    WebRequestOptions lastOptions_;
    WebViewStatus status_ = WebViewStatus::Empty;
    bool transparent_ = false;
    bool listening_ = false;
    // Touch being dragged, where it began and the scroll then.
    int dragTouch_ = -1;
    double dragStartY_ = 0, dragStartScroll_ = 0, dragMaxMove_ = 0;
    // Velocity of the finger at the last moves (units per ms, in scroll direction) and the glide that
    // carries a flick on after the finger lets go.
    double lastMoveTime_ = 0, lastMoveY_ = 0, velocity_ = 0;
    ListenerId glide_ = 0;
    void startGlide(double velocity);
    void stopGlide();
    ListenerId wheelListener_ = 0;
    TransitionHandle indicatorFade_;
};
using WebViewPtr = std::shared_ptr<WebView>;

// Makes a view with its top-left corner at (x, y) and, when a parent is given, inserts it there.
WebViewPtr newWebView(Group* parent, double x, double y, double width, double height);

// The web popup: one view at a time lying above every screen (on top of the stage), showing a local
// page, with a transparent background by default. It closes by itself once its owner (the panel that
// shows it) is removed.
struct WebPopupOptions {
    double x = 0, y = 0, width = 0, height = 0;  // top-left corner and size, content units
    std::string url;                             // relative to the resource root
    bool transparent = true;
    std::weak_ptr<DisplayObject> owner;
};
// Closes any popup already open and opens the new one.
WebViewPtr showWebPopup(const WebPopupOptions& options);
// Closes the popup; nothing when none is open.
void closeWebPopup();
// The open popup, or null.
WebViewPtr currentWebPopup();

}  // namespace engine::widgets
