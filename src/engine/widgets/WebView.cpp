/*
 * Runs the web view from address to scrolled page. Each request is routed first and ends in
 * showPage, either with a file's text or with a message page built in its place, so there is
 * always something for the platform's page object to show. Scroll position and document height
 * live in that object; drag, wheel, glide and anchors all move it through scrollTo, which keeps it
 * in range. Links reported by the page come back through onAnchorClick and may start a new
 * request. The popup functions at the end keep a single such view on the stage, remembered by a
 * weak pointer.
 */
#include "engine/widgets/WebView.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/Resources.h"

namespace engine::widgets {

namespace {
// How far the backdrop reaches past the view (cut by its clip, which is rounded outward to whole
// device pixels): more than the one-pixel soft edge of a shape.
constexpr double kEdgeBleed = 2;

// A finger leaving the glass faster than this (units per ms) flicks the page on.
constexpr double kFlickSpeed = 1.0;
// How quickly a flicked page slows down (ms for the speed to fall to about a third).
constexpr double kGlideTimeConstant = 325;

// Weak, so the slot does not keep a popup alive after the display list and its other holders have
// let it go; users must lock it and also check isRemoved.
std::weak_ptr<WebView>& popupSlot() {
    static std::weak_ptr<WebView> slot;
    return slot;
}

// A view made where there is no platform (no runtime yet) shows nothing.
class BlankPage : public WebPage {
   public:
    void show(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void resize(double, double) override {}
    // A height of zero makes maxScrollY zero, which pins scrolling to the top and keeps the
    // indicator hidden.
    double documentHeight() const override { return 0; }
    double scrollY() const override { return 0; }
    void scrollTo(double) override {}
    std::optional<double> anchorY(const std::string&) override { return std::nullopt; }
    void setTransparent(bool) override {}
    bool clickAt(double, double) override { return false; }
};

}  // namespace

// Builds the children before asking the platform for a page, since newWebPage receives this view
// and may reach for page() at once. Listeners that need shared_from_this wait for ensureListeners,
// because no shared pointer owns the object yet.
WebView::WebView(double width, double height) {
    name = "webView";
    anchorX = anchorY = 0;
    clipWidth = width;
    clipHeight = height;
    // Shifted by the bleed and widened by twice as much: a 300 by 200 view gets a 304 by 204
    // backdrop starting at (-2, -2). resize must keep the same sum.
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
    if (Runtime::hasCurrent() && rt().platform()) shown_ = rt().platform()->newWebPage(*this);
    if (!shown_) shown_ = std::make_unique<BlankPage>();

    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
    stateProvider = [this]() {
        return nlohmann::json{{"url", url_},
                              {"status", statusName(status_)},
                              {"title", pageTitle_},
                              {"message", message_},
                              {"scrollY", scrollY()},
                              {"maxScrollY", maxScrollY()},
                              {"documentHeight", documentHeight()},
                              {"transparent", transparent_}};
    };
}

// shown_ is the first member declared, so the automatic order would destroy it last, after the
// shapes and strings that such a call could touch.
WebView::~WebView() {
    // The page may call back into the view while it is taken down.
    shown_.reset();
}

std::filesystem::path WebView::resourceRoot() const {
    if (!root_.empty()) return root_;
    // The qualifier is needed: inside the class the plain name means this method, which would call
    // itself without end.
    return engine::resourceRoot();
}

// Called from request and loadHTML, when a shared pointer already owns the view. Without a runtime
// it returns before setting listening_, so a later load tries again; once set, the wheel listener
// is not added twice.
void WebView::ensureListeners() {
    if (listening_ || !Runtime::hasCurrent()) return;
    listening_ = true;
    // The callback holds the view weakly; a strong pointer stored in the runtime would keep the
    // view alive through its own listener.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    wheelListener_ = rt().addWheelListener(
        [weak](double cx, double cy, double steps) {
            auto self = weak.lock();
            if (!self || self->isRemoved() || !self->isOnStage() || !self->effectiveVisible()) return false;
            Point p = self->contentToLocal(cx, cy);
            if (p.x < 0 || p.y < 0 || p.x > self->clipWidth || p.y > self->clipHeight) return false;
            if (self->maxScrollY() <= 0) return true;  // over the page: nothing beneath should zoom
            // Forty units for each step; positive steps move towards the top of the page.
            self->scrollBy(-steps * 40);
            self->updateScrollIndicator(true);
            return true;
        },
        weak);
}

double WebView::maxScrollY() const { return std::max(0.0, documentHeight() - clipHeight); }

void WebView::scrollTo(double y) {
    // maxScrollY is never below zero, so the bounds given to clamp are in order even when the page
    // is shorter than the view.
    shown_->scrollTo(std::clamp(y, 0.0, maxScrollY()));
    updateScrollIndicator(false);
}

// Places the bar for the current scroll; only flash makes it visible. Its height is the visible
// share of the page: a 400 unit view on a 1600 unit page gives 100, and a scroll of 600 out of
// 1200 puts the bar at 150, halfway along its 300 units of travel.
void WebView::updateScrollIndicator(bool flash) {
    double maxS = maxScrollY(), docHeight = documentHeight();
    // Leaving here for a page that fits also keeps the divisions below away from zero.
    if (maxS <= 0 || docHeight <= 0) {
        indicator_->alpha = 0;
        return;
    }
    double h = std::max(20.0, clipHeight * clipHeight / docHeight);
    indicator_->setSize(4, h);
    indicator_->x = clipWidth - 3;
    indicator_->y = (clipHeight - h) * (scrollY() / maxS);
    if (flash && Runtime::hasCurrent()) {
        // A fade still waiting or running from the last flash would otherwise go on lowering the
        // alpha just set.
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
    shown_->setTransparent(on);
}

// The one way out of the app for both requests and followed links. It gives false for a refused
// address as well as for a platform that did not open it; the log tells the two apart.
bool WebView::openExternal(const std::string& url) {
    if (!opensOutside(url)) {
        print("webView: not opening " + url);
        return false;
    }
    if (Runtime::hasCurrent() && rt().platform() && rt().platform()->openURL(url)) return true;
    print("webView: the browser did not open " + url);
    return false;
}

// Clears what the last request left, then settles status_ before anything is shown. The cases with
// nothing to load return from the switch; Local and Outside go on below, where a missing body
// leads to the failure message.
void WebView::request(const std::string& rawUrl, WebRequestOptions options) {
    ensureListeners();
    url_ = rawUrl;
    lastOptions_ = options;
    pageTitle_.clear();
    message_.clear();
    openedInBrowser_ = false;
    const WebRoute route = routeAddress(rawUrl);
    switch (route.kind) {
        case WebRoute::Kind::Empty:
            status_ = WebViewStatus::Empty;
            showMessage("No page to show", "This view was given no address.");
            return;
        case WebRoute::Kind::Remote:
            status_ = WebViewStatus::Remote;
            pageTitle_ = options.title.empty() ? hostOf(route.url) : options.title;
            // A view laid out again (after a resize) tells what the first request did, without
            // opening the page a second time.
            openedInBrowser_ = options.openRemoteInBrowser ? openExternal(route.url) : options.remoteOpened;
            showMessage(pageTitle_,
                        openedInBrowser_ ? "The page opened in your web browser."
                                         : "The page could not be opened: the web browser did not open it.",
                        route.url);
            return;
        case WebRoute::Kind::Unsupported:
            status_ = WebViewStatus::Failed;
            print("webView: cannot show " + route.url);
            showMessage("This page cannot be shown", "Addresses of this kind cannot be opened here.");
            // Added to the plain text only: the page shown names no address, but message() does.
            message_ += "\n" + route.url;
            return;
        case WebRoute::Kind::Outside:
        case WebRoute::Kind::Local:
            break;
    }
    // Stands as the reason for an Outside route, which never tries a file; for a Local one
    // readLocalFile overwrites it when it fails.
    std::string reason = "outside the app's resources";
    std::optional<std::string> body;
    if (route.kind == WebRoute::Kind::Local) body = readLocalFile(resourceRoot() / route.path, &reason);
    if (!body) {
        status_ = WebViewStatus::Failed;
        print("webView: cannot load " + route.url + ": " + reason);
        showMessage("This page could not be loaded", route.url);
        return;
    }
    status_ = WebViewStatus::Local;
    html_ = fillFields(*body, options.fields);
    // The page's folder becomes the base for its links: "help/intro/index.html" gives
    // "help/intro", from where "../a.html" leads to "help/a.html".
    baseDir_ = std::filesystem::path(route.path).parent_path().generic_string();
    // Finds only plain lower-case tags without attributes; 7 is the length of the opening tag.
    // This runs before showPage, so a caption the page reports through setCaption while being
    // shown takes its place.
    if (size_t a = html_.find("<title>"), b = html_.find("</title>");
        a != std::string::npos && b != std::string::npos && b > a)
        pageTitle_ = trimAddress(html_.substr(a + 7, b - a - 7));
    // A page with values filled in exists only as text: it cannot be loaded by its address.
    showPage(options.fields.empty() ? route.path : "", route.anchor);
}

// Expects html_ and baseDir_ to be set already. The order counts: the page must be shown before
// its height and anchors can be asked for, and the return to the top comes before the anchor so
// that it does not undo the jump.
void WebView::showPage(const std::string& path, const std::string& anchor) {
    path_ = path;
    shown_->show(html_, baseDir_, path, anchor);
    scrollTo(0);
    if (!anchor.empty()) scrollToAnchor(anchor);
}

void WebView::loadHTML(const std::string& html, const std::string& baseDir) {
    ensureListeners();
    status_ = WebViewStatus::Local;
    pageTitle_.clear();
    message_.clear();
    // An empty url_ together with the Local status is how reload recognises a page given as text.
    url_.clear();
    html_ = html;
    baseDir_ = baseDir;
    showPage("", "");
}

// Goes through request for anything that had an address, so a local file is read and its fields
// filled again. Text from loadHTML has no source to return to and is shown from html_.
void WebView::reload() {
    WebRequestOptions o = lastOptions_;
    // Laying out again must not open another browser window.
    o.openRemoteInBrowser = false;
    if (status_ == WebViewStatus::Local && url_.empty()) {
        showPage("", "");  // a page given as text
        return;
    }
    request(url_, o);
}

void WebView::resize(double width, double height) {
    clipWidth = width;
    clipHeight = height;
    backdrop_->setSize(width + 2 * kEdgeBleed, height + 2 * kEdgeBleed);
    touchVersion();
    // Read before the page is laid out anew, as that may change its scroll. scrollTo then limits
    // the old offset to the new height: 900 becomes 700 if only 700 can still be scrolled.
    double keep = scrollY();
    shown_->resize(width, height);
    scrollTo(keep);
}

// Fills both forms of the message, the plain text for message() and the page for html(). The
// status is left to the caller.
void WebView::showMessage(const std::string& heading, const std::string& detail, const std::string& linkUrl) {
    message_ = heading + "\n" + detail;
    if (!linkUrl.empty()) message_ += "\n" + linkUrl;
    html_ = messagePage(heading, detail, linkUrl);
    baseDir_.clear();
    // Showing the message page may report a caption through setCaption; the title chosen by the
    // request is put back afterwards.
    std::string keepTitle = pageTitle_;
    showPage("", "");
    pageTitle_ = keepTitle;
}

void WebView::scrollToAnchor(const std::string& anchor) {
    if (auto y = shown_->anchorY(anchor)) scrollTo(*y);
}

// The order of the tests matters: an anchor stays in this page, a scheme sends the address
// outside, and only what is left is taken as a path from the page's folder. With the base "help",
// "../legal/terms.html" requests "legal/terms.html".
void WebView::onAnchorClick(const std::string& href) {
    std::string url = trimAddress(href);
    if (url.empty()) return;
    if (url[0] == '#') {
        scrollToAnchor(url.substr(1));
        return;
    }
    if (!schemeOf(url).empty()) {
        openExternal(url);
        return;
    }
    // Another page of the app's own: shown here.
    auto rel = resolveLocal(baseDir_, url);
    if (!rel) {
        print("webView: not following " + url);
        return;
    }
    // Default options: title and field values given for the present page are not passed on to the
    // next.
    request(*rel);
}

// Takes content coordinates and hands the page local ones, refusing points outside the clip, where
// parts of a longer page may lie unseen.
bool WebView::clickAt(double cx, double cy) {
    Point p = contentToLocal(cx, cy);
    if (p.x < 0 || p.y < 0 || p.x > clipWidth || p.y > clipHeight) return false;
    // Following a link may replace the page, or remove the view: both stay alive until it is done.
    auto self = shared_from_this();
    // Holding the view is enough to hold the page as well, since shown_ is released only in the
    // destructor.
    return shown_->clickAt(p.x, p.y);
}

// Follows one finger at a time: dragTouch_ holds its id, or -1 when none is down, and events of
// other fingers are consumed without effect. On release the same touch becomes either a click, if
// it stayed within tapSlop, or possibly a glide.
bool WebView::onTouch(const TouchEvent& e) {
    if (!Runtime::hasCurrent()) return false;
    switch (e.phase) {
        case TouchPhase::Began:
            if (dragTouch_ >= 0) return true;
            // Stopped before the scroll is read below, so the drag starts from a page at rest.
            stopGlide();
            dragTouch_ = e.id;
            dragStartY_ = e.y;
            dragStartScroll_ = scrollY();
            dragMaxMove_ = 0;
            lastMoveTime_ = e.time;
            lastMoveY_ = e.y;
            velocity_ = 0;
            rt().setFocus(this, e.id);
            return true;
        case TouchPhase::Moved:
            if (e.id != dragTouch_) return true;
            // Keeps the farthest distance, not the present one, so a finger that wanders off and
            // comes back is still a drag and does not click.
            dragMaxMove_ = std::max(dragMaxMove_, std::hypot(e.x - e.xStart, e.y - e.yStart));
            if (dragMaxMove_ >= rt().tapSlop || scrollY() != dragStartScroll_) {
                // Measured from where the drag began, not from the last event, so limits at the
                // ends add no drift: a start at y 300 with scroll 100 gives 130 once the finger is
                // at 270.
                scrollTo(dragStartScroll_ - (e.y - dragStartY_));
                updateScrollIndicator(true);
            }
            // Two events with the same time would divide by zero.
            if (e.time > lastMoveTime_) {
                double v = -(e.y - lastMoveY_) / (e.time - lastMoveTime_);
                // A steady 2 units per ms gives 1.2 after the first move, then 1.68, so a single
                // jerky event counts for only part of its speed.
                velocity_ = 0.6 * v + 0.4 * velocity_;  // smoothed over the last few frames
                lastMoveTime_ = e.time;
                lastMoveY_ = e.y;
            }
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (e.id != dragTouch_) return true;
            // The drag is ended before the click, because following a link may replace the page or
            // remove the view.
            dragTouch_ = -1;
            rt().setFocus(nullptr, e.id);
            // The release can lie farther out than the last move event, so it is measured too.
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

// Moves the page each frame by speed times elapsed time while the speed decays exponentially. The
// distance comes to roughly speed times kGlideTimeConstant: 2 units per ms carries about 650
// units, unless an end of the page comes first.
void WebView::startGlide(double velocity) {
    stopGlide();
    if (!Runtime::hasCurrent()) return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // Time and speed are kept behind shared pointers so that they last from frame to frame and can
    // be changed from a lambda that is not mutable.
    auto last = std::make_shared<double>(rt().now());
    auto v = std::make_shared<double>(velocity);
    glide_ = rt().addEnterFrameListener(
        [weak, last, v](const FrameEvent& f) {
            auto self = weak.lock();
            if (!self || self->isRemoved()) return;
            double dt = std::max(0.0, f.time - *last);
            *last = f.time;
            double before = self->scrollY();
            self->scrollTo(before + *v * dt);
            self->updateScrollIndicator(true);
            *v *= std::exp(-dt / kGlideTimeConstant);
            // Stops when slow or at either end of the page.
            if (std::fabs(*v) < 0.02 || self->scrollY() == before) self->stopGlide();
        },
        weak);
}

// Also called by the glide's own listener when it is done. An id of 0 means no glide, so a
// repeated call changes nothing.
void WebView::stopGlide() {
    if (glide_ && Runtime::hasCurrent()) rt().removeListener(glide_);
    glide_ = 0;
}

WebViewPtr newWebView(Group* parent, double x, double y, double width, double height) {
    // Must be owned by a shared pointer, as shared_from_this is used later. Without a parent the
    // returned pointer is the only owner.
    auto v = std::make_shared<WebView>(width, height);
    v->x = x;
    v->y = y;
    if (parent) parent->insert(v);
    return v;
}

// An open popup is closed first, even when no runtime is there to show a new one.
WebViewPtr showWebPopup(const WebPopupOptions& options) {
    closeWebPopup();
    if (!Runtime::hasCurrent()) return nullptr;
    // A width or height of zero or less means the whole content area in that direction.
    double w = options.width > 0 ? options.width : display().actualContentWidth;
    double h = options.height > 0 ? options.height : display().actualContentHeight;
    auto v = newWebView(&rt().stage(), options.x, options.y, w, h);
    v->name = "webPopup";
    v->setTransparent(options.transparent);
    popupSlot() = v;
    v->request(options.url);
    // A popup given no owner has an expired pointer here, gets no observer and stays until it is
    // closed or replaced.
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
    // Emptied before the removal, so code that runs during it already finds no current popup; v
    // keeps the view alive meanwhile.
    popupSlot().reset();
    if (v && !v->isRemoved()) v->removeSelf();
}

WebViewPtr currentWebPopup() {
    auto v = popupSlot().lock();
    // A removed view may still be held by someone else, so a successful lock alone does not mean
    // the popup is open.
    if (v && v->isRemoved()) return nullptr;
    return v;
}

}  // namespace engine::widgets
