// assetgen_airplane: renders every picture of the trainer's aircraft from one small 3D model of a
// high-wing single-engine aircraft, so that the top view, the front view and the 36 side views
// always show the same machine.
//
//   assetgen_airplane DATA_DIR GENERATED_CPP
//
// writes DATA_DIR/images/airplane{,@2x,@3x,@4x}.png (seen from above, nose up, 65 x 65),
// DATA_DIR/images/aircraftFront*.png (seen from ahead, 133 x 44),
// DATA_DIR/images/spriteSheets/airplaneProfile*.png (the side-view sheet, 221 x 326) and the C++
// description of that sheet (GENERATED_CPP). Side frame k shows heading 10*k with the viewer looking
// north: east is to the right, so heading 090 has the nose to the right.
//
// The renderer is a plain z-buffer with 4 x 4 samples per pixel, flat shading under a light fixed
// in the world, a dark silhouette line and a fainter line where one part passes in front of another.
// Outlines are measured in logical units, so every density shows the same drawing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 normalize(V3 a) {
    double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0 / l) : a;
}

struct Rgb {
    double r, g, b;
};

// Paint of the aircraft.
const Rgb kWhite{0.96, 0.96, 0.94};
const Rgb kBelly{0.84, 0.85, 0.86};
const Rgb kRed{0.80, 0.10, 0.12};
const Rgb kNavy{0.12, 0.20, 0.45};
const Rgb kGlass{0.16, 0.24, 0.36};
const Rgb kTyre{0.10, 0.10, 0.11};
const Rgb kMetal{0.62, 0.64, 0.66};
const Rgb kProp{0.22, 0.22, 0.24};
const Rgb kPropTip{0.95, 0.78, 0.10};
const Rgb kNavLeft{0.90, 0.12, 0.10};
const Rgb kNavRight{0.10, 0.75, 0.25};

struct Tri {
    V3 a, b, c;
    Rgb col;
};

// Model axes: x to the right wing, y forward (nose), z up; metres, origin near the centre of gravity.
struct Model {
    std::vector<Tri> tris;

    void tri(V3 a, V3 b, V3 c, Rgb col) { tris.push_back({a, b, c, col}); }
    void quad(V3 a, V3 b, V3 c, V3 d, Rgb col) {
        tri(a, b, c, col);
        tri(a, c, d, col);
    }

    // A closed tube through cross-sections (superellipses) along y.
    struct Section {
        double y, halfWidth, halfHeight, zCentre;
    };
    void loft(const std::vector<Section>& s, int sides,
              const std::function<Rgb(const Section&, const Section&, V3 centre, V3 normal)>& paint) {
        auto point = [&](const Section& q, int j) {
            double t = 2 * kPi * j / sides;
            double c = std::cos(t), sn = std::sin(t);
            const double p = 2.6;  // a little boxier than an ellipse
            double px = (c < 0 ? -1 : 1) * std::pow(std::fabs(c), 2.0 / p);
            double pz = (sn < 0 ? -1 : 1) * std::pow(std::fabs(sn), 2.0 / p);
            return V3{q.halfWidth * px, q.y, q.zCentre + q.halfHeight * pz};
        };
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            for (int j = 0; j < sides; ++j) {
                V3 a = point(s[i], j), b = point(s[i], j + 1), c = point(s[i + 1], j + 1),
                   d = point(s[i + 1], j);
                V3 centre = (a + b + c + d) * 0.25;
                V3 n = normalize(cross(b - a, d - a));
                quad(a, b, c, d, paint(s[i], s[i + 1], centre, n));
            }
        }
        // End caps.
        for (size_t e : {size_t(0), s.size() - 1}) {
            V3 mid{0, s[e].y, s[e].zCentre};
            for (int j = 0; j < sides; ++j) {
                V3 a = point(s[e], j), b = point(s[e], j + 1);
                tri(mid, a, b, paint(s[e], s[e], mid, V3{0, e == 0 ? 1.0 : -1.0, 0}));
            }
        }
    }

    // A flat slab: an outline in a plane, given as points, extruded by +-thickness/2 along `up`.
    void slab(const std::vector<V3>& outline, V3 up, double thickness, Rgb face,
              const std::function<Rgb(int edge)>& edgePaint) {
        V3 h = normalize(up) * (thickness / 2);
        size_t n = outline.size();
        for (size_t i = 1; i + 1 < n; ++i) {
            tri(outline[0] + h, outline[i] + h, outline[i + 1] + h, face);
            tri(outline[0] - h, outline[i] - h, outline[i + 1] - h, face);
        }
        for (size_t i = 0; i < n; ++i) {
            V3 a = outline[i], b = outline[(i + 1) % n];
            quad(a + h, b + h, b - h, a - h, edgePaint(int(i)));
        }
    }

    // A rectangular beam from p0 to p1.
    void beam(V3 p0, V3 p1, double w, double h, Rgb col) {
        V3 axis = normalize(p1 - p0);
        V3 ref = std::fabs(axis.z) > 0.9 ? V3{1, 0, 0} : V3{0, 0, 1};
        V3 u = normalize(cross(axis, ref)) * (w / 2);
        V3 v = normalize(cross(u, axis)) * (h / 2);
        V3 c[8];
        for (int i = 0; i < 8; ++i) {
            V3 base = (i & 4) ? p1 : p0;
            c[i] = base + u * ((i & 1) ? 1.0 : -1.0) + v * ((i & 2) ? 1.0 : -1.0);
        }
        const int f[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (auto& q : f) quad(c[q[0]], c[q[1]], c[q[2]], c[q[3]], col);
    }

    // A wheel: a short cylinder along x.
    void wheel(V3 centre, double radius, double width, int sides) {
        for (int j = 0; j < sides; ++j) {
            double t0 = 2 * kPi * j / sides, t1 = 2 * kPi * (j + 1) / sides;
            V3 o0{0, radius * std::cos(t0), radius * std::sin(t0)};
            V3 o1{0, radius * std::cos(t1), radius * std::sin(t1)};
            V3 l{-width / 2, 0, 0}, r{width / 2, 0, 0};
            quad(centre + l + o0, centre + l + o1, centre + r + o1, centre + r + o0, kTyre);
            tri(centre + l, centre + l + o0, centre + l + o1, kMetal);
            tri(centre + r, centre + r + o0, centre + r + o1, kMetal);
        }
    }
};

Model buildAircraft() {
    Model m;
    using S = Model::Section;

    // Fuselage, nose (y = 4.45) to tail (y = -4.0).
    std::vector<S> body = {
        {4.45, 0.02, 0.02, 0.16},  {4.32, 0.17, 0.17, 0.16},  {4.16, 0.30, 0.32, 0.13},
        {3.60, 0.52, 0.55, 0.10},  {2.90, 0.58, 0.66, 0.12},  {2.30, 0.60, 0.72, 0.20},
        {1.65, 0.60, 0.80, 0.35},  {0.60, 0.60, 0.80, 0.35},  {-0.40, 0.56, 0.72, 0.38},
        {-1.50, 0.42, 0.52, 0.45}, {-2.70, 0.25, 0.33, 0.55}, {-3.80, 0.10, 0.16, 0.62},
        {-4.00, 0.03, 0.05, 0.62},
    };
    m.loft(body, 18, [](const S& a, const S& b, V3 c, V3 n) {
        double y = c.y;
        double zc = (a.zCentre + b.zCentre) / 2, hh = (a.halfHeight + b.halfHeight) / 2;
        double rel = hh > 0 ? (c.z - zc) / hh : 0;              // -1 belly .. +1 roof
        if (y > 4.15) return kRed;                              // spinner
        if (y > 1.70 && y < 2.35 && rel > 0.15) return kGlass;  // windshield
        bool side = std::fabs(n.x) > 0.45;
        if (side && rel > 0.22 && rel < 0.84 && ((y > 0.55 && y < 1.62) || (y > -0.55 && y < 0.42)))
            return kGlass;  // door and cabin windows
        if (side && rel > 0.32 && rel < 0.78 && y > -1.45 && y < -0.78) return kGlass;  // rear windows
        if (rel > -0.42 && rel < -0.12 && std::fabs(n.x) > 0.3) return kRed;            // cheat line
        if (rel > -0.55 && rel <= -0.42 && std::fabs(n.x) > 0.3) return kNavy;          // pin stripe
        if (rel < -0.6) return kBelly;
        return kWhite;
    });

    // High wing on the cabin roof, slight dihedral, tapered outer panels.
    const double wz = 1.19, dihedral = std::tan(1.5 * kPi / 180);
    for (int side : {-1, 1}) {
        double s = side;
        std::vector<V3> inner = {{0, 1.55, wz},
                                 {s * 2.6, 1.55, wz + 2.6 * dihedral},
                                 {s * 2.6, 0.0, wz + 2.6 * dihedral},
                                 {0, 0.0, wz}};
        std::vector<V3> outer = {{s * 2.6, 1.55, wz + 2.6 * dihedral},
                                 {s * 4.75, 1.38, wz + 4.75 * dihedral},
                                 {s * 4.75, 0.28, wz + 4.75 * dihedral},
                                 {s * 2.6, 0.0, wz + 2.6 * dihedral}};
        if (side < 0) {
            std::reverse(inner.begin(), inner.end());
            std::reverse(outer.begin(), outer.end());
        }
        m.slab(inner, {0, 0, 1}, 0.17, kWhite, [](int) { return kWhite; });
        m.slab(outer, {0, 0, 1}, 0.15, kWhite, [&](int) { return kWhite; });
        // Red wing tip with its navigation light (red on the left, green on the right).
        std::vector<V3> tip = {{s * 4.75, 1.38, wz + 4.75 * dihedral},
                               {s * 4.95, 1.25, wz + 4.75 * dihedral},
                               {s * 4.95, 0.40, wz + 4.75 * dihedral},
                               {s * 4.75, 0.28, wz + 4.75 * dihedral}};
        if (side < 0) std::reverse(tip.begin(), tip.end());
        m.slab(tip, {0, 0, 1}, 0.15, kRed,
               [&](int e) { return e == 1 ? (side < 0 ? kNavLeft : kNavRight) : kRed; });
        // Strut from the lower fuselage to the wing.
        m.beam({s * 0.50, 0.85, -0.22}, {s * 2.55, 0.95, wz - 0.05 + 2.55 * dihedral}, 0.10, 0.05, kWhite);
        // Main gear leg, wheel and red wheel fairing.
        m.beam({s * 0.45, 0.30, -0.35}, {s * 1.28, 0.26, -0.98}, 0.08, 0.05, kMetal);
        m.wheel({s * 1.32, 0.26, -1.00}, 0.27, 0.15, 14);
        std::vector<S> pant = {{0.78, 0.02, 0.03, -0.98},
                               {0.62, 0.11, 0.16, -0.99},
                               {0.30, 0.12, 0.21, -1.00},
                               {-0.05, 0.10, 0.16, -0.98},
                               {-0.30, 0.02, 0.04, -0.95}};
        Model fairing;
        fairing.loft(pant, 10, [](const S&, const S&, V3, V3) { return kRed; });
        for (Tri t : fairing.tris) {
            V3 off{s * 1.32, 0, 0};
            m.tri(t.a + off, t.b + off, t.c + off, t.col);
        }
    }

    // Nose gear.
    m.beam({0, 3.30, -0.38}, {0, 3.22, -0.96}, 0.08, 0.06, kMetal);
    m.wheel({0, 3.22, -1.02}, 0.22, 0.12, 12);

    // Horizontal tail.
    for (int side : {-1, 1}) {
        double s = side;
        std::vector<V3> stab = {
            {0, -3.00, 0.62}, {s * 1.72, -3.28, 0.62}, {s * 1.72, -3.86, 0.62}, {0, -3.90, 0.62}};
        if (side < 0) std::reverse(stab.begin(), stab.end());
        m.slab(stab, {0, 0, 1}, 0.08, kWhite, [](int e) { return e == 1 ? kRed : kWhite; });
    }

    // Fin and rudder, white with a red and navy band.
    auto finBand = [&](double z0, double z1, Rgb col) {
        // The leading edge sweeps back from (-2.55, 0.78) by 1.05 m per 1.52 m of height; the trailing
        // edge stands at y = -4.05; the fin tip is at 2.20.
        auto le = [](double z) { return -2.55 - (z - 0.78) * (1.05 / 1.52); };
        std::vector<V3> band = {{0, le(z0), z0}, {0, le(z1), z1}, {0, -4.05, z1}, {0, -4.02, z0}};
        m.slab(band, {1, 0, 0}, 0.09, col, [&](int) { return col; });
    };
    finBand(0.70, 1.25, kWhite);
    finBand(1.25, 1.50, kRed);
    finBand(1.50, 1.62, kNavy);
    finBand(1.62, 2.20, kWhite);

    // Two-blade propeller, stopped at an angle so that it shows from above as well.
    V3 hub{0, 4.36, 0.16};
    V3 bladeDir = normalize({0.80, 0, 0.60});
    for (double sgn : {-1.0, 1.0}) {
        V3 root = hub + bladeDir * (0.10 * sgn);
        V3 tipStart = hub + bladeDir * (0.82 * sgn);
        V3 tip = hub + bladeDir * (0.95 * sgn);
        m.beam(root, tipStart, 0.13, 0.04, kProp);
        m.beam(tipStart, tip, 0.12, 0.04, kPropTip);
    }
    return m;
}

// ---- views ----

// A view maps model space to screen space: sx to the right, sy up, depth growing away.
struct View {
    std::function<V3(V3)> toScreen;  // returns {sx, sy, depth}
    V3 light;                        // towards the light: x right, y up, z towards the viewer
};

// Side view at a heading, the viewer looking north from `elevationDeg` above the horizon.
View sideView(double headingDeg, double elevationDeg) {
    double h = headingDeg * kPi / 180, e = elevationDeg * kPi / 180;
    View v;
    v.toScreen = [=](V3 p) {
        double east = p.x * std::cos(h) + p.y * std::sin(h);
        double north = -p.x * std::sin(h) + p.y * std::cos(h);
        double up = p.z;
        return V3{east, up * std::cos(e) + north * std::sin(e), north * std::cos(e) - up * std::sin(e)};
    };
    // The sun stands high in the south-west, behind the viewer's left shoulder.
    V3 sun = normalize({-0.45, -0.55, 0.75});  // east, north, up
    v.light = normalize(
        {sun.x, sun.z * std::cos(e) + sun.y * std::sin(e), -(sun.y * std::cos(e) - sun.z * std::sin(e))});
    return v;
}

View topView() {
    View v;
    v.toScreen = [](V3 p) { return V3{p.x, p.y, -p.z}; };
    v.light = normalize({-0.45, 0.35, 0.82});
    return v;
}

struct Box {
    double minX, maxX, minY, maxY;  // screen units, y up
};

Box extent(const Model& m, const View& v) {
    Box b{1e9, -1e9, 1e9, -1e9};
    for (const Tri& t : m.tris)
        for (V3 p : {t.a, t.b, t.c}) {
            V3 s = v.toScreen(p);
            b.minX = std::min(b.minX, s.x);
            b.maxX = std::max(b.maxX, s.x);
            b.minY = std::min(b.minY, s.y);
            b.maxY = std::max(b.maxY, s.y);
        }
    return b;
}

struct Image {
    int w, h;
    std::vector<unsigned char> rgba;
    Image(int w_, int h_) : w(w_), h(h_), rgba(size_t(w_) * h_ * 4, 0) {}
};

struct Style {
    double outlineUnits;  // silhouette line width, logical units
    double creaseUnits;   // line where parts overlap, logical units
    double creaseDepth;   // depth jump (metres) that counts as an overlap
};

// Renders the model into the pixel rectangle [rx, rx+rw) x [ry, ry+rh) of img. A model point with
// screen coordinates (sx, sy) lands at pixel (ox + sx * ppm, oy - sy * ppm); ppu = pixels per unit.
void render(Image& img, int rx, int ry, int rw, int rh, const Model& m, const View& v, double ox, double oy,
            double ppm, double ppu, const Style& st) {
    const int ss = 4;
    const int sw = rw * ss, sh = rh * ss;
    std::vector<float> depth(size_t(sw) * sh, 1e30f);
    std::vector<Rgb> col(size_t(sw) * sh, Rgb{0, 0, 0});
    std::vector<unsigned char> filled(size_t(sw) * sh, 0);

    for (const Tri& t : m.tris) {
        V3 a = v.toScreen(t.a), b = v.toScreen(t.b), c = v.toScreen(t.c);
        // Normal in camera space (x right, y up, z towards the viewer), turned to face the viewer.
        V3 ca{a.x, a.y, -a.z}, cb{b.x, b.y, -b.z}, cc{c.x, c.y, -c.z};
        V3 n = normalize(cross(cb - ca, cc - ca));
        if (n.z < 0) n = n * -1.0;
        double diffuse = std::max(0.0, dot(n, v.light));
        double shade = 0.50 + 0.58 * diffuse;
        Rgb rc{std::min(1.0, t.col.r * shade), std::min(1.0, t.col.g * shade),
               std::min(1.0, t.col.b * shade)};
        // To sample coordinates.
        auto toS = [&](V3 p) { return V3{(ox + p.x * ppm - rx) * ss, (oy - p.y * ppm - ry) * ss, p.z}; };
        V3 A = toS(a), B = toS(b), C = toS(c);
        double area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        if (std::fabs(area) < 1e-12) continue;
        int x0 = std::max(0, int(std::floor(std::min({A.x, B.x, C.x}))));
        int x1 = std::min(sw - 1, int(std::ceil(std::max({A.x, B.x, C.x}))));
        int y0 = std::max(0, int(std::floor(std::min({A.y, B.y, C.y}))));
        int y1 = std::min(sh - 1, int(std::ceil(std::max({A.y, B.y, C.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double px = x + 0.5, py = y + 0.5;
                double w0 = ((B.x - px) * (C.y - py) - (B.y - py) * (C.x - px)) / area;
                double w1 = ((C.x - px) * (A.y - py) - (C.y - py) * (A.x - px)) / area;
                double w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float d = float(w0 * A.z + w1 * B.z + w2 * C.z);
                size_t i = size_t(y) * sw + x;
                if (d < depth[i]) {
                    depth[i] = d;
                    col[i] = rc;
                    filled[i] = 1;
                }
            }
    }

    // Lines: a sample near an empty sample is silhouette; near a much nearer or farther surface,
    // a crease.
    const Rgb ink{0.13, 0.14, 0.18};
    int ro = std::max(1, int(std::lround(st.outlineUnits * ppu * ss)));
    int rc = std::max(1, int(std::lround(st.creaseUnits * ppu * ss)));
    std::vector<Rgb> out = col;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            size_t i = size_t(y) * sw + x;
            if (!filled[i]) continue;
            bool edge = false, crease = false;
            for (int k = 0; k < 8 && !edge; ++k) {
                static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
                for (int r : {ro, rc}) {
                    int rr = k < 4 ? r : int(std::lround(r * 0.7071));
                    int qx = x + dx[k] * rr, qy = y + dy[k] * rr;
                    bool inside = qx >= 0 && qy >= 0 && qx < sw && qy < sh;
                    size_t j = inside ? size_t(qy) * sw + qx : 0;
                    if (r == ro && (!inside || !filled[j])) edge = true;
                    if (r == rc && inside && filled[j] && depth[j] + st.creaseDepth < depth[i]) crease = true;
                }
            }
            if (edge)
                out[i] = ink;
            else if (crease)
                out[i] = Rgb{col[i].r * 0.55, col[i].g * 0.55, col[i].b * 0.58};
        }

    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    size_t i = size_t(y * ss + sy) * sw + (x * ss + sx);
                    if (!filled[i]) continue;
                    r += out[i].r;
                    g += out[i].g;
                    b += out[i].b;
                    ++n;
                }
            if (!n) continue;
            unsigned char* p = &img.rgba[(size_t(ry + y) * img.w + (rx + x)) * 4];
            auto to8 = [](double c) { return (unsigned char)std::lround(std::clamp(c, 0.0, 1.0) * 255); };
            p[0] = to8(r / n);
            p[1] = to8(g / n);
            p[2] = to8(b / n);
            p[3] = (unsigned char)std::lround(255.0 * n / (ss * ss));
        }
}

bool writePng(const std::string& path, const Image& img) {
    if (!stbi_write_png(path.c_str(), img.w, img.h, 4, img.rgba.data(), img.w * 4)) {
        std::fprintf(stderr, "assetgen_airplane: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string variantPath(const std::string& base, int scale) {
    return scale == 1 ? base + ".png" : base + "@" + std::to_string(scale) + "x.png";
}

// A single picture of the whole aircraft centred in a w x h image.
bool renderPicture(const std::string& base, int w, int h, const Model& m, const View& v, double margin,
                   const Style& st) {
    Box b = extent(m, v);
    double ppmUnits = std::min((w - 2 * margin) / (b.maxX - b.minX), (h - 2 * margin) / (b.maxY - b.minY));
    double cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
    for (int scale = 1; scale <= 4; ++scale) {
        Image img(w * scale, h * scale);
        double ppm = ppmUnits * scale;
        render(img, 0, 0, img.w, img.h, m, v, img.w / 2.0 - cx * ppm, img.h / 2.0 + cy * ppm, ppm, scale, st);
        if (!writePng(variantPath(base, scale), img)) return false;
    }
    return true;
}

// ---- side-view sheet ----

constexpr int kFrameW = 82, kFrameH = 46;     // untrimmed picture
constexpr int kSheetW = 221, kSheetH = 326;   // whole sheet
constexpr double kPivotX = 41, kPivotY = 23;  // aircraft centre inside the untrimmed picture
constexpr double kElevation = 0.0;            // a level view: every picture is equally tall
constexpr double kSideScale = 7.3;            // logical units per metre
constexpr double kTrimSlack = 0.15;           // units

struct Frame {
    int x = 0, y = 0, w = 0, h = 0, sourceX = 0, sourceY = 0;
};

bool buildSheet(const std::string& dataDir, const std::string& cppPath, const Model& m) {
    std::vector<Frame> frames(36);
    std::vector<View> views;
    bool ok = true;
    for (int k = 1; k <= 36; ++k) {
        View v = sideView(10.0 * k, kElevation);
        Box b = extent(m, v);
        Frame& f = frames[k - 1];
        // Trim to whole units around the drawing. A sliver of less than kTrimSlack units reaching
        // into the next row or column is cut off rather than kept as an all but empty border.
        double left = kPivotX + b.minX * kSideScale, right = kPivotX + b.maxX * kSideScale;
        double top = kPivotY - b.maxY * kSideScale, bottom = kPivotY - b.minY * kSideScale;
        f.sourceX = int(std::floor(left + kTrimSlack));
        f.sourceY = int(std::floor(top + kTrimSlack));
        f.w = int(std::ceil(right - kTrimSlack)) - f.sourceX;
        f.h = int(std::ceil(bottom - kTrimSlack)) - f.sourceY;
        if (std::getenv("ASSETGEN_VERBOSE"))
            std::fprintf(stderr, "frame %2d: %d x %d at (%d, %d)\n", k, f.w, f.h, f.sourceX, f.sourceY);
        if (f.sourceX < 0 || f.sourceY < 0 || f.sourceX + f.w > kFrameW || f.sourceY + f.h > kFrameH ||
            f.w < 60 || f.w > 76 || f.h < 25 || f.h > 26) {
            std::fprintf(stderr,
                         "assetgen_airplane: frame %d is %d x %d at (%d, %d): outside the frame rules\n", k,
                         f.w, f.h, f.sourceX, f.sourceY);
            ok = false;
        }
        views.push_back(v);
    }
    if (!ok) return false;

    // Twelve rows of three frames, one unit apart; the widest frames are shared out first so that
    // every row fits the sheet's width.
    std::vector<int> order(36);
    for (int i = 0; i < 36; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return frames[a].w > frames[b].w; });
    std::vector<std::vector<int>> rows(12);
    std::vector<int> rowWidth(12, 0);
    for (int i : order) {
        int best = -1;
        for (int r = 0; r < 12; ++r)
            if (rows[r].size() < 3 && (best < 0 || rowWidth[r] < rowWidth[best])) best = r;
        rows[best].push_back(i);
        rowWidth[best] += frames[i].w;
    }
    int y = 0;
    for (auto& row : rows) {
        std::sort(row.begin(), row.end());
        int x = 0, rowH = 0;
        for (int i : row) {
            frames[i].x = x;
            frames[i].y = y;
            x += frames[i].w + 1;
            rowH = std::max(rowH, frames[i].h);
        }
        if (x - 1 > kSheetW) {
            std::fprintf(stderr, "assetgen_airplane: a sheet row is %d units wide\n", x - 1);
            return false;
        }
        y += rowH + 1;
    }
    if (y - 1 > kSheetH) {
        std::fprintf(stderr, "assetgen_airplane: the sheet needs %d units of height\n", y - 1);
        return false;
    }

    const Style st{0.42, 0.30, 0.35};
    const std::string base = dataDir + "/images/spriteSheets/airplaneProfile";
    for (int scale = 1; scale <= 4; ++scale) {
        Image img(kSheetW * scale, kSheetH * scale);
        for (int k = 0; k < 36; ++k) {
            const Frame& f = frames[k];
            double ox = (f.x - f.sourceX + kPivotX) * scale, oy = (f.y - f.sourceY + kPivotY) * scale;
            render(img, f.x * scale, f.y * scale, f.w * scale, f.h * scale, m, views[k], ox, oy,
                   kSideScale * scale, scale, st);
        }
        if (!writePng(variantPath(base, scale), img)) return false;
    }

    std::ostringstream cpp;
    cpp << "// Written by assetgen_airplane (tools/assetgen/airplane.cpp) together with\n"
           "// images/spriteSheets/airplaneProfile.png; do not edit. After changing the aircraft model,\n"
           "// run `ninja assetgen_update_airplaneProfile` to refresh this copy.\n"
           "#include \"images/spriteSheets/airplaneProfile.h\"\n\n"
           "namespace app::airplaneProfile {\n\n"
           "namespace {\n\n"
           "struct FrameData {\n"
           "    int x, y, width, height, sourceX, sourceY;\n"
           "};\n\n"
           "// Frame k shows heading 10*k; all untrimmed pictures are "
        << kFrameW << " x " << kFrameH
        << ".\n"
           "constexpr FrameData kFrames[36] = {\n";
    for (int k = 0; k < 36; ++k) {
        const Frame& f = frames[k];
        char line[160];
        std::snprintf(line, sizeof line, "    {%3d, %3d, %2d, %2d, %2d, %2d},  // \"%04d\" heading %03d\n",
                      f.x, f.y, f.w, f.h, f.sourceX, f.sourceY, k + 1, 10 * (k + 1));
        cpp << line;
    }
    cpp << "};\n\n"
           "engine::SheetOptions makeSheet() {\n"
           "    engine::SheetOptions s;\n"
           "    s.sheetContentWidth = "
        << kSheetW
        << ";\n"
           "    s.sheetContentHeight = "
        << kSheetH
        << ";\n"
           "    for (const FrameData& f : kFrames)\n"
           "        s.frames.push_back({f.x, f.y, f.width, f.height, f.sourceX, f.sourceY, "
        << kFrameW << ", " << kFrameH
        << "});\n"
           "    return s;\n"
           "}\n\n"
           "std::map<std::string, int> makeFrameIndex() {\n"
           "    std::map<std::string, int> index;\n"
           "    // Frames are named by their number in four digits: \"0001\" to \"0036\".\n"
           "    for (int k = 1; k <= 36; ++k) {\n"
           "        std::string name = std::to_string(k);\n"
           "        index[std::string(4 - name.size(), '0') + name] = k;\n"
           "    }\n"
           "    return index;\n"
           "}\n\n"
           "}  // namespace\n\n"
           "const engine::SheetOptions sheet = makeSheet();\n"
           "const std::map<std::string, int> frameIndex = makeFrameIndex();\n\n"
           "const engine::SheetOptions& getSheet() {\n"
           "    // A local copy, so that callers running before this file's globals are built still work.\n"
           "    static const engine::SheetOptions s = makeSheet();\n"
           "    return s;\n"
           "}\n\n"
           "int getFrameIndex(const std::string& name) {\n"
           "    static const std::map<std::string, int> index = makeFrameIndex();\n"
           "    auto it = index.find(name);\n"
           "    return it == index.end() ? 0 : it->second;\n"
           "}\n\n"
           "}  // namespace app::airplaneProfile\n";
    // Rewrite the file only when it changes, so that nothing downstream rebuilds needlessly.
    std::string text = cpp.str();
    {
        std::ifstream in(cppPath, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return true;
    }
    std::ofstream outFile(cppPath, std::ios::binary);
    outFile << text;
    if (!outFile) {
        std::fprintf(stderr, "assetgen_airplane: cannot write %s\n", cppPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: assetgen_airplane DATA_DIR GENERATED_CPP\n");
        return 2;
    }
    std::string dataDir = argv[1];
    Model m = buildAircraft();
    bool ok = buildSheet(dataDir, argv[2], m);
    ok = ok && renderPicture(dataDir + "/images/airplane", 65, 65, m, topView(), 1.0, Style{0.6, 0.4, 0.35});
    ok = ok && renderPicture(dataDir + "/images/aircraftFront", 133, 44, m, sideView(180, 0), 1.0,
                             Style{0.45, 0.3, 0.35});
    return ok ? 0 : 1;
}
