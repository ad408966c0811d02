/*
 * Checks a navigation station that is dragged about a map: how far it may go, how its OBS and type
 * change what is drawn, and which touches it takes. The tests share a fixture that puts one
 * station on the map and counts its moved notifications. Tests that send touches first put the map
 * on the stage or in a viewport, then place the station, and only then send the gesture. Positions
 * are checked in map units while touches are in content units, and the two differ once a viewport
 * zooms or pans.
 */
#include <gtest/gtest.h>

#include "UIComponents/Navstation.h"
#include "WorldFixture.h"

namespace {

using world_test::WorldTest;

// GoogleTest builds a new fixture for each test, so a type, OBS or position set in one test does
// not reach the next.
class NavstationTest : public WorldTest {
   protected:
    std::shared_ptr<app::Navstation> station = app::Navstation::create({.id = "Nav1"});
    int moved = 0;

    void SetUp() override {
        // The station needs a parent with a bg before it can move; without one moveTo refuses, as
        // a test below shows.
        map->insert(station);
        station->addOnMovedObserver([this] { ++moved; });
    }
};

TEST_F(NavstationTest, MovesStopTwelveAndAHalfInsideEveryEdge) {
    struct Case {
        double x, y, ex, ey;
    };
    // The expected limits follow from a 1000 by 800 map: 1000 - 12.5 = 987.5 and 800 - 12.5 =
    // 787.5. A point exactly on a limit, such as 12.5, 787.5, is kept as it is.
    const Case cases[] = {
        {-100, 400, 12.5, 400}, {2000, 400, 987.5, 400},  {500, -3, 500, 12.5},       {500, 900, 500, 787.5},
        {-1, -1, 12.5, 12.5},   {1e6, 1e6, 987.5, 787.5}, {12.5, 787.5, 12.5, 787.5}, {300, 200, 300, 200},
    };
    for (const auto& type : {"VOR", "NDB"}) {  // the margin does not depend on the type
        station->setType(type);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << type << " moveTo " << c.x << ", " << c.y);
            // Reset for each case because the observer keeps adding. A clamped move still returns
            // true and notifies once, even when both axes are clamped.
            moved = 0;
            EXPECT_TRUE(station->moveTo(c.x, c.y));
            EXPECT_DOUBLE_EQ(station->x, c.ex);
            EXPECT_DOUBLE_EQ(station->y, c.ey);
            EXPECT_DOUBLE_EQ(station->stationPosition().x, c.ex);
            EXPECT_EQ(moved, 1);
        }
    }
}

TEST_F(NavstationTest, WithoutMapBackgroundItRefusesQuietly) {
    auto loose = app::Navstation::create();
    int n = 0;
    loose->addOnMovedObserver([&] { ++n; });
    // Called for its effect alone: the result is dropped, and the call at the end expects just the
    // two messages printed after this point.
    prints();
    EXPECT_FALSE(loose->moveTo(50, 50));  // no parent at all
    auto bare = engine::newGroup(&app.stage());
    bare->insert(loose);
    EXPECT_FALSE(loose->moveTo(50, 50));  // a parent without bg
    EXPECT_DOUBLE_EQ(loose->x, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(prints(), (std::vector<std::string>{"mapArea.bg cannot be nil!", "mapArea.bg cannot be nil!"}));
}

TEST_F(NavstationTest, OBSIsNormalisedAndTurnsTheSectors) {
    EXPECT_FALSE(station->OBS.has_value());
    struct Case {
        double set, stored;
    };
    // Whole turns are added or removed until the value lies from 0 up to but not including 360:
    // -90 + 360 = 270, 725 - 720 = 5, and 360 itself becomes 0.
    const Case cases[] = {{-90, 270}, {360, 0}, {725, 5}, {30, 30}, {359.5, 359.5}};
    for (const auto& c : cases) {
        station->setOBS(c.set);
        // A fatal check, since the next line dereferences the optional and that is undefined when
        // it is empty.
        ASSERT_TRUE(station->OBS.has_value());
        EXPECT_DOUBLE_EQ(*station->OBS, c.stored) << c.set;
        EXPECT_DOUBLE_EQ(station->VORSectors->rotation, c.stored);
    }
    // At OBS 90 the course pointer marks the east radial, just outside the rose.
    station->moveTo(500, 400);
    putMapOnStage();
    station->setOBS(90);
    // The pointer's own origin is its tip. The rose is 138 wide, so its radius is 69 and the tip
    // at 76 stands 7 units beyond it.
    const engine::Point tip = station->coursePointer->localToContent(0, 0);
    EXPECT_NEAR(tip.x, 500 + 76, 1e-9);
    EXPECT_NEAR(tip.y, 400, 1e-9);
}

TEST_F(NavstationTest, TypeSwitchesTheLookAndKeepsTheSectorFlag) {
    EXPECT_EQ(station->navaidType, "VOR");
    EXPECT_TRUE(station->VORGroup->isVisible);
    EXPECT_FALSE(station->NDBSymbol->isVisible);
    EXPECT_TRUE(station->getVORSectorsVisibility());  // starts visible

    station->setVORSectorsON(false);
    station->setType("NDB");
    EXPECT_EQ(station->navaidType, "NDB");
    EXPECT_FALSE(station->VORGroup->isVisible);
    EXPECT_TRUE(station->NDBSymbol->isVisible);
    // Switched on while the station is an NDB: the flag is stored at once, but the lines show only
    // after the type goes back to VOR.
    station->setVORSectorsON(true);
    EXPECT_FALSE(station->VORSectors->effectiveVisible());  // hidden with the VOR group
    EXPECT_TRUE(station->getVORSectorsVisibility());
    station->setType("whatever");  // anything but "NDB" is a VOR
    EXPECT_EQ(station->navaidType, "VOR");
    EXPECT_TRUE(station->VORSectors->effectiveVisible());

    auto ndb = app::Navstation::create({.navaidType = "NDB"});
    EXPECT_EQ(ndb->navaidType, "NDB");
}

TEST_F(NavstationTest, TapsToggleOnlyAVORsOwnSectors) {
    putMapOnStage();
    auto other = app::Navstation::create({.id = "Nav2"});
    map->insert(other);
    station->moveTo(200, 200);
    other->moveTo(700, 500);

    app.tap(200, 200);
    EXPECT_FALSE(station->getVORSectorsVisibility());
    EXPECT_TRUE(other->getVORSectorsVisibility());
    app.wait(500);  // not a double tap
    // Five units off centre on both axes, so a tap need not hit the exact middle.
    app.tap(205, 195);
    EXPECT_TRUE(station->getVORSectorsVisibility());

    app.wait(500);
    app.tap(700, 500);
    EXPECT_FALSE(other->getVORSectorsVisibility());
    EXPECT_TRUE(station->getVORSectorsVisibility());

    app.wait(500);
    station->setType("NDB");
    app.tap(200, 200);
    // Still true from the second tap: neither the change of type nor the tap on the NDB touched
    // the flag.
    EXPECT_TRUE(station->getVORSectorsVisibility());  // an NDB ignores taps
}

TEST_F(NavstationTest, DragFollowsTheFingerWithoutDrift) {
    putMapOnStage();
    station->moveTo(100, 100);
    moved = 0;
    // The grab point is 10 right of and 5 above the centre. That offset is kept for the whole
    // drag, so a finger at 160, 145 puts the station at 150, 150.
    down(110, 95);  // on the rose, off centre
    move(160, 145);
    EXPECT_DOUBLE_EQ(station->x, 150);
    EXPECT_DOUBLE_EQ(station->y, 150);
    move(-200, 145);  // the station stops at the edge while the finger goes on
    EXPECT_DOUBLE_EQ(station->x, 12.5);
    // The position comes from the finger and the first offset, 60 - 10 = 50, not from adding steps
    // to the clamped 12.5, which would leave the station away from the finger.
    move(60, 145);  // back: the grab point is under the finger again
    EXPECT_DOUBLE_EQ(station->x, 50);
    EXPECT_DOUBLE_EQ(station->y, 150);
    up(60, 145);
    // One notification for each of the three moves, the clamped one included; the release adds
    // none.
    EXPECT_EQ(moved, 3);
    move(300, 300);
    EXPECT_DOUBLE_EQ(station->x, 50);
}

TEST_F(NavstationTest, DragUndoesTheZoomAndNeverPansTheMap) {
    auto vp = putMapInViewport();
    vp->scaleTo(0.5);
    station->moveTo(500, 400);
    vp->centerOn(station.get());
    // Read after centerOn, which may itself shift the map, so that a later difference can come
    // only from the drag.
    const double canvasX = map->x, canvasY = map->y;
    // Starts on the centred station. At zoom 0.5 the finger's 50 and 20 become 100 and 40 map
    // units, hence 600 and 440.
    app.drag(375, 240, 425, 260, 100);  // 50 and 20 screen units
    EXPECT_NEAR(station->x, 600, 1e-9);
    EXPECT_NEAR(station->y, 440, 1e-9);
    EXPECT_DOUBLE_EQ(map->x, canvasX);
    EXPECT_DOUBLE_EQ(map->y, canvasY);
    EXPECT_DOUBLE_EQ(vp->zoom(), 0.5);
}

TEST_F(NavstationTest, TouchesOnTheFarSectorLinesBelongToTheMap) {
    auto vp = putMapInViewport();
    station->moveTo(500, 400);
    vp->centerOn(station.get());
    station->setOBS(0);
    // 120 units north of the station, on the course line but far outside the rose.
    const double canvasY = map->y;
    // Starts at 240 - 120 = 120, well beyond the rose's radius of 69, so the map pans by the
    // finger's 30 units and the station keeps its place on it.
    app.drag(375, 120, 375, 150, 100);
    EXPECT_DOUBLE_EQ(station->y, 400);
    EXPECT_DOUBLE_EQ(map->y, canvasY + 30);
}

TEST_F(NavstationTest, TintsMarkOnlyTheTintedStation) {
    // Designated initialisers must follow the order in which the options declare their fields, so
    // id comes last here.
    auto nav2 = app::Navstation::create({.VORTint = engine::Color::rgb(0, 0.4, 0.4, 1),
                                         .NDBTint = engine::Color::rgb(0, 0.8, 0.8, 1),
                                         .id = "Nav2"});
    const auto vor = engine::Color::rgb(0, 0.4, 0.4, 1);
    EXPECT_EQ(nav2->compassRose->filter(), engine::ImageFilter::TwoTone);
    EXPECT_EQ(nav2->compassRose->tint(), vor);
    EXPECT_EQ(nav2->VORSymbol->filter(), engine::ImageFilter::TwoTone);
    EXPECT_EQ(nav2->coursePointer->fillColor(), vor);
    EXPECT_EQ(nav2->NDBSymbol->filter(), engine::ImageFilter::TwoTone);
    EXPECT_EQ(nav2->NDBSymbol->tint(), engine::Color::rgb(0, 0.8, 0.8, 1));

    EXPECT_EQ(station->compassRose->filter(), engine::ImageFilter::None);
    EXPECT_EQ(station->NDBSymbol->filter(), engine::ImageFilter::None);
    EXPECT_EQ(station->coursePointer->fillColor(), engine::Color::rgb(0, 0, 0.78));

    station->setTint("TACAN", 1, 0, 0, 1);  // unknown types change nothing
    EXPECT_EQ(station->compassRose->filter(), engine::ImageFilter::None);
}

TEST_F(NavstationTest, DrawingOrderNamesAndState) {
    // NDB symbol below the VOR group; in it the cone's footprint (hidden until given a radius), the
    // rose, the sectors, then the VOR symbol on top.
    ASSERT_EQ(station->symbolGroup->numChildren(), 2u);
    EXPECT_EQ(station->symbolGroup->child(0), station->NDBSymbol.get());
    EXPECT_EQ(station->symbolGroup->child(1), station->VORGroup.get());
    EXPECT_EQ(station->VORGroup->child(0), station->coneFootprint.get());
    EXPECT_FALSE(station->coneFootprint->isVisible);
    EXPECT_EQ(station->VORGroup->child(1), station->compassRose.get());
    EXPECT_EQ(station->VORGroup->child(2), station->VORSectors.get());
    EXPECT_EQ(station->VORGroup->child(3), station->VORSymbol.get());
    EXPECT_DOUBLE_EQ(station->VORSectors->alpha, 0.6);
    EXPECT_EQ(station->VORSectors->numChildren(), 5u);
    EXPECT_DOUBLE_EQ(station->compassRose->width(), 138);
    EXPECT_DOUBLE_EQ(station->NDBSymbol->width(), 56);
    EXPECT_DOUBLE_EQ(station->VORSymbol->width(), 25);
    EXPECT_EQ(station->name, "Nav1");

    station->setOBS(30);
    auto s = station->stateProvider();
    EXPECT_EQ(s["navaidType"], "VOR");
    EXPECT_EQ(s["OBS"], 30);
    EXPECT_EQ(s["sectorsVisible"], true);
}

}  // namespace
