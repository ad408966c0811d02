// Screenshots and test images are written as RGB: blended edges leave the captured alpha below 255,
// which would make a PNG viewer show them see-through.
#include "engine/Png.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

bool writePNG(const std::filesystem::path& path, const platform::Pixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < size_t(pixels.width) * pixels.height * 4) {
        engine::print("screenshot: nothing to write to " + path.string());
        return false;
    }
    // Encode in memory, then write and close with every result checked: the encoder's own file
    // writer ignores a failed write or close (a full disk), which left an empty file behind and a
    // "saved" message.
    std::vector<unsigned char> png;
    if (!encodePNG(pixels, png)) {
        engine::print("screenshot: cannot encode " + path.string());
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::print("screenshot: cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    size_t done = 0;
    int err = 0;
    while (done < png.size()) {
        ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        ::unlink(path.c_str());  // no partial image left behind
        engine::print("screenshot: cannot write " + path.string() + ": " + std::strerror(err));
        return false;
    }
    return true;
}

}  // namespace engine
