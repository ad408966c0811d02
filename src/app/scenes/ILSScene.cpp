#include "scenes/ILSScene.h"

#include <cmath>

#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/HelpScreens.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/PanableWorld.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/VSIDisplay.h"
#include "UIComponents/WindControlPanel.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "globals.h"
#include "quizzes/FindCorrectAircraft.h"
#include "scenes/Scenes.h"
#include "scenes/TrainerKeys.h"

namespace app {

namespace {

const engine::Color kBackdrop = engine::Color::rgb(0.22, 0.23, 0.25);
constexpr double kLabelsFromMapLeft = 50;  // information labels from the map window's left edge
constexpr double kLabelsAboveBottom = 6;

// The drop-down button near the top corner of the map window away from the panel; the show/hide
// button and the stopwatch beside it.
constexpr double kDropDownW = 39.6, kDropDownH = 27.6;
constexpr double kDropDownFromTop = 40, kDropDownFromEdge = 30;
constexpr double kShowHideGap = 20, kStopwatchGap = 30;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Building the view

void ILSScene::readSettings() {
    // Read on every entry, like the VOR/NDB trainer: a panel side chosen on the settings screen, or a
    // wind set in the other trainer, shows here at once. This screen writes the wind and both switches
    // when it leaves.
    panelOnRight = settingBool("panelOnRight", false);
    applyWind = settingBool("applyWind", false);
    showContrail = settingBool("showContrail", false);
    double direction = settingNumber("windDirection", 0);
    if (direction < 0 || direction > 360) direction = fix360(direction);
    double speed = settingNumber("windSpeed", 0);
    if (speed < 0 || speed > maxWindSpeed) {
        engine::print("ILSScene: windSpeed " + formatNumber(speed) + " is outside 0 to 200 kt, limited");
        speed = setToWithinLimits(speed, 0, maxWindSpeed);
    }
    wind = {direction, speed};
}

void ILSScene::create(engine::Group& view, const nlohmann::json&) {
    // A new visit: the modes start off and no turn is set (their controls are rebuilt in their first
    // looks); the airspeed and the vertical speed are kept from the last visit.
    isFlying = false;
    isTestMode = false;
    motionSteeringOn = false;
    turnRate = 0;
    worldXBeforeTest_.reset();
    readSettings();
    buildScreen(view);
}

void ILSScene::buildScreen(engine::Group& view) {
    parts_ = std::make_shared<Parts>();
    Parts& p = *parts_;
    p.view = std::static_pointer_cast<engine::Group>(view.shared_from_this());
    view.name = "ILSScene";
    std::weak_ptr<ILSScene> weakSelf = weak_from_this();
    view.stateProvider = [weakSelf]() {
        auto self = weakSelf.lock();
        return self ? self->publishedState() : nlohmann::json::object();
    };

    // The panel at one side of the real screen, the map window the rest; the plan view is its upper
    // half, the profile view the lower.
    Geometry& g = geometry_;
    g.screen = visibleScreen();
    const VisibleScreen& s = g.screen;
    g.mapTop = s.top;
    g.mapLeftBoundary = panelOnRight ? s.left : s.left + panelWidth;
    g.mapRightBoundary = panelOnRight ? s.right() - panelWidth : s.right();
    g.mapWindowHeight = s.height / 2;

    // 1.
    auto backdrop = engine::newRect(&view, s.left, s.top, s.width, s.height);
    backdrop->name = "backdrop";
    backdrop->anchorX = backdrop->anchorY = 0;
    backdrop->setFillColor(kBackdrop);

    // 2. The world's window hangs from the map window's top-left corner by the middle of its left edge.
    const double w = g.windowWidth();
    p.world = PanableWorld::create(g.worldWidth(), s.height, w);
    p.world->x = g.mapLeftBoundary + w / 2;
    p.world->y = g.mapTop;
    view.insert(p.world);
    AirplaneOptions planeOptions;
    planeOptions.useProfileSprite = true;
    planeOptions.groundLevelY = p.world->groundLevelY;
    p.airplane = Airplane::create(planeOptions);
    p.world->addAirplane(p.airplane);

    // 3.
    p.panel = InstrumentPanel::create(panelWidth, true);
    p.panel->x = panelOnRight ? s.right() - panelWidth : s.left;
    p.panel->y = s.top;
    view.insert(p.panel);

    // 4. The ILS display (HSI first) on the localizer and the glide-slope antenna, the heading
    // indicator, and the vertical speed indicator, whose needle sets the vertical speed.
    NavDisplayOptions navOptions;
    navOptions.isILS = true;
    navOptions.GSStation = p.world->GSStation;
    p.navDisplay = NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.world->locStation), 2, "1",
                                      navOptions);
    p.navDisplay->name = "NavDisplay1";
    p.navDisplay->setOBS(localizerCourse);
    p.panel->insertInstrument(p.navDisplay, 1);
    p.hdgIndicator = HDGIndicator::create();
    p.panel->insertInstrument(p.hdgIndicator, 2);
    {
        std::weak_ptr<Parts> weakParts = parts_;
        p.vsi = VSIDisplay::create([weakSelf, weakParts]() {
            auto self = weakSelf.lock();
            auto parts = weakParts.lock();
            if (!self || !parts || self->parts_ != parts) return;
            self->verticalSpeed = parts->vsi->getVS();
        });
    }
    p.panel->insertInstrument(p.vsi, 3);
    p.vsi->setVS(verticalSpeed);

    // 5. The throttle in the right part of the map window, the turn buttons just below it; both are
    // shown only while flying.
    {
        SpeedControlSliderOptions o;
        o.minValue = minTAS;
        o.maxValue = maxTAS;
        o.onSlide = [weakSelf, weakParts = std::weak_ptr<Parts>(parts_)](const engine::TouchEvent& e) {
            auto self = weakSelf.lock();
            auto parts = weakParts.lock();
            if (self && parts && self->parts_ == parts) self->onSlide(e);
        };
        p.speedSlider = SpeedControlSlider::create(std::move(o));
        p.speedSlider->name = "SpeedControlSlider";
        p.speedSlider->setSliderValue(trueAirspeed);
        const engine::Bounds sb = p.speedSlider->localBounds();
        p.speedSlider->x = g.mapRightBoundary - 0.6 * sb.width();
        p.speedSlider->y = s.centerY;
        p.speedSlider->alpha = isFlying ? 1 : 0;
        view.insert(p.speedSlider);

        STDRateButtonsOptions t;
        t.onBtnTap = forThisView(&ILSScene::onTurnButtonTap);
        p.turnButtons = STDRateButtons::create(std::move(t));
        p.turnButtons->name = "STDRateButtons";
        const engine::Bounds tb = p.turnButtons->localBounds();
        p.turnButtons->x = p.speedSlider->x;
        p.turnButtons->y = p.speedSlider->y + (sb.height() + tb.height()) / 2;
        p.turnButtons->alpha = 0;
        view.insert(p.turnButtons);
    }

    // 6.
    p.hdgIndicator->addHDGChangeObserver(forThisView(&ILSScene::onHeadingChanged));
    p.airplane->addOnMovedObserver(forThisView(&ILSScene::airplaneDidMove));

    // 7. The labels along the bottom of the screen: the distance to the localizer, TAS, GS and wind.
    InfoLabelsOptions labelOptions;
    labelOptions.showNav2 = false;
    labelOptions.nav1LabelTxt = "DME:";
    labelOptions.TAS = trueAirspeed;
    labelOptions.wind = InfoWind{wind.direction, wind.speed};
    labelOptions.onWindLabelTap = [weakSelf,
                                   weakParts = std::weak_ptr<Parts>(parts_)](const engine::TapEvent&) {
        auto self = weakSelf.lock();
        return self && weakParts.lock() == self->parts_ && self->openWindPanel();
    };
    p.labels = InfoLabelsPanel::create(labelOptions);
    {
        const engine::Bounds b = p.labels->localBounds();
        p.labels->x = g.mapLeftBoundary + kLabelsFromMapLeft - (b.empty() ? 0 : b.xMin);
        p.labels->y = s.bottom() - kLabelsAboveBottom - (b.empty() ? 0 : b.yMax);
    }
    view.insert(p.labels);

    buildControls(view);

    // 8. The toolGroup stands at the drop-down button's height while the bar is hidden.
    updateNavInstruments();
    p.labels->showFlightStats(isFlying, false, applyWind);
    p.toolGroup->y = p.dropDownY;

    // 9. On the localizer course, west of the runway, at mid-height of the side view.
    p.airplane->moveTo(g.worldWidth() / 2 - 200, g.mapWindowHeight / 2, g.mapWindowHeight / 2);

    // 10. Turns the aircraft and refreshes the display, the DME and the GS label.
    setHDGDelegate(localizerCourse);
}

void ILSScene::buildControls(engine::Group& view) {
    Parts& p = *parts_;
    const Geometry& g = geometry_;
    std::weak_ptr<ILSScene> weakSelf = weak_from_this();
    std::weak_ptr<Parts> weakParts = parts_;

    // The drop-down button opens the top menu bar.
    const bool awayIsLeft = panelOnRight;
    const double towardsPanel = awayIsLeft ? 1 : -1;
    const double edge = awayIsLeft ? g.mapLeftBoundary : g.mapRightBoundary;
    const double dropX = edge + towardsPanel * (kDropDownFromEdge + kDropDownW / 2);
    p.dropDownY = g.mapTop + kDropDownFromTop;
    p.dropDownBtn = engine::newImage(&view, "images/dropDownMenuBtn.png", kDropDownW, kDropDownH);
    p.dropDownBtn->name = "dropDownMenuBtn";
    p.dropDownBtn->setFillColor(blueBtnColor);
    p.dropDownBtn->x = dropX;
    p.dropDownBtn->y = p.dropDownY;
    p.dropDownBtn->addTapListener([weakSelf, weakParts](const engine::TapEvent&) {
        auto self = weakSelf.lock();
        if (self && weakParts.lock() == self->parts_) self->showTopBar(true);
        return true;
    });

    // The show/hide-aircraft button and the stopwatch beside it, on the map window's side (towards
    // the panel: on the other side they would stand off the screen).
    p.toolGroup = engine::newGroup(&view);
    p.toolGroup->name = "toolGroup";
    AirplaneShowHideButtonOptions eye;
    eye.onTap = forThisView(&ILSScene::onShowHideAirplane);
    p.showHideBtn = AirplaneShowHideButton::create(eye);
    p.showHideBtn->name = "AirplaneShowHideButton";
    p.showHideBtn->x = dropX + towardsPanel * (kDropDownW + kShowHideGap);
    p.toolGroup->insert(p.showHideBtn);
    p.stopwatch = TimerWatch::create();
    p.stopwatch->x = p.showHideBtn->x + towardsPanel * (AirplaneShowHideButton::kIconWidth + kStopwatchGap);
    p.toolGroup->insert(p.stopwatch);

    // A tap on the plan view that no aircraft takes closes the bar. A tap on the bar itself (beside its
    // buttons, or on a dimmed one, which lets taps through) is not a tap on the map.
    p.world->mapArea->addTapListener([weakSelf, weakParts](const engine::TapEvent& e) {
        auto self = weakSelf.lock();
        if (!self || weakParts.lock() != self->parts_) return false;
        const TopMenuBar& bar = *self->parts_->topBar;
        if (bar.isShowing() && bar.contentBounds().contains({e.x, e.y})) return true;
        self->showTopBar(false);
        return true;
    });

    buildTopBar(view);
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void ILSScene::show(engine::ScenePhase phase) {
    if (!engine::Runtime::hasCurrent()) return;
    auto& rt = engine::rt();
    if (phase == engine::ScenePhase::Will) {
        startListening(rt);
        // Escape on a desktop keyboard (the Android keys are the device keys below).
        listenForDesktopKeys(rt);
    } else {
        listenForDeviceKeys();
    }
}

void ILSScene::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) {
        keys_.stop();
        saveState();
        // A test left running would hold on to this view; the next entry starts without one.
        endTest();
    } else {
        stopListening();
        if (parts_) parts_->stopwatch->stop();
    }
}

void ILSScene::saveState() {
    writeSettings();
    saveSettings();
}

void ILSScene::destroy() {
    stopListening();
    parts_.reset();
    geometry_ = {};
}

void ILSScene::writeSettings() {
    // Only the wind and the two switches: the aircraft, the speeds and the modes start afresh.
    auto& t = settings();
    t["windDirection"] = wind.direction;
    t["windSpeed"] = wind.speed;
    t["applyWind"] = applyWind;
    t["showContrail"] = showContrail;
}

void ILSScene::goBack() { app::goBack(); }

// ---------------------------------------------------------------------------------------------------
// Modes and controls

void ILSScene::toggleFlyMode() {
    isFlying = !isFlying;
    if (!parts_) return;
    Parts& p = *parts_;
    // Faded out, the controls take no touches (a transparent group is not hit).
    for (engine::DisplayObjectPtr control :
         {engine::DisplayObjectPtr(p.speedSlider), engine::DisplayObjectPtr(p.turnButtons)}) {
        engine::TransitionParams t;
        t.time = fadeMs;
        t.alpha = isFlying ? 1 : 0;
        t.easing = engine::Easing::OutExpo;
        engine::rt().cancelTransitionsOf(control.get());
        engine::to(control, t);
    }
    // A turn or vertical speed set before stopping is flown again when flying resumes.
    p.labels->showFlightStats(isFlying, true, applyWind);
}

void ILSScene::toggleTestMode() {
    if (!parts_) return;
    Parts& p = *parts_;
    if (isTestMode) {
        endTest();
        // Back to where the user had the window, over the aircraft's own place again.
        if (worldXBeforeTest_) p.world->setWorldX(*worldXBeforeTest_);
        worldXBeforeTest_.reset();
        p.world->profileArea->contrail->isVisible = true;
        p.showHideBtn->setEnabled(true);
        p.flyBtn->setEnabled(true);
        p.stopwatch->alpha = 1;
        p.showHideBtn->alpha = 1;
        return;
    }
    const Geometry& g = geometry_;
    FindCorrectAircraft::Options o;
    o.sceneGroup = p.view.lock();
    o.airplane = p.airplane;
    o.hdgIndicator = p.hdgIndicator;
    o.navStation = p.world->locStation;
    o.mapArea = p.world->mapArea;
    o.mapLeftBoundary = g.mapLeftBoundary;
    o.mapRightBoundary = g.mapRightBoundary;
    o.mapTopBoundary = g.mapTop;
    o.mapBottomBoundary = g.mapTop + g.mapWindowHeight;
    std::weak_ptr<ILSScene> weakSelf = weak_from_this();
    o.setHDGDelegate = [weakSelf](double heading) {
        if (auto self = weakSelf.lock()) self->setHDGDelegate(heading);
    };
    o.shouldMoveNavStation = false;
    o.isILS = true;
    o.mapUnitsPerNM = unitsPerNM;
    o.displays = {p.navDisplay};
    o.coveredAreas = FindCorrectAircraft::coveredBy({p.dropDownBtn, p.topBar});
    // The questions lie about the mirror line 225 units west of the localizer antenna: the window is
    // centred on it first, so that the aircraft and its mirror images are placed in view (a drag
    // still pans).
    worldXBeforeTest_ = p.world->worldX;
    p.world->setWorldX(-(p.world->locStation->x - 225));
    FindCorrectAircraft::startTestMode(o);
    // The test hides the side view and the plan's trail; the side view's trail goes with them.
    p.world->profileArea->contrail->isVisible = false;

    isTestMode = true;
    p.showHideBtn->setEnabled(false);
    if (isFlying) p.flyBtn->tap();  // stops the flight and reads "Fly!" again
    p.flyBtn->setEnabled(false);
    p.stopwatch->alpha = 0;
    p.showHideBtn->alpha = 0;
}

void ILSScene::endTest() {
    if (!isTestMode) return;
    FindCorrectAircraft::endTestMode();
    isTestMode = false;
}

void ILSScene::toggleContrail() {
    showContrail = !showContrail;
    settings()["showContrail"] = showContrail;
    if (!showContrail && parts_) {
        parts_->world->mapArea->contrail->reset();
        parts_->world->profileArea->contrail->reset();
    }
    quickMessage(showContrail ? "Contrail ON" : "Contrail OFF");
}

double ILSScene::verticalSpeedForPitch(double pitchDegrees) {
    return std::floor((pitchDegrees + levelPitch) * feetPerMinutePerDegree);
}

void ILSScene::steerByMotion(const engine::AccelerometerEvent& e) {
    if (!parts_) return;
    // Pitch: -90 lying flat face up, 0 upright, in whole degrees.
    const double z = setToWithinLimits(e.zGravity, -1, 0);
    const double pitch = roundAndTrunc(std::asin(z) * 180 / engine::kPi, 0);
    double y = e.yGravity;
    // Turned the other way round, the device's y axis points the other way.
    if (deviceOrientation == "landscapeLeft") y = -y;
    // A standard-rate turn pauses the roll steering, not the pitch.
    if (std::abs(y) > motionDeadBand && isFlying && motionSteeringOn && turnRate == 0)
        setHDGDelegate(parts_->airplane->HDG - motionDegreesPerG * y);
    if (isFlying && motionSteeringOn && parts_) {
        verticalSpeed = verticalSpeedForPitch(pitch);
        parts_->vsi->setVS(verticalSpeed);
    }
}

void ILSScene::onShowHideAirplane() {
    if (!parts_) return;
    Parts& p = *parts_;
    const double a = p.showHideBtn->showAirplane() ? 1 : 0;
    for (engine::DisplayObjectPtr sprite : {engine::DisplayObjectPtr(p.airplane->topDownSprite),
                                            engine::DisplayObjectPtr(p.airplane->profileSprite)}) {
        engine::TransitionParams t;
        t.time = fadeMs;
        t.alpha = a;
        t.easing = engine::Easing::OutExpo;
        engine::rt().cancelTransitionsOf(sprite.get());
        engine::to(sprite, t);
    }
    p.world->mapArea->contrail->alpha = a;
    p.world->profileArea->contrail->alpha = a;
}

void ILSScene::onSlide(const engine::TouchEvent& e) {
    if (!parts_) return;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            parts_->labels->isBeingChanged("TAS", true);
            break;
        case engine::TouchPhase::Moved:
            changeTAS(parts_->speedSlider->sliderValue());
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            parts_->labels->isBeingChanged("TAS", false);
            break;
    }
}

void ILSScene::quickMessage(const std::string& text) {
    // Inside the world's window, over the middle of the map window, near the top of the screen.
    if (!parts_) return;
    QuickMessageOptions o;
    o.x = 0;
    o.y = quickMessageDrop;
    DisplayQuickMessage(parts_->world.get(), text, o);
}

// ---------------------------------------------------------------------------------------------------
// Heading, position and speed

double ILSScene::DMEForDistance(double units) { return roundAndTrunc(units * feetPerUnit / feetPerNM, 1); }

void ILSScene::updateNavInstruments() {
    if (!parts_) return;
    Parts& p = *parts_;
    p.navDisplay->update();
    // Ground distance to the localizer antenna, measured in the plan view.
    p.labels->setDME(1, DMEForDistance(p.world->locStation->distanceInPixels()));
}

// ---------------------------------------------------------------------------------------------------
// The approach loop

void ILSScene::flyStep(double milliseconds) {
    if (!parts_) return;
    const std::shared_ptr<Parts> keep = parts_;
    Parts& p = *keep;
    const double h = engine::toRadians(p.hdgIndicator->HDG);
    const double d = knotsToMapUnits(trueAirspeed, milliseconds);
    const double w = knotsToMapUnits(wind.speed, milliseconds);
    double dx = d * std::sin(h), dy = -d * std::cos(h);
    if (applyWind) {
        const double towards = engine::toRadians(fix360(wind.direction + 180));
        dx += w * std::sin(towards);
        dy -= w * std::cos(towards);
    }
    // Down the side view is positive y; wind never changes the height.
    double dz = 0;
    if (verticalSpeed != 0) dz = knotsToMapUnits(-verticalSpeed * feetPerMinuteToKnots, milliseconds);
    p.airplane->moveBy(dx, dy, dz);
    // The observers of the move may have left the screen; nothing more to do then.
    if (parts_ != keep) return;
    if (showContrail && !p.airplane->isDragged) {
        const engine::Point at = p.airplane->getLateralXY();
        p.world->mapArea->contrail->addPoint(at.x, at.y);
        p.world->profileArea->contrail->addPoint(p.airplane->profileSprite->x, p.airplane->profileSprite->y);
    }
    keepAirplaneInWindow();
}

void ILSScene::keepAirplaneInWindow() {
    if (!parts_) return;
    Parts& p = *parts_;
    // Brings the aircraft's centre back onto the window's edge, as far as the world's ends allow.
    const double x = p.airplane->topDownSprite->localToContent(0, 0).x;
    const Geometry& g = geometry_;
    if (x < g.mapLeftBoundary)
        p.world->panBy(g.mapLeftBoundary - x);
    else if (x > g.mapRightBoundary)
        p.world->panBy(g.mapRightBoundary - x);
}

// ---------------------------------------------------------------------------------------------------
// The driver's view of the screen

nlohmann::json ILSScene::publishedState() const {
    nlohmann::json s{{"trueAirspeed", trueAirspeed},
                     {"groundSpeed", groundSpeed},
                     {"verticalSpeed", verticalSpeed},
                     {"wind", {{"direction", wind.direction}, {"speed", wind.speed}}},
                     {"applyWind", applyWind},
                     {"showContrail", showContrail},
                     {"isFlying", isFlying},
                     {"isTestMode", isTestMode},
                     {"motionSteeringOn", motionSteeringOn},
                     {"turnRate", turnRate},
                     {"lastFrameTime", lastFrameTime},
                     {"deviceOrientation", deviceOrientation},
                     {"panelOnRight", panelOnRight}};
    if (parts_) {
        s["worldX"] = parts_->world->worldX;
        s["glidePathAngle"] = parts_->navDisplay->glidePathAngle;
        s["DME"] = DMEForDistance(parts_->world->locStation->distanceInPixels());
        s["helpShowing"] = openHelpView() != nullptr;
        s["windPanelOpen"] = parts_->windPanel && parts_->windPanel->isOpen();
    }
    if (isTestMode) s["test"] = FindCorrectAircraft::publishedState();
    return s;
}

bool ILSScene::setDriverField(const std::string& name, const nlohmann::json& value) {
    auto refuse = [&](const std::string& why) { return refuseDriverField(name, why); };
    auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };

    if (name == "trueAirspeed") {
        if (!finite(value)) return refuse("a number of knots is needed");
        const double knots = value.get<double>();
        if (knots < minTAS || knots > maxTAS) return refuse("the airspeed is from -300 to 650 kt");
        changeTAS(knots);
        return true;
    }
    if (name == "verticalSpeed") {
        if (!finite(value)) return refuse("a number of feet per minute is needed");
        const double fpm = value.get<double>();
        if (std::abs(fpm) > maxVerticalSpeed)
            return refuse("the vertical speed is from -2900 to 2900 ft/min");
        verticalSpeed = fpm;
        if (parts_) parts_->vsi->setVS(fpm);
        return true;
    }
    // The switches go through their buttons, so that the bar shows what the driver set.
    auto viaButton = [&](bool& field, const std::shared_ptr<TopBarMenuButton> Parts::*button) {
        if (!value.is_boolean()) return refuse("true or false is needed");
        if (field != value.get<bool>()) {
            if (parts_)
                ((*parts_).*button)->tap();
            else
                field = value.get<bool>();
        }
        return true;
    };
    if (name == "isFlying") {
        if (isTestMode) return refuse("not while the test runs");
        return viaButton(isFlying, &Parts::flyBtn);
    }
    if (name == "applyWind") return viaButton(applyWind, &Parts::windBtn);
    if (name == "showContrail") return viaButton(showContrail, &Parts::contrailBtn);
    if (auto done = setCommonDriverField(name, value, refuse)) return *done;
    return false;
}

std::shared_ptr<ILSScene> newILSSceneObject() { return std::make_shared<ILSScene>(); }

std::shared_ptr<engine::Scene> newILSScene() { return newILSSceneObject(); }

}  // namespace app
