// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/HoldBackQueue.h"

#include <algorithm>

HoldBackLimits::HoldBackLimits(int64_t window, int64_t step, size_t maxBytes)
    : m_window(std::max<int64_t>(window, 0)), m_step(std::max<int64_t>(step, 1)), m_maxBytes(maxBytes) {}

void HoldBackLimits::MoveBound(int64_t time) {
    // Takes a non-negative remainder so negative times round down too: time -7 with step 5 gives 3
    // and a start of -10.
    const int64_t intoStep = ((time % m_step) + m_step) % m_step;
    // Far enough back, nothing lies before the window.
    if (time < kNoBound + intoStep) return;
    const int64_t start = time - intoStep;
    // Taking the window off such a start would fall below kNoBound, so the bound stays.
    if (start < kNoBound + m_window) return;
    m_bound = std::max(m_bound, start - m_window);
}

void HoldBackLimits::WentOn(int64_t time) {
    // time + 1 would overflow here.
    if (time == std::numeric_limits<int64_t>::max()) {
        m_bound = time;
        return;
    }
    m_bound = std::max(m_bound, time + 1);
}
