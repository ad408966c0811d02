/*
 * Builds a modal panel whose dial and slider edit one shared wind record. A drag, a stepper press
 * and setWind all end in setWindDirection or setWindSpeed, which clean the value, redraw the
 * control and then call the onChange function that build gave them. That function writes the
 * record and calls report, which passes the record to the owner. The listeners and callbacks that
 * need the dial, the slider or the panel hold it weakly, because these objects store them and a
 * strong pointer would keep its holder alive for ever.
 */
#include "UIComponents/WindControlPanel.h"

#include <cmath>

#include "UIComponents/InstrumentParts.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

namespace {

const engine::Color kPanelGrey = engine::Color::rgb(0.22, 0.22, 0.24);
const engine::Color kDiscMiddle = engine::Color::rgb(0.28, 0.28, 0.3);
const engine::Color kWhite = engine::Color::rgb(1, 1, 1);

// The test for a value comes first, so an empty optional is not dereferenced. NaN and both
// infinities count as no number.
bool isNumber(const std::optional<double>& v) { return v && std::isfinite(*v); }

}  // namespace

// --- direction dial ---

std::shared_ptr<WindDirectionDial> WindDirectionDial::create(std::function<void(double)> onChange) {
    // Plain new, because std::make_shared cannot reach the protected constructor.
    std::shared_ptr<WindDirectionDial> d(new WindDirectionDial());
    d->name = "WindDirectionDial";
    d->onChange_ = std::move(onChange);
    d->disc = engine::newGroup(d.get());
    d->disc->name = "windDisc";
    auto ring = engine::newCircle(d->disc.get(), 0, 0, 80);
    ring->name = "windDiscRing";
    ring->setFillColor(blueBtnColor);
    auto middle = engine::newCircle(d->disc.get(), 0, 0, 50);
    middle->setFillColor(kDiscMiddle);
    // The dot lies on the blue ring, between the middle's radius of 50 and the ring's 80, and y
    // grows downwards, so a rotation of 0 puts it at the top. As a child of the disc it turns with
    // it, while the label belongs to the dial and stays upright.
    auto dot = engine::newCircle(d->disc.get(), 0, -70, 3);
    dot->name = "windDirectionDot";
    dot->setFillColor(kWhite);
    d->label = engine::newText(d.get(), directionText(0), 0, 0, "systemBold", 18);
    d->label->name = "windDirectionLabel";
    d->label->setAlign(engine::TextAlign::Center);
    d->label->setColor(kWhite);

    std::weak_ptr<WindDirectionDial> weak = d;
    // On the dial rather than the disc: the label lies over the disc and a touch on it turns it too.
    d->addTouchListener([weak](const engine::TouchEvent& e) {
        // Locking also keeps the dial alive until the event is handled, even if the owner drops
        // the panel from inside its wind handler.
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    d->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"windDirection", self->windDirection}, {"isDragged", self->isDragged()}};
    };
    return d;
}

std::string WindDirectionDial::directionText(double direction) {
    return format3DigitDegrees(direction) + kDeg;
}

void WindDirectionDial::setWindDirection(std::optional<double> degrees) {
    if (!isNumber(degrees)) return;
    // Folding comes before rounding, so a stepper can ask for a value past either end: 361 becomes
    // 1 and -1 becomes 359. It also means that 359.6 rounds to 360 and is not folded again.
    windDirection = roundAndTrunc(fix360(*degrees), 0);
    disc->rotation = windDirection;
    label->setText(directionText(windDirection));
    // Called last, when the field, disc and label already agree. It is called even if the rounded
    // direction is the same as before, so a slow drag can report one value several times.
    if (onChange_) onChange_(windDirection);
}

bool WindDirectionDial::onTouch(const engine::TouchEvent& e) {
    // Looked up for each event, since the dial is given its place only after create has returned.
    const engine::Point centre = instrument::contentOrigin(*disc);
    switch (e.phase) {
        case engine::TouchPhase::Began:
            // One finger at a time, as on every dial.
            if (drag_.begin(e, *this, centre)) startTurn_ = disc->rotation;
            break;
        case engine::TouchPhase::Moved:
            if (auto turn = drag_.turn(e, centre)) {
                // Clockwise raises the direction; setWindDirection folds any whole turn away.
                disc->rotation = startTurn_ + *turn;
                // This puts the rounded angle back on the disc. The rounding does not add up over
                // a drag, because each move starts again from startTurn_: pressed at 90, a turn of
                // 12.4 gives 102 and a turn of 12.6 gives 103.
                setWindDirection(disc->rotation);
            }
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            drag_.end(e);
            break;
    }
    // The touch is consumed in each phase, also for a finger that the drag ignores.
    return true;
}

// --- speed slider ---

std::shared_ptr<WindSpeedSlider> WindSpeedSlider::create(double maxWindSpeed,
                                                         std::function<void(double)> onChange) {
    std::shared_ptr<WindSpeedSlider> s(new WindSpeedSlider());
    s->name = "WindSpeedSlider";
    s->max_ = maxWindSpeed;
    s->onChange_ = std::move(onChange);
    s->track = engine::newRect(s.get(), 0, 0, 18, 2 * kHalfTravel);
    s->track->name = "windSpeedTrack";
    s->track->setFillColor(engine::Color::rgb(0.15, 0.15, 0.17));
    s->track->setStrokeColor(blueBtnColor);
    s->track->setStrokeWidth(2);
    s->head = engine::newGroup(s.get());
    s->head->name = "windSpeedHead";
    // The lower end of the track, which stands for 0 kt and so matches the initial windSpeed and
    // the text "0 kt".
    s->head->y = kHalfTravel;
    // Grown upwards only: at 0 kt the head sits just above the stepper, whose square it must not reach.
    fitForFinger(*s->head, 0.5, 1.0);
    auto body = engine::newRoundedRect(s->head.get(), 0, 0, 100, 40, 12);
    body->name = "windSpeedHeadBody";
    body->setFillColor(blueBtnColor);
    s->headText = engine::newText(s->head.get(), "0 kt", 0, 0, "systemBold", 18);
    s->headText->name = "windSpeedText";
    s->headText->setAlign(engine::TextAlign::Center);
    s->headText->setColor(kWhite);

    std::weak_ptr<WindSpeedSlider> weak = s;
    // The listener sits on the head alone, so touching the bare track does not make the speed
    // jump.
    s->head->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    s->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{
            {"windSpeed", self->windSpeed}, {"maxWindSpeed", self->max_}, {"isDragged", self->isDragged()}};
    };
    return s;
}

void WindSpeedSlider::setWindSpeed(std::optional<double> knots) {
    if (!isNumber(knots)) return;
    // Limiting comes after rounding, so rounding cannot lift the speed above max_. A step down
    // from 0 asks for -1 and stays at 0, yet is still reported.
    windSpeed = setToWithinLimits(roundAndTrunc(*knots, 0), 0, max_);
    // Maps 0..max_ onto y = 90..-90. With max_ at 100, 35 kt gives 90 - 180 * 35 / 100 = 27. max_
    // must not be 0 here; the panel sees to that before it creates the slider.
    head->y = kHalfTravel - 2 * kHalfTravel * windSpeed / max_;
    headText->setText(formatNumber(windSpeed) + " kt");
    if (onChange_) onChange_(windSpeed);
}

bool WindSpeedSlider::onTouch(const engine::TouchEvent& e) {
    // Rounds and puts the head on the whole knot.
    if (drag_.follow(e, contentToLocal(e.x, e.y).y, *head, kHalfTravel))
        setWindSpeed((kHalfTravel - head->y) / (2 * kHalfTravel) * max_);
    return true;
}

// --- the panel ---

std::shared_ptr<WindControlPanel> WindControlPanel::create(std::shared_ptr<WindRecord> wind,
                                                           WindControlOptions options) {
    std::shared_ptr<WindControlPanel> p(new WindControlPanel());
    // The record is never null from here on, so the callbacks and the state provider can
    // dereference it unchecked.
    p->wind = wind ? std::move(wind) : std::make_shared<WindRecord>();
    // Runs only once a shared_ptr owns the panel, because build takes a weak pointer to the panel
    // through sharedAs.
    p->build(std::move(options));
    return p;
}

void WindControlPanel::build(WindControlOptions options) {
    name = "WindControlPanel";
    onWindChange_ = std::move(options.onWindChange);
    // Only logged: without a handler the panel still works and keeps the record up to date.
    if (!onWindChange_) engine::print("WindControlPanel: no onWindChange supplied");
    maxWindSpeed = options.maxWindSpeed;
    // Written as !(x > 0) rather than x <= 0 so that NaN is caught as well. 0, -5, NaN and
    // infinity all end up as 100, which keeps the slider's division by the maximum valid.
    if (!(maxWindSpeed > 0) || !std::isfinite(maxWindSpeed)) {
        engine::print("WindControlPanel: maxWindSpeed must be above 0; using 100");
        maxWindSpeed = 100;
    }

    const auto& d = engine::display();
    const double cx = d.contentCenterX(), cy = d.contentCenterY();
    const double w = d.contentWidth * kPanelShare, h = d.contentHeight * kPanelShare;

    std::weak_ptr<WindControlPanel> weak = sharedAs<WindControlPanel>();
    overlay = FullScreenOverlay::create([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->close();
    });
    // At the back, so that the parts added later lie over it and get a tap first.
    insert(0, overlay);

    background = engine::newRect(this, cx, cy, w, h);
    background->name = "windPanelBG";
    background->setFillColor(kPanelGrey);
    // Nothing made on the panel reaches the overlay (which would close it).
    background->addTouchListener([](const engine::TouchEvent&) { return true; });
    background->addTapListener([](const engine::TapEvent&) { return true; });

    title = engine::newText(this, "Wind Control", cx, cy - h / 2 + 5, "systemBold", 18);
    title->name = "windPanelTitle";
    title->anchorY = 0;
    title->setAlign(engine::TextAlign::Center);
    title->setColor(kWhite);

    // The ways out besides a tap beside the panel: the close mark in its top-left corner and "Done" in
    // its top-right one. The wind acts while it is set, so both only close.
    const double left = cx - w / 2, top = cy - h / 2;
    closeTarget = engine::newRect(this, left, top, kMinTouchSize, kMinTouchSize);
    closeTarget->name = "windPanelCloseArea";
    closeTarget->anchorX = closeTarget->anchorY = 0;
    // Invisible, but made hit-testable all the same, so the whole square takes taps for the mark.
    // The mark itself has no listener.
    closeTarget->alpha = 0;
    closeTarget->isHitTestable = true;
    closeTarget->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->close();
        return true;
    });
    closeMark = engine::newText(this, "\xE2\x9C\x95", left + kMinTouchSize / 2, top + kMinTouchSize / 2,
                                "system", 26);  // "✕"
    closeMark->name = "windPanelClose";
    closeMark->setColor(kWhite);
    engine::widgets::ButtonOptions done;
    done.id = "windPanelDone";
    done.label = "Done";
    // The button is placed by its centre: 10 + 80 / 2 = 50 in from the panel's right edge and 10 +
    // 44 / 2 = 32 down from its top.
    done.x = left + w - kDoneMargin - kDoneWidth / 2;
    done.y = top + kDoneMargin + kDoneHeight / 2;
    done.width = kDoneWidth;
    done.height = kDoneHeight;
    done.look = engine::widgets::ButtonLook::Blue;
    done.minTouchSize = kMinTouchSize;
    done.onRelease = [weak](const engine::widgets::ButtonEvent&) {
        if (auto self = weak.lock()) self->close();
        return true;
    };
    doneButton = engine::widgets::newButton(this, std::move(done));

    dial = WindDirectionDial::create([weak](double direction) {
        auto self = weak.lock();
        if (!self) return;
        // The record is written before the report, so the handler reads the new direction.
        self->wind->direction = direction;
        self->report();
    });
    dial->x = cx - kControlOffset;
    dial->y = cy;
    insert(dial);

    slider = WindSpeedSlider::create(maxWindSpeed, [weak](double speed) {
        auto self = weak.lock();
        if (!self) return;
        self->wind->speed = speed;
        self->report();
    });
    slider->x = cx + kControlOffset;
    slider->y = cy;
    insert(slider);

    directionStepper = AFStepperBtn::create();
    directionStepper->name = "directionStepper";
    // A stepper's origin is its top-left corner, so half its width of 88 is taken off to centre it
    // under its control.
    directionStepper->x = dial->x - AFStepperBtn::kWidth / 2;
    directionStepper->y = dial->y + kStepperDrop;
    insert(directionStepper);
    speedStepper = AFStepperBtn::create();
    speedStepper->name = "speedStepper";
    speedStepper->x = slider->x - AFStepperBtn::kWidth / 2;
    // At 0 kt the head's body reaches 90 + 20 = 110 below the slider's centre, which leaves 11 to
    // the stepper's top edge at 121.
    speedStepper->y = slider->y + kStepperDrop;
    insert(speedStepper);

    directionStepper->setMinusCallback([weak] {
        // Steps go through the same setter as drags, so wrapping, redrawing and reporting need no
        // second copy here. A held stepper therefore reports once per step, ten times in each
        // repeat tick.
        if (auto self = weak.lock()) self->dial->setWindDirection(self->dial->windDirection - 1);
    });
    directionStepper->setPlusCallback([weak] {
        if (auto self = weak.lock()) self->dial->setWindDirection(self->dial->windDirection + 1);
    });
    speedStepper->setMinusCallback([weak] {
        if (auto self = weak.lock()) self->slider->setWindSpeed(self->slider->windSpeed - 1);
    });
    speedStepper->setPlusCallback([weak] {
        if (auto self = weak.lock()) self->slider->setWindSpeed(self->slider->windSpeed + 1);
    });

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"wind", {{"direction", self->wind->direction}, {"speed", self->wind->speed}}},
                              {"maxWindSpeed", self->maxWindSpeed},
                              {"isOpen", self->isOpen()}};
    };

    // A field that is not a number counts as 0, like a missing one.
    WindRecord start = *wind;
    // The setters ignore a value that is not finite, so without this it would stay in the record;
    // 0 makes them overwrite it.
    if (!std::isfinite(start.direction)) start.direction = 0;
    if (!std::isfinite(start.speed)) start.speed = 0;
    // Both reports run before create returns, so the handler cannot use the new panel's pointer
    // yet. The first one carries the cleaned direction but the speed as the owner left it: 35.6 is
    // seen there and becomes 36 in the second.
    setWind(start);
}

// Taken by value, so the speed set second is the one asked for even if the handler changes the
// record during the direction's report.
void WindControlPanel::setWind(WindRecord w) {
    dial->setWindDirection(w.direction);
    slider->setWindSpeed(w.speed);
}

void WindControlPanel::report() {
    if (!onWindChange_) return;
    auto fn = onWindChange_;  // the owner may close the panel from inside
    fn(*wind);
}

void WindControlPanel::close() {
    if (!open_) return;
    // Cleared before the removal, so a close that arrives while the panel is being removed returns
    // at the check above. If the owner has already removed the panel, only the flag changes.
    open_ = false;
    if (!isRemoved()) removeSelf();
}

}  // namespace app
