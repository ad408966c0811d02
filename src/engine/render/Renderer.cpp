#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/ImageCache.h"
#include "engine/render/Tessellate.h"

namespace engine::render {

namespace {

// What the renderer keeps on each object (DisplayObject::renderCache).
struct ObjCache {
    uint64_t version = 0;
    double scale = 0;  // device pixels per local unit when it was tessellated
    MeshPtr mesh = std::make_shared<Mesh>();
    TexturePtr texture;
    // growing lines
    size_t linePoints = 0;
    Bounds lineBounds;  // kept here so that a growing line's bounds cost per new point only
    size_t boundsCount = 0;
    uint64_t boundsVersion = 0;
    PolylineBuilder builder;
    // texts
    int pixelSize = 0;
    uint64_t atlasGeneration = 0;
    std::shared_ptr<GlyphAtlas> atlas;
    // images and sprites
    std::string suffix;
    int frame = 0;
};

// What the renderer keeps on a group that draws its settled lines as one (see Group).
struct SettledLines {
    struct Piece {
        // Weak, so that a piece removed and freed is never mistaken for a new one made where it was.
        std::weak_ptr<const DisplayObject> line;
        uint64_t version;
        size_t points;
        bool visible;  // a hidden piece is merged as nothing
    };
    std::vector<Piece> pieces;  // the children merged, in order (the first ones of the group)
    MeshPtr mesh = std::make_shared<Mesh>();
    Bounds bounds;  // of the pieces' points, in the group's units
    double scale = 0;
    double pad = 0;  // half the widest stroke
};

ObjCache& cacheOf(DisplayObject& o) {
    if (!o.renderCache) o.renderCache = std::make_shared<ObjCache>();
    return *static_cast<ObjCache*>(o.renderCache.get());
}

// Fringes and curve subdivision tolerate some change of scale before a rebuild is worth it.
bool scaleClose(double cached, double now) {
    return cached > 0 && now > 0 && now / cached < 1.25 && cached / now < 1.25;
}

double scaleOf(const Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

Bounds grow(Bounds b, double by) {
    if (b.empty()) return b;
    return {b.xMin - by, b.yMin - by, b.xMax + by, b.yMax + by};
}

bool visibleColor(const Color& c) { return c.a > 0; }

// Text pixel sizes are baked exactly up to 64 px and in steps of 8 above, so that zooming a map
// does not make an atlas for every frame.
int bakedPixelSize(double px) {
    if (px <= 64) return std::max(1, int(std::lround(px)));
    return int(std::lround(px / 8)) * 8;
}

void unreadImages(DisplayObject& o, const std::string& suffix, std::vector<std::string>& out);

class Walker {
   public:
    Walker(const Display& d, DrawList& out, RenderStats& st, DisplayObject& root)
        : out_(out), stats_(st), suffix_(d.imageSuffix()), root_(root) {}

    void walk(DisplayObject& o, const Affine& parent, double parentAlpha, const ClipRect& clip) {
        if (!o.isVisible) return;
        double alpha = parentAlpha * o.alpha;
        if (alpha <= 0) return;
        Affine m = parent * o.localTransform();
        switch (o.type()) {
            case ObjType::Group: {
                auto& g = static_cast<Group&>(o);
                size_t from = 0;
                if (g.drawSettledLinesAsOne) from = settledLines(g, m, alpha, clip);
                const auto& children = g.children();
                for (size_t i = from; i < children.size(); ++i)
                    if (children[i]) walk(*children[i], m, alpha, clip);
                return;
            }
            case ObjType::Container: {
                auto& g = static_cast<Container&>(o);
                Bounds b = m.mapBox(g.clipBox());
                if (b.empty()) return;
                ClipRect r{int(std::floor(b.xMin)), int(std::floor(b.yMin)), 0, 0};
                r.w = int(std::ceil(b.xMax)) - r.x;
                r.h = int(std::ceil(b.yMax)) - r.y;
                ClipRect inner = clip.intersect(r);
                if (inner.empty()) return;
                for (const auto& c : g.children())
                    if (c) walk(*c, m, alpha, inner);
                return;
            }
            case ObjType::Native:
                return;  // drawn by the platform above the display list
            default:
                break;
        }
        ++stats_.visited;
        double s = scaleOf(m);
        if (s <= 0) return;
        // Cull before any tessellation.
        double pad = 1.0 / s;
        const ObjType type = o.type();
        const bool isShape = type == ObjType::Rect || type == ObjType::RoundedRect ||
                             type == ObjType::Circle || type == ObjType::Polygon || type == ObjType::Line;
        if (isShape) pad += static_cast<Shape&>(o).strokeWidth() / 2;
        Bounds local = o.type() == ObjType::Line ? lineBounds(static_cast<Line&>(o)) : o.localBounds();
        Bounds box = m.mapBox(grow(local, pad));
        if (!clip.overlaps(box)) {
            ++stats_.culled;
            return;
        }

        ObjCache& c = cacheOf(o);
        DrawCmd cmd;
        cmd.transform = Transform2D::from(m);
        cmd.alpha = float(alpha);
        cmd.clip = clip;
        switch (o.type()) {
            case ObjType::Rect:
            case ObjType::RoundedRect:
            case ObjType::Circle:
            case ObjType::Polygon:
                shape(static_cast<Shape&>(o), c, s);
                break;
            case ObjType::Line:
                line(static_cast<Line&>(o), c, s);
                break;
            case ObjType::Image:
                image(static_cast<Image&>(o), c);
                cmd.texture = c.texture;
                break;
            case ObjType::Sprite:
                sprite(static_cast<Sprite&>(o), c);
                cmd.texture = c.texture;
                break;
            case ObjType::Text:
                text(static_cast<Text&>(o), c, s);
                cmd.texture = c.atlas ? c.atlas->texture() : nullptr;
                snapText(cmd.transform,
                         double(c.pixelSize) / std::max(1e-9, static_cast<Text&>(o).fontSize()));
                break;
            default:
                return;
        }
        if (c.mesh->indices.empty()) return;
        cmd.mesh = c.mesh;
        out_.add(std::move(cmd));
    }

   private:
    // A polyline that can join the group's one mesh: drawn exactly as its own command would be
    // (or, hidden, not at all).
    static bool settled(const DisplayObject& o) {
        return o.type() == ObjType::Line && o.alpha == 1 && o.x == 0 && o.y == 0 && o.rotation == 0 &&
               o.xScale == 1 && o.yScale == 1;
    }

    // Draws the group's first children that are settled polylines (all but the last, which may still
    // grow) from one mesh, built as they settle, and gives the index of the first child left to walk.
    size_t settledLines(Group& g, const Affine& m, double alpha, const ClipRect& clip) {
        const auto& children = g.children();
        if (children.size() < 2) return 0;
        if (!g.renderCache) g.renderCache = std::make_shared<SettledLines>();
        auto& sl = *static_cast<SettledLines*>(g.renderCache.get());
        const double s = scaleOf(m);
        const size_t candidates = children.size() - 1;
        // What was merged must still be there as it was, at much the same scale.
        bool same = sl.pieces.size() <= candidates && scaleClose(sl.scale, s);
        for (size_t i = 0; same && i < sl.pieces.size(); ++i) {
            const DisplayObject* c = children[i].get();
            const auto& was = sl.pieces[i].line;
            same = c && !was.owner_before(children[i]) && !children[i].owner_before(was) &&
                   c->version() == sl.pieces[i].version && settled(*c) &&
                   c->isVisible == sl.pieces[i].visible &&
                   static_cast<const Line*>(c)->numPoints() == sl.pieces[i].points;
        }
        if (!same) {
            // Start again: the pieces (whose own meshes went when they were merged) are tessellated
            // anew from their points.
            sl.pieces.clear();
            sl.mesh->clear();
            sl.bounds = {};
            sl.scale = s;
            sl.pad = 0;
        }
        Bounds added;
        for (size_t i = sl.pieces.size(); i < candidates && children[i] && settled(*children[i]); ++i) {
            auto& l = static_cast<Line&>(*children[i]);
            if (!l.isVisible) {
                sl.pieces.push_back({children[i], l.version(), l.numPoints(), false});
                continue;
            }
            ObjCache& c = cacheOf(l);
            line(l, c, s);
            Mesh& into = *sl.mesh;
            const auto base = uint32_t(into.vertices.size());
            into.vertices.insert(into.vertices.end(), c.mesh->vertices.begin(), c.mesh->vertices.end());
            for (uint32_t k : c.mesh->indices) into.indices.push_back(base + k);
            const Bounds b = lineBounds(l);
            sl.bounds.add(Point{b.xMin, b.yMin});
            sl.bounds.add(Point{b.xMax, b.yMax});
            added.add(Point{b.xMin - l.strokeWidth() / 2 - 1 / s, b.yMin - l.strokeWidth() / 2 - 1 / s});
            added.add(Point{b.xMax + l.strokeWidth() / 2 + 1 / s, b.yMax + l.strokeWidth() / 2 + 1 / s});
            sl.pad = std::max(sl.pad, l.strokeWidth() / 2);
            sl.pieces.push_back({children[i], l.version(), l.numPoints(), true});
            // The group's mesh holds it now: not kept twice.
            l.renderCache.reset();
        }
        if (!added.empty()) sl.mesh->changedWithin(added);
        // Pieces are only ever appended: all of the mesh stays as it is until it starts again.
        sl.mesh->settle(sl.mesh->indices.size());
        if (sl.pieces.empty()) return 0;
        ++stats_.visited;
        const Bounds box = m.mapBox(grow(sl.bounds, sl.pad + 1.0 / s));
        if (!clip.overlaps(box) || sl.mesh->indices.empty()) {
            ++stats_.culled;
            return sl.pieces.size();
        }
        DrawCmd cmd;
        cmd.transform = Transform2D::from(m);
        cmd.alpha = float(alpha);
        cmd.clip = clip;
        cmd.mesh = sl.mesh;
        out_.add(std::move(cmd));
        return sl.pieces.size();
    }

    static Bounds lineBounds(Line& o) {
        ObjCache& c = cacheOf(o);
        const auto& pts = o.points();
        if (c.boundsVersion != o.version() || c.boundsCount > pts.size()) {
            c.lineBounds = {};
            c.boundsCount = 0;
            c.boundsVersion = o.version();
        }
        for (size_t i = c.boundsCount; i < pts.size(); ++i) c.lineBounds.add(pts[i]);
        c.boundsCount = pts.size();
        return c.lineBounds;
    }

    void shape(Shape& o, ObjCache& c, double s) {
        if (c.version == o.version() && scaleClose(c.scale, s)) return;
        c.version = o.version();
        c.scale = s;
        ++stats_.tessellated;
        Mesh& m = *c.mesh;
        m.clear();
        double fringe = 1.0 / s;
        std::vector<Point> pts;
        Bounds box = o.localBounds();
        switch (o.type()) {
            case ObjType::Rect:
                pts = {
                    {box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
                break;
            case ObjType::RoundedRect: {
                double r = static_cast<RoundedRect&>(o).cornerRadius();
                pts = roundedRectPoints(box, r, std::max(2, circleSegments(r * s) / 4));
                break;
            }
            case ObjType::Circle: {
                double r = static_cast<Circle&>(o).radius();
                pts = circlePoints((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2, r,
                                   circleSegments(r * s));
                break;
            }
            case ObjType::Polygon:
                pts = static_cast<Polygon&>(o).vertices();
                break;
            default:
                break;
        }
        if (visibleColor(o.fillColor())) fillConvex(m, pts, o.fillColor(), fringe);
        if (o.strokeWidth() > 0 && visibleColor(o.strokeColor()))
            strokeClosed(m, pts, o.strokeWidth(), o.strokeColor(), fringe);
    }

    void line(Line& o, ObjCache& c, double s) {
        const auto& pts = o.points();
        bool fresh = !(c.version == o.version() && scaleClose(c.scale, s) && pts.size() >= c.linePoints);
        if (fresh) {
            c.version = o.version();
            c.scale = s;
            c.linePoints = 0;
            double fringe = 1.0 / s;
            // Dense points (a trail gets one per frame) are thinned to what a quarter of a device
            // pixel can show, so the mesh follows the shape drawn rather than the number of points.
            c.builder.begin(*c.mesh, o.strokeWidth(), o.strokeColor(), fringe, 0.25 * fringe);
            ++stats_.tessellated;
            for (size_t i = c.linePoints; i < pts.size(); ++i) c.builder.add(*c.mesh, pts[i]);
            c.linePoints = pts.size();
            c.mesh->settle(c.builder.tailIndex());
            return;
        }
        if (pts.size() <= c.linePoints) return;
        ++stats_.extended;
        // Only the triangles from the builder's tail on can change: the frame shown is redrawn there.
        Mesh& m = *c.mesh;
        const size_t from = std::min(c.builder.tailIndex(), m.indices.size());
        auto tailBounds = [&m, from](Bounds b) {
            for (size_t i = from; i < m.indices.size(); ++i) {
                const Vertex& v = m.vertices[m.indices[i]];
                b.add(Point{v.x, v.y});
            }
            return b;
        };
        Bounds touched = tailBounds({});
        for (size_t i = c.linePoints; i < pts.size(); ++i) c.builder.add(m, pts[i]);
        c.linePoints = pts.size();
        m.changedWithin(tailBounds(touched));
        // The triangles before the builder's tail are final until the line is built anew.
        m.settle(c.builder.tailIndex());
    }

    void image(Image& o, ObjCache& c) {
        static const std::string asNamed;
        const std::string& suffix = o.fixedVariant() ? asNamed : suffix_;
        if (c.version == o.version() && c.suffix == suffix && c.texture) return;
        c.version = o.version();
        c.suffix = suffix;
        ++stats_.tessellated;
        c.mesh->clear();
        if (o.path().empty() || o.width() <= 0 || o.height() <= 0) {
            c.texture = nullptr;
            return;
        }
        if (!o.fixedVariant()) readAhead(o.path());
        const ImageEntry& e = ImageCache::instance().get(o.path(), suffix);
        Color col{1, 1, 1, 1};
        c.texture = e.texture;
        if (o.filter() == ImageFilter::Tint)
            col = o.tint();
        else if (o.filter() == ImageFilter::TwoTone && !e.missing) {
            c.texture = ImageCache::instance().twoTone(e, o.tint());
            col.a = o.tint().a;
        }
        texturedQuad(*c.mesh, o.localBounds(), 0, 0, 1, 1, col);
    }

    void sprite(Sprite& o, ObjCache& c) {
        if (c.version == o.version() && c.suffix == suffix_ && c.frame == o.frame() && c.texture) return;
        c.version = o.version();
        c.suffix = suffix_;
        c.frame = o.frame();
        ++stats_.tessellated;
        c.mesh->clear();
        c.texture = nullptr;
        const SheetFrame* f = o.currentFrame();
        if (o.path().empty() || !f) return;
        readAhead(o.path());
        const ImageEntry& e = ImageCache::instance().get(o.path(), suffix_);
        c.texture = e.texture;
        Bounds box = o.localBounds();
        if (e.missing) {
            texturedQuad(*c.mesh, box, 0, 0, 1, 1, o.tint());
            return;
        }
        const auto& sheet = o.sheet();
        double sheetW = sheet && sheet->sheetContentWidth > 0 ? sheet->sheetContentWidth : e.logicalWidth;
        double sheetH = sheet && sheet->sheetContentHeight > 0 ? sheet->sheetContentHeight : e.logicalHeight;
        float u0 = float(f->x / sheetW), v0 = float(f->y / sheetH);
        float u1 = float((f->x + f->width) / sheetW), v1 = float((f->y + f->height) / sheetH);
        // A trimmed frame sits at its offset inside the untrimmed box.
        double ox = f->sourceWidth > 0 ? f->sourceX : 0, oy = f->sourceHeight > 0 ? f->sourceY : 0;
        Bounds q{box.xMin + ox, box.yMin + oy, box.xMin + ox + f->width, box.yMin + oy + f->height};
        texturedQuad(*c.mesh, q, u0, v0, u1, v1, o.tint());
    }

    void text(Text& o, ObjCache& c, double s) {
        int px = bakedPixelSize(o.fontSize() * s);
        if (c.version == o.version() && c.pixelSize == px && c.atlas &&
            c.atlasGeneration == c.atlas->generation())
            return;
        ++stats_.tessellated;
        c.version = o.version();
        c.pixelSize = px;
        c.mesh->clear();
        FontLibrary& lib = FontLibrary::instance();
        c.atlas = lib.atlas(o.font(), px);
        if (o.fontSize() <= 0 || o.text().empty()) {
            c.atlasGeneration = c.atlas->generation();
            return;
        }
        double k = px / o.fontSize();  // baked pixels per local unit
        double ascent, descent, lineHeight;
        lib.verticalMetrics(o.font(), o.fontSize(), ascent, descent, lineHeight);
        Bounds box = o.localBounds();
        const std::vector<std::string>& lines = o.lines();
        std::vector<std::vector<uint32_t>> cps;
        cps.reserve(lines.size());
        // Bake every glyph first: the atlas may grow, which moves the earlier glyphs' coordinates.
        for (const auto& l : lines) {
            cps.push_back(decodeUtf8(l));
            for (uint32_t cp : cps.back()) c.atlas->glyph(cp);
        }
        c.atlasGeneration = c.atlas->generation();
        Color col = o.color();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::vector<float> adv = lib.advances(o.font(), px, cps[i]);
            double lw = 0;
            for (float a : adv) lw += a;
            double offset = 0;
            if (o.align() == TextAlign::Center)
                offset = (box.width() * k - lw) / 2;
            else if (o.align() == TextAlign::Right)
                offset = box.width() * k - lw;
            double pen = box.xMin * k + offset;
            double baseline = std::round((box.yMin + double(i) * lineHeight + ascent) * k);
            for (size_t j = 0; j < cps[i].size(); ++j) {
                const Glyph& g = c.atlas->glyph(cps[i][j]);
                if (!g.empty) {
                    double gx = std::round(pen) + g.x0, gy = baseline + g.y0;
                    Bounds q{gx / k, gy / k, (gx + (g.x1 - g.x0)) / k, (gy + (g.y1 - g.y0)) / k};
                    texturedQuad(*c.mesh, q, g.u0, g.v0, g.u1, g.v1, col);
                }
                pen += adv[j];
            }
        }
    }

    // Axis-aligned text at its baked size lands on whole pixels, so glyphs stay as sharp as baked.
    static void snapText(Transform2D& t, double k) {
        const float tol = 1e-3f;
        bool axis = std::abs(t.b) < tol && std::abs(t.c) < tol;
        if (axis && std::abs(t.a - k) < tol * k && std::abs(t.d - k) < tol * k) {
            t.a = t.d = float(k);
            t.tx = std::round(t.tx);
            t.ty = std::round(t.ty);
        }
    }

    // The first picture of the frame that is not read yet: read every such picture of the tree side
    // by side, so that a new screen waits for its largest picture rather than for all of them in turn.
    void readAhead(const std::string& path) {
        if (readAhead_ || ImageCache::instance().has(path, suffix_)) return;
        readAhead_ = true;
        std::vector<std::string> unread;
        unreadImages(root_, suffix_, unread);
        if (unread.size() > 1) ImageCache::instance().preload(unread, suffix_);
    }

    DrawList& out_;
    RenderStats& stats_;
    std::string suffix_;
    DisplayObject& root_;
    bool readAhead_ = false;
};

// Paths of the shown images and sprites whose pictures are not read yet for this density.
void unreadImages(DisplayObject& o, const std::string& suffix, std::vector<std::string>& out) {
    if (!o.isVisible || o.alpha <= 0) return;
    if (auto* g = dynamic_cast<Group*>(&o)) {
        for (const auto& c : g->children())
            if (c) unreadImages(*c, suffix, out);
        return;
    }
    const std::string* path = nullptr;
    // A picture drawn from its file as named is read when it is drawn.
    if (o.type() == ObjType::Image && static_cast<Image&>(o).fixedVariant()) return;
    if (o.type() == ObjType::Image)
        path = &static_cast<Image&>(o).path();
    else if (o.type() == ObjType::Sprite)
        path = &static_cast<Sprite&>(o).path();
    if (!path || path->empty()) return;
    auto* c = static_cast<ObjCache*>(o.renderCache.get());
    if (!c || !c->texture || c->suffix != suffix || c->version != o.version()) out.push_back(*path);
}

}  // namespace

Affine deviceTransform(const Display& d) {
    return {d.pixelsPerUnit,
            0,
            0,
            d.pixelsPerUnit,
            -d.windowOriginX * d.pixelsPerUnit,
            -d.windowOriginY * d.pixelsPerUnit};
}

void startReadingImages(DisplayObject& root, const Display& display) {
    std::vector<std::string> unread;
    unreadImages(root, display.imageSuffix(), unread);
    ImageCache::instance().preloadInBackground(unread, display.imageSuffix());
}

void buildDrawList(DisplayObject& root, const Display& display, DrawList& out, RenderStats* stats) {
    RenderStats local;
    RenderStats& st = stats ? *stats : local;
    // A text laid out early in the walk keeps the glyph coordinates it took from its atlas; when a
    // later text makes that atlas grow, the earlier one would be drawn from the wrong places. Walk
    // again then: only the texts whose atlas moved are laid out anew.
    for (int pass = 0; pass < 4; ++pass) {
        const uint64_t grown = GlyphAtlas::growthsSoFar();
        st = {};
        out.clear();
        out.width = int(std::lround(display.pixelWidth));
        out.height = int(std::lround(display.pixelHeight));
        Walker w(display, out, st, root);
        w.walk(root, deviceTransform(display), 1.0, ClipRect{0, 0, out.width, out.height});
        if (GlyphAtlas::growthsSoFar() == grown) break;
    }
    FontLibrary::instance().frameBuilt();
}

}  // namespace engine::render
