// Which frames of the app's screens would be drawn: a still main menu and every still screen draw
// nothing however long they run and ask for no frames, a running stopwatch draws once a second, a
// flying trainer every frame. Frames run at 60 a second and each is drawn only when it differs from the one
// shown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SoftwareWindow.h"
#include "TestApp.h"
#include "UIComponents/TimerWatch.h"
#include "engine/render/Renderer.h"
#include "scenes/LateralNavScene.h"

using testing_support::TestApp;

namespace {

class DrawOnDemand : public ::testing::Test {
   public:
    TestApp app;
    engine::render::DrawList list;
    engine::render::FrameSignature shown;

    void SetUp() override {
        app.startApp();
        app.wait(1000);
        run(1.0 / 60);  // the screen as it first appears
    }
    // Runs the given time in frames; gives how many of them differ from the frame shown before.
    int run(double seconds) {
        int drawn = 0;
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            app.runtime().advance(1000.0 / 60);
            engine::render::buildDrawList(app.stage(), app.runtime().display(), list);
            if (shown.differs(list)) {
                ++drawn;
                shown.record(list);
            }
        }
        return drawn;
    }
    std::shared_ptr<app::LateralNavScene> openTrainer() {
        app.runtime().scenes().gotoScene("scenes.LateralNavScene");
        app.wait(1000);
        return std::dynamic_pointer_cast<app::LateralNavScene>(
            app.runtime().scenes().sceneObject("scenes.LateralNavScene"));
    }
};

TEST_F(DrawOnDemand, StillMenuDrawsNothingAndNeedsNoFrames) {
    EXPECT_FALSE(app.runtime().wantsFrames());
    EXPECT_EQ(run(10), 0);
}

// A still screen costs nothing: once it has settled it asks for no frames and has no timer pending,
// so the app's loop sleeps in its event wait; and nothing it would draw changes.
class StillScreen;
struct StillCase {
    const char* what;
    std::function<void(StillScreen&)> setUp;
};
void PrintTo(const StillCase& c, std::ostream* os) { *os << c.what; }

class StillScreen : public DrawOnDemand, public ::testing::WithParamInterface<StillCase> {
   public:
    void open(const char* scene) {
        app.runtime().scenes().gotoScene(scene);
        app.wait(1000);
    }
    void tapNamed(const char* name) {
        engine::DisplayObject* o = app.stage().findByName(name);
        ASSERT_NE(o, nullptr) << name;
        const engine::Bounds b = o->contentBounds();
        app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        app.wait(600);
    }
    void setDriverField(const std::string& name, nlohmann::json value) {
        ASSERT_TRUE(app.runtime().scenes().currentScene()->setDriverField(name, value)) << name;
    }
};

TEST_P(StillScreen, AsksForNoFramesAndDrawsNothing) {
    GetParam().setUp(*this);
    run(1);
    EXPECT_FALSE(app.runtime().wantsFrames());
    EXPECT_TRUE(std::isinf(app.runtime().nextTimerDue())) << "a timer would wake the loop";
    EXPECT_EQ(run(10), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StillScreen,
    ::testing::Values(StillCase{"the VOR/NDB trainer",
                                [](StillScreen& s) { s.open("scenes.LateralNavScene"); }},
                      StillCase{"the ILS trainer", [](StillScreen& s) { s.open("scenes.ILSScene"); }},
                      StillCase{"the DME visualizer", [](StillScreen& s) { s.open("scenes.DMEScene"); }},
                      StillCase{"the settings", [](StillScreen& s) { s.open("scenes.settingsScene"); }},
                      StillCase{"the DME explanation open",
                                [](StillScreen& s) {
                                    s.open("scenes.DMEScene");
                                    s.tapNamed("explainBtn");
                                    ASSERT_NE(s.app.stage().findByName("webPopup"), nullptr);
                                }},
                      StillCase{"the help slides over a trainer",
                                [](StillScreen& s) {
                                    s.open("scenes.LateralNavScene");
                                    s.tapNamed("dropDownMenuBtn");
                                    s.tapNamed("helpBtn");
                                    ASSERT_NE(s.app.stage().findByName("HelpScreens"), nullptr);
                                }},
                      StillCase{"a trainer that flew, turning, and stopped",
                                [](StillScreen& s) {
                                    s.open("scenes.ILSScene");
                                    s.setDriverField("turnRate", 1);
                                    s.setDriverField("isFlying", true);
                                    s.app.wait(2000);
                                    s.setDriverField("isFlying", false);
                                }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DrawOnDemand, FlyingTrainerDrawsEveryFrame) {
    auto trainer = openTrainer();
    ASSERT_TRUE(trainer && trainer->parts());
    ASSERT_TRUE(trainer->setDriverField("isFlying", true));
    EXPECT_EQ(run(2), 120);
}

TEST_F(DrawOnDemand, RunningStopwatchDrawsOnceASecond) {
    auto watch = app::TimerWatch::create();
    watch->x = 375;
    watch->y = 30;
    app.stage().insert(watch);
    run(0.1);
    watch->start();
    int drawn = run(10);
    EXPECT_GE(drawn, 10);
    EXPECT_LE(drawn, 11);  // the start itself changes the icon's tint
    // Between its seconds the loop may sleep: a timer, no frames.
    EXPECT_FALSE(app.runtime().wantsFrames());
    EXPECT_LE(app.runtime().nextTimerDue() - app.runtime().now(), 1001);
    watch->stop();
    EXPECT_TRUE(std::isinf(app.runtime().nextTimerDue())) << "stopped, it wakes nothing";
}

// The software window draws only the parts of a frame that changed: through the slide from the menu,
// a turning flight with its contrail and the top bar sliding open and shut, every frame shows
// what drawing the whole frame shows, and a frame of straight flight redraws a small part.
TEST_F(DrawOnDemand, FramesDrawnInPartsLookAsDrawnWhole) {
    testing_support::SoftwareWindow window(1500, 960);
    ASSERT_TRUE(window.ok());
    int frame = 0;
    int64_t largest = 0;
    auto runDrawn = [&](double seconds, int checkEvery) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            app.runtime().advance(1000.0 / 60);
            engine::render::buildDrawList(app.stage(), app.runtime().display(), list);
            int64_t area = 0;
            for (const auto& r : window.draw(list)) area += int64_t(r.w) * r.h;
            largest = std::max(largest, area);
            if (++frame % checkEvery == 0) {
                const auto diff = window.against(list);
                ASSERT_EQ(diff.pixels, 0u) << "frame " << frame << ": " << diff.describe();
            }
        }
    };
    runDrawn(0.1, 1);
    engine::SceneOptions slide;
    slide.effect = engine::SceneEffect::SlideFromRight;
    slide.time = 400;
    app.runtime().scenes().gotoScene("scenes.LateralNavScene", slide);
    runDrawn(0.6, 3);
    auto trainer = std::dynamic_pointer_cast<app::LateralNavScene>(
        app.runtime().scenes().sceneObject("scenes.LateralNavScene"));
    ASSERT_TRUE(trainer && trainer->parts());
    ASSERT_TRUE(trainer->setDriverField("showContrail", true));
    ASSERT_TRUE(trainer->setDriverField("isFlying", true));
    runDrawn(1, 4);
    ASSERT_TRUE(trainer->setDriverField("turnRate", 2));
    runDrawn(3, 10);
    trainer->showTopBar(true);
    runDrawn(1, 5);
    trainer->showTopBar(false);
    ASSERT_TRUE(trainer->setDriverField("turnRate", 0));
    runDrawn(1, 20);
    // Straight and level with the bar closed: the aircraft, its trail, the needles and numbers move.
    largest = 0;
    runDrawn(0.5, 30);
    EXPECT_LT(largest, 1500 * 960 / 4);
}

}  // namespace
