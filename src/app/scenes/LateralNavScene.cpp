#include "scenes/LateralNavScene.h"

#include "UIComponents/Airplane.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/Viewport.h"
#include "engine/Log.h"
#include "globals.h"
#include "nav/StationRadio.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

// NAV2 is told from NAV1 on the map by its cyan tints.
const engine::Color kNav2VORTint = engine::Color::rgb(0, 0.4, 0.4, 1);
const engine::Color kNav2NDBTint = engine::Color::rgb(0, 0.8, 0.8, 1);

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

    NavstationOptions nav1Options;
    nav1Options.id = "Nav1";
    p.nav1Station = Navstation::create(nav1Options);
    NavstationOptions nav2Options;
    nav2Options.id = "Nav2";
    nav2Options.VORTint = kNav2VORTint;
    nav2Options.NDBTint = kNav2NDBTint;
    p.nav2Station = Navstation::create(nav2Options);
    // Each station keeps its ident and frequencies from visit to visit (drawn on the first).
    const nav::StationRadio radio1 = nav::loadStationRadio(settings(), "nav1");
    p.nav1Station->setRadio(radio1);
    p.nav2Station->setRadio(nav::loadStationRadio(settings(), "nav2", &radio1));
    p.mapArea->insert(p.nav1Station);
    p.mapArea->insert(p.nav2Station);
    p.airplane = Airplane::create();
    p.mapArea->insert(p.airplane->topDownSprite);

    const double cx = mapWidth_ / 2, cy = mapHeight_ / 2;
    p.airplane->moveTo(settingNumber("airplaneX", cx), settingNumber("airplaneY", cy));
    p.nav1Station->moveTo(settingNumber("nav1X", cx + kNav1FromCentreX),
                          settingNumber("nav1Y", cy + kNav1FromCentreY));
    p.nav2Station->moveTo(settingNumber("nav2X", cx + kNav2FromCentreX),
                          settingNumber("nav2Y", cy + kNav2FromCentreY));
    p.viewport->centerOn(p.airplane->topDownSprite.get());
}

// NAV1 (HSI) on top, the heading indicator in the middle, NAV2 (VOR) at the bottom.
void LateralNavScene::buildInstruments(InstrumentPanel& panel) {
    Parts& p = *partsAs<Parts>();
    p.hdgIndicator = HDGIndicator::create();
    NavDisplayOptions options;
    options.mode = receiverMode();
    p.nav1Display =
        NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.nav1Station), 2, "1", options);
    p.nav1Display->name = "NavDisplay1";
    p.nav2Display =
        NavDisplay::create(p.airplane, std::weak_ptr<NavStationLike>(p.nav2Station), 1, "2", options);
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
    TrainerChrome& c = *p->chrome;
    c.labels->setDME(1, roundAndTrunc(p->nav1Display->distanceInPixels() * feetPerMapUnit / feetPerNM, 1));
    c.labels->setDME(2, roundAndTrunc(p->nav2Display->distanceInPixels() * feetPerMapUnit / feetPerNM, 1));
}

void LateralNavScene::keepAircraftInView() {
    Parts& p = *partsAs<Parts>();
    p.viewport->keepInView(p.airplane->topDownSprite.get());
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
