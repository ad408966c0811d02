// The settings screen: knobs from the stored settings, each tap saved at once, the sound switch, the
// links and the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellTestHelpers.h"
#include "UIComponents/new2WayKnob.h"
#include "config.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "libs/sounds.h"

namespace fs = std::filesystem;
using shell_test::count;
using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

app::TwoWayKnob* knob(TestApp& t, const std::string& name) {
    return dynamic_cast<app::TwoWayKnob*>(find(t, name));
}

void openSettings(TestApp& t) {
    t.startApp();
    tapOn(t, "settingsBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
}

// A documents folder holding a settings file.
struct StoredSettings {
    fs::path dir;
    explicit StoredSettings(const std::string& json) {
        dir = fs::temp_directory_path() / ("skelmir-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::ofstream(dir / "userSettings.json") << json;
    }
    ~StoredSettings() { fs::remove_all(dir); }
    platform::HeadlessPlatform::Options options(const std::string& platformName = "desktop") const {
        platform::HeadlessPlatform::Options o;
        o.documents = dir;
        o.platformName = platformName;
        return o;
    }
};

}  // namespace

TEST(Settings, FirstStartShowsSoundOnInstrumentsBigPanelRight) {
    TestApp t;
    openSettings(t);
    struct Case {
        const char* name;
        const char* caption;
        const char* off;
        const char* on;
        bool isOn;
    } cases[] = {
        {"soundKnob", "Sound FX", "OFF", "ON", true},
        {"instrumentsKnob", "Instruments", "BIG", "SMALL", false},
        {"panelPositionKnob", "Panel Position", "L", "R", true},
    };
    double x = 375 - 150;
    for (const auto& c : cases) {
        auto* k = knob(t, c.name);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(k->isOn, c.isOn) << c.name;
        EXPECT_EQ(k->caption()->text(), c.caption);
        EXPECT_EQ(k->offLabel()->text(), c.off);
        EXPECT_EQ(k->onLabel()->text(), c.on);
        EXPECT_EQ(k->caption()->color(), engine::Color::rgb(1, 1, 1));
        EXPECT_NEAR(shell_test::at(k).x, x, 0.01) << "150 apart, centred under the title";
        x += 150;
    }
    EXPECT_FALSE(knob(t, "soundKnob")->clickWhenOff);
    EXPECT_TRUE(knob(t, "instrumentsKnob")->clickWhenOff);
    auto* title = dynamic_cast<engine::Text*>(find(t, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Settings / Info");
    EXPECT_EQ(title->font(), "systemBold");
    EXPECT_NEAR(shell_test::at(find(t, "closeBtn")).y, shell_test::at(title).y, 0.01)
        << "level with the title";
}

TEST(Settings, EachKnobTapIsSavedAtOnce) {
    TestApp t;
    openSettings(t);
    struct Case {
        const char* knob;
        const char* key;
        bool after;
    } cases[] = {
        {"soundKnob", "soundOn", false},
        {"instrumentsKnob", "panelIsCompactView", true},
        {"panelPositionKnob", "panelOnRight", false},
    };
    for (const auto& c : cases) {
        tapOn(t, c.knob);
        // No waiting: the file holds the change as soon as the tap is over.
        auto disk = shell_test::settingsOnDisk(t);
        EXPECT_EQ(disk[c.key], c.after) << c.knob;
        EXPECT_EQ(knob(t, c.knob)->isOn, c.after);
    }
    auto disk = shell_test::settingsOnDisk(t);
    EXPECT_EQ(disk.size(), 12u) << "the other settings are written back unchanged";
    EXPECT_EQ(disk["nav2OBS"], 90);
}

TEST(Settings, SoundOffIsSilentAndOnAgainClicks) {
    TestApp t;
    openSettings(t);
    int before = count(t, "sound", "knobClick");
    tapOn(t, "soundKnob");
    EXPECT_FALSE(app::sounds::isSoundOn);
    EXPECT_FALSE(app::sounds::isMusicOn);
    EXPECT_EQ(count(t, "sound", "knobClick"), before) << "turning sound off makes no click";
    tapOn(t, "instrumentsKnob");
    EXPECT_EQ(count(t, "sound", "knobClick"), before) << "and the other knobs are silent now too";
    tapOn(t, "soundKnob");
    EXPECT_TRUE(app::sounds::isSoundOn);
    EXPECT_EQ(count(t, "sound", "knobClick"), before + 1) << "turning it on again clicks";
    tapOn(t, "panelPositionKnob");
    EXPECT_EQ(count(t, "sound", "knobClick"), before + 2) << "a knob turned off clicks when sound is on";
}

TEST(Settings, StoredSoundOffStartsWithTheKnobAndTheSoundOff) {
    StoredSettings stored(R"({"soundOn": false, "panelIsCompactView": true, "panelOnRight": false})");
    TestApp t(stored.options());
    openSettings(t);
    EXPECT_FALSE(app::sounds::isSoundOn);
    EXPECT_FALSE(app::sounds::isMusicOn);
    EXPECT_FALSE(knob(t, "soundKnob")->isOn);
    EXPECT_TRUE(knob(t, "instrumentsKnob")->isOn);
    EXPECT_FALSE(knob(t, "panelPositionKnob")->isOn);
}

TEST(Settings, KnobsStartOnForMissingOrOddValues) {
    StoredSettings stored(R"({"soundOn": "no", "panelIsCompactView": 0})");
    TestApp t(stored.options());
    openSettings(t);
    EXPECT_TRUE(knob(t, "soundKnob")->isOn);
    EXPECT_TRUE(knob(t, "instrumentsKnob")->isOn);
    EXPECT_TRUE(knob(t, "panelPositionKnob")->isOn);
    tapOn(t, "panelPositionKnob");
    auto disk = shell_test::settingsOnDisk(t);
    EXPECT_EQ(disk["panelOnRight"], false);
    EXPECT_EQ(disk["soundOn"], "no") << "members the screen did not touch stay as they were";
}

TEST(Settings, ContactPageThenCloseMarkThenBackReturnsToTheMenu) {
    TestApp t;
    openSettings(t);
    tapOn(t, "ContactDeveloper");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.webViewScene");
    EXPECT_EQ(count(t, "url", app::config::contactPage), 1);
    tapOn(t, "closeMarkTarget");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
    EXPECT_EQ(t.runtime().scenes().getVariable("prevScene"), "scenes.MainMenuScene");
    tapOn(t, "closeBtn");
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}

TEST(Settings, HelpUsImproveOpensTheFeedbackPageSlidingUp) {
    TestApp t;
    openSettings(t);
    tapOn(t, "HelpImprove");
    t.wait(150);
    // Sliding in from the bottom: the bar is below its resting place, the settings still drawn.
    auto* bar = find(t, "titleBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->contentBounds().yMin, 20) << "still below its resting place";
    EXPECT_NE(find(t, "soundKnob"), nullptr);
    settle(t);
    EXPECT_NEAR(find(t, "titleBar")->contentBounds().yMax, app::kMinTouchSize, 0.01);
    auto* title = dynamic_cast<engine::Text*>(find(t, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Contact");
    EXPECT_EQ(count(t, "url", app::config::feedbackPage), 1);
}

TEST(Settings, RateAndMoreAppsFollowThePlatform) {
    struct Case {
        const char* platform;
        std::string rateUrlPart;  // "" : nothing opened
        std::string moreAppsUrl;
    } cases[] = {
        {"desktop", "", ""},
        {"ios", "id" + app::config::appStoreAppId, app::config::appStoreDeveloperPage},
        {"android", app::config::androidPackageName, app::config::googlePlayDeveloperPage},
    };
    for (const auto& c : cases) {
        TestApp t(shell_test::on(c.platform));
        openSettings(t);
        tapOn(t, "RateApp");
        EXPECT_EQ(count(t, "print", "show in appStore"), 1) << c.platform;
        if (c.rateUrlPart.empty()) {
            EXPECT_EQ(count(t, "url"), 0) << c.platform;
        } else {
            EXPECT_EQ(count(t, "url", c.rateUrlPart), 1) << c.platform;
        }
        int urls = count(t, "url");
        tapOn(t, "MoreApps");
        if (c.moreAppsUrl.empty()) {
            EXPECT_EQ(count(t, "url"), urls) << "nothing on " << c.platform;
        } else {
            EXPECT_EQ(count(t, "url", c.moreAppsUrl), 1) << c.platform;
        }
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
    }
}

TEST(Settings, AndroidBackAndMenuKeysReturnToTheMenu) {
    for (const char* key : {"back", "left", "menu", "up"}) {
        TestApp t(shell_test::on("android"));
        openSettings(t);
        t.runtime().injectKey(key, engine::KeyPhase::Down);
        t.wait(50);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene") << "acts on release only";
        t.runtime().injectKey(key, engine::KeyPhase::Up);
        EXPECT_TRUE(t.runtime().lastKeyHandled());
        settle(t);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene") << key;
        EXPECT_FALSE(t.platform().exitRequested);
    }
}
