#pragma once
// A minus/plus pair that changes a value by one per step and keeps stepping, after a while much
// faster, while it is held.
//
// Reads: touches on its two halves. A press runs one step at once and dims the half to 30% opacity;
// repeat ticks of 10 steps follow 0.7 s, 1.4 s and 2.1 s after the press and then every 0.1 s
// (3 s held: 121 steps). A move of the finger restores the opacity but the repeat goes on; the end or
// cancel of the touch stops it.
// Tells: the plus or minus callback once per step (until they are set a step does nothing).
//
// One repeat runs at a time: a new press on either half takes it over, and once every touch on the
// stepper has ended none goes on. Removing the stepper (its panel closing) ends it too.
// The stepper's origin is its top-left corner; it is 88 x 35.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"
#include "engine/Runtime.h"

namespace app {

class AFStepperBtn : public engine::Group {
   public:
    static std::shared_ptr<AFStepperBtn> create();

    void setPlusCallback(std::function<void()> callback) { plus_ = std::move(callback); }
    void setMinusCallback(std::function<void()> callback) { minus_ = std::move(callback); }

    // Some touch holds one of the halves.
    bool isHeld() const { return !held_.empty(); }
    // A repeat tick is pending.
    bool isRepeating() const;
    // "+" or "-" while a repeat runs, "" otherwise.
    std::string repeatingButton() const;

    static constexpr double kWidth = 88, kHeight = 35;
    static constexpr double kFirstDelayMs = 700;  // press to first tick, and between the first three
    static constexpr double kFastDelayMs = 100;   // from the third tick on
    static constexpr int kStepsPerTick = 10;
    static constexpr double kHeldAlpha = 0.3;

    std::shared_ptr<engine::Image> background;  // "images/buttons/StepperButtonsBG.png"
    engine::GroupPtr minusBtn, plusBtn;         // named "-" and "+"

   protected:
    AFStepperBtn() = default;

   private:
    void build();
    engine::GroupPtr makeHalf(const std::string& id, double left, const std::string& symbol, double w,
                              double h);
    bool onTouch(engine::Group* half, const engine::TouchEvent& e);
    void runSteps(engine::Group* half, int n);
    void scheduleTick(double delayMs);
    void onTick();
    void stopRepeat();

    std::function<void()> plus_, minus_;
    engine::FingerClaim fingers_;
    std::map<int, engine::Group*> held_;  // touch id -> the half it holds
    engine::Group* repeatHalf_ = nullptr;
    int repeatTouch_ = -1;
    int ticks_ = 0;
    engine::TimerHandle timer_;
};
using AFStepperBtnPtr = std::shared_ptr<AFStepperBtn>;

// The stepper's "new".
inline AFStepperBtnPtr newAFStepperBtn() { return AFStepperBtn::create(); }

}  // namespace app
