// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's pictures of big frames in blocks of their own (on huge-page
// boundaries): every picture decoded exactly as into the codec's own
// buffers, and still whole when kept past the decoder; small frames keep the
// codec's buffers.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "frame_pages.h"
#include "platform/vintrel/recording_fixture.h"
#include "video_decoder.h"

using vintrel::FramePages;
using vintrel::VideoDecoder;

namespace {

// The visible samples of each plane of a 4:2:0 picture.
std::string Samples(const AVFrame* f) {
    std::string out;
    for (int p = 0; p < 3; ++p) {
        const int w = p ? (f->width + 1) / 2 : f->width, h = p ? (f->height + 1) / 2 : f->height;
        for (int y = 0; y < h; ++y)
            out.append(reinterpret_cast<const char*>(f->data[p]) + static_cast<ptrdiff_t>(y) * f->linesize[p],
                       static_cast<size_t>(w));
    }
    return out;
}

struct Decoded {
    std::vector<std::string> pictures;
    int ownBlocks = 0;  // pictures in a block of their own
    AVFrame* last = nullptr;
};

Decoded DecodeAll(const std::vector<uint8_t>& stream, bool ownBlocks) {
    FramePages::Enable(ownBlocks);
    Decoded out;
    {
        VideoDecoder decoder;
        EXPECT_TRUE(decoder.Open(1));
        const auto sink = [&out](AVFrame* f, int64_t, bool) {
            out.pictures.push_back(Samples(f));
            // A block of its own: the first or the second of a mapping that
            // starts on a huge page.
            if (f->buf[0]) {
                const auto at = reinterpret_cast<uintptr_t>(f->buf[0]->data);
                const uintptr_t huge = uintptr_t(2) << 20;
                if (at % huge == 0 || (at - f->buf[0]->size) % huge == 0) ++out.ownBlocks;
            }
            av_frame_free(&out.last);
            out.last = av_frame_clone(f);
        };
        for (size_t at = 0; at < stream.size(); at += 65536)
            decoder.Push(stream.data() + at, std::min<size_t>(65536, stream.size() - at), -1, sink);
        decoder.Drain(sink);
    }
    FramePages::Enable(true);
    return out;
}

}  // namespace

TEST(FramePages, PicturesDecodeAsIntoTheCodecsOwnBuffers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int width, height;
        bool own;
    } cases[] = {{1920, 1080, true}, {640, 480, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        vintrel_test::RecordingSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.seconds = 1;
        spec.gop = 10;
        const std::string path = QDir(dir.path()).filePath("stream.h264").toStdString();
        ASSERT_TRUE(vintrel_test::WriteElementary(path, spec));
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        Decoded codecs = DecodeAll(stream, false);
        Decoded own = DecodeAll(stream, true);
        ASSERT_EQ(codecs.pictures.size(), static_cast<size_t>(spec.fps * spec.seconds));
        EXPECT_EQ(codecs.ownBlocks, 0);
        EXPECT_EQ(own.ownBlocks, c.own ? static_cast<int>(own.pictures.size()) : 0);
        ASSERT_EQ(own.pictures.size(), codecs.pictures.size());
        for (size_t i = 0; i < own.pictures.size(); ++i) ASSERT_TRUE(own.pictures[i] == codecs.pictures[i]) << i;
        // The last picture, kept past its decoder, is still itself.
        ASSERT_NE(own.last, nullptr);
        EXPECT_TRUE(Samples(own.last) == own.pictures.back());
        av_frame_free(&own.last);
        av_frame_free(&codecs.last);
    }
}
