// Screenshots and test images are written as RGB: blended edges leave the captured alpha below 255,
// which would make a PNG viewer show them see-through.
#include <vector>

#include <stb_image_write.h>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace platform {

bool writePNG(const std::filesystem::path& path, const Pixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() < size_t(pixels.width) * pixels.height * 4) {
        engine::print("screenshot: nothing to write to " + path.string());
        return false;
    }
    std::vector<unsigned char> rgb(size_t(pixels.width) * pixels.height * 3);
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = pixels.rgba[i];
        rgb[j + 1] = pixels.rgba[i + 1];
        rgb[j + 2] = pixels.rgba[i + 2];
    }
    if (!stbi_write_png(path.string().c_str(), pixels.width, pixels.height, 3, rgb.data(), pixels.width * 3)) {
        engine::print("screenshot: cannot write " + path.string());
        return false;
    }
    return true;
}

}  // namespace platform
