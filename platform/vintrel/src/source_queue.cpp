// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_queue.h"

namespace vintrel {

void SourceQueue::Open(size_t capacity) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_blocks.clear();
        m_bytes = 0;
        m_capacity = capacity;
        m_open = true;
        m_end = false;
        m_refused = false;
    }
    m_room.notify_all();
}

// m_refused is left as it is, so a pending refusal is still reported.
void SourceQueue::Close() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_blocks.clear();
        m_bytes = 0;
        m_open = false;
        m_end = false;
    }
    m_room.notify_all();
}

void SourceQueue::Clear() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_blocks.clear();
        m_bytes = 0;
        m_end = false;
    }
    m_room.notify_all();
}

bool SourceQueue::Offer(const uint8_t* data, size_t size) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // An empty queue takes a block of any size, so one block bigger than the capacity still
        // gets through: with a capacity of 1000, an empty queue takes 4000 bytes, and every later
        // Offer is refused until Take brings m_bytes back to 0.
        if (m_bytes > 0 && m_bytes + size > m_capacity) {
            m_refused = true;
            return false;
        }
        m_blocks.emplace_back(data, data + size);
        m_bytes += size;
        m_end = false;
    }
    return true;
}

bool SourceQueue::TakeRefusal() {
    std::lock_guard<std::mutex> lk(m_mutex);
    const bool refused = m_refused;
    m_refused = false;
    return refused;
}

bool SourceQueue::Put(std::vector<uint8_t>&& block, const std::function<bool()>& giveUp) {
    {
        std::unique_lock<std::mutex> lk(m_mutex);
        // Same room rule as Offer; `giveUp` is called with m_mutex held, so it must not take this
        // queue's lock.
        m_room.wait(lk, [&] { return !m_open || giveUp() || m_bytes == 0 || m_bytes + block.size() <= m_capacity; });
        // Checked again after waking: a closed queue or a true `giveUp` wins over room, and the
        // block stays with the caller.
        if (!m_open || giveUp()) return false;
        m_bytes += block.size();
        m_blocks.push_back(std::move(block));
    }
    return true;
}

void SourceQueue::WakeWaiters() {
    // Taken so that a waiter between its check and its wait does not miss it.
    { std::lock_guard<std::mutex> lk(m_mutex); }
    m_room.notify_all();
}

// The notify comes after the lock is released, so that each Put blocked for room checks again once
// m_bytes has fallen.
bool SourceQueue::Take(std::vector<uint8_t>* block) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_blocks.empty()) return false;
        *block = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_bytes -= block->size();
    }
    m_room.notify_all();
    return true;
}

void SourceQueue::MarkEnd() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_end = true;
}

bool SourceQueue::Ended() {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_end;
}

size_t SourceQueue::Bytes() {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_bytes;
}

}  // namespace vintrel
