#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

ClipRect ClipRect::intersect(const ClipRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::vector<Batch> DrawList::batches() const {
    std::vector<Batch> out;
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCmd& c = commands[i];
        if (!c.mesh || c.mesh->indices.empty()) continue;
        if (out.empty() || out.back().texture != c.texture.get() || !(out.back().clip == c.clip)) {
            Batch b;
            b.texture = c.texture.get();
            b.clip = c.clip;
            b.firstCmd = i;
            out.push_back(b);
        }
        Batch& b = out.back();
        b.numCmds = i + 1 - b.firstCmd;
        b.numVertices += c.mesh->vertices.size();
        b.numIndices += c.mesh->indices.size();
    }
    return out;
}

size_t DrawList::totalVertices() const {
    size_t n = 0;
    for (const auto& c : commands) n += c.mesh ? c.mesh->vertices.size() : 0;
    return n;
}

void appendTransformed(const DrawCmd& cmd, std::vector<Vertex>& vertices, std::vector<int>& indices) {
    if (!cmd.mesh) return;
    const Mesh& m = *cmd.mesh;
    const Transform2D& t = cmd.transform;
    size_t base = vertices.size();
    vertices.resize(base + m.vertices.size());
    Vertex* out = vertices.data() + base;
    const bool fade = cmd.alpha < 0.999f;
    const float alpha = std::clamp(cmd.alpha, 0.f, 1.f);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vertex& v = m.vertices[i];
        Vertex& o = out[i];
        o = v;
        o.x = t.a * v.x + t.c * v.y + t.tx;
        o.y = t.b * v.x + t.d * v.y + t.ty;
        if (fade) o.a = uint8_t(std::lround(v.a * alpha));
    }
    size_t ib = indices.size();
    indices.resize(ib + m.indices.size());
    int* io = indices.data() + ib;
    const int off = int(base);
    for (size_t i = 0; i < m.indices.size(); ++i) io[i] = int(m.indices[i]) + off;
}

}  // namespace engine::render
