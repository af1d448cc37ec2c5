// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_queue.h"

#include <chrono>

extern "C" {
#include <libavutil/frame.h>
}

namespace vintrel {

namespace {
// Places free again before a full buffer of four frames or more takes more.
size_t RefillOf(size_t capacity) { return capacity >= 4 ? 2 : 1; }
}  // namespace

// Hysteresis: full once every place is used, and full again only when RefillOf places are free.
// Between those two points the flag keeps its old value. With capacity 5 (refill 2) it is set at 5
// used, stays set at 4 and clears at 3. With capacity 3 (refill 1) it clears at 2 used.
void FrameQueue::UpdateFullLocked() {
    const size_t used = UsedLocked();
    if (used >= m_capacity) m_full = true;
    else if (m_capacity - used >= RefillOf(m_capacity)) m_full = false;
}

// The flag is cleared first so that a larger buffer gives room at once, without waiting for the
// refill margin. UpdateFullLocked sets it again only if the new capacity is still all used.
void FrameQueue::SetCapacity(size_t frames) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_capacity = frames;
    m_full = false;
    UpdateFullLocked();
    m_roomThere.notify_all();
}

bool FrameQueue::HasRoom() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return HasRoomLocked();
}

size_t FrameQueue::Size() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_frames.size();
}

// The frame in hand counts as a used place. Only clearing it frees one, so only that wakes the
// decoder.
void FrameQueue::SetInHand(bool inHand) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_inHand = inHand;
    UpdateFullLocked();
    if (!inHand) m_roomThere.notify_all();
}

bool FrameQueue::InHand() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_inHand;
}

void FrameQueue::Push(const Frame& frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_frames.push_back(frame);
    UpdateFullLocked();
    m_frameThere.notify_all();
}

// Used by a frame that comes back from the screen while it is still in hand. Until
// SetInHand(false), it counts both queued and in hand.
void FrameQueue::PushFront(const Frame& frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_frames.push_front(frame);
    UpdateFullLocked();
    m_frameThere.notify_all();
}

bool FrameQueue::PeekFront(Frame* frame) const {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return false;
    *frame = m_frames.front();
    return true;
}

int64_t FrameQueue::BackT() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_frames.empty() ? INT64_MIN : m_frames.back().t;
}

bool FrameQueue::TakeFront(Frame* frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return false;
    *frame = m_frames.front();
    m_frames.pop_front();
    UpdateFullLocked();
    m_roomThere.notify_all();
    return true;
}

// One frame leaves the queue and one place goes in hand, so the count used stays the same. That is
// why nothing is recomputed or woken here. The caller must call SetInHand(false) later.
bool FrameQueue::TakeForScreen(Frame* frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return false;
    *frame = m_frames.front();
    m_frames.pop_front();
    m_inHand = true;   // its place stays taken: no room comes of it yet
    return true;
}

void FrameQueue::DropFront() {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return;
    av_frame_free(&m_frames.front().frame);
    m_frames.pop_front();
    UpdateFullLocked();
    m_roomThere.notify_all();
}

// Key frames stay in their order. Freeing the others may give room, so the decoder is woken.
void FrameQueue::KeepKeyFramesOnly() {
    std::lock_guard<std::mutex> lk(m_lock);
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->key) {
            ++it;
            continue;
        }
        av_frame_free(&it->frame);
        it = m_frames.erase(it);
    }
    UpdateFullLocked();
    m_roomThere.notify_all();
}

void FrameQueue::Clear() {
    std::lock_guard<std::mutex> lk(m_lock);
    for (Frame& f : m_frames) av_frame_free(&f.frame);
    m_frames.clear();
    UpdateFullLocked();
    m_roomThere.notify_all();
}

// The predicate is checked before blocking, so a wake flag set before the wait ends it at once.
// The flag is cleared on the way out whatever ended the wait. A wake while there is room still
// returns true.
bool FrameQueue::WaitForRoom(int64_t timeoutMs) {
    std::unique_lock<std::mutex> lk(m_lock);
    ++m_waiters;
    const auto ends = [this] { return HasRoomLocked() || m_roomWaiterWoken; };
    if (timeoutMs < 0)
        m_roomThere.wait(lk, ends);
    else
        m_roomThere.wait_for(lk, std::chrono::milliseconds(timeoutMs), ends);
    --m_waiters;
    m_roomWaiterWoken = false;
    return HasRoomLocked();
}

// As in WaitForRoom, a wake set early is consumed by the next wait. The result tells a frame from
// a wake.
bool FrameQueue::WaitForFrame() {
    std::unique_lock<std::mutex> lk(m_lock);
    ++m_waiters;
    m_frameThere.wait(lk, [this] { return !m_frames.empty() || m_frameWaiterWoken; });
    --m_waiters;
    m_frameWaiterWoken = false;
    return !m_frames.empty();
}

// The flag stays set until the waiter leaves a wait, so a wake sent before it waits is not lost.
void FrameQueue::WakeRoomWaiter() {
    std::lock_guard<std::mutex> lk(m_lock);
    m_roomWaiterWoken = true;
    m_roomThere.notify_all();
}

void FrameQueue::WakeFrameWaiter() {
    std::lock_guard<std::mutex> lk(m_lock);
    m_frameWaiterWoken = true;
    m_frameThere.notify_all();
}

int FrameQueue::Waiters() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_waiters;
}

}  // namespace vintrel
