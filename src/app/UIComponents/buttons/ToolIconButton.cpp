#include "UIComponents/buttons/ToolIconButton.h"

#include "globals.h"

namespace app {

std::shared_ptr<ToolIconButton> ToolIconButton::create(const std::string& name, const std::string& image,
                                                       std::function<void()> onTap) {
    std::shared_ptr<ToolIconButton> b(new ToolIconButton());
    b->name = name;
    b->onTap_ = std::move(onTap);
    // Centred on the group's origin; the owner places the group.
    b->hitArea = engine::newRect(b.get(), 0, 0, kHitSize, kHitSize);
    b->hitArea->name = "hitArea";
    b->hitArea->setFillColor(engine::Color::rgb(0, 0, 0, 0));
    b->hitArea->isHitTestable = true;
    fitForFinger(*b->hitArea);  // taken by a finger beyond its drawn square
    b->icon = engine::newImage(b.get(), image, kIconSize, kIconSize);
    b->icon->name = "icon";
    b->icon->setFillColor(blueBtnColor);
    std::weak_ptr<ToolIconButton> weak = b;
    b->addTapListener([weak](const engine::TapEvent&) {
        auto self = weak.lock();
        if (!self) return false;
        if (self->isEnabled_ && self->onTap_) {
            auto fn = self->onTap_;  // the handler may rebuild the view
            fn();
        }
        return true;
    });
    b->stateProvider = [weak]() {
        auto self = weak.lock();
        return self ? nlohmann::json{{"isEnabled", self->isEnabled_}} : nlohmann::json::object();
    };
    return b;
}

}  // namespace app
