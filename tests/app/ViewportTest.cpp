/*
 * Drives a viewport over a map with touches, wheel turns and direct calls, then reads back where
 * the map lies on screen. Zoom is a scale on a layer between window and map, while panning and
 * centring move the map inside that layer, so the two can be checked apart. After each such
 * operation the map's bg is clamped to keep covering the window, which is why many checks compare
 * its edges with the window's. A test that needs a known view sets the zoom first and centres
 * afterwards, since a change of zoom can itself move the map.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UIComponents/Viewport.h"
#include "WorldFixture.h"

namespace {

using world_test::WorldTest;

// Window 400 x 300 centred on the content area: it spans x 175..575 and y 90..390 on screen.
class ViewportTest : public WorldTest {
   protected:
    static constexpr double kLeft = 175, kRight = 575, kTop = 90, kBottom = 390;
    std::shared_ptr<app::Viewport> vp;

    void SetUp() override { vp = putMapInViewport(400, 300); }

    // Where the map's bg lies on screen.
    engine::Bounds bgOnScreen() const {
        // Two opposite corners are enough because the map is scaled and moved but not rotated. The
        // result includes both the zoom and the pan.
        engine::Bounds b;
        b.add(map->bg->localToContent(0, 0));
        b.add(map->bg->localToContent(map->bg->width(), map->bg->height()));
        return b;
    }
    // The map point under a screen point.
    engine::Point mapPointAt(double cx, double cy) const { return map->contentToLocal(cx, cy); }
};

TEST_F(ViewportTest, RefusesToBuildWithoutACanvas) {
    // The result is dropped so that the next prints() holds just what create printed.
    prints();
    EXPECT_EQ(app::Viewport::create(nullptr, 100, 100), nullptr);
    EXPECT_EQ(prints(),
              (std::vector<std::string>{"you must supply a canvas display group to the viewport!"}));
}

TEST_F(ViewportTest, BuildsAWindowAroundTheCanvas) {
    EXPECT_EQ(vp->type(), engine::ObjType::Container);  // clips
    EXPECT_DOUBLE_EQ(vp->clipWidth, 400);
    ASSERT_EQ(vp->numChildren(), 2u);
    EXPECT_EQ(vp->child(0), vp->windowBackground.get());
    // The map hangs in the zoom layer and not directly in the viewport, so scaling leaves the
    // map's own x and y alone.
    EXPECT_EQ(map->parent(), vp->zoomLayer.get());
    EXPECT_DOUBLE_EQ(map->x, 0);  // put in without moving it
    EXPECT_DOUBLE_EQ(vp->zoom(), 1);
}

TEST_F(ViewportTest, ScaleToClampsTheZoom) {
    struct Case {
        double before, request, zoom;
    };
    // The zoom stays within 0.3125 (1 / 3.2) and 1: a request for 0.1 gives 0.3125 and one for 2
    // gives 1. The last three rows reach 0.5 from below and from above, as the request is absolute
    // and not a factor on the current zoom.
    const Case cases[] = {{1, 0.1, 0.3125}, {0.5, 2, 1}, {0.3125, 0.5, 0.5}, {1, 0.5, 0.5}, {0.7, 0.5, 0.5}};
    for (const auto& c : cases) {
        vp->scaleTo(c.before);
        vp->scaleTo(c.request);
        EXPECT_DOUBLE_EQ(vp->zoom(), c.zoom) << c.before << " -> " << c.request;
        EXPECT_DOUBLE_EQ(vp->zoomLayer->yScale, c.zoom);
    }
}

TEST_F(ViewportTest, PinchDoublesTheZoomFromItsStartCappedAtOne) {
    struct Case {
        double start, end;
    };
    const Case cases[] = {{0.4, 0.8}, {0.3125, 0.625}, {0.6, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start);
        vp->scaleTo(c.start);
        vp->centerCanvasAtPoint(500, 400);
        down(325, 240, 1);
        down(425, 240, 2);  // 100 apart
        move(400, 240, 2);  // 75 apart: three quarters
        // The zoom is the start zoom times the ratio of the finger distances, clamped afterwards.
        // From 0.4 this is 0.3, held at 0.3125.
        EXPECT_NEAR(vp->zoom(), std::max(0.3125, c.start * 0.75), 1e-12);
        move(475, 240, 2);
        move(275, 240, 1);  // 200 apart
        // The clamp on the way must not become the new base: 0.4 x 200 / 100 is 0.8, whereas going
        // on from the clamped 0.3125 at 75 apart would give about 0.83. From 0.6 the doubled 1.2
        // is capped at 1.
        EXPECT_NEAR(vp->zoom(), c.end, 1e-12);
        up(275, 240, 1);
        up(475, 240, 2);
    }
}

TEST_F(ViewportTest, APinchZoomsAboutTheWindowCentreAndOneFingerPansAfterIt) {
    vp->scaleTo(0.5);
    vp->centerCanvasAtPoint(500, 400);
    down(325, 240, 1);
    down(425, 240, 2);
    move(475, 240, 2);
    move(275, 240, 1);
    EXPECT_DOUBLE_EQ(vp->zoom(), 1);
    // The fingers go from 100 to 200 apart, one after the other, so their midpoint wanders to 400
    // in between. The fixed point is the window's centre and not that midpoint.
    const engine::Point centre = mapPointAt(375, 240);
    EXPECT_NEAR(centre.x, 500, 1e-9);  // the centre stays on the same map point
    EXPECT_NEAR(centre.y, 400, 1e-9);

    // Lifting one finger: the other pans from where it is, without a jump.
    up(475, 240, 2);
    // Taken after the lift, at the remaining finger's last position, so a jump caused by the lift
    // or by the next move would show as a difference.
    const engine::Point before = mapPointAt(275, 240);
    move(295, 250, 1);
    const engine::Point after = mapPointAt(295, 250);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    up(295, 250, 1);

    // A new pinch starts from the current zoom; three fingers do not zoom.
    down(325, 240, 1);
    down(425, 240, 2);
    down(375, 300, 3);
    move(475, 240, 2);
    // The third finger suspends the pinch: the spread from 100 to 150 has no effect while it is
    // down.
    EXPECT_DOUBLE_EQ(vp->zoom(), 1);
    up(375, 300, 3);
    move(400, 240, 2);
    // With two fingers left the pinch still measures from its first distance: 75 / 100 gives 0.75.
    // Measured from the 150 at which the third finger left, it would be 0.5.
    EXPECT_NEAR(vp->zoom(), 0.75, 1e-12);
    up(400, 240, 2);
    up(325, 240, 1);
}

TEST_F(ViewportTest, AFingerThatBeganOutsideIsNotCountedWhenItCrossesTheMap) {
    // 0.7 lies away from both zoom limits, so an unwanted pinch in either direction would change
    // it.
    vp->scaleTo(0.7);
    vp->centerCanvasAtPoint(500, 400);
    down(300, 200, 1);
    // A second finger starts left of the window (on the panel), crosses the map and ends outside.
    down(100, 240, 2);
    move(300, 240, 2);
    move(450, 260, 2);
    move(650, 260, 2);
    up(650, 260, 2);
    up(300, 200, 1);
    // From now on a single finger pans one-to-one and never pinches.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Two rounds, because a touch left on the books by the first drag would turn the second
        // one into a pinch. The finger uses an id that neither earlier touch had.
        const engine::Point grabbed = mapPointAt(300, 200);
        down(300, 200, 3);
        move(340, 170, 3);
        move(360, 150, 3);
        EXPECT_DOUBLE_EQ(vp->zoom(), 0.7);
        const engine::Point under = mapPointAt(360, 150);
        EXPECT_NEAR(under.x, grabbed.x, 1e-9);
        EXPECT_NEAR(under.y, grabbed.y, 1e-9);
        up(360, 150, 3);
    }
}

TEST_F(ViewportTest, DraggedCanvasFollowsTheFingerAndStopsAtTheEdges) {
    for (double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        vp->scaleTo(zoom);
        vp->centerCanvasAtPoint(500, 400);
        const engine::Point grabbed = mapPointAt(300, 200);
        down(300, 200);
        // The map's own offset has to change by more than the finger does when zoomed out: 30
        // units on screen are 60 map units at zoom 0.5.
        move(330, 180);
        const engine::Point under = mapPointAt(330, 180);
        EXPECT_NEAR(under.x, grabbed.x, 1e-9);  // one-to-one on screen
        EXPECT_NEAR(under.y, grabbed.y, 1e-9);
        move(2000, 1500);  // far past the top-left corner of the map
        EXPECT_NEAR(bgOnScreen().xMin, kLeft, 1e-9);
        EXPECT_NEAR(bgOnScreen().yMin, kTop, 1e-9);
        // Still the same touch: after being stopped at one corner, the drag must be able to carry
        // the map to the opposite one.
        move(-2000, -1500);
        EXPECT_NEAR(bgOnScreen().xMax, kRight, 1e-9);
        EXPECT_NEAR(bgOnScreen().yMax, kBottom, 1e-9);
        up(-2000, -1500);
    }
}

TEST_F(ViewportTest, AtMinimumZoomACanvasThreePointTwoWindowsHighFillsTheWindowHeight) {
    auto tall = app::MapArea::create((400 + 95) * 3.2, 300 * 3.2);
    auto v = app::Viewport::create(tall, 400, 300);
    v->x = 375;
    v->y = 240;
    // The fixture's viewport sits at the same place, so it is taken off the stage to leave the
    // touches to v.
    vp->removeSelf();
    app.stage().insert(v);
    v->scaleTo(0.1);
    // At this zoom the height is 960 x 0.3125 = 300, exactly the window's, so a vertical drag has
    // no room in either direction.
    EXPECT_DOUBLE_EQ(v->zoom(), 0.3125);
    v->centerCanvasAtPoint(tall->bg->width() / 2, tall->bg->height() / 2);
    auto bg = [&] {
        engine::Bounds b;
        b.add(tall->bg->localToContent(0, 0));
        b.add(tall->bg->localToContent(tall->bg->width(), tall->bg->height()));
        return b;
    };
    EXPECT_NEAR(bg().yMin, kTop, 1e-9);
    EXPECT_NEAR(bg().yMax, kBottom, 1e-9);
    // No vertical scrolling; horizontally 95 x 3.2 x 0.3125 = 95 units of play remain.
    app.drag(375, 240, 400, 100, 100);
    EXPECT_NEAR(bg().yMin, kTop, 1e-9);
    EXPECT_NEAR(bg().yMax, kBottom, 1e-9);
    app.drag(375, 240, 375, 380, 100);
    EXPECT_NEAR(bg().yMin, kTop, 1e-9);
    EXPECT_NEAR(bg().xMax - bg().xMin, 495, 1e-9);
}

TEST_F(ViewportTest, CenteringIsClampedAtTheMapCorners) {
    vp->centerCanvasAtPoint(500, 400);
    EXPECT_NEAR(mapPointAt(375, 240).x, 500, 1e-9);
    EXPECT_NEAR(mapPointAt(375, 240).y, 400, 1e-9);
    vp->scaleTo(0.5);
    // Centring on the corner itself would leave three quarters of the window uncovered, so the
    // clamp moves the map back.
    vp->centerCanvasAtPoint(0, 0);  // the corner stays at the window's corner
    EXPECT_NEAR(bgOnScreen().xMin, kLeft, 1e-9);
    EXPECT_NEAR(bgOnScreen().yMin, kTop, 1e-9);
    vp->centerCanvasAtPoint(1000, 800);
    EXPECT_NEAR(bgOnScreen().xMax, kRight, 1e-9);
    EXPECT_NEAR(bgOnScreen().yMax, kBottom, 1e-9);
}

TEST_F(ViewportTest, CenterOnTakesOnlyDirectChildrenOfTheCanvas) {
    auto marker = engine::newCircle(map.get(), 700, 600, 5);
    auto nested = engine::newGroup(map.get());
    // A descendant of the map, but its parent is the group. centerOn refuses it, prints the reason
    // and leaves the map where it was.
    auto inner = engine::newCircle(nested.get(), 300, 300, 5);
    vp->centerCanvasAtPoint(500, 400);
    const double cx = map->x, cy = map->y;
    prints();
    EXPECT_FALSE(vp->centerOn(inner.get()));
    EXPECT_EQ(prints(), (std::vector<std::string>{"obj is not a child of the canvas, can't center on it"}));
    EXPECT_DOUBLE_EQ(map->x, cx);
    EXPECT_DOUBLE_EQ(map->y, cy);
    EXPECT_FALSE(vp->centerOn(nullptr));
    EXPECT_TRUE(vp->centerOn(marker.get()));
    EXPECT_NEAR(mapPointAt(375, 240).x, 700, 1e-9);
    EXPECT_NEAR(mapPointAt(375, 240).y, 600, 1e-9);
}

TEST_F(ViewportTest, KeepInViewScrollsJustEnough) {
    auto plane = engine::newCircle(map.get(), 500, 400, 5);
    vp->centerCanvasAtPoint(500, 400);
    const double cx = map->x, cy = map->y;
    vp->keepInView(plane.get());  // already inside
    EXPECT_DOUBLE_EQ(map->x, cx);
    EXPECT_DOUBLE_EQ(map->y, cy);

    plane->x = 750;  // 50 beyond the right edge (window shows map x 300..700)
    plane->y = 200;  // 50 above the top edge (map y 250..550)
    // Each axis scrolls by its own shortfall, here 50 left and 50 down, which leaves the plane on
    // the window's edge and not in its centre.
    vp->keepInView(plane.get());
    const engine::Point onScreen = plane->localToContent(0, 0);
    EXPECT_NEAR(onScreen.x, kRight, 1e-9);
    EXPECT_NEAR(onScreen.y, kTop, 1e-9);

    vp->scaleTo(0.5);
    plane->x = 20;  // near the map's corner, at half zoom: brought to the window's corner
    plane->y = 20;
    vp->keepInView(plane.get());
    const engine::Point corner = plane->localToContent(0, 0);
    EXPECT_NEAR(corner.x, kLeft, 1e-9);
    EXPECT_NEAR(corner.y, kTop, 1e-9);
    // The plane is 20 map units from the map's edges, so those edges lie 10 screen units outside
    // the window. Hence a bound and not an equality.
    EXPECT_LE(bgOnScreen().xMin, kLeft);  // the map still covers the window
    EXPECT_LE(bgOnScreen().yMin, kTop);
}

TEST_F(ViewportTest, CanvasWithoutBgIsReportedAtEveryClamp) {
    auto plain = engine::newGroup();
    auto v = app::Viewport::create(plain, 200, 200);
    prints();
    v->centerCanvasAtPoint(40, 50);
    v->scaleTo(0.5);
    EXPECT_DOUBLE_EQ(plain->x, -40);  // stays where the operation put it
    // One line from centring and one from scaling. Without bg there is nothing to clamp against,
    // so both operations still take effect.
    EXPECT_EQ(prints(), (std::vector<std::string>(2, "you must suply a child named 'bg' to canvas!")));
}

TEST_F(ViewportTest, MouseWheelZoomsAboutTheWindowCentreThenClamps) {
    vp->scaleTo(0.5);
    vp->centerCanvasAtPoint(500, 400);
    app.runtime().injectWheel(375, 240, 1);
    EXPECT_NEAR(vp->zoom(), 0.5 * app::Viewport::kWheelZoomStep, 1e-12);
    EXPECT_NEAR(mapPointAt(375, 240).x, 500, 1e-9);
    EXPECT_NEAR(mapPointAt(375, 240).y, 400, 1e-9);
    // Twenty steps in and forty steps out overshoot the range, and the zoom stops at its two
    // limits.
    app.runtime().injectWheel(200, 100, 20);
    EXPECT_DOUBLE_EQ(vp->zoom(), 1);
    app.runtime().injectWheel(200, 100, -40);
    EXPECT_DOUBLE_EQ(vp->zoom(), 0.3125);
    // Outside the window the wheel does nothing here.
    app.runtime().injectWheel(20, 20, 5);
    EXPECT_DOUBLE_EQ(vp->zoom(), 0.3125);

    // Zooming out near a corner pulls the map back over the window.
    vp->scaleTo(1);
    // At zoom 1 the window begins 50 map units inside the left and top edges. Five steps out about
    // the centre would show space beyond both, so the clamp has to shift the map.
    vp->centerCanvasAtPoint(250, 200);
    app.runtime().injectWheel(375, 240, -5);
    EXPECT_NEAR(vp->zoom(), std::pow(app::Viewport::kWheelZoomStep, -5), 1e-12);
    EXPECT_NEAR(bgOnScreen().xMin, kLeft, 1e-9);
    EXPECT_NEAR(bgOnScreen().yMin, kTop, 1e-9);
}

TEST_F(ViewportTest, PublishesZoomAndCanvasOffset) {
    vp->scaleTo(0.5);
    vp->centerCanvasAtPoint(500, 400);
    auto s = vp->stateProvider();
    EXPECT_EQ(s["zoom"], 0.5);
    // The offset is in map units and does not include the zoom: centred on 500 it is -500, also at
    // 0.5.
    EXPECT_EQ(s["canvasX"], -500);
    EXPECT_EQ(s["canvasY"], -400);
}

TEST_F(ViewportTest, ViewportDiscardedWhileAFingerIsDownIgnoresTheRestOfTheTouch) {
    vp->centerCanvasAtPoint(500, 400);
    down(300, 200);
    down(400, 200, 1);
    vp->removeSelf();
    app.wait(20);
    // Drops the fixture's own reference. The map is held separately, so its position can still be
    // read afterwards.
    vp.reset();  // gone while it holds both touches
    const double x = map->x;
    move(350, 250);
    move(500, 250, 1);
    up(350, 250);
    up(500, 250, 1);
    app.runtime().injectWheel(375, 240, 1);
    // Neither the moves and lifts of the two old touches nor the wheel may reach the map any more.
    EXPECT_DOUBLE_EQ(map->x, x);
}

}  // namespace
