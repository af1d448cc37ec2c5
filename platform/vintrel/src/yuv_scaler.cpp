// SPDX-License-Identifier: GPL-3.0-or-later
#include "yuv_scaler.h"

#include "vectors.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only on x86; elsewhere Supported returns false and ScaleRow does nothing, so a caller
// must check Prepare before scaling.
#define VINTREL_YUV_SCALER_X86 1
#endif

namespace vintrel {

namespace {

// Weights are in 64ths because each weight must fit the signed byte that maddubs multiplies by (64
// fits; 128 would not), and a full sum stays within 16 bits: 255 * 64 + 32 = 16352.
constexpr int kFractionBits = 6;
constexpr int kOne = 1 << kFractionBits;

// Rounds up to a multiple of `to`: AlignUp(961, 8) = 968, and AlignUp(1920, 64) = 1920.
int AlignUp(int value, int to) { return (value + to - 1) / to * to; }

#if VINTREL_YUV_SCALER_X86
// Blends 32 samples a step as BlendLines does 16 (each 128-bit half alike);
// returns how many it did.
__attribute__((target("avx2"))) int BlendLines32(const uint8_t* a, const uint8_t* b, int f, uint8_t* out, int n) {
    // Each 16-bit lane holds (64 - f) in its low byte and f in its high byte. These pair with a's
    // and b's samples as the unpacks interleave them, so each lane yields a * (64 - f) + b * f.
    const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>((f << 8) | (kOne - f)));
    const __m256i half = _mm256_set1_epi16(kOne / 2);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // The unpacks and the pack work within each 128-bit half. lo takes samples 0-7 and 16-23,
        // hi takes 8-15 and 24-31, and the final pack puts them back in order 0-31.
        __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, y), weights);
        __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, y), weights);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), kFractionBits);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), kFractionBits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    // A multiple of 32; BlendLines goes on from here with 16 at a time and then single samples.
    return i;
}

// out = (a * (64 - f) + b * f + 32) / 64 over `n` samples.
__attribute__((target("ssse3"))) void BlendLines(const uint8_t* a, const uint8_t* b, int f, uint8_t* out, int n) {
    // The destination line lies on a source line, so b is not read at all; ScaleRow passes a as b
    // in this case.
    if (f == 0) {
        std::memcpy(out, a, static_cast<size_t>(n));
        return;
    }
    const __m128i weights = _mm_set1_epi16(static_cast<int16_t>((f << 8) | (kOne - f)));
    const __m128i half = _mm_set1_epi16(kOne / 2);
    // The AVX2 part does what whole 32s it can, and the SSSE3 loop takes over at the index it
    // returns.
    int i = HasAvx2() ? BlendLines32(a, b, f, out, n) : 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(x, y), weights);
        __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(x, y), weights);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, half), kFractionBits);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, half), kFractionBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // The last n % 16 samples. For example a = 100, b = 200, f = 16 gives (4800 + 3200 + 32) >> 6
    // = 125.
    for (; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] * (kOne - f) + b[i] * f + kOne / 2) >> kFractionBits);
}

// Two blocks of one load a step, as ScaleBlocks<1> does one (a block in each
// 128-bit half); returns how many blocks it did.
__attribute__((target("avx2"))) size_t ScaleLine1By2(const uint8_t* row, const int* base, const uint8_t* shuffle,
                                                     const uint8_t* weight, size_t blocks, uint8_t* out) {
    const __m256i half = _mm256_set1_epi16(kOne / 2);
    size_t b = 0;
    // With one load a block, each block's shuffle and weights are 16 bytes, so blocks b and b + 1
    // lie next to each other and one 32-byte load covers both.
    for (; b + 2 <= blocks; b += 2) {
        const __m256i from = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + base[b]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + base[b + 1])), 1);
        const __m256i pairs =
            _mm256_shuffle_epi8(from, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffle + 16 * b)));
        __m256i v = _mm256_maddubs_epi16(pairs, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + 16 * b)));
        v = _mm256_srli_epi16(_mm256_add_epi16(v, half), kFractionBits);
        // Each half's eight samples, side by side.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * b), _mm256_castsi256_si128(packed));
    }
    // An even count; an odd last block is left to the SSSE3 loop.
    return b;
}

// Eight destination samples a block, each from two neighbours within the
// 16 x `Loads` source samples from the block's base (a shuffle of each 16).
// Writes whole blocks.
template <int Loads>
__attribute__((target("ssse3"))) void ScaleBlocks(const uint8_t* row, const int* base, const uint8_t* shuffle,
                                                  const uint8_t* weight, size_t blocks, uint8_t* out) {
    const __m128i half = _mm_set1_epi16(kOne / 2);
    size_t b = Loads == 1 && HasAvx2() ? ScaleLine1By2(row, base, shuffle, weight, blocks, out) : 0;
    for (; b < blocks; ++b) {
        const uint8_t* from = row + base[b];
        const uint8_t* masks = shuffle + 16 * Loads * b;
        // Bytes 2j and 2j + 1 of pairs are the two source samples of destination sample j. With
        // more than one load, each load's mask zeroes (0x80) the bytes another load supplies, so
        // OR-ing the loads merges them.
        __m128i pairs = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks)));
        for (int k = 1; k < Loads; ++k)
            pairs = _mm_or_si128(pairs,
                                 _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * k))));
        // Weights come at 16 bytes a block whatever Loads is: one weight per byte of pairs.
        __m128i v = _mm_maddubs_epi16(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 16 * b)));
        v = _mm_srli_epi16(_mm_add_epi16(v, half), kFractionBits);
        // Eight bytes written for every block, even the last, partly filled one, which is why a
        // destination line is rounded up to whole blocks.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * b), _mm_packus_epi16(v, v));
    }
}
#endif

}  // namespace

bool YuvScaler::Supported() {
#if VINTREL_YUV_SCALER_X86
    // SSSE3 is the least the scaler needs; AVX2 is used as well, where the processor has it.
    return HasSsse3();
#else
    return false;
#endif
}

// The centre of each destination sample in the source, as the scaler's
// bilinear filter places it; the last source sample holds the edge.
YuvScaler::Axis YuvScaler::MakeAxis(int src, int dst) {
    Axis axis;
    axis.pos.resize(static_cast<size_t>(dst));
    axis.frac.resize(static_cast<size_t>(dst));
    for (int i = 0; i < dst; ++i) {
        // Centre of destination sample i, in 64ths of a source sample. With src 4 and dst 8, i = 1
        // gives 768 / 16 - 32 = 16 (x 0, f 16). With src 1920 and dst 960, i = 0 gives 64 - 32 =
        // 32: the even mix of samples 0 and 1.
        int64_t p = ((2 * i + 1) * static_cast<int64_t>(src) * kOne) / (2 * static_cast<int64_t>(dst)) - kOne / 2;
        // An enlargement's first samples fall before source sample 0's centre; they take sample 0.
        if (p < 0) p = 0;
        int x = static_cast<int>(p >> kFractionBits), f = static_cast<int>(p & (kOne - 1));
        // Keeps x + 1 inside the source, with no weight on it. With src 4 and dst 8, i = 7 gives
        // 208 (x 3, f 16), which becomes x 3, f 0. Vertically, ScaleRow then never reads the line
        // below the last.
        if (x >= src - 1) {
            x = src - 1;
            f = 0;
        }
        axis.pos[static_cast<size_t>(i)] = x;
        axis.frac[static_cast<size_t>(i)] = static_cast<uint8_t>(f);
    }
    return axis;
}

bool YuvScaler::Line::Make(const Axis& axis) {
    const int n = static_cast<int>(axis.pos.size());
    // One block for every eight destination samples, rounded up. A last block with fewer than
    // eight repeats sample n - 1 in its spare places.
    const size_t blocks = static_cast<size_t>((n + 7) / 8);
    base.assign(blocks, 0);
    weight.assign(16 * blocks, 0);
    // As many loads of 16 source samples a block as the widest block needs.
    int span = 0;
    for (size_t b = 0; b < blocks; ++b)
        span = std::max(span, axis.pos[std::min(static_cast<size_t>(n - 1), 8 * b + 7)] - axis.pos[8 * b] + 2);
    loads = (span + 15) / 16;
    // Prepare then fails and leaves the scaler not ready.
    if (loads > kMaxLoads) return false;  // narrowed too much
    shuffle.assign(16 * static_cast<size_t>(loads) * blocks, 0);
    // A byte of each load's shuffle takes a sample of that load's 16; the
    // others give nothing (0x80).
    auto take = [this](size_t block, size_t byte, int offset) {
        for (int k = 0; k < loads; ++k)
            shuffle[16 * (static_cast<size_t>(loads) * block + static_cast<size_t>(k)) + byte] =
                offset / 16 == k ? static_cast<uint8_t>(offset % 16) : 0x80;
    };
    for (size_t b = 0; b < blocks; ++b) {
        const int first = axis.pos[8 * b];
        base[b] = first;
        for (int j = 0; j < 8; ++j) {
            const size_t i = std::min(static_cast<size_t>(n - 1), 8 * b + static_cast<size_t>(j));
            const int offset = axis.pos[i] - first;
            take(b, 2 * static_cast<size_t>(j), offset);
            take(b, 2 * static_cast<size_t>(j) + 1, offset + 1);
            // The first sample of a pair takes 64 - frac and the second frac, matching the byte
            // order the shuffles give pairs.
            weight[16 * b + 2 * static_cast<size_t>(j)] = static_cast<uint8_t>(kOne - axis.frac[i]);
            weight[16 * b + 2 * static_cast<size_t>(j) + 1] = axis.frac[i];
        }
    }
    return true;
}

bool YuvScaler::Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    if (PreparedFor(srcWidth, srcHeight, dstWidth, dstHeight)) return true;
    // A failed preparation leaves m_ready false, so PreparedFor is false and the next call with
    // the same sizes tries again; Width and Height still report the asked sizes.
    m_ready = false;
    m_srcW = srcWidth;
    m_srcH = srcHeight;
    m_dstW = dstWidth;
    m_dstH = dstHeight;
    if (!Supported() || srcWidth < 2 || srcHeight < 2 || dstWidth < 2 || dstHeight < 2) return false;
    // Chroma sizes round up: 1081 lines have 541 chroma lines.
    const int chromaSrcW = (srcWidth + 1) / 2, chromaSrcH = (srcHeight + 1) / 2;
    const int chromaDstW = (dstWidth + 1) / 2, chromaDstH = (dstHeight + 1) / 2;
    m_luma = Plane{MakeAxis(srcHeight, dstHeight), {}, srcWidth, srcHeight, dstWidth, dstHeight};
    m_chroma = Plane{MakeAxis(chromaSrcH, chromaDstH), {}, chromaSrcW, chromaSrcH, chromaDstW, chromaDstH};
    if (!m_luma.line.Make(MakeAxis(srcWidth, dstWidth)) || !m_chroma.line.Make(MakeAxis(chromaSrcW, chromaDstW)))
        return false;
    // The blended line, and the last block's loads past its end.
    m_row.assign(static_cast<size_t>(srcWidth) + 16 * kMaxLoads, 0);
    m_ready = true;
    return true;
}

// The swap gives the row's memory back, which clear would keep; Prepare builds everything again
// afterwards.
void YuvScaler::Release() {
    m_ready = false;
    m_luma = Plane();
    m_chroma = Plane();
    std::vector<uint8_t>().swap(m_row);
}

void YuvScaler::ScaleRow(const Plane& plane, const uint8_t* src, int srcLinesize, int y, uint8_t* out, uint8_t* row,
                         int* fetched) {
#if VINTREL_YUV_SCALER_X86
    // The source lines two destination lines ahead are asked into the cache
    // meanwhile: a decoded picture is far out of it, and each line begins a
    // new stream for the processor's own prefetching.
    const int sy = plane.vertical.pos[static_cast<size_t>(y)];
    // The lower source line of destination line y + 2, but no further than the source's last line.
    const int ahead =
        std::min(plane.srcH - 1, plane.vertical.pos[static_cast<size_t>(std::min(y + 2, plane.dstH - 1))] + 1);
    int& done = *fetched;
    if (done < sy - 1) done = sy - 1;  // a part further down: nothing above it is wanted
    // Lines already asked for are never asked again: `done` only grows, so it carries on across
    // calls through `*fetched`.
    for (; done < ahead; ++done) {
        const char* line = reinterpret_cast<const char*>(src) + static_cast<ptrdiff_t>(done + 1) * srcLinesize;
        // One prefetch every 64 bytes, a cache line.
        for (int x = 0; x < plane.srcW; x += 64) _mm_prefetch(line + x, _MM_HINT_T0);
    }
    const int f = plane.vertical.frac[static_cast<size_t>(y)];
    const uint8_t* a = src + static_cast<ptrdiff_t>(sy) * srcLinesize;
    // First the vertical blend into `row`, then the horizontal pass reads from `row`; this is why
    // `row` must hold the padding past srcW.
    BlendLines(a, f ? a + srcLinesize : a, f, row, plane.srcW);
    const Line& line = plane.line;
    const size_t blocks = line.base.size();
    // The load count picks a template, so the inner loop over loads has a fixed count.
    if (line.loads == 1) ScaleBlocks<1>(row, line.base.data(), line.shuffle.data(), line.weight.data(), blocks, out);
    else if (line.loads == 2)
        ScaleBlocks<2>(row, line.base.data(), line.shuffle.data(), line.weight.data(), blocks, out);
    else ScaleBlocks<3>(row, line.base.data(), line.shuffle.data(), line.weight.data(), blocks, out);
#else
    (void)plane, (void)src, (void)srcLinesize, (void)y, (void)out, (void)row, (void)fetched;
#endif
}

void YuvScaler::ScalePlane(const Plane& plane, const uint8_t* src, int srcLinesize, uint8_t* dst, int dstLinesize,
                           uint8_t* row) {
    // -1 before a plane's first line, as ScaleLine requires.
    int fetched = -1;
    for (int y = 0; y < plane.dstH; ++y)
        ScaleRow(plane, src, srcLinesize, y, dst + static_cast<ptrdiff_t>(y) * dstLinesize, row, &fetched);
}

void YuvScaler::ScaleLine(int plane, const uint8_t* src, int srcLinesize, int y, uint8_t* out, uint8_t* row,
                          int* fetched) const {
    // Not ready: `out` is left as it was.
    if (!m_ready) return;
    ScaleRow(plane == 0 ? m_luma : m_chroma, src, srcLinesize, y, out, row, fetched);
}

namespace {
// Bytes a line of a plane `width` samples wide: whole blocks of eight
// written, each line on a cache line.
int PlaneLineBytes(int width) { return AlignUp(AlignUp(width, 8), 64); }
}  // namespace

// A width of 1366 gives 1368, then 1408; its chroma width of 683 gives 688, then 704.
int YuvScaler::LineBytes(int plane) const { return PlaneLineBytes(plane == 0 ? m_luma.dstW : m_chroma.dstW); }

size_t YuvScaler::PictureBytes() const {
    if (!m_ready) return 0;
    // The luma plane plus two chroma planes of the same size. At 3840 x 2160: 8294400 + 2 * 1920 *
    // 1080 = 12441600 bytes.
    return static_cast<size_t>(PlaneLineBytes(m_luma.dstW)) * m_luma.dstH +
           2 * static_cast<size_t>(PlaneLineBytes(m_chroma.dstW)) * m_chroma.dstH;
}

void YuvScaler::PlaceIn(uint8_t* store, uint8_t* planes[3], int linesize[3]) const {
    linesize[0] = PlaneLineBytes(m_luma.dstW);
    linesize[1] = linesize[2] = PlaneLineBytes(m_chroma.dstW);
    // Y, U and V are laid out one after another in `store`, in the sizes PictureBytes counts.
    planes[0] = store;
    planes[1] = store + static_cast<size_t>(linesize[0]) * m_luma.dstH;
    planes[2] = planes[1] + static_cast<size_t>(linesize[1]) * m_chroma.dstH;
}

void YuvScaler::Scale(const uint8_t* const planes[3], const int linesize[3], uint8_t* const dst[3],
                      const int dstLinesize[3]) {
    // The three planes are done one after another with the scaler's own m_row; ScaleLine, by
    // contrast, works in the row its caller passes.
    if (!m_ready) return;
    ScalePlane(m_luma, planes[0], linesize[0], dst[0], dstLinesize[0], m_row.data());
    ScalePlane(m_chroma, planes[1], linesize[1], dst[1], dstLinesize[1], m_row.data());
    ScalePlane(m_chroma, planes[2], linesize[2], dst[2], dstLinesize[2], m_row.data());
}

}  // namespace vintrel
