// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads by file list and by time span over generated recordings: output
// names and folders, contents, the order of the progress signals, stops by
// the caller and forced stops, failures, a nearly full drive, conversion.
#include "Playback/StreamDownloader.h"

#include "storage/RbsOperate.h"
#include "storage/StorageOper.h"
#include "recstream/recstream.h"
#include "recstream/stream_join.h"
#include "storage/Settings.h"
#include "storage/CommonHelpers.h"
#include "kel_test/short_recordings.h"
#include "kel_test/test_support.h"
#include "module/Playback/stream_downloader/slow_reads.h"
#include "module/Playback/stream_frame_times.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/encoder.h"
#include "recmedia/media_plan.h"
#include "wincompat/drives.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

// A folder whose path holds "/nearly_full" reports 16 free blocks.
extern "C" int __real_statvfs(const char* path, struct statvfs* buf);
extern "C" int __wrap_statvfs(const char* path, struct statvfs* buf) {
    const int rc = __real_statvfs(path, buf);
    if (rc == 0 && path && std::strstr(path, "/nearly_full")) buf->f_bavail = 16;
    return rc;
}

namespace {

using kel_test::SlowReads;
using APT_QMR::CSingleFile;
using APT_QMR::CStreamDownloader;
using APT_QMR::CStreamDownloaderParam;
using APT_QMR::DownloadAllDone;
using APT_QMR::DownloadDiskSpaceLow;
using APT_QMR::DownloadFailed;
using APT_QMR::DownloadFileDone;
using APT_QMR::DownloadFileIncomplete;
using APT_QMR::DownloadNextFile;
using APT_QMR::DownloadStarted;
using APT_QMR::DownloadStopped;

using kel_test::Civil;

// Three recordings of channel 1: [T, T+3), [T+3, T+6) and, after a gap,
// [T+10, T+13).
const uint32_t T = Civil(2024, 3, 1, 8, 0, 0);
const std::array<uint32_t, 3> kStarts = kel_test::GappedStarts(T);
const uint32_t kSeconds = kel_test::kGappedSeconds;

QString Home() { return kel_test::ProgramFolder(); }

QByteArray Read(const QString& path) { return kel_test::ReadFile(path); }

// The code of a recorded DownloadFiles path; the others are the
// downloader's DownloadEventCode.
const int kPathEvent = -1;

struct Event {
    int code;  // DownloadEventCode, or kPathEvent
    int last;
    int count;
    QString path;
};

// Records both signals on the GUI thread, in the order they arrive.
class Recorder : public QObject {
public:
    explicit Recorder(CStreamDownloader& d) {
        connect(&d, &CStreamDownloader::DownloadSignal, this,
                [this](int c, int l, int n) { events.push_back({c, l, n, QString()}); });
        connect(&d, &CStreamDownloader::DownloadFiles, this, [this](QString p) {
            events.push_back({kPathEvent, 0, 0, p});
        });
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Event& e : events)
            if (e.code != kPathEvent) codes.push_back(e.code);
        return codes;
    }
    const Event* Last() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code != kPathEvent) return &*it;
        return nullptr;
    }
    bool WaitEnd() {
        return kel_test::WaitUntil([this] {
            for (const Event& e : events)
                if (e.code == DownloadStopped || e.code == DownloadAllDone || e.code == DownloadFailed ||
                    e.code == DownloadDiskSpaceLow)
                    return true;
            return false;
        });
    }
    std::vector<Event> events;
};

// Exposes the stop request, so a test can hold the worker until the stop
// has been asked.
class HeldDownloader : public CStreamDownloader {
public:
    bool StopAsked() const { return IsStopRequested(); }
};

class StreamDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = (Home() + "/rec").toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        // The direct reader takes a file's own span from its name.
        const auto recordings = kel_test::WriteGappedRecordings(folder, 1, T, 1);
        ASSERT_FALSE(HasFailure());
        for (int i = 0; i < 3; ++i) {
            paths[i] = recordings[i].path;
            source[i] = Read(QString::fromStdString(paths[i]));
            files[i] = kel_test::ListedFile(recordings[i], folder, static_cast<uint32_t>(source[i].size()));
            files[i]->SubFileType = 7;
        }
        auto* s = CSettingsStore::GetInstance();
        s->SetValueText(SettingKey::DownloadSavePath, Home() + "/dl");
        s->SetValueText(SettingKey::EvidenceVideoSavePath, Home() + "/ev/");
        s->SetValueText(SettingKey::ClipSavePath, Home() + "/clip");
        s->SetValueText(SettingKey::DownloadVideoType, "0");
    }

    void Prepare(CStreamDownloader& d, int type = 0) {
        d.SetDiskKind(1);
        d.SetDownLoadFileType(type);
        ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
    }

    std::vector<CSingleFile*> All() { return {files[0].get(), files[1].get(), files[2].get()}; }

    // The record of a copy of recording `i` in the folder "slow_read", whose
    // reads wait while a SlowReads holds them. It claims the span its file's
    // name gives (a second more than its pictures reach): the reader then
    // starts at once, without a search through the file, and it is the
    // reader that waits.
    CSingleFile SlowCopy(int i) {
        const QString slowFolder = Home() + "/slow_read";
        EXPECT_TRUE(QDir().mkpath(slowFolder));
        const QString slowPath = slowFolder + "/" + QFileInfo(QString::fromStdString(paths[i])).fileName();
        QFile::remove(slowPath);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(paths[i]), slowPath));
        CSingleFile slow(*files[i]);
        slow.FileName = slowPath.toStdString();
        slow.DiskName = slowFolder.toStdString();
        slow.EndTime += 1;
        return slow;
    }

    // The stream from the first packet of second `from` (or the start) up to
    // the first packet of second `to` (or the end), header excluded, with
    // its times moved onto the clock of a recording that started `onto`
    // (0: its own).
    QByteArray Slice(int i, int64_t from, int64_t to, uint32_t onto = 0) {
        auto offset = [&](int64_t t) -> int {
            RbsDateTime d;
            TimeToDateTime(d, static_cast<time_t>(t), false);
            return static_cast<int>(RbsOperate::FindOffsetByTime(paths[i].c_str(), d));
        };
        const int begin = from < 0 ? 40 : offset(from);
        const int end = to < 0 ? source[i].size() : offset(to);
        if (from >= 0) {
            EXPECT_GT(begin, 40);
        }
        QByteArray slice = source[i].mid(begin, end - begin);
        if (onto) recstream::StreamJoiner::ShiftTimes(reinterpret_cast<uint8_t*>(slice.data()), static_cast<size_t>(slice.size()),
                                           (int64_t(kStarts[i]) - int64_t(onto)) * 90000);
        return slice;
    }

    std::string folder;
    std::string paths[3];
    QByteArray source[3];
    std::unique_ptr<CSingleFile> files[3];
};

QString Name(uint32_t start, uint32_t end, const char* suffix = "") {
    return QString("ch01_%1_%2%3.mp4")
        .arg(QString::fromStdString(TimeToString(start)))
        .arg(QString::fromStdString(TimeToString(end)))
        .arg(suffix);
}

TEST_F(StreamDownloaderTest, ByFileWritesEachRecordingInOrder) {
    CStreamDownloader d;
    Prepare(d);
    d.SetSavePath("AlarmVideo");
    Recorder rec(d);
    EXPECT_EQ(d.GetTotalProgress(), 0u);
    {
        // The downloader keeps copies: the caller's records may go at once.
        // These claim one second more than their pictures reach.
        std::vector<std::unique_ptr<CSingleFile>> copies;
        std::vector<CSingleFile*> list;
        for (auto& f : files) {
            copies.emplace_back(new CSingleFile(*f));
            copies.back()->EndTime += 1;
            list.push_back(copies.back().get());
        }
        ASSERT_TRUE(d.DownloadByFile(list, {}, {}));
    }
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_FALSE(d.IsDownloading());
    EXPECT_EQ(d.GetTotalProgress(), 100u);

    // Each file is written under the name of its record, which claims one
    // second more than its pictures reach (its last picture lies in second
    // 2), and named after its pictures once finished.
    QString open[3], out[3];
    for (int i = 0; i < 3; ++i) {
        open[i] = Home() + "/dl/AlarmVideo/" + Name(kStarts[i], kStarts[i] + kSeconds);
        out[i] = Home() + "/dl/AlarmVideo/" + Name(kStarts[i], kStarts[i] + kSeconds - 1);
        EXPECT_EQ(Read(out[i]), source[i]) << out[i].toStdString();
    }
    // Opened, then announced finished, file after file.
    std::vector<std::tuple<int, int, int, QString>> expected = {
        {kPathEvent, 0, 0, open[0]},  {DownloadNextFile, -1, 3, ""}, {DownloadStarted, -1, 3, ""},
        {kPathEvent, 0, 0, out[0]},   {DownloadFileDone, 0, 3, ""},  {kPathEvent, 0, 0, open[1]},
        {DownloadNextFile, 0, 3, ""}, {kPathEvent, 0, 0, out[1]},    {DownloadFileDone, 1, 3, ""},
        {kPathEvent, 0, 0, open[2]},  {DownloadNextFile, 1, 3, ""},  {kPathEvent, 0, 0, out[2]},
        {DownloadFileDone, 2, 3, ""}, {DownloadAllDone, 2, 0, ""},
    };
    ASSERT_EQ(rec.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Event& e = rec.events[i];
        EXPECT_EQ(e.code, std::get<0>(expected[i])) << i;
        if (e.code == kPathEvent) {
            EXPECT_EQ(e.path, std::get<3>(expected[i])) << i;
        } else {
            EXPECT_EQ(e.last, std::get<1>(expected[i])) << i;
            EXPECT_EQ(e.count, std::get<2>(expected[i])) << i;
        }
    }
}

// Every signal comes on the thread the downloader lives on, whatever
// thread finds out what it tells: a slot connected directly runs there, and
// may stop the download from there. The stop is the last word. (The worker
// is held after it told the first file done until the stop is asked: on a
// busy machine it could otherwise end the whole download before the slot
// runs, and the stop would meet nothing.)
TEST_F(StreamDownloaderTest, SignalsComeOnTheDownloadersThread) {
    HeldDownloader d;
    Prepare(d);
    Recorder rec(d);
    APT_QMR::SetDownloadSignalProbe([&](const CStreamDownloader* from, int code, int last) {
        if (from != &d || code != DownloadFileDone || last != 0) return;
        QElapsedTimer timer;
        timer.start();
        while (!d.StopAsked() && timer.elapsed() < 60000) ZUN_Sleep(2);
    });
    struct ProbeOff {
        ~ProbeOff() { APT_QMR::SetDownloadSignalProbe(nullptr); }
    } probeOff;
    std::vector<QThread*> threads;
    std::vector<bool> downloadingAfterStop;
    QObject::connect(
        &d, &CStreamDownloader::DownloadFiles, &d, [&](const QString&) { threads.push_back(QThread::currentThread()); },
        Qt::DirectConnection);
    QObject::connect(
        &d, &CStreamDownloader::DownloadSignal, &d,
        [&](int code, int, int) {
            threads.push_back(QThread::currentThread());
            if (code == DownloadFileDone && downloadingAfterStop.empty()) {
                d.StopDownload(false);
                downloadingAfterStop.push_back(d.IsDownloading());
            }
        },
        Qt::DirectConnection);
    ASSERT_TRUE(d.DownloadByFile(All(), {}, {}));
    ASSERT_TRUE(rec.WaitEnd());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !d.IsRunning(); }));
    EXPECT_EQ(threads.size(), rec.events.size());
    for (QThread* t : threads) EXPECT_EQ(t, d.thread());
    EXPECT_EQ(downloadingAfterStop, std::vector<bool>{false});
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.back().code, DownloadStopped);
    EXPECT_EQ(Read(Home() + "/dl/" + Name(T, T + 2)), source[0]);
}

// While a read takes its time the worker sleeps: it wakes when data come,
// or now and then, more and more rarely, for a stream that might end or
// fail without them; it does not look at the stream every few milliseconds.
// The file is then saved as it is.
TEST_F(StreamDownloaderTest, WorkerSleepsWhileAReadTakesItsTime) {
    CSingleFile slow = SlowCopy(0);
    ASSERT_FALSE(HasFailure());
    QDir(Home() + "/dl").removeRecursively();

    CStreamDownloader d;
    Prepare(d);
    Recorder rec(d);
    SlowReads hold;
    // The header comes at once; the reads after it wait.
    ASSERT_TRUE(d.DownloadByFile({&slow}, {}, {}));
    ASSERT_TRUE(kel_test::WaitUntil([] { return SlowReads::SomeoneWaits(); }));
    const uint64_t before = d.WorkerPasses();
    // A third of a second of a silent medium: a worker that looked every
    // 5 ms would pass some 60 times; one that sleeps, a handful (its waits
    // double from 40 ms: 40, 80, 160, 320, ...).
    ZUN_Sleep(300);
    const uint64_t passes = d.WorkerPasses() - before;
    hold.Release();
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_LE(passes, 8u);
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadAllDone}));
    const QStringList saved = QDir(Home() + "/dl").entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(Read(Home() + "/dl/" + saved[0]), source[0]);
}

// The caller's thread never waits for the worker or the stream's reader:
// with the reader stuck in a read of a medium that does not answer, every
// call a page makes (the progress queries, a stop, a new start, a forced
// stop, the end with its window) returns while the read still waits, and
// the stop is reported meanwhile. Once the medium answers, the worker ends
// by itself: the stopped file, which holds no picture, is gone, and nothing
// is left half written or looking complete.
TEST_F(StreamDownloaderTest, CallsReturnWhileTheReaderIsStuck) {
    CSingleFile slow = SlowCopy(0);
    ASSERT_FALSE(HasFailure());
    QDir(Home() + "/dl").removeRecursively();
    SlowReads hold;
    auto d = std::make_unique<CStreamDownloader>();
    Prepare(*d);
    Recorder rec(*d);
    ASSERT_TRUE(d->DownloadByFile({&slow}, {}, {}));
    ASSERT_TRUE(kel_test::WaitUntil([] { return SlowReads::SomeoneWaits(); }));
    // The start is reported with the header, which came before the stuck read.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !rec.Codes().empty() && rec.Codes().back() == DownloadStarted; }));
    const struct {
        const char* call;
        std::function<void()> run;
    } calls[] = {
        {"queries",
         [&] {
             EXPECT_TRUE(d->IsDownloading());
             EXPECT_LT(d->GetTotalProgress(), 100u);
             EXPECT_EQ(d->CurrentFileBytes(), 40u);
             EXPECT_EQ(d->CurrentFilePath(), Home() + "/dl/" + Name(T, T + kSeconds));
             EXPECT_EQ(d->LastFailure(), APT_QMR::FailureNone);
             EXPECT_EQ(d->LeftOutRecording(), nullptr);
         }},
        {"stop",
         [&] {
             d->StopDownload(false);
             // Its report does not wait for the reader either.
             EXPECT_TRUE(kel_test::WaitUntil([&] { return rec.Last()->code == DownloadStopped; }));
         }},
        {"start again", [&] { EXPECT_TRUE(d->DownloadByTime({&slow}, T, T + kSeconds)); }},
        {"forced stop", [&] { d->StopDownload(true); }},
        {"start a third time", [&] { EXPECT_TRUE(d->DownloadByTime({&slow}, T, T + kSeconds)); }},
        // The worker is still held in the first stop by the stuck reader.
        {"window closed while it runs", [&] { d.reset(); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        c.run();
        EXPECT_TRUE(SlowReads::SomeoneWaits());
        if (d) {
            const std::string call = c.call;
            EXPECT_EQ(d->IsDownloading(), call == "queries" || call.rfind("start", 0) == 0);
        }
    }
    // The closed window's end came from the downloader itself.
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadStopped, DownloadFailed}));
    hold.Release();
    ASSERT_TRUE(APT_QMR::WaitForDownloadsToEnd(std::chrono::minutes(10)));
    ASSERT_TRUE(kel_test::WaitUntil([] { return APT_QMR::LiveDownloadWorkers() == 0; }));
    QCoreApplication::processEvents();
    // The first download's stop, with the name of what it left (nothing);
    // the downloader was gone before the later ones could report.
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadStopped, DownloadFailed}));
    ASSERT_GE(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[rec.events.size() - 2].code, DownloadStopped);
    EXPECT_TRUE(rec.events[rec.events.size() - 3].path.isEmpty());
    // The later downloads were stopped as they began, once the medium
    // answered: at most what they took, named as incomplete, and nothing
    // half written.
    for (const QString& name : QDir(Home() + "/dl").entryList(QDir::Files))
        EXPECT_TRUE(CStreamDownloader::IsIncompleteFile(name)) << name.toStdString();
}

// A decoded picture on the recorder's clock: milliseconds and a hash of it.
using ClockPicture = std::pair<int64_t, uint64_t>;

// The pictures of a recorder stream file, decoded, on the clock of its header.
std::vector<ClockPicture> DecodedPictures(const std::string& path) {
    std::vector<ClockPicture> pictures;
    const QByteArray bytes = Read(QString::fromStdString(path));
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(bytes.constData(), static_cast<size_t>(bytes.size()), &header)) return pictures;
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
    EXPECT_TRUE(probe.opened) << path;
    EXPECT_EQ(probe.decodeErrors, 0) << path;
    for (size_t i = 0; i < probe.pictureHashes.size(); ++i)
        pictures.emplace_back(int64_t(header.startTime) * 1000 + std::llround(probe.pictureTimes[i] * 1000),
                              probe.pictureHashes[i]);
    return pictures;
}

// Records and spans give whole seconds, both ends included: a span that
// begins in a recording's last second holds that second, and one that ends
// in a recording's first second holds that one. Each file decodes to exactly
// the recordings' pictures of the span's seconds, named after them.
TEST_F(StreamDownloaderTest, ByTimeHoldsTheRecordingsFirstAndLastSeconds) {
    std::vector<ClockPicture> recorded;
    for (const std::string& path : paths)
        for (const ClockPicture& p : DecodedPictures(path)) recorded.push_back(p);
    ASSERT_EQ(recorded.size(), 3u * kSeconds * 10);
    const struct {
        uint32_t from, to;     // the span asked for
        uint32_t first, last;  // the seconds it holds
    } cases[] = {
        {T + 2, T + 3, T + 2, T + 3},     // the first recording's last second, the next one's first
        {T + 5, T + 5, T + 5, T + 5},     // one second: a recording's last, before a gap
        {T + 7, T + 10, T + 10, T + 10},  // ends in the last recording's first second
        {T + 12, T + 20, T + 12, T + 12}, // begins in the last second recorded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from - T) + ".." + std::to_string(c.to - T));
        QDir(Home() + "/dl").removeRecursively();
        CStreamDownloader d;
        Prepare(d);
        Recorder rec(d);
        const bool started = d.DownloadByTime(All(), c.from, c.to);
        EXPECT_TRUE(started) << "the span was taken for one without recordings";
        if (!started) continue;
        ASSERT_TRUE(rec.WaitEnd());
        ASSERT_NE(rec.Last(), nullptr);
        EXPECT_EQ(rec.Last()->code, DownloadAllDone);
        const QString out = Home() + "/dl/" + Name(c.first, c.last);
        EXPECT_EQ(QDir(Home() + "/dl").entryList(QDir::Files), QStringList{QFileInfo(out).fileName()});
        std::vector<ClockPicture> expected;
        for (const ClockPicture& p : recorded)
            if (p.first >= int64_t(c.first) * 1000 && p.first < int64_t(c.last + 1) * 1000) expected.push_back(p);
        const std::vector<ClockPicture> saved = DecodedPictures(out.toStdString());
        EXPECT_EQ(saved.size(), size_t(c.last - c.first + 1) * 10);
        EXPECT_TRUE(saved == expected) << saved.size() << " pictures, " << expected.size() << " expected";
    }
}

// Type 0: the overlapping recordings, each cut to the span (its end second
// included), go into one file named after the span, with one header and on
// the first recording's clock. A second download of the same span writes
// beside that file.
TEST_F(StreamDownloaderTest, ByTimeOrdinaryMakesOneFileForTheSpan) {
    const QString names[2] = {Name(T + 1, T + 11), Name(T + 1, T + 11, " (1)")};
    const QByteArray expected =
        source[0].left(40) + Slice(0, T + 1, -1) + Slice(1, -1, -1, T) + Slice(2, -1, T + 12, T);
    for (int round = 0; round < 2; ++round) {
        const QString out = Home() + "/dl/" + names[round];
        CStreamDownloader d;
        Prepare(d);
        Recorder rec(d);
        ASSERT_TRUE(d.DownloadByTime(All(), T + 1, T + 11));
        ASSERT_TRUE(rec.WaitEnd());
        EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadStarted, DownloadFileDone, DownloadFileDone, DownloadFileDone,
                                                 DownloadAllDone}));
        ASSERT_FALSE(rec.events.empty());
        EXPECT_EQ(rec.events.front().path, out);
        EXPECT_EQ(d.GetTotalProgress(), 100u);
        const QByteArray written = Read(out);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "round " << round;
    }
    EXPECT_EQ(QDir(Home() + "/dl").entryList(QDir::Files, QDir::Name), (QStringList{names[1], names[0]}));
}

// Two recordings with the same channel and times (two disks) and a file of
// that name from before: every output stays, each under a name of its own.
TEST_F(StreamDownloaderTest, SameNamesGetANumberAndReplaceNothing) {
    const QString dl = Home() + "/dl/";
    ASSERT_TRUE(QDir().mkpath(dl));
    const QByteArray earlier("an earlier download");
    kel_test::WriteFile(dl + Name(T, T + 2), earlier);
    CSingleFile other(*files[0]);
    CStreamDownloader d;
    Prepare(d);
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByFile({files[0].get(), &other, files[1].get()}, {}, {}));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadNextFile,
                                             DownloadFileDone, DownloadNextFile, DownloadFileDone, DownloadAllDone}));
    const struct {
        QString name;
        QByteArray bytes;
    } expected[] = {
        {Name(T, T + 2), earlier},
        {Name(T, T + 2, " (1)"), source[0]},
        {Name(T, T + 2, " (2)"), source[0]},
        {Name(T + 3, T + 5), source[1]},
    };
    QStringList names;
    for (const auto& e : expected) {
        names << e.name;
        EXPECT_TRUE(Read(dl + e.name) == e.bytes) << e.name.toStdString();
    }
    names.sort();
    EXPECT_EQ(QDir(dl).entryList(QDir::Files, QDir::Name), names);
}

// A recording that ends before its end time: its file is kept as an
// incomplete one, named after the time it reaches, reported with code 7,
// and the download goes on with the next file.
TEST_F(StreamDownloaderTest, ARecordingCutShortIsKeptAsIncomplete) {
    const QByteArray cut = source[1].left(40) + Slice(1, -1, T + 4);   // only its first second
    const std::string cutPath = folder + "/cut/" + TimeToString(T + 3) + "_" + TimeToString(T + 6) + "_1.mp4";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/cut")));
    kel_test::WriteFile(QString::fromStdString(cutPath), cut);
    CSingleFile cutFile(*files[1]);
    cutFile.FileName = cutPath;
    CStreamDownloader d;
    Prepare(d);
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByFile({files[0].get(), &cutFile, files[2].get()}, {}, {}));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes(),
              (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadNextFile,
                                DownloadFileIncomplete, DownloadNextFile, DownloadFileDone, DownloadAllDone}));
    const QString dl = Home() + "/dl/";
    const QString partial = Name(T + 3, T + 3, "_partial");
    EXPECT_TRUE(Read(dl + partial) == cut);
    EXPECT_EQ(QDir(dl).entryList(QDir::Files, QDir::Name),
              (QStringList{Name(T, T + 2), partial, Name(T + 10, T + 12)}));
    // The path reported before code 7 is the incomplete file's, and its
    // notice says so.
    QString reported;
    for (size_t i = 1; i < rec.events.size(); ++i)
        if (rec.events[i].code == DownloadFileIncomplete) reported = rec.events[i - 1].path;
    EXPECT_EQ(reported, dl + partial);
    EXPECT_TRUE(CStreamDownloader::IsIncompleteFile(reported));
    EXPECT_FALSE(CStreamDownloader::IsIncompleteFile(dl + Name(T, T + 2)));
    EXPECT_EQ(CStreamDownloader::FileNotice(reported),
              "The download is incomplete. What was saved up to its end: " + dl + partial);
    EXPECT_EQ(CStreamDownloader::FileNotice(dl + Name(T, T + 2)), dl + Name(T, T + 2));
}

// Type 1: one file per recording, cut to the span, with the record's type
// code in the name; a folder setting ending in '/' gets no second separator.
TEST_F(StreamDownloaderTest, ByTimeEvidenceMakesOneFilePerRecording) {
    CStreamDownloader d;
    Prepare(d, 1);
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByTime(All(), T + 1, T + 11));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadStarted, DownloadFileDone, DownloadFileDone, DownloadFileDone,
                                             DownloadAllDone}));
    const QString base = Home() + "/ev/";
    // Written under the name of the recording's part of the span (its
    // record's seconds, both ends included), which its pictures confirm.
    EXPECT_EQ(rec.events.front().path, base + Name(T + 1, T + 2, "_0007"));
    EXPECT_EQ(Read(base + Name(T + 1, T + 2, "_0007")), source[0].left(40) + Slice(0, T + 1, -1));
    EXPECT_EQ(Read(base + Name(T + 3, T + 5, "_0007")), source[1]);
    EXPECT_EQ(Read(base + Name(T + 10, T + 11, "_0007")), source[2].left(40) + Slice(2, -1, T + 12));
}

// Clip mode writes below "ClipSavePath" whatever the type; with
// "DownloadVideoType" 1 the output is converted.
TEST_F(StreamDownloaderTest, ClipModeConvertedIntoTheClipFolder) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "1");
    CStreamDownloader d;
    Prepare(d, 1);
    d.SetClipMode(true);
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByFile({files[1].get()}, {}, {}));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadAllDone}));
    const QByteArray written = Read(Home() + "/clip/" + Name(T + 3, T + 5, "_0007"));
    ASSERT_GT(written.size(), 8);
    EXPECT_EQ(written.mid(4, 4), QByteArray("ftyp"));
    EXPECT_FALSE(QDir(Home() + "/ev").exists());
}

TEST_F(StreamDownloaderTest, RefusedCallsReportNothing) {
    CStreamDownloader d;
    d.SetDiskKind(1);
    Recorder rec(d);
    EXPECT_FALSE(d.DownloadByFile(All(), {}, {}));   // no parameter yet
    ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam));
    EXPECT_FALSE(d.DownloadByFile({}, {}, {}));
    EXPECT_FALSE(d.DownloadByFile(All(), {1}, {}));
    EXPECT_FALSE(d.DownloadByTime(All(), -1, T + 5));
    EXPECT_FALSE(d.DownloadByTime(All(), T + 5, T + 4));
    EXPECT_FALSE(d.DownloadByTime(All(), T + 20, T + 30));   // nothing in the span
    EXPECT_FALSE(d.IsDownloading());
    d.StopDownload(false);   // nothing runs: nothing reported
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(QDir(Home() + "/dl").entryList(QDir::Files).isEmpty());
}

// A first file that cannot be opened is found so on the worker: the call
// takes the download, which ends with an empty path and code 3 for that
// file, telling why; nothing starts and nothing is left.
TEST_F(StreamDownloaderTest, FirstFileThatCannotBeOpenedFailsTheDownload) {
    CSingleFile missing(folder + "/missing.mp4", folder, 100, T + 3, T + 6, 0, "DVR", 1);
    for (bool byTime : {false, true}) {
        SCOPED_TRACE(byTime ? "by time" : "by file");
        CStreamDownloader d;
        Prepare(d);
        Recorder rec(d);
        ASSERT_TRUE(byTime ? d.DownloadByTime({&missing}, T + 3, T + 5)
                           : d.DownloadByFile({&missing, files[0].get()}, {}, {}));
        ASSERT_TRUE(rec.WaitEnd());
        EXPECT_FALSE(d.IsDownloading());
        EXPECT_EQ(rec.Codes(), std::vector<int>{DownloadFailed});
        EXPECT_EQ(rec.Last()->last, 0);
        EXPECT_EQ(rec.events.front().code, kPathEvent);
        EXPECT_TRUE(rec.events.front().path.isEmpty());
        EXPECT_EQ(d.LastFailure(), APT_QMR::FailureRecordingUnreadable);
        EXPECT_EQ(d.LastFailureError(), ENOENT);
        EXPECT_TRUE(QDir(Home() + "/dl").entryList(QDir::Files).isEmpty());
    }
}

// A next file that cannot be opened ends the batch with code 3; the files
// finished before it stay.
TEST_F(StreamDownloaderTest, NextFileThatCannotBeOpenedFails) {
    CStreamDownloader d;
    Prepare(d);
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByFile({files[0].get(), nullptr}, {}, {}));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadFailed}));
    EXPECT_EQ(rec.Last()->last, 1);   // the file that could not be opened
    EXPECT_EQ(rec.Last()->count, 0);
    EXPECT_FALSE(d.IsDownloading());
    EXPECT_EQ(QDir(Home() + "/dl").entryList(QDir::Files), QStringList{Name(T, T + 2)});
}

// A save folder in the recorder programs' form ("X:\dl") is mapped to this
// machine's folder once: the file is written there and reported with the
// path it really has. A letter the drive table does not know saves nothing,
// anywhere.
TEST_F(StreamDownloaderTest, DriveFolderIsMappedOnceAndReportedAsWritten) {
    const QString table = Home() + "/drives.txt";
    ASSERT_TRUE(kel_test::WriteFile(table, QString("letter X 0 fixed ext4 %1\n").arg(Home()).toUtf8()));
    auto drives = std::make_unique<kel_test::ScopedEnv>("KEL_DRIVES", table.toStdString());
    wincompat::ReloadDriveTable();
    auto* s = CSettingsStore::GetInstance();
    struct Case {
        const char* setting;
        bool saved;
    };
    for (const Case& c : {Case{"X:\\mapped", true}, Case{"Q:\\nowhere", false}}) {
        SCOPED_TRACE(c.setting);
        s->SetValueText(SettingKey::DownloadSavePath, c.setting);
        CStreamDownloader d;
        Prepare(d);
        d.SetSavePath("sub");
        Recorder rec(d);
        // The worker opens the first file: a folder that maps nowhere ends
        // the download there.
        ASSERT_TRUE(d.DownloadByFile({files[0].get()}, {}, {}));
        ASSERT_TRUE(rec.WaitEnd());
        // Named after the seconds its pictures are in (the record claims one
        // more).
        const QString out = Home() + "/mapped/sub/" + Name(T, T + 2);
        if (c.saved) {
            EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadAllDone}));
            EXPECT_EQ(Read(out), source[0]);
            // Every path reported is in the mapped folder; the last one is
            // the file as it was saved.
            QString last;
            for (const Event& e : rec.events)
                if (e.code == kPathEvent) {
                    EXPECT_TRUE(e.path.startsWith(Home() + "/mapped/sub/")) << e.path.toStdString();
                    last = e.path;
                }
            EXPECT_EQ(last, out);
        } else {
            EXPECT_EQ(rec.Codes(), std::vector<int>{DownloadFailed});
            EXPECT_FALSE(d.IsDownloading());
            EXPECT_EQ(d.LastFailure(), APT_QMR::FailureOutputNotWritable);
            // Nothing under the letter's text, relative to where the program runs.
            EXPECT_FALSE(QFileInfo::exists("Q:"));
            EXPECT_FALSE(QFileInfo::exists("Q:\\nowhere"));
        }
    }
    s->SetValueText(SettingKey::DownloadSavePath, Home() + "/dl");
    drives.reset();
    wincompat::ReloadDriveTable();
}

// A missing file on the direct route, or one that is no recorder stream (a
// converted .mp4), would never deliver: it is not opened, and the batch ends
// there with code 3 as for any file that cannot be opened, leaving no file
// of it. The file finished before it stays.
TEST_F(StreamDownloaderTest, FileTheDirectRouteCannotStreamFails) {
    ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(folder + "/converted.mp4"),
                                    QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(4000, 'x')));
    for (const char* name : {"missing.mp4", "converted.mp4"}) {
        SCOPED_TRACE(name);
        QDir(Home() + "/dl").removeRecursively();
        CStreamDownloader d;
        Prepare(d);
        Recorder rec(d);
        CSingleFile other(folder + "/" + name, folder, 100, T + 3, T + 6, 0, "DVR", 1);
        ASSERT_TRUE(d.DownloadByFile({files[0].get(), &other}, {}, {}));
        ASSERT_TRUE(rec.WaitEnd());
        EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadFailed}));
        EXPECT_EQ(rec.Last()->last, 1);
        EXPECT_EQ(rec.Last()->count, 0);
        EXPECT_EQ(QDir(Home() + "/dl").entryList(QDir::Files), QStringList{Name(T, T + 2)});
        // As the first file of a span: a missing one starts nothing; a
        // converted one is cut on the worker, and this one (no readable
        // .mp4) ends with code 3 and leaves nothing.
        {
            Recorder cut(d);
            ASSERT_TRUE(d.DownloadByTime({&other}, T + 3, T + 5));
            ASSERT_TRUE(cut.WaitEnd());
            if (std::string(name) == "missing.mp4")
                EXPECT_EQ(cut.Codes(), (std::vector<int>{DownloadFailed}));
            else
                EXPECT_EQ(cut.Codes(), (std::vector<int>{DownloadStarted, DownloadFailed}));
        }
        EXPECT_FALSE(d.IsDownloading());
        EXPECT_EQ(QDir(Home() + "/dl").entryList(QDir::Files), QStringList{Name(T, T + 2)});
    }
}

// The worker is held when the second file has started, until that file has
// taken every byte of its recording and the stop has been asked: the stop
// meets a file whose last pack is not known to be whole. Both stops keep it
// as an incomplete file that ends with its last whole second.
TEST_F(StreamDownloaderTest, StopByTheCallerAndForcedStop) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "by the caller");
        QDir(Home() + "/dl").removeRecursively();
        HeldDownloader d;
        Prepare(d);
        Recorder rec(d);
        std::atomic<bool> held{false};
        std::atomic<bool> held2{false};
        // On the worker, as it reports that the second file has started.
        APT_QMR::SetDownloadSignalProbe([&](const CStreamDownloader* from, int code, int last) {
            if (from != &d || code != DownloadNextFile || last != 0 || held.exchange(true)) return;
            QElapsedTimer timer;
            timer.start();
            while (d.CurrentFileBytes() < static_cast<uint64_t>(source[1].size()) && timer.elapsed() < 60000)
                ZUN_Sleep(2);
            held2 = true;
            while (!d.StopAsked() && timer.elapsed() < 60000) ZUN_Sleep(2);
        });
        struct ProbeOff {
            ~ProbeOff() { APT_QMR::SetDownloadSignalProbe(nullptr); }
        } probeOff;
        ASSERT_TRUE(d.DownloadByFile(All(), {}, {}));
        ASSERT_TRUE(kel_test::WaitUntil([&] { return held2.load(); }));
        // Not while downloading: a refused parameter stays with the caller.
        auto param = std::make_unique<CStreamDownloaderParam>(2);
        const bool taken = d.SetParam(param.get());
        if (taken) param.release();
        EXPECT_FALSE(taken);
        // A refused call leaves the running download alone.
        EXPECT_FALSE(d.DownloadByFile({}, {}, {}));
        EXPECT_FALSE(d.DownloadByTime(All(), T + 5, T + 4));
        EXPECT_TRUE(d.IsDownloading());
        d.StopDownload(forced);
        EXPECT_FALSE(d.IsDownloading());
        ASSERT_TRUE(rec.WaitEnd());
        EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadNextFile,
                                                 forced ? DownloadFailed : DownloadStopped}));
        EXPECT_EQ(rec.Last()->last, 1);
        EXPECT_EQ(rec.Last()->count, 0);
        const QString partial = Name(T + 3, T + 5, "_partial");
        EXPECT_EQ(rec.events.back().code, forced ? DownloadFailed : DownloadStopped);
        EXPECT_EQ(rec.events[rec.events.size() - 2].path, Home() + "/dl/" + partial);
        EXPECT_EQ(Read(Home() + "/dl/" + Name(T, T + 2)), source[0]);
        EXPECT_TRUE(Read(Home() + "/dl/" + partial) == source[1]);
        EXPECT_EQ(QDir(Home() + "/dl").entryList(QDir::Files, QDir::Name), (QStringList{Name(T, T + 2), partial}));
    }
}

// A stop right after the start, by time in both types, by the caller or by
// the downloader's end with its window: whatever moment it
// hits, only files reported finished look complete, no file holds only a
// header or is left half named, and the path reported with the worker's
// stop names what is left.
TEST_F(StreamDownloaderTest, StopRightAfterTheStartLeavesNothingCompleteLooking) {
    for (int type : {0, 1})
    for (bool destroyed : {false, true}) {   // a stop by the caller; the owner (a window) closed
        SCOPED_TRACE(std::to_string(type) + (destroyed ? " destroyed" : " stopped"));
        const QString dir = Home() + (type == 0 ? "/dl" : "/ev");
        QDir(dir).removeRecursively();
        std::unique_ptr<CStreamDownloader> d(new CStreamDownloader);
        Prepare(*d, type);
        Recorder rec(*d);
        ASSERT_TRUE(d->DownloadByTime(All(), T + 1, T + 11));
        if (destroyed)
            d.reset();
        else
            d->StopDownload(false);
        ASSERT_TRUE(rec.WaitEnd());
        QCoreApplication::processEvents();
        // The worker of a destroyed downloader finishes its file alone.
        ASSERT_TRUE(APT_QMR::WaitForDownloadsToEnd(std::chrono::minutes(10)));
        size_t end = rec.events.size();
        for (size_t i = 0; i < rec.events.size(); ++i)
            if (rec.events[i].code == DownloadStopped || rec.events[i].code == DownloadFailed) end = i;
        ASSERT_LT(end, rec.events.size());
        EXPECT_EQ(rec.events[end].code, destroyed ? DownloadFailed : DownloadStopped);
        // The path of what is left comes with the worker's own report of
        // the stop; a destroyed downloader's end names none.
        const bool pathReported = end > 0 && rec.events[end - 1].code == kPathEvent;
        EXPECT_TRUE(destroyed || pathReported);
        const QString reported = pathReported ? rec.events[end - 1].path : QString();
        QStringList finished;   // reported done (code 5) before the stop
        for (size_t i = 1; i < rec.events.size(); ++i)
            if (rec.events[i].code == DownloadFileDone) finished << rec.events[i - 1].path;
        QStringList incomplete;
        for (const QString& name : QDir(dir).entryList(QDir::Files)) {
            const QString path = dir + "/" + name;
            EXPECT_GT(QFileInfo(path).size(), 40) << name.toStdString();
            if (CStreamDownloader::IsIncompleteFile(name))
                incomplete << path;
            else
                EXPECT_TRUE(finished.contains(path)) << name.toStdString();
        }
        EXPECT_LE(incomplete.size(), 1);
        // A stop between two files reports the last finished one.
        if (pathReported && incomplete.isEmpty()) {
            EXPECT_TRUE(reported.isEmpty() || finished.contains(reported)) << reported.toStdString();
        } else if (pathReported) {
            EXPECT_EQ(incomplete.first(), reported);
        }
    }
}

// The drive that is written to decides: clips go to a nearly full drive
// (code 6, nothing left behind) while the download folder has room; and the
// other way round the clip is written.
TEST_F(StreamDownloaderTest, NearlyFullOutputDriveEndsTheDownload) {
    auto* s = CSettingsStore::GetInstance();
    s->SetValueText(SettingKey::ClipSavePath, Home() + "/nearly_full/clip");
    {
        CStreamDownloader d;
        Prepare(d);
        d.SetClipMode(true);
        Recorder rec(d);
        ASSERT_TRUE(d.DownloadByFile(All(), {}, {}));
        ASSERT_TRUE(rec.WaitEnd());
        EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadDiskSpaceLow}));
        EXPECT_EQ(rec.Last()->last, 0);
        EXPECT_EQ(rec.Last()->count, 3);
        EXPECT_FALSE(d.IsDownloading());
        // Nothing that looks complete: at most what was written up to the
        // stop, named as incomplete.
        for (const QString& name : QDir(Home() + "/nearly_full/clip").entryList(QDir::Files))
            EXPECT_TRUE(CStreamDownloader::IsIncompleteFile(name)) << name.toStdString();
    }
    s->SetValueText(SettingKey::ClipSavePath, Home() + "/clip");
    s->SetValueText(SettingKey::DownloadSavePath, Home() + "/nearly_full/dl");
    CStreamDownloader d;
    Prepare(d);
    d.SetClipMode(true);
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByFile({files[0].get()}, {}, {}));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes(), (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadAllDone}));
    EXPECT_EQ(Read(Home() + "/clip/" + Name(T, T + 2)), source[0]);
}

// ---- names -------------------------------------------------------------------------------------

using kel_test::StreamFrameTimes;

// Where a recording's stream ends right after the vehicle-data pack that
// opens second `second` (counted from its start), before that second's
// first picture; 0 when there is none.
int EndAfterVehicleData(const QByteArray& bytes, uint32_t second) {
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(bytes.constData(), static_cast<size_t>(bytes.size()), &header)) return 0;
    recstream::PacketScanner scanner(header.startTime, false);
    scanner.Feed(bytes.constData() + 40, static_cast<size_t>(bytes.size()) - 40);
    scanner.Finish();
    recstream::Packet packet;
    while (scanner.Next(&packet)) {
        if (packet.kind != recstream::kPacketPack || packet.time != header.startTime + second) continue;
        bool video = false, data = false;
        for (const recstream::Pes& pes : packet.pes) {
            video = video || pes.streamId == recstream::kStreamVideo;
            data = data || pes.streamId == recstream::kStreamPrivate;
        }
        if (data && !video) return static_cast<int>(40 + packet.offset + packet.size);
    }
    return 0;
}

// A by-time file is named after the first and the last second of the
// pictures it holds (a "_partial" one after the second its last picture is
// in), whatever span was asked for: a span wider than the recordings, one
// over midnight, one file per recording, a recording that ends early right
// after the vehicle data of its next second. Each file is decoded and its
// pictures' first and last seconds compared with its name.
TEST(StreamDownloaderNames, EachFileIsNamedAfterThePicturesItHolds) {
    struct Recording {
        int64_t from;      // seconds after the case's base time
        uint32_t seconds;
        uint32_t keptSeconds;   // 0: all; else the file ends after the vehicle data of this second
    };
    struct Held {
        int64_t first, last;   // seconds after the base time
        const char* suffix;
    };
    struct Case {
        const char* name;
        uint32_t base;
        std::vector<Recording> recordings;
        int type;
        int64_t from, to;   // the span, seconds after the base time
        std::vector<Held> files;
    };
    const uint32_t morning = Civil(2024, 3, 1, 8, 0, 0);
    const uint32_t night = Civil(2024, 3, 1, 23, 59, 0);
    const Case cases[] = {
        // A clip of all windows from 08:00:30 to 08:00:50 over a recording
        // that starts at 08:00:40.
        {"clip starts before the recordings", morning, {{40, 11, 0}}, 0, 30, 50, {{40, 50, ""}}},
        // A batch download from 08:00:10 to 08:00:45 of recordings that end
        // at 08:00:15.9.
        {"span ends after the recordings", morning, {{10, 3, 0}, {13, 3, 0}}, 0, 10, 45, {{10, 15, ""}}},
        {"one file per recording, span wider at both ends", morning, {{2, 3, 0}, {8, 3, 0}}, 1, 0, 20,
         {{2, 4, "_0000"}, {8, 10, "_0000"}}},
        // From 23:59:50 to 00:00:40 of a recording from 23:59:55 to 00:00:04.9.
        {"span over midnight", night, {{55, 10, 0}}, 0, 50, 100, {{55, 64, ""}}},
        // The recording's last whole pack is the vehicle data of second 2,
        // its last picture in second 1.
        {"incomplete file", morning, {{0, 5, 2}}, 0, 0, 4, {{0, 1, "_partial"}}},
    };
    const QString home = kel_test::ProgramFolder();
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, home + "/dl");
    CSettingsStore::GetInstance()->SetValueText(SettingKey::EvidenceVideoSavePath, home + "/ev");
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "0");
    const QRegularExpression named(QStringLiteral("^ch01_(\\d{14})_(\\d{14})(.*)\\.mp4$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = home + (c.type == 0 ? "/dl" : "/ev");
        QDir(out).removeRecursively();
        const std::string folder = (home + "/names").toStdString();
        QDir(QString::fromStdString(folder)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        std::vector<std::unique_ptr<CSingleFile>> records;
        std::vector<CSingleFile*> list;
        for (size_t i = 0; i < c.recordings.size(); ++i) {
            const Recording& r = c.recordings[i];
            recmedia::RecordingSpec spec;
            spec.channel = 1;
            spec.start = static_cast<uint32_t>(c.base + r.from);
            spec.seconds = r.seconds;
            spec.width = 160;
            spec.height = 120;
            spec.fps = 10;
            spec.seed = static_cast<uint32_t>(i + 1);
            for (uint32_t t = 0; t < r.seconds; ++t) {
                recmedia::TrackSample sample;
                sample.time = spec.start + t;
                spec.track.push_back(sample);
            }
            // Its record: the seconds of its first and its last picture.
            const uint32_t end = spec.start + r.seconds - 1;
            spec.path = folder + "/" + TimeToString(spec.start) + "_" + TimeToString(end) + "_1.mp4";
            std::string error;
            ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
            QByteArray bytes = kel_test::ReadFile(QString::fromStdString(spec.path));
            if (r.keptSeconds) {
                const int cut = EndAfterVehicleData(bytes, r.keptSeconds);
                ASSERT_GT(cut, 40);
                bytes.truncate(cut);
                ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(spec.path), bytes));
            }
            records.emplace_back(new CSingleFile(spec.path, folder, static_cast<uint32_t>(bytes.size()), spec.start,
                                                 end, 0, "DVR", 1));
            list.push_back(records.back().get());
        }

        CStreamDownloader d;
        d.SetDiskKind(1);
        d.SetDownLoadFileType(c.type);
        ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
        Recorder rec(d);
        ASSERT_TRUE(d.DownloadByTime(list, c.base + c.from, c.base + c.to));
        ASSERT_TRUE(rec.WaitEnd());
        EXPECT_EQ(rec.Codes().back(), DownloadAllDone);

        QStringList expected;
        for (const Held& h : c.files)
            expected << QString("ch01_%1_%2%3.mp4")
                            .arg(QString::fromStdString(TimeToString(c.base + h.first)))
                            .arg(QString::fromStdString(TimeToString(c.base + h.last)))
                            .arg(h.suffix);
        const QStringList saved = QDir(out).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(saved.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
        // The name reported last for each file is the one it has.
        QStringList reported;
        for (size_t i = 1; i < rec.events.size(); ++i)
            if (rec.events[i].code == DownloadFileDone || rec.events[i].code == DownloadFileIncomplete)
                reported << QFileInfo(rec.events[i - 1].path).fileName();
        reported.removeDuplicates();
        for (const QString& name : saved) EXPECT_TRUE(reported.contains(name)) << name.toStdString();
        for (const QString& name : saved) {
            SCOPED_TRACE(name.toStdString());
            const std::vector<int64_t> frames = StreamFrameTimes(kel_test::ReadFile(out + "/" + name));
            ASSERT_FALSE(frames.empty());
            const QRegularExpressionMatch m = named.match(name);
            ASSERT_TRUE(m.hasMatch());
            const int64_t first = *std::min_element(frames.begin(), frames.end());
            const int64_t last = *std::max_element(frames.begin(), frames.end());
            EXPECT_EQ(StringToTime(m.captured(1).toStdString()), static_cast<time_t>(first / 1000));
            EXPECT_EQ(StringToTime(m.captured(2).toStdString()), static_cast<time_t>(last / 1000));
            EXPECT_EQ(CStreamDownloader::IsIncompleteFile(name), m.captured(3).endsWith("_partial"));
        }
    }
}

// A span of an .mp4 file read straight from a folder is cut from the key
// frame at or before its first second: with a key frame every two seconds,
// a span from second 3 starts in second 2, and the file is named so. Its
// first and last picture, decoded, are in the seconds its name gives.
TEST(StreamDownloaderNames, ACutOfAConvertedFileIsNamedAfterItsPictures) {
    const QString home = kel_test::ProgramFolder();
    const std::string folder = (home + "/cut").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    recmedia::RecordingSpec spec;
    spec.channel = 1;
    spec.start = T;
    spec.seconds = 6;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    spec.gop = 20;
    spec.path = folder + "/" + TimeToString(T) + "_" + TimeToString(T + 5) + "_1.mp4";
    std::string error;
    ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::DownloadSavePath, home + "/dl");
    settings->SetValueText(SettingKey::ClipSavePath, home + "/mp4");
    settings->SetValueText(SettingKey::DownloadVideoType, "1");
    // The recording converted into an .mp4 file first.
    CSingleFile recording(spec.path, folder, 1000, T, T + 5, 0, "DVR", 1);
    {
        CStreamDownloader d;
        d.SetDiskKind(1);
        d.SetClipMode(true);
        ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
        Recorder rec(d);
        ASSERT_TRUE(d.DownloadByFile({&recording}, {}, {}));
        ASSERT_TRUE(rec.WaitEnd());
        ASSERT_EQ(rec.Codes().back(), DownloadAllDone);
    }
    const QString converted = home + "/mp4/" + Name(T, T + 5);
    ASSERT_TRUE(QFileInfo::exists(converted));
    CSingleFile mp4(converted.toStdString(), (home + "/mp4").toStdString(),
                    static_cast<uint32_t>(QFileInfo(converted).size()), T, T + 5, 0, "DVR", 1);
    CStreamDownloader d;
    d.SetDiskKind(1);
    ASSERT_TRUE(d.SetParam(new CStreamDownloaderParam(1)));
    Recorder rec(d);
    ASSERT_TRUE(d.DownloadByTime({&mp4}, T + 3, T + 4));
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.Codes().back(), DownloadAllDone);
    const QStringList saved = QDir(home + "/dl").entryList(QDir::Files);
    ASSERT_EQ(saved.join(QLatin1Char('|')).toStdString(), Name(T + 2, T + 4).toStdString());
    const QString path = home + "/dl/" + saved[0];
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events[rec.events.size() - 3].path, path);   // reported before codes 5 and 2
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path.toStdString(), true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    const int64_t start = kel_test::CreationSeconds(probe.creationTime);
    EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.firstTime)), int64_t(T + 2));
    EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.lastTime)), int64_t(T + 4));
}

TEST(StreamDownloaderEstimate, ShareOfEachFileInTheSpan) {
    // 100-second files of 1000 bytes.
    CSingleFile a("a", "d", 1000, 1000, 1099, 0, "", 1);
    CSingleFile b("b", "d", 1000, 1100, 1199, 0, "", 1);
    const std::vector<CSingleFile*> list = {&a, nullptr, &b};
    struct Case {
        time_t start, end;
        uint64_t bytes;
    } cases[] = {
        {1000, 1199, 2000},   // both inside
        {1050, 1099, 500},    // second half of the first
        {1050, 1199, 1500},   // a file that starts before the span counts its share only
        {1000, 1149, 1500},   // the first whole, half of the second
        {1099, 1100, 20},     // the first one's last second, the second one's first
        {1199, 1300, 10},     // the last second recorded
        {1200, 1300, 0},      // after both
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStreamDownloader::EstimateFilesSize(list, c.start, c.end), c.bytes) << c.start << ".." << c.end;
}

}  // namespace
