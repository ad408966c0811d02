#pragma once
// JSON table store in the documents directory. Saving is atomic (temporary file, flush, rename), so an
// interrupted save leaves either the old or the new file whole. Loading gives nothing when there is no
// file, when it cannot be read, or when it is not a JSON object. A file that reads but does not parse is
// kept beside as NAME.bad; a file that cannot be read at all (no permission, an I/O error) is left
// where it is, and the next save of that name keeps it aside before it writes, so no bytes of the
// user's are ever written over.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::store {

using Table = nlohmann::ordered_json;

enum class LoadStatus {
    Loaded,
    Absent,      // there is no such file: a first run
    Unreadable,  // it exists but cannot be read; it is left untouched
    KeptAside,   // it was read but is not a table; it now lies beside as NAME.bad
};

// Where the files are: the folder set (an empty one: nowhere, nothing is saved), or else the default.
void setDirectory(const std::filesystem::path& dir);
void useDefaultDirectory();
// Told the path of every file the store has just written or moved in its folder (a save, a file
// kept aside), both names of a move; the browser keeps its copy of the folder from these instead of
// comparing the files. One observer; an empty function removes it.
void setChangeObserver(std::function<void(const std::filesystem::path&)> observer);
std::filesystem::path directory();
// $XDG_DATA_HOME/skelmir, or ~/.local/share/skelmir (the home folder from the password database when
// HOME is unset); empty when there is no home folder at all, never a folder that others share.
std::filesystem::path defaultDirectory();
// Saves table as fileName; false when it could not, with the reason in a few words in why (for the
// user: "disk full"). The folder must belong to the user; a link in place of the file is saved
// through, beside its target; a folder, device or pipe in its place is left alone and refused.
bool save(const Table& table, const std::string& fileName, std::string* why = nullptr);
// The same with the file's text as the caller made it (the JSON of a table): a store that keeps its
// text in pieces writes it without building the whole table again.
bool saveText(const std::string& text, const std::string& fileName, std::string* why = nullptr);
std::optional<Table> load(const std::string& fileName, LoadStatus* status = nullptr);
// A stored file's text, read with the checks load makes: a regular file (never a device or a pipe,
// which could block or never end) of a size a table can have. Nothing when there is no such file
// (reason left empty) or it cannot be read (reason says why). Reading leaves the file as it is.
std::optional<std::string> readText(const std::filesystem::path& file, std::string* reason = nullptr);
// Parses text as a table, in time linear in its length and keeping the members' order; nothing when
// it is not a JSON object (reason filled in).
std::optional<Table> parse(const std::string& text, std::string* reason = nullptr);
// Removes the NAME.tmp-PID (and NAME.tmp-PID-N) files that processes killed during a save left behind. A file
// whose process still runs may be a save in progress and is kept. Gives how many were removed.
int removeStaleTemporaries(const std::string& fileName);

}  // namespace engine::store
