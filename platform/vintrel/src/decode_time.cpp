// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_time.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

#include "clock.h"

namespace vintrel {

void DecodeTime::SetCost(int64_t ms, int64_t keyMs) {
    m_costMs = ms;
    m_keyCostMs = keyMs;
    // What the decoder knows of its costs from now on.
    m_frameUs = static_cast<double>(ms) * 1000.0;
    m_keyUs = static_cast<double>(keyMs > 0 ? keyMs : ms) * 1000.0;
}

bool DecodeTime::MayTake(int64_t now, int64_t* waitMs) const {
    if (m_costMs <= 0 || now >= m_nextAt) return true;
    const int64_t left = m_nextAt - now;
    *waitMs = *waitMs < 0 ? left : std::min(*waitMs, left);
    return false;
}

void DecodeTime::Taken(int64_t now) {
    m_takenAt = now;
    m_takenUs = MonotonicUs();
}

int64_t DecodeTime::UnitCostUs(bool key) const {
    if (m_costMs > 0) return (key && m_keyCostMs > 0 ? m_keyCostMs : m_costMs) * 1000;
    // The clock the frames are paced on: a test's manual clock stands while
    // a unit is decoded, however long the machine takes over it.
    return ManualClockInUse() ? 0 : MonotonicUs() - m_takenUs;
}

void DecodeTime::Decoded(bool key) {
    // Mostly the last few: the share of the CPU a decoder gets moves.
    const double us = static_cast<double>(UnitCostUs(key));
    double& cost = key ? m_keyUs : m_frameUs;
    cost = cost <= 0 ? us : 0.7 * cost + 0.3 * us;
    if (m_costMs > 0) m_nextAt = m_held.frame ? m_heldUntil : m_takenAt + m_costMs;
}

bool DecodeTime::Hold(const Frame& frame, uint64_t generation, Frame* earlier, uint64_t* earlierGeneration) {
    *earlier = Frame{};
    if (m_costMs <= 0 || m_keyCostMs <= 0 || !frame.key) return false;
    // A unit that gave two frames: the first goes on now.
    *earlier = m_held;
    *earlierGeneration = m_heldGeneration;
    m_held = frame;
    m_heldGeneration = generation;
    m_heldUntil = m_takenAt + m_keyCostMs;
    return true;
}

bool DecodeTime::TakeDue(int64_t now, Frame* frame, uint64_t* generation) {
    if (!m_held.frame || now < m_heldUntil) return false;
    *frame = m_held;
    *generation = m_heldGeneration;
    m_held = Frame{};
    return true;
}

void DecodeTime::Clear() { av_frame_free(&m_held.frame); }

}  // namespace vintrel
