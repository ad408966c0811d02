#include <gtest/gtest.h>

#include <cmath>

#include "UIComponents/Airplane.h"
#include "WorldFixture.h"

namespace {

using world_test::WorldTest;

class AirplaneTest : public WorldTest {
   protected:
    std::shared_ptr<app::Airplane> plane = app::Airplane::create();
    int moved = 0;

    void SetUp() override {
        map->insert(plane->topDownSprite);
        plane->addOnMovedObserver([this] { ++moved; });
    }
    engine::Point pos() const { return plane->getLateralXY(); }

    // An aircraft with a side view (ground at 200): the map on the stage, the side view in a group of
    // its own 500 units down.
    std::shared_ptr<app::Airplane> ilsAirplaneOnStage() {
        putMapOnStage();
        auto profile = engine::newGroup(&app.stage());
        profile->y = 500;
        auto ils = app::Airplane::create({.useProfileSprite = true, .groundLevelY = 200.0});
        map->insert(ils->topDownSprite);
        profile->insert(ils->profileSprite);
        return ils;
    }
};

TEST_F(AirplaneTest, HeadingTurnsTheSpriteWithoutCallingObservers) {
    struct Case {
        double set, stored;
    };
    const Case cases[] = {{-90, 270}, {360, 0}, {725, 5}, {359.5, 359.5}, {45, 45}};
    for (const auto& c : cases) {
        plane->setHDG(c.set);
        EXPECT_DOUBLE_EQ(plane->getHDG(), c.stored) << c.set;
        EXPECT_DOUBLE_EQ(plane->HDG, c.stored);
        EXPECT_DOUBLE_EQ(plane->topDownSprite->rotation, c.stored);
    }
    EXPECT_EQ(moved, 0);
}

TEST_F(AirplaneTest, SideViewFrameFollowsTheHeading) {
    auto ils = app::Airplane::create({.useProfileSprite = true});
    ASSERT_TRUE(ils->profileSprite);
    EXPECT_EQ(ils->profileSprite->name, "profileSprite");
    EXPECT_EQ(ils->profileSprite->frame(), 36);  // made facing north
    struct Case {
        double hdg;
        int frame;
    };
    const Case cases[] = {
        {0, 36}, {4.9, 36}, {355, 36}, {360, 36}, {5, 1},      {14.9, 1},
        {15, 2}, {90, 9},   {180, 18}, {270, 27}, {354.9, 35}, {-90, 27},
    };
    for (const auto& c : cases) {
        ils->setHDG(c.hdg);
        EXPECT_EQ(ils->profileSprite->frame(), c.frame) << "heading " << c.hdg;
        EXPECT_EQ(app::Airplane::frameForHeading(c.hdg), c.frame) << "heading " << c.hdg;
    }
    EXPECT_FALSE(plane->profileSprite);  // only when asked for
}

TEST_F(AirplaneTest, MovesAreClampedToTheMapAndAlwaysNotifyOnce) {
    // 32.5 (half the sprite) inside at every edge of the 1000 by 800 map: the whole sprite on it.
    struct Case {
        double x, y, ex, ey;
    };
    const Case cases[] = {
        {-50, -50, 32.5, 32.5}, {5000, 5000, 967.5, 767.5}, {500, -1, 500, 32.5},
        {-1, 400, 32.5, 400},   {1200, 400, 967.5, 400},    {500, 900, 500, 767.5},
        {32, 799, 32.5, 767.5}, {500, 400, 500, 400},       {967, 767, 967, 767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "moveTo " << c.x << ", " << c.y);
        moved = 0;
        EXPECT_TRUE(plane->moveTo(c.x, c.y));
        EXPECT_DOUBLE_EQ(pos().x, c.ex);
        EXPECT_DOUBLE_EQ(pos().y, c.ey);
        EXPECT_EQ(moved, 1);
    }
    moved = 0;
    EXPECT_TRUE(plane->moveBy(0, 0));  // nothing moves, the observers still hear of it
    EXPECT_EQ(moved, 1);
    plane->moveTo(100, 100);
    plane->moveBy(-200, 30);
    EXPECT_DOUBLE_EQ(pos().x, 32.5);
    EXPECT_DOUBLE_EQ(pos().y, 130);
}

TEST_F(AirplaneTest, ObserversRunInRegistrationOrderAndReadTheNewPosition) {
    std::vector<std::string> calls;
    plane->addOnMovedObserver([&] { calls.push_back("a" + std::to_string(int(pos().x))); });
    plane->addOnMovedObserver([&] { calls.push_back("b" + std::to_string(int(pos().x))); });
    plane->moveTo(300, 300);
    EXPECT_EQ(calls, (std::vector<std::string>{"a300", "b300"}));
}

TEST_F(AirplaneTest, WithoutMapBackgroundNothingMoves) {
    auto bare = engine::newGroup(&app.stage());
    auto lost = app::Airplane::create();
    bare->insert(lost->topDownSprite);
    int n = 0;
    lost->addOnMovedObserver([&] { ++n; });
    lost->topDownSprite->x = 7;
    prints();
    EXPECT_FALSE(lost->moveTo(100, 100));
    EXPECT_FALSE(lost->moveBy(5, 5));
    EXPECT_DOUBLE_EQ(lost->topDownSprite->x, 7);
    EXPECT_EQ(n, 0);
    const auto p = prints();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "mapArea.bg cannot be nil!");

    auto orphan = app::Airplane::create();  // not on any map yet
    EXPECT_FALSE(orphan->moveTo(1, 1));
}

TEST_F(AirplaneTest, AnimatedMoveGlidesAndNotifiesOnArrival) {
    plane->moveTo(100, 100);
    moved = 0;
    engine::Point seen{};
    plane->addOnMovedObserver([&] { seen = pos(); });
    plane->moveTo(400, -20, std::nullopt, true);  // clamped before it glides
    EXPECT_EQ(moved, 0);
    app.wait(150);
    EXPECT_GT(pos().x, 150);
    EXPECT_LT(pos().x, 350);
    EXPECT_EQ(moved, 0);
    app.wait(200);
    EXPECT_EQ(moved, 1);
    EXPECT_DOUBLE_EQ(seen.x, 400);
    EXPECT_DOUBLE_EQ(seen.y, 32.5);
}

TEST_F(AirplaneTest, NewMoveSupersedesAGlide) {
    plane->moveTo(100, 100);
    plane->moveTo(600, 600, std::nullopt, true);
    app.wait(100);
    plane->moveTo(200, 200);
    app.wait(400);
    EXPECT_DOUBLE_EQ(pos().x, 200);
    EXPECT_DOUBLE_EQ(pos().y, 200);
}

TEST_F(AirplaneTest, DragKeepsTheGrabPointUnderTheFingerAtZoomOne) {
    putMapOnStage();
    plane->moveTo(300, 300);
    moved = 0;
    // Grab 10 right of and 5 below the centre.
    down(310, 305);
    EXPECT_TRUE(plane->isDragged);
    move(360, 285);
    EXPECT_DOUBLE_EQ(pos().x, 350);
    EXPECT_DOUBLE_EQ(pos().y, 280);
    move(-100, 285);  // past the west edge: stops there
    EXPECT_DOUBLE_EQ(pos().x, 32.5);
    move(410, 405);  // and follows again without drift
    EXPECT_DOUBLE_EQ(pos().x, 400);
    EXPECT_DOUBLE_EQ(pos().y, 400);
    EXPECT_EQ(moved, 3);
    up(410, 405);
    EXPECT_FALSE(plane->isDragged);
    move(500, 500);  // after letting go the sprite no longer follows
    EXPECT_DOUBLE_EQ(pos().x, 400);
}

TEST_F(AirplaneTest, DragAtHalfZoomMovesByTheFingersMotionInMapUnits) {
    auto vp = putMapInViewport();
    vp->scaleTo(0.5);
    plane->moveTo(500, 400);
    vp->centerOn(plane->topDownSprite.get());
    const engine::Point c0 = plane->topDownSprite->localToContent(0, 0);
    EXPECT_NEAR(c0.x, 375, 1e-9);
    EXPECT_NEAR(c0.y, 240, 1e-9);
    const double canvasX = map->x;

    down(c0.x + 4, c0.y + 2);
    move(c0.x + 54, c0.y - 18);  // 50 right, 20 up on the screen
    EXPECT_NEAR(pos().x, 600, 1e-9);
    EXPECT_NEAR(pos().y, 360, 1e-9);
    const engine::Point grab = plane->topDownSprite->localToContent(0, 0);
    EXPECT_NEAR(grab.x + 4, c0.x + 54, 1e-9);  // still under the finger
    EXPECT_NEAR(grab.y + 2, c0.y - 18, 1e-9);
    up(c0.x + 54, c0.y - 18);
    EXPECT_DOUBLE_EQ(map->x, canvasX);  // the map did not pan
}

TEST_F(AirplaneTest, DisabledDragPansTheMapInstead) {
    auto vp = putMapInViewport();
    plane->moveTo(500, 400);
    vp->centerOn(plane->topDownSprite.get());
    plane->disableDrag = true;
    const double canvasX = map->x, canvasY = map->y;
    moved = 0;
    app.drag(375, 240, 335, 220, 100);
    EXPECT_DOUBLE_EQ(pos().x, 500);
    EXPECT_DOUBLE_EQ(pos().y, 400);
    EXPECT_EQ(moved, 0);
    EXPECT_FALSE(plane->isDragged);
    EXPECT_DOUBLE_EQ(map->x, canvasX - 40);
    EXPECT_DOUBLE_EQ(map->y, canvasY - 20);

    plane->disableDrag = false;  // and back to normal
    app.drag(335, 220, 345, 230, 50);
    EXPECT_DOUBLE_EQ(pos().x, 510);
    EXPECT_DOUBLE_EQ(pos().y, 410);
}

TEST_F(AirplaneTest, SideViewFollowsTheMapAndItsOwnHeightLimits) {
    auto ils = ilsAirplaneOnStage();
    const double h = ils->profileSprite->height();
    ASSERT_GT(h, 0);

    // Near the top of the map the side view is small, at the bottom full size.
    ils->moveTo(300, 32.5, 100.0);
    EXPECT_DOUBLE_EQ(ils->profileSprite->x, 300);
    EXPECT_DOUBLE_EQ(ils->profileSprite->y, 100);
    EXPECT_NEAR(ils->profileSprite->xScale, 0.6 + 0.4 * 32.5 / 767.5, 1e-12);
    ils->moveTo(300, 767.5);
    EXPECT_NEAR(ils->profileSprite->yScale, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(ils->profileSprite->y, 100);  // no profileY: the height stays

    ils->moveTo(300, 767.5, 1000.0);  // below the ground
    EXPECT_DOUBLE_EQ(ils->profileSprite->y, 200);
    ils->moveTo(300, 767.5, -1000.0);  // above the view
    EXPECT_NEAR(ils->profileSprite->y, 0.8 * h, 1e-9);

    // moveBy moves the side view by dProfileY.
    ils->moveTo(300, 767.5, 150.0);
    ils->moveBy(10, 0, -20);
    EXPECT_DOUBLE_EQ(ils->profileSprite->y, 130);
    EXPECT_DOUBLE_EQ(ils->profileSprite->x, 310);
}

TEST_F(AirplaneTest, DraggingTheSideViewChangesXAndHeightButNotMapY) {
    auto ils = ilsAirplaneOnStage();
    ils->moveTo(300, 400, 100.0);
    const engine::Point at = ils->profileSprite->localToContent(0, 0);
    int n = 0;
    ils->addOnMovedObserver([&] { ++n; });

    down(at.x + 3, at.y);
    EXPECT_TRUE(ils->isDragged);
    move(at.x + 43, at.y + 30);
    EXPECT_DOUBLE_EQ(ils->topDownSprite->x, 340);
    EXPECT_DOUBLE_EQ(ils->topDownSprite->y, 400);
    EXPECT_DOUBLE_EQ(ils->profileSprite->x, 340);
    EXPECT_DOUBLE_EQ(ils->profileSprite->y, 130);
    up(at.x + 43, at.y + 30);
    EXPECT_FALSE(ils->isDragged);
    EXPECT_EQ(n, 1);
}

TEST_F(AirplaneTest, PublishesItsStateForTheDriver) {
    plane->setHDG(45);
    plane->disableDrag = true;
    const auto s = plane->topDownSprite->stateProvider();
    EXPECT_EQ(s["HDG"], 45);
    EXPECT_EQ(s["isDragged"], false);
    EXPECT_EQ(s["disableDrag"], true);
    EXPECT_EQ(plane->topDownSprite->name, "topDownSprite");
    EXPECT_EQ(plane->topDownSprite->path(), "images/airplane.png");
    EXPECT_DOUBLE_EQ(plane->topDownSprite->width(), 65);
}

TEST_F(AirplaneTest, SpriteOutlivingItsAircraftIgnoresTouches) {
    putMapOnStage();
    plane->moveTo(300, 300);
    auto sprite = plane->topDownSprite;
    plane.reset();
    down(300, 300);
    move(350, 350);
    up(350, 350);
    EXPECT_DOUBLE_EQ(sprite->x, 300);
}

}  // namespace

// The side view's top limit is 0.8 of the picture's own height, wherever the aircraft stood before
// (its scale then was another); the ground of a side view without groundLevelY is that view's own
// height, not stretched by the sprite standing in it.
TEST_F(AirplaneTest, SideViewLimitsDoNotDependOnTheSpriteItself) {
    auto ils = ilsAirplaneOnStage();
    const double h = ils->profileSprite->height();
    // From the top of the map (shown at about 0.6) and from its bottom (full size) alike.
    for (double fromY : {32.5, 767.5}) {
        ils->moveTo(300, fromY, 100.0);
        ils->moveTo(300, 400, -1000.0);
        EXPECT_NEAR(ils->profileSprite->y, 0.8 * h, 1e-9) << "coming from map y " << fromY;
    }

    putMapOnStage();
    auto view = engine::newGroup(&app.stage());
    view->y = 500;
    auto ground = engine::newRect(view.get(), 0, 0, 1000, 200);
    ground->anchorX = ground->anchorY = 0;
    auto plain = app::Airplane::create({.useProfileSprite = true});
    map->insert(plain->topDownSprite);
    view->insert(plain->profileSprite);  // still at the view's origin, half of it above the view
    plain->moveTo(300, 767.5, 1000.0);
    const double shown = h * plain->profileSprite->yScale;
    EXPECT_NEAR(plain->profileSprite->y, 200 - shown / 2, 1e-9);
    plain->moveTo(300, 767.5, 1000.0);  // and it stays there
    EXPECT_NEAR(plain->profileSprite->y, 200 - shown / 2, 1e-9);
}
