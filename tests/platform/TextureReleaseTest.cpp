// The window's backend lets pictures go by time once no frame holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TestApp.h"
#include "engine/render/Renderer.h"
#include "engine/render/Tessellate.h"
#include "platform/sdl/SdlRenderBackend.h"

using namespace engine;
using testing_support::TestApp;

// A screen left behind lets its pictures go by time, not by frames drawn: within five seconds of the
// last frame that held them, also when no frame is drawn at all (a still screen), while the pictures
// of the frame on screen stay however long it is shown.
TEST(TexturesLetGo, PicturesOfAScreenLeftBehindGoWithinFiveSecondsByTime) {
    TestApp app;
    auto picture = [](uint8_t red) {
        auto t = std::make_shared<render::Texture>();
        t->width = t->height = 4;
        for (int i = 0; i < 16; ++i) t->rgba.insert(t->rgba.end(), {red, 0, 0, 255});
        return t;
    };
    auto left = picture(255), shown = picture(0);
    auto listOf = [&](const render::TexturePtr& t) {
        render::DrawList list;
        list.width = 200;
        list.height = 100;
        render::DrawCmd cmd;
        auto mesh = std::make_shared<render::Mesh>();
        render::texturedQuad(*mesh, {0, 0, 4, 4}, 0, 0, 1, 1, {1, 1, 1, 1});
        cmd.mesh = mesh;
        cmd.texture = t;
        cmd.clip = {0, 0, 200, 100};
        list.add(std::move(cmd));
        return list;
    };
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        platform::SdlRenderBackend backend(renderer, false, surface);
        const auto first = listOf(left), second = listOf(shown);
        backend.render(first, nullptr, 0);
        EXPECT_EQ(backend.textureCount(), 1u);
        // The new screen: one frame, then nothing changes (no frame drawn for a long while).
        backend.render(second, nullptr, 100);
        EXPECT_EQ(backend.textureCount(), 2u);
        const double due = backend.nextReleaseDue();
        EXPECT_GT(due, 100);
        EXPECT_LE(due, 5100) << "the loop must wake within five seconds of leaving";
        backend.releaseUnused(1000);
        EXPECT_EQ(backend.textureCount(), 2u) << "a second after leaving the old pictures may stay";
        backend.releaseUnused(due);
        EXPECT_EQ(backend.textureCount(), 1u) << "the left screen's picture goes";
        // The one on screen stays, even after minutes without a frame.
        backend.releaseUnused(600000);
        EXPECT_EQ(backend.textureCount(), 1u);
        EXPECT_TRUE(std::isinf(backend.nextReleaseDue()));
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
