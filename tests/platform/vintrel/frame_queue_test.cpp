// SPDX-License-Identifier: GPL-3.0-or-later
// The decoded-frame stage on its own: room by the display buffer (the frame
// in hand counts), order (a frame sent back goes first), the late-window
// purge that keeps only key frames, and that what it drops is freed.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "frame_queue.h"

namespace {

using vintrel::Frame;
using vintrel::FrameQueue;

Frame Make(int64_t t, bool key = false) {
    Frame f;
    f.frame = av_frame_alloc();
    f.t = t;
    f.key = key;
    return f;
}

std::vector<int64_t> Drain(FrameQueue& q) {
    std::vector<int64_t> ts;
    Frame f;
    while (q.TakeFront(&f)) {
        ts.push_back(f.t);
        av_frame_free(&f.frame);
    }
    return ts;
}

TEST(VintrelFrameQueue, RoomCountsTheFrameInHand) {
    FrameQueue q;
    q.SetCapacity(3);
    q.Push(Make(0));
    q.Push(Make(40));
    EXPECT_TRUE(q.HasRoom(false));
    EXPECT_FALSE(q.HasRoom(true));
    q.Push(Make(80));
    EXPECT_FALSE(q.HasRoom(false));
    EXPECT_EQ(q.Size(), 3u);
    q.DropFront();
    EXPECT_TRUE(q.HasRoom(false));
    EXPECT_EQ(Drain(q), (std::vector<int64_t>{40, 80}));
    EXPECT_TRUE(q.Empty());
    Frame none;
    EXPECT_FALSE(q.PeekFront(&none));
    EXPECT_FALSE(q.TakeFront(&none));
    q.DropFront();   // nothing to drop
}

TEST(VintrelFrameQueue, AFrameSentBackGoesFirst) {
    FrameQueue q;
    q.Push(Make(40));
    q.Push(Make(80));
    Frame head;
    ASSERT_TRUE(q.PeekFront(&head));
    EXPECT_EQ(head.t, 40);
    EXPECT_EQ(q.Size(), 2u);   // peeking leaves it queued
    ASSERT_TRUE(q.TakeFront(&head));
    q.PushFront(head);
    EXPECT_EQ(Drain(q), (std::vector<int64_t>{40, 80}));
}

TEST(VintrelFrameQueue, LateKeepsOnlyKeyFramesInOrder) {
    FrameQueue q;
    q.SetCapacity(10);
    q.Push(Make(0, true));
    q.Push(Make(40));
    q.Push(Make(80));
    q.Push(Make(1000, true));
    q.Push(Make(1040));
    q.KeepKeyFramesOnly();
    EXPECT_EQ(Drain(q), (std::vector<int64_t>{0, 1000}));
    // Cleared frames are freed (a leak shows under the sanitizers).
    q.Push(Make(2000));
    q.Push(Make(2040, true));
    q.Clear();
    EXPECT_TRUE(q.Empty());
}

}  // namespace
