// The layers depend one way: app -> engine, and the platform implements what the engine declares.
// A header of src/platform or of SDL included from the engine or the app turns an arrow around.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every include of `forbidden` (a regex on the included name) in the .h/.cpp files below `folder`.
std::vector<std::string> includesMatching(const fs::path& folder, const std::regex& forbidden) {
    std::vector<std::string> found;
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include) && std::regex_search(m[1].str(), forbidden))
                found.push_back(fs::relative(entry.path(), SKELMIR_SOURCE_DIR).string() + ": " + m[1].str());
    }
    return found;
}

}  // namespace

TEST(Layering, EngineAndAppIncludeNoPlatformOrSdlHeader) {
    const std::regex forbidden(R"(^(platform/|SDL))");
    for (const char* layer : {"src/engine", "src/app"}) {
        auto found = includesMatching(fs::path(SKELMIR_SOURCE_DIR) / layer, forbidden);
        std::string all;
        for (const auto& f : found) all += "\n  " + f;
        EXPECT_TRUE(found.empty()) << layer << " reaches into a lower layer:" << all;
    }
}
