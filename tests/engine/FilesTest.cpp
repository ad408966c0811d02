// The files the settings store and the screenshot writer must never harm: links planted where a
// temporary file goes, a folder of another user, the user's own links, earlier kept-aside files,
// pipes and devices in place of a file, and an earlier screenshot when a new one fails.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "FileSizeLimit.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Store.h"

namespace fs = std::filesystem;
using engine::store::Table;

namespace {

const std::string kSettings = "userSettings.json";

struct FilesTest : ::testing::Test {
    fs::path dir, docs;
    std::vector<std::string> printed;

    FilesTest() {
        dir = fs::temp_directory_path() / ("skelmir-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        docs = dir / "docs";
        fs::create_directories(docs);
        engine::store::setDirectory(docs);
        engine::setPrintSink([this](const std::string& s) { printed.push_back(s); });
    }
    ~FilesTest() override {
        engine::setPrintSink(nullptr);
        fs::remove_all(dir);
    }
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool said(const std::string& part) const {
        for (const auto& p : printed)
            if (p.find(part) != std::string::npos) return true;
        return false;
    }
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
    static Table table(int hdg) { return Table{{"soundOn", true}, {"HDG", hdg}}; }
    static platform::Pixels noise(int w, int h) {
        platform::Pixels px;
        px.width = w;
        px.height = h;
        px.rgba.resize(size_t(w) * h * 4);
        std::mt19937 rng(3);
        for (auto& b : px.rgba) b = uint8_t(rng());
        return px;
    }
};

// Sets an environment variable for one test, and puts it back.
struct EnvVar {
    std::string name, old;
    bool had;
    EnvVar(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (o) old = o;
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~EnvVar() {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

}  // namespace

TEST_F(FilesTest, WithoutHomeTheFolderIsTheAccountsOwnNeverASharedOne) {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    struct passwd* pw = ::getpwuid(::geteuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const fs::path expected = fs::path(pw->pw_dir) / ".local" / "share" / "skelmir";
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        EnvVar h("HOME", home);
        EXPECT_EQ(engine::store::defaultDirectory(), expected) << (home ? "HOME empty" : "HOME unset");
    }

    // An account without an entry and without HOME has nowhere to keep its files: nothing is saved,
    // and nothing goes to the shared temporary folder instead. Only root can become such a user.
    if (::geteuid() != 0) return;
    uid_t nobody = 54321;
    while (::getpwuid(nobody)) ++nobody;
    const fs::path shared = fs::temp_directory_path() / "skelmir";
    const bool sharedBefore = fs::exists(shared);
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(10);
        ::unsetenv("HOME");
        engine::store::useDefaultDirectory();
        int failed = 0;
        if (!engine::store::defaultDirectory().empty()) failed |= 1;
        std::string why;
        if (engine::store::save(table(1), kSettings, &why)) failed |= 2;
        if (why.find("no home folder") == std::string::npos) failed |= 4;
        ::_exit(failed);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a folder anyway, 2: saved, 4: no reason given, 10: setuid";
    if (!sharedBefore) {
        EXPECT_FALSE(fs::exists(shared));
    }
}

TEST_F(FilesTest, TemporaryFilesAreMadeAfreshAndNeverThroughALink) {
    // Someone plants links where the temporary files of this process will go: a save or a screenshot
    // must not write through them.
    const fs::path victim = dir / "victim.txt";
    write(victim, "precious");
    const std::string pid = std::to_string(::getpid());
    fs::create_symlink(victim, docs / (kSettings + ".tmp-" + pid));
    fs::create_symlink(victim, docs / ("shot.png.tmp-" + pid));

    ASSERT_TRUE(engine::store::save(table(90), kSettings));
    ASSERT_TRUE(engine::writePNG(docs / "shot.png", noise(8, 8)));
    EXPECT_EQ(read(victim), "precious");
    auto back = engine::store::load(kSettings);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["HDG"], 90);
    EXPECT_EQ(read(docs / "shot.png").substr(1, 3), "PNG");
    // The planted links are left as they were, and none of our own temporaries stays behind.
    EXPECT_EQ(names(docs), (std::vector<std::string>{"shot.png", "shot.png.tmp-" + pid, kSettings,
                                                     kSettings + ".tmp-" + pid}));
}

TEST_F(FilesTest, NewFilesTakeTheUmaskAndReplacedOnesKeepTheirMode) {
    const mode_t saved = ::umask(077);
    ASSERT_TRUE(engine::store::save(table(1), kSettings));
    EXPECT_EQ(modeOf(docs / kSettings), 0600u);
    ::umask(022);
    ASSERT_TRUE(engine::store::save(table(2), kSettings));
    EXPECT_EQ(modeOf(docs / kSettings), 0600u) << "the file it replaced was private";
    ASSERT_TRUE(engine::writePNG(docs / "new.png", noise(4, 4)));
    EXPECT_EQ(modeOf(docs / "new.png"), 0644u);
    ::chmod((docs / "new.png").c_str(), 0640);
    ASSERT_TRUE(engine::writePNG(docs / "new.png", noise(4, 4)));
    EXPECT_EQ(modeOf(docs / "new.png"), 0640u);
    // A umask that leaves nothing (the browser build reports 0777) still gives a file its owner can
    // read back.
    ::umask(0777);
    ASSERT_TRUE(engine::writePNG(docs / "private.png", noise(4, 4)));
    EXPECT_EQ(modeOf(docs / "private.png"), 0600u);
    ::umask(saved);
}

TEST_F(FilesTest, AFolderOfAnotherUserIsRefused) {
    // Root gives a folder away; anyone else finds one that is not theirs but that they may write in.
    fs::path theirs = docs;
    const std::string name = "skelmir-files-test-" + std::to_string(::getpid()) + ".json";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        write(theirs / name, R"({"HDG": 7})");  // what they keep there is not read either
    } else {
        struct stat st {};
        theirs = "/tmp";
        if (::stat(theirs.c_str(), &st) != 0 || st.st_uid == ::geteuid() ||
            ::access(theirs.c_str(), W_OK) != 0)
            GTEST_SKIP() << "no folder of another user to write in";
    }
    engine::store::setDirectory(theirs);
    const bool hadOne = fs::exists(theirs / name);
    const std::string before = hadOne ? read(theirs / name) : "";

    std::string why;
    EXPECT_FALSE(engine::store::save(table(3), name, &why));
    EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
    EXPECT_TRUE(said(name) && said("another user"));
    engine::store::LoadStatus status{};
    EXPECT_FALSE(engine::store::load(name, &status));
    EXPECT_EQ(status, engine::store::LoadStatus::Unreadable);
    EXPECT_EQ(fs::exists(theirs / name), hadOne);
    if (hadOne) {
        EXPECT_EQ(read(theirs / name), before);
    } else {
        fs::remove(theirs / name);
    }
}

TEST_F(FilesTest, ALinkedSettingsFileIsSavedThroughItsLink) {
    const fs::path mine = dir / "mine";
    fs::create_directories(mine);
    struct Case {
        const char* what;
        fs::path target;  // as written in the link
        const char* before;
        bool saved;
    } cases[] = {
        {"a link to a file of the user's", mine / "settings.json", R"({"HDG": 1})", true},
        {"a relative link", "../mine/settings.json", R"({"HDG": 1})", true},
        {"a dangling link", mine / "new.json", nullptr, true},
        {"a link into a missing folder", dir / "gone" / "settings.json", nullptr, false},
    };
    for (const Case& c : cases) {
        printed.clear();
        const fs::path real = c.target.is_absolute() ? c.target : docs / c.target;
        if (c.before) write(real, c.before);
        fs::create_symlink(c.target, docs / kSettings);
        std::string why;
        EXPECT_EQ(engine::store::save(table(42), kSettings, &why), c.saved) << c.what << ": " << why;
        // The link stays the user's link, pointing where it did.
        ASSERT_TRUE(fs::is_symlink(docs / kSettings)) << c.what;
        EXPECT_EQ(fs::read_symlink(docs / kSettings), c.target) << c.what;
        if (c.saved) {
            EXPECT_EQ(Table::parse(read(real))["HDG"], 42) << c.what;
            EXPECT_EQ(names(real.parent_path()).size(), 1u) << c.what << ": something left beside the target";
        } else {
            EXPECT_FALSE(fs::exists(real)) << c.what;
            EXPECT_NE(why.find("folder that does not exist"), std::string::npos) << c.what << ": " << why;
            EXPECT_TRUE(said(kSettings)) << c.what;
        }
        EXPECT_EQ(names(docs), std::vector<std::string>{kSettings}) << c.what;
        fs::remove(docs / kSettings);
        fs::remove_all(mine);
        fs::create_directories(mine);
    }

    // A target that does not parse is kept aside beside the target; the link stays, and the next
    // save writes the target anew.
    write(mine / "settings.json", "garbage");
    fs::create_symlink(mine / "settings.json", docs / kSettings);
    engine::store::LoadStatus status{};
    EXPECT_FALSE(engine::store::load(kSettings, &status));
    EXPECT_EQ(status, engine::store::LoadStatus::KeptAside);
    EXPECT_EQ(read(mine / "settings.json.bad"), "garbage");
    ASSERT_TRUE(engine::store::save(table(5), kSettings));
    EXPECT_TRUE(fs::is_symlink(docs / kSettings));
    EXPECT_EQ(Table::parse(read(mine / "settings.json"))["HDG"], 5);

    // A link that someone else made could point anywhere the user may write: refused.
    if (::geteuid() == 0) {
        fs::remove(docs / kSettings);
        fs::create_symlink(mine / "settings.json", docs / kSettings);
        ASSERT_EQ(::lchown((docs / kSettings).c_str(), 65534, 65534), 0);
        std::string why;
        EXPECT_FALSE(engine::store::save(table(6), kSettings, &why));
        EXPECT_NE(why.find("link made by another user"), std::string::npos) << why;
        EXPECT_EQ(Table::parse(read(mine / "settings.json"))["HDG"], 5);
    }
}

TEST_F(FilesTest, KeptAsideFilesAreNeverOverwritten) {
    write(docs / (kSettings + ".bad"), "kept 0");
    for (int i = 1; i <= 120; ++i)
        write(docs / (kSettings + ".bad." + std::to_string(i)), "kept " + std::to_string(i));
    write(docs / kSettings, "garbage");
    engine::store::LoadStatus status{};
    EXPECT_FALSE(engine::store::load(kSettings, &status));
    EXPECT_EQ(status, engine::store::LoadStatus::KeptAside);
    EXPECT_EQ(read(docs / (kSettings + ".bad.121")), "garbage");
    EXPECT_EQ(read(docs / (kSettings + ".bad")), "kept 0");
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(read(docs / (kSettings + ".bad." + std::to_string(i))), "kept " + std::to_string(i)) << i;
    EXPECT_FALSE(fs::exists(docs / kSettings));
}

TEST_F(FilesTest, APipeADeviceOrAFolderInPlaceOfTheSettingsIsLeftAlone) {
    struct Case {
        const char* what;
        bool (*make)(const fs::path& file);  // false: cannot be made here
    } cases[] = {
        {"a pipe", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; }},
        {"a folder", [](const fs::path& f) { return fs::create_directory(f); }},
        {"a device",
         [](const fs::path& f) { return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }},
    };
    for (const Case& c : cases) {
        const fs::path file = docs / kSettings;
        if (!c.make(file)) continue;  // a device needs root
        const auto type = fs::symlink_status(file).type();
        engine::store::LoadStatus status{};
        EXPECT_FALSE(engine::store::load(kSettings, &status)) << c.what;
        EXPECT_EQ(status, engine::store::LoadStatus::Unreadable) << c.what;
        std::string why;
        EXPECT_FALSE(engine::store::save(table(1), kSettings, &why)) << c.what;
        EXPECT_NE(why.find("not a regular file"), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(fs::symlink_status(file).type(), type) << c.what;
        EXPECT_EQ(names(docs), std::vector<std::string>{kSettings}) << c.what << ": moved or written beside";
        fs::remove(file);
    }
}

TEST_F(FilesTest, AFailedScreenshotLeavesWhatWasThere) {
    const fs::path shot = docs / "shot.png";
    write(shot, "an earlier screenshot");
    // Files may grow to 4 KB only: the picture of noise does not fit.
    std::string why;
    bool ok = false;
    {
        testing_support::FileSizeLimit full(4096);
        ok = engine::writePNG(shot, noise(64, 64), &why);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(read(shot), "an earlier screenshot");
    EXPECT_EQ(names(docs), std::vector<std::string>{"shot.png"});

    // A pipe or a device at the path is refused at once: the writer never opens it (a pipe would
    // block for ever, a device could be removed or filled).
    struct Case {
        const char* what;
        bool (*make)(const fs::path& file);
    } cases[] = {
        {"a pipe", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; }},
        {"a device",
         [](const fs::path& f) { return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }},
        {"a folder", [](const fs::path& f) { return fs::create_directory(f); }},
    };
    for (const Case& c : cases) {
        const fs::path file = docs / "special.png";
        if (!c.make(file)) continue;
        const auto type = fs::symlink_status(file).type();
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);  // a writer that blocks is a failure, not a hung test
            std::string reason;
            bool wrote = engine::writePNG(file, noise(4, 4), &reason);
            ::_exit(wrote ? 1 : reason.find("not a regular file") == std::string::npos ? 2 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << c.what << ": the writer blocked";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": 1 written, 2 no reason";
        EXPECT_EQ(fs::symlink_status(file).type(), type) << c.what;
        fs::remove(file);
    }
}
