#pragma once
// A bitmap the renderer draws from: RGBA pixels kept on the CPU side (straight alpha, top row first).
// Backends upload it and upload again when `version` changes; `id` names it across backends.
// A backend that keeps its own copy may let the pixels here go when they can be had again (an image
// file is simply read again), so that a picture is not held twice.
#include <cstdint>
#include <functional>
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
    // Gets the same pixels again once they were let go; unset, the pixels always stay.
    std::function<bool(Texture&)> reload;

    bool hasPixels() const { return width > 0 && height > 0 && rgba.size() >= size_t(width) * height * 4; }
    // Lets the pixels go when they can be reloaded; true when they went.
    bool releasePixels() {
        if (!reload || rgba.empty()) return false;
        std::vector<uint8_t>().swap(rgba);
        return true;
    }
    // The pixels, reloaded when they were let go; false when they cannot be had.
    bool ensurePixels() { return hasPixels() || (reload && reload(*this) && hasPixels()); }
    // How far from the picture's centre, in texels, anything but clear texels lie: a round picture
    // (a compass card) turned changes no pixel beyond it. Worked out once a version while the pixels
    // are here; negative when they went before it was.
    double contentRadius() const;

   private:
    mutable double contentRadius_ = -1;
    mutable uint64_t radiusVersion_ = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine::render
