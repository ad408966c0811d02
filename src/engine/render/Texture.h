#pragma once
// A bitmap the renderer draws from: RGBA pixels kept on the CPU side (straight alpha, top row first).
// Backends upload it and upload again when `version` changes; `id` names it across backends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

struct Texture {
    Texture();
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
    const uint64_t id;
    // Smooth (bilinear) sampling where the backend can; off for pixel-exact pictures.
    bool smooth = true;
    std::string label;  // for diagnostics
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine::render
