// Dense polylines (the contrail, a point a frame): drawn with the few joints their shape needs and
// the same picture, and extended point by point into the mesh built at once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestApp.h"
#include "engine/render/Renderer.h"
#include "engine/render/Tessellate.h"

using namespace engine;
using testing_support::TestApp;

namespace {

// A turn flown as the trainer flies it: one point per frame a tenth of a unit apart.
std::vector<Point> denseTurn(size_t n, double radius) {
    std::vector<Point> pts;
    for (size_t i = 0; i < n; ++i) {
        double a = double(i) * 0.0844 / radius;
        pts.push_back({375 + radius * std::sin(a), 240 - radius * std::cos(a)});
    }
    return pts;
}

render::Mesh buildPolyline(const std::vector<Point>& pts, double fringe, double tolerance) {
    render::Mesh m;
    render::PolylineBuilder b;
    b.begin(m, 5, {0.9f, 0.9f, 1, 0.55f}, fringe, tolerance);
    for (Point p : pts) b.add(m, p);
    return m;
}

// How much of the stroke's full opacity the mesh gives at q (0 outside every triangle).
double coverage(const render::Mesh& m, Point q, uint8_t solidAlpha) {
    double best = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const render::Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &c = m.vertices[m.indices[i + 2]];
        double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::abs(d) < 1e-12) continue;
        double l1 = ((b.y - c.y) * (q.x - c.x) + (c.x - b.x) * (q.y - c.y)) / d;
        double l2 = ((c.y - a.y) * (q.x - c.x) + (a.x - c.x) * (q.y - c.y)) / d;
        double l3 = 1 - l1 - l2;
        if (l1 < -1e-9 || l2 < -1e-9 || l3 < -1e-9) continue;
        best = std::max(best, (l1 * a.a + l2 * b.a + l3 * c.a) / solidAlpha);
    }
    return best;
}

}  // namespace

TEST(DensePolyline, KeepsTheJointsItsShapeNeedsAndStaysWithinAQuarterPixel) {
    const double ppu = 2, fringe = 1 / ppu, tol = 0.25 * fringe, width = 5;
    for (double radius : {40.0, 100.0}) {
        // Five sixths of a circle at one point per frame (no part drawn twice).
        std::vector<Point> pts = denseTurn(size_t(radius * 5.2 / 0.0844), radius);
        render::Mesh every = buildPolyline(pts, fringe, 0);
        render::Mesh thin = buildPolyline(pts, fringe, tol);
        EXPECT_LT(thin.vertices.size() * 20, every.vertices.size()) << "radius " << radius;
        uint8_t solid = 0;
        for (const auto& v : every.vertices) solid = std::max(solid, v.a);
        // Across the true track at every tenth point: solid out to the edge less the fringe and the
        // tolerance, nothing (less than one level of opacity) beyond the fringe and the tolerance.
        for (size_t i = 40; i + 40 < pts.size(); i += 10) {
            const Point c{375, 240};
            double nx = (pts[i].x - c.x) / radius, ny = (pts[i].y - c.y) / radius;
            for (double side : {-1.0, 1.0}) {
                double in = (width - fringe) / 2 - tol - 1e-3, out = (width + fringe) / 2 + tol + 1e-3;
                Point inner{pts[i].x + side * nx * in, pts[i].y + side * ny * in};
                Point outer{pts[i].x + side * nx * out, pts[i].y + side * ny * out};
                EXPECT_GE(coverage(thin, inner, solid), 0.99) << "radius " << radius << " point " << i;
                EXPECT_LT(coverage(thin, outer, solid), 0.01) << "radius " << radius << " point " << i;
            }
        }
    }
}
TEST(DensePolyline, GrowingPointByPointGivesTheMeshBuiltAtOnce) {
    TestApp app;
    std::vector<Point> pts = denseTurn(2000, 40);
    // A straight stretch, a reversal and a repeated point among the turns.
    for (int i = 1; i <= 200; ++i) pts.push_back({pts.back().x + 0.0844, pts.back().y});
    for (int i = 1; i <= 50; ++i) pts.push_back({pts.back().x - 0.0844, pts.back().y});
    pts.push_back(pts.back());
    auto grown = newLine(&app.stage(), {pts[0], pts[1]});
    render::DrawList list;
    for (size_t i = 2; i < pts.size(); ++i) {
        grown->append(pts[i]);
        if (i % 7 == 0) render::buildDrawList(app.stage(), app.runtime().display(), list);
    }
    render::buildDrawList(app.stage(), app.runtime().display(), list);
    ASSERT_EQ(list.commands.size(), 1u);
    const render::Mesh grownMesh = *list.commands[0].mesh;

    grown->removeSelf();
    newLine(&app.stage(), pts);
    render::buildDrawList(app.stage(), app.runtime().display(), list);
    ASSERT_EQ(list.commands.size(), 1u);
    const render::Mesh& once = *list.commands[0].mesh;
    ASSERT_EQ(grownMesh.vertices.size(), once.vertices.size());
    ASSERT_EQ(grownMesh.indices, once.indices);
    for (size_t i = 0; i < once.vertices.size(); ++i) {
        EXPECT_FLOAT_EQ(grownMesh.vertices[i].x, once.vertices[i].x) << i;
        EXPECT_FLOAT_EQ(grownMesh.vertices[i].y, once.vertices[i].y) << i;
    }
}
