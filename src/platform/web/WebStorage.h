#pragma once
// Keeps the documents folder in the browser's local storage. The store works on files as on the
// desktop (temporary file and rename, unreadable files kept aside as NAME.bad); at start the files
// are laid out from the stored entries, and each file the store says it wrote or moved
// (engine::store's change observer) is written back after the frame as one entry (one setItem,
// which the browser applies whole), or its entry removed when the file is gone. Nothing else is
// read or compared, so a still page costs nothing here however large the files.
#include <filesystem>
#include <set>
#include <string>

namespace platform {

class WebStorage {
   public:
    explicit WebStorage(std::filesystem::path dir = "/documents");
    const std::filesystem::path& directory() const { return dir_; }
    // Lays the stored entries out as files (once, at start).
    void restore();
    // The store wrote, moved or removed this file: it goes to storage with the next sync.
    void changed(const std::filesystem::path& file);
    bool hasChanges() const { return !dirty_.empty(); }
    // Writes the changed files to storage and drops entries whose file is gone; false when the
    // browser refused a write (full or private mode), which is reported once.
    bool sync();

   private:
    std::filesystem::path dir_;
    std::set<std::string> dirty_;
    bool warned_ = false;
};

}  // namespace platform
