#include "UIComponents/DisplayQuickMessage.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace app {

namespace {

// Weak: the message belongs to the group it is shown in and goes with it.
std::weak_ptr<engine::Text>& slot() {
    static std::weak_ptr<engine::Text> message;
    return message;
}

}  // namespace

std::shared_ptr<engine::Text> currentQuickMessage() {
    auto m = slot().lock();
    if (m && m->isRemoved()) return nullptr;
    return m;
}

void DisplayQuickMessage(engine::Group* parent, const std::string& text, QuickMessageOptions options) {
    // Removing the text also cancels its fade, so its completion can never remove it a second time.
    if (auto previous = currentQuickMessage()) previous->removeSelf();
    slot().reset();
    if (!parent || parent->isRemoved() || !engine::Runtime::hasCurrent()) {
        engine::print("DisplayQuickMessage: no group to show \"" + text + "\" in");
        return;
    }

    auto message = engine::newText(parent, text, options.x, options.y, "system", kQuickMessageFontSize);
    message->name = "quickMessage";
    message->setColor(kQuickMessageColor);
    message->setAlign(engine::TextAlign::Center);
    parent->toFront(message.get());
    std::weak_ptr<engine::Text> weak = message;
    message->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"text", self->text()}};
    };
    slot() = message;

    engine::TransitionParams fade;
    fade.time = options.time;
    fade.alpha = 0;
    fade.easing = engine::Easing::InExpo;
    fade.onComplete = [weak] {
        auto self = weak.lock();
        if (!self || self->isRemoved()) return;
        self->removeSelf();
        if (slot().lock() == self) slot().reset();
    };
    engine::to(message, fade);
}

void DisplayNotice(const std::string& text) {
    if (!engine::Runtime::hasCurrent()) {
        engine::print("DisplayNotice: no screen to show \"" + text + "\" on");
        return;
    }
    // On the stage, above the layer of the screens: a change of screen does not take it away.
    const engine::Display& d = engine::display();
    QuickMessageOptions o;
    o.x = d.screenOriginX + d.actualContentWidth / 2;
    o.y = d.screenOriginY + d.actualContentHeight / 2;
    o.time = kNoticeTime;
    DisplayQuickMessage(&engine::rt().stage(), text, o);
    if (auto m = currentQuickMessage()) m->setBoxWidth(d.actualContentWidth - 40);
}

}  // namespace app
