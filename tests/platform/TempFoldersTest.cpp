// Tests clean up after themselves: a run leaves no folders in the temporary directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(TempFolders, ImageAndSoundTestsLeaveNoFoldersBehind) {
    // This same test program, running the tests that make folders, in a child whose pid names them.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execl("/proc/self/exe", "platform_tests",
                "--gtest_filter=Density/RenderScene.Images*:SdlPlatformTest.SoundFallsBack*", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the tests themselves failed";
    const std::string pid = std::to_string(child);
    for (const char* prefix : {"skelmir-render-test-", "skelmir-audio-test-"}) {
        fs::path left = fs::temp_directory_path() / (prefix + pid);
        EXPECT_FALSE(fs::exists(left)) << left;
        std::error_code ec;
        fs::remove_all(left, ec);
    }
}
