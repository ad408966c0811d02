/*
 * Works out whether and where a new frame differs from the one last shown, and turns draw lists
 * into batches and device-space vertices. record() reduces each command to a key of plain values
 * and a box of the pixels it may touch. differs() then compares keys place by place, while
 * damage() pairs them up and returns the boxes of those that found no partner in the same order.
 * Until record() has run, both count the whole target as changed. The keys hold mesh addresses for
 * comparison only; the revision beside them tells a new mesh at a reused address from the old one.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace engine::render {

// Counts from 1, which leaves 0 free to mean no revision: bounds() starts from it, changedSince()
// refuses it and keyOf() uses it for a command without a mesh.
uint64_t nextMeshRevision() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// The box is left out because it follows from the fields compared here. Floats must match exactly,
// so the slightest movement counts as a change.
bool FrameSignature::Cmd::operator==(const Cmd& o) const {
    const Transform2D &a = transform, &b = o.transform;
    return mesh == o.mesh && revision == o.revision && a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d &&
           a.tx == b.tx && a.ty == b.ty && alpha == o.alpha && texture == o.texture &&
           textureVersion == o.textureVersion && clip == o.clip;
}

// The cached box is tied to the revision, so vertices edited without a call to changed() or
// changedWithin() would keep the old box and damage() would miss pixels. It writes mutable fields
// although it is const.
const Bounds& Mesh::bounds() const {
    if (boundsRevision_ != revision) {
        bounds_ = {};
        for (const Vertex& v : vertices) bounds_.add(Point{v.x, v.y});
        boundsRevision_ = revision;
    }
    return bounds_;
}

// The mesh's box and the picture's box each cover what can be painted, so their intersection does
// too, and is often smaller.
ClipRect FrameSignature::boxOf(const DrawCmd& c) {
    if (!c.mesh) return {};
    const ClipRect box = boxOf(c.mesh->bounds(), c);
    return c.texture ? box.intersect(contentBox(c)) : box;
}

// Where a picture drawn on one quad can change pixels: around its content's circle, as the quad
// maps the texture. A round picture turned covers much less than the box of its turned quad. The
// whole target when that cannot be told.
ClipRect FrameSignature::contentBox(const DrawCmd& c) {
    // These values keep x + w within int when intersect() adds them: about -537 million plus 1074
    // million is 537 million.
    const ClipRect everywhere{INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2};
    const Texture& tex = *c.texture;
    const std::vector<Vertex>& v = c.mesh->vertices;
    if (v.size() != 4 || tex.width <= 0 || tex.height <= 0) return everywhere;
    // Beyond the texture's edge its edge texels repeat, whatever the circle says.
    for (const Vertex& p : v)
        if (!(p.u >= 0 && p.u <= 1 && p.v >= 0 && p.v <= 1)) return everywhere;
    // A negative radius means that there are no pixels here to scan. A radius of 0, from a wholly
    // clear picture, still gets a small box from the margins below.
    const double radius = tex.contentRadius();
    if (radius < 0) return everywhere;
    // The quad's position as an affine function of texel coordinates (u * width, v * height), from
    // three corners; the fourth must agree.
    const double u0 = double(v[0].u) * tex.width, v0 = double(v[0].v) * tex.height;
    // Edges from corner 0 to corners 1 and 2, first in texels and below in mesh units; the two
    // pairs together fix the map.
    const double du1 = double(v[1].u) * tex.width - u0, dv1 = double(v[1].v) * tex.height - v0;
    const double du2 = double(v[2].u) * tex.width - u0, dv2 = double(v[2].v) * tex.height - v0;
    const double det = du1 * dv2 - du2 * dv1;
    // The determinant is near zero when the three corners lie on one line of the texture, which
    // leaves no map to solve for. Written as a negated comparison so that NaN is turned away as
    // well.
    if (!(std::fabs(det) > 1e-9)) return everywhere;
    const double x1 = double(v[1].x) - v[0].x, y1 = double(v[1].y) - v[0].y;
    const double x2 = double(v[2].x) - v[0].x, y2 = double(v[2].y) - v[0].y;
    // [x y] = M [u v] + offset in the mesh's units.
    const double mxu = (x1 * dv2 - x2 * dv1) / det, mxv = (x2 * du1 - x1 * du2) / det;
    const double myu = (y1 * dv2 - y2 * dv1) / det, myv = (y2 * du1 - y1 * du2) / det;
    auto at = [&](double u, double w, double& x, double& y) {
        x = v[0].x + mxu * (u - u0) + mxv * (w - v0);
        y = v[0].y + myu * (u - u0) + myv * (w - v0);
    };
    double x3, y3;
    at(double(v[3].u) * tex.width, double(v[3].v) * tex.height, x3, y3);
    // The tolerance follows the longer edge: 0.1 unit for a quad 100 wide. A fourth corner farther
    // off means that the two triangles map the texture differently, and one circle would not
    // describe both.
    const double size = std::max(std::fabs(x1) + std::fabs(y1), std::fabs(x2) + std::fabs(y2));
    if (!(std::fabs(x3 - v[3].x) + std::fabs(y3 - v[3].y) <= 1e-3 * size)) return everywhere;
    // Then to device pixels.
    const Transform2D& t = c.transform;
    // The transform's linear part times M, which leads straight from texels to device pixels.
    const double a = t.a * mxu + t.c * myu, b = t.a * mxv + t.c * myv;
    const double e = t.b * mxu + t.d * myu, f = t.b * mxv + t.d * myv;
    double cx, cy;
    at(tex.width / 2.0, tex.height / 2.0, cx, cy);
    const double px = t.a * cx + t.c * cy + t.tx, py = t.b * cx + t.d * cy + t.ty;
    // Filtering reaches a texel beyond the content; two more pixels as for any box.
    const double r = radius + 1.5;
    // A circle under a linear map reaches as far along an axis as the length of that axis's row,
    // whatever the turn. At scale 2 and 45 degrees a and b are both 1.414 in size, so a content
    // radius of 10 gives 11.5 * 2 + 2 = 25 pixels each way.
    const double hx = r * std::sqrt(a * a + b * b) + 2, hy = r * std::sqrt(e * e + f * f) + 2;
    const double lim = 1e8;
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(hx) || !std::isfinite(hy))
        return everywhere;
    // Clamped before the casts, since converting a double outside int's range is undefined; the
    // widest difference, 2e8, still fits.
    const double l = std::clamp(std::floor(px - hx), -lim, lim),
                 tp = std::clamp(std::floor(py - hy), -lim, lim);
    const double rt = std::clamp(std::ceil(px + hx), -lim, lim),
                 bt = std::clamp(std::ceil(py + hy), -lim, lim);
    return {int(l), int(tp), int(rt - l), int(bt - tp)};
}

// Takes all four corners because a turned or mirrored box may have its extremes at any of them.
// The result lies within the command's clip.
ClipRect FrameSignature::boxOf(const Bounds& b, const DrawCmd& c) {
    if (b.empty()) return {};
    const Transform2D& t = c.transform;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (Point p :
         {Point{b.xMin, b.yMin}, Point{b.xMax, b.yMin}, Point{b.xMin, b.yMax}, Point{b.xMax, b.yMax}}) {
        double x = double(t.a) * p.x + double(t.c) * p.y + t.tx,
               y = double(t.b) * p.x + double(t.d) * p.y + t.ty;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // An infinite extent gives no usable box, so the whole clip stands in for it.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return c.clip;
    // Two pixels more: rasterisers round edges to whole pixels and filter textures across them.
    const double lim = 1e8;
    x0 = std::clamp(std::floor(x0) - 2, -lim, lim);
    y0 = std::clamp(std::floor(y0) - 2, -lim, lim);
    x1 = std::clamp(std::ceil(x1) + 2, -lim, lim);
    y1 = std::clamp(std::ceil(y1) + 2, -lim, lim);
    ClipRect r{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    return r.intersect(c.clip);
}

// The box is computed now and kept, because the mesh may have grown or gone by the time damage()
// asks where the old command was drawn. Absent meshes and textures become zeros, which real
// revisions and texture ids do not use.
FrameSignature::Cmd FrameSignature::keyOf(const DrawCmd& c) {
    return {c.mesh.get(),
            c.mesh ? c.mesh->revision : 0,
            c.transform,
            c.alpha,
            c.texture ? c.texture->id : 0,
            c.texture ? c.texture->version : 0,
            c.clip,
            boxOf(c)};
}

namespace {

// Only narrows the search in damage(). Opacity, clip and the rest of the transform are left out,
// so equal hashes still have to be confirmed with operator==.
size_t hashOf(const void* mesh, uint64_t revision, uint64_t texture, uint64_t textureVersion, float tx,
              float ty) {
    size_t h = std::hash<const void*>()(mesh);
    // The shifted copies of h make the result depend on order, so two equal values do not cancel
    // out as they would in a plain xor.
    auto mix = [&h](uint64_t v) { h ^= size_t(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(revision);
    mix(texture);
    mix(textureVersion);
    uint32_t bits;
    std::memcpy(&bits, &tx, 4);
    mix(bits);
    std::memcpy(&bits, &ty, 4);
    mix(bits);
    return h;
}

// Rectangles that share pixels are joined into their common box (until none do), then the pairs
// whose box adds the least are joined until at most `maxRects` remain.
std::vector<ClipRect> disjoint(std::vector<ClipRect> rects, size_t maxRects) {
    auto box = [](const ClipRect& a, const ClipRect& b) {
        int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return ClipRect{x0, y0, x1 - x0, y1 - y0};
    };
    // In 64 bits, as the product of two int sides can exceed an int.
    auto area = [](const ClipRect& r) { return int64_t(r.w) * r.h; };
    bool joined = true;
    while (joined) {
        joined = false;
        // Starts over after each join, because the larger box may now reach a rectangle already
        // passed. Each join removes one rectangle, so the loop ends.
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (!rects[i].intersect(rects[j]).empty()) {
                    rects[i] = box(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    joined = true;
                    break;
                }
        // Reached only once no two overlap. A limit of 0 is taken as 1, since something has to
        // cover the damage.
        if (!joined && rects.size() > std::max<size_t>(1, maxRects)) {
            size_t bi = 0, bj = 1;
            int64_t best = INT64_MAX;
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    // The pixels repainted for nothing if these two are joined: two 10 x 10
                    // squares with a gap of 10 between them side by side give 300 - 100 - 100 =
                    // 100.
                    int64_t added = area(box(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                    if (added < best) {
                        best = added;
                        bi = i;
                        bj = j;
                    }
                }
            rects[bi] = box(rects[bi], rects[bj]);
            rects.erase(rects.begin() + std::ptrdiff_t(bj));
            // Another round is due, as the new box may overlap a third rectangle.
            joined = true;
        }
    }
    return rects;
}

}  // namespace

// Pairs identical commands first, then meshes that only grew, keeps the longest run of pairs still
// in order, and collects the boxes of the rest from both pictures. Those boxes are then merged and
// limited in number.
std::vector<ClipRect> FrameSignature::damage(const DrawList& list, size_t maxRects) const {
    const ClipRect whole{0, 0, list.width, list.height};
    if (whole.empty()) return {};
    const Color& c = list.clearColor;
    if (!valid_ || list.width != width_ || list.height != height_ || c.r != clear_.r || c.g != clear_.g ||
        c.b != clear_.b || c.a != clear_.a)
        return {whole};

    // Commands drawn the same in both pictures, paired in order (a command drawn twice pairs twice).
    std::unordered_map<size_t, std::vector<size_t>> before;
    before.reserve(cmds_.size());
    // Filled from the last command to the first, so that each bucket ends with its earliest one
    // and the search from the back below finds that first.
    for (size_t i = cmds_.size(); i-- > 0;) {
        const Cmd& k = cmds_[i];
        before[hashOf(k.mesh, k.revision, k.texture, k.textureVersion, k.transform.tx, k.transform.ty)]
            .push_back(i);
    }
    std::vector<Cmd> now;
    now.reserve(list.commands.size());
    for (const DrawCmd& d : list.commands) now.push_back(keyOf(d));
    // Index of the partner in cmds_, or -1 for none.
    std::vector<long> pairedWith(now.size(), -1);
    for (size_t i = 0; i < now.size(); ++i) {
        const Cmd& k = now[i];
        auto found = before.find(
            hashOf(k.mesh, k.revision, k.texture, k.textureVersion, k.transform.tx, k.transform.ty));
        if (found == before.end()) continue;
        auto& candidates = found->second;  // oldest last
        for (size_t j = candidates.size(); j-- > 0;)
            if (cmds_[candidates[j]] == k) {
                pairedWith[i] = long(candidates[j]);
                // Taken out so that an old command serves as partner only once.
                candidates.erase(candidates.begin() + std::ptrdiff_t(j));
                break;
            }
    }
    // A line that grew at its end since the frame shown pairs with what it was, drawn again only
    // where it changed.
    std::unordered_map<const void*, size_t> unpairedBefore;
    {
        std::vector<bool> paired(cmds_.size(), false);
        for (long j : pairedWith)
            if (j >= 0) paired[size_t(j)] = true;
        // emplace keeps the first unpaired command of a mesh and ignores further ones; those are
        // simply drawn again.
        for (size_t j = 0; j < cmds_.size(); ++j)
            if (!paired[j] && cmds_[j].mesh) unpairedBefore.emplace(cmds_[j].mesh, j);
    }
    std::vector<ClipRect> grown;
    for (size_t i = 0; i < now.size(); ++i) {
        if (pairedWith[i] >= 0 || !list.commands[i].mesh) continue;
        auto found = unpairedBefore.find(now[i].mesh);
        if (found == unpairedBefore.end()) continue;
        const Cmd& was = cmds_[found->second];
        const Bounds* delta = list.commands[i].mesh->changedSince(was.revision);
        // With the revision made equal, the comparison demands that transform, opacity, texture
        // and clip are unchanged, as a difference in any of them would alter pixels outside the
        // grown part.
        Cmd same = now[i];
        same.revision = was.revision;
        if (!delta || !(same == was)) continue;
        pairedWith[i] = long(found->second);
        grown.push_back(boxOf(*delta, list.commands[i]));
        unpairedBefore.erase(found);
    }
    // Of the pairs, the longest run kept in the same order stays; every other command's pixels, in
    // either picture, are drawn again (a command moved above or below another changes their overlap).
    std::vector<size_t> tailIndex, tailPos, prev(now.size(), SIZE_MAX);
    for (size_t i = 0; i < now.size(); ++i) {
        if (pairedWith[i] < 0) continue;
        size_t v = size_t(pairedWith[i]);
        size_t lo = size_t(std::lower_bound(tailIndex.begin(), tailIndex.end(), v) - tailIndex.begin());
        if (lo == tailIndex.size()) {
            tailIndex.push_back(v);
            tailPos.push_back(i);
        } else {
            tailIndex[lo] = v;
            tailPos[lo] = i;
        }
        // Fixed here, when the pair joins its run, so a later overwrite of tailIndex[lo - 1] does
        // not break the chain followed below.
        prev[i] = lo > 0 ? tailPos[lo - 1] : SIZE_MAX;
    }
    std::vector<bool> keptNow(now.size(), false), keptBefore(cmds_.size(), false);
    for (size_t i = tailPos.empty() ? SIZE_MAX : tailPos.back(); i != SIZE_MAX; i = prev[i]) {
        keptNow[i] = true;
        keptBefore[size_t(pairedWith[i])] = true;
    }
    std::vector<ClipRect> rects;
    auto add = [&](const ClipRect& r) {
        ClipRect in = r.intersect(whole);
        if (!in.empty()) rects.push_back(in);
    };
    // New boxes show what appeared, old boxes uncover what lay beneath a command that left or
    // moved; both are needed.
    for (size_t i = 0; i < now.size(); ++i)
        if (!keptNow[i]) add(now[i].box);
    for (size_t i = 0; i < cmds_.size(); ++i)
        if (!keptBefore[i]) add(cmds_[i].box);
    for (const ClipRect& r : grown) add(r);  // (a grown line not kept in order is already in whole)
    if (rects.empty()) return rects;
    // Many pieces (a screen sliding in) or most of the target: one box, or all of it.
    const int64_t wholeArea = int64_t(whole.w) * whole.h;
    // disjoint() compares pairs again after each join, which grows costly with many pieces.
    if (rects.size() > 32) {
        ClipRect all = rects[0];
        for (const ClipRect& r : rects) {
            int x0 = std::min(all.x, r.x), y0 = std::min(all.y, r.y);
            all = {x0, y0, std::max(all.x + all.w, r.x + r.w) - x0, std::max(all.y + all.h, r.y + r.h) - y0};
        }
        rects = {all};
    }
    // Must come before the areas are added up, or shared pixels would count twice.
    rects = disjoint(std::move(rects), maxRects);
    int64_t area = 0;
    for (const ClipRect& r : rects) area += int64_t(r.w) * r.h;
    // Above three fifths of the target a full redraw is chosen: on 1000 x 1000 pixels, from more
    // than 600000.
    if (area * 5 > wholeArea * 3) return {whole};
    return rects;
}

// Compares in drawing order and stops at the first difference, so two commands that merely swapped
// places count as a change.
bool FrameSignature::differs(const DrawList& list) const {
    if (!valid_ || list.width != width_ || list.height != height_) return true;
    const Color& c = list.clearColor;
    if (c.r != clear_.r || c.g != clear_.g || c.b != clear_.b || c.a != clear_.a) return true;
    if (list.commands.size() != cmds_.size()) return true;
    for (size_t i = 0; i < cmds_.size(); ++i)
        if (!(keyOf(list.commands[i]) == cmds_[i])) return true;
    return false;
}

// Meant for the list that was really shown, since later answers are relative to it. It keeps
// values rather than shared pointers, so it does not hold meshes or textures in memory.
void FrameSignature::record(const DrawList& list) {
    valid_ = true;
    width_ = list.width;
    height_ = list.height;
    clear_ = list.clearColor;
    cmds_.clear();
    cmds_.reserve(list.commands.size());
    for (const auto& c : list.commands) cmds_.push_back(keyOf(c));
}

// Rectangles that only touch give a width or height of 0, hence an empty result: 0 to 10 and 10 to
// 20 share no pixel.
ClipRect ClipRect::intersect(const ClipRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Only neighbours are merged, which preserves the drawing order. The texture pointer is borrowed
// from the command and lasts no longer than it.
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
        // Counts from the first command, including skipped ones in between: with an empty mesh
        // between two drawn ones numCmds is 3, so whoever walks the range must pass over commands
        // without triangles.
        b.numCmds = i + 1 - b.firstCmd;
        b.numVertices += c.mesh->vertices.size();
        b.numIndices += c.mesh->indices.size();
    }
    return out;
}

// A mesh drawn by two commands counts twice, as its vertices are submitted twice.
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
    // Taken after the resize, which may move the buffer.
    Vertex* out = vertices.data() + base;
    // From 0.999 upward the product would round back to the same byte (255 * 0.999 = 254.7, again
    // 255), so the work is skipped.
    const bool fade = cmd.alpha < 0.999f;
    const float alpha = std::clamp(cmd.alpha, 0.f, 1.f);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vertex& v = m.vertices[i];
        Vertex& o = out[i];
        o = v;
        o.x = t.a * v.x + t.c * v.y + t.tx;
        o.y = t.b * v.x + t.d * v.y + t.ty;
        // The clamped opacity keeps the product within 0 to 255, so the cast cannot wrap: 255 at
        // 0.5 becomes 128.
        if (fade) o.a = uint8_t(std::lround(v.a * alpha));
    }
    size_t ib = indices.size();
    indices.resize(ib + m.indices.size());
    int* io = indices.data() + ib;
    // The mesh's indices count from its own first vertex; with 4 vertices already in the buffer
    // its index 0 becomes 4.
    const int off = int(base);
    for (size_t i = 0; i < m.indices.size(); ++i) io[i] = int(m.indices[i]) + off;
}

}  // namespace engine::render
