#include "UIComponents/InfoPopover.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

std::shared_ptr<InfoPopover> InfoPopover::create(std::optional<InfoPopoverOptions> options) {
    if (!options) engine::print("Please supply a list of InfoPopover options!");
    std::shared_ptr<InfoPopover> p(new InfoPopover());
    p->build(options.value_or(InfoPopoverOptions{}));
    return p;
}

void InfoPopover::build(const InfoPopoverOptions& options) {
    name = "InfoPopover";
    const auto& d = engine::display();
    const double w = options.width.value_or(d.contentWidth);
    const double h = options.height.value_or(d.contentHeight);
    const double cx = d.contentCenterX(), cy = d.contentCenterY();
    const double left = cx - w / 2, top = cy - h / 2;
    url_ = options.contentURL;

    std::weak_ptr<InfoPopover> weak = sharedAs<InfoPopover>();
    overlay = FullScreenOverlay::create([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->close();
    });
    insert(0, overlay);

    panel = engine::newRoundedRect(this, cx, cy, w, h, kCornerRadius);
    panel->name = "popoverPanel";
    panel->setFillColor(engine::Color::rgb(1, 1, 1));
    panel->addTouchListener([](const engine::TouchEvent&) { return true; });
    panel->addTapListener([](const engine::TapEvent&) { return true; });

    const engine::Color black = engine::Color::rgb(0, 0, 0);
    titleText = engine::newText(this, options.title, cx, 0, "system", kTitleSize);
    titleText->name = "popoverTitle";
    titleText->setColor(black);
    titleText->setAlign(engine::TextAlign::Center);
    titleText->anchorY = 0;
    titleText->y = top + 5;
    // The line height of the title font, also when the title is empty, so the page keeps its place.
    const double titleHeight = engine::measureText("system", kTitleSize, "Ag").height;

    closeMark = engine::newText(this, "\xE2\x9C\x95", 0, 0, "system", kTitleSize);  // "✕"
    closeMark->name = "popoverClose";
    closeMark->setColor(black);
    closeMark->anchorX = 0;
    closeMark->anchorY = 0;
    closeMark->x = left + 10;
    closeMark->y = titleText->y;
    fitForFinger(*closeMark, 0, 0);
    closeMark->addTapListener([weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->close();
        return true;
    });
    // A finger that lands on the mark must not scroll or press anything beneath.
    closeMark->addTouchListener([](const engine::TouchEvent&) { return true; });

    engine::widgets::WebPopupOptions web;
    web.x = left;
    // The page begins under the title and under the close mark's touch area, which a page drawn above
    // the display list would otherwise cover.
    const double pageTop = std::max(titleText->y + titleHeight, closeMark->touchBounds().yMax);
    web.y = pageTop;
    web.width = w;
    web.height = std::max(1.0, top + h - 5 - pageTop);
    web.url = options.contentURL;
    web.transparent = true;
    web.owner = weak;
    web_ = engine::widgets::showWebPopup(web);

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"isOpen", self->open_},
                              {"contentURL", self->url_},
                              {"title", self->titleText ? self->titleText->text() : ""}};
    };
}

engine::widgets::WebViewPtr InfoPopover::webView() const {
    auto v = web_.lock();
    if (!v || v->isRemoved()) return nullptr;
    return v;
}

void InfoPopover::close() {
    if (!open_) return;
    open_ = false;
    // Only our own view: another panel may have opened the one popup since.
    if (auto v = webView()) {
        if (engine::widgets::currentWebPopup() == v)
            engine::widgets::closeWebPopup();
        else
            v->removeSelf();
    }
    web_.reset();
    if (!isRemoved()) removeSelf();
}

}  // namespace app
