#pragma once
// PNG files of captured frames: the app's screenshots, the driver's and the tests' pictures.
#include <filesystem>

#include "engine/Platform.h"

namespace engine {

// Writes pixels as an RGB PNG; false on failure, said through print.
bool writePNG(const std::filesystem::path& path, const platform::Pixels& pixels);

}  // namespace engine
