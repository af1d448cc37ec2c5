// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Short encoded recordings of a channel and their records as a search lists
// them: small pictures (160x120, 10 a second) so a test can write several per
// test, named as a recorder names its files where the reader takes a file's
// span from its name.
#include "storage/SingleFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel_test {

struct ShortRecording {
    int channel = 1;
    uint32_t start = 0;      // recorder second of the first picture
    uint32_t seconds = 3;
    uint32_t seed = 0;       // picture pattern
    bool track = false;      // vehicle data for every second
    bool fastRepeat = false; // one GOP repeated: cheap long recordings
    std::string path;
};

// "<start>_<end>_<channel>.mp4", the times as the storage code writes them.
std::string RecorderFileName(uint32_t start, uint32_t end, int channel);

// Encodes `rec` into rec.path.
::testing::AssertionResult Encode(const ShortRecording& rec);

// The record a search lists for `rec` on `disk`: the seconds of its first
// and its last picture, both included; file type 0, device "DVR".
std::unique_ptr<APT_QMR::CSingleFile> ListedFile(const ShortRecording& rec, const std::string& disk, uint32_t size);

// One channel's three recordings of three seconds: [t, t+3), [t+3, t+6) and,
// after a gap, [t+10, t+13).
constexpr uint32_t kGappedSeconds = 3;
constexpr std::array<uint32_t, 3> GappedStarts(uint32_t t) { return {{t, t + 3, t + 10}}; }

// Writes them into `folder` under their recorder names, with the seeds
// firstSeed, firstSeed + 1 and firstSeed + 2 (any failure is added to the
// test), and returns them in time order.
std::vector<ShortRecording> WriteGappedRecordings(const std::string& folder, int channel, uint32_t t, uint32_t firstSeed,
                                                  bool track = false);

}  // namespace kel_test
