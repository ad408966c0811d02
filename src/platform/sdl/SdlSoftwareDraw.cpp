// How the backend draws on SDL's software renderer: flat colours as rows of pixels filled as
// rectangles, upright pictures as copies, and turned pictures and soft edges written straight onto
// the target with filtering (see drawSoftware).
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Log.h"
#include "platform/sdl/SdlRenderBackend.h"
#include "platform/sdl/SoftwareSpans.h"

namespace platform {

using engine::render::Vertex;
using spans::Tint;

namespace {

// SDL's software renderer overflows its fixed-point arithmetic on large textured triangles (they
// smear, or read outside the texture and crash), so there they are cut into pieces at most this many
// pixels across.
constexpr float kMaxSoftwareTriangle = 256;

Vertex midpoint(const Vertex& a, const Vertex& b) {
    Vertex m;
    m.x = (a.x + b.x) / 2;
    m.y = (a.y + b.y) / 2;
    m.u = (a.u + b.u) / 2;
    m.v = (a.v + b.v) / 2;
    m.r = Uint8((int(a.r) + b.r) / 2);
    m.g = Uint8((int(a.g) + b.g) / 2);
    m.b = Uint8((int(a.b) + b.b) / 2);
    m.a = Uint8((int(a.a) + b.a) / 2);
    return m;
}

float area2(const Vertex& a, const Vertex& b, const Vertex& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// Cuts triangles into pieces that SDL's software renderer draws well. Its triangle filler visits
// every pixel of a triangle's bounding box, so a long thin sliver (a fan triangle of a disc, the
// soft edge of a long slanted line) costs its box, not its area: those are halved across their
// longest edge until the box is not much larger than the triangle. Textured triangles are also cut
// to at most kMaxSoftwareTriangle pixels across, where its fixed-point arithmetic overflows (they
// smear, or read outside the texture and crash).
void splitTriangle(std::vector<Vertex>& verts, std::vector<int>& out, int i0, int i1, int i2, bool textured,
                   int depth) {
    const Vertex a = verts[size_t(i0)], b = verts[size_t(i1)], c = verts[size_t(i2)];
    float w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    float h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    if (depth >= 12) {
        out.insert(out.end(), {i0, i1, i2});
        return;
    }
    if (textured && depth < 8 && (w > kMaxSoftwareTriangle || h > kMaxSoftwareTriangle)) {
        int ab = int(verts.size());
        verts.push_back(midpoint(a, b));
        int bc = int(verts.size());
        verts.push_back(midpoint(b, c));
        int ca = int(verts.size());
        verts.push_back(midpoint(c, a));
        splitTriangle(verts, out, i0, ab, ca, textured, depth + 1);
        splitTriangle(verts, out, ab, i1, bc, textured, depth + 1);
        splitTriangle(verts, out, ca, bc, i2, textured, depth + 1);
        splitTriangle(verts, out, ab, bc, ca, textured, depth + 1);
        return;
    }
    // Twice the area against the box: a right triangle filling half its box has w * h == area2.
    if (w * h <= 4 * area2(a, b, c) + 2048) {
        out.insert(out.end(), {i0, i1, i2});
        return;
    }
    auto len2 = [](const Vertex& p, const Vertex& q) {
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    float lab = len2(a, b), lbc = len2(b, c), lca = len2(c, a);
    int m = int(verts.size());
    if (lab >= lbc && lab >= lca) {
        verts.push_back(midpoint(a, b));
        splitTriangle(verts, out, i0, m, i2, textured, depth + 1);
        splitTriangle(verts, out, m, i1, i2, textured, depth + 1);
    } else if (lbc >= lca) {
        verts.push_back(midpoint(b, c));
        splitTriangle(verts, out, i1, m, i0, textured, depth + 1);
        splitTriangle(verts, out, m, i2, i0, textured, depth + 1);
    } else {
        verts.push_back(midpoint(c, a));
        splitTriangle(verts, out, i2, m, i1, textured, depth + 1);
        splitTriangle(verts, out, m, i0, i1, textured, depth + 1);
    }
}

bool sameColour(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Calls row(r, a, b) for every pixel row r of the triangle within the clip (x0, y0)-(x1, y1), with
// the pixels a to b - 1 of that row: those whose centre is inside, or on a right or bottom edge
// (where SDL's own filler, given positions half a pixel on, puts them too). Triangles that share an
// edge neither overlap nor leave a gap: the same edge gives the same crossings whichever way round.
template <class Row>
void rasterise(const Vertex& p0, const Vertex& p1, const Vertex& p2, int x0, int y0, int x1, int y1,
               Row&& row) {
    struct Edge {
        double x0, y0, y1, slope;
    };
    Edge edges[3];
    int ne = 0;
    double ymin = 1e30, ymax = -1e30;
    const Vertex* pts[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        const Vertex& p = *pts[k];
        const Vertex& q = *pts[(k + 1) % 3];
        ymin = std::min(ymin, double(p.y));
        ymax = std::max(ymax, double(p.y));
        if (p.y == q.y) continue;
        const Vertex& top = (p.y < q.y) ? p : q;
        const Vertex& bottom = (p.y < q.y) ? q : p;
        edges[ne++] = {top.x, top.y, bottom.y, (double(bottom.x) - top.x) / (double(bottom.y) - top.y)};
    }
    if (!(ymax > ymin) || !std::isfinite(ymin) || !std::isfinite(ymax)) return;
    const int r0 = int(std::max<double>(y0, std::floor(ymin + 0.5)));
    const int r1 = int(std::min<double>(y1, std::floor(ymax + 0.5)));
    for (int r = r0; r < r1; ++r) {
        const double yc = r + 0.5;
        double xl = 1e30, xr = -1e30;
        for (int e = 0; e < ne; ++e) {
            if (yc <= edges[e].y0 || yc > edges[e].y1) continue;
            const double x = edges[e].x0 + (yc - edges[e].y0) * edges[e].slope;
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr) continue;
        const int a = int(std::max<double>(x0, std::floor(xl + 0.5)));
        const int b = int(std::min<double>(x1, std::floor(xr + 0.5)));
        if (b > a) row(r, a, b);
    }
}

// Whether a triangle lies wholly outside the clip (x0, y0)-(x1, y1), by its box.
bool outside(const Vertex& a, const Vertex& b, const Vertex& c, int x0, int y0, int x1, int y1) {
    const float left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
    const float top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
    // A pixel is drawn when its centre is inside: a pixel's width of slack keeps every such one.
    return right < float(x0) - 1 || left > float(x1) + 1 || bottom < float(y0) - 1 || top > float(y1) + 1;
}

// A quantity interpolated across a triangle as an affine function of the pixel: q = gx * x + gy * y + g0.
struct Plane {
    double gx = 0, gy = 0, g0 = 0;
    static bool of(const Vertex& p0, const Vertex& p1, const Vertex& p2, double q0, double q1, double q2,
                   Plane& out) {
        const double det =
            (double(p1.x) - p0.x) * (double(p2.y) - p0.y) - (double(p2.x) - p0.x) * (double(p1.y) - p0.y);
        if (!(std::fabs(det) > 1e-9) || !std::isfinite(det)) return false;
        out.gx = ((q1 - q0) * (double(p2.y) - p0.y) - (q2 - q0) * (double(p1.y) - p0.y)) / det;
        out.gy = ((q2 - q0) * (double(p1.x) - p0.x) - (q1 - q0) * (double(p2.x) - p0.x)) / det;
        out.g0 = q0 - out.gx * p0.x - out.gy * p0.y;
        // A sliver so thin that its values change by millions a pixel is not drawn (nor seen).
        return std::fabs(out.gx) < 1e6 && std::fabs(out.gy) < 1e6 && std::fabs(out.g0) < 1e12;
    }
    double at(double x, double y) const { return gx * x + gy * y + g0; }
};

// A triangle whose colour varies across it: each channel's plane. A channel the same at every corner
// (the colour of most soft edges, whose alpha alone fades) is the same at every pixel: no plane to
// work out. At least one channel varies (or the triangle would be flat), and its plane tells a
// triangle too thin to draw (`of` is false).
struct Shading {
    bool constant[4];
    Plane ch[4];
    int64_t step[4];  // per pixel, in 1/65536 of a colour step
    uint8_t corner[4];
    bool of(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
        const uint8_t Vertex::*member[4] = {&Vertex::r, &Vertex::g, &Vertex::b, &Vertex::a};
        for (int k = 0; k < 4; ++k) {
            corner[k] = p0.*member[k];
            constant[k] = p0.*member[k] == p1.*member[k] && p1.*member[k] == p2.*member[k];
            if (constant[k])
                ch[k].g0 = p0.*member[k] * 256.0;
            else if (!Plane::of(p0, p1, p2, p0.*member[k] * 256.0, p1.*member[k] * 256.0,
                                p2.*member[k] * 256.0, ch[k]))
                return false;
            step[k] = constant[k] ? 0 : std::llround(ch[k].gx * 256);
        }
        return true;
    }
    // The channels at pixel x0 of row r.
    void rowStart(int r, int x0, int64_t q[4]) const {
        const double yc = r + 0.5;
        for (int k = 0; k < 4; ++k)
            q[k] = constant[k] ? int64_t(corner[k]) * 65536
                               : std::llround(ch[k].at(0.5, yc) * 256) + step[k] * x0;
    }
};

}  // namespace

// On the software renderer a batch goes in runs of consecutive triangles, in order: runs of one flat
// colour (most of what the screens draw: backgrounds, panels, discs, the cores of lines) are turned
// into rows of pixels and filled as rectangles, which SDL fills at memory speed; the rest (textures,
// soft edges, gradients) goes to its triangle filler.
void SdlRenderBackend::drawSoftware(SDL_Texture* tex, const SDL_Rect& clip) {
    const size_t n = indices_.size() / 3;
    auto corner = [this](size_t t, int k) -> const Vertex& {
        return vertices_[size_t(indices_[3 * t + size_t(k)])];
    };
    auto flat = [&](size_t t) {
        return !tex && sameColour(corner(t, 0), corner(t, 1)) && sameColour(corner(t, 1), corner(t, 2));
    };
    size_t t = 0;
    while (t < n) {
        if (tex && t + 1 < n && copyUpright(tex, t, clip)) {
            t += 2;
            continue;
        }
        const bool isFlat = flat(t);
        const Vertex colour = corner(t, 0);
        size_t u = t + 1;
        while (u < n && flat(u) == isFlat && (!isFlat || sameColour(corner(u, 0), colour)) &&
               !(u + 1 < n && copyable(tex, u)))
            ++u;
        if (!isFlat && (tex ? drawPicture(tex, t, u, clip) : drawShaded(t, u, clip))) {
            // drawn here
        } else if (!isFlat) {
            softVertices_.clear();
            softIndices_.clear();
            for (size_t i = t; i < u; ++i) {
                int first = int(softVertices_.size());
                for (int k = 0; k < 3; ++k) {
                    Vertex v = corner(i, k);
                    // SDL truncates positions to whole pixels; half a pixel first makes that rounding.
                    v.x += 0.5f;
                    v.y += 0.5f;
                    softVertices_.push_back(v);
                }
                splitTriangle(softVertices_, softIndices_, first, first + 1, first + 2, tex != nullptr, 0);
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            submit(tex, softVertices_, softIndices_);
        } else if (colour.a > 0) {
            fillFlat(colour, t, u, clip);
        }
        t = u;
    }
}

// The surface SDL's software renderer draws on, when its pixels can be written here directly (32-bit
// with the channels where its textures have them).
SDL_Surface* SdlRenderBackend::targetSurface() const {
    SDL_Surface* s = target_;
    if (!s) {
        SDL_Window* w = SDL_RenderGetWindow(renderer_);
        s = w ? SDL_GetWindowSurface(w) : nullptr;
    }
    if (!s || !s->pixels ||
        (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
        return nullptr;
    return s;
}

// Draws turned or resized pictures (triangles t0..t1, each of one colour) straight onto the target
// with bilinear filtering, as a graphics card would: SDL's own triangle blitter samples the nearest
// texel, which makes a turning compass card's marks shimmer, and costs four times as much. A pixel
// is drawn when its centre is inside, by the rule of the flat fills; the texture coordinates are
// worked out from the pixel alone, so a frame drawn in parts matches one drawn whole.
bool SdlRenderBackend::drawPicture(SDL_Texture* tex, size_t t0, size_t t1, const SDL_Rect& clip) {
    SDL_Surface* target = targetSurface();
    if (!target) return false;
    for (size_t t = t0; t < t1; ++t) {
        const Vertex& a = vertices_[size_t(indices_[3 * t])];
        if (!sameColour(a, vertices_[size_t(indices_[3 * t + 1])]) ||
            !sameColour(a, vertices_[size_t(indices_[3 * t + 2])]))
            return false;
    }
    void* texels = nullptr;
    int pitch = 0, tw = 0, th = 0;
    Uint32 format = 0;
    if (SDL_QueryTexture(tex, &format, nullptr, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        tw <= 0 || th <= 0)
        return false;
    if (SDL_LockTexture(tex, nullptr, &texels, &pitch) != 0) return false;
    // What SDL has queued goes first, so that the picture lands on top of it.
    SDL_RenderFlush(renderer_);
    const int cx0 = std::max(clip.x, 0), cy0 = std::max(clip.y, 0);
    const int cx1 = std::min(clip.x + clip.w, target->w), cy1 = std::min(clip.y + clip.h, target->h);
    const auto* src = static_cast<const uint8_t*>(texels);
    auto* dst = static_cast<uint8_t*>(target->pixels);
    for (size_t t = t0; t < t1 && cx1 > cx0 && cy1 > cy0; ++t) {
        const Vertex& p0 = vertices_[size_t(indices_[3 * t])];
        const Vertex& p1 = vertices_[size_t(indices_[3 * t + 1])];
        const Vertex& p2 = vertices_[size_t(indices_[3 * t + 2])];
        if (p0.a == 0) continue;
        if (outside(p0, p1, p2, cx0, cy0, cx1, cy1)) continue;
        // Texel coordinates (texel centres at whole numbers) across the triangle.
        Plane pu, pv;
        if (!Plane::of(p0, p1, p2, double(p0.u) * tw - 0.5, double(p1.u) * tw - 0.5, double(p2.u) * tw - 0.5,
                       pu) ||
            !Plane::of(p0, p1, p2, double(p0.v) * th - 0.5, double(p1.v) * th - 0.5, double(p2.v) * th - 0.5,
                       pv))
            continue;
        const Tint tint(p0.r, p0.g, p0.b, p0.a);
        const int64_t du = std::llround(pu.gx * 65536), dv = std::llround(pv.gx * 65536);
        rasterise(p0, p1, p2, cx0, cy0, cx1, cy1, [&](int r, int x0, int x1) {
            const double yc = r + 0.5;
            // From the row's start at x = 0, so that the values do not depend on where the clip begins.
            const spans::PictureRow row{src,
                                        pitch,
                                        tw,
                                        th,
                                        std::llround(pu.at(0.5, yc) * 65536) + du * x0,
                                        std::llround(pv.at(0.5, yc) * 65536) + dv * x0,
                                        du,
                                        dv};
            auto* out = reinterpret_cast<uint32_t*>(dst + size_t(r) * size_t(target->pitch));
            if (referenceSpans_)
                spans::pictureRowReference(row, tint, out, x0, x1);
            else
                spans::pictureRow(row, tint, out, x0, x1);
        });
    }
    SDL_UnlockTexture(tex);
    return true;
}

// Draws untextured triangles whose colour varies across them (the soft edges of every shape and
// line, gradients) straight onto the target, the colour interpolated per pixel. SDL's filler draws
// each such triangle through a temporary surface of its box, which for the thin ones along an edge
// costs many times their area.
bool SdlRenderBackend::drawShaded(size_t t0, size_t t1, const SDL_Rect& clip) {
    SDL_Surface* target = targetSurface();
    if (!target) return false;
    SDL_RenderFlush(renderer_);
    const int cx0 = std::max(clip.x, 0), cy0 = std::max(clip.y, 0);
    const int cx1 = std::min(clip.x + clip.w, target->w), cy1 = std::min(clip.y + clip.h, target->h);
    auto* dst = static_cast<uint8_t*>(target->pixels);
    for (size_t t = t0; t < t1 && cx1 > cx0 && cy1 > cy0; ++t) {
        const Vertex& p0 = vertices_[size_t(indices_[3 * t])];
        const Vertex& p1 = vertices_[size_t(indices_[3 * t + 1])];
        const Vertex& p2 = vertices_[size_t(indices_[3 * t + 2])];
        if (p0.a == 0 && p1.a == 0 && p2.a == 0) continue;
        if (outside(p0, p1, p2, cx0, cy0, cx1, cy1)) continue;
        Shading sh;
        if (!sh.of(p0, p1, p2)) continue;
        rasterise(p0, p1, p2, cx0, cy0, cx1, cy1, [&](int r, int x0, int x1) {
            int64_t q[4];
            sh.rowStart(r, x0, q);
            auto* row = reinterpret_cast<uint32_t*>(dst + size_t(r) * size_t(target->pitch));
            if (referenceSpans_)
                spans::shadedRowReference(q, sh.step, row, x0, x1);
            else
                spans::shadedRow(q, sh.step, row, x0, x1);
        });
    }
    return true;
}

// Whether triangles t and t + 1 of the batch make one upright rectangle of a picture (a sprite, a
// glyph), unturned and unmirrored, in one colour; if so, where it lands and what it shows.
bool SdlRenderBackend::uprightBox(size_t t, SDL_Rect& box) const {
    const Vertex* v[6];
    for (int k = 0; k < 6; ++k) v[k] = &vertices_[size_t(indices_[3 * t + size_t(k)])];
    float x0 = v[0]->x, x1 = v[0]->x, y0 = v[0]->y, y1 = v[0]->y;
    for (const Vertex* p : v) {
        if (!sameColour(*p, *v[0])) return false;
        x0 = std::min(x0, p->x);
        x1 = std::max(x1, p->x);
        y0 = std::min(y0, p->y);
        y1 = std::max(y1, p->y);
    }
    if (!(x1 - x0 >= 0.5f && y1 - y0 >= 0.5f) || !(x1 - x0 < 1e7f && y1 - y0 < 1e7f)) return false;
    // Every corner on the box, and the two triangles covering it (their areas add up to the box's).
    const float eps = 0.01f;
    for (const Vertex* p : v) {
        const bool side = std::fabs(p->x - x0) < eps || std::fabs(p->x - x1) < eps;
        const bool end = std::fabs(p->y - y0) < eps || std::fabs(p->y - y1) < eps;
        if (!side || !end) return false;
    }
    if (std::fabs(area2(*v[0], *v[1], *v[2]) + area2(*v[3], *v[4], *v[5]) - 2 * (x1 - x0) * (y1 - y0)) > 0.5f)
        return false;
    // Whole pixels by their centres, as the flat fills take them.
    box.x = int(std::floor(x0 + 0.5f));
    box.y = int(std::floor(y0 + 0.5f));
    box.w = int(std::floor(x1 + 0.5f)) - box.x;
    box.h = int(std::floor(y1 + 0.5f)) - box.y;
    return true;
}

bool SdlRenderBackend::uprightQuad(size_t t, SDL_Rect& dst, SDL_FRect& src, Vertex& colour) const {
    if (!uprightBox(t, dst)) return false;
    // The texture coordinates follow the box: one u for each side, one v for each end.
    const Vertex* v[6];
    for (int k = 0; k < 6; ++k) v[k] = &vertices_[size_t(indices_[3 * t + size_t(k)])];
    float x0 = v[0]->x, y0 = v[0]->y;
    for (const Vertex* p : v) {
        x0 = std::min(x0, p->x);
        y0 = std::min(y0, p->y);
    }
    float u[2] = {0, 0}, w[2] = {0, 0};
    bool seenU[2] = {false, false}, seenW[2] = {false, false};
    for (const Vertex* p : v) {
        const int side = std::fabs(p->x - x0) < 0.01f ? 0 : 1, end = std::fabs(p->y - y0) < 0.01f ? 0 : 1;
        if (!seenU[side])
            u[side] = p->u;
        else if (std::fabs(u[side] - p->u) > 1e-5f)
            return false;
        if (!seenW[end])
            w[end] = p->v;
        else if (std::fabs(w[end] - p->v) > 1e-5f)
            return false;
        seenU[side] = seenW[end] = true;
    }
    if (!(u[1] > u[0] && w[1] > w[0])) return false;
    src = {u[0], w[0], u[1] - u[0], w[1] - w[0]};
    colour = *v[0];
    return dst.w > 0 && dst.h > 0;
}

// Whether triangles t and t + 1 can be drawn as a copy of whole texels, one to a pixel: a part of a
// texel would be drawn shifted, and SDL's scaled copies sample differently when clipped, so a frame
// drawn in parts would not match one drawn whole.
bool SdlRenderBackend::copyable(SDL_Texture* tex, size_t t, SDL_Rect& dst, SDL_Rect& src,
                                Vertex& colour) const {
    SDL_FRect uv;
    if (!tex || !uprightQuad(t, dst, uv, colour)) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
    const float sx = uv.x * float(tw), sy = uv.y * float(th), sw = uv.w * float(tw), sh = uv.h * float(th);
    src = {int(std::lround(sx)), int(std::lround(sy)), int(std::lround(sw)), int(std::lround(sh))};
    if (!(std::fabs(sx - float(src.x)) <= 0.02f && std::fabs(sy - float(src.y)) <= 0.02f &&
          std::fabs(sw - float(src.w)) <= 0.02f && std::fabs(sh - float(src.h)) <= 0.02f))
        return false;
    if (src.w == dst.w && src.h == dst.h) return true;
    // A whole picture at another size is copied from a copy made at that size.
    return batchTexture_ && src.x == 0 && src.y == 0 && src.w == tw && src.h == th && dst.w <= 4096 &&
           dst.h <= 4096;
}

// The batch's picture resized to w x h (with linear filtering), made once for each size it is drawn at.
SDL_Texture* SdlRenderBackend::scaledTexture(int w, int h) {
    engine::render::Texture& t = *batchTexture_;
    const ScaledKey key{t.id, w, h};
    auto found = scaled_.find(key);
    if (found != scaled_.end() && found->second.texture && found->second.version == t.version) {
        found->second.lastFrame = frame_;
        found->second.lastUsedMs = now_;
        return found->second.texture;
    }
    // A picture drawn at a new size (a window resized): its sizes not drawn for a second go.
    for (auto it = scaled_.lower_bound({t.id, INT_MIN, INT_MIN});
         it != scaled_.end() && std::get<0>(it->first) == t.id;) {
        if (it->first != key && frame_ - it->second.lastFrame > 60) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    Entry& e = scaled_[key];
    e.lastFrame = frame_;
    e.lastUsedMs = now_;
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    // Made from the picture as uploaded (already in the target's channel order), so that its own
    // pixels need not be kept.
    SDL_Texture* whole = textureFor(t);
    void* texels = nullptr;
    int pitch = 0;
    if (!whole || SDL_LockTexture(whole, nullptr, &texels, &pitch) != 0) return nullptr;
    SDL_Surface* argb =
        SDL_CreateRGBSurfaceWithFormatFrom(texels, t.width, t.height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (argb && sized && SDL_SoftStretchLinear(argb, nullptr, sized, nullptr) == 0) {
        e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (e.texture && SDL_UpdateTexture(e.texture, nullptr, sized->pixels, sized->pitch) != 0) {
            SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
        }
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    if (!e.texture) engine::print(std::string("render: cannot resize ") + t.label + ": " + SDL_GetError());
    SDL_FreeSurface(sized);
    SDL_FreeSurface(argb);
    SDL_UnlockTexture(whole);
    e.version = t.version;
    e.width = w;
    e.height = h;
    return e.texture;
}

// Draws an upright rectangle of a picture as a copy, which SDL does with its blitters (at memory
// speed) instead of filling two triangles pixel by pixel.
bool SdlRenderBackend::copyUpright(SDL_Texture* tex, size_t t, const SDL_Rect& clip) {
    SDL_Rect dst, src;
    Vertex colour;
    if (!copyable(tex, t, dst, src, colour)) return false;
    if (colour.a == 0) return true;
    if (src.w != dst.w || src.h != dst.h) {
        tex = scaledTexture(dst.w, dst.h);
        if (!tex) return false;
        src = {0, 0, dst.w, dst.h};
    }
    if (copyDirect(tex, src, dst, colour, clip)) return true;
    SDL_SetTextureColorMod(tex, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(tex, colour.a);
    SDL_RenderCopy(renderer_, tex, &src, &dst);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

// Copies texels src to pixels dst (the same size) within the clip straight onto the target, blended
// and tinted by `colour`. SDL's own blitter takes a slow path for pictures with an alpha channel
// that are also faded (the menu's map and compass rose, at 15 %).
bool SdlRenderBackend::copyDirect(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst,
                                  const Vertex& colour, const SDL_Rect& clip) {
    SDL_Surface* target = targetSurface();
    if (!target) return false;
    Uint32 format = 0;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, &format, nullptr, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    if (src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return false;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &texels, &pitch) != 0) return false;
    SDL_RenderFlush(renderer_);
    const int x0 = std::max({dst.x, clip.x, 0}), y0 = std::max({dst.y, clip.y, 0});
    const int x1 = std::min({dst.x + dst.w, clip.x + clip.w, target->w}),
              y1 = std::min({dst.y + dst.h, clip.y + clip.h, target->h});
    const Tint tint(colour.r, colour.g, colour.b, colour.a);
    for (int y = y0; y < y1; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(texels) +
                                                           size_t(src.y + y - dst.y) * size_t(pitch)) +
                         (src.x - dst.x);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                size_t(y) * size_t(target->pitch));
        for (int x = x0; x < x1; ++x) {
            out[x] = tint.over(out[x], in[x]);
        }
    }
    SDL_UnlockTexture(tex);
    return true;
}

// Fills triangles t0..t1 of the batch, all of one colour, as rows of pixels (see rasterise). Opaque
// rows of neighbouring triangles are joined; translucent ones only where they touch, so where two
// shapes overlap they blend twice, as on any renderer.
void SdlRenderBackend::fillFlat(const Vertex& colour, size_t t0, size_t t1, const SDL_Rect& clip) {
    const int cy0 = clip.y, cy1 = clip.y + clip.h, cx0 = clip.x, cx1 = clip.x + clip.w;
    if (cy1 <= cy0 || cx1 <= cx0) return;
    const bool opaque = colour.a == 255;
    spans_.clear();
    boxes_.clear();
    for (size_t t = t0; t < t1; ++t) {
        // Upright rectangles (backgrounds, panels, bars) need no rows.
        SDL_Rect box;
        if (t + 1 < t1 && uprightBox(t, box)) {
            const int x0 = std::max(box.x, cx0), y0 = std::max(box.y, cy0);
            const int x1 = std::min(box.x + box.w, cx1), y1 = std::min(box.y + box.h, cy1);
            if (x1 > x0 && y1 > y0) boxes_.push_back({x0, y0, x1 - x0, y1 - y0});
            ++t;
            continue;
        }
        rasterise(vertices_[size_t(indices_[3 * t])], vertices_[size_t(indices_[3 * t + 1])],
                  vertices_[size_t(indices_[3 * t + 2])], cx0, cy0, cx1, cy1, [this](int r, int x0, int x1) {
                      spans_.push_back({r, x0, x1});
                  });
    }
    rects_.clear();
    if (spans_.empty()) {
        fillRects(colour, boxes_);
        return;
    }

    // Rows in order (a counting sort over the rows the spans take), then each row's runs by their left end.
    int first = spans_[0].y, last = spans_[0].y;
    for (const Span& s : spans_) {
        first = std::min(first, s.y);
        last = std::max(last, s.y);
    }
    const int rows = last - first + 1;
    rowStart_.assign(size_t(rows) + 1, 0);
    for (const Span& s : spans_) ++rowStart_[size_t(s.y - first) + 1];
    for (int r = 0; r < rows; ++r) rowStart_[size_t(r) + 1] += rowStart_[size_t(r)];
    sorted_.resize(spans_.size());
    rowNext_.assign(rowStart_.begin(), rowStart_.end() - 1);
    for (const Span& s : spans_) sorted_[rowNext_[size_t(s.y - first)]++] = s;

    // Join runs within each row, and runs that repeat on the next row into taller rectangles.
    open_.clear();
    for (int r = 0; r < rows; ++r) {
        const auto begin = sorted_.begin() + std::ptrdiff_t(rowStart_[size_t(r)]);
        const auto end = sorted_.begin() + std::ptrdiff_t(rowStart_[size_t(r) + 1]);
        std::sort(begin, end,
                  [](const Span& a, const Span& b) { return a.x0 != b.x0 ? a.x0 < b.x0 : a.x1 < b.x1; });
        auto m = begin;
        for (auto i = begin; i != end; ++i) {
            if (m != begin && (opaque ? i->x0 <= (m - 1)->x1 : i->x0 == (m - 1)->x1))
                (m - 1)->x1 = std::max((m - 1)->x1, i->x1);
            else
                *m++ = *i;
        }
        stillOpen_.clear();
        size_t k = 0;
        for (auto sp = begin; sp != m; ++sp) {
            const Span& sn = *sp;
            const int w = sn.x1 - sn.x0;
            while (k < open_.size() &&
                   (rects_[open_[k]].x < sn.x0 || (rects_[open_[k]].x == sn.x0 && rects_[open_[k]].w < w)))
                ++k;
            if (k < open_.size() && rects_[open_[k]].x == sn.x0 && rects_[open_[k]].w == w) {
                ++rects_[open_[k]].h;
                stillOpen_.push_back(open_[k]);
                ++k;
            } else {
                rects_.push_back({sn.x0, first + r, w, 1});
                stillOpen_.push_back(rects_.size() - 1);
            }
        }
        open_.swap(stillOpen_);
    }
    rects_.insert(rects_.end(), boxes_.begin(), boxes_.end());
    fillRects(colour, rects_);
}

void SdlRenderBackend::fillRects(const Vertex& colour, const std::vector<SDL_Rect>& rects) {
    if (rects.empty()) return;
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_SetRenderDrawBlendMode(renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderFillRects(renderer_, rects.data(), int(rects.size()));
}

// ---------------------------------------------------------------------------------------------
// Layers

namespace {
// Below this many settled indices (about 340 triangles) a mesh is drawn directly: a layer would
// cost about what it saves.
constexpr size_t kLayerMinIndices = 1024;
// At most this many layers at once (a trainer has a trail or two).
constexpr size_t kMaxLayers = 4;

bool sameTransform(const engine::render::Transform2D& a, const engine::render::Transform2D& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
}  // namespace

bool SdlRenderBackend::LayerKey::operator==(const LayerKey& o) const {
    return epoch == o.epoch && sameTransform(transform, o.transform) && alpha == o.alpha && area == o.area;
}

size_t SdlRenderBackend::layerCount() const {
    return size_t(std::count_if(layers_.begin(), layers_.end(), [](const Layer& l) { return l.built; }));
}

bool SdlRenderBackend::layerWorthy(const engine::render::DrawCmd& cmd) const {
    return software_ && !referenceSpans_ && cmd.mesh && !cmd.texture &&
           cmd.mesh->settledIndices() >= kLayerMinIndices;
}

// The command's layer, brought up to date with what of its mesh has settled; null when the command
// is to be drawn directly this frame (the view moved since the frame before, or no layer can be had).
SdlRenderBackend::Layer* SdlRenderBackend::layerFor(const engine::render::DrawCmd& cmd) {
    SDL_Surface* target = targetSurface();
    if (!target) return nullptr;
    LayerKey key;
    key.epoch = cmd.mesh->settledEpoch();
    key.transform = cmd.transform;
    key.alpha = cmd.alpha;
    key.area = cmd.clip.intersect({0, 0, target->w, target->h});
    if (key.area.empty()) return nullptr;
    Layer* layer = nullptr;
    for (Layer& l : layers_)
        if (!l.mesh.owner_before(cmd.mesh) && !cmd.mesh.owner_before(l.mesh)) layer = &l;
    if (!layer) {
        if (layers_.size() >= kMaxLayers) return nullptr;
        layer = &layers_.emplace_back();
        layer->mesh = cmd.mesh;
    }
    layer->usedFrame = frame_;
    const size_t settled = cmd.mesh->settledIndices();
    if (!(layer->built && layer->key == key)) {
        // Drawn anew only once the view has stood still for a frame: while it moves, every frame
        // would draw the whole of it twice.
        const bool resting = layer->wantedFrame + 1 == frame_ && layer->wanted == key;
        layer->wanted = key;
        layer->wantedFrame = frame_;
        if (!resting) return nullptr;
        layer->key = key;
        layer->built = true;
        layer->drawn = 0;
        layer->pixels.assign(size_t(key.area.w) * size_t(key.area.h), 0);
        layer->runs.assign(size_t(key.area.h), {});
    }
    if (layer->drawn < settled) {
        drawIntoLayer(*layer, cmd, layer->drawn, settled);
        layer->drawn = settled;
    }
    return layer;
}

// Draws triangles from..to (indices) of the command's mesh onto the layer as drawShaded and the flat
// fills would on the frame, then finds again the parts of the rows they touched that are not clear.
void SdlRenderBackend::drawIntoLayer(Layer& layer, const engine::render::DrawCmd& cmd, size_t from,
                                     size_t to) {
    const engine::render::Mesh& m = *cmd.mesh;
    const engine::render::ClipRect& area = layer.key.area;
    uint32_t lo = UINT32_MAX, hi = 0;
    for (size_t i = from; i < to; ++i) {
        lo = std::min(lo, m.indices[i]);
        hi = std::max(hi, m.indices[i]);
    }
    if (lo > hi || hi >= m.vertices.size()) return;
    // The vertices those triangles name, in device pixels with the command's alpha.
    const engine::render::Transform2D& t = cmd.transform;
    const bool fade = cmd.alpha < 0.999f;
    const float alpha = std::clamp(cmd.alpha, 0.f, 1.f);
    layerVertices_.resize(size_t(hi - lo) + 1);
    for (uint32_t i = lo; i <= hi; ++i) {
        const Vertex& v = m.vertices[i];
        Vertex& o = layerVertices_[i - lo];
        o = v;
        o.x = t.a * v.x + t.c * v.y + t.tx;
        o.y = t.b * v.x + t.d * v.y + t.ty;
        if (fade) o.a = uint8_t(std::lround(v.a * alpha));
    }
    const int x0 = area.x, y0 = area.y, x1 = area.x + area.w, y1 = area.y + area.h;
    int rowMin = INT_MAX, rowMax = INT_MIN;
    for (size_t i = from; i + 3 <= to; i += 3) {
        const Vertex& p0 = layerVertices_[m.indices[i] - lo];
        const Vertex& p1 = layerVertices_[m.indices[i + 1] - lo];
        const Vertex& p2 = layerVertices_[m.indices[i + 2] - lo];
        if (p0.a == 0 && p1.a == 0 && p2.a == 0) continue;
        if (outside(p0, p1, p2, x0, y0, x1, y1)) continue;
        auto rowOf = [&](int r) {
            rowMin = std::min(rowMin, r);
            rowMax = std::max(rowMax, r);
            return layer.pixels.data() + size_t(r - y0) * size_t(area.w) - size_t(x0);
        };
        if (sameColour(p0, p1) && sameColour(p1, p2)) {
            const uint32_t rgb = uint32_t(p0.r) << 16 | uint32_t(p0.g) << 8 | p0.b, a = p0.a;
            rasterise(p0, p1, p2, x0, y0, x1, y1, [&](int r, int a0, int a1) {
                uint32_t* row = rowOf(r);
                for (int x = a0; x < a1; ++x) row[x] = spans::layerOver(row[x], rgb, a, true);
            });
            continue;
        }
        // Colour varying across the triangle, worked out as drawShaded does.
        Shading sh;
        if (!sh.of(p0, p1, p2)) continue;
        rasterise(p0, p1, p2, x0, y0, x1, y1, [&](int r, int a0, int a1) {
            int64_t q[4];
            sh.rowStart(r, a0, q);
            uint32_t* row = rowOf(r);
            for (int x = a0; x < a1; ++x) {
                auto channel = [](int64_t v) {
                    return uint32_t(std::clamp<int64_t>((v + 32768) >> 16, 0, 255));
                };
                row[x] = spans::layerOver(row[x], channel(q[0]) << 16 | channel(q[1]) << 8 | channel(q[2]),
                                          channel(q[3]), false);
                for (int k = 0; k < 4; ++k) q[k] += sh.step[k];
            }
        });
    }
    // The rows touched: their runs of pixels that are not clear (gaps of a few pixels joined).
    for (int r = std::max(rowMin, y0); r <= rowMax && r < y1; ++r) {
        auto& runs = layer.runs[size_t(r - y0)];
        runs.clear();
        const uint32_t* row = layer.pixels.data() + size_t(r - y0) * size_t(area.w);
        for (int x = 0; x < area.w;) {
            while (x < area.w && row[x] == 0) ++x;
            if (x == area.w) break;
            int e = x;
            for (int gap = 0; e < area.w && gap < 8; ++e) gap = row[e] == 0 ? gap + 1 : 0;
            while (e > x && row[e - 1] == 0) --e;
            runs.emplace_back(x, e);
            x = e;
        }
    }
}

void SdlRenderBackend::compositeLayer(const Layer& layer, const engine::render::ClipRect& clip) {
    SDL_Surface* target = targetSurface();
    if (!target) return;
    const engine::render::ClipRect& area = layer.key.area;
    const engine::render::ClipRect c = clip.intersect(area).intersect({0, 0, target->w, target->h});
    if (c.empty()) return;
    SDL_RenderFlush(renderer_);
    for (int r = c.y; r < c.y + c.h; ++r) {
        const uint32_t* in = layer.pixels.data() + size_t(r - area.y) * size_t(area.w);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                size_t(r) * size_t(target->pitch)) +
                    area.x;
        for (const auto& [a, b] : layer.runs[size_t(r - area.y)]) {
            const int s = std::max(a, c.x - area.x), e = std::min(b, c.x + c.w - area.x);
            if (e > s) spans::layerRow(in + s, out + s, e - s);
        }
    }
}

// A command kept on a layer: the layer laid over the frame within each part, then the triangles
// that have not settled yet drawn on top as usual.
void SdlRenderBackend::drawLayered(const engine::render::DrawList& list, const engine::render::Batch& b,
                                   size_t i, const std::vector<engine::render::ClipRect>& parts) {
    const engine::render::DrawCmd& cmd = list.commands[i];
    Layer* layer = layerFor(cmd);
    if (!layer) return drawCommands(list, b, i, i + 1, parts);
    for (const auto& p : parts) {
        const engine::render::ClipRect c = b.clip.intersect(p);
        if (!c.empty()) compositeLayer(*layer, c);
    }
    // The rest of the mesh, with only the vertices it names.
    const engine::render::Mesh& m = *cmd.mesh;
    vertices_.clear();
    indices_.clear();
    if (layer->drawn >= m.indices.size()) return;
    uint32_t lo = UINT32_MAX;
    for (size_t k = layer->drawn; k < m.indices.size(); ++k) lo = std::min(lo, m.indices[k]);
    engine::render::DrawCmd rest;
    rest.mesh = std::make_shared<engine::render::Mesh>();
    rest.transform = cmd.transform;
    rest.alpha = cmd.alpha;
    rest.clip = cmd.clip;
    rest.mesh->vertices.assign(m.vertices.begin() + std::ptrdiff_t(lo), m.vertices.end());
    for (size_t k = layer->drawn; k < m.indices.size(); ++k) rest.mesh->indices.push_back(m.indices[k] - lo);
    engine::render::appendTransformed(rest, vertices_, indices_);
    for (const auto& p : parts) {
        const engine::render::ClipRect c = b.clip.intersect(p);
        if (c.empty()) continue;
        SDL_Rect clip{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        batchTexture_ = nullptr;
        drawSoftware(nullptr, clip);
    }
}

}  // namespace platform
