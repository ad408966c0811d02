/*
 * Builds the DME screen and keeps its drawing and numbers in step with the aircraft's position. On
 * each entry create settles the geometry and buildScreen fills a fresh Parts; after that a drag,
 * or a panel opening over the aircraft, ends in update, which works out the triangle, the panel's
 * values and the labels from where the aircraft and the station stand. Parts live from create to
 * destroy, so update, the panel's handler and the popover methods test parts_ before touching
 * them. The key handlers run from the Did phase of show to the Will phase of hide.
 */
#include "scenes/DMEScene.h"

#include <cmath>

#include "UIComponents/InfoPopover.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

const engine::Color kTriangleRed = engine::Color::rgb(1.0, 0.42, 0.42);
const engine::Color kGroundBrown = engine::Color::bytes(122, 84, 50);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Building the view

void DMEScene::create(engine::Group& view, const nlohmann::json&) {
    const VisibleScreen now = DMEGeometry::screenArea();
    auto same = [](const VisibleScreen& a, const VisibleScreen& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    };
    // The empty case is tested first because the comparison reads through geometry_. With an
    // unchanged screen the earlier geometry is used again.
    if (!geometry_ || !same(geometry_->screen, now)) geometry_ = DMEGeometry::compute();
    buildScreen(view);
}

void DMEScene::buildScreen(engine::Group& view) {
    parts_ = std::make_shared<Parts>();
    currentView_.begin();
    auto self = shared_from_this();
    Parts& p = *parts_;
    const DMEGeometry& g = *geometry_;
    const VisibleScreen& s = g.screen;
    view.name = "DMEScene";
    // Held weakly, so the view's provider does not keep the scene alive; once the scene is gone it
    // reports an empty object.
    std::weak_ptr<DMEScene> weakSelf = weak_from_this();
    view.stateProvider = [weakSelf]() {
        auto self = weakSelf.lock();
        return self ? self->publishedState() : nlohmann::json::object();
    };

    // 1. Sky above the ground line, ground below it.
    auto sky = engine::newImage(&view, "images/skyGradient.png", s.width, g.groundY - s.top);
    sky->name = "sky";
    // With the anchor at 0, x and y mark the top left corner, so an image of height groundY - top
    // ends exactly on the ground line.
    sky->anchorX = sky->anchorY = 0;
    sky->x = s.left;
    sky->y = s.top;
    auto ground = engine::newRect(&view, s.left, g.groundY, s.width, s.bottom() - g.groundY);
    ground->name = "ground";
    ground->anchorX = ground->anchorY = 0;
    ground->setFillColor(kGroundBrown);

    // 2. The triangle.
    p.triangleGroup = engine::newGroup(&view);
    p.triangleGroup->name = "triangle";
    // Has no points yet; the update() that ends this method supplies them.
    p.triangle = engine::newLine(p.triangleGroup.get(), {});
    p.triangle->name = "trianglePath";
    p.triangle->setStrokeColor(kTriangleRed);
    p.triangle->setStrokeWidth(triangleWidth);
    {
        std::weak_ptr<engine::Line> weakLine = p.triangle;
        p.triangleGroup->stateProvider = [weakLine]() {
            nlohmann::json pts = nlohmann::json::array();
            if (auto line = weakLine.lock())
                for (const auto& pt : line->points()) pts.push_back({pt.x, pt.y});
            return nlohmann::json{{"points", pts}};
        };
    }

    // 3. The aircraft at the centre of the content area, 4. the station on the ground line.
    p.aircraft = DMEAircraft::create();
    p.aircraft->x = s.centerX;
    p.aircraft->y = s.centerY;
    view.insert(p.aircraft);
    p.station = engine::newImage(&view, "images/VORTACStation.png", stationWidth, stationHeight);
    p.station->name = "station";
    // These coordinates are also the triangle's station corner: update reads them back from the
    // image, not from the geometry.
    p.station->x = g.stationX;
    p.station->y = g.groundY;

    // 5. The side panel, open.
    p.panel = DMESidePanel::create(g, forThisView(self, [](DMEScene&) { goBack(); }),
                                   forThisView(self, [](DMEScene& s) { s.openExplanation(); }));
    view.insert(p.panel);
    // The panel starts open, so the open limit holds until onPanelOpenClose changes it. Below,
    // half the aircraft's size is taken off because its position is its centre: with a width of 80
    // and a right limit of 900, x could reach 860. The lower limit is the ground line itself, with
    // no half height taken off.
    p.leftLimit = g.openLeftLimit();
    // The whole aircraft stays on the screen, below its top edge and left of its right edge.
    p.aircraft->limits = {p.leftLimit, g.rightLimit - DMEAircraft::kWidth / 2,
                          g.topLimit + DMEAircraft::kHeight / 2, g.groundY};

    // 6. The labels beside the triangle.
    p.labels = DMEAircraftLabels::create(g.groundY, s);
    p.labels->setLeftEdge(p.leftLimit);
    view.insert(p.labels);

    // Connected only now that every part exists, because update writes to the triangle, the panel
    // and the labels.
    p.aircraft->addDragMovedEvent(forThisView(self, [](DMEScene& s) { s.update(); }));
    p.panel->addPanelOpenCloseObserver(
        forThisView(self, [](DMEScene& s, bool open) { s.onPanelOpenClose(open); }));
    update();
}

// ---------------------------------------------------------------------------------------------------
// Updating

void DMEScene::update() {
    if (!parts_) return;
    Parts& p = *parts_;
    const double xa = p.aircraft->x, ya = p.aircraft->y;
    const double xs = p.station->x, ys = p.station->y;

    // The path runs from the aircraft down the slant side to the station, along the ground to the
    // point under the aircraft, then back up. An aircraft at (300, 100) and a station at (500,
    // 400) give (300, 100), (500, 400), (300, 400), (300, 100).
    std::vector<engine::Point> pts{{xa, ya}, {xs, ys}};
    // Straight above the station the triangle folds into its upright side (a millionth of a unit
    // is only the noise of a screen edge that is not a whole number).
    if (std::abs(xa - xs) > 1e-6) {
        pts.push_back({xa, ys});
        pts.push_back({xa, ya});
    }
    p.triangle->setPoints(std::move(pts));

    // Kept in Parts so that the panel, the labels and publishedState all give the same figures.
    p.shown = shownDistances(xa, ya, xs, ys);
    p.panel->updateLabels(p.shown.altitude, p.shown.slantRange, p.shown.groundDistance);
    p.labels->update(p.shown, p.aircraft.get(), p.station.get());
}

// Moves the left limit for dragging and for the labels together. With an open limit of 350, an
// aircraft at 200 is moved to 350 and the values are worked out again; one at 400 stays, and
// closing never moves it.
void DMEScene::onPanelOpenClose(bool open) {
    if (!parts_ || !geometry_) return;
    Parts& p = *parts_;
    p.leftLimit = open ? geometry_->openLeftLimit() : geometry_->closedLeftLimit();
    p.aircraft->limits.left = p.leftLimit;
    p.labels->setLeftEdge(p.leftLimit);
    // An opened panel pushes the aircraft out from under it.
    if (open && p.aircraft->x < p.leftLimit) {
        p.aircraft->x = p.leftLimit;
        update();
    }
}

// ---------------------------------------------------------------------------------------------------
// The explanation

void DMEScene::openExplanation() {
    // Does nothing without a built view or a running engine, and a second press while the popover
    // is open does not stack another on it.
    if (!parts_ || isPopoverOpen() || !engine::Runtime::hasCurrent() || !view()) return;
    const engine::Display& d = engine::display();
    InfoPopoverOptions o;
    o.title = kExplanationTitle;
    o.contentURL = kExplanationURL;
    o.width = 0.8 * d.contentWidth;
    o.height = 0.8 * d.contentHeight;
    auto popover = InfoPopover::create(o);
    view()->insert(popover);
    // Open until it closes by any means: its close mark, the overlay, the back key or leaving.
    parts_->popover = popover;
}

// A popover that no longer exists counts as closed, and so does one that still exists but reports
// itself closed.
bool DMEScene::isPopoverOpen() const {
    if (!parts_) return false;
    auto popover = parts_->popover.lock();
    return popover && popover->isOpen();
}

// Harmless to repeat: hide and destroy both call it, and the second call finds an empty pointer.
void DMEScene::closePopover() {
    if (!parts_) return;
    if (auto popover = parts_->popover.lock()) popover->close();
    parts_->popover.reset();
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void DMEScene::show(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Did) return;
    auto self = shared_from_this();
    keys_.start(forThisView(self, [](DMEScene& s, const std::string& key) { s.onKey(key); }));
    escape_.start(forThisView(self, [](DMEScene& s) {
        s.onEscape();
        return true;
    }));
}

void DMEScene::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Will) return;
    closePopover();
    keys_.stop();
    escape_.stop();
}

void DMEScene::onEscape() {
    if (isPopoverOpen())
        closePopover();
    else
        goBack();
}

void DMEScene::destroy() {
    // Must come before the reset, since the popover is reached through parts_.
    closePopover();
    parts_.reset();
    currentView_.end();
}

// Only "back" is used up by an open popover; "menu" leaves at once, and hide then closes the
// popover.
void DMEScene::onKey(const std::string& key) {
    if (key == "back" && isPopoverOpen()) {
        closePopover();
        return;
    }
    if (key == "back" || key == "menu") goBack();
}

// After destroy the geometry is still reported, while the panel, limit, popover and distance
// entries are absent.
nlohmann::json DMEScene::publishedState() const {
    nlohmann::json j = nlohmann::json::object();
    if (geometry_) {
        const DMEGeometry& g = *geometry_;
        j["geometry"] = {{"safeInset", g.safeInset},
                         {"panelWidth", g.panelWidth},
                         {"rightLimit", g.rightLimit},
                         {"topLimit", g.topLimit},
                         {"groundY", g.groundY},
                         {"stationX", g.stationX},
                         {"openLeftLimit", g.openLeftLimit()},
                         {"closedLeftLimit", g.closedLeftLimit()}};
    }
    if (parts_) {
        const Parts& p = *parts_;
        j["panelOpen"] = p.panel->isOpen();
        j["leftDragLimit"] = p.leftLimit;
        j["popoverOpen"] = isPopoverOpen();
        j["distances"] = {{"altitude", p.shown.altitude},
                          {"slantRange", p.shown.slantRange},
                          {"groundDistance", p.shown.groundDistance}};
    }
    return j;
}

// The scene has to be owned by a shared_ptr, because buildScreen and show call shared_from_this.
std::shared_ptr<engine::Scene> newDMEScene() { return std::make_shared<DMEScene>(); }

}  // namespace app
