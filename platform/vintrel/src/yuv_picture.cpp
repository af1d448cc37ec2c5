// SPDX-License-Identifier: GPL-3.0-or-later
#include "yuv_picture.h"

#include "vectors.h"
#include "yuv_scaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VINTREL_YUV_PICTURE_X86 1
#endif

namespace vintrel {

namespace {

int16_t ToFactor(double value, double unit) {
    return static_cast<int16_t>(std::clamp(std::lround(value * unit), -32767L, 32767L));
}

// The vector instructions' steps, one sample at a time: a product's high
// half rounded, and a saturated sum.
inline int MulRound(int a, int k) { return (a * k + 0x4000) >> 15; }
inline int AddSat(int a, int b) { return std::clamp(a + b, -32768, 32767); }

inline uint32_t Pixel(int y, int u, int v, const YuvColours& c) {
    const int luma = MulRound((y << 6) - c.yOffset, c.y);
    // Times 64 as the vector code shifts its lanes left by 6: a product, as
    // shifting a negative difference is undefined in C++.
    const int cu = (u - 128) * 64, cv = (v - 128) * 64;
    const int r = AddSat(AddSat(luma, MulRound(cv, c.vr)), 2) >> 2;
    const int g = AddSat(AddSat(luma, AddSat(MulRound(cu, c.ug), MulRound(cv, c.vg))), 2) >> 2;
    const int b = AddSat(AddSat(luma, MulRound(cu, c.ub)), 2) >> 2;
    return 0xff000000u | (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
           (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}

#if VINTREL_YUV_PICTURE_X86
// Sixteen pixels a block: 16 luma samples and 8 of each chroma plane.
__attribute__((target("ssse3"))) void ConvertBlocks(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                                                    int blocks, const YuvColours& c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i kY = _mm_set1_epi16(c.y), kVr = _mm_set1_epi16(c.vr), kUg = _mm_set1_epi16(c.ug);
    const __m128i kVg = _mm_set1_epi16(c.vg), kUb = _mm_set1_epi16(c.ub), kOffset = _mm_set1_epi16(c.yOffset);
    const __m128i k128 = _mm_set1_epi16(128), k2 = _mm_set1_epi16(2), opaque = _mm_set1_epi8(-1);
    for (int i = 0; i < blocks; ++i, y += 16, u += 8, v += 8, out += 64) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
        const __m128i y0 =
            _mm_mulhrs_epi16(_mm_sub_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(luma, zero), 6), kOffset), kY);
        const __m128i y1 =
            _mm_mulhrs_epi16(_mm_sub_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(luma, zero), 6), kOffset), kY);
        const __m128i cu = _mm_slli_epi16(
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), k128), 6);
        const __m128i cv = _mm_slli_epi16(
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), k128), 6);
        const __m128i r = _mm_mulhrs_epi16(cv, kVr);
        const __m128i g = _mm_adds_epi16(_mm_mulhrs_epi16(cu, kUg), _mm_mulhrs_epi16(cv, kVg));
        const __m128i b = _mm_mulhrs_epi16(cu, kUb);
        // Each chroma term for its two pixels.
        auto channel = [&](__m128i term) {
            const __m128i lo =
                _mm_srai_epi16(_mm_adds_epi16(_mm_adds_epi16(y0, _mm_unpacklo_epi16(term, term)), k2), 2);
            const __m128i hi =
                _mm_srai_epi16(_mm_adds_epi16(_mm_adds_epi16(y1, _mm_unpackhi_epi16(term, term)), k2), 2);
            return _mm_packus_epi16(lo, hi);
        };
        const __m128i r8 = channel(r), g8 = channel(g), b8 = channel(b);
        const __m128i bg0 = _mm_unpacklo_epi8(b8, g8), bg1 = _mm_unpackhi_epi8(b8, g8);
        const __m128i ra0 = _mm_unpacklo_epi8(r8, opaque), ra1 = _mm_unpackhi_epi8(r8, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg0, ra0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg0, ra0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(bg1, ra1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(bg1, ra1));
    }
}

// A colour channel of 32 pixels from their luma terms and the chroma term of
// each pair.
__attribute__((target("avx2"))) inline __m256i Channel32(__m256i y0, __m256i y1, __m256i term, __m256i k2) {
    const __m256i lo =
        _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(y0, _mm256_unpacklo_epi16(term, term)), k2), 2);
    const __m256i hi =
        _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(y1, _mm256_unpackhi_epi16(term, term)), k2), 2);
    return _mm256_packus_epi16(lo, hi);
}

// Thirty-two pixels a block, as ConvertBlocks: each 128-bit half of the
// registers does what it does for sixteen, so that the colours are exactly
// its colours.
__attribute__((target("avx2"))) void ConvertBlocks32(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                     uint8_t* out, int blocks, const YuvColours& c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i kY = _mm256_set1_epi16(c.y), kVr = _mm256_set1_epi16(c.vr), kUg = _mm256_set1_epi16(c.ug);
    const __m256i kVg = _mm256_set1_epi16(c.vg), kUb = _mm256_set1_epi16(c.ub), kOffset = _mm256_set1_epi16(c.yOffset);
    const __m256i k128 = _mm256_set1_epi16(128), k2 = _mm256_set1_epi16(2), opaque = _mm256_set1_epi8(-1);
    for (int i = 0; i < blocks; ++i, y += 32, u += 16, v += 16, out += 128) {
        // Pixels 0-15 in the low half, 16-31 in the high one, the chroma
        // samples of each beside them.
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
        const __m256i y0 =
            _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_slli_epi16(_mm256_unpacklo_epi8(luma, zero), 6), kOffset), kY);
        const __m256i y1 =
            _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_slli_epi16(_mm256_unpackhi_epi8(luma, zero), 6), kOffset), kY);
        const __m256i cu = _mm256_slli_epi16(
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), k128), 6);
        const __m256i cv = _mm256_slli_epi16(
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), k128), 6);
        const __m256i r = _mm256_mulhrs_epi16(cv, kVr);
        const __m256i g = _mm256_adds_epi16(_mm256_mulhrs_epi16(cu, kUg), _mm256_mulhrs_epi16(cv, kVg));
        const __m256i b = _mm256_mulhrs_epi16(cu, kUb);
        const __m256i r8 = Channel32(y0, y1, r, k2), g8 = Channel32(y0, y1, g, k2), b8 = Channel32(y0, y1, b, k2);
        const __m256i bg0 = _mm256_unpacklo_epi8(b8, g8), bg1 = _mm256_unpackhi_epi8(b8, g8);
        const __m256i ra0 = _mm256_unpacklo_epi8(r8, opaque), ra1 = _mm256_unpackhi_epi8(r8, opaque);
        // Four pixels each, per half: 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27,
        // 12-15 | 28-31; put in order.
        const __m256i p0 = _mm256_unpacklo_epi16(bg0, ra0), p1 = _mm256_unpackhi_epi16(bg0, ra0);
        const __m256i p2 = _mm256_unpacklo_epi16(bg1, ra1), p3 = _mm256_unpackhi_epi16(bg1, ra1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 96), _mm256_permute2x128_si256(p2, p3, 0x31));
    }
}
#endif

}  // namespace

YuvColours YuvColours::Of(const int color[4], bool fullRange) {
    // The general converter's factors of ITU-R BT.601 (in 1/65536, the
    // chroma ones for limited range), and its brightness, contrast and
    // saturation from the port's colours.
    double cy = 1, crv = 104597 / 65536.0, cbu = 132201 / 65536.0, cgu = 25675 / 65536.0, cgv = 53279 / 65536.0;
    double oy = 0;
    if (fullRange) {
        crv *= 224.0 / 255;
        cbu *= 224.0 / 255;
        cgu *= 224.0 / 255;
        cgv *= 224.0 / 255;
    } else {
        cy = 255.0 / 219;
        oy = 16;
    }
    const double brightness = ((color[0] - 64) * (1 << 16) / 128) / 65536.0;
    const double contrast = (color[1] * (1 << 16) / 64) / 65536.0;
    const double saturation = (color[2] * (1 << 16) / 64) / 65536.0;
    cy *= contrast;
    crv *= contrast * saturation;
    cbu *= contrast * saturation;
    cgu *= contrast * saturation;
    cgv *= contrast * saturation;
    oy -= 256 * brightness;
    YuvColours c;
    c.y = ToFactor(cy, 2048);
    c.vr = ToFactor(crv, 2048);
    c.ub = ToFactor(cbu, 2048);
    c.ug = ToFactor(-cgu, 2048);
    c.vg = ToFactor(-cgv, 2048);
    c.yOffset = ToFactor(oy, 64);
    return c;
}

namespace {

// Pixels `x` to `end` (not included) of a line of the picture, from its
// luma line `y` and chroma lines `u` and `v`, to `out`, the pixel of `x`.
void ConvertRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, int x, int end, uint32_t* out,
                const YuvColours& c) {
    const int left = x;
    if (x & 1) {
        *out++ = Pixel(y[x], u[x / 2], v[x / 2], c);
        ++x;
    }
#if VINTREL_YUV_PICTURE_X86
    if (HasAvx2() && end - x >= 32) {
        const int blocks = (end - x) / 32;
        ConvertBlocks32(y + x, u + x / 2, v + x / 2, reinterpret_cast<uint8_t*>(out), blocks, c);
        out += 32 * blocks;
        x += 32 * blocks;
        // The rest as one more block of 32 ending with it (on an even
        // pixel), its first pixels written again alike: one block where
        // the narrower ones would take two or three.
        const int last = (end - 32) & ~1;
        if (x < end && end - x > 16 && last >= left) {
            ConvertBlocks32(y + last, u + last / 2, v + last / 2, reinterpret_cast<uint8_t*>(out - (x - last)), 1, c);
            out += last + 32 - x;
            x = last + 32;
        }
    }
    // An odd last pixel alone is left to the loop below.
    if (HasSsse3() && end - x > 1) {
        const int blocks = (end - x) / 16;
        ConvertBlocks(y + x, u + x / 2, v + x / 2, reinterpret_cast<uint8_t*>(out), blocks, c);
        out += 16 * blocks;
        x += 16 * blocks;
        // The rest as one more block ending with it (on an even pixel),
        // its first pixels written again alike.
        const int last = (end - 16) & ~1;
        if (x < end && last >= left) {
            ConvertBlocks(y + last, u + last / 2, v + last / 2, reinterpret_cast<uint8_t*>(out - (x - last)), 1, c);
            out += last + 16 - x;
            x = last + 16;
        }
    }
#endif
    for (; x < end; ++x) *out++ = Pixel(y[x], u[x / 2], v[x / 2], c);
}

// Where pixel (x, y) of the picture goes: `bits` is that of `at`.
struct Target {
    uint8_t* bits;
    ptrdiff_t stride;
    QPoint at;
    uint32_t* Pixel(int x, int y) const {
        return reinterpret_cast<uint32_t*>(bits + (static_cast<ptrdiff_t>(y) - at.y()) * stride +
                                           (static_cast<ptrdiff_t>(x) - at.x()) * 4);
    }
};

// Rectangles of the picture (within it, in bands as a region gives them:
// those of one band share their top and bottom, left to right) converted.
void ConvertRects(const YuvPicture& picture, const QRect* rects, size_t count, const Target& target) {
    const YuvColours& c = picture.colours;
    if (!picture.scaler) {
        for (size_t i = 0; i < count; ++i) {
            const QRect& part = rects[i];
            for (int row = part.top(); row <= part.bottom(); ++row)
                ConvertRow(picture.planes[0] + static_cast<ptrdiff_t>(row) * picture.linesize[0],
                           picture.planes[1] + static_cast<ptrdiff_t>(row / 2) * picture.linesize[1],
                           picture.planes[2] + static_cast<ptrdiff_t>(row / 2) * picture.linesize[2], part.left(),
                           part.right() + 1, target.Pixel(part.left(), row), c);
        }
        return;
    }
    // Each line scaled once, into lines of its own that stay in the cache,
    // and converted from there.
    const YuvScaler& scaler = *picture.scaler;
    const size_t lumaBytes = static_cast<size_t>(scaler.LineBytes(0));
    const size_t chromaBytes = static_cast<size_t>(scaler.LineBytes(1));
    std::vector<uint8_t> work(lumaBytes + 2 * chromaBytes + scaler.RowBytes() + 64);
    uint8_t* const lineY = work.data() + (64 - reinterpret_cast<uintptr_t>(work.data()) % 64) % 64;
    uint8_t* const lineU = lineY + lumaBytes;
    uint8_t* const lineV = lineU + chromaBytes;
    uint8_t* const row = lineV + chromaBytes;
    int fetched[3] = {-1, -1, -1};
    int chromaLine = -1;
    for (size_t first = 0; first < count;) {
        size_t last = first + 1;
        while (last < count && rects[last].top() == rects[first].top() && rects[last].bottom() == rects[first].bottom())
            ++last;
        for (int y = rects[first].top(); y <= rects[first].bottom(); ++y) {
            scaler.ScaleLine(0, picture.planes[0], picture.linesize[0], y, lineY, row, &fetched[0]);
            if (y / 2 != chromaLine) {
                chromaLine = y / 2;
                scaler.ScaleLine(1, picture.planes[1], picture.linesize[1], chromaLine, lineU, row, &fetched[1]);
                scaler.ScaleLine(2, picture.planes[2], picture.linesize[2], chromaLine, lineV, row, &fetched[2]);
            }
            for (size_t i = first; i < last; ++i)
                ConvertRow(lineY, lineU, lineV, rects[i].left(), rects[i].right() + 1, target.Pixel(rects[i].left(), y),
                           c);
        }
        first = last;
    }
}

bool Convertible(const YuvPicture& picture) {
    return picture.planes[0] && picture.planes[1] && picture.planes[2] &&
           (!picture.scaler || (picture.scaler->Ready() && picture.scaler->Width() == picture.width &&
                                picture.scaler->Height() == picture.height));
}

}  // namespace

void ConvertYuvToRgb32(const YuvPicture& picture, const QRect& area, uint8_t* dst, int dstStride) {
    const QRect part = area.intersected(picture.Rect());
    if (part.isEmpty() || !Convertible(picture)) return;
    ConvertRects(picture, &part, 1, Target{dst, dstStride, area.topLeft()});
}

void ConvertYuvToRgb32(const YuvPicture& picture, const QRegion& region, uint8_t* bits, int stride, QPoint at) {
    const QRegion part = region.intersected(picture.Rect());
    if (part.isEmpty() || !Convertible(picture)) return;
    const QRect* rects = part.begin();
    ConvertRects(picture, rects, static_cast<size_t>(part.end() - rects), Target{bits, stride, -at});
}

QImage YuvPictureImage(const YuvPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    ConvertYuvToRgb32(picture, picture.Rect(), image.bits(), static_cast<int>(image.bytesPerLine()));
    return image;
}

}  // namespace vintrel
