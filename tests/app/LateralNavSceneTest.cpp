// The VOR/NDB trainer: its layout, what it restores and saves, how the instruments follow drags and
// turns, the flight loop, taps on the aircraft, the device keys and what a second visit keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/Viewport.h"
#include "UIComponents/WindControlPanel.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "driver/Dump.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "globals.h"
#include "quizzes/FindCorrectAircraft.h"
#include "scenes/LateralNavScene.h"

using app::LateralNavScene;
using testing_support::TestApp;

namespace {

// Runs the trainer in a headless app and compares its parts with positions, bearings and speeds
// worked out by hand. A test starts the app, writes the settings table, then enters the scene, in
// that order, because the scene takes its set-up from the table on entry. From there it acts
// through touches, keys, sensor reports or driver fields, lets time pass with wait, and reads the
// result from the scene's parts, its flight state or the saved file. The parts exist while the
// view does, so they are fetched again after each visit.
constexpr double kNM = 6076.1155 / 40;  // map units per nautical mile
constexpr double kFrameMs = 1000.0 / 60.0;

// Smallest difference between two headings, in degrees.
double headingGap(double a, double b) {
    // Taking the remainder and then the shorter way round makes 359 and 1 differ by 2, not 358.
    // Headings that rounding leaves just below 360 thus compare as close to 0.
    double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// Holds one app per test plus the helpers for visiting, touching and measuring. A subclass that
// needs another platform passes its options to the constructor, since the app is built from them
// before the test body runs.
class LateralNavTest : public ::testing::Test {
   protected:
    explicit LateralNavTest(platform::HeadlessPlatform::Options options = {}) : t(std::move(options)) {}

    TestApp t;

    void start() { t.startApp(); }
    // Opens the trainer from wherever the app is and waits for the change of screen.
    void enter() {
        // The slide takes time, so 700 ms pass before the name is checked and touches can land on
        // the settled screen. ASSERT ends this helper, not the test that called it, which is why a
        // failure here can bring others after it.
        engine::SceneOptions o;
        o.effect = engine::SceneEffect::SlideFromRight;
        t.runtime().scenes().gotoScene("scenes.LateralNavScene", o);
        t.wait(700);
        ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene");
    }
    void leave() {
        // Leaves through the scene's own goBack, the path that also saves the set-up, and waits
        // for the menu to take over. References obtained from parts() before this call must not be
        // used after it.
        scene()->goBack();
        t.wait(700);
        ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    }
    std::shared_ptr<LateralNavScene> scene() {
        // Looked up afresh on each call, so it follows the scene through several visits. The cast
        // yields null when there is no such scene object or it has another type.
        return std::dynamic_pointer_cast<LateralNavScene>(
            t.runtime().scenes().sceneObject("scenes.LateralNavScene"));
    }
    const LateralNavScene::Parts& parts() {
        // The function returns a reference, so ASSERT, which returns nothing, cannot be used here.
        // The pointer is null once the view is gone, which makes being on the trainer's screen a
        // precondition of calling this.
        auto* p = scene()->parts();
        EXPECT_NE(p, nullptr) << "the trainer is not on";
        return *p;
    }
    bool set(const std::string& field, nlohmann::json value) { return scene()->setDriverField(field, value); }
    engine::Point contentOf(const engine::DisplayObject& o) { return o.localToContent(0, 0); }
    engine::Point plane() { return parts().airplane->getLateralXY(); }

    // A finger on whatever the user sees under that name: the centre of its box on the screen.
    void tapNamed(const std::string& name) {
        // The position comes from the object's present box in content coordinates, so the tap
        // still hits when the layout, the panel's side or the zoom changes. An object that is not
        // on the stage ends the helper with its name in the message.
        engine::DisplayObject* o = t.stage().findByName(name);
        ASSERT_NE(o, nullptr) << name;
        const engine::Bounds b = o->contentBounds();
        t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        t.wait(100);
    }
    // Opens the top menu bar with the drop-down button and taps one of its buttons.
    void tapBarButton(const std::string& name) {
        // The bar is opened only if it is not showing yet, so a test can tap two of its buttons in
        // a row. The 400 ms let it arrive before tapNamed reads where the button is.
        if (!parts().chrome->topBar->isShowing()) {
            tapNamed("dropDownMenuBtn");
            t.wait(400);
        }
        tapNamed(name);
    }

    std::string dme(int n) {
        return (n == 1 ? parts().chrome->labels->nav1Value : parts().chrome->labels->nav2Value)->text();
    }
    std::string gsLabel() { return parts().chrome->labels->GSValue->text(); }

    nlohmann::json fileSettings() {
        std::ifstream in(t.platform().documentsDirectory() / "userSettings.json");
        std::stringstream ss;
        ss << in.rdbuf();
        // With exceptions switched off, a missing or broken file gives a discarded value instead
        // of a throw. That value is not an object, which is what the is_object checks in the tests
        // catch.
        return nlohmann::json::parse(ss.str(), nullptr, false);
    }

    // The aircraft at the map's centre with station 1 due north of it and station 2 due east (three
    // and two miles unless given), as a settings table would hold them.
    void setUpCross(double heading = 0, double nav1Miles = 3, double nav2Miles = 2) {
        // Must run after start and before enter. On the default screen the map is (510 + 95) * 3.2
        // = 1936 by 480 * 3.2 = 1536, so its centre is (968, 768). North is smaller y: one mile is
        // 6076.1155 / 40 = 151.9 units, so three miles north is y = 312.3.
        auto& s = app::settings();
        s["airplaneX"] = 968;
        s["airplaneY"] = 768;
        s["nav1X"] = 968;
        s["nav1Y"] = 768 - nav1Miles * kNM;
        s["nav2X"] = 968 + nav2Miles * kNM;
        s["nav2Y"] = 768;
        s["HDG"] = heading;
    }
};

// ---------------------------------------------------------------------------------------------------
// Geometry

struct GeometryCase {
    const char* platformName;
    bool panelOnRight;
    int pixelWidth, pixelHeight;
};

// "desktop_panelRight_1500x960": readable, and the same in every build.
std::string caseName(const GeometryCase& c) {
    return std::string(c.platformName) + (c.panelOnRight ? "_panelRight_" : "_panelLeft_") +
           std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight);
}
// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it the
// struct's bytes would be shown, among them a pointer that can differ from run to run.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << caseName(c); }

// Does not build on LateralNavTest, whose app exists before the parameter could choose its
// platform and window size; each case makes its own app in the test body.
class LateralNavGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(LateralNavGeometry, PanelAtItsSideMapWindowTheRestMapScaledByPlatform) {
    const GeometryCase c = GetParam();
    platform::HeadlessPlatform::Options o;
    o.platformName = c.platformName;
    o.pixelWidth = c.pixelWidth;
    o.pixelHeight = c.pixelHeight;
    TestApp t(o);
    t.startApp();
    // Written between starting the app and entering the scene, because the layout is made on entry
    // from this value.
    app::settings()["panelOnRight"] = c.panelOnRight;
    t.runtime().scenes().gotoScene("scenes.LateralNavScene");
    t.wait(100);
    auto scene = std::dynamic_pointer_cast<LateralNavScene>(
        t.runtime().scenes().sceneObject("scenes.LateralNavScene"));
    // Both the scene and its parts are checked before the dereference below; a scene that failed
    // to open ends the case here instead of crashing the run.
    ASSERT_TRUE(scene && scene->parts());
    const auto& p = *scene->parts();
    const auto& d = t.runtime().display();
    // The real screen can reach beyond the 750 x 480 content, so its edges are taken from the
    // display. A window of 1600 x 900 is 853.3 units wide at a height of 480, which puts both
    // edges outside 0 to 750.
    const double left = d.screenOriginX, right = d.screenOriginX + d.actualContentWidth;

    // The panel: 240 wide (wider with BIG instruments where the screen has room, the map keeping at
    // least half the width), full height, against its edge of the real screen.
    const double panelW = scene->window().panelWidth;
    EXPECT_GE(panelW, 240);
    EXPECT_GE(right - left - panelW, (right - left) / 2 - 1e-9);
    const engine::Bounds panel = p.panel->bg->contentBounds();
    EXPECT_NEAR(panel.width(), panelW, 1e-6);
    EXPECT_NEAR(panel.height(), d.actualContentHeight, 1e-6);
    EXPECT_NEAR(c.panelOnRight ? panel.xMax : panel.xMin, c.panelOnRight ? right : left, 1e-6);

    // The map window: the rest of the real screen.
    const engine::Bounds window = p.viewport->contentBounds();
    EXPECT_NEAR(window.xMin, c.panelOnRight ? left : left + panelW, 1e-6);
    EXPECT_NEAR(window.xMax, c.panelOnRight ? right - panelW : right, 1e-6);
    EXPECT_NEAR(window.yMin, d.screenOriginY, 1e-6);
    EXPECT_NEAR(window.height(), d.actualContentHeight, 1e-6);

    // The map: (window width + 95) k by window height k, k = 8 on iOS and 3.2 elsewhere.
    const double k = std::string(c.platformName) == "ios" ? 8 : 3.2;
    // For the 1500 x 960 desktop the window is 510 wide, giving a map of 1936 x 1536; the same
    // window on iOS gives 605 * 8 = 4840 by 3840.
    EXPECT_NEAR(p.mapArea->bg->width(), (window.width() + 95) * k, 1e-6);
    EXPECT_NEAR(p.mapArea->bg->height(), window.height() * k, 1e-6);

    // Slots top to bottom: NAV1, heading indicator, NAV2.
    EXPECT_EQ(p.panel->instrumentAt(1), p.nav1Display.get());
    EXPECT_EQ(p.panel->instrumentAt(2), p.hdgIndicator.get());
    EXPECT_EQ(p.panel->instrumentAt(3), p.nav2Display.get());

    // The labels lie inside the map window, at its lower left.
    const engine::Bounds labels = p.chrome->labels->contentBounds();
    EXPECT_GE(labels.xMin, window.xMin);
    EXPECT_LT(labels.xMin, window.xMin + 30);
    EXPECT_LE(labels.yMax, window.yMax);
    EXPECT_GT(labels.yMin, window.yMax - 60);

    // The drop-down button 30 in from the window's edge away from the panel, 40 below the top; the eye
    // and the stopwatch beside it towards the panel; the throttle inside the window at its right.
    const engine::Point drop = p.chrome->dropDownBtn->localToContent(0, 0);
    EXPECT_NEAR(drop.x, c.panelOnRight ? window.xMin + 30 : window.xMax - 30, 1e-6);
    EXPECT_NEAR(drop.y, d.screenOriginY + 40, 1e-6);
    const double eyeX = p.chrome->showHideBtn->localToContent(0, 0).x,
                 watchX = p.chrome->stopwatch->localToContent(0, 0).x;
    EXPECT_TRUE(c.panelOnRight ? drop.x < eyeX && eyeX < watchX : drop.x > eyeX && eyeX > watchX);
    const engine::Bounds slider = p.chrome->speedSlider->contentBounds(),
                         turns = p.chrome->turnButtons->contentBounds();
    EXPECT_LE(slider.xMax, window.xMax + 1e-6);
    EXPECT_GT(slider.xMin, window.xMin + window.width() / 2);
    // The 25 units of slack allow the two boxes to overlap a little: the turn buttons count as
    // below the throttle if their top is no more than 25 above its lower edge.
    EXPECT_GE(turns.yMin, slider.yMax - 25) << "the turn buttons just below the throttle";
    EXPECT_LE(turns.yMax, window.yMax);

    // The aircraft is drawn above both stations.
    EXPECT_GT(p.mapArea->indexOf(p.airplane->topDownSprite.get()), p.mapArea->indexOf(p.nav1Station.get()));
    EXPECT_GT(p.mapArea->indexOf(p.airplane->topDownSprite.get()), p.mapArea->indexOf(p.nav2Station.get()));
}

// The names made by caseName end up in the test names, which GoogleTest restricts to letters,
// digits and underscores and requires to be unique. Two cases with the same platform, side and
// size would clash.
INSTANTIATE_TEST_SUITE_P(Screens, LateralNavGeometry,
                         ::testing::Values(GeometryCase{"desktop", true, 1500, 960},
                                           GeometryCase{"desktop", false, 1500, 960},
                                           GeometryCase{"ios", true, 1500, 960},
                                           GeometryCase{"android", false, 1600, 900},  // wider: side margins
                                           GeometryCase{"desktop", true, 1200, 900}),  // taller: top margins
                         [](const auto& info) { return caseName(info.param); });

TEST_F(LateralNavTest, MapAtMinimumZoomJustFillsTheWindowHeight) {
    start();
    enter();
    const auto& p = parts();
    EXPECT_NEAR(p.mapArea->bg->width(), (510 + 95) * 3.2, 1e-9);
    EXPECT_NEAR(p.mapArea->bg->height(), 480 * 3.2, 1e-9);
    // Asks for far less than the smallest zoom, so the viewport has to stop at its limit. With a
    // map 1536 high in a window of 480 that limit is 480 / 1536 = 0.3125; at 0.1 the map would be
    // about 154 high and leave the window mostly empty.
    p.viewport->scaleTo(0.1);
    const engine::Bounds bg = p.mapArea->bg->contentBounds(), window = p.viewport->contentBounds();
    EXPECT_NEAR(bg.yMin, window.yMin, 1e-6);
    EXPECT_NEAR(bg.yMax, window.yMax, 1e-6);
}

// ---------------------------------------------------------------------------------------------------
// Entry: first start and restored state

TEST_F(LateralNavTest, FirstStartShowsHSIOnAVORWithSectorsAndRMIOnAnNDB) {
    start();
    enter();
    const auto& p = parts();
    // No settings are written beforehand, so these are the built-in places, given relative to the
    // map's centre, (968, 768) on this screen. Station 1 thus starts at (1068, 468) and station 2
    // at (768, 868).
    const double cx = p.mapArea->bg->width() / 2, cy = p.mapArea->bg->height() / 2;
    EXPECT_NEAR(plane().x, cx, 1e-9);
    EXPECT_NEAR(plane().y, cy, 1e-9);
    EXPECT_NEAR(p.nav1Station->x, cx + 100, 1e-9);
    EXPECT_NEAR(p.nav1Station->y, cy - 300, 1e-9);
    EXPECT_NEAR(p.nav2Station->x, cx - 200, 1e-9);
    EXPECT_NEAR(p.nav2Station->y, cy + 100, 1e-9);

    EXPECT_EQ(p.nav1Display->getType(), "HSI");
    EXPECT_EQ(p.nav1Station->navaidType, "VOR");
    EXPECT_TRUE(p.nav1Station->getVORSectorsVisibility());
    EXPECT_EQ(p.nav1Display->OBS, 0);
    EXPECT_EQ(p.nav2Display->getType(), "RMI");
    EXPECT_EQ(p.nav2Station->navaidType, "NDB");
    EXPECT_FALSE(p.nav2Station->getVORSectorsVisibility());
    EXPECT_EQ(p.nav2Display->OBS, 90);
    // The station's course is optional, and reading it when empty would be undefined, so its
    // presence is asserted first.
    ASSERT_TRUE(p.nav2Station->OBS.has_value());
    EXPECT_EQ(*p.nav2Station->OBS, 90) << "the display hands its course on to the station";

    // The view opens on the aircraft and station 1, both whole in the map window and clear of the
    // controls over it.
    const auto& w = scene()->window();
    for (const engine::Bounds& b :
         {p.airplane->topDownSprite->contentBounds(), p.nav1Station->markerBounds()}) {
        EXPECT_GE(b.xMin, w.left);
        EXPECT_LE(b.xMax, w.right);
        EXPECT_GE(b.yMin, w.top);
        EXPECT_LE(b.yMax, w.bottom);
        // Two boxes overlap when they do so along both axes at once; the check demands that at
        // least one of the four comparisons fails for every covered area.
        for (const engine::Bounds& c : p.chrome->coveredAreas())
            EXPECT_FALSE(b.xMin < c.xMax && c.xMin < b.xMax && b.yMin < c.yMax && c.yMin < b.yMax);
    }

    // Station 1 lies 100 east and 300 north of the aircraft: 316.2 units, 2.08 NM.
    EXPECT_EQ(dme(1), "2.1 NM");
    EXPECT_EQ(dme(2), "1.5 NM");  // 200 west, 100 south: 223.6 units
    EXPECT_EQ(gsLabel(), "120 kt");
    EXPECT_FALSE(p.chrome->labels->TASValue->isVisible) << "flight readouts hidden while not flying";
}

TEST_F(LateralNavTest, OpensWithTheStoredPositionsHeadingFacesSectorsAndCourses) {
    start();
    setUpCross(123.5);
    auto& s = app::settings();
    s["nav1DispType"] = "VOR";
    s["nav2DispType"] = "ADF";
    s["VOR1SectorsVisibile"] = false;
    // The ADF face makes station 2 an NDB, yet the stored switch for its sectors is still expected
    // to come back as true below: the face does not overwrite it.
    s["VOR2SectorsVisibile"] = true;
    s["nav1OBS"] = 45;
    s.erase("nav2OBS");  // absent: course 0, not the default 90
    s["windDirection"] = 200;
    s["windSpeed"] = 25;
    enter();
    const auto& p = parts();
    EXPECT_NEAR(plane().x, 968, 1e-9);
    EXPECT_NEAR(plane().y, 768, 1e-9);
    EXPECT_DOUBLE_EQ(p.airplane->HDG, 123.5);
    EXPECT_DOUBLE_EQ(p.hdgIndicator->HDG, 123.5);
    EXPECT_EQ(p.nav1Display->getType(), "VOR");
    EXPECT_EQ(p.nav1Station->navaidType, "VOR");
    EXPECT_EQ(p.nav2Display->getType(), "ADF");
    EXPECT_EQ(p.nav2Station->navaidType, "NDB");
    EXPECT_FALSE(p.nav1Station->getVORSectorsVisibility());
    EXPECT_TRUE(p.nav2Station->getVORSectorsVisibility());
    EXPECT_EQ(p.nav1Display->OBS, 45);
    EXPECT_EQ(p.nav2Display->OBS, 0);
    EXPECT_EQ(scene()->flight().wind.direction, 200);
    EXPECT_EQ(scene()->flight().wind.speed, 25);
    EXPECT_EQ(p.chrome->labels->windBox->text(), "200\xC2\xBA/25 kt");

    // Both displays and both DME labels agree with the geometry: station 1 three miles north,
    // station 2 two miles east.
    EXPECT_EQ(app::fix360(p.nav1Display->brgTo), 0);
    EXPECT_EQ(app::fix360(p.nav2Display->brgTo), 90);
    EXPECT_EQ(dme(1), "3 NM");
    EXPECT_EQ(dme(2), "2 NM");
}

TEST_F(LateralNavTest, UnknownStoredFacesAndAnOutOfRangeWindFallBackWithADiagnostic) {
    start();
    auto& s = app::settings();
    s["nav1DispType"] = "ILS";
    s["nav2DispType"] = 7;  // wrong type: as if absent
    s["windSpeed"] = 5000;
    s["nav1OBS"] = 725;
    // Taking the log also empties it. Without this, lines printed while the app started could be
    // counted among the diagnostics below.
    t.platform().takeLog();
    enter();
    const auto& p = parts();
    EXPECT_EQ(p.nav1Display->getType(), "HSI");
    EXPECT_EQ(p.nav2Display->getType(), "RMI");
    EXPECT_EQ(scene()->flight().wind.speed, 200);
    // A course beyond a full turn is wrapped, not refused: 725 - 2 * 360 = 5. Neither this nor the
    // face of the wrong type adds a line to the diagnostics counted below, while the wind is cut
    // back to 200 and does.
    EXPECT_EQ(p.nav1Display->OBS, 5);
    int diagnostics = 0;
    for (const auto& e : t.platform().takeLog())
        if (e.kind == "print" && e.text.find("LateralNavScene") != std::string::npos) ++diagnostics;
    EXPECT_EQ(diagnostics, 2) << "one for the face, one for the wind";
}

TEST_F(LateralNavTest, LeavingWritesTheFifteenKeysAndBothSwitchesAndTheNextEntryRestoresThem) {
    start();
    enter();
    {
        // The block ends the life of this reference before leave() takes the parts away; the
        // second visit obtains a new one.
        const auto& p = parts();
        p.airplane->moveTo(500, 600);
        p.nav1Station->moveTo(700, 300);
        p.nav2Station->moveTo(1200, 1000);
        scene()->setHDGDelegate(271.25);
        p.nav1Display->setType("ADF");
        p.nav2Display->setType("VOR");
        p.nav1Display->setOBS(123);
        p.nav2Display->setOBS(321);
        p.nav1Station->setVORSectorsON(false);
        p.nav2Station->setVORSectorsON(true);
        ASSERT_TRUE(set("wind", {{"direction", 250}, {"speed", 40}}));
        ASSERT_TRUE(set("applyWind", false));
        ASSERT_TRUE(set("showContrail", false));
    }
    leave();

    const nlohmann::json f = fileSettings();
    ASSERT_TRUE(f.is_object());
    // Twelve defaults and eight position and face keys make 20, which leaves eight for the radios.
    // The count is exact, so a key newly written by the app, or one no longer written, shows up
    // here even if no line below names it.
    EXPECT_EQ(f.size(), 28u)
        << "the twelve defaults, the eight position and face keys and the stations' radios";
    EXPECT_TRUE(f["nav1Ident"].is_string());
    EXPECT_NE(f["nav1Ident"], f["nav2Ident"]);
    EXPECT_EQ(f["airplaneX"], 500);
    EXPECT_EQ(f["airplaneY"], 600);
    EXPECT_EQ(f["HDG"], 271.25);
    EXPECT_EQ(f["windDirection"], 250);
    EXPECT_EQ(f["windSpeed"], 40);
    EXPECT_EQ(f["nav1X"], 700);
    EXPECT_EQ(f["nav1Y"], 300);
    EXPECT_EQ(f["nav2X"], 1200);
    EXPECT_EQ(f["nav2Y"], 1000);
    EXPECT_EQ(f["nav1DispType"], "ADF");
    EXPECT_EQ(f["nav2DispType"], "VOR");
    EXPECT_EQ(f["VOR1SectorsVisibile"], false);
    EXPECT_EQ(f["VOR2SectorsVisibile"], true);
    EXPECT_EQ(f["nav1OBS"], 123);
    EXPECT_EQ(f["nav2OBS"], 321);
    EXPECT_EQ(f["applyWind"], false);
    EXPECT_EQ(f["showContrail"], false);

    enter();
    const auto& p = parts();
    EXPECT_NEAR(plane().x, 500, 1e-9);
    EXPECT_NEAR(plane().y, 600, 1e-9);
    EXPECT_DOUBLE_EQ(p.airplane->HDG, 271.25);
    EXPECT_EQ(p.nav1Station->x, 700);
    EXPECT_EQ(p.nav2Station->y, 1000);
    EXPECT_EQ(p.nav1Display->getType(), "ADF");
    // The file holds the face, not the kind of navaid: restoring ADF has to turn station 1 into an
    // NDB again, as setting the face did during the first visit.
    EXPECT_EQ(p.nav1Station->navaidType, "NDB");
    EXPECT_EQ(p.nav2Display->getType(), "VOR");
    EXPECT_EQ(p.nav1Display->OBS, 123);
    EXPECT_EQ(p.nav2Display->OBS, 321);
    EXPECT_FALSE(p.nav1Station->getVORSectorsVisibility());
    EXPECT_TRUE(p.nav2Station->getVORSectorsVisibility());
    EXPECT_EQ(scene()->flight().wind.direction, 250);
    EXPECT_FALSE(scene()->flight().applyWind);
    EXPECT_FALSE(scene()->showContrail);
}

// ---------------------------------------------------------------------------------------------------
// Instruments follow drags and turns while they happen

TEST_F(LateralNavTest, DraggingTheAircraftUpdatesBothDisplaysAndDMELabelsDuringTheDrag) {
    start();
    setUpCross(0, 1, 1);  // both stations a mile away, in the map window
    enter();
    // Read once, before the finger goes down. The moves below are measured from this fixed point;
    // reading it again inside the loop would add up the distances already covered.
    const engine::Point from = contentOf(*parts().airplane->topDownSprite);
    // One mile west: station 1 then lies to the north-east, station 2 two miles east.
    t.touch(engine::TouchPhase::Began, 1, from.x, from.y);
    for (int i = 1; i <= 10; ++i) {
        // Ten moves of a tenth of a mile, each followed by a frame, keep the finger down while the
        // displays are read. The aircraft is expected to move by as many map units as the finger
        // does content units, so this relies on the view being at scale 1.
        t.touch(engine::TouchPhase::Moved, 1, from.x - kNM * i / 10, from.y);
        t.wait(kFrameMs);
    }
    EXPECT_TRUE(parts().airplane->isDragged);
    EXPECT_NEAR(plane().x, 968 - kNM, 1e-6);
    // The aircraft is now one mile west of where it was, with station 1 one mile north of that
    // place: equal legs, hence a bearing of 45 and a distance of 1.414 miles.
    EXPECT_EQ(app::fix360(parts().nav1Display->brgTo), 45);
    EXPECT_EQ(app::fix360(parts().nav2Display->brgTo), 90);
    EXPECT_EQ(dme(1), "1.4 NM");  // the square root of two miles
    EXPECT_EQ(dme(2), "2 NM");
    t.touch(engine::TouchPhase::Ended, 1, from.x - kNM, from.y);
    EXPECT_FALSE(parts().airplane->isDragged);
}

// With the realistic receivers the aircraft cruises 3,000 ft above the stations. A VOR's signal is
// unusable within 40 degrees of the vertical above it: out to 3000 tan 40 = 2517 ft (62.9 map units)
// from the station the flag window of both faces shows NAV; the DME reads the slant range (overhead,
// 3000 ft = 0.49 NM). The trainer's receivers see a flat map: no cone, the DME over the ground.
TEST_F(LateralNavTest, RealisticReceiversFlagTheConeOfConfusionOverAVORAndReadTheSlantRange) {
    using Flag = app::nav::Flag;
    // Offsets are in feet and are divided by 40 to give map units. For 2400 ft east the angle from
    // the vertical is atan(2400 / 3000) = 38.7 degrees, inside the cone, and the slant range is
    // sqrt(2400^2 + 3000^2) = 3842 ft, or 0.63 NM. The pairs around 40 degrees, in line and
    // diagonal, show that the cone is round.
    struct Case {
        bool realistic;
        double east, south;  // feet from station 1
        Flag flag;           // both faces, course 360
        const char* dme;
        const char* why;
    } cases[] = {
        {true, 0, 0, Flag::NAV, "0.5 NM", "overhead"},
        {true, 2400, 0, Flag::NAV, "0.6 NM", "38.7 degrees from the vertical"},
        {true, 0, -2650, Flag::FROM, "0.7 NM", "41.5 degrees from the vertical, north of it"},
        {true, 1750, 1750, Flag::NAV, "0.6 NM", "39.5 degrees, south-east"},
        {true, 1850, 1850, Flag::TO, "0.7 NM", "41.1 degrees, south-east"},
        {true, 0, 2 * 6076.1155, Flag::TO, "2.1 NM", "two miles south: the slant range is 2.06 NM"},
        {false, 0, 1000, Flag::TO, "0.2 NM", "the trainer's receivers: no cone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        start();
        setUpCross(0, 3, 3);
        auto& s = app::settings();
        s["realisticReceivers"] = c.realistic;
        s["nav2DispType"] = "VOR";
        // Station 2 is put on top of station 1 and also shown as a VOR. One position of the
        // aircraft then tests the HSI face and the VOR face against the same expected flag.
        s["nav2X"] = s["nav1X"];
        s["nav2Y"] = s["nav1Y"];
        s["nav1OBS"] = 0;
        s["nav2OBS"] = 0;
        enter();
        const auto& p = parts();
        const engine::Point st{p.nav1Station->x, p.nav1Station->y};
        p.airplane->moveTo(st.x + c.east / 40, st.y + c.south / 40);
        // The aircraft is moved directly, without a finger, so a frame is allowed to pass before
        // the flags and labels are read.
        t.wait(kFrameMs);
        for (const auto& d : {p.nav1Display, p.nav2Display}) {
            EXPECT_EQ(d->flag(), c.flag) << d->getType();
            EXPECT_EQ(d->NAVFlag->isVisible, c.flag == Flag::NAV) << d->getType();
        }
        EXPECT_EQ(dme(1), c.dme);
        // The cone's footprint drawn around both VORs with the realistic receivers only.
        for (const auto& station : {p.nav1Station, p.nav2Station}) {
            EXPECT_EQ(station->coneFootprint->isVisible, c.realistic);
            if (c.realistic) {
                EXPECT_NEAR(station->coneFootprint->radius(), 2517.28 / 40, 0.01);
            }
        }
        // The receiver setting and the stations' places are written to the table for each case,
        // and the scene reads them on entry, so every turn of the loop ends by leaving.
        leave();
    }
}

TEST_F(LateralNavTest, DraggingAStationUpdatesItsDisplayAndDMELabelDuringTheDrag) {
    start();
    setUpCross(0, 1, 1);
    enter();
    const engine::Point from = contentOf(*parts().nav2Station);
    // Station 2 pulled one mile south: it now lies south-east of the aircraft.
    t.touch(engine::TouchPhase::Began, 1, from.x, from.y);
    for (int i = 1; i <= 10; ++i) {
        t.touch(engine::TouchPhase::Moved, 1, from.x, from.y + kNM * i / 10);
        t.wait(kFrameMs);
    }
    EXPECT_NEAR(parts().nav2Station->y, 768 + kNM, 1e-6);
    // Station 2 started one mile east and is now also one mile south, so it bears 90 + 45 = 135
    // and lies 1.414 miles away.
    EXPECT_EQ(app::fix360(parts().nav2Display->brgTo), 135);
    EXPECT_EQ(dme(2), "1.4 NM");
    EXPECT_EQ(app::fix360(parts().nav1Display->brgTo), 0) << "NAV1 refreshed too, unchanged";
    EXPECT_EQ(dme(1), "1 NM");
    EXPECT_NEAR(plane().x, 968, 1e-9) << "the map did not pan under the station";
    t.touch(engine::TouchPhase::Ended, 1, from.x, from.y + kNM);
}

TEST_F(LateralNavTest, TurningTheHeadingCardTurnsTheAircraftAndBothCardsDuringTheDrag) {
    start();
    setUpCross(0);
    enter();
    const auto& p = parts();
    const engine::Point c = contentOf(*p.hdgIndicator);
    // The panel shrinks the indicator to fit its slot, so the finger's radius is shrunk with it.
    // That keeps the touch 40 of the dial's own units from its centre at whatever size it is
    // drawn.
    const double r = 40 * p.hdgIndicator->xScale;
    // From straight above the centre, a quarter turn clockwise: the heading falls by 90.
    t.touch(engine::TouchPhase::Began, 1, c.x, c.y - r);
    for (int i = 1; i <= 9; ++i) {
        const double a = engine::toRadians(10.0 * i);
        t.touch(engine::TouchPhase::Moved, 1, c.x + r * std::sin(a), c.y - r * std::cos(a));
        t.wait(kFrameMs);
    }
    EXPECT_TRUE(p.hdgIndicator->dragInProsses);
    // A quarter turn clockwise from heading 0 gives 0 - 90, wrapped to 270. The cards turn against
    // the heading, hence their rotation of -270; the finger is still down, so the aircraft and
    // both cards must follow during the drag itself.
    EXPECT_NEAR(p.airplane->HDG, 270, 1e-9);
    EXPECT_NEAR(p.airplane->topDownSprite->rotation, 270, 1e-9);
    EXPECT_NEAR(p.nav1Display->cardGroup->rotation, -270, 1e-9) << "the HSI card follows the heading";
    EXPECT_NEAR(p.nav2Display->cardGroup->rotation, -270, 1e-9) << "the RMI card follows the heading";
    EXPECT_EQ(dme(1), "3 NM");
    t.touch(engine::TouchPhase::Ended, 1, c.x + r, c.y);
}

TEST_F(LateralNavTest, TapsOnTheAircraftPointItAtStationOneThenStationTwo) {
    start();
    // The start heading of 200 matches neither expected answer, so a tap that did nothing could
    // not pass for one that pointed the aircraft at a station.
    setUpCross(200);
    enter();
    const engine::Point at = contentOf(*parts().airplane->topDownSprite);
    t.tap(at.x, at.y);
    EXPECT_NEAR(parts().airplane->HDG, 0, 1e-9) << "one tap: towards station 1, due north";
    t.tap(at.x, at.y);
    EXPECT_NEAR(parts().airplane->HDG, 90, 1e-9) << "second tap of a double tap: towards station 2, due east";

    // The pause lets the next tap count as a first one again and not as a continuation of the
    // double tap.
    t.wait(1000);
    scene()->setHDGDelegate(200);
    scene()->isTestMode = true;  // the test takes the aircraft's taps
    t.tap(at.x, at.y);
    EXPECT_NEAR(parts().airplane->HDG, 200, 1e-9);
}

// ---------------------------------------------------------------------------------------------------
// The flight loop

struct FlightCase {
    const char* what;
    double heading, airspeed;
    bool applyWind;
    // The direction the wind comes from, as in weather reports: 270 pushes the aircraft east, so
    // it adds to the speed on heading 090 and takes from it on 270.
    double windFrom, windSpeed;
    double seconds;
    double east, south;  // expected displacement, map units
    double groundSpeed;
};

// 1 kt for one second is 1.68781 ft, 0.04219525 map units.
constexpr double kUnitsPerKnotSecond = 1.68781 / 40;

void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.what; }

// Joins the app and helpers of the plain fixture with a parameter per case. The wind goes in
// through the table before entry, the airspeed through the driver field afterwards.
class LateralNavFlight : public LateralNavTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(LateralNavFlight, FliesByAirspeedAndWindOverTheMeasuredTime) {
    const FlightCase c = GetParam();
    start();
    setUpCross(c.heading);
    app::settings()["applyWind"] = c.applyWind;
    app::settings()["windDirection"] = c.windFrom;
    app::settings()["windSpeed"] = c.windSpeed;
    enter();
    ASSERT_TRUE(set("trueAirspeed", c.airspeed));
    EXPECT_NEAR(scene()->flight().groundSpeed(), c.groundSpeed, 1e-9) << c.what;
    const engine::Point before = plane();
    ASSERT_TRUE(set("isFlying", true));
    // Ten seconds are 600 steps at 60 frames a second, and their sum must match the single product
    // of speed and time to within 1e-6. Lost or doubled time at the start or end of the flight
    // would show here.
    t.wait(c.seconds * 1000);
    ASSERT_TRUE(set("isFlying", false));
    const engine::Point after = plane();
    EXPECT_NEAR(after.x - before.x, c.east, 1e-6) << c.what;
    EXPECT_NEAR(after.y - before.y, c.south, 1e-6) << c.what;
    EXPECT_EQ(gsLabel(), app::formatNumber(std::round(c.groundSpeed)) + " kt") << c.what;
}

// The ground speed is the part along the heading, not the length of the track: with the wind from
// the north on heading 090 the aircraft drifts 30 kt south, yet the expected value stays 120, not
// 123.7. Flying backwards gives a negative one, -100 - 30 = -130. Expected displacements are speed
// times seconds times 0.0422, with south positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateralNavFlight,
    ::testing::Values(
        // 120 kt is two miles a minute: ten seconds are a third of a mile, 50.634 units.
        FlightCase{"no wind, east at 120 kt", 90, 120, false, 270, 30, 10, 1200 * kUnitsPerKnotSecond, 0,
                   120},
        FlightCase{"wind off is ignored", 90, 120, false, 0, 200, 10, 1200 * kUnitsPerKnotSecond, 0, 120},
        FlightCase{"tailwind from the west", 90, 120, true, 270, 30, 10, 150 * 10 * kUnitsPerKnotSecond, 0,
                   150},
        FlightCase{"headwind from the west", 270, 120, true, 270, 30, 10, -90 * 10 * kUnitsPerKnotSecond, 0,
                   90},
        FlightCase{"crosswind from the north drifts south", 90, 120, true, 0, 30, 10,
                   1200 * kUnitsPerKnotSecond, 30 * 10 * kUnitsPerKnotSecond, 120},
        FlightCase{"backwards into a headwind", 90, -100, true, 90, 30, 10, -130 * 10 * kUnitsPerKnotSecond,
                   0, -130},
        FlightCase{"north at 650 kt", 0, 650, false, 0, 0, 2, 0, -650 * 2 * kUnitsPerKnotSecond, 650}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(LateralNavTest, StandardRateTurnsTurnThreeDegreesASecondPerUnit) {
    start();
    setUpCross(0);
    enter();
    ASSERT_TRUE(set("turnRate", 1));
    ASSERT_TRUE(set("isFlying", true));
    // At 3 degrees a second for rate 1, 30 s make 90 degrees, and the 90 s after it complete the
    // circle. The rate of -2.5 then gives 2 * -7.5 = -15, which is heading 345.
    t.wait(30000);
    EXPECT_NEAR(headingGap(parts().airplane->HDG, 90), 0, 1e-6) << "a quarter turn in 30 s";
    t.wait(90000);
    EXPECT_NEAR(headingGap(parts().airplane->HDG, 0), 0, 1e-6) << "a full turn in two minutes";
    EXPECT_NEAR(headingGap(parts().hdgIndicator->HDG, 0), 0, 1e-6);

    ASSERT_TRUE(set("turnRate", -2.5));
    t.wait(2000);
    EXPECT_NEAR(headingGap(parts().airplane->HDG, 345), 0, 1e-6) << "7.5 degrees a second to the left";

    ASSERT_TRUE(set("isFlying", false));
    t.wait(2000);
    EXPECT_NEAR(headingGap(parts().airplane->HDG, 345), 0, 1e-6) << "no turn while not flying";
}

TEST_F(LateralNavTest, AtTheMapsEdgeTheAircraftStopsWholeInViewAndClearOfTheControls) {
    start();
    setUpCross(90);
    enter();
    ASSERT_TRUE(set("trueAirspeed", 650));
    ASSERT_TRUE(set("isFlying", true));
    // 27.4 units a second: the east edge, 968 units away, is reached in about 35 s.
    for (int i = 0; i < 6; ++i) {
        // The first three checks find the aircraft still under way and the last three find it
        // stopped, since the edge comes after about 35 s. Visibility and clearance from the
        // controls thus have to hold both in flight and at rest.
        t.wait(10000);
        const engine::Bounds window = parts().viewport->contentBounds();
        const engine::Bounds a = parts().airplane->topDownSprite->contentBounds();
        SCOPED_TRACE(testing::Message() << "after " << (i + 1) * 10 << " s");
        EXPECT_GE(a.xMin, window.xMin - 1e-6);
        EXPECT_LE(a.xMax, window.xMax + 1e-6);
        EXPECT_GE(a.yMin, window.yMin - 1e-6);
        EXPECT_LE(a.yMax, window.yMax + 1e-6);
        // (touching a control's edge, to rounding, is not under it)
        const double e = 1e-6;
        for (const engine::Bounds& c : parts().chrome->coveredAreas())
            EXPECT_FALSE(a.xMin < c.xMax - e && c.xMin < a.xMax - e && a.yMin < c.yMax - e &&
                         c.yMin < a.yMax - e)
                << a.xMin << "," << a.yMin << " under " << c.xMin << "," << c.yMin;
    }
    const auto& p = parts();
    const double half = app::Airplane::kTopDownSize / 2;
    // The centre stops half the aircraft's size short of the boundary, so that its whole picture
    // stays on the map. y is unchanged, as the flight was due east.
    EXPECT_NEAR(plane().x, p.mapArea->bg->width() - half, 1e-9) << "stopped whole against the east boundary";
    EXPECT_NEAR(plane().y, 768, 1e-9);
    // The expected label is built from the resting place: the distance to station 2, which stands
    // two miles east of x = 968, turned into miles and cut to one decimal by the app's own
    // formatter.
    EXPECT_EQ(dme(2), app::formatNumber(
                          app::roundAndTrunc((p.mapArea->bg->width() - half - 968 - 2 * kNM) / kNM, 1)) +
                          " NM");
}

TEST_F(LateralNavTest, TheContrailFollowsTheFlightButNotADrag) {
    start();
    setUpCross(90);
    app::settings()["showContrail"] = true;
    enter();
    auto contrail = parts().mapArea->contrail;
    ASSERT_TRUE(set("isFlying", true));
    t.wait(1000);
    ASSERT_EQ(contrail->polylines().size(), 1u);
    const size_t points = contrail->polylines()[0]->numPoints();
    // One second brings about 60 frames with a point each; 55 leaves slack for how the first and
    // last frames fall.
    EXPECT_GE(points, 55u);
    ASSERT_TRUE(contrail->lastPoint().has_value());
    EXPECT_NEAR(contrail->lastPoint()->x, plane().x, 1e-9);

    // Held by a finger, the aircraft still flies but draws no trail.
    const engine::Point at = contentOf(*parts().airplane->topDownSprite);
    t.touch(engine::TouchPhase::Began, 1, at.x, at.y);
    t.wait(500);
    // Comparing with the count from before the touch shows that holding the aircraft suspends the
    // trail without erasing it.
    EXPECT_EQ(contrail->polylines()[0]->numPoints(), points);
    t.touch(engine::TouchPhase::Ended, 1, at.x, at.y);

    ASSERT_TRUE(set("showContrail", false));
    EXPECT_TRUE(contrail->polylines().empty()) << "switched off, the trail is erased";
    EXPECT_EQ(app::settings()["showContrail"], false);
}

// ---------------------------------------------------------------------------------------------------
// Visits, keys and the driver's fields

TEST_F(LateralNavTest, ASecondVisitNeverFliesTheTimeAwayAndStartsInItsFirstLooks) {
    start();
    setUpCross(90);
    enter();
    ASSERT_TRUE(set("trueAirspeed", 300));
    ASSERT_TRUE(set("turnRate", 1.5));
    ASSERT_TRUE(set("isFlying", true));
    t.wait(1000);
    leave();
    // Taken from the saved file, so the comparison after the second entry covers both halves: what
    // was written on leaving and what was read back.
    const double leftAtX = fileSettings()["airplaneX"].get<double>();
    t.wait(60000);  // a minute on the menu

    enter();
    EXPECT_NEAR(plane().x, leftAtX, 1e-9) << "nothing flew while away";
    EXPECT_FALSE(scene()->isFlying);
    EXPECT_EQ(scene()->flight().turnRate, 0);
    EXPECT_EQ(scene()->flight().trueAirspeed, 300) << "the airspeed is kept for the run";
    EXPECT_EQ(parts().chrome->labels->TASValue->text(), "300 kt")
        << "the TAS label agrees with the kept airspeed";

    const double hdg = parts().airplane->HDG;
    ASSERT_TRUE(set("isFlying", true));
    // The flight's clock has to start now. Had it kept the time of the last frame of the first
    // visit, the first step would cover the minute on the menu: 60 s at 300 kt are about 760
    // units, against the 0.21 units of a single frame checked below.
    EXPECT_DOUBLE_EQ(scene()->lastFrameTime(), t.runtime().now()) << "the flight measures from its start";
    t.wait(kFrameMs);
    const double moved =
        std::hypot(plane().x - leftAtX, plane().y - fileSettings()["airplaneY"].get<double>());
    EXPECT_NEAR(moved, 300 * kUnitsPerKnotSecond * kFrameMs / 1000, 1e-6) << "one frame's step";
    EXPECT_DOUBLE_EQ(parts().airplane->HDG, hdg);
}

TEST_F(LateralNavTest, ASecondVisitReadsPanelSideAndWindChangedElsewhere) {
    start();
    enter();
    leave();
    // As the settings screen and the ILS trainer would leave them.
    app::settings()["panelOnRight"] = false;
    app::settings()["windDirection"] = 45;
    app::settings()["windSpeed"] = 15;
    enter();
    EXPECT_FALSE(scene()->panelOnRight);
    EXPECT_NEAR(parts().panel->bg->contentBounds().xMin, 0, 1e-9);
    EXPECT_EQ(scene()->flight().wind.direction, 45);
    // The direction is padded to three digits, 045 for 45, as compass directions are usually
    // written.
    EXPECT_EQ(parts().chrome->labels->windBox->text(), "045\xC2\xBA/15 kt");
}

// The tick runs only while flying on the screen: still, the trainer asks for no frames at all.
TEST_F(LateralNavTest, TheTickRunsOnlyWhileFlyingOnTheScreen) {
    start();
    enter();
    // The time of the last frame serves as a probe: if it stays the same across a wait, no tick
    // has run in between.
    const double entered = scene()->lastFrameTime();
    t.wait(1000);
    EXPECT_EQ(scene()->lastFrameTime(), entered) << "no tick while still";
    EXPECT_FALSE(t.runtime().wantsFrames());
    ASSERT_TRUE(set("isFlying", true));
    t.wait(100);
    // A tick must have happened within the last frame; the tiny extra allowance absorbs rounding
    // in the clock.
    EXPECT_NEAR(scene()->lastFrameTime(), t.runtime().now(), kFrameMs + 1e-6);
    EXPECT_TRUE(t.runtime().wantsFrames());
    ASSERT_TRUE(set("isFlying", false));
    // The wait comes before the probe is read again, because the fading controls still ask for
    // frames for a while after the flight has ended.
    t.wait(1000);  // the flight controls fade out
    const double stopped = scene()->lastFrameTime();
    t.wait(1000);
    EXPECT_EQ(scene()->lastFrameTime(), stopped);
    EXPECT_FALSE(t.runtime().wantsFrames());

    ASSERT_TRUE(set("isFlying", true));
    t.wait(100);
    leave();
    const double afterLeaving = scene()->lastFrameTime();
    t.wait(1000);
    EXPECT_EQ(scene()->lastFrameTime(), afterLeaving);
    EXPECT_EQ(scene()->parts(), nullptr) << "the view's components went with the view";
}

TEST_F(LateralNavTest, DriverFieldsAreCheckedAndPublished) {
    start();
    enter();
    // Each value breaks one rule: 700 is over the range (650 is accepted elsewhere), text is no
    // number, 0.75 is off the half steps, 3 is beyond the rates, wind needs both its parts and at
    // most 200 kt, isFlying takes a boolean and not 1, and groundSpeed is a computed value that
    // cannot be set.
    EXPECT_FALSE(set("trueAirspeed", 700));
    EXPECT_FALSE(set("trueAirspeed", "fast"));
    EXPECT_FALSE(set("turnRate", 0.75));
    EXPECT_FALSE(set("turnRate", 3));
    EXPECT_FALSE(set("wind", {{"direction", 90}}));
    EXPECT_FALSE(set("wind", {{"direction", 90}, {"speed", 250}}));
    EXPECT_FALSE(set("isFlying", 1));
    EXPECT_FALSE(set("groundSpeed", 100));
    EXPECT_FALSE(set("noSuchField", 1));
    // A refused value must leave the state as it was, so the airspeed is still the default.
    EXPECT_EQ(scene()->flight().trueAirspeed, 120);

    ASSERT_TRUE(set("wind", {{"direction", 270}, {"speed", 30}}));
    ASSERT_TRUE(set("applyWind", true));
    ASSERT_TRUE(set("HDG", 90));
    ASSERT_TRUE(set("turnRate", -0.5));
    auto* view = t.stage().findByName("LateralNavScene");
    ASSERT_NE(view, nullptr);
    nlohmann::json state = driver::dumpObject(*view, false)["state"];
    EXPECT_EQ(state["trueAirspeed"], 120);
    // Heading 090 with 30 kt from 270 behind it gives 120 + 30. The figure is published although
    // the aircraft is not flying, because it follows from the settings and not from measured
    // movement.
    EXPECT_EQ(state["groundSpeed"], 150);
    EXPECT_EQ(state["wind"]["direction"], 270);
    EXPECT_EQ(state["wind"]["speed"], 30);
    EXPECT_EQ(state["applyWind"], true);
    EXPECT_EQ(state["isFlying"], false);
    EXPECT_EQ(state["turnRate"], -0.5);
    EXPECT_EQ(gsLabel(), "150 kt");
    EXPECT_TRUE(parts().chrome->labels->TASValue->isVisible == false) << "still not flying";
    EXPECT_EQ(app::settings()["applyWind"], true) << "the switch goes into the table at once";
}

class LateralNavAndroid : public LateralNavTest {
   protected:
    LateralNavAndroid() : LateralNavTest(options()) {}
    // Static, because it is called while the base class is being constructed, before this object's
    // own members could be used.
    static platform::HeadlessPlatform::Options options() {
        platform::HeadlessPlatform::Options o;
        o.platformName = "android";
        return o;
    }
};

TEST_F(LateralNavAndroid, BackAndMenuKeysAndTheirArrowsGoBackOnKeyUp) {
    for (const char* key : {"back", "left", "menu", "up"}) {
        SCOPED_TRACE(key);
        // The app is started on the first turn alone; after that each key has brought it back to
        // the menu, from where the next turn enters again.
        if (t.runtime().scenes().currentName().empty()) start();
        enter();
        t.runtime().injectKey(key, engine::KeyPhase::Down);
        EXPECT_TRUE(t.runtime().lastKeyHandled()) << "every key is taken while the trainer listens";
        t.wait(100);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene")
            << "nothing on the down phase";
        // Leaving is tied to the release. The 100 ms wait above would have let a change of screen
        // begin if the press had caused one.
        t.runtime().injectKey(key, engine::KeyPhase::Up);
        t.wait(700);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    }
}

TEST_F(LateralNavAndroid, OtherKeysAreTakenAndIgnored) {
    start();
    enter();
    // The release is the phase that takes the user back for the other keys, so an unrelated key is
    // tried in that same phase.
    t.runtime().injectKey("a", engine::KeyPhase::Up);
    EXPECT_TRUE(t.runtime().lastKeyHandled());
    t.wait(700);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene");
}

TEST_F(LateralNavTest, OnTheDesktopTheTrainerDoesNotListenToKeys) {
    start();
    enter();
    t.runtime().injectKey("left", engine::KeyPhase::Up);
    t.wait(700);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene");
}

TEST_F(LateralNavTest, TakesTheDevicesOrientationWhenShownThenFollowsOnlyLandscape) {
    start();
    t.platform().orientation = "landscapeLeft";
    enter();
    EXPECT_EQ(scene()->deviceOrientation, "landscapeLeft") << "before any report arrives";
    leave();
    // The platform now reports a position that is no landscape, so the value of the previous visit
    // has to survive both the leaving and the new entry.
    t.platform().orientation = "faceUp";  // not a landscape: the last one is kept
    enter();
    EXPECT_EQ(scene()->deviceOrientation, "landscapeLeft");
    leave();
    t.platform().orientation = "landscapeRight";
    enter();
    EXPECT_EQ(scene()->deviceOrientation, "landscapeRight");
}

TEST_F(LateralNavTest, OnTheDesktopEscapeLeavesOnKeyUpAndOtherKeysAreNotTaken) {
    start();
    enter();
    t.runtime().injectKey("escape", engine::KeyPhase::Down);
    EXPECT_TRUE(t.runtime().lastKeyHandled());
    t.wait(100);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene");
    t.runtime().injectKey("a", engine::KeyPhase::Up);
    EXPECT_FALSE(t.runtime().lastKeyHandled()) << "other keys are the app's";
    t.runtime().injectKey("escape", engine::KeyPhase::Up);
    t.wait(700);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    // Pressed again on the menu, the key must find no listener of the trainer; one left behind
    // would try to leave a second time.
    t.runtime().injectKey("escape", engine::KeyPhase::Up);
    t.wait(700);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene") << "the menu is left alone";
}

TEST_F(LateralNavTest, LeavingStopsTheRunningStopwatch) {
    start();
    enter();
    // The test keeps its own handle to the stopwatch, so that its state can still be read after
    // the view and its parts have gone.
    auto watch = parts().chrome->stopwatch;
    const engine::Point at = watch->localToContent(0, 0);
    t.tap(at.x, at.y);
    ASSERT_EQ(watch->state(), app::TimerWatch::State::Running);
    leave();
    EXPECT_EQ(watch->state(), app::TimerWatch::State::Stopped);
}

// ---------------------------------------------------------------------------------------------------
// Controls and modes, worked through what the user touches

struct TiltCase {
    const char* what;
    const char* orientation;
    // Read against the way the device is held: the same +0.2 turns the aircraft left in
    // landscapeRight and right in landscapeLeft.
    double tilt;  // g along the device's y axis
    bool flying;
    bool turnSet;          // a standard-rate turn is set with the arrow
    double turnPerReport;  // expected heading change of one report, degrees
};

void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.what; }

class LateralNavTilt : public LateralNavTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(LateralNavTilt, MotionSteeringTurnsByTheTiltSeenFromTheScreen) {
    const TiltCase c = GetParam();
    start();
    setUpCross(100);
    t.platform().orientation = c.orientation;
    enter();
    tapBarButton("motionBtn");
    ASSERT_TRUE(scene()->motionSteeringOn);
    EXPECT_EQ(parts().chrome->motionBtn->currentImage(), "images/buttons/gyroIconOn.png");
    if (c.flying) tapBarButton("flyBtn");
    ASSERT_EQ(scene()->isFlying, c.flying);
    if (c.turnSet) {
        // The turn arrow belongs to the flight controls, which fade in after take-off and take no
        // touches while hidden, hence the wait. One tap on it sets half a standard rate.
        t.wait(400);
        tapNamed("right");
        ASSERT_EQ(scene()->flight().turnRate, 0.5);
    }
    const double before = parts().airplane->HDG;
    // Frames stopped between the reports, so only the tilt turns the aircraft.
    for (int i = 0; i < 3; ++i) t.runtime().injectAccelerometer(0, c.tilt, -1);
    // The reports follow each other without a wait, so no time passes for the flight loop and the
    // change is three times that of one report.
    EXPECT_NEAR(parts().airplane->HDG - before, 3 * c.turnPerReport, 1e-9) << c.what;
}

// One report turns the aircraft by five times the tilt in degrees: 0.2 gives 1 and 0.06 gives 0.3,
// while 0.05 falls in the dead band and gives nothing. The sign flips with the orientation. Motion
// steers only in flight and only while no turn is set, which the last two cases show with a tilt
// far beyond the band.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateralNavTilt,
    ::testing::Values(TiltCase{"right way up, tilted towards +y", "landscapeRight", 0.2, true, false, -1},
                      TiltCase{"the other way up, the same tilt seen from the screen", "landscapeLeft", -0.2,
                               true, false, -1},
                      TiltCase{"landscape left, +y", "landscapeLeft", 0.2, true, false, 1},
                      TiltCase{"within the dead band", "landscapeRight", 0.05, true, false, 0},
                      TiltCase{"just beyond it", "landscapeRight", -0.06, true, false, 0.3},
                      TiltCase{"not flying", "landscapeRight", 0.5, false, false, 0},
                      TiltCase{"a turn is set", "landscapeRight", 0.5, true, true, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Where no motion reports can come (a browser page that is not a secure context, sensors refused),
// the button says so and stays off rather than claiming the sensors are on.
TEST_F(LateralNavTest, MotionButtonSaysWhenTheSensorsAreUnavailableAndStaysOff) {
    start();
    setUpCross(100);
    t.platform().setMotionSensorsAvailable(false);
    enter();
    tapBarButton("flyBtn");
    tapBarButton("motionBtn");
    EXPECT_FALSE(scene()->motionSteeringOn);
    EXPECT_EQ(parts().chrome->motionBtn->currentImage(), "images/buttons/gyroIconOff.png");
    auto* message = dynamic_cast<engine::Text*>(t.stage().findByName("quickMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Motion sensors unavailable");
    const double hdg = parts().airplane->HDG;
    // A report is injected all the same, to prove that the refused button has not left a listener
    // connected; the aircraft is flying with no turn set, so a listener would have changed the
    // heading.
    t.runtime().injectAccelerometer(0, 1, 0);
    EXPECT_EQ(parts().airplane->HDG, hdg) << "nothing listens to the sensors";
    // Once they are there, the same button turns them on.
    t.platform().setMotionSensorsAvailable(true);
    t.wait(1000);
    tapBarButton("motionBtn");
    EXPECT_TRUE(scene()->motionSteeringOn);
    EXPECT_EQ(parts().chrome->motionBtn->currentImage(), "images/buttons/gyroIconOn.png");
}

TEST_F(LateralNavTest, MotionSteeringStopsWhenSwitchedOffAndWhenTheScreenIsLeft) {
    start();
    setUpCross(100);
    enter();
    tapBarButton("flyBtn");
    tapBarButton("motionBtn");
    t.runtime().injectAccelerometer(0, 1, 0);
    // A tilt of 1 turns the aircraft five degrees, from 100 to 95. The value is checked again
    // after the switch is turned off, where an identical report must change nothing.
    EXPECT_NEAR(parts().airplane->HDG, 95, 1e-6);
    tapBarButton("motionBtn");
    EXPECT_FALSE(scene()->motionSteeringOn);
    t.runtime().injectAccelerometer(0, 1, 0);
    EXPECT_NEAR(parts().airplane->HDG, 95, 1e-6);

    tapBarButton("motionBtn");
    // Left with the switch on. Flying again on the second visit removes the other reason for a
    // report to be ignored, so an unchanged heading can only mean that nothing is listening.
    leave();
    enter();
    EXPECT_FALSE(scene()->motionSteeringOn) << "the motion button is rebuilt off, so is the switch";
    EXPECT_EQ(parts().chrome->motionBtn->currentImage(), "images/buttons/gyroIconOff.png");
    tapBarButton("flyBtn");
    const double hdg = parts().airplane->HDG;
    t.runtime().injectAccelerometer(0, 1, 0);
    EXPECT_EQ(parts().airplane->HDG, hdg) << "no listener was left behind";
}

TEST_F(LateralNavTest, FlyModeShowsTheControlsAndTheModesTableHolds) {
    start();
    enter();
    const auto& p = parts();
    EXPECT_EQ(p.chrome->speedSlider->alpha, 0);
    EXPECT_EQ(p.chrome->turnButtons->alpha, 0);
    // Hidden controls take no touches: the turn arrow's place is open map.
    const engine::Bounds arrow = p.chrome->turnButtons->rightBtn->contentBounds();
    t.tap((arrow.xMin + arrow.xMax) / 2, (arrow.yMin + arrow.yMax) / 2);
    EXPECT_EQ(scene()->flight().turnRate, 0);

    tapBarButton("flyBtn");
    EXPECT_TRUE(scene()->isFlying);
    EXPECT_EQ(p.chrome->flyBtn->currentLabel(), "Stop!");
    t.wait(400);
    EXPECT_EQ(p.chrome->speedSlider->alpha, 1);
    EXPECT_EQ(p.chrome->turnButtons->alpha, 1);
    EXPECT_TRUE(p.chrome->labels->TASValue->alpha > 0.99);
    EXPECT_EQ(p.chrome->stopwatch->alpha, 1);

    // The bar is still open from the first tap, so the same button is reached directly and now
    // works as the stop button.
    tapNamed("flyBtn");
    EXPECT_FALSE(scene()->isFlying);
    EXPECT_EQ(p.chrome->flyBtn->currentLabel(), "Fly!");
    t.wait(400);
    EXPECT_EQ(p.chrome->speedSlider->alpha, 0);
    EXPECT_EQ(p.chrome->labels->TASValue->alpha, 0);
}

TEST_F(LateralNavTest, ACancelledThrottleTouchTurnsTheTASLabelBack) {
    start();
    enter();
    tapBarButton("flyBtn");
    t.wait(400);
    const engine::Point head = parts().chrome->speedSlider->head->localToContent(0, 0);
    t.touch(engine::TouchPhase::Began, 1, head.x, head.y);
    t.touch(engine::TouchPhase::Moved, 1, head.x, head.y - 20);
    // One unit of finger travel is worth 950 / 242 = 3.93 kt, so 20 units up add 78.5 and the
    // airspeed becomes about 198.5.
    EXPECT_NEAR(scene()->flight().trueAirspeed, 120 + 20 * 950.0 / 242, 1e-6) << "not rounded";
    EXPECT_NE(parts().chrome->labels->TASValue->color(), parts().chrome->labels->GSValue->color())
        << "red while changing";
    // The system can take a touch away without a normal end. The label's colour has to return to
    // that of its neighbour in this case too, or it would stay red after the change is over.
    t.touch(engine::TouchPhase::Cancelled, 1, head.x, head.y - 20);
    EXPECT_EQ(parts().chrome->labels->TASValue->color(), parts().chrome->labels->GSValue->color());
}

TEST_F(LateralNavTest, SwitchingWindOffWhileFlyingHidesTheWindLabelAndGSIsTAS) {
    start();
    setUpCross(90);
    app::settings()["applyWind"] = true;
    app::settings()["windDirection"] = 270;
    app::settings()["windSpeed"] = 30;
    enter();
    tapBarButton("flyBtn");
    t.wait(400);
    // Tailwind on heading 090, so 120 + 30. Once the wind is off the label must fall back to the
    // airspeed without waiting for a frame.
    EXPECT_EQ(gsLabel(), "150 kt");
    EXPECT_GT(parts().chrome->labels->windBox->alpha, 0.99);
    tapBarButton("windBtn");
    EXPECT_FALSE(scene()->flight().applyWind);
    EXPECT_EQ(gsLabel(), "120 kt") << "at once";
    EXPECT_EQ(app::settings()["applyWind"], false);
    ASSERT_NE(app::currentQuickMessage(), nullptr);
    EXPECT_EQ(app::currentQuickMessage()->text(), "Wind OFF");
    t.wait(400);
    EXPECT_EQ(parts().chrome->labels->windBox->alpha, 0);
    // The wind label takes no taps now: no panel opens.
    tapNamed("windBox");
    EXPECT_EQ(parts().chrome->windPanel, nullptr);
}

TEST_F(LateralNavTest, AHiddenAircraftStillFliesButTakesNoTaps) {
    start();
    setUpCross(200);
    app::settings()["showContrail"] = true;
    enter();
    tapNamed("AirplaneShowHideButton");
    t.wait(400);
    const auto& p = parts();
    EXPECT_FALSE(p.chrome->showHideBtn->showAirplane());
    EXPECT_EQ(p.airplane->topDownSprite->alpha, 0);
    EXPECT_EQ(p.mapArea->contrail->alpha, 0);
    const engine::Point at = contentOf(*p.airplane->topDownSprite);
    t.tap(at.x, at.y);
    // Heading 200 points at neither station (due north and due east), so an accepted tap would
    // show.
    EXPECT_NEAR(p.airplane->HDG, 200, 1e-9) << "a tap where it stands does not point it at a station";
    tapBarButton("flyBtn");
    const engine::Point before = plane();
    t.wait(1000);
    // One second at 120 kt is 5.06 units; 4 proves that it flew without depending on exactly how
    // many frames fell into the wait.
    EXPECT_GT(std::hypot(plane().x - before.x, plane().y - before.y), 4) << "it flies on";

    tapNamed("AirplaneShowHideButton");
    t.wait(400);
    EXPECT_EQ(p.airplane->topDownSprite->alpha, 1);
    EXPECT_EQ(p.mapArea->contrail->alpha, 1);
}

TEST_F(LateralNavTest, LeavingDuringATestSavesTheUsersOwnPlacesAndTheNextEntryHasNoTest) {
    start();
    setUpCross(123);
    enter();
    // Copies taken before the test starts, since its first question moves the aircraft. They are
    // the values that the file must hold after leaving.
    const engine::Point ownPlane = plane();
    const double nav1X = parts().nav1Station->x, nav1Y = parts().nav1Station->y;
    tapBarButton("testBtn");
    ASSERT_TRUE(scene()->isTestMode);
    ASSERT_TRUE(app::FindCorrectAircraft::isTestRunning());
    // Makes sure that the aircraft really stands elsewhere; otherwise the comparison with the file
    // below would succeed even if the question's place had been saved.
    ASSERT_FALSE(std::abs(plane().x - ownPlane.x) < 1e-9 && std::abs(plane().y - ownPlane.y) < 1e-9)
        << "the question moved the aircraft";
    tapBarButton("closeBtn");
    t.wait(700);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    EXPECT_FALSE(app::FindCorrectAircraft::isTestRunning()) << "ended with the screen";

    const nlohmann::json f = fileSettings();
    EXPECT_EQ(f["airplaneX"], ownPlane.x);
    EXPECT_EQ(f["airplaneY"], ownPlane.y);
    EXPECT_EQ(f["HDG"], 123);
    EXPECT_EQ(f["nav1X"], nav1X);
    EXPECT_EQ(f["nav1Y"], nav1Y);

    enter();
    EXPECT_FALSE(scene()->isTestMode);
    EXPECT_TRUE(parts().chrome->flyBtn->isEnabled());
    EXPECT_NEAR(parts().airplane->HDG, 123, 1e-9);
    // "Test" starts a fresh test on this view, and ends it again.
    tapBarButton("testBtn");
    EXPECT_TRUE(app::FindCorrectAircraft::isTestRunning());
    // The same button ends a running test, and the bar is still open, so it is tapped directly.
    // The user's heading must be back afterwards, as it is when the screen is left during a test.
    tapNamed("testBtn");
    EXPECT_FALSE(app::FindCorrectAircraft::isTestRunning());
    EXPECT_NEAR(parts().airplane->HDG, 123, 1e-9);
}

TEST_F(LateralNavTest, EscapeClosesTheHelpFirstThenLeaves) {
    start();
    enter();
    tapBarButton("helpBtn");
    ASSERT_NE(parts().chrome->help, nullptr);
    // The first key is used up by the help and the second leaves the screen. If one press did
    // both, the check of the current screen below would fail.
    t.key("escape");
    EXPECT_EQ(parts().chrome->help, nullptr);
    EXPECT_EQ(t.stage().findByName("HelpScreens"), nullptr);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene");
    t.key("escape");
    t.wait(700);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}

TEST_F(LateralNavTest, FollowsOnlyTheLandscapeOrientations) {
    start();
    enter();
    t.runtime().injectOrientation("landscapeLeft");
    EXPECT_EQ(scene()->deviceOrientation, "landscapeLeft");
    // Two reports in a row that are not landscape must leave the value alone; the last one shows
    // that the scene is still listening after them.
    t.runtime().injectOrientation("portrait");
    t.runtime().injectOrientation("faceUp");
    EXPECT_EQ(scene()->deviceOrientation, "landscapeLeft");
    t.runtime().injectOrientation("landscapeRight");
    EXPECT_EQ(scene()->deviceOrientation, "landscapeRight");
}

}  // namespace

TEST_F(LateralNavTest, SuspendAndExitWriteTheSetUpWithoutLeaving) {
    // Closing the window (or the system suspending or ending the app) while the trainer is open.
    start();
    enter();
    for (const char* event : {"applicationSuspend", "applicationExit"}) {
        const engine::Point from = contentOf(*parts().airplane->topDownSprite), before = plane();
        // The finger travels 40 left and 30 down, 50 units in all, so the 10 demanded below is
        // reached easily. Each event gets its own drag from a new place, so the second cannot pass
        // on what the first one wrote.
        t.drag(from.x, from.y, from.x - 40, from.y + 30, 200, 1);
        const engine::Point at = plane();
        ASSERT_GT(std::hypot(at.x - before.x, at.y - before.y), 10) << "the drag moved the aircraft";
        t.runtime().injectSystem(event);
        const nlohmann::json f = fileSettings();
        ASSERT_TRUE(f.is_object()) << event;
        // The fallback of -1 stands in for a missing key, so a file without the position fails the
        // comparison.
        EXPECT_NEAR(f.value("airplaneX", -1.0), at.x, 1e-9) << event;
        EXPECT_NEAR(f.value("airplaneY", -1.0), at.y, 1e-9) << event;
        // Saving must not go through leaving: the trainer stays on the screen, ready for the next
        // drag.
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.LateralNavScene") << event;
    }
}
