// The DME visualizer: the distances and how they are written, the screen's measures on different
// windows (and with a safe-area inset, which only a device has), where the labels beside the triangle
// go, the side panel's slide, and the explanation popover through the screen's lifecycle.
#include <gtest/gtest.h>

#include <cmath>

#include "ShellTestHelpers.h"
#include "TestApp.h"
#include "UIComponents/InfoPopover.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/widgets/WebView.h"
#include "scenes/DMEScene.h"

using app::DMEScene;
using testing_support::TestApp;

namespace {

constexpr const char* kDME = "scenes.DMEScene";
constexpr const char* kMenu = "scenes.MainMenuScene";

struct DMEFixture : ::testing::Test {
    explicit DMEFixture(platform::HeadlessPlatform::Options o = {}) : t(std::move(o)) {}
    TestApp t;

    void SetUp() override { t.startApp(); }
    void enter() {
        engine::SceneOptions o;
        o.effect = engine::SceneEffect::SlideFromRight;
        t.runtime().scenes().gotoScene(kDME, o);
        shell_test::settle(t);
        ASSERT_EQ(t.runtime().scenes().currentName(), kDME);
    }
    std::shared_ptr<DMEScene> scene() {
        return std::dynamic_pointer_cast<DMEScene>(t.runtime().scenes().sceneObject(kDME));
    }
    const DMEScene::Parts& parts() { return *scene()->parts(); }
    // Grabs the aircraft at its centre and drags it to (x, y).
    void dragAircraftTo(double x, double y) {
        const auto& a = *parts().aircraft;
        t.drag(a.x, a.y, x, y, 200);
    }
    std::string text(const std::string& name) {
        auto* o = dynamic_cast<engine::Text*>(shell_test::find(t, name));
        return o ? o->text() : "<no " + name + ">";
    }
};

// ---------------------------------------------------------------------------------------------------

TEST(DMEDistances, AreWrittenInTheirShortestForm) {
    struct Case {
        double dx, up;  // aircraft from the station: units across (negative: left), units up
        const char *altitude, *ground, *slant;
    } cases[] = {
        {-100, 10, "800 ft", "13.2NM", "13.2NM DME"},
        {0, 12, "960 ft", "0NM", "0.2NM DME"},
        {-38, 0, "0 ft", "5NM", "5NM DME"},
        {38, 0, "0 ft", "5NM", "5NM DME"},                // the same on the far side
        {-115, 210, "16800 ft", "15.1NM", "15.4NM DME"},  // where the aircraft starts on a 750-wide screen
        {0, 0.00625, "1 ft", "0NM", "0NM DME"},           // half a foot rounds up
    };
    const double xs = 490, ys = 450;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.up));
        const auto d = DMEScene::shownDistances(xs + c.dx, ys - c.up, xs, ys);
        EXPECT_EQ(DMEScene::altitudeText(d.altitude), c.altitude);
        EXPECT_EQ(DMEScene::groundDistanceText(d.groundDistance), c.ground);
        EXPECT_EQ(DMEScene::slantRangeText(d.slantRange), c.slant);
    }
    // Slant range from the true feet, not from the rounded miles.
    const auto raw = DMEScene::distances(0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(raw.altitude, 320);
    EXPECT_DOUBLE_EQ(raw.groundDistance, 2400.0 / 6076);
    EXPECT_DOUBLE_EQ(raw.slantRange, std::sqrt(2400.0 * 2400 + 320 * 320) / 6076);
}

// ---------------------------------------------------------------------------------------------------

TEST(DMEGeometry, FollowsTheVisibleScreen) {
    struct Case {
        int w, h;
        double safeLeft;
        double left, top, right, panelWidth, groundY, stationX, closedX;
    } cases[] = {
        {1500, 960, 0, 0, 0, 750, 260, 450, 490, -232},
        {1440, 1080, 0, 0, -41.25, 750, 260, 450, 490, -232},  // 4:3, bars above and below
        {2400, 1080, 0, -475.0 / 3, 0, 2725.0 / 3, 260, 450, 2420.0 / 3, -475.0 / 3 - 232},  // 20:9
        // With a notch on the left: the content area is centred in the safe area, the panel reaches
        // under the notch to the window's edge.
        {2400, 1080, 30, -520.0 / 3, 0, 2680.0 / 3, 290, 450, 2330.0 / 3, -520.0 / 3 - 232},
        // A desktop window five times wider than high: the station would stand beyond the right edge.
        {3000, 600, 0, -825, 0, 1575, 260, 450, 1575 - 50, -825 - 232},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " inset " +
                     std::to_string(c.safeLeft));
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = c.w;
        o.pixelHeight = c.h;
        TestApp t(o);
        const double ppu = engine::Display::letterbox(c.w, c.h).pixelsPerUnit;  // the same with the notch
        engine::Display d = engine::Display::letterboxSafe(c.w, c.h, c.safeLeft * ppu, 0, 0, 0);
        t.runtime().setDisplay(d);
        t.startApp();
        t.runtime().scenes().gotoScene(kDME);
        t.wait(100);
        auto s = std::dynamic_pointer_cast<DMEScene>(t.runtime().scenes().sceneObject(kDME));
        const auto& g = s->geometry();
        EXPECT_NEAR(g.screen.left, c.left, 1e-9);
        EXPECT_NEAR(g.topLimit, c.top, 1e-9);
        EXPECT_NEAR(g.rightLimit, c.right, 1e-9);
        EXPECT_NEAR(g.panelWidth, c.panelWidth, 1e-9);
        EXPECT_NEAR(g.groundY, c.groundY, 1e-9);
        EXPECT_NEAR(g.stationX, c.stationX, 1e-9);
        const auto& p = *s->parts();
        EXPECT_NEAR(p.panel->closedX(), c.closedX, 1e-9);
        EXPECT_NEAR(p.leftLimit, c.left + c.panelWidth, 1e-9);
        // Built on those measures: the station on the ground line, the panel down the left edge, the
        // captions clear of the notch, and ground and sky meeting at the ground line.
        EXPECT_NEAR(p.station->x, c.stationX, 1e-9);
        EXPECT_NEAR(p.station->y, 450, 1e-9);
        auto* bg = shell_test::find(t, "panelBackground");
        EXPECT_NEAR(bg->contentBounds().width(), c.panelWidth, 1e-9);
        EXPECT_NEAR(bg->contentBounds().height(), d.actualContentHeight + d.safeTop + d.safeBottom, 1e-9);
        EXPECT_NEAR(shell_test::find(t, "altitudeCaption")->contentBounds().xMin, c.left + 20 + c.safeLeft,
                    1e-9);
        for (const char* caption : {"altitudeCaption", "groundDistanceCaption", "slantRangeCaption"})
            EXPECT_LE(shell_test::find(t, caption)->contentBounds().xMax,
                      c.left + c.panelWidth - app::DMEGeometry::handleWidth - 10 + 1e-9)
                << caption << " runs into the handle";
        EXPECT_NEAR(shell_test::find(t, "sky")->contentBounds().yMax, 450, 1e-9);
        auto ground = shell_test::find(t, "ground")->contentBounds();
        EXPECT_NEAR(ground.yMin, 450, 1e-9);
        EXPECT_NEAR(ground.yMax, c.top + d.actualContentHeight, 1e-9);
        EXPECT_NEAR(ground.width(), d.actualContentWidth + d.safeLeft, 1e-9)
            << "the ground reaches under the notch";
    }
}

TEST_F(DMEFixture, MeasuresAgainAfterTheWindowChangesShape) {
    enter();
    EXPECT_NEAR(scene()->geometry().stationX, 490, 1e-9);
    // A desktop window pulled wider: the screen is built again for the new shape.
    t.runtime().setDisplay(engine::Display::letterbox(2400, 1080));
    ASSERT_TRUE(t.runtime().scenes().reloadCurrent());
    EXPECT_NEAR(scene()->geometry().stationX, 2420.0 / 3, 1e-9);
    EXPECT_NEAR(parts().station->x, 2420.0 / 3, 1e-9);
}

// ---------------------------------------------------------------------------------------------------

TEST_F(DMEFixture, LabelsStandBesideTheTriangle) {
    enter();
    struct Case {
        double x, y;  // where the aircraft is dragged (station at 490, 450)
        double slantX;
        bool groundLabelOnGround;
        double groundX;  // the ground label's centre
    } cases[] = {
        // Far left of the station: all on its right, the ground label below the line, moved out just
        // clear of the station.
        {320, 200, 320 + 0.75 * 133, true, 0},
        // Right of the station: the slant label to the aircraft's left.
        {680, 100, 680 - 0.75 * 133, true, (680 + 490) / 2.0},
        // Close: the ground label rises above the line.
        {450, 300, 450 + 0.75 * 133, false, (450 + 490) / 2.0},
        {490, 300, 490 - 0.75 * 133, false, 490},  // straight above
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        dragAircraftTo(c.x, c.y);
        const auto& labels = *parts().labels;
        ASSERT_NEAR(parts().aircraft->x, c.x, 1e-9);
        auto alt = labels.altitudeLabel()->contentBounds();
        EXPECT_NEAR((alt.xMin + alt.xMax) / 2, c.x, 1e-9);
        EXPECT_NEAR((alt.yMin + alt.yMax) / 2, c.y - 44, 1e-9);
        auto slant = labels.slantRangeLabel()->contentBounds();
        EXPECT_NEAR((slant.xMin + slant.xMax) / 2, c.slantX, 1e-9);
        EXPECT_NEAR((slant.yMin + slant.yMax) / 2, (c.y + 450) / 2, 1e-9);
        auto* ground = labels.groundDistanceLabel();
        auto gb = ground->contentBounds();
        const double groundX = c.groundX ? c.groundX : 490 - 50 - gb.width() / 2 - 3;
        EXPECT_NEAR((gb.xMin + gb.xMax) / 2, groundX, 1e-9);
        EXPECT_EQ(labels.isGroundDistanceOnGround(), c.groundLabelOnGround);
        if (c.groundLabelOnGround) {
            EXPECT_NEAR(gb.yMin, 450, 1e-9);
            EXPECT_EQ(ground->color(), engine::Color::rgb(1, 1, 1));
        } else {
            EXPECT_NEAR(gb.yMax, 450 - 26, 1e-9);
            EXPECT_EQ(ground->color(), engine::Color::rgb(0, 0, 0));
        }
        // The panel and the labels say the same.
        EXPECT_EQ(text("altitudeLabel"), text("altitudeValue"));
        EXPECT_EQ(text("slantRangeLabel"), text("slantRangeValue"));
        EXPECT_EQ(text("groundDistanceLabel"), text("groundDistanceValue"));
    }
}

TEST_F(DMEFixture, HeightLabelStaysWholeOnTheScreen) {
    enter();
    // Up against the top and right edges: the whole aircraft stays on the screen, and its height
    // label, with no room above it, stands beside it instead of leaving the screen.
    t.drag(375, 230, 760, -30, 200);  // grabbed 10 above the centre, pulled past the corner
    ASSERT_NEAR(parts().aircraft->x, 750 - 133.0 / 2, 1e-9);
    ASSERT_NEAR(parts().aircraft->y, 22, 1e-9);
    EXPECT_GE(parts().aircraft->contentBounds().yMin, -1e-9);
    EXPECT_LE(parts().aircraft->contentBounds().xMax, 750 + 1e-9);
    auto b = parts().labels->altitudeLabel()->contentBounds();
    EXPECT_GE(b.yMin, -1e-9);
    EXPECT_LE(b.xMax, parts().aircraft->x - 133.0 / 2 + 1e-9) << "left of the aircraft";
    EXPECT_EQ(parts().labels->altitudeLabel()->text(), "34240 ft");
    // Against the open panel: right of its edge, not over it.
    t.drag(683.5, 32, 200, 110, 200);  // grabbed 10 below the centre
    ASSERT_NEAR(parts().aircraft->x, 260, 1e-9);
    b = parts().labels->altitudeLabel()->contentBounds();
    EXPECT_NEAR(b.xMin, 260, 1e-9);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 100 - 44, 1e-9);
}

// Over the whole drag range, with the panel open and slid away, on three window shapes: no label
// covers another, the aircraft or the station, and each is whole on the screen, right of the panel.
TEST(DMELabels, NeverOverlapNorLeaveTheScreenAnywhereTheAircraftIsDragged) {
    const struct Window { int w, h; } windows[] = {{1500, 960}, {2048, 1536}, {2532, 1170}};
    for (const auto& win : windows) {
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = win.w;
        o.pixelHeight = win.h;
        TestApp t(o);
        t.startApp();
        t.runtime().scenes().gotoScene(kDME);
        shell_test::settle(t);
        auto s = std::dynamic_pointer_cast<DMEScene>(t.runtime().scenes().sceneObject(kDME));
        ASSERT_NE(s, nullptr);
        for (bool panelOpen : {true, false}) {
            if (!panelOpen) {
                auto* handle = shell_test::find(t, "dividerArrow");
                ASSERT_NE(handle, nullptr);
                engine::Bounds hb = handle->contentBounds();
                t.tap((hb.xMin + hb.xMax) / 2, (hb.yMin + hb.yMax) / 2);
                t.wait(400);
            }
            const auto& p = *s->parts();
            const auto& lim = p.aircraft->limits;
            ASSERT_EQ(p.panel->isOpen(), panelOpen);
            const engine::Bounds screen{s->geometry().screen.left, s->geometry().screen.top,
                                        s->geometry().screen.right(), s->geometry().screen.bottom()};
            for (int i = 0; i <= 10; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const double x = lim.left + (lim.right - lim.left) * i / 10;
                    const double y = lim.top + (lim.bottom - lim.top) * j / 8;
                    // Grabbed right of its centre: at the left limit its other half lies under the panel.
                    t.drag(p.aircraft->x + 30, p.aircraft->y, x + 30, y, 100);
                    SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h) +
                                 (panelOpen ? " open " : " away ") + std::to_string(p.aircraft->x) + ", " +
                                 std::to_string(p.aircraft->y));
                    ASSERT_NEAR(p.aircraft->x, x, 1e-6);
                    ASSERT_NEAR(p.aircraft->y, y, 1e-6);
                    const engine::Bounds aircraft{x - 133.0 / 2, y - 22, x + 133.0 / 2, y + 22};
                    const engine::Bounds station = p.station->contentBounds();
                    const engine::Text* labels[] = {p.labels->altitudeLabel(), p.labels->slantRangeLabel(),
                                                    p.labels->groundDistanceLabel()};
                    auto overlaps = [](const engine::Bounds& a, const engine::Bounds& b) {
                        return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > 1e-6 &&
                               std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > 1e-6;
                    };
                    for (int k = 0; k < 3; ++k) {
                        const engine::Bounds b = labels[k]->contentBounds();
                        EXPECT_FALSE(overlaps(b, aircraft)) << labels[k]->name << " on the aircraft";
                        EXPECT_FALSE(overlaps(b, station)) << labels[k]->name << " on the station";
                        EXPECT_GE(b.xMin, std::max(screen.xMin, p.leftLimit) - 1e-6) << labels[k]->name;
                        EXPECT_LE(b.xMax, screen.xMax + 1e-6) << labels[k]->name;
                        EXPECT_GE(b.yMin, screen.yMin - 1e-6) << labels[k]->name;
                        EXPECT_LE(b.yMax, screen.yMax + 1e-6) << labels[k]->name;
                        for (int m = k + 1; m < 3; ++m)
                            EXPECT_FALSE(overlaps(b, labels[m]->contentBounds()))
                                << labels[k]->name << " on " << labels[m]->name;
                    }
                    if (::testing::Test::HasFailure()) return;
                }
        }
    }
}

TEST(DMEWideWindow, SlantRangeLabelStaysOnTheScreen) {
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = 2400;
    o.pixelHeight = 1080;
    TestApp t(o);
    t.startApp();
    t.runtime().scenes().gotoScene(kDME);
    t.wait(100);
    auto s = std::dynamic_pointer_cast<DMEScene>(t.runtime().scenes().sceneObject(kDME));
    const double right = s->geometry().rightLimit;  // 908.3, the station at 806.7
    t.drag(375, 240, 790, 300, 200);
    auto b = s->parts()->labels->slantRangeLabel()->contentBounds();
    EXPECT_NEAR(b.xMax, right, 1e-9);
}

// ---------------------------------------------------------------------------------------------------

TEST_F(DMEFixture, PanelSlidesAwayAndBackWhileObserversKnowAtOnce) {
    enter();
    std::vector<bool> seen;
    parts().panel->addPanelOpenCloseObserver([&seen](bool open) { seen.push_back(open); });
    parts().panel->addPanelOpenCloseObserver(nullptr);  // ignored
    auto& panel = *parts().panel;

    shell_test::tapOn(t, "panelHandle");
    ASSERT_EQ(seen, std::vector<bool>{false});
    EXPECT_NEAR(parts().leftLimit, 28, 1e-9);
    EXPECT_GT(panel.x, -232);  // still on its way
    EXPECT_LT(panel.x, 0);
    t.wait(220);
    EXPECT_NEAR(panel.x, -232, 1e-9);
    EXPECT_NEAR(panel.arrow()->rotation, 180, 1e-9);

    // The aircraft into the space the panel gave up, then the panel back over it.
    dragAircraftTo(100, 300);
    ASSERT_NEAR(parts().aircraft->x, 100, 1e-9);
    t.tap(14, 240);  // the handle, at the left edge now
    ASSERT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_NEAR(parts().aircraft->x, 260, 1e-9);
    EXPECT_EQ(text("groundDistanceValue"), "30.3NM");  // (490 - 260) x 800 ft
    t.wait(220);
    EXPECT_NEAR(panel.x, 0, 1e-9);
    EXPECT_NEAR(panel.arrow()->rotation, 0, 1e-9);
}

TEST_F(DMEFixture, PanelTakesTheTouchesThatLandOnIt) {
    enter();
    dragAircraftTo(300, 300);
    // The aircraft's left wing lies under the open panel: a finger there moves nothing.
    t.drag(240, 300, 500, 300, 200);
    EXPECT_NEAR(parts().aircraft->x, 300, 1e-9);
    EXPECT_FALSE(parts().aircraft->isDragged());
}

// ---------------------------------------------------------------------------------------------------

struct DMEAndroid : DMEFixture {
    DMEAndroid() : DMEFixture(shell_test::on("android")) {}
};

TEST_F(DMEAndroid, BackClosesThePopoverFirstThenLeaves) {
    enter();
    shell_test::tapOn(t, "explainBtn");
    ASSERT_TRUE(scene()->isPopoverOpen());
    auto popover = parts().popover.lock();
    EXPECT_EQ(popover->titleText->text(), "DME Distance Explanation");
    EXPECT_NEAR(popover->panel->width(), 600, 1e-9);
    EXPECT_NEAR(popover->panel->height(), 384, 1e-9);
    auto web = engine::widgets::currentWebPopup();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "content/DMEExplanation.html");
    EXPECT_EQ(web->status(), engine::widgets::WebViewStatus::Local);
    popover.reset();

    t.key("left");
    EXPECT_FALSE(scene()->isPopoverOpen());
    EXPECT_EQ(engine::widgets::currentWebPopup(), nullptr);
    shell_test::settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), kDME);
    t.key("left");
    shell_test::settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), kMenu);
}

TEST_F(DMEAndroid, PopoverClosedByItselfCountsAsClosed) {
    for (const char* how : {"close mark", "overlay"}) {
        SCOPED_TRACE(how);
        enter();
        shell_test::tapOn(t, "explainBtn");
        ASSERT_TRUE(scene()->isPopoverOpen());
        t.wait(600);  // the overlay takes taps from 500 ms on
        if (std::string(how) == "close mark")
            shell_test::tapOn(t, "popoverClose");
        else
            t.tap(720, 460);
        EXPECT_FALSE(scene()->isPopoverOpen());
        t.key("left");
        shell_test::settle(t);
        EXPECT_EQ(t.runtime().scenes().currentName(), kMenu);
    }
}

TEST_F(DMEAndroid, LeavingWithThePopoverOpenClosesItAndTheNextVisitStartsAfresh) {
    enter();
    shell_test::tapOn(t, "explainBtn");
    ASSERT_TRUE(scene()->isPopoverOpen());
    t.key("up");  // menu: leaves even with the popover open
    shell_test::settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), kMenu);
    EXPECT_EQ(engine::widgets::currentWebPopup(), nullptr);
    EXPECT_EQ(shell_test::find(t, "InfoPopover"), nullptr);

    enter();
    EXPECT_TRUE(parts().panel->isOpen());
    EXPECT_FALSE(scene()->isPopoverOpen());
    EXPECT_NEAR(parts().panel->x, 0, 1e-9);
    EXPECT_NEAR(parts().aircraft->x, 375, 1e-9);
}

TEST_F(DMEFixture, DesktopKeysDoNothingAndBackButtonLeaves) {
    enter();
    t.key("left");
    t.key("up");
    shell_test::settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), kDME);
    shell_test::tapOn(t, "closeBtn");
    shell_test::settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), kMenu);
}

}  // namespace
