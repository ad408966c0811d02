#include "UIComponents/STDRateButtons.h"

#include <cmath>

#include "engine/Log.h"
#include "globals.h"

namespace app {

const engine::Color STDRateButtons::kOnColor = engine::Color::rgb(0.0, 0.5, 0.0);
const engine::Color STDRateButtons::kOffColor = engine::Color::rgb(0.55, 0.55, 0.55);

namespace {
constexpr double kMaxRate = 2.5;
constexpr double kArrowScale = 1.4;  // the 36 x 16 artwork at 1.4 times
}  // namespace

std::shared_ptr<STDRateButton> STDRateButton::create(const std::string& id, bool mirrored) {
    std::shared_ptr<STDRateButton> b(new STDRateButton());
    b->name = id;
    // Clear but shown: a shown object takes hits whatever its paint, and a hidden one (the whole
    // control faded out by its owner) takes none.
    b->hitArea = engine::newRect(b.get(), 0, 0, kWidth, kHeight);
    b->hitArea->name = "hitArea";
    b->hitArea->setFillColor(engine::Color::rgb(1, 1, 1, 0));
    fitForFinger(*b->hitArea);
    b->arrow = engine::newImage(b.get(), "images/rightSTDArrow.png", 36 * kArrowScale, 16 * kArrowScale);
    b->arrow->name = "arrow";
    if (mirrored) b->arrow->xScale = -1;
    b->label = engine::newText(b.get(), "", 0, 0, "system", 12);
    b->label->name = "StdRateLabel";
    b->label->setAlign(engine::TextAlign::Center);
    b->label->setColor(STDRateButtons::kOnColor);
    // Centred below the arrow.
    b->label->anchorY = 0;
    b->label->y = b->arrow->height() / 2 + 1;
    b->setOn(false);
    return b;
}

double STDRateButton::spacing() { return kMinTouchSize + 1; }

void STDRateButton::setOn(bool on) {
    on_ = on;
    label->isVisible = on;
    arrow->setFillColor(on ? STDRateButtons::kOnColor : STDRateButtons::kOffColor);
}

std::shared_ptr<STDRateButtons> STDRateButtons::create(STDRateButtonsOptions options) {
    std::shared_ptr<STDRateButtons> c(new STDRateButtons());
    c->build(std::move(options));
    return c;
}

void STDRateButtons::build(STDRateButtonsOptions options) {
    name = "STDRateButtons";
    onBtnTap_ = std::move(options.onBtnTap);
    if (!onBtnTap_) engine::print("STDRateButtons: no onBtnTap supplied");

    // Left arrow, cancel mark, right arrow in a row, each a finger's width from the next.
    leftBtn = STDRateButton::create("left", true);
    leftBtn->x = -STDRateButton::spacing();
    insert(leftBtn);
    rightBtn = STDRateButton::create("right", false);
    rightBtn->x = STDRateButton::spacing();
    insert(rightBtn);

    title = engine::newText(this, "Standard Rate", 0, -19, "system", 16);
    title->name = "title";
    title->setAlign(engine::TextAlign::Center);
    title->setColor(engine::Color::rgb(0.5, 0.5, 0.5));

    cancelMark = engine::newText(this, "\xC3\x97", 0, 0, "system", 40);  // "×"
    cancelMark->name = "cancelMark";
    cancelMark->setAlign(engine::TextAlign::Center);
    cancelMark->setColor(engine::Color::rgb(0.6, 0.0, 0.0));
    // The text's line box is larger than the cross: the cross's own square takes the taps, grown to a
    // finger's size, which ends where the arrows' squares begin.
    cancelHit = engine::newRect(this, 0, 1, 26, 26);
    cancelHit->name = "cancelHit";
    cancelHit->setFillColor(engine::Color::rgb(1, 1, 1, 0));
    fitForFinger(*cancelHit);

    std::weak_ptr<STDRateButtons> weak = sharedAs<STDRateButtons>();
    // On the button groups, so that a tap on the arrow or the label counts as well as one beside it.
    leftBtn->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->step(-0.5);
        return true;
    });
    rightBtn->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->step(0.5);
        return true;
    });
    // A hidden mark takes no taps, so this only runs while turning.
    cancelHit->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->clear();
        return true;
    });
    showRate();

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"stdRateTurn", self->rate_}};
    };
}

void STDRateButtons::step(double delta) {
    // One step past the end on either side stops the turn rather than reversing it.
    if (std::abs(rate_ + delta) > kMaxRate + 1e-9)
        rate_ = 0;
    else
        rate_ = std::round((rate_ + delta) * 2) / 2;
    showRate();
    if (onBtnTap_) onBtnTap_();
}

void STDRateButtons::clear() {
    rate_ = 0;
    showRate();
    if (onBtnTap_) onBtnTap_();
}

std::string STDRateButtons::rateText(double rate) { return "x" + formatNumber(std::abs(rate)); }

void STDRateButtons::showRate() {
    leftBtn->setOn(rate_ < 0);
    rightBtn->setOn(rate_ > 0);
    cancelMark->isVisible = rate_ != 0;
    cancelHit->isVisible = cancelMark->isVisible;
    if (rate_ < 0) leftBtn->label->setText(rateText(rate_));
    if (rate_ > 0) rightBtn->label->setText(rateText(rate_));
}

}  // namespace app
