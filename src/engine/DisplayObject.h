#pragma once
// The display list: a tree of objects with a transform, opacity and visibility. Groups own their
// children through shared pointers; everything that can outlive an object (transitions, timers, touch
// focus, observers) holds weak pointers and checks `isRemoved()` before acting.
//
// Coordinates: every object has a position (x, y) in its parent's space, a rotation in degrees
// clockwise, and x/y scale. Shapes, images, sprites and texts have an anchor (reference point) given as
// fractions of their width and height, (0.5, 0.5) by default: the position names where that point sits.
// Groups have no anchor: their origin is their own (0, 0). Lines and polygons are given in their own
// local coordinates and ignore the anchor.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/SpriteSheet.h"

namespace engine {

class Group;

enum class ObjType {
    Group,
    Container,
    Rect,
    RoundedRect,
    Circle,
    Line,
    Polygon,
    Image,
    Sprite,
    Text,
    Native
};
const char* typeName(ObjType t);

using TouchListener = std::function<bool(const TouchEvent&)>;

// A fingertip is larger than many a control's artwork: where an object takes touches and taps may
// reach beyond its own box. The area is the object's box on the visible screen, grown to at least
// minWidth x minHeight content units whatever its ancestors' scale, and kept on the visible screen
// where the screen has room. growLeft and growUp share the growth out between the two sides of each
// axis: 0.5 grows both alike, 0 only to the right (downwards), 1 only to the left (upwards), so that
// two controls side by side can each grow away from the other.
struct TouchArea {
    double minWidth = 0, minHeight = 0;
    double growLeft = 0.5, growUp = 0.5;
    bool active() const { return minWidth > 0 || minHeight > 0; }
};
using TapListener = std::function<bool(const TapEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
   public:
    virtual ~DisplayObject();
    virtual ObjType type() const = 0;

    // --- transform and appearance (plain fields: set them directly) ---
    double x = 0, y = 0;
    double rotation = 0;  // degrees, clockwise
    double xScale = 1, yScale = 1;
    double alpha = 1;
    bool isVisible = true;
    // Objects that are invisible or fully transparent take no hits unless this is set.
    bool isHitTestable = false;
    std::string name;

    // Reference point as fractions of width and height from the top-left corner (ignored by groups,
    // lines and polygons).
    double anchorX = 0.5, anchorY = 0.5;

    void translate(double dx, double dy) {
        x += dx;
        y += dy;
    }
    void scale(double sx, double sy) {
        xScale *= sx;
        yScale *= sy;
    }
    void rotate(double deg) { rotation += deg; }

    Group* parent() const { return parent_; }
    // True once the object has been taken out of the tree with removeSelf / Group::remove. Removed
    // objects take no events, and their transitions and timers stop.
    bool isRemoved() const { return removed_; }
    // Takes the object out of its parent; it is released once nothing else holds it (after the current
    // dispatch, if one is running).
    void removeSelf();
    // True when the object hangs below the runtime's stage.
    bool isOnStage() const;

    // --- geometry ---
    // Size of the object's own box in local units (before its scale); 0 for groups (see contentBounds).
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    // The object's own box in its local coordinates (anchor applied); for groups the union of the children.
    virtual Bounds localBounds() const;
    // Transform from local coordinates to the parent's.
    Affine localTransform() const;
    // Transform from local coordinates to content coordinates (through every ancestor).
    Affine contentTransform() const;
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;
    // The object's box in content coordinates (axis-aligned around its transformed corners).
    Bounds contentBounds() const;
    double contentWidth() const { return contentBounds().width(); }
    double contentHeight() const { return contentBounds().height(); }
    // Accumulated rotation, opacity and visibility through the ancestors.
    double contentRotation() const;
    double effectiveAlpha() const;
    bool effectiveVisible() const;

    // Hit test in local coordinates of this object's own shape (not children).
    virtual bool hitLocal(Point local) const;
    // Where the object takes touches beyond its own shape (see TouchArea); inactive by default. A
    // group with a touch area takes hits over the whole grown box around its children.
    TouchArea touchArea;
    // The touch area in content coordinates: the grown box, or the object's own content box when it
    // has no touch area.
    Bounds touchBounds() const;
    // Whether a point takes the object: its own shape (local point) or its touch area (content point).
    bool hitForTouch(Point local, Point content) const;

    // --- events ---
    // Touch listeners get every phase of touches that hit the object (or of the touch it has focus of).
    // Return true to claim the event; it then goes no further up the tree.
    int addTouchListener(TouchListener fn);
    int addTapListener(TapListener fn);
    void removeTouchListener(int id);
    void removeTapListener(int id);
    void clearListeners();
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    bool hasTapListeners() const { return !tapListeners_.empty(); }
    // Called by the dispatcher; runs listeners in the order they were added until one claims.
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);

    // --- driver ---
    // A component publishes its documented fields here for the automation driver's dump.
    std::function<nlohmann::json()> stateProvider;
    // Hook for the image/sprite members of the dump.
    virtual void describe(nlohmann::json& out) const { (void)out; }

    // --- rendering cache support ---
    // Bumped whenever geometry or paint changes, so that cached tessellation can be reused otherwise.
    uint64_t version() const { return version_; }
    void touchVersion() { ++version_; }
    // Opaque per-object cache owned by the renderer.
    std::shared_ptr<void> renderCache;

    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

   protected:
    friend class Group;
    Group* parent_ = nullptr;
    bool removed_ = false;
    uint64_t version_ = 1;
    struct TouchL {
        int id;
        TouchListener fn;
    };
    struct TapL {
        int id;
        TapListener fn;
    };
    std::vector<TouchL> touchListeners_;
    std::vector<TapL> tapListeners_;
    int nextListenerId_ = 1;
    // Box of width w and height h placed by the anchor.
    Bounds anchoredBox(double w, double h) const {
        return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
    }
    void markRemovedTree();
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
   public:
    ~Group() override;
    ObjType type() const override { return ObjType::Group; }
    const std::vector<DisplayObjectPtr>& children() const { return children_; }
    size_t numChildren() const { return children_.size(); }
    DisplayObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    DisplayObjectPtr childPtr(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }

    // Adds on top (or at index, 0 = bottom); an object already in a group moves here. Returns the object.
    template <class T>
    std::shared_ptr<T> insert(std::shared_ptr<T> obj) {
        insertAt(obj, children_.size());
        return obj;
    }
    template <class T>
    std::shared_ptr<T> insert(size_t index, std::shared_ptr<T> obj) {
        insertAt(obj, index);
        return obj;
    }
    void insertAt(const DisplayObjectPtr& obj, size_t index);
    // Removes a child (marks its subtree removed). Returns false when it is not a child.
    bool remove(DisplayObject* obj);
    void removeAt(size_t index);
    void removeAll();
    void toFront(DisplayObject* obj);
    void toBack(DisplayObject* obj);
    int indexOf(const DisplayObject* obj) const;
    // First descendant (depth first, this group's children first) with the name.
    DisplayObject* findByName(const std::string& name) const;

    Bounds localBounds() const override;
    bool hitLocal(Point) const override { return false; }

    // For a group of polylines of which only the last still grows (a trail broken into pieces): the
    // renderer draws the others, while they stay as they are (unmoved, unturned, unscaled, opaque and
    // shown), from one mesh, so that a frame costs the same however many pieces there are.
    bool drawSettledLinesAsOne = false;

   protected:
    std::vector<DisplayObjectPtr> children_;
};
using GroupPtr = std::shared_ptr<Group>;

// A group that clips its children (drawing and hits) to a box of width x height centred on its origin
// by default (anchor applies to the clip box).
class Container : public Group {
   public:
    ObjType type() const override { return ObjType::Container; }
    double clipWidth = 0, clipHeight = 0;
    double width() const override { return clipWidth; }
    double height() const override { return clipHeight; }
    Bounds clipBox() const { return anchoredBox(clipWidth, clipHeight); }
    Bounds localBounds() const override { return clipBox(); }
};
using ContainerPtr = std::shared_ptr<Container>;

// Common paint of the vector shapes.
class Shape : public DisplayObject {
   public:
    void setFillColor(Color c) {
        fill_ = c;
        touchVersion();
    }
    void setStrokeColor(Color c) {
        stroke_ = c;
        touchVersion();
    }
    void setStrokeWidth(double w) {
        strokeWidth_ = w;
        touchVersion();
    }
    Color fillColor() const { return fill_; }
    Color strokeColor() const { return stroke_; }
    double strokeWidth() const { return strokeWidth_; }

   protected:
    Color fill_{1, 1, 1, 1};
    Color stroke_{0, 0, 0, 1};
    double strokeWidth_ = 0;
};

class RectShape : public Shape {
   public:
    ObjType type() const override { return ObjType::Rect; }
    void setSize(double w, double h) {
        w_ = w;
        h_ = h;
        touchVersion();
    }
    double width() const override { return w_; }
    double height() const override { return h_; }
    Bounds localBounds() const override { return anchoredBox(w_, h_); }
    bool hitLocal(Point p) const override { return localBounds().contains(p); }

   protected:
    double w_ = 0, h_ = 0;
};

class RoundedRect : public RectShape {
   public:
    ObjType type() const override { return ObjType::RoundedRect; }
    void setCornerRadius(double r) {
        radius_ = r;
        touchVersion();
    }
    double cornerRadius() const { return radius_; }

   protected:
    double radius_ = 0;
};

class Circle : public Shape {
   public:
    ObjType type() const override { return ObjType::Circle; }
    void setRadius(double r) {
        r_ = r;
        touchVersion();
    }
    double radius() const { return r_; }
    double width() const override { return 2 * r_; }
    double height() const override { return 2 * r_; }
    Bounds localBounds() const override { return anchoredBox(2 * r_, 2 * r_); }
    bool hitLocal(Point p) const override;

   protected:
    double r_ = 0;
};

// A polyline in local coordinates. Appending is cheap: the renderer extends its cached geometry.
class Line : public Shape {
   public:
    ObjType type() const override { return ObjType::Line; }
    Line() {
        strokeWidth_ = 1;
        stroke_ = {1, 1, 1, 1};
    }
    void setPoints(std::vector<Point> pts) {
        pts_ = std::move(pts);
        boundsCount_ = size_t(-1);
        touchVersion();
    }
    // No version bump: growth is detected. The bounds grow with the point when they were up to date.
    void append(Point p) {
        pts_.push_back(p);
        if (boundsCount_ + 1 == pts_.size()) {
            bounds_.add(p);
            boundsCount_ = pts_.size();
        }
    }
    void append(double px, double py) { append(Point{px, py}); }
    const std::vector<Point>& points() const { return pts_; }
    size_t numPoints() const { return pts_.size(); }
    Bounds localBounds() const override;
    bool hitLocal(Point p) const override { return localBounds().contains(p); }
    double width() const override { return localBounds().width(); }
    double height() const override { return localBounds().height(); }

   protected:
    std::vector<Point> pts_;
    mutable Bounds bounds_;
    mutable size_t boundsCount_ = 0;
};
using LinePtr = std::shared_ptr<Line>;

// A closed convex polygon in local coordinates.
class Polygon : public Shape {
   public:
    ObjType type() const override { return ObjType::Polygon; }
    void setVertices(std::vector<Point> v) {
        v_ = std::move(v);
        touchVersion();
    }
    const std::vector<Point>& vertices() const { return v_; }
    Bounds localBounds() const override;
    bool hitLocal(Point p) const override;
    double width() const override { return localBounds().width(); }
    double height() const override { return localBounds().height(); }

   protected:
    std::vector<Point> v_;
};

// How an image's colours are changed when drawn.
enum class ImageFilter { None, Tint, TwoTone };

// A bitmap from the asset tree ("images/foo.png"), drawn at the logical size asked for; the variant
// (@2x, @3x, @4x) is chosen by pixel density. Tint multiplies; the two-tone filter gives dark tones the
// colour and keeps light tones white.
class Image : public DisplayObject {
   public:
    ObjType type() const override { return ObjType::Image; }
    void setPath(std::string p) {
        path_ = std::move(p);
        touchVersion();
    }
    const std::string& path() const { return path_; }
    // Drawn from the file at path() itself, whatever the screen's density: for an owner that picks
    // the variant by how large the picture is shown (a zoomed page), not by the screen alone.
    void setFixedVariant(bool fixed) {
        fixedVariant_ = fixed;
        touchVersion();
    }
    bool fixedVariant() const { return fixedVariant_; }
    void setSize(double w, double h) {
        w_ = w;
        h_ = h;
        touchVersion();
    }
    double width() const override { return w_; }
    double height() const override { return h_; }
    Bounds localBounds() const override { return anchoredBox(w_, h_); }
    bool hitLocal(Point p) const override { return localBounds().contains(p); }
    void setFillColor(Color c) {
        tint_ = c;
        filter_ = ImageFilter::Tint;
        touchVersion();
    }  // multiply tint
    void setTwoTone(Color dark) {
        tint_ = dark;
        filter_ = ImageFilter::TwoTone;
        touchVersion();
    }
    void clearFilter() {
        filter_ = ImageFilter::None;
        tint_ = {1, 1, 1, 1};
        touchVersion();
    }
    ImageFilter filter() const { return filter_; }
    Color tint() const { return tint_; }
    void describe(nlohmann::json& out) const override { out["image"] = path_; }

   protected:
    std::string path_;
    double w_ = 0, h_ = 0;
    Color tint_{1, 1, 1, 1};
    ImageFilter filter_ = ImageFilter::None;
    bool fixedVariant_ = false;
};
using ImagePtr = std::shared_ptr<Image>;

// A frame of an image sheet. Its box is the untrimmed frame size, so frames of different trimmed sizes
// share the reference point.
class Sprite : public DisplayObject {
   public:
    ObjType type() const override { return ObjType::Sprite; }
    void setSheet(std::string path, std::shared_ptr<const SheetOptions> sheet) {
        path_ = std::move(path);
        sheet_ = std::move(sheet);
        touchVersion();
    }
    const std::string& path() const { return path_; }
    const std::shared_ptr<const SheetOptions>& sheet() const { return sheet_; }
    // Frames are numbered from 1; out-of-range values are ignored.
    void setFrame(int frame);
    int frame() const { return frame_; }
    const SheetFrame* currentFrame() const;
    double width() const override;
    double height() const override;
    Bounds localBounds() const override { return anchoredBox(width(), height()); }
    bool hitLocal(Point p) const override { return localBounds().contains(p); }
    void setFillColor(Color c) {
        tint_ = c;
        touchVersion();
    }
    Color tint() const { return tint_; }
    void describe(nlohmann::json& out) const override {
        out["image"] = path_;
        out["frame"] = frame_;
    }

   protected:
    std::string path_;
    std::shared_ptr<const SheetOptions> sheet_;
    int frame_ = 1;
    Color tint_{1, 1, 1, 1};
};
using SpritePtr = std::shared_ptr<Sprite>;

enum class TextAlign { Left, Center, Right };

// Font names: "system" (DejaVu Sans), "systemBold" (DejaVu Sans Bold), "LCDMono" (a 14-segment LCD face).
struct TextMetrics {
    double width = 0;   // advance width of the text in units
    double height = 0;  // line height (ascent + descent) times the number of lines
    double ascent = 0, descent = 0;
};
// Measures text laid out in one line per '\n'; implemented by the font library (no window needed).
TextMetrics measureText(const std::string& font, double size, const std::string& text);

// A text label. Its box is the measured text, or boxWidth wide when set (the text is aligned inside
// the box and wrapped at word boundaries).
class Text : public DisplayObject {
   public:
    ObjType type() const override { return ObjType::Text; }
    void setText(std::string t) {
        if (t != text_) {
            text_ = std::move(t);
            touchVersion();
        }
    }
    const std::string& text() const { return text_; }
    void setFont(std::string f) {
        font_ = std::move(f);
        touchVersion();
    }
    const std::string& font() const { return font_; }
    void setFontSize(double s) {
        size_ = s;
        touchVersion();
    }
    double fontSize() const { return size_; }
    void setColor(Color c) {
        color_ = c;
        touchVersion();
    }
    Color color() const { return color_; }
    void setAlign(TextAlign a) {
        align_ = a;
        touchVersion();
    }
    TextAlign align() const { return align_; }
    void setBoxWidth(double w) {
        boxWidth_ = w;
        touchVersion();
    }
    double boxWidth() const { return boxWidth_; }
    // Lines as laid out (wrapped at boxWidth when set).
    const std::vector<std::string>& lines() const;
    double width() const override;
    double height() const override;
    Bounds localBounds() const override { return anchoredBox(width(), height()); }
    bool hitLocal(Point p) const override { return localBounds().contains(p); }
    void describe(nlohmann::json& out) const override { out["text"] = text_; }

   protected:
    std::string text_;
    std::string font_ = "system";
    double size_ = 14;
    Color color_{1, 1, 1, 1};
    TextAlign align_ = TextAlign::Left;
    double boxWidth_ = 0;

   private:
    // The text is measured once per change (a long title would cost every hit test and every
    // frame otherwise): what the last measure gave, for the version it was taken at.
    struct Layout {
        uint64_t version = 0;
        std::vector<std::string> lines;
        double width = 0, height = 0;
    };
    const Layout& layout() const;
    mutable Layout layout_;
};
using TextPtr = std::shared_ptr<Text>;

// Factories in the spirit of the display API: each makes the object, sets its position and, when a
// parent is given, inserts it on top of that parent.
GroupPtr newGroup(Group* parent = nullptr);
ContainerPtr newContainer(Group* parent, double width, double height);
std::shared_ptr<RectShape> newRect(Group* parent, double x, double y, double w, double h);
std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, double x, double y, double w, double h,
                                            double radius);
std::shared_ptr<Circle> newCircle(Group* parent, double x, double y, double radius);
LinePtr newLine(Group* parent, std::vector<Point> points);
std::shared_ptr<Polygon> newPolygon(Group* parent, double x, double y, std::vector<Point> vertices);
// Width/height 0: the image's natural logical size (its @1x pixel size).
ImagePtr newImage(Group* parent, const std::string& path, double w = 0, double h = 0);
SpritePtr newSprite(Group* parent, const std::string& path, std::shared_ptr<const SheetOptions> sheet);
TextPtr newText(Group* parent, const std::string& text, double x, double y, const std::string& font,
                double size);

// Natural logical size of an image of the asset tree (the size of its @1x file); {0,0} when missing.
Point imageNaturalSize(const std::string& path);

}  // namespace engine
