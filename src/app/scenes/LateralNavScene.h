#pragma once
// The VOR/NDB trainer: a top-down map with the aircraft and two stations seen through a pan-and-zoom
// viewport, beside an instrument panel with NAV1, the heading indicator and NAV2.
//
// Heading flows one way: every change goes through setHDGDelegate to the heading indicator, whose
// observer turns the aircraft and refreshes the displays and the GS label. Position flows through the
// moved-observers of the aircraft and the stations, which refresh both displays and both DME labels.
// The per-frame tick flies the aircraft by the measured time between frames.
//
// The screen object lives for the whole run and keeps the airspeed between visits; the view and every
// component are rebuilt on each entry. Handlers given to components refer to the screen and to the
// view they were made for weakly, so nothing made for an earlier view ever acts on a later one.
#include <memory>
#include <string>

#include "engine/Events.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scenes/SceneKit.h"

namespace app {

class Airplane;
class HDGIndicator;
class InfoLabelsPanel;
class InstrumentPanel;
class MapArea;
class NavDisplay;
class Navstation;
class Viewport;

class LateralNavScene : public engine::Scene, public std::enable_shared_from_this<LateralNavScene> {
public:
    // Scale and limits.
    static constexpr double feetPerMapUnit = 40;
    static constexpr double feetPerNM = 6076.1155;
    static constexpr double mapUnitsPerNM = feetPerNM / feetPerMapUnit;  // 151.9028875
    static constexpr double gridSpacing = 2 * mapUnitsPerNM;            // grid lines 2 NM apart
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
        double mapWidth = 0, mapHeight = 0;                          // the map itself, in map units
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
    };
    const Parts* parts() const { return parts_.get(); }

    // --- screen handlers ---
    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    void saveState() override;
    void destroy() override;
    // trueAirspeed, wind, applyWind, showContrail, isFlying, turnRate and HDG for the automation
    // driver (groundSpeed is derived and refused); a bad value is refused with a diagnostic.
    bool setDriverField(const std::string& name, const nlohmann::json& value) override;

    // --- operations ---
    void setHDGDelegate(double heading);
    void onHeadingChanged();
    void updateNavInstruments();
    void airplaneDidMove() { updateNavInstruments(); }
    void navstationDidMove() { updateNavInstruments(); }
    void updateGroundSpeed();
    void changeTAS(double knots);
    static double knotsToMapUnits(double knots, double milliseconds) {
        return knots * knotsToFeetPerSecond / feetPerMapUnit * milliseconds * 0.001;
    }
    void flyStep(double milliseconds);
    void onFrame(const engine::FrameEvent& e);
    // Tap on the aircraft: one tap points it at station 1, a second at station 2.
    bool pointAtStation(const engine::TapEvent& e);
    void goBack();
    // A device key's meaning ("back", "menu", ...) on its up phase.
    void onKey(const std::string& key);

    // The settings this screen writes when it starts to leave (into the table; the caller saves).
    void writeSettings();

private:
    void buildScreen(engine::Group& view);
    void readSwitchesFromSettings();
    void applyStoredFace(NavDisplay& display, const std::string& key, const std::string& fallback);
    void stopListening();
    nlohmann::json publishedState() const;
    // A callback for a component that runs `method` only while the view it was made for is current.
    std::function<void()> forThisView(void (LateralNavScene::*method)());

    Geometry geometry_;
    std::shared_ptr<Parts> parts_;
    DeviceKeys keys_;
    engine::ListenerId frameListener_ = 0;
    engine::ListenerId orientationListener_ = 0;
    engine::Runtime* listenersRuntime_ = nullptr;
};

std::shared_ptr<LateralNavScene> newLateralNavSceneObject();

}  // namespace app
