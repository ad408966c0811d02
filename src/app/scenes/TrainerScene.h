#pragma once
// What every trainer screen is: a world with the aircraft in it (a map, a runway...) in the map
// window, an instrument panel at one side of the screen, and the chrome over the map window (the
// top menu bar and its drop-down button, the eye and the stopwatch, the throttle and the turn
// buttons, the labels, help, the wind panel and quick messages). This base owns what all trainers
// do alike; a trainer writes its world, its instruments, what its flight moves besides the aircraft,
// its test and the specifics of its modes, through the hooks below.
//
// What the base does:
// - The lifecycle: create (each visit starts not flying, no test, no turn, motion steering off; the
//   panel side, the wind and the two switches are read from the settings), show (the device
//   orientation and, once fully shown, the device and desktop keys), hide (writes the settings and
//   ends a test as it starts to leave, then stops the listeners and the stopwatch), destroy.
// - The view, built in named steps: the trainer's world, the panel with its instruments, the chrome,
//   the observers, the first readings.
// - Heading flows one way: every change goes through setHDGDelegate to the heading indicator, whose
//   observer turns the aircraft and refreshes the instruments and the GS label. Every move of the
//   aircraft refreshes the instruments through its moved-observer.
// - The flight (flight::FlightModel): while flying, each frame flies the aircraft by the time since the
//   last frame (at most 100 ms: a late frame never jumps), then turns it by the turn rate. The frame
//   clock starts again whenever the flight starts or the app comes back from the background, so time
//   spent away is never flown. Not flying, the trainer asks for no frames at all: a still screen costs
//   nothing.
// - The modes and switches of the bar, motion steering, the keys, and the driver fields every
//   trainer takes (trueAirspeed, wind, applyWind, showContrail, isFlying, turnRate, HDG).
//
// The screen object lives for the whole run and keeps the airspeed between visits; the view and
// every component are rebuilt on each entry. Handlers given to components are made by forThisView,
// so nothing made for an earlier view ever acts on a later one.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "UIComponents/ClearView.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/TrainerChrome.h"
#include "engine/Events.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "flight/FlightModel.h"
#include "quizzes/FindCorrectAircraft.h"
#include "scenes/SceneKit.h"

namespace app {

class Airplane;
class ContrailLayer;
class HDGIndicator;
class MapArea;

// Where a trainer stands on the real screen, in content units: the panel at one side, the map window
// (the rest of the screen, full height) beside it.
struct TrainerWindow {
    VisibleScreen screen;
    double left = 0, right = 0, top = 0, bottom = 0;  // the map window
    double panelX = 0;                                // the panel's left edge
    double panelWidth = 240;
    PanelArrangement arrangement = PanelArrangement::Column;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

class TrainerScene : public engine::Scene, public std::enable_shared_from_this<TrainerScene> {
   public:
    // Limits every trainer shares.
    static constexpr double panelWidth = 240;  // the small panel's; the big one is wider
    // "Instruments: BIG" draws them two over one in a wider panel where that makes them at least this
    // much larger and the map keeps at least half the width.
    static constexpr double bigGain = 1.25;
    // The narrowest map window a BIG panel leaves: the small panel's beside a 750-unit-wide screen, where
    // the top bar's buttons stand in one row.
    static constexpr double bigMinMapWidth = 510;
    static constexpr double startTAS = 120, minTAS = -300, maxTAS = 650;
    static constexpr double maxWindSpeed = 200;
    static constexpr double maxTurnRate = 2.5;
    static constexpr double feetPerNM = 6076.1155;
    static constexpr double fadeMs = TrainerChrome::kFadeMs;
    // Tilt steering: rolls of up to this (in g) do nothing; each report turns 5 degrees per g of roll.
    static constexpr double motionDeadBand = 0.05;
    static constexpr double motionDegreesPerG = 5;

    using Wind = flight::Wind;

    // `feetPerUnit`: the trainer's map scale (distances flown are in its units).
    explicit TrainerScene(double feetPerUnit) : flight_(feetPerUnit) {}

    // --- the screen's own state (kept for the whole run) ---
    // The flight: the airspeed, vertical speed, wind, wind switch and turn rate are its own; the
    // position, height and heading follow the aircraft's every move and turn while the view is on.
    const flight::FlightState& flight() const { return flight_.state; }
    bool showContrail = false;
    bool isFlying = false;
    bool isTestMode = false;
    bool motionSteeringOn = false;
    std::string deviceOrientation = "landscapeRight";
    bool panelOnRight = true;
    // When the flight last measured its step (ms on the frame clock).
    double lastFrameTime() const { return clock_.last(); }
    // The time flown in this visit, step by step (a pause, or time away, adds nothing), in seconds.
    double flightTime() const { return flownMs_ / 1000; }

    // The parts every trainer's view has (null while the screen is not on); a trainer's own parts
    // derive from this.
    struct TrainerParts {
        std::weak_ptr<engine::Group> view;
        std::shared_ptr<InstrumentPanel> panel;
        std::shared_ptr<Airplane> airplane;
        std::shared_ptr<HDGIndicator> hdgIndicator;
        std::shared_ptr<TrainerChrome> chrome;
        virtual ~TrainerParts() = default;
    };
    const TrainerParts* trainerParts() const { return trainerParts_.get(); }
    const TrainerWindow& window() const { return window_; }
    const CurrentView& currentView() const { return currentView_; }

    // --- screen handlers ---
    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    // Writes what leaving writes, also on suspend and exit.
    void saveState() override;
    void destroy() override;
    // The fields every trainer takes, then the trainer's own (setTrainerField); a bad value is
    // refused with a diagnostic. The three switches go through their bar buttons, as a tap would, so
    // the bar shows what the driver set; there is no flying during a test.
    bool setDriverField(const std::string& name, const nlohmann::json& value) override;

    // --- heading and speed ---
    // Every heading change goes through the heading indicator, whose observer turns the aircraft.
    void setHDGDelegate(double heading);
    void changeTAS(double knots);
    // The instruments and labels that read the aircraft's place, after every move or turn.
    virtual void updateNavInstruments() = 0;
    void airplaneDidMove();

    // --- the bar's switches and the other controls ---
    // "< Back", the back key and Escape once nothing lies open over the screen.
    virtual void goBack();
    void toggleFlyMode();
    void toggleTestMode();
    void toggleContrail();
    void toggleWind();
    void toggleMotionSteering();
    void openHelp();
    // Tap on the wind label (shown only while flying with wind on): the wind panel over the screen.
    bool openWindPanel();
    // The help slides still open, or null.
    HelpScreens* openHelpView() const;
    // Shows (animated) or hides the top menu bar; the tools beside the drop-down button glide with it.
    void showTopBar(bool show);

    // --- the view of the map window ---
    // Scrolls the least that shows the whole aircraft in the map window, clear of the controls over
    // it and, while flying, with room ahead along its track; where its world's edge stops the view, a
    // little of what lies beyond is shown rather than the aircraft under a control. `plan` is a place
    // on the plan map the aircraft is about to take (a glide home); over `ms` when given. `maxStep`:
    // the most the view may move along each axis now (it follows the aircraft without jumping, unless
    // only a jump keeps it clear).
    void keepAircraftClear(std::optional<engine::Point> plan = std::nullopt, double ms = 0,
                           std::optional<double> maxStep = std::nullopt);
    // The tools beside the stopwatch: back to the aircraft; the stations (and the aircraft with them
    // where they fit).
    virtual void recentre() = 0;
    virtual void showStations() = 0;
    static constexpr double kViewGlideMs = 400;
    // While flying the view moves at most this many times as far as the aircraft on the screen.
    static constexpr double kFollowCatchUp = 2;
    // The tools have come to rest under the opened bar or back beside the drop-down button: a trainer
    // may move its view so that they stand over none of its stations.
    virtual void toolsMoved() {}

    // --- flight ---
    // One step of the flight loop (at most flight::kMaxStepMs): flies the aircraft along its heading at
    // the airspeed (and with the wind when it is on), up or down at the vertical speed, then turns it.
    void flyStep(double milliseconds);

   protected:
    // --- what a trainer writes ---
    // Makes its parts for a new view with beginParts.
    virtual void makeParts() = 0;
    // Its name: the view's name in the display tree, and the start of its diagnostics.
    virtual const char* trainerName() const = 0;
    // A new visit begins: forget what belonged to the last one (the modes are reset by the base, and
    // the wind and the switches have been read from the settings: a trainer may set its own).
    virtual void startVisit() {}
    // Whether the bar's test, and changes of the wind (its switch, the wind panel), are offered: an
    // exercise sets its own wind and has no test of the trainer's.
    virtual bool offersTest() const { return true; }
    virtual bool offersWindChanges() const { return true; }
    // The trainer's own geometry from the window the base laid out.
    virtual void layOut(const TrainerWindow& window) = 0;
    // The world under the panel: the map window's content, with the aircraft (parts().airplane) in it,
    // placed where it was left.
    virtual void buildWorld(engine::Group& view) = 0;
    // The instruments in the panel, the heading indicator (parts().hdgIndicator) among them.
    virtual void buildInstruments(InstrumentPanel& panel) = 0;
    // How the chrome stands over this trainer's map window; the base has filled in the window, the
    // panel side and the message place's default. The throttle is placed by placeFlightControls.
    virtual void layOutChrome(TrainerChromeLayout& layout, InfoLabelsOptions& labels) = 0;
    virtual void placeFlightControls(TrainerChrome& chrome) = 0;
    // Observers of the trainer's own objects (the base has connected the heading indicator and the
    // aircraft).
    virtual void connectWorld() {}
    // The heading the view opens with, and the first readings of the trainer's instruments after it.
    virtual double startHeading() = 0;
    virtual void restoreInstruments() {}
    // The map the aircraft's top-down sprite flies on (taps on it close the bar; the test uses it).
    virtual MapArea& planMap() = 0;
    // Each trail that grows behind the aircraft while the contrail is on, with the object whose place
    // it follows (the plan's trail by default).
    struct Trail {
        ContrailLayer* layer = nullptr;
        const engine::DisplayObject* follows = nullptr;
    };
    virtual std::vector<Trail> trails();
    // The aircraft's height in map units (only a trainer with a side view has one).
    virtual double aircraftHeight() const { return 0; }
    // What the view keeps whole: the aircraft's sprites as they are drawn, each with the part of the
    // map window it stands in; with `plan`, the top-down sprite as it will stand there (map units).
    virtual std::vector<clearview::Body> aircraftBodies(std::optional<engine::Point> plan) const = 0;
    // How far the view can scroll from where it is drawn, and `beyond` more past its world's edges.
    virtual clearview::Range viewRange(double beyond) const = 0;
    // Scrolls the view by a displacement as seen on the screen (content units), over `ms` when given.
    virtual void scrollView(engine::Point d, double ms) = 0;
    // The room kept ahead of the aircraft while it flies, as a share of the window along each axis.
    virtual engine::Point leadShare() const { return {0.25, 0.25}; }
    // The view a new view opens with (the base has built everything); after a rebuild the one kept.
    virtual void openView() {}
    // The trainer's own view and places, carried over a rebuild of the view (a window resized): what
    // the old view gives as it goes (after a test has ended and given back the user's places), and what
    // the new one takes back, with the points of each trail (in trails() order). By default the trails
    // come back where they were.
    using TrailPoints = std::vector<std::vector<engine::Point>>;
    virtual nlohmann::json keptOverRebuild() const { return nullptr; }
    virtual void restoreAfterRebuild(const nlohmann::json& carried, const std::vector<TrailPoints>& trails);
    // The test: its options (the base fills in the view, the aircraft, the heading indicator, the map,
    // the window and the heading setter), what follows its start, and what follows its end (`leaving`
    // when the screen is being left rather than the test switched off).
    virtual void prepareTest(FindCorrectAircraft::Options& options) = 0;
    // Whether a test running when the view is built anew goes on in the new view with a new question
    // (an exercise whose attempt waits on its card takes it up from there instead).
    virtual bool resumesTestAfterRebuild() const { return true; }
    virtual void testStarted() {}
    virtual void testEnded(bool leaving) { (void)leaving; }
    // Each accelerometer report while flying with motion steering on, after the roll has steered.
    virtual void steerByPitch(const engine::AccelerometerEvent& e) { (void)e; }
    // The settings the trainer writes besides the wind and the two switches.
    virtual void writeTrainerSettings(engine::store::Table& table) { (void)table; }
    // The trainer's own fields in the published state and for the driver (nothing: not its field).
    virtual void publishTrainerState(nlohmann::json& state) const { (void)state; }
    virtual std::optional<bool> setTrainerField(const std::string& name, const nlohmann::json& value,
                                                const std::function<bool(const std::string&)>& refuse) {
        (void)name, (void)value, (void)refuse;
        return std::nullopt;
    }
    // After every step of flight, with the aircraft where the step left it (an exercise judges here).
    virtual void flightStepped() {}

    // --- for the trainers ---
    // The parts of a new view (a trainer's own Parts type, made in makeParts), and of the current one.
    template <class P>
    P& beginParts() {
        auto p = std::make_shared<P>();
        trainerParts_ = p;
        currentView_.begin();
        return *p;
    }
    template <class P>
    P* partsAs() const {
        return static_cast<P*>(trainerParts_.get());
    }
    TrainerChrome* chrome() const { return trainerParts_ ? trainerParts_->chrome.get() : nullptr; }
    flight::FlightState& flightState() { return flight_.state; }
    // The map's scale for the flight from now on: feet a unit along the ground and up.
    void setMapScale(double feetPerUnit, double feetPerUnitUp) {
        flight_.setScale(feetPerUnit, feetPerUnitUp);
    }
    // The flight as it was when the last step began (before it moved the aircraft).
    const flight::FlightState& flightBeforeStep() const { return beforeStep_; }
    // Flying is about to start (a tap on "Fly!", or the driver): a trainer may put the aircraft back
    // to where a flight begins.
    virtual void flightStarting() {}
    // A handler for a component of the current view, calling a member of the trainer `S`.
    template <class S, class... Args>
    std::function<void(Args...)> forThisView(void (S::*method)(Args...)) {
        static_assert(std::is_base_of_v<TrainerScene, S>);
        return app::forThisView(std::static_pointer_cast<S>(shared_from_this()),
                                [method](S& s, Args... args) { (s.*method)(args...); });
    }
    template <class S, class Fn>
    auto forThisView(Fn fn) {
        static_assert(std::is_base_of_v<TrainerScene, S>);
        return app::forThisView(std::static_pointer_cast<S>(shared_from_this()), std::move(fn));
    }
    // Stops the flight as "Stop!" would (an exercise that is over ends it).
    void stopFlying();

   private:
    void readSwitchesFromSettings();
    void buildScreen(engine::Group& view);
    void beginView(engine::Group& view);
    void layOutWindow();
    void buildPanel(engine::Group& view);
    void buildChrome(engine::Group& view);
    void connectInstruments();
    void takeFirstReadings();

    void onHeadingChanged();
    void updateGroundSpeed();
    void onTurnButtonTap();
    void onShowHideAirplane();
    void onSlide(const engine::TouchEvent& e);
    void onFrame(const engine::FrameEvent& e);
    void onSystemEvent(const engine::SystemEvent& e);
    void steerByMotion(const engine::AccelerometerEvent& e);
    void setWind(const Wind& w);
    void followAircraft();
    engine::Point leadAhead() const;
    void endTest(bool leaving);
    void quickMessage(const std::string& text);
    void onKey(const std::string& key);
    void onEscape();
    nlohmann::json publishedState() const;

    // What a rebuild of the view keeps: the modes, the turn, the eye, the trainer's places and view,
    // the trails.
    struct Carried {
        bool flying = false, test = false, motion = false, aircraftHidden = false;
        double turnRate = 0;
        nlohmann::json trainer;
        std::vector<TrailPoints> trails;
    };
    void carryOver();
    void resume(const Carried& c);

    void startListening(engine::Runtime& rt);
    void updateFlightTick();
    void listenForKeys();
    void stopListening();
    void stopMotionListening();

    flight::FlightModel flight_;
    flight::FlightState beforeStep_;
    flight::FrameClock clock_;
    double flownMs_ = 0;
    engine::Point lastTrack_;  // the last step's move, map units
    std::optional<Carried> carried_;
    TrainerWindow window_;
    std::shared_ptr<TrainerParts> trainerParts_;
    CurrentView currentView_;
    DeviceKeys keys_;
    EscapeKey escape_;
    engine::ListenerId frameListener_ = 0;
    engine::ListenerId orientationListener_ = 0;
    engine::ListenerId accelListener_ = 0;
    engine::ListenerId systemListener_ = 0;
    engine::Runtime* listenersRuntime_ = nullptr;
};

}  // namespace app
