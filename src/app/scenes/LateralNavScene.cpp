#include "scenes/LateralNavScene.h"

#include <cmath>

#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/HelpScreens.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/Viewport.h"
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
// NAV2 is told from NAV1 on the map by its cyan tints.
const engine::Color kNav2VORTint = engine::Color::rgb(0, 0.4, 0.4, 1);
const engine::Color kNav2NDBTint = engine::Color::rgb(0, 0.8, 0.8, 1);

// Where the stations stand on a first visit, from the map's centre.
constexpr double kNav1FromCentreX = 100, kNav1FromCentreY = -300;
constexpr double kNav2FromCentreX = -200, kNav2FromCentreY = 100;

constexpr double kLabelsInset = 10;  // information labels from the map window's lower left corner

// The drop-down button and the tools beside it, along the top of the map window on the side away
// from the panel.
constexpr double kDropDownW = 39.6, kDropDownH = 27.6;
constexpr double kDropDownFromTop = 40, kDropDownFromEdge = 30;
constexpr double kShowHideFromDropDown = 48;  // centre to centre
constexpr double kStopwatchFromDropDown = 132;

// The throttle near the lower right corner of the map window, the turn buttons just below it.
constexpr double kSliderFromRight = 70;    // the head is 112 wide
constexpr double kSliderFromBottom = 290;  // the slider's centre; its travel and head reach 143 either way
constexpr double kTurnButtonsBelowSlider = 180;

}  // namespace

double LateralNavScene::mapScale(const std::string& platformName) {
    return platformName == "ios" ? 8.0 : 3.2;
}

// ---------------------------------------------------------------------------------------------------
// Building the view

void LateralNavScene::readSwitchesFromSettings() {
    // Read on every entry, so that a panel side chosen on the settings screen, or wind set in the ILS
    // trainer, shows here at once; this screen writes the same keys when it leaves.
    panelOnRight = settingBool("panelOnRight", false);
    applyWind = settingBool("applyWind", false);
    showContrail = settingBool("showContrail", false);
    double direction = settingNumber("windDirection", 0);
    if (direction < 0 || direction > 360) direction = fix360(direction);
    double speed = settingNumber("windSpeed", 0);
    if (speed < 0 || speed > maxWindSpeed) {
        engine::print("LateralNavScene: windSpeed " + formatNumber(speed) +
                      " is outside 0 to 200 kt, limited");
        speed = setToWithinLimits(speed, 0, maxWindSpeed);
    }
    wind = {direction, speed};
}

void LateralNavScene::applyStoredFace(NavDisplay& display, const std::string& key,
                                      const std::string& fallback) {
    const std::string face = settingString(key, fallback);
    if (display.setType(face)) return;
    engine::print("LateralNavScene: " + key + " \"" + face + "\" is not a face, showing " + fallback);
    display.setType(fallback);
}

void LateralNavScene::create(engine::Group& view, const nlohmann::json&) {
    // A new visit: the modes start off (their controls are rebuilt in their first looks, and a test or
    // a motion listener of the previous visit went with its view); the airspeed is kept.
    isFlying = false;
    isTestMode = false;
    beforeTest_.reset();
    motionSteeringOn = false;
    turnRate = 0;
    readSwitchesFromSettings();
    buildScreen(view);
}

void LateralNavScene::buildScreen(engine::Group& view) {
    parts_ = std::make_shared<Parts>();
    Parts& p = *parts_;
    p.view = view.sharedAs<engine::Group>();
    view.name = "LateralNavScene";
    std::weak_ptr<LateralNavScene> weakSelf = weak_from_this();
    view.stateProvider = [weakSelf]() {
        auto self = weakSelf.lock();
        return self ? self->publishedState() : nlohmann::json::object();
    };

    // 1. Geometry: the panel at one side of the real screen, the map window the rest.
    Geometry& g = geometry_;
    g.screen = visibleScreen();
    const VisibleScreen& s = g.screen;
    g.mapTop = s.top;
    g.mapBottom = s.bottom();
    g.mapLeft = panelOnRight ? s.left : s.left + panelWidth;
    g.mapRight = panelOnRight ? s.right() - panelWidth : s.right();
    const double k = mapScale(platformName());
    g.mapWidth = (g.windowWidth() + mapExtraWidth) * k;
    g.mapHeight = g.windowHeight() * k;

    auto backdrop = engine::newRect(&view, s.left, s.top, s.width, s.height);
    backdrop->name = "backdrop";
    backdrop->anchorX = backdrop->anchorY = 0;
    backdrop->setFillColor(kBackdrop);

    // 2. The map in its viewport, and the panel.
    p.mapArea = MapArea::create(g.mapWidth, g.mapHeight, gridSpacing, MapArea::Options{true});
    p.viewport = Viewport::create(p.mapArea, g.windowWidth(), g.windowHeight());
    p.viewport->name = "mapWindow";
    p.viewport->x = g.mapLeft + g.windowWidth() / 2;
    p.viewport->y = g.mapTop + g.windowHeight() / 2;
    view.insert(p.viewport);

    p.panel = InstrumentPanel::create(panelWidth, true);
    p.panel->x = panelOnRight ? s.right() - panelWidth : s.left;
    p.panel->y = s.top;
    view.insert(p.panel);

    // 3. The stations, then the aircraft above them.
    NavstationOptions nav1Options;
    nav1Options.id = "Nav1";
    p.nav1Station = Navstation::create(nav1Options);
    NavstationOptions nav2Options;
    nav2Options.id = "Nav2";
    nav2Options.VORTint = kNav2VORTint;
    nav2Options.NDBTint = kNav2NDBTint;
    p.nav2Station = Navstation::create(nav2Options);
    p.mapArea->insert(p.nav1Station);
    p.mapArea->insert(p.nav2Station);

    p.airplane = Airplane::create();
    p.mapArea->insert(p.airplane->topDownSprite);
    {
        std::weak_ptr<Parts> weakParts = parts_;
        p.airplane->topDownSprite->addTapListener([weakSelf, weakParts](const engine::TapEvent& e) {
            auto self = weakSelf.lock();
            auto parts = weakParts.lock();
            if (!self || !parts || self->parts_ != parts) return false;
            return self->pointAtStation(e);
        });
    }

    // 4. Where everything was left, or the first-visit places; every move is clamped to the map.
    const double cx = g.mapWidth / 2, cy = g.mapHeight / 2;
    p.airplane->moveTo(settingNumber("airplaneX", cx), settingNumber("airplaneY", cy));
    p.nav1Station->moveTo(settingNumber("nav1X", cx + kNav1FromCentreX),
                          settingNumber("nav1Y", cy + kNav1FromCentreY));
    p.nav2Station->moveTo(settingNumber("nav2X", cx + kNav2FromCentreX),
                          settingNumber("nav2Y", cy + kNav2FromCentreY));

    // 5.
    p.viewport->centerOn(p.airplane->topDownSprite.get());

    // 6. NAV1 (HSI) on top, the heading indicator in the middle, NAV2 (VOR) at the bottom.
    p.hdgIndicator = HDGIndicator::create();
    p.nav1Display = NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.nav1Station), 2, "1");
    p.nav1Display->name = "NavDisplay1";
    p.nav2Display = NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.nav2Station), 1, "2");
    p.nav2Display->name = "NavDisplay2";
    p.panel->insertInstrument(p.hdgIndicator, 2);
    p.panel->insertInstrument(p.nav1Display, 1);
    p.panel->insertInstrument(p.nav2Display, 3);

    // 7. The flight controls, shown only while flying.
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
        p.speedSlider->x = g.mapRight - kSliderFromRight;
        p.speedSlider->y = g.mapBottom - kSliderFromBottom;
        p.speedSlider->alpha = isFlying ? 1 : 0;
        // A short pull on the head also ends as a tap; it belongs to the throttle, not to the map below.
        p.speedSlider->addTapListener([](const engine::TapEvent&) { return true; });
        view.insert(p.speedSlider);

        STDRateButtonsOptions t;
        t.onBtnTap = forThisView(&LateralNavScene::onTurnButtonTap);
        p.turnButtons = STDRateButtons::create(std::move(t));
        p.turnButtons->name = "STDRateButtons";
        p.turnButtons->x = p.speedSlider->x;
        p.turnButtons->y = p.speedSlider->y + kTurnButtonsBelowSlider;
        p.turnButtons->alpha = isFlying ? 1 : 0;
        view.insert(p.turnButtons);
    }

    // 8. Heading and position reach the instruments through these observers.
    p.hdgIndicator->addHDGChangeObserver(forThisView(&LateralNavScene::onHeadingChanged));
    p.airplane->addOnMovedObserver(forThisView(&LateralNavScene::airplaneDidMove));
    p.nav1Station->addOnMovedObserver(forThisView(&LateralNavScene::navstationDidMove));
    p.nav2Station->addOnMovedObserver(forThisView(&LateralNavScene::navstationDidMove));

    // 9. The information labels at the lower left of the map window.
    InfoLabelsOptions labelOptions;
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
        p.labels->x = g.mapLeft + kLabelsInset - (b.empty() ? 0 : b.xMin);
        p.labels->y = g.mapBottom - kLabelsInset - (b.empty() ? 0 : b.yMax);
    }
    view.insert(p.labels);

    // The drop-down button opens the top menu bar; the tools beside it glide down with the bar.
    {
        const bool awayIsLeft = panelOnRight;
        const double side = awayIsLeft ? 1 : -1;  // towards the panel
        const double edge = awayIsLeft ? g.mapLeft : g.mapRight;
        const double dropX = edge + side * kDropDownFromEdge, dropY = s.top + kDropDownFromTop;
        p.dropDownBtn = engine::newImage(&view, "images/dropDownMenuBtn.png", kDropDownW, kDropDownH);
        p.dropDownBtn->name = "dropDownMenuBtn";
        p.dropDownBtn->setFillColor(blueBtnColor);
        p.dropDownBtn->x = dropX;
        p.dropDownBtn->y = dropY;

        p.dropDownY = dropY;
        p.dropDownBtn->addTapListener(
            [weakSelf, weakParts = std::weak_ptr<Parts>(parts_)](const engine::TapEvent&) {
                auto self = weakSelf.lock();
                if (self && weakParts.lock() == self->parts_) self->showTopBar(true);
                return true;
            });

        p.toolGroup = engine::newGroup(&view);
        p.toolGroup->name = "toolGroup";
        p.toolGroup->y = dropY;
        AirplaneShowHideButtonOptions eye;
        eye.onTap = forThisView(&LateralNavScene::onShowHideAirplane);
        p.showHideBtn = AirplaneShowHideButton::create(eye);
        p.showHideBtn->name = "AirplaneShowHideButton";
        p.showHideBtn->x = dropX + side * kShowHideFromDropDown;
        p.toolGroup->insert(p.showHideBtn);
        p.stopwatch = TimerWatch::create();
        p.stopwatch->x = dropX + side * kStopwatchFromDropDown;
        p.toolGroup->insert(p.stopwatch);
    }

    // A tap on the map that no aircraft or station takes closes the bar.
    p.mapArea->addTapListener([weakSelf, weakParts = std::weak_ptr<Parts>(parts_)](const engine::TapEvent&) {
        auto self = weakSelf.lock();
        if (!self || weakParts.lock() != self->parts_) return false;
        self->showTopBar(false);
        return true;
    });

    buildTopBar(view);

    // 10.
    updateNavInstruments();
    p.labels->showFlightStats(isFlying, false, applyWind);

    // 11. Turns the aircraft and refreshes the instruments and the GS label through onHeadingChanged.
    setHDGDelegate(settingNumber("HDG", 0));

    // 12. Each station follows its display's face.
    applyStoredFace(*p.nav1Display, "nav1DispType", "HSI");
    applyStoredFace(*p.nav2Display, "nav2DispType", "RMI");

    // 13.
    p.nav1Station->setVORSectorsON(settingBool("VOR1SectorsVisibile", false));
    p.nav2Station->setVORSectorsON(settingBool("VOR2SectorsVisibile", false));

    // 14. The display hands the course on to its station.
    p.nav1Display->setOBS(fix360(settingNumber("nav1OBS", 0)));
    p.nav2Display->setOBS(fix360(settingNumber("nav2OBS", 0)));
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void LateralNavScene::show(engine::ScenePhase phase) {
    if (!engine::Runtime::hasCurrent()) return;
    auto& rt = engine::rt();
    if (phase == engine::ScenePhase::Will) {
        startListening(rt);
    } else {
        listenForDeviceKeys();
        // Escape on a desktop keyboard, like the device keys only while the screen is fully shown.
        listenForDesktopKeys(rt);
    }
}

void LateralNavScene::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) {
        keys_.stop();
        if (desktopKeyListener_ && engine::Runtime::hasCurrent())
            engine::rt().removeListener(desktopKeyListener_);
        desktopKeyListener_ = 0;
        saveState();
        // A test left running would hold on to this view; the next entry starts without one.
        endTest();
    } else {
        stopListening();
        if (parts_) parts_->stopwatch->stop();
    }
}

void LateralNavScene::saveState() {
    writeSettings();
    saveSettings();
}

void LateralNavScene::destroy() {
    stopListening();
    parts_.reset();
    geometry_ = {};
}

void LateralNavScene::writeSettings() {
    if (!parts_) return;
    const Parts& p = *parts_;
    auto& t = settings();
    const engine::Point plane = FindCorrectAircraft::settledPosition(*p.airplane);
    t["airplaneX"] = plane.x;
    t["airplaneY"] = plane.y;
    t["HDG"] = p.airplane->getHDG();
    t["windDirection"] = wind.direction;
    t["windSpeed"] = wind.speed;
    t["nav1X"] = p.nav1Station->x;
    t["nav1Y"] = p.nav1Station->y;
    t["nav2X"] = p.nav2Station->x;
    t["nav2Y"] = p.nav2Station->y;
    t["nav1DispType"] = p.nav1Display->getType();
    t["nav2DispType"] = p.nav2Display->getType();
    t["VOR1SectorsVisibile"] = p.nav1Station->getVORSectorsVisibility();
    t["VOR2SectorsVisibile"] = p.nav2Station->getVORSectorsVisibility();
    t["nav1OBS"] = p.nav1Display->OBS;
    t["nav2OBS"] = p.nav2Display->OBS;
    // During a test the aircraft, its heading and station 1 stand where the question put them; the
    // places saved are the user's own.
    if (beforeTest_) {
        t["airplaneX"] = beforeTest_->airplaneX;
        t["airplaneY"] = beforeTest_->airplaneY;
        t["HDG"] = beforeTest_->HDG;
        t["nav1X"] = beforeTest_->nav1X;
        t["nav1Y"] = beforeTest_->nav1Y;
    }
    t["applyWind"] = applyWind;
    t["showContrail"] = showContrail;
}

void LateralNavScene::goBack() { app::goBack(); }

// ---------------------------------------------------------------------------------------------------
// Modes

void LateralNavScene::toggleFlyMode() {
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
    // A turn set before stopping is flown again when flying resumes.
    p.labels->showFlightStats(isFlying, true, applyWind);
}

void LateralNavScene::toggleContrail() {
    showContrail = !showContrail;
    settings()["showContrail"] = showContrail;
    if (!showContrail && parts_) parts_->mapArea->contrail->reset();
    quickMessage(showContrail ? "Contrail ON" : "Contrail OFF");
}

void LateralNavScene::toggleTestMode() {
    if (!parts_) return;
    Parts& p = *parts_;
    if (isTestMode) {
        endTest();
        p.showHideBtn->setEnabled(true);
        p.flyBtn->setEnabled(true);
        p.stopwatch->alpha = 1;
        p.showHideBtn->alpha = 1;
        return;
    }
    const engine::Point plane = p.airplane->getLateralXY();
    beforeTest_ = UserPlaces{plane.x, plane.y, p.airplane->getHDG(), p.nav1Station->x, p.nav1Station->y};

    FindCorrectAircraft::Options o;
    o.sceneGroup = p.view.lock();
    o.airplane = p.airplane;
    o.hdgIndicator = p.hdgIndicator;
    o.navStation = p.nav1Station;
    o.mapArea = p.mapArea;
    o.mapLeftBoundary = geometry_.mapLeft;
    o.mapRightBoundary = geometry_.mapRight;
    o.mapTopBoundary = geometry_.mapTop;
    o.mapBottomBoundary = geometry_.mapBottom;
    std::weak_ptr<LateralNavScene> weakSelf = weak_from_this();
    o.setHDGDelegate = [weakSelf](double heading) {
        if (auto self = weakSelf.lock()) self->setHDGDelegate(heading);
    };
    o.shouldMoveNavStation = true;
    o.displays = {p.nav1Display, p.nav2Display};
    o.coveredAreas = FindCorrectAircraft::coveredBy({p.dropDownBtn, p.topBar, p.labels});
    o.mapUnitsPerNM = mapUnitsPerNM;
    FindCorrectAircraft::startTestMode(o);

    isTestMode = true;
    p.showHideBtn->setEnabled(false);
    if (isFlying) p.flyBtn->tap();  // stops the flight and reads "Fly!" again
    p.flyBtn->setEnabled(false);
    p.stopwatch->alpha = 0;
    p.showHideBtn->alpha = 0;
}

void LateralNavScene::endTest() {
    if (!isTestMode) return;
    FindCorrectAircraft::endTestMode();
    isTestMode = false;
    beforeTest_.reset();
}

void LateralNavScene::onShowHideAirplane() {
    if (!parts_) return;
    Parts& p = *parts_;
    const double a = p.showHideBtn->showAirplane() ? 1 : 0;
    engine::TransitionParams t;
    t.time = fadeMs;
    t.alpha = a;
    t.easing = engine::Easing::OutExpo;
    engine::rt().cancelTransitionsOf(p.airplane->topDownSprite.get());
    engine::to(p.airplane->topDownSprite, t);
    p.mapArea->contrail->alpha = a;
}

void LateralNavScene::onSlide(const engine::TouchEvent& e) {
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

// ---------------------------------------------------------------------------------------------------
// Motion steering

void LateralNavScene::quickMessage(const std::string& text) {
    if (!parts_) return;
    auto view = parts_->view.lock();
    if (!view) return;
    QuickMessageOptions o;
    o.x = geometry_.mapLeft + geometry_.windowWidth() / 2;
    o.y = geometry_.mapTop + geometry_.windowHeight() / 2;
    DisplayQuickMessage(view.get(), text, o);
}

void LateralNavScene::steerByMotion(const engine::AccelerometerEvent& e) {
    if (!parts_) return;
    double y = e.yGravity;
    // Turned the other way round, the device's y axis points the other way.
    if (deviceOrientation == "landscapeLeft") y = -y;
    if (std::abs(y) > motionDeadBand && isFlying && motionSteeringOn && turnRate == 0)
        setHDGDelegate(parts_->airplane->HDG - motionDegreesPerG * y);
}

// ---------------------------------------------------------------------------------------------------
// Heading, position and speed

void LateralNavScene::updateNavInstruments() {
    if (!parts_) return;
    Parts& p = *parts_;
    p.nav1Display->update();
    p.nav2Display->update();
    p.labels->setDME(1, roundAndTrunc(p.nav1Display->distanceInPixels() * feetPerMapUnit / feetPerNM, 1));
    p.labels->setDME(2, roundAndTrunc(p.nav2Display->distanceInPixels() * feetPerMapUnit / feetPerNM, 1));
}

// ---------------------------------------------------------------------------------------------------
// The flight loop

void LateralNavScene::flyStep(double milliseconds) {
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
    p.airplane->moveBy(dx, dy);
    // The observers of the move may have left the screen; nothing more to do then.
    if (parts_ != keep) return;
    if (showContrail && !p.airplane->isDragged) {
        const engine::Point at = p.airplane->getLateralXY();
        p.mapArea->contrail->addPoint(at.x, at.y);
    }
    p.viewport->keepInView(p.airplane->topDownSprite.get());
}

bool LateralNavScene::pointAtStation(const engine::TapEvent& e) {
    if (isTestMode || !parts_) return false;  // the test handles taps on the aircraft itself
    if (e.numTaps == 1)
        setHDGDelegate(parts_->nav1Display->brgTo);
    else if (e.numTaps == 2)
        setHDGDelegate(parts_->nav2Display->brgTo);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The driver's view of the screen

nlohmann::json LateralNavScene::publishedState() const {
    return nlohmann::json{{"trueAirspeed", trueAirspeed},
                          {"groundSpeed", groundSpeed},
                          {"wind", {{"direction", wind.direction}, {"speed", wind.speed}}},
                          {"applyWind", applyWind},
                          {"showContrail", showContrail},
                          {"isFlying", isFlying},
                          {"isTestMode", isTestMode},
                          {"motionSteeringOn", motionSteeringOn},
                          {"turnRate", turnRate},
                          {"lastFrameTime", lastFrameTime},
                          {"deviceOrientation", deviceOrientation},
                          {"panelOnRight", panelOnRight},
                          {"topBarShowing", parts_ && parts_->topBar->isShowing()},
                          {"helpOpen", openHelpView() != nullptr},
                          {"windPanelOpen", parts_ && parts_->windPanel && parts_->windPanel->isOpen()},
                          {"test", FindCorrectAircraft::publishedState()}};
}

bool LateralNavScene::setDriverField(const std::string& name, const nlohmann::json& value) {
    auto refuse = [&](const std::string& why) { return refuseDriverField(name, why); };
    auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };

    if (name == "trueAirspeed") {
        if (!finite(value)) return refuse("a number of knots is needed");
        const double knots = value.get<double>();
        if (knots < minTAS || knots > maxTAS) return refuse("the airspeed is from -300 to 650 kt");
        changeTAS(knots);
        if (parts_) parts_->speedSlider->setSliderValue(knots);
        return true;
    }
    if (name == "isFlying") {
        if (!value.is_boolean()) return refuse("true or false is needed");
        if (value.get<bool>() && isTestMode) return refuse("there is no flying during a test");
        if (value.get<bool>() != isFlying) {
            if (parts_)
                parts_->flyBtn->tap();
            else
                toggleFlyMode();
        }
        return true;
    }
    if (name == "applyWind") {
        if (!value.is_boolean()) return refuse("true or false is needed");
        if (value.get<bool>() != applyWind) {
            if (parts_)
                parts_->windBtn->tap();
            else
                toggleWind();
        }
        return true;
    }
    if (name == "showContrail") {
        if (!value.is_boolean()) return refuse("true or false is needed");
        if (value.get<bool>() != showContrail) {
            if (parts_)
                parts_->contrailBtn->tap();
            else
                toggleContrail();
        }
        return true;
    }
    if (auto done = setCommonDriverField(name, value, refuse)) return *done;
    return false;
}

std::shared_ptr<LateralNavScene> newLateralNavSceneObject() { return std::make_shared<LateralNavScene>(); }

std::shared_ptr<engine::Scene> newLateralNavScene() { return newLateralNavSceneObject(); }

}  // namespace app
