#include "engine/render/DrawList.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine::render {

uint64_t nextMeshRevision() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

bool FrameSignature::Cmd::operator==(const Cmd& o) const {
    const Transform2D &a = transform, &b = o.transform;
    return mesh == o.mesh && revision == o.revision && a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d &&
           a.tx == b.tx && a.ty == b.ty && alpha == o.alpha && texture == o.texture &&
           textureVersion == o.textureVersion && clip == o.clip;
}

FrameSignature::Cmd FrameSignature::keyOf(const DrawCmd& c) {
    return {c.mesh.get(), c.mesh ? c.mesh->revision : 0, c.transform, c.alpha,
            c.texture ? c.texture->id : 0, c.texture ? c.texture->version : 0, c.clip};
}

bool FrameSignature::differs(const DrawList& list) const {
    if (!valid_ || list.width != width_ || list.height != height_) return true;
    const Color& c = list.clearColor;
    if (c.r != clear_.r || c.g != clear_.g || c.b != clear_.b || c.a != clear_.a) return true;
    if (list.commands.size() != cmds_.size()) return true;
    for (size_t i = 0; i < cmds_.size(); ++i)
        if (!(keyOf(list.commands[i]) == cmds_[i])) return true;
    return false;
}

void FrameSignature::record(const DrawList& list) {
    valid_ = true;
    width_ = list.width;
    height_ = list.height;
    clear_ = list.clearColor;
    cmds_.clear();
    cmds_.reserve(list.commands.size());
    for (const auto& c : list.commands) cmds_.push_back(keyOf(c));
}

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
