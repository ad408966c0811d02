/*
 * Repaints a memory surface where a frame changed, and measures how far the result strays from a
 * full redraw. Surface, renderer and backend are built in a chain, so ok() must hold before the
 * other calls, which use the pointers unchecked. Each draw() becomes the baseline for the next.
 */
#include "SoftwareWindow.h"

#include <cstdlib>

namespace testing_support {

SoftwareWindow::SoftwareWindow(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_) backend_ = new platform::SdlRenderBackend(renderer_, false, surface_);
}

SoftwareWindow::~SoftwareWindow() {
    // Reverse order of creation: the backend uses the renderer, which draws into the surface.
    delete backend_;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::vector<engine::render::ClipRect> SoftwareWindow::draw(const engine::render::DrawList& list) {
    std::vector<engine::render::ClipRect> damage = shown_.damage(list);
    if (!damage.empty()) {
        backend_->render(list, &damage);
        // SDL may batch commands, and pixels() reads the surface directly, so they must be carried
        // out first.
        SDL_RenderFlush(renderer_);
    }
    shown_.record(list);
    return damage;
}

std::vector<uint8_t> SoftwareWindow::pixels() const {
    std::vector<uint8_t> out(size_t(surface_->w) * surface_->h * 4);
    SDL_ConvertPixels(surface_->w, surface_->h, SDL_PIXELFORMAT_ARGB8888, surface_->pixels, surface_->pitch,
                      SDL_PIXELFORMAT_RGBA32, out.data(), surface_->w * 4);
    return out;
}

SoftwareWindow::Difference SoftwareWindow::against(const engine::render::DrawList& list) const {
    Difference d;
    platform::Pixels whole;
    if (!platform::renderToPixels(list, whole) || whole.width != surface_->w || whole.height != surface_->h) {
        // The largest size_t marks a failed comparison, so a test expecting 0 differences fails
        // too.
        d.pixels = size_t(-1);
        return d;
    }
    const std::vector<uint8_t> mine = pixels();
    for (size_t i = 0; i < mine.size(); i += 4) {
        int largest = 0;
        // Alpha is left out of the comparison.
        for (size_t k = 0; k < 3; ++k)
            largest = std::max(largest, std::abs(int(mine[i + k]) - int(whole.rgba[i + k])));
        if (largest == 0) continue;
        if (d.pixels++ == 0) {
            // With a width of 100, i = 1000 is pixel 250, which gives (50, 2).
            d.x = int(i / 4) % surface_->w;
            d.y = int(i / 4) / surface_->w;
        }
        d.largest = std::max(d.largest, largest);
    }
    return d;
}

std::string SoftwareWindow::Difference::describe() const {
    return std::to_string(pixels) + " pixels differ, by up to " + std::to_string(largest) +
           ", the first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace testing_support
