// What the trainers' map window shows, driven through the controls a user touches: the whole aircraft
// kept in the window and off the controls over it while it flies in every direction and after a test;
// the recentre and show-both-stations tools; a window resize that keeps the flight, the modes and the
// view; the top bar over the map window only; the stations' numbers and colours on the map and on
// their displays; the BIG instruments where the screen has room.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/ClearView.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/PanableWorld.h"
#include "UIComponents/StationColors.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/buttons/ToolIconButton.h"
#include "globals.h"
#include "scenes/ILSScene.h"
#include "scenes/LateralNavScene.h"

namespace {

using app::ILSScene;
using app::LateralNavScene;
using app::TrainerScene;
using testing_support::TestApp;

bool overlap(const engine::Bounds& a, const engine::Bounds& b) {
    return a.xMin < b.xMax - 1e-6 && b.xMin < a.xMax - 1e-6 && a.yMin < b.yMax - 1e-6 &&
           b.yMin < a.yMax - 1e-6;
}
bool inside(const engine::Bounds& a, const engine::Bounds& w) {
    return a.xMin >= w.xMin - 1e-6 && a.xMax <= w.xMax + 1e-6 && a.yMin >= w.yMin - 1e-6 &&
           a.yMax <= w.yMax + 1e-6;
}

struct Trainer {
    const char* scene;
    bool ils;
    bool realistic = false;  // realistic receivers (the ILS trainer's world is longer then)
};

void PrintTo(const Trainer& t, std::ostream* os) { *os << t.scene << (t.realistic ? " realistic" : ""); }

class TrainerView : public ::testing::TestWithParam<Trainer> {
   protected:
    explicit TrainerView(platform::HeadlessPlatform::Options o = {}) : t(std::move(o)) {}
    TestApp t;

    void enter(const char* name) {
        t.startApp();
        app::settings()["realisticReceivers"] = GetParam().realistic;
        t.runtime().scenes().gotoScene(name);
        t.wait(700);
        ASSERT_EQ(t.runtime().scenes().currentName(), name);
    }
    std::shared_ptr<TrainerScene> scene() {
        return std::dynamic_pointer_cast<TrainerScene>(
            t.runtime().scenes().sceneObject(t.runtime().scenes().currentName()));
    }
    const TrainerScene::TrainerParts& parts() { return *scene()->trainerParts(); }
    // The map the aircraft's top view flies on.
    const engine::DisplayObject& mapArea() {
        if (auto* ils = dynamic_cast<ILSScene*>(scene().get())) return *ils->parts()->world->mapArea;
        return *dynamic_cast<LateralNavScene*>(scene().get())->parts()->mapArea;
    }
    void tapNamed(const std::string& name) {
        engine::DisplayObject* o = t.stage().findByName(name);
        ASSERT_NE(o, nullptr) << name;
        const engine::Bounds b = o->contentBounds();
        t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        t.wait(100);
    }
    void tapBarButton(const std::string& name) {
        if (!parts().chrome->topBar->isShowing()) {
            tapNamed("dropDownMenuBtn");
            t.wait(400);
        }
        tapNamed(name);
    }
    // The part of the map window each of the aircraft's pictures stands in.
    std::vector<std::pair<const engine::DisplayObject*, engine::Bounds>> aircraft() {
        const app::TrainerWindow& w = scene()->window();
        const auto& a = *parts().airplane;
        if (!GetParam().ils) return {{a.topDownSprite.get(), {w.left, w.top, w.right, w.bottom}}};
        const double middle = w.top + w.screen.height / 2;
        return {{a.topDownSprite.get(), {w.left, w.top, w.right, middle}},
                {a.profileSprite.get(), {w.left, middle, w.right, w.bottom}}};
    }
    // Every picture of the aircraft whole in its window and clear of every control over the map.
    void expectAircraftClear(const std::string& when) {
        SCOPED_TRACE(when);
        const std::vector<engine::Bounds> covered = parts().chrome->coveredAreas();
        for (const auto& [sprite, window] : aircraft()) {
            const engine::Bounds b = sprite->contentBounds();
            EXPECT_TRUE(inside(b, window))
                << sprite->name << " " << b.xMin << "," << b.yMin << " " << b.xMax << "," << b.yMax;
            for (const engine::Bounds& c : covered)
                EXPECT_FALSE(overlap(b, c))
                    << sprite->name << " under a control at " << c.xMin << "," << c.yMin;
        }
    }
};

TEST_P(TrainerView, AMinuteOfFlightEachWayKeepsTheWholeAircraftInViewAndOffTheControls) {
    // The ILS trainer along its approach both ways; the VOR/NDB trainer every way.
    std::vector<double> headings{90, 270};
    if (!GetParam().ils) headings = {90, 0, 270, 180};
    for (double heading : headings) {
        enter(GetParam().scene);
        scene()->setHDGDelegate(heading);
        tapBarButton("flyBtn");
        ASSERT_TRUE(scene()->isFlying);
        // The bar closed at once by a tap on the open map (its tools then stand higher, by the
        // drop-down button).
        for (int s = -1; s < 60; ++s) {
            if (s >= 0) t.wait(1000);
            if (s == -1) {
                const app::TrainerWindow& w = scene()->window();
                const std::vector<engine::Bounds> covered = parts().chrome->coveredAreas();
                // A point of the map's lower middle clear of the aircraft and the controls.
                for (double x = w.left + 20; x < w.right - 20; x += 10) {
                    const double y = w.top + 170;
                    const engine::Bounds probe{x - 2, y - 2, x + 2, y + 2};
                    bool free = true;
                    for (const engine::Bounds& c : covered) free = free && !overlap(probe, c);
                    for (const auto& a : aircraft()) free = free && !overlap(probe, a.first->contentBounds());
                    if (!free) continue;
                    t.tap(x, y);
                    break;
                }
                t.wait(400);
                EXPECT_FALSE(parts().chrome->topBar->isShowing());
                continue;
            }
            expectAircraftClear("heading " + std::to_string(int(heading)) + " after " +
                                std::to_string(s + 1) + " s");
        }
        scene()->goBack();
        t.wait(700);
    }
}

// Flown at the top speed to the world's end and on against it, frame by frame: the view follows
// without a jump (where it shows beyond the edge to keep the aircraft off the throttle, it does not
// leap to the throttle's other side), and the aircraft stays whole and clear of the controls.
TEST_P(TrainerView, AtTheWorldsEndTheViewMovesSmoothlyAndKeepsTheAircraftClear) {
    std::vector<double> headings{90, 270};
    if (!GetParam().ils) headings = {90, 0, 270, 180};
    for (double heading : headings) {
        SCOPED_TRACE("heading " + std::to_string(int(heading)));
        // From where the trainer first puts the aircraft, not where the last flight left it.
        t.startApp();
        for (const char* key : {"airplaneX", "airplaneY", "HDG"}) app::settings().erase(key);
        t.runtime().scenes().gotoScene(GetParam().scene);
        t.wait(700);
        scene()->setHDGDelegate(heading);
        ASSERT_TRUE(scene()->setDriverField("trueAirspeed", 650));
        ASSERT_TRUE(scene()->setDriverField("isFlying", true));
        // The map's own corner, where the view shows it.
        auto mapAt = [&] { return mapArea().localToContent(0, 0); };
        engine::Point before = mapAt();
        engine::Point plane = parts().airplane->getLateralXY();
        double biggest = 0;
        bool stopped = false;
        // A second for the throttle to come up before the frames are counted.
        t.wait(1000);
        before = mapAt();
        // At 650 kt the aircraft crosses at most 1.83 units of the screen a frame (the ILS trainer's
        // scale; 0.46 on the VOR/NDB map): the view keeps up, and catches up on the room ahead, in
        // steps of a few units; a jump over a control is several tens.
        for (int frame = 1; frame <= 75 * 60; ++frame) {
            t.wait(1000.0 / 60);
            const engine::Point now = mapAt();
            biggest = std::max({biggest, std::abs(now.x - before.x), std::abs(now.y - before.y)});
            before = now;
            if (frame % 30 == 0) {
                expectAircraftClear("frame " + std::to_string(frame));
                const engine::Point at = parts().airplane->getLateralXY();
                stopped = stopped || (at.x == plane.x && at.y == plane.y);
                plane = at;
            }
        }
        EXPECT_TRUE(stopped) << "never reached the world's end";
        EXPECT_LE(biggest, 4.0) << "the view jumped";
        scene()->goBack();
        t.wait(700);
    }
}

TEST_P(TrainerView, EndingATestBringsTheAircraftBackIntoView) {
    enter(GetParam().scene);
    tapBarButton("testBtn");
    ASSERT_TRUE(scene()->isTestMode);
    tapBarButton("testBtn");
    t.wait(600);
    ASSERT_FALSE(scene()->isTestMode);
    expectAircraftClear("after the test");
}

TEST_P(TrainerView, RecentreAndShowBothStationsBringTheViewBack) {
    enter(GetParam().scene);
    const app::TrainerWindow& w = scene()->window();
    // The map dragged away until the aircraft is out of the window.
    for (int i = 0; i < 4; ++i) {
        const double y = GetParam().ils ? w.top + w.screen.height * 0.3 : w.top + w.height() / 2;
        t.drag(w.right - 30, y, w.left + 30, y, 300);
        t.wait(100);
    }
    const engine::Bounds before = parts().airplane->topDownSprite->contentBounds();
    EXPECT_FALSE(inside(before, {w.left, w.top, w.right, w.bottom})) << "the drags left it in view";

    tapNamed("recentreBtn");
    t.wait(600);
    expectAircraftClear("after recentre");

    tapNamed("showStationsBtn");
    t.wait(600);
    std::vector<engine::Bounds> stations;
    if (GetParam().ils) {
        auto* ils = dynamic_cast<ILSScene*>(scene().get());
        stations = {ils->parts()->world->locStation->contentBounds(),
                    ils->parts()->world->GSStation->contentBounds()};
    } else {
        auto* lat = dynamic_cast<LateralNavScene*>(scene().get());
        stations = {lat->parts()->nav1Station->markerBounds(), lat->parts()->nav2Station->markerBounds()};
    }
    const std::vector<engine::Bounds> covered = parts().chrome->coveredAreas();
    for (const engine::Bounds& b : stations) {
        EXPECT_TRUE(inside(b, {w.left, w.top, w.right, w.bottom}));
        for (const engine::Bounds& c : covered) EXPECT_FALSE(overlap(b, c));
    }
}

TEST_P(TrainerView, AResizeKeepsTheFlightTheModesAndTheView) {
    enter(GetParam().scene);
    tapBarButton("flyBtn");
    tapBarButton("contrailBtn");
    const bool contrail = scene()->showContrail;
    tapNamed("right");  // a half-rate turn to the right
    ASSERT_DOUBLE_EQ(scene()->flight().turnRate, 0.5);
    t.wait(2000);
    const double hdg = parts().airplane->HDG;
    for (const auto& size : {std::pair{2532, 1170}, std::pair{1500, 960}}) {
        t.runtime().setDisplay(engine::Display::letterbox(size.first, size.second));
        t.runtime().injectSystem("displayResized");
        t.wait(600);
        ASSERT_EQ(t.runtime().scenes().currentName(), GetParam().scene);
        EXPECT_TRUE(scene()->isFlying) << size.first;
        EXPECT_EQ(parts().chrome->flyBtn->currentLabel(), "Stop!");
        EXPECT_EQ(scene()->showContrail, contrail);
        EXPECT_DOUBLE_EQ(scene()->flight().turnRate, 0.5);
        expectAircraftClear("after a resize to " + std::to_string(size.first));
    }
    // Still turning: the heading went on changing across the rebuilds.
    EXPECT_GT(std::abs(parts().airplane->HDG - hdg), 1);
}

TEST_P(TrainerView, TheTopBarSpansTheMapWindowOnlyOnEitherSide) {
    for (bool right : {true, false}) {
        t.startApp();
        app::settings()["panelOnRight"] = right;
        t.runtime().scenes().gotoScene(GetParam().scene);
        t.wait(700);
        tapNamed("dropDownMenuBtn");
        t.wait(400);
        const app::TrainerWindow& w = scene()->window();
        const auto& bar = *parts().chrome->topBar;
        ASSERT_TRUE(bar.isShowing());
        EXPECT_EQ(bar.rows(), 1);
        EXPECT_TRUE(inside(bar.barImage()->contentBounds(), {w.left, w.top - 1, w.right, w.bottom}));
        for (const auto& b : {parts().chrome->backBtn, parts().chrome->flyBtn, parts().chrome->motionBtn})
            EXPECT_TRUE(inside(b->contentBounds(), {w.left, w.top, w.right, w.bottom})) << b->name;
        // The first button at the drop-down button's side.
        const double back = parts().chrome->backBtn->contentBounds().xMin;
        EXPECT_LT(right ? back - w.left : w.right - parts().chrome->backBtn->contentBounds().xMax, 30);
        (void)back;
        scene()->goBack();
        t.wait(700);
    }
}

INSTANTIATE_TEST_SUITE_P(Trainers, TrainerView,
                         ::testing::Values(Trainer{"scenes.LateralNavScene", false},
                                           Trainer{"scenes.ILSScene", true},
                                           Trainer{"scenes.ILSScene", true, true}),
                         [](const auto& info) {
                             return std::string(info.param.ils ? "ILS" : "VORNDB") +
                                    (info.param.realistic ? "Realistic" : "");
                         });

// A station the user put just under the tools: the bar opened (the tools glide down under it) and
// closed again (they glide back up) leaves the station's symbol, number and ident tag clear of them,
// the view moved the least that does it, and the aircraft still in plain view.
TEST(ToolsOverAStation, TheViewMovesTheStationOutFromUnderTheToolsWhenTheBarOpensOrCloses) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "panel right" : "panel left");
        TestApp t;
        t.startApp();
        app::settings()["panelOnRight"] = right;
        t.runtime().scenes().gotoScene("scenes.LateralNavScene");
        t.wait(700);
        auto scene = std::dynamic_pointer_cast<LateralNavScene>(
            t.runtime().scenes().sceneObject("scenes.LateralNavScene"));
        ASSERT_TRUE(scene && scene->parts());
        const auto& p = *scene->parts();
        auto toolsBox = [&] {
            engine::Bounds b;
            for (const engine::Bounds& part : app::clearview::coveredBy({p.chrome->toolGroup})) b.add(part);
            return b;
        };
        auto toolsOver = [&](const engine::Bounds& marker) {
            for (const engine::Bounds& part : app::clearview::coveredBy({p.chrome->toolGroup}))
                if (overlap(part, marker)) return true;
            return false;
        };
        // Station 1 dragged by its symbol to just under the middle of the tools.
        const engine::Bounds tools = toolsBox();
        const engine::Bounds marker = p.nav1Station->markerBounds();
        const engine::Point from = p.nav1Station->localToContent(0, 0);
        const engine::Point to{(tools.xMin + tools.xMax) / 2, tools.yMax + 2 + (from.y - marker.yMin)};
        t.drag(from.x, from.y, to.x, to.y, 300);
        t.wait(100);
        ASSERT_FALSE(toolsOver(p.nav1Station->markerBounds())) << "the drag left it under the tools";
        ASSERT_TRUE(
            overlap(p.nav1Station->markerBounds(), {tools.xMin, tools.yMin, tools.xMax, tools.yMax + 60}))
            << "not where the tools go down to";

        const engine::Bounds opener = p.chrome->dropDownBtn->contentBounds();
        t.tap((opener.xMin + opener.xMax) / 2, (opener.yMin + opener.yMax) / 2);
        t.wait(1000);
        ASSERT_TRUE(p.chrome->topBar->isShowing());
        EXPECT_GT(toolsBox().yMin, tools.yMin + 10) << "the tools stayed up";
        EXPECT_FALSE(toolsOver(p.nav1Station->markerBounds())) << "with the bar open";
        const app::TrainerWindow& w = scene->window();
        EXPECT_TRUE(inside(p.nav1Station->markerBounds(), {w.left, w.top, w.right, w.bottom}));
        EXPECT_TRUE(inside(p.airplane->topDownSprite->contentBounds(), {w.left, w.top, w.right, w.bottom}));

        // Closed by a tap on the open map, clear of everything.
        t.tap((w.left + w.right) / 2, w.bottom - 150);
        t.wait(1000);
        ASSERT_FALSE(p.chrome->topBar->isShowing());
        EXPECT_FALSE(toolsOver(p.nav1Station->markerBounds())) << "with the bar closed";
        EXPECT_TRUE(inside(p.airplane->topDownSprite->contentBounds(), {w.left, w.top, w.right, w.bottom}));
    }
}

// ---------------------------------------------------------------------------------------------------
// The stations' numbers and colours

TEST(StationMarks, EachStationIsNumberedAndItsDisplaysPointersTakeItsColourOnEveryFace) {
    TestApp t;
    t.startApp();
    t.runtime().scenes().gotoScene("scenes.LateralNavScene");
    t.wait(700);
    auto scene = std::dynamic_pointer_cast<LateralNavScene>(
        t.runtime().scenes().sceneObject("scenes.LateralNavScene"));
    ASSERT_TRUE(scene && scene->parts());
    const auto& p = *scene->parts();
    const std::pair<const app::Navstation*, app::NavDisplay*> pairs[] = {
        {p.nav1Station.get(), p.nav1Display.get()}, {p.nav2Station.get(), p.nav2Display.get()}};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("station " + std::to_string(n));
        const auto& [station, display] = pairs[n - 1];
        const app::StationColors c = app::stationColors(n);
        EXPECT_EQ(station->numberText->text(), std::to_string(n));
        EXPECT_EQ(station->numberBadge->fillColor(), c.onMap);
        EXPECT_EQ(station->compassRose->tint(), c.onMap);
        // The ident tag stands clear of the number, and both belong to the station's marker.
        const engine::Bounds tag = station->radioTag->contentBounds(),
                             badge = station->numberBadge->contentBounds();
        EXPECT_TRUE(tag.yMin >= badge.yMax || tag.xMin >= badge.xMax);
        const engine::Bounds marker = station->markerBounds();
        EXPECT_TRUE(marker.contains({tag.xMax - 0.5, tag.yMax - 0.5}) &&
                    marker.contains({badge.xMin + 0.5, badge.yMin + 0.5}));
        EXPECT_EQ(display->title->color(), c.onDisplay);
        // Every face, reached by taps on the face switch.
        for (int face = 0; face < 4; ++face) {
            EXPECT_EQ(display->HSINeedle->tint(), c.onDisplay);
            EXPECT_EQ(display->HSIOBS->tint(), c.onDisplay);
            EXPECT_EQ(display->bearingNeedle->tint(), c.onDisplay);
            for (const auto& child : display->VORNeedle->children()) {
                if (auto* line = dynamic_cast<engine::Line*>(child.get())) {
                    EXPECT_EQ(line->strokeColor(), c.onDisplay);
                }
            }
            const engine::Bounds b = display->faceSwitch->contentBounds();
            t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            t.wait(100);
        }
    }
    EXPECT_NE(app::stationColors(1).onDisplay, app::stationColors(2).onDisplay);
}

// ---------------------------------------------------------------------------------------------------
// BIG instruments

struct PanelCase {
    int pixelWidth, pixelHeight;
    bool compact;
    bool twoOverOne;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.pixelWidth << "x" << c.pixelHeight << (c.compact ? " SMALL" : " BIG");
}

class BigInstruments : public ::testing::TestWithParam<PanelCase> {};

TEST_P(BigInstruments, DrawnLargerWhereTheScreenHasRoomTheMapKeepingHalfTheWidth) {
    const PanelCase c = GetParam();
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = c.pixelWidth;
    o.pixelHeight = c.pixelHeight;
    TestApp t(o);
    t.startApp();
    app::settings()["panelIsCompactView"] = c.compact;
    for (const char* name : {"scenes.LateralNavScene", "scenes.ILSScene"}) {
        SCOPED_TRACE(name);
        t.runtime().scenes().gotoScene(name);
        t.wait(700);
        auto scene = std::dynamic_pointer_cast<TrainerScene>(t.runtime().scenes().sceneObject(name));
        ASSERT_TRUE(scene && scene->trainerParts());
        const auto& panel = *scene->trainerParts()->panel;
        const app::TrainerWindow& w = scene->window();
        EXPECT_EQ(panel.arrangement() == app::PanelArrangement::TwoOverOne, c.twoOverOne);
        EXPECT_GE(w.width(), w.screen.width / 2 - 1e-9);
        // The heading indicator as drawn, against the small panel's.
        const double drawn = scene->trainerParts()->hdgIndicator->contentBounds().width();
        const double small = app::InstrumentPanel::instrumentRoom(TrainerScene::panelWidth, w.screen.height,
                                                                  app::PanelArrangement::Column);
        if (c.twoOverOne)
            EXPECT_GT(drawn, TrainerScene::bigGain * small - 1);
        else
            EXPECT_LE(drawn, small + 1);
        scene->goBack();
        t.wait(700);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BigInstruments,
                         ::testing::Values(PanelCase{2532, 1170, false, true},  // a phone, wide
                                           PanelCase{2532, 1170, true, false},  // SMALL chosen
                                           PanelCase{1500, 960, false, false},  // no room
                                           PanelCase{2048, 1536, false,
                                                     false},  // a tablet: the map would narrow
                                           PanelCase{2400, 1000, false, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.pixelWidth) + "x" +
                                    std::to_string(info.param.pixelHeight) +
                                    (info.param.compact ? "_small" : "_big");
                         });

// ---------------------------------------------------------------------------------------------------
// The exercise strip

struct StripCase {
    int pixelWidth, pixelHeight;
    bool panelOnRight;
};

void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.pixelWidth << "x" << c.pixelHeight << (c.panelOnRight ? " panel right" : " panel left");
}

class ExerciseStrip : public ::testing::TestWithParam<StripCase> {};

// The strip over the map window (its task, clock, "?" and "Stop") is a control the view keeps the
// aircraft out from under, as the chrome's: where the strip takes its own row under the tools too,
// at the start of every flown exercise (and the station with it where both fit) and through a flight.
TEST_P(ExerciseStrip, TheViewKeepsTheAircraftAndItsStationOutFromUnderTheStrip) {
    const StripCase c = GetParam();
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = c.pixelWidth;
    o.pixelHeight = c.pixelHeight;
    TestApp t(o);
    const char* scene = "scenes.ExerciseNavScene";
    for (const char* exercise : {"vorRadial", "ndbInbound", "hold", "dmeArc", "timeDistance"}) {
        for (int seed : {1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(std::string(exercise) + " seed " + std::to_string(seed));
            t.startApp();
            app::settings()["panelOnRight"] = c.panelOnRight;
            engine::SceneOptions so;
            so.params = {{"exercise", exercise}, {"level", "easy"}, {"seed", seed}};
            t.runtime().scenes().gotoScene(scene, so);
            t.wait(700);
            ASSERT_EQ(t.runtime().scenes().currentName(), scene);
            auto trainer =
                std::dynamic_pointer_cast<LateralNavScene>(t.runtime().scenes().sceneObject(scene));
            ASSERT_TRUE(trainer && trainer->parts());
            engine::DisplayObject* strip = t.stage().findByName("ExerciseHud");
            ASSERT_NE(strip, nullptr);
            // The strip's parts as drawn (its buttons' wider touch areas are not drawn).
            auto stripParts = [&] {
                return app::clearview::coveredBy({strip->sharedAs<engine::DisplayObject>()});
            };
            auto underStrip = [&](const engine::Bounds& b) {
                for (const engine::Bounds& part : stripParts())
                    if (overlap(b, part)) return true;
                return false;
            };
            // The aircraft's picture, whatever its heading, lies in the circle its width draws.
            auto clearOfStrip = [&](const std::string& when) {
                const app::TrainerWindow& w = trainer->window();
                const auto& sprite = *trainer->parts()->airplane->topDownSprite;
                const app::clearview::Body b = app::clearview::bodyOf(
                    sprite, {w.left, w.top, w.right, w.bottom}, app::Airplane::kTopDownSize / 2);
                const engine::Bounds disc{b.at.x - b.halfWidth, b.at.y - b.halfHeight, b.at.x + b.halfWidth,
                                          b.at.y + b.halfHeight};
                EXPECT_FALSE(underStrip(disc)) << when << " " << disc.xMin << "," << disc.yMin;
            };
            clearOfStrip("at the start");
            const app::TrainerWindow& w = trainer->window();
            const engine::Bounds station = trainer->parts()->nav1Station->markerBounds();
            if (inside(station, {w.left, w.top, w.right, w.bottom})) {
                EXPECT_FALSE(underStrip(station)) << "station 1 at the start";
            }
            // "Fly!" on the card, and twenty seconds of the exercise's own flight.
            engine::DisplayObject* fly = t.stage().findByName("exerciseStartBtn");
            ASSERT_NE(fly, nullptr);
            const engine::Bounds b = fly->touchBounds();
            t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            for (int s = 1; s <= 20; ++s) {
                t.wait(1000);
                clearOfStrip("after " + std::to_string(s) + " s");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExerciseStrip,
                         ::testing::Values(StripCase{1500, 960, true}, StripCase{1500, 960, false},
                                           StripCase{2532, 1170, true}, StripCase{2532, 1170, false},
                                           StripCase{1024, 768, true}));

}  // namespace
