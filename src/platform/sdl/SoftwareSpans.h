#pragma once
// The pixel loops of the software drawing (SdlSoftwareDraw.cpp): one row of a turned picture
// filtered bilinearly, and one row of a soft edge whose colour varies across it, each blended over
// 0xAARRGGBB pixels. Each comes twice: the plain loop, kept as the reference the picture must match,
// and the one drawn with, which does the same integer arithmetic two pixels at a time with SSE2
// (eight at a time for turned pictures where AVX2 is there; the plain loop where SSE2 is not), so
// that they all give the same pixels.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::spans {

// Source over, straight alpha, on 0xAARRGGBB pixels, two channels at a time. Every frame starts
// from an opaque clear colour, so what is drawn on stays opaque.
inline uint32_t blendOver(uint32_t dst, uint32_t rgb, uint32_t alpha) {
    if (alpha >= 255) return 0xff000000u | (rgb & 0xffffffu);
    const uint32_t ia = 255 - alpha;
    uint32_t rb = ((rgb & 0xff00ffu) * alpha + (dst & 0xff00ffu) * ia + 0x800080u);
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    uint32_t g = ((rgb & 0xff00u) * alpha + (dst & 0xff00u) * ia + 0x8000u);
    g = ((g + ((g >> 8) & 0xff00u)) >> 8) & 0xff00u;
    return 0xff000000u | rb | g;
}

// A texel (0xAARRGGBB, straight alpha) drawn over a pixel, tinted and faded by a vertex colour.
struct Tint {
    uint32_t r, g, b, a;
    bool tinted;
    Tint(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_), tinted(r_ != 255 || g_ != 255 || b_ != 255) {}
    uint32_t over(uint32_t dst, uint32_t texel) const {
        uint32_t alpha = texel >> 24;
        if (a != 255) alpha = (alpha * a + 127) / 255;
        if (alpha == 0) return dst;
        uint32_t rgb = texel & 0xffffffu;
        if (tinted)
            rgb = ((((rgb >> 16) & 255) * r + 127) / 255) << 16 |
                  ((((rgb >> 8) & 255) * g + 127) / 255) << 8 | (((rgb & 255) * b + 127) / 255);
        return blendOver(dst, rgb, alpha);
    }
};

// A row of a picture: texel coordinates in 1/65536 of a texel (centres at whole numbers) at the
// row's first pixel and their steps per pixel, on ARGB texels `tw` x `th` with `pitch` bytes a row.
struct PictureRow {
    const uint8_t* texels;
    int pitch, tw, th;
    int64_t fu, fv, du, dv;  // at pixel x0
};
void pictureRowReference(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1);
// The widest the processor offers (eight pixels at a time with AVX2), or two at a time.
void pictureRow(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1);
void pictureRowTwoAtATime(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1);

// A row of a soft edge: red, green, blue and alpha in 1/65536 of a colour step at pixel x0 and their
// steps per pixel (kept within 0..255 when drawn).
void shadedRowReference(const int64_t q[4], const int64_t step[4], uint32_t* row, int x0, int x1);
void shadedRow(const int64_t q[4], const int64_t step[4], uint32_t* row, int x0, int x1);

// Layers: pictures kept from frame to frame on a clear ground, their pixels 0xAARRGGBB with the
// colour already multiplied by the alpha, so that what is drawn on them in turn blends as it would
// have on the frame itself. `layerOver` draws colour rgb at alpha onto such a pixel, rounded as the
// frame would round it: a flat fill truncates each product (as SDL's filler does), a soft edge
// rounds the sum (as blendOver does); a layer is laid over the frame truncating what shows through,
// so that a pixel drawn once on a layer ends within a level of the same pixel drawn on the frame.
// floor(t / 255) for t up to 65280.
inline uint32_t div255(uint32_t t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }
inline uint32_t layerOver(uint32_t pixel, uint32_t rgb, uint32_t alpha, bool flat) {
    if (alpha == 0) return pixel;
    const uint32_t keep = 255 - alpha;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = shift == 24 ? 255 : (rgb >> shift) & 255, p = (pixel >> shift) & 255;
        const uint32_t v = flat ? div255(c * alpha) + div255(p * keep) : div255(c * alpha + p * keep + 127);
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}
// A row of a layer laid over n pixels of the frame (opaque): each channel p + floor(d * (255 - a) / 255).
void layerRowReference(const uint32_t* layer, uint32_t* row, int n);
void layerRow(const uint32_t* layer, uint32_t* row, int n);

}  // namespace platform::spans
