/*
 * Runs a stopwatch whose time is worked out from a stored start time rather than counted up, so a
 * late refresh loses nothing. Taps lead from idle through running to stopped and back, by way of
 * start(), stop() and reset(). While it runs, refreshAtNextSecond() sets a timer for a single
 * firing, which updates the label and sets the next; stop() and reset() cancel the pending one.
 */
#include "UIComponents/TimerWatch.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "globals.h"

namespace app {

const engine::Color TimerWatch::kIdleTint = engine::Color::rgb(1, 1, 1);
const engine::Color TimerWatch::kRunningTint = engine::Color::rgb(0.6, 1, 0.6);
const engine::Color TimerWatch::kStoppedTint = engine::Color::rgb(1, 0.6, 0.6);

namespace {

// Wall-clock milliseconds now, following the frame clock from the wall-clock time at frame time 0 of
// this run, fixed at the first reading: the watch ticks on real second boundaries and still advances
// with the (possibly virtual) frame clock.
double wallClockMs() {
    // Set once, at the first call, and shared by all watches; a later change of the system clock
    // does not make a running watch jump.
    static const double epochAtFrameZero = [] {
        double wallMs = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
        // Takes off the frame time already passed. A first reading of 1000500 at frame time 200
        // gives 1000300, so frame time 700 reads as 1001000, a whole second.
        return wallMs - (engine::Runtime::hasCurrent() ? engine::rt().now() : 0);
    }();
    double frameMs = engine::Runtime::hasCurrent() ? engine::rt().now() : 0;
    return epochAtFrameZero + frameMs;
}

double wallClockSeconds() { return std::floor(wallClockMs() / 1000); }

}  // namespace

std::shared_ptr<TimerWatch> TimerWatch::create() {
    std::shared_ptr<TimerWatch> w(new TimerWatch());
    w->build();
    return w;
}

void TimerWatch::build() {
    name = "TimerWatch";
    background = engine::newImage(this, "images/timerBG.png", 100, 30);
    background->name = "timerBG";
    background->setFillColor(blueBtnColor);
    icon = engine::newImage(this, "images/buttons/timerIcon.png", 14, 16.8);
    icon->name = "timerIcon";
    icon->x = 34;
    icon->y = -1;
    icon->setFillColor(kIdleTint);
    label = engine::newText(this, "00:00:00", 0, 0, "system", 13);
    label->name = "timeLabel";
    label->setBoxWidth(78);
    // Left in its box, so that the digits keep clear of the icon at the right end.
    label->setAlign(engine::TextAlign::Left);

    fitForFinger(*this);
    std::weak_ptr<TimerWatch> weak = sharedAs<TimerWatch>();
    addTapListener([weak](const engine::TapEvent&) {
        auto self = weak.lock();
        if (!self) return false;
        switch (self->state_) {
            case State::Idle:
                self->start();
                break;
            case State::Running:
                self->stop();
                break;
            case State::Stopped:
                self->reset();
                break;
        }
        return true;
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        const char* s = self->state_ == State::Idle      ? "idle"
                        : self->state_ == State::Running ? "running"
                                                         : "stopped";
        return nlohmann::json{
            {"elapsedTime", self->elapsedTime}, {"state", s}, {"text", self->label->text()}};
    };
}

// A replaced clock is floored as well, so elapsed times are differences of whole seconds.
double TimerWatch::now() const { return clock ? std::floor(clock()) : wallClockSeconds(); }

void TimerWatch::start() {
    state_ = State::Running;
    // Start times are whole seconds too: a start at 10.9 s is stored as 10, and the label turns to
    // 00:00:01 a tenth of a second later.
    startTime_ = now();
    icon->setFillColor(kRunningTint);
    // Starting again while running moves the start time but keeps the pending timer; a second one
    // would set up a parallel chain of refreshes.
    if (!engine::rt().isActive(refresh_)) refreshAtNextSecond();
}

// Just past the wall clock's next whole second (a millisecond, so that rounding never reads the one
// before), then again at each one after.
void TimerWatch::refreshAtNextSecond() {
    const double wallMs = wallClockMs();
    // At 12300 ms the delay is 13000 - 12300 + 1 = 701, which fires at 13001. Working it out
    // afresh each time keeps lateness from adding up.
    const double delay = (std::floor(wallMs / 1000) + 1) * 1000 - wallMs + 1;
    std::weak_ptr<TimerWatch> weak = sharedAs<TimerWatch>();
    refresh_ = engine::performWithDelay(
        delay,
        [weak] {
            auto self = weak.lock();
            // Ends the chain when the watch is gone or no longer running, since nothing sets
            // another timer after this return.
            if (!self || self->state_ != State::Running) return;
            self->updateTimeLabel();
            self->refreshAtNextSecond();
        },
        1, weak);
}

void TimerWatch::stopRefreshing() {
    engine::cancel(refresh_);
    refresh_ = {};
}

void TimerWatch::stop() {
    state_ = State::Stopped;
    icon->setFillColor(kStoppedTint);
    stopRefreshing();
}

void TimerWatch::reset() {
    state_ = State::Idle;
    startTime_.reset();
    label->setText("00:00:00");
    elapsedTime = 0;
    stopRefreshing();
    icon->setFillColor(kIdleTint);
}

void TimerWatch::updateTimeLabel() {
    // Without a start time, as before the first start or after a reset, the elapsed time is 0.
    elapsedTime = startTime_ ? now() - *startTime_ : 0;
    label->setText(secToClockString(elapsedTime));
}

std::string TimerWatch::secToClockString(double seconds) {
    // Each part is what the larger ones leave over: 3725 seconds give 1 hour, 2 minutes and 5
    // seconds, "01:02:05".
    double hours = std::floor(seconds / 3600);
    double minutes = std::floor(seconds / 60 - hours * 60);
    double secs = std::floor(seconds - hours * 3600 - minutes * 60);
    char buf[64];
    // The format rounds to whole numbers; with the parts floored beforehand it cannot round 59.7
    // seconds up to 60.
    std::snprintf(buf, sizeof buf, "%02.f:%02.f:%02.f", hours, minutes, secs);
    return buf;
}

}  // namespace app
