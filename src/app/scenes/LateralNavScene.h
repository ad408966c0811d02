#pragma once
// The VOR/NDB trainer: a top-down map with the aircraft and two stations seen through a pan-and-zoom
// viewport, beside an instrument panel with NAV1, the heading indicator and NAV2.
//
// On the trainer base (TrainerScene: the lifecycle, the chrome, heading and flight); what is its own:
// the map and its stations, the two navigation displays and their DME labels, taps on the aircraft
// that point it at a station, and its test, which moves station 1 for each question. Position flows
// through the moved-observers of the aircraft and the stations, which refresh both displays and both
// DME labels.
//
// It saves the aircraft, its heading, both stations, the displays' faces and courses and the
// stations' sectors when it is left. A test still running when the screen is left is ended with it,
// and what is saved is the user's own aircraft, heading and station 1 from before the test, not the
// places the question made up.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nav/Receiver.h"
#include "scenes/TrainerScene.h"

namespace app {

class MapArea;
class NavDisplay;
class Navstation;
class Viewport;

class LateralNavScene : public TrainerScene {
   public:
    // Scale.
    static constexpr double feetPerMapUnit = 40;
    static constexpr double mapUnitsPerNM = feetPerNM / feetPerMapUnit;  // 151.9028875
    static constexpr double gridSpacing = 2 * mapUnitsPerNM;             // grid lines 2 NM apart
    // The map is this much wider than the window before scaling by mapScale().
    static constexpr double mapExtraWidth = 95;
    // k: the map is (window width + 95) k wide and window height k high; 8 on iOS, 3.2 elsewhere.
    static double mapScale(const std::string& platformName);
    // With the realistic receivers the aircraft cruises this high above the stations (the height the
    // DME arc is judged at): a VOR flags the cone of confusion above it and the DME gives the slant
    // range. The trainer's receivers see the map as flat.
    static constexpr double kRealisticCruiseFeet = 3000;

    // The map, in map units (the map window is window()).
    double mapWidth() const { return mapWidth_; }
    double mapHeight() const { return mapHeight_; }

    // --- the components of the current view (all null while the screen is not on) ---
    struct Parts : TrainerParts {
        std::shared_ptr<MapArea> mapArea;
        std::shared_ptr<Viewport> viewport;
        std::shared_ptr<Navstation> nav1Station, nav2Station;
        std::shared_ptr<NavDisplay> nav1Display, nav2Display;
    };
    const Parts* parts() const { return partsAs<Parts>(); }

    void updateNavInstruments() override;
    // Map units above the stations: kRealisticCruiseFeet with the realistic receivers, else none.
    double aircraftHeight() const override;
    LateralNavScene() : TrainerScene(feetPerMapUnit) {}
    static double knotsToMapUnits(double knots, double milliseconds) {
        return flight::unitsFlown(knots, milliseconds, feetPerMapUnit);
    }
    void navstationDidMove() { updateNavInstruments(); }
    // Tap on the aircraft: one tap points it at station 1, a second at station 2.
    bool pointAtStation(const engine::TapEvent& e);

   protected:
    void makeParts() override;
    const char* trainerName() const override { return "LateralNavScene"; }
    void startVisit() override { beforeTest_.reset(); }
    void layOut(const TrainerWindow& window) override;
    void buildWorld(engine::Group& view) override;
    void buildInstruments(InstrumentPanel& panel) override;
    void layOutChrome(TrainerChromeLayout& layout, InfoLabelsOptions& labels) override;
    void placeFlightControls(TrainerChrome& chrome) override;
    void connectWorld() override;
    double startHeading() override;
    void restoreInstruments() override;
    MapArea& planMap() override;
    std::vector<clearview::Body> aircraftBodies(std::optional<engine::Point> plan) const override;
    clearview::Range viewRange(double beyond) const override;
    void scrollView(engine::Point d, double ms) override;
    void openView() override;
    void recentre() override;
    void showStations() override;
    void toolsMoved() override;
    nlohmann::json keptOverRebuild() const override;
    void restoreAfterRebuild(const nlohmann::json& carried, const std::vector<TrailPoints>& trails) override;
    void prepareTest(FindCorrectAircraft::Options& options) override;
    void testEnded(bool leaving) override;
    void writeTrainerSettings(engine::store::Table& table) override;
    void publishTrainerState(nlohmann::json& state) const override;

    // A map larger than the window needs (an exercise's flying area).
    void setMapSize(double width, double height) {
        mapWidth_ = width;
        mapHeight_ = height;
    }

   private:
    void applyStoredFace(NavDisplay& display, const std::string& key, const std::string& fallback);
    clearview::Body stationBody(const Navstation& station) const;
    std::optional<engine::Point> canvasShowing(const std::vector<clearview::Body>& bodies) const;

    // The user's own aircraft position, heading and station 1 position while a test has moved them:
    // what is saved if the screen is left during the test.
    struct UserPlaces {
        double airplaneX = 0, airplaneY = 0, HDG = 0, nav1X = 0, nav1Y = 0;
    };
    std::optional<UserPlaces> beforeTest_;

    double mapWidth_ = 0, mapHeight_ = 0;
    nav::ReceiverMode mode_ = nav::ReceiverMode::Trainer;  // read from the settings at each build
};

std::shared_ptr<LateralNavScene> newLateralNavSceneObject();

}  // namespace app
