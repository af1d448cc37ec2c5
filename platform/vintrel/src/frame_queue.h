// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stage between the decode thread and the presenting thread: decoded
// frames waiting for their time, oldest first, no more than the display
// buffer holds (the frame in hand, being made ready for the screen, counts).
// Once a buffer of four frames or more is full, the decoder gets room again
// when two places are free: it wakes half as often as frames are shown and
// decodes two on a warm cache (the second from the picture it just made),
// where one frame a wake-up starts each decoding on memory that went cold
// meanwhile.
//
// It has its own lock and two conditions of its own: "there is room", on
// which the decode thread waits when the decoder has a unit to decode and
// the buffer is full, and "a frame is there", on which the presenting
// thread waits when nothing is queued. Taking, dropping or clearing frames,
// ending the frame in hand or a larger buffer signal the first; queuing a
// frame signals the second. Both waits also end when the port wakes that
// waiter (a control changed: pause, move, stop, speed, close, single frame;
// the test's manual clock moved; the thread is to end); a wake that comes
// while the thread is on its way to the wait ends that wait at once, so
// none is lost. The play state (paused, speed, steps) is the port's: a woken thread
// looks at it again under the port's lock, and waits for a frame's time or
// a control on the port's condition, not here.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "frame.h"

namespace vintrel {

class FrameQueue {
public:
    FrameQueue() = default;
    ~FrameQueue() { Clear(); }
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // The display buffer: 1 to 50 frames.
    void SetCapacity(size_t frames);
    // Whether the decoder may add a frame (the frame in hand counts; once
    // full, a buffer of four or more has room when two places are free).
    bool HasRoom() const;
    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // A frame is being made ready for the screen (or the screen is being
    // refitted, which no frame passes meanwhile): it takes one place of the
    // buffer until set false again.
    void SetInHand(bool inHand);
    bool InHand() const;

    void Push(const Frame& frame);
    // A frame taken for the screen that goes back (a pause came meanwhile).
    void PushFront(const Frame& frame);
    // The oldest frame, still queued; false when there is none.
    bool PeekFront(Frame* frame) const;
    // Recorder ms of the newest frame queued; INT64_MIN when there is none.
    int64_t BackT() const;
    // Takes the oldest frame out (the caller owns it); false when none.
    bool TakeFront(Frame* frame);
    // Takes the oldest frame out for the screen: it is in hand from now on.
    bool TakeForScreen(Frame* frame);
    // Frees the oldest frame.
    void DropFront();
    // Late: every frame but the key frames goes.
    void KeepKeyFramesOnly();
    void Clear();

    // The decode thread: returns true once there is room, false when woken
    // (WakeRoomWaiter) or after `timeoutMs` (-1: no limit) without room.
    bool WaitForRoom(int64_t timeoutMs = -1);
    // The presenting thread: returns true once a frame is queued, false when
    // woken (WakeFrameWaiter) without one.
    bool WaitForFrame();
    // Ends the current wait of that thread, or its next one when it is not
    // waiting yet.
    void WakeRoomWaiter();
    void WakeFrameWaiter();
    // Threads in a wait now (tests).
    int Waiters() const;

private:
    size_t UsedLocked() const { return m_frames.size() + (m_inHand ? 1 : 0); }
    bool HasRoomLocked() const { return UsedLocked() < m_capacity && !m_full; }
    // After frames were added or places freed: full until enough are free.
    void UpdateFullLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_roomThere;
    std::condition_variable m_frameThere;
    std::deque<Frame> m_frames;
    size_t m_capacity = 5;
    bool m_full = false;  // filled up, and not yet enough places free again
    bool m_inHand = false;
    bool m_roomWaiterWoken = false;
    bool m_frameWaiterWoken = false;
    int m_waiters = 0;
};

}  // namespace vintrel
