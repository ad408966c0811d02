// A turned image that covers most of a big window must render whole on the software renderer (its
// fixed-point triangle filler overflows on large triangles unless they are cut up).
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/DisplayObject.h"
#include "engine/Platform.h"

TEST(LargeImage, ATurnedImageFillingTheWindowRendersWhole) {
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = 2250;
    o.pixelHeight = 1440;
    testing_support::TestApp t(o);
    // The sky gradient is opaque everywhere: every pixel inside it must come from the texture.
    auto img = engine::newImage(&t.stage(), "images/skyGradient.png", 300, 300);
    img->x = 375;
    img->y = 240;
    img->rotation = 33;
    img->xScale = img->yScale = 1.4;
    platform::Pixels px;
    ASSERT_TRUE(t.platform().render(t.runtime(), px));
    // Points well inside the turned square, in device pixels (3 per unit).
    const int pts[][2] = {{1125, 720}, {900, 500}, {1350, 940}, {1300, 500}, {950, 940}};
    for (auto& p : pts) {
        const uint8_t* c = &px.rgba[(size_t(p[1]) * px.width + p[0]) * 4];
        EXPECT_GT(int(c[0]) + c[1] + c[2], 60) << "nothing drawn at " << p[0] << "," << p[1];
    }
}
