#include "scenes/ILSScene.h"

#include <cmath>

#include "engine/Log.h"
#include "globals.h"
#include "scenes/Scenes.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/PanableWorld.h"
#include "UIComponents/VSIDisplay.h"

namespace app {

namespace {

const engine::Color kBackdrop = engine::Color::rgb(0.22, 0.23, 0.25);
constexpr double kLabelsFromMapLeft = 50;  // information labels from the map window's left edge
constexpr double kLabelsAboveBottom = 6;

double degToRad(double deg) { return deg * engine::kPi / 180.0; }

bool isWholeHalf(double v) { return std::abs(v * 2 - std::round(v * 2)) < 1e-9; }

}  // namespace

std::function<void()> ILSScene::forThisView(void (ILSScene::*method)()) {
    std::weak_ptr<ILSScene> weakScene = weak_from_this();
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
    readSettings();
    buildScreen(view);
}

void ILSScene::buildScreen(engine::Group& view) {
    parts_ = std::make_shared<Parts>();
    Parts& p = *parts_;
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
    p.navDisplay = NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.world->locStation), 2, "1", navOptions);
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

    // 5. (The speed slider and the turn buttons belong to the flight controls.)

    // 6.
    p.hdgIndicator->addHDGChangeObserver(forThisView(&ILSScene::onHeadingChanged));
    p.airplane->addOnMovedObserver(forThisView(&ILSScene::airplaneDidMove));

    // 7. The labels along the bottom of the screen: the distance to the localizer, TAS, GS and wind.
    InfoLabelsOptions labelOptions;
    labelOptions.showNav2 = false;
    labelOptions.nav1LabelTxt = "DME:";
    labelOptions.TAS = trueAirspeed;
    labelOptions.wind = InfoWind{wind.direction, wind.speed};
    p.labels = InfoLabelsPanel::create(labelOptions);
    {
        const engine::Bounds b = p.labels->localBounds();
        p.labels->x = g.mapLeftBoundary + kLabelsFromMapLeft - (b.empty() ? 0 : b.xMin);
        p.labels->y = s.bottom() - kLabelsAboveBottom - (b.empty() ? 0 : b.yMax);
    }
    view.insert(p.labels);

    // Until the top bar is in place, the way back.
    newGreyBackButton(&view, g.mapLeftBoundary + 60, g.mapTop + 35, [weakSelf]() {
        if (auto self = weakSelf.lock()) self->goBack();
    });

    // 8.
    updateNavInstruments();
    p.labels->showFlightStats(isFlying, false, applyWind);

    // 9. On the localizer course, west of the runway, at mid-height of the side view.
    p.airplane->moveTo(g.worldWidth() / 2 - 200, g.mapWindowHeight / 2, g.mapWindowHeight / 2);

    // 10. Turns the aircraft and refreshes the display, the DME and the GS label.
    setHDGDelegate(localizerCourse);
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void ILSScene::show(engine::ScenePhase phase) {
    if (!engine::Runtime::hasCurrent()) return;
    auto& rt = engine::rt();
    if (phase == engine::ScenePhase::Will) {
        stopListening();
        listenersRuntime_ = &rt;
        // The first frame measures from now: time spent away from the screen is never flown.
        lastFrameTime = rt.now();
        std::weak_ptr<ILSScene> weakSelf = weak_from_this();
        frameListener_ = rt.addEnterFrameListener(
            [weakSelf](const engine::FrameEvent& e) {
                if (auto self = weakSelf.lock()) self->onFrame(e);
            },
            parts_);
        // Only the two landscape orientations count; anything else keeps the last one.
        orientationListener_ = rt.addOrientationListener(
            [weakSelf](const engine::OrientationEvent& e) {
                auto self = weakSelf.lock();
                if (self && (e.type == "landscapeLeft" || e.type == "landscapeRight")) self->deviceOrientation = e.type;
            },
            parts_);
    } else {
        std::weak_ptr<ILSScene> weakSelf = weak_from_this();
        keys_.start([weakSelf](const std::string& key) {
            if (auto self = weakSelf.lock()) self->onKey(key);
        });
    }
}

void ILSScene::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) {
        keys_.stop();
        writeSettings();
        saveSettings();
    } else {
        stopListening();
    }
}

void ILSScene::destroy() {
    stopListening();
    parts_.reset();
    geometry_ = {};
}

void ILSScene::stopListening() {
    if (listenersRuntime_ && engine::Runtime::hasCurrent() && &engine::rt() == listenersRuntime_) {
        if (frameListener_) listenersRuntime_->removeListener(frameListener_);
        if (orientationListener_) listenersRuntime_->removeListener(orientationListener_);
    }
    frameListener_ = 0;
    orientationListener_ = 0;
    listenersRuntime_ = nullptr;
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

void ILSScene::onKey(const std::string& key) {
    if (key == "menu" || key == "back") goBack();
}

// ---------------------------------------------------------------------------------------------------
// Heading, position and speed

void ILSScene::setHDGDelegate(double heading) {
    if (parts_) parts_->hdgIndicator->setHDG(heading);
}

void ILSScene::onHeadingChanged() {
    if (!parts_) return;
    parts_->airplane->setHDG(parts_->hdgIndicator->HDG);
    updateNavInstruments();
    updateGroundSpeed();
}

double ILSScene::DMEForDistance(double units) { return roundAndTrunc(units * feetPerUnit / feetPerNM, 1); }

void ILSScene::updateNavInstruments() {
    if (!parts_) return;
    Parts& p = *parts_;
    p.navDisplay->update();
    // Ground distance to the localizer antenna, measured in the plan view.
    p.labels->setDME(1, DMEForDistance(p.world->locStation->distanceInPixels()));
}

void ILSScene::updateGroundSpeed() {
    const double heading = parts_ ? parts_->hdgIndicator->HDG : 0;
    const double relative = fix360(wind.direction - heading);
    // Wind from ahead is positive; the crosswind part does not enter the shown ground speed.
    const double headwind = -std::cos(degToRad(fix360(relative + 180))) * wind.speed;
    groundSpeed = applyWind ? trueAirspeed - headwind : trueAirspeed;
    if (parts_) parts_->labels->setGS(groundSpeed);
}

void ILSScene::changeTAS(double knots) {
    trueAirspeed = knots;
    updateGroundSpeed();
    if (parts_) parts_->labels->setTAS(knots);
}

// ---------------------------------------------------------------------------------------------------
// The approach loop

void ILSScene::flyStep(double milliseconds) {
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
    if (x < g.mapLeftBoundary) p.world->panBy(g.mapLeftBoundary - x);
    else if (x > g.mapRightBoundary) p.world->panBy(g.mapRightBoundary - x);
}

void ILSScene::onFrame(const engine::FrameEvent& e) {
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
    }
    return s;
}

bool ILSScene::setDriverField(const std::string& name, const nlohmann::json& value) {
    auto refuse = [&](const std::string& why) {
        engine::print("ILSScene: set " + name + ": " + why);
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
    if (name == "verticalSpeed") {
        if (!finite(value)) return refuse("a number of feet per minute is needed");
        const double fpm = value.get<double>();
        if (std::abs(fpm) > maxVerticalSpeed) return refuse("the vertical speed is from -2900 to 2900 ft/min");
        verticalSpeed = fpm;
        if (parts_) parts_->vsi->setVS(fpm);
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
        if (!showContrail && parts_) {
            parts_->world->mapArea->contrail->reset();
            parts_->world->profileArea->contrail->reset();
        }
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

std::shared_ptr<ILSScene> newILSSceneObject() { return std::make_shared<ILSScene>(); }

std::shared_ptr<engine::Scene> newILSScene() { return newILSSceneObject(); }

}  // namespace app
