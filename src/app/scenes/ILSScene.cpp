#include "scenes/ILSScene.h"

#include <algorithm>
#include <cmath>

#include "UIComponents/Airplane.h"
#include "UIComponents/ContrailLayer.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/HelpScreens.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/PanableWorld.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/VSIDisplay.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "globals.h"
#include "nav/StationRadio.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

// The labels in the lower left corner of the plan view, clear of the approach course above them and
// of the touchdown in the side view below.
constexpr double kLabelsFromMapLeft = 10, kLabelsAbovePlanBottom = 6;
// The drop-down button's edge from the map window's edge; the eye and the stopwatch beside it.
constexpr double kDropDownFromEdge = 30;
// (The eye's and the stopwatch's touch areas, a finger wide, keep a unit apart.)
constexpr double kShowHideGap = 20, kStopwatchGap = 36;
// The throttle's centre stands this share of its width in from the map window's right edge, or
// further in when the row of turn buttons under it would reach past that edge; it stands a little
// above the middle of the screen, so that the turn buttons' touch areas keep clear of the wind label's
// along the bottom edge.
constexpr double kThrottleInset = 0.6, kTurnButtonsInset = 6, kThrottleAboveMiddle = 22;
// The questions of the test lie about this line west of the localizer antenna.
constexpr double kTestMirrorWest = 225;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Building the view

void ILSScene::makeParts() { beginParts<Parts>(); }

WorldScale ILSScene::scaleFor(nav::ReceiverMode mode) {
    if (mode == nav::ReceiverMode::Realistic) return {realisticFeetPerUnit, realisticFeetPerUnitUp};
    return {feetPerUnit, feetPerUnit};
}

// The world's window hangs from the map window's top-left corner by the middle of its left edge; the
// aircraft starts at the start gate. The flight takes the world's scale.
void ILSScene::buildWorld(engine::Group& view) {
    Parts& p = *partsAs<Parts>();
    const TrainerWindow& g = window();
    const double w = g.width();
    const bool realistic = receiverMode() == nav::ReceiverMode::Realistic;
    scale_ = scaleFor(receiverMode());
    setMapScale(scale_.feetPerUnit, scale_.feetPerUnitUp);
    p.world = PanableWorld::create(worldWidth(), g.screen.height, w);
    p.world->x = g.left + w / 2;
    p.world->y = g.top;
    view.insert(p.world);
    AirplaneOptions planeOptions;
    planeOptions.useProfileSprite = true;
    planeOptions.groundLevelY = p.world->groundLevelY;
    p.airplane = Airplane::create(planeOptions);
    p.world->addAirplane(p.airplane);
    p.world->locStation->setRadio(nav::loadLocalizerRadio(settings()));
    p.world->setGlidePathFromTouchdown(realistic, scale_);
    putAtStart();
}

// The start gate. The trainer's: on the localizer course west of the runway, at mid-height of the
// side view. Realistic: on the course 3 NM before the threshold, on the glide path.
void ILSScene::putAtStart() {
    Parts& p = *partsAs<Parts>();
    if (!p.world->pathFromTouchdown()) {
        p.airplane->moveTo(worldWidth() / 2 - 200, planHeight() / 2, planHeight() / 2);
        return;
    }
    const double x = p.world->runwayThresholdX() - realisticStartNM * feetPerNM / scale_.feetPerUnit;
    p.airplane->moveTo(x, planHeight() / 2,
                       p.world->groundLevelY - p.world->glidePathFeetAt(x) / scale_.feetPerUnitUp);
}

// The ILS display (HSI first) on the localizer and the glide-slope antenna, the heading indicator,
// and the vertical speed indicator, whose needle sets the vertical speed.
void ILSScene::buildInstruments(InstrumentPanel& panel) {
    Parts& p = *partsAs<Parts>();
    NavDisplayOptions navOptions;
    navOptions.isILS = true;
    navOptions.mode = receiverMode();
    // A realistic path starts on the runway at the touchdown point, the trainer's on the antenna.
    if (navOptions.mode == nav::ReceiverMode::Realistic)
        navOptions.GSStation = p.world->touchdownPoint;
    else
        navOptions.GSStation = p.world->GSStation;
    // The side view's heights in the plan's units of length.
    navOptions.profileHeightScale = scale_.heightFactor();
    navOptions.aircraftHeight =
        forThisView<ILSScene>([](ILSScene& s) { return s.aircraftHeight() / s.worldScale().heightFactor(); });
    p.navDisplay = NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.world->locStation), 2, "1",
                                      navOptions);
    p.navDisplay->name = "NavDisplay1";
    p.navDisplay->setOBS(localizerCourse);
    panel.insertInstrument(p.navDisplay, 1);
    p.hdgIndicator = HDGIndicator::create();
    panel.insertInstrument(p.hdgIndicator, 2);
    p.vsi = VSIDisplay::create(
        forThisView<ILSScene>([](ILSScene& s) { s.flightState().verticalSpeed = s.parts()->vsi->getVS(); }));
    panel.insertInstrument(p.vsi, 3);
    p.vsi->setVS(flight().verticalSpeed);
}

// The labels show the distance to the localizer; the drop-down button stands its own width further
// in than the default, and quick messages show near the top of the plan view.
void ILSScene::layOutChrome(TrainerChromeLayout& l, InfoLabelsOptions& labels) {
    labels.showNav2 = false;
    labels.nav1LabelTxt = "DME:";
    labels.statsOnOwnRow = true;
    l.labelsFromLeft = kLabelsFromMapLeft;
    l.labelsAboveBottom = window().height() - planHeight() + kLabelsAbovePlanBottom;
    l.dropDownFromEdge = kDropDownFromEdge + TrainerChrome::kDropDownW / 2;
    l.eyeFromDropDown = TrainerChrome::kDropDownW + kShowHideGap;
    l.stopwatchFromDropDown = l.eyeFromDropDown + AirplaneShowHideButton::kIconWidth + kStopwatchGap;
    // Inside the world's window, over the middle of the map window.
    l.messageParent = partsAs<Parts>()->world;
    l.messageAt = engine::Point{0, quickMessageDrop};
    l.helpFirstSlide = HelpScreens::kILSFirstSlide;
}

// The throttle in the right part of the map window at mid-height, the turn buttons just below the
// head's lowest stop, their touch areas clear of the head's.
void ILSScene::placeFlightControls(TrainerChrome& chrome) {
    const engine::Bounds sb = chrome.speedSlider->localBounds();
    const engine::Bounds tb = chrome.turnButtons->localBounds();
    const double inset = std::max(kThrottleInset * sb.width(), tb.width() / 2 + kTurnButtonsInset);
    chrome.placeFlightControls({window().right - inset, window().screen.centerY - kThrottleAboveMiddle},
                               SpeedControlSlider::kHalfTravel + kMinTouchSize);
}

MapArea& ILSScene::planMap() { return *partsAs<Parts>()->world->mapArea; }

// ---------------------------------------------------------------------------------------------------
// The approach

std::vector<TrainerScene::Trail> ILSScene::trails() {
    Parts& p = *partsAs<Parts>();
    return {{p.world->mapArea->contrail.get(), p.airplane->topDownSprite.get()},
            {p.world->profileArea->contrail.get(), p.airplane->profileSprite.get()}};
}

// Side-view units above the lowest the aircraft can stand (down the side view is positive y).
double ILSScene::aircraftHeight() const {
    const Parts& p = *parts();
    return p.world->groundLevelY - p.airplane->profileSprite->y;
}

// ---------------------------------------------------------------------------------------------------
// The view: the world pans sideways only.

std::vector<clearview::Body> ILSScene::aircraftBodies(std::optional<engine::Point> plan) const {
    const Parts& p = *parts();
    const TrainerWindow& g = window();
    const double middle = g.top + planHeight();
    // Its picture lies within the circle its width draws, whatever the heading.
    clearview::Body top = clearview::bodyOf(*p.airplane->topDownSprite, {g.left, g.top, g.right, middle},
                                            Airplane::kTopDownSize / 2);
    std::vector<clearview::Body> out{top};
    const engine::DisplayObject& side = *p.airplane->profileSprite;
    if (side.effectiveVisible()) {
        out.push_back(clearview::bodyOf(side, {g.left, middle, g.right, g.bottom}));
        out.back().secondary = true;
    }
    if (plan) {
        // Both views share x: the side view goes with the top-down one.
        const engine::Point at = p.world->mapArea->localToContent(plan->x, plan->y);
        for (clearview::Body& b : out) b.at.x += at.x - top.at.x;
        out.front().at.y = at.y;
    }
    return out;
}

clearview::Range ILSScene::viewRange(double beyond) const { return parts()->world->panRange(beyond); }

void ILSScene::scrollView(engine::Point d, double ms) {
    PanableWorld& w = *partsAs<Parts>()->world;
    // The range asked for was checked against the world's ends already.
    w.setWorldX(w.worldLayer->x + d.x, w.worldWidth(), ms);
}

// Where the world would stand to show all of `bodies` clear of the controls, from the middle of their
// span; nothing when it cannot.
std::optional<double> ILSScene::worldShowing(const std::function<std::vector<clearview::Body>()>& bodies) {
    PanableWorld& w = *partsAs<Parts>()->world;
    const double was = w.worldLayer->x;
    engine::Bounds span;
    for (const clearview::Body& b : bodies())
        span.add(engine::Bounds{b.at.x - b.halfWidth, b.at.y, b.at.x + b.halfWidth, b.at.y});
    const TrainerWindow& g = window();
    w.setWorldX(was + (g.left + g.right) / 2 - (span.xMin + span.xMax) / 2);
    const auto d = clearview::nearest(bodies(), chrome()->coveredAreas(), {}, w.panRange());
    const double at = w.worldLayer->x + (d ? d->x : 0);
    w.setWorldX(was);
    if (!d) return std::nullopt;
    return at;
}

std::vector<clearview::Body> ILSScene::stationBodies() const {
    const Parts& p = *parts();
    const TrainerWindow& g = window();
    const double middle = g.top + planHeight();
    return {clearview::bodyOf(*p.world->locStation, {g.left, g.top, g.right, middle}),
            clearview::bodyOf(*p.world->GSStation, {g.left, middle, g.right, g.bottom})};
}

// The runway (the localizer and the glide-slope antennas) and the aircraft where they fit in the
// window; else the runway alone.
void ILSScene::showStations() {
    auto withAircraft = [this] {
        std::vector<clearview::Body> b = stationBodies();
        for (const clearview::Body& a : aircraftBodies(std::nullopt)) b.push_back(a);
        return b;
    };
    std::optional<double> at = worldShowing(withAircraft);
    if (!at) at = worldShowing([this] { return stationBodies(); });
    if (at) partsAs<Parts>()->world->setWorldX(*at, 0, kViewGlideMs);
}

void ILSScene::recentre() {
    PanableWorld& w = *partsAs<Parts>()->world;
    const double was = w.worldLayer->x;
    const TrainerWindow& g = window();
    const double x = partsAs<Parts>()->airplane->topDownSprite->localToContent(0, 0).x;
    w.setWorldX(was + (g.left + g.right) / 2 - x);
    keepAircraftClear();
    const double target = w.worldX;
    w.setWorldX(was);
    w.setWorldX(target, w.worldWidth(), kViewGlideMs);
}

// The approach opens with the runway ahead of the aircraft in view, where both fit.
void ILSScene::openView() {
    showStations();
    PanableWorld& w = *partsAs<Parts>()->world;
    w.setWorldX(w.worldX);  // at once: nothing glides into a new view
    keepAircraftClear();
}

// The aircraft's place, its heading and the window's pan, measured from the localizer antenna, its
// course line and the ground: the world is as wide as the window makes it.
nlohmann::json ILSScene::keptOverRebuild() const {
    const Parts& p = *parts();
    const engine::Point a = FindCorrectAircraft::settledPosition(*p.airplane);
    const double loc = p.world->locStation->x, course = planHeight() / 2, ground = p.world->groundLevelY;
    return {{"x", a.x - loc},
            {"y", a.y - course},
            {"height", ground - p.airplane->profileSprite->y},
            {"HDG", p.airplane->getHDG()},
            {"left", p.world->leftEdgeWorldX() - loc},
            {"loc", loc},
            {"course", course},
            {"ground", ground}};
}

void ILSScene::restoreAfterRebuild(const nlohmann::json& c, const std::vector<TrailPoints>& trails) {
    if (!c.is_object()) return TrainerScene::restoreAfterRebuild(c, trails);
    Parts& p = *partsAs<Parts>();
    const double loc = p.world->locStation->x, course = planHeight() / 2, ground = p.world->groundLevelY;
    p.airplane->moveTo(loc + c.value("x", 0.0), course + c.value("y", 0.0), ground - c.value("height", 0.0));
    setHDGDelegate(c.value("HDG", localizerCourse));
    p.world->setWorldX(-p.world->windowWidth() / 2 - (loc + c.value("left", 0.0)));
    const double dx = loc - c.value("loc", loc);
    const std::vector<Trail> now = this->trails();
    const engine::Point shifts[] = {{dx, course - c.value("course", course)},
                                    {dx, ground - c.value("ground", ground)}};
    for (size_t i = 0; i < now.size() && i < trails.size() && i < 2; ++i)
        now[i].layer->restore(trails[i], shifts[i]);
}

double ILSScene::verticalSpeedForPitch(double pitchDegrees) {
    return std::floor((pitchDegrees + levelPitch) * feetPerMinutePerDegree);
}

// Pitch sets the vertical speed (a standard-rate turn pauses the roll steering, not this).
void ILSScene::steerByPitch(const engine::AccelerometerEvent& e) {
    // Pitch: -90 lying flat face up, 0 upright, in whole degrees.
    const double z = setToWithinLimits(e.zGravity, -1, 0);
    const double pitch = roundAndTrunc(std::asin(z) * 180 / engine::kPi, 0);
    flightState().verticalSpeed = verticalSpeedForPitch(pitch);
    partsAs<Parts>()->vsi->setVS(flight().verticalSpeed);
}

double ILSScene::DMEForDistance(double units, double unitFeet) {
    return roundAndTrunc(units * unitFeet / feetPerNM, 1);
}

// What the DME shows: the ground distance to the localizer antenna on the trainer's receiver, the
// slant range from the aircraft's height on a realistic one.
double ILSScene::DMEReading() const {
    const Parts& p = *parts();
    const double ground = p.world->locStation->distanceInPixels() * scale_.feetPerUnit;
    const double height = aircraftHeight() * scale_.feetPerUnitUp;
    return DMEForDistance(nav::dmeDistance(ground, height, p.navDisplay->mode()), 1);
}

void ILSScene::updateNavInstruments() {
    Parts* p = partsAs<Parts>();
    if (!p) return;
    p->navDisplay->update();
    p->chrome->labels->setDME(1, DMEReading());
}

// ---------------------------------------------------------------------------------------------------
// Touchdown (realistic receivers)

ILSScene::Touchdown ILSScene::judgeTouchdown(double x, double feetPerMinute, double thresholdX,
                                             double runwayEndX, double aimingPointX, double unitFeet) {
    Touchdown t;
    t.pastThreshold = (x - thresholdX) * unitFeet;
    t.fromAimingPoint = (x - aimingPointX) * unitFeet;
    t.verticalSpeed = feetPerMinute;
    const bool onRunway = x >= thresholdX && x <= runwayEndX;
    const bool hard = feetPerMinute > hardLandingFeetPerMinute;
    if (onRunway)
        t.verdict = hard ? "Hard landing" : "Landed";
    else
        t.verdict = hard ? "Crashed" : "Off the runway";
    return t;
}

// "Landed: 1,010 ft past the threshold, 40 ft past the aiming point, 640 ft/min".
std::string ILSScene::Touchdown::message() const {
    auto feet = [](double f) { return formatNumber(std::round(std::fabs(f))) + " ft"; };
    std::string m = verdict + ": ";
    m += feet(pastThreshold) + (pastThreshold >= 0 ? " past the threshold, " : " short of the threshold, ");
    m += feet(fromAimingPoint) +
         (fromAimingPoint >= 0 ? " past the aiming point, " : " short of the aiming point, ");
    m += formatNumber(std::round(verticalSpeed)) + " ft/min";
    return m;
}

// On realistic receivers the ground stops the flight: the wheels meet it while descending (a climb
// before that, a go-around, flies on).
void ILSScene::flightStepped() {
    Parts* p = partsAs<Parts>();
    if (!p || touchdown_ || isTestMode || p->navDisplay->mode() != nav::ReceiverMode::Realistic) return;
    if (aircraftHeight() > 1e-6 || flightBeforeStep().verticalSpeed >= 0) return;
    touchdown_ = judgeTouchdown(p->airplane->profileSprite->x, -flightBeforeStep().verticalSpeed,
                                p->world->runwayThresholdX(), p->world->runwayEndX(),
                                p->world->touchdownPoint->x, scale_.feetPerUnit);
    engine::print("ILSScene: " + touchdown_->message());
    stopFlying();
    // Held long enough to be read, wrapped to the screen.
    DisplayNotice(touchdown_->message());
}

// After a landing, "Fly!" starts again from the start gate.
void ILSScene::flightStarting() {
    if (!touchdown_ || !parts()) return;
    touchdown_.reset();
    putAtStart();
    setHDGDelegate(localizerCourse);
    keepAircraftClear();
}

// ---------------------------------------------------------------------------------------------------
// The test: the plan view alone, centred on the line the mirror images lie about (a drag still pans);
// the side view and its trail are hidden meanwhile.

void ILSScene::prepareTest(FindCorrectAircraft::Options& o) {
    o.navStation = partsAs<Parts>()->world->locStation;
    o.mapBottomBoundary = window().top + planHeight();
    o.shouldMoveNavStation = false;
    o.isILS = true;
    o.mapUnitsPerNM = feetPerNM / scale_.feetPerUnit;
    Parts& p = *partsAs<Parts>();
    o.displays = {p.navDisplay};
    o.coveredAreas =
        FindCorrectAircraft::coveredBy({chrome()->dropDownBtn, chrome()->topBar, chrome()->labels});
    // The window is centred on the mirror line first, so that the aircraft and its mirror images are
    // placed where they can be seen and tapped (a drag still pans).
    worldXBeforeTest_ = p.world->worldX;
    p.world->setWorldX(-(p.world->locStation->x - kTestMirrorWest));
}

void ILSScene::testStarted() { partsAs<Parts>()->world->profileArea->contrail->isVisible = false; }

void ILSScene::testEnded(bool leaving) {
    if (leaving) return;  // the view goes as it is
    Parts& p = *partsAs<Parts>();
    // Back to where the user had the window, over the aircraft's own place again.
    if (worldXBeforeTest_) p.world->setWorldX(*worldXBeforeTest_);
    worldXBeforeTest_.reset();
    p.world->profileArea->contrail->isVisible = true;
}

// ---------------------------------------------------------------------------------------------------
// The driver's view of the screen

void ILSScene::publishTrainerState(nlohmann::json& s) const {
    s["verticalSpeed"] = flight().verticalSpeed;
    if (const Parts* p = parts()) {
        s["worldX"] = p->world->worldX;
        s["glidePathAngle"] = p->navDisplay->glidePathAngle;
        s["DME"] = DMEReading();
        s["helpShowing"] = openHelpView() != nullptr;
        s["windPanelOpen"] = p->chrome->isWindPanelOpen();
        if (touchdown_) {
            s["touchdown"] = {{"verdict", touchdown_->verdict},
                              {"pastThreshold", touchdown_->pastThreshold},
                              {"fromAimingPoint", touchdown_->fromAimingPoint},
                              {"verticalSpeed", touchdown_->verticalSpeed}};
        }
    }
    if (isTestMode) s["test"] = FindCorrectAircraft::publishedState();
}

std::optional<bool> ILSScene::setTrainerField(const std::string& name, const nlohmann::json& value,
                                              const std::function<bool(const std::string&)>& refuse) {
    if (name != "verticalSpeed") return std::nullopt;
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        return refuse("a number of feet per minute is needed");
    const double fpm = value.get<double>();
    if (std::abs(fpm) > maxVerticalSpeed) return refuse("the vertical speed is from -2900 to 2900 ft/min");
    flightState().verticalSpeed = fpm;
    if (const Parts* p = parts()) p->vsi->setVS(fpm);
    return true;
}

std::shared_ptr<ILSScene> newILSSceneObject() { return std::make_shared<ILSScene>(); }

std::shared_ptr<engine::Scene> newILSScene() { return newILSSceneObject(); }

}  // namespace app
