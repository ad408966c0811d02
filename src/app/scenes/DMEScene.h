#pragma once
// The DME visualizer: a side view of the sky, the ground and a VORTAC standing on it. The user drags an
// aircraft (seen from the front) around the sky; a right triangle joins it to the station, whose long
// side is the slant range that DME measures, whose flat side is the distance over the ground and whose
// upright side is the height. The three values stand beside the triangle and in a side panel that
// slides away to the left; "Explain" opens the explanation page in a popover.
//
// Scale: 80 ft per unit up and 800 ft per unit across (the ground is squeezed tenfold so that a useful
// range fits the screen), 6076 ft to the nautical mile.
//
// The screen object lives for the whole run and keeps only its geometry; the view and every part of it
// are rebuilt on each entry. Handlers given to the parts refer to the screen and to the view they were
// made for weakly, so nothing made for an earlier view ever acts on a later one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/widgets/PushButton.h"
#include "scenes/SceneKit.h"

namespace app {

class InfoPopover;

// Distances between the aircraft and the station.
struct DMEDistances {
    double altitude = 0;        // feet
    double slantRange = 0;      // nautical miles
    double groundDistance = 0;  // nautical miles
};

// The screen's measures, in content units.
struct DMEGeometry {
    static constexpr double handleWidth = 28;
    VisibleScreen screen;
    double safeInset = 0;   // from the visible left edge to the safe area's
    double panelWidth = 0;  // 260 + safeInset
    double rightLimit = 0;  // right edge of the visible screen
    double topLimit = 0;    // top edge of the visible screen
    double groundY = 0;     // the ground line G
    double stationX = 0;    // S
    double openLeftLimit() const { return screen.left + panelWidth; }
    double closedLeftLimit() const { return screen.left + handleWidth; }

    static DMEGeometry compute();
};

// The aircraft seen from the front, "images/aircraftFront.png", centred on its position. A finger that
// lands on it drags it; each step keeps its centre inside `limits` and then calls the drag observer.
class DMEAircraft : public engine::Image {
   public:
    static constexpr double kWidth = 133, kHeight = 44;
    struct Limits {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    static std::shared_ptr<DMEAircraft> create();

    Limits limits;
    // The one observer called after each drag step (a new one replaces the old).
    void addDragMovedEvent(std::function<void()> fn) { dragMoved_ = std::move(fn); }
    bool isDragged() const { return drag_.finger.isHeld(); }

   private:
    bool onTouch(const engine::TouchEvent& e);
    struct Drag {
        engine::FingerClaim finger;
        engine::Point offset;
    };
    Drag drag_;
    std::function<void()> dragMoved_;
};

// The side panel at the visible left edge: the back and "Explain" buttons, the three values, and a
// handle along its right edge that slides the panel away (all but the handle) and back.
class DMESidePanel : public engine::Group {
   public:
    static constexpr double kSlideMs = 200;

    static std::shared_ptr<DMESidePanel> create(const DMEGeometry& g, std::function<void()> onBack,
                                                std::function<void()> onExplain);

    // Observers get the new open state at once, while the slide is still running. An empty one is
    // ignored.
    void addPanelOpenCloseObserver(std::function<void(bool open)> fn);
    void updateLabels(double altitude, double slantRange, double groundDistance);
    // What a tap on the handle does.
    void toggle();
    bool isOpen() const { return open_; }
    // x of the panel while it is slid away.
    double closedX() const;

    engine::Image* arrow() const { return arrow_.get(); }
    engine::Text* altitudeValue() const { return values_[0].get(); }
    engine::Text* groundDistanceValue() const { return values_[1].get(); }
    engine::Text* slantRangeValue() const { return values_[2].get(); }

   private:
    DMEGeometry g_;
    bool open_ = true;
    engine::ImagePtr arrow_;
    engine::TextPtr values_[3];
    std::vector<std::function<void(bool)>> observers_;
    engine::TransitionHandle slide_, turn_;
};

// The three values written beside the triangle: the height above the aircraft, the slant range
// halfway down its long side, the ground distance at its flat side. The first two are kept whole on
// the sky beside the panel.
class DMEAircraftLabels : public engine::Group {
   public:
    static constexpr double kFontSize = 20;

    static std::shared_ptr<DMEAircraftLabels> create(double groundY, const VisibleScreen& screen);

    // Rewrites the texts when the distances are given, and places the labels when both objects are.
    void update(const std::optional<DMEDistances>& d, const engine::DisplayObject* aircraft,
                const engine::DisplayObject* station);

    engine::Text* altitudeLabel() const { return altitude_.get(); }
    engine::Text* slantRangeLabel() const { return slantRange_.get(); }
    engine::Text* groundDistanceLabel() const { return groundDistance_.get(); }
    bool isGroundDistanceOnGround() const { return groundDistanceOnGround_; }
    // Where the sky starts beside the panel (the height label keeps right of it from the next update).
    void setLeftEdge(double x) { leftEdge_ = x; }

   private:
    void placeHalos();

    double groundY_ = 0;
    VisibleScreen screen_;
    engine::TextPtr halos_[3][4];
    double leftEdge_ = -1e9;
    bool groundDistanceOnGround_ = true;  // below the ground line in white, or above it in black
    engine::TextPtr altitude_, slantRange_, groundDistance_;
};

class DMEScene : public engine::Scene, public std::enable_shared_from_this<DMEScene> {
   public:
    static constexpr double feetPerUnitVertical = 80;
    static constexpr double feetPerUnitHorizontal = 800;
    static constexpr double feetPerNM = 6076;
    static constexpr double stationWidth = 100, stationHeight = 52;
    static constexpr double triangleWidth = 3;
    static constexpr const char* kExplanationURL = "content/DMEExplanation.html";
    static constexpr const char* kExplanationTitle = "DME Distance Explanation";

    // Unrounded distances between the centres of the aircraft and of the station.
    static DMEDistances distances(double xa, double ya, double xs, double ys);
    // Rounded as shown: whole feet, tenths of a mile.
    static DMEDistances shownDistances(double xa, double ya, double xs, double ys);
    // "800 ft", "13.2NM", "5NM DME".
    static std::string altitudeText(double feet);
    static std::string groundDistanceText(double nm);
    static std::string slantRangeText(double nm);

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

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(engine::ScenePhase phase) override;
    void hide(engine::ScenePhase phase) override;
    void destroy() override;
    // Escape on a desktop keyboard: closes the explanation first, else leaves like "< Back".
    bool onDesktopKey(const engine::KeyEvent& e);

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
    template <class Fn>
    std::function<void()> forThisView(Fn fn);

    // Fixed when the screen is first built (and again only if the visible screen changes shape, as a
    // resized desktop window does).
    std::optional<DMEGeometry> geometry_;
    std::shared_ptr<Parts> parts_;
    DeviceKeys keys_;
    int desktopKeyListener_ = 0;
};

}  // namespace app
