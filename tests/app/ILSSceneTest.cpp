// The ILS trainer: its layout on either side and on letterboxed screens, the start of each visit, the
// vertical speed set on the indicator, what leaving writes, and a frame after leaving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/PanableWorld.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/VSIDisplay.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "globals.h"
#include "quizzes/FindCorrectAircraft.h"
#include "scenes/ILSScene.h"

using app::ILSScene;
using testing_support::TestApp;

namespace {

std::shared_ptr<ILSScene> sceneOf(TestApp& t) {
    return std::dynamic_pointer_cast<ILSScene>(t.runtime().scenes().sceneObject("scenes.ILSScene"));
}

void enter(TestApp& t) {
    engine::SceneOptions o;
    o.effect = engine::SceneEffect::SlideFromRight;
    t.runtime().scenes().gotoScene("scenes.ILSScene", o);
    t.wait(700);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.ILSScene");
}

void leave(TestApp& t) {
    sceneOf(t)->goBack();
    t.wait(700);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}

struct GeometryCase {
    bool panelOnRight;
    int pixelWidth, pixelHeight;
};

// "panelRight_1500x960": readable, and the same in every build.
std::string caseName(const GeometryCase& c) {
    return std::string(c.panelOnRight ? "panelRight_" : "panelLeft_") + std::to_string(c.pixelWidth) + "x" +
           std::to_string(c.pixelHeight);
}
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << caseName(c); }

class ILSGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ILSGeometry, PlanAboveProfileInTheMapWindowPanelAtItsSide) {
    const GeometryCase c = GetParam();
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = c.pixelWidth;
    o.pixelHeight = c.pixelHeight;
    TestApp t(o);
    t.startApp();
    app::settings()["panelOnRight"] = c.panelOnRight;
    enter(t);
    auto scene = sceneOf(t);
    const auto& p = *scene->parts();
    const auto& d = t.runtime().display();
    const double left = d.screenOriginX, right = left + d.actualContentWidth;
    const double top = d.screenOriginY, height = d.actualContentHeight;
    // The panel is the small one's 240 wide, or wider with BIG instruments where there is room.
    const double panelW = scene->window().panelWidth;
    EXPECT_GE(panelW, 240);
    EXPECT_GE(right - left - panelW, (right - left) / 2 - 1e-9);
    const double mapLeft = c.panelOnRight ? left : left + panelW,
                 mapRight = c.panelOnRight ? right - panelW : right;
    const double w = mapRight - mapLeft;

    const engine::Bounds panel = p.panel->bg->contentBounds();
    EXPECT_NEAR(c.panelOnRight ? panel.xMax : panel.xMin, c.panelOnRight ? right : left, 1e-6);
    EXPECT_EQ(p.panel->instrumentAt(1), p.navDisplay.get());
    EXPECT_EQ(p.panel->instrumentAt(2), p.hdgIndicator.get());
    EXPECT_EQ(p.panel->instrumentAt(3), p.vsi.get());

    // The world is 2.5 windows wide and the whole screen high; it opens with the aircraft and the
    // localizer antenna ahead of it both whole in the window.
    EXPECT_NEAR(p.world->worldWidth(), 2.5 * w, 1e-9);
    EXPECT_NEAR(p.world->screenHeight(), height, 1e-9);
    for (const engine::DisplayObject* o :
         {static_cast<const engine::DisplayObject*>(p.airplane->topDownSprite.get()),
          static_cast<const engine::DisplayObject*>(p.world->locStation.get())}) {
        const engine::Bounds b = o->contentBounds();
        EXPECT_GE(b.xMin, mapLeft - 1e-6) << o->name;
        EXPECT_LE(b.xMax, mapRight + 1e-6) << o->name;
    }
    EXPECT_NEAR(p.world->mapArea->localToContent(0, 0).y, top, 1e-6);
    EXPECT_NEAR(p.world->profileArea->localToContent(0, 0).y, top + height / 2, 1e-6);
    // The window clips to the map window, the lower half of it on screen.
    const engine::Bounds window = p.world->contentBounds();
    EXPECT_NEAR(window.xMin, mapLeft, 1e-6);
    EXPECT_NEAR(window.xMax, mapRight, 1e-6);
    EXPECT_NEAR(window.yMin + height, top, 1e-6);

    // The aircraft starts on the course, 200 units west of the middle, at mid-height of the side
    // view, heading 090, its two sprites one above the other.
    const auto& a = *p.airplane;
    EXPECT_NEAR(a.topDownSprite->x, 2.5 * w / 2 - 200, 1e-9);
    EXPECT_NEAR(a.topDownSprite->y, height / 4, 1e-9);
    EXPECT_NEAR(a.profileSprite->y, height / 4, 1e-9);
    EXPECT_NEAR(a.topDownSprite->localToContent(0, 0).x, a.profileSprite->localToContent(0, 0).x, 1e-9);
    EXPECT_DOUBLE_EQ(a.HDG, 90);
    EXPECT_DOUBLE_EQ(p.hdgIndicator->HDG, 90);
    EXPECT_EQ(p.navDisplay->getType(), "HSI");
    EXPECT_DOUBLE_EQ(p.navDisplay->OBS, 90);

    // The labels in the plan view's lower left corner, 10 from the map window's edge, clear of the
    // side view: one distance row, "DME:".
    const engine::Bounds labels = p.chrome->labels->contentBounds();
    EXPECT_NEAR(labels.xMin, mapLeft + 10, 1e-6);
    EXPECT_LE(labels.yMax, top + height / 2);
    EXPECT_GT(labels.yMin, top + height / 2 - 70);
    EXPECT_EQ(p.chrome->labels->nav1Caption->text(), "DME: ");
    EXPECT_FALSE(p.chrome->labels->nav2Caption->isVisible);
}

INSTANTIATE_TEST_SUITE_P(Screens, ILSGeometry,
                         ::testing::Values(GeometryCase{true, 1500, 960}, GeometryCase{false, 1500, 960},
                                           GeometryCase{true, 1600, 900},    // wider: side margins
                                           GeometryCase{false, 1200, 900}),  // taller: top margins
                         [](const auto& info) { return caseName(info.param); });

TEST(ILSScene, NeedleDragOnTheIndicatorSetsTheVerticalSpeedThatIsFlown) {
    TestApp t;
    t.startApp();
    app::settings()["applyWind"] = false;
    enter(t);
    auto scene = sceneOf(t);
    const auto& p = *scene->parts();
    // A finger straight below the indicator's centre: a descent of 1500 ft/min.
    const engine::Point c = p.vsi->localToContent(0, 0);
    const double r = p.vsi->contentBounds().height() / 2;
    t.drag(c.x - r * 0.6, c.y, c.x, c.y + r * 0.6, 300);
    EXPECT_NEAR(scene->flight().verticalSpeed, -1500, 1e-6);
    EXPECT_NEAR(p.vsi->getVS(), -1500, 1e-6);

    const double y0 = p.airplane->profileSprite->y;
    ASSERT_TRUE(scene->setDriverField("isFlying", true));
    t.wait(2000);
    // 1500 ft/min is 25 feet a second, 2.5 units.
    EXPECT_NEAR(p.airplane->profileSprite->y - y0, 5, 0.05);
}

TEST(ILSScene, LeavingWritesTheWindAndBothSwitchesAndANewVisitStartsAfresh) {
    TestApp t;
    t.startApp();
    auto& s = app::settings();
    s["windDirection"] = 120;
    s["windSpeed"] = 15;
    s["applyWind"] = true;
    s["showContrail"] = true;
    enter(t);
    auto scene = sceneOf(t);
    EXPECT_DOUBLE_EQ(scene->flight().wind.direction, 120);
    EXPECT_DOUBLE_EQ(scene->flight().wind.speed, 15);
    ASSERT_TRUE(scene->setDriverField("wind", {{"direction", 250}, {"speed", 35}}));
    ASSERT_TRUE(scene->setDriverField("applyWind", false));
    ASSERT_TRUE(scene->setDriverField("showContrail", false));
    ASSERT_TRUE(scene->setDriverField("trueAirspeed", 90));
    ASSERT_TRUE(scene->setDriverField("verticalSpeed", -500));
    ASSERT_TRUE(scene->setDriverField("turnRate", 1));
    ASSERT_TRUE(scene->setDriverField("isFlying", true));
    t.wait(3000);
    leave(t);

    std::ifstream in(t.platform().documentsDirectory() / "userSettings.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const auto file = nlohmann::json::parse(ss.str(), nullptr, false);
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["windDirection"], 250);
    EXPECT_EQ(file["windSpeed"], 35);
    EXPECT_EQ(file["applyWind"], false);
    EXPECT_EQ(file["showContrail"], false);
    // The VOR/NDB trainer's own keys are left alone: this screen saves no position or heading.
    EXPECT_FALSE(file.contains("airplaneX"));
    EXPECT_EQ(file.value("HDG", 0.0), 0.0);

    // Away for a while, then back: the aircraft at its start, heading 090, the world at its west end;
    // no flight, no turn; the airspeed and the vertical speed kept.
    t.wait(5000);
    enter(t);
    scene = sceneOf(t);
    const auto& p = *scene->parts();
    EXPECT_FALSE(scene->isFlying);
    EXPECT_DOUBLE_EQ(scene->flight().turnRate, 0);
    EXPECT_DOUBLE_EQ(scene->flight().trueAirspeed, 90);
    EXPECT_EQ(p.chrome->labels->TASValue->text(), "90 kt");
    EXPECT_DOUBLE_EQ(p.vsi->getVS(), -500);
    EXPECT_DOUBLE_EQ(p.airplane->HDG, 90);
    EXPECT_DOUBLE_EQ(p.airplane->topDownSprite->x, p.world->worldWidth() / 2 - 200);
    EXPECT_GE(p.airplane->topDownSprite->contentBounds().xMin, scene->window().left);
    EXPECT_DOUBLE_EQ(scene->flight().wind.direction, 250);
    EXPECT_FALSE(scene->flight().applyWind);
    EXPECT_FALSE(scene->showContrail);
    // Flying again measures from the return, not from the time away.
    ASSERT_TRUE(scene->setDriverField("isFlying", true));
    const double x0 = p.airplane->topDownSprite->x;
    t.wait(1000);
    EXPECT_NEAR(p.airplane->topDownSprite->x - x0, ILSScene::knotsToMapUnits(90, 1000), 1e-6);
}

TEST(ILSScene, DMEReadsTenthsOfAMileFromTheUnitsOfTheWorld) {
    struct Case {
        double units, miles;
    };
    const Case cases[] = {{607.61155, 1.0}, {30, 0.0}, {31, 0.1}, {0, 0}, {347.5, 0.6}, {6076.1155, 10}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ILSScene::DMEForDistance(c.units), c.miles) << c.units;
    EXPECT_NEAR(ILSScene::knotsToMapUnits(120, 1000), 20.2537, 1e-4);
}

}  // namespace

namespace {

// Leaving in the middle of everything: a test running, motion steering on, flying. The next entry
// starts with none of it, and its own "Test" starts a test on the new view.
TEST(ILSScene, ASecondVisitNeverActsOnTheFirstVisitsView) {
    TestApp t;
    t.startApp();
    enter(t);
    auto scene = sceneOf(t);
    scene->toggleMotionSteering();
    ASSERT_TRUE(scene->setDriverField("isFlying", true));
    scene->toggleTestMode();
    ASSERT_TRUE(scene->isTestMode);
    ASSERT_TRUE(app::FindCorrectAircraft::isTestRunning());
    leave(t);
    EXPECT_FALSE(app::FindCorrectAircraft::isTestRunning());

    enter(t);
    scene = sceneOf(t);
    const auto& p = *scene->parts();
    EXPECT_FALSE(scene->isTestMode);
    EXPECT_FALSE(scene->motionSteeringOn);
    EXPECT_FALSE(scene->isFlying);
    EXPECT_FALSE(p.chrome->testBtn->isShowingAltLabel());
    EXPECT_EQ(p.chrome->flyBtn->currentLabel(), "Fly!");
    // No accelerometer listener was left behind: a tilt changes nothing.
    t.runtime().injectAccelerometer(0, 0.5, 0);
    EXPECT_DOUBLE_EQ(scene->flight().verticalSpeed, 0);
    EXPECT_DOUBLE_EQ(p.hdgIndicator->HDG, 90);

    p.chrome->testBtn->tap();
    EXPECT_TRUE(scene->isTestMode);
    ASSERT_TRUE(app::FindCorrectAircraft::isTestRunning());
    EXPECT_EQ(app::FindCorrectAircraft::phantoms().size(), 3u);
    for (const auto& phantom : app::FindCorrectAircraft::phantoms())
        EXPECT_EQ(phantom->parent(), p.world->mapArea.get());
    p.chrome->testBtn->tap();
    EXPECT_FALSE(app::FindCorrectAircraft::isTestRunning());
}

// What one run of the app leaves, the next run starts with.
TEST(ILSScene, ANewRunStartsWithTheWindAndSwitchesTheLastOneLeft) {
    const auto documents =
        std::filesystem::temp_directory_path() / ("ils-new-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(documents);
    platform::HeadlessPlatform::Options o;
    o.documents = documents;
    {
        TestApp first(o);
        first.startApp();
        enter(first);
        auto scene = sceneOf(first);
        ASSERT_TRUE(scene->setDriverField("wind", {{"direction", 200}, {"speed", 45}}));
        scene->parts()->chrome->windBtn->tap();
        scene->parts()->chrome->contrailBtn->tap();
        ASSERT_FALSE(scene->flight().applyWind);  // the defaults are on
        ASSERT_FALSE(scene->showContrail);
        leave(first);
    }
    {
        TestApp second(o);
        second.startApp();
        enter(second);
        auto scene = sceneOf(second);
        EXPECT_DOUBLE_EQ(scene->flight().wind.direction, 200);
        EXPECT_DOUBLE_EQ(scene->flight().wind.speed, 45);
        EXPECT_FALSE(scene->flight().applyWind);
        EXPECT_FALSE(scene->showContrail);
        EXPECT_TRUE(scene->parts()->chrome->windBtn->isShowingAltLabel());
        EXPECT_TRUE(scene->parts()->chrome->contrailBtn->isShowingAltLabel());
    }
    std::filesystem::remove_all(documents);
}

}  // namespace

namespace {

// The throttle while flying: the TAS readout turns red while a finger holds the head and back when the
// touch ends, also when the system cancels it; each move sets the airspeed and the GS.
TEST(ILSScene, ThrottleSetsTheAirspeedAndMarksTheReadoutWhileHeld) {
    TestApp t;
    t.startApp();
    app::settings()["applyWind"] = false;
    enter(t);
    auto scene = sceneOf(t);
    const auto& p = *scene->parts();
    p.chrome->flyBtn->tap();
    t.wait(400);
    const engine::Color normal = p.chrome->labels->TASValue->color();
    const engine::Point head = p.chrome->speedSlider->head->localToContent(0, 0);
    for (auto end : {engine::TouchPhase::Ended, engine::TouchPhase::Cancelled}) {
        t.touch(engine::TouchPhase::Began, 3, head.x, head.y);
        EXPECT_NE(p.chrome->labels->TASValue->color().r, normal.r) << "red while held";
        t.touch(engine::TouchPhase::Moved, 3, head.x, head.y - 24.2);  // a tenth of the travel up: +95 kt
        t.touch(end, 3, head.x, head.y - 24.2);
        EXPECT_EQ(p.chrome->labels->TASValue->color().r, normal.r);
        EXPECT_EQ(p.chrome->labels->TASValue->color().g, normal.g);
        t.touch(engine::TouchPhase::Began, 3, head.x, head.y - 24.2);
        t.touch(engine::TouchPhase::Moved, 3, head.x, head.y);
        t.touch(engine::TouchPhase::Ended, 3, head.x, head.y);
    }
    EXPECT_NEAR(scene->flight().trueAirspeed, 120, 1e-6);
    t.touch(engine::TouchPhase::Began, 3, head.x, head.y);
    t.touch(engine::TouchPhase::Moved, 3, head.x, head.y - 24.2);
    t.touch(engine::TouchPhase::Ended, 3, head.x, head.y - 24.2);
    EXPECT_NEAR(scene->flight().trueAirspeed, 215, 1e-6);
    EXPECT_NEAR(scene->flight().groundSpeed(), 215, 1e-6);
    EXPECT_EQ(p.chrome->labels->TASValue->text(), "215 kt");
}

}  // namespace

namespace {

// Where the wheels meet the ground and how fast: the runway from x 100 to 300, the aiming point at
// 150 (10 ft a unit).
TEST(ILSTouchdown, JudgedByPlaceAndVerticalSpeed) {
    struct Case {
        double x, feetPerMinute;
        const char* verdict;
        double pastThreshold, fromAimingPoint;
    } cases[] = {
        {150, 500, "Landed", 500, 0},
        {160, 600, "Landed", 600, 100},
        {140, 601, "Hard landing", 400, -100},
        {100, 300, "Landed", 0, -500},
        {300, 300, "Landed", 2000, 1500},
        {99, 300, "Off the runway", -10, -510},
        {320, 200, "Off the runway", 2200, 1700},
        {50, 1500, "Crashed", -500, -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const ILSScene::Touchdown t = ILSScene::judgeTouchdown(c.x, c.feetPerMinute, 100, 300, 150);
        EXPECT_EQ(t.verdict, c.verdict);
        EXPECT_NEAR(t.pastThreshold, c.pastThreshold, 1e-9);
        EXPECT_NEAR(t.fromAimingPoint, c.fromAimingPoint, 1e-9);
    }
    EXPECT_EQ(ILSScene::judgeTouchdown(150.04, 480.4, 100, 300, 150).message(),
              "Landed: 500 ft past the threshold, 0 ft past the aiming point, 480 ft/min");
}

// Realistic receivers: a descent stops on the ground short of the runway, a climb from just above
// it flies on; the trainer's receivers let the aircraft fly on along the ground.
TEST(ILSTouchdown, TheGroundStopsARealisticFlightOnly) {
    struct Case {
        bool realistic;
        double verticalSpeed;
        bool stops;
    } cases[] = {{true, -1500, true}, {true, 500, false}, {false, -1500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.realistic ? "realistic " : "trainer ") + std::to_string(c.verticalSpeed));
        TestApp t;
        t.startApp();
        app::settings()["applyWind"] = false;
        app::settings()["realisticReceivers"] = c.realistic;
        enter(t);
        auto scene = sceneOf(t);
        const auto& p = *scene->parts();
        // Two units above the ground at the start gate.
        p.airplane->moveTo(p.airplane->topDownSprite->x, p.airplane->topDownSprite->y,
                           p.world->groundLevelY - 2);
        ASSERT_TRUE(scene->setDriverField("verticalSpeed", c.verticalSpeed));
        ASSERT_TRUE(scene->setDriverField("isFlying", true));
        t.wait(3000);
        EXPECT_EQ(scene->isFlying, !c.stops);
        EXPECT_EQ(scene->touchdown().has_value(), c.stops);
        EXPECT_EQ(c.stops ? scene->touchdown()->verdict : "", c.stops ? "Crashed" : "")
            << "1500 ft/min short of the runway";
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------------
// Realistic receivers: a world 50 ft a unit along the ground and 10 ft a unit up, so that the final
// starts 3 NM out with the runway in the window and the side view draws heights five times larger.
// The figures below are worked out by hand from the runway picture's layout (the threshold 100 units
// west of the world's middle) and the scale, not read from the code:
//   3 NM = 18,228.35 ft = 364.567 units; the path 50 ft over the threshold, so it starts
//   50 / tan 3 = 954.06 ft = 19.081 units past it; 3 NM out it stands 50 + 18,228.35 tan 3 =
//   1,005.30 ft up = 100.530 units of the side view; 1 NM out 368.43 ft = 36.843 units.

struct RealisticScreen {
    int pixelWidth, pixelHeight;
};
void PrintTo(const RealisticScreen& c, std::ostream* os) { *os << c.pixelWidth << "x" << c.pixelHeight; }

class ILSRealisticWorld : public ::testing::TestWithParam<RealisticScreen> {
   protected:
    ILSRealisticWorld() : t(options()) {
        t.startApp();
        app::settings()["realisticReceivers"] = true;
        app::settings()["applyWind"] = false;
        enter(t);
    }
    static platform::HeadlessPlatform::Options options() {
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = GetParam().pixelWidth;
        o.pixelHeight = GetParam().pixelHeight;
        return o;
    }
    TestApp t;
};

constexpr double kGateUnits = 364.567, kTouchdownPastThreshold = 19.081;

TEST_P(ILSRealisticWorld, TheFinalStartsThreeMilesOutOnThePathWithTheRunwayAhead) {
    auto scene = sceneOf(t);
    const auto& p = *scene->parts();
    const auto& w = *p.world;
    const double W = w.worldWidth(), H = w.screenHeight(), threshold = W / 2 - 100;
    const double ground = w.groundLevelY;
    EXPECT_DOUBLE_EQ(w.scale().feetPerUnit, 50);
    EXPECT_DOUBLE_EQ(w.scale().feetPerUnitUp, 10);
    EXPECT_NEAR(w.runwayThresholdX(), threshold, 1e-9);
    EXPECT_NEAR(w.touchdownPoint->x, threshold + kTouchdownPastThreshold, 1e-3);
    EXPECT_NEAR(w.touchdownPoint->y, ground, 1e-9);

    // The start gate: on the course line, 3 NM before the threshold, on the path, heading 090.
    const auto& a = *p.airplane;
    EXPECT_NEAR(a.topDownSprite->x, threshold - kGateUnits, 1e-3);
    EXPECT_NEAR(a.topDownSprite->y, H / 4, 1e-9);
    EXPECT_NEAR(a.profileSprite->y, ground - 100.530, 1e-3);
    EXPECT_DOUBLE_EQ(a.HDG, 90);
    EXPECT_NEAR(p.navDisplay->glidePathAngle, 3, 1e-3);
    EXPECT_FALSE(t.stage().findByName("GSFlag")->isVisible);
    // The DME: the slant range to the localizer antenna 247.5 units past the threshold,
    // hypot(30,603.4, 1,005.3) ft = 5.04 NM.
    EXPECT_DOUBLE_EQ(scene->DMEReading(), 5.0);

    // In the window: the whole aircraft, and the threshold ahead of it.
    const app::TrainerWindow& g = scene->window();
    const engine::Bounds plane = a.topDownSprite->contentBounds();
    EXPECT_GE(plane.xMin, g.left - 1e-6);
    const double thresholdOnScreen = w.mapArea->localToContent(threshold, 0).x;
    EXPECT_GT(thresholdOnScreen, plane.xMax);
    EXPECT_LT(thresholdOnScreen, g.right - 20) << "the runway is out of the window";

    // Both views share x: the two sprites, the threshold and the touchdown point stand one above the
    // other.
    EXPECT_NEAR(a.topDownSprite->localToContent(0, 0).x, a.profileSprite->localToContent(0, 0).x, 1e-9);
    EXPECT_NEAR(thresholdOnScreen, w.profileArea->localToContent(threshold, 0).x, 1e-9);
    EXPECT_NEAR(w.mapArea->localToContent(w.touchdownPoint->x, 0).x, w.touchdownPoint->localToContent(0, 0).x,
                1e-9);

    // The side view says how much it stretches heights, in its own lower left corner.
    EXPECT_TRUE(w.heightScaleLabel->isVisible);
    EXPECT_EQ(w.heightScaleLabel->text(), "height x5");
    const engine::Bounds note = w.heightScaleLabel->contentBounds();
    EXPECT_GE(note.xMin, g.left);
    EXPECT_GE(note.yMin, g.top + H / 2);
    EXPECT_LE(note.yMax, g.top + H);
}

// The path's height at points along the final, and where the drawn line stands there (side view:
// 10 ft a unit up).
TEST_P(ILSRealisticWorld, ThePathIsDrawnAtItsHeightsFiveTimesTaller) {
    const auto& w = *sceneOf(t)->parts()->world;
    const double threshold = w.worldWidth() / 2 - 100;
    const struct {
        double x, feet;
    } cases[] = {
        {threshold - kGateUnits, 1005.30},                                  // 3 NM out
        {threshold - kGateUnits / 3, 368.43},                               // 1 NM out
        {threshold, 50},                                                    // over the threshold
        {threshold + kTouchdownPastThreshold, 0},                           // the touchdown point
        {threshold - 2 * kGateUnits / 3 + 5, 686.87 - 5 * 50 * 0.0524078},  // 2 NM out, 5 units nearer
    };
    const std::vector<engine::Point> line = w.glidePath->points();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_LE(line[0].x, threshold - kGateUnits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(w.glidePathFeetAt(c.x), c.feet, 0.05);
        const double f = (c.x - line[0].x) / (line[1].x - line[0].x);
        EXPECT_NEAR(line[0].y + f * (line[1].y - line[0].y), w.groundLevelY - c.feet / 10, 0.005);
    }
}

// One dot of glide-slope error (0.14 degree above the path) 2 NM out: a fifth of full scale on the
// HSI's pointer, and 3.2 units of the side view above the drawn path (32.1 ft; 0.64 units drawn true).
TEST_P(ILSRealisticWorld, OneDotAboveThePathShowsOnThePointerAndInTheSideView) {
    auto scene = sceneOf(t);
    const auto& p = *scene->parts();
    const auto& w = *p.world;
    const double x = w.runwayThresholdX() - 2 * kGateUnits / 3;
    const double fromTouchdown = 2 * 6076.1155 + 954.06;
    const double feet = fromTouchdown * std::tan(3.14 * engine::kPi / 180);
    p.airplane->moveTo(x, w.screenHeight() / 4, w.groundLevelY - feet / 10);
    t.wait(50);
    EXPECT_NEAR(p.navDisplay->glidePathAngle, 3.14, 1e-3);
    EXPECT_NEAR(p.navDisplay->GSPointer->y, 8, 0.05);
    EXPECT_NEAR(w.glidePathFeetAt(x) / 10 - (w.groundLevelY - p.airplane->profileSprite->y), -3.21, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Screens, ILSRealisticWorld,
                         ::testing::Values(RealisticScreen{1500, 960}, RealisticScreen{2532, 1170},
                                           RealisticScreen{2048, 1536}),
                         [](const auto& info) {
                             return std::to_string(info.param.pixelWidth) + "x" +
                                    std::to_string(info.param.pixelHeight);
                         });

// The trainer's receivers keep their world: 10 ft a unit both ways, no note on the side view.
TEST(ILSScene, TheTrainersWorldKeepsItsScaleAndSaysNothingOfHeights) {
    TestApp t;
    t.startApp();
    enter(t);
    const auto& w = *sceneOf(t)->parts()->world;
    EXPECT_DOUBLE_EQ(w.scale().feetPerUnit, 10);
    EXPECT_DOUBLE_EQ(w.scale().feetPerUnitUp, 10);
    EXPECT_FALSE(w.heightScaleLabel->isVisible);
    EXPECT_NEAR(sceneOf(t)->parts()->airplane->topDownSprite->x, w.worldWidth() / 2 - 200, 1e-9);
}

}  // namespace
