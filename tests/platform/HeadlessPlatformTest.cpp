// The headless platform as the driver uses it for long sessions.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"

TEST(HeadlessPlatform, TakingTheLogDropsWhatWasRead) {
    platform::HeadlessPlatform p;  // as the driver makes it
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; ++i) p.record("print", "line " + std::to_string(i));
        auto taken = p.takeLog();
        ASSERT_EQ(taken.size(), 1000u) << "round " << round;
        EXPECT_EQ(taken.front().text, "line 0");
        EXPECT_TRUE(p.log().empty()) << "round " << round << ": read entries are still held";
    }
    // Tests may keep the whole run instead.
    platform::HeadlessPlatform::Options o;
    o.keepLogHistory = true;
    platform::HeadlessPlatform kept(o);
    kept.record("print", "a");
    kept.takeLog();
    kept.record("print", "b");
    auto taken = kept.takeLog();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "b");
    EXPECT_EQ(kept.log().size(), 2u);
}
