#pragma once
// The font library: the faces behind the font names, text metrics in units, and glyph atlases baked
// per font and device pixel size so that text is crisp at every density.
//
// Font names: "system" (DejaVu Sans), "systemBold" (DejaVu Sans Bold), "LCDMono" (a 14-segment LCD
// face). Unknown names and missing files print a diagnostic once and fall back to another face.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct FontFace;

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

// A glyph as placed on the atlas: its box relative to the pen on the baseline, in device pixels, and
// where it sits on the atlas texture (normalised).
struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool empty = true;  // a space: nothing to draw
};

class GlyphAtlas {
   public:
    GlyphAtlas(std::vector<const FontFace*> faces, int pixelSize);
    int pixelSize() const { return pixelSize_; }
    // Bakes the glyph on first use. The reference stays valid until the next call.
    const Glyph& glyph(uint32_t codepoint);
    // Bumped when the texture grows (normalised coordinates of earlier glyphs change).
    uint64_t generation() const { return generation_; }
    // How many times any atlas has grown: a frame laid out while it changed may hold texts whose
    // glyph coordinates were taken before the move.
    static uint64_t growthsSoFar() { return growths_; }
    const TexturePtr& texture() const { return texture_; }

   private:
    void grow();
    std::vector<const FontFace*> faces_;
    int pixelSize_;
    TexturePtr texture_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    // shelf packer, in pixels
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t generation_ = 1;
    static inline uint64_t growths_ = 0;
    struct Placed {
        uint32_t cp;
        int x, y, w, h;
    };
    std::vector<Placed> placed_;
};

class FontLibrary {
   public:
    static FontLibrary& instance();

    TextMetrics measure(const std::string& font, double size, const std::string& text);
    // How many texts have been measured so far (for tests of what is measured again).
    uint64_t measurements() const { return measurements_; }
    // Advance width of one line (no '\n') in units.
    double lineWidth(const std::string& font, double size, const std::string& line);
    // Pen advance of each code point of a line at the given pixel size, kerning included (pixels).
    std::vector<float> advances(const std::string& font, double pixelSize, const std::vector<uint32_t>& cps);
    // Ascent and descent (positive) and line height in units.
    void verticalMetrics(const std::string& font, double size, double& ascent, double& descent,
                         double& lineHeight);
    // The atlas for a font at an integral device pixel size (kept for reuse).
    std::shared_ptr<GlyphAtlas> atlas(const std::string& font, int pixelSize);
    // How many atlases the library keeps now.
    size_t atlasCount() const { return atlases_.size(); }
    // Called once per frame built: atlases that no object holds and no frame has asked for in the
    // last kUnusedFrames frames are let go (each window size met makes new pixel sizes).
    void frameBuilt();
    static constexpr uint64_t kUnusedFrames = 120;
    // Whether any face could be loaded (without one, texts have estimated sizes and draw nothing).
    bool hasFaces();
    // Path of the primary face behind a name (empty when none); for diagnostics and tests.
    std::string facePath(const std::string& font);

   private:
    FontLibrary();
    struct Chain {
        std::vector<const FontFace*> faces;
    };
    const Chain& chain(const std::string& font);
    const FontFace* load(const std::string& key, const std::vector<std::string>& candidates);
    std::map<std::string, std::unique_ptr<FontFace>> faces_;
    std::map<std::string, Chain> chains_;
    struct Kept {
        std::shared_ptr<GlyphAtlas> atlas;
        uint64_t lastFrame = 0;
    };
    std::map<std::pair<std::string, int>, Kept> atlases_;
    uint64_t measurements_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace engine::render
