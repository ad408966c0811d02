#pragma once
// The ILS trainer: a final approach to a runway with a localizer (course 090) and a 3 degree glide
// slope, seen from above and from the side in the ILS world, beside a panel with the navigation
// display in ILS mode, the heading indicator and the vertical speed indicator (which is also where the
// descent is set).
//
// On the trainer base (TrainerScene: the lifecycle, the chrome, heading and flight); what is its own:
// the world (plan view above, side view below, drawn at 10 feet per unit on both axes, so angles in
// the side view are true angles; with realistic receivers 50 feet a unit along the ground and 10 up,
// so that a final from 3 NM out fits with the runway ahead and the side view shows heights five
// times larger, "height x5"), the ILS display, the DME to the localizer antenna, the vertical
// speed (set on the indicator or by pitching the device) flown up or down, both trails, and its test,
// whose mirror images lie about a line west of the localizer antenna.
//
// The screen object keeps the airspeed and the vertical speed between visits; every visit starts on
// the ground of a fresh approach: the aircraft at the start position heading 090, the world at its
// west end. Leaving writes only the wind and the two switches.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIComponents/PanableWorld.h"
#include "nav/Receiver.h"
#include "scenes/TrainerScene.h"

namespace app {

class NavDisplay;
class VSIDisplay;

class ILSScene : public TrainerScene {
   public:
    // --- the components of the current view (null while the screen is not on) ---
    struct Parts : TrainerParts {
        std::shared_ptr<PanableWorld> world;
        std::shared_ptr<NavDisplay> navDisplay;
        std::shared_ptr<VSIDisplay> vsi;
    };
    const Parts* parts() const { return partsAs<Parts>(); }

    // Scale and limits.
    static constexpr double feetPerUnit = 10;
    static constexpr double unitsPerNM = feetPerNM / feetPerUnit;  // 607.61155
    static constexpr double worldWidthInWindows = 2.5;
    // Realistic receivers: the world's scale along the ground and up, and where the final starts
    // (NM before the threshold, on the path).
    static constexpr double realisticFeetPerUnit = 50, realisticFeetPerUnitUp = 10;
    static constexpr double realisticStartNM = 3;
    // The world's scale for a mode of the receivers.
    static WorldScale scaleFor(nav::ReceiverMode mode);
    // The scale of the world on screen (the trainer's until a view is built).
    const WorldScale& worldScale() const { return scale_; }
    static constexpr double localizerCourse = 90;
    static constexpr double maxVerticalSpeed = 2900;  // what the indicator can show
    // Held this many degrees from flat the device flies level; each degree more is 50 ft/min of climb.
    static constexpr double levelPitch = 45, feetPerMinutePerDegree = 50;
    static constexpr double quickMessageDrop = 120;  // below the top of the screen

    // The plan view is the upper half of the map window (window()), the side view the lower.
    double planHeight() const { return window().screen.height / 2; }
    double worldWidth() const { return worldWidthInWindows * window().width(); }

    void updateNavInstruments() override;
    ILSScene() : TrainerScene(feetPerUnit) {}
    static double knotsToMapUnits(double knots, double milliseconds) {
        return flight::unitsFlown(knots, milliseconds, feetPerUnit);
    }
    // The DME reading, in NM to one decimal, of a plan distance in units.
    static double DMEForDistance(double units, double unitFeet = feetPerUnit);
    // The DME to the localizer antenna as the receiver shows it, NM to one decimal.
    double DMEReading() const;

    // Realistic receivers: the aircraft lands when its wheels reach the ground while descending.
    struct Touchdown {
        std::string verdict;         // "Landed", "Hard landing", "Off the runway", "Crashed"
        double pastThreshold = 0;    // feet along the runway from the threshold (negative: short of it)
        double fromAimingPoint = 0;  // feet past the glide path's origin (negative: short of it)
        double verticalSpeed = 0;    // ft/min down at touchdown
        std::string message() const;
    };
    static constexpr double hardLandingFeetPerMinute = 600;
    // The judgement of a touchdown at world x `x` descending at `feetPerMinute` (positive down).
    static Touchdown judgeTouchdown(double x, double feetPerMinute, double thresholdX, double runwayEndX,
                                    double aimingPointX, double unitFeet = feetPerUnit);
    const std::optional<Touchdown>& touchdown() const { return touchdown_; }
    // The vertical speed for the device's pitch (-90 flat face up, 0 upright).
    static double verticalSpeedForPitch(double pitchDegrees);

   protected:
    void makeParts() override;
    const char* trainerName() const override { return "ILSScene"; }
    void startVisit() override {
        worldXBeforeTest_.reset();
        touchdown_.reset();
    }
    void layOut(const TrainerWindow&) override {}
    void buildWorld(engine::Group& view) override;
    void buildInstruments(InstrumentPanel& panel) override;
    void layOutChrome(TrainerChromeLayout& layout, InfoLabelsOptions& labels) override;
    void placeFlightControls(TrainerChrome& chrome) override;
    double startHeading() override { return localizerCourse; }
    MapArea& planMap() override;
    std::vector<Trail> trails() override;
    double aircraftHeight() const override;
    std::vector<clearview::Body> aircraftBodies(std::optional<engine::Point> plan) const override;
    clearview::Range viewRange(double beyond) const override;
    void scrollView(engine::Point d, double ms) override;
    // A third of the window ahead along the final, so that the runway is in view before it is reached.
    engine::Point leadShare() const override { return {1.0 / 3, 0}; }
    void openView() override;
    void recentre() override;
    void showStations() override;
    nlohmann::json keptOverRebuild() const override;
    void restoreAfterRebuild(const nlohmann::json& carried, const std::vector<TrailPoints>& trails) override;
    std::vector<clearview::Body> stationBodies() const;
    std::optional<double> worldShowing(const std::function<std::vector<clearview::Body>()>& bodies);
    void prepareTest(FindCorrectAircraft::Options& options) override;
    void testStarted() override;
    void testEnded(bool leaving) override;
    void steerByPitch(const engine::AccelerometerEvent& e) override;
    void flightStepped() override;
    void flightStarting() override;
    void putAtStart();
    void publishTrainerState(nlohmann::json& state) const override;
    std::optional<bool> setTrainerField(const std::string& name, const nlohmann::json& value,
                                        const std::function<bool(const std::string&)>& refuse) override;

   private:
    std::optional<double> worldXBeforeTest_;  // the user's pan while a test has moved the window
    std::optional<Touchdown> touchdown_;      // the last flight's, until "Fly!" starts the next
    WorldScale scale_;                        // of the view built last
};

std::shared_ptr<ILSScene> newILSSceneObject();

}  // namespace app
