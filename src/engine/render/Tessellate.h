#pragma once
// Anti-aliased tessellation into meshes in local coordinates. `fringe` is the width of one device
// pixel in local units: every edge fades out over it, the half-covered line lying on the true edge.
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/render/DrawList.h"

namespace engine::render {

Vertex makeVertex(Point p, Color c, float alphaScale = 1);

// Filled convex polygon (either winding).
void fillConvex(Mesh& m, const std::vector<Point>& pts, Color c, double fringe);
// Closed outline of a polygon, centred on its edges, mitred joins (bevelled where sharp).
void strokeClosed(Mesh& m, const std::vector<Point>& pts, double width, Color c, double fringe);
// Axis-aligned textured quad; uv given as the texture rectangle (normalised).
void texturedQuad(Mesh& m, const Bounds& box, float u0, float v0, float u1, float v1, Color c);

// Number of segments so that a circle of the given radius in device pixels deviates from the true
// curve by at most a quarter pixel.
int circleSegments(double radiusPx);
std::vector<Point> circlePoints(double cx, double cy, double r, int segments);
// Outline of a rounded rectangle, clockwise on screen from the top-left corner's arc.
std::vector<Point> roundedRectPoints(const Bounds& box, double radius, int segmentsPerCorner);

// An open polyline built point by point: each point costs the same however long the line already
// is. A point that lets the straight run from the last joint reach it while every point the run
// passes stays within `mergeTolerance` (local units) of it moves the run's end instead of adding a
// joint, so a dense line keeps the joints that its shape needs, not one per point.
class PolylineBuilder {
   public:
    void begin(Mesh& m, double width, Color c, double fringe, double mergeTolerance);
    void add(Mesh& m, Point p);
    size_t pointsAdded() const { return added_; }
    size_t jointsKept() const { return kept_; }
    // The first index of the triangles that adding points may replace; those before stay as they are.
    size_t tailIndex() const { return tailI_; }

   private:
    struct Ring {
        uint32_t in[4];
        uint32_t out[4];
    };
    void emitTail(Mesh& m);
    void startRun();
    void narrow(double dist, double angle);
    double core_ = 0, outer_ = 0, fringe_ = 1, tol_ = 0;
    Vertex solid_, clear_;
    size_t added_ = 0, kept_ = 0;
    bool disabled_ = false;
    Point k0_, k1_, runDir_;
    double runLen_ = 0, lo_ = 0,
           hi_ = 0;  // the run's length and the wedge of directions it may take (radians from runDir_)
    uint32_t outK0_[4] = {0, 0, 0, 0};
    size_t tailV_ = 0, tailI_ = 0;
};

}  // namespace engine::render
