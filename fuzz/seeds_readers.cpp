// SPDX-License-Identifier: GPL-3.0-or-later
// Seeds of the fuzz targets of the stream readers, the player library, the
// converted files and the record texts (see seeds_readers.h).
#include "seeds_readers.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "storage/Channel.h"
#include "storage/ChannelFiles.h"
#include "storage/SingleFile.h"
#include "fallowin/fallowin.h"
#include "fuzz_support.h"
#include "merrowfen/merrowfen_disk.h"
#include "recstream/recstream.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Carries the output root and a pointer to the caller's counter, so every seed written through any
// copy of this struct adds to the same total. Seed writes to dir/target/name; WriteFile decides
// what happens when that directory is missing.
struct Out {
    std::string dir;
    int* written;
    void Seed(const std::string& target, const std::string& name, const Bytes& bytes) const {
        kelfuzz::WriteFile(dir + "/" + target + "/" + name, bytes);
        ++*written;
    }
};

// Reads the whole file, then cuts it to `limit` bytes. A file that does not open gives an empty
// range and so an empty result.
Bytes Read(const fs::path& p, size_t limit) {
    std::ifstream f(p, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() > limit) b.resize(limit);
    return b;
}

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes FromText(const QString& s) { return FromText(s.toStdString()); }

// Joins the parts in the order given. For example, {0x40} and a 3-byte recording give 4 bytes with
// the control byte first.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The recordings of a medium, in name order.
std::vector<fs::path> Recordings(const fs::path& disk) {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code overload leaves the iterator at its end when the record directory is missing,
    // so such a medium simply yields no recordings.
    const fs::path dir = disk / merrowfen_disk::kRecordDir;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".qrv") out.push_back(it->path());
    // Sorting makes recs[0] and recs[1] the same on every run, which keeps the media seeds
    // reproducible.
    std::sort(out.begin(), out.end());
    return out;
}

// A recording with the stamp of an empty video unit behind every third
// picture and one more at its end: a recorder that wrote the stamp of a frame
// it then lost (the transform once wrote such units as empty samples).
Bytes WithEmptyVideoUnits(const Bytes& rec) {
    recstream::StreamHeader h;
    // An unparsable header yields an empty result; MediaSeeds then skips the empty-video-units
    // seed.
    if (!recstream::ParseHeader(rec.data(), rec.size(), &h)) return Bytes();
    // Feeding the whole buffer and calling Finish before the first Next lets the scanner report
    // every packet, the last one included.
    recstream::PacketScanner scanner(h.startTime, false);
    scanner.Feed(rec.data(), rec.size());
    scanner.Finish();
    Bytes out;
    recstream::Packet packet;
    int videoPacks = 0;
    uint64_t lastPts = 0;
    while (scanner.Next(&packet)) {
        // Copies each reported packet's own byte range from the input unchanged; the inserted
        // units come after the packet that carried the stamp.
        out.insert(out.end(), rec.begin() + long(packet.offset), rec.begin() + long(packet.offset + packet.size));
        for (const recstream::Pes& pes : packet.pes) {
            if (pes.streamId != recstream::kStreamVideo || !pes.hasPts) continue;
            lastPts = pes.pts;
            // Counts only video PES units that carry a PTS. The 3rd, 6th, and so on are each
            // followed by a stamp-only unit. For example, a third unit at pts 90000 gets one
            // stamped 94500.
            if (++videoPacks % 3 == 0) {
                const Bytes empty = recstream::StampOnlyVideoPack(pes.pts + 4500);
                out.insert(out.end(), empty.begin(), empty.end());
            }
        }
    }
    // Written even when no video stamp was seen. lastPts then stays 0, so the closing unit is
    // stamped 9000.
    const Bytes last = recstream::StampOnlyVideoPack(lastPts + 9000);
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

// The .mp4 file the transform makes of a recording (empty when it fails).
Bytes Convert(const Bytes& rec, const std::string& key) {
    // The callback may run on threads of the transform, so the mutex guards both buffers. A head
    // callback replaces the earlier head, while body data is appended in arrival order.
    struct Collector {
        std::mutex m;
        Bytes head, body;
        static void Callback(DREBEN_DETAIL_DATA* d, void* user) {
            auto* self = static_cast<Collector*>(user);
            if (!d) return;
            std::lock_guard<std::mutex> lock(self->m);
            if (d->isFileHead)
                self->head.assign(d->data, d->data + d->dataLength);
            else if (d->dataType == DREBEN_DATA_BODY)
                self->body.insert(self->body.end(), d->data, d->data + d->dataLength);
        }
    } out;
    // The header is handed to DREBEN_Create separately from the stream, so a recording shorter
    // than it cannot be converted.
    if (rec.size() < recstream::kHeaderSize) return Bytes();
    DREBEN_CREATE_PARAM param{};
    param.header = rec.data();
    param.headerSize = recstream::kHeaderSize;
    param.targetType = DREBEN_TARGET_MP4;
    DREBEN_HANDLE h = nullptr;
    if (DREBEN_Create(&h, &param) != DREBEN_OK) return Bytes();
    // The key length is passed in bits, for example 8 bytes as 64.
    if (!key.empty()) DREBEN_SetEncryptKey(h, DREBEN_KEY_RECORDER, key.data(), uint32_t(key.size() * 8));
    DREBEN_RegisterDetailDataCallBack(h, &Collector::Callback, &out);
    bool ok = DREBEN_Start(h, nullptr, nullptr) == DREBEN_OK;
    // Feeds the stream after the header in chunks of at most 65536 bytes, stopping at the first
    // rejected chunk. The final chunk takes whatever remains.
    for (size_t at = recstream::kHeaderSize; ok && at < rec.size(); at += 65536)
        ok = DREBEN_InputData(h, DREBEN_INPUT_STREAM, rec.data() + at,
                              uint32_t(std::min<size_t>(65536, rec.size() - at))) == DREBEN_OK;
    // Stop runs even after a failed start or input, and Release always follows, so the handle is
    // freed on every path. A failed Stop also fails the conversion.
    ok = DREBEN_Stop(h) == DREBEN_OK && ok;
    DREBEN_Release(h);
    // The file is the last head received followed by all body data.
    return ok ? Cat({out.head, out.body}) : Bytes();
}

// Uses at most the first two recordings of the medium, each cut to 512 KiB. With a single
// recording, b is empty and the seeds that need two are left out.
void MediaSeeds(const Out& out, const fs::path& disk, const std::string& prefix, const std::string& key) {
    const std::vector<fs::path> recs = Recordings(disk);
    if (recs.empty()) return;
    const size_t limit = 512 * 1024;
    const Bytes a = Read(recs[0], limit);
    const Bytes b = recs.size() > 1 ? Read(recs[1], limit) : Bytes();
    // keyed is 0 or 1 and is shifted or ORed into the control bytes, so keyed and plain media give
    // different control values.
    const uint8_t keyed = key.empty() ? 0 : 1;

    // The transform: control, header, stream.
    out.Seed("fuzz_mp4_transform", prefix, Cat({Bytes{uint8_t(keyed | 0x40)}, a}));
    const Bytes empties = WithEmptyVideoUnits(a);
    if (!empties.empty())
        out.Seed("fuzz_mp4_transform", prefix + "-empty-video-units", Cat({Bytes{uint8_t(keyed | 0x10)}, empties}));

    // The player's stream path: live, steps and snapshots; and paced.
    out.Seed("fuzz_player_stream", prefix + "-live", Cat({Bytes{uint8_t(1 | keyed << 1 | 4 | 0x20)}, a}));
    out.Seed("fuzz_player_stream", prefix + "-paced", Cat({Bytes{uint8_t(keyed << 1 | 0x80)}, a}));

    // The player's file reading: a recording, and two joined across a gap.
    out.Seed("fuzz_player_file", prefix, kelfuzz::JoinPieces({Bytes{0, 0, 1}, a, Bytes()}));
    if (!b.empty())
        out.Seed("fuzz_player_file", prefix + "-joined", kelfuzz::JoinPieces({Bytes{0x41, 0x10, 0x03}, a, b}));

    // Converted files: played, and cut.
    const Bytes mp4 = Convert(a, key);
    if (!mp4.empty()) {
        out.Seed("fuzz_player_mp4", prefix, Cat({Bytes{0x39}, mp4}));
        out.Seed("fuzz_mp4_cut", prefix, kelfuzz::JoinPieces({Bytes{0, 1, 0, 3, 250}, mp4}));
        out.Seed("fuzz_mp4_cut", prefix + "-from-the-end", kelfuzz::JoinPieces({Bytes{3, 0, 0, 5, 0}, mp4}));
    }

    // The hard-disk library's streams and the disk library's exports: one
    // and two recordings, moved around.
    const Bytes moves{0, 50, 1, 2, 2, 0, 6, 8, 3, 1, 0, 10, 4, 0, 5, 0};
    out.Seed("fuzz_disk_stream", prefix, kelfuzz::JoinPieces({Bytes{0, 0, 0, 0, 0, 0, 0}, a, Bytes()}));
    out.Seed("fuzz_disk_stream", prefix + "-moved",
             kelfuzz::JoinPieces({Cat({Bytes{1, 1, 0, 0, 0, 0, 0x1d}, moves}), a, b}));
    out.Seed("fuzz_record_exports", prefix,
             kelfuzz::JoinPieces({Bytes{0, 0, 0, 0, 0, 0, uint8_t(0x04 | keyed << 3 | 0x10)}, a, b}));
    out.Seed("fuzz_record_exports", prefix + "-played",
             kelfuzz::JoinPieces({Cat({Bytes{0, 0, 0, 0, 0, 0, 0x3c}, moves}), a, Bytes()}));

    // The joiner and the gate: the second recording joined onto the first.
    if (!b.empty()) {
        out.Seed("fuzz_stream_joiner", prefix,
                 kelfuzz::JoinPieces({Bytes{uint8_t(keyed | 0x20), 7}, Bytes(a.begin(), a.begin() + 40), b}));
        out.Seed("fuzz_recording_gate", prefix, kelfuzz::JoinPieces({Bytes{0, 0, 0x18, 0, 0, 0, 0, 4, 4}, a, b}));
    }
    out.Seed("fuzz_recording_gate", prefix + "-cut",
             kelfuzz::JoinPieces({Bytes{0, 0x44, 0, 0, 0, 0, 0, 0, 0}, Bytes(a.begin(), a.begin() + long(a.size() * 2 / 3))}));
}

// Serializes sample channel, file and record objects to XML, then writes fixed XML seeds for the
// upgrade and update readers.
void TextSeeds(const Out& out) {
    APT_QMR::CChannel channel;
    channel.SetChannelNumber(3);
    channel.SetDevice(QStringLiteral("Recorder <1> & \"2\""));
    channel.SetRbs(true);
    out.Seed("fuzz_channel_xml", "channel", FromText(channel.toXml()));
    APT_QMR::CSingleFile file("E:\\record\\20240301\\ch03_0.qrv", "E:\\", 123456, 1709280000, 1709280060, 1,
                              "Recorder", 3);
    out.Seed("fuzz_channel_xml", "file", FromText(file.toXml()));
    ChannelFiles record;
    record.DiskName = QStringLiteral("E:\\");
    record.DeviceName = QStringLiteral("Recorder");
    record.ChannelInfo = channel;
    record.StartTime = QDate(2024, 3, 1);
    record.EndTime = QDate(2024, 3, 2);
    // The list stores the address of the local `file`, so `record` must not be used after this
    // function returns.
    record.SingleFileList.push_back(&file);
    out.Seed("fuzz_channel_xml", "channel-files", FromText(record.ToXml()));

    out.Seed("fuzz_upgrade_file", "upgrade",
             FromText(std::string("<?xml version=\"1.0\"?><Upgrade>"
                                  "<ServerAddressZh><Value>http://zh.invalid/</Value></ServerAddressZh>"
                                  "<ServerAddressEn><Value>http://en.invalid/</Value></ServerAddressEn>"
                                  "<Prompt><Value>1</Value></Prompt></Upgrade>")));
    // Three pieces: the update XML, a current version text, and the package bytes. Here the
    // offered 4.4.0 is above the current 4.3.0.
    out.Seed("fuzz_update_xml", "newer",
             kelfuzz::JoinPieces({FromText(std::string(
                                      "<Update><Version>4.4.0</Version><Package>package.pkg</Package></Update>")),
                                  FromText(std::string("4.3.0")), FromText(std::string("package bytes"))}));
    // The offered 4.3 is compared against 4.3.0 with an empty package piece, and the package name
    // carries a parent-directory prefix.
    out.Seed("fuzz_update_xml", "same",
             kelfuzz::JoinPieces({FromText(std::string(
                                      "<Update><Version>4.3</Version><Package>../package.pkg</Package></Update>")),
                                  FromText(std::string("4.3.0")), Bytes()}));
}

}  // namespace

// Media get the prefixes media0, media1, and so on, in the order given, each read with its own key
// text. The text seeds are written once, after all media.
void ReaderSeeds(const std::string& outDir, const std::vector<std::pair<fs::path, std::string>>& media, int* written) {
    const Out out{outDir, written};
    int n = 0;
    for (const auto& m : media) MediaSeeds(out, m.first, "media" + std::to_string(n++), m.second);
    TextSeeds(out);
}
