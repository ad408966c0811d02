#pragma once
// Where the runtime asset tree (images/, sounds/, content/, fonts/) lives.
#include <filesystem>
#include <string>

namespace engine {

// The asset tree without asking the platform: a data/ folder beside the executable when it holds
// images, else the tree the build made (SKELMIR_DATA_DIR).
std::filesystem::path defaultResourceRoot();
// The asset tree in use: the current runtime's platform resourceDirectory() when it gives one,
// otherwise defaultResourceRoot().
std::filesystem::path resourceRoot();
// A path of the asset tree ("images/foo.png") as a file path; absolute paths are kept as they are.
std::filesystem::path resourcePath(const std::string& relative);

}  // namespace engine
