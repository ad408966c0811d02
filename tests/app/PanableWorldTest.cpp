// The ILS world: its coordinate systems and fixed geometry, the pan limits, the localizer's distance,
// and the horizontal pan drag, which leaves touches on the aircraft to the aircraft.
#include <gtest/gtest.h>

#include <cmath>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/PanableWorld.h"

namespace {

using app::PanableWorld;

class PanableWorldTest : public ::testing::Test {
   protected:
    // The ILS trainer's sizes with the panel on the right: a 510-unit window, a world 2.5 times wider.
    static constexpr double W = 1275, H = 480, w = 510;
    static constexpr double kMapLeft = 0;

    testing_support::TestApp app;
    std::shared_ptr<PanableWorld> world = PanableWorld::create(W, H, w);
    std::shared_ptr<app::Airplane> plane;

    void SetUp() override {
        // As the trainer places it: the middle of the window's left edge at the map window's top-left.
        world->x = kMapLeft + w / 2;
        world->y = 0;
        app.stage().insert(world);
        app::AirplaneOptions o;
        o.useProfileSprite = true;
        o.groundLevelY = world->groundLevelY;
        plane = app::Airplane::create(o);
        ASSERT_TRUE(world->addAirplane(plane));
    }
    // Content x at which a world x is seen.
    double contentXOf(double worldX) { return world->worldLayer->localToContent(worldX, 0).x; }
};

TEST_F(PanableWorldTest, ViewsShareXAndStandWhereTheirTablesSay) {
    // Right after construction the window shows world x 0 to w.
    EXPECT_DOUBLE_EQ(world->worldX, -w / 2);
    EXPECT_DOUBLE_EQ(contentXOf(0), kMapLeft);
    EXPECT_DOUBLE_EQ(contentXOf(w), kMapLeft + w);

    // The plan view is the world; the profile view is the world moved up by H/2, with the same x.
    const engine::Point plan = world->mapArea->localToContent(100, 50);
    const engine::Point profile = world->profileArea->localToContent(100, 50);
    EXPECT_DOUBLE_EQ(plan.x, profile.x);
    EXPECT_DOUBLE_EQ(profile.y - plan.y, H / 2);
    EXPECT_DOUBLE_EQ(world->mapArea->bg->width(), W);
    EXPECT_DOUBLE_EQ(world->mapArea->bg->height(), H / 2);
    EXPECT_EQ(world->mapArea->grid->numChildren(), 0u);

    // The antennas: the localizer 119.5 units east of the glide slope; the ground 10 below it.
    EXPECT_DOUBLE_EQ(world->locStation->x, W / 2 + 147.5);
    EXPECT_DOUBLE_EQ(world->locStation->y, H / 4);
    EXPECT_DOUBLE_EQ(world->locStation->x - world->GSStation->x, 119.5);
    EXPECT_DOUBLE_EQ(world->GSStation->y, H / 2 - 45.5);
    EXPECT_DOUBLE_EQ(world->groundLevelY, H / 2 - 35.5);
    // The reference points lie on the antennas of the pictures.
    EXPECT_DOUBLE_EQ(world->GSStation->anchorX * world->GSStation->width(), 189);
    EXPECT_DOUBLE_EQ(world->GSStation->anchorY * world->GSStation->height(), 27);

    // The ground strip ends at the bottom of the profile view.
    const engine::Bounds ground = world->groundStrip->localBounds();
    EXPECT_DOUBLE_EQ(world->groundStrip->y + ground.yMax, H / 2);
    EXPECT_DOUBLE_EQ(ground.height(), 50);

    // The glide path: 800 units ending on the antenna, rising westwards at 3 degrees.
    const auto& pts = world->glidePath->points();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_DOUBLE_EQ(pts[1].x, world->GSStation->x);
    EXPECT_DOUBLE_EQ(pts[1].y, world->GSStation->y);
    EXPECT_NEAR(pts[1].y - pts[0].y, 41.87, 0.01);
    EXPECT_NEAR(pts[1].x - pts[0].x, 798.90, 0.01);

    // The aircraft is on top of each view.
    EXPECT_EQ(world->mapArea->children().back().get(), plane->topDownSprite.get());
    EXPECT_EQ(world->profileArea->children().back().get(), plane->profileSprite.get());
}

TEST_F(PanableWorldTest, TheWindowNeverShowsBeyondAnEndOfTheWorld) {
    struct Case {
        double setTo, leftEdge;
    };
    const Case cases[] = {{1e6, 0}, {-1e6, W - w}, {-w / 2 - 300, 300}, {-w / 2, 0}, {w / 2 - W, W - w}};
    for (const auto& c : cases) {
        world->setWorldX(c.setTo);
        EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), c.leftEdge) << c.setTo;
        EXPECT_DOUBLE_EQ(world->worldLayer->x, world->worldX);
    }
    // A pan towards the end the window already shows changes nothing.
    world->setWorldX(1e6);
    world->panBy(50);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), 0);
    world->setWorldX(-1e6);
    world->panBy(-50);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), W - w);
    world->panBy(100);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), W - w - 100);
}

TEST_F(PanableWorldTest, LocalizerMeasuresThePlanDistanceAndKeepsItsCourse) {
    auto& loc = *world->locStation;
    EXPECT_EQ(loc.stationPosition().x, loc.x);
    plane->moveTo(loc.x, loc.y, 100.0);
    EXPECT_DOUBLE_EQ(loc.distanceInPixels(), 0);
    plane->moveTo(loc.x - 607.6, loc.y, 100.0);
    EXPECT_NEAR(loc.distanceInPixels(), 607.6, 1e-9);
    plane->moveTo(loc.x - 30, loc.y - 40, 100.0);
    EXPECT_NEAR(loc.distanceInPixels(), 50, 1e-9);
    // The side view's height plays no part.
    plane->moveTo(loc.x - 30, loc.y - 40, 10.0);
    EXPECT_NEAR(loc.distanceInPixels(), 50, 1e-9);

    loc.setType("NDB");
    loc.setOBS(270);
    EXPECT_DOUBLE_EQ(loc.LocalizerCRS(), 90);

    // Before an aircraft is added there is nothing to measure.
    auto lonely = PanableWorld::create(W, H, w);
    EXPECT_DOUBLE_EQ(lonely->locStation->distanceInPixels(), 0);
    // An aircraft without a side view cannot be added.
    EXPECT_FALSE(lonely->addAirplane(app::Airplane::create()));
}

TEST_F(PanableWorldTest, ADragPansSidewaysOnlyAndTheAircraftIsDraggedInstead) {
    plane->moveTo(300, 120, 120.0);
    world->setWorldX(-w / 2 - 200);  // world x 200 at the window's left edge

    // A drag on empty plan view, partly downwards: one to one, sideways only.
    app.drag(400, 60, 250, 160, 200);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), 350);
    EXPECT_DOUBLE_EQ(world->y, 0);
    EXPECT_DOUBLE_EQ(world->worldLayer->y, 0);
    // And in the profile view's sky, back the other way until the west end stops it.
    app.drag(100, 300, 500, 300, 200);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), 0);

    // A drag that starts on the aircraft (top-down or side view) moves the aircraft, not the world.
    const engine::Point top = plane->topDownSprite->localToContent(0, 0);
    app.drag(top.x, top.y, top.x + 100, top.y, 200);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), 0);
    EXPECT_DOUBLE_EQ(plane->topDownSprite->x, 400);
    const engine::Point side = plane->profileSprite->localToContent(0, 0);
    app.drag(side.x, side.y, side.x - 50, side.y + 20, 200);
    EXPECT_DOUBLE_EQ(world->leftEdgeWorldX(), 0);
    EXPECT_DOUBLE_EQ(plane->profileSprite->x, 350);
    EXPECT_DOUBLE_EQ(plane->profileSprite->y, 140);
}

}  // namespace
