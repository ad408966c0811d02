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
// The height factor's note: dark on the earth strip, in from the window's lower left corner.
const engine::Color kScaleNoteColor = engine::Color::rgb(0.12, 0.06, 0);
constexpr double kScaleNoteFromLeft = 8, kScaleNoteAboveBottom = 11, kScaleNoteSize = 13;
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

double PanableWorld::runwayThresholdAt(double W, double H) {
    return localizerAntennaAt(W, H).x - LocStation::kAntennaFraction * kLocFallbackW + kPavedFrom;
}

double PanableWorld::touchdownXAt(double W, double H, double feetPerUnit) {
    const double tan3 = std::tan(kGlidePathDegrees * engine::kPi / 180);
    return runwayThresholdAt(W, H) + kThresholdCrossingFeet / tan3 / feetPerUnit;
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

    // On the window above the world, not in it: it stays in its corner while the world pans.
    heightScaleLabel = engine::newText(this, "", -w / 2 + kScaleNoteFromLeft, H - kScaleNoteAboveBottom,
                                       "systemBold", kScaleNoteSize);
    heightScaleLabel->name = "heightScaleLabel";
    heightScaleLabel->anchorX = 0;
    heightScaleLabel->setColor(kScaleNoteColor);
    heightScaleLabel->isVisible = false;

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
    touchdownPoint->x = touchdownXAt(W, H, scale_.feetPerUnit);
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
            s["feetPerUnit"] = self->scale_.feetPerUnit;
            s["feetPerUnitUp"] = self->scale_.feetPerUnitUp;
            s["touchdownX"] = self->touchdownPoint->x;
            s["thresholdX"] = self->runwayThresholdX();
        }
        return s;
    };

    setWorldX(0);
}

double PanableWorld::runwayThresholdX() const { return runwayThresholdAt(W_, H_); }
double PanableWorld::runwayEndX() const {
    return locStation->x - LocStation::kAntennaFraction * kLocFallbackW + kPavedTo;
}

// The glide path ends on its origin and rises westwards, towards the approach.
void PanableWorld::setGlidePathFromTouchdown(bool fromTouchdown, const WorldScale& scale) {
    fromTouchdown_ = fromTouchdown;
    scale_ = fromTouchdown ? scale : WorldScale{};
    const double tan3 = std::tan(kGlidePathDegrees * engine::kPi / 180);
    if (!fromTouchdown) {
        touchdownPoint->x = touchdownXAt(W_, H_, scale_.feetPerUnit);
        const engine::Point o{GSStation->x, GSStation->y};
        const double a = kGlidePathDegrees * engine::kPi / 180;
        glidePath->setPoints(
            {{o.x - kGlidePathLength * std::cos(a), o.y - kGlidePathLength * std::sin(a)}, o});
        heightScaleLabel->isVisible = false;
        return;
    }
    touchdownPoint->x = touchdownXAt(W_, H_, scale_.feetPerUnit);
    const engine::Point o{touchdownPoint->x, touchdownPoint->y};
    // Drawn at the slope the side view gives it, out to the west end or the view's top edge.
    const double slope = tan3 * scale_.heightFactor();
    const double run = std::fmin(o.x, o.y / slope);
    glidePath->setPoints({{o.x - run, o.y - run * slope}, o});
    const double factor = scale_.heightFactor();
    heightScaleLabel->isVisible = std::fabs(factor - 1) > 1e-9;
    heightScaleLabel->setText("height x" + formatNumber(factor));
}

double PanableWorld::glidePathFeetAt(double x) const {
    const double tan3 = std::tan(kGlidePathDegrees * engine::kPi / 180);
    if (fromTouchdown_) return (touchdownPoint->x - x) * scale_.feetPerUnit * tan3;
    return (groundLevelY - GSStation->y) * scale_.feetPerUnitUp +
           (GSStation->x - x) * scale_.feetPerUnit * tan3;
}

void PanableWorld::setWorldX(double x, double beyond, double ms) {
    worldX = setToWithinLimits(x, w_ / 2 - W_ - beyond, -w_ / 2 + beyond);
    if (engine::Runtime::hasCurrent()) engine::rt().cancelTransitionsOf(worldLayer.get());
    if (!(ms > 0) || !engine::Runtime::hasCurrent()) {
        worldLayer->x = worldX;
        return;
    }
    // worldX is already where the glide ends.
    engine::TransitionParams t;
    t.time = ms;
    t.x = worldX;
    t.easing = engine::Easing::OutExpo;
    engine::to(worldLayer, t);
}

clearview::Range PanableWorld::panRange(double beyond) const {
    // From where the world is drawn now (a glide may be under way).
    const double at = worldLayer->x;
    return {w_ / 2 - W_ - beyond - at, -w_ / 2 + beyond - at, 0, 0};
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
