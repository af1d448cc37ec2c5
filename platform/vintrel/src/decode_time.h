// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long decoding takes on the clock the frames are paced on, as the decode
// thread asks it around every unit: when the decoder may take the next unit,
// what a frame and a key frame cost as of late, and whether a decoded frame
// is held until its decoding time has passed.
//
// Measured, a unit costs the monotonic time it took (nothing on a test's
// manual clock, which stands while the machine decodes); the decoder takes
// units as fast as it can and holds no frame. A test may set costs of its own
// (SetCost): each unit then takes that long on the clock (the next one is
// taken only once the clock got there), and a key frame with a cost of its
// own comes out only once that has passed. A test may also hold the decoder
// before its next unit (SetHold).
//
// Not locked itself: the port calls it under its lock.
#include <cstdint>

#include "frame.h"

namespace vintrel {

class DecodeTime {
public:
    DecodeTime() = default;
    ~DecodeTime() { Clear(); }
    DecodeTime(const DecodeTime&) = delete;
    DecodeTime& operator=(const DecodeTime&) = delete;

    // Costs in clock ms of each unit and of a key frame (0: measured / as
    // the others); the learned costs become these.
    void SetCost(int64_t ms, int64_t keyMs);
    void SetHold(bool hold) { m_hold = hold; }
    // Whether the decoder stops before its next unit.
    bool Holds() const { return m_hold; }

    // A new generation: the next unit may be taken at once.
    void Restart() { m_nextAt = 0; }
    // Whether a unit may be taken at clock ms `now`; when not, `*waitMs`
    // (-1: none yet) is lowered to the time until it may.
    bool MayTake(int64_t now, int64_t* waitMs) const;
    // A unit is taken at clock ms `now`.
    void Taken(int64_t now);
    // The unit taken last gave a frame (`key`: a key frame): its cost is
    // learned.
    void Decoded(bool key);
    // What a frame and a key frame cost as of late (us; 0: not known).
    double FrameUs() const { return m_frameUs; }
    double KeyUs() const { return m_keyUs; }

    // A frame the decoder gave: true when it is held until its decoding time
    // has passed. A frame held before then comes out at once through
    // `earlier` (null frame: none).
    bool Hold(const Frame& frame, uint64_t generation, Frame* earlier, uint64_t* earlierGeneration);
    // The held frame once clock ms `now` has reached its time.
    bool TakeDue(int64_t now, Frame* frame, uint64_t* generation);
    bool HasHeld() const { return m_held.frame != nullptr; }
    // Recorder ms of the held frame (INT64_MIN: none).
    int64_t HeldT() const { return m_held.frame ? m_held.t : INT64_MIN; }
    // Frees a held frame.
    void Clear();

private:
    int64_t UnitCostUs(bool key) const;

    int64_t m_costMs = 0;
    int64_t m_keyCostMs = 0;
    bool m_hold = false;
    int64_t m_nextAt = 0;       // clock ms from which the next unit may be taken
    int64_t m_takenAt = 0;      // clock ms the last unit was taken at
    int64_t m_takenUs = 0;      // ... monotonic us
    Frame m_held;
    uint64_t m_heldGeneration = 0;
    int64_t m_heldUntil = 0;
    double m_frameUs = 0;
    double m_keyUs = 0;
};

}  // namespace vintrel
