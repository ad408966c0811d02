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

#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"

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

    bool pinchedSinceClamp_ = false;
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
