// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_pages.h"

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "huge_pages.h"

namespace vintrel {

namespace {

std::atomic<bool> g_enabled{true};

constexpr size_t kLineAlign = 64;   // each plane's start
constexpr size_t kPlaneSlack = 64;  // read past a plane's end by vector code

size_t AlignUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

}  // namespace

// One mapping for two blocks; it goes when both have.
struct FramePages::Pair {
    uint8_t* start;
    size_t bytes;
    std::atomic<int> users;
    void LetGo() {
        if (users.fetch_sub(1) != 1) return;
        UnmapPages(start, bytes);
        delete this;
    }
};

// Called by the pool as it needs a block, with m_mutex held (Fill).
AVBufferRef* FramePages::MakeBlock(void* opaque, size_t size) {
    auto* self = static_cast<FramePages*>(opaque);
    Pair* pair = self->m_spare;
    uint8_t* block;
    if (pair && pair->bytes == 2 * size) {
        block = pair->start + size;
        self->m_spare = nullptr;
    } else {
        self->DropSpare();
        uint8_t* start = MapOnHugePages(2 * size);
        if (!start) return nullptr;
        pair = new Pair{start, 2 * size, {2}};
        block = start;
        self->m_spare = pair;
    }
    AVBufferRef* ref = av_buffer_create(
        block, size, [](void* p, uint8_t*) { static_cast<Pair*>(p)->LetGo(); }, pair, 0);
    if (!ref) pair->LetGo();
    return ref;
}

void FramePages::DropSpare() {
    if (m_spare) m_spare->LetGo();
    m_spare = nullptr;
}

void FramePages::Enable(bool on) { g_enabled = on; }

FramePages::~FramePages() {
    av_buffer_pool_uninit(&m_pool);
    DropSpare();
}

void FramePages::Serve(AVCodecContext* ctx) {
    ctx->opaque = this;
    ctx->get_buffer2 = &FramePages::GetBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
    // May be called from several threads at once (this FFmpeg warns of a
    // callback not marked so as the codec is opened).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ctx->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

int FramePages::GetBuffer(AVCodecContext* ctx, AVFrame* frame, int flags) {
    auto* self = static_cast<FramePages*>(ctx->opaque);
    if (!self || !g_enabled || !(ctx->codec->capabilities & AV_CODEC_CAP_DR1))
        return avcodec_default_get_buffer2(ctx, frame, flags);
    return self->Fill(ctx, frame, flags);
}

int FramePages::Fill(AVCodecContext* ctx, AVFrame* frame, int flags) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) || frame->width <= 0 ||
        frame->height <= 0)
        return avcodec_default_get_buffer2(ctx, frame, flags);
    // The planes as the codec's own pool lays them out: the size aligned as
    // the codec asks, the line sizes widened until each is aligned.
    int w = frame->width, h = frame->height;
    int align[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(ctx, &w, &h, align);
    int linesize[4] = {0, 0, 0, 0};
    for (int tries = 0;; ++tries) {
        if (av_image_fill_linesizes(linesize, format, w) < 0 || tries > 16)
            return avcodec_default_get_buffer2(ctx, frame, flags);
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            if (align[i] > 0 && linesize[i] % align[i] != 0) aligned = false;
        if (aligned) break;
        w += w & ~(w - 1);
    }
    const ptrdiff_t lines[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
    size_t sizes[4] = {0, 0, 0, 0};
    if (av_image_fill_plane_sizes(sizes, format, h, lines) < 0) return avcodec_default_get_buffer2(ctx, frame, flags);
    size_t block = 0;
    for (size_t s : sizes)
        if (s) block += AlignUp(s + kPlaneSlack, kLineAlign);
    if (block < kLeast) return avcodec_default_get_buffer2(ctx, frame, flags);

    AVBufferRef* buf;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (block != m_blockBytes || !m_pool) {
            // Another size: the old pool goes once its pictures are back.
            av_buffer_pool_uninit(&m_pool);
            DropSpare();
            m_pool = av_buffer_pool_init2(block, this, MakeBlock, nullptr);
            m_blockBytes = m_pool ? block : 0;
        }
        buf = m_pool ? av_buffer_pool_get(m_pool) : nullptr;
    }
    if (!buf) return avcodec_default_get_buffer2(ctx, frame, flags);
    frame->buf[0] = buf;
    uint8_t* at = buf->data;
    for (int i = 0; i < 4; ++i) {
        if (!sizes[i]) break;
        frame->data[i] = at;
        frame->linesize[i] = linesize[i];
        at += AlignUp(sizes[i] + kPlaneSlack, kLineAlign);
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace vintrel
