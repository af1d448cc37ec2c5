// SPDX-License-Identifier: GPL-3.0-or-later
#include "demux.h"

#include <cstring>

#include "recstream/pack_clock.h"

namespace vintrel {

namespace {
using recstream::ReadTimeStamp;
inline bool IsStartCode(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }
inline bool IsHeaderMagic(const uint8_t* p) { return p[0] == 'Q' && p[1] == 'R' && p[2] == 'S' && p[3] == '1'; }
constexpr size_t kStreamHeaderSize = 40;
}  // namespace

void PsDemux::Reset() {
    m_buf.clear();
    m_pos = 0;
}

void PsDemux::Feed(const uint8_t* data, size_t size) {
    if (!data || size == 0) return;
    // Compaction runs only once the consumed prefix is at least half the buffer or over 1 MiB, so
    // the erase cost is spread over many feeds. Both the erase and the insert can move the bytes,
    // so the data pointer of any unit handed out before this call is no longer valid.
    if (m_pos > 0 && (m_pos >= m_buf.size() / 2 || m_pos > (1u << 20))) {
        m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos = 0;
    }
    m_buf.insert(m_buf.end(), data, data + size);
}

// Moves to the next start code with a stream id this reader knows; false
// when the buffer holds none (keeps up to 3 bytes that may begin one).
bool PsDemux::Resync() {
    const uint8_t* base = m_buf.data();
    const size_t end = m_buf.size();
    // Starting one past the current position makes sure a failed start code at m_pos cannot be
    // found again.
    size_t i = m_pos + 1;  // the current position is no valid start
    while (i + 3 < end) {
        // Stops 3 bytes short of the end, so any zero found still has the id byte at i + 3 inside
        // the buffer.
        const void* hit = std::memchr(base + i, 0, end - 3 - i);
        if (!hit) break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - base);
        // Every id from 0xB9 up is taken: program end, pack header, system streams and all PES
        // streams.
        if (base[i + 1] == 0 && base[i + 2] == 1 && base[i + 3] >= 0xB9) {
            m_pos = i;
            return true;
        }
        ++i;
    }
    // Keeps the last 3 bytes, so a start code cut by the end of this feed is found once more bytes
    // arrive; m_pos never moves backwards.
    if (end > 3 && end - 3 > m_pos) m_pos = end - 3;
    return false;
}

bool PsDemux::Next(PesUnit* out) {
    for (;;) {
        size_t avail = m_buf.size() - m_pos;
        // Fewer than 4 bytes cannot hold a start code or the header magic: wait for more data.
        if (avail < 4) return false;
        const uint8_t* p = m_buf.data() + m_pos;
        if (IsHeaderMagic(p)) {  // the next recording of a joined file
            // The header is handed out only when all 40 of its bytes are buffered.
            if (avail < kStreamHeaderSize) return false;
            PesUnit u;
            u.streamId = kUnitStreamHeader;
            u.data = p;
            u.size = kStreamHeaderSize;
            u.pack = m_packs;
            m_pos += kStreamHeaderSize;
            // The clock of the earlier recording does not apply to the next one; the pack count
            // keeps rising across recordings.
            m_scr = 0;
            *out = u;
            return true;
        }
        if (!IsStartCode(p) || p[3] < 0xB9) {
            if (!Resync()) return false;
            continue;
        }
        uint8_t id = p[3];
        if (id == 0xB9) {  // program end
            m_pos += 4;
            continue;
        }
        if (id == 0xBA) {  // pack header
            if (avail < 14) return false;
            // MPEG-2 marks bits '01' at the top of the byte after the start code; MPEG-1 uses
            // '0010' there.
            if ((p[4] & 0xC0) == 0x40) {  // MPEG-2
                m_scr = recstream::ReadPackClock(p + 4);
                ++m_packs;
                // 14 fixed bytes plus the stuffing count in the low 3 bits of byte 13: 0xFB gives
                // 3 stuffing bytes, 17 in all.
                size_t len = 14 + (p[13] & 0x07);
                if (avail < len) return false;
                m_pos += len;
            } else if ((p[4] & 0xF0) == 0x20) {  // MPEG-1 pack
                if (avail < 12) return false;
                m_scr = ReadTimeStamp(p + 4);
                ++m_packs;
                m_pos += 12;
            } else {
                // An unknown pack layout: only the start code is passed over, and the next call
                // resyncs.
                m_pos += 4;
            }
            continue;
        }
        if (avail < 6) return false;
        // The 16-bit packet length counts the bytes after the 6-byte prefix: 0x07 0xEC gives 2028
        // + 6 = 2034.
        size_t len = 6 + (size_t(p[4]) << 8 | p[5]);
        if (avail < len) return false;
        if (id == 0xBB || id == 0xBC || id == 0xBE || id == 0xF0 || id == 0xF1 || id == 0xFF) {
            m_pos += len;  // system header, map, padding, ... : skipped
            continue;
        }
        PesUnit u;
        u.streamId = id;
        u.scr = m_scr;
        u.pack = m_packs;
        if (id == 0xBF) {  // private_stream_2: no header extension
            u.data = p + 6;
            u.size = len - 6;
        } else if (len >= 9 && (p[6] & 0xC0) == 0x80) {
            size_t hlen = p[8];
            if (9 + hlen > len) {
                // The stated header does not fit inside the packet: skip the start code only and
                // search again from inside it.
                m_pos += 4;  // malformed: resync inside
                continue;
            }
            // The PTS flag is set and there are at least the 5 bytes that hold it.
            if ((p[7] & 0x80) && hlen >= 5) {
                u.hasPts = true;
                u.pts = ReadTimeStamp(p + 9);
            }
            u.data = p + 9 + hlen;
            u.size = len - 9 - hlen;
        } else {
            m_pos += len;  // MPEG-1 style PES: not written by recorders
            continue;
        }
        // The unit's data points into the buffer and stays valid only until the next Feed or
        // Reset.
        m_pos += len;
        *out = u;
        return true;
    }
}

}  // namespace vintrel
