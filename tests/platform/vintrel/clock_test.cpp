// SPDX-License-Identifier: GPL-3.0-or-later
// The pace rule on its own: what the clock asks of a decoded frame (wait,
// show, drop, skip to the next key frame) by how early or late it is, alone
// or in a group, at each speed, and around the clock's anchoring.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "clock.h"

namespace {

using vintrel::Clock;
using vintrel::Pace;

const char* Name(Pace p) {
    switch (p) {
    case Pace::Wait: return "wait";
    case Pace::Show: return "show";
    case Pace::Drop: return "drop";
    case Pace::Skip: return "skip";
    }
    return "?";
}

// A clock anchored on the frame of recorder ms 10000 shown at wall ms 1000
// (by a port that moved, so a group's clock takes it at once).
constexpr int64_t kWall = 1000;
constexpr int64_t kRec = 10000;
constexpr int64_t kInterval = 40;

struct Row {
    const char* what;
    bool solo;          // a port alone (its own clock), else one of a group
    double rate;        // the clock's rate from the anchor on
    bool paused;        // the only member is paused
    int64_t wall;       // when the frame is looked at
    int64_t t;          // the frame's recorder time
    Pace pace;
    int64_t waitMs;     // for Wait (-1: not looked at)
    int64_t behindMs;   // for Drop (-1: not looked at)
};

TEST(VintrelClock, DecideByLatenessGroupAndSpeed) {
    const Row rows[] = {
        // On the clock or early: wait for the frame's time, at the speed's rate.
        {"on time", true, 1.0, false, kWall + 100, kRec + 100, Pace::Show, -1, -1},
        {"early", true, 1.0, false, kWall + 100, kRec + 400, Pace::Wait, 300, -1},
        {"early at 2x", true, 2.0, false, kWall + 100, kRec + 400, Pace::Wait, 100, -1},
        {"early at 1/2x", true, 0.5, false, kWall + 100, kRec + 200, Pace::Wait, 300, -1},
        {"a fraction of a ms early", true, 4.0, false, kWall + 100, kRec + 402, Pace::Wait, 1, -1},
        // Late: alone every frame is shown; in a group one a whole interval
        // late goes; a second late asks for the next key frame.
        {"alone, late", true, 1.0, false, kWall + 600, kRec + 100, Pace::Show, -1, -1},
        {"group, late under an interval", false, 1.0, false, kWall + 139, kRec + 100, Pace::Show, -1, -1},
        {"group, late an interval", false, 1.0, false, kWall + 140, kRec + 100, Pace::Drop, -1, 40},
        {"group, late half a second", false, 1.0, false, kWall + 600, kRec + 100, Pace::Drop, -1, 500},
        {"alone, late over a second", true, 1.0, false, kWall + 1101, kRec + 100, Pace::Skip, -1, -1},
        {"group, late over a second", false, 1.0, false, kWall + 1101, kRec + 100, Pace::Skip, -1, -1},
        {"late a second at 4x", true, 4.0, false, kWall + 400, kRec + 500, Pace::Skip, -1, -1},
        // A gap in the recording (over three seconds off the clock): alone it
        // is gone over at once; a group does so only once nothing was shown
        // for a second, and else catches up or waits.
        {"alone, gap back", true, 1.0, false, kWall + 100, kRec - 4000, Pace::Show, -1, -1},
        {"group, gap back, just shown", false, 1.0, false, kWall + 900, kRec - 3000, Pace::Skip, -1, -1},
        {"group, gap back, long not shown", false, 1.0, false, kWall + 1001, kRec - 3000, Pace::Show, -1, -1},
        {"alone, gap ahead", true, 1.0, false, kWall + 100, kRec + 3200, Pace::Show, -1, -1},
        {"group, gap ahead, just shown", false, 1.0, false, kWall + 100, kRec + 3200, Pace::Wait, 3100, -1},
        {"group, gap ahead, long not shown", false, 1.0, false, kWall + 1100, kRec + 5000, Pace::Show, -1, -1},
        // Every member paused: the clock stands.
        {"paused", true, 1.0, true, kWall + 5000, kRec + 100, Pace::Wait, 500, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Clock clock;
        clock.Join(false, 0);
        int64_t wait = -1, behind = -1;
        ASSERT_EQ(clock.Decide(kRec, kWall, r.solo, true, kInterval, &wait, &behind), Pace::Show);
        if (r.rate != 1.0) clock.SetRate(r.rate, kWall);
        if (r.paused) clock.SetMemberPaused(true, kWall);
        wait = -1;
        behind = -1;
        const Pace pace = clock.Decide(r.t, r.wall, r.solo, false, kInterval, &wait, &behind);
        EXPECT_STREQ(Name(pace), Name(r.pace));
        if (r.waitMs >= 0) {
            EXPECT_EQ(wait, r.waitMs);
        }
        if (r.behindMs >= 0) {
            EXPECT_EQ(behind, r.behindMs);
        }
    }
}

// A clock let go (a new stream, a move, a new member) is anchored by the next
// frame shown; in a group the members that did not move wait half a second
// at most for the first frame of the one that did.
TEST(VintrelClock, AnchoringAfterItWasLetGo) {
    struct Case {
        const char* what;
        bool solo;
        bool moved;
        int64_t sinceLetGo;
        Pace pace;
    } cases[] = {
        {"alone", true, false, 0, Pace::Show},
        {"group, the port that moved", false, true, 0, Pace::Show},
        {"group, another port", false, false, 100, Pace::Wait},
        {"group, another port after half a second", false, false, 500, Pace::Show},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        clock.Join(false, kWall);   // let go at kWall
        int64_t wait = -1, behind = -1;
        EXPECT_STREQ(Name(clock.Decide(kRec, kWall + c.sinceLetGo, c.solo, c.moved, kInterval, &wait, &behind)),
                     Name(c.pace));
        if (c.pace == Pace::Wait) {
            EXPECT_EQ(wait, 20);
            EXPECT_EQ(clock.Now(kWall + c.sinceLetGo), INT64_MIN);   // not anchored yet
        } else {
            // The frame shown anchors the clock: it reads that frame's time.
            EXPECT_EQ(clock.Now(kWall + c.sinceLetGo), kRec);
        }
    }
}

// A group's clock let go (a member goes on with its next recording) is
// anchored within the holds of the other members: the first frame of the
// member that moved does not take the group past one that is late with what
// it shows. Its own hold, from before it moved, does not count.
TEST(VintrelClock, AnchorStaysWithinTheOthersHolds) {
    int self = 0, other = 0;
    struct Case {
        const char* what;
        const void* holder;   // whose hold stands at kRec + 500
        Pace pace;
        int64_t now;          // the clock right after
    } cases[] = {
        {"another member holds", &other, Pace::Wait, kRec + 500},
        {"its own hold from before", &self, Pace::Show, kRec + 1500},
        {"no hold", nullptr, Pace::Show, kRec + 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        clock.Join(false, kWall);
        clock.Join(false, kWall);
        if (c.holder) clock.SetHold(c.holder, kRec + 500, kWall);
        int64_t wait = -1, behind = -1;
        EXPECT_STREQ(Name(clock.Decide(kRec + 1500, kWall, false, true, kInterval, &wait, &behind, &self)),
                     Name(c.pace));
        EXPECT_EQ(clock.Now(kWall), c.now);
        // The clock stands at that hold however long the member stays late.
        if (c.holder == &other) {
            EXPECT_EQ(clock.Now(kWall + 5000), kRec + 500);
        }
    }
}

// A gap in the recordings of a group: a member whose next picture lies over
// three seconds ahead holds the group at that picture. When the lowest hold
// is that far too (every member is in the gap), the group goes over the gap
// once nothing was shown for a second; while another member holds it below,
// with pictures of the time between to come, the member waits.
TEST(VintrelClock, AGroupJumpsAGapOnlyWhenNoMemberHasPicturesBefore) {
    int self = 0, other = 0;
    const int64_t next = kRec + 5000;   // after the gap
    struct Case {
        const char* what;
        int64_t otherHold;
        Pace pace;
    } cases[] = {
        {"every member in the gap", next + 200, Pace::Show},
        {"another member has pictures before", kRec + 900, Pace::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        clock.Join(false, 0);
        clock.Join(false, 0);
        int64_t wait = -1, behind = -1;
        ASSERT_EQ(clock.Decide(kRec, kWall, false, true, kInterval, &wait, &behind, &self), Pace::Show);
        clock.SetHold(&self, next, kWall + 10);
        clock.SetHold(&other, c.otherHold, kWall + 10);
        EXPECT_STREQ(Name(clock.Decide(next, kWall + 1100, false, false, kInterval, &wait, &behind, &self)),
                     Name(c.pace));
    }
}

// Members move their holds on at every picture they show: the clock, running
// at half speed below them, keeps its time exactly (it is not anchored again
// each time, which would lose the part of a millisecond every time).
TEST(VintrelClock, HoldsMovedOnKeepASlowClocksTime) {
    int member = 0;
    Clock clock;
    clock.Join(false, 0);
    clock.Join(false, 0);
    int64_t wait, behind;
    ASSERT_EQ(clock.Decide(kRec, kWall, false, true, kInterval, &wait, &behind), Pace::Show);
    clock.SetRate(0.5, kWall);
    for (int i = 1; i <= 100; ++i) clock.SetHold(&member, kRec + 1000 + 17 * i, kWall + 33 * i);
    EXPECT_EQ(clock.Now(kWall + 3300), kRec + 1650);
}

// The clock keeps its value when its rate changes and while it stands; a new
// stream puts it back to normal speed.
TEST(VintrelClock, RateChangesKeepTheClocksValue) {
    Clock clock;
    clock.Join(false, 0);
    int64_t wait, behind;
    ASSERT_EQ(clock.Decide(kRec, kWall, true, true, kInterval, &wait, &behind), Pace::Show);
    clock.SetRate(4.0, kWall + 100);   // 100 ms at 1x, then 4x
    EXPECT_EQ(clock.Now(kWall + 200), kRec + 100 + 400);
    clock.SetMemberPaused(true, kWall + 200);
    EXPECT_EQ(clock.Now(kWall + 900), kRec + 500);
    EXPECT_EQ(clock.Now(kWall + 900, true), INT64_MIN);   // standing: no running time
    clock.SetMemberPaused(false, kWall + 900);
    EXPECT_EQ(clock.Now(kWall + 1000), kRec + 500 + 400);
    clock.Restart();
    EXPECT_DOUBLE_EQ(clock.Rate(), 1.0);
    EXPECT_EQ(clock.Now(kWall + 1000), INT64_MIN);   // anchored again by the next frame
}

}  // namespace
