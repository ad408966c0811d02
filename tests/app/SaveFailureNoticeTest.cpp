// Saving that fails is never quiet: the store's reason reaches stderr in every build, and the user is
// told on screen the first time in a run that the settings (or a screenshot) could not be saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ShellTestHelpers.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using shell_test::count;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

// A documents folder that cannot exist: its parent is a file. Root cannot write there either.
struct BlockedFolder {
    fs::path base, blocker, docs;
    BlockedFolder() {
        base = fs::temp_directory_path() / ("skelmir-savefail-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base);
        blocker = base / "blocker";
        docs = blocker / "docs";
        block();
    }
    ~BlockedFolder() { fs::remove_all(base); }
    void block() {
        fs::remove_all(blocker);
        std::ofstream(blocker) << "a file where a folder should be";
    }
    void unblock() {
        fs::remove_all(blocker);
        fs::create_directories(docs);
    }
    platform::HeadlessPlatform::Options options() const {
        platform::HeadlessPlatform::Options o;
        o.documents = docs;
        return o;
    }
};

std::string notice(TestApp& t) {
    // Over every screen: on its plate, on the stage itself.
    auto m = app::currentQuickMessage();
    if (!m || !m->parent() || m->parent()->parent() != &t.stage()) return "";
    return m->text();
}

}  // namespace

TEST(SaveFailures, AreToldOnScreenOnceAndHeardOnStderrInEveryBuild) {
    BlockedFolder folder;
    TestApp t(folder.options());
    t.startApp();  // a first start: the defaults cannot be written
    const std::string told = "Settings could not be saved: a file stands where a folder should be";
    EXPECT_EQ(notice(t), told) << "over the menu, above every screen";
    EXPECT_GE(count(t, "print", "store: cannot save"), 1);

    // The message stays long enough to be read, then goes; the next failures in the run are not told
    // again on screen (a knob turned at every failure would repeat it), but stderr hears each, even
    // where development diagnostics are off.
    t.wait(1500);
    EXPECT_EQ(notice(t), told);
    t.wait(app::kNoticeTime);
    EXPECT_EQ(notice(t), "");
    EXPECT_EQ(t.stage().findByName("noticePlate"), nullptr) << "the plate goes with its text";
    tapOn(t, "settingsBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
    engine::setPrintEnabled(false);  // as in a release build
    const int heard = count(t, "print", "store: cannot save");
    tapOn(t, "soundKnob");
    EXPECT_EQ(notice(t), "");
    EXPECT_EQ(count(t, "print", "store: cannot save"), heard + 1);

    // Once saving works again, a later failure is told again.
    folder.unblock();
    tapOn(t, "soundKnob");
    EXPECT_TRUE(fs::exists(folder.docs / "userSettings.json"));
    EXPECT_EQ(notice(t), "");
    folder.block();
    tapOn(t, "instrumentsKnob");
    EXPECT_EQ(notice(t), told);
    engine::setPrintEnabled(true);
}

TEST(SaveFailures, AScreenshotThatCannotBeSavedSaysSo) {
    BlockedFolder folder;
    TestApp t(folder.options());
    t.startApp();
    t.wait(app::kNoticeTime + 500);  // the settings' own notice is gone
    ASSERT_EQ(notice(t), "");
    t.key("s");
    t.wait(200);
    EXPECT_EQ(notice(t), "Screenshot could not be saved: a file stands where a folder should be");
    EXPECT_GE(count(t, "print", "screenshot: cannot write"), 1);
}
