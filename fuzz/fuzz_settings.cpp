// Feeds arbitrary bytes to the settings loader as if they were the file on disk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/Store.h"
#include "globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        // tmpfs where there is one: the loader syncs every write.
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto d = base / ("skelmir-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        engine::store::setDirectory(d);
        engine::setPrintEnabled(false);
        engine::setWarningsEnabled(false);  // every unusable input is a warning
        return d;
    }();
    // Each input starts from an empty folder: the files kept aside by earlier inputs are never
    // overwritten, so they would pile up.
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    {
        std::ofstream out(dir / app::kSettingsFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    app::loadSettings();
    // Every reader must cope with whatever was loaded.
    (void)app::settingBool("soundOn", true);
    (void)app::settingNumber("HDG", 0);
    (void)app::settingString("nav1DispType", "HSI");
    app::saveSettings();
    auto back = engine::store::load(app::kSettingsFile);
    if (!back || !back->is_object()) __builtin_trap();  // what we save must load again
    return 0;
}
