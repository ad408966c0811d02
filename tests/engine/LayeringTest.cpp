// The layers depend one way: app -> engine, and the platform implements what the engine declares.
// A header of src/platform or of SDL included from the engine or the app turns an arrow around.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The name a line includes (`#include <NAME>` or `#include "NAME"`), or "" when it includes nothing.
std::string includedName(std::string_view line) {
    auto skipSpace = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipSpace();
    if (line.empty() || line.front() != '#') return "";
    line.remove_prefix(1);
    skipSpace();
    if (line.substr(0, 7) != "include") return "";
    line.remove_prefix(7);
    skipSpace();
    if (line.empty() || (line.front() != '<' && line.front() != '"')) return "";
    char close = line.front() == '<' ? '>' : '"';
    line.remove_prefix(1);
    auto end = line.find(close);
    return end == std::string_view::npos ? "" : std::string(line.substr(0, end));
}

// Every include of a name starting with one of `forbidden` in the .h/.cpp files below `folder`.
std::vector<std::string> includesMatching(const fs::path& folder, const std::vector<std::string>& forbidden) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::string name = includedName(line);
            for (const auto& prefix : forbidden)
                if (!name.empty() && name.rfind(prefix, 0) == 0)
                    found.push_back(fs::relative(entry.path(), SKELMIR_SOURCE_DIR).string() + ": " + name);
        }
    }
    return found;
}

}  // namespace

TEST(Layering, EngineAndAppIncludeNoPlatformOrSdlHeader) {
    const std::vector<std::string> forbidden{"platform/", "SDL"};
    for (const char* layer : {"src/engine", "src/app"}) {
        auto found = includesMatching(fs::path(SKELMIR_SOURCE_DIR) / layer, forbidden);
        std::string all;
        for (const auto& f : found) all += "\n  " + f;
        EXPECT_TRUE(found.empty()) << layer << " reaches into a lower layer:" << all;
    }
}
