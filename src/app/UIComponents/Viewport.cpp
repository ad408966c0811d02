#include "UIComponents/Viewport.h"

#include <cmath>

#include "UIComponents/MapArea.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace app {

namespace {
const engine::Color kWindowBackgroundColor = engine::Color::rgb(0.3, 0.3, 0.36);

// Axis-aligned content box of an object's own box.
engine::Bounds contentBox(const engine::DisplayObject& o) {
    const engine::Bounds lb = o.localBounds();
    engine::Bounds out;
    for (engine::Point p : {engine::Point{lb.xMin, lb.yMin}, engine::Point{lb.xMax, lb.yMin},
                            engine::Point{lb.xMin, lb.yMax}, engine::Point{lb.xMax, lb.yMax}})
        out.add(o.localToContent(p.x, p.y));
    return out;
}
}  // namespace

std::shared_ptr<Viewport> Viewport::create(std::shared_ptr<engine::Group> canvas, double width,
                                           double height) {
    if (!canvas) {
        engine::print(kNoCanvasMessage);
        return nullptr;
    }
    std::shared_ptr<Viewport> vp(new Viewport());
    vp->build(std::move(canvas), width, height);
    return vp;
}

void Viewport::build(std::shared_ptr<engine::Group> canvasGroup, double width, double height) {
    name = "viewport";
    clipWidth = width;
    clipHeight = height;
    std::weak_ptr<Viewport> weak = std::static_pointer_cast<Viewport>(shared_from_this());

    windowBackground = engine::newRect(this, 0, 0, width, height);
    windowBackground->name = "windowBackground";
    windowBackground->setFillColor(kWindowBackgroundColor);

    zoomLayer = engine::newGroup(this);
    zoomLayer->name = "zoomLayer";

    // The canvas keeps its offset: that is its scroll position.
    canvas = std::move(canvasGroup);
    zoomLayer->insert(canvas);

    zoomLayer->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onZoomLayerTouch(e) : false;
    });
    canvas->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onCanvasTouch(e) : false;
    });

    if (engine::Runtime::hasCurrent()) {
        engine::rt().addWheelListener(
            [weak](double wx, double wy, double steps) {
                auto self = weak.lock();
                return self ? self->onWheel(wx, wy, steps) : false;
            },
            weak);
    }

    stateProvider = [weak]() {
        nlohmann::json s = nlohmann::json::object();
        if (auto self = weak.lock()) {
            s["zoom"] = self->zoom();
            s["canvasX"] = self->canvas->x;
            s["canvasY"] = self->canvas->y;
            s["width"] = self->clipWidth;
            s["height"] = self->clipHeight;
            // True from a pinch step (which zooms without the clamp) until the next repositioning:
            // only then may the window background show.
            s["pinchedSinceClamp"] = self->pinchedSinceClamp_;
            // True from a keep-clear move until the next repositioning: the view may then show up
            // to half a window beyond the map's edge, so that the aircraft is not under a control.
            s["scrolledSinceClamp"] = self->scrolledSinceClamp_;
        }
        return s;
    };
}

double Viewport::zoom() const { return zoomLayer->xScale; }

void Viewport::setZoom(double requested) {
    const double z = setToWithinLimits(requested, kMinZoom, kMaxZoom);
    // The zoom layer's origin is the window's centre, so this zooms about the centre.
    zoomLayer->xScale = z;
    zoomLayer->yScale = z;
}

void Viewport::scaleTo(double z) {
    setZoom(z);
    clampCanvas();
}

void Viewport::centerCanvasAtPoint(double px, double py) {
    zoomLayer->x = 0;
    zoomLayer->y = 0;
    canvas->x = -px;
    canvas->y = -py;
    clampCanvas();
}

bool Viewport::centerOn(const engine::DisplayObject* object) {
    if (!object || object->parent() != canvas.get()) {
        engine::print(kNotCanvasChildMessage);
        return false;
    }
    centerCanvasAtPoint(object->x, object->y);
    return true;
}

void Viewport::keepInView(const engine::DisplayObject* object) {
    if (!object) return;
    const engine::Point c0 = localToContent(-clipWidth / 2, -clipHeight / 2);
    const engine::Point c1 = localToContent(clipWidth / 2, clipHeight / 2);
    const engine::Point tl = canvas->contentToLocal(c0.x, c0.y);
    const engine::Point br = canvas->contentToLocal(c1.x, c1.y);
    const double left = std::min(tl.x, br.x), right = std::max(tl.x, br.x);
    const double top = std::min(tl.y, br.y), bottom = std::max(tl.y, br.y);
    if (object->x < left)
        canvas->x += left - object->x;
    else if (object->x > right)
        canvas->x -= object->x - right;
    if (object->y < top)
        canvas->y += top - object->y;
    else if (object->y > bottom)
        canvas->y -= object->y - bottom;
    clampCanvas();
}

void Viewport::clampCanvas() {
    pinchedSinceClamp_ = false;
    scrolledSinceClamp_ = false;
    const engine::DisplayObject* bg = mapBackgroundOf(canvas.get());
    if (!bg) {
        engine::print(kNoCanvasBgMessage);
        return;
    }
    // Screen gaps are turned into zoom-layer units, the units of the canvas offset.
    const double scale = zoomLayer->contentTransform().scaleX();
    if (!(scale > 0)) return;
    const double k = 1 / scale;
    const engine::Bounds b = contentBox(*bg);
    const engine::Bounds w = contentBox(*this);
    // Both corrections come from the same measurement, so a canvas smaller than the window along an
    // axis gets both.
    double dx = 0, dy = 0;
    if (b.xMin > w.xMin) dx -= (b.xMin - w.xMin) * k;
    if (b.xMax < w.xMax) dx += (w.xMax - b.xMax) * k;
    if (b.yMin > w.yMin) dy -= (b.yMin - w.yMin) * k;
    if (b.yMax < w.yMax) dy += (w.yMax - b.yMax) * k;
    canvas->x += dx;
    canvas->y += dy;
}

clearview::Range Viewport::scrollRange(double beyond) const {
    clearview::Range r;
    const engine::DisplayObject* bg = mapBackgroundOf(canvas.get());
    const double z = zoomLayer->contentTransform().scaleX();
    if (!bg || !(z > 0)) return r;
    const engine::Bounds b = contentBox(*bg);
    const engine::Bounds w = contentBox(*this);
    // Moving right by d keeps the bg's left edge at or left of the window's: d <= w.xMin - b.xMin.
    auto axis = [](double bMin, double bMax, double wMin, double wMax, double& lo, double& hi) {
        lo = wMax - bMax;
        hi = wMin - bMin;
        if (lo > hi) lo = hi = (lo + hi) / 2;  // a canvas smaller than the window: the clamp centres it
    };
    axis(b.xMin, b.xMax, w.xMin, w.xMax, r.xMin, r.xMax);
    axis(b.yMin, b.yMax, w.yMin, w.yMax, r.yMin, r.yMax);
    r.xMin -= beyond, r.xMax += beyond, r.yMin -= beyond, r.yMax += beyond;
    return r;
}

void Viewport::stopMoving() {
    if (engine::Runtime::hasCurrent()) {
        engine::rt().cancelTransitionsOf(canvas.get());
        engine::rt().cancelTransitionsOf(zoomLayer.get());
    }
}

void Viewport::scrollBy(double dx, double dy, double ms) {
    const double z = zoomLayer->contentTransform().scaleX();
    if (!(z > 0)) return;
    scrolledSinceClamp_ = true;
    moveTo(zoom(), {canvas->x + dx / z, canvas->y + dy / z}, ms);
}

void Viewport::moveTo(double z, engine::Point offset, double ms) {
    stopMoving();
    z = setToWithinLimits(z, kMinZoom, kMaxZoom);
    if (!(ms > 0) || !engine::Runtime::hasCurrent()) {
        setZoom(z);
        canvas->x = offset.x;
        canvas->y = offset.y;
        return;
    }
    engine::TransitionParams t;
    t.time = ms;
    t.easing = engine::Easing::OutExpo;
    t.x = offset.x;
    t.y = offset.y;
    engine::to(canvas, t);
    if (z != zoom()) {
        engine::TransitionParams s;
        s.time = ms;
        s.easing = engine::Easing::OutExpo;
        s.xScale = z;
        s.yScale = z;
        engine::to(zoomLayer, s);
    }
}

engine::Point Viewport::contentOf(engine::Point p) const { return canvas->localToContent(p.x, p.y); }

engine::Point Viewport::toZoomLayer(double cx, double cy) const { return zoomLayer->contentToLocal(cx, cy); }

void Viewport::startDrag(int touchId, double cx, double cy) {
    stopMoving();  // a finger takes over from a glide
    const engine::Point p = toZoomLayer(cx, cy);
    dragging_ = true;
    dragTouchId_ = touchId;
    grabOffset_ = {p.x - canvas->x, p.y - canvas->y};
}

void Viewport::dragMoved(const engine::TouchEvent& e) {
    // One-to-one with the finger on screen at any zoom.
    const engine::Point p = toZoomLayer(e.x, e.y);
    canvas->x = p.x - grabOffset_.x;
    canvas->y = p.y - grabOffset_.y;
    clampCanvas();
}

bool Viewport::onCanvasTouch(const engine::TouchEvent& e) {
    // Later phases come to the zoom layer, which holds every touch of the viewport and hands the
    // dragging finger's moves back here. The began phase goes on to the zoom layer as well.
    if (e.phase == engine::TouchPhase::Began && !dragging_) startDrag(e.id, e.x, e.y);
    return false;
}

bool Viewport::onZoomLayerTouch(const engine::TouchEvent& e) {
    // A finger that began elsewhere (on the panel) and slides over the map is not one of ours: its
    // end may never come here, and counting it would turn every later single finger into a pinch.
    if (e.phase != engine::TouchPhase::Began && !knownTouches_.count(e.id)) return false;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            fingers_.claimAnother(*zoomLayer, e.id);
            pinch(e);
            return true;
        case engine::TouchPhase::Moved:
            pinch(e);
            // While two fingers pinch, the canvas does not pan; it zooms about the window's centre.
            if (dragging_ && e.id == dragTouchId_ && !pinchStartDistance_) dragMoved(e);
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            const bool wasPinching = pinchStartDistance_.has_value();
            if (dragging_ && e.id == dragTouchId_) dragging_ = false;
            pinch(e);
            fingers_.release(e.id);
            // The finger left on the glass pans from where it is now, without a jump.
            if (touchCount_ == 1 && (wasPinching || !dragging_)) {
                const auto& [id, pos] = *knownTouches_.begin();
                startDrag(id, pos.x, pos.y);
            }
            if (touchCount_ == 0) dragging_ = false;
            return true;
        }
    }
    return true;
}

void Viewport::pinch(const engine::TouchEvent& e) {
    const bool known = knownTouches_.count(e.id) > 0;
    const int n = touchCount_ + 1 - (known ? 1 : 0);
    // The other finger of a pinch: the first known touch with another id.
    auto other = [this, &e]() -> const engine::Point* {
        for (const auto& [id, pos] : knownTouches_)
            if (id != e.id) return &pos;
        return nullptr;
    };
    auto record = [this, &e, known]() {
        if (!known) ++touchCount_;
        knownTouches_[e.id] = {e.x, e.y};
    };

    switch (e.phase) {
        case engine::TouchPhase::Began:
            if (!holding_) {
                holding_ = true;
                knownTouches_.clear();
                touchCount_ = 0;
                pinchStartDistance_.reset();
                knownTouches_[e.id] = {e.x, e.y};
                touchCount_ = 1;
                return;
            }
            if (!pinchStartDistance_ && touchCount_ > 0 && n >= 2) {
                if (const engine::Point* o = other()) {
                    const double d = std::hypot(o->x - e.x, o->y - e.y);
                    if (d > 0) {
                        pinchStartDistance_ = d;
                        pinchStartZoom_ = zoom();
                    }
                }
            }
            record();
            return;
        case engine::TouchPhase::Moved:
            if (!holding_) return;
            if (pinchStartDistance_ && n == 2) {
                if (const engine::Point* o = other()) {
                    const double d = std::hypot(o->x - e.x, o->y - e.y);
                    setZoom(pinchStartZoom_ * (d / *pinchStartDistance_));
                    pinchedSinceClamp_ = true;
                }
            }
            record();
            return;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (!holding_) return;
            if (known) {
                knownTouches_.erase(e.id);
                --touchCount_;
            }
            if (touchCount_ == 1) pinchStartDistance_.reset();
            if (touchCount_ <= 0) {
                holding_ = false;
                knownTouches_.clear();
                touchCount_ = 0;
                pinchStartDistance_.reset();
                pinchStartZoom_ = zoom();
            }
            return;
    }
}

bool Viewport::onWheel(double wx, double wy, double steps) {
    if (!isOnStage() || !effectiveVisible() || steps == 0) return false;
    const engine::Bounds w = contentBox(*this);
    if (!w.contains({wx, wy})) return false;
    stopMoving();
    // About the window's centre, through the same zoom setting as the pinch, then the clamp.
    setZoom(zoom() * std::pow(kWheelZoomStep, steps));
    clampCanvas();
    return true;
}

}  // namespace app
