// SPDX-License-Identifier: GPL-3.0-or-later
// The pack clock and the PES time stamps: where their 33 bits lie, what a
// write keeps of the bytes around them, and that the writer's packs read
// back through the scanner with the clocks they were given.
#include "recstream/pack_clock.h"
#include "recstream/recstream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Five = std::array<uint8_t, 5>;

struct ClockCase {
    uint64_t value;
    Five packClock;   // bytes 4 to 8 of a pack header, extension 0
    Five timeStamp;   // a lone PTS (prefix 0010)
};

// Laid out by hand from the bit order of the two fields: each group of bits
// of the value on its own.
const ClockCase kCases[] = {
    {0, {0x44, 0x00, 0x04, 0x00, 0x04}, {0x21, 0x00, 0x01, 0x00, 0x01}},
    {1, {0x44, 0x00, 0x04, 0x00, 0x0C}, {0x21, 0x00, 0x01, 0x00, 0x03}},
    {90000, {0x44, 0x00, 0x16, 0xFC, 0x84}, {0x21, 0x00, 0x05, 0xBF, 0x21}},           // one second
    {0x6000, {0x44, 0x00, 0x07, 0x00, 0x04}, {0x21, 0x00, 0x01, 0xC0, 0x01}},          // bits 14, 13
    {0xF8000, {0x44, 0x00, 0xFC, 0x00, 0x04}, {0x21, 0x00, 0x3F, 0x00, 0x01}},         // bits 19 to 15
    {0x30000000, {0x47, 0x00, 0x04, 0x00, 0x04}, {0x21, 0xC0, 0x01, 0x00, 0x01}},      // bits 29, 28
    {uint64_t(1) << 32, {0x64, 0x00, 0x04, 0x00, 0x04}, {0x29, 0x00, 0x01, 0x00, 0x01}},
    {0x123456789, {0x66, 0x34, 0x57, 0x3C, 0x4C}, {0x29, 0x8D, 0x15, 0xCF, 0x13}},
    {(uint64_t(1) << 33) - 1, {0x7F, 0xFF, 0xFF, 0xFF, 0xFC}, {0x2F, 0xFF, 0xFF, 0xFF, 0xFF}},
};

TEST(PackClock, ReadsAndWritesEveryBitWhereItLies) {
    for (const ClockCase& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(recstream::ReadPackClock(c.packClock.data()), c.value);
        EXPECT_EQ(recstream::ReadTimeStamp(c.timeStamp.data()), c.value);

        Five clock = {0x44, 0x00, 0x04, 0x00, 0x04};   // markers only
        recstream::WritePackClock(clock.data(), c.value);
        EXPECT_EQ(clock, c.packClock);
        Five stamp = {0x21, 0x00, 0x00, 0x00, 0x00};   // prefix and first marker
        recstream::WriteTimeStamp(stamp.data(), c.value);
        EXPECT_EQ(stamp, c.timeStamp);
    }
}

TEST(PackClock, AWriteKeepsMarkersExtensionAndPrefix) {
    for (const ClockCase& c : kCases) {
        SCOPED_TRACE(c.value);
        // A clock extension of 3 and a byte after the field.
        uint8_t clock[6] = {0x44, 0x00, 0x04, 0x00, 0x07, 0xA5};
        recstream::WritePackClock(clock, c.value);
        EXPECT_EQ(clock[0] & 0xC4, 0x44);
        EXPECT_EQ(clock[2] & 0x04, 0x04);
        EXPECT_EQ(clock[4] & 0x07, 0x07);
        EXPECT_EQ(clock[5], 0xA5);
        EXPECT_EQ(recstream::ReadPackClock(clock), c.value);

        // The PTS of a PTS and DTS pair (prefix 0011); markers put back.
        uint8_t stamp[6] = {0x31, 0x00, 0x00, 0x00, 0x00, 0x5A};
        recstream::WriteTimeStamp(stamp, c.value);
        EXPECT_EQ(stamp[0] & 0xF1, 0x31);
        EXPECT_EQ(stamp[2] & 0x01, 0x01);
        EXPECT_EQ(stamp[4] & 0x01, 0x01);
        EXPECT_EQ(stamp[5], 0x5A);
        EXPECT_EQ(recstream::ReadTimeStamp(stamp), c.value);
    }
    // Only the low 33 bits are written.
    Five clock = {0x44, 0x00, 0x04, 0x00, 0x04};
    recstream::WritePackClock(clock.data(), (uint64_t(1) << 33) + 5);
    EXPECT_EQ(recstream::ReadPackClock(clock.data()), 5u);
    Five stamp = {0x21, 0x00, 0x00, 0x00, 0x00};
    recstream::WriteTimeStamp(stamp.data(), (uint64_t(1) << 33) + 5);
    EXPECT_EQ(recstream::ReadTimeStamp(stamp.data()), 5u);
}

TEST(PackClock, TheWritersPacksScanWithTheirClocks) {
    for (const ClockCase& c : kCases) {
        SCOPED_TRACE(c.value);
        const std::vector<uint8_t> pack = recstream::StampOnlyVideoPack(c.value);
        ASSERT_GE(pack.size(), 14u + 9u + 5u);
        EXPECT_EQ(Five({pack[4], pack[5], pack[6], pack[7], pack[8]}), c.packClock);
        EXPECT_EQ(Five({pack[23], pack[24], pack[25], pack[26], pack[27]}), c.timeStamp);
        recstream::PacketScanner scanner(0, false);
        scanner.Feed(pack.data(), pack.size());
        scanner.Finish();
        recstream::Packet packet;
        ASSERT_TRUE(scanner.Next(&packet));
        EXPECT_EQ(packet.kind, recstream::kPacketPack);
        EXPECT_EQ(packet.scr, c.value);
        ASSERT_EQ(packet.pes.size(), 1u);
        EXPECT_TRUE(packet.pes[0].hasPts);
        EXPECT_EQ(packet.pes[0].pts, c.value);
    }
}

}  // namespace
