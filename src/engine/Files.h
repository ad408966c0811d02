#pragma once
// Writing the user's files without harming anything already there. The settings store and the
// screenshot writer share these rules:
// - a file is replaced as one step: the new bytes go to a temporary file beside it, created afresh
//   (never opened through a link, never an existing file), made durable, then renamed over the name;
//   until then the old file is untouched, and after a failure only our own temporary file is removed;
// - only a regular file (or a name that is free) is replaced: a folder, a device or a pipe is refused;
// - a symbolic link that the user made is followed, so the file it points at is the one replaced and
//   the link stays as it is; a link made by someone else is refused;
// - a file set aside goes to NAME.bad, or NAME.bad.N with the first free N: never over another one.
// The folder a file lives in is held open from the moment it is found, so renaming a folder on the
// way meanwhile cannot redirect what is written.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

struct Rules {
    // The folder must belong to the user the app runs as (the settings folder: anyone else who owns
    // it could plant links or read what we write).
    bool ownFolder = false;
};

// Where a file really lives once the links to it are followed: its folder, held open, and its name.
class Place {
   public:
    Place() = default;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }  // the real file, for messages
    bool exists() const { return exists_; }
    mode_t mode() const { return mode_; }  // permission bits of the file there (when it exists)

   private:
    friend struct Finder;
    int folder_ = -1;
    std::string name_;
    std::filesystem::path path_;
    bool exists_ = false;
    mode_t mode_ = 0;
};

enum class Found {
    Yes,       // place is set; the name may be free (place.exists() tells)
    NoFolder,  // the folder it would live in does not exist, or a file stands in its place
    Refused,   // not something we may read or replace (why says what it is)
};

// Finds where `file` is, following up to eight links that the user (or root) made.
Found locate(const std::filesystem::path& file, const Rules& rules, Place& place, std::string& why);

// Replaces the file at place with data (see above); false with why.
bool replace(const Place& place, std::string_view data, std::string& why);

// Locates and replaces in one call; a missing folder is a failure.
bool writeFile(const std::filesystem::path& file, std::string_view data, const Rules& rules,
               std::string& why);

// Renames the file at place to NAME.bad (or NAME.bad.N), never over an existing file; the name it
// now has, or nothing (why says why).
std::optional<std::string> keepAside(const Place& place, std::string& why);

enum class Read { Ok, Absent, Failed, TooLarge };
// Reads the whole regular file at place, up to maxSize bytes (more is TooLarge).
Read read(const Place& place, std::uintmax_t maxSize, std::string& out, std::string& why);

// An errno value in a few words a user can read ("disk full", "no permission").
std::string describe(int err);

// The user's home folder: $HOME, or the password database's entry for the user when HOME is unset
// or empty; empty when neither gives one.
std::filesystem::path homeFolder();

}  // namespace engine::files
