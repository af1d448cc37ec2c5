// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/TimeLineResume.h"

#include "recstream/recstream.h"

#include <algorithm>

namespace timeline {

bool StartsKeyFrame(const recstream::Packet& packet) {
    if (packet.kind != recstream::kPacketPack) return false;
    if (packet.systemHeader) return true;
    for (const recstream::Pes& pes : packet.pes)
        if (pes.streamId >= 0xE0 && pes.streamId <= 0xEF && pes.hasPts && pes.keyFrame) return true;
    return false;
}

bool CarriesPicture(const recstream::Packet& packet) {
    for (const recstream::Pes& pes : packet.pes)
        if (pes.streamId >= 0xE0 && pes.streamId <= 0xEF && pes.hasPts) return true;
    return false;
}

uint64_t PictureOrPackClock(const recstream::Packet& packet) {
    for (const recstream::Pes& pes : packet.pes)
        if (pes.streamId >= 0xE0 && pes.streamId <= 0xEF && pes.hasPts) return pes.pts;
    return packet.scr;
}

void ResumeRule::Begin(int64_t after) {
    m_after = after;
    m_judging = after != kNothingTaken;
    m_passed = 0;
    m_passedPictures = 0;
    m_lost = 0;
}

bool ResumeRule::Take(int64_t ticks, bool key, bool picture) {
    if (!m_judging) return true;
    // Sound and other data: new when later than the last picture taken
    // while no picture was passed over; else they go with the pictures
    // passed over.
    if (!picture) {
        if (ticks > m_after && m_passedPictures == 0) {
            m_judging = false;
            return true;
        }
        ++m_passed;
        return false;
    }
    if (ticks > m_after && (m_passedPictures == 0 || key)) {
        m_judging = false;   // from here on the recording is new
        return true;
    }
    ++m_passed;
    ++m_passedPictures;
    if (ticks > m_after) ++m_lost;   // a picture of a moment not taken before: a gap
    return false;
}

ResumeFilter::ResumeFilter() = default;
ResumeFilter::~ResumeFilter() = default;

void ResumeFilter::Begin(uint32_t startTime, int64_t after, bool fromKey) {
    m_rule.Begin(after);
    m_deciding = fromKey && m_rule.Judging();
    m_after = after;
    m_keyOffset = UINT64_MAX;
    m_takeOffset = UINT64_MAX;
    m_startTime = startTime;
    m_held.clear();
    m_heldOffset = 0;
    m_out.clear();
    if (m_rule.Judging()) {
        m_scanner.reset(new recstream::PacketScanner(startTime, false));
    } else {
        m_scanner.reset();
    }
}

const uint8_t* ResumeFilter::Feed(const uint8_t* data, size_t* size) {
    if (!Judging() || !m_scanner || !data || *size == 0) return data;
    m_held.insert(m_held.end(), data, data + *size);
    m_scanner->Feed(data, *size);
    m_out.clear();
    auto at = [this](uint64_t offset) { return m_held.begin() + static_cast<std::ptrdiff_t>(offset - m_heldOffset); };
    uint64_t judged = m_heldOffset;   // the bytes before it are judged
    recstream::Packet packet;
    uint64_t scanned = m_heldOffset;
    while (m_deciding && m_scanner->Next(&packet)) {
        scanned = packet.offset + packet.size;
        const bool kept = m_keyOffset != UINT64_MAX || m_takeOffset != UINT64_MAX;
        if (packet.kind == recstream::kPacketHeader && !kept) {
            // Passes at once (after a pack kept, it goes with it).
            m_out.insert(m_out.end(), at(packet.offset), at(packet.offset + packet.size));
            continue;
        }
        if (packet.kind != recstream::kPacketPack) continue;
        const int64_t ticks = PackTicks(m_startTime, PictureOrPackClock(packet));
        const bool key = StartsKeyFrame(packet);
        const bool picture = CarriesPicture(packet);
        if (key) m_keyOffset = packet.offset;
        if (m_rule.Judging() ? m_rule.Take(ticks, key, picture) : true)
            if (m_takeOffset == UINT64_MAX) m_takeOffset = packet.offset;
        if (!picture || ticks <= m_after) continue;
        // The first picture later than `after`: from the last key frame
        // before it, or from where the rule took the recording up if that
        // comes first; else the rule goes on judging.
        m_deciding = false;
        const uint64_t from = std::min(m_keyOffset, m_takeOffset);
        if (from != UINT64_MAX) {
            if (m_keyOffset != UINT64_MAX) m_rule.Begin(kNothingTaken);   // nothing is lost
            m_out.insert(m_out.end(), at(from), m_held.end());
            m_held.clear();
            m_scanner.reset();
            *size = m_out.size();
            return m_out.data();
        }
        judged = packet.offset + packet.size;
    }
    if (m_deciding) {
        // Kept from the last key frame (or the first pack the rule took) on.
        const uint64_t keep = std::min(m_keyOffset, m_takeOffset);
        judged = keep != UINT64_MAX ? keep : scanned;
        m_held.erase(m_held.begin(), at(judged));
        m_heldOffset = judged;
        *size = m_out.size();
        return m_out.data();
    }
    while (m_scanner->Next(&packet)) {
        if (packet.kind == recstream::kPacketPack &&
            m_rule.Take(PackTicks(m_startTime, PictureOrPackClock(packet)), StartsKeyFrame(packet),
                        CarriesPicture(packet))) {
            // Taken: this pack and every byte after it, as they came.
            m_out.insert(m_out.end(), at(packet.offset), m_held.end());
            m_held.clear();
            m_scanner.reset();
            *size = m_out.size();
            return m_out.data();
        }
        // A header met in the stream passes; bytes that are no pack go with
        // the packs passed over.
        if (packet.kind == recstream::kPacketHeader)
            m_out.insert(m_out.end(), at(packet.offset), at(packet.offset + packet.size));
        judged = packet.offset + packet.size;
    }
    m_held.erase(m_held.begin(), at(judged));
    m_heldOffset = judged;
    *size = m_out.size();
    return m_out.data();
}

}  // namespace timeline
