#pragma once
// JSON table store in the documents directory. Saving is atomic (temporary file, flush, rename), so an
// interrupted save leaves either the old or the new file whole. Loading gives nothing when there is no
// file or it is not a readable JSON object; an unreadable file is kept beside as NAME.bad.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::store {

using Table = nlohmann::ordered_json;

void setDirectory(const std::filesystem::path& dir);
std::filesystem::path directory();
bool save(const Table& table, const std::string& fileName);
std::optional<Table> load(const std::string& fileName);
// Parses text as a table; nothing when it is not a JSON object (reason filled in).
std::optional<Table> parse(const std::string& text, std::string* reason = nullptr);

}  // namespace engine::store
