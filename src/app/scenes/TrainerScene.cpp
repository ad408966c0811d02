#include "scenes/TrainerScene.h"

#include <algorithm>
#include <cmath>

#include "UIComponents/Airplane.h"
#include "UIComponents/ContrailLayer.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/HelpScreens.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "globals.h"
#include "scenes/TrainerKeys.h"

namespace app {

namespace {

const engine::Color kBackdrop = engine::Color::rgb(0.22, 0.23, 0.25);

bool isLandscape(const std::string& o) { return o == "landscapeLeft" || o == "landscapeRight"; }
bool isFinite(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Building the view

void TrainerScene::readSwitchesFromSettings() {
    // Read on every entry, so that a panel side chosen on the settings screen, or wind set in another
    // trainer, shows here at once; every trainer writes the same keys when it leaves.
    panelOnRight = settingBool("panelOnRight", false);
    flight_.state.applyWind = settingBool("applyWind", false);
    showContrail = settingBool("showContrail", false);
    double direction = settingNumber("windDirection", 0);
    if (direction < 0 || direction > 360) direction = fix360(direction);
    double speed = settingNumber("windSpeed", 0);
    if (speed < 0 || speed > maxWindSpeed) {
        engine::print(std::string(trainerName()) + ": windSpeed " + formatNumber(speed) +
                      " is outside 0 to 200 kt, limited");
        speed = setToWithinLimits(speed, 0, maxWindSpeed);
    }
    flight_.state.wind = {direction, speed};
}

void TrainerScene::create(engine::Group& view, const nlohmann::json&) {
    // A new visit: the modes start off and no turn is set (their controls are rebuilt in their first
    // looks, and a test or a motion listener of the previous visit went with its view); the airspeed
    // is kept.
    isFlying = false;
    isTestMode = false;
    motionSteeringOn = false;
    flight_.state.turnRate = 0;
    flownMs_ = 0;
    readSwitchesFromSettings();
    startVisit();
    buildScreen(view);
    // A window resized: the new view takes up what the old one was doing.
    std::optional<Carried> c = std::move(carried_);
    carried_.reset();
    if (c && engine::Runtime::hasCurrent() && engine::rt().scenes().isReloading()) resume(*c);
}

void TrainerScene::buildScreen(engine::Group& view) {
    beginView(view);
    layOutWindow();
    layOut(window_);
    auto backdrop = engine::newRect(&view, window_.screen.left, window_.screen.top, window_.screen.width,
                                    window_.screen.height);
    backdrop->name = "backdrop";
    backdrop->anchorX = backdrop->anchorY = 0;
    backdrop->setFillColor(kBackdrop);
    buildWorld(view);
    buildPanel(view);
    buildChrome(view);
    connectInstruments();
    takeFirstReadings();
    openView();
}

void TrainerScene::beginView(engine::Group& view) {
    makeParts();
    trainerParts_->view = view.sharedAs<engine::Group>();
    view.name = trainerName();
    std::weak_ptr<TrainerScene> weakSelf = weak_from_this();
    view.stateProvider = [weakSelf]() {
        auto self = weakSelf.lock();
        return self ? self->publishedState() : nlohmann::json::object();
    };
}

// The panel at one side of the real screen, the map window the rest.
void TrainerScene::layOutWindow() {
    TrainerWindow& w = window_;
    w.screen = visibleScreen();
    const VisibleScreen& s = w.screen;
    w.top = s.top;
    w.bottom = s.bottom();
    // BIG (the setting off): two over one where the screen has room for them to be drawn larger.
    w.panelWidth = panelWidth;
    w.arrangement = PanelArrangement::Column;
    if (!settingBool("panelIsCompactView", false)) {
        // As wide as two instruments the height of half the panel, leaving the map at least half the
        // width and the room for the top bar's buttons in one row.
        const double wide = std::min({s.width / 2, 2 * (s.height / 2 - 10 + 4), s.width - bigMinMapWidth});
        const double small = InstrumentPanel::instrumentRoom(panelWidth, s.height, PanelArrangement::Column);
        const double big = InstrumentPanel::instrumentRoom(wide, s.height, PanelArrangement::TwoOverOne);
        if (big >= bigGain * small) {
            w.panelWidth = wide;
            w.arrangement = PanelArrangement::TwoOverOne;
        }
    }
    w.left = panelOnRight ? s.left : s.left + w.panelWidth;
    w.right = panelOnRight ? s.right() - w.panelWidth : s.right();
    w.panelX = panelOnRight ? s.right() - w.panelWidth : s.left;
}

void TrainerScene::buildPanel(engine::Group& view) {
    TrainerParts& p = *trainerParts_;
    p.panel = InstrumentPanel::create(window_.panelWidth, true, window_.arrangement);
    p.panel->x = window_.panelX;
    p.panel->y = window_.screen.top;
    view.insert(p.panel);
    buildInstruments(*p.panel);
}

void TrainerScene::buildChrome(engine::Group& view) {
    TrainerChromeOptions o;
    TrainerChromeLayout& l = o.layout;
    l.left = window_.left;
    l.right = window_.right;
    l.top = window_.top;
    l.bottom = window_.bottom;
    l.panelOnRight = panelOnRight;
    const flight::FlightState& f = flight_.state;
    o.labels.TAS = f.trueAirspeed;
    o.labels.wind = InfoWind{f.wind.direction, f.wind.speed};
    // A realistic DME always shows its tenth ("1.0 NM").
    o.labels.DMETenths = receiverMode() == nav::ReceiverMode::Realistic;
    layOutChrome(l, o.labels);
    o.minTAS = minTAS;
    o.maxTAS = maxTAS;
    o.trueAirspeed = f.trueAirspeed;
    o.showContrail = showContrail;
    o.applyWind = f.applyWind;
    TrainerChromeHandlers& on = o.on;
    on.onSlide = forThisView(&TrainerScene::onSlide);
    on.onTurnButtonTap = forThisView(&TrainerScene::onTurnButtonTap);
    on.onShowHideAirplane = forThisView(&TrainerScene::onShowHideAirplane);
    on.recentre = forThisView(&TrainerScene::recentre);
    on.showStations = forThisView(&TrainerScene::showStations);
    on.toolsMoved = forThisView(&TrainerScene::toolsMoved);
    on.onWindLabelTap = forThisView<TrainerScene>([](TrainerScene& s) { return s.openWindPanel(); });
    on.back = forThisView(&TrainerScene::goBack);
    on.help = forThisView(&TrainerScene::openHelp);
    on.fly = forThisView(&TrainerScene::toggleFlyMode);
    on.test = forThisView(&TrainerScene::toggleTestMode);
    on.contrail = forThisView(&TrainerScene::toggleContrail);
    on.wind = forThisView(&TrainerScene::toggleWind);
    on.motion = forThisView(&TrainerScene::toggleMotionSteering);
    trainerParts_->chrome = TrainerChrome::create(view, std::move(o));
    // What the trainer does not offer stays dimmed, and taps pass through it.
    trainerParts_->chrome->testBtn->setEnabled(offersTest());
    trainerParts_->chrome->windBtn->setEnabled(offersWindChanges());
    placeFlightControls(*trainerParts_->chrome);
}

// Heading and position reach the instruments through these observers; a tap on the map that nothing
// on it takes closes the bar.
void TrainerScene::connectInstruments() {
    TrainerParts& p = *trainerParts_;
    p.hdgIndicator->addHDGChangeObserver(forThisView(&TrainerScene::onHeadingChanged));
    p.airplane->addOnMovedObserver(forThisView(&TrainerScene::airplaneDidMove));
    planMap().addTapListener(forThisView<TrainerScene>(
        [](TrainerScene& s, const engine::TapEvent& e) { return s.chrome()->onMapTap(e); }));
    connectWorld();
}

void TrainerScene::takeFirstReadings() {
    updateNavInstruments();
    chrome()->labels->showFlightStats(isFlying, false, flight_.state.applyWind);
    // Turns the aircraft and refreshes the instruments and the GS label through onHeadingChanged.
    setHDGDelegate(startHeading());
    restoreInstruments();
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void TrainerScene::show(engine::ScenePhase phase) {
    if (!engine::Runtime::hasCurrent()) return;
    auto& rt = engine::rt();
    if (phase == engine::ScenePhase::Will)
        startListening(rt);
    else
        // The device keys and Escape on a desktop keyboard, only while the screen is fully shown.
        listenForKeys();
}

void TrainerScene::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) {
        keys_.stop();
        escape_.stop();
        const bool rebuilding =
            trainerParts_ && engine::Runtime::hasCurrent() && engine::rt().scenes().isReloading();
        saveState();
        if (rebuilding) return carryOver();
        // A test left running would hold on to this view; the next entry starts without one.
        endTest(true);
    } else {
        stopListening();
        if (chrome()) chrome()->stopwatch->stop();
    }
}

void TrainerScene::saveState() {
    // Without a view the settings may have been changed elsewhere since this trainer read them.
    if (!trainerParts_) return saveSettings();
    auto& t = settings();
    writeTrainerSettings(t);
    t["windDirection"] = flight_.state.wind.direction;
    t["windSpeed"] = flight_.state.wind.speed;
    t["applyWind"] = flight_.state.applyWind;
    t["showContrail"] = showContrail;
    saveSettings();
}

// The view is about to be built again at a new size: keep what it was doing. A test ends (its
// question was laid out for the old window) and gives the user's places back first; the new view
// starts a new question.
void TrainerScene::carryOver() {
    Carried c;
    c.flying = isFlying;
    c.test = isTestMode;
    c.motion = motionSteeringOn;
    c.turnRate = flight_.state.turnRate;
    c.aircraftHidden = chrome() && !chrome()->showHideBtn->showAirplane();
    endTest(false);
    c.trainer = keptOverRebuild();
    for (const Trail& t : trails()) {
        TrailPoints& points = c.trails.emplace_back();
        for (const auto& line : t.layer->polylines()) points.push_back(line->points());
    }
    carried_ = std::move(c);
}

void TrainerScene::restoreAfterRebuild(const nlohmann::json&, const std::vector<TrailPoints>& points) {
    const std::vector<Trail> now = trails();
    for (size_t i = 0; i < now.size() && i < points.size(); ++i) now[i].layer->restore(points[i], {0, 0});
}

// Quietly, as the old view left it: no quick messages, no sounds.
void TrainerScene::resume(const Carried& c) {
    if (!chrome()) return;
    TrainerChrome& ch = *chrome();
    restoreAfterRebuild(c.trainer, c.trails);
    flight_.state.turnRate = c.turnRate;
    ch.turnButtons->setRate(c.turnRate);
    if (c.aircraftHidden) {
        ch.showHideBtn->toggle();
        onShowHideAirplane();
    }
    if (c.motion) {
        motionSteeringOn = true;  // its listener starts with the others as the screen shows
        ch.motionBtn->toggle();
    }
    if (c.flying) ch.flyBtn->tap();
    if (c.test && resumesTestAfterRebuild()) toggleTestMode();
}

void TrainerScene::destroy() {
    stopListening();
    trainerParts_.reset();
    currentView_.end();
    window_ = {};
}

void TrainerScene::goBack() { app::goBack(); }

// ---------------------------------------------------------------------------------------------------
// Listeners

// As the screen starts to show: the app's return from the background and the device orientation,
// for the current view (and the frame tick, should it be flying).
void TrainerScene::startListening(engine::Runtime& rt) {
    stopListening();
    listenersRuntime_ = &rt;
    systemListener_ = rt.addSystemListener(forThisView(&TrainerScene::onSystemEvent), trainerParts_);
    updateFlightTick();
    // Only the two landscape orientations count; anything else keeps the last one.
    if (rt.platform()) {
        const std::string now = rt.platform()->deviceOrientation();
        if (isLandscape(now)) deviceOrientation = now;
    }
    orientationListener_ = rt.addOrientationListener(
        forThisView<TrainerScene>([](TrainerScene& s, const engine::OrientationEvent& e) {
            if (isLandscape(e.type)) s.deviceOrientation = e.type;
        }),
        trainerParts_);
    if (motionSteeringOn)
        accelListener_ =
            rt.addAccelerometerListener(forThisView(&TrainerScene::steerByMotion), trainerParts_);
}

// The frame tick runs only while flying on the screen shown: a still trainer asks for no frames, and
// the app's loop sleeps until something happens. Its first frame measures from now, so time spent
// still or away is never flown.
void TrainerScene::updateFlightTick() {
    const bool wanted = isFlying && trainerParts_ && listenersRuntime_;
    if (wanted == (frameListener_ != 0)) return;
    if (!wanted) return removeListeners(listenersRuntime_, {&frameListener_});
    clock_.reset(listenersRuntime_->now());
    frameListener_ =
        listenersRuntime_->addEnterFrameListener(forThisView(&TrainerScene::onFrame), trainerParts_);
}

void TrainerScene::onSystemEvent(const engine::SystemEvent& e) {
    if (e.type == "applicationResume" && engine::Runtime::hasCurrent()) clock_.reset(engine::rt().now());
}

// The Android keys, and Escape on a desktop keyboard (Android has the device keys).
void TrainerScene::listenForKeys() {
    keys_.start(forThisView(&TrainerScene::onKey));
    escape_.start(forThisView<TrainerScene>([](TrainerScene& s) {
        s.onEscape();
        return true;
    }));
}

void TrainerScene::stopListening() {
    removeListeners(listenersRuntime_, {&frameListener_, &orientationListener_, &systemListener_});
    escape_.stop();
    stopMotionListening();
    listenersRuntime_ = nullptr;
}

void TrainerScene::stopMotionListening() {
    if (accelListener_ && engine::Runtime::hasCurrent()) engine::rt().removeListener(accelListener_);
    accelListener_ = 0;
}

// A device key's meaning ("back", "menu", ...) on its up phase.
void TrainerScene::onKey(const std::string& key) {
    if (!chrome()) return;
    trainerDeviceKey(key, chrome()->overlays(), [this] { goBack(); });
}

// Desktop keys: Escape closes what lies open over the screen (help, wind panel), and otherwise leaves
// the screen. Other keys are left to the app.
void TrainerScene::onEscape() {
    if (chrome()) trainerEscape(chrome()->overlays(), [this] { goBack(); });
}

// ---------------------------------------------------------------------------------------------------
// Heading and speed

void TrainerScene::setHDGDelegate(double heading) {
    if (trainerParts_) trainerParts_->hdgIndicator->setHDG(heading);
}

void TrainerScene::onHeadingChanged() {
    if (!trainerParts_) return;
    trainerParts_->airplane->setHDG(trainerParts_->hdgIndicator->HDG);
    followAircraft();
    updateNavInstruments();
    updateGroundSpeed();
}

void TrainerScene::airplaneDidMove() {
    followAircraft();
    updateNavInstruments();
}

// The flight's position, height and heading are where the aircraft is (a finger or a test may have
// moved it; a map edge may have stopped it).
void TrainerScene::followAircraft() {
    if (!trainerParts_) return;
    const TrainerParts& p = *trainerParts_;
    const engine::Point at = p.airplane->getLateralXY();
    flight_.state.x = at.x;
    flight_.state.y = at.y;
    flight_.state.height = aircraftHeight();
    flight_.state.heading = p.hdgIndicator->HDG;
}

void TrainerScene::updateGroundSpeed() {
    if (chrome()) chrome()->labels->setGS(flight_.state.groundSpeed());
}

void TrainerScene::changeTAS(double knots) {
    flight_.state.trueAirspeed = knots;
    updateGroundSpeed();
    if (chrome()) chrome()->labels->setTAS(knots);
}

void TrainerScene::setWind(const Wind& w) {
    flight_.state.wind = w;
    if (chrome()) chrome()->labels->setWind(w);
    updateGroundSpeed();
}

void TrainerScene::onSlide(const engine::TouchEvent& e) {
    if (!chrome()) return;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            chrome()->labels->isBeingChanged("TAS", true);
            break;
        case engine::TouchPhase::Moved:
            changeTAS(chrome()->speedSlider->sliderValue());
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            chrome()->labels->isBeingChanged("TAS", false);
            break;
    }
}

void TrainerScene::onTurnButtonTap() {
    if (chrome()) flight_.state.turnRate = chrome()->turnButtons->stdRateTurn();
}

// ---------------------------------------------------------------------------------------------------
// The flight loop

void TrainerScene::onFrame(const engine::FrameEvent& e) {
    // The measured time between frames, so a slower frame rate changes smoothness, not speed.
    const double dt = clock_.tick(e.time);
    if (trainerParts_ && isFlying) flyStep(dt);
}

void TrainerScene::flyStep(double milliseconds) {
    if (!trainerParts_) return;
    const std::shared_ptr<TrainerParts> keep = trainerParts_;
    TrainerParts& p = *keep;
    followAircraft();
    beforeStep_ = flight_.state;
    const flight::Step step = flight_.stepOver(milliseconds);
    flownMs_ += step.ms;
    if (step.dx != 0 || step.dy != 0) lastTrack_ = {step.dx, step.dy};
    const std::vector<clearview::Body> before = aircraftBodies(std::nullopt);
    // Down the side view is positive y.
    p.airplane->moveBy(step.dx, step.dy, -step.climb);
    // The observers of the move may have left the screen; nothing more to do then.
    if (trainerParts_ != keep) return;
    if (showContrail && !p.airplane->isDragged)
        for (const Trail& t : trails()) t.layer->addPoint(t.follows->x, t.follows->y);
    // The view moves at most twice as far as the aircraft did on the screen: it keeps up with it and
    // catches up on the room ahead, never jumping.
    const std::vector<clearview::Body> after = aircraftBodies(std::nullopt);
    double moved = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        moved = std::max(
            {moved, std::abs(after[i].at.x - before[i].at.x), std::abs(after[i].at.y - before[i].at.y)});
    keepAircraftClear(std::nullopt, 0, kFollowCatchUp * moved);
    // The turn comes after the move: each step flies the heading it began with.
    if (flight_.state.turnRate != 0) setHDGDelegate(p.airplane->HDG + step.turn);
    if (trainerParts_ != keep) return;
    followAircraft();
    flightStepped();
}

std::vector<TrainerScene::Trail> TrainerScene::trails() {
    return {{planMap().contrail.get(), trainerParts_->airplane->topDownSprite.get()}};
}

// ---------------------------------------------------------------------------------------------------
// Modes and switches

void TrainerScene::toggleFlyMode() {
    if (!isFlying) flightStarting();
    isFlying = !isFlying;
    updateFlightTick();
    if (!chrome()) return;
    // Faded out, the controls take no touches (a transparent group is not hit).
    chrome()->showFlightControls(isFlying);
    // A turn set before stopping is flown again when flying resumes.
    chrome()->labels->showFlightStats(isFlying, true, flight_.state.applyWind);
}

void TrainerScene::stopFlying() {
    if (!isFlying) return;
    if (chrome())
        chrome()->flyBtn->tap();  // reads "Fly!" again
    else
        toggleFlyMode();
}

void TrainerScene::toggleTestMode() {
    if (!trainerParts_ || (!isTestMode && !offersTest())) return;
    TrainerParts& p = *trainerParts_;
    if (isTestMode) {
        endTest(false);
        chrome()->enableTools(true);
        // The aircraft glides home: the view follows it there, so that it is seen where it lands.
        keepAircraftClear(FindCorrectAircraft::settledPosition(*p.airplane), kViewGlideMs);
        return;
    }
    FindCorrectAircraft::Options o;
    o.sceneGroup = p.view.lock();
    o.airplane = p.airplane;
    o.hdgIndicator = p.hdgIndicator;
    o.mapArea = planMap().sharedAs<MapArea>();
    o.mapLeftBoundary = window_.left;
    o.mapRightBoundary = window_.right;
    o.mapTopBoundary = window_.top;
    o.mapBottomBoundary = window_.bottom;
    o.setHDGDelegate = forThisView(&TrainerScene::setHDGDelegate);
    prepareTest(o);
    FindCorrectAircraft::startTestMode(o);
    testStarted();
    isTestMode = true;
    stopFlying();
    chrome()->enableTools(false);
}

void TrainerScene::endTest(bool leaving) {
    if (!isTestMode) return;
    FindCorrectAircraft::endTestMode();
    isTestMode = false;
    testEnded(leaving);
}

void TrainerScene::toggleContrail() {
    showContrail = !showContrail;
    settings()["showContrail"] = showContrail;
    if (!showContrail && trainerParts_)
        for (const Trail& t : trails()) t.layer->reset();
    quickMessage(showContrail ? "Contrail ON" : "Contrail OFF");
}

void TrainerScene::toggleWind() {
    if (!offersWindChanges()) return;
    bool& on = flight_.state.applyWind;
    on = !on;
    settings()["applyWind"] = on;
    if (chrome()) chrome()->labels->showFlightStats(isFlying, true, on);
    updateGroundSpeed();
    quickMessage(on ? "Wind ON" : "Wind OFF");
}

// The eye: the aircraft and its trails fade out or in.
void TrainerScene::onShowHideAirplane() {
    if (!trainerParts_) return;
    TrainerParts& p = *trainerParts_;
    const double a = chrome()->showHideBtn->showAirplane() ? 1 : 0;
    for (engine::DisplayObjectPtr sprite : {engine::DisplayObjectPtr(p.airplane->topDownSprite),
                                            engine::DisplayObjectPtr(p.airplane->profileSprite)}) {
        if (!sprite) continue;
        engine::TransitionParams t;
        t.time = fadeMs;
        t.alpha = a;
        t.easing = engine::Easing::OutExpo;
        engine::rt().cancelTransitionsOf(sprite.get());
        engine::to(sprite, t);
    }
    for (const Trail& t : trails()) t.layer->alpha = a;
}

void TrainerScene::quickMessage(const std::string& text) {
    if (chrome()) chrome()->quickMessage(text);
}

void TrainerScene::openHelp() {
    if (chrome()) chrome()->openHelp();
}

HelpScreens* TrainerScene::openHelpView() const { return chrome() ? chrome()->openHelpView() : nullptr; }

bool TrainerScene::openWindPanel() {
    if (!chrome() || !offersWindChanges()) return false;
    const Wind& wind = flight_.state.wind;
    return chrome()->openWindPanel(WindRecord{wind.direction, wind.speed}, maxWindSpeed,
                                   forThisView<TrainerScene>([](TrainerScene& s, const WindRecord& w) {
                                       s.setWind({w.direction, w.speed});
                                   }));
}

void TrainerScene::showTopBar(bool show) {
    if (chrome()) chrome()->showTopBar(show);
}

// ---------------------------------------------------------------------------------------------------
// The view of the map window

engine::Point TrainerScene::leadAhead() const {
    const double len = std::hypot(lastTrack_.x, lastTrack_.y);
    if (!isFlying || !(len > 0)) return {0, 0};
    const engine::Point share = leadShare();
    // Map y grows southwards, as the screen's does.
    return {share.x * window_.width() * lastTrack_.x / len, share.y * window_.height() * lastTrack_.y / len};
}

void TrainerScene::keepAircraftClear(std::optional<engine::Point> plan, double ms,
                                     std::optional<double> maxStep) {
    if (!trainerParts_ || !chrome()) return;
    clearview::Request r;
    r.bodies = aircraftBodies(plan);
    r.covered = chrome()->coveredAreas();
    r.lead = leadAhead();
    r.scroll = viewRange(0);
    // At the world's edge the view may show up to half a window beyond it, where that keeps the aircraft
    // clear of the controls.
    r.overscroll = viewRange(std::min(window_.width(), window_.height()) / 2);
    engine::Point d = clearview::solve(r);
    if (maxStep) d = clearview::limitedStep(r, d, *maxStep);
    if (d.x != 0 || d.y != 0) scrollView(d, ms);
}

// ---------------------------------------------------------------------------------------------------
// Motion steering

void TrainerScene::toggleMotionSteering() {
    // Where no motion reports can come (no sensors, refused, or a page that is not a secure
    // context), the button says so and stays off instead of claiming the sensors are on.
    auto* platform = engine::Runtime::hasCurrent() ? engine::rt().platform() : nullptr;
    if (!motionSteeringOn && platform && !platform->motionSensorsAvailable()) {
        // (the tap turns the button's image after this: turned here first, it ends where it was)
        if (chrome() && chrome()->motionBtn) chrome()->motionBtn->toggle();
        quickMessage("Motion sensors unavailable");
        return;
    }
    motionSteeringOn = !motionSteeringOn;
    quickMessage(motionSteeringOn ? "Motion sensors ON" : "Motion sensors OFF");
    stopMotionListening();
    if (motionSteeringOn && engine::Runtime::hasCurrent()) {
        accelListener_ =
            engine::rt().addAccelerometerListener(forThisView(&TrainerScene::steerByMotion), trainerParts_);
    }
}

// Tilting the device turns the aircraft while flying with motion steering on and no turn set.
void TrainerScene::steerByMotion(const engine::AccelerometerEvent& e) {
    if (!trainerParts_) return;
    double y = e.yGravity;
    // Turned the other way round, the device's y axis points the other way.
    if (deviceOrientation == "landscapeLeft") y = -y;
    if (std::abs(y) > motionDeadBand && isFlying && motionSteeringOn && flight_.state.turnRate == 0)
        setHDGDelegate(trainerParts_->airplane->HDG - motionDegreesPerG * y);
    if (isFlying && motionSteeringOn && trainerParts_) steerByPitch(e);
}

// ---------------------------------------------------------------------------------------------------
// The driver's view of the screen

nlohmann::json TrainerScene::publishedState() const {
    const flight::FlightState& f = flight_.state;
    nlohmann::json s{{"trueAirspeed", f.trueAirspeed},
                     {"groundSpeed", f.groundSpeed()},
                     {"wind", {{"direction", f.wind.direction}, {"speed", f.wind.speed}}},
                     {"applyWind", f.applyWind},
                     {"showContrail", showContrail},
                     {"isFlying", isFlying},
                     {"isTestMode", isTestMode},
                     {"motionSteeringOn", motionSteeringOn},
                     {"turnRate", f.turnRate},
                     {"lastFrameTime", clock_.last()},
                     {"deviceOrientation", deviceOrientation},
                     {"panelOnRight", panelOnRight}};
    publishTrainerState(s);
    return s;
}

bool TrainerScene::setDriverField(const std::string& name, const nlohmann::json& value) {
    auto refuse = [&](const std::string& why) { return refuseDriverField(name, why); };
    // The switches go through their buttons, so that the bar shows what the driver set.
    auto viaButton = [&](bool& field, std::shared_ptr<TopBarMenuButton> TrainerChrome::*button,
                         void (TrainerScene::*toggle)()) {
        if (!value.is_boolean()) return refuse("true or false is needed");
        if (field != value.get<bool>()) {
            if (chrome())
                ((*chrome()).*button)->tap();
            else
                (this->*toggle)();
        }
        return true;
    };
    if (name == "trueAirspeed") {
        if (!isFinite(value)) return refuse("a number of knots is needed");
        const double knots = value.get<double>();
        if (knots < minTAS || knots > maxTAS) return refuse("the airspeed is from -300 to 650 kt");
        changeTAS(knots);
        if (chrome()) chrome()->speedSlider->setSliderValue(knots);
        return true;
    }
    if (name == "isFlying") {
        if (value.is_boolean() && value.get<bool>() && isTestMode)
            return refuse("there is no flying during a test");
        return viaButton(isFlying, &TrainerChrome::flyBtn, &TrainerScene::toggleFlyMode);
    }
    if ((name == "applyWind" || name == "wind") && !offersWindChanges())
        return refuse("the wind is the exercise's own");
    if (name == "applyWind")
        return viaButton(flight_.state.applyWind, &TrainerChrome::windBtn, &TrainerScene::toggleWind);
    if (name == "showContrail")
        return viaButton(showContrail, &TrainerChrome::contrailBtn, &TrainerScene::toggleContrail);
    if (name == "turnRate") {
        if (!isFinite(value)) return refuse("a multiple of standard rate is needed");
        const double rate = value.get<double>();
        if (std::abs(rate) > maxTurnRate || std::abs(rate * 2 - std::round(rate * 2)) >= 1e-9)
            return refuse("the turn rate is from -2.5 to 2.5 in steps of 0.5");
        flight_.state.turnRate = rate;
        return true;
    }
    if (name == "wind") {
        if (!value.is_object() || !isFinite(value.value("direction", nlohmann::json())) ||
            !isFinite(value.value("speed", nlohmann::json())))
            return refuse("{\"direction\": degrees, \"speed\": knots} is needed");
        const double direction = value["direction"].get<double>(), speed = value["speed"].get<double>();
        if (direction < 0 || direction > 360) return refuse("the direction is from 0 to 360 degrees");
        if (speed < 0 || speed > maxWindSpeed) return refuse("the speed is from 0 to 200 kt");
        setWind({direction, speed});
        return true;
    }
    if (name == "HDG") {
        if (!isFinite(value)) return refuse("a heading in degrees is needed");
        setHDGDelegate(value.get<double>());
        return true;
    }
    if (name == "groundSpeed") return refuse("it follows from trueAirspeed, wind and applyWind; set those");
    if (auto done = setTrainerField(name, value, refuse)) return *done;
    return false;
}

}  // namespace app
