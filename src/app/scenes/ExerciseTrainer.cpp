#include "scenes/ExerciseTrainer.h"

#include <algorithm>
#include <ctime>

#include "UIComponents/Airplane.h"
#include "UIComponents/BriefPanel.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/ExerciseHud.h"
#include "UIComponents/ExercisePage.h"
#include "UIComponents/FullScreenOverlay.h"
#include "UIComponents/PromptCard.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/Log.h"
#include "exercises/Brief.h"
#include "exercises/NavExercises.h"
#include "globals.h"
#include "random.h"
#include "scenes/ILSScene.h"
#include "scenes/LateralNavScene.h"

namespace app {

using namespace exercises;

namespace {

constexpr double kHudMaxWidth = 330, kHudMinWidth = 230, kHudGap = 10, kHudInset = 8;
constexpr double kCardWidth = 360;
constexpr double kDrillClockMs = 1000;

// The phase's colour on the strip's dark ground.
engine::Color phaseInk(Phase p) {
    switch (p) {
        case Phase::Intercepting:
            return engine::Color::rgb(0.78, 0.81, 0.86);
        case Phase::Established:
            return engine::Color::rgb(0.46, 0.88, 0.52);
        case Phase::OffCourse:
            return engine::Color::rgb(1.0, 0.48, 0.42);
        case Phase::Done:
            break;
    }
    return engine::Color::rgb(1, 1, 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Entering

template <class T>
void ExerciseTrainer<T>::create(engine::Group& view, const nlohmann::json& params) {
    auto& sm = engine::rt().scenes();
    const bool rebuilt = sm.isReloading() && attempt_ && !attempt_->over;
    if (rebuilt) {
        // The same attempt on a view built anew (the window changed size): its time so far is kept.
        attempt_->earlierViews += this->flightTime();
    } else {
        auto key = attemptKeyFrom(params);
        // A screen opened without an attempt of its own (or with one it does not fly) makes one up.
        if (!key || flightScreenFor(key->exercise) != flightScreenFor(defaultExercise()))
            key = newAttemptKey(defaultExercise());
        newAttempt(*key);
    }
    hud_.reset();
    startCard_.reset();
    briefOverlay_.reset();
    briefPausedDrill_ = false;
    T::create(view, params);
    // The trainer flies on across a rebuild; an attempt under way waits on its card ("Paused") instead,
    // so that only what the user chose to fly is timed and judged. The drill's test is not taken up
    // by the new view (resumesTestAfterRebuild) and its clock stands still behind the card.
    if (rebuilt && startCard_ && this->isFlying) this->stopFlying();
    if (rebuilt && startCard_) pauseDrillClock(true);
    // The drill's test starts from its card and ends with "Stop": the bar's switch would start one
    // that nothing times, or leave the drill hanging.
    if (TrainerChrome* chrome = this->chrome(); chrome && isDrill()) chrome->testBtn->setEnabled(false);
    refreshHud();
}

template <class T>
void ExerciseTrainer<T>::newAttempt(const AttemptKey& key) {
    Attempt a;
    a.key = key;
    a.start = startFor(key);
    if (key.exercise == ExerciseId::ReadingStreak)
        a.drill = std::make_shared<ReadingStreakJudge>(a.start.questions);
    else
        a.flight = makeFlightJudge(a.start);
    attempt_ = std::move(a);
}

template <class T>
void ExerciseTrainer<T>::startVisit() {
    T::startVisit();
    if (!attempt_) return;
    // The start's own airspeed and wind: wind on in the hard level.
    flight::FlightState& f = this->flightState();
    const ExerciseStart& s = attempt_->start;
    f.trueAirspeed = s.aircraft.airspeed;
    f.verticalSpeed = s.aircraft.verticalSpeed.value_or(0);
    f.wind = {s.wind.direction, s.wind.speed};
    f.applyWind = s.wind.speed > 0;
}

template <class T>
void ExerciseTrainer<T>::buildWorld(engine::Group& view) {
    T::buildWorld(view);
    const Attempt& a = *attempt_;
    ExercisePlace place{a.start.aircraft.position, a.start.aircraft.heading, a.start.aircraft.altitude};
    // A view built anew carries on from where the last one was.
    if (a.last) place = {a.last->position, a.last->heading, a.last->altitude};
    placeAttempt(place);
    if (auto* p = this->trainerParts()) p->airplane->disableDrag = true;
}

template <class T>
double ExerciseTrainer<T>::startHeading() {
    const Attempt& a = *attempt_;
    return a.last ? a.last->heading : a.start.aircraft.heading;
}

template <class T>
void ExerciseTrainer<T>::restoreInstruments() {
    setUpInstruments();
    buildOverlays();
}

template <class T>
std::string ExerciseTrainer<T>::taskLine() const {
    const ExerciseStart& s = attempt_->start;
    std::string task;
    switch (s.exercise) {
        case ExerciseId::VORRadial:
            task = "Radial " + courseText(s.course) + " outbound";
            break;
        case ExerciseId::NDBInbound:
            task = "NDB " + courseText(s.course) + kDeg + " inbound";
            break;
        case ExerciseId::ILSApproach:
            task = "ILS down to " + formatNumber(s.ils ? s.ils->decisionHeight : 200) + " ft";
            break;
        case ExerciseId::ReadingStreak:
            task = std::to_string(s.questions) + " aircraft to find";
            break;
        case ExerciseId::Hold:
        case ExerciseId::DMEArc:
        case ExerciseId::TimeDistance:
        case ExerciseId::WhereAmI:
            task = navExerciseTask(s);
            break;
    }
    return task;
}

// The strip at the top of the map window on the panel's side (the tools stand at the other end), or
// under the tools where they leave it too little room there; under the chrome so that the bar covers
// it when it opens. The card that starts the attempt in the middle of the map window.
template <class T>
void ExerciseTrainer<T>::buildOverlays() {
    auto* parts = this->trainerParts();
    auto view = parts ? parts->view.lock() : nullptr;
    TrainerChrome* chrome = this->chrome();
    if (!view || !chrome || !attempt_) return;
    const TrainerWindow& w = this->window();
    const Attempt& a = *attempt_;

    // Between the tools (the eye, the stopwatch and the view tools) and the window's edge on the
    // panel's side; where that leaves too little room, a row of its own under the tools, at their
    // side of the window and clear of the throttle (whichever side that stands on).
    engine::Bounds tools = chrome->toolGroup->contentBounds();
    const double toolsShift = chrome->dropDownY - chrome->toolGroup->y;  // as when the bar is hidden
    tools.yMin += toolsShift;
    tools.yMax += toolsShift;
    double from = this->panelOnRight ? std::max(w.left, tools.xMax + kHudGap) : w.left + kHudInset;
    double to = this->panelOnRight ? w.right - kHudInset : std::min(w.right, tools.xMin - kHudGap);
    const bool underTools = to - from < kHudMinWidth;
    if (underTools) {
        const engine::Bounds throttle = chrome->speedSlider->contentBounds();
        const bool throttleOnRight = throttle.xMin + throttle.xMax > w.left + w.right;
        from = throttleOnRight ? w.left + kHudInset : std::max(w.left + kHudInset, throttle.xMax + kHudGap);
        to = throttleOnRight ? std::min(w.right - kHudInset, throttle.xMin - kHudGap) : w.right - kHudInset;
    }
    ExerciseHudOptions o;
    o.width = std::max(kHudMinWidth, std::min(kHudMaxWidth, to - from));
    o.task = taskLine();
    o.onBrief = this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) { s.openBrief(); });
    o.onStop = this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) { s.stopAttempt(); });
    hud_ = ExerciseHud::create(std::move(o));
    hud_->x = this->panelOnRight != underTools ? to - hud_->hudWidth() : from;
    hud_->y = underTools ? stripRowTop().value_or(tools.yMax + kHudGap) : w.top + kHudInset;
    const int under = view->indexOf(chrome->speedSlider.get());
    view->insert(under >= 0 ? size_t(under) : view->numChildren(), hud_);
    // The view keeps the aircraft out from under the strip as from under the chrome.
    chrome->screenControls.push_back(hud_);
    hud_->setStopEnabled(a.begun && !a.over);

    if (a.over) return;
    const Brief brief = briefFor(a.start);
    PromptCardOptions c;
    c.width = std::min(kCardWidth, w.width() - 24);
    c.title = a.begun ? "Paused: " + clockText(attemptTime()) + " flown" : brief.goal;
    if (!brief.wind.empty()) c.lines.push_back(brief.wind);
    c.lines.push_back(std::string(levelTitle(a.start.level)) + " level, start " +
                      std::to_string(a.start.seed) + (hintsOn() ? ", hints on." : "."));
    const std::string go = isDrill() ? (a.begun ? "Continue" : "Start") : "Fly!";
    c.buttons.push_back({"exerciseStartBtn", go,
                         this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) { s.begin(); })});
    c.buttons.push_back(
        {"exerciseCardBriefBtn", "Brief",
         this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) { s.openBrief(); })});
    startCard_ = PromptCard::create(std::move(c));
    startCard_->x = w.left + w.width() / 2;
    startCard_->y = w.top + w.height() * 0.45;
    view->insert(startCard_);
}

// ---------------------------------------------------------------------------------------------------
// The attempt

template <class T>
void ExerciseTrainer<T>::begin() {
    if (!attempt_ || attempt_->over) return;
    Attempt& a = *attempt_;
    if (startCard_) startCard_->removeSelf();
    startCard_.reset();
    TrainerChrome* chrome = this->chrome();
    if (isDrill()) {
        if (!a.begun) {
            a.drillFrom = engine::rt().now();
            // The same seed asks the same questions.
            random::seed(a.start.seed);
        }
        // Waiting on the card after a rebuild counts for nothing.
        pauseDrillClock(false);
        if (chrome && !this->isTestMode) chrome->testBtn->tap();
        engine::cancel(clockTimer_);
        clockTimer_ = engine::performWithDelay(
            kDrillClockMs,
            this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) { s.refreshHud(); }), 0,
            alive_);
    } else if (chrome && !this->isFlying) {
        chrome->flyBtn->tap();
    }
    a.begun = true;
    if (hud_) hud_->setStopEnabled(true);
    refreshHud();
}

template <class T>
double ExerciseTrainer<T>::attemptTime() const {
    if (!attempt_) return 0;
    const Attempt& a = *attempt_;
    if (!isDrill()) return a.earlierViews + this->flightTime();
    if (!a.begun || !engine::Runtime::hasCurrent()) return 0;
    const double now = engine::rt().now();
    const double paused = a.drillPaused + (a.pausedSince ? now - *a.pausedSince : 0);
    return std::max(0.0, (now - a.drillFrom - paused) / 1000);
}

template <class T>
void ExerciseTrainer<T>::pauseDrillClock(bool paused) {
    if (!isDrill() || !attempt_->begun || attempt_->over || !engine::Runtime::hasCurrent()) return;
    Attempt& a = *attempt_;
    const double now = engine::rt().now();
    if (paused && !a.pausedSince) a.pausedSince = now;
    if (!paused && a.pausedSince) {
        a.drillPaused += now - *a.pausedSince;
        a.pausedSince.reset();
    }
}

template <class T>
void ExerciseTrainer<T>::flightStepped() {
    T::flightStepped();
    if (!attempt_ || attempt_->over || !attempt_->flight) return;
    Attempt& a = *attempt_;
    if (!a.begun) begin();  // flown from the bar's "Fly!" rather than the card's
    const double t = attemptTime();
    FlightSample s = sampleNow(t, a.last ? &*a.last : nullptr);
    a.flight->observe(s);
    a.log.add(s);
    a.last = std::move(s);
    refreshHud();
    if (a.flight->done()) finish(false);
}

template <class T>
void ExerciseTrainer<T>::prepareTest(FindCorrectAircraft::Options& o) {
    T::prepareTest(o);
    if (!isDrill()) return;
    // No aircraft under the strip, where a tap would land on the strip.
    auto covered = FindCorrectAircraft::coveredBy({hud_});
    o.coveredAreas = [trainer = std::move(o.coveredAreas), covered] {
        std::vector<engine::Bounds> out = trainer ? trainer() : std::vector<engine::Bounds>{};
        for (const engine::Bounds& b : covered()) out.push_back(b);
        return out;
    };
    o.onQuestion = this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) {
        if (!s.attempt_ || s.attempt_->over) return;
        s.attempt_->drill->questionShown(s.attemptTime());
        s.refreshHud();
    });
    o.onAnswer = this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s, bool right) {
        if (!s.attempt_ || s.attempt_->over) return;
        s.attempt_->drill->answered(s.attemptTime(), right);
        s.refreshHud();
        if (s.attempt_->drill->done()) s.finish(false);
    });
}

template <class T>
void ExerciseTrainer<T>::refreshHud() {
    if (!hud_ || !attempt_) return;
    const Attempt& a = *attempt_;
    std::string phase = "Ready";
    engine::Color ink = phaseInk(Phase::Intercepting);
    if (a.over) {
        phase = a.judge().stopped() ? "Stopped" : "Done";
        ink = phaseInk(Phase::Done);
    } else if (a.drill && a.begun) {
        const int n = std::max(1, a.drill->asked());
        phase = std::to_string(n) + " of " + std::to_string(a.start.questions) + ", streak " +
                std::to_string(a.drill->currentStreak());
        ink = phaseInk(a.drill->firstWrongQuestion() ? Phase::OffCourse : Phase::Established);
    } else if (a.begun) {
        phase = phaseTitle(a.judge().phase());
        ink = phaseInk(a.judge().phase());
    }
    std::optional<std::string> cue;
    if (hintsOn() && a.begun && !a.over) cue = a.judge().hint();
    hud_->show(clockText(attemptTime()), phase, ink, cue);
}

template <class T>
void ExerciseTrainer<T>::judgeTold() {
    if (!attempt_ || attempt_->over) return;
    refreshHud();
    if (attempt_->flight && attempt_->flight->done()) finish(false);
}

template <class T>
void ExerciseTrainer<T>::stopAttempt() {
    if (attempt_ && attempt_->begun && !attempt_->over) finish(false);
}

template <class T>
bool ExerciseTrainer<T>::record() {
    Attempt& a = *attempt_;
    if (a.recorded) return a.saved;
    a.recorded = true;
    a.saved = progress().add(makeAttempt(a.start, a.judge().result(), std::time(nullptr)));
    return a.saved;
}

template <class T>
void ExerciseTrainer<T>::finish(bool leaving) {
    if (!attempt_ || attempt_->over) return;
    Attempt& a = *attempt_;
    Judge& judge = a.judge();
    if (!judge.done()) judge.stop(attemptTime());
    a.over = true;
    engine::cancel(clockTimer_);
    clockTimer_ = {};
    if (this->isFlying) this->stopFlying();
    const bool saved = record();
    FinishedAttempt f;
    f.key = a.key;
    f.start = a.start;
    if (a.flight)
        f.judge = a.flight;
    else
        f.judge = a.drill;
    f.log = a.log;
    f.result = judge.result();
    f.saved = saved;
    handOverFinishedAttempt(std::move(f), leaving);
    if (leaving) return;
    if (hud_) hud_->setStopEnabled(false);
    refreshHud();
    const Result& r = finishedAttempt()->result;
    if (TrainerChrome* c = this->chrome())
        c->quickMessage(!r.complete ? "Stopped" : r.passed ? "PASS" : "FAIL");
    engine::performWithDelay(kDebriefDelayMs,
                             this->template forThisView<ExerciseTrainer>([](ExerciseTrainer&) {
                                 goToScreen(kExerciseDebriefScene, engine::SceneEffect::SlideFromRight);
                             }),
                             1, alive_);
}

// ---------------------------------------------------------------------------------------------------
// The brief over the flight

template <class T>
void ExerciseTrainer<T>::openBrief() {
    auto* parts = this->trainerParts();
    auto view = parts ? parts->view.lock() : nullptr;
    if (briefOverlay_ || !attempt_ || !view) return;
    flyingBeforeBrief_ = this->isFlying;
    if (flyingBeforeBrief_) this->stopFlying();
    // A drill waiting on its card already stands still, and goes on only at "Continue".
    briefPausedDrill_ = isDrill() && attempt_->begun && !attempt_->over && !attempt_->pausedSince;
    if (briefPausedDrill_) pauseDrillClock(true);

    const VisibleScreen s = visibleScreen();
    briefOverlay_ = newBriefOverlay(
        *view, briefFor(attempt_->start), {s.left, s.top, s.right(), s.bottom()},
        attempt_->begun ? "Continue" : "Close",
        this->template forThisView<ExerciseTrainer>([](ExerciseTrainer& s) { s.closeBrief(); }));
}

template <class T>
void ExerciseTrainer<T>::closeBrief() {
    if (!briefOverlay_) return;
    briefOverlay_->removeSelf();
    briefOverlay_.reset();
    if (briefPausedDrill_) pauseDrillClock(false);
    briefPausedDrill_ = false;
    if (flyingBeforeBrief_ && !this->isFlying && attempt_ && !attempt_->over && this->chrome())
        this->chrome()->flyBtn->tap();
    flyingBeforeBrief_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Leaving

template <class T>
void ExerciseTrainer<T>::goBack() {
    if (briefOverlay_) return closeBrief();
    // Leaving keeps an attempt that has begun as stopped (hide does it, whatever way the screen goes).
    openExerciseList();
}

template <class T>
void ExerciseTrainer<T>::show(engine::ScenePhase phase) {
    T::show(phase);
    if (phase != engine::ScenePhase::Will || !engine::Runtime::hasCurrent()) return;
    auto& rt = engine::rt();
    removeListeners(listenersRuntime_, {&systemListener_});
    listenersRuntime_ = &rt;
    systemListener_ =
        rt.addSystemListener(this->template forThisView<ExerciseTrainer>(
                                 [](ExerciseTrainer& s, const engine::SystemEvent& e) { s.onSystem(e); }),
                             alive_);
}

template <class T>
void ExerciseTrainer<T>::onSystem(const engine::SystemEvent& e) {
    // The app closes: an attempt under way is kept as stopped.
    if (e.type == "applicationExit" && attemptBegun() && !attemptOver()) finish(true);
    // Sent away (a browser tab hidden, a phone app in the background), the app may be closed without
    // a word more: an attempt under way ends there as stopped, kept, and its debrief follows on the
    // way back. One not yet begun waits.
    if (e.type == "applicationSuspend" && attemptBegun() && !attemptOver()) finish(false);
}

template <class T>
void ExerciseTrainer<T>::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will && engine::Runtime::hasCurrent() &&
        engine::rt().scenes().isChanging() && attemptBegun() && !attemptOver())
        finish(true);
    T::hide(phase);
    if (phase == engine::ScenePhase::Did) {
        removeListeners(listenersRuntime_, {&systemListener_});
        listenersRuntime_ = nullptr;
        engine::cancel(clockTimer_);
        clockTimer_ = {};
    }
}

// The exercise writes nothing of the trainer's: its places, faces and wind stay the user's own.
template <class T>
void ExerciseTrainer<T>::saveState() {
    saveSettings();
}

template <class T>
void ExerciseTrainer<T>::publishTrainerState(nlohmann::json& state) const {
    T::publishTrainerState(state);
    if (!attempt_) return;
    const Attempt& a = *attempt_;
    nlohmann::json e{{"exercise", exerciseKey(a.key.exercise)},
                     {"level", levelKey(a.key.level)},
                     {"seed", a.key.seed},
                     {"begun", a.begun},
                     {"over", a.over},
                     {"time", attemptTime()},
                     {"phase", phaseTitle(a.judge().phase())},
                     {"briefOpen", briefOverlay_ != nullptr}};
    if (a.over) e["score"] = a.judge().result().score;
    if (a.drill) {
        e["asked"] = a.drill->asked();
        e["streak"] = a.drill->currentStreak();
        e["questionOpen"] = a.drill->questionOpen();
    }
    // Where the flown attempt stands: scripts time their turns by it.
    if (a.last) e["stationNM"] = std::round(a.last->distance / kFeetPerNM * 100) / 100;
    state["exercise"] = std::move(e);
}

template class ExerciseTrainer<LateralNavScene>;
template class ExerciseTrainer<ILSScene>;

}  // namespace app
