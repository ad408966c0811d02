// Screenshots and test images are written as RGB: blended edges leave the captured alpha below 255,
// which would make a PNG viewer show them see-through.
#include "engine/Png.h"

#include <stb_image_write.h>

#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine {

bool encodePNG(const platform::Pixels& pixels, std::vector<unsigned char>& png) {
    png.clear();
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < size_t(pixels.width) * pixels.height * 4)
        return false;
    std::vector<unsigned char> rgb(size_t(pixels.width) * pixels.height * 3);
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = pixels.rgba[i];
        rgb[j + 1] = pixels.rgba[i + 1];
        rgb[j + 2] = pixels.rgba[i + 2];
    }
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    return stbi_write_png_to_func(append, &png, pixels.width, pixels.height, 3, rgb.data(),
                                  pixels.width * 3) != 0;
}

bool writePNG(const std::filesystem::path& path, const platform::Pixels& pixels, std::string* why,
              const files::Rules& rules) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < size_t(pixels.width) * pixels.height * 4) {
        engine::print("screenshot: nothing to write to " + path.string());
        if (why) *why = "there is no picture";
        return false;
    }
    // Encoded in memory, then written with every result checked.
    std::vector<unsigned char> png;
    if (!encodePNG(pixels, png)) {
        engine::warn("screenshot: cannot encode " + path.string());
        if (why) *why = "it cannot be encoded";
        return false;
    }
    // Beside the target first, renamed over it only once whole: a failure leaves whatever was there
    // (an earlier screenshot of the same name) as it was, and a pipe or a device is never opened.
    std::string reason;
    if (!engine::files::writeFile(
            path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), rules, reason)) {
        engine::warn("screenshot: cannot write " + path.string() + ": " + reason);
        if (why) *why = reason;
        return false;
    }
    return true;
}

}  // namespace engine
