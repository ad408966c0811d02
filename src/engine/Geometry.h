#pragma once
// Small value types shared by the whole engine: points, boxes, 2x3 affine transforms and colours.
#include <algorithm>
#include <cmath>

namespace engine {

constexpr double kPi = 3.14159265358979323846;
inline double toRadians(double deg) { return deg * kPi / 180.0; }
inline double toDegrees(double rad) { return rad * 180.0 / kPi; }

struct Point {
    double x = 0, y = 0;
};

// Axis-aligned box; empty when xMin > xMax.
struct Bounds {
    double xMin = 1, yMin = 1, xMax = 0, yMax = 0;
    bool empty() const { return xMin > xMax || yMin > yMax; }
    double width() const { return empty() ? 0 : xMax - xMin; }
    double height() const { return empty() ? 0 : yMax - yMin; }
    bool contains(Point p) const {
        return !empty() && p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
    }
    void add(Point p) {
        if (empty()) {
            xMin = xMax = p.x;
            yMin = yMax = p.y;
            return;
        }
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(Point{b.xMin, b.yMin});
        add(Point{b.xMax, b.yMax});
    }
    Bounds intersect(const Bounds& b) const {
        if (empty() || b.empty()) return {};
        Bounds r{std::max(xMin, b.xMin), std::max(yMin, b.yMin), std::min(xMax, b.xMax),
                 std::min(yMax, b.yMax)};
        return r;
    }
    static Bounds of(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1}; }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around a transformed box; an empty box stays empty.
    Bounds mapBox(const Bounds& box) const {
        Bounds out;
        if (box.empty()) return out;
        out.add(apply(Point{box.xMin, box.yMin}));
        out.add(apply(Point{box.xMax, box.yMin}));
        out.add(apply(Point{box.xMax, box.yMax}));
        out.add(apply(Point{box.xMin, box.yMax}));
        return out;
    }
    // (this * o) applies o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        double det = a * d - b * c;
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Scale factor along x and y of the linear part (length of the transformed unit vectors).
    double scaleX() const { return std::hypot(a, b); }
    double scaleY() const { return std::hypot(c, d); }
    // Rotation of the x axis in degrees, clockwise on screen (y grows downwards).
    double rotationDegrees() const { return toDegrees(std::atan2(b, a)); }

    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on screen for positive degrees, since y grows downwards.
    static Affine rotate(double deg) {
        double r = toRadians(deg), cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color rgb(double r, double g, double b, double a = 1) {
        return {float(r), float(g), float(b), float(a)};
    }
    static Color bytes(int r, int g, int b, int a = 255) {
        return rgb(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
    }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

}  // namespace engine
