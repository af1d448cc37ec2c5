// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A screen picture still in YUV 4:2:0, made at its view's size, and its
// conversion to RGB32: done as the view paints, straight into the window's
// own image, so that a big window's picture is written once a frame rather
// than converted into a picture of its own and copied from there. A big
// picture is not even made at its size: it is scaled from the decoded one a
// line at a time as it is converted.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <memory>

namespace vintrel {

class YuvScaler;

// The conversion's factors, taken from the port's colours when the picture
// was made: RGB = y * (Y - offset) + (chroma terms), as the general
// converter computes them (ITU-R BT.601; limited or full range).
struct YuvColours {
    // In 1/2048 (2048 = 1.0); the luma offset in 1/64 of a level.
    int16_t y = 0, vr = 0, ug = 0, vg = 0, ub = 0;
    int16_t yOffset = 0;
    // `color`: brightness, contrast, saturation, hue of the port (64 each:
    // unchanged; hue is not applied).
    static YuvColours Of(const int color[4], bool fullRange);
};

struct YuvPicture {
    std::shared_ptr<uint8_t> store;  // holds the planes
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int linesize[3] = {0, 0, 0};
    int width = 0, height = 0;
    YuvColours colours;
    // Set: the planes are those of a picture of the scaler's source size
    // (held by `source`), scaled to `width` x `height` as it is converted.
    std::shared_ptr<const YuvScaler> scaler;
    std::shared_ptr<const void> source;

    QRect Rect() const { return QRect(0, 0, width, height); }
};

// Converts `area` of the picture (within it) to RGB32 at `dst`, the pixel of
// the area's top left corner, lines `dstStride` bytes apart.
void ConvertYuvToRgb32(const YuvPicture& picture, const QRect& area, uint8_t* dst, int dstStride);
// Converts `region` of the picture into an image whose pixel at `at` is the
// picture's top left corner (`bits` its first pixel, lines `stride` bytes
// apart); the region lies within the image. A picture scaled as it is
// converted has each line scaled once for all the rectangles beside each
// other on it.
void ConvertYuvToRgb32(const YuvPicture& picture, const QRegion& region, uint8_t* bits, int stride, QPoint at);
// The whole picture converted into an image of its own.
QImage YuvPictureImage(const YuvPicture& picture);

}  // namespace vintrel
