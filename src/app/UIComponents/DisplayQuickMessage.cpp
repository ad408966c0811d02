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

constexpr const char* kNoticeName = "notice";

// Takes a message away, with the plate of a notice that holds it.
void removeMessage(engine::Text& message) {
    engine::Group* holder = message.parent();
    message.removeSelf();
    if (holder && holder->name == kNoticeName) holder->removeSelf();
}

}  // namespace

std::shared_ptr<engine::Text> currentQuickMessage() {
    auto m = slot().lock();
    if (m && m->isRemoved()) return nullptr;
    return m;
}

void DisplayQuickMessage(engine::Group* parent, const std::string& text, QuickMessageOptions options) {
    // Removing the text also cancels its fade, so its completion can never remove it a second time.
    if (auto previous = currentQuickMessage()) removeMessage(*previous);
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
        removeMessage(*self);
        if (slot().lock() == self) slot().reset();
    };
    engine::to(message, fade);
}

void DisplayNotice(const std::string& text) {
    if (!engine::Runtime::hasCurrent()) {
        engine::print("DisplayNotice: no screen to show \"" + text + "\" on");
        return;
    }
    // On the stage, above the layer of the screens: a change of screen does not take it away. A light
    // plate under the text keeps it legible over any screen; it goes with the text.
    const engine::Display& d = engine::display();
    auto holder = engine::newGroup(&engine::rt().stage());
    holder->name = kNoticeName;
    holder->x = d.screenOriginX + d.actualContentWidth / 2;
    holder->y = d.screenOriginY + d.actualContentHeight / 2;
    auto plate = engine::newRoundedRect(holder.get(), 0, 0, 10, 10, 12);
    plate->name = "noticePlate";
    plate->setFillColor(engine::Color::rgb(1, 1, 1, 0.9));
    QuickMessageOptions o;
    o.time = kNoticeTime;
    DisplayQuickMessage(holder.get(), text, o);
    auto message = currentQuickMessage();
    if (!message) {
        holder->removeSelf();
        return;
    }
    message->setBoxWidth(d.actualContentWidth - 60);
    std::string laidOut;
    for (const auto& line : message->lines()) laidOut += (laidOut.empty() ? "" : "\n") + line;
    const engine::TextMetrics m = engine::measureText(message->font(), message->fontSize(), laidOut);
    plate->setSize(m.width + 32, m.height + 20);
    engine::TransitionParams fade;
    fade.time = o.time;
    fade.alpha = 0;
    fade.easing = engine::Easing::InExpo;
    engine::to(plate, fade);
}

}  // namespace app
