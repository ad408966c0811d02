// Start-up, the settings file and the sound switch as a user meets them across runs of the app.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FileSizeLimit.h"
#include "TestApp.h"
#include "engine/Store.h"
#include "globals.h"
#include "libs/sounds.h"
#include "screenshot.h"

namespace fs = std::filesystem;
using testing_support::TestApp;

namespace {

// Reads in binary so that kept-aside files can be compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces any earlier content. The stream closes on return, so the bytes are in the file before
// an app is started on it.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Unlike a lenient parse, this throws when the file is missing or is not valid JSON, which fails
// the calling test.
nlohmann::json settingsOnDisk(TestApp& t) {
    return nlohmann::json::parse(readFile(t.platform().documentsDirectory() / "userSettings.json"));
}

bool printed(TestApp& t, const std::string& part) {
    for (const auto& e : t.platform().log())
        if (e.kind == "print" && e.text.find(part) != std::string::npos) return true;
    return false;
}

// Points the app at a folder the test has prepared, so that start-up meets the files already lying
// there.
platform::HeadlessPlatform::Options withDocuments(const fs::path& docs) {
    platform::HeadlessPlatform::Options o;
    o.documents = docs;
    return o;
}

}  // namespace

TEST(Startup, FirstStartWritesTheTwelveDefaults) {
    TestApp t;
    t.startApp();
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
    auto j = settingsOnDisk(t);
    EXPECT_EQ(j.size(), 12u);
    EXPECT_EQ(j["soundOn"], true);
    EXPECT_EQ(j["panelIsCompactView"], false);
    EXPECT_EQ(j["panelOnRight"], true);
    EXPECT_EQ(j["nav2OBS"], 90);
    EXPECT_EQ(j["VOR2SectorsVisibile"], false);
    EXPECT_TRUE(app::sounds::isSoundOn);
}

// The single stored soundOn switch turns off both effects and music, and play() then answers -1
// without reaching the platform's audio.
TEST(Startup, StoredSoundOffSilencesEffectsAfterARestart) {
    fs::path docs = fs::temp_directory_path() / ("skelmir-sound-" + std::to_string(::getpid()));
    fs::create_directories(docs);
    writeFile(docs / "userSettings.json", R"({"soundOn": false, "HDG": 12.5})");
    {
        TestApp t(withDocuments(docs));
        t.startApp();
        EXPECT_FALSE(app::sounds::isSoundOn);
        EXPECT_FALSE(app::sounds::isMusicOn);
        EXPECT_EQ(app::sounds::play("fail"), -1);
        for (const auto& e : t.platform().log()) EXPECT_NE(e.kind, "sound");
        // A file with keys missing is used as it is: no defaults are filled in.
        EXPECT_EQ(app::settingNumber("nav2OBS", 0), 0);
        // A fraction comes back exactly as stored, which also proves that the file was read and
        // not replaced by defaults.
        EXPECT_EQ(app::settingNumber("HDG", 0), 12.5);
    }
    fs::remove_all(docs);
}

TEST(Startup, UnreadableFilesGiveDefaultsAndAreKeptAside) {
    // Builds the same 10 MB on each run: filler bytes with a letter at every 97th place, such as
    // 'a' at 0 and 't' at 97 (97 % 26 = 19).
    std::string garbage(10 * 1024 * 1024, '\x7f');
    for (int i = 0; i < int(garbage.size()); i += 97) garbage[i] = char('a' + i % 26);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "soundOn = false"},
        {"JSON but not an object", "[true, false]"},
        {"truncated", R"({"soundOn": false, "HDG": 4)"},
        {"empty", ""},
        {"10 MB of garbage", garbage},
    };
    // The cases share one folder name because the process id does not change, so each must begin
    // by clearing it; a .bad file from the case before could otherwise satisfy the check.
    for (const auto& c : cases) {
        fs::path docs = fs::temp_directory_path() / ("skelmir-bad-" + std::to_string(::getpid()));
        fs::remove_all(docs);
        fs::create_directories(docs);
        writeFile(docs / "userSettings.json", c.text);
        {
            TestApp t(withDocuments(docs));
            t.startApp();
            EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene") << c.what;
            EXPECT_EQ(settingsOnDisk(t).size(), 12u) << c.what;
            EXPECT_TRUE(app::sounds::isSoundOn) << c.what;
            // The old content must survive unchanged under the .bad name, while userSettings.json
            // itself already holds the twelve defaults.
            EXPECT_EQ(readFile(docs / "userSettings.json.bad"), c.text) << c.what;
            EXPECT_TRUE(printed(t, "userSettings.json")) << c.what;
        }
        fs::remove_all(docs);
    }
}

TEST(Startup, AFileThatCannotBeReadIsNeverWrittenOver) {
    // A settings file we may not read: the app runs on the defaults and leaves the file alone; a
    // later save keeps the user's bytes aside instead of replacing them. Root reads any file, so
    // there the run happens in a child that gives up root, in a folder that it owns.
    fs::path docs = fs::temp_directory_path() / ("skelmir-noread-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    const std::string mine = R"({"soundOn": false, "HDG": 123})";
    writeFile(docs / "userSettings.json", mine);
    ::chmod((docs / "userSettings.json").c_str(), 0);
    // The child needs to own the folder to rename and create files in it. The settings file itself
    // stays with root and without any rights.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(docs.c_str(), 65534, 65534), 0);
    }
    // Empties the stdio buffers before the fork; otherwise text waiting in them could be written
    // twice, once by each process.
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to be given up first, since a process that has already left root may no
        // longer change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        // Failed expectations in the child would not reach the parent's test result, so problems
        // are collected as bits in the exit code. For example, 6 means wrong defaults (2) and no
        // diagnostic (4); the bits reach 7 at most, so 10 stays distinct.
        int failed = 0;
        {
            TestApp t(withDocuments(docs));
            t.startApp();
            if (t.runtime().scenes().currentName() != "scenes.MainMenuScene") failed |= 1;
            if (!app::sounds::isSoundOn || app::settingNumber("nav2OBS", 0) != 90) failed |= 2;  // defaults
            if (!printed(t, "userSettings.json")) failed |= 4;
            // Changes a value before saving, so that the new file (45) can be told from the user's
            // (123).
            app::settings()["HDG"] = 45;
            app::saveSettings();
        }
        ::_exit(failed);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so this must hold before the code is looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no menu, 2: not the defaults, 4: no diagnostic, 10: setuid";
    // The user's bytes survive beside the file that the later save wrote, as unreadable as they were
    // (to read them back here, as any user, the test gives itself the right first).
    struct stat st {};
    ASSERT_EQ(::stat((docs / "userSettings.json.bad").c_str(), &st), 0);
    // All nine permission bits are still clear, so keeping the file aside did not open it to
    // anyone.
    EXPECT_EQ(st.st_mode & 0777, 0u);
    ::chmod((docs / "userSettings.json.bad").c_str(), 0600);
    EXPECT_EQ(readFile(docs / "userSettings.json.bad"), mine);
    // The new file is the app's own, one it can read back: not a file with the old one's rights.
    ASSERT_EQ(::stat((docs / "userSettings.json").c_str(), &st), 0);
    // Only the owner's read and write bits are required; what group and others may do is left
    // open.
    EXPECT_EQ(st.st_mode & 0600, 0600u);
    EXPECT_EQ(nlohmann::json::parse(readFile(docs / "userSettings.json"))["HDG"], 45);
    fs::remove_all(docs);
}

TEST(Startup, StartUpRemovesTheTemporariesOfSavesThatWereKilled) {
    fs::path docs = fs::temp_directory_path() / ("skelmir-tmps-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    // Obtains a process id that belongs to no running process: the child ends at once, and
    // waitpid() then removes its last trace.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // Makes three leftovers with different numbers; if the id were 4321 they would end in 4321,
    // 1004321 and 2004321. Each holds an unfinished "{", like a save cut short.
    for (int i = 0; i < 3; ++i)
        writeFile(docs / ("userSettings.json.tmp-" + std::to_string(dead + i * 1000000)), "{");
    {
        TestApp t(withDocuments(docs));
        t.startApp();
        for (const auto& e : fs::directory_iterator(docs))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        // The clean-up must not take the real settings file with it: the defaults are written as
        // on any first start.
        EXPECT_EQ(settingsOnDisk(t).size(), 12u);
    }
    fs::remove_all(docs);
}

TEST(Startup, AnEmptyTableIsSavedAsItIs) {
    // "{}" is a table without members: every reader uses its fallback, and a save does not fill in
    // the defaults behind the user's back.
    fs::path docs = fs::temp_directory_path() / ("skelmir-empty-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    writeFile(docs / "userSettings.json", "{}");
    {
        TestApp t(withDocuments(docs));
        t.startApp();
        // 0 is the fallback passed here; 90 would mean that the default had been filled in.
        EXPECT_EQ(app::settingNumber("nav2OBS", 0), 0);
        app::saveSettings();
        EXPECT_EQ(settingsOnDisk(t), nlohmann::json::object());
    }
    fs::remove_all(docs);
}

// Wrong types are dealt with when a value is read, not when the file is loaded. The table in
// memory stays as the user wrote it, so a save puts back even members the app cannot use.
TEST(Startup, MembersOfTheWrongTypeFallBackAndUnknownMembersSurvive) {
    fs::path docs = fs::temp_directory_path() / ("skelmir-types-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    writeFile(docs / "userSettings.json",
              R"({"HDG": "north", "soundOn": 1, "futureKey": {"a": [1, 2.5]}, "count": 3, "ratio": 3.0})");
    {
        TestApp t(withDocuments(docs));
        t.startApp();
        EXPECT_TRUE(app::sounds::isSoundOn);  // 1 is not a boolean: as if absent
        EXPECT_EQ(app::settingNumber("HDG", 0), 0);
        EXPECT_EQ(app::settingBool("soundOn", true), true);
        app::saveSettings();
        std::string text = readFile(docs / "userSettings.json");
        auto j = nlohmann::json::parse(text);
        EXPECT_EQ(j["futureKey"], nlohmann::json::parse(R"({"a": [1, 2.5]})"));
        // 3 and 3.0 are equal as numbers, so the type is checked: an integer must not turn into a
        // float in a load and save, nor the reverse.
        EXPECT_TRUE(j["count"].is_number_integer());
        EXPECT_TRUE(j["ratio"].is_number_float());
        EXPECT_EQ(j["HDG"], "north");  // left as the user had it
    }
    fs::remove_all(docs);
}

// Of these versions, 4.4.2 and 10 get the immersive mode and 4.3 does not. "10" guards against
// comparing versions as text, where it would sort before "4.4". Text that does not parse as a
// version falls back to lowProfile, as "4.x" shows.
TEST(Startup, AndroidSystemUiModeFollowsTheVersion) {
    struct Case {
        const char* version;
        const char* mode;
    } cases[] = {
        {"4.4.2", "immersiveSticky"}, {"4.3", "lowProfile"}, {"10", "immersiveSticky"},
        {"banana", "lowProfile"},     {"", "lowProfile"},    {"4.x", "lowProfile"},
    };
    for (auto c : cases) {
        platform::HeadlessPlatform::Options o;
        o.platformName = "android";
        o.osVersion = c.version;
        TestApp t(o);
        t.startApp();
        EXPECT_EQ(t.platform().systemUiMode, c.mode) << c.version;
        EXPECT_FALSE(t.platform().idleTimer);
        EXPECT_EQ(t.platform().widgetTheme, "widget_theme_android_holo_light");
    }
    // Without a platform name the app runs as on a desktop, where no system UI mode is requested.
    TestApp desktop;
    desktop.startApp();
    EXPECT_EQ(desktop.platform().systemUiMode, "");
    EXPECT_EQ(desktop.platform().widgetTheme, "widget_theme_ios7");
    EXPECT_TRUE(desktop.platform().multitouch);
    EXPECT_TRUE(desktop.platform().statusBarHidden);
    EXPECT_EQ(desktop.runtime().accelerometerInterval(), 60);
}

TEST(Startup, AndroidExitEventEndsTheApp) {
    platform::HeadlessPlatform::Options o;
    o.platformName = "android";
    TestApp t(o);
    t.startApp();
    t.runtime().injectSystem("applicationExit");
    EXPECT_TRUE(t.platform().exitRequested);
}

// The stamp is year, month, day, hour, minute and second joined without padding: 2026, 6, 5, 9, 7,
// 3 gives 202665973. In std::tm years count from 1900 and months from 0, so the stamp has to add
// 1900 and 1.
TEST(Screenshot, FileNameHasTheWindowSizeAndAStampWithoutLeadingZeros) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 5;  // June
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(app::screenshotFileName(1500, 960, t), "1500x960_202665973.png");
    // Here every field after the year has two digits, so the stamp reaches its full 14 characters.
    t.tm_mon = 11;
    t.tm_mday = 23;
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_sec = 59;
    EXPECT_EQ(app::screenshotStamp(t),
              "202612231430"
              "59");
}

// Three good plays of two different effects must cause two loads, since the second "success"
// reuses the loaded sound. The unknown name adds neither a load nor a play.
TEST(Sounds, EachEffectLoadsOnceAndUnknownNamesAreReported) {
    TestApp t;
    t.startApp();
    t.platform().takeLog();
    // Channels 1 and 2 are the ones the streams use, so effects start at 3.
    EXPECT_GE(app::sounds::play("success"), 3);  // never a reserved stream channel
    app::sounds::play("success");
    app::sounds::play("fail");
    EXPECT_EQ(app::sounds::play("trumpet"), -1);
    int loads = 0, plays = 0;
    for (const auto& e : t.platform().takeLog()) {
        if (e.kind == "load") ++loads;
        if (e.kind == "sound") ++plays;
    }
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(plays, 3);
    // This relies on log() still holding messages that takeLog() has already handed out.
    EXPECT_TRUE(printed(t, "sounds: no such sound: trumpet"));
    EXPECT_EQ(t.platform().audio().play(-1), -1);
}

// The first stream takes channel 2 and the next channel 1, so the old one can fade out over 1000
// ms while the new one fades in. Asking again for the stream already playing must not restart it.
TEST(Sounds, StreamsCrossFadeOnAlternatingChannels) {
    TestApp t;
    t.startApp();
    t.platform().takeLog();
    app::sounds::playStream("success");
    app::sounds::playStream("success");  // already playing: nothing
    app::sounds::playStream("fail");
    std::vector<std::string> streams, fades;
    for (const auto& e : t.platform().takeLog()) {
        if (e.kind == "stream") streams.push_back(e.text);
        if (e.kind == "fade") fades.push_back(e.text);
    }
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "sounds/success.wav channel 2 loops -1 fadeIn 1000");
    EXPECT_EQ(streams[1], "sounds/fail.wav channel 1 loops -1 fadeIn 1000");
    ASSERT_EQ(fades.size(), 2u);
    // The fade that goes with starting "fail" is for channel 2, where "success" was playing.
    EXPECT_EQ(fades[1], "channel 2 1000");
    // With music off no stream may start, even when the second argument is true.
    app::sounds::isMusicOn = false;
    app::sounds::playStream("success", true);
    for (const auto& e : t.platform().takeLog()) EXPECT_NE(e.kind, "stream");
}

TEST(Screenshot, TheKeyActsOnReleaseAndSavesAfterATenthOfASecond) {
    TestApp t;
    t.startApp();
    // Looks at the folder anew on each call, so the same check works before and after the save.
    auto pngs = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(t.platform().documentsDirectory()))
            if (e.path().extension() == ".png") ++n;
        return n;
    };
    t.runtime().injectKey("s", engine::KeyPhase::Down);
    t.wait(500);
    EXPECT_EQ(pngs(), 0);  // held down: nothing yet
    t.runtime().injectKey("s", engine::KeyPhase::Up);
    t.wait(50);
    EXPECT_EQ(pngs(), 0);  // saved 100 ms after the capture
    // Now 150 ms have passed since the release, beyond the 100 ms delay.
    t.wait(100);
    EXPECT_EQ(pngs(), 1);
    for (const auto& e : fs::directory_iterator(t.platform().documentsDirectory())) {
        if (e.path().extension() != ".png") continue;
        // rfind() with position 0 can only match at the start, so this tests the prefix and leaves
        // the changing time stamp out.
        EXPECT_EQ(e.path().filename().string().rfind("1500x960_", 0), 0u) << e.path();
    }
}

TEST(Screenshot, AFullDiskIsReportedAndLeavesNoFile) {
    TestApp t;
    t.startApp();
    t.platform().takeLog();
    // Files may grow to 4 KB only, far less than a screenshot: the write fails half-way.
    {
        // The limit object lives to the end of this block. The 200 ms wait must stay inside,
        // because the file is written 100 ms after the capture, not during the key press.
        testing_support::FileSizeLimit full(4096);
        t.key("s");
        t.wait(200);
    }
    bool failed = false;
    // One pass checks both sides: no message may claim success, and at least one must report the
    // failed write.
    for (const auto& e : t.platform().takeLog()) {
        EXPECT_EQ(e.text.find("screenshot saved"), std::string::npos) << e.text;
        failed |= e.kind == "print" && e.text.find("screenshot: cannot write") != std::string::npos;
    }
    EXPECT_TRUE(failed) << "the failure is reported";
    for (const auto& e : fs::directory_iterator(t.platform().documentsDirectory()))
        EXPECT_NE(e.path().extension(), ".png") << "a partial file is left: " << e.path();
}

// Both windows show 2 pixels per unit, so 1500 pixels give 750 units and 2000 give 1000. The
// rebuild waits for resizing to pause: 200 ms after the last event the old view is still there,
// and by 300 ms it has been replaced.
TEST(Relayout, AResizedWindowRebuildsTheCurrentScreenForTheNewVisibleArea) {
    TestApp t;
    t.startApp();
    t.wait(100);
    auto& sm = t.runtime().scenes();
    engine::Group* before = sm.currentScene()->view().get();
    // The backdrop is stretched over the whole visible screen.
    ASSERT_GT(before->numChildren(), 0u);
    EXPECT_NEAR(before->child(0)->contentBounds().width(), 750, 2);
    // The window is made much wider: the visible area grows to 1000 units across.
    t.runtime().setDisplay(engine::Display::letterbox(2000, 960));
    t.runtime().injectSystem("displayResized");
    t.wait(100);
    t.runtime().injectSystem("displayResized");  // still being dragged: waits for it to settle
    t.wait(200);
    EXPECT_EQ(sm.currentScene()->view().get(), before);
    t.wait(100);
    engine::Group* after = sm.currentScene()->view().get();
    EXPECT_NE(after, before);
    EXPECT_EQ(sm.currentName(), "scenes.MainMenuScene");
    EXPECT_NEAR(after->child(0)->contentBounds().width(), 1000, 2);
    // The old view must have left the parent group; otherwise both screens would be in it
    // together.
    EXPECT_EQ(t.runtime().scenes().currentScene()->view()->parent()->numChildren(), 1u);
}
