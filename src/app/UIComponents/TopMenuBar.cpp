#include "UIComponents/TopMenuBar.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "globals.h"

namespace app {

std::shared_ptr<TopMenuBar> TopMenuBar::create() {
    std::shared_ptr<TopMenuBar> bar(new TopMenuBar());
    bar->build();
    return bar;
}

void TopMenuBar::build() {
    name = "TopMenuBar";
    const engine::Display& d = engine::display();
    bar_ = engine::newImage(this, "images/topMenuBar.png", d.actualContentWidth, kHeight);
    bar_->name = "topMenuBar";
    bar_->anchorY = 0;
    bar_->x = d.contentCenterX();
    bar_->y = 0;
    bar_->alpha = 0.8;
    cursor_ = d.screenOriginX;
    hide(false);

    std::weak_ptr<TopMenuBar> weak = sharedAs<TopMenuBar>();
    // While it slides in, and for a touch that began before it was shown, a tap on the bar beside its
    // buttons ends here too, instead of reaching the map beneath (which would close it again).
    addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        return self && self->isShowing_ && !self->takesTap(e);
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"isShowing", self->isShowing_}, {"buttons", self->buttons_.size()}};
    };
}

void TopMenuBar::moveTo(double targetY, double targetAlpha, bool animate) {
    if (slide_ && engine::Runtime::hasCurrent()) engine::rt().cancel(slide_);
    slide_ = {};
    if (animate && engine::Runtime::hasCurrent()) {
        engine::TransitionParams p;
        p.time = kSlideTime;
        p.y = targetY;
        p.alpha = targetAlpha;
        p.easing = engine::Easing::OutExpo;
        slide_ = engine::rt().to(shared_from_this(), p);
    } else {
        y = targetY;
        alpha = targetAlpha;
    }
}

bool TopMenuBar::show(bool animate) {
    if (isShowing_) return false;
    isShowing_ = true;
    isHitTestable = true;  // while it fades in from nothing
    if (engine::Runtime::hasCurrent()) {
        settledAt_ = engine::rt().now() + (animate ? kSlideTime : 0);
        touchesAtShow_ = engine::rt().touchesBegun();
    }
    moveTo(shownY(), 1, animate);
    return true;
}

bool TopMenuBar::hide(bool animate) {
    if (!isShowing_) return false;
    isShowing_ = false;
    isHitTestable = false;
    moveTo(hiddenY(), 0, animate);
    return true;
}

bool TopMenuBar::hitLocal(engine::Point p) const {
    if (!isShowing_) return false;
    // Where the bar ends up, in its own coordinates: its top at the top of the visible screen.
    const double top = shownY() - y;
    const engine::Bounds b = bar_->localBounds();
    const double left = bar_->x + b.xMin, right = bar_->x + b.xMax;
    return p.y >= top && p.y <= top + barHeight() && p.x >= left && p.x <= right;
}

bool TopMenuBar::toggle(bool animate) { return isShowing_ ? hide(animate) : show(animate); }

bool TopMenuBar::takesTap(const engine::TapEvent& e) const {
    if (!isShowing_) return false;
    if (engine::Runtime::hasCurrent() && engine::rt().now() < settledAt_) return false;
    return e.touchNumber > touchesAtShow_;
}

void TopMenuBar::addButton(const TopBarMenuButtonPtr& button) {
    if (!button) return;
    std::weak_ptr<TopMenuBar> weak = sharedAs<TopMenuBar>();
    button->setTapGate([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        return !self || self->takesTap(e);
    });
    insert(button);
    buttons_.push_back(button);
    gapsBefore_.push_back(pendingGap_);
    pendingGap_ = 0;
    button->x = cursor_ + kSpacing;
    button->y = (kHeight - button->controlHeight()) / 2;
    cursor_ = button->x + button->controlWidth();
}

void TopMenuBar::addGap(double width) {
    cursor_ += width;
    pendingGap_ += width;
}

double TopMenuBar::shownY() const { return engine::display().screenOriginY; }

// Its bottom edge meets the top of the visible screen.
double TopMenuBar::hiddenY() const { return engine::display().screenOriginY - barHeight(); }

void TopMenuBar::fitTo(double left, double right, bool fromRight) {
    const double span = right - left;
    if (!(span > 0) || buttons_.empty()) return;
    // The buttons in groups: a gap added between two buttons starts a new group.
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (groups.empty() || gapsBefore_[i] > 0) groups.emplace_back();
        groups.back().push_back(i);
    }
    auto width = [&](size_t i) { return buttons_[i]->controlWidth(); };
    // x of each button's near edge, measured from the starting edge, and its row.
    std::vector<double> at(buttons_.size(), 0);
    std::vector<int> row(buttons_.size(), 0);
    // Two neighbours in a row stand far enough apart that their finger-sized touch areas (centred on
    // them) do not overlap.
    auto apart = [&](size_t i, double spacing) {
        return std::max(spacing, kMinTouchSize - (width(i - 1) + width(i)) / 2);
    };
    auto oneRow = [&](double spacing, bool ownGaps) {
        double cursor = 0;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            cursor += (i > 0 ? apart(i, spacing) : spacing) +
                      (i > 0 && gapsBefore_[i] > 0 ? (ownGaps ? gapsBefore_[i] : spacing) : 0);
            at[i] = cursor;
            row[i] = 0;
            cursor += width(i);
        }
        return cursor + spacing <= span;
    };
    // Rows of whole groups at the spacing and the gaps as added (a row holds the groups that fit it);
    // false when a group is too wide for a row of its own.
    auto groupRows = [&]() {
        const double s = kSpacing;
        int r = 0;
        double cursor = 0;
        for (const auto& g : groups) {
            double gw = 0;
            for (size_t i : g) gw += s + width(i);
            if (gw + s > span) return false;
            const double before = cursor > 0 ? gapsBefore_[g.front()] : 0;
            if (cursor > 0 && cursor + before + gw + s > span) {
                ++r;
                cursor = 0;
            }
            if (cursor > 0) cursor += gapsBefore_[g.front()];
            for (size_t i : g) {
                cursor += s;
                at[i] = cursor;
                row[i] = r;
                cursor += width(i);
            }
        }
        rows_ = r + 1;
        return true;
    };
    rows_ = 1;
    // One row with the room left shared out as evenly as the neighbours' touch areas allow, as long as
    // that leaves kMinSpacing: the widest spacing that fits.
    auto evenRow = [&]() {
        double widths = 0;
        for (size_t i = 0; i < buttons_.size(); ++i) widths += width(i);
        double lo = kMinSpacing, hi = (span - widths) / double(buttons_.size() + 1 + groups.size() - 1);
        if (hi < lo || !oneRow(lo, false)) return false;
        for (int k = 0; k < 40; ++k) {
            const double mid = (lo + hi) / 2;
            (oneRow(mid, false) ? lo : hi) = mid;
        }
        return oneRow(lo, false);
    };
    if (!oneRow(kSpacing, true) && !oneRow(kTightSpacing, false) && !evenRow() && !groupRows()) {
        // A group too wide for a row of its own: rows split by button, closer together.
        const double s = kTightSpacing;
        int r = 0;
        double cursor = 0;
        bool rowEmpty = true;
        for (const auto& g : groups) {
            for (size_t k = 0; k < g.size(); ++k) {
                const size_t i = g[k];
                const double before = s + (!rowEmpty && k == 0 ? s : 0);
                if (!rowEmpty && cursor + before + width(i) + s > span) {
                    ++r;
                    cursor = 0;
                    rowEmpty = true;
                }
                cursor += (rowEmpty ? s : before);
                at[i] = cursor;
                row[i] = r;
                cursor += width(i);
                rowEmpty = false;
            }
        }
        rows_ = r + 1;
    }
    bar_->setSize(span, barHeight());
    bar_->x = left + span / 2;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const TopBarMenuButtonPtr& b = buttons_[i];
        b->x = fromRight ? right - at[i] - width(i) : left + at[i];
        b->y = row[i] * kHeight + (kHeight - b->controlHeight()) / 2;
    }
    if (!isShowing_) y = hiddenY();
}

}  // namespace app
