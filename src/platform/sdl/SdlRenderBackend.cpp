#include "platform/sdl/SdlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Renderer.h"

namespace platform {

using engine::render::Vertex;

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "draw-list vertices must match SDL_Vertex");
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color), "colour offset");
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord), "uv offset");

namespace {

// SDL's software renderer overflows its fixed-point arithmetic on large textured triangles (they
// smear, or read outside the texture and crash), so there they are cut into pieces at most this many
// pixels across.
constexpr float kMaxSoftwareTriangle = 256;

Vertex midpoint(const Vertex& a, const Vertex& b) {
    Vertex m;
    m.x = (a.x + b.x) / 2;
    m.y = (a.y + b.y) / 2;
    m.u = (a.u + b.u) / 2;
    m.v = (a.v + b.v) / 2;
    m.r = Uint8((int(a.r) + b.r) / 2);
    m.g = Uint8((int(a.g) + b.g) / 2);
    m.b = Uint8((int(a.b) + b.b) / 2);
    m.a = Uint8((int(a.a) + b.a) / 2);
    return m;
}

void splitTriangle(std::vector<Vertex>& verts, std::vector<int>& out, int i0, int i1, int i2, int depth) {
    const Vertex a = verts[size_t(i0)], b = verts[size_t(i1)], c = verts[size_t(i2)];
    float w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    float h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    // Halves of upright rectangles are drawn by SDL as one blit, which has no such trouble; cutting
    // them would break its pairing of the two halves.
    auto straight = [](const Vertex& p, const Vertex& q) { return std::fabs(p.x - q.x) < 0.01f || std::fabs(p.y - q.y) < 0.01f; };
    bool upright = int(straight(a, b)) + int(straight(b, c)) + int(straight(c, a)) >= 2;
    if (depth >= 8 || upright || (w <= kMaxSoftwareTriangle && h <= kMaxSoftwareTriangle)) {
        out.insert(out.end(), {i0, i1, i2});
        return;
    }
    int ab = int(verts.size());
    verts.push_back(midpoint(a, b));
    int bc = int(verts.size());
    verts.push_back(midpoint(b, c));
    int ca = int(verts.size());
    verts.push_back(midpoint(c, a));
    splitTriangle(verts, out, i0, ab, ca, depth + 1);
    splitTriangle(verts, out, ab, i1, bc, depth + 1);
    splitTriangle(verts, out, ca, bc, i2, depth + 1);
    splitTriangle(verts, out, ab, bc, ca, depth + 1);
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool releasePixels)
    : renderer_(renderer), releasePixels_(releasePixels) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) roundVertices_ = true;
}

SdlRenderBackend::~SdlRenderBackend() {
    for (auto& [id, e] : textures_) if (e.texture) SDL_DestroyTexture(e.texture);
}

void SdlRenderBackend::forgetTextures() {
    for (auto& [id, e] : textures_) if (e.texture) SDL_DestroyTexture(e.texture);
    textures_.clear();
}

SDL_Texture* SdlRenderBackend::textureFor(engine::render::Texture& t) {
    if (t.width <= 0 || t.height <= 0) return nullptr;
    auto found = textures_.find(t.id);
    if (found != textures_.end() && found->second.texture && found->second.version == t.version) {
        found->second.lastFrame = frame_;
        return found->second.texture;
    }
    if (!t.ensurePixels()) return nullptr;
    Entry& e = textures_[t.id];
    e.lastFrame = frame_;
    if (e.texture && (e.width != t.width || e.height != t.height)) {
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
    }
    if (!e.texture) {
        e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
        if (!e.texture) {
            engine::print(std::string("render: cannot make a texture for ") + t.label + ": " + SDL_GetError());
            textures_.erase(t.id);
            return nullptr;
        }
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, t.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        e.width = t.width;
        e.height = t.height;
    }
    SDL_UpdateTexture(e.texture, nullptr, t.rgba.data(), t.width * 4);
    e.version = t.version;
    if (releasePixels_) t.releasePixels();
    return e.texture;
}

void SdlRenderBackend::render(const engine::render::DrawList& list) {
    ++frame_;
    SDL_Rect savedClip;
    SDL_bool hadClip = SDL_RenderIsClipEnabled(renderer_);
    SDL_RenderGetClipRect(renderer_, &savedClip);
    SDL_BlendMode savedBlend;
    SDL_GetRenderDrawBlendMode(renderer_, &savedBlend);

    SDL_RenderSetClipRect(renderer_, nullptr);
    auto byte = [](float v) { return Uint8(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); };
    SDL_SetRenderDrawColor(renderer_, byte(list.clearColor.r), byte(list.clearColor.g), byte(list.clearColor.b), 255);
    SDL_RenderClear(renderer_);
    // Untextured geometry blends only with the draw blend mode set.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    for (const engine::render::Batch& b : list.batches()) {
        vertices_.clear();
        indices_.clear();
        vertices_.reserve(b.numVertices);
        indices_.reserve(b.numIndices);
        for (size_t i = b.firstCmd; i < b.firstCmd + b.numCmds; ++i)
            engine::render::appendTransformed(list.commands[i], vertices_, indices_);
        if (indices_.empty()) continue;
        if (roundVertices_)
            for (Vertex& v : vertices_) { v.x += 0.5f; v.y += 0.5f; }
        SDL_Texture* tex = nullptr;
        if (b.texture) {
            tex = textureFor(*b.texture);
            if (!tex) continue;
        }
        if (roundVertices_ && tex) {
            std::vector<int> split;
            split.reserve(indices_.size());
            for (size_t i = 0; i + 2 < indices_.size(); i += 3)
                splitTriangle(vertices_, split, indices_[i], indices_[i + 1], indices_[i + 2], 0);
            indices_.swap(split);
        }
        SDL_Rect clip{b.clip.x, b.clip.y, b.clip.w, b.clip.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        const Vertex* v = vertices_.data();
        if (SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->r),
                                  sizeof(Vertex), &v->u, sizeof(Vertex), int(vertices_.size()), indices_.data(),
                                  int(indices_.size()), sizeof(int)) != 0) {
            static bool told = false;
            if (!told) engine::print(std::string("render: SDL_RenderGeometry failed: ") + SDL_GetError());
            told = true;
        }
    }

    if (hadClip) SDL_RenderSetClipRect(renderer_, &savedClip);
    else SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, savedBlend);

    // Forget textures not drawn for a minute (their owners are likely gone).
    if (frame_ % 600 == 0) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frame_ - it->second.lastFrame > 3600) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool renderToPixels(const engine::render::DrawList& list, Pixels& out) {
    if (list.width <= 0 || list.height <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_RGBA32);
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
        SdlRenderBackend backend(r);
        backend.render(list);
        SDL_RenderFlush(r);
    }
    out.width = list.width;
    out.height = list.height;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(surface);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[size_t(y) * out.width * 4], static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                    size_t(out.width) * 4);
    SDL_UnlockSurface(surface);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return true;
}

bool renderRuntimeToPixels(engine::Runtime& runtime, Pixels& out) {
    engine::render::DrawList list;
    engine::render::buildDrawList(runtime.stage(), runtime.display(), list);
    return renderToPixels(list, out);
}

}  // namespace platform
