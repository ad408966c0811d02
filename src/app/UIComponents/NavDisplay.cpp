#include "UIComponents/NavDisplay.h"

#include <algorithm>
#include <cmath>

#include "UIComponents/InstrumentParts.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

using engine::Color;
using engine::Point;

namespace {

const char* flagName(NavDisplay::Flag f) {
    switch (f) {
        case NavDisplay::Flag::TO:
            return "TO";
        case NavDisplay::Flag::FROM:
            return "FROM";
        case NavDisplay::Flag::NAV:
            return "NAV";
    }
    return "NAV";
}

// A red warning box with a white word, centred on (x, y).
engine::GroupPtr newWarningFlag(engine::Group* parent, const std::string& word, double x, double y) {
    auto g = engine::newGroup(parent);
    g->x = x;
    g->y = y;
    auto box = engine::newRect(g.get(), 0, 0, 40, 20);
    box->setFillColor(instrument::kFlagRed);
    auto t = engine::newText(g.get(), word, 0, 0, "systemBold", 15);
    t->setColor(Color::rgb(1, 1, 1));
    return g;
}

// A light-grey needle of the given length drawn from a hinge group's origin along (dx, dy).
engine::GroupPtr newHingedNeedle(engine::Group* parent, double hingeX, double hingeY, double dx, double dy) {
    auto hinge = engine::newGroup(parent);
    hinge->x = hingeX;
    hinge->y = hingeY;
    auto line = engine::newLine(hinge.get(), {{0, 0}, {dx, dy}});
    line->setStrokeColor(instrument::kNeedleGrey);
    line->setStrokeWidth(3);
    return hinge;
}

}  // namespace

std::shared_ptr<NavDisplay> NavDisplay::create(NavAircraft aircraft, std::weak_ptr<NavStationLike> station,
                                               int initialFaceIndex, std::string titleSuffix,
                                               Options options) {
    std::shared_ptr<NavDisplay> d(new NavDisplay());
    d->aircraft_ = std::move(aircraft);
    d->station_ = std::move(station);
    d->titleSuffix_ = std::move(titleSuffix);
    d->options_ = std::move(options);
    d->build(initialFaceIndex);
    return d;
}

void NavDisplay::build(int initialFaceIndex) {
    name = "NavDisplay";
    if (options_.isILS) {
        faceList = {"VOR", "HSI"};
        if (options_.GSStation.expired()) engine::print("must provide GS Station if ILS!");
        if (auto st = station_.lock()) OBS = st->LocalizerCRS();
    } else {
        faceList = {"VOR", "HSI", "ADF", "RMI"};
    }
    // An index outside the list would leave the display without a face: bring it into range.
    initialFaceIndex = std::clamp(initialFaceIndex, 1, int(faceList.size()));

    const Color white = Color::rgb(1, 1, 1);

    instrument::newBezel(this)->name = "bezel";

    // The card group: the card, the course group and (RMI) the bearing needle turn together.
    cardGroup = engine::newGroup(this);
    cardGroup->name = "cardGroup";
    compassCard = engine::newImage(cardGroup.get(), "images/compassCard.png", instrument::kCardSize,
                                   instrument::kCardSize);
    compassCard->name = "compassCard";

    courseGroup = engine::newGroup(cardGroup.get());
    courseGroup->name = "courseGroup";
    auto dots = engine::newImage(courseGroup.get(), "images/VORDots.png");
    dots->name = "deviationDots";
    verticalDots = engine::newImage(courseGroup.get(), "images/VORDots.png");
    verticalDots->name = "verticalDots";
    verticalDots->rotation = 90;
    GSFlag = newWarningFlag(courseGroup.get(), "GS", -50, 10);
    GSFlag->name = "GSFlag";
    auto ring = engine::newCircle(courseGroup.get(), 0, 0, 4);
    ring->name = "centerRing";
    ring->setFillColor(Color::rgb(0, 0, 0, 0));
    ring->setStrokeColor(white);
    ring->setStrokeWidth(2);
    TOFlag = engine::newImage(courseGroup.get(), "images/VORFlag.png");
    TOFlag->name = "TOFlag";
    TOFlag->y = -20;
    FROMFlag = engine::newImage(courseGroup.get(), "images/VORFlag.png");
    FROMFlag->name = "FROMFlag";
    FROMFlag->y = 20;
    FROMFlag->rotation = 180;
    NAVFlag = newWarningFlag(courseGroup.get(), "NAV", 15, -30);
    NAVFlag->name = "NAVFlag";
    HSINeedle = engine::newImage(courseGroup.get(), "images/HSINeedle.png", 6, 91);
    HSINeedle->name = "HSINeedle";
    HSIOBS = engine::newImage(courseGroup.get(), "images/HSIOBS.png", 12, 156);
    HSIOBS->name = "HSIOBS";

    bearingNeedle = engine::newImage(cardGroup.get(), "images/RMINeedle.png");
    bearingNeedle->name = "bearingNeedle";

    // The CDI needle hangs from a hinge near the top; the glide-slope needle reaches right from the left.
    VORNeedle = newHingedNeedle(this, 0, -107, 0, 170);
    VORNeedle->name = "VORNeedle";
    GSNeedle = newHingedNeedle(this, -90, 0, 170, 0);
    GSNeedle->name = "GSNeedle";

    HSIFrame = engine::newGroup(this);
    HSIFrame->name = "HSIFrame";
    HSIFrame->xScale = HSIFrame->yScale = kFrameScale;
    GSPointer = engine::newRect(HSIFrame.get(), 100, 0, 20, 7);
    GSPointer->name = "GSPointer";
    GSPointer->setFillColor(Color::rgb(0.2, 0.9, 0.3));
    auto area = engine::newImage(HSIFrame.get(), "images/navDispArea.png", 250, 250);
    area->name = "navDispArea";
    GSScale = engine::newGroup(HSIFrame.get());
    GSScale->name = "GSScale";
    auto gsWord = engine::newText(GSScale.get(), "GS", 108, -58, "systemBold", 12);
    gsWord->setColor(white);
    for (int i = -2; i <= 2; ++i) {
        auto dot = engine::newImage(GSScale.get(), "images/HSIGSDot.png");
        dot->x = 112;
        dot->y = 20.0 * i;
        dot->xScale = dot->yScale = 0.8;
    }

    instrument::newIndexTicks(this);

    knob = engine::newGroup(this);
    knob->name = "knob";
    knob->x = kKnobX;
    knob->y = kKnobY;
    auto knobFace = engine::newCircle(knob.get(), 0, 0, kKnobRadius);
    knobFace->setFillColor(Color::rgb(0, 0, 0));
    knobFace->setStrokeColor(white);
    knobFace->setStrokeWidth(2);
    knobLabel = engine::newText(knob.get(), "OBS", 0, 0, "systemBold", 18);
    knobLabel->name = "knobLabel";
    knobLabel->setColor(white);

    instrument::newHeadingMarker(this)->name = "marker";

    // In the frame's top-left corner, clear of its rounded edge.
    title = engine::newText(this, "", -kFrameHalf + 6, -kFrameHalf + 3, "system", 18);
    title->name = "title";
    title->setColor(white);
    title->anchorX = 0;
    title->anchorY = 0;

    faceSwitch = engine::newImage(this, "images/navaidTypeSwitch.png", 30, 19);
    faceSwitch->name = "faceSwitch";
    faceSwitch->anchorX = 1;
    faceSwitch->anchorY = 1;
    faceSwitch->x = kFrameHalf;
    faceSwitch->y = kFrameHalf;

    // Touch handling. Every handler reaches the display through a weak pointer.
    std::weak_ptr<NavDisplay> weak = sharedAs<NavDisplay>();
    auto dragOn = [weak](engine::DisplayObject* target) {
        return [weak, target](const engine::TouchEvent& e) {
            auto self = weak.lock();
            if (!self) return false;
            engine::TouchEvent ev = e;
            ev.target = target;
            return self->dragOBS(ev);
        };
    };
    knob->addTouchListener(dragOn(knob.get()));
    cardGroup->addTouchListener(dragOn(cardGroup.get()));
    knob->addTapListener([weak](const engine::TapEvent&) {
        auto self = weak.lock();
        if (!self || self->isILS()) return false;  // on an ILS display the knob has no tap action
        // A short twist of the knob ends like a tap; it was meant as a turn, not as a request to centre.
        if (self->knobTouchTurned_) return true;
        self->computeBearing();
        self->setOBS(fix360(self->brgTo));
        return true;
    });
    faceSwitch->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->nextFace();
        return true;
    });
    addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        if (!self || e.numTaps != 2) return false;
        self->nextFace();
        return true;
    });

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{
            {"type", self->getType()},
            {"navDispIndex", self->navDispIndex},
            {"faceList", self->faceList},
            {"OBS", self->OBS},
            {"ADFHdg", self->ADFHdg},
            {"brgTo", self->brgTo},
            {"brgFrom", self->brgFrom},
            {"courseDeviation", self->courseDeviation},
            {"cdiDeflection", self->cdiDeflection},
            {"glidePathAngle", self->glidePathAngle},
            {"flag", flagName(self->flag_)},
            {"GSFlag", self->GSFlagShown()},
            {"cardFollowsHeading", self->cardFollowsHeading},
            {"cardRotation", self->cardGroup->rotation},
            {"courseRotation", self->courseGroup->rotation},
            {"isILS", self->isILS()},
            {"title", self->title->text()},
        };
    };

    setType(faceList[size_t(initialFaceIndex - 1)]);
    update();
}

engine::Bounds NavDisplay::localBounds() const { return {-kFrameHalf, -kFrameHalf, kFrameHalf, kFrameHalf}; }

double NavDisplay::heading() const {
    auto sprite = aircraft_.topDownSprite.lock();
    return sprite ? sprite->rotation : 0;
}

Point NavDisplay::aircraftPosition() const {
    auto sprite = aircraft_.topDownSprite.lock();
    return sprite ? Point{sprite->x, sprite->y} : Point{};
}

void NavDisplay::computeBearing() {
    auto sprite = aircraft_.topDownSprite.lock();
    auto st = station_.lock();
    if (!sprite || !st) return;
    brgTo = bearingTo({sprite->x, sprite->y}, st->stationPosition());
    brgFrom = fix360(brgTo + 180);
}

double NavDisplay::bearingTo(Point a, Point s) {
    // Direction of the station-to-aircraft vector from east, turned into the compass bearing from the
    // aircraft back to the station; kept in 90..450 as the trainers expect.
    return calcBRGTo(a.x, a.y, s.x, s.y) + 270;
}

void NavDisplay::computeGlidePath() {
    auto antenna = options_.GSStation.lock();
    auto profile = aircraft_.profileSprite.lock();
    if (!antenna || !profile) return;
    double phi = engine::toDegrees(std::atan2(antenna->y - profile->y, antenna->x - profile->x));
    glidePathAngle = roundAndTrunc(phi, 1);
}

NavDisplay::Indication NavDisplay::indicationFor(double brgTo, double course) {
    Indication out;
    // Course minus the radial the aircraft is on, folded so that the sign tells on which side of the
    // aircraft the selected course lies whether flying to or from the station.
    double d = course - brgTo + 180;
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    if (d > 90)
        d = 180 - d;
    else if (d < -90)
        d = -d - 180;
    out.courseDeviation = d;
    out.cdiDeflection = d > 10 ? 50 : (d < -10 ? -50 : 5 * d);  // five units per degree, full scale at 10

    const double brgFrom = fix360(brgTo + 180);
    double lo = fix360(course - 90) + 5;
    double hi = fix360(course + 90) - 5;
    if (withinRange(brgFrom, lo, hi))
        out.flag = Flag::FROM;
    else if (withinRange(brgFrom - 180, lo, hi))
        out.flag = Flag::TO;
    else
        out.flag = Flag::NAV;
    return out;
}

NavDisplay::Reading NavDisplay::readingAt(Point position, double hdg) const {
    Reading r;
    r.face = getType();
    auto st = station_.lock();
    if (!st) return r;
    const Point s = st->stationPosition();
    const double brg = bearingTo(position, s);
    const Indication ind = indicationFor(brg, OBS);
    r.cdiDeflection = ind.cdiDeflection;
    r.flag = ind.flag;
    r.needle = r.face == "ADF" ? fix360(brg - hdg) : fix360(brg);
    r.distance = std::hypot(position.x - s.x, position.y - s.y);
    return r;
}

void NavDisplay::updateIndications() {
    const Indication ind = indicationFor(brgTo, OBS);
    courseDeviation = ind.courseDeviation;
    cdiDeflection = ind.cdiDeflection;
    flag_ = ind.flag;
    HSINeedle->x = cdiDeflection;
    VORNeedle->rotation = -cdiDeflection / 2;
    TOFlag->isVisible = flag_ == Flag::TO;
    FROMFlag->isVisible = flag_ == Flag::FROM;
    NAVFlag->isVisible = flag_ == Flag::NAV;

    if (options_.isILS) {
        double phi = glidePathAngle;
        if (phi > -27 && phi < 27) {
            double e = 4 * (phi - 3);  // four needle degrees (or pointer units) per degree off the path
            GSNeedle->rotation = setToWithinLimits(e, -27, 27);
            GSPointer->y = setToWithinLimits(e, -40, 40);
        }
        GSFlag->isVisible = phi > 28 && phi < 180;
    } else {
        GSFlag->isVisible = false;
    }
}

bool NavDisplay::GSFlagShown() const { return GSFlag && GSFlag->isVisible; }

void NavDisplay::update() {
    computeBearing();
    computeGlidePath();
    updateIndications();
    double hdg = heading();
    if (cardFollowsHeading) cardGroup->rotation = -hdg;
    const std::string type = getType();
    if (type == "RMI")
        bearingNeedle->rotation = brgTo;  // on the card
    else if (type == "ADF")
        bearingNeedle->rotation = brgTo - hdg;  // on the instrument: relative bearing
}

bool NavDisplay::setOBS(double course) {
    if (!options_.isILS) OBS = course;  // an ILS display stays on the localizer course
    courseGroup->rotation = course;
    if (getType() == "VOR") cardGroup->rotation = -course;
    knobLabel->rotation = course;
    if (auto st = station_.lock()) st->setOBS(course);
    updateIndications();
    return true;
}

bool NavDisplay::setADFHdg(double heading) {
    ADFHdg = heading;
    if (getType() == "ADF") cardGroup->rotation = -heading;
    knobLabel->rotation = heading;
    return true;
}

std::optional<int> NavDisplay::getNavaidTypeNumFromStr(const std::string& face) const {
    for (size_t i = 0; i < faceList.size(); ++i)
        if (faceList[i] == face) return int(i + 1);
    return std::nullopt;
}

std::string NavDisplay::getType() const {
    if (navDispIndex < 1 || navDispIndex > int(faceList.size())) return "";
    return faceList[size_t(navDispIndex - 1)];
}

bool NavDisplay::setType(const std::string& face) {
    auto index = getNavaidTypeNumFromStr(face);
    if (!index) return false;
    navDispIndex = *index;
    const bool ndb = face == "ADF" || face == "RMI";
    if (auto st = station_.lock()) st->setType(ndb ? "NDB" : "VOR");
    cardFollowsHeading = face == "HSI" || face == "RMI";
    if (face == "VOR")
        cardGroup->rotation = -OBS;
    else if (face == "HSI")
        cardGroup->rotation = -(aircraft_.getHDG ? aircraft_.getHDG() : heading());
    else if (face == "ADF")
        setADFHdg(ADFHdg);
    title->setText(face + titleSuffix_);
    courseGroup->rotation = OBS;
    showFaceElements();
    update();
    return true;
}

void NavDisplay::showFaceElements() {
    const std::string face = getType();
    const bool vor = face == "VOR", hsi = face == "HSI", adf = face == "ADF", rmi = face == "RMI";
    const bool ils = options_.isILS;

    courseGroup->isVisible = vor || hsi;
    HSINeedle->isVisible = hsi;
    HSIOBS->isVisible = hsi;
    HSIFrame->isVisible = hsi;
    GSScale->isVisible = hsi && ils;
    GSPointer->isVisible = hsi && ils;
    VORNeedle->isVisible = vor;
    verticalDots->isVisible = vor && ils;
    GSNeedle->isVisible = vor && ils;

    // The bearing needle turns with the card on the RMI; on the ADF it sits on top of the instrument.
    bearingNeedle->isVisible = adf || rmi;
    if (rmi && bearingNeedle->parent() != cardGroup.get()) cardGroup->insert(bearingNeedle);
    if (adf && bearingNeedle->parent() != this) insert(bearingNeedle);
    if (adf) toFront(bearingNeedle.get());

    knob->isVisible = !rmi;
    knobLabel->setText(adf ? "HDG" : "OBS");
    // The label points at the value the knob sets on this face.
    knobLabel->rotation = adf ? ADFHdg : courseGroup->rotation;
}

void NavDisplay::nextFace() {
    int next = navDispIndex + 1;
    if (next > int(faceList.size())) next = 1;
    setType(faceList[size_t(next - 1)]);
}

double NavDisplay::distanceInPixels() const {
    auto st = station_.lock();
    if (!st || aircraft_.topDownSprite.expired()) return 0;
    Point a = aircraftPosition(), s = st->stationPosition();
    return std::hypot(a.x - s.x, a.y - s.y);
}

bool NavDisplay::dragOBS(const engine::TouchEvent& e) {
    const std::string face = getType();
    engine::DisplayObject* target = e.target;
    const bool onKnob = target == knob.get();
    if (!onKnob && target != cardGroup.get()) return false;
    const bool ending = e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled;

    if (ending) {
        if (drag_.active && drag_.touchId == e.id) {
            engine::rt().setFocus(nullptr, e.id);
            drag_.active = false;
            if (onKnob) knobTouchTurned_ = drag_.turned;
        }
        return true;
    }
    if (e.phase == engine::TouchPhase::Began && onKnob) knobTouchTurned_ = false;
    // The card is round: a touch on the corners of its square image is not on it.
    if (e.phase == engine::TouchPhase::Began && !onKnob && !instrument::onRoundFace(*cardGroup, {e.x, e.y}))
        return false;
    if (face == "RMI") return true;  // nothing to turn on the RMI

    // Knob turns about the knob's centre, the card about the instrument's.
    Point centre = instrument::contentOrigin(onKnob ? *knob : *cardGroup);
    double angle = instrument::touchAngle(centre, {e.x, e.y});

    if (e.phase == engine::TouchPhase::Began) {
        if (drag_.active && drag_.touchId != e.id) return true;  // one finger at a time
        engine::rt().setFocus(target, e.id);
        drag_.active = true;
        drag_.touchId = e.id;
        drag_.target = target;
        drag_.startValue = face == "ADF" ? ADFHdg : courseGroup->rotation;
        drag_.startAngle = angle;
        drag_.turned = false;
        return true;
    }
    // Moved.
    if (!drag_.active || drag_.touchId != e.id || drag_.target != target) return true;
    double delta = instrument::wrapDelta(angle - drag_.startAngle);
    // The card follows the finger on the VOR and ADF faces; on the HSI the course arrow does.
    if (face != "HSI" && !onKnob) delta = -delta;
    double value = fix360(drag_.startValue + delta);
    if (delta != 0) drag_.turned = true;
    if (face == "ADF")
        setADFHdg(value);
    else
        setOBS(value);
    return true;
}

}  // namespace app
