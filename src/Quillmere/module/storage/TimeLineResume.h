// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording that goes on with a channel's time line where an earlier
// recording of it left off. Where two recordings of a channel overlap (the
// channel recorded on two disks at once), the time line hands the later one
// on from the last second the earlier one holds (OneTimeLine): records give
// whole seconds, and the earlier recording may end anywhere in that second,
// the later one begin anywhere in it. Which frames of that second are new
// is told here, frame by frame, from the time of the last picture taken:
//  - a picture whose time is not later than it is passed over (that moment
//    is taken already);
//  - after a picture passed over, the pictures up to the recording's next key
//    frame are passed over too: they could not be decoded without the frames
//    passed over (those later than the last picture taken are a gap, which
//    is counted, so the file that lacks them can say so);
//  - a pack without a picture (sound) is judged by its clock the same way,
//    but passes over nothing after it; one that comes after a picture passed
//    over goes with it, up to the first picture taken;
//  - from the first pack taken on, the recording is taken as it is.
// So each moment is taken once, in time order, to the frame. Where the
// later recording has a key frame before its first picture later than the
// last one taken, that rule loses the pictures up to its next key frame;
// the writer's gate (RecordingGate, handing over) and the player
// (ResumeFilter's `fromKey`) start it at that key frame instead.
//
// Times are recorder time in 90 kHz ticks: the second a recording's header
// gives times 90,000, plus a picture's time stamp (a pack without a picture:
// the pack clock).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace recstream {
class PacketScanner;
struct Packet;
}  // namespace recstream

namespace timeline {

constexpr int64_t kTicksPerSecond = 90000;
// Nothing of the time line was taken before: every pack is taken.
constexpr int64_t kNothingTaken = -1;

// Recorder ticks of a pack of a recording whose header gives `startTime`.
inline int64_t PackTicks(uint32_t startTime, uint64_t scr) {
    return static_cast<int64_t>(startTime) * kTicksPerSecond + static_cast<int64_t>(scr);
}
// Whether the pack starts a key frame (key-frame packs carry the system
// header; the flag of the video piece tells it for plain streams as well).
bool StartsKeyFrame(const recstream::Packet& packet);
// Whether the pack carries the start of a picture.
bool CarriesPicture(const recstream::Packet& packet);
// The time stamp (90 kHz, from the recording's start) of the picture the
// pack carries; of a pack without one, its clock.
uint64_t PictureOrPackClock(const recstream::Packet& packet);

// The rule above, pack by pack from a recording's start.
class ResumeRule {
public:
    // A recording begins; `after`: the time of the last pack taken before it
    // on its time line, or kNothingTaken.
    void Begin(int64_t after);
    // Whether the pack at `ticks` (the time of the picture it carries when
    // `picture`, else its clock; starting a key frame when `key`) is taken.
    bool Take(int64_t ticks, bool key, bool picture);
    // Packs are still judged (none taken yet after a Begin with a time).
    bool Judging() const { return m_judging; }
    // Packs passed over since Begin.
    uint64_t PassedOver() const { return m_passed; }
    // Of those, the pictures later than the last pack taken before: moments
    // no recording of the time line gives (they wait for a key frame).
    uint64_t Lost() const { return m_lost; }

private:
    int64_t m_after = kNothingTaken;
    bool m_judging = false;
    uint64_t m_passed = 0;
    uint64_t m_passedPictures = 0;
    uint64_t m_lost = 0;
};

// The same rule over a recorder stream's bytes as they come (after its
// header, in blocks of any size): while packs are judged, whole packs are
// cut out; from the first pack taken on, the bytes pass as they come.
class ResumeFilter {
public:
    ResumeFilter();
    ~ResumeFilter();
    ResumeFilter(const ResumeFilter&) = delete;
    ResumeFilter& operator=(const ResumeFilter&) = delete;

    // A recording begins: the start second its header gives, and the time
    // of the last pack taken before it (kNothingTaken: every byte passes).
    // `fromKey`: where the recording's last key frame up to its first
    // picture later than `after` comes before that picture, the bytes pass
    // from that key frame on, pictures of moments taken already included
    // (the player shows nothing up to `after`, and decodes the pictures
    // after it from there); else the rule above.
    void Begin(uint32_t startTime, int64_t after, bool fromKey = false);
    // The bytes of the block to pass on. Returns `data` itself (and `size`
    // unchanged) once the packs are taken as they come; else the packs
    // taken so far out of the block and those before it, in the filter's own
    // buffer (valid until the next call), possibly none.
    const uint8_t* Feed(const uint8_t* data, size_t* size);
    bool Judging() const { return m_rule.Judging() || m_deciding; }
    uint64_t PassedOver() const { return m_rule.PassedOver(); }
    uint64_t Lost() const { return m_rule.Lost(); }

private:
    ResumeRule m_rule;
    uint32_t m_startTime = 0;
    std::unique_ptr<recstream::PacketScanner> m_scanner;
    std::vector<uint8_t> m_held;   // bytes fed while judging, from m_heldOffset on
    uint64_t m_heldOffset = 0;     // stream offset (as fed) of m_held's first byte
    std::vector<uint8_t> m_out;
    bool m_deciding = false;              // fromKey: the first picture later than `after` has not come
    int64_t m_after = kNothingTaken;
    uint64_t m_keyOffset = UINT64_MAX;    // of the last key frame's pack so far
    uint64_t m_takeOffset = UINT64_MAX;   // of the first pack the rule takes
};

}  // namespace timeline
