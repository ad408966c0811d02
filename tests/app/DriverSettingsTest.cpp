// The driver's `settings` command on settings files that are not plain files: it must answer with an
// error at once, like the app's own loader, never block on a pipe or read a device without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(DriverSettings, SpecialFilesGiveAnErrorAndAreLeftAlone) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
    } cases[] = {
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
    };
    for (const Case& c : cases) {
        fs::path docs = fs::temp_directory_path() / ("skelmir-drvset-" + std::to_string(::getpid()));
        fs::remove_all(docs);
        fs::create_directories(docs);
        fs::path file = docs / "userSettings.json";
        c.make(file);
        const auto type = fs::symlink_status(file).type();
        // `timeout` turns a driver that blocks into a failure instead of a hung test.
        std::string cmd = "printf 'settings\\nscene\\nquit\\n' | timeout 20 '" + std::string(SKELMIR_DRIVER) +
                          "' --documents '" + docs.string() + "' > '" + (docs.string() + ".out") +
                          "' 2>/dev/null";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": the driver did not end normally";
        std::ifstream out(docs.string() + ".out");
        std::string settings, scene;
        std::getline(out, settings);
        std::getline(out, scene);
        EXPECT_EQ(settings.rfind("error: the settings file cannot be read", 0), 0u)
            << c.what << ": " << settings;
        EXPECT_EQ(scene, "\"scenes.MainMenuScene\"") << c.what;
        EXPECT_EQ(fs::symlink_status(file).type(), type) << c.what << ": the file was replaced";
        fs::remove_all(docs);
        fs::remove(docs.string() + ".out");
    }
}
