#pragma once
// Keeps the documents folder in the browser's local storage. The store works on files as on the
// desktop (temporary file and rename, unreadable files kept aside as NAME.bad); at start the files
// are laid out from the stored entries, and after each frame every file that changed is written back
// as one entry (one setItem, which the browser applies whole), files that went away are removed.
#include <filesystem>
#include <map>
#include <string>

namespace platform {

class WebStorage {
   public:
    explicit WebStorage(std::filesystem::path dir = "/documents");
    const std::filesystem::path& directory() const { return dir_; }
    // Lays the stored entries out as files (once, at start).
    void restore();
    // Writes changed files to storage and drops entries whose file is gone; false when the browser
    // refused a write (full or private mode), which is reported once.
    bool sync();

   private:
    std::filesystem::path dir_;
    std::map<std::string, std::string> stored_;   // file name -> contents as last written
    std::map<std::string, std::string> refused_;  // contents the browser would not take (not retried)
    bool warned_ = false;
};

}  // namespace platform
