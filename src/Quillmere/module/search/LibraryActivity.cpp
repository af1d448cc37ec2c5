// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/LibraryActivity.h"

#include <algorithm>

// The raw clock tick count is stored so that it fits an atomic.
void CLibraryActivity::Mark() { m_lastCall.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

// The caller holds `lock`. `ended` is checked before each wait, so spurious wake-ups only loop.
// The limit is re-read each round, so a changed time-out takes effect. The deadline runs from the
// later of the wait's start and the last call: with a 60000 ms limit and a call 10 s after the
// start, it is 70 s after the start.
bool CLibraryActivity::WaitForEnd(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                  const std::function<bool()>& ended, const std::atomic<int>& idleMs) const {
    const Clock::time_point begin = Clock::now();
    for (;;) {
        if (ended()) return true;
        const int limit = idleMs.load();
        if (limit <= 0) {
            wake.wait(lock);
            continue;
        }
        const Clock::time_point lastCall{Clock::duration(m_lastCall.load(std::memory_order_relaxed))};
        const Clock::time_point deadline = std::max(begin, lastCall) + std::chrono::milliseconds(limit);
        if (Clock::now() >= deadline) return false;
        wake.wait_until(lock, deadline);
    }
}
