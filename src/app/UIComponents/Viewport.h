#pragma once
// A clipping window onto a larger canvas (the trainer's map): one finger pans, two fingers pinch-zoom,
// the desktop mouse wheel zooms about the window's centre. Whenever the viewport repositions the canvas
// it keeps the canvas's `bg` covering the whole window. It can centre on a point or on a child of the
// canvas and scroll just enough to keep a moving object in view.
//
// The window's own origin is its centre (the owner places it by its centre). Inside it the zoom layer
// sits at the centre and is scaled by the zoom; the canvas inside the zoom layer is offset by the
// scroll position: canvas point (-canvas.x, -canvas.y) lies at the window's centre.
#include <map>
#include <memory>
#include <optional>

#include "UIComponents/ClearView.h"
#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"
#include "engine/Transition.h"

namespace app {

class Viewport : public engine::Container {
   public:
    static constexpr double kMinZoom = 0.3125;
    static constexpr double kMaxZoom = 1;
    static constexpr double kWheelZoomStep = 1.15;  // zoom factor per wheel step

    // Null, with a diagnostic, when there is no canvas.
    static std::shared_ptr<Viewport> create(std::shared_ptr<engine::Group> canvas, double width,
                                            double height);

    double viewWidth() const { return clipWidth; }
    double viewHeight() const { return clipHeight; }
    double zoom() const;

    // Zoom setting (clamped to [0.3125, 1]) followed by the canvas clamp.
    void scaleTo(double zoom);
    // Puts canvas point (x, y) at the window's centre, then clamps (which wins near the edges).
    void centerCanvasAtPoint(double x, double y);
    // Centres on a direct child of the canvas; anything else is refused with a diagnostic.
    bool centerOn(const engine::DisplayObject* object);
    // Scrolls just enough that the object's position (canvas coordinates) lies inside the window.
    void keepInView(const engine::DisplayObject* object);
    // Moves the canvas so that its `bg` covers the window wherever it can.
    void clampCanvas();

    // How far the canvas can scroll from where it stands with its `bg` still covering the window, as
    // displacements on the screen (content units). `beyond` more on each side lets the map's edge come
    // into the window (for keeping an aircraft at the edge clear of the controls).
    clearview::Range scrollRange(double beyond = 0) const;
    // Scrolls by (dx, dy) as seen on the screen, without the canvas clamp (the caller keeps to
    // scrollRange); over `ms` milliseconds when given. A new scroll or zoom ends one under way.
    void scrollBy(double dx, double dy, double ms = 0);
    // Zooms and scrolls to a zoom and a canvas offset, over `ms` milliseconds when given.
    void moveTo(double zoom, engine::Point canvasOffset, double ms = 0);
    // Where a canvas point is on the screen (content units).
    engine::Point contentOf(engine::Point canvasPoint) const;

    std::shared_ptr<engine::RectShape> windowBackground;  // named "windowBackground"
    std::shared_ptr<engine::Group> zoomLayer;             // named "zoomLayer"
    std::shared_ptr<engine::Group> canvas;

   protected:
    Viewport() = default;

   private:
    void build(std::shared_ptr<engine::Group> canvasGroup, double width, double height);
    // Sets the zoom layer's scale to the clamped value, about the window's centre (no canvas clamp).
    void setZoom(double requested);
    bool onCanvasTouch(const engine::TouchEvent& e);
    bool onZoomLayerTouch(const engine::TouchEvent& e);
    void pinch(const engine::TouchEvent& e);
    void dragMoved(const engine::TouchEvent& e);
    void startDrag(int touchId, double cx, double cy);
    bool onWheel(double x, double y, double steps);
    engine::Point toZoomLayer(double cx, double cy) const;

    void stopMoving();

    bool pinchedSinceClamp_ = false;
    // Set by scrollBy (the trainer's keep-clear moves, which may show up to half a window beyond the
    // map's edge) until the next clamp.
    bool scrolledSinceClamp_ = false;
    // Pinch state on the zoom layer.
    bool holding_ = false;
    engine::FingerClaim fingers_;                // every finger on the map: a pinch takes two
    std::map<int, engine::Point> knownTouches_;  // content coordinates, latest position
    int touchCount_ = 0;
    std::optional<double> pinchStartDistance_;
    double pinchStartZoom_ = 1;

    // Drag state on the canvas.
    bool dragging_ = false;
    int dragTouchId_ = 0;
    engine::Point grabOffset_;
};

inline constexpr const char* kNoCanvasMessage = "you must supply a canvas display group to the viewport!";
inline constexpr const char* kNoCanvasBgMessage = "you must suply a child named 'bg' to canvas!";
inline constexpr const char* kNotCanvasChildMessage = "obj is not a child of the canvas, can't center on it";

}  // namespace app
