// SPDX-License-Identifier: GPL-3.0-or-later
// The queue that holds items back for a time and up to a number of bytes:
// what goes on when, in which order, and what a drop or a flush leaves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "storage/HoldBackQueue.h"

namespace {

// Payload of the queue: name is what the expected strings list, and kinds is a bit set that the
// drop tests match against the kinds brought again.
struct Thing {
    char name = '?';
    uint8_t kinds = 0;
};
using Queue = HoldBackQueue<Thing>;

// By default an item is one byte, moves the bound and carries kind 1.
struct Push {
    char name;
    int64_t time;
    size_t bytes = 1;
    bool movesBound = true;
    uint8_t kinds = 1;
};

// Names of the held items in the order Items() gives them, so "bc" means b is held ahead of c.
std::string Names(const Queue& queue) {
    std::string out;
    for (const Queue::Item& item : queue.Items()) out += item.payload.name;
    return out;
}

// The bytes of the items held, one by one.
size_t ItemBytes(const Queue& queue) {
    // Summed on its own so each test can check that the queue's running Bytes() total matches what
    // is held.
    size_t bytes = 0;
    for (const Queue::Item& item : queue.Items()) bytes += item.bytes;
    return bytes;
}

// Pushes each item and hands on what is due after it; gives what went on.
std::string PushAll(Queue& queue, const std::vector<Push>& pushes) {
    std::string wentOn;
    for (const Push& p : pushes) {
        queue.Push(p.time, p.bytes, Thing{p.name, p.kinds}, p.movesBound);
        // Every sink here accepts, so ReleaseDue must report true; released names are appended in
        // the order handed on.
        EXPECT_TRUE(queue.ReleaseDue([&](Thing& t) {
            wentOn += t.name;
            return true;
        }));
    }
    return wentOn;
}

// window, step and maxBytes go to the queue's constructor; wentOn is every name released over all
// pushes, held what is left after the last one.
struct BoundCase {
    const char* what;
    int64_t window;
    int64_t step;
    size_t maxBytes;
    std::vector<Push> pushes;
    const char* wentOn;
    const char* held;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.what; }

class HoldBackBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(HoldBackBound, HandsOnWhatIsDueInOrder) {
    const BoundCase& c = GetParam();
    Queue queue(c.window, c.step, c.maxBytes);
    EXPECT_EQ(PushAll(queue, c.pushes), c.wentOn) << c.what;
    EXPECT_EQ(Names(queue), c.held) << c.what;
    EXPECT_EQ(queue.Bytes(), ItemBytes(queue)) << c.what;
    EXPECT_EQ(queue.Size(), std::string(c.held).size()) << c.what;
}

constexpr size_t kNoCap = Queue::kNoByteCap;

// With window 1000 and step 1000, newest 1999 lies in the step from 1000, so the bound is 0 and
// nothing goes; at 2000 the bound is 1000 and a (0) and b (999) go. In the byte case a, b and c
// hold 14 bytes against a cap of 10; losing a leaves 8, yet b (time 5) and c (time 3) go with it,
// as neither is newer than a.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldBackBound,
    ::testing::Values(
        BoundCase{"an item just the window older than the newest stays", 2000, 1, kNoCap,
                  {{'a', 0}, {'b', 2000}}, "", "ab"},
        BoundCase{"one tick more and it goes", 2000, 1, kNoCap, {{'a', 0}, {'b', 2000}, {'c', 2001}}, "a", "bc"},
        BoundCase{"a new step holds its own and the one before it", 1000, 1000, kNoCap,
                  {{'a', 0}, {'b', 999}, {'c', 1000}, {'d', 1999}}, "", "abcd"},
        BoundCase{"the step after that lets the first go", 1000, 1000, kNoCap,
                  {{'a', 0}, {'b', 999}, {'c', 1000}, {'d', 1999}, {'e', 2000}}, "ab", "cde"},
        BoundCase{"steps count from time 0 below it as well", 1000, 1000, kNoCap,
                  {{'a', -1001}, {'b', -1000}, {'c', -1}, {'d', 0}}, "a", "bcd"},
        BoundCase{"an older item behind a newer one waits for it", 100, 1, kNoCap,
                  {{'a', 200}, {'b', 0}, {'c', 250}}, "", "abc"},
        BoundCase{"an item that does not move the bound holds nothing back", 2000, 1, kNoCap,
                  {{'a', 0}, {'b', 5000, 1, false}, {'c', 2500}}, "a", "bc"},
        BoundCase{"bytes up to the cap stay", Queue::kNoWindow, 1, 8, {{'a', 0, 4}, {'b', 1, 4}}, "", "ab"},
        BoundCase{"over the cap the oldest go", Queue::kNoWindow, 1, 10,
                  {{'a', 0, 4}, {'b', 1, 4}, {'c', 2, 4}}, "a", "bc"},
        BoundCase{"an item gone by bytes takes those no newer behind it", Queue::kNoWindow, 1, 10,
                  {{'a', 5, 6}, {'b', 5, 1}, {'c', 3, 1}, {'d', 9, 6}}, "abc", "d"},
        BoundCase{"the earliest times do not overflow the bound", 5, 3, kNoCap,
                  {{'a', Queue::kNoBound, 1, false}, {'b', Queue::kNoBound + 1}}, "", "ab"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return "case" + std::to_string(info.index); });

struct DropCase {
    const char* what;
    int64_t from;
    uint8_t brought;   // an item goes when it carries no other kind
    const char* dropped;
    const char* kept;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class HoldBackDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(HoldBackDrop, TakesOutThePickedFromTheirTimeOn) {
    const DropCase& c = GetParam();
    Queue queue;
    // Each case lists all four items between dropped and kept, so the default queue releases none
    // of them here.
    PushAll(queue, {{'a', 0, 2, true, 1}, {'b', 10, 3, true, 1}, {'c', 10, 5, true, 2}, {'d', 20, 7, true, 3}});
    std::string dropped;
    const uint8_t brought = c.brought;
    // Picked only when every kind bit the item carries was brought: d (kinds 3) stays when only
    // kind 1 is brought. DropFrom returns the picked payloads in queue order.
    for (const Thing& t : queue.DropFrom(c.from, [brought](const Thing& t) { return (t.kinds & ~brought) == 0; }))
        dropped += t.name;
    EXPECT_EQ(dropped, c.dropped) << c.what;
    EXPECT_EQ(Names(queue), c.kept) << c.what;
    EXPECT_EQ(queue.Bytes(), ItemBytes(queue)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HoldBackDrop,
    ::testing::Values(DropCase{"only the kind brought again, from the time on", 10, 1, "b", "acd"},
                      DropCase{"an item carrying a kind not brought stays", 10, 2, "c", "abd"},
                      DropCase{"all kinds from the start", Queue::kNoBound, 3, "abcd", ""},
                      DropCase{"after the newest: nothing", 21, 3, "", "abcd"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return "case" + std::to_string(info.index); });

TEST(HoldBackQueue, FlushHandsOnAllInOrderAndForgetsTheBound) {
    Queue queue(100, 1, Queue::kNoByteCap);
    EXPECT_EQ(PushAll(queue, {{'a', 1000, 3}, {'b', 900, 4}, {'c', 1050, 5}}), "");
    // The bound is the newest time less the window, 1050 - 100 = 950; b (900) is under it but
    // stays because a, ahead of it, is not due.
    EXPECT_EQ(queue.Bound(), 950);
    std::string out;
    EXPECT_TRUE(queue.Flush([&](Thing& t) {
        out += t.name;
        return true;
    }));
    // Flush ignores the bound and hands on in queue order, not by time.
    EXPECT_EQ(out, "abc");
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Bytes(), 0u);
    // Nothing older than before is due now: the bound starts again.
    EXPECT_EQ(PushAll(queue, {{'d', 10}}), "");
    EXPECT_EQ(Names(queue), "d");
    // An empty queue flushes without a call.
    Queue empty;
    EXPECT_TRUE(empty.Flush([](Thing&) {
        ADD_FAILURE() << "nothing to hand on";
        return true;
    }));
}

TEST(HoldBackQueue, ARefusalStopsHandingOn) {
    // Flushing: the item refused and the rest are let go.
    Queue flushed;
    PushAll(flushed, {{'a', 0}, {'b', 1}, {'c', 2}});
    std::string out;
    // The refusal of b makes Flush return false; c is never offered, yet the queue is still
    // emptied.
    EXPECT_FALSE(flushed.Flush([&](Thing& t) {
        out += t.name;
        return t.name != 'b';
    }));
    EXPECT_EQ(out, "ab");
    EXPECT_TRUE(flushed.Empty());
    EXPECT_EQ(flushed.Bytes(), 0u);

    // Releasing: the item refused is gone, the others stay held.
    Queue released(Queue::kNoWindow, 1, 2);
    PushAll(released, {{'a', 0}, {'b', 1}});
    // Pushed without a release, so 4 bytes stand against a cap of 2 when ReleaseDue runs.
    released.Push(2, 2, Thing{'c', 1});
    out.clear();
    EXPECT_FALSE(released.ReleaseDue([&](Thing& t) {
        out += t.name;
        return false;
    }));
    // Only a is offered; its refusal ends the release, a is gone anyway, and b and c stay at 3
    // bytes though that is over the cap.
    EXPECT_EQ(out, "a");
    EXPECT_EQ(Names(released), "bc");
    EXPECT_EQ(released.Bytes(), 3u);
}

TEST(HoldBackQueue, AnItemKeepsItsPlaceWhenOthersAreTakenOut) {
    Queue queue;
    // Each Push returns a larger id, and Find by id still works after other items are removed.
    const uint64_t a = queue.Push(0, 1, Thing{'a', 1});
    const uint64_t b = queue.Push(1, 1, Thing{'b', 2});
    const uint64_t c = queue.Push(2, 1, Thing{'c', 1});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Matches a only: c shares a's kind but not its time 0.
    queue.Remove([](const Queue::Item& item) { return item.payload.kinds == 1 && item.time == 0; });
    ASSERT_EQ(queue.Find(a), nullptr);
    ASSERT_NE(queue.Find(c), nullptr);
    EXPECT_EQ(queue.Find(c)->payload.name, 'c');
    EXPECT_EQ(queue.Find(b)->time, 1);
    EXPECT_EQ(queue.Back().payload.name, 'c');
}

}  // namespace
