// Quick message: one at a time in the whole app, an ease-in fade that removes it, and a message that
// ended early is never removed a second time.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/DisplayQuickMessage.h"

using app::currentQuickMessage;
using app::DisplayQuickMessage;

namespace {

// Messages are shown in a group on a test app's stage, read back with currentQuickMessage, and
// aged by app.wait in milliseconds. Weak pointers watch the message without keeping it alive, so
// the tests can tell its removal from the group and its release apart. The app is declared before
// the group because the group is made on its stage.
struct QuickMessageFixture : ::testing::Test {
    testing_support::TestApp app;
    engine::GroupPtr screen = engine::newGroup(&app.stage());
};

TEST_F(QuickMessageFixture, LooksAndSitsWhereAsked) {
    auto other = engine::newRect(screen.get(), 0, 0, 10, 10);
    screen->insert(0, other);
    // The position is taken in the parent's coordinates: 275 in a group moved by 100 puts the
    // text's centre at 375 on the content.
    screen->x = 100;
    DisplayQuickMessage(screen.get(), "Wind ON", {275, 240, 1000});
    auto m = currentQuickMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->parent(), screen.get());
    EXPECT_EQ(screen->child(screen->numChildren() - 1), m.get());  // in front
    EXPECT_EQ(m->text(), "Wind ON");
    EXPECT_DOUBLE_EQ(m->fontSize(), 36);
    EXPECT_EQ(m->color(), app::kQuickMessageColor);
    auto c =
        m->localToContent(m->localBounds().xMin + m->width() / 2, m->localBounds().yMin + m->height() / 2);
    EXPECT_NEAR(c.x, 375, 1e-9);
    EXPECT_NEAR(c.y, 240, 1e-9);
    EXPECT_EQ(m->stateProvider()["text"], "Wind ON");

    DisplayQuickMessage(screen.get(), "Centred");  // defaults: (0, 0) of the parent
    EXPECT_DOUBLE_EQ(currentQuickMessage()->x, 0);
    EXPECT_DOUBLE_EQ(currentQuickMessage()->y, 0);
}

TEST_F(QuickMessageFixture, FadesWithAnEaseInAndIsRemovedWhenTheFadeEnds) {
    struct Case {
        double time;
    };
    for (Case c : {Case{1000}, Case{3000}}) {
        DisplayQuickMessage(screen.get(), "Tap the aircraft", {0, 0, c.time});
        std::weak_ptr<engine::Text> weak = currentQuickMessage();
        app.wait(c.time / 2);
        ASSERT_FALSE(weak.expired());
        // A linear fade would be at 0.5 by half time.
        EXPECT_GT(weak.lock()->alpha, 0.9) << "almost opaque for most of the fade";
        // The two checks bracket the end: for 1000 ms they fall at 980 and 1020.
        app.wait(c.time / 2 - 20);
        ASSERT_NE(currentQuickMessage(), nullptr) << c.time << " ms: still on screen";
        EXPECT_FALSE(weak.lock()->isRemoved());
        app.wait(40);
        EXPECT_EQ(currentQuickMessage(), nullptr);
        EXPECT_TRUE(weak.expired()) << "removed from its parent and released";
        EXPECT_EQ(screen->numChildren(), 0u);
    }
}

TEST_F(QuickMessageFixture, ANewMessageEndsThePreviousAtOnceInAnyGroup) {
    auto otherScreen = engine::newGroup(&app.stage());
    DisplayQuickMessage(otherScreen.get(), "First");
    std::weak_ptr<engine::Text> first = currentQuickMessage();
    app.wait(200);
    DisplayQuickMessage(screen.get(), "Second");
    std::weak_ptr<engine::Text> second = currentQuickMessage();
    EXPECT_EQ(otherScreen->numChildren(), 0u);
    // The group has lost the first message already, but its release is checked only after a short
    // wait.
    app.wait(20);
    EXPECT_TRUE(first.expired());

    // The first fade's end (1 s after it began) neither removes the second nor forgets it.
    app.wait(900);
    // The second message is 920 ms old here, while the first one's fade would have ended at its
    // age of 800.
    ASSERT_FALSE(second.expired());
    EXPECT_EQ(currentQuickMessage(), second.lock());
    EXPECT_EQ(screen->numChildren(), 1u);
    // The second fades over its own full second.
    app.wait(60);
    // Now 980 ms old, and 1040 after the next wait.
    EXPECT_FALSE(second.expired());
    app.wait(60);
    EXPECT_TRUE(second.expired());
}

TEST_F(QuickMessageFixture, AMessageGoneWithItsScreenAndANullParentAreHarmless) {
    DisplayQuickMessage(screen.get(), "Bye");
    screen->removeSelf();
    screen = nullptr;
    app.wait(20);
    EXPECT_EQ(currentQuickMessage(), nullptr);
    DisplayQuickMessage(nullptr, "Nowhere");
    EXPECT_EQ(currentQuickMessage(), nullptr);
    bool said = false;
    for (const auto& e : app.platform().log())
        if (e.kind == "print" && e.text.find("Nowhere") != std::string::npos) said = true;
    EXPECT_TRUE(said);
    // Runs past the default one-second fade, so an end still pending for the message that went
    // with its screen would show up here.
    app.wait(1200);
}

}  // namespace
