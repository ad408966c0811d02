#pragma once
// PNG files of captured frames: the app's screenshots, the driver's and the tests' pictures.
#include <filesystem>
#include <vector>

namespace platform {
struct Pixels;
}

namespace engine {

// Writes pixels as an RGB PNG; false on failure, said through print.
bool writePNG(const std::filesystem::path& path, const platform::Pixels& pixels);
// The same PNG in memory; false when there is nothing to encode.
bool encodePNG(const platform::Pixels& pixels, std::vector<unsigned char>& png);

}  // namespace engine
