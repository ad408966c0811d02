#pragma once
// The ILS trainer: a final approach to a runway with a localizer (course 090) and a 3 degree glide
// slope, seen from above and from the side in the ILS world, beside a panel with the navigation
// display in ILS mode, the heading indicator and the vertical speed indicator (which is also where the
// descent is set).
//
// The world is drawn at 10 feet per unit on both axes, so angles in the side view are true angles.
// Heading flows one way: every change goes through setHDGDelegate to the heading indicator, whose
// observer turns the aircraft and refreshes the display, the DME and the GS label. Every move of the
// aircraft refreshes the display and the DME through its moved-observer. The per-frame tick flies the
// aircraft by the measured time between frames, along and across the course and up or down.
//
// The screen object lives for the whole run and keeps the airspeed and the vertical speed between
// visits; every visit starts on the ground of a fresh approach: the aircraft at the start position
// heading 090, the world at its west end, not flying, no turn, no test, motion steering off, the wind
// and the two switches from the settings. The view and every component are rebuilt on each entry;
// handlers given to components refer to the screen and to the view they were made for weakly, so
// nothing made for an earlier view ever acts on a later one.
#include <memory>
#include <optional>
#include <string>

#include "engine/Events.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scenes/SceneKit.h"
#include "scenes/TrainerHandlers.h"

namespace app {

class Airplane;
class AirplaneShowHideButton;
class HDGIndicator;
class HelpScreens;
class InfoLabelsPanel;
class InstrumentPanel;
class NavDisplay;
class PanableWorld;
class SpeedControlSlider;
class STDRateButtons;
class TimerWatch;
class TopBarMenuButton;
class TopMenuBar;
class VSIDisplay;
class WindControlPanel;

class ILSScene : public engine::Scene,
                 public TrainerHandlers<ILSScene>,
                 public std::enable_shared_from_this<ILSScene> {
    friend class TrainerHandlers<ILSScene>;

   public:
    // Scale and limits.
    static constexpr double feetPerUnit = 10;
    static constexpr double feetPerNM = 6076.1155;
    static constexpr double unitsPerNM = feetPerNM / feetPerUnit;  // 607.61155
    static constexpr double knotsToFeetPerSecond = 1.68781;
    static constexpr double feetPerMinuteToKnots = 0.00987473;
    static constexpr double panelWidth = 240;
    static constexpr double startTAS = 120, minTAS = -300, maxTAS = 650;
    static constexpr double maxWindSpeed = 200;
    static constexpr double stdRateDegreesPerMs = 0.003;  // 3 degrees a second per unit of turnRate
    static constexpr double maxTurnRate = 2.5;
    static constexpr double worldWidthInWindows = 2.5;
    static constexpr double localizerCourse = 90;
    static constexpr double maxVerticalSpeed = 2900;  // what the indicator can show
    static constexpr double fadeMs = 300;
    // Tilt steering: rolls of up to this (in g) do nothing; each report turns 5 degrees per g of roll.
    static constexpr double motionDeadBand = 0.05;
    static constexpr double motionDegreesPerG = 5;
    // Held this many degrees from flat the device flies level; each degree more is 50 ft/min of climb.
    static constexpr double levelPitch = 45, feetPerMinutePerDegree = 50;
    static constexpr double quickMessageDrop = 120;  // below the top of the screen

    struct Wind {
        double direction = 0;  // degrees, from which it blows
        double speed = 0;      // knots
    };

    // --- the screen's own state ---
    double trueAirspeed = startTAS;
    double groundSpeed = startTAS;
    double verticalSpeed = 0;  // feet per minute, positive up
    Wind wind;
    bool applyWind = false;
    bool showContrail = false;
    double turnRate = 0;  // multiple of standard rate, positive turns right
    bool isFlying = false;
    bool isTestMode = false;
    bool motionSteeringOn = false;
    double lastFrameTime = 0;  // ms
    std::string deviceOrientation = "landscapeRight";
    bool panelOnRight = true;

    // --- geometry of the current view, in content units ---
    struct Geometry {
        VisibleScreen screen;
        double mapLeftBoundary = 0, mapRightBoundary = 0;
        double mapTop = 0;           // the top of the real screen
        double mapWindowHeight = 0;  // half the real screen: the plan view; the profile view below
        double windowWidth() const { return mapRightBoundary - mapLeftBoundary; }
        double worldWidth() const { return worldWidthInWindows * windowWidth(); }
    };
    const Geometry& geometry() const { return geometry_; }

    // --- the components of the current view (null while the screen is not on) ---
    struct Parts {
        std::shared_ptr<PanableWorld> world;
        std::shared_ptr<Airplane> airplane;
        std::shared_ptr<InstrumentPanel> panel;
        std::shared_ptr<NavDisplay> navDisplay;
        std::shared_ptr<HDGIndicator> hdgIndicator;
        std::shared_ptr<VSIDisplay> vsi;
        std::shared_ptr<InfoLabelsPanel> labels;
        std::weak_ptr<engine::Group> view;
        // The flight controls, shown while flying: the throttle and the standard-rate turn buttons.
        std::shared_ptr<SpeedControlSlider> speedSlider;  // "SpeedControlSlider"
        std::shared_ptr<STDRateButtons> turnButtons;      // "STDRateButtons"
        // Along the top of the map window: the drop-down button that opens the top menu bar, and the
        // show/hide-aircraft button and the stopwatch, which glide down with the bar.
        std::shared_ptr<engine::Image> dropDownBtn;           // "dropDownMenuBtn"
        std::shared_ptr<engine::Group> toolGroup;             // "toolGroup"
        std::shared_ptr<AirplaneShowHideButton> showHideBtn;  // "AirplaneShowHideButton"
        std::shared_ptr<TimerWatch> stopwatch;
        double dropDownY = 0;  // the toolGroup's height while the bar is hidden
        // The top menu bar (buttons named closeBtn, helpBtn, flyBtn, testBtn, contrailBtn, windBtn and
        // motionBtn in the display tree).
        std::shared_ptr<TopMenuBar> topBar;  // "TopMenuBar"
        std::shared_ptr<TopBarMenuButton> backBtn, helpBtn, flyBtn, testBtn, contrailBtn, windBtn, motionBtn;
        // The help slides and the wind panel while they are open (each closes itself too).
        std::shared_ptr<HelpScreens> help;
        std::shared_ptr<WindControlPanel> windPanel;
    };
    const Parts* parts() const { return parts_.get(); }

    // --- screen handlers ---
    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    void destroy() override;
    // Writes what leaving writes (the wind and the two switches), also on suspend and exit.
    void saveState() override;
    // isFlying, verticalSpeed, turnRate, trueAirspeed, wind, applyWind, showContrail and HDG for the
    // automation driver (groundSpeed is derived and refused); a bad value is refused with a diagnostic.
    // The three switches go through their bar buttons, as a tap would.
    bool setDriverField(const std::string& name, const nlohmann::json& value) override;

    // --- operations (the ones both trainers share are in TrainerHandlers) ---
    void updateNavInstruments();
    void airplaneDidMove() { updateNavInstruments(); }
    static double knotsToMapUnits(double knots, double milliseconds) {
        return knots * knotsToFeetPerSecond / feetPerUnit * milliseconds * 0.001;
    }
    // The DME reading, in NM to one decimal, of a plan distance in units.
    static double DMEForDistance(double units);
    void flyStep(double milliseconds);
    void keepAirplaneInWindow();
    void goBack();

    // --- the top menu bar's handlers and the other controls ---
    void toggleFlyMode();
    void toggleTestMode();
    void toggleContrail();
    void onShowHideAirplane();
    void onSlide(const engine::TouchEvent& e);
    // Each accelerometer report while motion steering is on: roll turns, pitch sets the vertical speed.
    void steerByMotion(const engine::AccelerometerEvent& e);
    // The vertical speed for the device's pitch (-90 flat face up, 0 upright).
    static double verticalSpeedForPitch(double pitchDegrees);

    // The settings this screen writes when it starts to leave (into the table; the caller saves).
    void writeSettings();

   private:
    void buildScreen(engine::Group& view);
    void buildControls(engine::Group& view);
    void readSettings();
    void endTest();
    void quickMessage(const std::string& text);
    nlohmann::json publishedState() const;

    Geometry geometry_;
    std::shared_ptr<Parts> parts_;
    std::optional<double> worldXBeforeTest_;  // the user's pan while a test has moved the window
    DeviceKeys keys_;
    engine::ListenerId frameListener_ = 0;
    engine::ListenerId orientationListener_ = 0;
    engine::ListenerId accelListener_ = 0;
    engine::ListenerId desktopKeyListener_ = 0;
    engine::Runtime* listenersRuntime_ = nullptr;
};

std::shared_ptr<ILSScene> newILSSceneObject();

}  // namespace app
