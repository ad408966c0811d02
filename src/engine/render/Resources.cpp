/*
 * Resolves asset names to file paths, asking the platform afresh on each relative lookup; only the
 * fallback folder is cached.
 */
#include "engine/render/Resources.h"

#include "engine/Platform.h"
#include "engine/Runtime.h"

namespace fs = std::filesystem;

namespace engine {

fs::path defaultResourceRoot() {
    // Worked out on the first call and kept, so a data folder created later goes unnoticed.
    static const fs::path root = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            fs::path beside = exe.parent_path() / "data";
            if (fs::is_directory(beside / "images", ec)) return beside;
        }
#ifdef SKELMIR_DATA_DIR
        return fs::path(SKELMIR_DATA_DIR);
#else
        // After a failed link read exe is empty, giving plain "data", relative to the working
        // directory.
        return exe.parent_path() / "data";
#endif
    }();
    return root;
}

fs::path resourceRoot() {
    if (Runtime::hasCurrent()) {
        if (platform::Platform* p = Runtime::current().platform()) {
            fs::path dir = p->resourceDirectory();
            if (!dir.empty()) return dir;
        }
    }
    return defaultResourceRoot();
}

fs::path resourcePath(const std::string& relative) {
    fs::path p(relative);
    if (p.is_absolute()) return p;
    return resourceRoot() / p;
}

}  // namespace engine
