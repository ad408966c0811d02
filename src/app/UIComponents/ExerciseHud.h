#pragma once
// The exercise's strip over a trainer's map window: what is asked in one short line, the time the
// attempt has run and its phase, the cue of the hints switch, a "?" that opens the brief and "Stop"
// that ends the attempt.
//
// Reads: taps on its two buttons, which it hands to the owner. Shows: what the owner last gave to
// show(); it grows downwards by the cue's lines while there is one. Placed by its top-left corner.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"

namespace app {

struct ExerciseHudOptions {
    double width = 300;
    std::string task;  // "Radial 060 outbound - Hard"
    std::function<void()> onBrief, onStop;
};

class ExerciseHud : public engine::Group {
   public:
    static std::shared_ptr<ExerciseHud> create(ExerciseHudOptions options);

    // The clock ("1:05"), the phase in its colour, and the cue (nothing: none shown).
    void show(const std::string& clock, const std::string& phase, engine::Color phaseColour,
              const std::optional<std::string>& cue);
    // "Stop" acts only once the attempt has begun.
    void setStopEnabled(bool on);

    double hudWidth() const { return width_; }
    double hudHeight() const;
    engine::Bounds localBounds() const override { return {0, 0, width_, hudHeight()}; }

    static constexpr double kBaseHeight = 58;

    engine::TextPtr task, clock, phase, cue;
    engine::widgets::PushButtonPtr briefBtn, stopBtn;  // "exerciseBriefBtn", "exerciseStopBtn"

   protected:
    ExerciseHud() = default;

   private:
    void build(ExerciseHudOptions options);
    void fit();
    double width_ = 0;
    std::shared_ptr<engine::RoundedRect> bg_;
};

}  // namespace app
