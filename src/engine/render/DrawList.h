#pragma once
// What a frame draws, independent of any graphics API: commands that each name a mesh (vertices and
// triangle indices in the object's local coordinates), the transform to device pixels, an opacity,
// a texture and a clip rectangle. Meshes are the objects' cached tessellation, shared rather than
// copied, so building a frame costs per object and not per vertex; the backend applies the transform.
// A draw list is valid until the next frame is built (meshes may then grow in place).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Geometry.h"
#include "engine/render/Texture.h"

namespace engine::render {

// Same layout as SDL_Vertex (position, colour bytes, texture coordinate) so backends can pass it on.
struct Vertex {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 20, "Vertex must stay packed like SDL_Vertex");

// A number that no mesh has had before (meshes are built on one thread, but the counter is safe anyway).
uint64_t nextMeshRevision();

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Changes with the contents and is never reused, by this mesh or another: a frame that names
    // the same meshes at the same revisions draws the same triangles.
    uint64_t revision = nextMeshRevision();
    void clear() {
        vertices.clear();
        indices.clear();
        changed();
        settledEpoch_ = nextMeshRevision();
        settled_ = 0;
    }
    // Whoever edits the vectors in place says so.
    void changed() {
        revision = nextMeshRevision();
        deltaFrom_ = 0;
    }
    // The same, for an edit that left every triangle outside `touched` (local units) as it was: a
    // line that grew at its end. A frame that showed the revision before can be redrawn inside it.
    void changedWithin(const Bounds& touched) {
        const uint64_t was = revision;
        changed();
        deltaFrom_ = was;
        delta_ = touched;
    }
    // Where the mesh changed since revision `since`, when only that last edit separates them.
    const Bounds* changedSince(uint64_t since) const {
        return since != 0 && since == deltaFrom_ ? &delta_ : nullptr;
    }
    // The box of the vertices in local coordinates (worked out again only after a change).
    const Bounds& bounds() const;

    // A mesh that only grows at its end (a line being drawn, a trail's settled pieces) says how many
    // of its first indices, and the vertices they name, stay as they are until it is next cleared:
    // a backend may keep what those triangles draw while settledEpoch() is the same. The count only
    // grows within an epoch.
    void settle(size_t indexCount) { settled_ = std::max(settled_, std::min(indexCount, indices.size())); }
    size_t settledIndices() const { return settled_; }
    uint64_t settledEpoch() const { return settledEpoch_; }

   private:
    mutable uint64_t boundsRevision_ = 0;
    mutable Bounds bounds_;
    uint64_t deltaFrom_ = 0;
    Bounds delta_;
    uint64_t settledEpoch_ = nextMeshRevision();
    size_t settled_ = 0;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Device-pixel clip rectangle (x, y, width, height).
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ClipRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool empty() const { return w <= 0 || h <= 0; }
    ClipRect intersect(const ClipRect& o) const;
    bool overlaps(const Bounds& b) const {
        return !b.empty() && b.xMax >= x && b.xMin <= x + w && b.yMax >= y && b.yMin <= y + h;
    }
};

// Local-to-device transform in single precision: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Transform2D from(const Affine& m) {
        return {float(m.a), float(m.b), float(m.c), float(m.d), float(m.tx), float(m.ty)};
    }
};

struct DrawCmd {
    MeshPtr mesh;           // kept alive by the command
    Transform2D transform;  // local units -> device pixels
    float alpha = 1;        // multiplies every vertex alpha
    TexturePtr texture;     // null: untextured
    ClipRect clip;
};

// Consecutive commands with the same texture and clip, submitted together.
struct Batch {
    Texture* texture = nullptr;
    ClipRect clip;
    size_t firstCmd = 0, numCmds = 0;
    size_t numVertices = 0, numIndices = 0;
};

class DrawList {
   public:
    int width = 0, height = 0;  // target in device pixels
    Color clearColor{0, 0, 0, 1};
    std::vector<DrawCmd> commands;

    void clear() { commands.clear(); }
    void add(DrawCmd cmd) { commands.push_back(std::move(cmd)); }
    std::vector<Batch> batches() const;
    size_t totalVertices() const;
};

// What a frame showed, kept so that the next one can tell whether it would show anything else: the
// meshes and their revisions, transforms, opacities, textures and their versions, clips, the target
// size and the clear colour. A frame loop draws only when the list differs from the one last shown.
class FrameSignature {
   public:
    // True when drawing `list` would change the picture last recorded (always, when none was).
    bool differs(const DrawList& list) const;
    void record(const DrawList& list);
    // Forgets the picture (the window lost its contents): the next frame is drawn whatever it shows.
    void reset() {
        valid_ = false;
        cmds_.clear();
    }
    // Where drawing `list` would change the picture recorded: no rectangle when nowhere, the whole
    // target when nothing was recorded or the size or clear colour changed; otherwise at most
    // `maxRects` rectangles, apart from each other, covering every pixel that a command added,
    // removed, changed or moved in drawing order touches in either picture. A target redrawn within
    // them (cleared, then the whole list drawn clipped to them) shows what drawing it all would.
    std::vector<ClipRect> damage(const DrawList& list, size_t maxRects = 8) const;

   private:
    struct Cmd {
        const void* mesh;
        uint64_t revision;
        Transform2D transform;
        float alpha;
        uint64_t texture, textureVersion;
        ClipRect clip;
        ClipRect box;  // device pixels it may touch (within its clip)
        bool operator==(const Cmd& o) const;
    };
    static Cmd keyOf(const DrawCmd& c);
    static ClipRect boxOf(const DrawCmd& c);
    static ClipRect boxOf(const Bounds& local, const DrawCmd& c);
    static ClipRect contentBox(const DrawCmd& c);
    bool valid_ = false;
    int width_ = 0, height_ = 0;
    Color clear_;
    std::vector<Cmd> cmds_;
};

// Transforms a command's vertices into device pixels (alpha applied) and appends them, with the
// indices rebased, to the given buffers. Backends and tests share this.
void appendTransformed(const DrawCmd& cmd, std::vector<Vertex>& vertices, std::vector<int>& indices);

}  // namespace engine::render
