// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bilinear scaling of 8-bit 4:2:0 pictures, plane by plane, with vector
// instructions: the screen picture of a big window is scaled while still in
// YUV (a byte per sample, a quarter of them in each chroma plane) and
// converted to RGB at its final size as it is painted. The general scaler's
// RGB output with its scaling took three to four times as long.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vintrel {

class YuvScaler {
public:
    YuvScaler() = default;
    YuvScaler(const YuvScaler&) = delete;
    YuvScaler& operator=(const YuvScaler&) = delete;

    // Prepares scaling `srcWidth` x `srcHeight` to `dstWidth` x `dstHeight`
    // (kept until the sizes change); false when this scaler cannot: a
    // processor without the instructions it needs, a picture narrowed by more
    // than about six, or sizes of nothing.
    bool Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
    bool Ready() const { return m_ready; }
    int Width() const { return m_dstW; }
    int Height() const { return m_dstH; }
    // Bytes of a scaled picture, and its planes (Y, U, V) placed in `store`
    // of that many bytes (on a cache line): each line on a cache line and
    // long enough for the scaler's whole vectors.
    size_t PictureBytes() const;
    void PlaceIn(uint8_t* store, uint8_t* planes[3], int linesize[3]) const;
    // Scales a picture of the prepared source size (planes Y, U, V) into
    // planes placed as above.
    void Scale(const uint8_t* const planes[3], const int linesize[3], uint8_t* const dst[3],
               const int dstLinesize[3]);

    // Whether the scaler is prepared for these sizes.
    bool PreparedFor(int srcWidth, int srcHeight, int dstWidth, int dstHeight) const {
        return m_ready && srcWidth == m_srcW && srcHeight == m_srcH && dstWidth == m_dstW && dstHeight == m_dstH;
    }

    // Scaling a line at a time, as a picture is converted, from any thread
    // (nothing of the scaler changes): line `y` of plane `plane` (0 Y, 1 U,
    // 2 V) of a picture of the prepared source size into `out`, of
    // LineBytes(plane) bytes, working in `row`, of RowBytes() bytes.
    // `*fetched` is the last source line asked into the cache so far: -1
    // before a plane's first line; its lines in order from there.
    void ScaleLine(int plane, const uint8_t* src, int srcLinesize, int y, uint8_t* out, uint8_t* row,
                   int* fetched) const;
    int LineBytes(int plane) const;
    size_t RowBytes() const { return m_row.size(); }

    // Frees what was prepared (prepared again when next asked).
    void Release();

    // Whether the processor has what the scaler needs.
    static bool Supported();

private:
    // Where each destination sample takes its two source samples: the first
    // one and the weight of the second, in 64ths.
    struct Axis {
        std::vector<int> pos;
        std::vector<uint8_t> frac;
    };
    // One line's horizontal pass in blocks of eight samples: the block's
    // first source sample, and per block shuffles and the weights.
    struct Line {
        std::vector<int> base;
        int loads = 1;                 // of 16 source samples a block
        std::vector<uint8_t> shuffle;  // 16 a block and load
        std::vector<uint8_t> weight;   // 16 a block
        bool Make(const Axis& axis);
    };
    static constexpr int kMaxLoads = 3;
    struct Plane {
        Axis vertical;
        Line line;
        int srcW = 0, srcH = 0, dstW = 0, dstH = 0;
    };
    static Axis MakeAxis(int src, int dst);
    static void ScaleRow(const Plane& plane, const uint8_t* src, int srcLinesize, int y, uint8_t* out, uint8_t* row,
                         int* fetched);
    static void ScalePlane(const Plane& plane, const uint8_t* src, int srcLinesize, uint8_t* dst, int dstLinesize,
                           uint8_t* row);

    int m_srcW = 0, m_srcH = 0, m_dstW = 0, m_dstH = 0;
    bool m_ready = false;
    Plane m_luma, m_chroma;
    std::vector<uint8_t> m_row;    // a line blended from two source lines
};

}  // namespace vintrel
