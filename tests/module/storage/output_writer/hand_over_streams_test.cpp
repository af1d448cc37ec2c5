// SPDX-License-Identifier: GPL-3.0-or-later
// A hand-over inside a second (RecordingGate): recording T breaks off after
// 39.48, recording S goes on from its key frame 39.00. What the file keeps of
// each kind of stream, and how much the gate holds for a fast stream.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "storage/OutputFileWriter.h"
#include "storage/RecordingGate.h"
#include "storage/SingleFile.h"
#include "storage/TimeLineResume.h"
#include "storage/Settings.h"
#include "kel_test/test_support.h"
#include "module/Playback/stream_frame_times.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/encoder.h"
#include "recmedia/track.h"
#include "recstream/recstream.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kStart = 1714557600;   // 2024-05-01 10:00:00 recorder time
constexpr uint32_t kTFrom = 30;           // T from 10:00:30
constexpr uint32_t kSFrom = 39;           // S from 10:00:39
constexpr int64_t kCutAfterMs = 39480;    // T's last picture
constexpr size_t kHeader = 40;

std::string TempPath(const std::string& name) { return (kel_test::ProgramFolder() + "/").toStdString() + name; }

Bytes ReadAll(const std::string& path) {
    const QByteArray bytes = kel_test::ReadFile(QString::fromStdString(path));
    return Bytes(bytes.begin(), bytes.end());
}

void WriteAll(const std::string& path, const Bytes& b) {
    EXPECT_TRUE(kel_test::WriteFile(QString::fromStdString(path),
                                    QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()))));
}

int64_t Ms(uint32_t secondOfSpan, int64_t ms = 0) { return (int64_t(kStart) + secondOfSpan) * 1000 + ms; }

Bytes Encode(const std::string& name, uint32_t from, uint32_t seconds, uint32_t seed, bool sound, bool vehicle) {
    recmedia::RecordingSpec spec;
    spec.path = TempPath(name);
    spec.start = kStart + from;
    spec.seconds = seconds;
    spec.width = 176;
    spec.height = 144;
    spec.fps = 25;
    spec.seed = seed;
    spec.withAudio = sound;
    if (vehicle) spec.track = recmedia::MakeTrack(seed, spec.start, seconds);
    std::string error;
    EXPECT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
    return ReadAll(spec.path);
}

// One PES of a stream as a file holds it: its recorder milliseconds and a
// hash of its payload.
struct Unit {
    uint8_t stream;
    int64_t ms;
    uint64_t hash;
    bool operator==(const Unit& o) const { return stream == o.stream && ms == o.ms && hash == o.hash; }
};

uint64_t Hash(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct Pack {
    size_t offset, size;
    bool picture;        // a picture starts in it
    int64_t pictureMs;
};

// The sound and vehicle-data units of a recorder stream, in file order
// (their times on the stream's own header), and its packs.
void Scan(const Bytes& file, std::vector<Unit>* units, std::vector<Pack>* packs) {
    recstream::StreamHeader header;
    ASSERT_TRUE(recstream::ParseHeader(file.data(), file.size(), &header));
    recstream::PacketScanner scanner(header.startTime, true);
    scanner.Feed(file.data() + kHeader, file.size() - kHeader);
    scanner.Finish();
    recstream::Packet packet;
    while (scanner.Next(&packet)) {
        if (packet.kind != recstream::kPacketPack) continue;
        Pack pack{kHeader + packet.offset, packet.size, false, -1};
        for (const recstream::Pes& pes : packet.pes) {
            const uint8_t id = pes.streamId;
            const int64_t ms = int64_t(header.startTime) * 1000 + int64_t(pes.pts / 90);
            if (id == recstream::kStreamVideo && pes.hasPts && !pack.picture) {
                pack.picture = true;
                pack.pictureMs = ms;
            }
            if (units && (id == recstream::kStreamAudio || id == recstream::kStreamPrivate)) {
                // Vehicle data carry no time of their own: the pack's clock.
                const int64_t at = pes.hasPts ? ms : int64_t(header.startTime) * 1000 + int64_t(packet.scr / 90);
                units->push_back({id, at, Hash(packet.bytes.data() + pes.payloadOffset, pes.payloadSize)});
            }
        }
        if (packs) packs->push_back(pack);
    }
}

// T cut after its picture at kCutAfterMs (the medium holds no more).
Bytes CutAfter(const Bytes& rec, int64_t lastMs) {
    std::vector<Pack> packs;
    Scan(rec, nullptr, &packs);
    for (const Pack& p : packs)
        if (p.picture && p.pictureMs > lastMs) return Bytes(rec.begin(), rec.begin() + static_cast<std::ptrdiff_t>(p.offset));
    return rec;
}

struct Picture {
    int64_t ms;
    uint64_t hash;
};

std::vector<Picture> Pictures(const std::string& path) {
    std::vector<Picture> out;
    const Bytes bytes = ReadAll(path);
    const std::vector<int64_t> times = kel_test::StreamFrameTimes(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
    EXPECT_EQ(probe.decodeErrors, 0) << path;
    EXPECT_EQ(probe.pictureHashes.size(), times.size()) << path;
    for (size_t i = 0; i < std::min(times.size(), probe.pictureHashes.size()); ++i)
        out.push_back({times[i], probe.pictureHashes[i]});
    return out;
}

// The pictures of what a gate handed on: `parts[0]` the earlier
// recording's (after its header), `parts[1]` the later one's, each decoded
// on its own recording's clock.
std::vector<Picture> PartsPictures(const Bytes (&parts)[2], const std::string& stem) {
    std::vector<Picture> saved;
    for (int i = 0; i < 2; ++i) {
        const std::string path = TempPath(stem + std::to_string(i));
        WriteAll(path, parts[i]);
        const std::vector<Picture> got = Pictures(path);
        saved.insert(saved.end(), got.begin(), got.end());
    }
    return saved;
}

std::string Times(const std::vector<Picture>& pictures) {
    std::string text;
    for (const Picture& p : pictures) text += std::to_string(p.ms - Ms(0)) + " ";
    return text;
}

std::string Times(const std::vector<Unit>& units) {
    std::string text;
    for (const Unit& u : units) text += std::to_string(u.ms - Ms(0)) + (u.stream == recstream::kStreamAudio ? "s " : "v ");
    return text;
}

// Sound packets of a converted file: their times (recorder milliseconds,
// from the file's first picture's recorder time `firstMs` on).
std::vector<int64_t> Mp4SoundMs(const std::string& path, int64_t firstMs) {
    std::vector<int64_t> out;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0) return out;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return out;
    }
    const int audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int64_t videoStart = AV_NOPTS_VALUE;
    AVPacket* pkt = av_packet_alloc();
    std::vector<std::pair<int64_t, AVRational>> sound;
    while (av_read_frame(ctx, pkt) >= 0) {
        const AVStream* st = ctx->streams[pkt->stream_index];
        if (pkt->stream_index == video && pkt->pts != AV_NOPTS_VALUE) {
            const int64_t us = av_rescale_q(pkt->pts, st->time_base, AVRational{1, 1000000});
            if (videoStart == AV_NOPTS_VALUE || us < videoStart) videoStart = us;
        }
        if (pkt->stream_index == audio && pkt->pts != AV_NOPTS_VALUE)
            sound.emplace_back(av_rescale_q(pkt->pts, st->time_base, AVRational{1, 1000000}), st->time_base);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    if (videoStart == AV_NOPTS_VALUE) videoStart = 0;
    for (const auto& s : sound) out.push_back(firstMs + (s.first - videoStart + 500) / 1000);
    return out;
}

// T (sound and vehicle data) breaks off after 39.48; S goes on from its key
// frame 39.00 with or without sound and vehicle data. Written into one file
// as a download by time writes them (raw and .mp4): every picture decoded is
// T's up to 38.96 and S's from 39.00; the sound and the vehicle blocks are
// T's, where S brings none of that kind, up to T's end (its sound to 39.48,
// its block of 39), else T's up to 39.00 and S's from there.
TEST(HandOverStreams, SoundAndVehicleDataTheLaterRecordingLacksStay) {
    const struct {
        const char* name;
        bool sound, vehicle;   // what S brings
    } cases[] = {{"S without sound", false, true},
                 {"S without vehicle data", true, false},
                 {"S without either", false, false},
                 {"S with both", true, true}};
    const Bytes t = CutAfter(Encode("t.qrs", kTFrom, 10, 5, true, true), Ms(0, kCutAfterMs));
    std::vector<Unit> tUnits;
    Scan(t, &tUnits, nullptr);
    WriteAll(TempPath("t_cut.qrs"), t);
    const std::vector<Picture> tPictures = Pictures(TempPath("t_cut.qrs"));
    ASSERT_FALSE(tPictures.empty());
    ASSERT_EQ(tPictures.back().ms, Ms(0, kCutAfterMs));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes s = Encode(std::string("s_") + (c.sound ? "a" : "") + (c.vehicle ? "v" : "") + ".qrs", kSFrom, 6,
                               9, c.sound, c.vehicle);
        std::vector<Unit> sUnits;
        Scan(s, &sUnits, nullptr);
        const std::vector<Picture> sPictures = Pictures(TempPath(std::string("s_") + (c.sound ? "a" : "") +
                                                                 (c.vehicle ? "v" : "") + ".qrs"));
        // What the file must hold.
        const int64_t handOver = Ms(kSFrom);
        std::vector<Picture> pictures;
        for (const Picture& p : tPictures)
            if (p.ms < handOver) pictures.push_back(p);
        for (const Picture& p : sPictures) pictures.push_back(p);
        std::vector<Unit> units;
        for (const Unit& u : tUnits) {
            const bool again = u.stream == recstream::kStreamAudio ? c.sound : c.vehicle;
            if (u.ms < handOver || !again) units.push_back(u);
        }
        units.insert(units.end(), sUnits.begin(), sUnits.end());
        size_t expectedSound = 0;
        for (const Unit& u : units) expectedSound += u.stream == recstream::kStreamAudio;

        for (const bool mp4 : {false, true}) {
            SCOPED_TRACE(mp4 ? ".mp4" : "raw");
            CSettingsStore* settings = CSettingsStore::GetInstance();
            settings->SetValueText(SettingKey::DownloadVideoType, mp4 ? "1" : "0");
            settings->SetValueText(SettingKey::SecretKey, "");
            const std::string path = TempPath(std::string("joined_") + (mp4 ? "mp4" : "raw"));
            std::remove(path.c_str());
            {
                CStreamFileWriter w;
                ASSERT_TRUE(w.Open(path, false));
                w.SetOneTimeLine(true);
                w.SetSpan(Ms(kTFrom) / 1000, Ms(kTFrom + 9) / 1000);
                ASSERT_TRUE(w.WriteHeader(t.data(), kHeader));
                ASSERT_EQ(w.Write(t.data() + kHeader, static_cast<uint32_t>(t.size() - kHeader)), t.size() - kHeader);
                ASSERT_TRUE(w.EndRecording());
                w.SetSpan(Ms(kSFrom) / 1000, Ms(kSFrom + 5) / 1000);
                ASSERT_TRUE(w.WriteHeader(s.data(), kHeader));
                ASSERT_EQ(w.Write(s.data() + kHeader, static_cast<uint32_t>(s.size() - kHeader)), s.size() - kHeader);
                ASSERT_TRUE(w.EndRecording());
                ASSERT_TRUE(w.WriteOut());
                ASSERT_TRUE(w.Close());
            }
            if (!mp4) {
                const std::vector<Picture> saved = Pictures(path);
                EXPECT_EQ(Times(saved), Times(pictures));
                ASSERT_EQ(saved.size(), pictures.size());
                for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].hash, pictures[i].hash) << "picture " << i;
                std::vector<Unit> savedUnits;
                Scan(ReadAll(path), &savedUnits, nullptr);
                size_t savedSound = 0;
                for (const Unit& u : savedUnits) savedSound += u.stream == recstream::kStreamAudio;
                std::printf("%s, raw: pictures expected %zu saved %zu; sound frames expected %zu saved %zu; "
                            "sound and vehicle units expected %zu saved %zu\n",
                            c.name, pictures.size(), saved.size(), expectedSound, savedSound, units.size(),
                            savedUnits.size());
                // Each kind in its own order (the file holds T's before S's).
                for (const uint8_t kind : {recstream::kStreamAudio, recstream::kStreamPrivate}) {
                    std::vector<Unit> want, got;
                    for (const Unit& u : units)
                        if (u.stream == kind) want.push_back(u);
                    for (const Unit& u : savedUnits)
                        if (u.stream == kind) got.push_back(u);
                    EXPECT_EQ(Times(got), Times(want));
                    EXPECT_TRUE(got == want) << "payloads of stream " << int(kind);
                }
            } else {
                const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true);
                ASSERT_TRUE(probe.opened);
                EXPECT_EQ(probe.decodeErrors, 0);
                EXPECT_EQ(probe.pictureHashes.size(), pictures.size());
                for (size_t i = 0; i < std::min(probe.pictureHashes.size(), pictures.size()); ++i)
                    EXPECT_EQ(probe.pictureHashes[i], pictures[i].hash) << "picture " << i;
                const std::vector<int64_t> sound = Mp4SoundMs(path, pictures.front().ms);
                std::printf("%s, .mp4: pictures expected %zu saved %zu; sound frames expected %zu saved %zu%s\n", c.name,
                            pictures.size(), probe.pictureHashes.size(), expectedSound, sound.size(),
                            sound.empty() ? "" : (", last at " + std::to_string(sound.back() - Ms(0)) + " ms").c_str());
                // The converted file's sound reaches as far as the recordings' does.
                int64_t lastSound = -1;
                for (const Unit& u : units)
                    if (u.stream == recstream::kStreamAudio) lastSound = std::max(lastSound, u.ms);
                ASSERT_FALSE(sound.empty());
                EXPECT_NEAR(double(sound.back()), double(lastSound), 40.0);
            }
        }
    }
}

// Three copies of one recording whose records all give 10:00:00-29: L holds
// its pictures to 10.48, J to 09.96, R all of them. Read from the end of
// each file, what it really holds is known; after the last picture taken
// (10.48, of L) the copy chosen is R, whatever the disks are called; J holds
// nothing of that second and is not chosen at all (by its records alone it
// would be next), and a copy whose file cannot be read is judged by its
// record.
TEST(CopyChoice, TheCopyThatReallyHoldsMostComesFirst) {
    const Bytes whole = Encode("copy.qrs", 0, 30, 31, true, true);
    struct Copy {
        const char* disk;
        int64_t lastMs;   // -1: whole
    };
    const Copy copies[] = {{"A:\\", 10480}, {"B:\\", 9960}, {"C:\\", -1}};
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> files;
    for (const Copy& c : copies) {
        const std::string path = TempPath(std::string("copy_") + c.disk[0] + ".qrs");
        WriteAll(path, c.lastMs < 0 ? whole : CutAfter(whole, Ms(0, c.lastMs)));
        files.emplace_back(new APT_QMR::CSingleFile(path, c.disk, 1, kStart, kStart + 29, 0, "DVR", 1));
        EXPECT_EQ(APT_QMR::RecordedUntilMs(*files.back()), c.lastMs < 0 ? Ms(29, 960) : Ms(0, c.lastMs)) << c.disk;
    }
    const auto reach = [](const APT_QMR::CSingleFile& f) { return APT_QMR::RecordedUntilMs(f); };
    std::set<std::string> tried = {APT_QMR::CopyKey(*files[0])};
    const APT_QMR::CSingleFile* first = APT_QMR::FurthestHeldCopy(files, 1, kStart + 10, kStart + 10, tried, reach);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DiskName, "C:\\");
    tried.insert(APT_QMR::CopyKey(*first));
    // J holds nothing of second 10: passed over; judged by its record, it
    // would be tried next.
    EXPECT_EQ(APT_QMR::FurthestHeldCopy(files, 1, kStart + 10, kStart + 10, tried, reach), nullptr);
    const APT_QMR::CSingleFile* next =
        APT_QMR::FurthestHeldCopy(files, 1, kStart + 10, kStart + 10, tried, [](const APT_QMR::CSingleFile&) { return -1; });
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->DiskName, "B:\\");
    // A file that is gone tells nothing: its record stands.
    APT_QMR::CSingleFile gone(TempPath("no_such.qrs"), "D:\\", 1, kStart, kStart + 29, 0, "DVR", 1);
    EXPECT_EQ(APT_QMR::RecordedUntilMs(gone), -1);
}

// A padding pack after each pack of a picture, so that the stream runs at
// `bytesPerSecond` (25 pictures a second): a fast stream without the cost of
// encoding one.
constexpr size_t kPaddingPes = 65000;
Bytes PaddingPack(const uint8_t* pack) {
    Bytes out(pack, pack + 14);
    out[13] = static_cast<uint8_t>(out[13] & 0xF8);   // no stuffing
    const uint8_t pes[6] = {0, 0, 1, 0xBE, static_cast<uint8_t>(kPaddingPes >> 8), static_cast<uint8_t>(kPaddingPes & 0xFF)};
    out.insert(out.end(), pes, pes + 6);
    out.resize(out.size() + kPaddingPes, 0xFF);
    return out;
}

bool IsPadding(const uint8_t* d, size_t n) {
    if (n < 20 || d[3] != 0xBA) return false;
    const size_t at = 14 + (d[13] & 0x07);
    return at + 4 <= n && d[at + 3] == 0xBE;
}

// Feeds the recording into the gate, each picture's pack followed by so much
// padding that the stream runs at about `bytesPerSecond` (0: none).
bool FeedFast(RecordingGate& gate, const Bytes& rec, double bytesPerSecond, const RecordingGate::Sink& sink,
              size_t* peak) {
    std::vector<Pack> packs;
    Scan(rec, nullptr, &packs);
    const int perPicture = bytesPerSecond > 0 ? static_cast<int>(bytesPerSecond / 25 / (kPaddingPes + 20)) + 1 : 0;
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(rec.data(), rec.size(), &header)) return false;
    gate.Begin(&header);
    for (const Pack& p : packs) {
        if (!gate.Feed(rec.data() + p.offset, p.size, sink)) return false;
        if (!p.picture) continue;
        const Bytes padding = PaddingPack(rec.data() + p.offset);
        for (int i = 0; i < perPicture; ++i) {
            if (!gate.Feed(padding.data(), padding.size(), sink)) return false;
            *peak = std::max(*peak, gate.Held());
        }
    }
    return gate.End(sink);
}

// The same hand-over at 20 MB/s (and 6 MB/s): S starts at its key frame
// 39.00 inside the seconds held back, so every picture of the span is kept,
// T's up to 38.96 and S's from 39.00. The gate holds the last two seconds of
// T and of S what lies in their reach, never more than its bound.
TEST(HandOverStreams, AFastStreamHandsOverInsideASecond) {
    const Bytes t = CutAfter(Encode("fast_t.qrs", 37, 3, 21, false, true), Ms(0, kCutAfterMs));
    const Bytes s = Encode("fast_s.qrs", kSFrom, 2, 22, false, true);
    WriteAll(TempPath("fast_t_cut.qrs"), t);
    const std::vector<Picture> tPictures = Pictures(TempPath("fast_t_cut.qrs"));
    const std::vector<Picture> sPictures = Pictures(TempPath("fast_s.qrs"));
    std::vector<Picture> expected;
    for (const Picture& p : tPictures)
        if (p.ms < Ms(kSFrom)) expected.push_back(p);
    expected.insert(expected.end(), sPictures.begin(), sPictures.end());
    ASSERT_EQ(expected.size(), 100u);   // 37.00 to 40.96
    for (const double rate : {6e6, 20e6}) {
        SCOPED_TRACE(std::to_string(rate / 1e6) + " MB/s");
        // What the sink gets, padding left out: T's part, then S's.
        Bytes parts[2] = {Bytes(t.begin(), t.begin() + kHeader), Bytes(s.begin(), s.begin() + kHeader)};
        int part = 0;
        uint64_t bytes = 0;
        const RecordingGate::Sink sink = [&](uint8_t* d, size_t n) {
            if (!d) {
                part = 1;   // S starts here
                return true;
            }
            bytes += n;
            if (!IsPadding(d, n)) parts[part].insert(parts[part].end(), d, d + n);
            return true;
        };
        RecordingGate gate;
        gate.SetHandOver(true);
        gate.SetSpan(Ms(37) / 1000, Ms(39) / 1000);
        size_t peak = 0;
        ASSERT_TRUE(FeedFast(gate, t, rate, sink, &peak));
        gate.SetResumeAfter(gate.RecordingLastTaken());
        ASSERT_TRUE(gate.HandsOverTo(true));
        gate.SetSpan(Ms(kSFrom) / 1000, Ms(kSFrom + 1) / 1000);
        ASSERT_TRUE(FeedFast(gate, s, rate, sink, &peak));
        ASSERT_TRUE(gate.Release(sink));
        EXPECT_EQ(gate.LostOnResume(), 0u);
        const std::vector<Picture> saved = PartsPictures(parts, "fast_part");
        std::printf("%.0f MB/s: pictures expected %zu saved %zu; %.1f MB handed on, at most %.1f MB held\n", rate / 1e6,
                    expected.size(), saved.size(), double(bytes) / 1e6, double(peak) / 1e6);
        EXPECT_EQ(Times(saved), Times(expected));
        ASSERT_EQ(saved.size(), expected.size());
        for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].hash, expected[i].hash) << "picture " << i;
        // Two seconds of T and what of S lies in their reach, each bounded.
        EXPECT_LT(peak, size_t(2 * 64 + 4) << 20);
    }
}

// Three copies of one recording: T breaks off after 39.48, J after 38.96,
// R is whole. Handed over to J, which adds nothing, the gate keeps T's last
// seconds held, so that R, handed over to next, still starts at its key
// frame 39.00: every picture is kept, T's up to 38.96 and R's from 39.00.
TEST(HandOverStreams, ACopyThatAddsNothingLeavesTheSecondsHeld) {
    const Bytes t = CutAfter(Encode("copy_t.qrs", 37, 4, 41, false, true), Ms(0, kCutAfterMs));
    const Bytes j = CutAfter(Encode("copy_j.qrs", 37, 4, 42, false, true), Ms(0, 38960));
    const Bytes r = Encode("copy_r.qrs", 37, 4, 43, false, true);
    WriteAll(TempPath("copy_t_cut.qrs"), t);
    std::vector<Picture> expected;
    for (const Picture& p : Pictures(TempPath("copy_t_cut.qrs")))
        if (p.ms < Ms(kSFrom)) expected.push_back(p);
    for (const Picture& p : Pictures(TempPath("copy_r.qrs")))
        if (p.ms >= Ms(kSFrom)) expected.push_back(p);
    ASSERT_EQ(expected.size(), 100u);   // 37.00 to 40.96
    Bytes parts[2] = {Bytes(t.begin(), t.begin() + kHeader), Bytes(r.begin(), r.begin() + kHeader)};
    int part = 0;
    const RecordingGate::Sink sink = [&](uint8_t* d, size_t n) {
        if (!d) {
            part = 1;   // the recording handed over to starts here
            return true;
        }
        parts[part].insert(parts[part].end(), d, d + n);
        return true;
    };
    RecordingGate gate;
    gate.SetHandOver(true);
    size_t peak = 0;
    int64_t line = timeline::kNothingTaken;
    for (const Bytes* copy : {&t, &j, &r}) {
        gate.SetSpan(Ms(37) / 1000, Ms(40) / 1000);
        ASSERT_TRUE(FeedFast(gate, *copy, 0, sink, &peak));
        line = std::max(line, gate.RecordingLastTaken());
        gate.SetResumeAfter(line);
    }
    ASSERT_TRUE(gate.Release(sink));
    const std::vector<Picture> saved = PartsPictures(parts, "copy_part");
    std::printf("three copies at a hand-over: pictures expected %zu saved %zu\n", expected.size(), saved.size());
    EXPECT_EQ(Times(saved), Times(expected));
    ASSERT_EQ(saved.size(), expected.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].hash, expected[i].hash) << "picture " << i;
}

}  // namespace
