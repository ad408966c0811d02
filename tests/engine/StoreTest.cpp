// The JSON table store: round trips, unreadable files kept aside, and saves interrupted by a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "FileSizeLimit.h"
#include "engine/Log.h"
#include "engine/Store.h"

namespace fs = std::filesystem;
using engine::store::Table;

namespace {

struct StoreTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> printed;

    StoreTest() {
        dir = fs::temp_directory_path() / ("skelmir-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        engine::store::setDirectory(dir / "docs");  // made by the first save
        engine::setPrintEnabled(true);
        engine::setPrintSink([this](const std::string& s) { printed.push_back(s); });
    }
    ~StoreTest() override {
        engine::setPrintSink(nullptr);
        fs::remove_all(dir);
    }
    void writeRaw(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir / "docs");
        std::ofstream(dir / "docs" / name, std::ios::binary) << bytes;
    }
    std::string readRaw(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST_F(StoreTest, RoundTripKeepsOrderAndNumberForms) {
    EXPECT_FALSE(engine::store::load("userSettings.json"));  // nothing stored yet
    EXPECT_TRUE(printed.empty());                            // and that is not a problem

    Table t = Table::parse(
        R"({"zeta": 1, "alpha": 1.0, "HDG": 270.5, "name": "Ünïcode", "nested": {"b": 2, "a": [1, 2.5]}})");
    ASSERT_TRUE(engine::store::save(t, "userSettings.json"));
    auto back = engine::store::load("userSettings.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dump(), t.dump());
    EXPECT_EQ(back->dump(),
              R"({"zeta":1,"alpha":1.0,"HDG":270.5,"name":"Ünïcode","nested":{"b":2,"a":[1,2.5]}})");
    // Nothing but the file itself is left in the folder.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir / "docs")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(StoreTest, UnreadableFilesGiveNothingAndAreKeptAside) {
    std::string garbage(10 * 1024 * 1024, '\0');
    std::mt19937 rng(7);
    for (char& c : garbage) c = char(rng());
    struct Case {
        const char* what;
        std::string bytes;
        const char* mentions;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"only spaces", "  \n ", "empty"},
        {"truncated", R"({"soundOn": true, "HDG": 27)", "not valid JSON"},
        {"not JSON", "soundOn=true", "not valid JSON"},
        {"an array", "[1, 2, 3]", "not an object"},
        {"a number", "42", "not an object"},
        {"a number beyond a double", R"({"HDG": 8E+400})", "not valid JSON"},
        {"10 MB of garbage", garbage, "cannot use"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "nested too deeply"},
    };
    for (const Case& c : cases) {
        printed.clear();
        writeRaw("userSettings.json", c.bytes);
        EXPECT_FALSE(engine::store::load("userSettings.json")) << c.what;
        std::string all;
        for (auto& p : printed) all += p + "\n";
        EXPECT_NE(all.find("userSettings.json"), std::string::npos) << c.what << ": " << all;
        EXPECT_NE(all.find(c.mentions), std::string::npos) << c.what << ": " << all;
        // The user's bytes are kept beside, and the name is free for fresh defaults.
        EXPECT_FALSE(fs::exists(dir / "docs" / "userSettings.json")) << c.what;
        ASSERT_TRUE(fs::exists(dir / "docs" / "userSettings.json.bad")) << c.what;
        EXPECT_TRUE(readRaw(dir / "docs" / "userSettings.json.bad") == c.bytes) << c.what;
        fs::remove(dir / "docs" / "userSettings.json.bad");
    }
    // An older unreadable file is not overwritten by a newer one.
    writeRaw("userSettings.json", "first");
    engine::store::load("userSettings.json");
    writeRaw("userSettings.json", "second");
    engine::store::load("userSettings.json");
    EXPECT_EQ(readRaw(dir / "docs" / "userSettings.json.bad"), "first");
    EXPECT_EQ(readRaw(dir / "docs" / "userSettings.json.bad.1"), "second");
}

TEST_F(StoreTest, DefaultDirectoryFollowsXdgDataHome) {
    engine::store::useDefaultDirectory();
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(engine::store::directory(), dir / "xdg" / "skelmir");
    ASSERT_TRUE(engine::store::save(Table::object(), "t.json"));  // creates the folder
    EXPECT_TRUE(fs::exists(dir / "xdg" / "skelmir" / "t.json"));
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(StoreTest, KilledSaveLeavesTheOldOrTheNewFileWhole) {
    // A child saves one big version of the table after another (1, 2, 3, ...) and reports each save
    // that returned, until it is killed at a random moment after its first report. What is left must
    // be, whole, the last save it reported or the one it was making: never an older one, never a mix.
    auto version = [](int v) {
        Table t = Table::object();
        t["version"] = v;
        for (int i = 0; i < 5000; ++i) t["key" + std::to_string(i)] = std::string(20, char('a' + v % 26));
        return t;
    };
    ASSERT_TRUE(engine::store::save(version(0), "big.json"));
    std::mt19937 rng(12345);
    for (int round = 0; round < 6; ++round) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            for (int i = 1;; ++i)
                if (engine::store::save(version(i), "big.json") &&
                    ::write(reports[1], &i, sizeof i) != sizeof i)
                    ::_exit(1);
        }
        ::close(reports[1]);
        int saved = 0;
        ASSERT_EQ(::read(reports[0], &saved, sizeof saved), ssize_t(sizeof saved)) << "round " << round;
        ::usleep(useconds_t(rng() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (int i; ::read(reports[0], &i, sizeof i) == ssize_t(sizeof i);) saved = i;
        ::close(reports[0]);

        auto got = engine::store::load("big.json");
        ASSERT_TRUE(got) << "round " << round;
        int v = got->value("version", -1);
        EXPECT_TRUE(v == saved || v == saved + 1)
            << "round " << round << ": version " << v << " after " << saved << " saves returned";
        EXPECT_TRUE(*got == version(v)) << "round " << round << ": version " << v << " is not whole";
    }
    EXPECT_FALSE(fs::exists(dir / "docs" / "big.json.bad"));
}

TEST_F(StoreTest, DiskFullInTheMiddleOfASaveKeepsTheOldFile) {
    Table old = Table::parse(R"({"soundOn": true, "HDG": 90})");
    ASSERT_TRUE(engine::store::save(old, "userSettings.json"));
    Table big = Table::object();
    for (int i = 0; i < 2000; ++i) big["k" + std::to_string(i)] = i;

    // Files may grow to 4 KB only: the write of the new version fails half-way.
    bool ok = false;
    {
        testing_support::FileSizeLimit full(4096);
        ok = engine::store::save(big, "userSettings.json");
    }

    EXPECT_FALSE(ok);
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.back().find("userSettings.json"), std::string::npos);
    auto back = engine::store::load("userSettings.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, old);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir / "docs")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no half-written temporary left behind
}

TEST_F(StoreTest, ParsingGivesWhatTheLibraryParserGives) {
    // The store builds tables with its own linear-time builder; it must agree with the library on
    // order, repeated keys (first place, last value), nesting and number forms.
    const char* texts[] = {
        R"({"b": 1, "a": 2, "b": 3})",
        R"({"x": {"k": 1, "j": [true, null, {"z": 1, "y": 2, "z": 3}]}, "w": -0.0, "v": 18446744073709551615})",
        R"({"s": "\u00fc\n", "e": {}, "f": [], "n": -5, "d": 1e300})",
        R"({})",
    };
    for (const char* text : texts) {
        auto got = engine::store::parse(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(got->dump(), Table::parse(text).dump()) << text;
    }
    // A large object keeps the order of its members.
    std::string big = "{";
    for (int i = 0; i < 20000; ++i)
        big += (i ? ",\"k" : "\"k") + std::to_string(19999 - i) + "\":" + std::to_string(i);
    big += "}";
    auto t = engine::store::parse(big);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 20000u);
    EXPECT_EQ(t->begin().key(), "k19999");
    EXPECT_EQ((*t)["k0"], 19999);
    for (const char* bad : {R"({"a": 1} x)", R"({"a": })", R"({"a": 1e999})"}) {
        std::string reason;
        EXPECT_FALSE(engine::store::parse(bad, &reason)) << bad;
        EXPECT_NE(reason.find("not valid JSON"), std::string::npos) << bad << ": " << reason;
    }
}

TEST_F(StoreTest, TemporariesOfKilledSavesAreRemovedButNotThoseOfARunningSave) {
    // A process that has ended gives a pid that no process has for a while.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string d = std::to_string(dead);
    const std::string live = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    for (const std::string& n : {"userSettings.json.tmp-" + d, "userSettings.json.tmp-" + live,
                                 "userSettings.json.tmp-" + own, std::string("userSettings.json.tmp-notapid"),
                                 "other.json.tmp-" + d, std::string("userSettings.json")})
        writeRaw(n, "{}");
    EXPECT_EQ(engine::store::removeStaleTemporaries("userSettings.json"), 1);
    EXPECT_FALSE(fs::exists(dir / "docs" / ("userSettings.json.tmp-" + d)));
    for (const std::string& n : {"userSettings.json.tmp-" + live, "userSettings.json.tmp-" + own,
                                 std::string("userSettings.json.tmp-notapid"), "other.json.tmp-" + d,
                                 std::string("userSettings.json")})
        EXPECT_TRUE(fs::exists(dir / "docs" / n)) << n;
}
