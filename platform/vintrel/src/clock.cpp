// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <iterator>

namespace vintrel {

namespace {

std::atomic<bool> g_manualClock{false};
std::atomic<int64_t> g_manualMs{0};

// A window this far behind its clock (recorder ms) stops decoding until the
// key frame at the clock's time; further than kGapMs the recording itself
// has a gap.
constexpr int64_t kCatchUpMs = 1000;
constexpr int64_t kGapMs = 3000;

}  // namespace

int64_t NowMs() {
    if (g_manualClock.load(std::memory_order_relaxed)) return g_manualMs.load();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void StartManualClock(int64_t ms) {
    g_manualMs = ms;
    g_manualClock = true;
}

void MoveManualClock(int64_t ms) { g_manualMs += ms; }

bool ManualClockInUse() { return g_manualClock.load(std::memory_order_relaxed); }

int64_t MonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void StopManualClock() { g_manualClock = false; }

void Clock::Join(bool paused, int64_t wall) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    Rebase(wall);
    members++;
    if (paused) pausedMembers++;
    valid = false;   // anchors again on the next frame shown
    letGoWall = wall;
}

void Clock::Leave(bool paused, int64_t wall) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    Rebase(wall);
    members--;
    if (paused) pausedMembers--;
}

void Clock::SetMemberPaused(bool paused, int64_t wall) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    Rebase(wall);
    pausedMembers += paused ? 1 : -1;
}

void Clock::SetHold(const void* member, int64_t t, int64_t wall, int64_t until) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    // The time reached so far stays: from here on the clock runs, or stands,
    // by the new holds. (Only while a hold keeps it back: a running clock
    // is anchored once, not again at every hold its members move on, which
    // would lose the part of a millisecond at slow speeds each time.)
    if (HeldBack(wall)) Rebase(wall);
    if (t == INT64_MAX) {
        holds.erase(member);
    } else {
        if (valid) t = std::max(t, NowLocked(wall));
        holds[member] = Hold{t, until};
    }
    FindLowestHold();
}

void Clock::FindLowestHold() {
    lowestHold = INT64_MAX;
    nextExpiry = INT64_MAX;
    for (const auto& h : holds) {
        lowestHold = std::min(lowestHold, h.second.t);
        nextExpiry = std::min(nextExpiry, h.second.until);
    }
}

int64_t Clock::LowestHoldBut(const void* member) const {
    int64_t lowest = INT64_MAX;
    if (!HoldsCount()) return lowest;
    for (const auto& h : holds)
        if (h.first != member) lowest = std::min(lowest, h.second.t);
    return lowest;
}

void Clock::ExpireHolds(int64_t wall) {
    if (nextExpiry == INT64_MAX) return;
    const int64_t real = MonotonicUs() / 1000;
    if (real < nextExpiry) return;
    Rebase(wall);   // stood at the hold up to now
    for (auto it = holds.begin(); it != holds.end();) it = it->second.until <= real ? holds.erase(it) : std::next(it);
    FindLowestHold();
}

bool Clock::Holding(const void* member) {
    std::lock_guard<std::mutex> lk(m);
    return HoldsCount() && holds.count(member) > 0;
}

bool Clock::Shared() {
    std::lock_guard<std::mutex> lk(m);
    return members > 1;
}

void Clock::LetGo() {
    const int64_t wall = NowMs();
    std::lock_guard<std::mutex> lk(m);
    valid = false;
    letGoWall = wall;
}

void Clock::Restart() {
    const int64_t wall = NowMs();
    std::lock_guard<std::mutex> lk(m);
    rate = 1.0;
    valid = false;
    letGoWall = wall;
}

double Clock::Rate() {
    std::lock_guard<std::mutex> lk(m);
    return rate;
}

void Clock::SetRate(double r, int64_t wall) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    Rebase(wall);
    rate = r;
}

int64_t Clock::Now(int64_t wall, bool running) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    if (!valid || (running && !Running())) return INT64_MIN;
    return NowLocked(wall);
}

Pace Clock::Decide(int64_t t, int64_t wall, bool solo, bool moved, int64_t frameInterval, int64_t* waitMs,
                   int64_t* behindMs, const void* member) {
    std::lock_guard<std::mutex> lk(m);
    ExpireHolds(wall);
    if (!valid) {
        // A port of the group that just started or moved shows its first
        // frame (the group's new time) before the others go on from theirs.
        if (!solo && !moved && wall - letGoWall < 500) {
            *waitMs = 20;
            return Pace::Wait;
        }
        // The others' holds stand: a member late with its pictures keeps
        // the group's new time within its reach as it kept the old one.
        Anchor(wall, solo ? t : std::min(t, LowestHoldBut(member)));
    }
    if (!Running()) {
        *waitMs = 500;   // the group's clock stands: woken when it moves
        return Pace::Wait;
    }
    const int64_t cur = NowLocked(wall);
    // While a member holds the group below this frame, a frame far off the
    // group's time is not a gap in the recording to jump over: the holding
    // member has pictures of the time between still to come. (A member in a
    // gap of its own holds the group at its next picture: when every member
    // does, the group jumps the gap.)
    const bool held = !solo && LowestHold() < t;
    if (t <= cur) {
        const int64_t behind = cur - t;
        if (behind > kGapMs && (solo || wall - lastPresentWall > 1000) && !held) {
            Anchor(wall, t);   // a gap back in the recording: go on from here
        } else if (behind > kCatchUpMs) {
            return Pace::Skip;
        } else if (!solo && behind >= frameInterval) {
            *behindMs = behind;
            return Pace::Drop;
        }
        lastPresentWall = wall;
        return Pace::Show;
    }
    const int64_t ahead = t - cur;
    if (ahead > kGapMs && (solo || wall - lastPresentWall > 1000) && !held) {
        Anchor(wall, t);  // a gap in the recording: go on at once
        lastPresentWall = wall;
        return Pace::Show;
    }
    *waitMs = std::max<int64_t>(1, static_cast<int64_t>(ahead / rate));
    // Beyond a hold the clock stands until another member moves it on: a
    // look every few ms, not every one.
    if (held) *waitMs = std::max<int64_t>(*waitMs, 5);
    return Pace::Wait;
}

}  // namespace vintrel
