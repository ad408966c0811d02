#pragma once
// The controls every trainer shows over its map window: the drop-down button that opens the top menu
// bar (back, help, fly, test, then the contrail, wind and motion switches), the tool group beside it
// (the show/hide-aircraft eye and the stopwatch, which glide down with the bar), the throttle and the
// standard-rate turn buttons (shown while flying), the information labels, and what opens over the
// screen: the help slides, the wind panel and the quick messages.
//
// Reads: taps and drags on those controls, which it hands to the trainer's handlers.
// Shows: the controls where the layout puts them; the bar's contrail and wind buttons in the looks of
// the switches it is given.
//
// Like the aircraft, the chrome holds display objects rather than being one: its parts go into the
// trainer's view in the order a trainer has always stacked them (throttle, turn buttons, labels,
// drop-down button, tool group, bar), above the world and the panel. Its own listeners refer to it
// weakly; the trainer's handlers come guarded for the view they were made for.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/WindControlPanel.h"
#include "engine/DisplayObject.h"
#include "engine/Events.h"
#include "scenes/TrainerKeys.h"

namespace app {

class AirplaneShowHideButton;
class HelpScreens;
class ToolIconButton;
class SpeedControlSlider;
class STDRateButtons;
class TimerWatch;
class TopBarMenuButton;
class TopMenuBar;

// Where the chrome's parts stand, in content units.
struct TrainerChromeLayout {
    // The map window, and the side of the screen the instrument panel is on.
    double left = 0, right = 0, top = 0, bottom = 0;
    bool panelOnRight = true;
    // Along the window's top edge, measured from its edge away from the panel towards the panel: the
    // drop-down button's centre, then the eye's and the stopwatch's centres from the drop-down's.
    double toolsFromTop = 40;
    // (Each takes a finger-sized square: they stand so that those keep a unit apart.)
    double dropDownFromEdge = 30, eyeFromDropDown = 56, stopwatchFromDropDown = 134;
    // The recentre and show-both-stations tools follow the stopwatch, this far apart (centres).
    double toolPitch = 56;
    // The labels' lower-left corner from the window's lower-left corner.
    double labelsFromLeft = 10, labelsAboveBottom = 10;
    // Quick messages: in this group (the view when none) with their centre at this point of it; the
    // middle of the map window when not set.
    std::weak_ptr<engine::Group> messageParent;
    std::optional<engine::Point> messageAt;
    // The help opens on this slide: the first of those about this trainer.
    int helpFirstSlide = 1;
};

// What the chrome's controls do: the trainer's handlers (each may be empty).
struct TrainerChromeHandlers {
    std::function<void(const engine::TouchEvent&)> onSlide;  // every phase of a touch on the throttle
    std::function<void()> onTurnButtonTap;                   // the turn buttons' rate changed
    std::function<void()> onShowHideAirplane;                // the eye was tapped
    // The view back to the aircraft, and to both stations (and the aircraft where they fit); a tool
    // whose handler is empty is not made.
    std::function<void()> recentre, showStations;
    std::function<bool()> onWindLabelTap;  // the wind label (shown while flying)
    // The tools have come to rest after the bar opened or closed (they glide with it).
    std::function<void()> toolsMoved;
    // The bar's buttons, in their order.
    std::function<void()> back, help, fly, test, contrail, wind, motion;
};

struct TrainerChromeOptions {
    TrainerChromeLayout layout;
    TrainerChromeHandlers on;
    // What the labels show (their wind label's tap is `on.onWindLabelTap`).
    InfoLabelsOptions labels;
    double minTAS = -300, maxTAS = 650, trueAirspeed = 120;
    // The bar's contrail and wind buttons start in these looks.
    bool showContrail = false, applyWind = false;
};

class TrainerChrome : public std::enable_shared_from_this<TrainerChrome> {
   public:
    static constexpr double kFadeMs = 300;  // the flight controls fade in and out
    static constexpr double kDropDownW = 39.6, kDropDownH = 27.6;

    // Builds the chrome and puts its parts into `view`.
    static std::shared_ptr<TrainerChrome> create(engine::Group& view, TrainerChromeOptions options);

    // --- the parts, named in the display tree as noted ---
    std::shared_ptr<SpeedControlSlider> speedSlider;      // "SpeedControlSlider"
    std::shared_ptr<STDRateButtons> turnButtons;          // "STDRateButtons"
    std::shared_ptr<InfoLabelsPanel> labels;              // "InfoLabelsPanel"
    std::shared_ptr<engine::Image> dropDownBtn;           // "dropDownMenuBtn"
    std::shared_ptr<engine::Group> toolGroup;             // "toolGroup"
    std::shared_ptr<AirplaneShowHideButton> showHideBtn;  // "AirplaneShowHideButton", in the toolGroup
    std::shared_ptr<TimerWatch> stopwatch;                // "TimerWatch", in the toolGroup
    std::shared_ptr<ToolIconButton> recentreBtn;          // "recentreBtn", in the toolGroup
    std::shared_ptr<ToolIconButton> showStationsBtn;      // "showStationsBtn", in the toolGroup
    std::shared_ptr<TopMenuBar> topBar;                   // "TopMenuBar"
    // The bar's buttons (named closeBtn, helpBtn, flyBtn, testBtn, contrailBtn, windBtn, motionBtn).
    std::shared_ptr<TopBarMenuButton> backBtn, helpBtn, flyBtn, testBtn, contrailBtn, windBtn, motionBtn;
    // The help slides and the wind panel while they are open (each also closes itself).
    std::shared_ptr<HelpScreens> help;
    std::shared_ptr<WindControlPanel> windPanel;
    double dropDownY = 0;  // the toolGroup's height while the bar is hidden

    // The throttle's centre, and the turn buttons' centre that far below it.
    void placeFlightControls(engine::Point throttle, double turnButtonsBelow);
    // Fades the throttle and the turn buttons in or out; faded out they take no touches.
    void showFlightControls(bool show);
    // Shows (animated) or hides the top menu bar; the tool group glides with it.
    void showTopBar(bool show);
    // A tap on the map that nothing on it took closes the bar; a tap on the bar itself (beside its
    // buttons, or on a dimmed one, which lets taps through) is not a tap on the map.
    bool onMapTap(const engine::TapEvent& e);
    // During a test the eye, the stopwatch and the view tools go and "Fly!" is dimmed; after it they
    // come back.
    void enableTools(bool on);
    // What the chrome covers of the map window as it shows now (content units): every visible part of
    // the throttle, the turn buttons, the labels, the drop-down button, the tools and the bar, and of
    // the screen's own controls over the map window.
    std::vector<engine::Bounds> coveredAreas() const;
    // The same without the tools.
    std::vector<engine::Bounds> coveredBesidesTools() const;
    // Controls a screen adds over the map window besides the chrome (an exercise's strip): the view
    // keeps the aircraft and the stations clear of them too.
    std::vector<std::weak_ptr<engine::DisplayObject>> screenControls;
    // The tool group's height while the bar is shown.
    double toolsBelowBarY() const;

    // The wind panel over the screen with `now`, telling `onChange` of every change. True when it
    // is open (also when it already was).
    bool openWindPanel(const WindRecord& now, double maxWindSpeed,
                       std::function<void(const WindRecord&)> onChange);
    bool isWindPanelOpen() const;
    void openHelp();
    // The help slides still open, or null.
    HelpScreens* openHelpView() const;
    // The help slides and the wind panel, as the trainer's keys close them.
    TrainerOverlays overlays() { return {&help, &windPanel}; }
    // One line of text over the map window that fades away.
    void quickMessage(const std::string& text);

   private:
    TrainerChrome() = default;
    void build(engine::Group& view, TrainerChromeOptions options);
    void buildFlightControls(engine::Group& view, const TrainerChromeOptions& o);
    void buildLabels(engine::Group& view, InfoLabelsOptions labelOptions,
                     std::function<bool()> onWindLabelTap);
    void buildTools(engine::Group& view, const TrainerChromeOptions& o);
    void buildTopBar(engine::Group& view, const TrainerChromeOptions& o);

    TrainerChromeLayout layout_;
    std::weak_ptr<engine::Group> view_;
    std::function<void()> toolsMoved_;
    std::vector<engine::Bounds> covered(bool withTools) const;
};

}  // namespace app
