#pragma once
// Small pictures written to a temporary folder for the tests that draw them, one folder per process
// (the tests run in parallel), removed when the process ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/Platform.h"
#include "engine/Png.h"
#include "engine/render/ImageCache.h"

namespace testing_support {

struct Rgb {
    double r, g, b;
};
inline const Rgb kBlack{0, 0, 0}, kWhite{1, 1, 1};

// A w x h picture whose pixel (x, y) has the colour f(x, y), as NAME in that folder; gives its path.
inline std::string writeImage(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& f) {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("skelmir-render-test-" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    const std::filesystem::path& dir = folder.path;
    std::filesystem::create_directories(dir);
    platform::Pixels px;
    px.width = w;
    px.height = h;
    px.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = f(x, y);
            uint8_t* p = &px.rgba[size_t(y * w + x) * 4];
            p[0] = uint8_t(c.r * 255);
            p[1] = uint8_t(c.g * 255);
            p[2] = uint8_t(c.b * 255);
            p[3] = 255;
        }
    std::filesystem::path path = dir / name;
    EXPECT_TRUE(engine::writePNG(path, px));
    engine::render::ImageCache::instance().clear();
    return path.string();
}

}  // namespace testing_support
