// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of a big window's picture as it is painted: the colours of
// the general converter (brightness, contrast and saturation of the port,
// limited and full range) within a level or two, the same with vectors of
// any width, any part of the picture converted alone exactly as the same
// part of the whole, and a picture scaled line by line as it is converted
// exactly as the one scaled first.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "vectors.h"
#include "yuv_picture.h"
#include "yuv_scaler.h"

using vintrel::YuvPicture;

namespace {

// Ramps of every sample value and hard edges, in all three planes.
struct Source {
    std::vector<uint8_t> y, u, v;
    YuvPicture picture;
};

void Make(Source* s, int width, int height) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const int ly = width + 24, lc = cw + 40;  // lines longer than the picture
    s->y.assign(static_cast<size_t>(ly) * height, 0);
    s->u.assign(static_cast<size_t>(lc) * ch, 0);
    s->v.assign(static_cast<size_t>(lc) * ch, 0);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            s->y[static_cast<size_t>(r) * ly + x] = static_cast<uint8_t>((x * 7 + r * 3) & 255);
    for (int r = 0; r < ch; ++r)
        for (int x = 0; x < cw; ++x) {
            s->u[static_cast<size_t>(r) * lc + x] = static_cast<uint8_t>((x * 5 + r * 11) & 255);
            s->v[static_cast<size_t>(r) * lc + x] =
                static_cast<uint8_t>(x < cw / 2 ? (r * 9) & 255 : 255 - ((x + r) & 255));
        }
    s->picture.planes[0] = s->y.data();
    s->picture.planes[1] = s->u.data();
    s->picture.planes[2] = s->v.data();
    s->picture.linesize[0] = ly;
    s->picture.linesize[1] = s->picture.linesize[2] = lc;
    s->picture.width = width;
    s->picture.height = height;
}

// The general converter's picture, with the port's colours applied as the
// player applies them to it.
QImage GeneralConverter(const YuvPicture& p, AVPixelFormat format, const int color[4]) {
    SwsContext* sws = sws_getContext(p.width, p.height, format, p.width, p.height, AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR,
                                     nullptr, nullptr, nullptr);
    if (!sws) return QImage();
    int* inv;
    int* table;
    int srcRange, dstRange, brightness, contrast, saturation;
    if (sws_getColorspaceDetails(sws, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0)
        sws_setColorspaceDetails(sws, inv, srcRange, table, dstRange, (color[0] - 64) * (1 << 16) / 128,
                                 color[1] * (1 << 16) / 64, color[2] * (1 << 16) / 64);
    QImage image(p.width, p.height, QImage::Format_RGB32);
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    const uint8_t* planes[4] = {p.planes[0], p.planes[1], p.planes[2], nullptr};
    const int linesize[4] = {p.linesize[0], p.linesize[1], p.linesize[2], 0};
    sws_scale(sws, planes, linesize, 0, p.height, dst, dstStride);
    sws_freeContext(sws);
    return image;
}

// The conversion in exact arithmetic: BT.601's factors for limited or full
// range, scaled by contrast and saturation, the luma offset moved by the
// brightness (half the range either way), as the general converter defines
// them.
QImage Exact(const YuvPicture& p, bool fullRange, const int color[4]) {
    const double brightness = (color[0] - 64) / 128.0, contrast = color[1] / 64.0, saturation = color[2] / 64.0;
    const double range = fullRange ? 224.0 / 255 : 1.0;
    const double cy = (fullRange ? 1.0 : 255.0 / 219) * contrast, oy = (fullRange ? 0 : 16) - 256 * brightness;
    const double cs = contrast * saturation * range;
    const double vr = 104597 / 65536.0 * cs, ub = 132201 / 65536.0 * cs, ug = 25675 / 65536.0 * cs,
                 vg = 53279 / 65536.0 * cs;
    QImage image(p.width, p.height, QImage::Format_RGB32);
    auto clip = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double l = cy * (p.planes[0][y * p.linesize[0] + x] - oy);
            const double u = p.planes[1][(y / 2) * p.linesize[1] + x / 2] - 128.0;
            const double v = p.planes[2][(y / 2) * p.linesize[2] + x / 2] - 128.0;
            image.setPixel(x, y, qRgb(clip(l + vr * v), clip(l - ug * u - vg * v), clip(l + ub * u)));
        }
    return image;
}

int WorstChannel(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

}  // namespace

TEST(YuvPicture, ColoursAsTheGeneralConverter) {
    Source s;
    Make(&s, 256, 66);
    // `general`: the general converter's own vector code stays within its
    // 16 bits there (at the extremes it wraps around).
    const struct {
        int color[4];
        bool general;
        const char* what;
    } colours[] = {{{64, 64, 64, 64}, true, "unchanged"},
                   {{110, 64, 64, 64}, true, "brighter"},
                   {{10, 64, 64, 64}, true, "darker"},
                   {{64, 120, 64, 64}, true, "more contrast"},
                   {{64, 20, 64, 64}, true, "less contrast"},
                   {{64, 64, 127, 64}, true, "saturated"},
                   {{64, 64, 0, 64}, true, "grey"},
                   {{0, 127, 127, 64}, false, "extremes"},
                   {{127, 127, 127, 64}, false, "extremes, bright"}};
    for (const AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P})
        for (const auto& c : colours) {
            const bool full = format == AV_PIX_FMT_YUVJ420P;
            SCOPED_TRACE(testing::Message() << c.what << (full ? ", full range" : ""));
            s.picture.colours = vintrel::YuvColours::Of(c.color, full);
            const QImage ours = vintrel::YuvPictureImage(s.picture);
            EXPECT_LE(WorstChannel(ours, Exact(s.picture, full, c.color)), 2);
            // Narrower vectors, or none, give the same picture.
            for (const vintrel::VectorWidth width : {vintrel::VectorWidth::Sse, vintrel::VectorWidth::None}) {
                vintrel::LimitVectors(width);
                const QImage narrower = vintrel::YuvPictureImage(s.picture);
                vintrel::LimitVectors(vintrel::VectorWidth::Avx);
                EXPECT_TRUE(narrower == ours) << "vector width " << static_cast<int>(width);
            }
            if (!c.general) continue;
            const QImage general = GeneralConverter(s.picture, format, c.color);
            ASSERT_EQ(ours.size(), general.size());
            EXPECT_LE(WorstChannel(ours, general), 3);
        }
}

TEST(YuvPicture, APartIsConvertedAsInTheWhole) {
    Source s;
    Make(&s, 161, 37);  // odd sizes: the last chroma sample serves one column and line
    const int color[4] = {70, 60, 90, 64};
    s.picture.colours = vintrel::YuvColours::Of(color, false);
    // The whole a pixel at a time: every vector width, with the blocks that
    // end a line on its last pixels, gives each pixel exactly so.
    vintrel::LimitVectors(vintrel::VectorWidth::None);
    const QImage whole = vintrel::YuvPictureImage(s.picture);
    vintrel::LimitVectors(vintrel::VectorWidth::Avx);
    // Strips narrower than a vector are converted a pixel at a time; the
    // rest of a line after whole blocks (of 1 to 31 pixels, on an odd pixel
    // or an even one) as one block ending with it.
    const QRect parts[] = {{0, 0, 161, 37}, {1, 1, 40, 5},    {3, 10, 17, 1}, {33, 0, 128, 37}, {150, 30, 11, 7},
                           {7, 7, 1, 1},    {140, 2, 40, 40}, {0, 0, 15, 37}, {17, 0, 15, 37},  {96, 0, 15, 37},
                           {0, 4, 49, 3},   {2, 4, 62, 3},    {5, 4, 64, 3},  {0, 4, 95, 3},    {10, 4, 150, 2}};
    const vintrel::VectorWidth widths[] = {vintrel::VectorWidth::Avx, vintrel::VectorWidth::Sse,
                                           vintrel::VectorWidth::None};
    for (const vintrel::VectorWidth width : widths) {
        for (const QRect& part : parts) {
            SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " " << part.width() << "x"
                                            << part.height() << ", vector width " << static_cast<int>(width));
            vintrel::LimitVectors(width);
            // Into a larger image, which keeps what is outside the part.
            QImage target(200, 60, QImage::Format_RGB32);
            target.fill(0xff123456);
            const QPoint at(5, 3);
            const QPoint corner = at + part.topLeft();
            vintrel::ConvertYuvToRgb32(s.picture, part,
                                       target.bits() + corner.y() * target.bytesPerLine() + corner.x() * 4,
                                       static_cast<int>(target.bytesPerLine()));
            vintrel::LimitVectors(vintrel::VectorWidth::Avx);
            const QRect written = part.intersected(s.picture.Rect()).translated(at);
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x) {
                    const QPoint in = QPoint(x, y) - at;
                    const QRgb expected = written.contains(x, y) ? whole.pixel(in) : 0xff123456;
                    ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
                }
        }
    }
}

// A big window's picture is scaled a line at a time as it is converted, from
// the decoded picture: the same pixels as the picture scaled whole first,
// for the whole and for a region of several rectangles beside each other
// (a part in the middle left out, as a window's own controls over the view
// leave it), each line of the picture written where the region asks and
// nowhere else.
TEST(YuvPicture, AScaledAsConvertedPictureIsTheScaledOne) {
    if (!vintrel::YuvScaler::Supported()) GTEST_SKIP() << "no vector scaler on this processor";
    const struct {
        int srcW, srcH, dstW, dstH;
    } cases[] = {{1920, 1080, 1600, 900}, {161, 37, 120, 29}, {333, 187, 250, 141}, {100, 60, 181, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH);
        Source s;
        Make(&s, c.srcW, c.srcH);
        const int color[4] = {70, 60, 90, 64};
        auto scaler = std::make_shared<vintrel::YuvScaler>();
        ASSERT_TRUE(scaler->Prepare(c.srcW, c.srcH, c.dstW, c.dstH));

        // Scaled first, into a picture of its own, and converted.
        std::vector<uint8_t> store(scaler->PictureBytes() + 64);
        uint8_t* placed[3];
        YuvPicture first;
        scaler->PlaceIn(store.data() + (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64, placed,
                        first.linesize);
        scaler->Scale(s.picture.planes, s.picture.linesize, placed, first.linesize);
        for (int i = 0; i < 3; ++i) first.planes[i] = placed[i];
        first.width = c.dstW;
        first.height = c.dstH;
        first.colours = vintrel::YuvColours::Of(color, false);
        const QImage expected = vintrel::YuvPictureImage(first);

        YuvPicture asConverted = s.picture;
        asConverted.width = c.dstW;
        asConverted.height = c.dstH;
        asConverted.colours = first.colours;
        asConverted.scaler = scaler;
        EXPECT_TRUE(vintrel::YuvPictureImage(asConverted) == expected);

        const QRect whole(0, 0, c.dstW, c.dstH);
        const QRect hole(c.dstW / 3, c.dstH / 4 + 1, c.dstW / 3, c.dstH / 3);
        const QRegion regions[] = {QRegion(whole), QRegion(whole) - QRegion(hole),
                                   QRegion(QRect(5, 3, c.dstW / 2, 7)) + QRegion(QRect(c.dstW / 2 + 9, 7, 11, 30))};
        for (const QRegion& region : regions) {
            QImage target(c.dstW + 20, c.dstH + 12, QImage::Format_RGB32);
            target.fill(0xff123456);
            const QPoint at(13, 5);
            vintrel::ConvertYuvToRgb32(asConverted, region, target.bits(), static_cast<int>(target.bytesPerLine()), at);
            int wrong = 0;
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x) {
                    const QPoint in = QPoint(x, y) - at;
                    const QRgb want = region.contains(in) && whole.contains(in) ? expected.pixel(in) : 0xff123456;
                    if (target.pixel(x, y) != want && wrong++ < 5) ADD_FAILURE() << "at " << x << "," << y;
                }
            EXPECT_EQ(wrong, 0) << region.rectCount() << " rectangles";
        }
    }
}
