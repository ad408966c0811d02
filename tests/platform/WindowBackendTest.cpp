// The window's backend lets the pixels of uploaded pictures go and reads them again when it needs
// them (after the renderer lost its textures); screenshots still get them.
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

TEST(WindowBackend, LetsUploadedImagePixelsGoAndReadsThemAgain) {
    TestApp app;
    // Red on the left, blue on the right.
    const std::string halves = testing_support::writeImage("halves.png", 8, 4, [](int x, int) {
        return x < 4 ? testing_support::Rgb{1, 0, 0} : testing_support::Rgb{0, 0, 1};
    });
    auto img = newImage(&app.stage(), halves, 80, 40);
    img->x = 200;
    img->y = 100;
    auto toned = newImage(&app.stage(), halves, 80, 40);
    toned->x = 400;
    toned->y = 100;
    toned->setTwoTone({0, 0.5f, 0, 1});

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1500, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    auto pixelAt = [&](double cx, double cy) {
        Point p = app.runtime().display().toPixels(cx, cy);
        const uint8_t* q = static_cast<uint8_t*>(surface->pixels) + int(p.y) * surface->pitch + int(p.x) * 4;
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    {
        platform::SdlRenderBackend backend(renderer, true);
        render::DrawList list;
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        backend.render(list);
        const auto& entry = render::ImageCache::instance().get(halves, "@2x");
        EXPECT_FALSE(entry.texture->hasPixels()) << "the renderer holds the only copy";
        EXPECT_EQ(pixelAt(180, 100), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixelAt(220, 100), (std::array<int, 3>{0, 0, 255}));
        auto toneLeft = pixelAt(380, 100);

        // The renderer lost its textures: the next frame reads the file again and looks the same.
        backend.forgetTextures();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        backend.render(list);
        EXPECT_EQ(pixelAt(180, 100), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixelAt(220, 100), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pixelAt(380, 100), toneLeft);
    }
    // A backend that keeps nothing of its own (screenshots) still gets the pixels.
    platform::Pixels shot;
    ASSERT_TRUE(platform::renderRuntimeToPixels(app.runtime(), shot));
    const uint8_t* p = &shot.rgba[(size_t(200) * 1500 + 360) * 4];
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    render::ImageCache::instance().clear();
}
