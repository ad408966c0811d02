// Driver fixture "controls": every flight control and overlay on one screen, owned the way a trainer
// owns them, so that scripts try them with real touches.
//
//   turn buttons (STDRateButtons)   at (110, 110)
//   a lone stepper (AFStepperBtn)   top-left at (66, 250), stepping the counter below it
//   throttle (SpeedControlSlider)   at (650, 240), -300..650 kt, starting at 120
//   "Wind" opens the wind panel on the owner's record (270º / 35 kt at first, up to 200 kt);
//   "Info" opens the popover with the DME page; "Message" shows a quick message.
// The screen's "state" (dump controlsFixture) shows what the owner was told.
#include <memory>

#include "Fixtures.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/InfoPopover.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/WindControlPanel.h"
#include "UIComponents/buttons/AFStepperBtn.h"
#include "engine/Runtime.h"
#include "engine/widgets/PushButton.h"
#include "globals.h"

namespace {

using namespace app;

// The controls are held here and their callbacks refer back to the scene, so every callback
// captures a weak pointer: a strong one would form a cycle that keeps both alive. The public
// values belong to the scene object rather than its view, so destroy leaves them alone and the
// next create finds them as they were.
class ControlsFixture : public engine::Scene, public std::enable_shared_from_this<ControlsFixture> {
   public:
    // The owner's side, kept across visits like a trainer's own state.
    std::shared_ptr<WindRecord> wind = std::make_shared<WindRecord>(WindRecord{270, 35});
    int windReports = 0;
    double turnRate = 0;
    int turnTaps = 0;
    // Sets the slider's starting value in create and then takes the value read at each Moved
    // event.
    double airspeed = 120;
    std::string lastSlidePhase;
    int slides = 0;
    int steps = 0;
    int messages = 0;

    void create(engine::Group& view, const nlohmann::json&) override {
        // Needs the scene to be owned by a shared_ptr already, which the make_shared in the
        // registered factory provides.
        std::weak_ptr<ControlsFixture> weak = shared_from_this();
        view.name = "controlsFixture";
        const auto& d = engine::display();
        // A little past the visible edges, so that no anti-aliased fringe shows along them.
        auto bg = engine::newRect(&view, d.contentCenterX(), d.contentCenterY(), d.actualContentWidth + 4,
                                  d.actualContentHeight + 4);
        bg->name = "fixtureBG";
        bg->setFillColor(engine::Color::rgb(0.94, 0.95, 0.97));

        // The callback brings no value, so the rate is read back from the control. The member is
        // null until the assignment completes and again after destroy, hence the second check.
        turnButtons_ = STDRateButtons::create({[weak] {
            auto self = weak.lock();
            if (!self || !self->turnButtons_) return;
            self->turnRate = self->turnButtons_->stdRateTurn();
            ++self->turnTaps;
        }});
        turnButtons_->x = 110;
        turnButtons_->y = 110;
        view.insert(turnButtons_);

        auto stepper = AFStepperBtn::create();
        stepper->name = "fixtureStepper";
        stepper->x = 66;
        stepper->y = 250;
        view.insert(stepper);
        stepLabel_ = engine::newText(&view, "0", 110, 305, "systemBold", 18);
        stepLabel_->name = "stepCount";
        stepLabel_->setColor(engine::Color::rgb(0.2, 0.2, 0.2));
        stepper->setPlusCallback([weak] {
            if (auto s = weak.lock()) s->step(1);
        });
        stepper->setMinusCallback([weak] {
            if (auto s = weak.lock()) s->step(-1);
        });

        // Every reported phase counts as a slide, but only Moved reads the value. Began, two Moved
        // and Ended would add 4 to slides and read airspeed twice.
        slider_ = SpeedControlSlider::create({-300, 650, [weak](const engine::TouchEvent& e) {
                                                  auto self = weak.lock();
                                                  if (!self || !self->slider_) return;
                                                  ++self->slides;
                                                  self->lastSlidePhase = engine::phaseName(e.phase);
                                                  if (e.phase == engine::TouchPhase::Moved)
                                                      self->airspeed = self->slider_->sliderValue();
                                              }});
        slider_->x = 650;
        slider_->y = 240;
        slider_->setSliderValue(airspeed);
        view.insert(slider_);

        // One options object serves all three buttons: y and width are set once, while id, label,
        // x and onRelease must be replaced before each newButton call. Centres 125 apart with a
        // width of 110 leave gaps of 15.
        engine::widgets::ButtonOptions b;
        b.y = 440;
        b.width = 110;
        b.id = "windBtn";
        b.label = "Wind";
        b.x = 250;
        b.onRelease = [weak](const engine::widgets::ButtonEvent&) {
            if (auto self = weak.lock()) self->openWind();
            return true;
        };
        engine::widgets::newButton(&view, b);
        b.id = "infoBtn";
        b.label = "Info";
        b.x = 375;
        b.onRelease = [weak](const engine::widgets::ButtonEvent&) {
            if (auto self = weak.lock()) self->openInfo();
            return true;
        };
        engine::widgets::newButton(&view, b);
        b.id = "messageBtn";
        b.label = "Message";
        b.x = 500;
        b.onRelease = [weak](const engine::widgets::ButtonEvent&) {
            if (auto self = weak.lock()) {
                // Counted before the view is looked up, so the total is of releases, not of
                // messages shown.
                ++self->messages;
                if (auto v = self->view()) DisplayQuickMessage(v.get(), "Wind ON", {375, 200, 1000});
            }
            return true;
        };
        engine::widgets::newButton(&view, b);

        // Runs anew for each dump and so reports the values of that moment; once the scene is gone
        // it gives an empty object.
        view.stateProvider = [weak]() {
            auto self = weak.lock();
            if (!self) return nlohmann::json::object();
            return nlohmann::json{
                {"wind", {{"direction", self->wind->direction}, {"speed", self->wind->speed}}},
                {"windReports", self->windReports},
                {"turnRate", self->turnRate},
                {"turnTaps", self->turnTaps},
                {"airspeed", self->airspeed},
                {"slides", self->slides},
                {"lastSlidePhase", self->lastSlidePhase},
                {"steps", self->steps},
                {"messages", self->messages}};
        };
    }

    // Clearing the pointers makes a late callback stop at its null check instead of reading a
    // control that has left the screen.
    void destroy() override {
        turnButtons_ = nullptr;
        slider_ = nullptr;
        stepLabel_ = nullptr;
    }

   private:
    // The total changes even when there is no label to show it, and it may go below zero: from 0,
    // one plus and two minus taps give -1.
    void step(int delta) {
        steps += delta;
        if (stepLabel_) stepLabel_->setText(std::to_string(steps));
    }
    void openWind() {
        auto v = view();
        if (!v) return;
        std::weak_ptr<ControlsFixture> weak = shared_from_this();
        // The panel gets the shared record itself, the same one the state provider reads. The
        // callback therefore ignores its argument and only counts the report.
        auto panel = WindControlPanel::create(wind, {[weak](const WindRecord&) {
                                                         if (auto self = weak.lock()) ++self->windReports;
                                                     },
                                                     200});
        v->insert(panel);
    }
    void openInfo() {
        auto v = view();
        if (!v) return;
        // No pointer to the popover is kept here; inserting it in the view is all the scene does
        // with it.
        v->insert(InfoPopover::create(
            InfoPopoverOptions{"DME Explanation", 600, 400, "content/DMEExplanation.html"}));
    }

    // Kept because callbacks use them after create returns; the stepper needs no member, since its
    // callbacks only call step.
    std::shared_ptr<STDRateButtons> turnButtons_;
    std::shared_ptr<SpeedControlSlider> slider_;
    std::shared_ptr<engine::Text> stepLabel_;
};

// The initialiser exists for its side effect: it registers the factory during static
// initialisation, without a call from elsewhere.
const bool registered =
    driver::registerFixture("controls", [] { return std::make_shared<ControlsFixture>(); });

}  // namespace
