// The web view: local pages laid out and drawn, scrolling, links, remote and unusable addresses, and
// the web popup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "engine/widgets/WebView.h"

namespace fs = std::filesystem;
using engine::widgets::WebView;
using engine::widgets::WebViewStatus;
using testing_support::TestApp;

namespace {

// A resource folder of its own with a few pages.
struct Pages {
    fs::path root;
    Pages() {
        // The process id and the test's name keep the folders of parallel runs and of different
        // tests apart, so no test finds another's pages or deletes them.
        root = fs::temp_directory_path() / ("skelmir-web-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "content");
    }
    ~Pages() { fs::remove_all(root); }
    // The stream is a temporary and closes at the end of the statement, so the page is complete on
    // disk before a view asks for it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

// Forty paragraphs make the page higher than the 300 units of the default view, which the
// scrolling tests need.
std::string longPage() {
    std::string html = "<html><head><title>Long read</title></head><body><h1 id=\"top\">Slant range</h1>";
    for (int i = 0; i < 40; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " about DME and the slant range.</p>";
    html += "<h2 id=\"end\">The end</h2></body></html>";
    return html;
}

// Every text drawn in the page.
std::vector<engine::Text*> texts(engine::Group* g) {
    // Goes down into nested groups and keeps the drawing order. The pointers belong to the page
    // and do not outlive a new layout, so callers fetch them again after a load.
    std::vector<engine::Text*> out;
    for (const auto& c : g->children()) {
        if (c->type() == engine::ObjType::Text) out.push_back(static_cast<engine::Text*>(c.get()));
        if (auto* sub = dynamic_cast<engine::Group*>(c.get())) {
            auto more = texts(sub);
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

// Returns the first text that contains the word, so the word has to be unique on the page for a
// tap to hit the intended link.
engine::Text* textWith(WebView& v, const std::string& word) {
    for (auto* t : texts(v.page()))
        if (t->text().find(word) != std::string::npos) return t;
    return nullptr;
}

std::shared_ptr<WebView> makeView(TestApp& t, Pages& p, double w = 400, double h = 300) {
    // The view covers x 50..450 and y 60..360 at the default size. Touch and wheel positions in
    // the tests are chosen against these edges.
    auto v = engine::widgets::newWebView(&t.stage(), 50, 60, w, h);
    // Has to come before the first request, because local addresses are looked up below this
    // folder.
    v->setResourceRoot(p.root);
    return v;
}

void tapOnText(TestApp& t, engine::Text* text) {
    // The assertion leaves this helper but not the calling test, which goes on to its next check
    // after the failure.
    ASSERT_NE(text, nullptr);
    engine::Bounds b = text->contentBounds();
    t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

}  // namespace

TEST(WebView, LaysOutALocalPageAsTextsInsideItsClip) {
    TestApp t;
    Pages p;
    p.write("content/page.html", longPage());
    auto v = makeView(t, p);
    v->request("content/page.html");
    EXPECT_EQ(v->status(), WebViewStatus::Local);
    EXPECT_EQ(v->pageTitle(), "Long read");
    auto* heading = textWith(*v, "Slant");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font(), "systemBold") << "headings are bold";
    EXPECT_GT(heading->fontSize(), 16);
    // Words wrap inside the view's width.
    for (auto* text : texts(v->page())) EXPECT_LE(text->contentBounds().xMax, 50 + 400 + 1) << text->text();
    EXPECT_GT(v->documentHeight(), 300);
    // A Container is the type that clips. Without it, a page higher than the view would be drawn
    // over what lies around it.
    EXPECT_EQ(v->type(), engine::ObjType::Container) << "the page is clipped to the view";
}

TEST(WebView, FingerDragAndWheelScrollWithinThePage) {
    TestApp t;
    Pages p;
    p.write("content/page.html", longPage());
    auto v = makeView(t, p);
    v->request("content/page.html");
    t.drag(250, 300, 250, 150, 300);
    EXPECT_NEAR(v->scrollY(), 150, 1) << "the page follows the finger";
    t.drag(250, 300, 250, 350, 200);
    // 150 up and then 50 down leaves 100: the second drag starts from the present position and not
    // from the top.
    EXPECT_NEAR(v->scrollY(), 100, 1);
    // Dragged far past the end it stops at the bottom, and at the top going back.
    t.drag(250, 340, 250, -3000, 300);
    EXPECT_DOUBLE_EQ(v->scrollY(), v->maxScrollY());
    // The last scroll position shows the page's end at the view's lower edge, so the range is the
    // page's height less the view's 300.
    EXPECT_NEAR(v->maxScrollY(), v->documentHeight() - 300, 0.01);
    t.drag(250, 100, 250, 3000, 300);
    EXPECT_DOUBLE_EQ(v->scrollY(), 0);
    // The wheel over the page scrolls it; elsewhere it does not.
    t.runtime().injectWheel(250, 200, -2);
    // A negative wheel step moves down the page. The exact distance per step is left open here.
    EXPECT_GT(v->scrollY(), 0);
    double s = v->scrollY();
    t.runtime().injectWheel(700, 450, -2);
    EXPECT_EQ(v->scrollY(), s);
    // Ten steps back are more than the two taken down, and the surplus is cut off at the top.
    t.runtime().injectWheel(250, 200, 10);
    EXPECT_EQ(v->scrollY(), 0);
}

TEST(WebView, LinksOpenTheBrowserOrThisViewOrScroll) {
    TestApp t;
    Pages p;
    p.write("content/links.html",
            "<body><p><a href=\"https://example.com/more\">Website</a></p>"
            "<p><a href=\"other.html#part\">Other</a></p><p><a href=\"file:///etc/passwd\">Secret</a></p>"
            "<p><a href=\"../../outside.html\">Outside</a></p></body>");
    // The anchor stands after the long page, so reaching it needs a scroll that can be measured.
    p.write("content/other.html", longPage() + "<div id=\"part\">Part</div>");
    auto v = makeView(t, p);
    v->request("content/links.html");

    tapOnText(t, textWith(*v, "Website"));
    EXPECT_EQ(shell_test::count(t, "url", "https://example.com/more"), 1);

    // Only web, mail and phone addresses go to the system.
    tapOnText(t, textWith(*v, "Secret"));
    // Still the one opening from the first link: the file address is printed as refused and not
    // handed on.
    EXPECT_EQ(shell_test::count(t, "url"), 1);
    EXPECT_EQ(shell_test::count(t, "print", "not opening file:///etc/passwd"), 1);
    tapOnText(t, textWith(*v, "Outside"));
    EXPECT_EQ(v->url(), "content/links.html") << "a link out of the resources is not followed";

    // A page of our own loads here, scrolled to its anchor.
    tapOnText(t, textWith(*v, "Other"));
    // The link is read relative to the folder of the page it stands on, so other.html becomes
    // content/other.html. The anchor stays part of the address.
    EXPECT_EQ(v->url(), "content/other.html#part");
    EXPECT_EQ(v->pageTitle(), "Long read");
    EXPECT_GT(v->scrollY(), 0);
    EXPECT_EQ(shell_test::count(t, "url"), 1);
}

TEST(WebView, DraggingOverALinkDoesNotFollowIt) {
    TestApp t;
    Pages p;
    p.write("content/links.html", "<body><p><a href=\"https://example.com/\">Website</a></p></body>");
    auto v = makeView(t, p);
    v->request("content/links.html");
    engine::Bounds b = textWith(*v, "Website")->contentBounds();
    // Begins on the link's text and travels 75 units before the lift, which makes it a drag. A
    // view that followed links on the press, or on the lift alone, would open the browser here.
    t.drag(b.xMin + 5, b.yMin + 5, b.xMin + 5, b.yMin + 80, 200);
    EXPECT_EQ(shell_test::count(t, "url"), 0);
}

TEST(WebView, RemoteAddressOpensTheBrowserOnceAndSaysSo) {
    TestApp t;
    Pages p;
    auto v = makeView(t, p);
    v->request("https://www.example.com/contact", {.title = "Contact", .openRemoteInBrowser = true});
    EXPECT_EQ(v->status(), WebViewStatus::Remote);
    EXPECT_EQ(shell_test::count(t, "url", "https://www.example.com/contact"), 1);
    // No page is loaded for a remote address, so the title comes from the request's options.
    EXPECT_EQ(v->pageTitle(), "Contact");
    EXPECT_NE(v->message().find("opened in your web browser"), std::string::npos);
    EXPECT_NE(textWith(*v, "Contact"), nullptr);
    EXPECT_NE(textWith(*v, "https://www.example.com/contact"), nullptr);
    v->resize(300, 200);
    // Resizing and reloading both lay the message out again. The opening belongs to the request
    // and not to the layout, so the count stays at one.
    v->reload();
    EXPECT_EQ(shell_test::count(t, "url"), 1) << "laying out again does not open the browser again";
    // The address in the message opens it again on purpose.
    tapOnText(t, textWith(*v, "https://www.example.com/contact"));
    // A tap on the address is a new wish of the user and is not held back by the earlier opening.
    EXPECT_EQ(shell_test::count(t, "url"), 2);
}

// Schemes compare without regard to case, in one place: what the view takes as a web address is
// what the platforms hand on to the browser, whatever its spelling.
TEST(WebView, SchemesAreReadWithoutRegardToCase) {
    TestApp t;
    Pages p;
    struct Case {
        std::string url;
        WebViewStatus status;
        bool leaves;  // handed to the system
    } cases[] = {
        {"HTTPS://www.example.com/a", WebViewStatus::Remote, true},
        {"Http://www.example.com/b", WebViewStatus::Remote, true},
        {"  https://www.example.com/c  ", WebViewStatus::Remote, true},
        {"JavaScript:alert(1)", WebViewStatus::Failed, false},
        {"FILE:///etc/passwd", WebViewStatus::Failed, false},
        {"DATA:text/html,x", WebViewStatus::Failed, false},
    };
    for (const auto& c : cases) {
        auto v = makeView(t, p);
        // Openings add up over the rows in one app, so each row is judged by the difference from
        // this count.
        int before = shell_test::count(t, "url");
        v->request(c.url);
        EXPECT_EQ(v->status(), c.status) << c.url;
        EXPECT_EQ(shell_test::count(t, "url") - before, c.leaves ? 1 : 0) << c.url;
        // opensOutside takes an address without surrounding blanks, so it is trimmed first. Its
        // answer has to agree with what request did, or the view and the platforms would treat the
        // same address differently.
        EXPECT_EQ(engine::widgets::opensOutside(engine::widgets::trimAddress(c.url)), c.leaves) << c.url;
        if (c.leaves) {
            EXPECT_NE(v->message().find("opened in your web browser"), std::string::npos) << c.url;
        }
        // Each row places its view at the same spot, so the old one is removed before the next is
        // made.
        v->removeSelf();
    }
    for (const char* url : {"MailTo:someone@example.com", "TEL:+15551234"})
        EXPECT_TRUE(engine::widgets::opensOutside(url)) << url;
    // A web scheme is not enough: a line break inside or a dash in front spoils the address. A
    // scheme name without its colon and schemes outside the accepted ones are turned down too.
    for (const char* url :
         {"https://x.example/\na", "-https://x", "mailto", "ftp://x.example/", "intent://x"})
        EXPECT_FALSE(engine::widgets::opensOutside(url)) << url;
}

TEST(WebView, UnusableAddressesShowAPlainMessage) {
    TestApp t;
    Pages p;
    // Unclosed tags, an unknown entity and a tag cut off at the end. The page still counts as
    // Local, since damaged markup is laid out as far as it goes and is not treated as a failed
    // load.
    p.write("content/broken.html", "<html><body><table><tr><td>unclosed <b><<<>>> &bogus; <p");
    struct Case {
        std::string url;
        WebViewStatus status;
        std::string says;
    } cases[] = {
        {"", WebViewStatus::Empty, "No page to show"},
        {"   ", WebViewStatus::Empty, "No page to show"},
        {"content/missing.html", WebViewStatus::Failed, "could not be loaded"},
        {"../secret.html", WebViewStatus::Failed, "could not be loaded"},
        {"/etc/hostname", WebViewStatus::Failed, "could not be loaded"},
        {"javascript:alert(1)", WebViewStatus::Failed, "cannot be shown"},
        {"content/broken.html", WebViewStatus::Local, ""},
    };
    for (const auto& c : cases) {
        auto v = makeView(t, p);
        v->request(c.url);
        EXPECT_EQ(v->status(), c.status) << c.url;
        // An address that leads out of the resources gets the same words as a missing page, while
        // one with a script scheme is told apart as something that cannot be shown.
        EXPECT_NE(v->message().find(c.says), std::string::npos) << c.url << ": " << v->message();
        if (!c.says.empty()) {
            EXPECT_FALSE(texts(v->page()).empty()) << "the message is drawn for " << c.url;
        }
        v->removeSelf();
    }
    // None of these rows may fall back to the system's browser, whatever the reason the page was
    // not shown.
    EXPECT_EQ(shell_test::count(t, "url"), 0);
}

TEST(WebView, PopupIsOneAtATimeAndClosesWithItsOwner) {
    TestApp t;
    Pages p;
    p.write("content/a.html", "<body>First</body>");
    auto panel = engine::newRect(&t.stage(), 300, 200, 300, 200);
    engine::widgets::WebPopupOptions o;
    o.x = 160;
    o.y = 120;
    o.width = 280;
    o.height = 160;
    o.url = "content/a.html";
    // Ties the popup's life to the panel: when the panel is removed, the popup goes too, without a
    // call to close it.
    o.owner = panel;
    auto first = engine::widgets::showWebPopup(o);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isTransparent());
    EXPECT_EQ(first->parent(), &t.stage());
    EXPECT_EQ(t.stage().children().back().get(), first.get()) << "above everything else";
    auto second = engine::widgets::showWebPopup(o);
    // The test's own reference keeps the first popup's object alive, so it can still be asked
    // after it has left the stage.
    EXPECT_TRUE(first->isRemoved()) << "only one popup at a time";
    EXPECT_EQ(engine::widgets::currentWebPopup(), second);
    panel->removeSelf();
    // The popup is given a moment to notice that its owner has gone, so its removal is not
    // expected within removeSelf itself.
    t.wait(50);
    EXPECT_TRUE(second->isRemoved()) << "closes with the panel that showed it";
    EXPECT_EQ(engine::widgets::currentWebPopup(), nullptr);
    engine::widgets::closeWebPopup();  // nothing open: nothing happens
}

TEST(WebView, AFlickGlidesOnAndComesToRest) {
    TestApp t;
    Pages p;
    // Two long pages in one, which leaves room below the flick for the page to glide on.
    p.write("content/page.html", longPage() + longPage());
    auto v = makeView(t, p);
    v->request("content/page.html");
    using engine::TouchPhase;
    t.touch(TouchPhase::Began, 1, 250, 320);
    for (int i = 1; i <= 4; ++i) {
        t.wait(1000.0 / 60);
        // 30 units in each sixtieth of a second, about 1800 per second, and 120 in total.
        t.touch(TouchPhase::Moved, 1, 250, 320 - 30 * i);
    }
    // Lifts where the last move ended, so the release adds no distance and the page is at 120 when
    // the glide begins.
    t.touch(TouchPhase::Ended, 1, 250, 200);
    double atRelease = v->scrollY();
    EXPECT_NEAR(atRelease, 120, 1);
    t.wait(1500);
    double glided = v->scrollY();
    EXPECT_GT(glided, atRelease + 100) << "the page goes on moving after a flick";
    t.wait(1000);
    // Exactly equal a second later: the glide has to end fully and not creep on by small
    // fractions.
    EXPECT_EQ(v->scrollY(), glided) << "and comes to rest";
    // A new touch stops a glide at once.
    t.touch(TouchPhase::Began, 2, 250, 320);
    for (int i = 1; i <= 4; ++i) {
        t.wait(1000.0 / 60);
        t.touch(TouchPhase::Moved, 2, 250, 320 - 30 * i);
    }
    t.touch(TouchPhase::Ended, 2, 250, 200);
    // Much shorter than the 1500 allowed for the first glide, so the next touch arrives soon after
    // the release.
    t.wait(100);
    t.touch(TouchPhase::Began, 3, 250, 200);
    // Read right after the touch lands. The finger stays down and still for the next 500, so a
    // glide that went on beneath it would show as a difference.
    double held = v->scrollY();
    t.wait(500);
    EXPECT_EQ(v->scrollY(), held);
    t.touch(TouchPhase::Ended, 3, 250, 200);
}
