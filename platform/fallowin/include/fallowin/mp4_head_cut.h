// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts the head of a converted .mp4 file down to the media data that reached
// the disk. A converted file is its head (the "ftyp" box, the movie box
// "moov", filling, and the header of the media data box "mdat"), then the
// media data. When the disk fills up while the media data is written, only
// its first part is on the disk: the head, made once the transform stops,
// still describes every sample. Cut, it describes only the samples whose
// bytes lie wholly in the first `bodyLimit` bytes of the media data, each
// track's samples from its first on, and the durations follow. The head
// keeps its size (a "free" box takes up what the tables give up), so every
// chunk offset stays where it points.
#include <cstdint>
#include <vector>

namespace fallowin {

struct Mp4HeadCut {
    // Bytes of the media data the samples kept use (the file's body is cut
    // to them).
    uint64_t bodyBytes = 0;
    // Video samples kept; the time from the earliest to the latest of them
    // (their presentation times), in milliseconds.
    uint32_t videoSamples = 0;
    int64_t videoSpanMs = 0;
};

// False when the head does not parse, or keeps no video sample.
bool CutMp4Head(const std::vector<uint8_t>& head, uint64_t bodyLimit, std::vector<uint8_t>* out, Mp4HeadCut* cut);

}  // namespace fallowin
