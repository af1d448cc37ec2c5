// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "kel_test/test_support.h"
#include "recmedia/encoder.h"
#include "recmedia/track.h"
#include "recmedia/vehicle_block.h"
#include "recstream/recstream.h"

using namespace recmedia;
using recstream::Packet;

namespace {

// Recording start time shared by every spec and track in these tests; the expected key-frame,
// vehicle-block and file-info times are all offsets of it.
const uint32_t kStart = 1710506096;  // 2024-03-15 12:34:56

// Every recording is written into the program folder, so tests that reuse a name overwrite the
// earlier file.
std::string TempPath(const char* name) { return (kel_test::ProgramFolder() + "/" + name).toStdString(); }

// Reads the whole file as bytes; a missing file gives an empty vector, because the stream
// iterators then read nothing.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Feeds the whole buffer in one call and calls Finish before pulling any packet, then collects
// every packet the scanner yields, junk included.
std::vector<Packet> Scan(const std::vector<uint8_t>& b) {
    recstream::PacketScanner scanner;
    scanner.Feed(b.data(), b.size());
    scanner.Finish();
    std::vector<Packet> out;
    Packet p;
    while (scanner.Next(&p)) out.push_back(p);
    return out;
}

// Joins the payloads of every PES in the pack that carries the given stream id, in order, using
// each PES's offset and size within the packet's bytes.
std::vector<uint8_t> Payload(const Packet& p, uint8_t id) {
    std::vector<uint8_t> out;
    for (const auto& pes : p.pes)
        if (pes.streamId == id)
            out.insert(out.end(), p.bytes.begin() + static_cast<std::ptrdiff_t>(pes.payloadOffset),
                       p.bytes.begin() + static_cast<std::ptrdiff_t>(pes.payloadOffset + pes.payloadSize));
    return out;
}

// Counts and contents gathered from one recording; each pack is classified by the stream id of its
// first PES only, and junk packets are counted separately.
struct Summary {
    recstream::StreamHeader header{};
    int video = 0, keys = 0, audio = 0, junk = 0;
    std::vector<std::string> blocks;
    std::vector<uint32_t> blockTimes;
    std::vector<std::vector<uint8_t>> frames;  // video payloads, in order
    std::vector<uint32_t> keyTimes;
};

// Parses the header and then walks the packets, skipping anything that is not a pack with at least
// one PES; with a non-empty key each pack is run through CipherPacket before its payloads are
// taken, so a wrong key still yields payloads, only different bytes.
Summary Summarise(const std::string& path, const std::string& key = {}) {
    Summary s;
    auto bytes = ReadAll(path);
    EXPECT_TRUE(recstream::ParseHeader(bytes.data(), bytes.size(), &s.header));
    for (Packet& p : Scan(bytes)) {
        // Junk is counted before the pack filter below, which would otherwise drop it.
        if (p.kind == recstream::kPacketJunk) ++s.junk;
        if (p.kind != recstream::kPacketPack || p.pes.empty()) continue;
        if (!key.empty()) recstream::CipherPacket(s.header, key, &p);
        switch (p.pes.front().streamId) {
        case recstream::kStreamVideo:
            ++s.video;
            if (p.pes.front().keyFrame) {
                ++s.keys;
                s.keyTimes.push_back(p.time);
            }
            // Video payloads are kept in stream order so DecodeStats can feed them to a decoder as
            // one sequence.
            s.frames.push_back(Payload(p, recstream::kStreamVideo));
            break;
        case recstream::kStreamAudio: ++s.audio; break;
        case recstream::kStreamPrivate: {
            // Vehicle-data payloads are stored as strings so they compare directly with
            // MakeVehicleBlock output.
            auto b = Payload(p, recstream::kStreamPrivate);
            s.blocks.emplace_back(b.begin(), b.end());
            s.blockTimes.push_back(p.time);
            break;
        }
        }
    }
    return s;
}

// Luma statistics of decoded pictures: the variance inside each picture and
// the mean difference between neighbouring pictures.
struct PictureStats {
    int count = 0, width = 0, height = 0;
    // Minimums start huge so the first picture always replaces them; minChange stays at 1e18 when
    // fewer than two pictures decode.
    double minVariance = 1e18, minChange = 1e18;
};

// Sends each frame to libavcodec and drains every picture after each send, then flushes; count is
// -1 when no decoder exists for the id or it cannot be opened, and frames the decoder refuses are
// skipped without stopping the loop.
PictureStats DecodeStats(const std::vector<std::vector<uint8_t>>& frames, AVCodecID id = AV_CODEC_ID_H264) {
    PictureStats st;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) {
        st.count = -1;
        return st;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        st.count = -1;
        return st;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint8_t> previous;
    // Pulls pictures until receive_frame reports anything but success (more input needed or end of
    // stream), updating the statistics from plane 0.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++st.count;
            st.width = frame->width;
            st.height = frame->height;
            // Luma is copied row by row because linesize may be wider than the picture, which
            // would otherwise mix padding into the statistics.
            std::vector<uint8_t> luma(static_cast<size_t>(frame->width) * frame->height);
            for (int y = 0; y < frame->height; ++y)
                std::memcpy(&luma[static_cast<size_t>(y) * frame->width], frame->data[0] + y * frame->linesize[0],
                            static_cast<size_t>(frame->width));
            double sum = 0, sum2 = 0, change = 0;
            for (size_t i = 0; i < luma.size(); ++i) {
                sum += luma[i];
                sum2 += double(luma[i]) * luma[i];
                if (!previous.empty()) change += std::abs(int(luma[i]) - int(previous[i]));
            }
            const double n = double(luma.size());
            // Variance as mean of squares minus square of mean; for example pixels 0 and 100 give
            // 5000 - 2500 = 2500.
            st.minVariance = std::min(st.minVariance, sum2 / n - (sum / n) * (sum / n));
            // Mean absolute per-pixel difference from the previous picture; this assumes both
            // pictures have the same size, since previous is indexed with this picture's
            // positions.
            if (!previous.empty()) st.minChange = std::min(st.minChange, change / n);
            previous.swap(luma);
        }
    };
    for (const auto& f : frames) {
        std::vector<uint8_t> buf(f);
        // libavcodec needs zeroed padding past the end of the input, so the copy is grown by
        // AV_INPUT_BUFFER_PADDING_SIZE while pkt->size keeps the real length.
        buf.resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        pkt->data = buf.data();
        pkt->size = static_cast<int>(f.size());
        if (avcodec_send_packet(ctx, pkt) == 0) drain();
    }
    // A null packet puts the decoder into draining mode so that pictures it still holds come out
    // in the final drain.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return st;
}

// Decodes the frames with libavcodec; returns the number of pictures (-1 when
// the decoder cannot be opened).
int DecodeCount(AVCodecID id, const std::vector<std::vector<uint8_t>>& frames, int* width, int* height) {
    // Only the count, width and height of DecodeStats are used here; width and height are those of
    // the last picture decoded, or 0 if none decoded.
    const PictureStats st = DecodeStats(frames, id);
    *width = st.width;
    *height = st.height;
    return st.count;
}

// Baseline valid spec: 3 seconds at 12 fps gives 36 pictures, with one key frame a second, i.e. 3.
RecordingSpec SmallSpec(const char* name) {
    RecordingSpec spec;
    spec.path = TempPath(name);
    spec.channel = 4;
    spec.start = kStart;
    spec.seconds = 3;
    spec.width = 176;
    spec.height = 144;
    spec.fps = 12;
    spec.seed = 5;
    return spec;
}

TEST(RecmediaEncoder, H264RecordingWithAudioAndVehicleData) {
    RecordingSpec spec = SmallSpec("ch4.rec");
    spec.withAudio = true;
    // A track of spec.seconds samples gives one vehicle block per second, three here.
    spec.track = MakeTrack(9, kStart, spec.seconds);
    std::string error;
    ASSERT_TRUE(EncodeRecording(spec, &error)) << error;

    Summary s = Summarise(spec.path);
    EXPECT_EQ(s.header.videoCodec, recstream::kVideoH264);
    EXPECT_EQ(s.header.audioCodec, recstream::kAudioMp2);
    EXPECT_EQ(s.header.channel, 4);
    EXPECT_EQ(s.header.flags, recstream::kFlagVehicleData);
    EXPECT_EQ(s.header.width, 176);
    EXPECT_EQ(s.header.frameRate, 12);
    EXPECT_EQ(s.header.startTime, kStart);
    EXPECT_EQ(s.junk, 0);
    // 3 s at 12 fps = 36 video packs, and one key frame per second gives key times kStart, kStart
    // + 1 and kStart + 2.
    EXPECT_EQ(s.video, 36);
    EXPECT_EQ(s.keys, 3);
    EXPECT_EQ(s.keyTimes, (std::vector<uint32_t>{kStart, kStart + 1, kStart + 2}));
    EXPECT_GE(s.audio, 80);  // 32 kHz / 1152 samples a frame, 3 s
    ASSERT_EQ(s.blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Each stored block must equal a freshly built plain block for the same second's sample
        // with 4, the spec's channel value, as the last argument.
        EXPECT_EQ(s.blocks[i], MakeVehicleBlock(spec.track[i], false, 4));
        EXPECT_EQ(s.blockTimes[i], kStart + i);
    }

    int w = 0, h = 0;
    EXPECT_EQ(DecodeCount(AV_CODEC_ID_H264, s.frames, &w, &h), 36);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 144);

    recstream::FileInfo info;
    ASSERT_TRUE(recstream::ReadFileInfo(spec.path, &info));
    EXPECT_EQ(info.firstTime, kStart);
    EXPECT_EQ(info.lastTime, kStart + 2);
    // The second second starts with its vehicle block.
    auto bytes = ReadAll(spec.path);
    // The scanner is given only the bytes from the returned offset on, so its first packet shows
    // what sits at that point: it must be the vehicle-data pack timed kStart + 1.
    int64_t at = recstream::FindOffsetForTime(spec.path, kStart + 1);
    ASSERT_GT(at, 40);
    recstream::PacketScanner scanner(kStart);
    scanner.Reset(static_cast<uint64_t>(at));
    scanner.Feed(bytes.data() + at, bytes.size() - static_cast<size_t>(at));
    scanner.Finish();
    Packet p;
    ASSERT_TRUE(scanner.Next(&p));
    EXPECT_EQ(p.kind, recstream::kPacketPack);
    EXPECT_EQ(p.time, kStart + 1);
    EXPECT_EQ(p.pes.front().streamId, recstream::kStreamPrivate);
    // kStart + 3 lies past the last time in the file (kStart + 2), so the lookup gives -1.
    EXPECT_EQ(recstream::FindOffsetForTime(spec.path, kStart + 3), -1);
}

TEST(RecmediaEncoder, StandardToolsSeeTheStreams) {
    // The test is skipped rather than failed when ffprobe is not on the PATH.
    QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (ffprobe.isEmpty()) GTEST_SKIP() << "ffprobe not installed";
    RecordingSpec spec = SmallSpec("probe.rec");
    spec.withAudio = true;
    spec.track = MakeTrack(1, kStart, spec.seconds);
    std::string error;
    ASSERT_TRUE(EncodeRecording(spec, &error)) << error;
    QProcess probe;
    // The first 40 bytes are skipped so that ffprobe, forced to the MPEG program-stream demuxer,
    // starts at the packs; -count_frames makes nb_read_frames count the decoded pictures, which
    // should be 36.
    probe.start(ffprobe, {"-v", "error", "-skip_initial_bytes", "40", "-f", "mpeg", "-count_frames", "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames", "-of", "compact",
                          QString::fromStdString(spec.path)});
    // Waits up to two minutes for ffprobe before the test gives up.
    ASSERT_TRUE(probe.waitForFinished(120000));
    QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("codec_name=h264|width=176|height=144")) << out.toStdString();
    EXPECT_TRUE(out.contains("nb_read_frames=36")) << out.toStdString();
    EXPECT_TRUE(out.contains("codec_name=mp2")) << out.toStdString();
}

TEST(RecmediaEncoder, EncipheredRecordingDecodesOnlyWithItsKey) {
    RecordingSpec spec = SmallSpec("enc.rec");
    spec.key = "fleet-key-1";
    spec.withAudio = true;
    std::string error;
    ASSERT_TRUE(EncodeRecording(spec, &error)) << error;

    Summary raw = Summarise(spec.path);
    // Without the key the header still parses and carries the enciphered flag, and the stored key
    // check accepts only the key that was used.
    EXPECT_TRUE(raw.header.flags & recstream::kFlagEnciphered);
    EXPECT_TRUE(recstream::KeyMatches(raw.header, "fleet-key-1"));
    EXPECT_FALSE(recstream::KeyMatches(raw.header, "fleet-key-2"));
    EXPECT_EQ(raw.video, 36);
    EXPECT_EQ(raw.keys, 3);  // times and key frames still read without the key

    // Deciphering with the right key must give 36 decodable pictures; the wrong key must give the
    // same number of frames, each differing from the right-key frame, and every undeciphered frame
    // must differ too.
    Summary right = Summarise(spec.path, "fleet-key-1");
    Summary wrong = Summarise(spec.path, "fleet-key-2");
    int w = 0, h = 0;
    EXPECT_EQ(DecodeCount(AV_CODEC_ID_H264, right.frames, &w, &h), 36);
    ASSERT_EQ(wrong.frames.size(), right.frames.size());
    for (size_t i = 0; i < right.frames.size(); ++i) {
        EXPECT_NE(wrong.frames[i], right.frames[i]);
        EXPECT_NE(raw.frames[i], right.frames[i]);
    }

    // The same RecordingSpec gives the same bytes (its nonce derives from it).
    std::string first = spec.path;
    spec.path = TempPath("enc.rec");
    ASSERT_TRUE(EncodeRecording(spec, &error));
    EXPECT_EQ(ReadAll(first), ReadAll(spec.path));
}

TEST(RecmediaEncoder, FastRepeatAndMpeg4Fallback) {
    RecordingSpec spec = SmallSpec("fast.rec");
    // 20 seconds at 12 fps gives 240 video packs and 20 key frames, one per second, with one
    // vehicle block per second.
    spec.seconds = 20;
    spec.fastRepeat = true;
    spec.withAudio = true;
    spec.track = MakeTrack(3, kStart, spec.seconds);
    spec.encipherVehicleData = true;
    std::string error;
    ASSERT_TRUE(EncodeRecording(spec, &error)) << error;
    Summary s = Summarise(spec.path);
    EXPECT_EQ(s.video, 240);
    EXPECT_EQ(s.keys, 20);
    ASSERT_EQ(s.blocks.size(), 20u);
    // With encipherVehicleData the stored block for second 7 must decipher to exactly the plain
    // block for track[7].
    EXPECT_EQ(DecipherVehicleBlock(s.blocks[7]), MakeVehicleBlock(spec.track[7], false, 4));
    int w = 0, h = 0;
    EXPECT_EQ(DecodeCount(AV_CODEC_ID_H264, s.frames, &w, &h), 240);
    recstream::FileInfo info;
    ASSERT_TRUE(recstream::ReadFileInfo(spec.path, &info));
    EXPECT_EQ(info.lastTime, kStart + 19);

    // Without audio or a track the MPEG-4 recording has no flags and no vehicle blocks, and its 36
    // pictures must decode with the MPEG-4 decoder.
    RecordingSpec m4 = SmallSpec("m4.rec");
    m4.forceMpeg4 = true;
    ASSERT_TRUE(EncodeRecording(m4, &error)) << error;
    Summary t = Summarise(m4.path);
    EXPECT_EQ(t.header.videoCodec, recstream::kVideoMpeg4);
    EXPECT_EQ(t.header.flags, 0);
    EXPECT_TRUE(t.blocks.empty());
    EXPECT_EQ(DecodeCount(AV_CODEC_ID_MPEG4, t.frames, &w, &h), 36);
}

TEST(RecmediaEncoder, RefusesBadSpecs) {
    // Each case starts from the valid SmallSpec and changes one thing; the encoder must both
    // refuse it and report a non-empty error.
    struct Case {
        const char* what;
        void (*change)(RecordingSpec&);
    } cases[] = {
        {"no path", [](RecordingSpec& s) { s.path.clear(); }},
        {"zero length", [](RecordingSpec& s) { s.seconds = 0; }},
        {"odd width", [](RecordingSpec& s) { s.width = 175; }},
        {"zero fps", [](RecordingSpec& s) { s.fps = 0; }},
        {"missing folder", [](RecordingSpec& s) { s.path = TempPath("no/such/folder/x.rec"); }},
        {"realistic pictures repeated", [](RecordingSpec& s) { s.realistic = s.fastRepeat = true; }},
        {"repeated seconds of plain pictures", [](RecordingSpec& s) { s.repeatSeconds = 1; }},
        {"negative repeat", [](RecordingSpec& s) { s.realistic = true, s.repeatSeconds = -1; }},
    };
    // Every case writes to the same bad.rec path; none of them is expected to produce a file.
    for (const auto& c : cases) {
        RecordingSpec spec = SmallSpec("bad.rec");
        c.change(spec);
        std::string error;
        EXPECT_FALSE(EncodeRecording(spec, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}


// Realistic recordings: a recorder's bit rate for their size, detailed
// pictures that move every frame, the same bytes for the same arguments.
TEST(RecmediaEncoder, RealisticRecordingsLookAndWeighLikeARecorder) {
    // Target bit rates for the realistic pictures at each size, checked within 25 percent.
    struct Case {
        int width, height;
        double bitRate;   // bits per second
    } cases[] = {{1280, 720, 3e6}, {1920, 1080, 8e6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RecordingSpec spec = SmallSpec("real.rec");
        spec.width = c.width;
        spec.height = c.height;
        // 2 seconds at 25 fps gives 50 pictures, with 2 key frames and 2 vehicle blocks.
        spec.fps = 25;
        spec.seconds = 2;
        spec.realistic = true;
        spec.track = MakeTrack(2, kStart, spec.seconds);
        std::string error;
        ASSERT_TRUE(EncodeRecording(spec, &error)) << error;
        const std::vector<uint8_t> bytes = ReadAll(spec.path);
        // Bits per second of everything after the 40-byte header; e.g. 750040 bytes over 2 s gives
        // 750000 * 8 / 2 = 3e6, inside the 2.25e6 to 3.75e6 allowed for 1280x720.
        const double rate = double(bytes.size() - 40) * 8 / spec.seconds;
        EXPECT_NEAR(rate, c.bitRate, c.bitRate * 0.25);

        Summary s = Summarise(spec.path);
        EXPECT_EQ(s.video, 50);
        EXPECT_EQ(s.keys, 2);
        EXPECT_EQ(s.blocks.size(), 2u);
        recstream::FileInfo info;
        ASSERT_TRUE(recstream::ReadFileInfo(spec.path, &info));
        EXPECT_EQ(info.lastTime, kStart + 1);
        // The default decoder id is H.264, and each of the 50 pictures must come out at the
        // requested size.
        const PictureStats st = DecodeStats(s.frames);
        EXPECT_EQ(st.count, 50);
        EXPECT_EQ(st.width, c.width);
        EXPECT_EQ(st.height, c.height);
        EXPECT_GT(st.minVariance, 500.0);   // detail, not a flat picture
        EXPECT_GT(st.minChange, 2.0);       // every picture moves

        // Same arguments, same bytes; another seed, another recording.
        spec.path = TempPath("real-again.rec");
        ASSERT_TRUE(EncodeRecording(spec, &error)) << error;
        EXPECT_TRUE(ReadAll(spec.path) == bytes);
        // Changing only the seed must change the bytes, while the same spec written to a new path
        // must give identical bytes.
        spec.seed += 1;
        spec.path = TempPath("real-other.rec");
        ASSERT_TRUE(EncodeRecording(spec, &error)) << error;
        EXPECT_FALSE(ReadAll(spec.path) == bytes);
    }
}

// Long realistic recordings written fast: the first seconds encoded once and
// repeated whole GOPs at a time, one valid stream whose time goes on.
TEST(RecmediaEncoder, RealisticSecondsRepeatedWithTheirTimeGoingOn) {
    RecordingSpec spec = SmallSpec("real-repeat.rec");
    // 7 seconds at 12 fps gives 84 pictures; with repeatSeconds = 2 the first 2 seconds (24
    // pictures) are encoded once and reused, while key-frame times still advance by one second
    // each.
    spec.seconds = 7;
    spec.realistic = true;
    spec.repeatSeconds = 2;
    spec.track = MakeTrack(4, kStart, spec.seconds);
    std::string error;
    ASSERT_TRUE(EncodeRecording(spec, &error)) << error;
    Summary s = Summarise(spec.path);
    EXPECT_EQ(s.junk, 0);
    EXPECT_EQ(s.video, 84);
    EXPECT_EQ(s.keys, 7);
    std::vector<uint32_t> keyTimes;
    for (uint32_t i = 0; i < 7; ++i) keyTimes.push_back(kStart + i);
    EXPECT_EQ(s.keyTimes, keyTimes);
    EXPECT_EQ(s.blocks.size(), 7u);
    recstream::FileInfo info;
    ASSERT_TRUE(recstream::ReadFileInfo(spec.path, &info));
    EXPECT_EQ(info.lastTime, kStart + 6);
    // Every picture decodes, and the pictures of two seconds come again.
    int w = 0, h = 0;
    EXPECT_EQ(DecodeCount(AV_CODEC_ID_H264, s.frames, &w, &h), 84);
    ASSERT_EQ(s.frames.size(), 84u);
    // Frames 0 to 23 come back as frames 24 to 47 and 48 to 71, i.e. the first two seconds
    // repeated whole.
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(s.frames[i], s.frames[i + 24]) << i;
        EXPECT_EQ(s.frames[i], s.frames[i + 48]) << i;
    }
    // Frame 12 starts the second second, so it must differ from frame 0; this shows the two
    // repeated seconds are not one copied picture.
    EXPECT_NE(s.frames[0], s.frames[12]);
}

// ---- vehicle blocks ---------------------------------------------------------

// The text after the n-th occurrence of `c` (n >= 1).
std::string After(const std::string& text, char c, int n) {
    // Returns empty when fewer than n occurrences exist; e.g. After("a,b,c", ',', 2) is "c", and n
    // = 3 gives "".
    size_t at = std::string::npos;
    for (int i = 0; i < n; ++i) {
        at = text.find(c, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) return {};
    }
    return text.substr(at + 1);
}
// Collects up to count fields, each the text between one '|' and the next, dropping whatever comes
// before the first bar; e.g. "#GP|1|2|" with count 3 gives "1", "2" and "", the last field running
// to the end of the text.
std::vector<std::string> Bars(const std::string& text, size_t count) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (fields.size() < count) {
        size_t bar = text.find('|', at);
        if (bar == std::string::npos) break;
        size_t next = text.find('|', bar + 1);
        fields.push_back(text.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1));
        at = bar + 1;
    }
    return fields;
}

TEST(RecmediaVehicleBlock, PlainFieldsAndEncipheredForm) {
    TrackSample s;
    s.time = kStart;
    s.latitude = -33.5;
    s.longitude = 151.25;
    s.speedKmh = 87.25;
    s.headingDeg = 271.5;
    s.satellites = 9;
    s.locateMode = 'A';
    s.gScale = 1000;
    // Sample k gets x = -k and z = 990 + k, so the last of the ten samples has x = -9 and z = 999.
    for (int k = 0; k < 10; ++k) s.gx[k] = static_cast<int16_t>(-k), s.gy[k] = 5, s.gz[k] = static_cast<int16_t>(990 + k);
    s.rightLight = true;
    s.brake = true;

    std::string plain = MakeVehicleBlock(s, false, 2);
    EXPECT_EQ(plain.rfind("$QORMOBILE,", 0), 0u);
    EXPECT_EQ(After(plain, ',', 1).substr(0, 6), "KELREC");
    EXPECT_EQ(After(plain, ',', 2)[0], 'E');
    // The characters after the third comma begin with kStart written as year, month, day, hour,
    // minute, second, two digits each.
    EXPECT_EQ(After(plain, ',', 3).substr(0, 12), "240315123456");
    std::string blocks = After(plain, ',', 5);
    auto gp = Bars(blocks.substr(blocks.find("#GP")), 10);
    ASSERT_EQ(gp.size(), 10u);
    // Longitude and the size of latitude are both scaled by 360000 and rounded; the southern sign
    // of -33.5 shows only as "S" in field 6, with "E" in field 5.
    EXPECT_EQ(gp[0], std::to_string(std::lround(151.25 * 360000)));
    EXPECT_EQ(gp[1], std::to_string(std::lround(33.5 * 360000)));
    // Speed 87.25 appears as 8725000 and heading 271.5 as 27150, so the two fields use different
    // scales.
    EXPECT_EQ(gp[2], "8725000");
    EXPECT_EQ(gp[3], "27150");
    EXPECT_EQ(gp[5], "E");
    EXPECT_EQ(gp[6], "S");
    EXPECT_EQ(gp[7], "A");
    EXPECT_EQ(gp[8], "9");
    auto gs = Bars(blocks.substr(blocks.find("#GS")), 34);
    // The G-sensor part is the scale and three further fields, then x, y, z for each of ten
    // samples: 4 + 3 * 10 = 34 fields, so the last sample's x is at 4 + 3 * 9.
    ASSERT_EQ(gs.size(), 34u);
    EXPECT_EQ(gs[0], "1000");
    EXPECT_EQ(gs[4 + 3 * 9], "-9");   // x of the last sample
    EXPECT_EQ(gs[6 + 3 * 9], "999");  // z of the last sample
    auto me = Bars(blocks.substr(blocks.find("#ME")), 6);
    EXPECT_EQ(me, (std::vector<std::string>{"6", "0", "1", "1", "0", "0"}));
    EXPECT_EQ(After(plain, ',', 7), "+480|");

    // No fix, no heading, no G-sensor: the tags follow each other at once.
    TrackSample bare = s;
    bare.gpsValid = false;
    bare.gScale = 0;
    std::string b = MakeVehicleBlock(bare, false, 2);
    // With gpsValid false and gScale 0 the GP and GS tags carry no fields, so each tag runs
    // straight into the next.
    EXPECT_NE(b.find("#GP|#GS#ME|"), std::string::npos) << b;
    bare.gpsValid = true;
    // A negative heading leaves the heading field (field 3) empty while the other GP fields stay.
    bare.headingDeg = -1;
    b = MakeVehicleBlock(bare, false, 2);
    auto gp2 = Bars(b.substr(b.find("#GP")), 4);
    EXPECT_EQ(gp2[3], "");

    // Enciphered: two commas in clear, then 16-character groups of
    // '@'..'O' / 'P'..'_' pairs that DES-decipher to the plain text.
    std::string enc = MakeVehicleBlock(s, true, 2);
    std::string body = After(enc, ',', 2);
    ASSERT_FALSE(body.empty());
    // Each byte takes two characters, so 16 characters are 8 bytes, one DES block; the body must
    // therefore be whole blocks.
    ASSERT_EQ(body.size() % 16, 0u);
    std::vector<uint8_t> bytes(body.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hi = body[2 * i], lo = body[2 * i + 1];
        ASSERT_TRUE(hi >= 0x40 && hi <= 0x4F);
        ASSERT_TRUE(lo >= 0x50 && lo <= 0x5F);
        // High nibble from a character in '@'..'O' (0x40 + value), low nibble from one in 'P'..'_'
        // (0x50 + value); e.g. "BS" gives 0x2 << 4 | 0x3 = 0x23.
        bytes[i] = static_cast<uint8_t>((hi - 0x40) << 4 | (lo - 0x50));
    }
    const uint8_t key[8] = {'z', 'e', 'l', 'q', 'u', 'a', 'm', 'o'};
    recstream::DesEcb(key, bytes.data(), bytes.size() / 8, true);
    // The deciphered bytes are read as a C string, so everything up to the first zero byte must
    // equal the plain block.
    std::string back(reinterpret_cast<const char*>(bytes.data()));
    EXPECT_EQ(back, plain);
    EXPECT_EQ(DecipherVehicleBlock(enc), plain);
    // The enciphered form must not start with the plain block's prefix.
    EXPECT_NE(enc.rfind("$QORMOBILE", 0), 0u);
}

// ---- track ------------------------------------------------------------------

TEST(RecmediaTrack, DeterministicAndConsistentAcrossWindows) {
    // Samples must depend only on the seed and the absolute second: a 20-second window starting at
    // kStart + 300 must match samples 300 to 319 of a 600-second track.
    auto a = MakeTrack(42, kStart, 600);
    auto b = MakeTrack(42, kStart + 300, 20);
    ASSERT_EQ(a.size(), 600u);
    for (size_t i = 0; i < b.size(); ++i) {
        const TrackSample& x = a[300 + i];
        const TrackSample& y = b[i];
        EXPECT_EQ(x.time, y.time);
        EXPECT_EQ(x.latitude, y.latitude);
        EXPECT_EQ(x.speedKmh, y.speedKmh);
        EXPECT_EQ(0, std::memcmp(x.gz, y.gz, sizeof(x.gz)));
    }
    auto other = MakeTrack(43, kStart, 600);
    int differing = 0;
    // A different seed must change at least one latitude in the 600 samples.
    for (size_t i = 0; i < 600; ++i) differing += a[i].latitude != other[i].latitude;
    EXPECT_GT(differing, 0);
}

TEST(RecmediaTrack, BehavesLikeACar) {
    // Two hours of one-second samples, long enough to expect stops, turns, reversing and braking.
    const uint32_t n = 7200;
    auto t = MakeTrack(7, kStart, n);
    double maxSpeed = 0;
    int stopped = 0, left = 0, right = 0, reverse = 0, brakingWithBrake = 0, braking = 0, alarms = 0, noFix = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const TrackSample& s = t[i];
        ASSERT_EQ(s.time, kStart + i);
        maxSpeed = std::max(maxSpeed, s.speedKmh);
        stopped += s.speedKmh < 0.1;
        left += s.leftLight;
        right += s.rightLight;
        reverse += s.reverse;
        alarms += s.alarm;
        noFix += !s.gpsValid;
        EXPECT_GE(s.satellites, 0);
        EXPECT_LE(s.satellites, 12);
        if (s.gpsValid) {
            EXPECT_GE(s.headingDeg, 0);
            EXPECT_LT(s.headingDeg, 360);
            // Positions with valid GPS must stay within 0.05 degrees of latitude 30.27.
            EXPECT_NEAR(s.latitude, 30.27, 0.05);
        }
        if (i > 0) {
            double dv = s.speedKmh - t[i - 1].speedKmh;
            EXPECT_LT(std::fabs(dv), 15) << i;  // no jumps beyond a hard stop
            // Any drop of more than 4 km/h in one second counts as braking and must have the brake
            // set, which the final check requires for every such second.
            if (dv < -4) {
                ++braking;
                brakingWithBrake += s.brake;
            }
            // Moves no farther than its speed allows (1 degree ~ 111 km).
            double dy = (s.latitude - t[i - 1].latitude) * 111320;
            double dx = (s.longitude - t[i - 1].longitude) * 111320 * std::cos(30.27 * M_PI / 180);
            // One second's travel in metres may not exceed the higher of the two speeds in m/s
            // plus 2 m; e.g. 90 km/h allows 25 + 2 = 27 m, with longitude scaled by the cosine of
            // the latitude.
            EXPECT_LT(std::hypot(dx, dy), std::max(s.speedKmh, t[i - 1].speedKmh) / 3.6 + 2) << i;
        }
    }
    // Top speed must land between 90 and 115 km/h, and alarms and seconds without GPS must stay
    // rare, under 100 and 200 of the 7200 samples.
    EXPECT_GT(maxSpeed, 90);
    EXPECT_LT(maxSpeed, 115);
    EXPECT_GT(stopped, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_GT(reverse, 0);
    EXPECT_GT(braking, 0);
    EXPECT_EQ(brakingWithBrake, braking);
    EXPECT_LT(alarms, 100);
    EXPECT_LT(noFix, 200);
}

}  // namespace
