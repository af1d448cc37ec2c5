// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoder's pictures of a big frame in memory of their own, on huge
// pages where the system gives them: a decoder reads its reference pictures
// all over, and the window reads each picture back once more; on small
// pages every pause between two frames costs those pages' address
// translations again. Each picture (all its planes) is one block, kept in a
// pool for the next pictures of its size.
#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;

namespace vintrel {

class FramePages {
public:
    FramePages() = default;
    ~FramePages();
    FramePages(const FramePages&) = delete;
    FramePages& operator=(const FramePages&) = delete;

    // The codec context takes its pictures from here (before it is opened;
    // the context must go before this).
    void Serve(AVCodecContext* ctx);

    // Pictures smaller than this keep the codec's own buffers.
    static constexpr size_t kLeast = size_t(2) << 20;
    // Off: every picture keeps the codec's own buffers (tests compare).
    static void Enable(bool on);

private:
    static int GetBuffer(AVCodecContext* ctx, AVFrame* frame, int flags);
    int Fill(AVCodecContext* ctx, AVFrame* frame, int flags);

    std::mutex m_mutex;
    AVBufferPool* m_pool = nullptr;
    size_t m_blockBytes = 0;
};

}  // namespace vintrel
