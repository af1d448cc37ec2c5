// SPDX-License-Identifier: GPL-3.0-or-later
// The scaler of a big window's pictures: every plane of the picture scaled
// bilinearly (sample centres kept in place, edges held), within a level of
// rounding, the same with vectors of any width; sizes it cannot take are
// refused, not scaled wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vectors.h"
#include "yuv_scaler.h"

using vintrel::YuvScaler;

namespace {

struct PlaneData {
    int width, height, linesize;
    std::vector<uint8_t> bytes;
    uint8_t At(int x, int y) const { return bytes[static_cast<size_t>(y) * linesize + x]; }
};

// Smooth ramps, a hard edge and fine stripes, different in each plane; the
// line is longer than the picture, as decoders leave it.
PlaneData MakePlane(int width, int height, int seed) {
    PlaneData p{width, height, width + 37, {}};
    p.bytes.assign(static_cast<size_t>(p.linesize) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int v;
            if (y < height / 3) v = (x * 255) / std::max(1, width - 1);
            else if (y < 2 * height / 3) v = x < width / 2 + seed ? 16 : 235;
            else v = ((x / 3 + y / 2 + seed) % 2) ? 200 : 60;
            p.bytes[static_cast<size_t>(y) * p.linesize + x] = static_cast<uint8_t>((v + 11 * seed) & 255);
        }
    return p;
}

// The bilinear sample at destination (x, y), from first principles, and the
// range of the four source samples it comes from.
double Expected(const PlaneData& src, int dstW, int dstH, int x, int y, int* range) {
    auto place = [](int i, int from, int to, int* at, double* frac) {
        double p = (i + 0.5) * from / to - 0.5;
        p = std::max(0.0, p);
        *at = std::min(static_cast<int>(p), from - 1);
        *frac = *at == from - 1 ? 0.0 : p - *at;
    };
    int x0, y0;
    double fx, fy;
    place(x, src.width, dstW, &x0, &fx);
    place(y, src.height, dstH, &y0, &fy);
    const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    const int corners[4] = {src.At(x0, y0), src.At(x1, y0), src.At(x0, y1), src.At(x1, y1)};
    *range = *std::max_element(corners, corners + 4) - *std::min_element(corners, corners + 4);
    const double top = src.At(x0, y0) * (1 - fx) + src.At(x1, y0) * fx;
    const double bottom = src.At(x0, y1) * (1 - fx) + src.At(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

struct Case {
    int srcW, srcH, dstW, dstH;
};

}  // namespace

TEST(YuvScaler, ScalesEveryPlaneBilinearly) {
    if (!YuvScaler::Supported()) GTEST_SKIP() << "no vector scaler on this processor";
    const Case cases[] = {
        {1920, 1080, 1600, 830},  // one big window
        {1920, 1080, 1598, 899},  // an odd height, a width not of whole vectors
        {1920, 1080, 960, 540},   // half
        {1920, 1080, 800, 430},   // one of four windows
        {1920, 1080, 532, 300},   // one of nine
        {1920, 1080, 398, 224},   // one of sixteen
        {641, 481, 500, 377},     // a zoomed region's odd corner
        {320, 240, 640, 480},     // a region smaller than the view
        {352, 288, 352, 288},     // the same size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH);
        const int cw = (c.srcW + 1) / 2, ch = (c.srcH + 1) / 2;
        const PlaneData src[3] = {MakePlane(c.srcW, c.srcH, 0), MakePlane(cw, ch, 1), MakePlane(cw, ch, 2)};
        YuvScaler scaler;
        ASSERT_TRUE(scaler.Prepare(c.srcW, c.srcH, c.dstW, c.dstH));
        EXPECT_EQ(scaler.Width(), c.dstW);
        EXPECT_EQ(scaler.Height(), c.dstH);
        const uint8_t* planes[3] = {src[0].bytes.data(), src[1].bytes.data(), src[2].bytes.data()};
        const int linesize[3] = {src[0].linesize, src[1].linesize, src[2].linesize};
        // Into a store of the size it asks for, with a guard past its end.
        std::vector<uint8_t> store(scaler.PictureBytes() + 64 + 64, 0xA5);
        uint8_t* start = store.data() + (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64;
        uint8_t* dst[3];
        int dstLinesize[3];
        scaler.PlaceIn(start, dst, dstLinesize);
        scaler.Scale(planes, linesize, dst, dstLinesize);
        for (const uint8_t* b = start + scaler.PictureBytes(); b < start + scaler.PictureBytes() + 64; ++b)
            ASSERT_EQ(*b, 0xA5) << "written past the picture";
        // Narrower vectors give the same picture.
        {
            std::vector<uint8_t> again(store.size(), 0xA5);
            uint8_t* at = again.data() + (start - store.data());
            uint8_t* dst2[3];
            int linesize2[3];
            scaler.PlaceIn(at, dst2, linesize2);
            vintrel::LimitVectors(vintrel::VectorWidth::Sse);
            scaler.Scale(planes, linesize, dst2, linesize2);
            vintrel::LimitVectors(vintrel::VectorWidth::Avx);
            EXPECT_TRUE(again == store) << "scaled otherwise with narrower vectors";
        }
        for (int p = 0; p < 3; ++p) {
            const int w = p ? (c.dstW + 1) / 2 : c.dstW, h = p ? (c.dstH + 1) / 2 : c.dstH;
            EXPECT_GE(dstLinesize[p], w);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(dst[p]) % 64, 0u);
            EXPECT_EQ(dstLinesize[p] % 64, 0);
            // Positions in 64ths of a sample (off by at most one 64th of the
            // step between neighbours, each way), the value rounded twice.
            double worst = 0;
            int worstX = 0, worstY = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int range = 0;
                    const double expected = Expected(src[p], w, h, x, y, &range);
                    const double d =
                        std::abs(dst[p][static_cast<size_t>(y) * dstLinesize[p] + x] - expected) -
                        range / 32.0;
                    if (d > worst) {
                        worst = d;
                        worstX = x;
                        worstY = y;
                    }
                }
            EXPECT_LE(worst, 2.0) << "plane " << p << " at " << worstX << "," << worstY;
        }
    }
}

TEST(YuvScaler, RefusesWhatItCannotScale) {
    if (!YuvScaler::Supported()) GTEST_SKIP() << "no vector scaler on this processor";
    YuvScaler scaler;
    EXPECT_FALSE(scaler.Prepare(1920, 1080, 240, 135));  // narrowed eight times: the general scaler's
    EXPECT_FALSE(scaler.Prepare(1920, 1080, 0, 0));
    EXPECT_FALSE(scaler.Prepare(1, 1, 16, 16));
    EXPECT_TRUE(scaler.Prepare(640, 480, 400, 60));   // only lines far fewer
    EXPECT_FALSE(scaler.Prepare(640, 480, 80, 480));  // and again refused after a size it took
    EXPECT_TRUE(scaler.Prepare(640, 480, 400, 60));
    scaler.Release();
    EXPECT_EQ(scaler.PictureBytes(), 0u);
    EXPECT_TRUE(scaler.Prepare(640, 480, 400, 60));  // prepared anew after it was freed
    EXPECT_GT(scaler.PictureBytes(), 0u);
}
