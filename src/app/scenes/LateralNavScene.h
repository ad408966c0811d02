#pragma once
// The VOR/NDB trainer: a top-down map with the aircraft and two stations seen through a pan-and-zoom
// viewport, beside an instrument panel with NAV1, the heading indicator and NAV2.
//
// Heading flows one way: every change goes through setHDGDelegate to the heading indicator, whose
// observer turns the aircraft and refreshes the displays and the GS label. Position flows through the
// moved-observers of the aircraft and the stations, which refresh both displays and both DME labels.
// The per-frame tick flies the aircraft by the measured time between frames.
//
// The controls: a throttle and standard-rate turn buttons shown while flying, a drop-down button that
// opens the top menu bar (back, help, fly, test, contrail, wind, motion sensors), the show/hide-aircraft
// button and the stopwatch beside it, and the wind label that opens the wind panel while flying with
// wind on. Test mode hosts the find-the-correct-aircraft test and allows no flight.
//
// The screen object lives for the whole run and keeps the airspeed between visits; the view and every
// component are rebuilt on each entry, and each entry starts with the modes off (not flying, no test,
// no turn, motion sensors off), so the rebuilt controls in their first looks tell the truth. The wind,
// its switch, the contrail switch and the panel side are read from the settings on every entry. A test
// still running when the screen is left is ended with it, and what is saved is the user's own aircraft,
// heading and station 1 from before the test, not the places the question made up.
//
// Handlers given to components refer to the screen and to the view they were made for weakly, so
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
class HelpScreens;
class TopBarMenuButton;
class TopMenuBar;
class WindControlPanel;
class HDGIndicator;
class InfoLabelsPanel;
class InstrumentPanel;
class MapArea;
class NavDisplay;
class Navstation;
class SpeedControlSlider;
class STDRateButtons;
class TimerWatch;
class Viewport;

class LateralNavScene : public engine::Scene,
                        public TrainerHandlers<LateralNavScene>,
                        public std::enable_shared_from_this<LateralNavScene> {
    friend class TrainerHandlers<LateralNavScene>;

   public:
    // Scale and limits.
    static constexpr double feetPerMapUnit = 40;
    static constexpr double feetPerNM = 6076.1155;
    static constexpr double mapUnitsPerNM = feetPerNM / feetPerMapUnit;  // 151.9028875
    static constexpr double gridSpacing = 2 * mapUnitsPerNM;             // grid lines 2 NM apart
    static constexpr double knotsToFeetPerSecond = 1.68781;
    static constexpr double panelWidth = 240;
    static constexpr double startTAS = 120, minTAS = -300, maxTAS = 650;
    static constexpr double maxWindSpeed = 200;
    static constexpr double stdRateDegreesPerMs = 0.003;  // 3 degrees a second per unit of turnRate
    static constexpr double maxTurnRate = 2.5;
    // The map is this much wider than the window before scaling by mapScale().
    static constexpr double mapExtraWidth = 95;

    struct Wind {
        double direction = 0;  // degrees, from which it blows
        double speed = 0;      // knots
    };

    // --- the screen's own state (kept for the whole run) ---
    double trueAirspeed = startTAS;
    double groundSpeed = startTAS;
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
        double mapLeft = 0, mapRight = 0, mapTop = 0, mapBottom = 0;  // the map window
        double mapWidth = 0, mapHeight = 0;                           // the map itself, in map units
        double windowWidth() const { return mapRight - mapLeft; }
        double windowHeight() const { return mapBottom - mapTop; }
    };
    const Geometry& geometry() const { return geometry_; }
    // k: the map is (window width + 95) k wide and window height k high; 8 on iOS, 3.2 elsewhere.
    static double mapScale(const std::string& platformName);

    // --- the components of the current view (all null while the screen is not on) ---
    struct Parts {
        std::shared_ptr<MapArea> mapArea;
        std::shared_ptr<Viewport> viewport;
        std::shared_ptr<InstrumentPanel> panel;
        std::shared_ptr<Navstation> nav1Station, nav2Station;
        std::shared_ptr<Airplane> airplane;
        std::shared_ptr<HDGIndicator> hdgIndicator;
        std::shared_ptr<NavDisplay> nav1Display, nav2Display;
        std::shared_ptr<InfoLabelsPanel> labels;
        std::weak_ptr<engine::Group> view;
        // The controls of the map window.
        std::shared_ptr<engine::Image> dropDownBtn;  // "dropDownMenuBtn": opens the top menu bar
        std::shared_ptr<engine::Group> toolGroup;    // "toolGroup": show/hide button and stopwatch
        std::shared_ptr<TimerWatch> stopwatch;
        // The flight controls, shown while flying: the throttle and the standard-rate turn buttons.
        std::shared_ptr<SpeedControlSlider> speedSlider;      // "SpeedControlSlider"
        std::shared_ptr<STDRateButtons> turnButtons;          // "STDRateButtons"
        std::shared_ptr<AirplaneShowHideButton> showHideBtn;  // "AirplaneShowHideButton", in the toolGroup
        // The top menu bar and its buttons (named closeBtn, helpBtn, flyBtn, testBtn, contrailBtn,
        // windBtn, motionBtn in the display tree).
        std::shared_ptr<TopMenuBar> topBar;  // "TopMenuBar"
        std::shared_ptr<TopBarMenuButton> backBtn, helpBtn, flyBtn, testBtn, contrailBtn, windBtn, motionBtn;
        // The help slides while they are open (they close themselves with their close mark).
        std::shared_ptr<HelpScreens> help;
        // The wind panel while it is open (it closes itself on a tap beside it).
        std::shared_ptr<WindControlPanel> windPanel;
        double dropDownY = 0;  // the toolGroup's height while the bar is hidden
    };
    const Parts* parts() const { return parts_.get(); }

    // --- screen handlers ---
    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    void saveState() override;
    void destroy() override;
    // trueAirspeed, wind, applyWind, showContrail, isFlying, turnRate and HDG for the automation
    // driver (groundSpeed is derived and refused); a bad value is refused with a diagnostic. The three
    // switches go through their buttons, so the bar's looks agree; there is no flying during a test.
    bool setDriverField(const std::string& name, const nlohmann::json& value) override;

    // --- operations (the ones both trainers share are in TrainerHandlers) ---
    void updateNavInstruments();
    void airplaneDidMove() { updateNavInstruments(); }
    void navstationDidMove() { updateNavInstruments(); }
    static double knotsToMapUnits(double knots, double milliseconds) {
        return knots * knotsToFeetPerSecond / feetPerMapUnit * milliseconds * 0.001;
    }
    void flyStep(double milliseconds);
    // Tap on the aircraft: one tap points it at station 1, a second at station 2.
    bool pointAtStation(const engine::TapEvent& e);
    void goBack();

    // Mode switches (the top menu bar's handlers).
    void toggleFlyMode();
    void toggleContrail();
    void toggleTestMode();
    // The show/hide-aircraft button's handler: the aircraft and its trail fade out or in.
    void onShowHideAirplane();
    // The throttle's and the turn buttons' handlers.
    void onSlide(const engine::TouchEvent& e);
    static constexpr double fadeMs = 300;

    // Tilting the device turns the aircraft while flying with motion steering on and no turn set.
    void steerByMotion(const engine::AccelerometerEvent& e);
    static constexpr double motionDeadBand = 0.05;  // g
    static constexpr double motionDegreesPerG = 5;  // per report

    // The settings this screen writes when it starts to leave (into the table; the caller saves).
    void writeSettings();

   private:
    void buildScreen(engine::Group& view);
    void readSwitchesFromSettings();
    void applyStoredFace(NavDisplay& display, const std::string& key, const std::string& fallback);
    // A quick message in the middle of the map window.
    void quickMessage(const std::string& text);
    nlohmann::json publishedState() const;

    // The user's own aircraft position, heading and station 1 position while a test has moved them:
    // what is saved if the screen is left during the test.
    struct UserPlaces {
        double airplaneX = 0, airplaneY = 0, HDG = 0, nav1X = 0, nav1Y = 0;
    };
    std::optional<UserPlaces> beforeTest_;
    void endTest();

    Geometry geometry_;
    std::shared_ptr<Parts> parts_;
    DeviceKeys keys_;
    engine::ListenerId frameListener_ = 0;
    engine::ListenerId orientationListener_ = 0;
    engine::ListenerId accelListener_ = 0;
    engine::ListenerId desktopKeyListener_ = 0;
    engine::Runtime* listenersRuntime_ = nullptr;
};

std::shared_ptr<LateralNavScene> newLateralNavSceneObject();

}  // namespace app
