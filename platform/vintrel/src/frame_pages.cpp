// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_pages.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace vintrel {

namespace {

std::atomic<bool> g_enabled{true};

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kLineAlign = 64;   // each plane's start
constexpr size_t kPlaneSlack = 64;  // read past a plane's end by vector code

size_t AlignUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

void Unmap(void* opaque, uint8_t* data) { munmap(data, reinterpret_cast<size_t>(opaque)); }

// A block of `size` bytes starting on a huge page, asked to be backed by
// huge pages (what does not fill one stays on small pages).
AVBufferRef* MapBlock(void* /*opaque*/, size_t size) {
    const size_t bytes = AlignUp(size, 4096);
    void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* base = static_cast<uint8_t*>(mapped);
    uint8_t* start = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(base), kHugePage));
    // The unaligned head and the tail back to the system.
    if (start > base) munmap(base, static_cast<size_t>(start - base));
    const size_t tail = static_cast<size_t>(base + bytes + kHugePage - (start + bytes));
    if (tail > 0) munmap(start + bytes, tail);
    madvise(start, bytes, MADV_HUGEPAGE);
    AVBufferRef* ref = av_buffer_create(start, bytes, Unmap, reinterpret_cast<void*>(bytes), 0);
    if (!ref) munmap(start, bytes);
    return ref;
}

}  // namespace

void FramePages::Enable(bool on) { g_enabled = on; }

FramePages::~FramePages() { av_buffer_pool_uninit(&m_pool); }

void FramePages::Serve(AVCodecContext* ctx) {
    ctx->opaque = this;
    ctx->get_buffer2 = &FramePages::GetBuffer;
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
            m_pool = av_buffer_pool_init2(block, nullptr, MapBlock, nullptr);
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
