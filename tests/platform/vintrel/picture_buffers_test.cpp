// SPDX-License-Identifier: GPL-3.0-or-later
// The buffers of a port's screen pictures: used again once nobody holds the
// picture, never while a copy of it is still held (being painted).
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <thread>

#include "picture_buffers.h"

using vintrel::PictureBuffers;

namespace {

void Fill(QImage* image, QRgb colour) {
    for (int y = 0; y < image->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) line[x] = colour;
    }
}

bool AllOf(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != colour) return false;
    }
    return true;
}

}  // namespace

TEST(PictureBuffers, ReusedOnlyOnceNobodyHoldsThePicture) {
    PictureBuffers buffers;
    const QSize size(960, 540);
    QImage shown = buffers.Take(size);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), size);
    EXPECT_EQ(shown.format(), QImage::Format_RGB32);
    const uchar* shownBits = shown.constBits();
    Fill(&shown, 0xff112233);
    QImage painted = shown;   // the GUI thread's copy, being painted

    // The next picture while the shown one is held: another buffer, and the
    // held picture keeps what it shows.
    const uchar* nextBits;
    {
        QImage next = buffers.Take(size);
        nextBits = next.constBits();
        EXPECT_NE(nextBits, shownBits);
        Fill(&next, 0xff445566);
        EXPECT_EQ(next.constBits(), nextBits);   // written in place, not copied
    }
    // That one is free again and is used again; the held one still is not.
    QImage again = buffers.Take(size);
    EXPECT_EQ(again.constBits(), nextBits);
    Fill(&again, 0xff778899);
    shown = QImage();
    EXPECT_TRUE(AllOf(painted, 0xff112233));
    EXPECT_EQ(buffers.Made(), 2u);

    // Once the last copy went, its buffer is used again too.
    painted = QImage();
    QImage third = buffers.Take(size);
    EXPECT_EQ(third.constBits(), shownBits);
    EXPECT_EQ(buffers.Made(), 2u);
}

// Small pictures, and big ones (a huge page and more: mapped on a huge
// page's boundary).
TEST(PictureBuffers, ANewSizeTakesNewBuffersAndHeldPicturesOutliveThePool) {
    for (const QSize small : {QSize(64, 32), QSize(1024, 512)}) {
        SCOPED_TRACE(testing::Message() << small.width() << "x" << small.height());
        const QSize larger = small * 2;
        const bool big = larger.width() * larger.height() * 4 >= (2 << 20);
        QImage held;
        {
            PictureBuffers buffers;
            held = buffers.Take(small);
            Fill(&held, 0xff010203);
            { QImage spare = buffers.Take(small); }
            QImage made = buffers.Take(larger);
            EXPECT_EQ(made.size(), larger);
            if (big) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(made.constBits()) % (uintptr_t(2) << 20), 0u);
            }
            Fill(&made, 0xff040506);
            EXPECT_EQ(buffers.Made(), 3u);   // the spare of the old size is not used
            // A picture given up on another thread goes back all the same.
            std::thread([moved = std::move(made)]() mutable { moved = QImage(); }).join();
            const QImage again = buffers.Take(larger);
            EXPECT_EQ(again.size(), larger);
            EXPECT_TRUE(AllOf(again, 0xff040506));   // the same buffer, as left
            EXPECT_EQ(buffers.Made(), 3u);
            EXPECT_TRUE(buffers.Take(QSize(0, 10)).isNull());
        }
        // The pool went first: the held picture is intact and goes on its own.
        EXPECT_TRUE(AllOf(held, 0xff010203));
        held = QImage();
    }
}

// A picture whose lines run on past its width (a converter writes whole
// vectors) and whose buffer has a line more: as asked, and a picture asked
// for without them is tight again.
TEST(PictureBuffers, LinesLongerThanThePicture) {
    PictureBuffers buffers;
    QImage padded = buffers.Take(QSize(1598, 899), 1600 * 4, 900);
    ASSERT_FALSE(padded.isNull());
    EXPECT_EQ(padded.size(), QSize(1598, 899));
    EXPECT_EQ(padded.bytesPerLine(), 1600 * 4);
    // The line past the picture is the buffer's.
    std::memset(padded.bits() + static_cast<size_t>(899) * 1600 * 4, 0x5a, 1600 * 4);
    padded = QImage();
    const QImage tight = buffers.Take(QSize(1598, 899));
    EXPECT_EQ(tight.bytesPerLine(), 1598 * 4);
}
