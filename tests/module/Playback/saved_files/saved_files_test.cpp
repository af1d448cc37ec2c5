// SPDX-License-Identifier: GPL-3.0-or-later
// Every video the downloader saves, checked the way an operator's player
// sees it: one table of cases (by file, by time inside one recording, across
// two recordings with a pause between them, clip,
// alarm clip, batch by file and by time), each with the raw and the .mp4
// setting, over media of both disk families, an enciphered medium and
// recordings read straight from a folder, on a plain day and on the days of
// both daylight-saving changes of this machine's zone. Every output is opened and
// decoded: .mp4 files with libavformat, recorder streams with libavformat
// (plain ones) and with this program's player library; the pictures and
// their first and last times must be those of the span, and a raw file of
// one whole recording is that recording.
#include "Playback/StreamDownloader.h"

#include "storage/BatchPlan.h"
#include "storage/CommonHelpers.h"
#include "storage/DiskEnum.h"
#include "storage/RecorderTime.h"
#include "storage/Settings.h"
#include "platform/fallowin/mp4_probe.h"
#include "module/Playback/stream_frame_times.h"
#include "recmedia/encoder.h"
#include "recstream/recstream.h"
#include "module/storage/storage_oper/storage_oper_fixture.h"
#include "vintrel/vintrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <set>
#include <string>
#include <vector>

namespace {

using APT_QMR::CSingleFile;
using APT_QMR::CStreamDownloader;
using APT_QMR::CStreamDownloaderParam;
using APT_QMR::DownloadAllDone;
using APT_QMR::DownloadDiskSpaceLow;
using APT_QMR::DownloadFailed;
using APT_QMR::DownloadFileDone;
using APT_QMR::DownloadFileIncomplete;
using APT_QMR::DownloadStarted;
using APT_QMR::DownloadStopped;

constexpr int kSeconds = 4;     // length of each recording
constexpr int kGap = 3;         // pause between two recordings
constexpr int kFrameMs = 40;    // 25 frames a second
const char* const kKey = "kel-evidence-key";

using kel_test::StreamFrameTimes;

// Plays a recorder stream through the player library, as fast as it decodes,
// and notes the frames it shows.
struct Played {
    int frames = 0;
    int64_t firstMs = 0;   // stream clock of the first and the last frame
    int64_t lastMs = 0;
};
std::mutex g_playedLock;
Played* g_played = nullptr;

void OnFrame(int, const char*, int, int, int, int ms, int) {
    std::lock_guard<std::mutex> lock(g_playedLock);
    if (!g_played) return;
    if (g_played->frames == 0) g_played->firstMs = ms;
    g_played->lastMs = ms;
    ++g_played->frames;
}

bool PlayRecorderStream(const QByteArray& bytes, const std::string& key, Played* out) {
    int port = -1;
    if (!Ostrum_GetPort(&port)) return false;
    {
        std::lock_guard<std::mutex> lock(g_playedLock);
        *out = Played();
        g_played = out;
    }
    bool ok = Ostrum_SetStreamOpenMode(port, OSTRUM_STREAM_LIVE) &&
              (key.empty() || Ostrum_SetSecretKey(port, 1, key.data(), static_cast<int>(key.size() * 8))) &&
              Ostrum_OpenStream(port, bytes.constData(), 40, 4 * 1024 * 1024) &&
              Ostrum_SetDisplayCallBack(port, &OnFrame) && Ostrum_Play(port, nullptr);
    int at = 40;
    while (ok && at < bytes.size()) {
        const int n = std::min(65536, bytes.size() - at);
        if (Ostrum_InputData(port, bytes.constData() + at, static_cast<uint32_t>(n))) {
            at += n;
        } else {
            // The player's buffer is full: it takes more once it has decoded.
            ok = Ostrum_GetLastError(port) == OSTRUM_ERR_BUF_FULL &&
                 kel_test::WaitUntil([&] { return Ostrum_GetSourceBufferRemain(port) < 4u * 1024 * 1024 - n; }, 60);
        }
    }
    ok = ok && Ostrum_InputData(port, nullptr, uint32_t(-1)) &&
         kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 0; }, 60);
    Ostrum_FreePort(port);
    std::lock_guard<std::mutex> lock(g_playedLock);
    g_played = nullptr;
    return ok;
}

// Where the recordings come from.
enum class Route { Storage, Direct };
struct MediumCase {
    const char* name;
    int family;
    bool enciphered;
    Route route;
};

// One saved file: the recordings (and seconds of them) it must hold.
struct Piece {
    int recording;
    int fromSecond;   // seconds after the recording's start, both included
    int toSecond;
};
using Output = std::vector<Piece>;

enum class Kind { ByFile, ByTime };
struct SaveCase {
    const char* name;
    Kind kind;
    int fileType;            // 0 one file for a span, 1 one file per recording
    bool clip;
    const char* subFolder;
    std::vector<int> recordings;   // by file
    Piece from, to;                // by time: the span's first and last second
    std::vector<Output> outputs;
};

const MediumCase kMedia[] = {
    {"qorauto disk", 1, false, Route::Storage},
    {"hard-disk library disk", 2, false, Route::Storage},
    {"enciphered disk", 2, true, Route::Storage},
    {"enciphered qorauto disk", 1, true, Route::Storage},
    {"folder of recordings", 2, false, Route::Direct},
};

const SaveCase kCases[] = {
    {"by file", Kind::ByFile, 0, false, "", {1}, {}, {}, {{{1, 0, kSeconds - 1}}}},
    {"by time inside one recording", Kind::ByTime, 0, false, "", {}, {1, 1, 1}, {1, 2, 2}, {{{1, 1, 2}}}},
    {"by time across two recordings with a pause", Kind::ByTime, 0, false, "", {}, {0, 2, 2}, {1, 1, 1},
     {{{0, 2, kSeconds - 1}, {1, 0, 1}}}},
    {"clip", Kind::ByTime, 0, true, "car 7", {}, {0, 1, 1}, {1, 2, 2}, {{{0, 1, kSeconds - 1}, {1, 0, 2}}}},
    // Spans wider than the recordings: the file holds, and its name says,
    // only what was recorded.
    {"clip from before the recordings", Kind::ByTime, 0, true, "car 7", {}, {0, -2, -2}, {1, 2, 2},
     {{{0, 0, kSeconds - 1}, {1, 0, 2}}}},
    {"alarm clip", Kind::ByTime, 0, false, "AlarmVideo", {}, {2, -2, -2}, {2, kSeconds + 2, kSeconds + 2},
     {{{2, 0, kSeconds - 1}}}},
    {"batch by file", Kind::ByFile, 0, false, "", {0, 1, 2}, {}, {},
     {{{0, 0, kSeconds - 1}}, {{1, 0, kSeconds - 1}}, {{2, 0, kSeconds - 1}}}},
    {"batch by time", Kind::ByTime, 1, false, "", {}, {0, 1, 1}, {2, 1, 1},
     {{{0, 1, kSeconds - 1}}, {{1, 0, kSeconds - 1}}, {{2, 0, 1}}}},
    {"batch by time into one file past the recordings", Kind::ByTime, 0, false, "", {}, {1, 1, 1},
     {2, kSeconds + 5, kSeconds + 5}, {{{1, 1, kSeconds - 1}, {2, 0, kSeconds - 1}}}},
};

// The recorder seconds a saved file's name gives: its first and its last
// picture's ("ch01_<first>_<last>..."); -1 where the name has none.
std::pair<int64_t, int64_t> NamedSeconds(const QString& path) {
    static const QRegularExpression kNamed(QStringLiteral("^ch\\d{2}_(\\d{14})_(\\d{14})"));
    const QRegularExpressionMatch m = kNamed.match(QFileInfo(path).fileName());
    if (!m.hasMatch()) return {-1, -1};
    return {int64_t(StringToTime(m.captured(1).toStdString())), int64_t(StringToTime(m.captured(2).toStdString()))};
}

// The recorder clock of the media and this machine's time zone. Recorder
// time never passes through the zone: on the days Europe/Berlin skips the
// hour 02:00-02:59 (spring) or repeats it (autumn), recordings in and
// around that hour are saved as on any other day.
struct ClockCase {
    const char* name;
    const char* zone;
    const char* date;
    int firstSecond;   // of the day, the first recording's start
};
const ClockCase kClocks[] = {
    {"Utc0800", "UTC", "2024-03-01", 8 * 3600},
    {"BerlinSpringChange", "Europe/Berlin", "2024-03-31", 2 * 3600 - 5},   // 01:59:55 into the skipped hour
    {"BerlinAutumnChange", "Europe/Berlin", "2024-10-27", 3 * 3600 - 5},   // 02:59:55 across the repeated hour's end
};

class SavedFilesTest : public ::testing::TestWithParam<ClockCase> {
protected:
    // Media live in the test's own program folder.
    void SetUp() override {
        zone.reset(new kel_test::ScopedTimeZone(GetParam().zone));
        media.reset(new storage_test::MediaSet);
        std::vector<storage_test::Medium*> written;
        std::vector<std::string> roots;
        for (const MediumCase& c : kMedia) {
            storage_test::Medium* m = media->Add(c.family, 1, 3, kSeconds, kGap, [&](recmedia::MediaSpec& spec) {
                spec.fast = false;
                spec.width = 176;
                spec.height = 144;
                spec.startDate = GetParam().date;
                spec.firstSecond = GetParam().firstSecond;
                if (c.enciphered) spec.key = kKey;
            });
            ASSERT_NE(m, nullptr);
            written.push_back(m);
            roots.push_back(m->root);
        }
        // The disks are judged together, as the search panel does.
        QorAutoStorage::GetInstance()->JudgeDiskTypes(roots);
        for (size_t mi = 0; mi < written.size(); ++mi) {
            const MediumCase& c = kMedia[mi];
            storage_test::Medium* m = written[mi];
            Source source;
            source.medium = m;
            for (const recmedia::PlannedRecording& r : m->info.recordings) {
                source.bytes.push_back(storage_test::FileBytes(*m, r.relPath));
                source.frames.push_back(StreamFrameTimes(source.bytes.back()));
            }
            if (c.route == Route::Storage) {
                StorageOper oper;
                for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
                    source.files.push_back(storage_test::FileOf(r, m->root));
                std::sort(source.files.begin(), source.files.end(),
                          [](const std::shared_ptr<CSingleFile>& a, const std::shared_ptr<CSingleFile>& b) {
                              return a->StartTime < b->StartTime;
                          });
            } else {
                // A folder of exported recordings, as the local search lists
                // them: the folder as the disk, each file under the name that
                // carries its span.
                const std::string folder = m->folder + "_export";
                QDir().mkpath(QString::fromStdString(folder));
                for (size_t i = 0; i < m->info.recordings.size(); ++i) {
                    const recmedia::PlannedRecording& r = m->info.recordings[i];
                    const std::string path =
                        folder + "/" + TimeToString(r.start) + "_" + TimeToString(r.end) + "_1.mp4";
                    kel_test::WriteFile(QString::fromStdString(path), source.bytes[i]);
                    auto f = std::make_shared<CSingleFile>(path, folder, r.size, r.start, r.end, 0, "DVR", 1);
                    source.files.push_back(f);
                }
            }
            sources.push_back(source);
        }
    }
    void TearDown() override {
        sources.clear();
        media.reset();
        zone.reset();
    }

    struct Source {
        storage_test::Medium* medium = nullptr;
        std::vector<QByteArray> bytes;
        std::vector<std::vector<int64_t>> frames;
        std::vector<std::shared_ptr<CSingleFile>> files;
    };
    std::unique_ptr<kel_test::ScopedTimeZone> zone;
    std::unique_ptr<storage_test::MediaSet> media;
    std::vector<Source> sources;
};

// Runs one save and gives the files it reported, in order.
std::vector<QString> Save(const SaveCase& c, const MediumCase& medium, const std::vector<std::shared_ptr<CSingleFile>>& files,
                          const std::vector<const recmedia::PlannedRecording*>& plan) {
    CStreamDownloader d;
    d.SetDiskKind(medium.route == Route::Direct ? 1 : 0);
    d.SetDownLoadFileType(c.fileType);
    d.SetClipMode(c.clip);
    d.SetSavePath(QString::fromUtf8(c.subFolder));
    EXPECT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
    std::vector<QString> paths;
    std::vector<int> codes;
    QObject context;
    QObject::connect(&d, &CStreamDownloader::DownloadFiles, &context, [&](QString p) {
        if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    });
    QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context, [&](int code, int, int) { codes.push_back(code); });
    std::vector<CSingleFile*> list;
    bool started = false;
    if (c.kind == Kind::ByFile) {
        for (int i : c.recordings) list.push_back(files[static_cast<size_t>(i)].get());
        started = d.DownloadByFile(list, {}, {});
    } else {
        for (const auto& f : files) list.push_back(f.get());
        started = d.DownloadByTime(list, static_cast<time_t>(plan[static_cast<size_t>(c.from.recording)]->start) + c.from.fromSecond,
                                   static_cast<time_t>(plan[static_cast<size_t>(c.to.recording)]->start) + c.to.toSecond);
    }
    EXPECT_TRUE(started);
    if (!started) return paths;
    EXPECT_TRUE(kel_test::WaitUntil(
        [&] {
            return std::any_of(codes.begin(), codes.end(), [](int code) {
                return code == DownloadStopped || code == DownloadAllDone || code == DownloadFailed ||
                       code == DownloadDiskSpaceLow;
            });
        },
        120));
    EXPECT_EQ(codes.back(), DownloadAllDone);
    // A file is reported under the name it is written as while it is
    // written, and under the name of what it holds once finished: the
    // outputs are the names reported that files have.
    EXPECT_FALSE(paths.empty() || !QFileInfo::exists(paths.back()));
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const QString& p) { return !QFileInfo::exists(p); }),
                paths.end());
    return paths;
}

TEST_P(SavedFilesTest, EverySavedFileHoldsItsSpan) {
    auto* settings = CSettingsStore::GetInstance();
    const QString home = kel_test::ProgramFolder();
    for (size_t mi = 0; mi < sizeof(kMedia) / sizeof(kMedia[0]); ++mi) {
        const MediumCase& medium = kMedia[mi];
        const Source& source = sources[mi];
        ASSERT_EQ(source.files.size(), 3u) << medium.name;
        std::vector<const recmedia::PlannedRecording*> plan;
        for (const auto& r : source.medium->info.recordings) plan.push_back(&r);
        settings->SetValueText(SettingKey::SecretKey, medium.enciphered ? kKey : "");
        for (const SaveCase& c : kCases) {
            for (const bool mp4 : {false, true}) {
                SCOPED_TRACE(std::string(medium.name) + ", " + c.name + (mp4 ? ", .mp4" : ", raw"));
                const QString out = home + "/out";
                QDir(out).removeRecursively();
                settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
                settings->SetValueText(SettingKey::EvidenceVideoSavePath, out + "/ev");
                settings->SetValueText(SettingKey::ClipSavePath, out + "/clip");
                settings->SetValueText(SettingKey::DownloadVideoType, mp4 ? "1" : "0");

                const std::vector<QString> paths = Save(c, medium, source.files, plan);
                ASSERT_EQ(paths.size(), c.outputs.size());
                // Every output exists, once.
                int filesWritten = 0;
                QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    it.next();
                    ++filesWritten;
                }
                EXPECT_EQ(filesWritten, static_cast<int>(paths.size()));

                for (size_t oi = 0; oi < paths.size(); ++oi) {
                    SCOPED_TRACE("output " + std::to_string(oi));
                    const std::string path = paths[oi].toStdString();
                    const QByteArray written = kel_test::ReadFile(paths[oi]);
                    ASSERT_GT(written.size(), 40);
                    std::vector<int64_t> expected;
                    for (const Piece& p : c.outputs[oi]) {
                        const int64_t from = (int64_t(plan[size_t(p.recording)]->start) + p.fromSecond) * 1000;
                        const int64_t to = (int64_t(plan[size_t(p.recording)]->start) + p.toSecond + 1) * 1000;
                        for (int64_t t : source.frames[size_t(p.recording)])
                            if (t >= from && t < to) expected.push_back(t);
                    }
                    ASSERT_FALSE(expected.empty());
                    const int64_t firstMs = expected.front();
                    const int64_t lastMs = expected.back();
                    // Its name gives the seconds of its first and last
                    // picture, which the decoding below finds there.
                    EXPECT_EQ(NamedSeconds(paths[oi]), std::make_pair(firstMs / 1000, lastMs / 1000)) << path;

                    if (mp4) {
                        EXPECT_EQ(written.mid(4, 4), QByteArray("ftyp"));
                        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true);
                        ASSERT_TRUE(probe.opened);
                        EXPECT_NE(probe.format.find("mp4"), std::string::npos);
                        EXPECT_EQ(probe.logErrors, 0);
                        EXPECT_EQ(probe.decodeErrors, 0);
                        EXPECT_NEAR(probe.decodedFrames, static_cast<int>(expected.size()), 1);
                        const int64_t start = kel_test::CreationSeconds(probe.creationTime);
                        ASSERT_GE(start, 0) << probe.creationTime;
                        EXPECT_NEAR(start * 1000 + std::llround(probe.firstTime * 1000), firstMs, kFrameMs);
                        EXPECT_NEAR(start * 1000 + std::llround(probe.lastTime * 1000), lastMs, kFrameMs);
                        EXPECT_NEAR(probe.duration * 1000, double(lastMs - firstMs + kFrameMs), kFrameMs);
                        continue;
                    }

                    // Raw: one recorder stream on the first recording's clock.
                    recstream::StreamHeader header;
                    ASSERT_TRUE(recstream::ParseHeader(written.constData(), 40, &header));
                    const QByteArray& firstSource = source.bytes[size_t(c.outputs[oi].front().recording)];
                    EXPECT_EQ(written.left(40), firstSource.left(40));
                    if (c.outputs[oi].size() == 1 && c.outputs[oi][0].fromSecond == 0 &&
                        c.outputs[oi][0].toSecond == kSeconds - 1) {
                        EXPECT_TRUE(written == firstSource) << written.size() << " of " << firstSource.size() << " bytes";
                    }
                    EXPECT_EQ(StreamFrameTimes(written), expected);
                    if (!medium.enciphered) {
                        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
                        ASSERT_TRUE(probe.opened);
                        EXPECT_EQ(probe.logErrors, 0);
                        EXPECT_EQ(probe.decodeErrors, 0);
                        EXPECT_NEAR(probe.decodedFrames, static_cast<int>(expected.size()), 1);
                        const int64_t base = int64_t(header.startTime) * 1000;
                        EXPECT_NEAR(base + std::llround(probe.firstTime * 1000), firstMs, kFrameMs);
                        EXPECT_NEAR(base + std::llround(probe.lastTime * 1000), lastMs, kFrameMs);
                    }
                    // This program's player shows it from start to end.
                    Played played;
                    ASSERT_TRUE(PlayRecorderStream(written, medium.enciphered ? kKey : "", &played));
                    EXPECT_NEAR(played.frames, static_cast<int>(expected.size()), 1);
                    const int64_t base = int64_t(header.startTime) * 1000;
                    EXPECT_NEAR(base + played.firstMs, firstMs, kFrameMs);
                    EXPECT_NEAR(base + played.lastMs, lastMs, kFrameMs);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, SavedFilesTest, ::testing::ValuesIn(kClocks),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// ---- damaged recordings ---------------------------------------------------------------

// One pack of a recording as the file holds it.
struct PackAt {
    size_t offset = 0;
    size_t size = 0;
    bool video = false;      // carries the start of a picture
    bool key = false;
    int64_t frameMs = -1;    // recorder milliseconds of that picture
    size_t payload = 0;      // offset of the picture's payload in the file
    size_t payloadSize = 0;
};

std::vector<PackAt> PacksOf(const QByteArray& bytes) {
    std::vector<PackAt> packs;
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(bytes.constData(), static_cast<size_t>(bytes.size()), &header)) return packs;
    recstream::PacketScanner scanner(header.startTime, false);
    scanner.Feed(bytes.constData(), static_cast<size_t>(bytes.size()));
    scanner.Finish();
    recstream::Packet packet;
    while (scanner.Next(&packet)) {
        if (packet.kind != recstream::kPacketPack) continue;
        PackAt p;
        p.offset = packet.offset;
        p.size = packet.size;
        for (const recstream::Pes& pes : packet.pes) {
            if (pes.streamId != recstream::kStreamVideo || !pes.hasPts) continue;
            p.video = true;
            p.key = pes.keyFrame;
            p.frameMs = int64_t(header.startTime) * 1000 + int64_t(pes.pts / 90);
            p.payload = packet.offset + pes.payloadOffset;
            p.payloadSize = pes.payloadSize;
            break;
        }
        packs.push_back(p);
    }
    return packs;
}

// The file offset of the 5-byte time stamp of the video PES in a pack.
size_t StampOffset(const QByteArray& bytes, const PackAt& pack) {
    const QByteArray packBytes = bytes.mid(static_cast<int>(pack.offset), static_cast<int>(pack.size));
    const int pes = packBytes.indexOf(QByteArray("\x00\x00\x01\xE0", 4), 14);
    return pes < 0 ? 0 : pack.offset + static_cast<size_t>(pes) + 9;
}

enum class Damage { CutInsidePack, FlippedTimeStamp, FlippedPackClock, MissingRecording, OlderTail };
struct DamageCase {
    const char* name;
    Damage damage;
    bool complete;            // the saved file holds the whole span
    int recording = 1;        // the recording damaged
    int second = 0;           // a flipped pack clock: the second of the recording it lies in
};

// A span over three recordings of which the middle one is damaged on the
// medium: it ends early, inside a pack (the medium holds less than its
// index says), or one of its pictures carries a time stamp with a flipped
// bit, thousands of seconds away from the span. Whatever route the
// recordings come by, the saved file holds every whole picture at its
// recorder time: the early end shows as a gap before the next recording
// (nothing after it moves), the damaged stamp as its picture in its place.
// A file with a gap is reported incomplete (code 7) and named for it. A
// middle recording that cannot be opened at all (its file went, as when the
// folder is removed during the download) is left out: the file keeps the
// first and the third, the middle one's time a gap, and the download ends
// with code 3 naming the recording it left out. A middle recording whose
// file was used before by an older recording of the channel and not cleared
// (past its end lie that one's later packs, their clocks going back) ends
// where its own packs end: the file holds the span whole and nothing of the
// older data. A
// pack clock with a flipped bit in the second before the span's first or
// last second moves neither end of the span: the file holds the span whole.
TEST(SavedFilesOfDamagedRecordings, EveryFrameKeepsItsRecorderTime) {
    const DamageCase cases[] = {
        {"damaged time stamp", Damage::FlippedTimeStamp, true},
        {"cut-short span", Damage::CutInsidePack, false},
        {"damaged pack clock before the span's end", Damage::FlippedPackClock, true, 2, 1},
        {"damaged pack clock before the span's start", Damage::FlippedPackClock, true, 0, 0},
        {"missing recording", Damage::MissingRecording, false},
        {"older data after its end", Damage::OlderTail, true},
    };
    auto* settings = CSettingsStore::GetInstance();
    const QString out = kel_test::ProgramFolder() + "/out";
    settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
    // One medium of each kind serves every case (drive letters are few):
    // each case damages it anew from the sound recordings.
    for (const MediumCase& medium : kMedia) {
        storage_test::MediaSet media;
        storage_test::Medium* m = media.Add(medium.family, 1, 3, kSeconds, kGap, [&](recmedia::MediaSpec& spec) {
            spec.fast = false;
            spec.width = 176;
            spec.height = 144;
            if (medium.enciphered) spec.key = kKey;
        });
        ASSERT_NE(m, nullptr) << medium.name;
        QorAutoStorage::GetInstance()->JudgeDiskTypes({m->root});
        const auto& plan = m->info.recordings;
        ASSERT_EQ(plan.size(), 3u);
        std::vector<QByteArray> sound;
        for (const recmedia::PlannedRecording& r : plan) sound.push_back(storage_test::FileBytes(*m, r.relPath));
        for (const DamageCase& dc : cases) {
            SCOPED_TRACE(std::string(dc.name) + ", " + medium.name);
            for (size_t i = 0; i < plan.size(); ++i)
                ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(m->folder + "/" + plan[i].relPath), sound[i]));

            // The damage, and the pictures the saved file must show.
            const recmedia::PlannedRecording& hit = plan[size_t(dc.recording)];
            QByteArray damaged = storage_test::FileBytes(*m, hit.relPath);
            const std::vector<PackAt> packs = PacksOf(damaged);
            std::vector<size_t> pictures;
            for (size_t i = 0; i < packs.size(); ++i)
                if (packs[i].video) pictures.push_back(i);
            ASSERT_GT(pictures.size(), 20u);
            std::vector<int64_t> middle;
            if (dc.damage == Damage::CutInsidePack) {
                // Cut inside the payload of a picture a quarter of the way
                // in: more than its last second is missing.
                const PackAt& cut = packs[pictures[pictures.size() / 4]];
                const size_t at = cut.payload + cut.payloadSize / 2;
                damaged.truncate(static_cast<int>(at));
                for (const PackAt& p : packs)
                    if (p.video && p.offset + p.size <= at) middle.push_back(p.frameMs);
            } else if (dc.damage == Damage::MissingRecording) {
                // Nothing of it: removed below.
            } else if (dc.damage == Damage::OlderTail) {
                // The packs of the channel's first recording from a quarter
                // of the way in, left behind it.
                const std::vector<PackAt> older = PacksOf(sound[0]);
                ASSERT_GT(older.size(), 8u);
                damaged.append(sound[0].mid(static_cast<int>(older[older.size() / 4].offset)));
                for (const PackAt& p : packs)
                    if (p.video) middle.push_back(p.frameMs);
            } else if (dc.damage == Damage::FlippedPackClock) {
                // A pack half way through the second: bit 31 of its clock
                // (23,860 s later).
                size_t first = 0;
                while (first < packs.size() && packs[first].frameMs < (int64_t(hit.start) + dc.second) * 1000) ++first;
                const size_t target = first + 12;
                ASSERT_LT(target, packs.size());
                ASSERT_LT(packs[target].frameMs, (int64_t(hit.start) + dc.second + 1) * 1000);
                const int at = static_cast<int>(packs[target].offset + 4);
                damaged[at] = static_cast<char>(damaged.at(at) ^ 0x10);
                for (const PackAt& p : PacksOf(sound[1]))
                    if (p.video) middle.push_back(p.frameMs);
            } else {
                size_t target = pictures.size() / 2;
                while (packs[pictures[target]].key) ++target;
                const size_t stamp = StampOffset(damaged, packs[pictures[target]]);
                ASSERT_GT(stamp, 0u);
                // Bit 29 of the stamp: 5,965 s later.
                const int at = static_cast<int>(stamp + 1);
                damaged[at] = static_cast<char>(damaged.at(at) ^ 0x80);
                for (const PackAt& p : packs)
                    if (p.video) middle.push_back(p.frameMs);
            }
            if (dc.damage == Damage::MissingRecording)
                ASSERT_TRUE(QFile::remove(QString::fromStdString(m->folder + "/" + hit.relPath)));
            else
                ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(m->folder + "/" + hit.relPath), damaged));

            std::vector<std::shared_ptr<CSingleFile>> files;
            if (medium.route == Route::Storage) {
                StorageOper oper;
                for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
                    files.push_back(storage_test::FileOf(r, m->root));
                std::sort(files.begin(), files.end(),
                          [](const std::shared_ptr<CSingleFile>& a, const std::shared_ptr<CSingleFile>& b) {
                              return a->StartTime < b->StartTime;
                          });
            } else {
                const std::string folder = m->folder + "_export";
                for (const recmedia::PlannedRecording& r : plan) {
                    const std::string path = folder + "/" + TimeToString(r.start) + "_" + TimeToString(r.end) + "_1.mp4";
                    QFile::remove(QString::fromStdString(path));
                    if (dc.damage != Damage::MissingRecording || &r != &hit) {
                        ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(path), storage_test::FileBytes(*m, r.relPath)));
                    }
                    files.push_back(std::make_shared<CSingleFile>(path, folder, r.size, r.start, r.end, 0, "DVR", 1));
                }
            }
            ASSERT_EQ(files.size(), 3u);

            const time_t spanStart = static_cast<time_t>(plan[0].start) + 1;
            const time_t spanEnd = static_cast<time_t>(plan[2].start) + 2;
            std::vector<int64_t> expected;
            for (int64_t t : StreamFrameTimes(storage_test::FileBytes(*m, plan[0].relPath)))
                if (t >= int64_t(spanStart) * 1000) expected.push_back(t);
            expected.insert(expected.end(), middle.begin(), middle.end());
            for (int64_t t : StreamFrameTimes(storage_test::FileBytes(*m, plan[2].relPath)))
                if (t < (int64_t(spanEnd) + 1) * 1000) expected.push_back(t);
            const std::string name = "ch01_" + TimeToString(spanStart) + "_" + TimeToString(spanEnd) +
                                     (dc.complete ? "" : APT_QMR::kPartialMarker) + ".mp4";

            settings->SetValueText(SettingKey::SecretKey, medium.enciphered ? kKey : "");
            for (const bool mp4 : {false, true}) {
                SCOPED_TRACE(mp4 ? ".mp4" : "raw");
                QDir(out).removeRecursively();
                settings->SetValueText(SettingKey::DownloadVideoType, mp4 ? "1" : "0");
                CStreamDownloader d;
                d.SetDiskKind(medium.route == Route::Direct ? 1 : 0);
                d.SetDownLoadFileType(0);
                ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
                QString lastPath;
                std::vector<int> codes;
                int lastIndex = -1;
                QObject context;
                QObject::connect(&d, &CStreamDownloader::DownloadFiles, &context, [&](QString p) { lastPath = p; });
                QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context, [&](int code, int index, int) {
                    codes.push_back(code);
                    lastIndex = index;
                });
                std::vector<CSingleFile*> list;
                for (const auto& f : files) list.push_back(f.get());
                ASSERT_TRUE(d.DownloadByTime(list, spanStart, spanEnd));
                ASSERT_TRUE(kel_test::WaitUntil(
                    [&] {
                        return !codes.empty() && (codes.back() == DownloadAllDone || codes.back() == DownloadFailed);
                    },
                    120));
                if (dc.damage == Damage::MissingRecording) {
                    EXPECT_EQ(codes, (std::vector<int>{DownloadStarted, DownloadFileDone, DownloadFileIncomplete,
                                                       DownloadFailed}));
                    EXPECT_EQ(lastIndex, 1);
                    ASSERT_NE(d.LeftOutRecording(), nullptr);
                    EXPECT_EQ(d.LeftOutRecording()->FileName, files[1]->FileName);
                    EXPECT_EQ(d.LastFailure(), APT_QMR::FailureRecordingUnreadable);
                } else {
                    EXPECT_EQ(codes, (std::vector<int>{DownloadStarted, DownloadFileDone, DownloadFileDone,
                                                       dc.complete ? DownloadFileDone : DownloadFileIncomplete,
                                                       DownloadAllDone}));
                    EXPECT_EQ(d.LeftOutRecording(), nullptr);
                }
                EXPECT_EQ(lastPath.toStdString(), (out + "/dl/").toStdString() + name);
                EXPECT_EQ(QDir(out + "/dl").entryList(QDir::Files).join('|').toStdString(), name);
                EXPECT_EQ(CStreamDownloader::IsIncompleteFile(lastPath), !dc.complete);

                const std::string path = lastPath.toStdString();
                const QByteArray written = kel_test::ReadFile(lastPath);
                ASSERT_GT(written.size(), 40);
                if (!mp4) {
                    // Every picture at its recorder time, in the bytes and
                    // as a player reads them.
                    EXPECT_EQ(StreamFrameTimes(written), expected);
                    recstream::StreamHeader header;
                    ASSERT_TRUE(recstream::ParseHeader(written.constData(), 40, &header));
                    const int64_t base = int64_t(header.startTime) * 1000;
                    if (!medium.enciphered) {
                        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
                        ASSERT_TRUE(probe.opened);
                        EXPECT_EQ(probe.logErrors, 0);
                        EXPECT_EQ(probe.decodeErrors, 0);
                        EXPECT_NEAR(probe.decodedFrames, static_cast<int>(expected.size()), 1);
                        for (double t : probe.frameTimes) {
                            const int64_t ms = base + std::llround(t * 1000);
                            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                                    [&](int64_t e) { return std::llabs(e - ms) <= 2; }))
                                << "a picture at " << ms - expected.front() << " ms";
                        }
                    }
                    Played played;
                    ASSERT_TRUE(PlayRecorderStream(written, medium.enciphered ? kKey : "", &played));
                    EXPECT_NEAR(played.frames, static_cast<int>(expected.size()), 1);
                    EXPECT_NEAR(base + played.firstMs, expected.front(), kFrameMs);
                    EXPECT_NEAR(base + played.lastMs, expected.back(), kFrameMs);
                    continue;
                }
                const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true);
                ASSERT_TRUE(probe.opened);
                EXPECT_EQ(probe.logErrors, 0);
                EXPECT_EQ(probe.decodeErrors, 0);
                ASSERT_NEAR(probe.decodedFrames, static_cast<int>(expected.size()), 1);
                const int64_t start = kel_test::CreationSeconds(probe.creationTime);
                EXPECT_NEAR(start * 1000 + std::llround(probe.firstTime * 1000), expected.front(), kFrameMs);
                EXPECT_NEAR(probe.duration * 1000, double(expected.back() - expected.front() + kFrameMs), kFrameMs);
                // Each picture where the recorder put it: the gap stays a gap.
                for (double t : probe.frameTimes) {
                    const int64_t ms = expected.front() + std::llround((t - probe.firstTime) * 1000);
                    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                            [&](int64_t e) { return std::llabs(e - ms) <= 2; }))
                        << "a picture at " << ms - expected.front() << " ms";
                }
            }
        }
    }
}

// The pictures of a recorder stream as a decoder shows them, each with the
// recorder time of its frame (the stream has no B-frames: pictures come in
// the order of their frames).
struct Picture {
    int64_t ms;
    uint64_t hash;
    bool operator==(const Picture& o) const { return ms == o.ms && hash == o.hash; }
};
std::vector<Picture> RecorderStreamPictures(const std::string& path) {
    std::vector<Picture> pictures;
    const std::vector<int64_t> times = StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(path)));
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
    EXPECT_EQ(probe.decodeErrors, 0) << path;
    EXPECT_EQ(probe.pictureHashes.size(), times.size()) << path;
    for (size_t i = 0; i < std::min(times.size(), probe.pictureHashes.size()); ++i)
        pictures.push_back({times[i], probe.pictureHashes[i]});
    return pictures;
}

// The same of a saved .mp4: times from its first picture's recorder time on.
std::vector<Picture> Mp4Pictures(const std::string& path) {
    std::vector<Picture> pictures;
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true);
    EXPECT_TRUE(probe.opened) << path;
    EXPECT_EQ(probe.logErrors, 0) << path;
    EXPECT_EQ(probe.decodeErrors, 0) << path;
    const int64_t start = kel_test::CreationSeconds(probe.creationTime) * 1000 + std::llround(probe.firstTime * 1000);
    for (size_t i = 0; i < probe.pictureHashes.size(); ++i) {
        const double t = i < probe.pictureTimes.size() ? probe.pictureTimes[i] : -1;
        pictures.push_back({t < 0 ? -1 : start + std::llround((t - probe.firstTime) * 1000), probe.pictureHashes[i]});
    }
    return pictures;
}

std::string PictureText(const std::vector<Picture>& pictures, int64_t base) {
    std::string text;
    for (const Picture& p : pictures) text += std::to_string(p.ms - base) + " ";
    return text;
}

// One channel found on two disks, saved by time over the whole of it: the
// second disk mirrors the first (the same spans), goes on after it, or
// begins inside the first one's last recording (both hold its last seconds:
// the records give whole seconds, each end included). Saved as one file for
// the span and as one file per recording, raw and .mp4, every picture of the
// files together is decoded: each moment once, in time order, and each
// picture the one of the recording that holds its moment first. A mirror
// whose first disk's first recording breaks off half way (its record still
// gives its whole span) is saved whole, the rest from the other disk's copy
// after the last picture taken, whichever disk is ticked first; and so is a
// clip of it. Where it breaks off inside a second, the copy starts at its key
// frame at the start of that second and the pictures taken from there on
// give way to the copy's: nothing is missing, nothing is there twice; so too
// where the other disk's recording begins at that second. Two disks whose clocks are 3 s
// apart: the file stays on the first disk while its recordings go on, and
// takes from the other only what the first lacks (its last 3 s).
TEST(SavedFilesAcrossDisks, AChannelOnTwoDisksIsSavedOncePerMoment) {
    struct PairCase {
        const char* name;
        int secondDiskLater;   // seconds from the first disk's first recording to the second's
        int brokenAfterMs = 0; // the first disk's first recording ends before this (ms into it; 0: whole)
        bool reversed = false; // the second disk is ticked (and listed) first
        bool clocksApart = false;   // the disks' clocks disagree: their recordings are one another's
    };
    const PairCase cases[] = {{"mirrored", 0},
                              {"consecutive", 2 * kSeconds},
                              {"partly overlapping", kSeconds + 1},
                              {"mirrored, the first disk's recording broken off", 0, kSeconds * 500},
                              {"mirrored, the first disk's recording broken off, ticked last", 0, kSeconds * 500, true},
                              {"mirrored, broken off inside a second", 0, kSeconds * 500 + 480},
                              {"broken off inside a second, ticked last", 0, kSeconds * 500 + 480, true},
                              {"clocks 3 s apart", 3, 0, false, true}};
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::SecretKey, "");
    const QString out = kel_test::ProgramFolder() + "/out";
    settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
    settings->SetValueText(SettingKey::EvidenceVideoSavePath, out + "/ev");
    for (const PairCase& c : cases) {
        storage_test::MediaSet media;
        storage_test::Medium* disks[2] = {};
        for (int d = 0; d < 2; ++d) {
            disks[d] = media.Add(d == 0 ? 2 : 1, 2, 2, kSeconds, 0, [&](recmedia::MediaSpec& spec) {
                spec.fast = false;
                spec.width = 176;
                spec.height = 144;
                if (d == 1) spec.firstSecond += c.secondDiskLater;
            });
            ASSERT_NE(disks[d], nullptr);
        }
        QorAutoStorage::GetInstance()->JudgeDiskTypes({disks[0]->root, disks[1]->root});
        if (c.brokenAfterMs) {
            // The medium holds the first recording of channel 1 up to the
            // picture before that moment (a key frame begins each second).
            const recmedia::PlannedRecording* first = nullptr;
            for (const recmedia::PlannedRecording& r : disks[0]->info.recordings)
                if (r.channel == 1 && (!first || r.start < first->start)) first = &r;
            ASSERT_NE(first, nullptr);
            const QString path = QString::fromStdString(disks[0]->folder + "/" + first->relPath);
            QByteArray bytes = kel_test::ReadFile(path);
            size_t cut = 0;
            for (const PackAt& p : PacksOf(bytes))
                if (cut == 0 && p.video && p.frameMs >= int64_t(first->start) * 1000 + c.brokenAfterMs) cut = p.offset;
            ASSERT_GT(cut, 40u);
            bytes.truncate(static_cast<int>(cut));
            ASSERT_TRUE(kel_test::WriteFile(path, bytes));
        }
        if (c.reversed) std::swap(disks[0], disks[1]);
        // Channel 1 of both disks in time order, as the search lists it.
        std::vector<std::shared_ptr<CSingleFile>> found;
        struct Recorded {
            uint32_t start;
            std::vector<Picture> pictures;
            std::vector<bool> keys;
            int disk;
        };
        std::vector<Recorded> recorded;
        for (storage_test::Medium* m : disks) {
            StorageOper oper;
            for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
                if (r.channel == 1) found.push_back(storage_test::FileOf(r, m->root));
            for (const recmedia::PlannedRecording& r : m->info.recordings) {
                if (r.channel != 1) continue;
                const std::string path = m->folder + "/" + r.relPath;
                recorded.push_back({r.start, RecorderStreamPictures(path), {}, m == disks[0] ? 0 : 1});
                for (const PackAt& p : PacksOf(kel_test::ReadFile(QString::fromStdString(path))))
                    if (p.video) recorded.back().keys.push_back(p.key);
                ASSERT_EQ(recorded.back().keys.size(), recorded.back().pictures.size());
            }
        }
        ASSERT_EQ(found.size(), 4u) << c.name;
        std::stable_sort(found.begin(), found.end(), [](const std::shared_ptr<CSingleFile>& a, const std::shared_ptr<CSingleFile>& b) {
            return a->StartTime < b->StartTime;
        });
        // What the channel holds: the recordings in time order, each picture
        // whose moment no recording before it held. A recording that holds
        // moments taken already starts at its last key frame at or before
        // its first picture after them, where that key frame lies in the
        // last two seconds taken (the second of the last picture and the one
        // before it): the pictures taken from that key frame's time on give
        // way to its own. Else it goes on from its first key frame after
        // them (the pictures before that one are a gap).
        // Disks with clocks apart: the first disk's recordings, then what
        // the other adds after them.
        std::stable_sort(recorded.begin(), recorded.end(), [&c](const Recorded& a, const Recorded& b) {
            if (c.clocksApart && a.disk != b.disk) return a.disk < b.disk;
            return a.start < b.start;
        });
        std::vector<Picture> expected;
        bool gap = false;
        for (const Recorded& r : recorded) {
            const int64_t after = expected.empty() ? INT64_MIN : expected.back().ms;
            size_t next = r.pictures.size(), key = r.pictures.size();
            for (size_t i = 0; i < r.pictures.size() && next == r.pictures.size(); ++i) {
                if (r.keys[i]) key = i;
                if (r.pictures[i].ms > after) next = i;
            }
            if (!expected.empty() && next < r.pictures.size() && key < r.pictures.size() &&
                r.pictures[key].ms >= (after / 1000 - 1) * 1000) {
                while (!expected.empty() && expected.back().ms >= r.pictures[key].ms) expected.pop_back();
                expected.insert(expected.end(), r.pictures.begin() + static_cast<std::ptrdiff_t>(key), r.pictures.end());
                continue;
            }
            bool passedOver = false, keyed = false;
            for (size_t i = 0; i < r.pictures.size(); ++i) {
                if (r.pictures[i].ms <= after) {
                    passedOver = true;
                    continue;
                }
                keyed = keyed || !passedOver || r.keys[i];
                if (keyed) expected.push_back(r.pictures[i]);
                else gap = true;
            }
        }
        ASSERT_FALSE(expected.empty());
        const int64_t base = expected.front().ms;
        // The disks hold every moment from the first to the last.
        if (!gap) {
            EXPECT_EQ(expected.size(), static_cast<size_t>((expected.back().ms - base) / kFrameMs + 1));
        }
        EXPECT_EQ(expected.back().ms - base, int64_t(c.secondDiskLater + 2 * kSeconds) * 1000 - kFrameMs);
        const time_t spanStart = found.front()->StartTime;
        time_t spanEnd = 0;
        for (const auto& f : found) spanEnd = std::max<time_t>(spanEnd, f->EndTime);

        // The clip dialog's road too, where a recording broke off.
        std::vector<std::pair<int, bool>> roads = {{0, false}, {1, false}};
        if (c.brokenAfterMs) roads.emplace_back(0, true);
        settings->SetValueText(SettingKey::ClipSavePath, out + "/clip");
        for (const auto& road : roads)
            for (const bool mp4 : {false, true}) {
                const int fileType = road.first;
                SCOPED_TRACE(std::string(c.name) + (road.second ? ", clip" : fileType ? ", a file per recording" : ", one file") +
                             (mp4 ? ", .mp4" : ", raw"));
                QDir(out).removeRecursively();
                settings->SetValueText(SettingKey::DownloadVideoType, mp4 ? "1" : "0");
                CStreamDownloader d;
                d.SetDiskKind(0);
                d.SetDownLoadFileType(fileType);
                d.SetClipMode(road.second);
                ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
                std::vector<QString> paths;
                std::vector<int> codes;
                QObject context;
                QObject::connect(&d, &CStreamDownloader::DownloadFiles, &context, [&](QString p) {
                    if (!p.isEmpty() && std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
                });
                QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context,
                                 [&](int code, int, int) { codes.push_back(code); });
                std::vector<CSingleFile*> list;
                for (const auto& f : found) list.push_back(f.get());
                ASSERT_TRUE(d.DownloadByTime(list, spanStart, spanEnd));
                ASSERT_TRUE(kel_test::WaitUntil(
                    [&] { return !codes.empty() && (codes.back() == DownloadAllDone || codes.back() == DownloadFailed); },
                    120));
                EXPECT_EQ(codes.back(), DownloadAllDone);
                EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFileIncomplete) > 0, gap);
                ASSERT_FALSE(paths.empty());
                if (gap && fileType == 0) {
                    EXPECT_TRUE(CStreamDownloader::IsIncompleteFile(paths.back())) << paths.back().toStdString();
                }
                // Every file saved, in the order of their first pictures, their
                // pictures one after the other.
                std::vector<std::vector<Picture>> files;
                for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                    const std::string path = it.next().toStdString();
                    files.push_back(mp4 ? Mp4Pictures(path) : RecorderStreamPictures(path));
                    EXPECT_FALSE(files.back().empty()) << path;
                    if (files.back().empty()) files.pop_back();
                }
                EXPECT_TRUE(QFileInfo::exists(paths.back())) << paths.back().toStdString();   // the file told last
                if (fileType == 0) {
                    EXPECT_EQ(files.size(), 1u);
                }
                std::sort(files.begin(), files.end(), [](const std::vector<Picture>& a, const std::vector<Picture>& b) {
                    return a.front().ms < b.front().ms;
                });
                std::vector<Picture> saved;
                for (const std::vector<Picture>& f : files) saved.insert(saved.end(), f.begin(), f.end());
                EXPECT_EQ(PictureText(saved, base), PictureText(expected, base));
                ASSERT_EQ(saved.size(), expected.size());
                for (size_t i = 0; i < saved.size(); ++i) {
                    EXPECT_NEAR(saved[i].ms, expected[i].ms, mp4 ? 2 : 0) << "picture " << i;
                    EXPECT_EQ(saved[i].hash, expected[i].hash) << "picture " << i << " at " << expected[i].ms - base << " ms";
                }
            }
    }
}

// What a by-time save of a channel's recordings reported: the codes of its
// end signal, in order, and the files it announced, each once.
struct ByTimeSave {
    std::vector<int> codes;
    std::vector<QString> paths;
    bool ended = false;   // with "all done" or "failed"
};

// Saves the recordings of `found` by time from `from` to `to` into one file
// (raw or .mp4 as the settings say) and waits for the end.
ByTimeSave SaveByTime(const std::vector<std::shared_ptr<CSingleFile>>& found, time_t from, time_t to) {
    ByTimeSave run;
    CStreamDownloader d;
    d.SetDiskKind(0);
    d.SetDownLoadFileType(0);
    if (!d.SetParam(new CStreamDownloaderParam(1))) return run;
    QObject context;
    QObject::connect(&d, &CStreamDownloader::DownloadFiles, &context, [&run](QString p) {
        if (!p.isEmpty() && std::find(run.paths.begin(), run.paths.end(), p) == run.paths.end()) run.paths.push_back(p);
    });
    QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context,
                     [&run](int code, int, int) { run.codes.push_back(code); });
    std::vector<CSingleFile*> list;
    for (const auto& f : found) list.push_back(f.get());
    if (!d.DownloadByTime(list, from, to)) return run;
    run.ended = kel_test::WaitUntil(
        [&] { return !run.codes.empty() && (run.codes.back() == DownloadAllDone || run.codes.back() == DownloadFailed); },
        120);
    return run;
}

// A hand-over inside a second. Disk T's recording breaks off after
// 08:00:39.48; disk S records from 08:00:39.00 with a key frame each second.
// Saved by time, 08:00:30-08:00:50 over T then S, into one file, raw and
// .mp4: S starts at its key frame 39.00 and T's pictures from there on give
// way to S's, so the file holds all 525 pictures of the span, each once, in
// time order, T's up to 38.96 and S's from 39.00, decodes from its first
// one, is named after the span and reported whole. T's record ends with
// that second (the plan hands S on from it) or still gives ten seconds more
// (S fills what T lacks). Where S has no key frame in the last two seconds T
// gave (S from 37.00 with a key frame every 3 s), S goes on at its key frame
// 40.00: 39.52-39.96 are missing, and the file says so ("_partial", code 7).
TEST(SavedFilesAcrossDisks, AHandOverInsideASecondLosesNothing) {
    struct HandOverCase {
        const char* name;
        int recordedSeconds;   // T's record: from 08:00:20 on
        int sFrom = 39;        // S's first second after 08:00:00
        int sGop = 0;          // S's pictures per key frame (0: one a second)
    };
    const HandOverCase cases[] = {{"the record ends with that second", 20},
                                  {"the record gives more", 30},
                                  {"no key frame of S in the seconds T gave last", 20, 37, 75},
                                  {"no key frame of S in the seconds T gave last, the record gives more", 30, 37, 75}};
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::SecretKey, "");
    const QString out = kel_test::ProgramFolder() + "/hand_over_out";
    settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::MediaSet media;
        storage_test::Medium* t = media.Add(2, 1, 1, c.recordedSeconds, 0, [](recmedia::MediaSpec& spec) {
            spec.fast = false;
            spec.width = 176;
            spec.height = 144;
            spec.firstSecond = 8 * 3600 + 20;
        });
        storage_test::Medium* s = media.Add(1, 1, 1, 20, 0, [&c](recmedia::MediaSpec& spec) {
            spec.fast = false;
            spec.width = 176;
            spec.height = 144;
            spec.firstSecond = 8 * 3600 + c.sFrom;
            spec.gop = c.sGop;
        });
        ASSERT_NE(t, nullptr);
        ASSERT_NE(s, nullptr);
        QorAutoStorage::GetInstance()->JudgeDiskTypes({t->root, s->root});
        ASSERT_EQ(t->info.recordings.size(), 1u);
        ASSERT_EQ(s->info.recordings.size(), 1u);
        const int64_t day = int64_t(t->info.firstDay);
        const int64_t at0800 = (day + 8 * 3600) * 1000;
        // T breaks off after its picture at 39.48.
        const QString tPath = QString::fromStdString(t->folder + "/" + t->info.recordings[0].relPath);
        QByteArray bytes = kel_test::ReadFile(tPath);
        size_t cut = 0;
        for (const PackAt& p : PacksOf(bytes))
            if (cut == 0 && p.video && p.frameMs > at0800 + 39480) cut = p.offset;
        ASSERT_GT(cut, 40u);
        bytes.truncate(static_cast<int>(cut));
        ASSERT_TRUE(kel_test::WriteFile(tPath, bytes));
        const std::vector<Picture> tPictures = RecorderStreamPictures(tPath.toStdString());
        const std::vector<Picture> sPictures =
            RecorderStreamPictures(s->folder + "/" + s->info.recordings[0].relPath);
        ASSERT_FALSE(tPictures.empty());
        ASSERT_EQ(tPictures.back().ms, at0800 + 39480);
        ASSERT_EQ(sPictures.front().ms, at0800 + c.sFrom * 1000);
        // S from its key frame 39.00; without one there, T to its last
        // picture and S from its next key frame.
        const bool gap = c.sGop != 0;
        const int64_t handOver = at0800 + (gap ? 39520 : 39000);
        const int64_t sGoesOn = at0800 + (gap ? 40000 : 39000);
        std::vector<Picture> expected;
        for (const Picture& p : tPictures)
            if (p.ms >= at0800 + 30000 && p.ms < handOver) expected.push_back(p);
        for (const Picture& p : sPictures)
            if (p.ms >= sGoesOn && p.ms < at0800 + 51000) expected.push_back(p);
        ASSERT_EQ(expected.size(), gap ? 513u : 525u);

        std::vector<std::shared_ptr<CSingleFile>> found;
        for (storage_test::Medium* m : {t, s}) {
            StorageOper oper;
            for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
                if (r.channel == 1) found.push_back(storage_test::FileOf(r, m->root));
        }
        ASSERT_EQ(found.size(), 2u);
        for (const bool mp4 : {false, true}) {
            SCOPED_TRACE(mp4 ? ".mp4" : "raw");
            QDir(out).removeRecursively();
            settings->SetValueText(SettingKey::DownloadVideoType, mp4 ? "1" : "0");
            const ByTimeSave run = SaveByTime(found, static_cast<time_t>(day + 8 * 3600 + 30),
                                              static_cast<time_t>(day + 8 * 3600 + 50));
            ASSERT_TRUE(run.ended);
            const std::vector<int>& codes = run.codes;
            const std::vector<QString>& paths = run.paths;
            EXPECT_EQ(codes.back(), DownloadAllDone);
            EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFileIncomplete), gap ? 1 : 0);
            QStringList made;
            for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) made << it.next();
            ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(QFileInfo(paths.back()).canonicalFilePath(), QFileInfo(made[0]).canonicalFilePath());
            EXPECT_EQ(CStreamDownloader::IsIncompleteFile(made[0]), gap) << made[0].toStdString();
            EXPECT_EQ(NamedSeconds(made[0]), std::make_pair(day + 8 * 3600 + 30, day + 8 * 3600 + 50))
                << made[0].toStdString();
            const std::vector<Picture> saved = mp4 ? Mp4Pictures(made[0].toStdString())
                                                   : RecorderStreamPictures(made[0].toStdString());
            std::printf("%s, %s: pictures expected %zu, saved %zu\n", c.name, mp4 ? ".mp4" : "raw", expected.size(),
                        saved.size());
            EXPECT_EQ(PictureText(saved, at0800), PictureText(expected, at0800));
            ASSERT_EQ(saved.size(), expected.size());
            for (size_t i = 0; i < saved.size(); ++i) {
                EXPECT_NEAR(saved[i].ms, expected[i].ms, mp4 ? 2 : 0) << "picture " << i;
                EXPECT_EQ(saved[i].hash, expected[i].hash) << "picture " << i << " at " << expected[i].ms - at0800 << " ms";
            }
        }
    }
}

// Two recordings of a channel one after the other (the later one begins in
// the second after the earlier one's last picture), saved by time over both
// into one raw file: the file holds every pack of both, in order, only the
// later recording's stream header left out - the packs the later recording
// puts ahead of its first key frame too (its stream's system header and its
// vehicle data of that second).
TEST(SavedFilesAcrossDisks, AJoinKeepsEveryPackOfTheLaterRecording) {
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::SecretKey, "");
    settings->SetValueText(SettingKey::DownloadVideoType, "0");
    const QString out = kel_test::ProgramFolder() + "/join_out";
    settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
    QDir(out).removeRecursively();
    storage_test::MediaSet media;
    storage_test::Medium* m = media.Add(2, 1, 2, 5, 0, [](recmedia::MediaSpec& spec) {
        spec.fast = false;
        spec.width = 176;
        spec.height = 144;
        spec.vehicleFiles = true;
        spec.firstSecond = 8 * 3600;
    });
    ASSERT_NE(m, nullptr);
    QorAutoStorage::GetInstance()->JudgeDiskTypes({m->root});
    ASSERT_EQ(m->info.recordings.size(), 2u);
    QByteArray expected;
    for (size_t i = 0; i < 2; ++i) {
        const QByteArray bytes =
            kel_test::ReadFile(QString::fromStdString(m->folder + "/" + m->info.recordings[i].relPath));
        ASSERT_GT(bytes.size(), 40);
        expected += i == 0 ? bytes : bytes.mid(40);
    }
    std::vector<std::shared_ptr<CSingleFile>> found;
    StorageOper oper;
    for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
        if (r.channel == 1) found.push_back(storage_test::FileOf(r, m->root));
    ASSERT_EQ(found.size(), 2u);
    const int64_t day = int64_t(m->info.firstDay);
    const ByTimeSave run =
        SaveByTime(found, static_cast<time_t>(day + 8 * 3600), static_cast<time_t>(day + 8 * 3600 + 9));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.codes.back(), DownloadAllDone);
    QStringList made;
    for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) made << it.next();
    ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
    const QByteArray saved = kel_test::ReadFile(made[0]);
    const std::vector<PackAt> want = PacksOf(expected), got = PacksOf(saved);
    std::printf("two recordings joined: packs expected %zu, saved %zu; bytes expected %d, saved %d\n", want.size(),
                got.size(), expected.size(), saved.size());
    ASSERT_EQ(got.size(), want.size());
    // (The later recording's clocks go on from the earlier one's: the packs
    // are compared by size and what they carry.)
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size, want[i].size) << "pack " << i;
        EXPECT_EQ(got[i].video, want[i].video) << "pack " << i;
        EXPECT_EQ(got[i].key, want[i].key) << "pack " << i;
    }
    EXPECT_EQ(saved.size(), expected.size());
}

// Recordings converted before (.mp4 files read straight from a folder) of
// one channel on two disks whose recordings partly overlap (disk M from
// second 0 to 5, disk P from second 4 on; and, as before, mirrored or
// consecutive), saved by time over the whole of them: each recording's part
// is cut into a file of its own. Every picture
// of the saved files is decoded and compared, in order, with the pictures of
// the recordings: each moment once, in time order. A recording that goes on
// after the last picture taken of the one before starts with its last key
// frame at or before its first picture after that one, where that key frame
// lies after the first picture of the cut before it, which then ends before
// that key frame's time: nothing is missing. Else it starts with its first
// key frame later than that picture: the pictures between that picture and
// that key frame could not be decoded without the ones passed over, and are
// the only ones missing - the case gives that stretch - and the file that
// lacks them is saved as incomplete (code 7, `_partial` in its name), never
// as whole. A recording that holds no such key frame in its part saves no
// file: the file before it lacks what follows it, and says so.
TEST(SavedFilesAcrossDisks, ConvertedRecordingsOnTwoDisksAreCutOncePerMoment) {
    constexpr int kFps = 10;
    struct Recording {
        char disk;       // 'M' or 'P'
        int start;       // seconds after T
        int seconds;
        int gop;         // pictures per key frame
    };
    struct CutCase {
        const char* name;
        std::vector<Recording> recordings;   // in time order
        int lostFrom, lostTo;                // ms after T, both included: pictures of no saved file; -1: none
        int files;                           // saved
        int partial = 0;                     // of those, saved as incomplete (the ones that lack the stretch)
        int spanFrom = 0;                    // seconds after T the span starts with
    };
    const CutCase cases[] = {
        {"mirrored", {{'M', 0, 6, 10}, {'P', 0, 6, 10}}, -1, -1, 1},
        {"consecutive", {{'M', 0, 4, 10}, {'P', 4, 6, 10}}, -1, -1, 2},
        {"key frames each second", {{'M', 0, 6, 10}, {'P', 4, 6, 10}}, -1, -1, 2},
        // P's key frames at 4.0, 5.5, 7.0 and 8.5 s: it starts at 5.5, M's
        // cut ends before it.
        {"key frames every 1.5 s on the later disk", {{'M', 0, 6, 10}, {'P', 4, 6, 15}}, -1, -1, 2},
        // P's first recording has no key frame after its first picture: it
        // starts there, M's cut ends before it; its second one goes on.
        {"a later recording without a key frame after the shared second",
         {{'M', 0, 6, 10}, {'P', 4, 4, 40}, {'P', 8, 2, 10}}, -1, -1, 3},
        // The span from 5 s: M's cut holds 5.0-5.9; P's first recording has
        // its only key frame at 3.0, before it: it adds nothing that decodes,
        // 6.0-7.9 are missing and M's file says so; P's second one goes on.
        {"a later recording whose key frame lies before the cut before it",
         {{'M', 0, 6, 10}, {'P', 3, 5, 50}, {'P', 8, 2, 10}}, 6000, 7900, 2, 1, 5},
        // The same at the span's end: the missing seconds follow the last file.
        {"the last recording's key frame lies before the cut before it",
         {{'M', 0, 6, 10}, {'P', 3, 5, 50}}, 6000, 7900, 1, 1, 5},
    };
    const uint32_t T = static_cast<uint32_t>(StringToTime("20240301080000"));
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::SecretKey, "");
    const QString home = kel_test::ProgramFolder() + "/converted_pair";
    int caseNumber = 0;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        const QString caseFolder = home + "/" + QString::number(caseNumber++);
        // Each recording, then converted into an .mp4 file by this program,
        // into the folder of its disk.
        std::vector<std::unique_ptr<CSingleFile>> converted;
        struct Source {
            std::vector<Picture> pictures;
            std::vector<bool> keys;
            std::string audio;
        };
        std::vector<Source> sources;
        settings->SetValueText(SettingKey::DownloadVideoType, "1");
        int n = 0;
        for (const Recording& r : c.recordings) {
            const QString raw = caseFolder + "/raw" + QString::number(n);
            const QString disk = caseFolder + "/disk" + QChar(r.disk) + "/" + QString::number(n++);
            ASSERT_TRUE(QDir().mkpath(raw));
            recmedia::RecordingSpec spec;
            spec.channel = 1;
            spec.start = T + uint32_t(r.start);
            spec.seconds = uint32_t(r.seconds);
            spec.width = 160;
            spec.height = 120;
            spec.fps = kFps;
            spec.gop = r.gop;
            spec.withAudio = true;
            spec.seed = uint32_t(n) * 7 + (r.disk == 'P' ? 100 : 0);
            spec.path = (raw + "/" + QString::fromStdString(TimeToString(spec.start)) + "_1.mp4").toStdString();
            std::string error;
            ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
            settings->SetValueText(SettingKey::DownloadSavePath, disk);
            CSingleFile recording(spec.path, raw.toStdString(), 1000, spec.start, spec.start + spec.seconds - 1, 0,
                                  "DVR", 1);
            {
                CStreamDownloader d;
                d.SetDiskKind(1);
                ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
                std::vector<int> codes;
                QObject context;
                QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context,
                                 [&](int code, int, int) { codes.push_back(code); });
                ASSERT_TRUE(d.DownloadByFile({&recording}, {}, {}));
                ASSERT_TRUE(kel_test::WaitUntil(
                    [&] { return !codes.empty() && (codes.back() == DownloadAllDone || codes.back() == DownloadFailed); },
                    120));
                ASSERT_EQ(codes.back(), DownloadAllDone);
            }
            QStringList made;
            for (QDirIterator it(disk, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) made << it.next();
            ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
            const kel_test::Mp4Probe probe = kel_test::ProbeMp4(made[0].toStdString(), true);
            ASSERT_FALSE(probe.audioCodec.empty());
            sources.push_back({Mp4Pictures(made[0].toStdString()), probe.pictureKeys, probe.audioCodec});
            ASSERT_EQ(sources.back().pictures.size(), size_t(r.seconds * kFps));
            ASSERT_EQ(sources.back().keys.size(), sources.back().pictures.size());
            EXPECT_EQ(sources.back().pictures.front().ms, int64_t(spec.start) * 1000);
            converted.emplace_back(new CSingleFile(made[0].toStdString(), disk.toStdString(),
                                                   static_cast<uint32_t>(QFileInfo(made[0]).size()), spec.start,
                                                   spec.start + spec.seconds - 1, 0, "DVR", 1));
        }
        // What the channel holds in the span, each moment once: a recording
        // goes on after the last picture taken, from its last key frame at
        // or before its first picture later than that one where that key
        // frame lies after the first picture of the cut before it (whose
        // pictures from its time on give way); else from its first key frame
        // later than that one.
        const int64_t base = int64_t(T) * 1000;
        const int64_t spanFromMs = base + c.spanFrom * 1000;
        std::vector<Picture> expected, recorded;
        int64_t cutFirst = INT64_MIN;   // the first picture of the last cut
        for (const Source& src : sources) {
            const int64_t after = expected.empty() ? INT64_MIN : expected.back().ms;
            size_t next = src.pictures.size(), key = src.pictures.size();
            for (size_t i = 0; i < src.pictures.size(); ++i) {
                if (src.pictures[i].ms >= spanFromMs) recorded.push_back(src.pictures[i]);
                if (next == src.pictures.size() && src.keys[i]) key = i;
                if (next == src.pictures.size() && src.pictures[i].ms > after) next = i;
            }
            if (!expected.empty() && next < src.pictures.size() && key < src.pictures.size() &&
                src.pictures[key].ms > cutFirst) {
                while (!expected.empty() && expected.back().ms >= src.pictures[key].ms) expected.pop_back();
                expected.insert(expected.end(), src.pictures.begin() + static_cast<std::ptrdiff_t>(key),
                                src.pictures.end());
                cutFirst = src.pictures[key].ms;
                continue;
            }
            bool keyed = false;
            const size_t before = expected.size();
            for (size_t i = 0; i < src.pictures.size(); ++i) {
                if (src.pictures[i].ms <= after || src.pictures[i].ms < spanFromMs) continue;
                keyed = keyed || src.keys[i];
                if (keyed) expected.push_back(src.pictures[i]);
            }
            if (expected.size() > before) cutFirst = expected[before].ms;
        }
        // What is missing is the stated stretch, all of it, and nothing else.
        std::set<int64_t> lost;
        for (const Picture& p : recorded) lost.insert(p.ms);
        for (const Picture& p : expected) lost.erase(p.ms);
        std::set<int64_t> stated;
        for (int ms = c.lostFrom; c.lostFrom >= 0 && ms <= c.lostTo; ms += 1000 / kFps) stated.insert(base + ms);
        EXPECT_EQ(lost, stated);

        // Saved by time over all of it, from the disks' folders.
        const QString out = caseFolder + "/out";
        settings->SetValueText(SettingKey::DownloadSavePath, out);
        CStreamDownloader d;
        d.SetDiskKind(1);
        d.SetDownLoadFileType(0);
        ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
        std::vector<QString> paths;
        std::vector<int> codes;
        QObject context;
        QObject::connect(&d, &CStreamDownloader::DownloadFiles, &context, [&](QString p) {
            if (!p.isEmpty()) paths.push_back(QFileInfo(p).canonicalFilePath());
        });
        QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context,
                         [&](int code, int, int) { codes.push_back(code); });
        std::vector<CSingleFile*> list;
        for (const auto& f : converted) list.push_back(f.get());
        time_t spanEnd = 0;
        for (const auto& f : converted) spanEnd = std::max<time_t>(spanEnd, f->EndTime);
        ASSERT_TRUE(d.DownloadByTime(list, converted.front()->StartTime + c.spanFrom, spanEnd));
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] { return !codes.empty() && (codes.back() == DownloadAllDone || codes.back() == DownloadFailed); }, 120));
        EXPECT_EQ(codes.back(), DownloadAllDone);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFileDone), c.files - c.partial);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFileIncomplete), c.partial);
        // Every file saved, reported, named after the seconds of its first
        // and its last picture; their pictures one after the other.
        std::vector<std::vector<Picture>> files;
        int partialFiles = 0;
        for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            SCOPED_TRACE(path.toStdString());
            if (CStreamDownloader::IsIncompleteFile(path)) ++partialFiles;
            EXPECT_NE(std::find(paths.begin(), paths.end(), QFileInfo(path).canonicalFilePath()), paths.end());
            files.push_back(Mp4Pictures(path.toStdString()));
            ASSERT_FALSE(files.back().empty());
            EXPECT_EQ(NamedSeconds(path), std::make_pair(files.back().front().ms / 1000, files.back().back().ms / 1000));
            EXPECT_EQ(kel_test::ProbeMp4(path.toStdString(), false).audioCodec, sources.front().audio);   // the sound goes along
        }
        EXPECT_EQ(files.size(), size_t(c.files));
        EXPECT_EQ(partialFiles, c.partial);
        std::printf("%s: pictures expected %zu (%zu recorded, %zu wait for a key frame), files %zu (%d marked "
                    "incomplete)\n",
                    c.name, expected.size(), recorded.size(), lost.size(), files.size(), partialFiles);
        std::sort(files.begin(), files.end(),
                  [](const std::vector<Picture>& a, const std::vector<Picture>& b) { return a.front().ms < b.front().ms; });
        std::vector<Picture> saved;
        for (const std::vector<Picture>& f : files) saved.insert(saved.end(), f.begin(), f.end());
        std::printf("%s: pictures saved %zu\n", c.name, saved.size());
        EXPECT_EQ(PictureText(saved, base), PictureText(expected, base));
        ASSERT_EQ(saved.size(), expected.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(saved[i].ms, saved[i - 1].ms) << "picture " << i;
            }
            EXPECT_NEAR(saved[i].ms, expected[i].ms, 2) << "picture " << i;
            EXPECT_EQ(saved[i].hash, expected[i].hash) << "picture " << i << " at " << expected[i].ms - base << " ms";
        }
    }
}

// One disk of a channel's copies, for the tables below: its recording's
// record and what its medium really holds.
struct CopyDisk {
    const char* name;
    int firstSecond;       // after 08:00:00
    int seconds;           // of its record
    int64_t cutAfterMs;    // the medium holds the pictures up to this one (ms after 08:00:00); -1: whole
    int broken = 0;        // 1: its file is gone; 2: its file holds no recording (zeros)
};

// The copies of `disks` written as media (channel 1, one recording each),
// damaged as said; `pictures` receives each one's pictures as decoded.
bool WriteCopies(storage_test::MediaSet& media, const std::vector<CopyDisk>& disks,
                 std::vector<storage_test::Medium*>* written, std::vector<std::vector<Picture>>* pictures) {
    for (const CopyDisk& c : disks) {
        storage_test::Medium* m = media.Add(2, 1, 1, c.seconds, 0, [&c](recmedia::MediaSpec& spec) {
            spec.fast = false;
            spec.width = 176;
            spec.height = 144;
            spec.firstSecond = 8 * 3600 + c.firstSecond;
        });
        if (!m || m->info.recordings.size() != 1) return false;
        const int64_t at0800 = (int64_t(m->info.firstDay) + 8 * 3600) * 1000;
        const QString path = QString::fromStdString(m->folder + "/" + m->info.recordings[0].relPath);
        QByteArray bytes = kel_test::ReadFile(path);
        if (c.cutAfterMs >= 0) {
            size_t cut = 0;
            for (const PackAt& p : PacksOf(bytes))
                if (cut == 0 && p.video && p.frameMs > at0800 + c.cutAfterMs) cut = p.offset;
            if (cut < 40) return false;
            bytes.truncate(static_cast<int>(cut));
            if (!kel_test::WriteFile(path, bytes)) return false;
        }
        pictures->push_back(RecorderStreamPictures(path.toStdString()));
        if (c.broken == 1) QFile::remove(path);
        if (c.broken == 2 && !kel_test::WriteFile(path, QByteArray(bytes.size(), '\0'))) return false;
        written->push_back(m);
    }
    return true;
}

// Where a disk's recording holds less than its record says, or cannot be
// opened at all, the moments it lacks come from whichever ticked disk holds
// them, in every order the disks are ticked in, by the dialogs' road and by
// the batch downloader's plan: every picture of the span is saved once, each
// from the copy the time line is on, and the file decodes to exactly those.
//  - X (record 08:00:00-29) holds its pictures to 20.44, Y (record 10-39)
//    cannot be opened (its file is gone, or holds no recording), Z holds
//    15-44.96: saved 00-44 as one file, X's pictures up to Z's key frame
//    20.00 and Z's from there, 1125 pictures, whole.
//  - X holds to 10.44, Z holds 15-44.96, nobody holds the seconds between:
//    X's pictures and Z's from 15.00, the gap told ("_partial", code 7).
//  - Three copies, records all 00-29: L holds to 10.48, J to 09.96, R all of
//    it; saved 05-15: the first ticked copy's pictures up to 10.00 and R's
//    from its key frame there, 275 pictures, whole. The copy that really
//    holds most is taken; one that adds nothing leaves the last seconds
//    held for the next.
// A file that holds pictures of two disks names neither (the disk part of a
// name stands where all of the file comes from the one disk).
TEST(SavedFilesAcrossDisks, EveryMomentAnyTickedDiskHoldsIsSaved) {
    struct FillCase {
        const char* name;
        std::vector<CopyDisk> disks;
        int from, to;              // the span, seconds after 08:00:00
        // The pictures expected: of disk `first` of the list as ticked, those
        // before `handOverMs`; then of disk `then`, those from `thenFromMs`.
        int then;                  // index in `disks`
        int64_t handOverMs;        // -1: the first ticked disk's all
        int64_t thenFromMs;
        bool gap;
        size_t pictures;
    };
    const FillCase cases[] = {
        {"an unopenable recording (its file gone)",
         {{"X", 0, 30, 20440}, {"Y", 10, 30, -1, 1}, {"Z", 15, 30, -1}}, 0, 44, 2, 20000, 20000, false, 1125},
        {"an unopenable recording (no recording in its file)",
         {{"X", 0, 30, 20440}, {"Y", 10, 30, -1, 2}, {"Z", 15, 30, -1}}, 0, 44, 2, 20000, 20000, false, 1125},
        {"a gap no disk holds", {{"X", 0, 30, 10440}, {"Z", 15, 30, -1}}, 0, 44, 1, -1, 15000, true, 1012},
        {"three copies", {{"L", 0, 30, 10480}, {"J", 0, 30, 9960}, {"R", 0, 30, -1}}, 5, 15, 2, 10000, 10000, false,
         275},
    };
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::SecretKey, "");
    const QString out = kel_test::ProgramFolder() + "/fill_out";
    settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::MediaSet media;
        std::vector<storage_test::Medium*> disks;
        std::vector<std::vector<Picture>> pictures;
        ASSERT_TRUE(WriteCopies(media, c.disks, &disks, &pictures));
        std::vector<std::string> roots;
        for (storage_test::Medium* m : disks) roots.push_back(m->root);
        QorAutoStorage::GetInstance()->JudgeDiskTypes(roots);
        const int64_t day = int64_t(disks[0]->info.firstDay);
        const int64_t at0800 = (day + 8 * 3600) * 1000;
        std::vector<std::shared_ptr<CSingleFile>> records;
        for (storage_test::Medium* m : disks) {
            StorageOper oper;
            for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
                if (r.channel == 1) records.push_back(storage_test::FileOf(r, m->root));
        }
        ASSERT_EQ(records.size(), disks.size());
        const time_t spanFrom = static_cast<time_t>(day + 8 * 3600 + c.from);
        const time_t spanTo = static_cast<time_t>(day + 8 * 3600 + c.to);
        std::vector<int> order(disks.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        bool firstOrder = true;
        do {
            // The roads: the dialogs' list in the ticked order (raw; the
            // first order also .mp4) and the batch downloader's plan.
            std::vector<std::pair<bool, bool>> roads = {{false, false}, {true, false}};   // {batch, mp4}
            if (firstOrder) roads.emplace_back(false, true);
            firstOrder = false;
            for (const auto& road : roads) {
                std::string ticked;
                for (int i : order) ticked += c.disks[static_cast<size_t>(i)].name;
                SCOPED_TRACE(ticked + (road.first ? ", batch" : "") + (road.second ? ", .mp4" : ", raw"));
                // What the span holds: the time line starts on the first
                // ticked disk that holds the span's first moment.
                int first = -1;
                for (int i : order)
                    if (first < 0 && c.disks[size_t(i)].firstSecond <= c.from) first = i;
                ASSERT_GE(first, 0);
                std::vector<Picture> expected;
                const bool thenFirst = first == c.then;
                for (const Picture& p : pictures[size_t(first)])
                    if (p.ms >= at0800 + c.from * 1000 && p.ms < at0800 + (c.to + 1) * 1000 &&
                        (thenFirst || c.handOverMs < 0 || p.ms < at0800 + c.handOverMs))
                        expected.push_back(p);
                if (!thenFirst)
                    for (const Picture& p : pictures[size_t(c.then)])
                        if (p.ms >= at0800 + c.thenFromMs && p.ms < at0800 + (c.to + 1) * 1000) expected.push_back(p);
                ASSERT_EQ(expected.size(), c.pictures);

                QDir(out).removeRecursively();
                settings->SetValueText(SettingKey::DownloadVideoType, road.second ? "1" : "0");
                std::vector<CSingleFile*> list;
                for (int i : order) list.push_back(records[size_t(i)].get());
                if (road.first) {
                    // As the batch downloader plans it: the channel's records
                    // of the period, by start.
                    BatchPeriod period;
                    period.period = 0;
                    period.begin = RecorderDateTime(spanFrom);
                    period.end = RecorderDateTime(spanTo);
                    const std::vector<TimeJob> jobs = PlanBatchByTime({period}, {1}, list, false, nullptr);
                    ASSERT_EQ(jobs.size(), 1u);
                    list = jobs[0].files;
                }
                const std::vector<const CSingleFile*> named(list.begin(), list.end());
                const auto partOf = DiskNameParts(named);
                ASSERT_TRUE(partOf);
                CStreamDownloader d;
                d.SetDiskKind(0);
                d.SetDownLoadFileType(0);
                d.SetNamePart(partOf);
                ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
                std::vector<int> codes;
                std::vector<QString> paths;
                QObject context;
                QObject::connect(&d, &CStreamDownloader::DownloadFiles, &context, [&](QString p) {
                    if (!p.isEmpty() && std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
                });
                QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context,
                                 [&](int code, int, int) { codes.push_back(code); });
                ASSERT_TRUE(d.DownloadByTime(list, spanFrom, spanTo));
                ASSERT_TRUE(kel_test::WaitUntil(
                    [&] { return !codes.empty() && (codes.back() == DownloadAllDone || codes.back() == DownloadFailed); },
                    120));
                EXPECT_EQ(codes.back(), DownloadAllDone);
                EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFileIncomplete), c.gap ? 1 : 0);
                QStringList made;
                for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) made << it.next();
                ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
                ASSERT_FALSE(paths.empty());
                EXPECT_EQ(QFileInfo(paths.back()).canonicalFilePath(), QFileInfo(made[0]).canonicalFilePath());
                EXPECT_EQ(CStreamDownloader::IsIncompleteFile(made[0]), c.gap) << made[0].toStdString();
                const std::vector<Picture> saved =
                    road.second ? Mp4Pictures(made[0].toStdString()) : RecorderStreamPictures(made[0].toStdString());
                std::printf("%s, %s%s%s: pictures expected %zu, saved %zu (%s)\n", c.name, ticked.c_str(),
                            road.first ? ", batch" : "", road.second ? ", .mp4" : ", raw", expected.size(), saved.size(),
                            QFileInfo(made[0]).fileName().toStdString().c_str());
                EXPECT_EQ(PictureText(saved, at0800), PictureText(expected, at0800));
                EXPECT_EQ(saved.size(), expected.size());
                for (size_t i = 0; saved.size() == expected.size() && i < saved.size(); ++i) {
                    EXPECT_NEAR(saved[i].ms, expected[i].ms, road.second ? 2 : 0) << "picture " << i;
                    EXPECT_EQ(saved[i].hash, expected[i].hash) << "picture " << i << " at " << expected[i].ms - at0800;
                }
                // The name: the disk where all of it is from that one, else none.
                const QString fileName = QFileInfo(made[0]).completeBaseName();
                for (size_t i = 0; i < disks.size(); ++i) {
                    const std::string part = partOf(*records[i]);
                    ASSERT_FALSE(part.empty());
                    const bool named = fileName.split(QLatin1Char('_')).contains(QString::fromStdString(part));
                    EXPECT_EQ(named, thenFirst && int(i) == first) << fileName.toStdString() << " / " << part;
                }
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Two downloads of one span from two disks, saved at the same moment into
// one folder (two windows, or two programs): the file of each is named after
// the span, so they meet on one name. Each keeps a file of its own, which
// decodes to the pictures of its own disk; neither replaced the other.
TEST(SavedFilesAtOnce, TwoDownloadsOfOneNameEachKeepTheirOwnFile) {
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::SecretKey, "");
    const QString out = kel_test::ProgramFolder() + "/out";
    settings->SetValueText(SettingKey::DownloadSavePath, out + "/dl");
    storage_test::MediaSet media;
    std::vector<std::shared_ptr<CSingleFile>> found[2];
    std::vector<uint64_t> pictures[2];   // of the disk's recording, decoded
    for (int d = 0; d < 2; ++d) {
        storage_test::Medium* m = media.Add(2, 1, 1, kSeconds, 0, [&](recmedia::MediaSpec& spec) {
            spec.fast = false;
            spec.width = 176;
            spec.height = 144;
        });
        ASSERT_NE(m, nullptr);
        StorageOper oper;
        for (const FoundDataRecord& r : storage_test::SearchDay(oper, m->root, m->info.firstDay))
            found[d].push_back(storage_test::FileOf(r, m->root));
        ASSERT_EQ(found[d].size(), 1u);
        const std::string copy = (kel_test::ProgramFolder() + "/disk" + QString::number(d) + ".qrs").toStdString();
        ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(copy),
                                        storage_test::FileBytes(*m, m->info.recordings[0].relPath)));
        pictures[d] = kel_test::ProbeMp4(copy, true, true).pictureHashes;
        ASSERT_FALSE(pictures[d].empty());
    }
    ASSERT_NE(pictures[0], pictures[1]);
    ASSERT_EQ(found[0][0]->StartTime, found[1][0]->StartTime);
    ASSERT_EQ(found[0][0]->EndTime, found[1][0]->EndTime);

    for (const bool mp4 : {false, true}) {
        SCOPED_TRACE(mp4 ? ".mp4" : "raw");
        QDir(out).removeRecursively();
        settings->SetValueText(SettingKey::DownloadVideoType, mp4 ? "1" : "0");
        CStreamDownloader downloads[2];
        std::vector<QString> paths[2];
        std::vector<int> codes[2];
        QObject context;
        for (int d = 0; d < 2; ++d) {
            downloads[d].SetDiskKind(0);
            downloads[d].SetDownLoadFileType(0);
            ASSERT_TRUE(downloads[d].SetParam(new CStreamDownloaderParam(1)));
            QObject::connect(&downloads[d], &CStreamDownloader::DownloadFiles, &context, [&paths, d](QString p) {
                if (!p.isEmpty()) paths[d].push_back(p);
            });
            QObject::connect(&downloads[d], &CStreamDownloader::DownloadSignal, &context,
                             [&codes, d](int code, int, int) { codes[d].push_back(code); });
        }
        for (int d = 0; d < 2; ++d) {
            std::vector<CSingleFile*> list{found[d][0].get()};
            ASSERT_TRUE(downloads[d].DownloadByTime(list, found[d][0]->StartTime, found[d][0]->EndTime));
        }
        ASSERT_TRUE(kel_test::WaitUntil([&] {
            for (const std::vector<int>& c : codes)
                if (c.empty() || (c.back() != DownloadAllDone && c.back() != DownloadFailed)) return false;
            return true;
        }, 120));
        std::set<QString> names;
        for (int d = 0; d < 2; ++d) {
            SCOPED_TRACE("disk " + std::to_string(d));
            EXPECT_EQ(codes[d].back(), DownloadAllDone);
            ASSERT_FALSE(paths[d].empty());
            const QString saved = paths[d].back();
            names.insert(saved);
            const kel_test::Mp4Probe probe = kel_test::ProbeMp4(saved.toStdString(), true, !mp4);
            ASSERT_TRUE(probe.opened);
            EXPECT_EQ(probe.decodeErrors, 0);
            EXPECT_EQ(probe.pictureHashes, pictures[d]);
        }
        EXPECT_EQ(names.size(), 2u);
        // Nothing else is left in the folder: two files, no part.
        QStringList left;
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) left << QFileInfo(it.next()).fileName();
        ASSERT_EQ(left.size(), 2);
        const QString first = left[0].contains(" (1)") ? left[1] : left[0];
        EXPECT_TRUE(left.contains(QString(first).replace(".mp4", " (1).mp4"))) << left.join(", ").toStdString();
    }
}

}  // namespace
