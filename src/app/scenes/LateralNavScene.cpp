#include "scenes/LateralNavScene.h"

#include "UIComponents/Airplane.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/StationColors.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/Viewport.h"
#include "engine/Log.h"
#include "globals.h"
#include "nav/Receiver.h"
#include "nav/StationRadio.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

// How much of the window the stations and the aircraft may be apart for "show both stations" to
// keep trying a closer zoom: each try zooms out by this factor.
constexpr double kFitZoomStep = 0.94;

// Where the stations stand on a first visit, from the map's centre.
constexpr double kNav1FromCentreX = 100, kNav1FromCentreY = -300;
constexpr double kNav2FromCentreX = -200, kNav2FromCentreY = 100;

// The throttle near the lower right corner of the map window, the turn buttons just below it (their
// touch areas clear of the head's at its lowest stop, the row of three inside the window).
constexpr double kSliderFromRight = 90;    // the head is 112 wide, the row of turn buttons 167
constexpr double kSliderFromBottom = 290;  // the slider's centre; its travel and head reach 143 either way
constexpr double kTurnButtonsBelowSlider = 180;

}  // namespace

double LateralNavScene::mapScale(const std::string& platformName) {
    return platformName == "ios" ? 8.0 : 3.2;
}

// ---------------------------------------------------------------------------------------------------
// Building the view

void LateralNavScene::makeParts() { beginParts<Parts>(); }

void LateralNavScene::layOut(const TrainerWindow& w) {
    const double k = mapScale(platformName());
    mapWidth_ = (w.width() + mapExtraWidth) * k;
    mapHeight_ = w.height() * k;
    mode_ = receiverMode();
}

double LateralNavScene::aircraftHeight() const {
    return mode_ == nav::ReceiverMode::Realistic ? kRealisticCruiseFeet / feetPerMapUnit : 0;
}

// The map in its viewport; the stations, then the aircraft above them, where everything was left or
// at the first-visit places (every move is clamped to the map).
void LateralNavScene::buildWorld(engine::Group& view) {
    Parts& p = *partsAs<Parts>();
    const TrainerWindow& w = window();
    p.mapArea = MapArea::create(mapWidth_, mapHeight_, gridSpacing, MapArea::Options{true});
    p.viewport = Viewport::create(p.mapArea, w.width(), w.height());
    p.viewport->name = "mapWindow";
    p.viewport->x = w.left + w.width() / 2;
    p.viewport->y = w.top + w.height() / 2;
    view.insert(p.viewport);

    p.nav1Station = Navstation::create(NavstationOptions::numbered(1));
    p.nav2Station = Navstation::create(NavstationOptions::numbered(2));
    // Each station keeps its ident and frequencies from visit to visit (drawn on the first).
    const nav::StationRadio radio1 = nav::loadStationRadio(settings(), "nav1");
    p.nav1Station->setRadio(radio1);
    p.nav2Station->setRadio(nav::loadStationRadio(settings(), "nav2", &radio1));
    p.mapArea->insert(p.nav1Station);
    p.mapArea->insert(p.nav2Station);
    // Where a VOR's cone of confusion reaches down to the aircraft's height, so that the NAV flag
    // over the station is not a surprise.
    const double cone = nav::coneOfConfusionRadius(aircraftHeight());
    p.nav1Station->showConeFootprint(cone);
    p.nav2Station->showConeFootprint(cone);
    p.airplane = Airplane::create();
    p.mapArea->insert(p.airplane->topDownSprite);

    const double cx = mapWidth_ / 2, cy = mapHeight_ / 2;
    p.airplane->moveTo(settingNumber("airplaneX", cx), settingNumber("airplaneY", cy));
    p.nav1Station->moveTo(settingNumber("nav1X", cx + kNav1FromCentreX),
                          settingNumber("nav1Y", cy + kNav1FromCentreY));
    p.nav2Station->moveTo(settingNumber("nav2X", cx + kNav2FromCentreX),
                          settingNumber("nav2Y", cy + kNav2FromCentreY));
    // Where the view opens is settled once the controls over it are built (openView).
    p.viewport->centerOn(p.airplane->topDownSprite.get());
}

// NAV1 (HSI) on top, the heading indicator in the middle, NAV2 (VOR) at the bottom.
void LateralNavScene::buildInstruments(InstrumentPanel& panel) {
    Parts& p = *partsAs<Parts>();
    p.hdgIndicator = HDGIndicator::create();
    NavDisplayOptions nav1Options, nav2Options;
    nav1Options.stationColor = stationColors(1).onDisplay;
    nav2Options.stationColor = stationColors(2).onDisplay;
    nav1Options.mode = nav2Options.mode = mode_;
    nav1Options.aircraftHeight = nav2Options.aircraftHeight =
        forThisView<LateralNavScene>([](LateralNavScene& s) { return s.aircraftHeight(); });
    p.nav1Display =
        NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.nav1Station), 2, "1", nav1Options);
    p.nav1Display->name = "NavDisplay1";
    p.nav2Display =
        NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.nav2Station), 1, "2", nav2Options);
    p.nav2Display->name = "NavDisplay2";
    panel.insertInstrument(p.hdgIndicator, 2);
    panel.insertInstrument(p.nav1Display, 1);
    panel.insertInstrument(p.nav2Display, 3);
}

// The chrome's default layout is this trainer's; the labels show both DME distances.
void LateralNavScene::layOutChrome(TrainerChromeLayout&, InfoLabelsOptions&) {}

void LateralNavScene::placeFlightControls(TrainerChrome& chrome) {
    const TrainerWindow& w = window();
    chrome.placeFlightControls({w.right - kSliderFromRight, w.bottom - kSliderFromBottom},
                               kTurnButtonsBelowSlider);
}

void LateralNavScene::connectWorld() {
    Parts& p = *partsAs<Parts>();
    p.nav1Station->addOnMovedObserver(forThisView(&LateralNavScene::navstationDidMove));
    p.nav2Station->addOnMovedObserver(forThisView(&LateralNavScene::navstationDidMove));
    p.airplane->topDownSprite->addTapListener(forThisView<LateralNavScene>(
        [](LateralNavScene& s, const engine::TapEvent& e) { return s.pointAtStation(e); }));
}

double LateralNavScene::startHeading() { return settingNumber("HDG", 0); }

void LateralNavScene::applyStoredFace(NavDisplay& display, const std::string& key,
                                      const std::string& fallback) {
    const std::string face = settingString(key, fallback);
    if (display.setType(face)) return;
    engine::print("LateralNavScene: " + key + " \"" + face + "\" is not a face, showing " + fallback);
    display.setType(fallback);
}

// Each station follows its display's face; the display hands the course on to its station.
void LateralNavScene::restoreInstruments() {
    Parts& p = *partsAs<Parts>();
    applyStoredFace(*p.nav1Display, "nav1DispType", "HSI");
    applyStoredFace(*p.nav2Display, "nav2DispType", "RMI");
    p.nav1Station->setVORSectorsON(settingBool("VOR1SectorsVisibile", false));
    p.nav2Station->setVORSectorsON(settingBool("VOR2SectorsVisibile", false));
    p.nav1Display->setOBS(fix360(settingNumber("nav1OBS", 0)));
    p.nav2Display->setOBS(fix360(settingNumber("nav2OBS", 0)));
}

MapArea& LateralNavScene::planMap() { return *partsAs<Parts>()->mapArea; }

// ---------------------------------------------------------------------------------------------------
// What leaving saves

void LateralNavScene::writeTrainerSettings(engine::store::Table& t) {
    const Parts& p = *partsAs<Parts>();
    // Where the aircraft ends up: a glide home after a test may still be under way.
    const engine::Point plane = FindCorrectAircraft::settledPosition(*p.airplane);
    t["airplaneX"] = plane.x;
    t["airplaneY"] = plane.y;
    t["HDG"] = p.airplane->getHDG();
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
}

// ---------------------------------------------------------------------------------------------------
// The test: station 1 moves to each question; NAV2 reads the question too.

void LateralNavScene::prepareTest(FindCorrectAircraft::Options& o) {
    Parts& p = *partsAs<Parts>();
    const engine::Point plane = p.airplane->getLateralXY();
    beforeTest_ = UserPlaces{plane.x, plane.y, p.airplane->getHDG(), p.nav1Station->x, p.nav1Station->y};
    o.navStation = p.nav1Station;
    o.shouldMoveNavStation = true;
    o.displays = {p.nav1Display, p.nav2Display};
    o.coveredAreas =
        FindCorrectAircraft::coveredBy({chrome()->dropDownBtn, chrome()->topBar, chrome()->labels});
    o.mapUnitsPerNM = mapUnitsPerNM;
}

void LateralNavScene::testEnded(bool) { beforeTest_.reset(); }

// ---------------------------------------------------------------------------------------------------
// Position

void LateralNavScene::updateNavInstruments() {
    Parts* p = partsAs<Parts>();
    if (!p) return;
    p->nav1Display->update();
    p->nav2Display->update();
    // The DME reads the slant range from the aircraft's height where it has one.
    const double up = aircraftHeight();
    auto miles = [&](const NavDisplay& d) {
        return roundAndTrunc(nav::dmeDistance(d.distanceInPixels(), up, mode_) * feetPerMapUnit / feetPerNM,
                             1);
    };
    TrainerChrome& c = *p->chrome;
    c.labels->setDME(1, miles(*p->nav1Display));
    c.labels->setDME(2, miles(*p->nav2Display));
}

// ---------------------------------------------------------------------------------------------------
// The view through the map window

std::vector<clearview::Body> LateralNavScene::aircraftBodies(std::optional<engine::Point> plan) const {
    const Parts& p = *parts();
    const TrainerWindow& w = window();
    const engine::Bounds win{w.left, w.top, w.right, w.bottom};
    // Its picture lies within the circle its width draws, whatever the heading.
    clearview::Body b = clearview::bodyOf(*p.airplane->topDownSprite, win, Airplane::kTopDownSize / 2);
    if (plan) b.at = p.viewport->contentOf(*plan);
    return {b};
}

clearview::Range LateralNavScene::viewRange(double beyond) const {
    return parts()->viewport->scrollRange(beyond);
}

void LateralNavScene::scrollView(engine::Point d, double ms) {
    partsAs<Parts>()->viewport->scrollBy(d.x, d.y, ms);
}

clearview::Body LateralNavScene::stationBody(const Navstation& station) const {
    const TrainerWindow& w = window();
    const engine::Bounds b = station.markerBounds();
    return {{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2},
            b.width() / 2,
            b.height() / 2,
            {w.left, w.top, w.right, w.bottom}};
}

// Whether the view, as it stands now, can be scrolled to show all of `bodies` clear of the controls;
// if so, where its canvas would stand.
std::optional<engine::Point> LateralNavScene::canvasShowing(
    const std::vector<clearview::Body>& bodies) const {
    const Parts& p = *parts();
    const auto d = clearview::nearest(bodies, chrome()->coveredAreas(), {}, p.viewport->scrollRange());
    if (!d) return std::nullopt;
    const double z = p.viewport->zoomLayer->contentTransform().scaleX();
    return engine::Point{p.viewport->canvas->x + d->x / z, p.viewport->canvas->y + d->y / z};
}

// The aircraft and station 1 where both fit at the zoom the view opens with, else the aircraft; after
// a rebuild, the view that was kept.
void LateralNavScene::openView() {
    Parts& p = *partsAs<Parts>();
    const engine::Point a = p.airplane->getLateralXY();
    p.viewport->centerCanvasAtPoint((a.x + p.nav1Station->x) / 2, (a.y + p.nav1Station->y) / 2);
    std::vector<clearview::Body> both = aircraftBodies(std::nullopt);
    both.push_back(stationBody(*p.nav1Station));
    if (auto at = canvasShowing(both)) {
        p.viewport->moveTo(p.viewport->zoom(), *at);
        return;
    }
    p.viewport->centerOn(p.airplane->topDownSprite.get());
    keepAircraftClear();
}

// The zoom and the map point at the window's centre: the same place stays in the middle of the new
// window.
nlohmann::json LateralNavScene::keptOverRebuild() const {
    const Viewport& vp = *parts()->viewport;
    const engine::Point middle = vp.localToContent(0, 0);
    const engine::Point c = vp.canvas->contentToLocal(middle.x, middle.y);
    return {{"zoom", vp.zoom()}, {"x", c.x}, {"y", c.y}};
}

void LateralNavScene::restoreAfterRebuild(const nlohmann::json& carried,
                                          const std::vector<TrailPoints>& trails) {
    TrainerScene::restoreAfterRebuild(carried, trails);
    if (!carried.is_object()) return;
    Viewport& vp = *partsAs<Parts>()->viewport;
    vp.scaleTo(carried.value("zoom", 1.0));
    vp.centerCanvasAtPoint(carried.value("x", 0.0), carried.value("y", 0.0));
}

void LateralNavScene::recentre() {
    Parts& p = *partsAs<Parts>();
    const double z0 = p.viewport->zoom();
    const engine::Point c0{p.viewport->canvas->x, p.viewport->canvas->y};
    // Worked out on the view itself, then put back and glided to.
    p.viewport->moveTo(z0, c0);
    p.viewport->centerOn(p.airplane->topDownSprite.get());
    keepAircraftClear();
    const engine::Point target{p.viewport->canvas->x, p.viewport->canvas->y};
    p.viewport->moveTo(z0, c0);
    p.viewport->moveTo(z0, target, kViewGlideMs);
}

// Both stations and the aircraft at the closest zoom that shows them all clear of the controls; where
// no zoom does, both stations without the aircraft; where not even that, the farthest zoom on the
// middle between the stations.
void LateralNavScene::showStations() {
    Parts& p = *partsAs<Parts>();
    Viewport& vp = *p.viewport;
    const double z0 = vp.zoom();
    const engine::Point c0{vp.canvas->x, vp.canvas->y};
    auto fitAt = [&](bool withAircraft) -> std::optional<std::pair<double, engine::Point>> {
        const engine::Point a = p.airplane->getLateralXY();
        for (double z = Viewport::kMaxZoom;; z = std::max(Viewport::kMinZoom, z * kFitZoomStep)) {
            vp.moveTo(z, c0);
            engine::Bounds span;
            span.add(engine::Point{p.nav1Station->x, p.nav1Station->y});
            span.add(engine::Point{p.nav2Station->x, p.nav2Station->y});
            if (withAircraft) span.add(a);
            vp.centerCanvasAtPoint((span.xMin + span.xMax) / 2, (span.yMin + span.yMax) / 2);
            std::vector<clearview::Body> bodies{stationBody(*p.nav1Station), stationBody(*p.nav2Station)};
            if (withAircraft) bodies.push_back(aircraftBodies(std::nullopt).front());
            if (auto at = canvasShowing(bodies)) return std::make_pair(z, *at);
            if (z <= Viewport::kMinZoom) return std::nullopt;
        }
    };
    auto fit = fitAt(true);
    if (!fit) fit = fitAt(false);
    if (!fit) {
        vp.moveTo(Viewport::kMinZoom, c0);
        vp.centerCanvasAtPoint((p.nav1Station->x + p.nav2Station->x) / 2,
                               (p.nav1Station->y + p.nav2Station->y) / 2);
        fit = std::make_pair(Viewport::kMinZoom, engine::Point{vp.canvas->x, vp.canvas->y});
    }
    vp.moveTo(z0, c0);
    vp.moveTo(fit->first, fit->second, kViewGlideMs);
}

// The tools glide down under the opened bar (and back up when it closes) over whatever the map shows
// there. Where they now stand over a station that was in plain view, the view glides the least that
// takes it out from under them, keeping the aircraft and the other stations in plain view, within the
// map's edges; where no such move exists (the map's edge is there) it stays.
void LateralNavScene::toolsMoved() {
    Parts& p = *partsAs<Parts>();
    if (isTestMode || !chrome()) return;
    const TrainerChrome& c = *chrome();
    const std::vector<engine::Bounds> covered = c.coveredAreas();
    const std::vector<engine::Bounds> tools = clearview::coveredBy({c.toolGroup});
    const std::vector<engine::Bounds> others = c.coveredBesidesTools();
    const engine::Bounds win{window().left, window().top, window().right, window().bottom};
    auto overlaps = [](const engine::Bounds& a, const engine::Bounds& b) {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    };
    auto under = [&](const clearview::Body& b, const std::vector<engine::Bounds>& boxes) {
        const engine::Bounds box{b.at.x - b.halfWidth, b.at.y - b.halfHeight, b.at.x + b.halfWidth,
                                 b.at.y + b.halfHeight};
        for (const engine::Bounds& o : boxes)
            if (overlaps(box, o)) return true;
        return false;
    };
    auto whole = [&](const clearview::Body& b) {
        return b.at.x - b.halfWidth >= win.xMin && b.at.x + b.halfWidth <= win.xMax &&
               b.at.y - b.halfHeight >= win.yMin && b.at.y + b.halfHeight <= win.yMax;
    };
    std::vector<clearview::Body> keep;
    bool toolsOverStation = false;
    for (const Navstation* s : {p.nav1Station.get(), p.nav2Station.get()}) {
        if (!s->isVisible) continue;
        const clearview::Body b = stationBody(*s);
        if (!whole(b)) continue;
        // Under the tools only, or under nothing: the tools' move is what hid it.
        if (under(b, others)) continue;
        toolsOverStation = toolsOverStation || under(b, tools);
        keep.push_back(b);
    }
    if (!toolsOverStation) return;
    for (const clearview::Body& a : aircraftBodies(std::nullopt))
        if (whole(a) && !under(a, others)) keep.push_back(a);
    const auto d = clearview::nearest(keep, covered, {}, p.viewport->scrollRange());
    if (d) scrollView(*d, kViewGlideMs);
}

bool LateralNavScene::pointAtStation(const engine::TapEvent& e) {
    const Parts* p = parts();
    if (isTestMode || !p) return false;  // the test handles taps on the aircraft itself
    if (e.numTaps == 1)
        setHDGDelegate(p->nav1Display->brgTo);
    else if (e.numTaps == 2)
        setHDGDelegate(p->nav2Display->brgTo);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The driver's view of the screen

void LateralNavScene::publishTrainerState(nlohmann::json& s) const {
    const TrainerChrome* c = chrome();
    s["topBarShowing"] = c && c->topBar->isShowing();
    s["helpOpen"] = openHelpView() != nullptr;
    s["windPanelOpen"] = c && c->isWindPanelOpen();
    s["test"] = FindCorrectAircraft::publishedState();
}

std::shared_ptr<LateralNavScene> newLateralNavSceneObject() { return std::make_shared<LateralNavScene>(); }

std::shared_ptr<engine::Scene> newLateralNavScene() { return newLateralNavSceneObject(); }

}  // namespace app
