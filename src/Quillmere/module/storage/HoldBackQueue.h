// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A queue that holds items back for a while before they go on, bounded by
// time and by bytes. Each item has a time (one unit for all items: ms, clock
// ticks ...), a size in bytes and what its user gives it to carry; the queue
// knows nothing more of it. Items go on in the order they came, from the
// front only:
//  - time: an item that moves the bound (Push) sets it to the start of its
//    step (its time rounded down to a whole `step`) less `window`, unless the
//    bound lies further already; an item older than the bound (time < bound)
//    is due. With a step of 1 the queue holds the last `window` before the
//    newest item, both ends included;
//  - bytes: while the queue holds more than `maxBytes`, its front is due;
//  - an item that went on moves the bound past its time, so that the items
//    behind it that are no newer go on as well: nothing held is older than
//    something let go before it.
// An older item behind a newer one waits for the newer one to go.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

class HoldBackLimits {
public:
    // Nothing is due by time.
    static constexpr int64_t kNoBound = std::numeric_limits<int64_t>::min();
    static constexpr int64_t kNoWindow = std::numeric_limits<int64_t>::max();
    static constexpr size_t kNoByteCap = std::numeric_limits<size_t>::max();

    // `window` >= 0, `step` >= 1.
    HoldBackLimits(int64_t window, int64_t step, size_t maxBytes);

    // Items older than this are due.
    int64_t Bound() const { return m_bound; }
    // Bytes held.
    size_t Bytes() const { return m_bytes; }

protected:
    // The bound an item of `time` that moves it sets.
    void MoveBound(int64_t time);
    // An item of `time` went on.
    void WentOn(int64_t time);
    bool Due(int64_t time) const { return time < m_bound || m_bytes > m_maxBytes; }
    void ResetBound() { m_bound = kNoBound; }

    int64_t m_window;
    int64_t m_step;
    size_t m_maxBytes;
    int64_t m_bound = kNoBound;
    size_t m_bytes = 0;
};

template <typename Payload>
class HoldBackQueue : public HoldBackLimits {
public:
    struct Item {
        int64_t time;
        size_t bytes;
        uint64_t seq;   // its place in the order of pushes, kept while it is held
        Payload payload;
    };
    static constexpr uint64_t kNoSeq = std::numeric_limits<uint64_t>::max();

    // A queue that holds everything until told (no bound of its own).
    HoldBackQueue() : HoldBackLimits(kNoWindow, 1, kNoByteCap) {}
    HoldBackQueue(int64_t window, int64_t step, size_t maxBytes) : HoldBackLimits(window, step, maxBytes) {}

    // Holds an item at the back; `movesBound`: its time moves the time bound
    // (an item whose time is only borrowed from the one before it does not).
    // Gives its place (Item::seq). Nothing goes on here: see ReleaseDue.
    uint64_t Push(int64_t time, size_t bytes, Payload payload, bool movesBound = true) {
        if (movesBound) MoveBound(time);
        m_bytes += bytes;
        m_items.push_back(Item{time, bytes, m_nextSeq, std::move(payload)});
        return m_nextSeq++;
    }

    // Hands on the items due, front first: `out(Payload&)` gives false to
    // stop (that item is gone all the same); false then.
    template <class Out>
    bool ReleaseDue(Out&& out) {
        while (!m_items.empty() && Due(m_items.front().time)) {
            Item front = PopFront();
            if (!out(front.payload)) return false;
        }
        return true;
    }

    // Hands on every item, front first, and forgets the time bound. After
    // `out` gave false, the rest is let go without it; false then.
    template <class Out>
    bool Flush(Out&& out) {
        std::deque<Item> items;
        items.swap(m_items);
        m_bytes = 0;
        ResetBound();
        bool ok = true;
        for (Item& item : items)
            if (ok && !out(item.payload)) ok = false;
        return ok;
    }

    // Takes every item out as it is and forgets the time bound.
    std::deque<Item> TakeAll() {
        std::deque<Item> items;
        items.swap(m_items);
        m_bytes = 0;
        ResetBound();
        return items;
    }

    // Takes out the items of `from` or later (by time) that `which(const
    // Payload&)` picks, in their order; the others keep their places.
    template <class Pick>
    std::vector<Payload> DropFrom(int64_t from, Pick&& which) {
        return Remove([&](const Item& item) { return item.time >= from && which(item.payload); });
    }

    // Takes out the items `which(const Item&)` picks, in their order.
    template <class Pick>
    std::vector<Payload> Remove(Pick&& which) {
        std::vector<Payload> removed;
        std::deque<Item> kept;
        for (Item& item : m_items) {
            if (which(static_cast<const Item&>(item))) {
                m_bytes -= item.bytes;
                removed.push_back(std::move(item.payload));
            } else {
                kept.push_back(std::move(item));
            }
        }
        m_items.swap(kept);
        return removed;
    }

    // The item at `seq`; null when it is not held (any more).
    const Item* Find(uint64_t seq) const {
        for (const Item& item : m_items)
            if (item.seq == seq) return &item;
        return nullptr;
    }

    void Clear() { TakeAll(); }
    bool Empty() const { return m_items.empty(); }
    size_t Size() const { return m_items.size(); }
    const Item& Back() const { return m_items.back(); }
    const std::deque<Item>& Items() const { return m_items; }

private:
    Item PopFront() {
        Item front = std::move(m_items.front());
        m_items.pop_front();
        m_bytes -= front.bytes;
        WentOn(front.time);
        return front;
    }

    std::deque<Item> m_items;
    uint64_t m_nextSeq = 0;
};
