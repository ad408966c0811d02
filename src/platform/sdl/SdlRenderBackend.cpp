/*
 * Turns a draw list into SDL calls and keeps the uploaded pictures between frames. A frame first
 * notes which textures its list names and sweeps out stale ones, then clears the target and walks
 * the batches in order. Each run of commands is transformed into one shared pair of vertex and
 * index buffers, its texture is found or uploaded, and the result goes to SDL's geometry call, or
 * to the software drawing where SDL's software renderer is in use. The frame counter and clock set
 * at the start of a frame stamp every cache entry touched in it, and the sweep relies on them.
 */
#include "platform/sdl/SdlRenderBackend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Renderer.h"

namespace platform {

using engine::render::Vertex;

// submit gives SDL pointers into the vertex array and reads the four bytes from r as an SDL_Color,
// so a changed layout has to stop the build.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "draw-list vertices must match SDL_Vertex");
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color), "colour offset");
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord), "uv offset");

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool releasePixels, SDL_Surface* target)
    : renderer_(renderer), releasePixels_(releasePixels), target_(target) {
    SDL_RendererInfo info;
    // With any other renderer, or when the query fails, software_ stays false: damage is ignored,
    // no layers are kept and textures stay RGBA32.
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) {
        software_ = true;
        // SDL blends a picture onto the screen quickly only when their colour channels lie in the
        // same order; its window surfaces hold theirs as ARGB.
        textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    }
}

// Destroying an SDL renderer also destroys its textures, so the backend has to go before its
// renderer does.
SdlRenderBackend::~SdlRenderBackend() { forgetTextures(); }

// Layers are left alone: their pixels lie in ordinary memory, not in SDL textures.
void SdlRenderBackend::forgetTextures() {
    for (auto& [id, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    textures_.clear();
    for (auto& [id, e] : scaled_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    scaled_.clear();
}

// Gives the renderer's copy of a picture, uploading it when it is new or its version has changed.
// Null for an empty size, missing pixels or a failed creation; drawCommands then skips the whole
// run.
SDL_Texture* SdlRenderBackend::textureFor(engine::render::Texture& t) {
    if (t.width <= 0 || t.height <= 0) return nullptr;
    auto found = textures_.find(t.id);
    // Checked before ensurePixels, so a picture whose own pixels were released is not loaded again
    // just to be drawn.
    if (found != textures_.end() && found->second.texture && found->second.version == t.version) {
        found->second.lastFrame = frame_;
        found->second.lastUsedMs = now_;
        return found->second.texture;
    }
    if (!t.ensurePixels()) return nullptr;
    Entry& e = textures_[t.id];
    e.lastFrame = frame_;
    e.lastUsedMs = now_;
    // A new version of the same size is uploaded into the existing texture; only a changed size,
    // say 64 x 64 to 128 x 64, needs a new one.
    if (e.texture && (e.width != t.width || e.height != t.height)) {
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
    }
    if (!e.texture) {
        // In software the pictures are read back for filtered drawing (drawPicture).
        e.texture = SDL_CreateTexture(renderer_, textureFormat_,
                                      software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                      t.width, t.height);
        if (!e.texture) {
            engine::print(std::string("render: cannot make a texture for ") + t.label + ": " +
                          SDL_GetError());
            // Leaves no entry without a texture behind, and the next draw tries again. The
            // reference e is dead from here.
            textures_.erase(t.id);
            return nullptr;
        }
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, t.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        e.width = t.width;
        e.height = t.height;
    }
    void* texels = nullptr;
    int pitch = 0;
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(e.texture, nullptr, t.rgba.data(), t.width * 4);
    } else if (software_ && SDL_LockTexture(e.texture, nullptr, &texels, &pitch) == 0) {
        // Straight into the texture's own pixels, in its channel order (no copy in between).
        SDL_ConvertPixels(t.width, t.height, SDL_PIXELFORMAT_RGBA32, t.rgba.data(), t.width * 4,
                          textureFormat_, texels, pitch);
        SDL_UnlockTexture(e.texture);
    } else {
        // Reached when the software texture cannot be locked: the channels are reordered in a
        // temporary buffer and uploaded from there.
        std::vector<uint8_t> converted(t.rgba.size());
        SDL_ConvertPixels(t.width, t.height, SDL_PIXELFORMAT_RGBA32, t.rgba.data(), t.width * 4,
                          textureFormat_, converted.data(), t.width * 4);
        SDL_UpdateTexture(e.texture, nullptr, converted.data(), t.width * 4);
    }
    e.version = t.version;
    // The renderer keeps its copy (in software also the one resized copies are made from).
    if (releasePixels_) t.releasePixels();
    return e.texture;
}

void SdlRenderBackend::render(const engine::render::DrawList& list,
                              const std::vector<engine::render::ClipRect>* damage, double nowMs) {
    ++frame_;
    // Use times are compared with one another across frames, so a caller should keep to one clock
    // for the life of the backend.
    now_ = nowMs >= 0 ? nowMs : double(SDL_GetTicks64());
    // Every picture of the list is in use, also those outside the parts drawn this time.
    inLastList_.clear();
    for (const engine::render::Batch& b : list.batches())
        if (b.texture) inLastList_.push_back(b.texture->id);
    // Sorted and without duplicates, because the sweep and nextReleaseDue look ids up by binary
    // search.
    std::sort(inLastList_.begin(), inLastList_.end());
    inLastList_.erase(std::unique(inLastList_.begin(), inLastList_.end()), inLastList_.end());
    // Has to follow the rebuilding of inLastList_: a picture last used at 1000 and back in the
    // list at 6000 is then refreshed, not destroyed just before it is drawn.
    releaseUnused(now_);
    SDL_Rect savedClip;
    SDL_bool hadClip = SDL_RenderIsClipEnabled(renderer_);
    SDL_RenderGetClipRect(renderer_, &savedClip);
    SDL_BlendMode savedBlend;
    SDL_GetRenderDrawBlendMode(renderer_, &savedBlend);

    // Only a software target keeps its pixels from one frame to the next, so only there is a frame
    // drawn in parts.
    const engine::render::ClipRect whole{0, 0, list.width, list.height};
    std::vector<engine::render::ClipRect> parts{whole};
    // Empty damage leaves no parts, so nothing is cleared or drawn, though the bookkeeping for
    // textures and layers still runs.
    if (damage && software_) parts = *damage;
    // Clamps and rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
    auto byte = [](float v) { return Uint8(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); };
    SDL_SetRenderDrawColor(renderer_, byte(list.clearColor.r), byte(list.clearColor.g),
                           byte(list.clearColor.b), 255);
    // SDL_RenderClear takes no rectangle and wipes the whole target, so a frame drawn in parts
    // fills each part instead.
    if (parts.size() == 1 && parts[0] == whole) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        for (const auto& p : parts) {
            SDL_Rect r{p.x, p.y, p.w, p.h};
            SDL_RenderSetClipRect(renderer_, &r);
            SDL_RenderFillRect(renderer_, &r);
        }
    }
    // Untextured geometry blends only with the draw blend mode set.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // Layers of meshes no longer in the list go (those of this list are kept, drawn or not).
    if (!layers_.empty()) {
        // Neither owner coming before the other means both pointers share one mesh; this compares
        // a weak pointer without locking it.
        for (const engine::render::DrawCmd& c : list.commands)
            if (layerWorthy(c))
                for (Layer& l : layers_)
                    if (!l.mesh.owner_before(c.mesh) && !c.mesh.owner_before(l.mesh)) l.usedFrame = frame_;
        // One frame of grace: a layer last used in frame 9 survives frame 10 and goes in frame 11,
        // but one whose mesh is gone goes at once.
        std::erase_if(layers_,
                      [this](const Layer& l) { return l.usedFrame + 1 < frame_ || l.mesh.expired(); });
    }

    for (const engine::render::Batch& b : list.batches()) {
        bool wanted = false;
        for (const auto& p : parts) wanted = wanted || !b.clip.intersect(p).empty();
        if (!wanted) continue;
        // Commands go in order; one kept on a layer is laid over what came before it.
        const size_t end = b.firstCmd + b.numCmds;
        // Splits the batch around layered commands to keep the painting order. With commands 0 to
        // 4 and only 2 layered, it draws 0 and 1 together, then 2 from its layer, then 3 and 4.
        for (size_t from = b.firstCmd; from < end;) {
            size_t to = from;
            while (to < end && !(b.texture == nullptr && layerWorthy(list.commands[to]))) ++to;
            if (to > from) drawCommands(list, b, from, to, parts);
            if (to < end) drawLayered(list, b, to++, parts);
            from = to;
        }
    }

    // Borrowed from the list, which may not outlive this call.
    batchTexture_ = nullptr;

    if (hadClip)
        SDL_RenderSetClipRect(renderer_, &savedClip);
    else
        SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, savedBlend);
}

// Draws commands from..to of batch b within each of the parts.
void SdlRenderBackend::drawCommands(const engine::render::DrawList& list, const engine::render::Batch& b,
                                    size_t from, size_t to,
                                    const std::vector<engine::render::ClipRect>& parts) {
    vertices_.clear();
    indices_.clear();
    // The batch's counts fit only when all of its commands are drawn; a shorter run lets the
    // buffers grow as needed.
    if (from == b.firstCmd && to == b.firstCmd + b.numCmds) {
        vertices_.reserve(b.numVertices);
        indices_.reserve(b.numIndices);
    }
    for (size_t i = from; i < to; ++i)
        engine::render::appendTransformed(list.commands[i], vertices_, indices_);
    // Before textureFor, so that a run with no triangles uploads nothing.
    if (indices_.empty()) return;
    SDL_Texture* tex = nullptr;
    if (b.texture) {
        tex = textureFor(*b.texture);
        if (!tex) return;
    }
    for (const auto& p : parts) {
        const engine::render::ClipRect c = b.clip.intersect(p);
        if (c.empty()) continue;
        SDL_Rect clip{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        // Set before drawSoftware, which needs the picture's id and version to find or make
        // resized copies.
        batchTexture_ = b.texture;
        if (software_)
            drawSoftware(tex, clip);
        else
            submit(tex, vertices_, indices_);
    }
}

void SdlRenderBackend::releaseUnused(double nowMs) {
    // Limits the walk over both caches to once per kSweepMs, however often frames are drawn.
    if (nowMs < nextSweep_) return;
    nextSweep_ = nowMs + kSweepMs;
    auto inUse = [this](uint64_t id) {
        return std::binary_search(inLastList_.begin(), inLastList_.end(), id);
    };
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (inUse(it->first)) it->second.lastUsedMs = nowMs;
        // Strictly more than kUnusedMs: with a last use at 1000, a sweep at 5000 keeps the texture
        // and one at 6000 drops it.
        if (nowMs - it->second.lastUsedMs > kUnusedMs) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (scaledInUse(it)) it->second.lastUsedMs = nowMs;
        if (nowMs - it->second.lastUsedMs > kUnusedMs) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

// A resized copy is in use when its picture is in the list last drawn and it is the size drawn last.
bool SdlRenderBackend::scaledInUse(std::map<ScaledKey, Entry>::const_iterator it) const {
    const uint64_t id = std::get<0>(it->first);
    if (!std::binary_search(inLastList_.begin(), inLastList_.end(), id)) return false;
    // INT_MIN sorts before every real size, so the walk starts at the picture's first copy. If 100
    // x 50 was last drawn in frame 8 and 120 x 60 in frame 9, only the latter is in use; copies
    // drawn in the same frame both are.
    for (auto o = scaled_.lower_bound({id, INT_MIN, INT_MIN});
         o != scaled_.end() && std::get<0>(o->first) == id; ++o)
        if (o->second.lastFrame > it->second.lastFrame) return false;
    return true;
}

double SdlRenderBackend::nextReleaseDue() const {
    double oldest = std::numeric_limits<double>::infinity();
    for (const auto& [id, e] : textures_)
        if (!std::binary_search(inLastList_.begin(), inLastList_.end(), id))
            oldest = std::min(oldest, e.lastUsedMs);
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
        if (!scaledInUse(it)) oldest = std::min(oldest, it->second.lastUsedMs);
    if (std::isinf(oldest)) return oldest;
    // The extra millisecond gets past the strict comparison in releaseUnused: a last use at 1000
    // is due at 5001, or at the next sweep if that is later, since an earlier call would return at
    // once.
    return std::max(oldest + kUnusedMs + 1, nextSweep_);
}

void SdlRenderBackend::submit(SDL_Texture* tex, const std::vector<Vertex>& verts,
                              const std::vector<int>& indices) {
    if (indices.empty()) return;
    const Vertex* v = verts.data();
    if (SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(Vertex),
                              reinterpret_cast<const SDL_Color*>(&v->r), sizeof(Vertex), &v->u,
                              sizeof(Vertex), int(verts.size()), indices.data(), int(indices.size()),
                              sizeof(int)) != 0) {
        // Shared by all backends, so a failure repeated every frame is reported once; drawing
        // carries on with the next triangles.
        static bool told = false;
        if (!told) engine::print(std::string("render: SDL_RenderGeometry failed: ") + SDL_GetError());
        told = true;
    }
}

bool renderToPixels(const engine::render::DrawList& list, Pixels& out) {
    if (list.width <= 0 || list.height <= 0) return false;
    // One of the two formats targetSurface accepts, so pictures and soft edges can be written
    // straight onto it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        engine::print(std::string("render: cannot make a surface: ") + SDL_GetError());
        return false;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        engine::print(std::string("render: no software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    {
        // The inner scope destroys the backend's textures while the renderer still exists. Passing
        // false leaves the pictures' own pixels in place, as this renderer is short-lived.
        SdlRenderBackend backend(r, false, surface);
        backend.render(list);
        // SDL queues its drawing; without the flush the last fills might be missing from the
        // pixels read below.
        SDL_RenderFlush(r);
    }
    out.width = list.width;
    out.height = list.height;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(surface);
    // Surface rows may be padded, hence the surface's own pitch; the output rows are packed at
    // four bytes a pixel.
    SDL_ConvertPixels(out.width, out.height, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4);
    SDL_UnlockSurface(surface);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return true;
}

// Builds a fresh list, leaving any list a window holds untouched; false when the display has no
// size or SDL cannot make the surface or renderer.
bool renderRuntimeToPixels(engine::Runtime& runtime, Pixels& out) {
    engine::render::DrawList list;
    engine::render::buildDrawList(runtime.stage(), runtime.display(), list);
    return renderToPixels(list, out);
}

}  // namespace platform
