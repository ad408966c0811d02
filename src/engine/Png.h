#pragma once
// PNG files of captured frames: the app's screenshots, the driver's and the tests' pictures.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"

namespace platform {
struct Pixels;
}

namespace engine {

// Writes pixels as an RGB PNG, replacing a regular file there only once the new one is whole (the
// rules of engine/Files.h); false on failure, with the reason in a few words in why.
bool writePNG(const std::filesystem::path& path, const platform::Pixels& pixels, std::string* why = nullptr,
              const files::Rules& rules = {});
// The same PNG in memory; false when there is nothing to encode.
bool encodePNG(const platform::Pixels& pixels, std::vector<unsigned char>& png);

}  // namespace engine
