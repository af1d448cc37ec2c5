// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_queue.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace vintrel {

void FrameQueue::SetCapacity(size_t frames) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_capacity = frames;
}

bool FrameQueue::HasRoom(bool inHand) const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_frames.size() + (inHand ? 1 : 0) < m_capacity;
}

size_t FrameQueue::Size() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_frames.size();
}

void FrameQueue::Push(const Frame& frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_frames.push_back(frame);
}

void FrameQueue::PushFront(const Frame& frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_frames.push_front(frame);
}

bool FrameQueue::PeekFront(Frame* frame) const {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return false;
    *frame = m_frames.front();
    return true;
}

bool FrameQueue::TakeFront(Frame* frame) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return false;
    *frame = m_frames.front();
    m_frames.pop_front();
    return true;
}

void FrameQueue::DropFront() {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_frames.empty()) return;
    av_frame_free(&m_frames.front().frame);
    m_frames.pop_front();
}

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
}

void FrameQueue::Clear() {
    std::lock_guard<std::mutex> lk(m_lock);
    for (Frame& f : m_frames) av_frame_free(&f.frame);
    m_frames.clear();
}

}  // namespace vintrel
