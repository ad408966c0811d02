#include "UIComponents/PanableWorld.h"

#include <cmath>

#include "UIComponents/Airplane.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

namespace {
const engine::Color kWindowBackground = engine::Color::rgb(0.2, 0.21, 0.23);
const engine::Color kEarth = engine::Color::rgb(0.8, 0.4, 0);
const engine::Color kGlidePathColor = engine::Color::rgb(1, 0.4, 0.4);
constexpr double kGlidePathStroke = 3;
constexpr double kGlidePathAlpha = 0.3;
// The paved runway in the runway picture (300 units wide), from its left edge.
constexpr double kPavedFrom = 47.5, kPavedTo = 272.5;
// The world's scale, both ways.
constexpr double kFeetPerUnit = 10;
// Where the runway images stand, from the middle of the world.
constexpr double kLocFromMiddleX = 147.5;
constexpr double kGSFromMiddleX = 28;
// Sizes of the asset files, used when one is missing so that the geometry stays right.
constexpr double kLocFallbackW = 300, kLocFallbackH = 60;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The localizer

std::shared_ptr<LocStation> LocStation::create() {
    auto loc = std::make_shared<LocStation>();
    loc->name = "locStation";
    loc->setPath(kImage);
    engine::Point size = engine::imageNaturalSize(kImage);
    if (size.x <= 0 || size.y <= 0) {
        engine::print(std::string("PanableWorld: ") + kImage + " is missing; the runway keeps its place");
        size = {kLocFallbackW, kLocFallbackH};
    }
    loc->setSize(size.x, size.y);
    // The antenna array stands just inside the image's east end.
    loc->anchorX = kAntennaFraction;
    loc->anchorY = 0.5;
    std::weak_ptr<LocStation> weak = loc;
    loc->stateProvider = [weak]() {
        nlohmann::json s = nlohmann::json::object();
        if (auto self = weak.lock()) {
            s["LocalizerCRS"] = self->LocalizerCRS();
            s["distanceInPixels"] = self->distanceInPixels();
        }
        return s;
    };
    return loc;
}

double LocStation::distanceInPixels() const {
    auto sprite = airplaneSprite_.lock();
    if (!sprite) return 0;
    const double dx = std::abs(sprite->x - x), dy = std::abs(sprite->y - y);
    return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------------------------------------------
// The world

engine::Point PanableWorld::localizerAntennaAt(double W, double H) {
    return {W / 2 + kLocFromMiddleX, H / 4};
}

engine::Point PanableWorld::GSAntennaAt(double W, double H) {
    return {W / 2 + kGSFromMiddleX, H / 2 - kGSHeight / 2 - 22};
}

std::shared_ptr<PanableWorld> PanableWorld::create(double worldWidth, double screenHeight,
                                                   double windowWidth) {
    std::shared_ptr<PanableWorld> world(new PanableWorld());
    world->W_ = worldWidth;
    world->H_ = screenHeight;
    world->w_ = windowWidth;
    world->build();
    return world;
}

void PanableWorld::build() {
    const double W = W_, H = H_, w = w_;
    name = "PanableWorld";
    clipWidth = w;
    clipHeight = 2 * H;

    windowBackground = engine::newRect(this, 0, 0, w, 2 * H);
    windowBackground->name = "windowBackground";
    windowBackground->setFillColor(kWindowBackground);

    worldLayer = engine::newGroup(this);
    worldLayer->name = "worldLayer";

    // The plan view, without grid; its contrail lies under the runway.
    mapArea = worldLayer->insert(MapArea::create(W, H / 2));
    locStation = mapArea->insert(LocStation::create());
    const engine::Point loc = localizerAntennaAt(W, H);
    locStation->x = loc.x;
    locStation->y = loc.y;

    // The profile view: a clipping box whose own origin is its centre, at world (0, H/2), so that its
    // coordinates are the world's moved up by H/2.
    profileArea = std::make_shared<ProfileArea>();
    profileArea->name = "profileArea";
    profileArea->clipWidth = 2 * W;
    profileArea->clipHeight = H;
    profileArea->x = 0;
    profileArea->y = H / 2;
    worldLayer->insert(profileArea);

    // The gradient is a thin strip stretched to the whole view.
    sky = engine::newImage(profileArea.get(), kSkyImage, W, H / 2);
    sky->name = "sky";
    sky->anchorX = sky->anchorY = 0;

    groundStrip = engine::newRect(profileArea.get(), 0, H / 2 - kGroundStripHeight, W, kGroundStripHeight);
    groundStrip->name = "groundStrip";
    groundStrip->anchorX = groundStrip->anchorY = 0;
    groundStrip->setFillColor(kEarth);

    GSStation = engine::newImage(profileArea.get(), kGSImage, kGSWidth, kGSHeight);
    GSStation->name = "GSStation";
    GSStation->anchorX = kGSAntennaX / kGSWidth;
    GSStation->anchorY = kGSAntennaY / kGSHeight;
    const engine::Point gs = GSAntennaAt(W, H);
    GSStation->x = gs.x;
    GSStation->y = gs.y;

    groundLevelY = groundLevelAt(W, H);
    touchdownPoint = engine::newGroup(profileArea.get());
    touchdownPoint->name = "touchdownPoint";
    touchdownPoint->x = runwayThresholdX() + kThresholdCrossingFeet / kFeetPerUnit /
                                                 std::tan(kGlidePathDegrees * engine::kPi / 180);
    touchdownPoint->y = groundLevelY;

    glidePath = engine::newLine(profileArea.get(), {});
    glidePath->name = "glidePath";
    setGlidePathFromTouchdown(false);
    glidePath->setStrokeWidth(kGlidePathStroke);
    glidePath->setStrokeColor(kGlidePathColor);
    glidePath->alpha = kGlidePathAlpha;

    profileArea->contrail = profileArea->insert(ContrailLayer::create());
    profileArea->contrail->name = "profileContrail";

    std::weak_ptr<PanableWorld> weak = std::static_pointer_cast<PanableWorld>(shared_from_this());
    worldLayer->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->pan(e) : false;
    });
    stateProvider = [weak]() {
        nlohmann::json s = nlohmann::json::object();
        if (auto self = weak.lock()) {
            s["worldX"] = self->worldX;
            s["leftEdgeWorldX"] = self->leftEdgeWorldX();
            s["worldWidth"] = self->W_;
            s["screenHeight"] = self->H_;
            s["windowWidth"] = self->w_;
            s["groundLevelY"] = self->groundLevelY;
        }
        return s;
    };

    setWorldX(0);
}

double PanableWorld::runwayThresholdX() const {
    return locStation->x - LocStation::kAntennaFraction * kLocFallbackW + kPavedFrom;
}
double PanableWorld::runwayEndX() const {
    return locStation->x - LocStation::kAntennaFraction * kLocFallbackW + kPavedTo;
}

// The glide path ends on its origin and rises westwards, towards the approach.
void PanableWorld::setGlidePathFromTouchdown(bool fromTouchdown) {
    const engine::Point o = fromTouchdown ? engine::Point{touchdownPoint->x, touchdownPoint->y}
                                          : engine::Point{GSStation->x, GSStation->y};
    const double a = kGlidePathDegrees * engine::kPi / 180;
    glidePath->setPoints({{o.x - kGlidePathLength * std::cos(a), o.y - kGlidePathLength * std::sin(a)}, o});
}

void PanableWorld::setWorldX(double x) {
    worldX = setToWithinLimits(x, w_ / 2 - W_, -w_ / 2);
    worldLayer->x = worldX;
}

bool PanableWorld::addAirplane(const std::shared_ptr<Airplane>& airplane) {
    if (!airplane || !airplane->profileSprite) {
        engine::print("PanableWorld: the aircraft needs its side view (useProfileSprite)");
        return false;
    }
    airplane_ = airplane;
    mapArea->insert(airplane->topDownSprite);
    profileArea->insert(airplane->profileSprite);
    locStation->airplaneSprite_ = airplane->topDownSprite;
    return true;
}

bool PanableWorld::pan(const engine::TouchEvent& e) {
    if (!engine::Runtime::hasCurrent()) return true;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            // One finger pans; a second changes nothing.
            if (finger_.claim(*worldLayer, e.id)) grabOffset_ = e.x - worldX;
            return true;
        case engine::TouchPhase::Moved:
            // Only sideways: a vertical motion of the finger does nothing.
            if (finger_.holds(e.id)) setWorldX(e.x - grabOffset_);
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            finger_.release(e.id);
            return true;
    }
    return true;
}

}  // namespace app
