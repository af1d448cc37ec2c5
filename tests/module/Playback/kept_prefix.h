// SPDX-License-Identifier: GPL-3.0-or-later
// What a save that could not finish keeps: the first pictures of its source,
// whole, in order, each at its recorder time, and a name that says so.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

#include "module/Playback/stream_frame_times.h"
#include "platform/fallowin/mp4_probe.h"
#include "kel_test/test_support.h"
#include "storage/CommonHelpers.h"

namespace kel_test {

// Decodes the incomplete file `kept` (converted to .mp4 or a recorder stream
// in its .mp4 name) and checks it against its source, whose pictures
// `source` decoded and `pictures` timed: it holds the source's first
// pictures, fewer than all, each at its time, and is named
// "ch01_<first second>_<last second>_partial.mp4". Returns how many it
// holds (0 when it could not be read).
inline size_t ExpectKeptPrefix(const QString& kept, const QString& name, bool converted, const Mp4Probe& source,
                               const std::vector<int64_t>& pictures) {
    const Mp4Probe probe = ProbeMp4(kept.toStdString(), true, !converted);
    EXPECT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    const size_t held = probe.pictureHashes.size();
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, pictures.size());
    if (!probe.opened || held == 0 || held > pictures.size() || held > source.pictureHashes.size()) return 0;
    EXPECT_EQ(probe.pictureHashes, std::vector<uint64_t>(source.pictureHashes.begin(),
                                                         source.pictureHashes.begin() + static_cast<long>(held)));
    if (converted) {
        const int64_t created = CreationSeconds(probe.creationTime);
        EXPECT_EQ(created * 1000 + std::llround(probe.firstTime * 1000), pictures.front());
        EXPECT_EQ(created * 1000 + std::llround(probe.lastTime * 1000), pictures[held - 1]);
        // The container says as much: its length is that of the pictures kept
        // (the source's pictures come at a steady rate).
        EXPECT_EQ(probe.logErrors, 0);
        EXPECT_NEAR(probe.duration, held * (pictures[1] - pictures[0]) / 1000.0, 0.05);
    } else {
        EXPECT_EQ(StreamFrameTimes(ReadFile(kept)),
                  std::vector<int64_t>(pictures.begin(), pictures.begin() + static_cast<long>(held)));
    }
    EXPECT_EQ(name, QStringLiteral("ch01_%1_%2_partial.mp4")
                        .arg(QString::fromStdString(TimeToString(time_t(pictures.front() / 1000))),
                             QString::fromStdString(TimeToString(time_t(pictures[held - 1] / 1000)))));
    return held;
}

}  // namespace kel_test
