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
const engine::Color kPanelDark = engine::Color::rgb(0.13, 0.15, 0.19);
const engine::Color kHandleDark = engine::Color::rgb(0.09, 0.10, 0.13, 1);
const engine::Color kCaptionColor = engine::Color::rgb(0.78, 0.84, 0.93);
const engine::Color kValueColor = engine::Color::rgb(1, 1, 1);
const engine::Color kLabelDark = engine::Color::rgb(0, 0, 0);
const engine::Color kLabelOnGround = engine::Color::rgb(1, 1, 1);

constexpr double kCaptionSize = 26, kValueSize = 22;
constexpr double kCaptionInset = 20;  // from the panel's left edge, plus the safe inset
constexpr double kValueGap = 10;      // between a value and the next caption
constexpr double kButtonMargin = 10;  // the buttons from the panel's top-left corner

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Geometry

namespace {
// The safe area, but reaching to the real left edge: the panel lies under a left-hand cut-out and
// keeps its own controls clear of it (the safe inset).
VisibleScreen dmeScreen() {
    VisibleScreen s = visibleScreen();
    const double full = fullScreen().left;
    s.width += s.left - full;
    s.left = full;
    return s;
}
}  // namespace

DMEGeometry DMEGeometry::compute() {
    DMEGeometry g;
    g.screen = dmeScreen();
    g.screen.left += 0.0;  // a visible edge at 0 may come as -0
    g.screen.top += 0.0;
    g.safeInset = visibleScreen().left - fullScreen().left;
    g.panelWidth = 260 + g.safeInset;
    g.rightLimit = g.screen.right();
    g.topLimit = g.screen.top;
    // 30 units above the bottom of the content area when the letterbox is centred.
    g.groundY = g.screen.bottom() - 30 + g.screen.top;
    g.stationX = g.rightLimit - (g.screen.left + g.panelWidth);
    // A desktop window can be made far wider than any phone; the station then still stands whole on
    // the screen, at its right edge.
    g.stationX = std::min(g.stationX, g.rightLimit - DMEScene::stationWidth / 2);
    return g;
}

// ---------------------------------------------------------------------------------------------------
// The aircraft

std::shared_ptr<DMEAircraft> DMEAircraft::create() {
    auto a = std::make_shared<DMEAircraft>();
    a->name = "aircraft";
    a->setPath("images/aircraftFront.png");
    a->setSize(kWidth, kHeight);
    std::weak_ptr<DMEAircraft> weak = a;
    a->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    a->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"isDragged", self->drag_.active},
                              {"limits",
                               {{"left", self->limits.left},
                                {"right", self->limits.right},
                                {"top", self->limits.top},
                                {"bottom", self->limits.bottom}}}};
    };
    return a;
}

bool DMEAircraft::onTouch(const engine::TouchEvent& e) {
    auto& rt = engine::rt();
    const engine::Group* p = parent();
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            if (!p) return false;
            if (drag_.active) return true;  // a second finger on the held aircraft changes nothing
            const engine::Point at = p->contentToLocal(e.x, e.y);
            drag_ = {true, e.id, {at.x - x, at.y - y}};
            rt.setFocus(this, e.id);
            return true;
        }
        case engine::TouchPhase::Moved: {
            if (!drag_.active || e.id != drag_.touchId) return false;
            if (!p) return true;
            const engine::Point at = p->contentToLocal(e.x, e.y);
            x = setToWithinLimits(at.x - drag_.offset.x, limits.left, limits.right);
            y = setToWithinLimits(at.y - drag_.offset.y, limits.top, limits.bottom);
            if (dragMoved_) {
                auto fn = dragMoved_;  // the observer may replace itself
                fn();
            }
            return true;
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (!drag_.active || e.id != drag_.touchId) return false;
            rt.setFocus(nullptr, e.id);
            drag_.active = false;
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// The side panel

std::shared_ptr<DMESidePanel> DMESidePanel::create(const DMEGeometry& g, std::function<void()> onBack,
                                                   std::function<void()> onExplain) {
    auto panel = std::make_shared<DMESidePanel>();
    DMESidePanel& p = *panel;
    p.g_ = g;
    p.name = "sidePanel";
    p.x = g.screen.left;
    p.y = g.screen.top;
    const double h = g.screen.height;

    auto bg = engine::newRect(&p, 0, 0, g.panelWidth, h);
    bg->name = "panelBackground";
    bg->anchorX = bg->anchorY = 0;
    bg->setFillColor(kPanelDark);
    // A solid panel: a finger on it never reaches the aircraft beneath.
    bg->addTouchListener([](const engine::TouchEvent&) { return true; });

    auto handle =
        engine::newRect(&p, g.panelWidth - DMEGeometry::handleWidth, 0, DMEGeometry::handleWidth, h);
    handle->name = "panelHandle";
    handle->anchorX = handle->anchorY = 0;
    handle->setFillColor(kHandleDark);
    std::weak_ptr<DMESidePanel> weak = panel;
    handle->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->toggle();
        return true;
    });
    p.arrow_ = engine::newImage(&p, "images/dividerArrow.png", 25, 66);
    p.arrow_->name = "dividerArrow";
    p.arrow_->x = g.panelWidth - DMEGeometry::handleWidth / 2;
    p.arrow_->y = h / 2;

    const double left = g.safeInset + kButtonMargin;
    newGreyBackButton(&p, left + 40, kButtonMargin + 22, std::move(onBack));
    engine::widgets::ButtonOptions o;
    o.id = "explainBtn";
    o.label = "Explain";
    o.x = left + 40;
    o.y = kButtonMargin + 44 + kButtonMargin + 22;
    o.width = 80;
    o.height = 44;
    o.fontSize = 22;
    o.look = engine::widgets::ButtonLook::Blue;
    o.strokeWidth = 0;
    o.onRelease = [fn = std::move(onExplain)](const engine::widgets::ButtonEvent&) {
        if (fn) fn();
        return true;
    };
    engine::widgets::newButton(&p, std::move(o));

    // Captions and values, the first caption centred on the middle of the content area.
    static const char* captions[3] = {"Altitude:", "Ground distance:", "Slant range dist:"};
    static const char* captionNames[3] = {"altitudeCaption", "groundDistanceCaption", "slantRangeCaption"};
    static const char* valueNames[3] = {"altitudeValue", "groundDistanceValue", "slantRangeValue"};
    const double textX = kCaptionInset + g.safeInset;
    // The captions keep clear of the handle: where the system font is too wide for the column at
    // their size, all three shrink alike.
    const double column = g.panelWidth - DMEGeometry::handleWidth - textX - kButtonMargin;
    double captionSize = kCaptionSize;
    for (const char* c : captions) {
        const double w = engine::measureText("system", kCaptionSize, c).width;
        if (w > column) captionSize = std::min(captionSize, std::floor(kCaptionSize * column / w));
    }
    double top =
        g.screen.centerY - g.screen.top - engine::measureText("system", captionSize, captions[0]).height / 2;
    for (int i = 0; i < 3; ++i) {
        auto caption = engine::newText(&p, captions[i], textX, top, "system", captionSize);
        caption->name = captionNames[i];
        caption->anchorX = caption->anchorY = 0;
        caption->setColor(kCaptionColor);
        top += caption->height();
        auto value = engine::newText(&p, "", textX, top, "system", kValueSize);
        value->name = valueNames[i];
        value->anchorX = value->anchorY = 0;
        value->setColor(kValueColor);
        top += engine::measureText("system", kValueSize, "0").height + kValueGap;
        p.values_[i] = value;
    }

    p.stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"isOpen", self->open_}, {"closedX", self->closedX()}};
    };
    return panel;
}

double DMESidePanel::closedX() const {
    // Only the handle stays in view, at the left edge of the safe area.
    return g_.screen.left + g_.safeInset - g_.panelWidth + DMEGeometry::handleWidth;
}

void DMESidePanel::addPanelOpenCloseObserver(std::function<void(bool)> fn) {
    if (fn) observers_.push_back(std::move(fn));
}

void DMESidePanel::updateLabels(double altitude, double slantRange, double groundDistance) {
    values_[0]->setText(DMEScene::altitudeText(altitude));
    values_[1]->setText(DMEScene::groundDistanceText(groundDistance));
    values_[2]->setText(DMEScene::slantRangeText(slantRange));
}

void DMESidePanel::toggle() {
    if (!engine::Runtime::hasCurrent()) return;
    auto& rt = engine::rt();
    // Closed is wherever the panel is not fully out, so a tap during a slide away brings it back.
    const bool wasClosed = std::abs(x - g_.screen.left) > 1e-9;
    open_ = wasClosed;
    rt.cancel(slide_);
    rt.cancel(turn_);
    engine::TransitionParams slide;
    slide.time = kSlideMs;
    slide.easing = engine::Easing::OutExpo;
    slide.x = open_ ? g_.screen.left : closedX();
    slide_ = rt.to(sharedAs<DMESidePanel>(), slide);
    engine::TransitionParams turn;
    turn.time = kSlideMs;
    turn.easing = engine::Easing::OutExpo;
    turn.rotation = open_ ? 0 : 180;
    turn_ = rt.to(arrow_, turn);
    const auto observers = observers_;  // an observer may add another
    for (const auto& fn : observers) fn(open_);
}

// ---------------------------------------------------------------------------------------------------
// The labels beside the triangle

std::shared_ptr<DMEAircraftLabels> DMEAircraftLabels::create(double groundY, const VisibleScreen& screen) {
    auto labels = std::make_shared<DMEAircraftLabels>();
    labels->name = "aircraftLabels";
    labels->groundY_ = groundY;
    labels->screen_ = screen;
    auto make = [&](const char* name) {
        auto t = engine::newText(labels.get(), "", 0, 0, "system", kFontSize);
        t->name = name;
        t->setColor(kLabelDark);
        return t;
    };
    // Each label sits on a thin halo of its own text in the opposite tone, so that it stays legible
    // where it crosses the triangle, the aircraft or the station.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            auto halo = engine::newText(labels.get(), "", 0, 0, "system", kFontSize);
            halo->name = "labelHalo";
            labels->halos_[i][k] = halo;
        }
    labels->altitude_ = make("altitudeLabel");
    labels->slantRange_ = make("slantRangeLabel");
    labels->groundDistance_ = make("groundDistanceLabel");
    std::weak_ptr<DMEAircraftLabels> weak = labels;
    labels->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"groundDistanceOnGround", self->groundDistanceOnGround_}};
    };
    return labels;
}

void DMEAircraftLabels::update(const std::optional<DMEDistances>& d, const engine::DisplayObject* aircraft,
                               const engine::DisplayObject* station) {
    if (d) {
        altitude_->setText(DMEScene::altitudeText(d->altitude));
        slantRange_->setText(DMEScene::slantRangeText(d->slantRange));
        groundDistance_->setText(DMEScene::groundDistanceText(d->groundDistance));
    }
    if (!aircraft || !station) return;
    const double xa = aircraft->x, ya = aircraft->y, xs = station->x;
    const double aw = DMEAircraft::kWidth, ah = DMEAircraft::kHeight;

    // Near an edge of the sky the values are still read whole: a label stops at the edge of the
    // screen, or of the panel.
    const double skyLeft = std::max(screen_.left, leftEdge_);
    auto keepAcross = [&](engine::Text& label) {
        const double hw = label.width() / 2;
        if (screen_.right() - skyLeft > 2 * hw)
            label.x = setToWithinLimits(label.x, skyLeft + hw, screen_.right() - hw);
    };

    altitude_->anchorY = 0.5;
    altitude_->x = xa;
    altitude_->y = std::max(ya - ah, screen_.top + altitude_->height() / 2);
    keepAcross(*altitude_);

    slantRange_->anchorY = 0.5;
    slantRange_->x = xa < xs ? xa + 0.75 * aw : xa - 0.75 * aw;
    slantRange_->y = ya + (groundY_ - ya) / 2;
    keepAcross(*slantRange_);

    groundDistance_->x = (xa + xs) / 2;
    const double crowdedBelow = DMEScene::stationWidth + 0.75 * groundDistance_->width();
    if (std::abs(xs - xa) < crowdedBelow) {
        // Too close to the station to fit beside it on the ground: above its roof, on the sky.
        groundDistance_->anchorY = 1;
        groundDistance_->y = groundY_ - DMEScene::stationHeight / 2;
        groundDistance_->setColor(kLabelDark);
        groundDistanceOnGround_ = false;
    } else {
        groundDistance_->anchorY = 0;
        groundDistance_->y = groundY_;
        groundDistance_->setColor(kLabelOnGround);
        groundDistanceOnGround_ = true;
    }
    altitude_->touchVersion();
    slantRange_->touchVersion();
    groundDistance_->touchVersion();
    placeHalos();
}

void DMEAircraftLabels::placeHalos() {
    static const double offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const engine::Text* labels[3] = {altitude_.get(), slantRange_.get(), groundDistance_.get()};
    for (int i = 0; i < 3; ++i) {
        const engine::Text& l = *labels[i];
        const bool dark = l.color() == kLabelDark;
        for (int k = 0; k < 4; ++k) {
            engine::Text& h = *halos_[i][k];
            h.setText(l.text());
            h.anchorX = l.anchorX;
            h.anchorY = l.anchorY;
            h.x = l.x + offsets[k][0];
            h.y = l.y + offsets[k][1];
            h.setColor(dark ? engine::Color::rgb(1, 1, 1, 0.55) : engine::Color::rgb(0.2, 0.12, 0.05, 0.6));
            h.touchVersion();
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Distances and their texts

DMEDistances DMEScene::distances(double xa, double ya, double xs, double ys) {
    DMEDistances d;
    d.altitude = (ys - ya) * feetPerUnitVertical;
    const double groundFeet = std::abs(xs - xa) * feetPerUnitHorizontal;
    const double slantFeet = std::sqrt(groundFeet * groundFeet + d.altitude * d.altitude);
    d.groundDistance = groundFeet / feetPerNM;
    d.slantRange = slantFeet / feetPerNM;
    return d;
}

DMEDistances DMEScene::shownDistances(double xa, double ya, double xs, double ys) {
    DMEDistances d = distances(xa, ya, xs, ys);
    d.altitude = roundAndTrunc(d.altitude, 0);
    d.slantRange = roundAndTrunc(d.slantRange, 1);
    d.groundDistance = roundAndTrunc(d.groundDistance, 1);
    return d;
}

std::string DMEScene::altitudeText(double feet) { return formatNumber(feet) + " ft"; }
std::string DMEScene::groundDistanceText(double nm) { return formatNumber(nm) + "NM"; }
std::string DMEScene::slantRangeText(double nm) { return formatNumber(nm) + "NM DME"; }

// ---------------------------------------------------------------------------------------------------
// Building the view

template <class Fn>
std::function<void()> DMEScene::forThisView(Fn fn) {
    std::weak_ptr<DMEScene> weakScene = weak_from_this();
    std::weak_ptr<Parts> weakParts = parts_;
    return [weakScene, weakParts, fn]() {
        auto scene = weakScene.lock();
        auto parts = weakParts.lock();
        if (!scene || !parts || scene->parts_ != parts) return;
        fn(*scene);
    };
}

void DMEScene::create(engine::Group& view, const nlohmann::json&) {
    const VisibleScreen now = dmeScreen();
    auto same = [](const VisibleScreen& a, const VisibleScreen& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    };
    if (!geometry_ || !same(geometry_->screen, now)) geometry_ = DMEGeometry::compute();
    buildScreen(view);
}

void DMEScene::buildScreen(engine::Group& view) {
    parts_ = std::make_shared<Parts>();
    Parts& p = *parts_;
    const DMEGeometry& g = *geometry_;
    const VisibleScreen& s = g.screen;
    view.name = "DMEScene";
    std::weak_ptr<DMEScene> weakSelf = weak_from_this();
    view.stateProvider = [weakSelf]() {
        auto self = weakSelf.lock();
        return self ? self->publishedState() : nlohmann::json::object();
    };

    // 1. Sky above the ground line, ground below it.
    auto sky = engine::newImage(&view, "images/skyGradient.png", s.width, g.groundY - s.top);
    sky->name = "sky";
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
    p.station->x = g.stationX;
    p.station->y = g.groundY;

    // 5. The side panel, open.
    auto back = [weakSelf] {
        if (weakSelf.lock()) goBack();
    };
    p.panel = DMESidePanel::create(g, back, forThisView([](DMEScene& self) { self.openExplanation(); }));
    view.insert(p.panel);
    p.leftLimit = g.openLeftLimit();
    p.aircraft->limits = {p.leftLimit, g.rightLimit, g.topLimit, g.groundY};

    // 6. The labels beside the triangle.
    p.labels = DMEAircraftLabels::create(g.groundY, s);
    p.labels->setLeftEdge(p.leftLimit);
    view.insert(p.labels);

    p.aircraft->addDragMovedEvent(forThisView([](DMEScene& self) { self.update(); }));
    {
        std::weak_ptr<Parts> weakParts = parts_;
        p.panel->addPanelOpenCloseObserver([weakSelf, weakParts](bool open) {
            auto self = weakSelf.lock();
            auto parts = weakParts.lock();
            if (self && parts && self->parts_ == parts) self->onPanelOpenClose(open);
        });
    }
    update();
}

// ---------------------------------------------------------------------------------------------------
// Updating

void DMEScene::update() {
    if (!parts_) return;
    Parts& p = *parts_;
    const double xa = p.aircraft->x, ya = p.aircraft->y;
    const double xs = p.station->x, ys = p.station->y;

    std::vector<engine::Point> pts{{xa, ya}, {xs, ys}};
    // Straight above the station the triangle folds into its upright side (a millionth of a unit
    // is only the noise of a screen edge that is not a whole number).
    if (std::abs(xa - xs) > 1e-6) {
        pts.push_back({xa, ys});
        pts.push_back({xa, ya});
    }
    p.triangle->setPoints(std::move(pts));

    p.shown = shownDistances(xa, ya, xs, ys);
    p.panel->updateLabels(p.shown.altitude, p.shown.slantRange, p.shown.groundDistance);
    p.labels->update(p.shown, p.aircraft.get(), p.station.get());
}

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

bool DMEScene::isPopoverOpen() const {
    if (!parts_) return false;
    auto popover = parts_->popover.lock();
    return popover && popover->isOpen();
}

void DMEScene::closePopover() {
    if (!parts_) return;
    if (auto popover = parts_->popover.lock()) popover->close();
    parts_->popover.reset();
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void DMEScene::show(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Did) return;
    std::weak_ptr<DMEScene> weakSelf = weak_from_this();
    keys_.start([weakSelf](const std::string& key) {
        if (auto self = weakSelf.lock()) self->onKey(key);
    });
    if (!isAndroid() && parts_)
        desktopKeyListener_ = engine::rt().addKeyListener(
            [weakSelf](const engine::KeyEvent& e) {
                auto self = weakSelf.lock();
                return self && self->onDesktopKey(e);
            },
            parts_);
}

void DMEScene::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Will) return;
    closePopover();
    keys_.stop();
    if (desktopKeyListener_ && engine::Runtime::hasCurrent())
        engine::rt().removeListener(desktopKeyListener_);
    desktopKeyListener_ = 0;
}

bool DMEScene::onDesktopKey(const engine::KeyEvent& e) {
    if (e.keyName != "escape") return false;
    if (e.phase != engine::KeyPhase::Up) return true;
    if (isPopoverOpen())
        closePopover();
    else
        goBack();
    return true;
}

void DMEScene::destroy() {
    closePopover();
    parts_.reset();
}

void DMEScene::onKey(const std::string& key) {
    if (key == "back" && isPopoverOpen()) {
        closePopover();
        return;
    }
    if (key == "back" || key == "menu") goBack();
}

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

std::shared_ptr<engine::Scene> newDMEScene() { return std::make_shared<DMEScene>(); }

}  // namespace app
