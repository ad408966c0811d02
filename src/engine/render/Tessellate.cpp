#include "engine/render/Tessellate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {

namespace {

inline Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point mul(Point a, double s) { return {a.x * s, a.y * s}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline double len(Point a) { return std::hypot(a.x, a.y); }
inline Point normal(Point d) { return {-d.y, d.x}; }

inline uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Sharper joins than this ratio of miter length to half width get a bevel.
constexpr double kMiterLimit = 2.5;

struct Style {
    double core = 0, outer = 0;
    Vertex solid, clear;
};

Style strokeStyle(double width, Color c, double fringe) {
    Style s;
    double alphaScale = 1;
    if (width >= fringe) {
        s.core = (width - fringe) / 2;
        s.outer = (width + fringe) / 2;
    } else {
        // Thinner than a pixel: a one-pixel ramp each side whose peak carries the coverage.
        s.core = 0;
        s.outer = fringe;
        alphaScale = width / fringe;
    }
    s.solid = makeVertex({0, 0}, c, float(alphaScale));
    s.clear = s.solid;
    s.clear.a = 0;
    return s;
}

inline uint32_t put(Mesh& m, const Vertex& proto, Point p) {
    Vertex v = proto;
    v.x = float(p.x);
    v.y = float(p.y);
    m.vertices.push_back(v);
    return uint32_t(m.vertices.size() - 1);
}

inline void tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
}

// Three strips (fringe, core, fringe) between two rings ordered +n outer, +n core, -n core, -n outer.
void connect(Mesh& m, const uint32_t a[4], const uint32_t b[4]) {
    for (int k = 0; k < 3; ++k) {
        tri(m, a[k], a[k + 1], b[k + 1]);
        tri(m, a[k], b[k + 1], b[k]);
    }
}

// Ring at a line end; `forward` points away from the line. The fringe reaches half a pixel past
// the end and the core stops half a pixel short, so the end is anti-aliased too.
void capRing(Mesh& m, const Style& s, double fringe, Point p, Point dir, Point forward, uint32_t r[4]) {
    Point n = normal(dir);
    Point e = mul(forward, fringe / 2);
    r[0] = put(m, s.clear, add(add(p, mul(n, s.outer)), e));
    r[1] = put(m, s.solid, sub(add(p, mul(n, s.core)), e));
    r[2] = put(m, s.solid, sub(sub(p, mul(n, s.core)), e));
    r[3] = put(m, s.clear, add(sub(p, mul(n, s.outer)), e));
    tri(m, r[0], r[1], r[2]);
    tri(m, r[0], r[2], r[3]);
}

// Ring at a joint between directions d0 (arriving) and d1 (leaving) of segments len0 and len1 long.
void joinRing(Mesh& m, const Style& s, Point p, Point d0, Point d1, double len0, double len1, uint32_t in[4],
              uint32_t out[4]) {
    Point n0 = normal(d0), n1 = normal(d1);
    double cs = dot(n0, n1);
    Point dm = add(n0, n1);
    double mlen2 = cs > -0.9999 ? 2.0 / (1.0 + cs) : 1e12;  // squared miter ratio
    if (mlen2 <= kMiterLimit * kMiterLimit) {
        Point mv = mul(dm, 1.0 / (1.0 + cs));
        in[0] = out[0] = put(m, s.clear, add(p, mul(mv, s.outer)));
        in[1] = out[1] = put(m, s.solid, add(p, mul(mv, s.core)));
        in[2] = out[2] = put(m, s.solid, sub(p, mul(mv, s.core)));
        in[3] = out[3] = put(m, s.clear, sub(p, mul(mv, s.outer)));
        return;
    }
    // Bevel: the inside meets at the (clamped) miter point, the outside is cut straight across.
    double side = cross(d0, d1) >= 0 ? 1.0 : -1.0;  // +1: turning towards +n, inside is +n
    Point inner;
    if (cs > -0.9999) {
        Point mv = mul(dm, 1.0 / (1.0 + cs));
        double ml = len(mv) * s.outer, lim = std::min(len0, len1);
        if (ml > lim && ml > 0) mv = mul(mv, lim / ml);
        inner = mul(mv, side);
    } else {
        inner = {0, 0};  // doubling back: both sides meet at the point itself
    }
    uint32_t ic = put(m, s.solid, add(p, mul(inner, s.core)));
    uint32_t io = put(m, s.clear, add(p, mul(inner, s.outer)));
    uint32_t ac = put(m, s.solid, sub(p, mul(n0, side * s.core)));
    uint32_t ao = put(m, s.clear, sub(p, mul(n0, side * s.outer)));
    uint32_t bc = put(m, s.solid, sub(p, mul(n1, side * s.core)));
    uint32_t bo = put(m, s.clear, sub(p, mul(n1, side * s.outer)));
    if (side > 0) {
        in[0] = io;
        in[1] = ic;
        in[2] = ac;
        in[3] = ao;
        out[0] = io;
        out[1] = ic;
        out[2] = bc;
        out[3] = bo;
    } else {
        in[0] = ao;
        in[1] = ac;
        in[2] = ic;
        in[3] = io;
        out[0] = bo;
        out[1] = bc;
        out[2] = ic;
        out[3] = io;
    }
    tri(m, ic, ac, bc);
    tri(m, ac, ao, bo);
    tri(m, ac, bo, bc);
}

// Drops repeated points (and, for closed outlines, a closing point equal to the first).
std::vector<Point> distinct(const std::vector<Point>& pts, bool closed, double eps) {
    std::vector<Point> out;
    out.reserve(pts.size());
    for (const Point& p : pts)
        if (out.empty() || len(sub(p, out.back())) > eps) out.push_back(p);
    if (closed)
        while (out.size() > 1 && len(sub(out.back(), out.front())) <= eps) out.pop_back();
    return out;
}

}  // namespace

Vertex makeVertex(Point p, Color c, float alphaScale) {
    Vertex v;
    v.x = float(p.x);
    v.y = float(p.y);
    v.r = toByte(c.r);
    v.g = toByte(c.g);
    v.b = toByte(c.b);
    v.a = toByte(c.a * alphaScale);
    return v;
}

void fillConvex(Mesh& m, const std::vector<Point>& raw, Color c, double fringe) {
    std::vector<Point> pts = distinct(raw, true, fringe * 1e-3);
    size_t n = pts.size();
    if (n < 3) return;
    double area = 0;
    for (size_t i = 0; i < n; ++i) area += cross(pts[i], pts[(i + 1) % n]);
    if (std::abs(area) < 1e-12) return;
    double orient = area > 0 ? 1.0 : -1.0;
    // Outward edge normals.
    std::vector<Point> en(n);
    for (size_t i = 0; i < n; ++i) {
        Point e = sub(pts[(i + 1) % n], pts[i]);
        double l = len(e);
        en[i] = l > 0 ? mul(Point{e.y, -e.x}, orient / l) : Point{0, 0};
    }
    Vertex solid = makeVertex({0, 0}, c), clear = solid;
    clear.a = 0;
    uint32_t base = uint32_t(m.vertices.size());
    for (size_t i = 0; i < n; ++i) {
        // Averaged normal of the two edges, lengthened like a miter and clamped at sharp corners.
        Point a = en[(i + n - 1) % n], b = en[i];
        Point dm = add(a, b);
        double d2 = dot(dm, dm);
        Point nv = d2 > 1e-12 ? mul(dm, 2.0 / d2) : a;
        double nl = len(nv);
        if (nl > 4) nv = mul(nv, 4 / nl);
        put(m, solid, sub(pts[i], mul(nv, fringe / 2)));
        put(m, clear, add(pts[i], mul(nv, fringe / 2)));
    }
    for (uint32_t i = 1; i + 1 < n; ++i) tri(m, base, base + 2 * i, base + 2 * (i + 1));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = uint32_t((i + 1) % n);
        uint32_t ii = base + 2 * i, io = ii + 1, ji = base + 2 * j, jo = ji + 1;
        tri(m, ii, io, jo);
        tri(m, ii, jo, ji);
    }
}

void strokeClosed(Mesh& m, const std::vector<Point>& raw, double width, Color c, double fringe) {
    if (width <= 0) return;
    std::vector<Point> pts = distinct(raw, true, fringe * 1e-3);
    size_t n = pts.size();
    if (n < 2) return;
    Style s = strokeStyle(width, c, fringe);
    std::vector<std::array<uint32_t, 4>> ins(n), outs(n);
    for (size_t i = 0; i < n; ++i) {
        Point prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
        Point a = sub(p, prev), b = sub(next, p);
        double la = len(a), lb = len(b);
        joinRing(m, s, p, mul(a, 1 / la), mul(b, 1 / lb), la, lb, ins[i].data(), outs[i].data());
    }
    for (size_t i = 0; i < n; ++i) connect(m, outs[i].data(), ins[(i + 1) % n].data());
}

void texturedQuad(Mesh& m, const Bounds& box, float u0, float v0, float u1, float v1, Color c) {
    Vertex proto = makeVertex({0, 0}, c);
    uint32_t base = uint32_t(m.vertices.size());
    auto corner = [&](double x, double y, float u, float v) {
        Vertex q = proto;
        q.x = float(x);
        q.y = float(y);
        q.u = u;
        q.v = v;
        m.vertices.push_back(q);
    };
    corner(box.xMin, box.yMin, u0, v0);
    corner(box.xMax, box.yMin, u1, v0);
    corner(box.xMax, box.yMax, u1, v1);
    corner(box.xMin, box.yMax, u0, v1);
    tri(m, base, base + 1, base + 2);
    tri(m, base, base + 2, base + 3);
}

int circleSegments(double radiusPx) {
    if (radiusPx <= 0.5) return 8;
    double maxErr = 0.25;
    double step = 2 * std::acos(std::max(-1.0, 1 - maxErr / radiusPx));
    int n = int(std::ceil(2 * kPi / std::max(step, 1e-3)));
    return std::clamp(n, 8, 720);
}

std::vector<Point> circlePoints(double cx, double cy, double r, int segments) {
    std::vector<Point> pts(size_t(std::max(segments, 3)));
    for (size_t i = 0; i < pts.size(); ++i) {
        double t = 2 * kPi * double(i) / double(pts.size());
        pts[i] = {cx + r * std::cos(t), cy + r * std::sin(t)};
    }
    return pts;
}

std::vector<Point> roundedRectPoints(const Bounds& box, double radius, int seg) {
    double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    if (r <= 0)
        return {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
    seg = std::max(seg, 1);
    std::vector<Point> pts;
    pts.reserve(size_t(4 * (seg + 1)));
    // Corner centres clockwise on screen from top-left; each arc turns a quarter from its start angle.
    const Point centres[4] = {{box.xMin + r, box.yMin + r},
                              {box.xMax - r, box.yMin + r},
                              {box.xMax - r, box.yMax - r},
                              {box.xMin + r, box.yMax - r}};
    const double starts[4] = {kPi, 1.5 * kPi, 0, 0.5 * kPi};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            double t = starts[k] + 0.5 * kPi * double(i) / seg;
            pts.push_back({centres[k].x + r * std::cos(t), centres[k].y + r * std::sin(t)});
        }
    return pts;
}

// ---------------------------------------------------------------------------------------------

void PolylineBuilder::begin(Mesh& m, double width, Color c, double fringe, double mergeTolerance) {
    m.clear();
    Style s = strokeStyle(width, c, fringe);
    core_ = s.core;
    outer_ = s.outer;
    solid_ = s.solid;
    clear_ = s.clear;
    fringe_ = fringe;
    tol_ = mergeTolerance;
    added_ = kept_ = 0;
    disabled_ = !(width > 0) || !(fringe > 0);
}

void PolylineBuilder::emitTail(Mesh& m) {
    Style s;
    s.core = core_;
    s.outer = outer_;
    s.solid = solid_;
    s.clear = clear_;
    tailV_ = m.vertices.size();
    tailI_ = m.indices.size();
    Point d = sub(k1_, k0_);
    d = mul(d, 1 / len(d));
    uint32_t end[4];
    capRing(m, s, fringe_, k1_, d, d, end);
    connect(m, outK0_, end);
}

void PolylineBuilder::startRun() {
    // The run from k0 so far ends at k1; any later end must keep k1 within the tolerance too.
    Point d = sub(k1_, k0_);
    runLen_ = len(d);
    runDir_ = mul(d, 1 / runLen_);
    lo_ = -kPi;
    hi_ = kPi;
    narrow(runLen_, 0);
}

void PolylineBuilder::narrow(double dist, double angle) {
    // A point within the tolerance of k0 is within it of every chord from k0.
    if (dist <= tol_) return;
    double half = std::asin(tol_ / dist);
    lo_ = std::max(lo_, angle - half);
    hi_ = std::min(hi_, angle + half);
}

void PolylineBuilder::add(Mesh& m, Point p) {
    ++added_;
    if (disabled_) return;
    const double eps = fringe_ * 1e-3;
    if (kept_ == 0) {
        k1_ = p;
        kept_ = 1;
        return;
    }
    if (len(sub(p, k1_)) <= eps) return;
    Style s;
    s.core = core_;
    s.outer = outer_;
    s.solid = solid_;
    s.clear = clear_;
    if (kept_ == 1) {
        k0_ = k1_;
        k1_ = p;
        Point d = sub(k1_, k0_);
        d = mul(d, 1 / len(d));
        capRing(m, s, fringe_, k0_, d, mul(d, -1), outK0_);
        kept_ = 2;
        startRun();
        emitTail(m);
        return;
    }
    // The run from k0 may end at p instead of k1 while every point it replaced stays within the
    // tolerance of the chord k0-p: each such point allows a wedge of directions from k0, and p must
    // lie in all of them (and further out, so that the run does not fold back on itself). One
    // comparison per point, however long the run.
    if (tol_ > 0) {
        Point rel = sub(p, k0_);
        double dist = len(rel);
        double angle = std::atan2(cross(runDir_, rel), dot(runDir_, rel));
        if (dist > runLen_ && angle >= lo_ && angle <= hi_) {
            m.vertices.resize(tailV_);
            m.indices.resize(tailI_);
            k1_ = p;
            runLen_ = dist;
            narrow(dist, angle);
            emitTail(m);
            return;
        }
    }
    m.vertices.resize(tailV_);
    m.indices.resize(tailI_);
    Point a = sub(k1_, k0_), b = sub(p, k1_);
    double la = len(a), lb = len(b);
    Point d0 = mul(a, 1 / la), d1 = mul(b, 1 / lb);
    uint32_t in[4], out[4];
    joinRing(m, s, k1_, d0, d1, la, lb, in, out);
    connect(m, outK0_, in);
    std::copy(out, out + 4, outK0_);
    k0_ = k1_;
    k1_ = p;
    ++kept_;
    startRun();
    emitTail(m);
}

}  // namespace engine::render
