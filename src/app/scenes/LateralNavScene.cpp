#include "scenes/LateralNavScene.h"

#include <cmath>

#include "engine/Log.h"
#include "globals.h"
#include "scenes/Scenes.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/Viewport.h"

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

double degToRad(double deg) { return deg * engine::kPi / 180.0; }

bool isWholeHalf(double v) { return std::abs(v * 2 - std::round(v * 2)) < 1e-9; }

}  // namespace

double LateralNavScene::mapScale(const std::string& platformName) { return platformName == "ios" ? 8.0 : 3.2; }

std::function<void()> LateralNavScene::forThisView(void (LateralNavScene::*method)()) {
    std::weak_ptr<LateralNavScene> weakScene = weak_from_this();
    std::weak_ptr<Parts> weakParts = parts_;
    return [weakScene, weakParts, method]() {
        auto scene = weakScene.lock();
        auto parts = weakParts.lock();
        if (!scene || !parts || scene->parts_ != parts) return;
        ((*scene).*method)();
    };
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
        engine::print("LateralNavScene: windSpeed " + formatNumber(speed) + " is outside 0 to 200 kt, limited");
        speed = setToWithinLimits(speed, 0, maxWindSpeed);
    }
    wind = {direction, speed};
}

void LateralNavScene::applyStoredFace(NavDisplay& display, const std::string& key, const std::string& fallback) {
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
    motionSteeringOn = false;
    turnRate = 0;
    readSwitchesFromSettings();
    buildScreen(view);
}

void LateralNavScene::buildScreen(engine::Group& view) {
    parts_ = std::make_shared<Parts>();
    Parts& p = *parts_;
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
    p.nav1Station->moveTo(settingNumber("nav1X", cx + kNav1FromCentreX), settingNumber("nav1Y", cy + kNav1FromCentreY));
    p.nav2Station->moveTo(settingNumber("nav2X", cx + kNav2FromCentreX), settingNumber("nav2Y", cy + kNav2FromCentreY));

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

    // 7. (The speed slider and the turn buttons belong to the flight controls.)

    // 8. Heading and position reach the instruments through these observers.
    p.hdgIndicator->addHDGChangeObserver(forThisView(&LateralNavScene::onHeadingChanged));
    p.airplane->addOnMovedObserver(forThisView(&LateralNavScene::airplaneDidMove));
    p.nav1Station->addOnMovedObserver(forThisView(&LateralNavScene::navstationDidMove));
    p.nav2Station->addOnMovedObserver(forThisView(&LateralNavScene::navstationDidMove));

    // 9. The information labels at the lower left of the map window.
    InfoLabelsOptions labelOptions;
    labelOptions.TAS = trueAirspeed;
    labelOptions.wind = InfoWind{wind.direction, wind.speed};
    p.labels = InfoLabelsPanel::create(labelOptions);
    {
        const engine::Bounds b = p.labels->localBounds();
        p.labels->x = g.mapLeft + kLabelsInset - (b.empty() ? 0 : b.xMin);
        p.labels->y = g.mapBottom - kLabelsInset - (b.empty() ? 0 : b.yMax);
    }
    view.insert(p.labels);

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
        stopListening();
        listenersRuntime_ = &rt;
        // The first frame measures from now: time spent away from the screen is never flown.
        lastFrameTime = rt.now();
        std::weak_ptr<LateralNavScene> weakSelf = weak_from_this();
        frameListener_ = rt.addEnterFrameListener(
            [weakSelf](const engine::FrameEvent& e) {
                if (auto self = weakSelf.lock()) self->onFrame(e);
            },
            parts_);
        // Only the two landscape orientations steer; anything else keeps the last one.
        orientationListener_ = rt.addOrientationListener(
            [weakSelf](const engine::OrientationEvent& e) {
                auto self = weakSelf.lock();
                if (self && (e.type == "landscapeLeft" || e.type == "landscapeRight")) self->deviceOrientation = e.type;
            },
            parts_);
    } else {
        std::weak_ptr<LateralNavScene> weakSelf = weak_from_this();
        keys_.start([weakSelf](const std::string& key) {
            if (auto self = weakSelf.lock()) self->onKey(key);
        });
    }
}

void LateralNavScene::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) {
        keys_.stop();
        saveState();
    } else {
        stopListening();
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

void LateralNavScene::stopListening() {
    if (listenersRuntime_ && engine::Runtime::hasCurrent() && &engine::rt() == listenersRuntime_) {
        if (frameListener_) listenersRuntime_->removeListener(frameListener_);
        if (orientationListener_) listenersRuntime_->removeListener(orientationListener_);
    }
    frameListener_ = 0;
    orientationListener_ = 0;
    listenersRuntime_ = nullptr;
}

void LateralNavScene::writeSettings() {
    if (!parts_) return;
    const Parts& p = *parts_;
    auto& t = settings();
    const engine::Point plane = p.airplane->getLateralXY();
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
    t["applyWind"] = applyWind;
    t["showContrail"] = showContrail;
}

void LateralNavScene::goBack() { app::goBack(); }

void LateralNavScene::onKey(const std::string& key) {
    if (key == "menu" || key == "back") goBack();
}

// ---------------------------------------------------------------------------------------------------
// Heading, position and speed

void LateralNavScene::setHDGDelegate(double heading) {
    if (parts_) parts_->hdgIndicator->setHDG(heading);
}

void LateralNavScene::onHeadingChanged() {
    if (!parts_) return;
    parts_->airplane->setHDG(parts_->hdgIndicator->HDG);
    updateNavInstruments();
    updateGroundSpeed();
}

void LateralNavScene::updateNavInstruments() {
    if (!parts_) return;
    Parts& p = *parts_;
    p.nav1Display->update();
    p.nav2Display->update();
    p.labels->setDME(1, roundAndTrunc(p.nav1Display->distanceInPixels() * feetPerMapUnit / feetPerNM, 1));
    p.labels->setDME(2, roundAndTrunc(p.nav2Display->distanceInPixels() * feetPerMapUnit / feetPerNM, 1));
}

void LateralNavScene::updateGroundSpeed() {
    const double heading = parts_ ? parts_->hdgIndicator->HDG : 0;
    const double relative = fix360(wind.direction - heading);
    // Wind from ahead is positive; the crosswind part does not enter the shown ground speed.
    const double headwind = -std::cos(degToRad(fix360(relative + 180))) * wind.speed;
    groundSpeed = applyWind ? trueAirspeed - headwind : trueAirspeed;
    if (parts_) parts_->labels->setGS(groundSpeed);
}

void LateralNavScene::changeTAS(double knots) {
    trueAirspeed = knots;
    updateGroundSpeed();
    if (parts_) parts_->labels->setTAS(knots);
}

// ---------------------------------------------------------------------------------------------------
// The flight loop

void LateralNavScene::flyStep(double milliseconds) {
    if (!parts_) return;
    const std::shared_ptr<Parts> keep = parts_;
    Parts& p = *keep;
    const double h = degToRad(p.hdgIndicator->HDG);
    const double d = knotsToMapUnits(trueAirspeed, milliseconds);
    const double w = knotsToMapUnits(wind.speed, milliseconds);
    double dx = d * std::sin(h), dy = -d * std::cos(h);
    if (applyWind) {
        const double towards = degToRad(fix360(wind.direction + 180));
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

void LateralNavScene::onFrame(const engine::FrameEvent& e) {
    // The measured time between frames, so a slower frame rate changes smoothness, not speed.
    double dt = e.time - lastFrameTime;
    lastFrameTime = e.time;
    if (dt < 0) dt = 0;
    if (!parts_) return;
    if (isFlying) flyStep(dt);
    // The turn comes after the move: each frame flies the heading it began with.
    if (turnRate != 0 && isFlying && parts_)
        setHDGDelegate(parts_->airplane->HDG + stdRateDegreesPerMs * dt * turnRate);
}

bool LateralNavScene::pointAtStation(const engine::TapEvent& e) {
    if (isTestMode || !parts_) return false;  // the test handles taps on the aircraft itself
    if (e.numTaps == 1) setHDGDelegate(parts_->nav1Display->brgTo);
    else if (e.numTaps == 2) setHDGDelegate(parts_->nav2Display->brgTo);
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
                          {"panelOnRight", panelOnRight}};
}

bool LateralNavScene::setDriverField(const std::string& name, const nlohmann::json& value) {
    auto refuse = [&](const std::string& why) {
        engine::print("LateralNavScene: set " + name + ": " + why);
        return false;
    };
    auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };

    if (name == "trueAirspeed") {
        if (!finite(value)) return refuse("a number of knots is needed");
        const double knots = value.get<double>();
        if (knots < minTAS || knots > maxTAS) return refuse("the airspeed is from -300 to 650 kt");
        changeTAS(knots);
        return true;
    }
    if (name == "isFlying") {
        if (!value.is_boolean()) return refuse("true or false is needed");
        isFlying = value.get<bool>();
        if (parts_) parts_->labels->showFlightStats(isFlying, true, applyWind);
        return true;
    }
    if (name == "applyWind") {
        if (!value.is_boolean()) return refuse("true or false is needed");
        applyWind = value.get<bool>();
        settings()["applyWind"] = applyWind;
        if (parts_) parts_->labels->showFlightStats(isFlying, true, applyWind);
        updateGroundSpeed();
        return true;
    }
    if (name == "showContrail") {
        if (!value.is_boolean()) return refuse("true or false is needed");
        showContrail = value.get<bool>();
        settings()["showContrail"] = showContrail;
        if (!showContrail && parts_) parts_->mapArea->contrail->reset();
        return true;
    }
    if (name == "turnRate") {
        if (!finite(value)) return refuse("a multiple of standard rate is needed");
        const double rate = value.get<double>();
        if (std::abs(rate) > maxTurnRate || !isWholeHalf(rate))
            return refuse("the turn rate is from -2.5 to 2.5 in steps of 0.5");
        turnRate = rate;
        return true;
    }
    if (name == "wind") {
        if (!value.is_object() || !finite(value.value("direction", nlohmann::json())) ||
            !finite(value.value("speed", nlohmann::json())))
            return refuse("{\"direction\": degrees, \"speed\": knots} is needed");
        const double direction = value["direction"].get<double>(), speed = value["speed"].get<double>();
        if (direction < 0 || direction > 360) return refuse("the direction is from 0 to 360 degrees");
        if (speed < 0 || speed > maxWindSpeed) return refuse("the speed is from 0 to 200 kt");
        wind = {direction, speed};
        if (parts_) parts_->labels->setWind(wind);
        updateGroundSpeed();
        return true;
    }
    if (name == "HDG") {
        if (!finite(value)) return refuse("a heading in degrees is needed");
        setHDGDelegate(value.get<double>());
        return true;
    }
    if (name == "groundSpeed") return refuse("it follows from trueAirspeed, wind and applyWind; set those");
    return false;
}

std::shared_ptr<LateralNavScene> newLateralNavSceneObject() { return std::make_shared<LateralNavScene>(); }

std::shared_ptr<engine::Scene> newLateralNavScene() { return newLateralNavSceneObject(); }

}  // namespace app
