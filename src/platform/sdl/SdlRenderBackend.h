#pragma once
// Submits draw lists to an SDL_Renderer with SDL_RenderGeometry, one call per batch of commands
// that share a texture and clip rectangle. Used by the window and, on SDL's software renderer, by
// the headless platform's screenshots.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Platform.h"
#include "engine/render/DrawList.h"

namespace engine {
class Runtime;
}

namespace platform {

class SdlRenderBackend {
   public:
    // With releasePixels, the pixels of textures that can be reloaded are let go once uploaded (the
    // renderer keeps its own copy; a window needs no second one).
    // `target` is the surface a software renderer draws on, when it is not a window's.
    explicit SdlRenderBackend(SDL_Renderer* renderer, bool releasePixels = false,
                              SDL_Surface* target = nullptr);
    ~SdlRenderBackend();
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    // Clears the target with the list's clear colour (letterbox bars included) and draws the list.
    // With `damage` (see FrameSignature::damage) on the software renderer, whose target keeps its
    // pixels, only those rectangles are cleared and drawn. The renderer's clip rectangle and blend
    // mode are restored afterwards.
    // `nowMs` is the caller's clock (SDL's milliseconds when not given): textures keep the time they
    // were last in a list, so that those of a screen left behind go by time (see releaseUnused).
    void render(const engine::render::DrawList& list,
                const std::vector<engine::render::ClipRect>* damage = nullptr, double nowMs = -1);
    bool software() const { return software_; }
    size_t textureCount() const { return textures_.size() + scaled_.size(); }
    // Meshes kept drawn on layers of their own (software only; see Layer).
    size_t layerCount() const;
    // Lets go of the textures that no list has held for kUnusedMs (those of the list last drawn are
    // in use however long it stays on screen). Cheap when nothing is due; see nextReleaseDue.
    void releaseUnused(double nowMs);
    // When releaseUnused next has something to let go (infinity when nothing waits).
    double nextReleaseDue() const;
    // A texture left behind goes between kUnusedMs and kUnusedMs + kSweepMs after its last use.
    static constexpr double kUnusedMs = 4000, kSweepMs = 1000;
    // On the software renderer: draw turned pictures and soft edges with the plain pixel loops that
    // the faster ones must match (for tests that compare the two).
    void drawWithReferenceSpans(bool on) { referenceSpans_ = on; }
    // Drops every uploaded texture (the renderer lost them); they are uploaded again when drawn.
    void forgetTextures();

   private:
    SDL_Texture* textureFor(engine::render::Texture& t);
    void drawCommands(const engine::render::DrawList& list, const engine::render::Batch& b, size_t from,
                      size_t to, const std::vector<engine::render::ClipRect>& parts);
    void drawLayered(const engine::render::DrawList& list, const engine::render::Batch& b, size_t i,
                     const std::vector<engine::render::ClipRect>& parts);
    bool layerWorthy(const engine::render::DrawCmd& cmd) const;
    struct Layer;
    Layer* layerFor(const engine::render::DrawCmd& cmd);
    void drawIntoLayer(Layer& layer, const engine::render::DrawCmd& cmd, size_t from, size_t to);
    void compositeLayer(const Layer& layer, const engine::render::ClipRect& clip);
    void submit(SDL_Texture* tex, const std::vector<engine::render::Vertex>& verts,
                const std::vector<int>& indices);
    void drawSoftware(SDL_Texture* tex, const SDL_Rect& clip);
    bool uprightBox(size_t t, SDL_Rect& box) const;
    bool uprightQuad(size_t t, SDL_Rect& dst, SDL_FRect& src, engine::render::Vertex& colour) const;
    void fillRects(const engine::render::Vertex& colour, const std::vector<SDL_Rect>& rects);
    bool copyable(SDL_Texture* tex, size_t t, SDL_Rect& dst, SDL_Rect& src,
                  engine::render::Vertex& colour) const;
    bool copyable(SDL_Texture* tex, size_t t) const {
        SDL_Rect d, s;
        engine::render::Vertex c;
        return copyable(tex, t, d, s, c);
    }
    bool copyUpright(SDL_Texture* tex, size_t t, const SDL_Rect& clip);
    bool copyDirect(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst,
                    const engine::render::Vertex& colour, const SDL_Rect& clip);
    SDL_Texture* scaledTexture(int w, int h);
    SDL_Surface* targetSurface() const;
    bool drawPicture(SDL_Texture* tex, size_t t0, size_t t1, const SDL_Rect& clip);
    bool drawShaded(size_t t0, size_t t1, const SDL_Rect& clip);
    void fillFlat(const engine::render::Vertex& colour, size_t t0, size_t t1, const SDL_Rect& clip);
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
        double lastUsedMs = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> textures_;
    std::vector<engine::render::Vertex> vertices_;
    std::vector<int> indices_;
    uint64_t frame_ = 0;
    double now_ = 0;
    double nextSweep_ = 0;
    std::vector<uint64_t> inLastList_;  // textures of the list last drawn (sorted ids)
    bool releasePixels_ = false;
    // SDL's software renderer is fed differently (see drawSoftware).
    bool software_ = false;
    bool referenceSpans_ = false;
    SDL_Surface* target_ = nullptr;
    engine::render::Texture* batchTexture_ = nullptr;
    using ScaledKey = std::tuple<uint64_t, int, int>;  // texture, width, height
    std::map<ScaledKey, Entry> scaled_;                // pictures resized for copies
    bool scaledInUse(std::map<ScaledKey, Entry>::const_iterator it) const;
    Uint32 textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    struct Span {
        int y, x0, x1;
    };
    std::vector<engine::render::Vertex> softVertices_;
    std::vector<int> softIndices_;
    std::vector<Span> spans_, sorted_;
    std::vector<size_t> rowStart_, rowNext_, open_, stillOpen_;
    std::vector<SDL_Rect> rects_, boxes_;
    // The settled part of a large mesh that grows at its end (an hour's trail), drawn once on a
    // clear layer of its own and laid over each frame; drawn anew only when the view moves or
    // zooms (and drawn directly while it keeps moving), added to as the mesh settles further.
    struct LayerKey {
        uint64_t epoch = 0;
        engine::render::Transform2D transform;
        float alpha = 0;
        engine::render::ClipRect area;  // where the layer lies on the target
        bool operator==(const LayerKey& o) const;
    };
    struct Layer {
        std::weak_ptr<engine::render::Mesh> mesh;
        LayerKey key;
        size_t drawn = 0;                                    // the mesh's first indices drawn on it
        std::vector<uint32_t> pixels;                        // area.w x area.h, colour multiplied by alpha
        std::vector<std::vector<std::pair<int, int>>> runs;  // per row: x ranges (in the area) not clear
        bool built = false;
        LayerKey wanted;  // a key seen the frame before, not yet drawn (the view moving)
        uint64_t wantedFrame = 0, usedFrame = 0;
    };
    std::vector<Layer> layers_;
    std::vector<engine::render::Vertex> layerVertices_;
};

// Renders a draw list on SDL's software renderer (no display needed) and returns its pixels.
bool renderToPixels(const engine::render::DrawList& list, Pixels& out);
// Builds the runtime's frame at its display's pixel size and renders it as above.
bool renderRuntimeToPixels(engine::Runtime& runtime, Pixels& out);

}  // namespace platform
