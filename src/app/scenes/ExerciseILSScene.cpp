// The ILS approach exercise on the ILS trainer: the start's place and height laid out from where the
// glide path starts in the trainer's own world (the frame's origin, on the localizer course: the
// glide-slope antenna, or with realistic receivers the touchdown point on the runway), the world
// panned so that the aircraft shows.
#include <algorithm>

#include "UIComponents/Airplane.h"
#include "UIComponents/PanableWorld.h"
#include "exercises/FlightSample.h"
#include "scenes/ExerciseTrainer.h"
#include "scenes/ILSScene.h"
#include "scenes/Scenes.h"

namespace app {

using namespace exercises;

namespace {

// At the start the aircraft stands this share of the window in from its west edge (with realistic
// receivers nearer the edge, so that the runway 3 NM ahead is in the window too).
constexpr double kStartInWindow = 0.25, kRealisticStartInWindow = 0.1;
// The strip's gap below the plan view, when it takes a row of its own.
constexpr double kStripBelowPlan = 8;

class ExerciseILSScene : public ExerciseTrainer<ILSScene> {
   protected:
    const char* trainerName() const override { return "ExerciseILSScene"; }
    ExerciseId defaultExercise() const override { return ExerciseId::ILSApproach; }

    // What the glide path is measured from in the side view, and its plan point on the course line.
    const engine::DisplayObject& pathOrigin() const {
        const Parts& p = *parts();
        if (p.world->pathFromTouchdown()) return *p.world->touchdownPoint;
        return *p.world->GSStation;
    }
    engine::Point origin() const { return {pathOrigin().x, parts()->world->locStation->y}; }

    void placeAttempt(const ExercisePlace& aircraft) override {
        Parts& p = *partsAs<Parts>();
        const engine::Point o = origin();
        const WorldScale& k = worldScale();
        const double x = o.x + aircraft.position.x / k.feetPerUnit,
                     y = o.y + aircraft.position.y / k.feetPerUnit;
        const double profileY = p.world->groundLevelY - aircraft.altitude.value_or(0) / k.feetPerUnitUp;
        p.airplane->moveTo(x, y, profileY);
        const double share = p.world->pathFromTouchdown() ? kRealisticStartInWindow : kStartInWindow;
        p.world->setWorldX(-p.world->windowWidth() / 2 - (x - share * p.world->windowWidth()));
    }

    void setUpInstruments() override {}

    // Under the tools the strip would lie across the course line the aircraft flies along in the
    // plan view; it takes the side view's top instead, above the heights an approach is flown at.
    std::optional<double> stripRowTop() const override {
        return window().top + planHeight() + kStripBelowPlan;
    }

    FlightSample sampleNow(double t, const FlightSample* before) override {
        const Parts& p = *parts();
        const auto& plan = p.airplane->topDownSprite;
        const auto& side = p.airplane->profileSprite;
        const AircraftFix fix{{plan->x, plan->y},
                              engine::Point{side->x, side->y},
                              p.airplane->getHDG(),
                              flight().trueAirspeed,
                              (p.world->groundLevelY - side->y) * worldScale().feetPerUnitUp,
                              flight().verticalSpeed};
        const RadioSetup radio{{p.world->locStation->x, p.world->locStation->y},
                               start().course,
                               engine::Point{pathOrigin().x, pathOrigin().y},
                               worldScale().heightFactor()};
        return makeSample(t, fix, radio, {origin(), worldScale().feetPerUnit}, before,
                          exerciseReceiverMode());
    }
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseILSScene() { return std::make_shared<ExerciseILSScene>(); }

}  // namespace app
