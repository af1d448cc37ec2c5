// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stage between the decode thread and the presenting thread: decoded
// frames waiting for their time, oldest first, no more than the display
// buffer holds (the frame being made ready for the screen counts).
//
// Its own lock guards the frames, so the size can be read (the buffer
// values) without the port's play state; the decode thread takes room and
// the presenting thread takes frames through it. The two threads wait on
// the port (for frames, room, controls or time alike), which wakes them
// after each change here.
#include <cstddef>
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
    // Whether the decoder may add a frame, `inHand` being made ready for
    // the screen meanwhile.
    bool HasRoom(bool inHand) const;
    size_t Size() const;
    bool Empty() const { return Size() == 0; }

    void Push(const Frame& frame);
    // A frame taken for the screen that goes back (a pause came meanwhile).
    void PushFront(const Frame& frame);
    // The oldest frame, still queued; false when there is none.
    bool PeekFront(Frame* frame) const;
    // Takes the oldest frame out (the caller owns it); false when none.
    bool TakeFront(Frame* frame);
    // Frees the oldest frame.
    void DropFront();
    // Late: every frame but the key frames goes.
    void KeepKeyFramesOnly();
    void Clear();

private:
    mutable std::mutex m_lock;
    std::deque<Frame> m_frames;
    size_t m_capacity = 5;
};

}  // namespace vintrel
