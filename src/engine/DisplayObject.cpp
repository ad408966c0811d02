/*
 * Implements the tree of things drawn on the screen: ownership, coordinate mapping, hit tests,
 * listener dispatch, text layout and the factories. A group holds its children by shared pointer
 * while each child points back with a raw parent_, so insertion, removal and the group's
 * destructor must keep both sides in step. Geometry runs upwards: an object's box passes through
 * its own transform and then through each ancestor's to reach content coordinates. Removal marks a
 * whole subtree and tells the Runtime once. Text keeps its measured layout until its version
 * number changes.
 */
#include "engine/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

const char* typeName(ObjType t) {
    switch (t) {
        case ObjType::Group:
            return "group";
        case ObjType::Container:
            return "container";
        case ObjType::Rect:
            return "rect";
        case ObjType::RoundedRect:
            return "roundedRect";
        case ObjType::Circle:
            return "circle";
        case ObjType::Line:
            return "line";
        case ObjType::Polygon:
            return "polygon";
        case ObjType::Image:
            return "image";
        case ObjType::Sprite:
            return "sprite";
        case ObjType::Text:
            return "text";
        case ObjType::Native:
            return "native";
    }
    // With no default label above, a compiler can warn when a new ObjType has no case; this line
    // serves values outside the enumerators.
    return "unknown";
}

const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------------------------------
// DisplayObject

DisplayObject::~DisplayObject() = default;

// Can be called repeatedly: the first call clears parent_ and sets removed_, so a second one takes
// the branch without a parent and does nothing.
void DisplayObject::removeSelf() {
    if (!parent_) {
        // Never inserted, or its group is gone: still counts as removed so that nothing acts on it.
        if (!removed_) markRemovedTree();
        return;
    }
    // Hold ourselves until the call is over: the parent may hold the last reference.
    auto self = weak_from_this().lock();
    parent_->remove(this);
}

// Climbs to the root and compares its address with the stage, so an object in a detached group
// answers false even if it was never removed itself.
bool DisplayObject::isOnStage() const {
    if (removed_ || !Runtime::hasCurrent()) return false;
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return o == &Runtime::current().stage();
}

Bounds DisplayObject::localBounds() const { return anchoredBox(width(), height()); }

Affine DisplayObject::localTransform() const {
    // Most objects are not turned: no sine and cosine for them (the same matrix as below).
    if (rotation == 0) return {xScale, 0, 0, yScale, x, y};
    // The rightmost factor acts first: scale, then turn, then move. With scale 2, rotation 90 and
    // position (100, 50), the local point (10, 0) becomes (20, 0), then (0, 20), then (100, 70).
    return Affine::translate(x, y) * Affine::rotate(rotation) * Affine::scale(xScale, yScale);
}

Affine DisplayObject::contentTransform() const {
    Affine t = localTransform();
    // Each ancestor is multiplied in on the left, so it acts after everything below it. Nothing is
    // cached, which is why x, y, scale and rotation can be written as plain fields at any time.
    for (const DisplayObject* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

Point DisplayObject::localToContent(double lx, double ly) const { return contentTransform().apply({lx, ly}); }

Point DisplayObject::contentToLocal(double cx, double cy) const {
    return contentTransform().inverse().apply({cx, cy});
}

Bounds DisplayObject::contentBounds() const { return contentTransform().mapBox(localBounds()); }

double DisplayObject::contentRotation() const {
    double r = 0;
    // A plain sum of angles: scales do not enter, not even negative ones that mirror.
    for (const DisplayObject* o = this; o; o = o->parent_) r += o->rotation;
    return r;
}

double DisplayObject::effectiveAlpha() const {
    double a = 1;
    // Opacity multiplies down the tree: 0.5 inside a group of 0.5 gives 0.25.
    for (const DisplayObject* o = this; o; o = o->parent_) a *= o->alpha;
    return a;
}

bool DisplayObject::effectiveVisible() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->isVisible) return false;
    return true;
}

bool DisplayObject::hitLocal(Point local) const { return localBounds().contains(local); }

namespace {

// Grows [lo, hi] to at least `size`, `towardsLo` of the growth on the low side.
void growSpan(double& lo, double& hi, double size, double towardsLo) {
    // Growing [10, 30] to 44 with towardsLo 0.25 adds 24: 6 below and 18 above, giving [4, 48]. A
    // span that is long enough already stays as it is.
    const double grow = size - (hi - lo);
    if (grow <= 0) return;
    towardsLo = std::clamp(towardsLo, 0.0, 1.0);
    lo -= grow * towardsLo;
    hi += grow * (1 - towardsLo);
}

// Slides [lo, hi] back inside [min, max] where it pokes out on one side only.
void keepInside(double& lo, double& hi, double min, double max) {
    // A span at least as long as the limits cannot fit by sliding, so it is left alone.
    if (hi - lo >= max - min) return;
    if (lo < min) {
        // The far end moves first, because the shift is worked out from the old near end.
        hi += min - lo;
        lo = min;
    } else if (hi > max) {
        lo -= hi - max;
        hi = max;
    }
}

}  // namespace

Bounds DisplayObject::touchBounds() const {
    Bounds own = contentBounds();
    // An empty box is not grown, so an object without any extent gains no touch area out of
    // nothing.
    if (!touchArea.active() || own.empty()) return own;
    // What lies off the screen cannot be touched: the area is grown from the part on it.
    Bounds screen;
    // Without a runtime the screen box stays empty, and the steps below then skip both the
    // clipping and the sliding.
    if (Runtime::hasCurrent()) {
        const Display& d = display();
        screen = {d.screenOriginX, d.screenOriginY, d.screenOriginX + d.actualContentWidth,
                  d.screenOriginY + d.actualContentHeight};
    }
    Bounds b = screen.empty() ? own : own.intersect(screen);
    // An object wholly off the screen keeps its plain box; growing and sliding it would make it
    // touchable at the screen's edge.
    if (b.empty()) return own;
    // For a box from -20 to 20 on a screen starting at 0, the visible part is 0 to 20. A minimum
    // width of 44 shared equally makes it -12 to 32, and keepInside then slides it to 0 to 44.
    growSpan(b.xMin, b.xMax, touchArea.minWidth, touchArea.growLeft);
    growSpan(b.yMin, b.yMax, touchArea.minHeight, touchArea.growUp);
    if (!screen.empty()) {
        keepInside(b.xMin, b.xMax, screen.xMin, screen.xMax);
        keepInside(b.yMin, b.yMax, screen.yMin, screen.yMax);
    }
    return b;
}

bool DisplayObject::hitForTouch(Point local, Point content) const {
    // Both arguments name the same point in different spaces. The touch area can only add hits to
    // those of the shape itself; a plain group, whose hitLocal is false, is hit through its touch
    // area alone.
    if (hitLocal(local)) return true;
    return touchArea.active() && touchBounds().contains(content);
}

int DisplayObject::addTouchListener(TouchListener fn) {
    // Touch and tap listeners draw from one counter, so an id is unique within the object across
    // both lists.
    int id = nextListenerId_++;
    touchListeners_.push_back({id, std::move(fn)});
    return id;
}

int DisplayObject::addTapListener(TapListener fn) {
    int id = nextListenerId_++;
    tapListeners_.push_back({id, std::move(fn)});
    return id;
}

void DisplayObject::removeTouchListener(int id) {
    std::erase_if(touchListeners_, [id](const TouchL& l) { return l.id == id; });
}

void DisplayObject::removeTapListener(int id) {
    std::erase_if(tapListeners_, [id](const TapL& l) { return l.id == id; });
}

void DisplayObject::clearListeners() {
    touchListeners_.clear();
    tapListeners_.clear();
}

// Both dispatchers run over a copy of the list: listeners added or removed by a listener take effect
// with the next event, and a listener that removes the object still runs to its end.
bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    if (touchListeners_.empty()) return false;
    // Keeps the object alive while its listeners run. Unlike shared_from_this(), this yields null
    // instead of throwing when no shared pointer owns the object.
    auto self = weak_from_this().lock();
    std::vector<TouchL> ls = touchListeners_;
    TouchEvent ev = e;
    // Listeners see the object they were added to as the target, whatever the incoming event
    // named.
    ev.target = this;
    // The first listener to return true ends the loop and claims the event. Empty functions are
    // skipped, since calling one would throw.
    for (auto& l : ls)
        if (l.fn && l.fn(ev)) return true;
    return false;
}

bool DisplayObject::dispatchTap(const TapEvent& e) {
    if (tapListeners_.empty()) return false;
    auto self = weak_from_this().lock();
    std::vector<TapL> ls = tapListeners_;
    TapEvent ev = e;
    ev.target = this;
    for (auto& l : ls)
        if (l.fn && l.fn(ev)) return true;
    return false;
}

void DisplayObject::markRemovedTree() {
    // Mark first, then tell the runtime once for the whole subtree.
    std::vector<DisplayObject*> stack{this};
    // Walks the subtree with its own stack instead of recursion. Only the flag changes:
    // descendants keep their parent_ links, so the subtree stays whole and can be inserted again.
    while (!stack.empty()) {
        DisplayObject* o = stack.back();
        stack.pop_back();
        o->removed_ = true;
        if (auto* g = dynamic_cast<Group*>(o))
            for (auto& c : g->children()) stack.push_back(c.get());
    }
    if (Runtime::hasCurrent()) Runtime::current().objectRemoved(*this);
}

// ---------------------------------------------------------------------------------------------------
// Group

Group::~Group() {
    // Children that someone else still holds must not point at a dead parent.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insertAt(const DisplayObjectPtr& obj, size_t index) {
    if (!obj || obj.get() == this) return;
    // Refuses an object that is an ancestor of this group. Otherwise the parent links would form a
    // ring, the climbing loops would never end, and the shared pointers would keep each other
    // alive.
    for (const DisplayObject* a = this; a; a = a->parent_) {
        if (a == obj.get()) {
            print("insert: a group cannot be put inside itself");
            return;
        }
    }
    DisplayObjectPtr keep = obj;
    // A move between groups bypasses remove(), so the object is not marked as removed and the
    // runtime is not told that it went.
    if (Group* old = obj->parent_) {
        auto it = std::find(old->children_.begin(), old->children_.end(), obj);
        if (it != old->children_.end()) {
            size_t oldIndex = size_t(it - old->children_.begin());
            old->children_.erase(it);
            // The index counts positions before the move. With A, B, C, moving A to index 2 first
            // leaves B, C; the index drops to 1 and the result is B, A, C.
            if (old == this && oldIndex < index) --index;
        }
        obj->parent_ = nullptr;
    }
    if (obj->removed_) {
        // An object put back into a tree takes events again.
        std::vector<DisplayObject*> stack{obj.get()};
        while (!stack.empty()) {
            DisplayObject* o = stack.back();
            stack.pop_back();
            o->removed_ = false;
            if (auto* g = dynamic_cast<Group*>(o))
                for (auto& c : g->children_) stack.push_back(c.get());
        }
    }
    // An index past the end means on top.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + long(index), obj);
    obj->parent_ = this;
}

bool Group::remove(DisplayObject* obj) {
    if (!obj) return false;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [obj](const DisplayObjectPtr& c) { return c.get() == obj; });
    if (it == children_.end()) return false;
    // The list may hold the last reference, so this one keeps the child alive through the steps
    // below.
    DisplayObjectPtr keep = *it;
    children_.erase(it);
    // Detached before it is marked, so the object has no parent by the time the runtime hears of
    // the removal.
    keep->parent_ = nullptr;
    keep->markRemovedTree();
    // A dispatch in progress may still be using the object, so the runtime holds it until the
    // dispatch is over.
    if (Runtime::hasCurrent() && Runtime::current().dispatching())
        Runtime::current().keepAliveUntilIdle(keep);
    return true;
}

void Group::removeAt(size_t index) {
    if (index < children_.size()) remove(children_[index].get());
}

// Goes through remove() so that each child is marked and reported. Taking the last one spares
// shifting the others.
void Group::removeAll() {
    while (!children_.empty()) remove(children_.back().get());
}

void Group::toFront(DisplayObject* obj) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [obj](const DisplayObjectPtr& c) { return c.get() == obj; });
    if (it == children_.end()) return;
    // Rotating keeps the order of the others: B to the front in A, B, C, D gives A, C, D, B. The
    // child never leaves the list, so it is not marked as removed.
    std::rotate(it, it + 1, children_.end());
}

void Group::toBack(DisplayObject* obj) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [obj](const DisplayObjectPtr& c) { return c.get() == obj; });
    if (it == children_.end()) return;
    // The mirror case: C to the back in A, B, C, D gives C, A, B, D.
    std::rotate(children_.begin(), it, it + 1);
}

int Group::indexOf(const DisplayObject* obj) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == obj) return int(i);
    return -1;
}

// Each child is followed by its own descendants before the next sibling, so a match deep inside
// the first child wins over the second child itself. The group's own name is not tested.
DisplayObject* Group::findByName(const std::string& n) const {
    for (auto& c : children_) {
        if (c->name == n) return c.get();
        if (auto* g = dynamic_cast<Group*>(c.get()))
            if (auto* found = g->findByName(n)) return found;
    }
    return nullptr;
}

Bounds Group::localBounds() const {
    Bounds out;
    // Nested groups recurse here, and each level boxes the boxes below it, so with turned children
    // the result can be larger than the tight outline. Hidden children count too.
    for (auto& c : children_) out.add(c->localTransform().mapBox(c->localBounds()));
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Shapes

bool Circle::hitLocal(Point p) const {
    // The centre sits in the middle of the anchored box.
    double cx = (0.5 - anchorX) * 2 * r_, cy = (0.5 - anchorY) * 2 * r_;
    // With radius 10 and anchor (0, 0) the centre is (10, 10). The point (2, 2) is inside the box
    // but misses the circle, as 64 + 64 exceeds 100.
    double dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= r_ * r_;
}

Bounds Line::localBounds() const {
    // boundsCount_ is the number of points that bounds_ covers. setPoints() stores size_t(-1)
    // there, so a new list of the same length is still measured afresh.
    if (boundsCount_ != pts_.size()) {
        bounds_ = {};
        for (auto& p : pts_) bounds_.add(p);
        boundsCount_ = pts_.size();
    }
    return bounds_;
}

Bounds Polygon::localBounds() const {
    Bounds b;
    for (auto& p : v_) b.add(p);
    return b;
}

bool Polygon::hitLocal(Point p) const {
    // Even-odd rule, so that a concave outline is answered correctly too.
    bool inside = false;
    size_t n = v_.size();
    // Without vertices n - 1 wraps around, but the loop body then never runs.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = v_[i];
        const Point& b = v_[j];
        // Counts the edges crossed by a ray to the right of the point. For (5, 5) in a square from
        // 0 to 10 only the edge at x = 10 counts, so the point is inside. Horizontal edges fail
        // the first test, which also keeps the division from having a zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// ---------------------------------------------------------------------------------------------------
// Sprite

void Sprite::setFrame(int frame) {
    // The sheet has to be set first: without one, every frame number is ignored.
    if (!sheet_ || frame < 1 || size_t(frame) > sheet_->frames.size()) return;
    // Setting the same frame again leaves the version alone, so cached geometry stays valid.
    if (frame != frame_) {
        frame_ = frame;
        touchVersion();
    }
}

const SheetFrame* Sprite::currentFrame() const {
    // Checked again here because setSheet() keeps the frame number, which may lie beyond the end
    // of a shorter sheet. The sprite then has no frame and a size of 0.
    if (!sheet_ || frame_ < 1 || size_t(frame_) > sheet_->frames.size()) return nullptr;
    return &sheet_->frames[size_t(frame_ - 1)];
}

double Sprite::width() const {
    const SheetFrame* f = currentFrame();
    if (!f) return 0;
    // A frame trimmed from 50 units to 30 still reports 50; the trimmed width serves only when no
    // source width is given.
    return f->sourceWidth > 0 ? f->sourceWidth : f->width;
}

double Sprite::height() const {
    const SheetFrame* f = currentFrame();
    if (!f) return 0;
    return f->sourceHeight > 0 ? f->sourceHeight : f->height;
}

// ---------------------------------------------------------------------------------------------------
// Text

static std::vector<std::string> layOutLines(const std::string& text_, const std::string& font_, double size_,
                                            double boxWidth_) {
    std::vector<std::string> paragraphs;
    size_t start = 0;
    while (true) {
        size_t nl = text_.find('\n', start);
        // Empty lines survive: "a\n\nb" gives three paragraphs, and an empty text gives one empty
        // line.
        paragraphs.push_back(text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (boxWidth_ <= 0) return paragraphs;

    // Greedy wrap at spaces; a single word wider than the box keeps a line of its own.
    std::vector<std::string> out;
    for (auto& para : paragraphs) {
        std::string line;
        size_t i = 0;
        bool any = false;
        // The <= lets an empty paragraph run once, so that a blank line in the text stays a blank
        // line after wrapping.
        while (i <= para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            // The whole candidate is measured, spaces included. If "one two" fits and "one two
            // three" does not, the first is put out and "three" starts the next line. An empty
            // line takes any word, however wide, so the loop always moves on.
            if (!line.empty() && measureText(font_, size_, candidate).width > boxWidth_) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
            if (sp == std::string::npos) break;
            i = sp + 1;
        }
        if (any) out.push_back(line);
    }
    return out;
}

const Text::Layout& Text::layout() const {
    // Versions start at 1 and a fresh layout_ holds 0, so the first call always measures. The
    // returned reference is to a member that is refilled after the next change.
    if (layout_.version == version() && version() != 0) return layout_;
    layout_.version = version();
    layout_.lines = layOutLines(text_, font_, size_, boxWidth_);
    if (boxWidth_ > 0) {
        std::string joined;
        // Joined with '\n' so that measureText() counts the wrapped lines; the original text would
        // give the height without wrapping.
        for (size_t i = 0; i < layout_.lines.size(); ++i) joined += (i ? "\n" : "") + layout_.lines[i];
        // The box width is reported even when the text is narrower.
        layout_.width = boxWidth_;
        layout_.height = measureText(font_, size_, joined).height;
    } else {
        const TextMetrics m = measureText(font_, size_, text_);
        layout_.width = m.width;
        layout_.height = m.height;
    }
    return layout_;
}

const std::vector<std::string>& Text::lines() const { return layout().lines; }

double Text::width() const { return layout().width; }

double Text::height() const { return layout().height; }

// ---------------------------------------------------------------------------------------------------
// Factories

template <class T>
static std::shared_ptr<T> place(Group* parent, std::shared_ptr<T> obj, double x, double y) {
    obj->x = x;
    obj->y = y;
    // Without a parent the object stays loose, owned only by the pointer returned.
    if (parent) parent->insert(obj);
    return obj;
}

GroupPtr newGroup(Group* parent) { return place(parent, std::make_shared<Group>(), 0, 0); }

ContainerPtr newContainer(Group* parent, double width, double height) {
    auto c = std::make_shared<Container>();
    c->clipWidth = width;
    c->clipHeight = height;
    return place(parent, c, 0, 0);
}

std::shared_ptr<RectShape> newRect(Group* parent, double x, double y, double w, double h) {
    auto r = std::make_shared<RectShape>();
    r->setSize(w, h);
    return place(parent, r, x, y);
}

std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, double x, double y, double w, double h,
                                            double radius) {
    auto r = std::make_shared<RoundedRect>();
    r->setSize(w, h);
    r->setCornerRadius(radius);
    return place(parent, r, x, y);
}

std::shared_ptr<Circle> newCircle(Group* parent, double x, double y, double radius) {
    auto c = std::make_shared<Circle>();
    c->setRadius(radius);
    return place(parent, c, x, y);
}

LinePtr newLine(Group* parent, std::vector<Point> points) {
    auto l = std::make_shared<Line>();
    l->setPoints(std::move(points));
    // Placed at (0, 0), so the points read as the parent's coordinates until the line is moved,
    // turned or scaled.
    return place(parent, l, 0, 0);
}

std::shared_ptr<Polygon> newPolygon(Group* parent, double x, double y, std::vector<Point> vertices) {
    auto p = std::make_shared<Polygon>();
    p->setVertices(std::move(vertices));
    return place(parent, p, x, y);
}

ImagePtr newImage(Group* parent, const std::string& path, double w, double h) {
    auto img = std::make_shared<Image>();
    img->setPath(path);
    // Each missing side is filled in by itself, without keeping proportions: width 100 and height
    // 0 for a natural size of 50 x 40 gives 100 x 40. If the image is not found, the object is
    // still returned, with 0 for the sides not given.
    if (w <= 0 || h <= 0) {
        Point n = imageNaturalSize(path);
        if (n.x <= 0 || n.y <= 0) print("newImage: cannot find image " + path);
        if (w <= 0) w = n.x;
        if (h <= 0) h = n.y;
    }
    img->setSize(w, h);
    return place(parent, img, 0, 0);
}

SpritePtr newSprite(Group* parent, const std::string& path, std::shared_ptr<const SheetOptions> sheet) {
    auto s = std::make_shared<Sprite>();
    // No frame is chosen here: a new sprite starts at frame 1.
    s->setSheet(path, std::move(sheet));
    return place(parent, s, 0, 0);
}

TextPtr newText(Group* parent, const std::string& text, double x, double y, const std::string& font,
                double size) {
    auto t = std::make_shared<Text>();
    t->setText(text);
    t->setFont(font.empty() ? "system" : font);
    t->setFontSize(size);
    // With the default anchor, x and y name the middle of the text, not its top-left corner.
    return place(parent, t, x, y);
}

}  // namespace engine
