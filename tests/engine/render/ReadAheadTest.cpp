// Pictures read in the background before the first frame are the ones it draws (a missing one still
// shows the placeholder).
#include <gtest/gtest.h>

#include <array>

#include "TestApp.h"
#include "TestImage.h"
#include "engine/Platform.h"
#include "engine/render/ImageCache.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/SdlRenderBackend.h"

using namespace engine;
using testing_support::TestApp;

TEST(ReadAhead, PicturesReadInTheBackgroundAreTheOnesDrawn) {
    TestApp app;
    // Writes a 4 by 4 picture of one colour and returns the path newImage loads it from.
    auto solid = [](const char* name, testing_support::Rgb c) {
        return testing_support::writeImage(name, 4, 4, [c](int, int) { return c; });
    };
    std::string red = solid("red.png", {1, 0, 0}), blue = solid("blue.png", {0, 0, 1});
    const char* missing = "images/noSuchPicture.png";
    // Each pair is a path and the x of the picture's centre. At 40 units wide and 100 apart they
    // never overlap, so each sample below hits one picture.
    std::pair<std::string, double> shown[] = {{red, 100}, {blue, 200}, {missing, 300}};
    for (auto& [path, x] : shown) {
        auto img = newImage(&app.stage(), path, 40, 40);
        img->x = x;
        img->y = 100;
    }
    // Needs the images already on the stage, and has to run before the frame is rendered.
    render::startReadingImages(app.stage(), app.runtime().display());
    platform::Pixels frame;
    ASSERT_TRUE(platform::renderRuntimeToPixels(app.runtime(), frame));
    // Reads the pixel under a content point: at two pixels per unit (200, 100) becomes pixel (400,
    // 200), four bytes per pixel.
    auto at = [&](double cx, double cy) {
        Point p = app.runtime().display().toPixels(cx, cy);
        const uint8_t* q = &frame.rgba[(size_t(p.y) * frame.width + size_t(p.x)) * 4];
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    EXPECT_EQ(at(100, 100), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(200, 100), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(300, 100), (std::array<int, 3>{255, 0, 255}))
        << "a missing picture still shows the placeholder";
    // The cache is one shared instance, so its entries would otherwise outlive this test.
    render::ImageCache::instance().clear();
}
