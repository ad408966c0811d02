// Every screen keeps what a finger can touch inside the screen's safe area (a phone's notch, its
// rounded corners, the home indicator), whichever edge the inset is on; pictures may reach under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scenes/SceneKit.h"

using testing_support::TestApp;

namespace {

struct Inset {
    const char* edge;
    platform::SafeAreaInsets px;  // device pixels
};

// The parts of an object that a finger can reach: its touch area cut by every clipping container
// above it.
engine::Bounds reachable(const engine::DisplayObject& o) {
    engine::Bounds b = o.touchBounds();
    for (const engine::DisplayObject* p = o.parent(); p; p = p->parent()) {
        if (p->type() != engine::ObjType::Container) continue;
        const auto* c = static_cast<const engine::Container*>(p);
        engine::Bounds box = c->clipBox(), clip;
        for (double x : {box.xMin, box.xMax})
            for (double y : {box.yMin, box.yMax}) clip.add(c->localToContent(x, y));
        b = {std::max(b.xMin, clip.xMin), std::max(b.yMin, clip.yMin), std::min(b.xMax, clip.xMax),
             std::min(b.yMax, clip.yMax)};
    }
    return b;
}

// Controls: visible (or clear but hit-testable) objects that answer touches or taps and are smaller
// than half the screen (the map, a full-screen overlay or the web page are surfaces that may reach
// under an inset).
void controls(const engine::DisplayObject& o, const app::VisibleScreen& full,
              std::vector<const engine::DisplayObject*>& out) {
    if ((!o.isVisible || o.alpha <= 0.01) && !o.isHitTestable) return;
    if (o.hasTouchListeners() || o.hasTapListeners()) {
        engine::Bounds b = o.contentBounds();
        if (!b.empty() && b.width() < full.width / 2 && b.height() < full.height / 2) out.push_back(&o);
    }
    if (auto* g = dynamic_cast<const engine::Group*>(&o))
        for (const auto& c : g->children()) controls(*c, full, out);
}

std::string describe(const engine::DisplayObject& o) {
    std::string path;
    for (const engine::DisplayObject* p = &o; p; p = p->parent())
        path = (p->name.empty() ? "?" : p->name) + (path.empty() ? "" : "/" + path);
    return path;
}

}  // namespace

class SafeArea : public ::testing::TestWithParam<const char*> {};

TEST_P(SafeArea, TouchableControlsStayInsideTheSafeAreaOnEveryEdge) {
    const std::string screen = GetParam();
    // A phone in landscape (844 x 390 at ratio 3): a notch is 47 points, the home indicator 21.
    const Inset insets[] = {
        {"left", {141, 0, 0, 0}},  {"right", {0, 0, 141, 0}},   {"top", {0, 90, 0, 0}},
        {"bottom", {0, 0, 0, 63}}, {"all", {141, 60, 141, 63}},
    };
    for (const Inset& inset : insets) {
        SCOPED_TRACE(screen + ", inset on " + inset.edge);
        TestApp t;
        t.startApp();
        engine::Display d = engine::Display::letterboxSafe(2532, 1170, inset.px.left, inset.px.top,
                                                           inset.px.right, inset.px.bottom);
        t.runtime().setDisplay(d);
        engine::SceneOptions options;
        options.time = 0;
        if (screen == "scenes.webViewScene")
            options.params = {{"title", "DME"}, {"url", "content/DMEExplanation.html"}};
        if (t.runtime().scenes().currentName() == screen)
            ASSERT_TRUE(t.runtime().scenes().reloadCurrent());
        else
            ASSERT_TRUE(t.runtime().scenes().gotoScene(screen, options));
        t.wait(800);
        // The trainers' top bar too, opened by its drop-down button.
        if (auto* drop = t.stage().findByName("dropDownMenuBtn")) {
            engine::Bounds b = drop->contentBounds();
            t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            t.wait(800);
        }
        const app::VisibleScreen full = app::fullScreen(), safe = app::visibleScreen();
        EXPECT_NEAR(safe.left - full.left, inset.px.left / d.pixelsPerUnit, 1e-9);
        EXPECT_NEAR(full.bottom() - safe.bottom(), inset.px.bottom / d.pixelsPerUnit, 1e-9);
        std::vector<const engine::DisplayObject*> found;
        controls(t.stage(), full, found);
        EXPECT_GT(found.size(), 0u);
        for (const engine::DisplayObject* o : found) {
            engine::Bounds b = reachable(*o);
            // Off the screen altogether (a bar slid away) is out of reach as well.
            if (b.empty() || b.xMax <= full.left || b.xMin >= full.right() || b.yMax <= full.top ||
                b.yMin >= full.bottom())
                continue;
            const double slack = 0.5;
            EXPECT_TRUE(b.xMin >= safe.left - slack && b.xMax <= safe.right() + slack &&
                        b.yMin >= safe.top - slack && b.yMax <= safe.bottom() + slack)
                << describe(*o) << " reaches " << b.xMin << ".." << b.xMax << " x " << b.yMin << ".."
                << b.yMax << " outside the safe area " << safe.left << ".." << safe.right() << " x "
                << safe.top << ".." << safe.bottom();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SafeArea,
                         ::testing::Values("scenes.MainMenuScene", "scenes.settingsScene",
                                           "scenes.webViewScene", "scenes.LateralNavScene", "scenes.ILSScene",
                                           "scenes.DMEScene"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(n.find('.') + 1);
                         });

// Insets that change while a screen is on (a phone turned round, the browser's bars coming and going)
// lay the screen out again: the controls move inside the new safe area.
TEST(SafeAreaChange, AScreenOnShowIsLaidOutAgainWhenTheInsetsChange) {
    for (const char* screen : {"scenes.LateralNavScene", "scenes.ILSScene", "scenes.settingsScene"}) {
        SCOPED_TRACE(screen);
        TestApp t;
        t.startApp();
        t.runtime().setDisplay(engine::Display::letterboxSafe(2532, 1170, 0, 0, 0, 0));
        engine::SceneOptions options;
        options.time = 0;
        ASSERT_TRUE(t.runtime().scenes().gotoScene(screen, options));
        t.wait(800);
        auto leftmost = [&t] {
            double x = 1e9;
            std::vector<const engine::DisplayObject*> found;
            controls(t.stage(), app::fullScreen(), found);
            for (const engine::DisplayObject* o : found) x = std::min(x, reachable(*o).xMin);
            return x;
        };
        ASSERT_LT(leftmost(), 1e9);
        engine::Display d = engine::Display::letterboxSafe(2532, 1170, 141, 0, 0, 0);
        t.runtime().setDisplay(d);
        t.runtime().injectSystem("displayResized");
        t.wait(800);
        EXPECT_GE(leftmost(), app::visibleScreen().left - 0.5);
        EXPECT_NEAR(app::visibleScreen().left - app::fullScreen().left, 141 / d.pixelsPerUnit, 1e-9);
    }
}
