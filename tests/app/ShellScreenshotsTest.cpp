// Pictures of the shell screens for checking their look by eye (<build>/screenshots/shell/). The test
// checks that each picture was drawn and that the screens are not blank where they show something.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellTestHelpers.h"
#include "engine/Runtime.h"
#include "engine/widgets/WebView.h"

namespace fs = std::filesystem;
using shell_test::settle;
using shell_test::tapOn;
using testing_support::TestApp;

namespace {

const fs::path kOut = fs::path(SKELMIR_BINARY_DIR) / "screenshots" / "shell";

// Colour of a content point in a rendered frame (2 pixels per unit).
std::array<int, 3> pixelAt(TestApp& t, double x, double y) {
    platform::Pixels px;
    EXPECT_TRUE(t.platform().render(t.runtime(), px));
    int ix = int(x * 2), iy = int(y * 2);
    size_t i = (size_t(iy) * px.width + ix) * 4;
    return {px.rgba[i], px.rgba[i + 1], px.rgba[i + 2]};
}

void shoot(TestApp& t, const std::string& name) {
    fs::create_directories(kOut);
    EXPECT_TRUE(t.screenshot((kOut / (name + ".png")).string())) << name;
}

}  // namespace

TEST(ShellScreenshots, MenuSettingsAndPages) {
    TestApp t;
    t.startApp();
    settle(t);
    shoot(t, "menu");
    auto blue = pixelAt(t, 375 - 100, 396 - 15);  // inside the "Settings" button, off its label
    EXPECT_GT(blue[2], blue[0] + 80) << "the menu buttons are blue";

    tapOn(t, "settingsBtn");
    settle(t);
    shoot(t, "settings");
    auto grey = pixelAt(t, 100, 300);
    EXPECT_NEAR(grey[0], grey[2], 25) << "the settings panel is grey";

    // The knob turned off, pressed look of a button held down.
    tapOn(t, "panelPositionKnob");
    t.touch(engine::TouchPhase::Began, 3, 375, 322);
    t.wait(50);
    shoot(t, "settings_pressed");
    t.touch(engine::TouchPhase::Cancelled, 3, 375, 322);

    tapOn(t, "ContactDeveloper");
    t.wait(250);
    shoot(t, "web_sliding_in");
    settle(t);
    shoot(t, "web_remote");

    // A local page of the app's content, scrolled a little.
    t.runtime().scenes().gotoScene("scenes.MainMenuScene");
    settle(t);
    engine::SceneOptions o;
    o.params = {{"title", "DME"}, {"url", "content/DMEExplanation.html"}};
    t.runtime().scenes().gotoScene("scenes.webViewScene", o);
    settle(t);
    auto* web = dynamic_cast<engine::widgets::WebView*>(t.stage().findByName("webView"));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->status(), engine::widgets::WebViewStatus::Local) << web->message();
    shoot(t, "web_local");
    t.drag(375, 400, 375, 250, 300);
    shoot(t, "web_local_scrolled");
    EXPECT_GT(web->scrollY(), 100);
}
