#include "UIComponents/Airplane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UIComponents/MapArea.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "images/spriteSheets/airplaneProfile.h"

namespace app {

std::shared_ptr<Airplane> Airplane::create(Options options) {
    std::shared_ptr<Airplane> plane(new Airplane());
    plane->options_ = options;
    plane->build();
    return plane;
}

void Airplane::build() {
    std::weak_ptr<Airplane> weak = weak_from_this();

    topDownSprite = engine::newImage(nullptr, kTopDownImage, kTopDownSize, kTopDownSize);
    topDownSprite->name = "topDownSprite";
    topDownSprite->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTopDownTouch(e) : false;
    });

    auto state = [weak]() {
        nlohmann::json s = nlohmann::json::object();
        if (auto self = weak.lock()) {
            s["HDG"] = self->HDG;
            s["isDragged"] = self->isDragged;
            s["disableDrag"] = self->disableDrag;
        }
        return s;
    };
    topDownSprite->stateProvider = state;

    if (options_.useProfileSprite) {
        // The sheet description is static data of the program; the sprite only borrows it.
        std::shared_ptr<const engine::SheetOptions> sheet(&airplaneProfile::getSheet(),
                                                          [](const engine::SheetOptions*) {});
        profileSprite = engine::newSprite(nullptr, kProfileSheetImage, sheet);
        profileSprite->name = "profileSprite";
        profileSprite->addTouchListener([weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            return self ? self->onProfileTouch(e) : false;
        });
        profileSprite->stateProvider = state;
    }
    setHDG(0);
}

int Airplane::frameForHeading(double heading) {
    const double hdg = fix360(heading);
    // Nearest ten degrees, halves upward; north (0) is the last frame.
    int n = static_cast<int>(std::floor(hdg / 10 + 0.5));
    if (n <= 0 || n > 36) n = 36;
    return n;
}

void Airplane::setHDG(double heading) {
    HDG = fix360(heading);
    topDownSprite->rotation = HDG;
    if (profileSprite) {
        // The side view is one sequence of 36 frames starting at the frame named "0001".
        int first = airplaneProfile::getFrameIndex("0001");
        if (first <= 0) first = 1;
        profileSprite->setFrame(first + frameForHeading(HDG) - 1);
    }
}

engine::Point Airplane::getLateralXY() const { return {topDownSprite->x, topDownSprite->y}; }

bool Airplane::moveTo(double x, double y, std::optional<double> profileY, bool animated) {
    const engine::DisplayObject* bg = mapBackgroundOf(topDownSprite->parent());
    if (!bg) {
        engine::print(kMissingMapBgMessage);
        return false;
    }
    const engine::Point map = mapBackgroundSize(*bg);
    const double half = topDownSprite->width() * std::abs(topDownSprite->xScale) / 2;
    // The whole sprite stays on the map, at every edge (a map that is narrower than the sprite holds
    // it at its middle).
    const double nx = setToWithinLimits(x, half, std::max(half, map.x - half));
    const double ny = setToWithinLimits(y, half, std::max(half, map.y - half));

    // A new move supersedes a glide still under way.
    if (glide_) {
        if (engine::Runtime::hasCurrent()) engine::cancel(glide_);
        glide_ = {};
    }
    if (animated) {
        engine::TransitionParams p;
        p.time = kGlideMs;
        p.x = nx;
        p.y = ny;
        p.easing = engine::Easing::Linear;
        std::weak_ptr<Airplane> weak = weak_from_this();
        p.onComplete = [weak]() {
            if (auto self = weak.lock()) {
                self->glide_ = {};
                self->notifyMoved();
            }
        };
        glide_ = engine::to(topDownSprite, std::move(p));
    } else {
        topDownSprite->x = nx;
        topDownSprite->y = ny;
    }

    if (profileSprite) {
        profileSprite->x = nx;
        if (profileY) {
            double ground;
            if (options_.groundLevelY) {
                ground = *options_.groundLevelY;
            } else {
                const double shownHeight = profileSprite->height() * std::abs(profileSprite->yScale);
                ground = profileViewHeight() - shownHeight / 2;
            }
            // The top limit is taken from the picture's own height: the scale last applied depends on
            // where the aircraft stood before, and would let the same height be reached or not.
            profileSprite->y = setToWithinLimits(*profileY, 0.8 * profileSprite->height(), ground);
        }
        // Farther south on the map, nearer the viewer of the side view: 0.6 at the top, 1 at the bottom.
        const double span = map.y - half;
        const double s = span > 0 ? 0.6 + 0.4 * ny / span : 1.0;
        profileSprite->xScale = s;
        profileSprite->yScale = s;
    }

    if (!animated || !glide_) notifyMoved();
    return true;
}

double Airplane::profileViewHeight() const {
    const engine::Group* view = profileSprite ? profileSprite->parent() : nullptr;
    if (!view) return 0;
    if (view->height() > 0) return view->height();
    // A plain group has no size of its own: measure what it holds besides the aircraft, so that the
    // sprite's own extent never lowers the ground it is clamped to.
    engine::Bounds b;
    for (const auto& child : view->children())
        if (child.get() != profileSprite.get()) b.add(child->localTransform().mapBox(child->localBounds()));
    return b.height();
}

bool Airplane::moveBy(double dx, double dy, double dProfileY) {
    std::optional<double> profileY;
    if (profileSprite) profileY = profileSprite->y + dProfileY;
    return moveTo(topDownSprite->x + dx, topDownSprite->y + dy, profileY, false);
}

void Airplane::addOnMovedObserver(std::function<void()> callback) {
    if (callback) observers_.push_back(std::move(callback));
}

void Airplane::notifyMoved() {
    // Observers registered while notifying run from the next move on.
    const size_t n = observers_.size();
    for (size_t i = 0; i < n && i < observers_.size(); ++i) {
        auto fn = observers_[i];  // a copy: an observer may register another one
        fn();
    }
}

bool Airplane::followDrag(Drag& drag, engine::DisplayObject& sprite, const engine::TouchEvent& e,
                          const std::function<void(engine::Point)>& place) {
    const engine::Group* view = sprite.parent();
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            if (disableDrag || !view) return false;
            if (drag.finger.isHeld()) return true;  // a second finger on the held sprite changes nothing
            const engine::Point p = view->contentToLocal(e.x, e.y);
            drag.offset = {p.x - sprite.x, p.y - sprite.y};
            drag.finger.claim(sprite, e.id);
            updateDragged();
            return true;
        }
        case engine::TouchPhase::Moved: {
            if (!drag.finger.holds(e.id)) return false;
            if (!disableDrag && view) {
                const engine::Point p = view->contentToLocal(e.x, e.y);
                place({p.x - drag.offset.x, p.y - drag.offset.y});
            }
            return true;
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (!drag.finger.release(e.id)) return false;
            updateDragged();
            return true;
    }
    return false;
}

// The top-down sprite goes anywhere on the map.
bool Airplane::onTopDownTouch(const engine::TouchEvent& e) {
    return followDrag(topDrag_, *topDownSprite, e, [this](engine::Point p) { moveTo(p.x, p.y); });
}

// The side view along the map's x axis and up or down in the side view; the map y stays.
bool Airplane::onProfileTouch(const engine::TouchEvent& e) {
    return followDrag(profileDrag_, *profileSprite, e,
                      [this](engine::Point p) { moveTo(p.x, topDownSprite->y, p.y); });
}

}  // namespace app
