// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recorder clock that paces presentation: one per port, or one shared
// by the ports of a sync group (the group's time). It runs while any of its
// ports plays, at the rate of the speed step, and is anchored on the first
// frame shown after it was let go (a new stream, a move, a new member). A
// member that has pictures still to come holds the group's time within a
// second of what it shows: one whose decoder stalls, one that waits to go on
// with its next recording, and one that has its pictures ready but is late
// showing them (its threads get no time on a busy machine). The group waits
// for it instead of leaving it behind, to skip what it never showed once it
// comes back; it gives up real time rather than falling apart.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

namespace vintrel {

// Monotonic milliseconds (the manual clock while a test turns it).
int64_t NowMs();
// A test's clock turned by hand: from StartManualClock on, NowMs reads `ms`,
// moved on only by MoveManualClock, until StopManualClock.
void StartManualClock(int64_t ms);
void MoveManualClock(int64_t ms);
void StopManualClock();
// Whether a test turns the clock by hand: time passes only when it moves it.
bool ManualClockInUse();
// Monotonic microseconds, for how long a piece of work took.
int64_t MonotonicUs();

// What the pace asks of a decoded frame.
enum class Pace {
    Wait,   // not yet due
    Show,
    Drop,   // too late to be worth converting: its successor is due
    Skip,   // far behind: drop it and decode again from the key frame at the clock's time
};

class Clock {
public:
    // A port joins or leaves (paused: it counts as a paused member). Joining
    // lets the clock go: the next frame shown anchors it.
    void Join(bool paused, int64_t wall);
    void Leave(bool paused, int64_t wall);
    // A member pauses or plays again; the clock keeps its value.
    void SetMemberPaused(bool paused, int64_t wall);
    // A member holds the clock at recorder ms `t` at most (INT64_MAX: lets it
    // go), until the machine's monotonic ms `until` when given (real time
    // also while a test turns the clock by hand). The clock stands there
    // until the member moves its hold on; a hold behind the clock's time
    // holds it where it is (it never goes back).
    void SetHold(const void* member, int64_t t, int64_t wall, int64_t until = INT64_MAX);
    // Whether `member` holds the clock (and its hold counts: it has others
    // in its group).
    bool Holding(const void* member);
    // Whether the group has a member besides one: only then does a member's
    // hold keep the group's time for it.
    bool Shared();
    // The next frame shown anchors the clock.
    void LetGo();
    // A new stream: normal speed, anchored on its next frame shown.
    void Restart();
    double Rate();
    void SetRate(double rate, int64_t wall);
    // Recorder ms at `wall`; INT64_MIN while not anchored (and, with
    // `running`, while every member is paused).
    int64_t Now(int64_t wall, bool running = false);
    // When the frame of recorder time `t` is to be shown, `wall` being now.
    // A frame one interval or more behind is dropped in a group (`solo`
    // false) and shown alone; more than kCatchUpMs behind it asks to skip to
    // the key frame at the clock's time. A frame far off the clock (a gap in
    // the recording) anchors the clock again when nothing was shown for a
    // second. `*waitMs`: how long a frame that is not due yet waits;
    // `*behindMs`: how late a frame to drop is. A clock let go is anchored
    // by the first frame of a port that started or moved (`moved`): the
    // others of its group wait for that, for half a second at most. The
    // anchor stays within the holds of the group's other members (`member`:
    // the port that asks): a member that goes on with its next recording
    // does not take its group past one that is late.
    Pace Decide(int64_t t, int64_t wall, bool solo, bool moved, int64_t frameInterval, int64_t* waitMs,
                int64_t* behindMs, const void* member = nullptr);

private:
    bool Running() const { return pausedMembers < members || members == 0; }
    // Holds keep members together: a member alone in its group has none to
    // wait for it (late, it drops and skips as a window of its own does).
    bool HoldsCount() const { return members > 1 && !holds.empty(); }
    int64_t LowestHold() const { return HoldsCount() ? lowestHold : INT64_MAX; }
    // The lowest hold of the members other than `member`.
    int64_t LowestHoldBut(const void* member) const;
    // Holds whose time is up go; the clock runs on from where it stood.
    void ExpireHolds(int64_t wall);
    void FindLowestHold();
    int64_t NowLocked(int64_t wall) const {
        if (!valid) return 0;
        const int64_t t = Running() ? anchorRec + static_cast<int64_t>((wall - anchorWall) * rate) : anchorRec;
        const int64_t hold = LowestHold();
        return hold < t ? std::max(hold, anchorRec) : t;
    }
    void Anchor(int64_t wall, int64_t rec) {
        valid = true;
        anchorWall = wall;
        anchorRec = rec;
    }
    // Keeps the clock's value while its running state or rate changes.
    void Rebase(int64_t wall) {
        if (valid) {
            anchorRec = NowLocked(wall);
            anchorWall = wall;
        }
    }
    // Whether a hold keeps the clock below where it would run by now.
    bool HeldBack(int64_t wall) const {
        return valid && Running() &&
               LowestHold() < anchorRec + static_cast<int64_t>((wall - anchorWall) * rate);
    }

    std::mutex m;
    bool valid = false;
    int64_t anchorWall = 0;   // monotonic ms
    int64_t anchorRec = 0;    // recorder ms
    double rate = 1.0;
    int members = 0;
    int pausedMembers = 0;
    int64_t lastPresentWall = 0;
    int64_t letGoWall = 0;   // when the clock was let go
    struct Hold {
        int64_t t;       // recorder ms
        int64_t until;   // the machine's monotonic ms (INT64_MAX: until moved)
    };
    std::map<const void*, Hold> holds;   // members that hold the clock
    int64_t lowestHold = INT64_MAX;
    int64_t nextExpiry = INT64_MAX;
};

}  // namespace vintrel
