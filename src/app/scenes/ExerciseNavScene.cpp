// The exercises of the VOR/NDB trainer: the VOR radial and the NDB bearing flown on its map, and the
// reading drill answered in its test.
//
// The station of a flown exercise stands where the start's frame has its origin, so that the whole
// flying area lies on the map (made larger than the trainer's own where the area needs it); NAV1 and
// NAV2 both read it (NAV2 through the second station, hidden on the same spot, so each keeps the kind
// of its own face). The drill keeps the trainer's two stations at their first-visit places.
#include <algorithm>
#include <cmath>

#include "UIComponents/Airplane.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/Viewport.h"
#include "exercises/FlightSample.h"
#include "exercises/WingTipJudge.h"
#include "scenes/ExerciseTrainer.h"
#include "scenes/LateralNavScene.h"
#include "scenes/NavExerciseScreens.h"
#include "scenes/Scenes.h"

namespace app {

using namespace exercises;

namespace {

// Room around the flying area, map units.
constexpr double kMapPad = 200;
// The aircraft and the station stand at least this far (screen units) inside the window at the start.
constexpr double kViewMargin = 90;
// The drill's stations, from the map's centre (the trainer's first-visit places).
constexpr double kNav1FromCentreX = 100, kNav1FromCentreY = -300;
constexpr double kNav2FromCentreX = -200, kNav2FromCentreY = 100;

class ExerciseNavScene : public ExerciseTrainer<LateralNavScene> {
   protected:
    const char* trainerName() const override { return "ExerciseNavScene"; }
    ExerciseId defaultExercise() const override { return ExerciseId::VORRadial; }

    void layOut(const TrainerWindow& w) override {
        LateralNavScene::layOut(w);
        if (!isFlown(start().exercise)) return;
        const engine::Bounds area = flyingArea(start());
        setMapSize(std::max(mapWidth(), area.width() / feetPerMapUnit + 2 * kMapPad),
                   std::max(mapHeight(), area.height() / feetPerMapUnit + 2 * kMapPad));
    }

    void placeAttempt(const ExercisePlace& aircraft) override {
        Parts& p = *partsAs<Parts>();
        const double cx = mapWidth() / 2, cy = mapHeight() / 2;
        for (auto* station : {p.nav1Station.get(), p.nav2Station.get()})
            station->symbolGroup->clearListeners();
        if (!isFlown(start().exercise)) {
            p.nav1Station->moveTo(cx + kNav1FromCentreX, cy + kNav1FromCentreY);
            p.nav2Station->moveTo(cx + kNav2FromCentreX, cy + kNav2FromCentreY);
            p.airplane->moveTo(cx, cy);
            p.viewport->centerOn(p.airplane->topDownSprite.get());
            return;
        }
        // The flying area in the middle of the map; the frame's origin is the station.
        const engine::Bounds area = flyingArea(start());
        origin_ = {cx - (area.xMin + area.xMax) / 2 / feetPerMapUnit,
                   cy - (area.yMin + area.yMax) / 2 / feetPerMapUnit};
        p.nav1Station->moveTo(origin_.x, origin_.y);
        p.nav2Station->moveTo(origin_.x, origin_.y);
        p.nav2Station->isVisible = false;
        const engine::Point at{origin_.x + aircraft.position.x / feetPerMapUnit,
                               origin_.y + aircraft.position.y / feetPerMapUnit};
        p.airplane->moveTo(at.x, at.y);
        // Both in view, as close as they fit.
        const double dx = std::fabs(at.x - origin_.x), dy = std::fabs(at.y - origin_.y);
        const double room = std::min((p.viewport->viewWidth() - 2 * kViewMargin) / std::max(dx, 1.0),
                                     (p.viewport->viewHeight() - 2 * kViewMargin) / std::max(dy, 1.0));
        p.viewport->scaleTo(std::clamp(room, Viewport::kMinZoom, Viewport::kMaxZoom));
        p.viewport->centerCanvasAtPoint((at.x + origin_.x) / 2, (at.y + origin_.y) / 2);
    }

    void setUpInstruments() override {
        Parts& p = *partsAs<Parts>();
        p.nav1Station->setVORSectorsON(false);
        p.nav2Station->setVORSectorsON(false);
        switch (start().exercise) {
            case ExerciseId::VORRadial:
                p.nav1Display->setType("HSI");
                p.nav2Display->setType("VOR");
                p.nav1Display->setOBS(start().course);
                p.nav2Display->setOBS(start().course);
                break;
            case ExerciseId::NDBInbound:
                p.nav1Display->setType("RMI");
                p.nav2Display->setType("ADF");
                break;
            case ExerciseId::Hold:
            case ExerciseId::DMEArc:
                setUpNavExerciseInstruments(start(), *p.nav1Display, *p.nav2Display);
                break;
            case ExerciseId::TimeDistance:
                setUpNavExerciseInstruments(start(), *p.nav1Display, *p.nav2Display);
                if (auto view = p.view.lock()) {
                    const TrainerWindow& w = window();
                    // Under the tools at the window's top left, clear of the labels and the throttle.
                    addEstimateButton(*view, w.left + 80, w.top + 105,
                                      forThisView<ExerciseNavScene>([](ExerciseNavScene& s, double m,
                                                                       double n) { s.enterEstimate(m, n); }));
                }
                break;
            default:
                p.nav1Display->setType("HSI");
                p.nav2Display->setType("RMI");
                p.nav1Display->setOBS(0);
                p.nav2Display->setOBS(90);
                break;
        }
    }

    FlightSample sampleNow(double t, const FlightSample* before) override {
        const Parts& p = *parts();
        // The receiver the judge reads is the one the displays show, at the same height.
        const AircraftFix fix{p.airplane->getLateralXY(),
                              std::nullopt,
                              p.airplane->getHDG(),
                              flight().trueAirspeed,
                              std::nullopt,
                              std::nullopt,
                              aircraftHeight()};
        const RadioSetup radio{{p.nav1Station->x, p.nav1Station->y}, start().course, std::nullopt};
        return makeSample(t, fix, radio, {origin_, feetPerMapUnit}, before, exerciseReceiverMode());
    }

   private:
    // The wing-tip exercise's estimate, entered during the attempt.
    void enterEstimate(double minutes, double miles) {
        auto* judge = dynamic_cast<WingTipJudge*>(flightJudge());
        if (!judge || !attemptBegun() || attemptOver()) return;
        judge->answer(attemptTime(), minutes, miles);
        judgeTold();
    }

    engine::Point origin_;  // map point of the exercise frame's origin: the station
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseNavScene() { return std::make_shared<ExerciseNavScene>(); }

}  // namespace app
