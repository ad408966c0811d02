// The settings screen: knobs from the stored settings, each tap saved at once, the sound switch, the
// links and the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellTestHelpers.h"
#include "UIComponents/new2WayKnob.h"
#include "config.h"
#include "engine/Runtime.h"
#include "engine/widgets/WebView.h"
#include "globals.h"
#include "libs/sounds.h"

namespace fs = std::filesystem;
using shell_test::count;
using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

// Null comes back both for a missing name and for an object that is not a TwoWayKnob. The
// first-start test asserts on it; the later tests dereference the result directly and rely on the
// four knob names checked there.
app::TwoWayKnob* knob(TestApp& t, const std::string& name) {
    return dynamic_cast<app::TwoWayKnob*>(find(t, name));
}

// Has to return void, because a failing ASSERT_ leaves the function by a plain return. That return
// ends only this helper, so the calling test still runs on.
void openSettings(TestApp& t) {
    t.startApp();
    tapOn(t, "settingsBtn");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
}

// A documents folder holding a settings file.
struct StoredSettings {
    // The process id and the test's name make the path, so tests running in parallel processes do
    // not share a file. Two of these alive at once in one test would.
    fs::path dir;
    explicit StoredSettings(const std::string& json) {
        dir = fs::temp_directory_path() / ("skelmir-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before an app can read it.
        std::ofstream(dir / "userSettings.json") << json;
    }
    // Declare this object before the TestApp that uses it: locals are destroyed in reverse order,
    // so the app is gone before its folder is removed.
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
        {"receiversKnob", "Receivers", "Trainer", "Realistic", false},
    };
    // Four knobs 150 apart have their middle 1.5 steps after the first: 375 - 225 = 150, giving
    // 150, 300, 450 and 600, centred on 375.
    double x = 375 - 1.5 * 150;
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
    // The sound knob is the exception here, as a click on switching sound off would contradict the
    // switch. The sound test below hears the effect of both flags.
    EXPECT_FALSE(knob(t, "soundKnob")->clickWhenOff);
    EXPECT_TRUE(knob(t, "instrumentsKnob")->clickWhenOff);
    auto* title = dynamic_cast<engine::Text*>(find(t, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Settings / Info");
    EXPECT_EQ(title->font(), "systemBold");
    EXPECT_NEAR(shell_test::at(find(t, "closeBtn")).y, shell_test::at(title).y, 0.01)
        << "level with the title";
}

// Each expected value is the opposite of the first-start state, for example panelOnRight from true
// to false. All four taps go to one app, so the later saves must also keep the earlier changes.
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
        {"receiversKnob", "realisticReceivers", true},
    };
    for (const auto& c : cases) {
        tapOn(t, c.knob);
        // No waiting: the file holds the change as soon as the tap is over.
        auto disk = shell_test::settingsOnDisk(t);
        EXPECT_EQ(disk[c.key], c.after) << c.knob;
        EXPECT_EQ(knob(t, c.knob)->isOn, c.after);
    }
    auto disk = shell_test::settingsOnDisk(t);
    // The size covers the whole file, not just the four knobs, so a setting added to what is
    // stored changes this number.
    EXPECT_EQ(disk.size(), 13u) << "the other settings are written back unchanged, the receivers' added";
    // No knob on this screen sets this member; it stands for the values a save has to carry over.
    EXPECT_EQ(disk["nav2OBS"], 90);
}

TEST(Settings, SoundOffIsSilentAndOnAgainClicks) {
    TestApp t;
    openSettings(t);
    // The log keeps growing through the run, so clicks are compared with a baseline taken after
    // the screen has opened. The four taps then bring the count to before, before, before + 1 and
    // before + 2.
    int before = count(t, "sound", "knobClick");
    tapOn(t, "soundKnob");
    // One knob drives both flags, so effects and music go off together.
    EXPECT_FALSE(app::sounds::isSoundOn);
    EXPECT_FALSE(app::sounds::isMusicOn);
    EXPECT_EQ(count(t, "sound", "knobClick"), before) << "turning sound off makes no click";
    tapOn(t, "instrumentsKnob");
    EXPECT_EQ(count(t, "sound", "knobClick"), before) << "and the other knobs are silent now too";
    tapOn(t, "soundKnob");
    EXPECT_TRUE(app::sounds::isSoundOn);
    EXPECT_EQ(count(t, "sound", "knobClick"), before + 1) << "turning it on again clicks";
    // The panel knob starts on, so this tap turns it off. It shows that the click depends on the
    // sound being on, not on the direction of the turn.
    tapOn(t, "panelPositionKnob");
    EXPECT_EQ(count(t, "sound", "knobClick"), before + 2) << "a knob turned off clicks when sound is on";
}

TEST(Settings, StoredSoundOffStartsWithTheKnobAndTheSoundOff) {
    // All three values are the reverse of the first-start ones, so an app that ignored the file
    // and used its defaults would fail every check below.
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
    // A string, a number and an absent member. Even 0 shows as on, unlike in C++; the test above
    // covers a real false, which shows as off. The receivers' knob follows another rule, tested
    // next.
    StoredSettings stored(R"({"soundOn": "no", "panelIsCompactView": 0})");
    TestApp t(stored.options());
    openSettings(t);
    EXPECT_TRUE(knob(t, "soundKnob")->isOn);
    EXPECT_TRUE(knob(t, "instrumentsKnob")->isOn);
    EXPECT_TRUE(knob(t, "panelPositionKnob")->isOn);
    tapOn(t, "panelPositionKnob");
    auto disk = shell_test::settingsOnDisk(t);
    EXPECT_EQ(disk["panelOnRight"], false);
    // The string has to survive the save as it is, not turned into the true that its knob shows.
    EXPECT_EQ(disk["soundOn"], "no") << "members the screen did not touch stay as they were";
}

// A file from before the choice existed, or one whose member is not a boolean, gives the trainer's
// receivers (the latter with a diagnostic); a tap stores a boolean again.
TEST(Settings, ReceiversStartOnTrainerForAnOldFileOrAWrongMember) {
    // An absent member is normal for an older file and stays quiet. A present one of the wrong
    // type is reported, and 1 counts as wrong too, not as true.
    struct Case {
        const char* json;
        bool diagnostic;
    } cases[] = {
        {R"({"soundOn": true, "panelOnRight": true})", false},
        {R"({"soundOn": true, "realisticReceivers": "yes"})", true},
        {R"({"soundOn": true, "realisticReceivers": 1})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Every pass uses the same folder path, since the test's name does not change. The app and
        // then the folder go at the end of the pass, so the next one starts with only its own
        // file.
        StoredSettings stored(c.json);
        TestApp t(stored.options());
        openSettings(t);
        // The mode in force and the knob are checked apart, as the knob could show one thing while
        // the receivers do another.
        EXPECT_EQ(app::receiverMode(), app::nav::ReceiverMode::Trainer);
        EXPECT_FALSE(knob(t, "receiversKnob")->isOn);
        int told = 0;
        for (const auto& e : t.platform().log())
            if (e.kind == "print" && e.text.find("realisticReceivers is not a boolean") != std::string::npos)
                ++told;
        // Exactly one report is wanted, so a message repeated at each reading of the setting would
        // fail as well.
        EXPECT_EQ(told, c.diagnostic ? 1 : 0);
        tapOn(t, "receiversKnob");
        EXPECT_EQ(shell_test::settingsOnDisk(t)["realisticReceivers"], true);
        EXPECT_EQ(app::receiverMode(), app::nav::ReceiverMode::Realistic);
    }
}

TEST(Settings, ContactPageThenCloseMarkThenBackReturnsToTheMenu) {
    TestApp t;
    openSettings(t);
    tapOn(t, "ContactDeveloper");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.webViewScene");
    EXPECT_EQ(count(t, "print", "url = content/About.html"), 1);
    tapOn(t, "closeMarkTarget");
    settle(t);
    ASSERT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene");
    // The detour through the web page must leave prevScene naming the menu, not the page just
    // closed; closeBtn is then expected to land there.
    EXPECT_EQ(t.runtime().scenes().getVariable("prevScene"), "scenes.MainMenuScene");
    tapOn(t, "closeBtn");
    settle(t);
    EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene");
}

// Both links open the app's own page, filled in with this copy's version and the one feedback address;
// the page keeps to what this kind of build carries.
TEST(Settings, AboutAndFeedbackAreLocalPagesFilledInForThisCopy) {
    // The title is the text in the app's own bar, while pageTitle is what the loaded page calls
    // itself, so the two differ.
    struct Case {
        const char* link;
        const char* title;
        const char* pageTitle;
        const char* url;
    } cases[] = {
        {"ContactDeveloper", "About", "About Skelmir", "content/About.html"},
        {"HelpImprove", "Feedback", "Help Us Improve", "content/Feedback.html"},
    };
    for (const auto& c : cases) {
        TestApp t;
        openSettings(t);
        tapOn(t, c.link);
        // Short on purpose, to catch the page in mid-slide; settle would let the movement finish
        // before the bar could be looked at.
        t.wait(150);
        // Sliding in from the bottom: the bar is below its resting place, the settings still drawn.
        auto* bar = find(t, "titleBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_GT(bar->contentBounds().yMin, 20) << "still below its resting place";
        EXPECT_NE(find(t, "soundKnob"), nullptr);
        settle(t);
        // At rest the bar's lower edge is one finger size down from content y 0.
        EXPECT_NEAR(find(t, "titleBar")->contentBounds().yMax, app::kMinTouchSize, 0.01);
        auto* title = dynamic_cast<engine::Text*>(find(t, "title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        auto* web = dynamic_cast<engine::widgets::WebView*>(find(t, "webView"));
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->status(), engine::widgets::WebViewStatus::Local) << c.link;
        EXPECT_EQ(web->pageTitle(), c.pageTitle);
        EXPECT_EQ(count(t, "print", std::string("url = ") + c.url), 1);
        // The print entry above only names the page loaded. Entries of kind url record addresses
        // opened outside the app, which the store test below counts.
        EXPECT_EQ(count(t, "url"), 0) << "nothing leaves the app";
        const std::string& html = web->html();
        // Opening braces left anywhere in the page mean a placeholder that got no value.
        EXPECT_EQ(html.find("{{"), std::string::npos) << c.link << ": every value filled in";
        // The version is part of the mail's subject, with %20 as the encoded space, so the link
        // must change with each version.
        EXPECT_NE(html.find("href=\"mailto:" + app::config::feedbackAddress + "?subject=Skelmir%20" +
                            app::config::version),
                  std::string::npos)
            << c.link;
        EXPECT_NE(html.find("<body class=\"desktop\">"), std::string::npos) << "the desktop's parts shown";
    }
}

// The About page names every library and font a distribution carries, with its licence text.
TEST(Settings, AboutPageCarriesTheLicencesOfWhatTheBuildsContain) {
    TestApp t;
    openSettings(t);
    tapOn(t, "ContactDeveloper");
    settle(t);
    auto* web = dynamic_cast<engine::widgets::WebView*>(find(t, "webView"));
    ASSERT_NE(web, nullptr);
    const std::string& html = web->html();
    // The search is for exact text, case included, and mixes component names with phrases from the
    // licences. A newly bundled library or font needs its name added here.
    for (const char* part : {"stb", "nlohmann/json", "SDL 2", "SDL_mixer 2", "litehtml", "Gumbo",
                             "Emscripten", "musl", "DejaVu Sans", "DSEG14", "Bitstream Vera",
                             "SIL Open Font License", "Permission is hereby granted", "Apache License"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
}

TEST(Settings, RateAndMoreAppsFollowThePlatform) {
    struct Case {
        const char* platform;
        std::string rateUrlPart;  // "" : nothing opened, the screen says there is no store
        std::string moreAppsUrl;
    } cases[] = {
        {"desktop", "", ""},
        {"ios", "id" + app::config::appStoreAppId, app::config::appStoreDeveloperPage},
        {"android", app::config::androidPackageName, app::config::googlePlayDeveloperPage},
    };
    for (const auto& c : cases) {
        TestApp t(shell_test::on(c.platform));
        openSettings(t);
        // The notice object exists from the start and is shown by its alpha alone, so this one
        // pointer serves for the whole pass while the settings scene stays on.
        auto* notice = dynamic_cast<engine::Text*>(find(t, "storeNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->alpha, 0) << "nothing to say before a tap";
        tapOn(t, "RateApp");
        // Logged on every platform, the desktop included, so it proves the tap arrived even where
        // no address is opened.
        EXPECT_EQ(count(t, "print", "show in appStore"), 1) << c.platform;
        if (c.rateUrlPart.empty()) {
            EXPECT_EQ(count(t, "url"), 0) << c.platform;
            EXPECT_EQ(notice->text(), "There is no app store on this device to rate Skelmir in.");
            EXPECT_EQ(notice->alpha, 1);
        } else {
            EXPECT_EQ(count(t, "url", c.rateUrlPart), 1) << c.platform;
            EXPECT_EQ(notice->alpha, 0) << c.platform;
        }
        // Taken after the rating tap, so that on the desktop the next check sees only what
        // MoreApps adds.
        int urls = count(t, "url");
        tapOn(t, "MoreApps");
        if (c.moreAppsUrl.empty()) {
            EXPECT_EQ(count(t, "url"), urls) << "nothing on " << c.platform;
            EXPECT_EQ(notice->text(), "There is no app store on this device to show more apps in.");
            EXPECT_EQ(notice->alpha, 1);
            // Long enough for the notice to time out and fade completely, as alpha must be exactly
            // 0 again.
            t.wait(5000);
            EXPECT_EQ(notice->alpha, 0) << "the notice fades after a while";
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
        // Press and release are sent separately to tell which of them acts. The short wait gives a
        // wrong reaction to the press time to show.
        t.runtime().injectKey(key, engine::KeyPhase::Down);
        t.wait(50);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.settingsScene") << "acts on release only";
        t.runtime().injectKey(key, engine::KeyPhase::Up);
        // Read straight after the release, so it speaks for that event. On Android a back key the
        // app leaves unhandled falls to the system, which may close the app.
        EXPECT_TRUE(t.runtime().lastKeyHandled());
        settle(t);
        EXPECT_EQ(t.runtime().scenes().currentName(), "scenes.MainMenuScene") << key;
        // Going back to the menu must use up the key; the same press may not also ask to quit.
        EXPECT_FALSE(t.platform().exitRequested);
    }
}
