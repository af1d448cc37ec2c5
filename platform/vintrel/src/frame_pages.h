// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoder's pictures of a big frame in memory of their own, on huge
// pages where the system gives them: a decoder reads its reference pictures
// all over, and the window reads each picture back once more; on small
// pages every pause between two frames costs those pages' address
// translations again. Each picture (all its planes) is one block, kept in a
// pool for the next pictures of its size; two blocks share a mapping, so
// that the huge pages cover nearly all of both (a 1080p picture is some
// 3 MB: on a mapping of its own only its first 2 MB would be on one).
#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVBufferRef;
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
    struct Pair;
    static int GetBuffer(AVCodecContext* ctx, AVFrame* frame, int flags);
    static AVBufferRef* MakeBlock(void* opaque, size_t size);
    int Fill(AVCodecContext* ctx, AVFrame* frame, int flags);
    void DropSpare();

    std::mutex m_mutex;  // the pool's blocks are made with it held
    AVBufferPool* m_pool = nullptr;
    size_t m_blockBytes = 0;
    Pair* m_spare = nullptr;  // a mapping whose second block is still to be handed out
};

}  // namespace vintrel
