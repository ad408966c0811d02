// Runs every driver script in tests/e2e/scripts (or in the folder SKELMIR_DRIVER_SCRIPTS names)
// through the real skelmir-driver binary. CTest lists the scripts each time it runs
// (DriverScripts.cmake.in), so a new file is a new test without building anything again.
//
// Script format, one item per line:
//   COMMAND            a driver command; its one-line answer is checked by the lines that follow it
//   = TEXT             the answer is exactly TEXT
//   ~ REGEX            the answer contains a match of REGEX (ECMAScript syntax)
//   ! TEXT             the answer does not contain TEXT
//   #args ARGS         (before the first command) extra driver arguments, e.g. --platform android
//   #file NAME TEXT    (before the first command) writes TEXT to NAME in the documents folder
//   #exit              the driver must end by itself (the app asked to exit) at the last command
//   # ...              a comment
// A command without checks must not answer "error:...".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
// GCC 12's <regex> copies a state's matcher out of a union that, under AddressSanitizer's
// use-after-scope checks at -O1, it cannot see initialised, and warns in its own header (later
// releases of the library no longer do): only that header is spared the warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Step {
    std::string command;
    std::vector<std::pair<char, std::string>> checks;
    int line = 0;
};

struct Script {
    std::string args;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<Step> steps;
    bool expectExit = false;
};

Script parse(const fs::path& path) {
    Script s;
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        if (line.rfind("#args ", 0) == 0) {
            s.args += " " + line.substr(6);
            continue;
        }
        if (line.rfind("#file ", 0) == 0) {
            auto rest = line.substr(6);
            auto sp = rest.find(' ');
            s.files.emplace_back(rest.substr(0, sp), sp == std::string::npos ? "" : rest.substr(sp + 1));
            continue;
        }
        if (line == "#exit") {
            s.expectExit = true;
            continue;
        }
        if (line[0] == '#') continue;
        if ((line[0] == '=' || line[0] == '~' || line[0] == '!') && line.size() >= 2 && line[1] == ' ') {
            if (!s.steps.empty()) s.steps.back().checks.emplace_back(line[0], line.substr(2));
            continue;
        }
        s.steps.push_back({line, {}, n});
    }
    return s;
}

fs::path scriptFolder() {
    const char* dir = std::getenv("SKELMIR_DRIVER_SCRIPTS");
    return dir && *dir ? fs::path(dir) : fs::path(SKELMIR_SOURCE_DIR) / "tests/e2e/scripts";
}

std::vector<std::string> scripts() {
    std::vector<std::string> out;
    fs::path dir = scriptFolder();
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".drv") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    if (out.empty()) out.push_back("");
    return out;
}

class DriverScript : public ::testing::TestWithParam<std::string> {};

TEST_P(DriverScript, Passes) {
    if (GetParam().empty()) GTEST_SKIP() << "no driver scripts yet";
    fs::path scriptPath = scriptFolder() / (GetParam() + ".drv");
    Script s = parse(scriptPath);
    fs::path docs =
        fs::temp_directory_path() / ("skelmir-drv-" + GetParam() + "-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    for (const auto& [name, text] : s.files) std::ofstream(docs / name) << text;
    fs::path input = docs / "commands.txt", output = docs / "answers.txt";
    {
        std::ofstream cmds(input);
        for (const auto& st : s.steps) cmds << st.command << "\n";
    }
    std::string cmd = std::string("'") + SKELMIR_DRIVER + "' --documents '" + docs.string() + "'" + s.args +
                      " < '" + input.string() + "' > '" + output.string() + "' 2>/dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "driver crashed running " << scriptPath;
    std::ifstream ans(output);
    std::vector<std::string> answers;
    for (std::string l; std::getline(ans, l);) answers.push_back(l);
    size_t expected = s.steps.size();
    if (s.expectExit) {
        EXPECT_EQ(answers.size(), expected) << "the driver should have ended at the last command";
    } else {
        ASSERT_EQ(answers.size(), expected) << "one answer per command";
    }
    for (size_t i = 0; i < std::min(answers.size(), s.steps.size()); ++i) {
        const auto& st = s.steps[i];
        const auto& a = answers[i];
        std::string where = scriptPath.filename().string() + ":" + std::to_string(st.line) + " `" +
                            st.command + "` answered " + a.substr(0, 400);
        if (st.checks.empty()) {
            EXPECT_NE(a.rfind("error:", 0), 0u) << where;
        }
        for (const auto& [kind, text] : st.checks) {
            if (kind == '=') {
                EXPECT_EQ(a, text) << where;
            } else if (kind == '~') {
                EXPECT_TRUE(std::regex_search(a, std::regex(text)))
                    << where << "\n expected to match " << text;
            } else {
                EXPECT_EQ(a.find(text), std::string::npos) << where << "\n must not contain " << text;
            }
        }
    }
    fs::remove_all(docs);
}

INSTANTIATE_TEST_SUITE_P(Scripts, DriverScript, ::testing::ValuesIn(scripts()), [](const auto& info) {
    return info.param.empty() ? std::string("none") : info.param;
});

}  // namespace
