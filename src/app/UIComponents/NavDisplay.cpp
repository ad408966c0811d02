/*
 * Shows one radio navigation receiver with several interchangeable faces. The parts of all faces
 * are built once; setFace() picks the face, and showFaceElements() shows, hides and re-parents
 * them. update() reads the aircraft and station, stores bearing and glide path, and then moves
 * needles and flags from those stored values. Touches on the knob or card go through dragOBS() to
 * setOBS() or setADFHdg(), depending on the face. Aircraft sprites and stations are held weakly,
 * so each use must cope with their being gone.
 */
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
    // The line starts at the group's origin, so rotating the returned group swings the needle
    // about its hinge.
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
    // build() needs the shared pointer to exist already, since the listeners and the state
    // provider take weak pointers from it.
    d->build(initialFaceIndex);
    return d;
}

const char* NavDisplay::faceName(Face face) {
    switch (face) {
        case Face::VOR:
            return "VOR";
        case Face::HSI:
            return "HSI";
        case Face::ADF:
            return "ADF";
        case Face::RMI:
            return "RMI";
    }
    return "VOR";
}

// The match is exact, including case; an unknown name gives no value.
std::optional<NavDisplay::Face> NavDisplay::faceNamed(const std::string& name) {
    for (Face f : {Face::VOR, Face::HSI, Face::ADF, Face::RMI})
        if (name == faceName(f)) return f;
    return std::nullopt;
}

void NavDisplay::build(int initialFaceIndex) {
    name = "NavDisplay";
    if (options_.isILS) {
        // An ILS display has no bearing faces. Its course is taken from the station here, and
        // setOBS() leaves it alone afterwards.
        faces_ = {Face::VOR, Face::HSI};
        if (options_.GSStation.expired()) engine::print("must provide GS Station if ILS!");
        if (auto st = station_.lock()) OBS = st->LocalizerCRS();
    } else {
        faces_ = {Face::VOR, Face::HSI, Face::ADF, Face::RMI};
    }
    // An index outside the list would leave the display without a face: bring it into range.
    initialFaceIndex = std::clamp(initialFaceIndex, 1, int(faces_.size()));

    // The order matters: buildCard() makes the card and course groups that the next steps fill,
    // and setFace() at the end touches parts from all of them. Later children also lie above
    // earlier ones.
    buildCard();
    buildVORFace();
    buildCourseFlags();
    buildHSIFace();
    buildBearingFaces();
    buildKnobAndTitle();
    listenForTouches();
    publishState();

    setFace(faces_[size_t(initialFaceIndex - 1)]);
    update();
}

// The bezel, and the card group: the card, the course group and (RMI) the bearing needle turn
// together.
void NavDisplay::buildCard() {
    instrument::newBezel(this)->name = "bezel";
    cardGroup = engine::newGroup(this);
    cardGroup->name = "cardGroup";
    compassCard = engine::newImage(cardGroup.get(), "images/compassCard.png", instrument::kCardSize,
                                   instrument::kCardSize);
    compassCard->name = "compassCard";
    courseGroup = engine::newGroup(cardGroup.get());
    courseGroup->name = "courseGroup";
    auto dots = engine::newImage(courseGroup.get(), "images/VORDots.png");
    dots->name = "deviationDots";
}

// The CDI needle hangs from a hinge near the top; the glide-slope needle reaches right from the left
// over its upright row of dots.
void NavDisplay::buildVORFace() {
    verticalDots = engine::newImage(courseGroup.get(), "images/VORDots.png");
    verticalDots->name = "verticalDots";
    verticalDots->rotation = 90;
    // Hinged at -107 and 170 long, the needle ends at y = 63 when centred; the glide-slope needle
    // below ends at x = 80.
    VORNeedle = newHingedNeedle(this, 0, -107, 0, 170);
    VORNeedle->name = "VORNeedle";
    GSNeedle = newHingedNeedle(this, -90, 0, 170, 0);
    GSNeedle->name = "GSNeedle";
}

void NavDisplay::buildCourseFlags() {
    // The flags and the ring are children of the course group, so they turn with the selected
    // course and vanish with the group on the bearing faces.
    GSFlag = newWarningFlag(courseGroup.get(), "GS", -50, 10);
    GSFlag->name = "GSFlag";
    auto ring = engine::newCircle(courseGroup.get(), 0, 0, 4);
    ring->name = "centerRing";
    ring->setFillColor(Color::rgb(0, 0, 0, 0));
    ring->setStrokeColor(Color::rgb(1, 1, 1));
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
}

void NavDisplay::buildHSIFace() {
    HSINeedle = engine::newImage(courseGroup.get(), "images/HSINeedle.png", 6, 91);
    HSINeedle->name = "HSINeedle";
    HSIOBS = engine::newImage(courseGroup.get(), "images/HSIOBS.png", 12, 156);
    HSIOBS->name = "HSIOBS";

    // The frame belongs to the display and not to the course group, so the glide-slope scale and
    // pointer stay upright while the course turns.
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
    gsWord->setColor(Color::rgb(1, 1, 1));
    // Five dots, at y = -40, -20, 0, 20 and 40.
    for (int i = -2; i <= 2; ++i) {
        auto dot = engine::newImage(GSScale.get(), "images/HSIGSDot.png");
        dot->x = 112;
        dot->y = 20.0 * i;
        dot->xScale = dot->yScale = 0.8;
    }
}

void NavDisplay::buildBearingFaces() {
    // It starts out on the card; showFaceElements() moves it between the card and the display as
    // the face requires.
    bearingNeedle = engine::newImage(cardGroup.get(), "images/RMINeedle.png");
    bearingNeedle->name = "bearingNeedle";
}

// The index ticks, the knob, the heading marker, the title in the frame's top-left corner (clear of
// its rounded edge) and the face switch in the bottom-right one.
void NavDisplay::buildKnobAndTitle() {
    const Color white = Color::rgb(1, 1, 1);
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
    fitForFinger(*knob);

    instrument::newHeadingMarker(this)->name = "marker";

    // The text stays empty until setFace() writes the face's name and the suffix.
    title = engine::newText(this, "", -kFrameHalf + 6, -kFrameHalf + 3, "system", 18);
    title->name = "title";
    title->setColor(white);
    title->anchorX = 0;
    title->anchorY = 0;

    faceSwitch = engine::newImage(this, "images/navaidTypeSwitch.png", 30, 19);
    faceSwitch->name = "faceSwitch";
    // Anchored by its bottom-right corner, the icon lies inside the frame when that corner is put
    // on the frame's.
    faceSwitch->anchorX = 1;
    faceSwitch->anchorY = 1;
    faceSwitch->x = kFrameHalf;
    faceSwitch->y = kFrameHalf;

    // The icon is small on the panel's scale; its square grows into the frame's corner, away from
    // whatever stands beside the instrument.
    fitForFinger(*faceSwitch, 0.8, 0.8);
    radioLabel = insert(RadioIdentLabel::create());
    radioLabel->y = kIdentY;
    refreshRadioLabel();
}

// The station's ident and frequency as tuned now (a trainer station's frequency follows its type),
// right-aligned in the top-right corner.
void NavDisplay::refreshRadioLabel() {
    if (!radioLabel) return;
    auto st = station_.lock();
    // The identity is set before the width is read, so the right alignment fits the new text.
    // Without a station the label gets no identity.
    radioLabel->setIdentity(st ? st->radioIdentity() : std::nullopt);
    radioLabel->x = kIdentRight - radioLabel->labelWidth();
}

// Every handler reaches the display through a weak pointer.
void NavDisplay::listenForTouches() {
    std::weak_ptr<NavDisplay> weak = sharedAs<NavDisplay>();
    auto dragOn = [weak](engine::DisplayObject* target) {
        return [weak, target](const engine::TouchEvent& e) {
            auto self = weak.lock();
            if (!self) return false;
            engine::TouchEvent ev = e;
            // The copied event names the object the listener was added to, because dragOBS() tells
            // knob from card by comparing the target with those two.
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
        // The bearing is computed afresh, so the course matches the aircraft's present position.
        // Setting the course to the bearing to the station centres the deviation needle.
        self->computeBearing();
        self->setOBS(fix360(self->brgTo));
        return true;
    });
    faceSwitch->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->nextFace();
        return true;
    });
    // A double tap on the display changes the face as well; a single tap is reported as not
    // handled.
    addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        if (!self || e.numTaps != 2) return false;
        self->nextFace();
        return true;
    });
}

void NavDisplay::publishState() {
    // The display owns the provider, so the provider refers back to it weakly.
    std::weak_ptr<NavDisplay> weak = sharedAs<NavDisplay>();
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        nlohmann::json faces = nlohmann::json::array();
        for (Face f : self->faces_) faces.push_back(faceName(f));
        return nlohmann::json{
            {"type", self->getType()},
            {"navDispIndex", self->navDispIndex},
            {"faceList", faces},
            {"OBS", self->OBS},
            {"ADFHdg", self->ADFHdg},
            {"brgTo", self->brgTo},
            {"brgFrom", self->brgFrom},
            {"courseDeviation", self->courseDeviation},
            {"cdiDeflection", self->cdiDeflection},
            {"glidePathAngle", self->glidePathAngle},
            {"flag", nav::flagName(self->flag_)},
            {"GSFlag", self->GSFlagShown()},
            {"cardFollowsHeading", self->cardFollowsHeading},
            {"cardRotation", self->cardGroup->rotation},
            {"courseRotation", self->courseGroup->rotation},
            {"isILS", self->isILS()},
            {"mode", nav::receiverModeName(self->options_.mode)},
            {"title", self->title->text()},
        };
    };
}

// A fixed square about the origin: turning cards and swinging needles do not alter the size an
// instrument panel measures when it fits and centres the display.
engine::Bounds NavDisplay::localBounds() const { return {-kFrameHalf, -kFrameHalf, kFrameHalf, kFrameHalf}; }

double NavDisplay::aircraftHeight() const { return options_.aircraftHeight ? options_.aircraftHeight() : 0; }

double NavDisplay::heading() const {
    auto sprite = aircraft_.topDownSprite.lock();
    return sprite ? sprite->rotation : 0;
}

Point NavDisplay::aircraftPosition() const {
    auto sprite = aircraft_.topDownSprite.lock();
    return sprite ? Point{sprite->x, sprite->y} : Point{};
}

// When the aircraft or the station is gone, both bearings keep their last values.
void NavDisplay::computeBearing() {
    auto sprite = aircraft_.topDownSprite.lock();
    auto st = station_.lock();
    if (!sprite || !st) return;
    brgTo = nav::bearingTo({sprite->x, sprite->y}, st->stationPosition(), options_.mode);
    brgFrom = nav::radialFrom(brgTo);
}

// Uses the side-view sprite, while the bearing uses the top-down one. If the sprite or the antenna
// is gone, the last angle remains.
void NavDisplay::computeGlidePath() {
    auto antenna = options_.GSStation.lock();
    auto profile = aircraft_.profileSprite.lock();
    if (!antenna || !profile) return;
    glidePathAngle = nav::glidePathAngle({profile->x, profile->y}, {antenna->x, antenna->y}, options_.mode,
                                         options_.profileHeightScale);
}

// Works out what the display would read for a given position and heading without moving anything
// on it. Course, mode, face and aircraft height are still the display's own. Without a station
// only the face name is filled in.
NavDisplay::Reading NavDisplay::readingAt(Point position, double hdg) const {
    Reading r;
    r.face = getType();
    auto st = station_.lock();
    if (!st) return r;
    const Point s = st->stationPosition();
    const double brg = nav::bearingTo(position, s, options_.mode);
    const double ground = nav::distance(position, s), height = aircraftHeight();
    r.cdiDeflection = nav::cdiDeflection(nav::courseDeviation(OBS, brg), options_.mode, beam());
    r.flag = nav::courseFlag(OBS, brg, options_.mode, beam(), nav::inConeOfConfusion(ground, height));
    // The ADF needle is read against the nose of the aircraft, so the heading goes into it; the
    // other faces give the bearing itself, within one turn.
    r.needle = r.face == "ADF" ? nav::relativeBearing(brg, hdg) : fix360(brg);
    r.distance = nav::dmeDistance(ground, height, options_.mode);
    return r;
}

// Works from the stored brgTo and glidePathAngle, so a caller that has moved the aircraft must
// recompute them first, as update() does. setOBS() can call it directly because only the course
// has changed.
void NavDisplay::updateIndications() {
    courseDeviation = nav::courseDeviation(OBS, brgTo);
    cdiDeflection = nav::cdiDeflection(courseDeviation, options_.mode, beam());
    HSINeedle->x = cdiDeflection;
    // A deflection of 40 slides the HSI bar to x = 40 and turns the VOR needle by -20. The minus
    // sign is needed because the needle hangs down: a counterclockwise turn carries its tip to the
    // right, the same way as the bar.
    VORNeedle->rotation = -cdiDeflection / 2;

    // Only the realistic mode takes the area above the station into account here.
    const bool overhead = options_.mode == nav::ReceiverMode::Realistic &&
                          nav::inConeOfConfusion(distanceInPixels(), aircraftHeight());
    flag_ = nav::courseFlag(OBS, brgTo, options_.mode, beam(), overhead);
    // The three flags compare with one value, so at most one of them is visible.
    TOFlag->isVisible = flag_ == Flag::TO;
    FROMFlag->isVisible = flag_ == Flag::FROM;
    NAVFlag->isVisible = flag_ == Flag::NAV;

    if (options_.isILS) {
        // Outside the receiver's range the needles stay where they were.
        if (auto gs = nav::glideSlopeIndication(glidePathAngle, options_.mode)) {
            GSNeedle->rotation = gs->needle;
            GSPointer->y = gs->pointer;
        }
        GSFlag->isVisible = nav::glideSlopeFlag(glidePathAngle, options_.mode);
    } else {
        GSFlag->isVisible = false;
    }
}

bool NavDisplay::GSFlagShown() const { return GSFlag && GSFlag->isVisible; }

// Bearing and glide path must be refreshed before the indications that use them. The needle is
// turned last, from the same bearing and heading.
void NavDisplay::update() {
    refreshRadioLabel();
    computeBearing();
    computeGlidePath();
    updateIndications();
    double hdg = heading();
    if (cardFollowsHeading) cardGroup->rotation = -hdg;
    // On the RMI the card's own turn already takes the heading off: with heading 60 and bearing 90
    // the card stands at -60 and the needle at 90, so it appears 30 right of the top. On the ADF
    // the needle is not on the card, so the heading has to be allowed for in its angle.
    if (face_ == Face::RMI)
        bearingNeedle->rotation = brgTo;  // on the card
    else if (face_ == Face::ADF)
        bearingNeedle->rotation = nav::relativeBearing(brgTo, hdg);  // on the instrument
}

// On the VOR face the card turns back by as much as the course group turns forward: for course 90
// they stand at -90 and 90, which leaves the selected course at the top. On an ILS display the
// picture and the knob label turn, but the deviation is still measured from the unchanged OBS.
bool NavDisplay::setOBS(double course) {
    if (!options_.isILS) OBS = course;  // an ILS display stays on the localizer course
    courseGroup->rotation = course;
    if (face_ == Face::VOR) cardGroup->rotation = -course;
    knobLabel->rotation = course;
    if (auto st = station_.lock()) st->setOBS(course);
    updateIndications();
    return true;
}

// The value is kept on the other faces as well, so the ADF card can be restored when that face
// comes back.
bool NavDisplay::setADFHdg(double heading) {
    ADFHdg = heading;
    if (face_ == Face::ADF) cardGroup->rotation = -heading;
    knobLabel->rotation = heading;
    return true;
}

// Positions count from 1 in this display's own list, so "HSI" gives 2, while "ADF" gives no value
// on an ILS display.
std::optional<int> NavDisplay::getNavaidTypeNumFromStr(const std::string& name) const {
    const auto face = faceNamed(name);
    for (size_t i = 0; face && i < faces_.size(); ++i)
        if (faces_[i] == *face) return int(i + 1);
    return std::nullopt;
}

// False means that the name is unknown or the face is not in this display's list; nothing has
// changed then.
bool NavDisplay::setType(const std::string& name) {
    const auto face = faceNamed(name);
    return face && setFace(*face);
}

// The steps depend on each other. The station gets its type before the radio label is refreshed,
// because the frequency can follow the type. The course group is turned before showFaceElements(),
// which copies that angle to the knob label. cardFollowsHeading and face_ must be set before
// update(), which chooses by them what to rotate.
bool NavDisplay::setFace(Face face) {
    const auto at = std::find(faces_.begin(), faces_.end(), face);
    if (at == faces_.end()) return false;
    navDispIndex = int(at - faces_.begin()) + 1;
    face_ = face;
    const bool ndb = face == Face::ADF || face == Face::RMI;
    if (auto st = station_.lock()) st->setType(ndb ? "NDB" : "VOR");
    refreshRadioLabel();
    cardFollowsHeading = face == Face::HSI || face == Face::RMI;
    switch (face) {
        case Face::VOR:
            cardGroup->rotation = -OBS;
            break;
        case Face::HSI:
            cardGroup->rotation = -(aircraft_.getHDG ? aircraft_.getHDG() : heading());
            break;
        case Face::ADF:
            // Setting the same value again turns the card and the label back to it after another
            // face has moved them.
            setADFHdg(ADFHdg);
            break;
        case Face::RMI:
            break;  // the card follows the heading from the update below
    }
    title->setText(std::string(faceName(face)) + titleSuffix_);
    courseGroup->rotation = OBS;
    showFaceElements();
    update();
    return true;
}

// Visibility is derived afresh from the face and the ILS option, so nothing is left over from the
// face before. A new part that belongs to some faces only needs its line here.
void NavDisplay::showFaceElements() {
    const bool vor = face_ == Face::VOR, hsi = face_ == Face::HSI, adf = face_ == Face::ADF,
               rmi = face_ == Face::RMI;
    const bool ils = options_.isILS;

    // Hiding the group also hides its children: deviation dots, flags, ring and the HSI course
    // arrow.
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
    // The parent is checked so that the needle moves only when it is on the wrong one. Its
    // rotation is then relative to another parent, and the update() that follows in setFace() sets
    // it anew.
    if (rmi && bearingNeedle->parent() != cardGroup.get()) cardGroup->insert(bearingNeedle);
    if (adf && bearingNeedle->parent() != this) insert(bearingNeedle);
    if (adf) toFront(bearingNeedle.get());

    // The RMI card is driven by the heading alone, so there is nothing for a knob to set.
    knob->isVisible = !rmi;
    knobLabel->setText(adf ? "HDG" : "OBS");
    // The label points at the value the knob sets on this face.
    knobLabel->rotation = adf ? ADFHdg : courseGroup->rotation;
}

// After the last face comes the first: 4 goes to 1 on a full display, 2 goes to 1 on an ILS one.
void NavDisplay::nextFace() {
    int next = navDispIndex + 1;
    if (next > int(faces_.size())) next = 1;
    setFace(faces_[size_t(next - 1)]);
}

// Gives 0 when the station or the aircraft is gone, the same value as directly over the station.
double NavDisplay::distanceInPixels() const {
    auto st = station_.lock();
    if (!st || aircraft_.topDownSprite.expired()) return 0;
    Point a = aircraftPosition(), s = st->stationPosition();
    return std::hypot(a.x - s.x, a.y - s.y);
}

// Handles one touch from start to end for both the knob and the card. The round-face test applies
// only to the start, so a finger that slides off the card goes on turning it. Returning true marks
// the touch as handled even where nothing turns.
bool NavDisplay::dragOBS(const engine::TouchEvent& e) {
    engine::DisplayObject* target = e.target;
    const bool onKnob = target == knob.get();
    if (!onKnob && target != cardGroup.get()) return false;
    const bool ending = e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled;

    // The end of a touch is dealt with before the face is looked at, so a drag is released even if
    // the display has meanwhile changed to the RMI. Whether the knob was turned is kept for the
    // tap listener, which ignores a tap that ends a twist.
    if (ending) {
        if (drag_.end(e) && onKnob) knobTouchTurned_ = drag_.turned();
        return true;
    }
    // Cleared at each new touch of the knob; otherwise one earlier twist would go on suppressing
    // later taps.
    if (e.phase == engine::TouchPhase::Began && onKnob) knobTouchTurned_ = false;
    // The card is round: a touch on the corners of its square image is not on it.
    if (e.phase == engine::TouchPhase::Began && !onKnob && !instrument::onRoundFace(*cardGroup, {e.x, e.y}))
        return false;
    if (face_ == Face::RMI) return true;  // nothing to turn on the RMI

    // Knob turns about the knob's centre, the card about the instrument's.
    const Point centre = instrument::contentOrigin(onKnob ? *knob : *cardGroup);

    // The start value is the course as drawn, not OBS: on an ILS display OBS stays fixed while the
    // picture turns, and the next drag must carry on from what is seen.
    if (e.phase == engine::TouchPhase::Began) {
        // One finger at a time.
        if (drag_.begin(e, *target, centre))
            dragStartValue_ = face_ == Face::ADF ? ADFHdg : courseGroup->rotation;
        return true;
    }
    // Moved.
    if (drag_.holder() != target) return true;
    // The turn may have no value, in which case the setting stays as it is.
    const auto turn = drag_.turn(e, centre);
    if (!turn) return true;
    double delta = *turn;
    // The card follows the finger on the VOR and ADF faces; on the HSI the course arrow does.
    if (face_ != Face::HSI && !onKnob) delta = -delta;
    // With a start value of 90 and a turn of 20, the knob gives 110. The card on the VOR face
    // gives 70, which takes its rotation from -90 to -70, along with the finger. Going past north,
    // 350 + 20 becomes 10.
    double value = fix360(dragStartValue_ + delta);
    if (face_ == Face::ADF)
        setADFHdg(value);
    else
        setOBS(value);
    return true;
}

}  // namespace app
