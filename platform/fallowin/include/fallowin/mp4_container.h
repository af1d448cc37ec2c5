// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Converted recordings (.mp4 files the transform wrote) read and cut.
//
// The reader demuxes such a file with libavformat and re-wraps the video (and
// MPEG audio) packets as recorder program-stream packs, so that a container
// file plays through the same decode path as a recorder stream. Times: 90 kHz
// ticks after the file's recorder start.
//
// The cuts copy a span of such a file into a new .mp4 file without decoding,
// written as the transform writes its files. Paths are paths of this machine.
#include <cstdint>
#include <string>
#include <vector>

#include "recstream/recstream.h"

struct AVBSFContext;
struct AVFormatContext;
struct AVPacket;
struct AVRational;

namespace fallowin {

// What reading or cutting a converted file came to.
enum class Mp4Status : uint32_t {
    Ok = 0,
    Param,        // an empty path, a span that ends before it starts
    Unsupported,  // not a converted file, no video track of a codec the recorders write
    FileOpen,     // the file cannot be opened or read to the end of the span
    NoTime,       // no recorder time in the file
    NoMemory,
    Decoder,      // the video's configuration cannot be turned into start codes
    FileWrite,    // the new file could not be written
    NoFrame,      // no picture (or no key frame to start from) in the span
};


class ContainerReader {
public:
    ContainerReader() = default;
    ~ContainerReader();
    ContainerReader(const ContainerReader&) = delete;
    ContainerReader& operator=(const ContainerReader&) = delete;

    // Mp4Status::Ok or why not (not a container, no video stream, no
    // recorder time).
    Mp4Status Open(const std::string& path);
    // The recorder stream header the packs belong to: codec, picture size,
    // frame rate and the recorder second of tick 0.
    const recstream::StreamHeader& Header() const { return m_header; }
    // Ticks of the first and the last video frame; false when the file holds
    // no readable video packet.
    bool FrameSpan(uint64_t* first, uint64_t* last);
    // Moves to the key frame at or before `ticks`.
    bool Seek(uint64_t ticks);
    // Appends the next packet as program-stream bytes; false at the end of
    // the file or when it cannot be read further.
    bool Next(std::vector<uint8_t>* out);

    // Recorder milliseconds of a time stamp of one of the file's streams, as
    // the player shows it.
    static int64_t RecorderMs(const recstream::StreamHeader& header, int64_t ts, const AVRational& timeBase);

private:
    uint64_t Ticks(int64_t ts, int stream) const;
    void AppendPacket(uint8_t streamId, uint64_t pts, const uint8_t* data, size_t size, std::vector<uint8_t>* out);

    AVFormatContext* m_fmt = nullptr;
    AVBSFContext* m_bsf = nullptr;   // H.264 length-prefixed -> start codes
    AVPacket* m_pkt = nullptr;
    int m_video = -1;
    int m_audio = -1;
    bool m_prependConfig = false;    // MPEG-4 Part 2: the configuration goes before every key frame
    recstream::StreamHeader m_header{};
    std::vector<uint8_t> m_frame;
};

// Copies the part of the container file `source` that a clip of the pictures
// shown from `fromMs` to `toMs` (recorder milliseconds) holds into a new .mp4
// file `target` (paths of this machine), without decoding: from the key frame
// at or before the first picture at or after `fromMs` to the last picture at
// or before `toMs` (at least that first picture), with the audio over that
// span. Written as the stream transform library writes its .mp4 files: the
// movie box before the media data, "creation_time" the recorder second of the
// first picture; the time stamps count from that second. Mp4Status::Ok or
// why not; a target that was not finished is removed.
Mp4Status CutContainerFile(const std::string& source, int64_t fromMs, int64_t toMs, const std::string& target);
// The same for a recording that goes on where an earlier one of its time
// line left off: from the first key frame later than `afterMs` (recorder
// milliseconds), with the pictures later than `afterMs` only, to the last
// picture at or before `toMs`, with the audio over that span.
// Mp4Status::NoFrame (and no target) when no key frame later than `afterMs`
// lies at or before `toMs`. `lost` (may be null) receives the pictures later
// than `afterMs`, up to `toMs`, that came before that key frame: moments the
// clip lacks (they could not be decoded without those left out).
Mp4Status CutContainerFileAfter(const std::string& source, int64_t afterMs, int64_t toMs, const std::string& target,
                                uint32_t* lost = nullptr);
// Where such a clip could start without losing a moment: `keyMs` receives
// the time of the last key frame of `source` at or before its first picture
// later than `afterMs` (INT64_MIN when none comes before it), `keyAfter`
// (may be null) whether a key frame later than `afterMs` lies at or before
// `toMs` (where CutContainerFileAfter starts). Mp4Status::NoFrame when no
// picture later than `afterMs` lies at or before `toMs`.
Mp4Status ResumeKeyFrame(const std::string& source, int64_t afterMs, int64_t toMs, int64_t* keyMs, bool* keyAfter);

// The recorder milliseconds of the first and the last picture of the
// converted file `path`, as the player shows them, and the header of the
// stream its packets are re-wrapped into (`header` may be null).
Mp4Status PictureSpan(const std::string& path, int64_t* firstMs, int64_t* lastMs,
                      recstream::StreamHeader* header = nullptr);

}  // namespace fallowin
