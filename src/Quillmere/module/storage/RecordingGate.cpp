// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/RecordingGate.h"

#include <QDebug>

#include <algorithm>

#include "recstream/pack_clock.h"
#include "storage/KelLogging.h"

namespace {

constexpr uint64_t kClockMask = (uint64_t(1) << 33) - 1;   // 33-bit clocks
constexpr int64_t kTicks = recstream::kClockRate;
constexpr size_t kPackHeader = 14;
// A repaired time lies at most this far from where its stream was due.
constexpr uint64_t kRepairReach = kTicks;
// Handing over, the hold is bounded by time for each recording: the last
// two seconds of the earlier one, and of the later one what lies in reach of
// them. So that times that do not move on cannot hold everything, each of
// the two also holds at most this much (two seconds of a stream of 32 MB/s):
// beyond it the earlier one's oldest bytes go on, and the later one is judged
// by the rule of TimeLineResume.h.
constexpr size_t kMaxHeldBytes = size_t(64) << 20;
// The later recording's packets out of reach are let go each time it has
// brought this much more.
constexpr size_t kPruneStep = size_t(4) << 20;

// The kinds of elementary stream a pack carries (HeldPacket::streams).
uint8_t StreamKinds(const recstream::Packet& packet) {
    uint8_t kinds = 0;
    for (const recstream::Pes& pes : packet.pes) {
        const uint8_t id = pes.streamId;
        if (id >= 0xE0 && id <= 0xEF) kinds |= 1;          // pictures
        else if (id >= 0xC0 && id <= 0xDF) kinds |= 2;     // sound
        else if (id == 0xBD) kinds |= 4;                   // private stream 1
        else if (id == 0xBF) kinds |= 8;                   // vehicle data
    }
    return kinds;
}

bool StartCode(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }

// The step of the pictures of a stream of `frameRate`; 0: not known.
uint64_t FrameStep(uint32_t frameRate) { return frameRate > 0 && frameRate <= 240 ? kTicks / frameRate : 0; }

bool IsVideo(uint8_t id) { return id >= 0xE0 && id <= 0xEF; }
bool TimedStream(uint8_t id) { return id == 0xBD || (id >= 0xC0 && id <= 0xEF); }

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

RecordingGate::RecordingGate() : m_tail(kTicks, kTicks, kMaxHeldBytes) {}
RecordingGate::~RecordingGate() = default;

void RecordingGate::ResetCounts() {
    m_frames = 0;
    m_lastTime = -1;
    m_recordingLastTime = -1;
    m_firstFrameMs = -1;
    m_lastFrameMs = -1;
    m_recordingLastTaken = timeline::kNothingTaken;
    m_repairs = 0;
    m_dropped = 0;
    m_handOver = false;
    m_tail.Clear();
    m_incoming.Reset();
}

void RecordingGate::SetSpan(int64_t start, int64_t end) {
    m_nextSpanStart = start;
    m_nextSpanEnd = end;
}

void RecordingGate::Begin(const recstream::StreamHeader* header) {
    m_open = true;
    m_judge = header != nullptr;
    m_header = header ? *header : recstream::StreamHeader{};
    m_spanStart = m_nextSpanStart;
    m_spanEnd = m_nextSpanEnd;
    m_frameTicks = FrameStep(m_header.frameRate);
    m_scanner.reset(new recstream::PacketScanner(m_header.startTime, false));
    m_scr = StreamClock();
    m_shareEnded = false;
    m_clocks.clear();
    m_recordingLastTime = header ? -1 : kNoTime;
    m_recordingLastTaken = timeline::kNothingTaken;
    // A stream whose times are not known is taken as it is.
    m_resume.Begin(header ? m_nextResume : timeline::kNothingTaken);
    m_lastWasPack = false;
    const bool handedOverTo = HandsOverTo(header != nullptr);
    m_incoming.Reset();
    m_incoming.deciding = handedOverTo;
    m_incoming.after = m_nextResume;
}

bool RecordingGate::Feed(const uint8_t* data, size_t size, const Sink& sink) {
    if (!data || size == 0) return true;
    if (!m_open) Begin(nullptr);
    // The scanner keeps the only copy: each packet is handed on from its
    // buffer as soon as it is known to be whole.
    m_scanner->Feed(data, size);
    return TakeScanned(sink);
}

bool RecordingGate::FeedInPlace(uint8_t* data, size_t size, const Sink& sink) {
    if (!data || size == 0) return true;
    if (!m_open) Begin(nullptr);
    m_scanner->FeedInPlace(data, size);
    const bool ok = TakeScanned(sink);
    if (!ok) m_scanner->Keep();   // stopped before the bytes were all handed on
    return ok;
}

bool RecordingGate::TakeScanned(const Sink& sink) {
    while (m_scanner->Next(&m_packet)) {
        if (!Take(m_packet, m_scanner->LastPacketBytes(), sink)) return false;
    }
    return true;
}

bool RecordingGate::End(const Sink& sink) {
    if (!m_open) return true;
    m_open = false;
    m_scanner->Finish();
    // No more bytes come: the packets left all stay where they lie in the
    // scanner's buffer until it goes.
    std::vector<recstream::Packet> rest;
    std::vector<uint8_t*> restBytes;
    while (m_scanner->Next(&m_packet)) {
        rest.push_back(m_packet);
        restBytes.push_back(m_scanner->LastPacketBytes());
    }

    // What follows the last pack and starts like a pack or a PES of it is
    // the cut remains of the recording's end; when a PES was cut, the pack
    // it belongs to is no whole pack either.
    size_t keep = rest.size();
    size_t lastPack = rest.size();
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i].kind == recstream::kPacketPack) lastPack = i;
    const bool afterPack = lastPack < rest.size() || m_lastWasPack;
    const size_t firstJunk = lastPack == rest.size() ? 0 : lastPack + 1;
    if (afterPack && firstJunk < rest.size() && rest[firstJunk].kind == recstream::kPacketJunk) {
        const uint8_t* b = restBytes[firstJunk];
        const size_t n = rest[firstJunk].size;
        static const uint8_t kPrefix[3] = {0, 0, 1};
        if (b && std::equal(b, b + std::min<size_t>(n, 3), kPrefix)) {
            keep = firstJunk;
            // A stream id after the prefix: one of the pack's PES was cut.
            const bool packCut = n >= 4 && b[3] != 0xBA;
            if (packCut && lastPack < rest.size()) keep = lastPack;
        }
    }
    bool ok = true;
    size_t dropped = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i < keep) {
            if (!Take(rest[i], restBytes[i], sink)) ok = false;
        } else {
            dropped += rest[i].size;
        }
    }
    if (m_incoming.deciding && AddsNothing() && !m_tail.Empty()) {
        // Handed over to, it ended before its first picture later than the
        // last one taken and adds nothing (a copy that holds less than its
        // record says): the seconds held back stay held, so that the next
        // recording of the moments after them is handed over to as this one
        // would have been.
        qCDebug(lcKelStorage, "RecordingGate::End the recording handed over to adds nothing: the last seconds stay held");
        m_incoming.Reset();
    } else if (m_incoming.deciding && !Decide(true, sink)) {
        // Handed over to, it brought nothing later than the last picture taken.
        ok = false;
    }
    m_dropped += dropped;
    if (dropped)
        qCDebug(lcKelStorage, "RecordingGate::End the recording ends inside a pack: its last %u bytes are left out",
                static_cast<unsigned>(dropped));
    m_scanner.reset();
    return ok;
}

bool RecordingGate::Take(const recstream::Packet& packet, uint8_t* bytes, const Sink& sink) {
    const size_t size = packet.size;
    if (size == 0) return true;
    if (!bytes) return false;   // cannot happen: every packet lies in the scanner's buffer or in the bytes fed
    m_lastWasPack = packet.kind == recstream::kPacketPack;
    NoteHeader(packet, bytes);
    if (m_shareEnded) {
        m_dropped += size;   // after the recording's end: not its own
        return true;
    }
    HeldPacket held;
    if (packet.kind == recstream::kPacketPack && size >= kPackHeader) {
        if (!ReadPack(packet, bytes, &held)) {
            m_dropped += size;
            return true;
        }
        if (m_incoming.deciding) return TakeIncoming(std::move(held), bytes, size, sink);
        if (m_judge && !m_resume.Take(held.ticks, held.key, held.stamped)) {
            // A moment taken already: the recording reached it all the same.
            m_recordingLastTime = held.time;
            return true;
        }
    } else if (packet.kind == recstream::kPacketJunk && m_resume.Judging() && !m_incoming.deciding) {
        return true;   // goes with the packs passed over
    }
    held.taken = true;
    if (!held.pack) {
        const HeldQueue& before = !m_incoming.packets.Empty() ? m_incoming.packets : m_tail;
        held.ticks = !before.Empty() ? before.Back().time : INT64_MIN;
        // Passed over with the packs passed over: bytes that are no pack.
        if (m_incoming.deciding) held.taken = packet.kind != recstream::kPacketJunk || !m_resume.Judging();
    }
    if (m_incoming.deciding) return TakeIncoming(std::move(held), bytes, size, sink);
    if (m_handOver && m_judge) {
        CopyIn(&held, bytes, size);
        Count(held);
        return Hold(std::move(held), sink);
    }
    Count(held);
    if (!m_tail.Empty() && !Release(sink)) return false;
    return sink(bytes, size);
}

void RecordingGate::NoteHeader(const recstream::Packet& packet, const uint8_t* bytes) {
    recstream::StreamHeader inStream;
    if (packet.kind == recstream::kPacketHeader ||
        (packet.kind == recstream::kPacketJunk && recstream::ParseHeader(bytes, packet.size, &inStream))) {
        // A header inside the stream begins another recording, its clocks
        // from its own start.
        m_scr = StreamClock();
        m_clocks.clear();
        m_shareEnded = false;
    }
    if (packet.kind == recstream::kPacketHeader && !m_judge) {
        // The header came in the stream itself: the times are known now.
        recstream::StreamHeader header;
        if (recstream::ParseHeader(bytes, packet.size, &header)) {
            m_header = header;
            m_judge = true;
            m_frameTicks = FrameStep(header.frameRate);
            m_recordingLastTime = -1;
            m_resume.Begin(m_nextResume);
        }
    }
}

bool RecordingGate::ReadPack(const recstream::Packet& packet, uint8_t* pack, HeldPacket* held) {
    bool stamped = false;
    uint64_t frameTicks = 0;
    Judge(pack, packet.size, &stamped, &frameTicks);
    if (m_shareEnded) return false;
    const uint64_t scr = recstream::ReadPackClock(pack + 4);
    held->pack = true;
    held->time = static_cast<int64_t>(m_header.startTime) + static_cast<int64_t>(scr / kTicks);
    // A picture is judged by its own time, any other pack by its clock.
    held->ticks = timeline::PackTicks(m_header.startTime, stamped ? frameTicks : scr);
    held->key = timeline::StartsKeyFrame(packet);
    held->streams = StreamKinds(packet);
    held->stamped = stamped;
    held->frameTicks = frameTicks;
    for (const recstream::Pes& pes : packet.pes) {
        held->video = held->video || IsVideo(pes.streamId);
        held->frame = held->frame || (IsVideo(pes.streamId) && pes.hasPts);
    }
    return true;
}

bool RecordingGate::TakeIncoming(HeldPacket&& held, const uint8_t* bytes, size_t size, const Sink& sink) {
    CopyIn(&held, bytes, size);
    if (!held.pack) {
        m_incoming.packets.Push(held.ticks, size, std::move(held), false);
        return true;
    }
    // Judged both ways until the first picture later than the last one taken
    // shows where the recording starts.
    held.taken = !m_resume.Judging() || m_resume.Take(held.ticks, held.key, held.stamped);
    m_recordingLastTime = held.time;   // the recording reached it
    const bool later = held.stamped && held.ticks > m_incoming.after;
    const bool key = held.key;
    m_incoming.kinds |= held.streams;
    const uint64_t seq = m_incoming.packets.Push(held.ticks, size, std::move(held), false);
    if (key) m_incoming.candidate = seq;
    if (later) return Decide(false, sink);
    if (m_incoming.packets.Bytes() >= m_incoming.prunedAt + kPruneStep) PruneIncoming();
    return m_incoming.packets.Bytes() > kMaxHeldBytes ? Decide(true, sink) : true;
}

void RecordingGate::Count(const HeldPacket& packet) {
    if (!packet.pack) return;
    if (packet.frame) ++m_frames;
    if (!m_judge) return;
    m_lastTime = packet.time;
    m_recordingLastTime = packet.time;
    // The time line goes on after its last picture (a pack of sound may run
    // ahead of it).
    if (packet.stamped || m_recordingLastTaken == timeline::kNothingTaken) m_recordingLastTaken = packet.ticks;
    if (packet.stamped) {
        // Pictures may come out of their time order (a picture that others
        // refer to comes first): the span is the least and the greatest.
        const int64_t ms = static_cast<int64_t>(m_header.startTime) * 1000 +
                           static_cast<int64_t>(packet.frameTicks / (kTicks / 1000));
        if (m_firstFrameMs < 0 || ms < m_firstFrameMs) m_firstFrameMs = ms;
        if (ms > m_lastFrameMs) m_lastFrameMs = ms;
    }
}

bool RecordingGate::Hold(HeldPacket&& packet, const Sink& sink) {
    // The second of the latest pack and the one before it are held (the
    // queue's bound: a step of a second, a window of one more); bytes that
    // are no pack borrow the time of the one before them.
    const int64_t ticks = packet.ticks;
    const size_t size = packet.bytes.size();
    const bool pack = packet.pack;
    m_tail.Push(ticks, size, std::move(packet), pack);
    // What goes on is no longer held back: the hand-over reaches no further.
    return m_tail.ReleaseDue([&](HeldPacket& p) { return Send(p, sink); });
}

bool RecordingGate::Send(HeldPacket& packet, const Sink& sink) {
    const bool ok = sink(packet.bytes.data(), packet.bytes.size());
    // Its room serves a packet held later: holding every pack of a save
    // costs no allocation (nor fresh pages) for each.
    const size_t room = packet.bytes.capacity();
    if (m_spareBytes + room <= kMaxSpareBytes) {
        m_spareBytes += room;
        m_spare.push_back(std::move(packet.bytes));
        packet.bytes.clear();
    }
    return ok;
}

void RecordingGate::CopyIn(HeldPacket* held, const uint8_t* bytes, size_t size) {
    if (!m_spare.empty()) {
        held->bytes = std::move(m_spare.back());
        m_spare.pop_back();
        m_spareBytes -= held->bytes.capacity();
    }
    held->bytes.assign(bytes, bytes + size);
}

bool RecordingGate::Commit(HeldPacket&& packet, const Sink& sink) {
    Count(packet);
    if (m_handOver && m_judge) return Hold(std::move(packet), sink);
    return Send(packet, sink);
}

bool RecordingGate::Release(const Sink& sink) {
    bool ok = true;
    if (m_incoming.deciding && !Decide(true, sink)) ok = false;
    // After a refusal the rest is let go unsent.
    const bool flushed = m_tail.Flush([&](HeldPacket& p) { return ok && Send(p, sink); });
    return ok && flushed;
}

bool RecordingGate::AddsNothing() const {
    for (const HeldQueue::Item& item : m_incoming.packets.Items())
        if (item.payload.pack && item.payload.taken) return false;
    return true;
}

void RecordingGate::PruneIncoming() {
    // What can still be of use: the packets taken by the rule of
    // TimeLineResume.h, those in reach of the seconds held back, and all
    // from a key frame in reach on (see Decide).
    const HeldQueue::Item* key = m_incoming.packets.Find(m_incoming.candidate);
    const int64_t reach = m_tail.Bound();
    const uint64_t keptFrom = key && key->time >= reach ? m_incoming.candidate : HeldQueue::kNoSeq;
    m_incoming.packets.Remove([&](const HeldQueue::Item& item) {
        return !item.payload.taken && item.time < reach && item.seq < keptFrom;
    });
    m_incoming.prunedAt = m_incoming.packets.Bytes();
}

bool RecordingGate::Decide(bool ended, const Sink& sink) {
    // The later recording's last key frame at or before its first picture
    // later than the last one taken, where the seconds held back reach it.
    const HeldQueue::Item* key = m_incoming.packets.Find(m_incoming.candidate);
    const bool keyHeld = !ended && key && key->time >= m_tail.Bound();
    const int64_t dropFrom = keyHeld ? key->time : INT64_MAX;
    const uint64_t keySeq = m_incoming.candidate;
    const uint8_t supplied = m_incoming.kinds;
    std::deque<HeldQueue::Item> incoming = m_incoming.packets.TakeAll();
    m_incoming.Reset();
    // The earlier recording's packs first: of those of the moments the later
    // one gives from its key frame on, the packs of the streams it brings
    // again are dropped; sound or vehicle data it lacks stay.
    const auto broughtAgain = [supplied](const HeldPacket& p) { return (p.streams & ~supplied) == 0; };
    for (const HeldPacket& p : m_tail.DropFrom(dropFrom, broughtAgain))
        if (p.pack && p.frame) --m_frames;
    bool ok = m_tail.Flush([&](HeldPacket& p) { return Send(p, sink); });
    if (keyHeld && dropFrom <= m_incoming.after)
        qCDebug(lcKelStorage,
                "RecordingGate: the recording handed over to starts at its key frame %.3f s before the last picture "
                "taken; the earlier one's pictures from there are left out",
                double(m_incoming.after - dropFrom) / kTicks);
    // Where the later recording starts.
    if (ok && !sink(nullptr, 0)) ok = false;
    if (keyHeld) {
        m_resume.Begin(timeline::kNothingTaken);   // nothing passed over is missing
        // From its key frame on; what it puts ahead of that picture for the
        // key frame's moment and later (its stream's system header, its
        // vehicle data of that second: packs of no picture) goes with it, as
        // the earlier one's packs of those moments were dropped.
        for (HeldQueue::Item& item : incoming) {
            const HeldPacket& p = item.payload;
            if (item.seq < keySeq && !(p.pack && !p.video && p.ticks >= dropFrom)) continue;
            if (ok && !Commit(std::move(item.payload), sink)) ok = false;
        }
    } else {
        for (HeldQueue::Item& item : incoming)
            if (ok && item.payload.taken && !Commit(std::move(item.payload), sink)) ok = false;
    }
    return ok;
}

bool RecordingGate::InSpan(uint64_t ticks) const {
    const int64_t t = static_cast<int64_t>(m_header.startTime) + static_cast<int64_t>(ticks / kTicks);
    const int64_t from = m_spanStart != kNoTime ? m_spanStart : static_cast<int64_t>(m_header.startTime);
    if (t < from - kSpanSlackSeconds) return false;
    return m_spanEnd == kNoTime || t <= m_spanEnd + kSpanSlackSeconds;
}

uint64_t RecordingGate::Repair(uint64_t damaged, uint64_t expected, bool* oneBit) const {
    // One flipped bit is the usual damage: undone, the time is exact again
    // (which an enciphered frame needs, its cipher being keyed by it).
    uint64_t best = expected & kClockMask;
    uint64_t bestDistance = kRepairReach + 1;
    if (oneBit) *oneBit = false;
    for (int bit = 0; bit < 33; ++bit) {
        const uint64_t candidate = damaged ^ (uint64_t(1) << bit);
        const uint64_t d = Distance(candidate, expected);
        if (d < bestDistance && InSpan(candidate)) {
            best = candidate;
            bestDistance = d;
            if (oneBit) *oneBit = true;
        }
    }
    return best;
}

uint64_t RecordingGate::SpanStartTicks() const {
    return m_spanStart != kNoTime && m_spanStart > static_cast<int64_t>(m_header.startTime)
               ? static_cast<uint64_t>(m_spanStart - static_cast<int64_t>(m_header.startTime)) * kTicks
               : 0;
}

void RecordingGate::Judge(uint8_t* pack, size_t size, bool* hasFrame, uint64_t* frameTicks) {
    *hasFrame = false;
    if (!m_judge) return;
    uint64_t firstStamp = 0;
    const bool haveStamp = JudgeStamps(pack, size, hasFrame, frameTicks, &firstStamp);
    JudgeClock(pack, haveStamp, firstStamp);
}

bool RecordingGate::JudgeStamps(uint8_t* pack, size_t size, bool* hasFrame, uint64_t* frameTicks,
                                uint64_t* firstStamp) {
    const uint64_t scr = recstream::ReadPackClock(pack + 4);
    bool haveStamp = false;
    size_t pos = kPackHeader + (pack[13] & 0x07);
    while (pos + 6 <= size && StartCode(pack + pos)) {
        const uint8_t id = pack[pos + 3];
        if (id == 0xB9) {
            pos += 4;
            continue;
        }
        if (id == 0xBA) break;
        const size_t end = pos + 6 + (size_t(pack[pos + 4]) << 8 | pack[pos + 5]);
        if (end > size) break;
        if (TimedStream(id) && pos + 14 <= end && (pack[pos + 6] & 0xC0) == 0x80 && (pack[pos + 7] & 0x80) &&
            pack[pos + 8] >= 5) {
            const uint64_t stamp = JudgeStamp(id, pack + pos + 9, scr);
            if (IsVideo(id) && !*hasFrame) {
                *hasFrame = true;
                *frameTicks = stamp;
            }
            if (!haveStamp) *firstStamp = stamp;
            haveStamp = true;
        }
        pos = end;
    }
    return haveStamp;
}

uint64_t RecordingGate::JudgeStamp(uint8_t id, uint8_t* field, uint64_t scr) {
    uint64_t stamp = recstream::ReadTimeStamp(field);
    StreamClock& clock = m_clocks[id];
    if (!InSpan(stamp)) {
        uint64_t expected = InSpan(scr) ? scr : SpanStartTicks();
        if (clock.known) expected = clock.last + (clock.step ? clock.step : IsVideo(id) ? m_frameTicks : 0);
        const uint64_t repaired = Repair(stamp, expected);
        qCDebug(lcKelStorage,
                "RecordingGate: damaged time stamp of stream 0x%02X at %.3f s of the recording, outside its "
                "span: taken as %.3f s",
                id, double(stamp) / kTicks, double(repaired) / kTicks);
        recstream::WriteTimeStamp(field, repaired);
        stamp = repaired;
        ++m_repairs;
    }
    if (clock.known && stamp > clock.last) clock.step = stamp - clock.last;
    clock.last = stamp;
    clock.known = true;
    return stamp;
}

void RecordingGate::JudgeClock(uint8_t* pack, bool haveStamp, uint64_t firstStamp) {
    uint64_t scr = recstream::ReadPackClock(pack + 4);
    if (!InSpan(scr)) {
        // The pack clock runs just ahead of the frames it carries.
        uint64_t expected = haveStamp ? firstStamp : m_scr.known ? m_scr.last + m_scr.step : SpanStartTicks();
        bool oneBit = false;
        uint64_t repaired = Repair(scr, expected, &oneBit);
        if (!oneBit && m_scr.known) {
            // No damage of one bit: a pack of another time (what an older
            // recording left behind in a file used again) ends the
            // recording's share here.
            qCDebug(lcKelStorage,
                    "RecordingGate: pack clock at %.3f s of the recording lies outside its span: the recording ends "
                    "at %.3f s",
                    double(scr) / kTicks, double(m_scr.last) / kTicks);
            m_shareEnded = true;
            return;
        }
        if (m_scr.known && repaired < m_scr.last) repaired = m_scr.last;
        qCDebug(lcKelStorage,
                "RecordingGate: damaged pack clock at %.3f s of the recording, outside its span: taken as %.3f s",
                double(scr) / kTicks, double(repaired) / kTicks);
        recstream::WritePackClock(pack + 4, repaired);
        scr = repaired;
        ++m_repairs;
    }
    if (m_scr.known && scr < m_scr.last) {
        // The pack clocks of a recording never go back: what follows is older
        // data left in the file (a file used again without being cleared),
        // not the recording's own.
        qCDebug(lcKelStorage,
                "RecordingGate: pack clock goes back from %.3f s to %.3f s of the recording: the recording ends there",
                double(m_scr.last) / kTicks, double(scr) / kTicks);
        m_shareEnded = true;
        return;
    }
    if (m_scr.known && scr > m_scr.last) m_scr.step = scr - m_scr.last;
    m_scr.last = scr;
    m_scr.known = true;
}
