/*
 * Turns asset paths into decoded RGBA textures and keeps them by resolved path plus density
 * suffix, so that repeated draws do no file work. A lookup first joins a pending background read,
 * then takes a texture already decoded for it or decodes the first readable candidate itself.
 * Reading ahead only fills a waiting area keyed by file name; entries are made when a picture is
 * asked for. The maps have no lock: worker threads touch only the file list and result slots, and
 * the calling thread moves results into the maps after the join.
 */
#include "engine/render/ImageCache.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "engine/DisplayObject.h"
#include "engine/Log.h"
#include "engine/render/Resources.h"

namespace engine::render {

std::string variantPath(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) return path;
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

// Joins first, or a read still running would later put back files decoded before the clear.
// References returned by get() dangle after this; textures held elsewhere live on through their
// shared pointers. The placeholder is kept.
void ImageCache::clear() {
    finishBackground();
    entries_.clear();
    preloaded_.clear();
    sizes_.clear();
    twoTones_.clear();
}

Point ImageCache::naturalSize(const std::string& path) {
    std::string full = resourcePath(path).string();
    auto it = sizes_.find(full);
    if (it != sizes_.end()) return it->second;
    int w = 0, h = 0, n = 0;
    Point size{0, 0};
    if (stbi_info(full.c_str(), &w, &h, &n)) {
        size = {double(w), double(h)};
    } else {
        // Only higher variants shipped: derive the logical size from the first one found.
        for (int k = 2; k <= 4; ++k) {
            std::string v = resourcePath(variantPath(path, "@" + std::to_string(k) + "x")).string();
            if (stbi_info(v.c_str(), &w, &h, &n)) {
                // A 200x100 file at @2x gives 100x50. The division is in doubles, so a size that
                // does not divide evenly keeps its fraction.
                size = {double(w) / k, double(h) / k};
                break;
            }
        }
    }
    // A file that is not there is looked for again next time: it may yet come (fetched later).
    if (size.x > 0 && size.y > 0) sizes_[full] = size;
    return size;
}

// With sizeKnown the texture's width and height must already be set, and a mismatch leaves it
// untouched. The pixel buffer is freed on both outcomes.
static bool decodeInto(const std::string& file, Texture& t, bool sizeKnown) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) return false;
    // A file that changed size since it was first read cannot stand in for what was drawn.
    bool ok = !sizeKnown || (w == t.width && h == t.height);
    if (ok) {
        t.width = w;
        t.height = h;
        t.rgba.assign(px, px + size_t(w) * h * 4);
    }
    stbi_image_free(px);
    return ok;
}

static TexturePtr decode(const std::string& file) {
    auto t = std::make_shared<Texture>();
    if (!decodeInto(file, *t, false)) return nullptr;
    t->label = file;
    // Captures the file name and takes the texture as an argument: holding `t` in its own callback
    // would be a reference cycle that never frees it.
    t->reload = [file](Texture& again) {
        if (decodeInto(file, again, true)) return true;
        engine::print("images: cannot read " + file + " again");
        return false;
    };
    return t;
}

// Dark tones take the colour (bytes), light tones stay white, alpha is kept.
static bool paintTwoTone(Texture& src, Texture& out, float dr, float dg, float db) {
    // Pixels brought back just for this pass are dropped again at the end, so recolouring does not
    // leave the source in memory.
    bool wasReleased = !src.hasPixels();
    if (!src.ensurePixels()) return false;
    out.rgba.resize(src.rgba.size());
    for (size_t i = 0; i + 3 < src.rgba.size(); i += 4) {
        // Luminance 0 takes the colour, 1 stays white, linear between.
        float l = (0.299f * src.rgba[i] + 0.587f * src.rgba[i + 1] + 0.114f * src.rgba[i + 2]) / 255.f;
        // With dr = 200 and l = 0.2 the red byte becomes 200 + 55 * 0.2 = 211.
        out.rgba[i] = uint8_t(std::lround(dr + (255 - dr) * l));
        out.rgba[i + 1] = uint8_t(std::lround(dg + (255 - dg) * l));
        out.rgba[i + 2] = uint8_t(std::lround(db + (255 - db) * l));
        out.rgba[i + 3] = src.rgba[i + 3];
    }
    if (wasReleased) src.releasePixels();
    return true;
}

// The reference points into a std::map, so adding other entries leaves it valid until clear(). A
// missing image is stored too: its diagnostic prints once per key, and the file is not tried again
// before clear().
const ImageEntry& ImageCache::get(const std::string& path, const std::string& suffix) {
    finishBackground();
    std::string key = resourcePath(path).string() + "|" + suffix;
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;

    ImageEntry e;
    Point logical = naturalSize(path);
    e.logicalWidth = logical.x;
    e.logicalHeight = logical.y;
    for (const auto& file : candidates(path, suffix)) {
        auto ready = preloaded_.find(file);
        TexturePtr t;
        if (ready != preloaded_.end()) {
            // A waiting texture is handed over once. If another suffix falls back to the same
            // file, that file is decoded again into a second texture.
            t = std::move(ready->second);
            preloaded_.erase(ready);
        } else {
            t = decode(file);
        }
        if (t) {
            e.texture = t;
            break;
        }
    }
    if (!e.texture) {
        engine::print("images: cannot load " + path + " (" + resourcePath(path).string() +
                      "), drawing a placeholder");
        if (!placeholder_) {
            placeholder_ = std::make_shared<Texture>();
            placeholder_->width = placeholder_->height = 32;
            placeholder_->smooth = false;
            placeholder_->label = "placeholder";
            placeholder_->rgba.resize(32 * 32 * 4);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    // Magenta with a darker frame so that the missing box's extent shows.
                    bool edge = x == 0 || y == 0 || x == 31 || y == 31;
                    uint8_t* p = &placeholder_->rgba[size_t(y * 32 + x) * 4];
                    p[0] = edge ? 160 : 255;
                    p[1] = 0;
                    p[2] = edge ? 160 : 255;
                    p[3] = 255;
                }
        }
        e.texture = placeholder_;
        e.missing = true;
    }
    if (e.logicalWidth <= 0 || e.logicalHeight <= 0) {
        e.logicalWidth = e.texture->width;
        e.logicalHeight = e.texture->height;
    }
    return entries_[key] = std::move(e);
}

// A stored placeholder counts as loaded, while a file decoded ahead but not yet fetched by get()
// does not.
bool ImageCache::has(const std::string& path, const std::string& suffix) {
    return entries_.count(resourcePath(path).string() + "|" + suffix) > 0;
}

std::vector<std::string> ImageCache::candidates(const std::string& path, const std::string& suffix) {
    std::vector<std::string> files;
    // Expects the digit right after the "@": "@3x" gives the order @3x, @2x, plain, @4x.
    int want = suffix.empty() ? 1 : std::max(1, suffix[1] - '0');
    for (int k = want; k >= 1; --k)
        files.push_back(
            resourcePath(variantPath(path, k == 1 ? "" : "@" + std::to_string(k) + "x")).string());
    for (int k = want + 1; k <= 4; ++k)
        files.push_back(resourcePath(variantPath(path, "@" + std::to_string(k) + "x")).string());
    return files;
}

std::vector<std::string> ImageCache::unreadFiles(const std::vector<std::string>& paths,
                                                 const std::string& suffix) {
    // The first file of each chain that exists is the one get() will read.
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (const auto& path : paths) {
        if (path.empty() || entries_.count(resourcePath(path).string() + "|" + suffix)) continue;
        for (const auto& file : candidates(path, suffix)) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            // Two paths may lead to one file, which is listed once. The chain ends here even when
            // the file is skipped, since get() would go no further.
            if (!preloaded_.count(file) && seen.insert(file).second) files.push_back(file);
            break;
        }
    }
    return files;
}

// Whether this build can start threads at all (a browser build without shared memory cannot).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
static constexpr bool kThreads = false;
#else
static constexpr bool kThreads = true;
#endif

// Decodes the files on up to one thread per core; a file that cannot be read gives null. Where no
// thread can be had (none in this build, or the system refuses one) the caller decodes the share of
// each worker that did not start.
static std::vector<TexturePtr> decodeAll(const std::vector<std::string>& files) {
    std::vector<TexturePtr> decoded(files.size());
    // hardware_concurrency() may return 0; the outer max keeps n at 1 or more, as a stride of 0
    // would loop forever.
    unsigned n =
        std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), unsigned(files.size())));
    auto share = [&](unsigned w) {
        // With n = 4, worker 1 takes files 1, 5, 9 and so on. No two workers write the same slot,
        // so no lock is needed.
        for (size_t i = w; i < files.size(); i += n) decoded[i] = decode(files[i]);
    };
    std::vector<std::thread> workers;
    unsigned started = 0;
    if (kThreads && n > 1) {
        try {
            // `started` rises only after a thread exists. If the third of four fails it stays 2,
            // and shares 2 and 3 run below on this thread.
            for (; started < n; ++started) workers.emplace_back(share, started);
        } catch (const std::system_error& e) {
            engine::print(std::string("images: reading on this thread, no other could start (") + e.what() +
                          ")");
        }
    }
    for (unsigned w = started; w < n; ++w) share(w);
    for (auto& t : workers) t.join();
    return decoded;
}

void ImageCache::preload(const std::vector<std::string>& paths, const std::string& suffix) {
    // Joining first lets files the background read has decoded count as waiting, so they are not
    // read twice.
    finishBackground();
    std::vector<std::string> files = unreadFiles(paths, suffix);
    if (files.size() < 2) return;  // nothing to gain over reading it when drawn
    std::vector<TexturePtr> decoded = decodeAll(files);
    // Failed files are not stored, so get() tries them again and moves on to the next candidate.
    for (size_t i = 0; i < files.size(); ++i)
        if (decoded[i]) preloaded_[files[i]] = std::move(decoded[i]);
}

void ImageCache::preloadInBackground(const std::vector<std::string>& paths, const std::string& suffix) {
    finishBackground();
    // Without a thread there is nothing to gain: the pictures are read when first drawn.
    if (!kThreads) return;
    // The thread reads this member through `this`, so it must not change until finishBackground()
    // has joined.
    backgroundFiles_ = unreadFiles(paths, suffix);
    if (backgroundFiles_.empty()) return;
    try {
        background_ = std::thread([this] { backgroundDecoded_ = decodeAll(backgroundFiles_); });
    } catch (const std::system_error& e) {
        engine::print(std::string("images: no thread to read ahead (") + e.what() + "), reading when drawn");
        backgroundFiles_.clear();
    }
}

void ImageCache::finishBackground() {
    if (!background_.joinable()) return;
    // The join makes the worker's writes to backgroundDecoded_ visible here; reading it earlier
    // would be a data race.
    background_.join();
    for (size_t i = 0; i < backgroundFiles_.size() && i < backgroundDecoded_.size(); ++i)
        if (backgroundDecoded_[i]) preloaded_[backgroundFiles_[i]] = std::move(backgroundDecoded_[i]);
    backgroundFiles_.clear();
    backgroundDecoded_.clear();
}

// Destroying a std::thread that is still joinable ends the program, so a running read is waited
// for.
ImageCache::~ImageCache() { finishBackground(); }

TexturePtr ImageCache::twoTone(const ImageEntry& entry, Color dark) {
    auto q = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    // Colours that round to the same bytes share one texture: (1, 0.5, 0) packs to 0xFF8000. Alpha
    // is left out because it does not affect the pixels painted here.
    uint32_t packed = (q(dark.r) << 16) | (q(dark.g) << 8) | q(dark.b);
    auto key = std::make_pair(entry.texture->id, packed);
    auto it = twoTones_.find(key);
    if (it != twoTones_.end()) return it->second;
    auto t = std::make_shared<Texture>();
    TexturePtr src = entry.texture;
    t->width = src->width;
    t->height = src->height;
    t->smooth = src->smooth;
    t->label = src->label + " two-tone";
    const float dr = q(dark.r), dg = q(dark.g), db = q(dark.b);
    paintTwoTone(*src, *t, dr, dg, db);
    // The callback holds `src`, keeping the source alive as long as the recoloured copy, which is
    // repainted from it rather than from a file.
    if (src->reload)
        t->reload = [src, dr, dg, db](Texture& again) { return paintTwoTone(*src, again, dr, dg, db); };
    return twoTones_[key] = t;
}

}  // namespace engine::render

namespace engine {

Point imageNaturalSize(const std::string& path) { return render::ImageCache::instance().naturalSize(path); }

}  // namespace engine
