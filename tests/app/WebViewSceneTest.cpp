// The web page screen: its bar, the page it loads, the parameters it keeps, rebuilding on a turn of
// the device, and the close mark.
#include <gtest/gtest.h>

#include <array>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "engine/widgets/WebView.h"
#include "globals.h"

using shell_test::count;
using shell_test::find;
using shell_test::settle;
using testing_support::TestApp;

namespace {

// Opens the page as a new scene entry and waits for the slide to finish. Passing nullptr makes
// params a JSON null, which stands for an entry without parameters and differs from a table that
// lacks a field.
void open(TestApp& t, nlohmann::json params) {
    engine::SceneOptions o;
    o.effect = engine::SceneEffect::SlideFromBottom;
    o.params = std::move(params);
    t.runtime().scenes().gotoScene("scenes.webViewScene", o);
    settle(t);
}

// Null when the scene has no such object. The pointer belongs to the scene, so it has to be looked
// up again after a rebuild or a scene change.
engine::widgets::WebView* webView(TestApp& t) {
    return dynamic_cast<engine::widgets::WebView*>(find(t, "webView"));
}

}  // namespace

TEST(WebPage, ShowsTheTitleCentredInTheBarAndThePageBelow) {
    TestApp t;
    t.startApp();
    open(t, {{"title", "Contact"}, {"url", "https://www.example.com/contact"}});
    auto* bar = find(t, "titleBar");
    ASSERT_NE(bar, nullptr);
    engine::Bounds b = bar->contentBounds();
    // A finger's height (the close mark's square fits in it, above the page).
    EXPECT_NEAR(b.yMax, app::kMinTouchSize, 0.01) << "a finger's height from the top edge";
    // The bar may reach past the top and the sides; only its lower edge is fixed, because the page
    // starts there.
    EXPECT_LE(b.yMin, 0);
    EXPECT_LE(b.xMin, 0);
    EXPECT_GE(b.xMax, 750) << "across the whole width";
    auto* title = dynamic_cast<engine::Text*>(find(t, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Contact");
    EXPECT_NEAR((title->contentBounds().xMin + title->contentBounds().xMax) / 2, 375, 0.01);
    // The title and the close mark share this offset: they move down by half of what the touch
    // size has beyond 44, so they keep their place in a higher bar.
    EXPECT_NEAR(title->contentBounds().yMin, 10 + (app::kMinTouchSize - 44) / 2, 0.01);
    auto* close = dynamic_cast<engine::Text*>(find(t, "closeMark"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "\xE2\x9C\x95");
    EXPECT_NEAR(close->contentBounds().xMin, 10, 0.01);
    EXPECT_NEAR(close->contentBounds().yMin, 10 + (app::kMinTouchSize - 44) / 2, 0.01);
    auto* web = webView(t);
    ASSERT_NE(web, nullptr);
    EXPECT_NEAR(shell_test::at(web).y, app::kMinTouchSize, 0.01);
    EXPECT_EQ(web->viewWidth(), 750);
    // The page takes the rest of the 480 high content area below the bar, so the two meet without
    // a gap or an overlap.
    EXPECT_EQ(web->viewHeight(), 480 - app::kMinTouchSize);
    EXPECT_EQ(web->url(), "https://www.example.com/contact");
    EXPECT_EQ(count(t, "print", "title = Contact"), 1);
    EXPECT_EQ(count(t, "print", "url = https://www.example.com/contact"), 1);
}

TEST(WebPage, FirstEntryWithoutParametersIsEmptyAndLaterEntriesKeepTheLastOnes) {
    TestApp t;
    t.startApp();
    // The first entry has nothing to fall back on, so both fields come out empty and the view gets
    // no address.
    open(t, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Text*>(find(t, "title"))->text(), "");
    ASSERT_NE(webView(t), nullptr);
    EXPECT_EQ(webView(t)->status(), engine::widgets::WebViewStatus::Empty);
    EXPECT_EQ(count(t, "print", "url = "), 1);

    // Going back to the menu makes the following open a real new entry and not a rebuild of the
    // screen already shown.
    t.runtime().scenes().gotoScene("scenes.MainMenuScene");
    settle(t);
    open(t, {{"title", "Help"}, {"url", "content/nothing-here.html"}});
    EXPECT_EQ(webView(t)->status(), engine::widgets::WebViewStatus::Failed) << "a missing page is a message";
    t.runtime().scenes().gotoScene("scenes.MainMenuScene");
    settle(t);
    // No parameters at all means the last table is used again, so Help and its address return.
    open(t, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Text*>(find(t, "title"))->text(), "Help");
    EXPECT_EQ(webView(t)->url(), "content/nothing-here.html");
    // A table with one field missing: that one is empty.
    t.runtime().scenes().gotoScene("scenes.MainMenuScene");
    settle(t);
    // A table replaces the kept one as a whole: the missing title becomes empty and does not stay
    // Help. The number is not a string, so the address is empty too.
    open(t, {{"url", 42}});
    EXPECT_EQ(dynamic_cast<engine::Text*>(find(t, "title"))->text(), "");
    EXPECT_EQ(webView(t)->url(), "");
}

TEST(WebPage, TurningTheDeviceRebuildsTheBarAndReloadsThePage) {
    TestApp t;
    t.startApp();
    open(t, {{"title", "Contact"}, {"url", "https://www.example.com/contact"}});
    // Kept just to compare addresses. The turn replaces this view, so the pointer must not be
    // followed afterwards.
    auto* before = webView(t);
    size_t children = t.runtime().scenes().currentScene()->view()->numChildren();
    t.runtime().injectOrientation("landscapeRight");
    t.wait(20);
    auto* after = webView(t);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "a new web view";
    EXPECT_EQ(after->url(), "https://www.example.com/contact");
    EXPECT_EQ(t.runtime().scenes().currentScene()->view()->numChildren(), children) << "nothing made twice";
    // The entry opened the browser once. The rebuild loads the same address but must not repeat
    // that.
    EXPECT_EQ(count(t, "url"), 1) << "the browser is not opened again";
    // Once the screen is left, turns change nothing.
    t.runtime().scenes().gotoScene("scenes.MainMenuScene");
    settle(t);
    // A turn after leaving must not bring the page back onto the menu, which would happen if the
    // scene went on reacting to it.
    t.runtime().injectOrientation("landscapeLeft");
    t.wait(20);
    EXPECT_EQ(webView(t), nullptr);
}

TEST(WebPage, CloseMarkSlidesDownToTheSettingsWhoseBackStillLeadsToTheMenu) {
    TestApp t;
    t.startApp();
    shell_test::tapOn(t, "settingsBtn");
    settle(t);
    shell_test::tapOn(t, "HelpImprove");
    settle(t);
    shell_test::tapOn(t, "closeMark");
    // Long enough for the slide to have begun and too short for it to end, so objects of both
    // scenes can be found and measured.
    t.wait(150);
    // panelDown: the page moves down over the settings, which stay in place.
    auto* bar = find(t, "titleBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->contentBounds().yMin, 10);
    ASSERT_NE(find(t, "soundKnob"), nullptr);
    EXPECT_NEAR(shell_test::at(find(t, "soundKnob")).x, 150, 0.01);
    settle(t);
    // The settings were entered from the menu and then again from the web page. The second entry
    // must not replace their way back, or the close button below would not lead to the menu.
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
    EXPECT_EQ(find(t, "webView"), nullptr);
    shell_test::tapOn(t, "closeBtn");
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}

TEST(WebPage, WithoutABrowserThePageSaysItCouldNotBeOpened) {
    TestApp t;
    t.startApp();
    // Set before open, because the attempt to start the browser is made when the page is entered.
    t.platform().browserAvailable = false;
    open(t, {{"title", "Contact"}, {"url", "https://www.example.com/contact"}});
    ASSERT_NE(webView(t), nullptr);
    EXPECT_FALSE(webView(t)->openedInBrowser());
    EXPECT_EQ(webView(t)->message().find("opened in your web browser"), std::string::npos)
        << webView(t)->message();
    EXPECT_NE(webView(t)->message().find("could not be opened"), std::string::npos) << webView(t)->message();
    // Laid out again after a turn, it still tells the truth.
    t.runtime().injectOrientation("landscapeRight");
    t.wait(20);
    // The rebuilt page does not try the browser again, so it has to carry over the outcome of the
    // first attempt and not assume success.
    EXPECT_NE(webView(t)->message().find("could not be opened"), std::string::npos) << webView(t)->message();
}

TEST(WebPage, ResizingTheWindowNeverOpensTheBrowserAgain) {
    TestApp t;
    t.startApp();
    open(t, {{"title", "Contact"}, {"url", "https://www.example.com/contact"}});
    ASSERT_EQ(count(t, "url"), 1);
    // Three different widths at one height, so each pass is a real change of size and leads to its
    // own rebuild.
    for (int w : {2000, 1700, 2400}) {
        t.runtime().setDisplay(engine::Display::letterbox(w, 960));
        t.runtime().injectSystem("displayResized");
        t.wait(400);  // the rebuild waits for the window to settle
    }
    ASSERT_NE(webView(t), nullptr);
    EXPECT_EQ(webView(t)->url(), "https://www.example.com/contact");
    // The rebuilt page still reports the first opening, although no new one took place.
    EXPECT_NE(webView(t)->message().find("opened in your web browser"), std::string::npos);
    EXPECT_EQ(count(t, "url"), 1) << "a rebuild repeated the entry's side effect";
    // A new entry is a new request and opens it again.
    t.runtime().scenes().gotoScene("scenes.MainMenuScene");
    settle(t);
    // The same address as before: what counts is the new entry, not whether the address has
    // changed.
    open(t, {{"title", "Contact"}, {"url", "https://www.example.com/contact"}});
    EXPECT_EQ(count(t, "url"), 2);
}

TEST(WebPage, ThePageReachesTheScreensEdgesAtAnyScale) {
    // At scales that put the view's edges inside a pixel, the last row and column show the page as
    // the pixels just inside do, not a seam of what lies beneath. The message page is plain below
    // its two lines.
    struct Case {
        int w, h;
    } cases[] = {{2400, 1080}, {2048, 1536}, {1500, 960}, {1366, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        platform::HeadlessPlatform::Options o;
        // The pixel size has to be in the options before the app is made. Each size gets a fresh
        // app, so no state passes from one scale to the next.
        o.pixelWidth = c.w;
        o.pixelHeight = c.h;
        TestApp t(o);
        t.startApp();
        open(t, {{"title", "Empty"}, {"url", ""}});
        platform::Pixels px;
        ASSERT_TRUE(t.platform().render(t.runtime(), px));
        // Pixels are stored row by row with four bytes each. The fourth is left out, so just the
        // colour is compared.
        auto rgb = [&](int x, int y) {
            const uint8_t* p = &px.rgba[(size_t(y) * px.width + x) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        int seams = 0;
        // Compares the last row with one three pixels further in, at every seventh column. The
        // margin of 8 keeps the corners out, where the side edges would be counted as well.
        for (int x = 8; x < px.width - 8; x += 7) seams += rgb(x, px.height - 1) != rgb(x, px.height - 4);
        for (int y = px.height / 2; y < px.height; y += 7)
            seams += (rgb(px.width - 1, y) != rgb(px.width - 4, y)) + (rgb(0, y) != rgb(3, y));
        EXPECT_EQ(seams, 0);
    }
}
