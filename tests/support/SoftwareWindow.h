#pragma once
// The desktop window on SDL's software renderer, in small: a surface that keeps its pixels from one
// frame to the next and is drawn only where a frame differs from the one before, as the window is.
// Tests compare it with the same frame drawn whole on a fresh surface.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace testing_support {

class SoftwareWindow {
   public:
    SoftwareWindow(int width, int height);
    ~SoftwareWindow();
    SoftwareWindow(const SoftwareWindow&) = delete;
    SoftwareWindow& operator=(const SoftwareWindow&) = delete;
    bool ok() const { return backend_ != nullptr; }

    // Draws `list` where it differs from the last frame drawn and gives those rectangles.
    std::vector<engine::render::ClipRect> draw(const engine::render::DrawList& list);

    struct Difference {
        size_t pixels = 0;   // pixels that differ at all
        int largest = 0;     // the largest difference of a colour channel
        int x = -1, y = -1;  // the first one
        std::string describe() const;
    };
    // How the window differs from `list` drawn whole on a new surface.
    Difference against(const engine::render::DrawList& list) const;
    // The window's pixels, as RGBA.
    std::vector<uint8_t> pixels() const;

   private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    platform::SdlRenderBackend* backend_ = nullptr;
    engine::render::FrameSignature shown_;
};

}  // namespace testing_support
