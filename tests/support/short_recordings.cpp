// SPDX-License-Identifier: GPL-3.0-or-later
#include "kel_test/short_recordings.h"

#include "recmedia/encoder.h"
#include "recmedia/track.h"
#include "storage/CommonHelpers.h"

namespace kel_test {

std::string RecorderFileName(uint32_t start, uint32_t end, int channel) {
    // The end given is the exclusive one: WriteGappedRecordings passes start + seconds, so start
    // 100 with 3 seconds gives the end 103 in the name.
    return TimeToString(start) + "_" + TimeToString(end) + "_" + std::to_string(channel) + ".mp4";
}

::testing::AssertionResult Encode(const ShortRecording& rec) {
    recmedia::RecordingSpec spec;
    spec.channel = rec.channel;
    spec.start = rec.start;
    spec.seconds = rec.seconds;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    spec.seed = rec.seed;
    spec.fastRepeat = rec.fastRepeat;
    // The vehicle track covers the same seconds as the pictures.
    if (rec.track) spec.track = recmedia::MakeTrack(1, rec.start, rec.seconds);
    spec.path = rec.path;
    std::string error;
    // A failure names the path, so a test that encodes several files shows which one failed.
    if (recmedia::EncodeRecording(spec, &error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << rec.path << ": " << error;
}

std::unique_ptr<APT_QMR::CSingleFile> ListedFile(const ShortRecording& rec, const std::string& disk, uint32_t size) {
    // The listed end is inclusive: start 100 with 3 seconds lists 100 to 102, one less than the
    // end in the file name.
    return std::make_unique<APT_QMR::CSingleFile>(rec.path, disk, size, rec.start, rec.start + rec.seconds - 1, 0,
                                                  "DVR", rec.channel);
}

std::vector<ShortRecording> WriteGappedRecordings(const std::string& folder, int channel, uint32_t t, uint32_t firstSeed,
                                                  bool track) {
    std::vector<ShortRecording> out;
    const auto starts = GappedStarts(t);
    for (size_t i = 0; i < starts.size(); ++i) {
        ShortRecording rec;
        rec.channel = channel;
        rec.start = starts[i];
        rec.seconds = kGappedSeconds;
        // Each of the three recordings gets its own seed, so their pictures differ.
        rec.seed = firstSeed + static_cast<uint32_t>(i);
        rec.track = track;
        rec.path = folder + "/" + RecorderFileName(rec.start, rec.start + rec.seconds, channel);
        // A failed encode is added to the test, but the loop goes on, so all three records are
        // returned.
        EXPECT_TRUE(Encode(rec));
        out.push_back(rec);
    }
    return out;
}

}  // namespace kel_test
