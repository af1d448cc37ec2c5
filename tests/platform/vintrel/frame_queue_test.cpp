// SPDX-License-Identifier: GPL-3.0-or-later
// The decoded-frame stage on its own: room by the display buffer (the frame
// in hand counts; a full one refilled two frames at a time), order (a frame sent back goes first), the late-window
// purge that keeps only key frames, that what it drops is freed, and its
// two waits: for room and for a frame, each ended by what it waits for or
// by a wake, even one that came before the wait.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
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
    EXPECT_TRUE(q.HasRoom());
    q.SetInHand(true);
    EXPECT_FALSE(q.HasRoom());
    q.SetInHand(false);
    EXPECT_TRUE(q.HasRoom());
    q.Push(Make(80));
    EXPECT_FALSE(q.HasRoom());
    EXPECT_EQ(q.Size(), 3u);
    // A frame taken for the screen keeps its place until it is shown.
    Frame shown;
    ASSERT_TRUE(q.TakeForScreen(&shown));
    EXPECT_EQ(shown.t, 0);
    EXPECT_TRUE(q.InHand());
    EXPECT_FALSE(q.HasRoom());
    av_frame_free(&shown.frame);
    q.SetInHand(false);
    EXPECT_TRUE(q.HasRoom());
    q.Push(Make(120));
    q.DropFront();
    EXPECT_TRUE(q.HasRoom());
    EXPECT_EQ(Drain(q), (std::vector<int64_t>{80, 120}));
    EXPECT_TRUE(q.Empty());
    Frame none;
    EXPECT_FALSE(q.PeekFront(&none));
    EXPECT_FALSE(q.TakeFront(&none));
    EXPECT_FALSE(q.TakeForScreen(&none));
    EXPECT_FALSE(q.InHand());
    q.DropFront();   // nothing to drop
}

// A full buffer of four frames or more lets the decoder in again when two
// places are free, however they were freed; a smaller one at each place,
// and a buffer made larger has room at once.
TEST(VintrelFrameQueue, AFullBufferTakesFramesTwoAtATime) {
    FrameQueue q;
    q.SetCapacity(5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(q.HasRoom()) << i;  // filling up: a frame at a time
        q.Push(Make(i * 40));
    }
    EXPECT_TRUE(q.HasRoom());
    q.Push(Make(160));
    EXPECT_FALSE(q.HasRoom());
    // Shown: taken for the screen, then its place free.
    Frame shown;
    ASSERT_TRUE(q.TakeForScreen(&shown));
    av_frame_free(&shown.frame);
    q.SetInHand(false);
    EXPECT_FALSE(q.HasRoom()) << "one place free";
    q.DropFront();  // late
    EXPECT_TRUE(q.HasRoom()) << "two places free";
    q.Push(Make(200));
    EXPECT_TRUE(q.HasRoom()) << "filling up again";
    q.Push(Make(240));
    EXPECT_FALSE(q.HasRoom());
    EXPECT_EQ(q.Size(), 5u);
    // A frame sent back while one is free keeps it full.
    Frame taken;
    ASSERT_TRUE(q.TakeFront(&taken));
    EXPECT_FALSE(q.HasRoom());
    q.PushFront(taken);
    ASSERT_TRUE(q.TakeFront(&taken));
    av_frame_free(&taken.frame);
    EXPECT_FALSE(q.HasRoom());
    q.SetCapacity(6);
    EXPECT_TRUE(q.HasRoom()) << "a larger buffer";
    q.Clear();
    EXPECT_TRUE(q.HasRoom());

    FrameQueue small;
    small.SetCapacity(3);
    for (int i = 0; i < 3; ++i) small.Push(Make(i * 40));
    EXPECT_FALSE(small.HasRoom());
    small.DropFront();
    EXPECT_TRUE(small.HasRoom()) << "a buffer of three: one place is room";
}

// Runs `wait` on a thread of its own, does `act` once that thread waits on
// the queue, and returns what the wait returned.
bool WaitEndedBy(FrameQueue& q, const std::function<bool()>& wait, const std::function<void()>& act) {
    std::future<bool> waited = std::async(std::launch::async, wait);
    // On the queue's own count of waiting threads, not on time.
    while (q.Waiters() == 0 && waited.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::yield();
    act();
    return waited.get();
}

// The decoder waiting for room goes on at every change that makes room, and
// when woken (a control came) without room.
TEST(VintrelFrameQueue, AWaiterForRoomWakesOnRoomAndOnAWake) {
    struct Case {
        std::string name;
        std::function<void(FrameQueue&)> act;
        bool room;
    };
    const Case cases[] = {
        {"take", [](FrameQueue& q) { Frame f; q.TakeFront(&f); av_frame_free(&f.frame); }, true},
        {"drop", [](FrameQueue& q) { q.DropFront(); }, true},
        {"shown", [](FrameQueue& q) { q.SetInHand(false); }, true},
        {"clear", [](FrameQueue& q) { q.Clear(); }, true},
        {"late", [](FrameQueue& q) { q.KeepKeyFramesOnly(); }, true},
        {"larger buffer", [](FrameQueue& q) { q.SetCapacity(4); }, true},
        {"woken", [](FrameQueue& q) { q.WakeRoomWaiter(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameQueue q;
        q.SetCapacity(3);
        q.Push(Make(0, true));
        q.Push(Make(40));
        q.SetInHand(true);
        EXPECT_EQ(WaitEndedBy(q, [&] { return q.WaitForRoom(); }, [&] { c.act(q); }), c.room);
        EXPECT_EQ(q.Waiters(), 0);
    }
}

// The presenting thread waiting for a frame goes on when one is queued (or
// sent back), and when woken without one.
TEST(VintrelFrameQueue, AWaiterForAFrameWakesOnAFrameAndOnAWake) {
    struct Case {
        std::string name;
        std::function<void(FrameQueue&)> act;
        bool frame;
    };
    const Case cases[] = {
        {"queued", [](FrameQueue& q) { q.Push(Make(0)); }, true},
        {"sent back", [](FrameQueue& q) { q.PushFront(Make(0)); }, true},
        {"woken", [](FrameQueue& q) { q.WakeFrameWaiter(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameQueue q;
        EXPECT_EQ(WaitEndedBy(q, [&] { return q.WaitForFrame(); }, [&] { c.act(q); }), c.frame);
        EXPECT_EQ(q.Waiters(), 0);
    }
}

// A wake that comes while the thread is on its way to its wait (it looked at
// the port, a control came, then it waits) ends that wait at once; it ends
// only the wait of the thread it was meant for, and only one.
TEST(VintrelFrameQueue, NoWakeIsLostBeforeTheWait) {
    FrameQueue q;
    q.SetCapacity(1);
    q.Push(Make(0));
    q.WakeRoomWaiter();
    EXPECT_FALSE(q.WaitForRoom());   // returns: woken, no room
    Frame f;
    ASSERT_TRUE(q.TakeFront(&f));
    av_frame_free(&f.frame);
    q.WakeFrameWaiter();
    EXPECT_FALSE(q.WaitForFrame());   // returns: woken, no frame
    // The room waiter's wake does not end the frame waiter's wait, and a
    // wake ends one wait: the next waits for what it waits for.
    q.WakeRoomWaiter();
    EXPECT_TRUE(WaitEndedBy(q, [&] { return q.WaitForFrame(); }, [&] { q.Push(Make(40)); }));
    EXPECT_FALSE(q.WaitForRoom());   // full: the wake ends this wait
    EXPECT_TRUE(WaitEndedBy(q, [&] { return q.WaitForRoom(); }, [&] { q.DropFront(); }));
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
