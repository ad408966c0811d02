#pragma once
// Submits draw lists to an SDL_Renderer with SDL_RenderGeometry, one call per batch of commands
// that share a texture and clip rectangle. Used by the window and, on SDL's software renderer, by
// the headless platform's screenshots.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/render/DrawList.h"
#include "engine/Platform.h"

namespace engine { class Runtime; }

namespace platform {

class SdlRenderBackend {
public:
    // With releasePixels, the pixels of textures that can be reloaded are let go once uploaded (the
    // renderer keeps its own copy; a window needs no second one).
    explicit SdlRenderBackend(SDL_Renderer* renderer, bool releasePixels = false);
    ~SdlRenderBackend();
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    // Clears the target with the list's clear colour (letterbox bars included) and draws the list.
    // The renderer's clip rectangle and blend mode are restored afterwards.
    void render(const engine::render::DrawList& list);
    size_t textureCount() const { return textures_.size(); }
    // Drops every uploaded texture (the renderer lost them); they are uploaded again when drawn.
    void forgetTextures();

private:
    SDL_Texture* textureFor(engine::render::Texture& t);
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> textures_;
    std::vector<engine::render::Vertex> vertices_;
    std::vector<int> indices_;
    uint64_t frame_ = 0;
    bool releasePixels_ = false;
    // SDL's software renderer truncates vertex positions to whole pixels; half a pixel added first
    // makes that rounding, so edges land within half a pixel of where they belong.
    bool roundVertices_ = false;
};

// Renders a draw list on SDL's software renderer (no display needed) and returns its pixels.
bool renderToPixels(const engine::render::DrawList& list, Pixels& out);
// Builds the runtime's frame at its display's pixel size and renders it as above.
bool renderRuntimeToPixels(engine::Runtime& runtime, Pixels& out);

}  // namespace platform
