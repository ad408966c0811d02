#pragma once
// Decoded images of the asset tree, by path, with the resolution variant chosen by pixel density,
// the two-tone recolouring and a magenta placeholder for files that cannot be read.
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/Geometry.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct ImageEntry {
    TexturePtr texture;
    double logicalWidth = 0, logicalHeight = 0;  // size of the @1x image in units
    bool missing = false;
};

class ImageCache {
   public:
    static ImageCache& instance();
    ~ImageCache();
    // The image at `path` ("images/foo.png") in the variant for `suffix` ("", "@2x", "@3x", "@4x"),
    // falling back to smaller variants; a missing image gives the placeholder (and one diagnostic).
    const ImageEntry& get(const std::string& path, const std::string& suffix);
    // Whether the image at `path` for `suffix` is loaded (get() then reads nothing).
    bool has(const std::string& path, const std::string& suffix);
    // Reads the images of these paths (at `suffix`) that are not loaded yet side by side, so that a
    // screen's first frame waits for its largest picture rather than for the sum of them all.
    void preload(const std::vector<std::string>& paths, const std::string& suffix);
    // The same on threads of their own, while the caller goes on; get() and preload() wait for them.
    void preloadInBackground(const std::vector<std::string>& paths, const std::string& suffix);
    // The same texture recoloured: dark tones take `dark`, light tones stay white; alpha is kept.
    TexturePtr twoTone(const ImageEntry& entry, Color dark);
    // Logical size of the @1x file; {0, 0} when there is none.
    Point naturalSize(const std::string& path);
    // Forgets everything (tests that write images).
    void clear();

   private:
    // Candidate files for a path at a suffix: the wanted variant, then smaller ones, then larger ones.
    std::vector<std::string> candidates(const std::string& path, const std::string& suffix);
    std::vector<std::string> unreadFiles(const std::vector<std::string>& paths, const std::string& suffix);
    // Waits for a background read and takes what it read.
    void finishBackground();
    std::thread background_;
    std::vector<std::string> backgroundFiles_;
    std::vector<TexturePtr> backgroundDecoded_;
    std::map<std::string, ImageEntry> entries_;
    std::map<std::string, TexturePtr> preloaded_;  // decoded files waiting for get(), by file name
    std::map<std::string, Point> sizes_;
    std::map<std::pair<uint64_t, uint32_t>, TexturePtr> twoTones_;
    TexturePtr placeholder_;
};

// "images/foo.png" + "@2x" -> "images/foo@2x.png"
std::string variantPath(const std::string& path, const std::string& suffix);

}  // namespace engine::render
