#include "UIComponents/HelpScreens.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/render/Resources.h"
#include "globals.h"

namespace app {

namespace {

constexpr double kBarHeight = 60;
constexpr double kCloseMarkLeft = 50;  // from the content area's left edge
constexpr double kButtonGap = 10;      // between "Prev" and "Next"
constexpr double kButtonMargin = 20;   // from "Next" to the bar's right end

}  // namespace

const std::vector<std::string>& HelpScreens::slidePaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 1; i <= 7; ++i)
            p.push_back("content/helpImages/SkelmirHelp" + std::to_string(i) + ".jpg");
        return p;
    }();
    return paths;
}

std::string HelpScreens::slideFile(int n, int density) {
    const std::string& base = slidePaths()[size_t(std::clamp(n, 1, totalSlides()) - 1)];
    if (density <= 1) return base;
    return base.substr(0, base.size() - 4) + "@" + std::to_string(density) + "x.jpg";
}

int HelpScreens::densityFor(double pixelsPerUnit) {
    // The smallest that is not enlarged (a twentieth of a pixel spared: 2.04 is still @2x), so that
    // the text stays sharp; shrinking a picture a little costs nothing that shows.
    const int k = int(std::ceil(pixelsPerUnit - 0.05));
    return std::clamp(k, 1, kMaxDensity);
}

std::shared_ptr<HelpScreens> HelpScreens::create(int firstSlide) {
    std::shared_ptr<HelpScreens> h(new HelpScreens());
    h->first_ = h->current_ = firstSlide >= 1 && firstSlide <= totalSlides() ? firstSlide : 1;
    h->build();
    return h;
}

void HelpScreens::build() {
    name = "HelpScreens";
    const engine::Display& d = engine::display();
    const double left = d.screenOriginX, top = d.screenOriginY;
    const double visW = d.actualContentWidth, visH = d.actualContentHeight;

    backdrop_ = engine::newRect(this, left, top, visW, visH);
    backdrop_->name = "helpBackdrop";
    backdrop_->anchorX = backdrop_->anchorY = 0;
    backdrop_->setFillColor(engine::Color::rgb(1, 1, 1));

    // Every touch and tap that lands anywhere on the help stops here, before the screen beneath (or an
    // ancestor of this view) can see it; on the slide, fingers zoom and move it.
    std::weak_ptr<HelpScreens> self = sharedAs<HelpScreens>();
    addTouchListener([self](const engine::TouchEvent& e) {
        if (auto h = self.lock(); h && !h->isRemoved()) h->onSlideTouch(e);
        return true;
    });
    addTapListener([](const engine::TapEvent&) { return true; });

    slideGroup_ = engine::newGroup(this);
    slideGroup_->name = "slideGroup";

    barGroup_ = engine::newGroup(this);
    barGroup_->name = "helpBar";
    barGroup_->y = top + visH - kBarHeight;
    bar_ = engine::newImage(barGroup_.get(), "images/menuBar.png", visW, kBarHeight);
    bar_->name = "menuBar";
    bar_->anchorY = 0;
    bar_->x = d.contentCenterX();

    std::weak_ptr<HelpScreens> weak = sharedAs<HelpScreens>();
    auto button = [&](const char* id, const char* label, double cx, void (HelpScreens::*action)()) {
        engine::widgets::ButtonOptions o;
        o.id = id;
        o.label = label;
        o.x = cx;
        o.y = kBarHeight / 2;
        o.width = 80;
        o.height = 44;
        o.look = engine::widgets::ButtonLook::Blue;
        o.strokeWidth = 2;
        o.minTouchSize = kMinTouchSize;
        o.onRelease = [weak, action](const engine::widgets::ButtonEvent&) {
            if (auto self = weak.lock(); self && !self->isRemoved()) ((*self).*action)();
            return true;
        };
        return engine::widgets::newButton(barGroup_.get(), std::move(o));
    };
    const double nextX = left + visW - kButtonMargin - 40;
    next_ = button("nextBtn", "Next", nextX, &HelpScreens::gotoNext);
    prev_ = button("prevBtn", "Prev", nextX - 80 - kButtonGap, &HelpScreens::gotoPrev);

    counterShadow_ =
        engine::newText(barGroup_.get(), "", d.contentCenterX() + 1, kBarHeight / 2 + 1, "system", 22);
    counterShadow_->name = "counterShadow";
    counterShadow_->setColor(engine::Color::rgb(0, 0, 0));
    counter_ = engine::newText(barGroup_.get(), "", d.contentCenterX(), kBarHeight / 2, "system", 22);
    counter_->name = "counter";
    counter_->setColor(engine::Color::rgb(1, 1, 1));

    close_ = engine::newText(barGroup_.get(), "\xE2\x9C\x95", kCloseMarkLeft, kBarHeight / 2, "system", 26);
    close_->name = "closeMark";
    close_->anchorX = 0;
    close_->setColor(engine::Color::rgb(1, 1, 1));
    // The mark is small: a finger-sized square around it takes the tap.
    auto closeHit = engine::newRect(barGroup_.get(), kCloseMarkLeft + close_->width() / 2, kBarHeight / 2,
                                    close_->width(), close_->height());
    closeHit->name = "closeMarkArea";
    closeHit->alpha = 0;
    closeHit->isHitTestable = true;
    fitForFinger(*closeHit);
    auto onClose = [weak](const engine::TapEvent&) {
        if (auto self = weak.lock()) self->dismiss();
        return true;
    };  // The mark itself takes nothing: a tap on it reaches the square beneath.
    closeHit->addTapListener(onClose);

    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"currentSlide", self->current_},
                              {"total", totalSlides()},
                              {"image", self->shownFile_},
                              {"density", self->density_},
                              {"counter", self->counter_->text()}};
    };
    // Where the slides stay on the server until help is first opened (a browser page), all of them
    // are asked for now at the screen's density; each slide shows once it is there.
    if (engine::Runtime::hasCurrent() && engine::rt().platform()) {
        const int k = densityFor(d.pixelsPerUnit);
        for (int n = 1; n <= totalSlides(); ++n)
            engine::rt().platform()->fetchResource(slideFile(n, k), [weak, n](bool) {
                auto self = weak.lock();
                if (self && !self->isRemoved() && self->current_ == n) self->loadSlide();
            });
    }
    showSlide();
}

void HelpScreens::showSlide() {
    // Each slide starts whole on the screen.
    const engine::Display& d = engine::display();
    centre_ = {d.contentCenterX(), d.contentCenterY() + kSlideDrop + d.screenOriginY};
    zoom_ = 1;
    offset_ = {0, 0};
    fingers_.clear();
    fitScale_ = std::min(d.actualContentWidth / kSlideWidth,
                         (d.actualContentHeight - 0.8 * kBarHeight) / kSlideHeight);
    density_ = 0;
    shownFile_.clear();
    loadSlide();
    std::string text = std::to_string(current_) + "/" + std::to_string(totalSlides());
    counter_->setText(text);
    counterShadow_->setText(text);
}

void HelpScreens::showMessage(const char* name, const std::string& text) {
    if (slideImage_) slideImage_->removeSelf();
    slideImage_.reset();
    slideGroup_->removeAll();
    auto msg = engine::newText(slideGroup_.get(), text, centre_.x, centre_.y, "system", 22);
    msg->name = name;
    msg->setColor(engine::Color::rgb(0.3, 0.3, 0.3));
}

void HelpScreens::loadSlide() {
    const engine::Display& d = engine::display();
    const int want = densityFor(d.pixelsPerUnit * fitScale_ * zoom_);
    if (density_ >= want) return;  // sharp enough already (a zoomed-out slide keeps its sharper picture)
    auto* platform = engine::Runtime::hasCurrent() ? engine::rt().platform() : nullptr;
    std::weak_ptr<HelpScreens> weak = sharedAs<HelpScreens>();
    const int n = current_;
    bool coming = false;
    // The density wanted, then lower ones; only where none of those is here at all, higher ones (a
    // browser page offline keeps the set of the density it expected, which a smaller window may not
    // want).
    std::vector<int> order;
    for (int k = want; k > density_; --k) order.push_back(k);
    if (density_ == 0)
        for (int k = want + 1; k <= kMaxDensity; ++k) order.push_back(k);
    for (int k : order) {
        const std::string file = slideFile(n, k);
        // This very file (the image loader would also take another density for it).
        std::error_code ec;
        const bool here = std::filesystem::is_regular_file(engine::resourcePath(file), ec);
        const engine::Point size = here ? engine::imageNaturalSize(file) : engine::Point{0, 0};
        if (size.x <= 0 || size.y <= 0) {
            // Not here: perhaps on the server (it shows once it comes); else the next density. Once
            // one is on its way, only those already here stand in for it meanwhile.
            if (!coming && platform && platform->fetchResource(file, [weak, n](bool) {
                    auto self = weak.lock();
                    if (self && !self->isRemoved() && self->current_ == n) self->loadSlide();
                }))
                coming = true;
            continue;
        }
        // Every density has the same layout in units: the picture's pixels over its density.
        const engine::Point units{size.x / k, size.y / k};
        if (!slideImage_) {
            slideGroup_->removeAll();
            slideImage_ = engine::newImage(slideGroup_.get(), file, units.x, units.y);
            slideImage_->name = "slide";
            slideImage_->setFixedVariant(true);
        } else {
            slideImage_->setPath(file);
            slideImage_->setSize(units.x, units.y);
        }
        density_ = k;
        shownFile_ = file;
        if (k != want && !coming && toldMissing_.insert(slideFile(n, want)).second)
            engine::print("HelpScreens: showing " + file + " in place of " + slideFile(n, want));
        placeSlide();
        return;
    }
    if (density_ > 0) return;  // a sharper one may yet come; the one shown stays
    if (coming) {
        showMessage("slideLoading", "Loading the help page\xE2\x80\xA6");
    } else {
        engine::print("HelpScreens: cannot load " + slideFile(n, 1));
        showMessage("slideMissing", "This help page could not be loaded.");
    }
}

void HelpScreens::placeSlide() {
    if (!slideImage_) return;
    const engine::Display& d = engine::display();
    // A zoomed slide may be moved until its edge reaches the screen's edge, no further.
    const double w = slideImage_->width() * fitScale_ * zoom_, h = slideImage_->height() * fitScale_ * zoom_;
    const double roomX = std::max(0.0, (w - d.actualContentWidth) / 2);
    const double roomY = std::max(0.0, (h - (d.actualContentHeight - kBarHeight)) / 2);
    offset_.x = std::clamp(offset_.x, -roomX, roomX);
    offset_.y = std::clamp(offset_.y, -roomY, roomY);
    slideImage_->xScale = slideImage_->yScale = fitScale_ * zoom_;
    slideImage_->x = centre_.x + offset_.x;
    slideImage_->y = centre_.y + offset_.y;
}

bool HelpScreens::onSlideTouch(const engine::TouchEvent& e) {
    using engine::TouchPhase;
    if (e.phase == TouchPhase::Began) {
        // Fingers on the bar belong to its buttons.
        if (e.y >= barGroup_->contentBounds().yMin) return true;
        fingers_[e.id] = {e.x, e.y};
        if (engine::Runtime::hasCurrent()) engine::rt().setFocus(this, e.id);
    } else if (auto it = fingers_.find(e.id); it != fingers_.end()) {
        if (e.phase == TouchPhase::Moved) {
            it->second = {e.x, e.y};
        } else {
            fingers_.erase(it);
            if (engine::Runtime::hasCurrent()) engine::rt().setFocus(nullptr, e.id);
        }
    } else {
        return true;
    }
    // The first two fingers count; their spread scales the slide about the point between them.
    engine::Point middle{}, a{}, b{};
    double spread = 0;
    if (!fingers_.empty()) {
        a = fingers_.begin()->second;
        b = fingers_.size() > 1 ? std::next(fingers_.begin())->second : a;
        middle = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        spread = std::hypot(b.x - a.x, b.y - a.y);
    }
    if (e.phase != TouchPhase::Moved) {
        // A finger came or went: what follows is measured from here.
        startSpread_ = spread;
        startZoom_ = zoom_;
        startMiddle_ = middle;
        startOffset_ = offset_;
        return true;
    }
    if (fingers_.size() >= 2 && startSpread_ > 0)
        zoom_ = std::clamp(startZoom_ * spread / startSpread_, 1.0, kMaxZoom);
    else if (zoom_ <= 1)
        return true;  // one finger on a slide that fits moves nothing
    // The point of the slide that lay under the fingers' middle stays under it.
    const double k = zoom_ / startZoom_;
    offset_.x = middle.x - centre_.x - (startMiddle_.x - centre_.x - startOffset_.x) * k;
    offset_.y = middle.y - centre_.y - (startMiddle_.y - centre_.y - startOffset_.y) * k;
    placeSlide();
    // Zoomed in past what the picture shown holds: a sharper one.
    loadSlide();
    return true;
}

void HelpScreens::gotoPrev() {
    current_ = current_ <= 1 ? totalSlides() : current_ - 1;
    showSlide();
}

void HelpScreens::gotoNext() {
    current_ = current_ >= totalSlides() ? 1 : current_ + 1;
    showSlide();
}

void HelpScreens::dismiss() {
    if (!isRemoved()) removeSelf();
}

int HelpScreens::currentSlide() const {
    engine::print("slide:" + std::to_string(current_));
    return current_;
}

}  // namespace app
