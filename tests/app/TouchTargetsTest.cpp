// Every control of every screen takes a finger: on a phone held in landscape (844 x 390 points at
// ratio 3) each one answers over at least a 44-point square (kMinTouchSize units) around it, on the
// screen, and no control's area lies under another's. The areas are found the way a finger finds
// them, by asking the hit test who a touch or a tap at each point is offered to first.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <unordered_set>

#include "ScreenTour.h"
#include "TestApp.h"
#include "engine/Runtime.h"
#include "globals.h"

using screen_tour::TestApp;

namespace {

// Objects that listen but are surfaces rather than controls: backdrops that swallow what lands on
// them, the bar and the throttle as a whole, dials turned by a drag anywhere on their face, the
// displays' double tap. Controls lie on them; they are not held to a finger's size.
const std::set<std::string>& surfaces() {
    static const std::set<std::string> s = {"FullScreenOverlay",
                                            "HelpScreens",
                                            "windPanelBG",
                                            "popoverPanel",
                                            "panelBackground",
                                            "titleBar",
                                            "TopMenuBar",
                                            "SpeedControlSlider",
                                            "cardGroup",
                                            "compassCard",
                                            "dial",
                                            "NavDisplay1",
                                            "NavDisplay2",
                                            "NavDisplay",
                                            "WindDirectionDial",
                                            "webPopup",
                                            "webView",
                                            "hudBackground",
                                            "promptBackground"};
    return s;
}
bool shownForHits(const engine::DisplayObject& o) { return (o.isVisible && o.alpha > 0) || o.isHitTestable; }
// Modal backdrops: a control whose middle lies under one is out of reach while it is open.
bool isBackdrop(const engine::DisplayObject* o) {
    static const std::set<std::string> b = {"FullScreenOverlay", "HelpScreens", "windPanelBG", "popoverPanel",
                                            "webPopup"};
    return o && b.count(o->name);
}
// The open modal that an object is part of: the nearest of it and its ancestors that is a backdrop or
// holds one shown (a panel over its own full-screen overlay); null when it is in none.
const engine::DisplayObject* modalOf(const engine::DisplayObject* o) {
    for (; o; o = o->parent()) {
        if (isBackdrop(o)) return o;
        if (auto* g = dynamic_cast<const engine::Group*>(o))
            for (const auto& ch : g->children())
                if (isBackdrop(ch.get()) && shownForHits(*ch)) return o;
    }
    return nullptr;
}
// Worlds: what is in them (the aircraft, the stations, the test's look-alikes) moves and zooms with
// the map and is not a control.
const std::set<std::string>& worlds() {
    static const std::set<std::string> w = {"zoomLayer", "mapArea", "worldLayer", "whereMap"};
    return w;
}

// The controls the tour must meet on each screen, so that a control that is renamed or hidden does not
// quietly drop out of the test.
const std::map<std::string, std::vector<std::string>>& expected() {
    static const std::map<std::string, std::vector<std::string>> e = {
        {"menu", {"lateralNavBtn", "ILSBtn", "DMEBtn", "settingsBtn"}},
        {"settings",
         {"closeBtn", "soundKnob", "instrumentsKnob", "panelPositionKnob", "HelpImprove", "ContactDeveloper",
          "RateApp", "MoreApps"}},
        {"settings page", {"closeMarkTarget"}},
        {"VOR/NDB flying",
         {"dropDownMenuBtn", "AirplaneShowHideButton", "TimerWatch", "recentreBtn", "showStationsBtn",
          "throttleHead", "left", "right", "cancelHit", "windBox", "knob", "faceSwitch", "radioIdent"}},
        {"VOR/NDB bar open",
         {"control", "AirplaneShowHideButton", "TimerWatch", "recentreBtn", "showStationsBtn", "radioIdent"}},
        {"VOR/NDB wind panel", {"-", "+", "windSpeedHead", "windPanelDone", "windPanelCloseArea"}},
        {"VOR/NDB help", {"prevBtn", "nextBtn", "closeMarkArea"}},
        {"VOR/NDB panel left",
         {"dropDownMenuBtn", "AirplaneShowHideButton", "TimerWatch", "recentreBtn", "showStationsBtn", "knob",
          "faceSwitch", "radioIdent"}},
        {"VOR/NDB panel left, bar open", {"control"}},
        {"ILS flying",
         {"dropDownMenuBtn", "recentreBtn", "showStationsBtn", "throttleHead", "left", "right", "cancelHit",
          "windBox", "knob", "faceSwitch"}},
        {"ILS bar open", {"control"}},
        {"ILS wind panel", {"-", "+", "windPanelDone", "windPanelCloseArea"}},
        {"ILS help", {"prevBtn", "nextBtn", "closeMarkArea"}},
        {"Where am I? card",
         {"exerciseStartBtn", "exerciseCardBriefBtn", "exerciseBriefBtn", "exerciseStopBtn", "knob"}},
        {"Where am I? asking", {"exerciseBriefBtn", "exerciseStopBtn", "knob", "radioIdent"}},
        {"Where am I? truth shown", {"whereNextBtn", "exerciseBriefBtn", "exerciseStopBtn", "knob"}},
        {"exercise brief, copied", {"closeBtn", "copyStartBtn", "briefStartBtn"}},
        {"DME", {"closeBtn", "explainBtn", "panelHandle", "aircraft"}},
        {"DME panel closed", {"panelHandle", "aircraft"}},
        {"DME explanation", {"popoverClose"}},
    };
    return e;
}

std::string pathOf(const engine::DisplayObject& o) {
    std::string p;
    for (const engine::DisplayObject* a = &o; a && a->parent(); a = a->parent())
        p = "/" + (a->name.empty() ? std::string("?") : a->name) + p;
    return p;
}

bool isWithin(const engine::DisplayObject* o, const engine::DisplayObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Every control shown now: objects that take hits and listen, other than surfaces and what lies in a
// world.
std::vector<engine::DisplayObject*> controls(engine::DisplayObject& root) {
    std::vector<engine::DisplayObject*> out;
    std::function<void(engine::DisplayObject&)> walk = [&](engine::DisplayObject& o) {
        if (!shownForHits(o) || worlds().count(o.name)) return;
        if ((o.hasTapListeners() || o.hasTouchListeners()) && !surfaces().count(o.name)) out.push_back(&o);
        if (auto* g = dynamic_cast<engine::Group*>(&o))
            for (const auto& c : g->children()) walk(*c);
    };
    walk(root);
    return out;
}

// The first object a tap (or a touch) at a point is offered to that listens for it, as the dispatch
// walks the hits and their ancestors.
engine::DisplayObject* receiver(const std::vector<engine::DisplayObjectPtr>& hits, bool tap) {
    std::unordered_set<engine::DisplayObject*> visited;
    for (const auto& h : hits)
        for (engine::DisplayObject* o = h.get(); o; o = o->parent()) {
            if (!visited.insert(o).second) break;
            if (tap ? o->hasTapListeners() : o->hasTouchListeners()) return o;
        }
    return nullptr;
}

// What is wrong with a point of a control's area: empty when a finger there reaches the control.
std::string fault(engine::Runtime& rt, engine::DisplayObject& c, engine::Point p, bool mustHit) {
    auto hits = rt.hitsAt(p.x, p.y);
    bool own = false;
    for (const auto& h : hits) own = own || isWithin(h.get(), &c);
    if (!own) return mustHit ? "not on it" : "";
    for (bool tap : {true, false}) {
        if (tap ? !c.hasTapListeners() : !c.hasTouchListeners()) continue;
        engine::DisplayObject* r = receiver(hits, tap);
        if (!isWithin(r, &c))
            return std::string(tap ? "a tap" : "a touch") + " goes to " + (r ? pathOf(*r) : "nothing");
    }
    return "";
}

// The box of a control's area: the touch areas of everything in it that takes hits.
engine::Bounds touchAreaOf(engine::DisplayObject& c) {
    engine::Bounds b;
    std::function<void(engine::DisplayObject&)> walk = [&](engine::DisplayObject& o) {
        if (!shownForHits(o)) return;
        b.add(o.touchBounds());
        if (auto* g = dynamic_cast<engine::Group*>(&o))
            for (const auto& ch : g->children()) walk(*ch);
    };
    walk(c);
    return b;
}

std::string describe(engine::Point p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ")";
    return s.str();
}

void checkControls(TestApp& t, const std::string& stop) {
    engine::Runtime& rt = t.runtime();
    const engine::Display& d = rt.display();
    const engine::Bounds screen{d.screenOriginX, d.screenOriginY, d.screenOriginX + d.actualContentWidth,
                                d.screenOriginY + d.actualContentHeight};
    const double S = app::kMinTouchSize;
    std::set<std::string> seen;
    for (engine::DisplayObject* c : controls(t.stage())) {
        SCOPED_TRACE(pathOf(*c));
        const engine::Bounds area = touchAreaOf(*c);
        const double cx = (area.xMin + area.xMax) / 2, cy = (area.yMin + area.yMax) / 2;
        // Out of reach: off the screen (the DME screen's panel slid away), or under an open modal (its
        // backdrop or anything on it, such as the wind panel's dial) that it is not part of.
        if (area.intersect(screen).empty()) continue;
        auto middle = rt.hitsAt(cx, cy);
        auto underModal = [&](bool tap) {
            const engine::DisplayObject* m = modalOf(receiver(middle, tap));
            return m && !isWithin(c, m);
        };
        if ((c->hasTapListeners() && underModal(true)) || (c->hasTouchListeners() && underModal(false)))
            continue;
        seen.insert(c->name);
        // A finger-sized square around the middle of the control's area: on the screen, and wholly
        // the control's.
        const engine::Bounds square{cx - S / 2, cy - S / 2, cx + S / 2, cy + S / 2};
        EXPECT_TRUE(square.xMin >= screen.xMin - 1e-6 && square.xMax <= screen.xMax + 1e-6 &&
                    square.yMin >= screen.yMin - 1e-6 && square.yMax <= screen.yMax + 1e-6)
            << "its square reaches off the screen: " << describe({square.xMin, square.yMin}) << " - "
            << describe({square.xMax, square.yMax});
        int bad = 0;
        const int n = 11;
        for (int i = 0; i < n && bad < 3; ++i)
            for (int j = 0; j < n && bad < 3; ++j) {
                // Just inside the square's edges.
                engine::Point p{square.xMin + 0.01 + (S - 0.02) * i / (n - 1),
                                square.yMin + 0.01 + (S - 0.02) * j / (n - 1)};
                std::string f = fault(rt, *c, p, true);
                if (!f.empty()) {
                    ++bad;
                    ADD_FAILURE() << "smaller than a finger at " << describe(p) << ": " << f;
                }
            }
        // The rest of its area: wherever it is hit, nothing else stands over it.
        const double step = 2.5;
        for (double x = area.xMin + 0.01; x <= area.xMax && bad < 3; x += step)
            for (double y = area.yMin + 0.01; y <= area.yMax && bad < 3; y += step) {
                std::string f = fault(rt, *c, {x, y}, false);
                if (!f.empty()) {
                    ++bad;
                    ADD_FAILURE() << "its area at " << describe({x, y}) << " is another's: " << f;
                }
            }
    }
    auto it = expected().find(stop);
    ASSERT_NE(it, expected().end()) << "no expected controls for " << stop;
    for (const auto& name : it->second) EXPECT_TRUE(seen.count(name)) << "no control " << name << " met";
}

class TouchTargets : public testing::TestWithParam<screen_tour::Window> {};

TEST_P(TouchTargets, EveryControlTakesAFingerWithoutTouchingItsNeighbours) {
    for (const auto& stop : screen_tour::stops()) {
        SCOPED_TRACE(stop.name);
        TestApp t(screen_tour::sized(GetParam()));
        t.startApp();
        t.wait(700);
        stop.reach(t);
        checkControls(t, stop.name);
    }
}

// The trainers' readouts stay whole inside the map window, on the map's side of the instrument panel.
TEST_P(TouchTargets, TrainerReadoutsStayInsideTheMapWindow) {
    for (const auto& stop : screen_tour::stops()) {
        if (stop.name.find("flying") == std::string::npos &&
            stop.name.find("panel left") == std::string::npos)
            continue;
        SCOPED_TRACE(stop.name);
        TestApp t(screen_tour::sized(GetParam()));
        t.startApp();
        t.wait(700);
        stop.reach(t);
        auto* labels = screen_tour::find(t, "InfoLabelsPanel");
        auto* panel = screen_tour::find(t, "InstrumentPanel");
        ASSERT_NE(labels, nullptr);
        ASSERT_NE(panel, nullptr);
        const engine::Bounds l = labels->contentBounds(), p = panel->contentBounds();
        const engine::Display& d = t.runtime().display();
        EXPECT_GE(l.xMin, d.screenOriginX - 1e-6);
        EXPECT_LE(l.xMax, d.screenOriginX + d.actualContentWidth + 1e-6);
        if (p.xMin > l.xMin)
            EXPECT_LE(l.xMax, p.xMin + 1e-6) << "runs under the panel on the right";
        else
            EXPECT_GE(l.xMin, p.xMax - 1e-6) << "runs under the panel on the left";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchTargets, testing::ValuesIn(screen_tour::windows()),
                         [](const testing::TestParamInfo<screen_tour::Window>& i) {
                             std::string n;
                             for (char ch : std::string(i.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

}  // namespace
