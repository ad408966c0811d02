#pragma once
// An exercise on a trainer screen: the trainer's own world, instruments and controls (throttle, turn
// buttons, heading card, OBS knob, VSI), with one attempt on top of them.
//
// The attempt comes from the screen's parameters (exercise, level, seed: ExerciseFlow.h). It opens
// with a card that says what is asked and starts it ("Fly!", or "Start" for the reading drill); a
// strip over the map window then shows what is asked, the time, the phase, the hint when hints are
// on, "?" (the brief, over the screen; the flight waits meanwhile) and "Stop". Each step of flight
// makes a sample of the receiver tuned to the exercise's station, which the judge watches and the
// log keeps; the time is flight time, so a pause (the bar's "Stop!", the brief) adds nothing. When
// the judge is done, or "Stop" ends it early, the attempt goes into the progress and the debrief
// opens. Leaving the screen, closing the app or sending it away (a hidden browser tab, which may be
// closed next) during an attempt that has begun keeps it in the progress as stopped; a screen built
// anew for a new window size carries the attempt on where it was, waiting on its card ("Paused"):
// a flight stands still, and the reading drill's test waits with its clock stopped, its questions
// and streak so far kept (the question open goes on, laid out again for the new window, at
// "Continue").
//
// The wind is the start's own (off in the easy level, on in the hard one), so the bar's wind switch
// and the wind panel are not offered; nor is the trainer's test, except as the reading drill. The
// aircraft cannot be dragged, and the exercise writes none of the trainer's settings.
//
// A trainer `T` (LateralNavScene, ILSScene) joins as ExerciseTrainer<T> and writes where the start
// puts its aircraft and stations, how its instruments are set, and how a sample is read.
#include <memory>
#include <optional>
#include <string>

#include "engine/Events.h"
#include "exercises/Debrief.h"
#include "exercises/ReadingStreakJudge.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/TrainerScene.h"

namespace app {

class ExerciseHud;
class PromptCard;

// Where the aircraft stands when the view is built: in feet in the exercise's frame.
struct ExercisePlace {
    engine::Point position;
    double heading = 0;
    std::optional<double> altitude;  // feet above the runway (approaches)
};

template <class Trainer>
class ExerciseTrainer : public Trainer {
   public:
    static constexpr double kDebriefDelayMs = 900;  // the end shows this long before the debrief

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    void saveState() override;
    void goBack() override;

    // The attempt on the screen (none before the first).
    const AttemptKey* attemptKey() const { return attempt_ ? &attempt_->key : nullptr; }
    const exercises::ExerciseStart* attemptStart() const { return attempt_ ? &attempt_->start : nullptr; }
    bool attemptBegun() const { return attempt_ && attempt_->begun; }
    bool attemptOver() const { return attempt_ && attempt_->over; }
    // Seconds of the attempt so far (flight time; the drill's time without its pauses).
    double attemptTime() const;
    bool briefOpen() const { return briefOverlay_ != nullptr; }

   protected:
    // --- what the trainer under it writes ---
    // The exercise it flies when opened without one (from a script, say).
    virtual exercises::ExerciseId defaultExercise() const = 0;
    // Puts the aircraft (and the exercise's stations) on the world just built.
    virtual void placeAttempt(const ExercisePlace& aircraft) = 0;
    // The faces and courses of the instruments for this exercise.
    virtual void setUpInstruments() = 0;
    // The sample of this moment.
    virtual exercises::FlightSample sampleNow(double t, const exercises::FlightSample* before) = 0;
    // Where the strip's top edge stands when it takes a row of its own (none: under the tools).
    virtual std::optional<double> stripRowTop() const { return std::nullopt; }

    const exercises::ExerciseStart& start() const { return attempt_->start; }
    // The judge of a flown attempt (none for a drill or before the first); after telling it something
    // outside the flight (an estimate entered), judgeTold() shows it and ends the attempt if done.
    exercises::FlightJudge* flightJudge() const { return attempt_ ? attempt_->flight.get() : nullptr; }
    void judgeTold();
    bool isDrill() const { return attempt_ && attempt_->drill != nullptr; }

    // --- the trainer's hooks the exercise answers ---
    void startVisit() override;
    bool offersTest() const override { return isDrill(); }
    bool resumesTestAfterRebuild() const override { return !isDrill(); }
    bool offersWindChanges() const override { return false; }
    void buildWorld(engine::Group& view) override;
    double startHeading() override;
    void restoreInstruments() override;
    void flightStepped() override;
    void prepareTest(FindCorrectAircraft::Options& options) override;
    void publishTrainerState(nlohmann::json& state) const override;

   private:
    struct Attempt {
        AttemptKey key;
        exercises::ExerciseStart start;
        std::shared_ptr<exercises::FlightJudge> flight;
        std::shared_ptr<exercises::ReadingStreakJudge> drill;
        exercises::FlightLog log;
        std::optional<exercises::FlightSample> last;
        double earlierViews = 0;  // flight time flown in views of this attempt before this one
        bool begun = false, over = false, recorded = false, saved = false;
        // The drill's clock, in ms of the app's clock.
        double drillFrom = 0, drillPaused = 0;
        std::optional<double> pausedSince;
        const exercises::Judge& judge() const {
            return flight ? static_cast<const exercises::Judge&>(*flight) : *drill;
        }
        exercises::Judge& judge() { return flight ? static_cast<exercises::Judge&>(*flight) : *drill; }
    };

    void newAttempt(const AttemptKey& key);
    void buildOverlays();
    void begin();
    void refreshHud();
    void openBrief();
    void closeBrief();
    void pauseDrillClock(bool paused);
    void stopAttempt();
    // The attempt has ended (done or stopped): into the progress, then the debrief unless `leaving`.
    void finish(bool leaving);
    bool record();
    void onSystem(const engine::SystemEvent& e);
    std::string taskLine() const;

    std::optional<Attempt> attempt_;
    std::shared_ptr<ExerciseHud> hud_;
    std::shared_ptr<PromptCard> startCard_;
    std::shared_ptr<engine::Group> briefOverlay_;
    bool flyingBeforeBrief_ = false;
    bool briefPausedDrill_ = false;  // the brief stopped the drill's clock (not the card)
    engine::TimerHandle clockTimer_{};
    // Owns the listener and the timers: they outlive a view built anew for a new window shape (the
    // strip is made again with it, so it cannot own them).
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    engine::ListenerId systemListener_ = 0;
    engine::Runtime* listenersRuntime_ = nullptr;
};

}  // namespace app
