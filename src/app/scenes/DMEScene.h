#pragma once
// The DME visualizer: a side view of the sky, the ground and a VORTAC standing on it. The user drags an
// aircraft (seen from the front) around the sky; a right triangle joins it to the station, whose long
// side is the slant range that DME measures, whose flat side is the distance over the ground and whose
// upright side is the height. The three values stand beside the triangle and in a side panel that
// slides away to the left; "Explain" opens the explanation page in a popover.
//
// The parts are components of their own (DMEAircraft, DMESidePanel, DMEAircraftLabels) and the scale
// and the distances are in DMEMeasures.h.
//
// The screen object lives for the whole run and keeps only its geometry; the view and every part of it
// are rebuilt on each entry. Handlers given to the parts are made by forThisView, so nothing made for
// an earlier view ever acts on a later one.
#include <memory>
#include <optional>
#include <string>

#include "UIComponents/DMEAircraft.h"
#include "UIComponents/DMEAircraftLabels.h"
#include "UIComponents/DMEMeasures.h"
#include "UIComponents/DMESidePanel.h"
#include "engine/DisplayObject.h"
#include "engine/Scene.h"
#include "scenes/SceneKit.h"

namespace app {

class InfoPopover;

class DMEScene : public engine::Scene, public std::enable_shared_from_this<DMEScene> {
   public:
    static constexpr double feetPerUnitVertical = dme::feetPerUnitVertical;
    static constexpr double feetPerUnitHorizontal = dme::feetPerUnitHorizontal;
    static constexpr double feetPerNM = dme::feetPerNM;
    static constexpr double stationWidth = dme::stationWidth, stationHeight = dme::stationHeight;
    static constexpr double triangleWidth = 3;
    static constexpr const char* kExplanationURL = "content/DMEExplanation.html";
    static constexpr const char* kExplanationTitle = "DME Distance Explanation";

    // The distances and their texts (dme::).
    static DMEDistances distances(double xa, double ya, double xs, double ys) {
        return dme::distances(xa, ya, xs, ys);
    }
    static DMEDistances shownDistances(double xa, double ya, double xs, double ys) {
        return dme::shownDistances(xa, ya, xs, ys);
    }
    static std::string altitudeText(double feet) { return dme::altitudeText(feet); }
    static std::string groundDistanceText(double nm) { return dme::groundDistanceText(nm); }
    static std::string slantRangeText(double nm) { return dme::slantRangeText(nm); }

    struct Parts {
        engine::GroupPtr triangleGroup;
        engine::LinePtr triangle;
        std::shared_ptr<DMEAircraft> aircraft;
        engine::ImagePtr station;
        std::shared_ptr<DMESidePanel> panel;
        std::shared_ptr<DMEAircraftLabels> labels;
        double leftLimit = 0;
        DMEDistances shown;
        std::weak_ptr<InfoPopover> popover;
    };
    const Parts* parts() const { return parts_.get(); }
    const DMEGeometry& geometry() const { return *geometry_; }
    const CurrentView& currentView() const { return currentView_; }

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    void destroy() override;
    // Escape on a desktop keyboard: closes the explanation first, else leaves like "< Back".
    void onEscape();

    // Redraws the triangle and rewrites and places every value.
    void update();
    void onPanelOpenClose(bool open);
    void openExplanation();
    bool isPopoverOpen() const;
    void closePopover();
    // A device key's meaning ("back", "menu", ...) on its up phase.
    void onKey(const std::string& key);

   private:
    void buildScreen(engine::Group& view);
    nlohmann::json publishedState() const;

    // Fixed when the screen is first built (and again only if the visible screen changes shape, as a
    // resized desktop window does).
    std::optional<DMEGeometry> geometry_;
    std::shared_ptr<Parts> parts_;
    CurrentView currentView_;
    DeviceKeys keys_;
    EscapeKey escape_;
};

}  // namespace app
