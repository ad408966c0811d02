// A screen opened from the menu before the files that come after the first frame are here (a
// browser page): a cover says how much has come and the screen opens once they are; "Cancel" stays
// on the menu; files that could not come are said so, and "Try Again" waits for them again.
#include <gtest/gtest.h>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

using shell_test::find;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

std::string coverText(TestApp& t) {
    auto* text = dynamic_cast<engine::Text*>(find(t, "loadingText"));
    return text ? text->text() : "";
}

struct HeldApp {
    TestApp t;
    HeldApp() {
        t.platform().resourcesHeld = true;
        t.startApp();
        settle(t);
    }
    std::string scene() { return t.runtime().scenes().currentName(); }
};

}  // namespace

TEST(LoadingCover, TheScreenWaitsUnderTheCoverUntilItsFilesCome) {
    HeldApp a;
    a.t.platform().resourcesCame = 0.42;
    tapOn(a.t, "lateralNavBtn");
    settle(a.t);
    EXPECT_EQ(a.scene(), "scenes.MainMenuScene");
    EXPECT_EQ(coverText(a.t), "Loading the trainer\xE2\x80\xA6 42 %");
    // The menu beneath takes no taps meanwhile.
    tapOn(a.t, "settingsBtn");
    settle(a.t);
    EXPECT_EQ(a.scene(), "scenes.MainMenuScene");
    a.t.platform().resourcesCame = 0.9;
    a.t.wait(300);
    EXPECT_EQ(coverText(a.t), "Loading the trainer\xE2\x80\xA6 90 %");

    a.t.platform().resourcesArrive(true);
    settle(a.t);
    EXPECT_EQ(a.scene(), "scenes.LateralNavScene");
    EXPECT_EQ(find(a.t, "loadingCover"), nullptr);
}

TEST(LoadingCover, CancelStaysOnTheMenuAndTheFilesLaterOpenNothing) {
    HeldApp a;
    tapOn(a.t, "ILSBtn");
    settle(a.t);
    ASSERT_NE(find(a.t, "loadingCover"), nullptr);
    tapOn(a.t, "loadingCancel");
    settle(a.t);
    EXPECT_EQ(find(a.t, "loadingCover"), nullptr);
    a.t.platform().resourcesArrive(true);
    settle(a.t);
    EXPECT_EQ(a.scene(), "scenes.MainMenuScene");
    // Once they are here, screens open at once.
    tapOn(a.t, "ILSBtn");
    settle(a.t);
    EXPECT_EQ(a.scene(), "scenes.ILSScene");
}

TEST(LoadingCover, FilesThatCouldNotComeAreSaidSoAndTryAgainWaitsAgain) {
    HeldApp a;
    tapOn(a.t, "DMEBtn");
    settle(a.t);
    a.t.platform().resourcesArrive(false);
    settle(a.t);
    EXPECT_NE(coverText(a.t).find("could not be loaded"), std::string::npos) << coverText(a.t);
    EXPECT_EQ(a.scene(), "scenes.MainMenuScene");
    auto* retry = find(a.t, "loadingRetry");
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible);

    EXPECT_TRUE(a.t.platform().resourceWaiters.empty());
    tapOn(a.t, "loadingRetry");
    settle(a.t);
    EXPECT_EQ(a.t.platform().resourceWaiters.size(), 1u) << "waiting again";
    EXPECT_NE(coverText(a.t).find("Loading the trainer"), std::string::npos);
    EXPECT_FALSE(retry->isVisible);
    a.t.platform().resourcesArrive(true);
    settle(a.t);
    EXPECT_EQ(a.scene(), "scenes.DMEScene");
}
