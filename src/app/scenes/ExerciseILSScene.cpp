// The ILS approach exercise on the ILS trainer: the start's place and height laid out from the
// glide-slope antenna of the trainer's own world (the frame's origin, on the localizer course), the
// world panned so that the aircraft shows.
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

// At the start the aircraft stands this share of the window in from its west edge.
constexpr double kStartInWindow = 0.25;

class ExerciseILSScene : public ExerciseTrainer<ILSScene> {
   protected:
    const char* trainerName() const override { return "ExerciseILSScene"; }
    ExerciseId defaultExercise() const override { return ExerciseId::ILSApproach; }

    // The plan point of the glide-slope antenna, on the course line.
    engine::Point origin() const {
        const Parts& p = *parts();
        return {p.world->GSStation->x, p.world->locStation->y};
    }

    void placeAttempt(const ExercisePlace& aircraft) override {
        Parts& p = *partsAs<Parts>();
        const engine::Point o = origin();
        const double x = o.x + aircraft.position.x / feetPerUnit, y = o.y + aircraft.position.y / feetPerUnit;
        const double profileY = p.world->groundLevelY - aircraft.altitude.value_or(0) / feetPerUnit;
        p.airplane->moveTo(x, y, profileY);
        p.world->setWorldX(-p.world->windowWidth() / 2 - (x - kStartInWindow * p.world->windowWidth()));
    }

    void setUpInstruments() override {}

    FlightSample sampleNow(double t, const FlightSample* before) override {
        const Parts& p = *parts();
        const auto& plan = p.airplane->topDownSprite;
        const auto& side = p.airplane->profileSprite;
        const AircraftFix fix{{plan->x, plan->y},
                              engine::Point{side->x, side->y},
                              p.airplane->getHDG(),
                              flight().trueAirspeed,
                              (p.world->groundLevelY - side->y) * feetPerUnit,
                              flight().verticalSpeed};
        const RadioSetup radio{{p.world->locStation->x, p.world->locStation->y},
                               start().course,
                               engine::Point{p.world->GSStation->x, p.world->GSStation->y}};
        return makeSample(t, fix, radio, {origin(), feetPerUnit}, before, exerciseReceiverMode());
    }
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseILSScene() { return std::make_shared<ExerciseILSScene>(); }

}  // namespace app
