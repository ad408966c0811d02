#include "UIComponents/DMESidePanel.h"

#include <cmath>

#include "engine/Runtime.h"
#include "engine/render/Font.h"
#include "engine/widgets/PushButton.h"
#include "globals.h"

namespace app {

namespace {

const engine::Color kPanelDark = engine::Color::rgb(0.13, 0.15, 0.19);
const engine::Color kHandleDark = engine::Color::rgb(0.09, 0.10, 0.13, 1);
const engine::Color kCaptionColor = engine::Color::rgb(0.78, 0.84, 0.93);
const engine::Color kValueColor = engine::Color::rgb(1, 1, 1);

constexpr double kCaptionSize = 26, kValueSize = 22;
constexpr double kCaptionInset = 20;  // from the panel's left edge, plus the safe inset
constexpr double kValueGap = 10;      // between a value and the next caption
constexpr double kButtonMargin = 10;  // the buttons from the panel's top-left corner

}  // namespace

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
    // A narrow strip: its touch area reaches out over the sky, away from the panel.
    fitForFinger(*handle, 0);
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
    // A finger's height below the back button, so that their touch areas do not meet.
    o.y = kButtonMargin + 22 + kMinTouchSize + 1;
    o.width = 80;
    o.height = 44;
    o.fontSize = 22;
    o.look = engine::widgets::ButtonLook::Blue;
    o.strokeWidth = 0;
    o.minTouchSize = kMinTouchSize;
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
    values_[0]->setText(dme::altitudeText(altitude));
    values_[1]->setText(dme::groundDistanceText(groundDistance));
    values_[2]->setText(dme::slantRangeText(slantRange));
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

}  // namespace app
