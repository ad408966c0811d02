// What every trainer does alike, on each trainer: a frame that comes late never flies more than a
// tenth of a second, and the first frame after the app comes back from the background measures from
// the return.
#include <gtest/gtest.h>

#include <cmath>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "flight/FlightModel.h"
#include "scenes/TrainerScene.h"

using testing_support::TestApp;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct TrainerCase {
    const char* scene;
    double feetPerUnit;
};
void PrintTo(const TrainerCase& c, std::ostream* os) { *os << c.scene; }

class EachTrainer : public ::testing::TestWithParam<TrainerCase> {
   protected:
    TestApp t;

    // The trainer on, flying east at 600 kt (no wind, no turn).
    std::shared_ptr<app::TrainerScene> flyEast() {
        t.startApp();
        engine::SceneOptions o;
        o.time = 0;
        t.runtime().scenes().gotoScene(GetParam().scene, o);
        t.wait(500);
        auto scene =
            std::dynamic_pointer_cast<app::TrainerScene>(t.runtime().scenes().sceneObject(GetParam().scene));
        EXPECT_TRUE(scene && scene->trainerParts());
        EXPECT_TRUE(scene->setDriverField("HDG", 90));
        EXPECT_TRUE(scene->setDriverField("trueAirspeed", 600));
        EXPECT_TRUE(scene->setDriverField("isFlying", true));
        t.wait(kFrameMs);
        return scene;
    }
    double east() {
        auto scene =
            std::dynamic_pointer_cast<app::TrainerScene>(t.runtime().scenes().sceneObject(GetParam().scene));
        return scene->trainerParts()->airplane->getLateralXY().x;
    }
    double unitsIn(double ms) { return app::flight::unitsFlown(600, ms, GetParam().feetPerUnit); }
};

TEST_P(EachTrainer, AFrameTenMinutesLateFliesATenthOfASecond) {
    auto scene = flyEast();
    const double x0 = east();
    auto& rt = t.runtime();
    rt.step(rt.now() + 10 * 60 * 1000);
    EXPECT_NEAR(east() - x0, unitsIn(app::flight::kMaxStepMs), 1e-9);
    EXPECT_DOUBLE_EQ(scene->lastFrameTime(), rt.now());
    // The frames after it fly their own time again.
    const double x1 = east();
    t.wait(kFrameMs);
    EXPECT_NEAR(east() - x1, unitsIn(kFrameMs), 1e-6);
}

TEST_P(EachTrainer, BackFromTheBackgroundTheFirstFrameMeasuresFromTheReturn) {
    auto scene = flyEast();
    const double x0 = east();
    auto& rt = t.runtime();
    rt.injectSystem("applicationSuspend");
    // Ten minutes without a frame, as on a phone whose app was put away.
    rt.setClock(rt.now() + 10 * 60 * 1000);
    rt.injectSystem("applicationResume");
    EXPECT_DOUBLE_EQ(scene->lastFrameTime(), rt.now());
    t.wait(kFrameMs);
    EXPECT_NEAR(east() - x0, unitsIn(kFrameMs), 1e-6) << "one frame's flight, not the time away";
}

INSTANTIATE_TEST_SUITE_P(Trainers, EachTrainer,
                         ::testing::Values(TrainerCase{"scenes.LateralNavScene", 40},
                                           TrainerCase{"scenes.ILSScene", 10}),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "LateralNav" : "ILS");
                         });

}  // namespace
