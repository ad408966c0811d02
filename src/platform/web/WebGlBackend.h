#pragma once
// Submits draw lists to the page's WebGL canvas through GLES2 calls: one draw per batch of commands
// that share a texture and clip rectangle, straight-alpha blending, textures uploaded again when
// their version changes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Platform.h"
#include "engine/render/DrawList.h"

namespace platform {

class WebGlBackend {
   public:
    // Makes the WebGL context on the canvas with that CSS selector; `ok()` says whether it worked.
    explicit WebGlBackend(const char* canvasSelector);
    ~WebGlBackend();
    WebGlBackend(const WebGlBackend&) = delete;
    WebGlBackend& operator=(const WebGlBackend&) = delete;
    bool ok() const { return program_ != 0; }
    const std::string& failure() const { return failure_; }

    // Clears the whole canvas with the list's clear colour and draws the list at its pixel size.
    void render(const engine::render::DrawList& list);
    // Reads the frame just drawn (before the browser shows it).
    bool readPixels(int width, int height, Pixels& out);
    // The browser took the context away (a phone short of memory, a page in the background) and
    // gave it back: the GL objects are made again and every texture is uploaded anew.
    void lost();
    bool restored();
    bool isLost() const { return lost_; }

   private:
    void createObjects();
    unsigned textureFor(const engine::render::Texture& t);
    struct Entry {
        unsigned texture = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        bool smooth = true;
        uint64_t lastFrame = 0;
    };
    std::string failure_;
    int context_ = 0;
    unsigned program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int locSize_ = -1, locTex_ = -1;
    bool uintIndices_ = false, lost_ = false;
    std::unordered_map<uint64_t, Entry> textures_;
    std::vector<engine::render::Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<uint16_t> shortIndices_;
    uint64_t frame_ = 0;
};

}  // namespace platform
