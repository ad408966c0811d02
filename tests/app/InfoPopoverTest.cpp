// Popover: the panel, title and close mark over an overlay, the web view under the title showing a
// local page, and the three ways it closes (close mark, armed overlay, close itself), twice harmlessly.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/InfoPopover.h"
#include "globals.h"

using app::InfoPopover;
using app::InfoPopoverOptions;
using engine::widgets::currentWebPopup;

namespace {

bool printed(testing_support::TestApp& t, const std::string& text) {
    for (const auto& e : t.platform().log())
        if (e.kind == "print" && e.text == text) return true;
    return false;
}

struct PopoverFixture : ::testing::Test {
    testing_support::TestApp app;
    engine::GroupPtr screen = engine::newGroup(&app.stage());
    std::shared_ptr<InfoPopover> pop;

    void open() {
        pop = InfoPopover::create(
            InfoPopoverOptions{"DME Explanation", 500, 400, "content/DMEExplanation.html"});
        screen->insert(pop);
    }
    engine::Point centreOf(engine::DisplayObject& o) {
        auto b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
};

TEST_F(PopoverFixture, ShowsTheLocalPageUnderTheTitle) {
    open();
    EXPECT_EQ(pop->child(0), pop->overlay.get());
    EXPECT_DOUBLE_EQ(pop->panel->width(), 500);
    EXPECT_DOUBLE_EQ(pop->panel->height(), 400);
    EXPECT_DOUBLE_EQ(pop->panel->cornerRadius(), 10);
    auto pb = pop->panel->contentBounds();
    EXPECT_DOUBLE_EQ(pb.xMin, 125);
    EXPECT_DOUBLE_EQ(pb.yMin, 40);
    auto tb = pop->titleText->contentBounds();
    EXPECT_NEAR(tb.yMin, 45, 1e-9);
    EXPECT_NEAR((tb.xMin + tb.xMax) / 2, 375, 1e-9);
    auto cb = pop->closeMark->contentBounds();
    EXPECT_NEAR(cb.xMin, 135, 1e-9);
    EXPECT_NEAR(cb.yMin, 45, 1e-9);
    EXPECT_EQ(pop->closeMark->text(), "\xE2\x9C\x95");

    auto web = currentWebPopup();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(pop->webView(), web);
    EXPECT_EQ(web->status(), engine::widgets::WebViewStatus::Local);
    EXPECT_EQ(web->url(), "content/DMEExplanation.html");
    EXPECT_TRUE(web->isTransparent());
    EXPECT_DOUBLE_EQ(web->x, 125);
    // Under the title and under the close mark's finger-sized square (from the mark's top), so that
    // the page, drawn above everything, leaves the whole square to the mark.
    auto close = pop->closeMark->touchBounds();
    EXPECT_NEAR(close.yMax - close.yMin, app::kMinTouchSize, 1e-9);
    EXPECT_NEAR(close.yMin, 45, 1e-9);
    EXPECT_GT(close.yMax, tb.yMax);
    EXPECT_NEAR(web->y, close.yMax, 1e-9);
    EXPECT_DOUBLE_EQ(web->viewWidth(), 500);
    EXPECT_NEAR(web->y + web->viewHeight(), 40 + 400 - 5, 1e-9);
    // Drawn above every display object: on top of the stage, above the popover's screen.
    EXPECT_GT(app.stage().indexOf(web.get()), app.stage().indexOf(screen.get()));
}

TEST_F(PopoverFixture, WithoutOptionsItSaysSoAndFillsTheContentArea) {
    pop = InfoPopover::create(std::nullopt);
    screen->insert(pop);
    EXPECT_TRUE(printed(app, "Please supply a list of InfoPopover options!"));
    EXPECT_DOUBLE_EQ(pop->panel->width(), 750);
    EXPECT_DOUBLE_EQ(pop->panel->height(), 480);
    EXPECT_EQ(pop->titleText->text(), "");
    auto web = pop->webView();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->status(), engine::widgets::WebViewStatus::Empty);  // a plain message, no failure
    EXPECT_DOUBLE_EQ(web->viewWidth(), 750);
}

TEST_F(PopoverFixture, TapsOnThePanelAndEarlyTapsOnTheOverlayLeaveItOpen) {
    open();
    app.tap(375, 420);  // on the panel, below the page
    app.tap(60, 240);   // on the grey area, but within the first 500 ms
    EXPECT_TRUE(pop->isOpen());
    app.wait(600);
    app.tap(375, 420);
    EXPECT_TRUE(pop->isOpen());
    EXPECT_NE(currentWebPopup(), nullptr);
}

TEST_F(PopoverFixture, TheCloseMarkOrTheArmedOverlayClosesItAndItsWebView) {
    for (bool viaMark : {true, false}) {
        open();
        std::weak_ptr<InfoPopover> weak = pop;
        app.wait(600);
        if (viaMark) {
            auto p = centreOf(*pop->closeMark);
            pop = nullptr;
            app.tap(p.x, p.y);
        } else {
            pop = nullptr;
            app.tap(60, 240);
        }
        app.wait(20);
        EXPECT_TRUE(weak.expired()) << (viaMark ? "close mark" : "overlay");
        EXPECT_EQ(currentWebPopup(), nullptr);
        EXPECT_EQ(screen->numChildren(), 0u);
    }
}

TEST_F(PopoverFixture, ClosingTwiceOrAfterTheScreenWentIsHarmless) {
    open();
    pop->close();
    EXPECT_FALSE(pop->isOpen());
    EXPECT_EQ(currentWebPopup(), nullptr);
    pop->close();
    app.wait(20);

    // A popover that goes with its screen takes its web view along; a later close leaves alone the
    // popup that someone else has opened meanwhile.
    open();
    screen->removeSelf();
    app.wait(20);
    EXPECT_FALSE(pop->isOpen());
    EXPECT_EQ(currentWebPopup(), nullptr);
    engine::widgets::WebPopupOptions other;
    other.url = "content/DMEExplanation.html";
    auto otherView = engine::widgets::showWebPopup(other);
    pop->close();
    EXPECT_EQ(currentWebPopup(), otherView);
}

TEST_F(PopoverFixture, ANewPopoverReplacesTheOlderOnesWebView) {
    open();
    auto first = pop;
    open();
    EXPECT_EQ(first->webView(), nullptr);
    EXPECT_NE(pop->webView(), nullptr);
    first->close();  // the newer view stays
    EXPECT_EQ(currentWebPopup(), pop->webView());
}

}  // namespace
