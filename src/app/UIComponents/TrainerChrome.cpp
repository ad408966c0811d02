#include "UIComponents/TrainerChrome.h"

#include "UIComponents/ClearView.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HelpScreens.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "UIComponents/buttons/ToolIconButton.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

namespace {

// A handler that runs `fn` (when there is one) without the tap event the bar's buttons pass.
TopBarTapHandler barHandler(std::function<void()> fn) {
    return [fn = std::move(fn)](const engine::TapEvent*) {
        if (fn) fn();
    };
}

std::function<void()> orNothing(std::function<void()> fn) {
    return fn ? std::move(fn) : [] {};
}

}  // namespace

std::shared_ptr<TrainerChrome> TrainerChrome::create(engine::Group& view, TrainerChromeOptions options) {
    std::shared_ptr<TrainerChrome> chrome(new TrainerChrome());
    chrome->build(view, std::move(options));
    return chrome;
}

void TrainerChrome::build(engine::Group& view, TrainerChromeOptions options) {
    layout_ = options.layout;
    toolsMoved_ = options.on.toolsMoved;
    view_ = view.sharedAs<engine::Group>();
    buildFlightControls(view, options);
    buildLabels(view, options.labels, options.on.onWindLabelTap);
    buildTools(view, options);
    buildTopBar(view, options);
}

// The throttle and the turn buttons, faded out until flying starts.
void TrainerChrome::buildFlightControls(engine::Group& view, const TrainerChromeOptions& o) {
    SpeedControlSliderOptions s;
    s.minValue = o.minTAS;
    s.maxValue = o.maxTAS;
    s.onSlide = o.on.onSlide ? o.on.onSlide : [](const engine::TouchEvent&) {};
    speedSlider = SpeedControlSlider::create(std::move(s));
    speedSlider->name = "SpeedControlSlider";
    speedSlider->setSliderValue(o.trueAirspeed);
    speedSlider->alpha = 0;
    // A short pull on the head also ends as a tap; it belongs to the throttle, not to the map below.
    speedSlider->addTapListener([](const engine::TapEvent&) { return true; });
    view.insert(speedSlider);

    STDRateButtonsOptions t;
    t.onBtnTap = orNothing(o.on.onTurnButtonTap);
    turnButtons = STDRateButtons::create(std::move(t));
    turnButtons->name = "STDRateButtons";
    turnButtons->alpha = 0;
    view.insert(turnButtons);
}

void TrainerChrome::placeFlightControls(engine::Point throttle, double turnButtonsBelow) {
    speedSlider->x = throttle.x;
    speedSlider->y = throttle.y;
    turnButtons->x = throttle.x;
    turnButtons->y = throttle.y + turnButtonsBelow;
}

// The labels with their lower-left corner at the layout's place.
void TrainerChrome::buildLabels(engine::Group& view, InfoLabelsOptions labelOptions,
                                std::function<bool()> onWindLabelTap) {
    labelOptions.onWindLabelTap = [fn = std::move(onWindLabelTap)](const engine::TapEvent&) {
        return fn && fn();
    };
    labels = InfoLabelsPanel::create(std::move(labelOptions));
    const engine::Bounds b = labels->localBounds();
    // A window too narrow for the whole row gets smaller labels, never labels that run under the panel.
    const double room = layout_.right - layout_.left - layout_.labelsFromLeft - 2;
    const double scale = !b.empty() && room > 0 && b.width() > room ? room / b.width() : 1;
    labels->xScale = labels->yScale = scale;
    labels->x = layout_.left + layout_.labelsFromLeft - (b.empty() ? 0 : scale * b.xMin);
    labels->y = layout_.bottom - layout_.labelsAboveBottom - (b.empty() ? 0 : scale * b.yMax);
    view.insert(labels);
}

// The drop-down button near the top corner of the map window away from the panel, and the eye and
// the stopwatch beside it towards the panel (on the other side they would stand off the screen).
void TrainerChrome::buildTools(engine::Group& view, const TrainerChromeOptions& o) {
    const TrainerChromeLayout& l = layout_;
    const bool awayIsLeft = l.panelOnRight;
    const double towardsPanel = awayIsLeft ? 1 : -1;
    const double edge = awayIsLeft ? l.left : l.right;
    const double dropX = edge + towardsPanel * l.dropDownFromEdge;
    dropDownY = l.top + l.toolsFromTop;

    dropDownBtn = engine::newImage(&view, "images/dropDownMenuBtn.png", kDropDownW, kDropDownH);
    dropDownBtn->name = "dropDownMenuBtn";
    dropDownBtn->setFillColor(blueBtnColor);
    dropDownBtn->x = dropX;
    dropDownBtn->y = dropDownY;
    fitForFinger(*dropDownBtn);
    std::weak_ptr<TrainerChrome> weak = weak_from_this();
    dropDownBtn->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->showTopBar(true);
        return true;
    });

    toolGroup = engine::newGroup(&view);
    toolGroup->name = "toolGroup";
    toolGroup->y = dropDownY;
    AirplaneShowHideButtonOptions eye;
    eye.onTap = orNothing(o.on.onShowHideAirplane);
    showHideBtn = AirplaneShowHideButton::create(eye);
    showHideBtn->name = "AirplaneShowHideButton";
    showHideBtn->x = dropX + towardsPanel * l.eyeFromDropDown;
    toolGroup->insert(showHideBtn);
    stopwatch = TimerWatch::create();
    stopwatch->x = dropX + towardsPanel * l.stopwatchFromDropDown;
    toolGroup->insert(stopwatch);

    // The view tools after the stopwatch, each on a square that takes taps clear of its neighbour's.
    const engine::Bounds sw = stopwatch->localBounds();
    double along = l.stopwatchFromDropDown + (sw.empty() ? 0 : sw.width() / 2) +
                   (l.toolPitch - ToolIconButton::kIconSize) / 2 + ToolIconButton::kIconSize / 2;
    auto addTool = [&](std::shared_ptr<ToolIconButton>& button, const char* name, const char* image,
                       const std::function<void()>& fn) {
        if (!fn) return;
        button = ToolIconButton::create(name, image, fn);
        button->x = dropX + towardsPanel * along;
        toolGroup->insert(button);
        along += l.toolPitch;
    };
    addTool(recentreBtn, "recentreBtn", "images/buttons/recentreIcon.png", o.on.recentre);
    addTool(showStationsBtn, "showStationsBtn", "images/buttons/showStationsIcon.png", o.on.showStations);
}

// The top menu bar, hidden until the drop-down button is tapped: back, help, fly, test, then the
// contrail, wind and motion switches. The contrail and wind buttons start in their "on" looks; one
// toggle brings each in line with a switch that is off.
void TrainerChrome::buildTopBar(engine::Group& view, const TrainerChromeOptions& o) {
    topBar = TopMenuBar::create();
    topBar->name = "TopMenuBar";
    backBtn = newBackButton(barHandler(o.on.back));
    helpBtn = newHelpButton(barHandler(o.on.help));
    flyBtn = newFlyModeButton(barHandler(o.on.fly));
    testBtn = newTestModeButton(barHandler(o.on.test));
    contrailBtn = newContrailButton(barHandler(o.on.contrail));
    windBtn = newWindToggleButton(barHandler(o.on.wind));
    motionBtn = newMotionToggleButton(barHandler(o.on.motion));
    topBar->addButton(backBtn);
    topBar->addGap(50);
    topBar->addButton(helpBtn);
    topBar->addButton(flyBtn);
    topBar->addButton(testBtn);
    topBar->addGap(50);
    topBar->addButton(contrailBtn);
    topBar->addButton(windBtn);
    topBar->addButton(motionBtn);
    if (!o.showContrail) contrailBtn->toggle();
    if (!o.applyWind) windBtn->toggle();
    // Over the map window only, its first button at the drop-down button's side: never over the panel.
    topBar->fitTo(layout_.left, layout_.right, !layout_.panelOnRight);
    view.insert(topBar);
}

void TrainerChrome::showFlightControls(bool show) {
    for (engine::DisplayObjectPtr control :
         {engine::DisplayObjectPtr(speedSlider), engine::DisplayObjectPtr(turnButtons)}) {
        engine::TransitionParams t;
        t.time = kFadeMs;
        t.alpha = show ? 1 : 0;
        t.easing = engine::Easing::OutExpo;
        engine::rt().cancelTransitionsOf(control.get());
        engine::to(control, t);
    }
}

void TrainerChrome::showTopBar(bool show) {
    if (show)
        topBar->show(true);
    else
        topBar->hide(true);
    dropDownBtn->alpha = show ? 0 : 1;
    engine::TransitionParams t;
    t.time = kFadeMs;
    t.y = show ? toolsBelowBarY() : dropDownY;
    t.easing = engine::Easing::OutExpo;
    t.onComplete = toolsMoved_;
    engine::rt().cancelTransitionsOf(toolGroup.get());
    engine::to(toolGroup, t);
}

bool TrainerChrome::onMapTap(const engine::TapEvent& e) {
    if (topBar->isShowing() && topBar->contentBounds().contains({e.x, e.y})) return true;
    showTopBar(false);
    return true;
}

double TrainerChrome::toolsBelowBarY() const {
    // Under the open bar (one row or two), their touch areas clear of it.
    return layout_.top + topBar->barHeight() + kMinTouchSize / 2 + 1;
}

void TrainerChrome::enableTools(bool on) {
    showHideBtn->setEnabled(on);
    flyBtn->setEnabled(on);
    stopwatch->alpha = on ? 1 : 0;
    showHideBtn->alpha = on ? 1 : 0;
    for (const auto& tool : {recentreBtn, showStationsBtn}) {
        if (!tool) continue;
        tool->setEnabled(on);
        tool->alpha = on ? 1 : 0;
    }
}

std::vector<engine::Bounds> TrainerChrome::coveredAreas() const { return covered(true); }

std::vector<engine::Bounds> TrainerChrome::coveredBesidesTools() const { return covered(false); }

std::vector<engine::Bounds> TrainerChrome::covered(bool withTools) const {
    std::vector<std::weak_ptr<engine::DisplayObject>> controls{speedSlider, turnButtons, labels, dropDownBtn,
                                                               topBar};
    if (withTools) controls.push_back(toolGroup);
    controls.insert(controls.end(), screenControls.begin(), screenControls.end());
    return clearview::coveredBy(controls);
}

bool TrainerChrome::openWindPanel(const WindRecord& now, double maxWindSpeed,
                                  std::function<void(const WindRecord&)> onChange) {
    auto view = view_.lock();
    if (!view) return false;
    if (isWindPanelOpen()) return true;
    WindControlOptions o;
    o.maxWindSpeed = maxWindSpeed;
    o.onWindChange = std::move(onChange);
    windPanel = WindControlPanel::create(std::make_shared<WindRecord>(now), std::move(o));
    windPanel->name = "WindControlPanel";
    view->insert(windPanel);
    return true;
}

bool TrainerChrome::isWindPanelOpen() const { return windPanel && windPanel->isOpen(); }

void TrainerChrome::openHelp() {
    auto view = view_.lock();
    if (!view) return;
    help = HelpScreens::create(layout_.helpFirstSlide);
    help->name = "HelpScreens";
    view->insert(help);
}

HelpScreens* TrainerChrome::openHelpView() const {
    if (!help || help->isRemoved()) return nullptr;
    return help.get();
}

void TrainerChrome::quickMessage(const std::string& text) {
    auto parent = layout_.messageParent.lock();
    if (!parent) parent = view_.lock();
    if (!parent) return;
    QuickMessageOptions o;
    const engine::Point at = layout_.messageAt.value_or(engine::Point{
        layout_.left + (layout_.right - layout_.left) / 2, layout_.top + (layout_.bottom - layout_.top) / 2});
    o.x = at.x;
    o.y = at.y;
    DisplayQuickMessage(parent.get(), text, o);
}

}  // namespace app
