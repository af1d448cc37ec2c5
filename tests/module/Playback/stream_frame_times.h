// SPDX-License-Identifier: GPL-3.0-or-later
// Video frame times of a recorder stream as its packs give them, for tests
// that check what a saved or read stream holds.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "recstream/recstream.h"

namespace kel_test {

// Video frame times (recorder milliseconds) of a recorder stream, from its
// packs; empty when the stream has no header.
inline std::vector<int64_t> StreamFrameTimes(const QByteArray& bytes) {
    std::vector<int64_t> times;
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(bytes.constData(), static_cast<size_t>(bytes.size()), &header)) return times;
    recstream::PacketScanner scanner(header.startTime, false);
    scanner.Feed(bytes.constData() + 40, static_cast<size_t>(bytes.size()) - 40);
    scanner.Finish();
    recstream::Packet packet;
    while (scanner.Next(&packet)) {
        for (const recstream::Pes& pes : packet.pes)
            if (pes.streamId == recstream::kStreamVideo && pes.hasPts)
                times.push_back(int64_t(header.startTime) * 1000 + int64_t(pes.pts / 90));
    }
    return times;
}

}  // namespace kel_test
