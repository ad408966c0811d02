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
    // Smooth sampling where the backend can (photos and artwork); glyph atlases are baked at the
    // device pixel size and sample nearest.
    bool smooth = true;
    std::string label;  // for diagnostics
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine::render
