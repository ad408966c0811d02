/*
 * Builds a radio station's marker on the map and keeps its picture in step with its type, course,
 * radio identity and position. The navaid type decides which symbol shows, which identity the
 * radio tag carries and whether a tap can switch the sector lines. Touches reach the symbol group,
 * pass a hit test, and then either drag the station through moveTo, which notifies the observers,
 * or toggle the sectors. The child objects must exist before the type, tints or course are set, so
 * build makes them first.
 */
#include "UIComponents/Navstation.h"

#include <cmath>

#include "UIComponents/MapArea.h"
#include "UIComponents/StationColors.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

// One station colour serves both tints and the label: numbered(2) gives id "Nav2", number "2" and
// the map colour of station 2.
NavstationOptions NavstationOptions::numbered(int n) {
    NavstationOptions o;
    o.id = "Nav" + std::to_string(n);
    o.number = std::to_string(n);
    const engine::Color c = stationColors(n).onMap;
    o.VORTint = o.NDBTint = o.labelColor = c;
    return o;
}

namespace {
const engine::Color kCourseLineColor = engine::Color::rgb(0.59, 0.59, 0.78);
const engine::Color kAbeamLineColor = engine::Color::rgb(0.78, 0.59, 0.59);
const engine::Color kAmbiguityColor = engine::Color::rgb(1, 0.59, 0.59);
const engine::Color kPointerColor = engine::Color::rgb(0, 0, 0.78);
// Faint enough to leave the grid and the rose readable, clear enough to be found.
const engine::Color kConeFill = engine::Color::rgb(0.86, 0.2, 0.16, 0.14);
const engine::Color kConeEdge = engine::Color::rgb(0.78, 0.16, 0.12, 0.55);

// A line of length len through the origin, turned clockwise from vertical by `turn` degrees. The line
// itself is drawn vertical and the object rotated, so its box stays one line thin.
void addSectorLine(engine::Group* parent, double len, double turn, double stroke, engine::Color color,
                   const char* name) {
    auto l = engine::newLine(parent, {{0, -len / 2}, {0, len / 2}});
    l->rotation = turn;
    l->setStrokeWidth(stroke);
    l->setStrokeColor(color);
    l->name = name;
}
}  // namespace

// The shared pointer must own the station before build runs, because build calls shared_from_this,
// which throws on an unowned object.
std::shared_ptr<Navstation> Navstation::create(Options options) {
    std::shared_ptr<Navstation> station(new Navstation());
    station->build(options);
    return station;
}

void Navstation::build(const Options& options) {
    name = options.id.empty() ? "navstation" : options.id;
    // The callbacks below are stored inside the station's own tree, so a strong pointer in them
    // would keep the station alive for ever.
    std::weak_ptr<Navstation> weak = std::static_pointer_cast<Navstation>(shared_from_this());

    symbolGroup = engine::newGroup(this);
    symbolGroup->name = "symbolGroup";

    NDBSymbol = engine::newImage(symbolGroup.get(), "images/NDBSymbol.png", kNDBSize, kNDBSize);
    NDBSymbol->name = "NDBSymbol";

    VORGroup = engine::newGroup(symbolGroup.get());
    VORGroup->name = "VORGroup";
    // Starts hidden with radius 0; showConeFootprint supplies the size and the visibility
    // together.
    coneFootprint = engine::newCircle(VORGroup.get(), 0, 0, 0);
    coneFootprint->name = "coneFootprint";
    coneFootprint->setFillColor(kConeFill);
    coneFootprint->setStrokeColor(kConeEdge);
    coneFootprint->setStrokeWidth(1.5);
    coneFootprint->isVisible = false;
    compassRose = engine::newImage(VORGroup.get(), "images/compassRose.png", kRoseSize, kRoseSize);
    compassRose->name = "compassRose";

    VORSectors = engine::newGroup(VORGroup.get());
    VORSectors->name = "VORSectors";
    VORSectors->alpha = kSectorsAlpha;
    // Long enough to cross the whole map from anywhere on it.
    const double len = 6 * engine::display().contentWidth;
    // These angles are relative to the selected course, since setOBS rotates the whole group. With
    // a course of 30 the lines lie at 30 (course), 120 (abeam), 115 and 125 (ambiguity, 5 degrees
    // either side of abeam).
    addSectorLine(VORSectors.get(), len, 0, 4, kCourseLineColor, "courseLine");
    addSectorLine(VORSectors.get(), len, 90, 2, kAbeamLineColor, "abeamLine");
    addSectorLine(VORSectors.get(), len, 85, 4, kAmbiguityColor, "ambiguityLine1");
    addSectorLine(VORSectors.get(), len, 95, 4, kAmbiguityColor, "ambiguityLine2");
    // Apex away from the station, just outside the rose.
    coursePointer = engine::newPolygon(VORSectors.get(), 0, -kPointerDistance, {{-10, 5}, {10, 5}, {0, -5}});
    coursePointer->setFillColor(kPointerColor);
    coursePointer->name = "coursePointer";

    VORSymbol = engine::newImage(VORGroup.get(), "images/VORSymbol.png", kVORSymbolSize, kVORSymbolSize);
    VORSymbol->name = "VORSymbol";

    RadioIdentLabelStyle tag;
    tag.identSize = 14;
    tag.frequencySize = 11;
    tag.stacked = true;
    tag.identColor = engine::Color::rgb(0.1, 0.12, 0.3);
    tag.frequencyColor = engine::Color::rgb(0.1, 0.12, 0.3);
    tag.boxFill = engine::Color::rgb(1, 1, 1, 0.75);
    tag.boxStroke = engine::Color::rgb(0.1, 0.12, 0.3, 0.8);
    radioTag = insert(RadioIdentLabel::create(tag));
    radioTag->name = "radioTag";
    radioTag->x = kTagX;
    radioTag->y = kTagY;
    fitForFinger(*radioTag);

    // Has to follow the creation of both symbols, whose visibility it sets without a null check.
    setType(options.navaidType);
    buildLabel(options);

    symbolGroup->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    symbolGroup->addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        return self ? self->onTap(e) : false;
    });

    // Without a tint the images keep their own colours and the course pointer keeps kPointerColor.
    if (options.VORTint) {
        const auto& c = *options.VORTint;
        setTint("VOR", c.r, c.g, c.b, c.a);
    }
    if (options.NDBTint) {
        const auto& c = *options.NDBTint;
        setTint("NDB", c.r, c.g, c.b, c.a);
    }

    // OBS is dumped as null while no course is set, and coneRadius appears only while the
    // footprint is shown.
    stateProvider = [weak]() {
        nlohmann::json s = nlohmann::json::object();
        if (auto self = weak.lock()) {
            s["navaidType"] = self->navaidType;
            s["OBS"] = self->OBS ? nlohmann::json(*self->OBS) : nlohmann::json(nullptr);
            s["sectorsVisible"] = self->getVORSectorsVisibility();
            if (self->coneFootprint->isVisible) s["coneRadius"] = self->coneFootprint->radius();
        }
        return s;
    };
}

// Any name other than "NDB" selects the VOR. navaidType must be assigned before the tag is
// refreshed, because radioIdentity reads it.
void Navstation::setType(const std::string& type) {
    const bool ndb = type == "NDB";
    VORGroup->isVisible = !ndb;
    NDBSymbol->isVisible = ndb;
    navaidType = ndb ? "NDB" : "VOR";
    refreshRadioTag();
}

// One stored radio answers for either type, so changing the type changes the identity without
// another setRadio. Until a radio is set there is none.
std::optional<nav::NavaidIdentity> Navstation::radioIdentity() const {
    if (!radio_) return std::nullopt;
    return radio_->as(navaidType == "NDB" ? nav::NavaidKind::NDB : nav::NavaidKind::VOR);
}

void Navstation::setRadio(const nav::StationRadio& radio) {
    radio_ = radio;
    refreshRadioTag();
}

void Navstation::refreshRadioTag() {
    if (radioTag) radioTag->setIdentity(radioIdentity());
}

// The sectors turn by the stored, normalised value, so the picture and the dumped OBS agree.
void Navstation::setOBS(double degrees) {
    OBS = fix360(degrees);
    VORSectors->rotation = *OBS;
}

void Navstation::setVORSectorsON(bool visible) { VORSectors->isVisible = visible; }

// A radius of zero or less hides the footprint; the clamp keeps a negative one from reaching the
// circle.
void Navstation::showConeFootprint(double radius) {
    coneFootprint->setRadius(std::max(radius, 0.0));
    coneFootprint->isVisible = radius > 0;
}

// This is the group's own flag, not what is on screen: as an NDB the sectors are hidden with
// VORGroup, yet the choice survives until the station is a VOR again.
bool Navstation::getVORSectorsVisibility() const { return VORSectors->isVisible; }

// Without a map background the station stays put, no observer is called and the result is false.
// Otherwise the position is limited to the map: a symbol 40 wide on a map 1000 wide would keep x
// within 20 to 980.
bool Navstation::moveTo(double nx, double ny) {
    const engine::DisplayObject* bg = mapBackgroundOf(parent());
    if (!bg) {
        engine::print(kMissingMapBgMessage);
        return false;
    }
    const engine::Point map = mapBackgroundSize(*bg);
    // The VOR symbol stays on the map whatever the type; a larger NDB symbol may stick out a little.
    const double m = kVORSymbolSize / 2;
    x = setToWithinLimits(nx, m, map.x - m);
    y = setToWithinLimits(ny, m, map.y - m);
    // Callbacks may change the list while it is walked. The count taken beforehand leaves
    // observers added meanwhile for the next move, the second test stops if the list shrinks, and
    // the copy keeps the running callable alive if the vector reallocates.
    const size_t n = observers_.size();
    for (size_t i = 0; i < n && i < observers_.size(); ++i) {
        auto fn = observers_[i];
        fn();
    }
    return true;
}

// Empty functions are dropped here because calling one in moveTo would throw.
void Navstation::addOnMovedObserver(std::function<void()> callback) {
    if (callback) observers_.push_back(std::move(callback));
}

// Each type has its own tint, so colouring one leaves the other alone; unknown names do nothing.
// The number badge is not affected.
void Navstation::setTint(const std::string& type, double r, double g, double b, double a) {
    const auto c = engine::Color::rgb(r, g, b, a);
    if (type == "VOR") {
        VORSymbol->setTwoTone(c);
        compassRose->setTwoTone(c);
        coursePointer->setFillColor(c);
    } else if (type == "NDB") {
        // The NDB's dots are dark ink: a multiply would leave them dark whatever the colour.
        NDBSymbol->setTwoTone(c);
    }
}

// The number on a badge of the station's colour with a white rim, so that it reads over the rose, the
// grid and the sector lines (the ident and frequency stand on their own tag, right of the symbol).
void Navstation::buildLabel(const Options& o) {
    // With no number, label and its parts stay null, which is why the bounds and hit tests check
    // label first.
    if (o.number.empty()) return;
    label = engine::newGroup(symbolGroup.get());
    label->name = "stationLabel";
    label->x = kLabelOffset;
    // With an offset of 10 and a badge of 20, the label's origin would be (10, -20), and badge and
    // number would both be placed at (20, -20).
    label->y = -kLabelOffset - kBadgeSize / 2;
    numberBadge = engine::newRoundedRect(label.get(), kBadgeSize / 2, 0, kBadgeSize, kBadgeSize, 4);
    numberBadge->name = "numberBadge";
    numberBadge->setFillColor(o.labelColor);
    numberBadge->setStrokeColor(engine::Color::rgb(1, 1, 1));
    numberBadge->setStrokeWidth(1.5);
    numberText = engine::newText(label.get(), o.number, kBadgeSize / 2, 0, "systemBold", 15);
    numberText->name = "stationNumber";
    numberText->setColor(engine::Color::rgb(1, 1, 1));
    std::weak_ptr<Navstation> weak = sharedAs<Navstation>();
    label->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self || !self->label) return nlohmann::json::object();
        return nlohmann::json{{"number", self->numberText->text()}};
    };
}

// Covers the current symbol, the number badge and the tag if visible, in content coordinates. The
// rose, cone and sector lines are left out, so the box stays close to the marker itself.
engine::Bounds Navstation::markerBounds() const {
    engine::Bounds b = (navaidType == "NDB" ? NDBSymbol : VORSymbol)->contentBounds();
    if (label) b.add(labelBounds());
    if (radioTag && radioTag->effectiveVisible()) b.add(radioTag->contentBounds());
    return b;
}

engine::Bounds Navstation::labelBounds() const {
    engine::Bounds b;
    if (!label) return b;
    b.add(numberBadge->contentBounds());
    return b;
}

// Ignored for an NDB, whose sectors cannot be seen, so a tap there does not silently alter the
// VOR's setting.
void Navstation::toggleVORVectors() {
    if (navaidType != "VOR") return;
    setVORSectorsON(!getVORSectorsVisibility());
}

// Takes content coordinates and converts them for each object. Hidden objects do not count: the
// rose is no target on an NDB, nor the course pointer while the sectors are off.
bool Navstation::hitsSymbol(double cx, double cy) const {
    auto on = [cx, cy](const engine::DisplayObject& o) {
        return o.effectiveVisible() && o.hitLocal(o.contentToLocal(cx, cy));
    };
    // The sector lines cross the whole map: touches on them belong to the map, not the station.
    if (label && label->effectiveVisible() && labelBounds().contains({cx, cy})) return true;
    return on(*NDBSymbol) || on(*compassRose) || on(*VORSymbol) || on(*coursePointer);
}

bool Navstation::onTouch(const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            // A second finger landing during a drag is consumed but does not take over.
            if (finger_.isHeld()) return true;
            if (!hitsSymbol(e.x, e.y)) return false;
            finger_.claim(*symbolGroup, e.id);
            // Kept in the station's own frame, as the offset the finger should hold throughout the
            // drag.
            grab_ = contentToLocal(e.x, e.y);
            return true;
        }
        case engine::TouchPhase::Moved: {
            if (!finger_.holds(e.id)) return false;
            // Measured from the station's current place: the grab point stays under the finger, and after
            // stopping at an edge the station follows again without drift when the finger comes back.
            const engine::Point p = contentToLocal(e.x, e.y);
            // Grabbed at (3, 4) with the finger now at local (13, 4), the station moves 10 right,
            // which brings the finger back to (3, 4). Adding local differences to x and y relies
            // on the station itself being neither scaled nor rotated.
            moveTo(x + (p.x - grab_.x), y + (p.y - grab_.y));
            return true;
        }
        case engine::TouchPhase::Ended:
        // A cancelled touch ends the drag just as a lifted finger does; the station stays where it
        // was last moved.
        case engine::TouchPhase::Cancelled:
            return finger_.release(e.id);
    }
    return false;
}

bool Navstation::onTap(const engine::TapEvent& e) {
    // The hit test is repeated here because the listener's group also contains the long sector
    // lines, and a tap on those is left unhandled.
    if (!hitsSymbol(e.x, e.y)) return false;
    toggleVORVectors();
    return true;
}

}  // namespace app
