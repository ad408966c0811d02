/*
 * Loads TrueType faces, measures text with them and draws their glyphs into textures that grow as
 * needed. A font name leads through canonical() and chain() to a list of faces, and findGlyph()
 * tries them in order for each code point, both when measuring and when filling an atlas, so
 * widths and pictures come from the same face. Faces, chains and atlases are cached on first use;
 * atlases hold plain pointers to faces that the library owns. frameBuilt() has to be called once
 * per frame for unused atlases to be released. Texture identity and content radius are worked out
 * here as well.
 */
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Log.h"
#include "engine/render/Resources.h"

namespace fs = std::filesystem;

namespace engine::render {

// Starts at 1 because a frame's signature uses 0 for a command without a texture.
static std::atomic<uint64_t> nextTextureId{1};
Texture::Texture() : id(nextTextureId++) {}

// Radius around the texture's centre that encloses its visible texels, or -1 without pixels. It is
// cached by version, so whoever edits the pixels must raise the version or the old radius stays.
double Texture::contentRadius() const {
    if (radiusVersion_ == version) return contentRadius_;
    if (!hasPixels()) return -1;
    // The farthest corner of the first and last texel of each row that is not clear.
    const double cx = width / 2.0, cy = height / 2.0;
    // Squared distances are compared, which leaves a single square root for the end. It stays 0
    // when no texel is visible.
    double far2 = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + size_t(y) * size_t(width) * 4;
        // Within a row the farthest texel from the centre is at one of the two ends, so those in
        // between need no look.
        int first = 0, last = width - 1;
        while (first < width && row[size_t(first) * 4 + 3] == 0) ++first;
        // Skipping a clear row here also guarantees that the backward search below meets a visible
        // texel before it leaves the row.
        if (first == width) continue;
        while (row[size_t(last) * 4 + 3] == 0) --last;
        // A texel covers y to y + 1, so its farther edge counts. A filled 4 x 4 picture gives dx =
        // dy = 2 and a radius of 2.83, the distance to its corners.
        const double dy = std::max(std::fabs(y - cy), std::fabs(y + 1 - cy));
        const double dx = std::max({std::fabs(first - cx), std::fabs(last + 1 - cx)});
        far2 = std::max(far2, dx * dx + dy * dy);
    }
    contentRadius_ = std::sqrt(far2);
    radiusVersion_ = version;
    return contentRadius_;
}

// info points into data, so the bytes must stay unchanged for as long as the face is used. The
// three metrics are in font units and need emScale() to become pixels.
struct FontFace {
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float emScale(double size) const { return stbtt_ScaleForMappingEmToPixels(&info, float(size)); }
    // Gives 0 when the face lacks the character.
    int glyphIndex(uint32_t cp) const { return stbtt_FindGlyphIndex(&info, int(cp)); }
};

// Each faulty byte becomes U+FFFD and decoding resumes at the next one, so the loop advances on
// any input. The bytes E2 82 AC give 2, then 0x82, then 0x20AC, the euro sign.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = s[i];
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or a byte that cannot begin a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the string fails in the same way as one with a
            // wrong byte.
            if (i + k >= n || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte only, so a character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Faces

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const char* kDseg = "/usr/share/fonts/truetype/dseg/";

// The application's own copy is tried before the system's.
std::vector<std::string> candidatesFor(const std::string& file, const char* systemDir) {
    return {(resourcePath("fonts/" + file)).string(), std::string(systemDir) + file};
}

// Canonical name for the names the app and its widgets use.
std::string canonical(const std::string& font) {
    static const std::map<std::string, std::string> aliases = {
        {"system", "system"},
        {"native.systemFont", "system"},
        {"systemFont", "system"},
        {"", "system"},
        {"DejaVuSans", "system"},
        {"Helvetica", "system"},
        {"systemBold", "systemBold"},
        {"native.systemFontBold", "systemBold"},
        {"systemFontBold", "systemBold"},
        {"DejaVuSans-Bold", "systemBold"},
        {"Helvetica-Bold", "systemBold"},
        {"LCDMono", "LCDMono"},
    };
    auto it = aliases.find(font);
    // An empty result marks an unknown name, which chain() reports and replaces.
    return it == aliases.end() ? std::string() : it->second;
}

}  // namespace

// Created on first use. The caches behind it are filled without a lock, so calls have to come from
// one thread at a time.
FontLibrary& FontLibrary::instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() = default;

// Returns the face cached under key, or the first candidate that can be read. The candidates
// matter only on the first call for a key. The pointer remains owned by faces_.
const FontFace* FontLibrary::load(const std::string& key, const std::vector<std::string>& candidates) {
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<FontFace> face;
    for (const auto& path : candidates) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (data.empty()) continue;
        auto f = std::make_unique<FontFace>();
        // Moved into place before stbtt_InitFont, which keeps pointers to these bytes.
        f->data = std::move(data);
        f->path = path;
        // Index 0 picks the first font of a collection file; a negative offset means that the data
        // is no font.
        int offset = stbtt_GetFontOffsetForIndex(f->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset)) {
            engine::print("fonts: cannot read " + path);
            continue;
        }
        stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
        face = std::move(f);
        break;
    }
    if (!face) {
        std::string tried;
        for (const auto& c : candidates) tried += (tried.empty() ? "" : ", ") + c;
        engine::print("fonts: no font file for " + key + " (tried " + tried + ")");
    }
    // Read before the move below empties face. A null face is stored too, so a missing font is
    // searched for and reported once.
    const FontFace* raw = face.get();
    faces_[key] = std::move(face);
    return raw;
}

// Cached under the name as asked for, so an unknown name is logged only the first time.
const FontLibrary::Chain& FontLibrary::chain(const std::string& font) {
    auto it = chains_.find(font);
    if (it != chains_.end()) return it->second;

    std::string name = canonical(font);
    if (name.empty()) {
        engine::print("fonts: unknown font \"" + font + "\", using the system font");
        name = "system";
    }
    // Loaded first but added last, which makes it the fallback for characters that the chosen face
    // lacks.
    const FontFace* regular = load("system", candidatesFor("DejaVuSans.ttf", kDejaVu));
    Chain c;
    auto add = [&](const FontFace* f) {
        if (f && std::find(c.faces.begin(), c.faces.end(), f) == c.faces.end()) c.faces.push_back(f);
    };
    if (name == "systemBold") {
        add(load("systemBold", candidatesFor("DejaVuSans-Bold.ttf", kDejaVu)));
    } else if (name == "LCDMono") {
        const FontFace* lcd = load("LCDMono", candidatesFor("DSEG14Classic-Regular.ttf", kDseg));
        // Needs a key of its own, because the failed attempt is already cached as null under
        // LCDMono.
        if (!lcd) lcd = load("LCDMono-mono", candidatesFor("DejaVuSansMono.ttf", kDejaVu));
        add(lcd);
    }
    add(regular);
    if (c.faces.empty()) {
        // Last resort: any TrueType file of the system's font folders.
        std::vector<std::string> any;
        std::error_code ec;
        for (const char* dir : {"/usr/share/fonts/truetype", "/usr/share/fonts"}) {
            // The error_code forms are used throughout so that a missing or unreadable folder is
            // passed over without an exception.
            if (!fs::is_directory(dir, ec)) continue;
            for (auto e = fs::recursive_directory_iterator(dir, ec); e != fs::recursive_directory_iterator();
                 e.increment(ec)) {
                if (ec) break;
                if (e->path().extension() == ".ttf") {
                    any.push_back(e->path().string());
                    // Stops at five files; load() takes the first of them that it can read.
                    if (any.size() > 4) break;
                }
            }
            // The second folder contains the first, so it is walked only when that gave nothing.
            if (!any.empty()) break;
        }
        add(load("any", any));
    }
    // A chain without faces is stored as well, so callers check for an empty one before they use
    // front().
    return chains_[font] = std::move(c);
}

bool FontLibrary::hasFaces() { return !chain("system").faces.empty(); }

// Names the first face of the chain only; single characters may still come from a later one.
std::string FontLibrary::facePath(const std::string& font) {
    const Chain& c = chain(font);
    return c.faces.empty() ? std::string() : c.faces.front()->path;
}

// Takes the first face's values even where a fallback supplies some glyphs, so lines of one font
// and size are equally high.
void FontLibrary::verticalMetrics(const std::string& font, double size, double& ascent, double& descent,
                                  double& lineHeight) {
    const Chain& c = chain(font);
    if (c.faces.empty()) {
        // Without any face, fixed shares of the size keep layout going: 76, 24 and 117 for size
        // 100.
        ascent = 0.76 * size;
        descent = 0.24 * size;
        lineHeight = 1.17 * size;
        return;
    }
    const FontFace* f = c.faces.front();
    double s = f->emScale(size);
    ascent = f->ascent * s;
    // The font stores the descent as negative below the baseline; callers get a positive distance.
    descent = -f->descent * s;
    lineHeight = (f->ascent - f->descent + f->lineGap) * s;
}

// Face that has the code point (the first of the chain otherwise) and its glyph index.
static std::pair<const FontFace*, int> findGlyph(const std::vector<const FontFace*>& faces, uint32_t cp) {
    for (const FontFace* f : faces) {
        int g = f->glyphIndex(cp);
        if (g) return {f, g};
    }
    // Glyph 0 is the face's own sign for a missing character. faces must not be empty here, which
    // both callers check beforehand.
    return {faces.front(), 0};
}

// One advance per code point, in pixels. Kerning with the next character is already included, so
// the plain sum is the width of the line.
std::vector<float> FontLibrary::advances(const std::string& font, double pixelSize,
                                         const std::vector<uint32_t>& cps) {
    std::vector<float> out(cps.size(), 0.f);
    const Chain& c = chain(font);
    if (c.faces.empty()) {
        for (auto& a : out) a = float(0.55 * pixelSize);
        return out;
    }
    const FontFace* prevFace = nullptr;
    int prevGlyph = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        auto [f, g] = findGlyph(c.faces, cps[i]);
        float s = f->emScale(pixelSize);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f->info, g, &adv, &lsb);
        // Glyph numbers have meaning only within their face, so a pair from two faces is not
        // kerned. The correction goes to the earlier character, whose advance was stored in the
        // round before.
        if (i > 0 && prevFace == f && prevGlyph)
            out[i - 1] += s * stbtt_GetGlyphKernAdvance(&f->info, prevGlyph, g);
        out[i] = s * adv;
        prevFace = f;
        prevGlyph = g;
    }
    return out;
}

// Expects a single line; measure() splits at newlines before it calls this.
double FontLibrary::lineWidth(const std::string& font, double size, const std::string& line) {
    double w = 0;
    for (float a : advances(font, size, decodeUtf8(line))) w += a;
    return w;
}

// The width is that of the widest line and the height is the number of lines times the line
// height. Empty text counts as one line, and a newline at the end adds another.
TextMetrics FontLibrary::measure(const std::string& font, double size, const std::string& text) {
    ++measurements_;
    TextMetrics m;
    double lineHeight = 0;
    verticalMetrics(font, size, m.ascent, m.descent, lineHeight);
    size_t lines = 0, start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        m.width = std::max(m.width, lineWidth(font, size, line));
        ++lines;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    m.height = lineHeight * double(lines);
    return m;
}

std::shared_ptr<GlyphAtlas> FontLibrary::atlas(const std::string& font, int pixelSize) {
    // Done before the key is made, so sizes beyond a limit share the atlas of that limit.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_pair(font, pixelSize);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) {
        it->second.lastFrame = frames_;
        return it->second.atlas;
    }
    auto a = std::make_shared<GlyphAtlas>(chain(font).faces, pixelSize);
    atlases_[key] = {a, frames_};
    return a;
}

void FontLibrary::frameBuilt() {
    ++frames_;
    // Looks only at every 30th frame, so an atlas may outlive its term by up to that many frames.
    if (frames_ % 30 != 0) return;
    for (auto it = atlases_.begin(); it != atlases_.end();) {
        // Only the library holds it: no text draws with it any more.
        if (it->second.atlas.use_count() == 1 && frames_ - it->second.lastFrame > kUnusedFrames)
            it = atlases_.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------------------------------------
// Atlas

GlyphAtlas::GlyphAtlas(std::vector<const FontFace*> faces, int pixelSize)
    : faces_(std::move(faces)), pixelSize_(pixelSize), texture_(std::make_shared<Texture>()) {
    // Room for a few rows of glyphs to begin with; the atlas doubles when a screen needs more (a
    // title's large size often shows only a handful of letters).
    int side = 64;
    while (side < pixelSize * 3 && side < 1024) side *= 2;
    // The side is a power of two with room for three glyph heights: size 40 needs 120 and gets
    // 128. It begins at 64 and is capped at 1024.
    texture_->width = texture_->height = side;
    // Texels start clear, and the loop below makes their colour white. Glyphs write only alpha, so
    // the vertex colour tints them and filtering at their edges mixes in no dark fringe.
    texture_->rgba.assign(size_t(side) * side * 4, 0);
    // Smooth sampling helps turned text; glyphs snapped to whole pixels sample texel centres exactly.
    texture_->smooth = true;
    texture_->label = "glyphs@" + std::to_string(pixelSize);
    for (size_t i = 0; i < texture_->rgba.size(); i += 4)
        texture_->rgba[i] = texture_->rgba[i + 1] = texture_->rgba[i + 2] = 255;
}

// Doubles the shorter side, the width when both are equal: 64 x 64 becomes 128 x 64, then 128 x
// 128. Glyphs keep their texel positions, but their texture coordinates change.
void GlyphAtlas::grow() {
    int w = texture_->width, h = texture_->height;
    int nw = w, nh = h;
    if (w <= h)
        nw = w * 2;
    else
        nh = h * 2;
    std::vector<uint8_t> px(size_t(nw) * nh * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    // Row by row, because a wider texture has longer rows.
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[(size_t(y) * nw) * 4], &texture_->rgba[(size_t(y) * w) * 4], size_t(w) * 4);
    texture_->rgba = std::move(px);
    texture_->width = nw;
    texture_->height = nh;
    ++texture_->version;
    // Tells holders of earlier texture coordinates that these no longer fit.
    ++generation_;
    ++growths_;
    // Coordinates are fractions of the size, so they are recomputed from the stored texels: x = 32
    // was 0.5 in a width of 64 and is 0.25 in 128.
    for (const Placed& p : placed_) {
        Glyph& g = glyphs_[p.cp];
        g.u0 = float(p.x) / nw;
        g.v0 = float(p.y) / nh;
        g.u1 = float(p.x + p.w) / nw;
        g.v1 = float(p.y + p.h) / nh;
    }
}

// Draws the glyph on first request and returns the stored one afterwards. A new glyph may make the
// atlas grow, which rewrites the coordinates of those placed before, so copies of them must be
// refreshed when generation_ changes.
const Glyph& GlyphAtlas::glyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (faces_.empty()) return glyphs_[cp] = g;
    auto [f, gi] = findGlyph(faces_, cp);
    float s = f->emScale(pixelSize_);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&f->info, gi, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // Spaces and the like have nothing to draw; they are stored as empty so that the face is not
    // asked again.
    if (w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(&f->info, gi)) return glyphs_[cp] = g;
    // One pixel of clear border around every glyph so that neighbours never bleed in.
    int pw = w + 1, ph = h + 1;
    // Glyphs stand side by side in rows, and a new row starts below the tallest glyph of the last.
    // After each growth the fit is tested again, as one doubling may not be enough.
    while (true) {
        if (shelfX_ + pw > texture_->width) {
            shelfY_ += shelfH_;
            // Column 0 stays clear as the left border; the extra pixel in pw and ph gives the
            // others.
            shelfX_ = 1;
            shelfH_ = 0;
        }
        if (shelfY_ + ph <= texture_->height && shelfX_ + pw <= texture_->width) break;
        if (texture_->width >= 4096 && texture_->height >= 4096) {
            engine::print("fonts: glyph atlas full at " + std::to_string(pixelSize_) + " px");
            // Stored as empty, so the text goes on without this glyph and the message appears once
            // per character and atlas.
            return glyphs_[cp] = g;
        }
        grow();
    }
    // Read after the loop, which may have moved on to another row.
    int px = shelfX_, py = shelfY_;
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    std::vector<unsigned char> bmp(size_t(w) * h);
    stbtt_MakeGlyphBitmap(&f->info, bmp.data(), w, h, w, s, s, gi);
    // The width after any growth; an earlier value would put the rows in the wrong place.
    int tw = texture_->width;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture_->rgba[(size_t(py + y) * tw + px + x) * 4 + 3] = bmp[size_t(y) * w + x];
    // Marks the pixels as changed, for the frame comparison and for contentRadius().
    ++texture_->version;
    // Kept in texels so that grow() can recompute the coordinates.
    placed_.push_back({cp, px, py, w, h});
    g.empty = false;
    // The box is relative to the pen position on the baseline with y downward, so y0 is negative
    // for parts above the baseline.
    g.x0 = float(x0);
    g.y0 = float(y0);
    g.x1 = float(x1);
    g.y1 = float(y1);
    g.u0 = float(px) / tw;
    g.v0 = float(py) / texture_->height;
    g.u1 = float(px + w) / tw;
    g.v1 = float(py + h) / texture_->height;
    return glyphs_[cp] = g;
}

}  // namespace engine::render

namespace engine {

TextMetrics measureText(const std::string& font, double size, const std::string& text) {
    return render::FontLibrary::instance().measure(font, size, text);
}

}  // namespace engine
