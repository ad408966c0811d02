// What the driver takes from its user: numbers in decimal as whole tokens, lines without NUL bytes,
// options in their exact form, a script it can read, and the real reason for a refused value.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test runs the built driver as a process of its own through the shell, with its input,
// output and errors in files of a temporary folder. The run is handed back as exit status, answer
// lines and error text. Commands are answered by one line each, in order, so the tests find an
// answer by its command's index.
struct DriverRun {
    int status = -1;  // the exit status; -1 when the driver did not end by itself
    std::vector<std::string> answers;
    std::string stderrText;
};

struct DriverInput : ::testing::Test {
    fs::path dir;
    DriverInput() {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("skelmir-drvin-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "docs");
    }
    ~DriverInput() override { fs::remove_all(dir); }

    // Runs the driver on these bytes as its standard input.
    DriverRun run(const std::string& input, const std::string& args = "") {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the shell opens the file. Binary mode passes them unchanged.
        std::ofstream(dir / "in", std::ios::binary) << input;
        // The arguments go in unquoted so that the shell splits them into words; a caller quotes a
        // value that holds spaces. Standard input is the file even when a script is given.
        std::string cmd = "timeout 30 '" + std::string(SKELMIR_DRIVER) + "' --documents '" +
                          (dir / "docs").string() + "' " + args + " < '" + (dir / "in").string() + "' > '" +
                          (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
        DriverRun r;
        int s = std::system(cmd.c_str());
        // timeout exits with 124 when it had to stop the driver, so that status and death by a
        // signal both leave -1.
        if (WIFEXITED(s) && WEXITSTATUS(s) != 124) r.status = WEXITSTATUS(s);
        std::ifstream out(dir / "out");
        for (std::string line; std::getline(out, line);) r.answers.push_back(line);
        std::ifstream err(dir / "err");
        std::stringstream ss;
        ss << err.rdbuf();
        r.stderrText = ss.str();
        return r;
    }
};

}  // namespace

TEST_F(DriverInput, NumbersAreDecimalWholeTokensAndLinesHoldNoNul) {
    struct Case {
        // A std::string with its length given, since a NUL would end a C string: "tap 1", the NUL
        // and "2 3" make 9 bytes. The literal is split because \0 followed by 2 would be read as
        // one octal escape.
        std::string line;
        const char* answer;  // the answer, or its beginning when it ends in "..."
    } cases[] = {
        {std::string("tap 1\0"
                     "2 3",
                     9),
         "error: the line holds a NUL character"},
        {std::string("wait 10\0", 8), "error: the line holds a NUL character"},
        {"wait 0x10", "error: ..."},
        {"wait 16ms", "error: ..."},
        {"wait inf", "error: ..."},
        {"tap nan 3", "error: ..."},
        {"tap +-5 3", "error: ..."},
        {"tap 5 .", "error: ..."},
        {"wait 16", "ok"},
        {"wait 1.5e1", "ok"},
        {"tap +5 -7", "ok"},
        {"tap .5 3.", "ok"},
        {"touch down 0x1 10 10", "error: ..."},
    };
    std::string input;
    for (const Case& c : cases) input += c.line + "\n";
    DriverRun r = run(input + "quit\n");
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // One answer more than the cases, for quit: a refused line does not end the run.
    ASSERT_EQ(r.answers.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string want = cases[i].answer;
        const std::string& got = r.answers[i];
        // "error: ..." is cut to "error: ", and rfind from position 0 matches only at the start of
        // the answer.
        if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
            EXPECT_EQ(got.rfind(want.substr(0, want.size() - 3), 0), 0u) << i << ": " << got;
        else
            EXPECT_EQ(got, want) << i;
    }
}

TEST_F(DriverInput, OptionsAreTakenInTheirExactFormOnly) {
    struct Case {
        const char* args;
        bool runs;
    } cases[] = {
        {"--window 16x16junk", false}, {"--window 16x", false},     {"--window x16", false},
        {"--window 1500x-960", false}, {"--window 0x0", false},     {"--window ' 800x600'", false},
        {"--window 800x600", true},    {"--seed 0x10", false},      {"--seed 4294967296", false},
        {"--seed -1", false},          {"--seed 4294967295", true}, {"--seed 7", true},
    };
    // A refused option ends the run with status 2 before any command is answered. The seeds meet
    // the limit of 32 bits from both sides: 4294967295 runs, 4294967296 does not.
    for (const Case& c : cases) {
        DriverRun r = run("scene\nquit\n", c.args);
        if (c.runs) {
            EXPECT_EQ(r.status, 0) << c.args << ": " << r.stderrText;
            EXPECT_EQ(r.answers.size(), 2u) << c.args;
        } else {
            EXPECT_EQ(r.status, 2) << c.args;
            EXPECT_TRUE(r.answers.empty()) << c.args;
            EXPECT_NE(r.stderrText.find("usage"), std::string::npos) << c.args << ": " << r.stderrText;
        }
    }
}

TEST_F(DriverInput, AScriptThatCannotBeReadEndsWithAFailure) {
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "secret.drv") << "scene\nquit\n";
    ::chmod((dir / "secret.drv").c_str(), 0);
    struct Case {
        std::string script;
        const char* says;
    } cases[] = {
        {(dir / "folder").string(), "it is a folder"},
        {(dir / "missing.drv").string(), "No such file"},
        {(dir / "secret.drv").string(), "Permission denied"},
    };
    for (const Case& c : cases) {
        if (c.script.find("secret") != std::string::npos && ::geteuid() == 0) continue;  // root reads it
        DriverRun r = run("", "--script '" + c.script + "'");
        EXPECT_NE(r.status, 0) << c.script;
        EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << c.script << ": " << r.stderrText;
        EXPECT_TRUE(r.answers.empty()) << c.script;
    }
    std::ofstream(dir / "ok.drv") << "scene\n";
    // The script has no quit and standard input is empty, so reaching the script's end must itself
    // finish the run with status 0.
    DriverRun r = run("", "--script '" + (dir / "ok.drv").string() + "'");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.answers, std::vector<std::string>{"\"scenes.MainMenuScene\""});
}

TEST_F(DriverInput, ARefusedValueIsAnsweredWithTheRealReason) {
    // Opening a pipe for writing blocks until something reads it. A driver that tried would hang
    // until the timeout and leave status -1.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    DriverRun r = run(
        "goto scenes.LateralNavScene\nwait 700\nset HDG \"x\"\nset turnRate 0.3\nset nosuch 1\nset HDG 90\n"
        "screenshot " +
        (dir / "pipe.png").string() + "\nquit\n");
    ASSERT_EQ(r.status, 0) << "the driver blocked or failed: " << r.stderrText;
    ASSERT_EQ(r.answers.size(), 8u);
    EXPECT_EQ(r.answers[2], "error: cannot set HDG: a heading in degrees is needed");
    // 0.3 lies within the range but is no multiple of 0.5.
    EXPECT_EQ(r.answers[3], "error: cannot set turnRate: the turn rate is from -2.5 to 2.5 in steps of 0.5");
    EXPECT_EQ(r.answers[4], "error: the screen has no field nosuch");
    // The same field takes a number, so the refusal above was about the value.
    EXPECT_EQ(r.answers[5], "ok");
    EXPECT_EQ(r.answers[6],
              "error: cannot write " + (dir / "pipe.png").string() + ": it is a pipe, not a regular file");
    // The pipe must still be there, not replaced by an image file.
    EXPECT_EQ(fs::symlink_status(dir / "pipe.png").type(), fs::file_type::fifo);
}
