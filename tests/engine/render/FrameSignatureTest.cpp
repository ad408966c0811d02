// A frame differs from the last one shown exactly when something visible changed, so that a still
// screen is not drawn again.
#include <gtest/gtest.h>

#include "MiniScreen.h"

using namespace frame_tests;

TEST(FrameSignature, DiffersExactlyWhenSomethingVisibleChanged) {
    for (const Change& c : changes()) {
        MiniScreen s;
        EXPECT_TRUE(s.frameDiffers()) << "the first frame is always drawn";
        EXPECT_FALSE(s.frameDiffers()) << "a frame like the last one";
        c.change(s);
        EXPECT_EQ(s.frameDiffers(), c.differs) << c.what;
        EXPECT_FALSE(s.frameDiffers()) << c.what << ", then nothing more";
    }
}

TEST(FrameSignature, ForgottenPictureIsDrawnAgain) {
    MiniScreen s;
    s.frameDiffers();
    s.shown.reset();
    EXPECT_TRUE(s.frameDiffers());
}
