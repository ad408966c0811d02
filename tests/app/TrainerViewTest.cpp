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
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InstrumentPanel.h"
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

}  // namespace
