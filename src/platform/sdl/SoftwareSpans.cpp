#include "platform/sdl/SoftwareSpans.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#endif

namespace platform::spans {

namespace {

// Where one pixel samples the picture: the four texels around it and the weights between them.
struct Sample {
    uint32_t tl, tr, bl, br;
    uint32_t wu, wv;  // out of 256
};

inline Sample sampleAt(const PictureRow& p, int64_t fu, int64_t fv) {
    const int64_t maxU = int64_t(p.tw - 1) << 16, maxV = int64_t(p.th - 1) << 16;
    const int64_t cu = std::clamp<int64_t>(fu, 0, maxU), cv = std::clamp<int64_t>(fv, 0, maxV);
    const int iu = int(cu >> 16), iv = int(cv >> 16);
    const int iu1 = std::min(iu + 1, p.tw - 1), iv1 = std::min(iv + 1, p.th - 1);
    const auto* rowA = reinterpret_cast<const uint32_t*>(p.texels + size_t(iv) * size_t(p.pitch));
    const auto* rowB = reinterpret_cast<const uint32_t*>(p.texels + size_t(iv1) * size_t(p.pitch));
    return {rowA[iu], rowA[iu1], rowB[iu], rowB[iu1], uint32_t(cu >> 8) & 255, uint32_t(cv >> 8) & 255};
}

// Bilinear, two channels at a time: each channel floor((a * (256 - w) + b * w) / 256).
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = ((a & 0xff00ffu) * (256 - w) + (b & 0xff00ffu) * w) >> 8;
    const uint32_t ag = (((a >> 8) & 0xff00ffu) * (256 - w) + ((b >> 8) & 0xff00ffu) * w) >> 8;
    return (rb & 0xff00ffu) | ((ag & 0xff00ffu) << 8);
}

inline uint32_t filtered(const Sample& s) {
    return lerp(lerp(s.tl, s.tr, s.wu), lerp(s.bl, s.br, s.wu), s.wv);
}

inline uint32_t channelOf(int64_t v) { return uint32_t(std::clamp<int64_t>((v + 32768) >> 16, 0, 255)); }

#if defined(__SSE2__)
// Lanes of 16 bits, four to a pixel in memory order (blue, green, red, alpha), two pixels a register.
inline __m128i widen(uint32_t p, uint32_t q) {
    return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(q), int(p)), _mm_setzero_si128());
}
inline __m128i lanes(uint32_t p, uint32_t q) {
    return _mm_set_epi16(short(q), short(q), short(q), short(q), short(p), short(p), short(p), short(p));
}
// floor(v / 255) for v < 65280, as the plain loops' divisions.
inline __m128i div255(__m128i v) {
    const __m128i v1 = _mm_add_epi16(v, _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(v1, _mm_srli_epi16(v1, 8)), 8);
}
inline __m128i mix(__m128i a, __m128i b, __m128i w) {
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), 8);
}
inline __m128i alphaLanes(__m128i c) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff); }
// blendOver of two pixels: (t + (t >> 8)) >> 8 with t = c * alpha + d * (255 - alpha) + 128, which
// gives c where alpha is 255; the result is opaque.
inline __m128i over(__m128i c, __m128i alpha, __m128i d) {
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    const __m128i t =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, alpha), _mm_mullo_epi16(d, ia)), _mm_set1_epi16(128));
    const __m128i r = _mm_or_si128(_mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8),
                                   _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    // A pixel under a clear sample keeps all it had, its alpha too.
    const __m128i clear = _mm_cmpeq_epi16(alpha, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
}
inline void store2(uint32_t* at, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(v, v));
}
inline void store1(uint32_t* at, __m128i v) { *at = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }
inline __m128i load1(const uint32_t* at) {
    const __m128i one = _mm_cvtsi32_si128(int(*at));
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(one, one), _mm_setzero_si128());
}
inline __m128i load2(const uint32_t* at) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
}
// Two pixels (or one, given as a pair with itself) of colour c at alpha drawn over those at `at`.
inline void blendInto(uint32_t* at, bool single, __m128i c, __m128i alpha) {
    if (single)
        store1(at, over(c, alpha, load1(at)));
    else
        store2(at, over(c, alpha, load2(at)));
}
#endif

}  // namespace

void pictureRowReference(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1) {
    int64_t fu = p.fu, fv = p.fv;
    for (int x = x0; x < x1; ++x, fu += p.du, fv += p.dv)
        row[x] = tint.over(row[x], filtered(sampleAt(p, fu, fv)));
}

#if defined(__SSE2__)
namespace {

// What every pixel of a row shares: the picture's bounds in texel steps and the tint's lanes.
struct RowLanes {
    uint64_t maxU, maxV;
    bool fade;
    __m128i fadeBy, tintBy;
    explicit RowLanes(const PictureRow& p, const Tint& tint)
        : maxU(uint64_t(p.tw - 1) << 16),
          maxV(uint64_t(p.th - 1) << 16),
          fade(tint.a != 255),
          fadeBy(_mm_set1_epi16(short(tint.a))),
          tintBy(_mm_set_epi16(255, short(tint.r), short(tint.g), short(tint.b), 255, short(tint.r),
                               short(tint.g), short(tint.b))) {}
};

// Pixels x and x + 1 of a row (x alone when `single`), at texel coordinates (fu, fv) for x.
// Inside the picture (not on its last row or column) a pixel's four texels are two pairs side by
// side and need no clamping; on its edges they are clamped as the plain loop does.
inline void picturePair(const PictureRow& p, const Tint& tint, const RowLanes& k, uint32_t* row, int x,
                        bool single, int64_t fu, int64_t fv) {
    const __m128i half = _mm_set1_epi16(127), zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    const __m128i opaque = _mm_set1_epi16(255), alphaMask = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const size_t pitch = size_t(p.pitch);
    const int64_t gu = single ? fu : fu + p.du, gv = single ? fv : fv + p.dv;
    uint64_t at, ab, bt, bb;  // top and bottom pairs of each pixel
    uint32_t wua, wva, wub, wvb;
    if (uint64_t(fu) < k.maxU && uint64_t(fv) < k.maxV && uint64_t(gu) < k.maxU && uint64_t(gv) < k.maxV) {
        const uint8_t* a = p.texels + size_t(fv >> 16) * pitch + size_t(fu >> 16) * 4;
        const uint8_t* b = p.texels + size_t(gv >> 16) * pitch + size_t(gu >> 16) * 4;
        std::memcpy(&at, a, 8);
        std::memcpy(&ab, a + pitch, 8);
        std::memcpy(&bt, b, 8);
        std::memcpy(&bb, b + pitch, 8);
        wua = uint32_t(fu >> 8) & 255;
        wva = uint32_t(fv >> 8) & 255;
        wub = uint32_t(gu >> 8) & 255;
        wvb = uint32_t(gv >> 8) & 255;
    } else {
        // On the picture's edge: the texels as the plain loop clamps them.
        const Sample s = sampleAt(p, fu, fv), t = sampleAt(p, gu, gv);
        at = s.tl | uint64_t(s.tr) << 32;
        ab = s.bl | uint64_t(s.br) << 32;
        bt = t.tl | uint64_t(t.tr) << 32;
        bb = t.bl | uint64_t(t.br) << 32;
        wua = s.wu;
        wva = s.wv;
        wub = t.wu;
        wvb = t.wv;
    }
    // Nothing but clear texels around both: the pixels stay as they are.
    if (((at | ab | bt | bb) & 0xff000000ff000000ull) == 0) return;
    // Across first, top and bottom pairs at once: [left | right] weighted, then the halves added.
    const short wa = short(wua), wb = short(wub);
    const __m128i ua =
        _mm_set_epi16(wa, wa, wa, wa, short(256 - wa), short(256 - wa), short(256 - wa), short(256 - wa));
    const __m128i ub =
        _mm_set_epi16(wb, wb, wb, wb, short(256 - wb), short(256 - wb), short(256 - wb), short(256 - wb));
    auto across = [&](uint64_t top, uint64_t bottom, __m128i w) {
        const __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(top)), zero), w);
        const __m128i d = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(bottom)), zero), w);
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(t, d), _mm_unpackhi_epi64(t, d)), 8);
    };
    const __m128i ha = across(at, ab, ua), hb = across(bt, bb, ub);  // [top | bottom] of each
    // Then down, both pixels at once: [top a | top b] and [bottom a | bottom b].
    const __m128i wv = lanes(wva, wvb);
    const __m128i tops = _mm_unpacklo_epi64(ha, hb), bottoms = _mm_unpackhi_epi64(ha, hb);
    __m128i c = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(tops, _mm_sub_epi16(full, wv)), _mm_mullo_epi16(bottoms, wv)), 8);
    __m128i alpha = alphaLanes(c);
    if (k.fade) alpha = div255(_mm_add_epi16(_mm_mullo_epi16(alpha, k.fadeBy), half));
    if (tint.tinted) c = div255(_mm_add_epi16(_mm_mullo_epi16(c, k.tintBy), half));
    // Opaque (most of a card's face): the colour itself, which is what blending at 255 gives.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(alpha, opaque)) == 0xffff) {
        const __m128i out = _mm_or_si128(c, alphaMask);
        if (single)
            store1(row + x, out);
        else
            store2(row + x, out);
        return;
    }
    blendInto(row + x, single, c, alpha);
}

void pictureRowPairs(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1) {
    const RowLanes k(p, tint);
    int64_t fu = p.fu, fv = p.fv;
    // The last pixel of an odd row goes as a pair with itself.
    for (int x = x0; x < x1; x += 2, fu += 2 * p.du, fv += 2 * p.dv)
        picturePair(p, tint, k, row, x, x + 1 == x1, fu, fv);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define SKELMIR_WIDE_SPANS 1
#define WIDE __attribute__((target("avx2")))

// Each pixel's weights (256 - w in the low half of its 32-bit lane of `w`, w in the high) spread
// over the 16-bit lanes of a pixel pair below: [256 - w x 4, w x 4] of pixel i in the low 128 bits
// and of pixel i + 2 in the high.
template <int i>
WIDE inline __m256i weightsOf(__m256i w) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 0, 1, 0, 1, 0, 1,
                                            0, 1, 2, 3, 2, 3, 2, 3, 2, 3);
    return _mm256_shuffle_epi8(
        _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(i, i, i, i, i + 2, i + 2, i + 2, i + 2)), spread);
}

// Weighted sums of lane pairs: the low halves of a and b (each 64 bits of a 128-bit lane) times
// their weights plus the high halves times theirs, over 256: [a's | b's] in each 128-bit lane.
WIDE inline __m256i weighedHalves(__m256i a, __m256i b, __m256i wa, __m256i wb) {
    const __m256i s = _mm256_mullo_epi16(a, wa), t = _mm256_mullo_epi16(b, wb);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(s, t), _mm256_unpackhi_epi64(s, t)), 8);
}

// floor(v / 255) for v < 65280, as in the pairs.
WIDE inline __m256i div255(__m256i v) {
    const __m256i v1 = _mm256_add_epi16(v, _mm256_set1_epi16(1));
    return _mm256_srli_epi16(_mm256_add_epi16(v1, _mm256_srli_epi16(v1, 8)), 8);
}

// Eight pixels at a time with AVX2 where all eight sample inside the picture (the same arithmetic
// in wider lanes); pairs as above elsewhere.
WIDE void pictureRowWide(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1) {
    const RowLanes k(p, tint);
    const int64_t pitch = p.pitch;
    // The weights come from the low 16 bits of each coordinate, which 32-bit lanes keep exactly.
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_mullo_epi32(step, _mm256_set1_epi32(int(p.du)));
    const __m256i dv = _mm256_mullo_epi32(step, _mm256_set1_epi32(int(p.dv)));
    const __m256i byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(127),
                  round = _mm256_set1_epi16(128);
    const __m256i opaque = _mm256_set1_epi16(255), alphas = _mm256_set1_epi32(int(0xff000000u));
    const __m256i alphaMask = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i fadeBy = _mm256_broadcastsi128_si256(k.fadeBy);
    const __m256i tintBy = _mm256_broadcastsi128_si256(k.tintBy);
    int64_t fu = p.fu, fv = p.fv;
    int x = x0;
    while (x < x1) {
        const int64_t lu = fu + 7 * p.du, lv = fv + 7 * p.dv;
        if (x + 8 > x1 || uint64_t(fu) >= k.maxU || uint64_t(fv) >= k.maxV || uint64_t(lu) >= k.maxU ||
            uint64_t(lv) >= k.maxV) {
            picturePair(p, tint, k, row, x, x + 1 == x1, fu, fv);
            x += 2;
            fu += 2 * p.du;
            fv += 2 * p.dv;
            continue;
        }
        const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(int(fu)), du);
        const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(int(fv)), dv);
        // Pixels 0-3 and 4-7, each a pair of texels side by side, on the texel row and the one below
        // (loaded one by one: a gather is slower on some processors).
        const uint8_t* at[8];
        for (int i = 0; i < 8; ++i)
            at[i] =
                p.texels + size_t((fv + i * p.dv) >> 16) * size_t(pitch) + size_t((fu + i * p.du) >> 16) * 4;
        auto pairOf = [](const uint8_t* q) {
            int64_t v;
            std::memcpy(&v, q, 8);
            return v;
        };
        const __m256i top0 = _mm256_setr_epi64x(pairOf(at[0]), pairOf(at[1]), pairOf(at[2]), pairOf(at[3]));
        const __m256i top1 = _mm256_setr_epi64x(pairOf(at[4]), pairOf(at[5]), pairOf(at[6]), pairOf(at[7]));
        const __m256i bot0 = _mm256_setr_epi64x(pairOf(at[0] + pitch), pairOf(at[1] + pitch),
                                                pairOf(at[2] + pitch), pairOf(at[3] + pitch));
        const __m256i bot1 = _mm256_setr_epi64x(pairOf(at[4] + pitch), pairOf(at[5] + pitch),
                                                pairOf(at[6] + pitch), pairOf(at[7] + pitch));
        x += 8;
        fu += 8 * p.du;
        fv += 8 * p.dv;
        // Nothing but clear texels around all eight: the pixels stay as they are.
        if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(top0, top1), _mm256_or_si256(bot0, bot1)),
                               alphas))
            continue;
        const __m256i wu = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
        const __m256i wv = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        const __m256i pu = _mm256_or_si256(_mm256_slli_epi32(wu, 16), _mm256_sub_epi32(full, wu));
        const __m256i pv = _mm256_or_si256(_mm256_slli_epi32(wv, 16), _mm256_sub_epi32(full, wv));
        // Across: [left | right] of pixels (0 | 2), (1 | 3), (4 | 6), (5 | 7) weighted and added, for the
        // top and bottom at once: [top | bottom] of each.
        const __m256i h0 = weighedHalves(_mm256_unpacklo_epi8(top0, zero), _mm256_unpacklo_epi8(bot0, zero),
                                         weightsOf<0>(pu), weightsOf<0>(pu));
        const __m256i h1 = weighedHalves(_mm256_unpackhi_epi8(top0, zero), _mm256_unpackhi_epi8(bot0, zero),
                                         weightsOf<1>(pu), weightsOf<1>(pu));
        const __m256i h4 = weighedHalves(_mm256_unpacklo_epi8(top1, zero), _mm256_unpacklo_epi8(bot1, zero),
                                         weightsOf<4>(pu), weightsOf<4>(pu));
        const __m256i h5 = weighedHalves(_mm256_unpackhi_epi8(top1, zero), _mm256_unpackhi_epi8(bot1, zero),
                                         weightsOf<5>(pu), weightsOf<5>(pu));
        // Down, neighbours together: the colours of [0 1 | 2 3] and [4 5 | 6 7].
        __m256i c[2] = {weighedHalves(h0, h1, weightsOf<0>(pv), weightsOf<1>(pv)),
                        weighedHalves(h4, h5, weightsOf<4>(pv), weightsOf<5>(pv))};
        __m256i alpha[2];
        bool allOpaque = true;
        for (int j = 0; j < 2; ++j) {
            alpha[j] = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c[j], 0xff), 0xff);
            if (k.fade) alpha[j] = div255(_mm256_add_epi16(_mm256_mullo_epi16(alpha[j], fadeBy), half));
            if (tint.tinted) c[j] = div255(_mm256_add_epi16(_mm256_mullo_epi16(c[j], tintBy), half));
            allOpaque = allOpaque && _mm256_movemask_epi8(_mm256_cmpeq_epi16(alpha[j], opaque)) == -1;
        }
        __m256i out[2];
        for (int j = 0; j < 2; ++j) {
            if (allOpaque) {
                out[j] = _mm256_or_si256(c[j], alphaMask);
                continue;
            }
            // The pixels beneath in the same lanes: [0 1 | 2 3] of the four at row + x + 4j.
            const __m256i d =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 8 + 4 * j)));
            const __m256i t =
                _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c[j], alpha[j]),
                                                  _mm256_mullo_epi16(d, _mm256_sub_epi16(opaque, alpha[j]))),
                                 round);
            const __m256i r = _mm256_or_si256(
                _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8), alphaMask);
            // A pixel under a clear sample keeps all it had, its alpha too.
            const __m256i clear = _mm256_cmpeq_epi16(alpha[j], zero);
            out[j] = _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_andnot_si256(clear, r));
        }
        // Packed in lanes as [0 1 4 5 | 2 3 6 7]: put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(out[0], out[1]), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x - 8), packed);
    }
}
#undef WIDE
#endif

}  // namespace
#endif

void pictureRow(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1) {
#if defined(SKELMIR_WIDE_SPANS)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        pictureRowWide(p, tint, row, x0, x1);
        return;
    }
#endif
    pictureRowTwoAtATime(p, tint, row, x0, x1);
}

void pictureRowTwoAtATime(const PictureRow& p, const Tint& tint, uint32_t* row, int x0, int x1) {
#if defined(__SSE2__)
    pictureRowPairs(p, tint, row, x0, x1);
#else
    pictureRowReference(p, tint, row, x0, x1);
#endif
}

void shadedRowReference(const int64_t q0[4], const int64_t step[4], uint32_t* row, int x0, int x1) {
    int64_t q[4] = {q0[0], q0[1], q0[2], q0[3]};
    for (int x = x0; x < x1; ++x) {
        const uint32_t alpha = channelOf(q[3]);
        if (alpha > 0)
            row[x] = blendOver(row[x], channelOf(q[0]) << 16 | channelOf(q[1]) << 8 | channelOf(q[2]), alpha);
        for (int k = 0; k < 4; ++k) q[k] += step[k];
    }
}

void shadedRow(const int64_t q0[4], const int64_t step[4], uint32_t* row, int x0, int x1) {
#if defined(__SSE2__)
    // A row of a pixel or two (most rows of a soft edge along a slanted line) costs less without
    // setting up the lanes.
    const int64_t n = x1 - x0;
    if (n <= 2) {
        shadedRowReference(q0, step, row, x0, x1);
        return;
    }
    // In 32-bit lanes when the values stay well inside their range along the whole row (they do
    // but for slivers too thin to see); otherwise the plain loop.
    const int64_t limit = int64_t(1) << 30;
    for (int k = 0; k < 4; ++k) {
        const int64_t end = q0[k] + step[k] * n;
        if (q0[k] < -limit || q0[k] > limit || end < -limit || end > limit || step[k] < -limit ||
            step[k] > limit) {
            shadedRowReference(q0, step, row, x0, x1);
            return;
        }
    }
    // Lanes in memory order: blue, green, red, alpha.
    __m128i q = _mm_set_epi32(int(q0[3]), int(q0[0]), int(q0[1]), int(q0[2]));
    const __m128i s = _mm_set_epi32(int(step[3]), int(step[0]), int(step[1]), int(step[2]));
    const __m128i s2 = _mm_add_epi32(s, s), round = _mm_set1_epi32(32768);
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
    for (int x = x0; x < x1; x += 2) {
        // The last pixel of an odd row goes as a pair with itself.
        const bool single = x + 1 == x1;
        const __m128i a = _mm_srai_epi32(_mm_add_epi32(q, round), 16);
        const __m128i b = single ? a : _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(q, s), round), 16);
        q = _mm_add_epi32(q, s2);
        const __m128i c = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), top);
        const __m128i alpha = alphaLanes(c);
        // Both clear: nothing to draw.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(alpha, zero)) == 0xffff) continue;
        blendInto(row + x, single, c, alpha);
    }
#else
    shadedRowReference(q0, step, row, x0, x1);
#endif
}

void layerRowReference(const uint32_t* layer, uint32_t* row, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t p = layer[i], keep = 255 - (p >> 24);
        if (p == 0) continue;
        const uint32_t d = row[i];
        uint32_t out = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min<uint32_t>(255, ((p >> shift) & 255) + div255(((d >> shift) & 255) * keep))
                   << shift;
        row[i] = out;
    }
}

void layerRow(const uint32_t* layer, uint32_t* row, int n) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    const __m128i alphas = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layer + i));
        // Four clear pixels of the layer leave the frame as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, zero)) == 0xffff) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i half[2];
        for (int j = 0; j < 2; ++j) {
            const __m128i pw = j ? _mm_unpackhi_epi8(p, zero) : _mm_unpacklo_epi8(p, zero);
            const __m128i dw = j ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
            const __m128i keep = _mm_sub_epi16(opaque, alphaLanes(pw));
            // floor(d * keep / 255) as (u + (u >> 8)) >> 8 with u = d * keep + 1.
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(dw, keep), one);
            half[j] = _mm_adds_epu16(pw, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_or_si128(_mm_packus_epi16(half[0], half[1]), alphas));
    }
    layerRowReference(layer + i, row + i, n - i);
#else
    layerRowReference(layer, row, n);
#endif
}

}  // namespace platform::spans
