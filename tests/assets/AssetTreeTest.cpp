// Checks the built runtime asset tree against assets/manifest.txt: every image at four densities
// with exact pixel sizes, the sounds' format and length, the explanation page and its figure, and
// the side-view sprite sheet against its description (frames inside the sheet and tightly trimmed,
// nothing drawn outside them, the aircraft turned the right way).
#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "images/spriteSheets/airplaneProfile.h"

namespace {

namespace fs = std::filesystem;

// Holds the built files against two independent descriptions: the manifest's base sizes and the
// compiled sprite-sheet frames. The manifest path runs from readManifest through variant, which
// names the file for a density, to pngSize or a full decode. The sheet path loads pixels with
// loadSheet and walks them using frame rectangles given in content units, so each rectangle is
// multiplied by the density first. Helpers report failure by value (false, an empty string, null
// pixel data) and leave the assertion to the test that called them. The tests share only constant
// paths and reload what they need, so they can run in any order.
const fs::path kData = SKELMIR_ASSET_DATA_DIR;

// One manifest line. Sizes are those of the single-density picture; a width of 0 is what the tests
// use to skip a file.
struct Entry {
    std::string path;
    int width = 0, height = 0;  // 0 for files that are not images
};

// Reads whitespace-separated lines of path, width and height, with "-" as the width of a file that
// is not an image. A manifest that cannot be opened gives an empty list, which the count checks in
// the tests turn into a failure. An image line without numeric sizes makes std::stoi throw.
std::vector<Entry> readManifest() {
    std::ifstream in(SKELMIR_ASSET_MANIFEST);
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path, w, h;
        // Extraction skips leading blanks and fails on an empty line, so path has at least one
        // character when path[0] is looked at.
        if (!(fields >> path) || path[0] == '#') continue;
        fields >> w >> h;
        Entry e{path};
        if (w != "-") {
            e.width = std::stoi(w);
            e.height = std::stoi(h);
        }
        entries.push_back(e);
    }
    return entries;
}

std::string variant(const std::string& path, int scale) {
    std::string stem = path.substr(0, path.size() - 4);
    return scale == 1 ? path : stem + "@" + std::to_string(scale) + "x.png";
}

// Width and height from a PNG's IHDR chunk, or nothing when the file is not a PNG.
bool pngSize(const fs::path& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk type, then 4
    // each for width and height. A shorter file fails the read and leaves w and h untouched.
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR")
        return false;
    // PNG stores integers with the high byte first: 00 00 02 EE is 2 * 256 + 238 = 750.
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// Binary mode keeps the bytes as they are, which the WAV offsets and the exact comparison of
// sources depend on. A file that cannot be opened comes back as an empty string, so callers check
// for that.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AssetTree, ManifestListsEveryAssetTheAppNames) {
    std::vector<Entry> entries = readManifest();
    auto has = [&](const std::string& p) {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == p; });
    };
    for (const char* p :
         {"images/spriteSheets/airplaneProfile.png", "images/airplane.png", "images/compassCard.png",
          "images/VORDots.png", "images/XMark.png", "images/topMenuBar.png", "images/screw.png",
          "images/zelmarLogo.png", "sounds/success.wav", "sounds/fail.wav", "sounds/knobClick.wav",
          "content/DMEExplanation.html"})
        EXPECT_TRUE(has(p)) << p;
    // A lower bound, so that assets can be added without touching the test while a manifest cut
    // short still fails.
    EXPECT_GE(entries.size(), 55u);
}

TEST(AssetTree, EveryImageExistsAtFourDensitiesWithExactPixelSizes) {
    // Counted because the loop below would pass without checking anything if the manifest came
    // back empty.
    int images = 0;
    for (const Entry& e : readManifest()) {
        if (!e.width) continue;
        ++images;
        for (int scale = 1; scale <= 4; ++scale) {
            fs::path file = kData / variant(e.path, scale);
            int w = 0, h = 0;
            ASSERT_TRUE(pngSize(file, w, h)) << "missing or not a PNG: " << file;
            EXPECT_EQ(w, e.width * scale) << file;
            EXPECT_EQ(h, e.height * scale) << file;
        }
    }
    EXPECT_GT(images, 50);
}

TEST(AssetTree, ImagesAreNotBlank) {
    // A picture that failed to draw (a broken SVG, a missing font) comes out fully transparent.
    for (const Entry& e : readManifest()) {
        if (!e.width) continue;
        int w, h, n;
        // Asking for 4 channels makes stb expand any picture to RGBA, so alpha is at i * 4 + 3
        // whatever the file stores. The deleter frees the buffer even when an assertion leaves the
        // test early.
        std::unique_ptr<unsigned char, void (*)(void*)> px(stbi_load((kData / e.path).c_str(), &w, &h, &n, 4),
                                                           stbi_image_free);
        ASSERT_TRUE(px) << e.path;
        long opaque = 0;
        for (long i = 0; i < long(w) * h; ++i) opaque += px.get()[i * 4 + 3] > 128;
        // At least about a fiftieth of the picture must be more than half opaque: a 100 by 100
        // image needs over 200 such pixels.
        EXPECT_GT(opaque, long(w) * h / 50) << e.path << " is almost empty";
    }
}

// What readWav found: the header fields, the length worked out from the data size, and the largest
// absolute sample over all channels.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    double seconds = 0;
    int peak = 0;
};

// Walks the RIFF chunks and succeeds only at a 16-bit data chunk that comes after the format
// chunk, since the sample layout must be known before the data can be measured. Other chunks are
// stepped over. On false, wav may already be partly filled.
bool readWav(const fs::path& file, Wav& wav) {
    std::string d = readFile(file);
    // RIFF numbers have the low byte first. Each char goes through uint8_t because a signed char
    // of 0x80 or more would otherwise spread its sign over the higher bytes.
    auto u32 = [&](size_t o) {
        return uint32_t(uint8_t(d[o])) | uint32_t(uint8_t(d[o + 1])) << 8 |
               uint32_t(uint8_t(d[o + 2])) << 16 | uint32_t(uint8_t(d[o + 3])) << 24;
    };
    auto u16 = [&](size_t o) { return int(uint8_t(d[o]) | uint8_t(d[o + 1]) << 8); };
    if (d.size() < 12 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE")) return false;
    bool haveFmt = false;
    for (size_t o = 12; o + 8 <= d.size();) {
        std::string id = d.substr(o, 4);
        uint32_t len = u32(o + 4);
        // A chunk that claims more bytes than the file holds is refused here, before its contents
        // are indexed.
        if (o + 8 + len > d.size()) return false;
        if (id == "fmt ") {
            wav.format = u16(o + 8);
            wav.channels = u16(o + 10);
            wav.rate = int(u32(o + 12));
            wav.bits = u16(o + 22);
            haveFmt = true;
        } else if (id == "data" && haveFmt && wav.channels && wav.bits == 16) {
            // A frame is one 2-byte sample per channel: 8820 bytes of mono make 4410 frames, which
            // at 44100 Hz last 0.1 s.
            size_t frames = len / (2 * wav.channels);
            wav.seconds = double(frames) / wav.rate;
            // Samples are read as signed 16-bit and widened to int before abs, so -32768 gives
            // 32768 instead of overflowing.
            for (size_t i = 0; i + 1 < len; i += 2)
                wav.peak = std::max(wav.peak, std::abs(int(int16_t(u16(o + 8 + i)))));
            return true;
        }
        // RIFF pads an odd-sized chunk with one byte that its length leaves out: a length of 5
        // moves on by 8 + 5 + 1 = 14. Without this the next id would be read one byte early.
        o += 8 + len + (len & 1);
    }
    return false;
}

TEST(AssetTree, SoundsArePcm16At44100HzAndShort) {
    struct Case {
        const char* path;
        double minSeconds, maxSeconds;
    } cases[] = {
        {"sounds/success.wav", 0.15, 0.5},    // a chime, under half a second
        {"sounds/fail.wav", 0.1, 0.6},        // a short buzz
        {"sounds/knobClick.wav", 0.01, 0.1},  // a click of tens of milliseconds
    };
    for (const Case& c : cases) {
        Wav wav;
        ASSERT_TRUE(readWav(kData / c.path, wav)) << c.path;
        // Format code 1 is uncompressed PCM.
        EXPECT_EQ(wav.format, 1) << c.path;
        EXPECT_EQ(wav.rate, 44100) << c.path;
        EXPECT_EQ(wav.bits, 16) << c.path;
        EXPECT_GE(wav.seconds, c.minSeconds) << c.path;
        EXPECT_LT(wav.seconds, c.maxSeconds) << c.path;
        EXPECT_GT(wav.peak, 8000) << c.path << " is too quiet";
        // A sample at either end of the 16-bit range counts as clipping, as the peak is an
        // absolute value.
        EXPECT_LT(wav.peak, 32767) << c.path << " clips";
    }
}

TEST(AssetTree, ExplanationPageIsPlainHtmlWhoseImagesExist) {
    fs::path page = kData / "content/DMEExplanation.html";
    std::string html = readFile(page);
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The search is over the raw source, so a tag or line break inside one of these phrases makes
    // it fail.
    for (const char* words :
         {"slant range", "ground distance", "6,000 ft", "1 NM from the station for every 1,000 ft"})
        EXPECT_NE(html.find(words), std::string::npos) << words;
    // Each <img>'s src="...".
    int images = 0;
    for (size_t at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 4)) {
        size_t end = html.find('>', at), src = html.find("src=\"", at);
        // A src found past this tag's closing bracket belongs to a later element, so this image is
        // passed over.
        if (src == std::string::npos || src > end) continue;
        src += 5;
        std::string file = html.substr(src, html.find('"', src) - src);
        ++images;
        // Image names are resolved from the page's own folder, not from the asset root.
        EXPECT_TRUE(fs::exists(page.parent_path() / file)) << file;
    }
    EXPECT_GE(images, 1);
}

// ---- the side-view sprite sheet ----

using app::airplaneProfile::getFrameIndex;
using app::airplaneProfile::getSheet;

TEST(AirplaneProfile, DescriptionFollowsTheFrameRules) {
    const engine::SheetOptions& s = getSheet();
    EXPECT_EQ(s.sheetContentWidth, 221);
    EXPECT_EQ(s.sheetContentHeight, 326);
    // Stops here on a wrong count, since the rest describes a full set of 36 frames.
    ASSERT_EQ(s.frames.size(), 36u);
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const engine::SheetFrame& f = s.frames[i];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(f.sourceWidth, 82);
        EXPECT_EQ(f.sourceHeight, 46);
        EXPECT_GE(f.width, 60);
        EXPECT_LE(f.width, 76);
        EXPECT_TRUE(f.height == 25 || f.height == 26) << f.height;
        EXPECT_GE(f.x, 0);
        EXPECT_GE(f.y, 0);
        EXPECT_LE(f.x + f.width, s.sheetContentWidth);
        EXPECT_LE(f.y + f.height, s.sheetContentHeight);
        EXPECT_GE(f.sourceX, 0);
        EXPECT_GE(f.sourceY, 0);
        // The trimmed picture, put back at its source offset, must still fit the untrimmed 82 by
        // 46 one.
        EXPECT_LE(f.sourceX + f.width, f.sourceWidth);
        EXPECT_LE(f.sourceY + f.height, f.sourceHeight);
        // Comparing with earlier frames only takes each pair once. Rectangles that share an edge
        // count as apart: one ending at x = 70 and another starting there pass.
        for (size_t j = 0; j < i; ++j) {
            const engine::SheetFrame& g = s.frames[j];
            bool apart = f.x + f.width <= g.x || g.x + g.width <= f.x || f.y + f.height <= g.y ||
                         g.y + g.height <= f.y;
            EXPECT_TRUE(apart) << "overlaps frame " << j + 1;
        }
    }
    EXPECT_EQ(app::airplaneProfile::sheet.frames.size(), 36u);
}

// Names are four-digit numbers counted from 1, and 0 is the answer for an unknown name. The bad
// names sit just outside the range or miss the exact form: unpadded, empty, one digit too long,
// not a number.
TEST(AirplaneProfile, FrameNamesMapToPositions) {
    EXPECT_EQ(app::airplaneProfile::frameIndex.size(), 36u);
    for (int k = 1; k <= 36; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "%04d", k);
        EXPECT_EQ(getFrameIndex(name), k) << name;
    }
    for (const char* bad : {"0000", "0037", "1", "", "00010", "abcd"})
        EXPECT_EQ(getFrameIndex(bad), 0) << bad;
}

// A decoded RGBA picture that owns stb's buffer. alpha checks neither its coordinates nor the
// pointer, so callers assert data first.
struct Pixels {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
    int alpha(int x, int y) const { return data.get()[(size_t(y) * w + x) * 4 + 3]; }
};

Pixels loadSheet(int scale) {
    Pixels p;
    int n;
    p.data.reset(stbi_load((kData / variant("images/spriteSheets/airplaneProfile.png", scale)).c_str(), &p.w,
                           &p.h, &n, 4));
    return p;
}

TEST(AirplaneProfile, EveryDensityDrawsExactlyInsideTheDescribedFrames) {
    const engine::SheetOptions& s = getSheet();
    for (int scale = 1; scale <= 4; ++scale) {
        SCOPED_TRACE("@" + std::to_string(scale) + "x");
        Pixels p = loadSheet(scale);
        ASSERT_TRUE(p.data);
        ASSERT_EQ(p.w, s.sheetContentWidth * scale);
        ASSERT_EQ(p.h, s.sheetContentHeight * scale);
        // Maps each sheet pixel to the number of the frame covering it, counted from 1 so that 0
        // can mean no frame.
        std::vector<int> owner(size_t(p.w) * p.h, 0);
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const engine::SheetFrame& f = s.frames[i];
            for (int y = f.y * scale; y < (f.y + f.height) * scale; ++y)
                for (int x = f.x * scale; x < (f.x + f.width) * scale; ++x)
                    owner[size_t(y) * p.w + x] = int(i) + 1;
        }
        // Here any alpha above 0 counts, so even a faint smoothed edge spilling out of its frame
        // is caught.
        int stray = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.alpha(x, y) && !owner[size_t(y) * p.w + x]) ++stray;
        EXPECT_EQ(stray, 0) << "pixels drawn outside every frame";

        // Each picture fills its trimmed rectangle: solid pixels within one unit of all four edges.
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const engine::SheetFrame& f = s.frames[i];
            int x0 = f.x * scale, y0 = f.y * scale, x1 = (f.x + f.width) * scale,
                y1 = (f.y + f.height) * scale;
            // The limits start inside out, and a frame without visible pixels leaves maxX at -1
            // for the assertion below. Alpha of 16 or less is ignored, so a faint fringe does not
            // pass for the picture's edge.
            int minX = x1, maxX = -1, minY = y1, maxY = -1;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (p.alpha(x, y) > 16) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            ASSERT_GE(maxX, 0) << "empty frame";
            EXPECT_LE(minX - x0, scale);
            // x1 is one past the last column, hence the 1 taken off. The allowance is one content
            // unit, which is 4 pixels at density 4.
            EXPECT_LE(x1 - 1 - maxX, scale);
            EXPECT_LE(minY - y0, scale);
            EXPECT_LE(y1 - 1 - maxY, scale);
        }
    }
}

// Where the top of the fin is, in units from the centre of the untrimmed picture (positive: east).
double finOffset(const Pixels& p, const engine::SheetFrame& f, int scale) {
    // Goes down from the top of the frame; the first row with a solid pixel is taken as the tip of
    // the fin, and the mean x of its solid pixels as the fin's place.
    for (int y = f.y * scale; y < (f.y + f.height) * scale; ++y) {
        double sum = 0;
        int count = 0;
        for (int x = f.x * scale; x < (f.x + f.width) * scale; ++x)
            if (p.alpha(x, y) > 128) {
                sum += x;
                ++count;
            }
        // From sheet pixels to units, then from the trimmed to the untrimmed picture, then from
        // its centre. At density 4 with f.x 10 and sourceX 6, a mean of 60 gives 15 - 10 + 6 = 11,
        // and 11 - 41 = -30: 30 units to the west.
        if (count) return (sum / count / scale - f.x + f.sourceX) - f.sourceWidth / 2.0;
    }
    return 0;
}

TEST(AirplaneProfile, FramesShowTheHeadingSeenFromTheSouth) {
    // The viewer looks north with east to the right: flying east (frame 9) the tail fin trails on the
    // left, flying west (frame 27) on the right; flying north or south (frames 36, 18) the fin stands
    // in the middle; north-east and south-east keep the tail to the west.
    const engine::SheetOptions& s = getSheet();
    // The highest density places the fin to the nearest quarter unit or better. The same 4 has to
    // go to finOffset below.
    Pixels p = loadSheet(4);
    ASSERT_TRUE(p.data);
    // Frame numbers count from 1, the vector from 0.
    auto fin = [&](int frame) { return finOffset(p, s.frames[frame - 1], 4); };
    EXPECT_LT(fin(9), -20);
    EXPECT_GT(fin(27), 20);
    EXPECT_NEAR(fin(36), 0, 3);
    EXPECT_NEAR(fin(18), 0, 3);
    // At ten degrees a frame, 5 and 13 are headings 050 and 130, both partly east; 23 and 31 are
    // 230 and 310, both partly west. Their fins stand nearer the middle than in the pure east and
    // west views, so the limit is looser.
    EXPECT_LT(fin(5), -8);
    EXPECT_LT(fin(13), -8);
    EXPECT_GT(fin(23), 8);
    EXPECT_GT(fin(31), 8);
}

TEST(AirplaneProfile, CommittedDescriptionMatchesTheBuiltSheet) {
    // The app compiles the committed copy; it must be what the generator wrote with this sheet.
    std::string committed = readFile(SKELMIR_COMMITTED_PROFILE_CPP);
    std::string generated = readFile(SKELMIR_GENERATED_PROFILE_CPP);
    // Without this, two unreadable files would compare equal as empty strings.
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(committed, generated) << "src/app/images/spriteSheets/airplaneProfile.cpp is out of date: run "
                                       "`ninja assetgen_update_airplaneProfile`";
}

}  // namespace
