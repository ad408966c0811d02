// Temporary measurements until the font library and image cache land (owned by the rendering work).
#include <cstring>

#include <stb_image.h>

#include "engine/DisplayObject.h"

namespace engine {

TextMetrics measureText(const std::string& font, double size, const std::string& text) {
    (void)font;
    TextMetrics m;
    m.width = 0.55 * size * double(text.size());
    m.ascent = 0.76 * size;
    m.descent = 0.24 * size;
    m.height = size * 1.17;
    return m;
}

Point imageNaturalSize(const std::string& path) {
    int w = 0, h = 0, n = 0;
    std::string full = std::string(SKELMIR_DATA_DIR) + "/" + path;
    if (!stbi_info(full.c_str(), &w, &h, &n)) return {0, 0};
    return {double(w), double(h)};
}

}  // namespace engine
