// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clocks of a recorder program stream, 33 bits of 90 kHz each: the base
// of a pack's system clock reference (SCR) and the time stamps of its PES
// packets (PTS, DTS). The one place that knows where their bits lie.
//
// Pack clock: the 5 bytes after the pack start code 00 00 01 BA,
//   01 c32 c31 c30 1 c29 c28 | c27..c20 | c19..c15 1 c14 c13 | c12..c5 |
//   c4..c0 1 e8 e7
// (1: marker bits; e: the clock extension, which the recorders leave 0).
// Time stamp: 5 bytes,
//   p p p p t32 t31 t30 1 | t29..t22 | t21..t15 1 | t14..t7 | t6..t0 1
// (p: the prefix, 0010 for a lone PTS).
#include <cstdint>

namespace recstream {

// The clock base of the 5 bytes at `p` (the pack header's bytes 4 to 8).
inline uint64_t ReadPackClock(const uint8_t* p) {
    return (uint64_t(p[0] >> 3) & 0x07) << 30 | uint64_t(p[0] & 0x03) << 28 | uint64_t(p[1]) << 20 |
           uint64_t(p[2] >> 3) << 15 | uint64_t(p[2] & 0x03) << 13 | uint64_t(p[3]) << 5 | uint64_t(p[4] >> 3);
}

// Writes the low 33 bits of `clock` there; the marker bits, the leading 01
// and the extension's bits stay as they are.
inline void WritePackClock(uint8_t* p, uint64_t clock) {
    p[0] = static_cast<uint8_t>((p[0] & 0xC4) | ((clock >> 30) & 0x07) << 3 | ((clock >> 28) & 0x03));
    p[1] = static_cast<uint8_t>(clock >> 20);
    p[2] = static_cast<uint8_t>((p[2] & 0x04) | ((clock >> 15) & 0x1F) << 3 | ((clock >> 13) & 0x03));
    p[3] = static_cast<uint8_t>(clock >> 5);
    p[4] = static_cast<uint8_t>((p[4] & 0x07) | (clock & 0x1F) << 3);
}

// The time stamp of the 5 bytes at `p`.
inline uint64_t ReadTimeStamp(const uint8_t* p) {
    return (uint64_t(p[0] >> 1) & 0x07) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
           uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
}

// Writes the low 33 bits of `stamp` there: the prefix and the first byte's
// marker bit stay as they are, the other two marker bits are set.
inline void WriteTimeStamp(uint8_t* p, uint64_t stamp) {
    p[0] = static_cast<uint8_t>((p[0] & 0xF1) | ((stamp >> 30) & 0x07) << 1);
    p[1] = static_cast<uint8_t>(stamp >> 22);
    p[2] = static_cast<uint8_t>(((stamp >> 15) & 0x7F) << 1 | 0x01);
    p[3] = static_cast<uint8_t>(stamp >> 7);
    p[4] = static_cast<uint8_t>((stamp & 0x7F) << 1 | 0x01);
}

}  // namespace recstream
