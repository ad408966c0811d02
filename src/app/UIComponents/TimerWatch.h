#pragma once
// Stopwatch at the top of a trainer screen, for timing legs and turns.
//
// Reads: taps (first starts, second stops, third clears) and the wall clock in whole seconds.
// Shows: the elapsed hours, minutes and seconds as "hh:mm:ss" on a blue background, with a clock icon
// tinted white while idle, green while running and red while stopped. While running, the text is
// refreshed once a second, on the wall clock's whole seconds (a timer: the app sleeps in between).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"

namespace app {

class TimerWatch : public engine::Group {
   public:
    enum class State { Idle, Running, Stopped };

    static std::shared_ptr<TimerWatch> create();

    double elapsedTime = 0;  // seconds shown; 0 after a reset

    void start();
    // Allowed in any state: the text keeps the last time shown.
    void stop();
    void reset();
    void updateTimeLabel();
    State state() const { return state_; }

    // "hh:mm:ss", each part zero-padded to at least two digits; hours may take more.
    static std::string secToClockString(double seconds);

    // Wall-clock time in whole seconds. Tests replace it; by default it follows the frame clock from the
    // wall-clock time at which it was first read, so it advances with the app's own time.
    std::function<double()> clock;

    std::shared_ptr<engine::Image> background;  // "timerBG"
    std::shared_ptr<engine::Image> icon;        // "timerIcon"
    std::shared_ptr<engine::Text> label;        // "timeLabel"

    static const engine::Color kIdleTint, kRunningTint, kStoppedTint;

   protected:
    TimerWatch() = default;

   private:
    void build();
    void stopRefreshing();
    void refreshAtNextSecond();
    double now() const;

    State state_ = State::Idle;
    std::optional<double> startTime_;
    engine::TimerHandle refresh_;
};

}  // namespace app
