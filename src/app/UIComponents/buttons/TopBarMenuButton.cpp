/*
 * Builds the top bar's buttons and runs their taps. The factories at the end fill in a
 * TopBarMenuButtonOptions and pass it to create, whose build makes either a push button or an
 * image group and attaches the tap listener. A user's tap goes through onControlTap, which checks
 * the enabled flag and the gate, runs the handler and then toggles; tap goes straight to the last
 * two steps. The look is held in the child objects, while isShowingAltLabel_ decides which label
 * or image the next toggle shows.
 */
#include "UIComponents/buttons/TopBarMenuButton.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

namespace {

constexpr double kDisabledAlpha = 0.7;
// The badge sits over the lower-right corner, reaching a little past it like a notification mark.
constexpr double kBadgeInset = 6;

}  // namespace

// The object must belong to a shared_ptr before build runs, because build calls sharedAs to get
// its weak reference; that is why the work is not in the constructor. The constructor is
// protected, so std::make_shared cannot be used here. Without options the defaults of opt_ stand,
// which gives a text button reading "label".
std::shared_ptr<TopBarMenuButton> TopBarMenuButton::create(std::optional<TopBarMenuButtonOptions> options) {
    std::shared_ptr<TopBarMenuButton> b(new TopBarMenuButton());
    if (options) b->opt_ = std::move(*options);
    b->build();
    return b;
}

void TopBarMenuButton::build() {
    // From here on opt_.label always holds a value, so build, toggleLabel and runHandler can
    // dereference it without a check.
    if (!opt_.label) opt_.label = "label";
    if (opt_.name)
        name = *opt_.name;
    else if (opt_.id)
        name = *opt_.id;
    // The listeners and the state provider hold the button weakly. This button owns the control
    // that keeps the listener, so a strong pointer in there would form a cycle and the button
    // would never be freed.
    std::weak_ptr<TopBarMenuButton> weak = sharedAs<TopBarMenuButton>();

    if (opt_.imageOn) {
        // Width and height fall back separately: giving only a width keeps the image's natural
        // height, so the picture is stretched. The natural size is looked up even when a size is
        // given, since the argument of value_or is evaluated first.
        width_ = opt_.width.value_or(engine::imageNaturalSize(*opt_.imageOn).x);
        height_ = opt_.height.value_or(engine::imageNaturalSize(*opt_.imageOn).y);
        imageGroup_ = engine::newGroup(this);
        imageGroup_->name = "control";
        image_ = engine::newImage(imageGroup_.get(), *opt_.imageOn, width_, height_);
        image_->name = "image";
        // Puts the image's top-left corner on the group's origin, which is what lets the bar place
        // buttons by their left edge.
        image_->anchorX = image_->anchorY = 0;
        fitForFinger(*imageGroup_);
        imageGroup_->addTapListener([weak](const engine::TapEvent& e) {
            auto self = weak.lock();
            return self && self->onControlTap(e);
        });
    } else {
        width_ = opt_.width.value_or(80);
        height_ = opt_.height.value_or(44);
        engine::widgets::ButtonOptions bo;
        bo.id = opt_.id.value_or("");
        bo.label = *opt_.label;
        // The push button is placed by its centre: at 80 by 44 it sits at (40, 22), so its
        // top-left corner falls on this group's origin, as with an image button.
        bo.x = width_ / 2;
        bo.y = height_ / 2;
        bo.width = width_;
        bo.height = height_;
        bo.look = engine::widgets::ButtonLook::Blue;
        bo.strokeWidth = 2;
        bo.minTouchSize = kMinTouchSize;
        // The press gives the pressed look; the action comes with the tap that the release makes, so
        // that the tap is consumed here and never reaches the map under the bar.
        button_ = engine::widgets::newButton(this, std::move(bo));
        button_->name = "control";
        button_->addTapListener([weak](const engine::TapEvent& e) {
            auto self = weak.lock();
            return self && self->onControlTap(e);
        });
    }

    if (opt_.badgeImg) {
        badge_ = engine::newImage(this, *opt_.badgeImg, opt_.badgeWidth, opt_.badgeHeight);
        badge_->name = "badge";
        // With an 80 by 44 button and an 18 by 18 badge the centre is at (74, 38), so the badge
        // ends 3 units beyond the right and bottom edges.
        badge_->x = width_ - kBadgeInset;
        badge_->y = height_ - kBadgeInset;
        // Matches the starting look, in which the alternate is not showing; toggle only inverts
        // the visibility, so both must start in step.
        badge_->isVisible = false;
    }

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        nlohmann::json j{{"isShowingAltLabel", self->isShowingAltLabel_},
                         {"isEnabled", self->isEnabled_},
                         {"label", self->currentLabel()},
                         {"image", self->currentImage()}};
        // The "id" and "badgeVisible" keys appear only on buttons that have an id or a badge, so a
        // reader of this state must allow for their absence.
        if (self->opt_.id) j["id"] = *self->opt_.id;
        if (self->badge_) j["badgeVisible"] = self->badge_->isVisible;
        return j;
    };
}

// The return value tells whether the tap is consumed. The enabled flag is tested before the gate,
// so a disabled button never asks the gate, while a tap the gate refuses is swallowed.
bool TopBarMenuButton::onControlTap(const engine::TapEvent& e) {
    // A disabled button lets the tap go on to whatever lies beneath it.
    if (!isEnabled_) return false;
    if (tapGate_ && !tapGate_(e)) return true;
    // The handler may leave the screen and take this button with it.
    auto self = sharedAs<TopBarMenuButton>();
    // The handler runs before the flip and so still sees the old look: on the first tap of "Fly!"
    // isShowingAltLabel() is false inside the handler and true afterwards. A handler that calls
    // toggle itself would have its flip undone by the next line.
    runHandler(&e);
    toggle();
    return true;
}

void TopBarMenuButton::runHandler(const engine::TapEvent* event) {
    if (opt_.onTap)
        opt_.onTap(event);
    else
        engine::print(*opt_.label + " no onTap method provided!");
}

// Label, images and badge are switched by their own options. With only a badge, as on the test
// button, isShowingAltLabel_ stays false and the badge's visibility is the state to read.
void TopBarMenuButton::toggle() {
    if (opt_.altLabel) toggleLabel();
    if (opt_.imageOn && opt_.imageOff) toggleImage();
    if (opt_.showBadgeOnAltMode && badge_) badge_->isVisible = !badge_->isVisible;
}

bool TopBarMenuButton::toggleLabel() {
    // The two branches yield a temporary copy, which the const reference keeps alive to the end of
    // the function.
    const std::string& next = isShowingAltLabel_ ? *opt_.label : opt_.altLabel.value_or(*opt_.label);
    if (button_) button_->setLabel(next);
    isShowingAltLabel_ = !isShowingAltLabel_;
    return true;
}

void TopBarMenuButton::toggleImage() {
    const std::optional<std::string>& next = isShowingAltLabel_ ? opt_.imageOn : opt_.imageOff;
    if (image_ && next) image_->setPath(*next);
    isShowingAltLabel_ = !isShowingAltLabel_;
}

void TopBarMenuButton::setEnabled(bool on) {
    isEnabled_ = on;
    alpha = on ? 1.0 : kDisabledAlpha;
    if (button_) {
        // This call has to come before the two alpha lines, which override the dimming it applies.
        button_->setEnabled(on);
        // The bar's buttons show their state by the 70% of the whole button alone; the push button's
        // own dimming would stack on it and make the label hard to read.
        button_->background()->alpha = 1;
        button_->labelText()->alpha = 1;
    }
    if (imageGroup_) imageGroupEnabled_ = on;
}

// Skips both the enabled flag and the gate. The local shared pointer keeps the button alive for
// toggle if the handler removes it from the screen.
void TopBarMenuButton::tap() {
    auto self = sharedAs<TopBarMenuButton>();
    runHandler(nullptr);
    toggle();
}

std::string TopBarMenuButton::currentLabel() const { return button_ ? button_->label() : ""; }
std::string TopBarMenuButton::currentImage() const { return image_ ? image_->path() : ""; }

TopBarMenuButtonPtr newTopBarMenuButton(std::optional<TopBarMenuButtonOptions> options) {
    return TopBarMenuButton::create(std::move(options));
}

TopBarMenuButtonPtr newBackButton(TopBarTapHandler onTap) {
    TopBarMenuButtonOptions o;
    o.label = "< Back";
    o.id = "closeBtn";
    o.onTap = std::move(onTap);
    return newTopBarMenuButton(std::move(o));
}

TopBarMenuButtonPtr newHelpButton(TopBarTapHandler onTap) {
    TopBarMenuButtonOptions o;
    o.label = "?";
    o.id = "helpBtn";
    o.onTap = std::move(onTap);
    return newTopBarMenuButton(std::move(o));
}

TopBarMenuButtonPtr newFlyModeButton(TopBarTapHandler onTap) {
    TopBarMenuButtonOptions o;
    o.label = "Fly!";
    o.altLabel = "Stop!";
    // Sets a name but no id, so the push button's id is empty and the reported state has no "id"
    // key.
    o.name = "flyBtn";
    o.onTap = std::move(onTap);
    return newTopBarMenuButton(std::move(o));
}

TopBarMenuButtonPtr newTestModeButton(TopBarTapHandler onTap) {
    TopBarMenuButtonOptions o;
    o.label = "Test";
    o.name = "testBtn";
    o.badgeImg = "images/buttons/stopBadge.png";
    o.badgeWidth = 18;
    o.badgeHeight = 18;
    o.showBadgeOnAltMode = true;
    o.onTap = std::move(onTap);
    return newTopBarMenuButton(std::move(o));
}

namespace {

// `on` is the image shown first, whatever it depicts, and `off` the one after a tap.
// isShowingAltLabel() therefore means "second image showing": for the contrail and wind buttons
// that is the off picture, for the motion button the on picture.
TopBarMenuButtonPtr imageButton(const char* name, const char* on, const char* off, double w, double h,
                                TopBarTapHandler onTap) {
    TopBarMenuButtonOptions o;
    o.name = name;
    o.imageOn = on;
    o.imageOff = off;
    o.width = w;
    o.height = h;
    o.onTap = std::move(onTap);
    return newTopBarMenuButton(std::move(o));
}

}  // namespace

TopBarMenuButtonPtr newContrailButton(TopBarTapHandler onTap) {
    return imageButton("contrailBtn", "images/buttons/contrailOnBtn.png", "images/buttons/contrailOffBtn.png",
                       48, 44, std::move(onTap));
}

TopBarMenuButtonPtr newWindToggleButton(TopBarTapHandler onTap) {
    return imageButton("windBtn", "images/buttons/windOnBtn.png", "images/buttons/windOffBtn.png", 48, 44,
                       std::move(onTap));
}

TopBarMenuButtonPtr newMotionToggleButton(TopBarTapHandler onTap) {
    // The sensors always start off, so this one starts in its off image.
    return imageButton("motionBtn", "images/buttons/gyroIconOff.png", "images/buttons/gyroIconOn.png", 48, 32,
                       std::move(onTap));
}

}  // namespace app
