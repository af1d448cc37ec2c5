// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The gate every recording passes on its way into an output file. It hands
// the stream on pack by pack, so that what a file receives always ends on a
// whole pack:
//  - a pack is handed on once the next one has begun (or the recording has
//    ended), so it is known to be whole;
//  - when a recording ends in the middle of a pack (the medium holds less
//    than the recording's index says), that cut pack and its remains are
//    dropped: they would swallow the start of the recording joined after it;
//  - a pack clock or a time stamp that lies outside the recording's span is
//    damage, never a new clock: it is put back to the time it most likely had
//    (one flipped bit undone, else the next step of its stream) and the
//    repair is written to the debug output;
//  - a pack clock that goes back, or lies outside the span where no flipped
//    bit explains it, ends the recording's share there: what follows is
//    older data left in a file used again, not the recording's own.
// A recording that goes on with a time line where another left off (see
// SetResumeAfter) passes the rule of TimeLineResume.h here: its packs of
// moments already taken are passed over, so each moment is taken once.
//
// Handing over (SetHandOver), the gate holds back what it let through of
// the last two seconds (by the time of the packs: the second of the latest
// one and the one before it) until it knows what follows. A recording that
// goes on after the last picture taken may have no key frame right after
// it: then it starts at its last key frame at or before its first picture
// later than that one, where that key frame lies in the seconds held back;
// the packs held back from that key frame's time on are dropped where the
// later recording brings their kind of stream again (it gives the same
// moments, and decodes from there), so nothing is lost and nothing taken
// twice: sound or vehicle data that the later recording lacks stay. The sink
// is told where the later recording starts (a call with no bytes) after the
// last pack of the earlier one it gets. Where no such key frame lies in the
// seconds held back, the rule of TimeLineResume.h stands (the later
// recording goes on at its next key frame; the pictures up to it are counted
// as lost). A recording handed over to that ends before its first picture
// later than the last one taken adds nothing: the seconds stay held for the
// next one. The hold is bounded by time for each recording (the earlier
// one's last two seconds; of the later one what lies in their reach) and, in
// bytes, for each of the two on its own.
// It also counts what the file received: whole frames, the recorder time of
// the last whole pack (of the file and of the recording being passed), and
// the recorder time of the earliest and the latest picture the file holds,
// which its name gives.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "storage/HoldBackQueue.h"
#include "storage/TimeLineResume.h"
#include "recstream/recstream.h"

class RecordingGate {
public:
    // Takes the bytes handed on; false stops the gate (a write failed). The
    // bytes lie in the gate's own buffer (or in those given to FeedInPlace):
    // the sink may change them in place.
    // Handing over, a call with no bytes (null, 0) says that the recording
    // begun last starts with the bytes after it (see above).
    using Sink = std::function<bool(uint8_t* data, size_t size)>;
    // A recording's span is not known.
    static constexpr int64_t kNoTime = INT64_MIN;
    // Times up to this far outside the span are still the recording's own
    // (its listed start and end are whole seconds of an index).
    static constexpr int64_t kSpanSlackSeconds = 2;

    RecordingGate();
    ~RecordingGate();
    RecordingGate(const RecordingGate&) = delete;
    RecordingGate& operator=(const RecordingGate&) = delete;

    // Forgets the counts of the previous file.
    void ResetCounts();
    // The span (recorder seconds, both ends included) of the recordings that
    // begin after this call; kNoTime where a side is not known.
    void SetSpan(int64_t start, int64_t end);
    // The recorder time (90 kHz ticks) of the last pack already taken of the
    // time line that the recordings beginning after this call go on with;
    // timeline::kNothingTaken (as at first): every pack of them is taken.
    void SetResumeAfter(int64_t ticks) { m_nextResume = ticks; }
    // Hold back the last seconds let through (see above); off at first and
    // after ResetCounts.
    void SetHandOver(bool on) { m_handOver = on; }
    // Whether the recording that begins next (with a known header) is
    // handed over to: packs are held back and it goes on after them. The
    // sink then gets the call with no bytes once the gate knows where.
    bool HandsOverTo(bool headerKnown) const {
        return m_handOver && headerKnown && !m_tail.Empty() && m_nextResume != timeline::kNothingTaken;
    }
    // Hands on every pack held back (a hand-over still undecided is decided
    // as at the recording's end). False when the sink refused bytes.
    bool Release(const Sink& sink);
    // A recording begins: `header` is its stream header, or null when the
    // stream came without one (its times are then not judged).
    void Begin(const recstream::StreamHeader* header);
    // The recording's bytes as they come (after its header).
    bool Feed(const uint8_t* data, size_t size, const Sink& sink);
    // The same for bytes that are cut where they lie (no copy): the sink
    // gets them there and may change them in place. The gate keeps nothing
    // of them once it returns.
    bool FeedInPlace(uint8_t* data, size_t size, const Sink& sink);
    // The recording ended: its last pack is handed on when whole, dropped
    // when cut. Nothing happens when no recording is open.
    bool End(const Sink& sink);
    bool Open() const { return m_open; }
    // Bytes fed and not handed on yet.
    size_t Held() const {
        return (m_scanner ? m_scanner->Buffered() : 0) + m_tail.Bytes() + m_incoming.packets.Bytes();
    }

    // Whole frames the file received; recorder seconds of its last whole
    // pack and of the last whole pack of the recording begun last (-1: none;
    // kNoTime for a recording without a header, whose times are not known).
    uint64_t Frames() const { return m_frames; }
    int64_t LastTime() const { return m_lastTime; }
    int64_t RecordingLastTime() const { return m_recordingLastTime; }
    // Recorder ticks of the last pack taken of the recording begun last
    // (timeline::kNothingTaken: none, or its times are not known).
    int64_t RecordingLastTaken() const { return m_recordingLastTaken; }
    // Packs of the recording begun last passed over as taken before.
    uint64_t PassedOver() const { return m_resume.PassedOver(); }
    // Of those, pictures of moments that were not taken before (a gap
    // before the recording's first key frame after the last moment taken).
    uint64_t LostOnResume() const { return m_resume.Lost(); }
    // Recorder milliseconds of the earliest and the latest picture (video
    // time stamp, repaired where it was damaged) of the whole packs handed
    // on since ResetCounts; -1 when none came with a known time.
    int64_t FirstFrameMs() const { return m_firstFrameMs; }
    int64_t LastFrameMs() const { return m_lastFrameMs; }
    // Damaged times repaired and bytes of cut packs dropped, since ResetCounts.
    uint32_t Repairs() const { return m_repairs; }
    uint64_t DroppedBytes() const { return m_dropped; }

private:
    // A packet let through (or, while a hand-over is decided, judged) and
    // not handed on yet.
    struct HeldPacket {
        std::vector<uint8_t> bytes;
        int64_t ticks = 0;          // its time (TimeLineResume.h); a packet of no pack: the one before it
                                    // (its time in the queue that holds it as well)
        int64_t time = 0;           // recorder second of its pack clock
        bool pack = false;
        bool key = false;
        uint8_t streams = 0;        // kinds of stream it carries: 1 pictures, 2 sound, 4 and 8 private data
        bool frame = false;         // carries the start of a picture
        bool video = false;         // carries any part of a picture
        bool stamped = false;       // its picture's time stamp is known
        uint64_t frameTicks = 0;    // that time stamp
        bool taken = false;         // by the rule of TimeLineResume.h
    };
    using HeldQueue = HoldBackQueue<HeldPacket>;
    // Counts a packet that goes into the file and hands it on (or holds it
    // back, handing over).
    bool Commit(HeldPacket&& packet, const Sink& sink);
    void Count(const HeldPacket& packet);
    bool Hold(HeldPacket&& packet, const Sink& sink);
    bool Send(HeldPacket& packet, const Sink& sink);
    // The packet's bytes into `held`, in room a packet sent before left.
    void CopyIn(HeldPacket* held, const uint8_t* bytes, size_t size);
    // Where the recording handed over to starts; `ended`: it ended before
    // its first picture later than the last one taken.
    bool Decide(bool ended, const Sink& sink);
    // Handed over to, the recording has brought no pack taken (by the rule
    // of TimeLineResume.h) so far.
    bool AddsNothing() const;
    // Lets go of the packets of the recording handed over to that can be of
    // no use any more: out of reach of the seconds held back (see Decide).
    void PruneIncoming();
    struct StreamClock {
        bool known = false;
        uint64_t last = 0;   // 90 kHz, from the recording's start
        uint64_t step = 0;   // last step seen
    };
    // `bytes`: the packet's bytes (the scanner's, taken right after Next).
    bool Take(const recstream::Packet& packet, uint8_t* bytes, const Sink& sink);
    // A stream header in the packets (or as the packet) begins a recording.
    void NoteHeader(const recstream::Packet& packet, const uint8_t* bytes);
    // Judges a whole pack and tells what it is in `held` (all but its bytes
    // and whether it is taken); false: the recording's share ended before it.
    bool ReadPack(const recstream::Packet& packet, uint8_t* pack, HeldPacket* held);
    // A packet of the recording handed over to while where it starts is not
    // known yet.
    bool TakeIncoming(HeldPacket&& held, const uint8_t* bytes, size_t size, const Sink& sink);
    // Hands on every packet the scanner has whole.
    bool TakeScanned(const Sink& sink);
    // Repairs the pack's times; gives the (repaired) time stamp of the
    // picture it carries in `frameTicks`, when it carries one.
    void Judge(uint8_t* pack, size_t size, bool* hasFrame, uint64_t* frameTicks);
    // The time stamps of the pack's streams; whether it has any, the first in
    // `firstStamp`.
    bool JudgeStamps(uint8_t* pack, size_t size, bool* hasFrame, uint64_t* frameTicks, uint64_t* firstStamp);
    // One time stamp (the field at `field`, repaired in place); the pack's
    // clock `scr`. Gives the stamp as repaired.
    uint64_t JudgeStamp(uint8_t id, uint8_t* field, uint64_t scr);
    // The pack clock, after the pack's time stamps.
    void JudgeClock(uint8_t* pack, bool haveStamp, uint64_t firstStamp);
    // Ticks from the recording's start to the span's start (0: none or before).
    uint64_t SpanStartTicks() const;
    bool InSpan(uint64_t ticks) const;
    // `oneBit` (may be null): whether undoing one bit explains the damage.
    uint64_t Repair(uint64_t damaged, uint64_t expected, bool* oneBit = nullptr) const;

    bool m_open = false;
    bool m_judge = false;
    recstream::StreamHeader m_header{};
    int64_t m_spanStart = kNoTime;
    int64_t m_spanEnd = kNoTime;
    int64_t m_nextSpanStart = kNoTime;
    int64_t m_nextSpanEnd = kNoTime;
    int64_t m_nextResume = timeline::kNothingTaken;
    timeline::ResumeRule m_resume;
    int64_t m_recordingLastTaken = timeline::kNothingTaken;
    uint64_t m_frameTicks = 0;
    // Cuts the recording into packets and holds the bytes not handed on yet
    // (the pack still open at the end of a block).
    std::unique_ptr<recstream::PacketScanner> m_scanner;
    recstream::Packet m_packet;       // reused for every packet
    bool m_lastWasPack = false;       // the last packet handed on was a pack
    StreamClock m_scr;
    bool m_shareEnded = false;   // the recording's own packs ended (see above)
    std::map<uint8_t, StreamClock> m_clocks;   // per elementary stream

    bool m_handOver = false;
    // Let through, held back: packs from its bound on (the second of the
    // latest and the one before it) and at most kMaxHeldBytes.
    HeldQueue m_tail;
    // The recording begun last, handed over to, until it is known where it
    // starts (see Decide).
    struct Incoming {
        bool deciding = false;
        int64_t after = 0;        // the time of the last picture taken before it
        HeldQueue packets;        // its packets so far (bounded by the gate: see PruneIncoming)
        size_t prunedAt = 0;      // the packets' bytes after PruneIncoming last ran
        uint8_t kinds = 0;        // the kinds of stream of its packs
        uint64_t candidate = HeldQueue::kNoSeq;   // the last key frame among them (its place); kNoSeq: none
        // Nothing is being decided (`after` stays for the last decision's account).
        void Reset() {
            deciding = false;
            packets.Clear();
            prunedAt = 0;
            kinds = 0;
            candidate = HeldQueue::kNoSeq;
        }
    };
    Incoming m_incoming;
    // Room of packets sent, for those held next (at most this much of it).
    static constexpr size_t kMaxSpareBytes = size_t(8) << 20;
    std::vector<std::vector<uint8_t>> m_spare;
    size_t m_spareBytes = 0;

    uint64_t m_frames = 0;
    int64_t m_lastTime = -1;
    int64_t m_recordingLastTime = -1;
    int64_t m_firstFrameMs = -1;
    int64_t m_lastFrameMs = -1;
    uint32_t m_repairs = 0;
    uint64_t m_dropped = 0;
};
