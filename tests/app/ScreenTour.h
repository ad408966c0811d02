#pragma once
// A tour of every screen of the app in the states a user sees them in (a trainer flying with the
// wind on and turning, its bar open, its wind panel and help, the DME screen with its panel open and
// closed and its explanation, the settings and the pages they open), reached the way a finger
// reaches them wherever a control leads there. Tests that must hold on every screen walk it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TestApp.h"
#include "engine/DisplayObject.h"
#include "engine/Scene.h"
#include "globals.h"

namespace screen_tour {

using testing_support::TestApp;

// Whether an object takes hits, as the hit test decides it: it and every ancestor shown (or made
// hit-testable).
inline bool takesHits(const engine::DisplayObject& o) {
    for (const engine::DisplayObject* p = &o; p; p = p->parent())
        if (!(p->isVisible && p->alpha > 0) && !p->isHitTestable) return false;
    return !o.isRemoved();
}

inline engine::DisplayObject* find(TestApp& t, const std::string& name) { return t.stage().findByName(name); }

// A tap in the middle of an object's touch area.
inline void tapOn(TestApp& t, const std::string& name) {
    engine::DisplayObject* o = find(t, name);
    ASSERT_NE(o, nullptr) << "no object named " << name;
    engine::Bounds b = o->touchBounds();
    t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    t.wait(50);
}

inline void gotoScreen(TestApp& t, const std::string& scene) {
    engine::SceneOptions o;
    o.time = 0;
    t.runtime().scenes().gotoScene(scene, o);
    t.wait(700);
}

inline void setField(TestApp& t, const std::string& field, const nlohmann::json& value) {
    std::string why;
    engine::Scene* s = t.runtime().scenes().currentScene();
    ASSERT_TRUE(s && s->applyDriverField(field, value, why)) << field << ": " << why;
}

struct Stop {
    std::string name;
    std::function<void(TestApp&)> reach;  // from a freshly started app on the menu
};

// A trainer flying with the wind shown and a turn set (the cancel mark shows).
inline void flyTrainer(TestApp& t, const std::string& scene) {
    gotoScreen(t, scene);
    setField(t, "applyWind", true);
    setField(t, "isFlying", true);
    t.wait(400);
    tapOn(t, "right");
    t.wait(400);
}

inline void openBar(TestApp& t) {
    tapOn(t, "dropDownMenuBtn");
    t.wait(500);
}

inline std::vector<Stop> stops() {
    auto trainer = [](const std::string& scene, const std::string& label) {
        std::vector<Stop> v;
        v.push_back({label + " flying", [scene](TestApp& t) { flyTrainer(t, scene); }});
        v.push_back({label + " bar open", [scene](TestApp& t) {
                         flyTrainer(t, scene);
                         openBar(t);
                     }});
        v.push_back({label + " wind panel", [scene](TestApp& t) {
                         flyTrainer(t, scene);
                         tapOn(t, "windBox");
                         t.wait(600);
                     }});
        v.push_back({label + " help", [scene](TestApp& t) {
                         gotoScreen(t, scene);
                         openBar(t);
                         tapOn(t, "helpBtn");
                         t.wait(500);
                     }});
        return v;
    };
    std::vector<Stop> all;
    all.push_back({"menu", [](TestApp&) {}});
    all.push_back({"settings", [](TestApp& t) {
                       tapOn(t, "settingsBtn");
                       t.wait(700);
                   }});
    all.push_back({"settings page", [](TestApp& t) {
                       tapOn(t, "settingsBtn");
                       t.wait(700);
                       tapOn(t, "HelpImprove");
                       t.wait(900);
                   }});
    for (auto& s : trainer("scenes.LateralNavScene", "VOR/NDB")) all.push_back(s);
    all.push_back({"VOR/NDB panel left", [](TestApp& t) {
                       app::settings()["panelOnRight"] = false;
                       flyTrainer(t, "scenes.LateralNavScene");
                   }});
    all.push_back({"VOR/NDB panel left, bar open", [](TestApp& t) {
                       app::settings()["panelOnRight"] = false;
                       flyTrainer(t, "scenes.LateralNavScene");
                       openBar(t);
                   }});
    for (auto& s : trainer("scenes.ILSScene", "ILS")) all.push_back(s);
    // "Where am I?": its start card, a place asked, the truth shown after a tap on the aircraft; the
    // brief with its copy button and the note it leaves.
    all.push_back({"Where am I? card", [](TestApp& t) { gotoScreen(t, "scenes.ExerciseWhereScene"); }});
    all.push_back({"Where am I? asking", [](TestApp& t) {
                       gotoScreen(t, "scenes.ExerciseWhereScene");
                       tapOn(t, "exerciseStartBtn");
                   }});
    all.push_back({"Where am I? truth shown", [](TestApp& t) {
                       gotoScreen(t, "scenes.ExerciseWhereScene");
                       tapOn(t, "exerciseStartBtn");
                       engine::DisplayObject* v = find(t, "ExerciseWhere");
                       ASSERT_TRUE(v && v->stateProvider);
                       const nlohmann::json truth = v->stateProvider()["exercise"]["truth"];
                       t.tap(truth[0].get<double>(), truth[1].get<double>());
                       t.wait(100);
                   }});
    all.push_back({"exercise brief, copied", [](TestApp& t) {
                       gotoScreen(t, "scenes.ExerciseBriefScene");
                       tapOn(t, "copyStartBtn");
                   }});
    all.push_back({"DME", [](TestApp& t) { gotoScreen(t, "scenes.DMEScene"); }});
    all.push_back({"DME panel closed", [](TestApp& t) {
                       gotoScreen(t, "scenes.DMEScene");
                       tapOn(t, "panelHandle");
                       t.wait(400);
                   }});
    all.push_back({"DME explanation", [](TestApp& t) {
                       gotoScreen(t, "scenes.DMEScene");
                       tapOn(t, "explainBtn");
                       t.wait(700);
                   }});
    return all;
}

// The sizes the app is looked at in: a phone in landscape (844 x 390 points at ratio 3), a tablet
// (1180 x 820 at ratio 2), and desktop windows.
struct Window {
    const char* name;
    int width, height;
};
inline const std::vector<Window>& windows() {
    static const std::vector<Window> w = {
        {"phone 844x390@3", 2532, 1170},
        {"tablet 1180x820@2", 2360, 1640},
        {"desktop 1500x960", 1500, 960},
        {"tablet window 2048x1536", 2048, 1536},
    };
    return w;
}

inline void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

inline platform::HeadlessPlatform::Options sized(const Window& w) {
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = w.width;
    o.pixelHeight = w.height;
    return o;
}

}  // namespace screen_tour
