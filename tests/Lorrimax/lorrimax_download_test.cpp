// SPDX-License-Identifier: GPL-3.0-or-later
// Real batch downloads over a generated recorder medium named by a drive
// table: by file (every row ticked) and by time (one period, one channel),
// with the row statuses, the downloader's progress codes and the files in
// the download folder. The English catalogue is loaded, so the texts and the
// download sub-folder are the words the operator sees.
#include "lorrimax_fixture.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QRegExp>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QLabel>

#include <linux/capability.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include "storage/CommonHelpers.h"
#include "storage/OutputFileWriter.h"
#include "storage/QorAutoStorage.h"
#include "storage/StorageOper.h"
#include "recmedia/media_plan.h"
#include "kel_test/media_set.h"
#include "kel_test/scoped_mount.h"
#include "kel_test/signal_log.h"
#include "module/Playback/stream_frame_times.h"
#include "wincompat/drives.h"
#include "ziraz/mainwindow.h"

static const pthread_t g_mainThread = pthread_self();
// A folder whose path holds "/floor_at_end" falls below the free-space floor
// for the worker once the file being written has taken g_floorBytes (and
// stays there).
static std::atomic<APT_QMR::CStreamDownloader*> g_floorDownloader{nullptr};
static std::atomic<uint64_t> g_floorBytes{0};
static std::atomic<bool> g_floorReached{false};
extern "C" int __real_statvfs(const char* path, struct statvfs* buf);
extern "C" int __wrap_statvfs(const char* path, struct statvfs* buf) {
    const int rc = __real_statvfs(path, buf);
    if (rc != 0 || !path) return rc;
    const bool worker = !pthread_equal(pthread_self(), g_mainThread);
    if (std::strstr(path, "/floor_at_end") && worker) {
        APT_QMR::CStreamDownloader* d = g_floorDownloader.load();
        if (d && d->CurrentFileBytes() >= g_floorBytes.load()) g_floorReached = true;
        if (g_floorReached.load()) buf->f_bavail = 16;
    }
    // A small memory file system that the floor lets pass: it fills up
    // under the file being written.
    if (std::strstr(path, "/tmpfs_small") && buf->f_bsize > 0) buf->f_bavail = (uint64_t(8) << 30) / buf->f_bsize;
    return rc;
}

using namespace lorrimax_test;
using APT_QMR::CSingleFile;
using APT_QMR::CStreamDownloader;
using APT_QMR::DownloadAllDone;
using APT_QMR::DownloadFailed;
using APT_QMR::DownloadFileDone;
using APT_QMR::DownloadNextFile;
using APT_QMR::DownloadStopped;

namespace {

HD_FILE_TIME HdTime(time_t t) {
    RbsDateTime d;
    TimeToDateTime(d, t, false);
    return HD_FILE_TIME{d.year, d.month, d.day, d.hour, d.minute, d.second};
}

time_t ToTime(const HD_FILE_TIME& t) {
    RbsDateTime d{t.year, t.month, t.day, t.hour, t.minute, t.second};
    return DateTimeToTime(&d);
}

struct Found {
    StorageOper* oper = nullptr;
    std::mutex mutex;
    std::vector<FoundDataRecord> records;
    bool ended = false;
    static void OnFound(int, const FoundDataRecord* r, void* user) {
        auto* self = static_cast<Found*>(user);
        if (r->endOfSearch) {
            {
                std::lock_guard<std::mutex> g(self->mutex);
                self->ended = true;
            }
            self->oper->StopSearchFileInfos();
            return;
        }
        std::lock_guard<std::mutex> g(self->mutex);
        self->records.push_back(*r);
    }
};

class DownloadTest : public DialogTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_catalogue.loaded());
        DialogTest::SetUp();
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, QStringLiteral("0"));
        recmedia::MediaSpec spec;
        spec.family = 2;
        spec.channels = 2;
        spec.perDay = PerDay();
        spec.seconds = Seconds();
        spec.fast = true;
        spec.logs = spec.events = spec.pictures = spec.vehicleFiles = false;
        m_media.reset(new kel_test::MediaSet);
        const kel_test::Medium* medium = m_media->Add(spec, 'K', QStringLiteral("medium"));
        ASSERT_NE(medium, nullptr);
        m_folder = medium->folder;
        m_info = medium->info;
        QorAutoStorage::GetInstance()->JudgeDiskTypes({"K:\\"});

        // What a search of the whole day finds, handed over per channel.
        StorageOper oper;
        Found found;
        found.oper = &oper;
        FindDataCondition cond;
        std::memset(&cond, 0, sizeof cond);
        cond.diskPath = "K:\\";
        cond.channel = -1;
        cond.start = HdTime(m_info.firstDay);
        cond.end = HdTime(m_info.firstDay + 86399);
        cond.callback = &Found::OnFound;
        cond.user = &found;
        ASSERT_TRUE(oper.SearchFileInfos(&cond));
        {
            std::lock_guard<std::mutex> g(found.mutex);
            ASSERT_TRUE(found.ended);
        }
        std::map<int, ChannelFiles> blocks;
        for (const FoundDataRecord& r : found.records) {
            ChannelFiles& b = blocks[int(r.channel)];
            b.DiskName = QStringLiteral("K:\\");
            b.ChannelInfo.SetChannelNumber(int(r.channel));
            m_files.emplace_back(new CSingleFile(r.fileName, "K:\\", r.fileSize, uint32_t(ToTime(r.start)),
                                                 uint32_t(ToTime(r.end)), int(r.fileType), std::string(),
                                                 int(r.channel)));
            m_files.back()->SearchEndTime = m_files.back()->EndTime;
            b.SingleFileList.push_back(m_files.back().get());
        }
        ASSERT_EQ(found.records.size(), size_t(2 * PerDay()));
        std::vector<ChannelFiles*> list;
        for (auto& kv : blocks) list.push_back(&kv.second);
        WriteSearchedFile(list);
        WriteDiskFile({QStringLiteral("K:\\")});
    }

    void TearDown() override {
        DialogTest::TearDown();
        m_media.reset();
    }

    virtual int PerDay() const { return 2; }
    virtual int Seconds() const { return 4; }

    // A by-file run of the ticked rows that the operator stops while the
    // second file is written; returns once its end is told.
    void RunStoppedInTheSecondFile(Lorrimax& d);

    QStringList Outputs(const QString& folder = QStringLiteral("/dl/Downloads")) const {
        return QDir(Home() + folder).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    }

    kel_test::ScopedCatalogue m_catalogue{QStringLiteral("en")};
    std::string m_folder;
    recmedia::MediumInfo m_info;
    std::vector<std::unique_ptr<CSingleFile>> m_files;
    std::unique_ptr<kel_test::MediaSet> m_media;
};

// Holds the downloader's worker once the second file of a by-file download
// has started and taken all `bytes` of its recording; then has `then` run on
// the downloader's thread (when given) and goes on once it has, or waits
// until it is released. The state lives as long as the probe's last run: the
// worker may still report after the hold is gone.
class SecondFileHold {
public:
    SecondFileHold(CStreamDownloader& d, uint64_t bytes, std::function<void()> then = nullptr)
        : m_state(std::make_shared<State>()) {
        APT_QMR::SetDownloadSignalProbe([state = m_state, &d, bytes, then](const CStreamDownloader* from, int code,
                                                                           int last) {
            if (from != &d || code != DownloadNextFile || last != 0 || state->held.exchange(true)) return;
            QElapsedTimer timer;
            timer.start();
            while (d.CurrentFileBytes() < bytes && !state->release && timer.elapsed() < 60000) ZUN_Sleep(2);
            state->full = d.CurrentFileBytes() >= bytes;
            if (then) {
                QMetaObject::invokeMethod(
                    &d, [state, then] {
                        then();
                        state->thenDone = true;
                    },
                    Qt::QueuedConnection);
                while (!state->thenDone && timer.elapsed() < 60000) ZUN_Sleep(2);
                state->waiting = true;
                return;
            }
            state->waiting = true;
            while (!state->release && timer.elapsed() < 60000) ZUN_Sleep(2);
        });
    }
    ~SecondFileHold() {
        Release();
        APT_QMR::SetDownloadSignalProbe(nullptr);
    }
    // The worker waits with the second file's bytes all taken.
    bool Waiting() const { return m_state->waiting.load(); }
    bool Full() const { return m_state->full.load(); }
    void Release() { m_state->release = true; }

private:
    struct State {
        std::atomic<bool> held{false};
        std::atomic<bool> full{false};
        std::atomic<bool> waiting{false};
        std::atomic<bool> release{false};
        std::atomic<bool> thenDone{false};
    };
    std::shared_ptr<State> m_state;
};

// How the summary of a download names a failed file: with its disk, as the
// table and the saved files' names do (the recordings of these tests are
// on disk 1, drive K:).
QString FailureLine(int channel, uint32_t start, uint32_t end, const char* reason) {
    const auto text = [](uint32_t t) { return QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd hh:mm:ss"); };
    return QStringLiteral("Channel %1, Disk 1 (K:), %2 - %3: %4")
        .arg(channel)
        .arg(text(start), text(end), QString::fromUtf8(reason));
}

// The last line of a summary of a download that saved files.
QString SavedIn(const QString& folder = QStringLiteral("/dl/Downloads")) {
    return QStringLiteral("\nSaved in ") + Home() + folder;
}

std::vector<int> Codes(const kel_test::SignalLog& spy) {
    std::vector<int> out;
    for (const auto& args : spy) out.push_back(args.at(0).toInt());
    return out;
}

// The downloader has said that it is done, or that it failed.
bool Ended(const kel_test::SignalLog& spy) {
    const std::vector<int> c = Codes(spy);
    return std::find(c.begin(), c.end(), DownloadAllDone) != c.end() ||
           std::find(c.begin(), c.end(), DownloadFailed) != c.end();
}

TEST_F(DownloadTest, ByFileWritesEveryTickedRow) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    EXPECT_GT(d.selectedSize(), 0u);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ended(codes); }, 120));
    const std::vector<int> c = Codes(codes);
    EXPECT_EQ(c.front(), DownloadNextFile);
    EXPECT_EQ(std::count(c.begin(), c.end(), DownloadFileDone), 4);
    EXPECT_EQ(c.back(), DownloadAllDone);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return d.form().m_pDownloadBtn->isEnabled(); }, 120));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Cell(r, 6), QStringLiteral("Download Completed")) << r;
        EXPECT_EQ((Ticked(r) ? Qt::Checked : Qt::Unchecked), Qt::Unchecked);
    }
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 4);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("ch01_")));
    for (const QString& f : files) EXPECT_GT(QFileInfo(Home() + "/dl/Downloads/" + f).size(), 0) << f.toStdString();
    // The table told each file; the end is one summary that says where
    // they went and stays until it is closed.
    const QString summary = QStringLiteral("4 of 4 files downloaded completely.") + SavedIn();
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information), QStringList{summary});
    for (const auto& call : presenter.calls) {
        if (call.kind != ziraz::DialogKind::Information) continue;
        EXPECT_TRUE(call.flags[1]);
        EXPECT_FALSE(call.flags[2]);
    }
    EXPECT_FALSE(d.form().m_pStopBtn->isEnabled());
    EXPECT_TRUE(d.form().m_pFileView->isEnabled());
}

TEST_F(DownloadTest, ByTimeWritesTheCheckedChannelAndUnchecksThePeriod) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    d.onTabTwo();
    auto& f = d.form();
    const time_t s = m_files[0]->StartTime + 1;
    const time_t e = m_files[0]->EndTime + 3;
    f.m_pFirstBeginTime->setDateTime(QDateTime::fromSecsSinceEpoch(s));
    f.m_pFirstEndTime->setDateTime(QDateTime::fromSecsSinceEpoch(e));
    f.m_pFirstPeriodCheckBox->setChecked(true);
    d.channelBoxes()[1]->setChecked(false);
    EXPECT_GT(d.selectedSize(), 0u);
    // An earlier file of this channel and span stays; the download is
    // written beside it.
    const QString old = Home() + QStringLiteral("/dl/Downloads/ch01_%1_%2.mp4")
                                     .arg(QString::fromStdString(TimeToString(s)), QString::fromStdString(TimeToString(e)));
    ASSERT_TRUE(kel_test::WriteFile(old, "old"));
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ended(codes); }, 120));
    EXPECT_EQ(Codes(codes).back(), DownloadAllDone);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return f.m_pDownloadBtn->isEnabled(); }, 120));
    EXPECT_FALSE(f.m_pFirstPeriodCheckBox->isChecked());
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 2);
    for (const QString& name : files) EXPECT_TRUE(name.startsWith(QStringLiteral("ch01_"))) << name.toStdString();
    EXPECT_EQ(kel_test::ReadFile(old), QByteArray("old"));
    const QString written = Home() + "/dl/Downloads/" + QFileInfo(old).completeBaseName() + " (1).mp4";
    EXPECT_GT(QFileInfo(written).size(), 40);
}

TEST_F(DownloadTest, EvidenceModeWritesToTheEvidenceFolder) {
    Lorrimax& d = Make(1);
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    Tick(2);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Cell(2, 6) == QStringLiteral("Download Completed"); }, 120));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return d.form().m_pDownloadBtn->isEnabled(); }, 120));
    const QStringList files = Outputs(QStringLiteral("/ev/Downloads"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegExp(QStringLiteral("ch02_\\d{14}_\\d{14}_\\d{4}\\.mp4")).exactMatch(files[0])) << files[0].toStdString();
    EXPECT_TRUE(Outputs().isEmpty());
}

// Enough recordings that the download still runs right after it started.
class LongDownloadTest : public DownloadTest {
protected:
    int PerDay() const override { return 40; }
};

TEST_F(LongDownloadTest, CloseIsRefusedWhileDownloadingAndStopEndsIt) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 80);
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    ASSERT_TRUE(d.downloader().IsDownloading());
    QCloseEvent ev;
    QCoreApplication::sendEvent(&d, &ev);
    EXPECT_FALSE(ev.isAccepted());
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Warning), QStringList{QStringLiteral("Downloading, please wait or stop the download.")});

    d.OnStopDonload();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            const auto c = Codes(codes);
            return std::find(c.begin(), c.end(), DownloadStopped) != c.end();
        },
        120));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return d.form().m_pDownloadBtn->isEnabled(); }, 120));
    EXPECT_FALSE(d.form().m_pStopBtn->isEnabled());
    int stopped = 0, done = 0;
    for (int r = 0; r < 80; ++r) {
        if (Cell(r, 6) == QStringLiteral("Stopped")) ++stopped;
        if (Cell(r, 6) == QStringLiteral("Download Completed")) ++done;
    }
    EXPECT_EQ(stopped, 1);
    EXPECT_LT(done, 80);
    EXPECT_FALSE(d.downloader().IsDownloading());
}

TEST_F(DownloadTest, AFileThatCannotBeReadIsReportedAsFailed) {
    // The hand-over names a recording that the medium does not hold, with
    // a name that climbs out of the folders.
    ChannelFiles block;
    block.DiskName = QStringLiteral("K:\\");
    block.ChannelInfo.SetChannelNumber(3);
    CSingleFile missing("../../../no_such_recording.dat", "K:\\", 5000, m_files[0]->StartTime, m_files[0]->EndTime, 0, "", 3);
    block.SingleFileList.push_back(&missing);
    WriteSearchedFile({&block});
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 1);
    Tick(0);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !presenter.Texts(ziraz::DialogKind::Information).isEmpty(); }, 120));
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information),
              QStringList{QStringLiteral("0 of 1 files downloaded completely.\nFailed: 1.\n") +
                          FailureLine(3, missing.StartTime, missing.EndTime, "recording missing")});
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled(); }, 120));
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Failed: recording missing"));
    EXPECT_FALSE(d.form().m_pStopBtn->isEnabled());
    EXPECT_TRUE(Outputs().isEmpty());
    EXPECT_FALSE(QFile::exists(Home() + "/../no_such_recording.dat"));
}

// Recordings that cannot be read, first and in the middle of the batch:
// each marks its own row, the others are written, and the end notice says
// how many failed.
TEST_F(DownloadTest, BadRecordingsMarkTheirRowsAndTheBatchGoesOn) {
    std::vector<CSingleFile*> ch1;
    for (const auto& f : m_files)
        if (f->ChannelNumber == 1) ch1.push_back(f.get());
    ASSERT_EQ(ch1.size(), 2u);
    const uint32_t late = ch1[1]->EndTime + 100;
    CSingleFile missingA("no_such_a.dat", "K:\\", 5000, late, late + 4, 0, "", 1);
    CSingleFile missingB("no_such_b.dat", "K:\\", 5000, late + 10, late + 14, 0, "", 1);
    ChannelFiles block;
    block.DiskName = QStringLiteral("K:\\");
    block.ChannelInfo.SetChannelNumber(1);
    block.SingleFileList = {&missingA, ch1[0], &missingB, ch1[1]};
    WriteSearchedFile({&block});
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    d.OnDownLoad();
    // The batch has ended when its summary is shown.
    const auto summaryShown = [&] {
        for (const QString& n : presenter.Texts(ziraz::DialogKind::Information))
            if (n.contains(QStringLiteral("files downloaded completely"))) return true;
        return false;
    };
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return summaryShown() && !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled(); },
        120));
    const char* statuses[4] = {"Download Failed: recording missing", "Download Completed",
                               "Download Failed: recording missing", "Download Completed"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Cell(r, 6), QString::fromLatin1(statuses[r])) << r;
        EXPECT_EQ((Ticked(r) ? Qt::Checked : Qt::Unchecked), Qt::Unchecked) << r;
    }
    EXPECT_EQ(Outputs().size(), 2);
    const QStringList notices = presenter.Texts(ziraz::DialogKind::Information);
    ASSERT_FALSE(notices.isEmpty());
    // Each failed file is named with why.
    EXPECT_EQ(notices.back(), QStringLiteral("2 of 4 files downloaded completely.\nFailed: 2.\n") +
                                  FailureLine(1, late, late + 4, "recording missing") + "\n" +
                                  FailureLine(1, late + 10, late + 14, "recording missing") + SavedIn());
    // A second round has nothing left to do: the failed rows are not ticked.
    EXPECT_EQ(d.selectedSize(), 0u);
}

// The row of the file being written shows how far it has come; the rows
// before it are done, the rows after it wait.
TEST_F(DownloadTest, TheRowBeingDownloadedShowsItsProgress) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    const uint64_t size = RowFileSize(1);
    SecondFileHold hold(d.downloader(), size);
    d.OnDownLoad();
    // (The dialog's own check, once a second, may have shown some progress
    // of the row meanwhile: on a busy machine the file takes longer.)
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return hold.Waiting() && Cell(1, 6).startsWith(QStringLiteral("Downloading ")); }, 120))
        << "held: " << hold.Waiting() << ", row 1: " << Cell(1, 6).toStdString();
    ASSERT_TRUE(hold.Full());
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Completed"));
    // Every byte of the recording is in; the file is not finished yet.
    d.OnDownLoadCheck();
    EXPECT_EQ(Cell(1, 6), QStringLiteral("Downloading 99%"));
    EXPECT_EQ(Cell(2, 6), QStringLiteral("Waiting"));
    hold.Release();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled(); }, 120));
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r, 6), QStringLiteral("Download Completed")) << r;
    EXPECT_EQ(Outputs().size(), 4);
}

// A row that fails says why: the folder cannot take the file, the recording
// is not on the disk (a drive that fills up: see
// AFullDriveKeepsWhatIsWholeAndStopsTheBatch and AWholeFileAtTheFloorIsComplete).
TEST_F(DownloadTest, AFailedRowSaysWhy) {
    const QString dl = Home() + "/dl";
    const struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* status;
        const char* notice;     // the summary, or nothing
        const char* message;    // the message box, or nothing
        bool ticked;            // the row stays ticked
    } cases[] = {
        {"folder not writable",
         [&] { ASSERT_TRUE(kel_test::WriteFile(dl + "/Downloads", "a file where the folder should be")); },
         "Download Failed: folder not writable", "0 of 1 files downloaded completely.\nFailed: 1.", nullptr, false},
        {"recording missing",
         [&] { ASSERT_TRUE(QFile::remove(QString::fromStdString(m_folder + "/" + m_info.recordings[0].relPath))); },
         "Download Failed: recording missing", "0 of 1 files downloaded completely.\nFailed: 1.", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dl).removeRecursively();
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, dl);
        presenter.calls.clear();
        c.arrange();
        Lorrimax& d = Make();
        d.LoadSearchedFiles();
        ASSERT_EQ(d.tableModel()->rowCount(), 4);
        Tick(0);
        d.OnDownLoad();
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] {
                return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                       !d.form().m_pStopBtn->isEnabled() && Cell(0, 6) != QStringLiteral("Waiting") &&
                       !Cell(0, 6).startsWith(QStringLiteral("Downloading"));
            },
            120));
        EXPECT_EQ(Cell(0, 6), QString::fromUtf8(c.status));
        EXPECT_EQ((Ticked(0) ? Qt::Checked : Qt::Unchecked), c.ticked ? Qt::Checked : Qt::Unchecked);
        if (c.notice) {
            // The summary names the file and why it failed.
            const CSingleFile* f = d.tableModel()->file(0);
            ASSERT_NE(f, nullptr);
            const QString reason = QString::fromUtf8(c.status).section(QStringLiteral(": "), 1);
            EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information),
                      QStringList{QString::fromUtf8(c.notice) + "\n" +
                                  FailureLine(d.tableModel()->channel(0), f->StartTime, f->EndTime,
                                              reason.toUtf8().constData())});
        }
        if (c.message) {
            EXPECT_EQ(presenter.Texts(ziraz::DialogKind::MessageInfo), QStringList{QString::fromUtf8(c.message)});
        }
        // Nothing that looks complete was written.
        for (const QString& f : Outputs()) EXPECT_TRUE(CStreamDownloader::IsIncompleteFile(f)) << f.toStdString();
    }
}

// Three recordings of a channel one after another.
class ThreeRecordingsTest : public DownloadTest {
protected:
    int PerDay() const override { return 3; }
};

// Records and periods give whole seconds, both ends included: a period that
// begins in a recording's last second holds that second, and the next
// recording's seconds up to the period's end. Decoded, the channel's file
// holds exactly the recordings' pictures of the period, at their times.
TEST_F(ThreeRecordingsTest, APeriodFromARecordingsLastSecondHoldsIt) {
    std::vector<const recmedia::PlannedRecording*> ch1;
    for (const recmedia::PlannedRecording& r : m_info.recordings)
        if (r.channel == 1) ch1.push_back(&r);
    ASSERT_EQ(ch1.size(), 3u);
    std::vector<const CSingleFile*> found;
    for (const auto& file : m_files)
        if (file->ChannelNumber == 1) found.push_back(file.get());
    std::sort(found.begin(), found.end(), [](const CSingleFile* a, const CSingleFile* b) { return a->StartTime < b->StartTime; });
    ASSERT_EQ(found.size(), 3u);
    const time_t from = found[0]->EndTime;
    const time_t to = std::max<time_t>(found[1]->StartTime, from + 1);
    std::vector<int64_t> expected;
    for (const recmedia::PlannedRecording* r : ch1)
        for (int64_t ms : kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(m_folder + "/" + r->relPath))))
            if (ms >= int64_t(from) * 1000 && ms < int64_t(to + 1) * 1000) expected.push_back(ms);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(expected.front() / 1000, int64_t(from));   // the first recording's last second has pictures

    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    d.onTabTwo();
    auto& f = d.form();
    f.m_pFirstBeginTime->setDateTime(QDateTime::fromSecsSinceEpoch(from));
    f.m_pFirstEndTime->setDateTime(QDateTime::fromSecsSinceEpoch(to));
    f.m_pFirstPeriodCheckBox->setChecked(true);
    d.channelBoxes()[1]->setChecked(false);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ended(codes); }, 120))
        << presenter.Texts(ziraz::DialogKind::Warning).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Codes(codes).back(), DownloadAllDone);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return f.m_pDownloadBtn->isEnabled(); }, 120));
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 1) << files.join('|').toStdString();
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("ch01_%1_").arg(QString::fromStdString(TimeToString(from)))))
        << files[0].toStdString();
    EXPECT_EQ(kel_test::StreamFrameTimes(kel_test::ReadFile(Home() + "/dl/Downloads/" + files[0])), expected);
}

// By time over a channel whose middle recording is gone from the disk (it
// was found, then removed): the channel's file keeps the first and the third
// recording, the middle one's time a gap, and is kept as an incomplete file;
// the summary names the recording that is missing.
TEST_F(ThreeRecordingsTest, AMissingRecordingLeavesAGapInTheChannelsFile) {
    std::vector<const recmedia::PlannedRecording*> ch1;
    for (const recmedia::PlannedRecording& r : m_info.recordings)
        if (r.channel == 1) ch1.push_back(&r);
    ASSERT_EQ(ch1.size(), 3u);
    const auto frames = [&](const recmedia::PlannedRecording& r) {
        return kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(m_folder + "/" + r.relPath)));
    };
    std::vector<int64_t> expected = frames(*ch1[0]);
    const std::vector<int64_t> third = frames(*ch1[2]);
    expected.insert(expected.end(), third.begin(), third.end());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(m_folder + "/" + ch1[1]->relPath)));
    // The records as the hand-over has them.
    std::vector<const CSingleFile*> found;
    for (const auto& file : m_files)
        if (file->ChannelNumber == 1) found.push_back(file.get());
    std::sort(found.begin(), found.end(), [](const CSingleFile* a, const CSingleFile* b) { return a->StartTime < b->StartTime; });
    ASSERT_EQ(found.size(), 3u);

    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    d.onTabTwo();
    auto& f = d.form();
    f.m_pFirstBeginTime->setDateTime(QDateTime::fromSecsSinceEpoch(found[0]->StartTime));
    f.m_pFirstEndTime->setDateTime(QDateTime::fromSecsSinceEpoch(found[2]->EndTime));
    f.m_pFirstPeriodCheckBox->setChecked(true);
    d.channelBoxes()[1]->setChecked(false);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ended(codes); }, 120));
    EXPECT_EQ(Codes(codes).back(), DownloadFailed);
    EXPECT_EQ(codes.back().at(1).toInt(), 1);   // the middle recording
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return f.m_pDownloadBtn->isEnabled() && !presenter.Texts(ziraz::DialogKind::Information).isEmpty(); },
        120));
    // The period stays checked: its file is not whole.
    EXPECT_TRUE(f.m_pFirstPeriodCheckBox->isChecked());
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 1) << files.join('|').toStdString();
    EXPECT_TRUE(CStreamDownloader::IsIncompleteFile(files[0])) << files[0].toStdString();
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("ch01_")));
    const QString saved = Home() + "/dl/Downloads/" + files[0];
    // Decoded: the first and the third recording, every picture at its
    // recorder time.
    EXPECT_EQ(kel_test::StreamFrameTimes(kel_test::ReadFile(saved)), expected);
    // The summary names the missing recording and the file kept.
    const QString summary = presenter.Texts(ziraz::DialogKind::Information).last();
    EXPECT_TRUE(summary.contains(FailureLine(1, found[1]->StartTime, found[1]->EndTime, "recording missing")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(saved)) << summary.toStdString();
}

// A stop in the middle of the second file: the summary counts the file
// saved complete and says what is left of the stopped one.
TEST_F(DownloadTest, TheSummaryAfterAStopCountsTheCompleteFiles) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    const uint64_t size = RowFileSize(1);
    // The operator's stop, met by the worker while it writes the second file.
    SecondFileHold hold(d.downloader(), size, [&] { d.downloader().StopDownload(false); });
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            return hold.Waiting() && !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   !presenter.Texts(ziraz::DialogKind::Information).isEmpty() &&
                   presenter.Texts(ziraz::DialogKind::Information).last().contains(QStringLiteral("of 4 files"));
        },
        120));
    hold.Release();
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Completed"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("Stopped"));
    // The rows the stop left say that they were not begun, and stay ticked
    // for the next run.
    EXPECT_EQ(Cell(2, 6), QStringLiteral("Not Started"));
    EXPECT_EQ(Cell(3, 6), QStringLiteral("Not Started"));
    EXPECT_EQ((Ticked(2) ? Qt::Checked : Qt::Unchecked), Qt::Checked);
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 2);
    QString partial;
    for (const QString& f : files)
        if (CStreamDownloader::IsIncompleteFile(f)) partial = Home() + "/dl/Downloads/" + f;
    ASSERT_FALSE(partial.isEmpty());
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information).last(),
              QStringLiteral("1 of 4 files downloaded completely.\nIncomplete: 1.\nNot started: 2.\n"
                             "The download is incomplete. What was saved up to its end: ") +
                  partial + SavedIn());
}

// The window on screens of 1280x800 and 1920x1080 (less a task bar), with
// 18 and 50 files: while the batch runs no notice covers a control of the
// window or leaves the screen, and the end is one summary, on the screen
// and off the controls, that stays until the operator closes it.
class BatchOnScreenTest : public DownloadTest, public ::testing::WithParamInterface<std::tuple<QSize, int>> {
protected:
    int PerDay() const override { return std::get<1>(GetParam()) / 2; }
    void TearDown() override {
        ziraz::InformationDlg::SetNoticeArea(QRect());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ziraz::InformationDlg*>(w)) w->close();
        DownloadTest::TearDown();
    }
};

TEST_P(BatchOnScreenTest, NoticesNeverCoverTheControlsAndTheSummaryStays) {
    const QSize screen = std::get<0>(GetParam());
    const int files = std::get<1>(GetParam());
    const QRect area(QPoint(0, 0), screen - QSize(0, 40));
    ziraz::InformationDlg::SetNoticeArea(area);
    // The notices are shown for real.
    std::vector<ziraz::DialogCall> notices;
    ziraz::ScopedDialogPresenter shown([&](const ziraz::DialogCall& call) -> std::optional<int> {
        if (call.kind == ziraz::DialogKind::Modal) return std::nullopt;
        if (call.kind != ziraz::DialogKind::Information) return 1;
        notices.push_back(call);
        return std::nullopt;
    });
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), files);
    d.show();
    d.move(area.center() - d.rect().center());
    QApplication::processEvents();
    auto& f = d.form();
    const auto shownNotices = [] {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ziraz::InformationDlg*>(w) && w->isVisible()) out << w;
        return out;
    };
    QStringList faults;
    const auto look = [&](const char* when) {
        for (QWidget* n : shownNotices()) {
            const QRect r = n->frameGeometry();
            if (!area.contains(r)) faults << QString("%1: a notice leaves the screen").arg(when);
            for (QWidget* control : {static_cast<QWidget*>(f.m_pDownloadBtn), static_cast<QWidget*>(f.m_pStopBtn),
                                     static_cast<QWidget*>(f.m_pCancelBtn), static_cast<QWidget*>(f.folderNameEdit)}) {
                if (r.intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())))
                    faults << QString("%1: a notice covers %2").arg(when, control->objectName());
            }
        }
    };
    // Looked at as each file is done, while Stop is there to be pressed.
    QObject::connect(&d.downloader(), &CStreamDownloader::DownloadSignal, &d, [&](int code, int, int) {
        if (code == DownloadFileDone) QTimer::singleShot(0, &d, [&] { look("running"); });
    });
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return !d.downloader().IsDownloading() && f.m_pDownloadBtn->isEnabled() && !notices.empty(); }, 300));
    QApplication::processEvents();
    look("at the end");
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(Outputs().size(), files);
    // One summary, which stays until it is closed.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("%1 of %1 files downloaded completely.").arg(files) + SavedIn());
    EXPECT_TRUE(notices[0].flags[1]);
    EXPECT_FALSE(notices[0].flags[2]);
    const QList<QWidget*> left = shownNotices();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(static_cast<QLabel*>(left[0])->text(), notices[0].text);
    QTest::mouseClick(left[0], Qt::LeftButton);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return shownNotices().isEmpty(); }, 30));
}

INSTANTIATE_TEST_SUITE_P(Screens, BatchOnScreenTest,
                         ::testing::Combine(::testing::Values(QSize(1280, 800), QSize(1920, 1080)),
                                            ::testing::Values(18, 50)));

// Between the downloader's end and this window hearing of it, the run is
// not over: a change of the selection then leaves Download off, and a click
// on it starts nothing that the first run's end would then mark as failed.
TEST_F(DownloadTest, ARunIsOverOnlyOnceItsEndIsTold) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    Tick(2);
    Tick(3);
    d.OnDownLoad();
    // The downloader is done; none of its events has been handled here.
    QElapsedTimer timer;
    timer.start();
    while (d.downloader().IsDownloading() && timer.elapsed() < 120000) ZUN_Sleep(2);
    ASSERT_FALSE(d.downloader().IsDownloading());
    d.OnSelectFileSizeChanged();
    EXPECT_FALSE(d.form().m_pDownloadBtn->isEnabled());
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return d.form().m_pDownloadBtn->isEnabled(); }, 120));
    EXPECT_FALSE(d.downloader().IsDownloading());
    EXPECT_EQ(Cell(2, 6), QStringLiteral("Download Completed"));
    EXPECT_EQ(Cell(3, 6), QStringLiteral("Download Completed"));
    EXPECT_EQ(Outputs().size(), 2);
    ASSERT_FALSE(presenter.Texts(ziraz::DialogKind::Information).isEmpty());
    EXPECT_TRUE(presenter.Texts(ziraz::DialogKind::Information).last().startsWith(QStringLiteral("2 of 2 files")))
        << presenter.Texts(ziraz::DialogKind::Information).last().toStdString();
}

void DownloadTest::RunStoppedInTheSecondFile(Lorrimax& d) {
    SecondFileHold hold(d.downloader(), RowFileSize(1), [&] { d.downloader().StopDownload(false); });
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            return hold.Waiting() && !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   !presenter.Texts(ziraz::DialogKind::Information).isEmpty();
        },
        120));
}

// A second run shows in each row only what it did: the statuses of the run
// before go when it starts, and after a stop the table counts as the
// summary does.
TEST_F(DownloadTest, ASecondRunShowsOnlyWhatItDid) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    Tick(2);
    Tick(3);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   Cell(3, 6) == QStringLiteral("Download Completed");
        },
        120));
    ASSERT_EQ(Cell(2, 6), QStringLiteral("Download Completed"));
    presenter.calls.clear();
    // Again with every row; stopped in its second file.
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    for (int r = 0; r < 4; ++r) Tick(r);
    QStringList atStart;
    QObject::connect(&d.downloader(), &CStreamDownloader::DownloadSignal, &d, [&](int code, int, int) {
        if (code == APT_QMR::DownloadStarted && atStart.isEmpty())
            for (int r = 0; r < 4; ++r) atStart << Cell(r, 6);
    });
    RunStoppedInTheSecondFile(d);
    if (HasFatalFailure()) return;
    EXPECT_EQ(atStart.mid(1), (QStringList{"Waiting", "Waiting", "Waiting"}));
    int completed = 0;
    for (int r = 0; r < 4; ++r) completed += Cell(r, 6) == QStringLiteral("Download Completed") ? 1 : 0;
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Cell(1, 6), QStringLiteral("Stopped"));
    EXPECT_TRUE(presenter.Texts(ziraz::DialogKind::Information).last().startsWith(QStringLiteral("1 of 4 files")))
        << presenter.Texts(ziraz::DialogKind::Information).last().toStdString();
}

// A row keeps what its last run did until it is in a run again: after a
// stop, a second run of the rows it left changes only those; the rows the
// stop left say that they were not begun.
TEST_F(DownloadTest, RowsKeepTheirLastResultUntilTheyAreInARunAgain) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    const auto statuses = [&] {
        QStringList out;
        for (int r = 0; r < 4; ++r) out << Cell(r, 6);
        return out;
    };
    RunStoppedInTheSecondFile(d);
    if (HasFatalFailure()) return;
    EXPECT_EQ(statuses(), (QStringList{"Download Completed", "Stopped", "Not Started", "Not Started"}));
    // The second run: the rows the stop left, still ticked.
    ASSERT_FALSE(Ticked(0));
    ASSERT_FALSE(Ticked(1));
    ASSERT_TRUE(Ticked(2));
    ASSERT_TRUE(Ticked(3));
    QStringList atStart;
    QObject::connect(&d.downloader(), &CStreamDownloader::DownloadSignal, &d, [&](int code, int, int) {
        if (code == APT_QMR::DownloadStarted && atStart.isEmpty()) atStart = statuses();
    });
    presenter.calls.clear();
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   !presenter.Texts(ziraz::DialogKind::Information).isEmpty();
        },
        120));
    EXPECT_EQ(atStart.mid(0, 2), (QStringList{"Download Completed", "Stopped"}));
    EXPECT_EQ(statuses(), (QStringList{"Download Completed", "Stopped", "Download Completed", "Download Completed"}));
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information), QStringList{"2 of 2 files downloaded completely." + SavedIn()});
    EXPECT_EQ(Outputs().size(), 4);
}

// Five runs of one row each: every row keeps what its run did, the rows
// never in a run still wait, and the screen holds one summary, the newest.
TEST_F(DownloadTest, FiveRunsLeaveTheirRowsAndOneSummary) {
    // The notices are shown for real.
    std::vector<ziraz::DialogCall> notices;
    ziraz::ScopedDialogPresenter shown([&](const ziraz::DialogCall& call) -> std::optional<int> {
        if (call.kind == ziraz::DialogKind::Modal) return std::nullopt;
        if (call.kind != ziraz::DialogKind::Information) return 1;
        notices.push_back(call);
        return std::nullopt;
    });
    const auto shownNotices = [] {
        QList<QLabel*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ziraz::InformationDlg*>(w) && w->isVisible()) out << static_cast<QLabel*>(w);
        return out;
    };
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    d.show();
    const int runs[] = {0, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Tick(runs[i]);
        d.OnDownLoad();
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] {
                return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                       notices.size() == size_t(i + 1);
            },
            120));
        QApplication::processEvents();
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(Cell(r, 6), r <= std::min(i, 2) ? QStringLiteral("Download Completed") : QStringLiteral("Waiting"))
                << "row " << r;
        const QList<QLabel*> left = shownNotices();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0]->text(), notices.back().text);
    }
    EXPECT_EQ(notices.back().text, QStringLiteral("1 of 1 files downloaded completely.") + SavedIn());
    for (QLabel* n : shownNotices()) n->close();
}

// Every way of closing the window while it downloads is refused with a
// word; the window stays and the download goes on to its end, leaving
// complete files only.
TEST_F(DownloadTest, ClosingTheWindowDuringADownloadIsRefusedAndTheDownloadGoesOn) {
    const struct {
        const char* name;
        std::function<void(Lorrimax&)> close;
    } ways[] = {
        {"close button of the title bar", [](Lorrimax& d) { d.titleBar()->closeButton()->click(); }},
        {"Escape", [](Lorrimax& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Cannel button", [](Lorrimax& d) { d.form().m_pCancelBtn->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QDir(Home() + "/dl").removeRecursively();
        presenter.calls.clear();
        Lorrimax& d = Make();
        d.LoadSearchedFiles();
        d.show();
        ASSERT_EQ(d.tableModel()->rowCount(), 4);
        d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
        // The worker waits in the second file while the window is closed.
        SecondFileHold hold(d.downloader(), RowFileSize(1));
        d.OnDownLoad();
        ASSERT_TRUE(kel_test::WaitUntil([&] { return hold.Waiting(); }, 120));
        way.close(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.downloader().IsDownloading());
        EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Warning),
                  QStringList{QStringLiteral("Downloading, please wait or stop the download.")});
        hold.Release();
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] { return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled(); }, 120));
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(exitCodes.empty());
        for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r, 6), QStringLiteral("Download Completed")) << r;
        const QStringList files = Outputs();
        EXPECT_EQ(files.size(), 4);
        for (const QString& f : files) EXPECT_FALSE(CStreamDownloader::IsIncompleteFile(f)) << f.toStdString();
    }
}

// The planned recording a row of the table shows.
const recmedia::PlannedRecording* PlannedOf(const recmedia::MediumInfo& info, const CSingleFile* file, int channel) {
    if (!file) return nullptr;
    for (const recmedia::PlannedRecording& r : info.recordings)
        if (r.channel == channel && r.start == file->StartTime) return &r;
    return nullptr;
}

QString SecondsText(int64_t ms) { return QString::fromStdString(TimeToString(time_t(ms / 1000))); }

// Recordings of ten minutes: many pages of memory each.
class LongRecordingsTest : public DownloadTest {
protected:
    int Seconds() const override { return 600; }
};

// The drive fills up while the first of four ticked rows is written: what of
// its file reached the disk whole is kept as an incomplete file named after
// the pictures it holds, the row says so and stays ticked with the rows
// after it, the batch stops there, and the operator is told which file was
// kept.
TEST_F(LongRecordingsTest, AFullDriveKeepsWhatIsWholeAndStopsTheBatch) {
    Lorrimax& probe = Make();
    probe.LoadSearchedFiles();
    ASSERT_EQ(probe.tableModel()->rowCount(), 4);
    const CSingleFile* first = probe.tableModel()->file(0);
    const int channel = probe.tableModel()->channel(0);
    const recmedia::PlannedRecording* planned = PlannedOf(m_info, first, channel);
    ASSERT_NE(planned, nullptr);
    const std::vector<int64_t> source =
        kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(m_folder + "/" + planned->relPath)));
    ASSERT_GT(source.size(), 4u);
    // Room for about half of the first file.
    const unsigned long room = (RowFileSize(0) / 2) & ~4095ul;
    ASSERT_GE(room, 8192ul);
    const QString small = Home() + "/tmpfs_small";
    kel_test::ScopedMount mount = kel_test::ScopedMount::Tmpfs(small.toStdString(), room);
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, small);

    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    d.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    // The window and the test's log each get the downloader's last event
    // in a turn of their own: both are waited for.
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            const std::vector<int> c = Codes(codes);
            return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   !presenter.Texts(ziraz::DialogKind::MessageInfo).isEmpty() &&
                   std::find(c.begin(), c.end(), APT_QMR::DownloadDiskSpaceLow) != c.end();
        },
        120));
    EXPECT_EQ(Codes(codes).back(), APT_QMR::DownloadDiskSpaceLow);
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Failed: disk full, incomplete file kept"));
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(Ticked(r)) << r;
    // The batch ended before the other rows: they say so, and stay ticked.
    for (int r = 1; r < 4; ++r) EXPECT_EQ(Cell(r, 6), QStringLiteral("Not Started")) << r;
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::MessageInfo),
              QStringList{QStringLiteral("Not enough disk space. At least 2 GB of free disk space is needed.")});

    // One file, nothing left under a temporary name.
    const QString folder = small + "/Downloads/";
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(all.size(), 1) << all.join('|').toStdString();
    const QString kept = folder + all[0];
    // Decoded: the first pictures of the recording, each at its recorder
    // time, and the name gives the seconds of the first and the last.
    const std::vector<int64_t> saved = kel_test::StreamFrameTimes(kel_test::ReadFile(kept));
    ASSERT_FALSE(saved.empty());
    ASSERT_LT(saved.size(), source.size());
    EXPECT_EQ(saved, std::vector<int64_t>(source.begin(), source.begin() + saved.size()));
    EXPECT_EQ(all[0], QStringLiteral("ch%1_%2_%3_partial.mp4")
                          .arg(channel, 2, 10, QLatin1Char('0'))
                          .arg(SecondsText(saved.front()), SecondsText(saved.back())));
    std::cout << "[ frames ] full drive: recording " << source.size() << ", kept " << saved.size() << "\n";
    // The batch's one summary tells which file was kept.
    const QStringList told = presenter.Texts(ziraz::DialogKind::Information);
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].split('\n').contains(CStreamDownloader::FileNotice(kept))) << told[0].toStdString();
}

// The save drive fails a write (an input/output error, not a full drive)
// in the middle of the first ticked row's file: what reached the disk whole
// is kept as an incomplete file, decoding from its first picture, and the
// row is no completed one: it says why and that the file is kept, and the
// summary names the file.
TEST_F(DownloadTest, AFailedWriteIsNoCompletedFile) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    const CSingleFile* first = d.tableModel()->file(0);
    const int channel = d.tableModel()->channel(0);
    const recmedia::PlannedRecording* planned = PlannedOf(m_info, first, channel);
    ASSERT_NE(planned, nullptr);
    const std::vector<int64_t> source =
        kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(m_folder + "/" + planned->relPath)));
    ASSERT_GT(source.size(), 4u);
    Tick(0);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    // Every write from the middle of the file on fails.
    SetOutputWriteFault(RowFileSize(0) / 2, EIO);
    d.OnDownLoad();
    // The window and the test's log each get the downloader's last event
    // in a turn of their own: both are waited for.
    const bool ended = kel_test::WaitUntil(
        [&] {
            return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   !presenter.Texts(ziraz::DialogKind::Information).isEmpty() && Ended(codes);
        },
        120);
    SetOutputWriteFault(0, 0);
    ASSERT_TRUE(ended);
    const std::vector<int> got = Codes(codes);
    EXPECT_EQ(std::count(got.begin(), got.end(), DownloadFileDone), 0);
    EXPECT_EQ(got.back(), DownloadFailed);
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Failed: write error, incomplete file kept"));

    const QStringList all = Outputs();
    ASSERT_EQ(all.size(), 1) << all.join('|').toStdString();
    const QString kept = Home() + "/dl/Downloads/" + all[0];
    const std::vector<int64_t> saved = kel_test::StreamFrameTimes(kel_test::ReadFile(kept));
    ASSERT_FALSE(saved.empty());
    ASSERT_LT(saved.size(), source.size());
    EXPECT_EQ(saved, std::vector<int64_t>(source.begin(), source.begin() + saved.size()));
    EXPECT_EQ(all[0], QStringLiteral("ch%1_%2_%3_partial.mp4")
                          .arg(channel, 2, 10, QLatin1Char('0'))
                          .arg(SecondsText(saved.front()), SecondsText(saved.back())));
    std::cout << "[ frames ] failed write: recording " << source.size() << ", kept " << saved.size() << "\n";
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information),
              QStringList{"0 of 1 files downloaded completely.\nFailed: 1.\n" +
                          FailureLine(channel, first->StartTime, first->EndTime, "write error") + "\n" +
                          CStreamDownloader::FileNotice(kept)});
}

// The drive falls below the free-space floor just as the first of two
// ticked recordings has been read whole: its file is complete (every
// picture, no incomplete mark) and its row says so; the second is not
// started and stays ticked.
TEST_F(DownloadTest, AWholeFileAtTheFloorIsComplete) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, Home() + "/floor_at_end");
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    const int channel = d.tableModel()->channel(0);
    const recmedia::PlannedRecording* planned = PlannedOf(m_info, d.tableModel()->file(0), channel);
    ASSERT_NE(planned, nullptr);
    const std::vector<int64_t> source =
        kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(m_folder + "/" + planned->relPath)));
    ASSERT_FALSE(source.empty());
    Tick(0);
    Tick(1);
    g_floorReached = false;
    g_floorBytes = RowFileSize(0);
    g_floorDownloader = &d.downloader();
    struct Reset {
        ~Reset() {
            g_floorDownloader = nullptr;
            g_floorReached = false;
        }
    } reset;
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            return !d.downloader().IsDownloading() && d.form().m_pDownloadBtn->isEnabled() &&
                   !presenter.Texts(ziraz::DialogKind::MessageInfo).isEmpty();
        },
        120));
    EXPECT_TRUE(g_floorReached.load());
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Completed"));
    EXPECT_FALSE(Ticked(0));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("Download Failed: disk full"));
    EXPECT_TRUE(Ticked(1));
    const QStringList files = Outputs(QStringLiteral("/floor_at_end/Downloads"));
    ASSERT_EQ(files.size(), 1) << files.join('|').toStdString();
    const std::vector<int64_t> saved =
        kel_test::StreamFrameTimes(kel_test::ReadFile(Home() + "/floor_at_end/Downloads/" + files[0]));
    EXPECT_EQ(saved, source);
    EXPECT_EQ(files[0], QStringLiteral("ch%1_%2_%3.mp4")
                            .arg(channel, 2, 10, QLatin1Char('0'))
                            .arg(SecondsText(source.front()), SecondsText(source.back())));
    std::cout << "[ frames ] floor at the end: recording " << source.size() << ", saved " << saved.size() << "\n";
}

// The calling thread reads files as a user without the super-user's right to
// pass over permissions (threads it starts meanwhile inherit that), for a
// file that exists but may not be read.
class ScopedNoReadOverride {
public:
    ScopedNoReadOverride() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_old) != 0) return;
        __user_cap_data_struct now[2];
        std::memcpy(now, m_old, sizeof now);
        now[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = syscall(SYS_capset, &m_header, now) == 0;
    }
    ~ScopedNoReadOverride() {
        if (m_ok) syscall(SYS_capset, &m_header, m_old);
    }
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_old[2]{};
    bool m_ok = false;
};

// A recording that is on the disk but may not be read is reported as one
// that cannot be read, with why, not as missing.
TEST_F(DownloadTest, ARecordingThatCannotBeReadSaysWhy) {
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    ASSERT_EQ(d.tableModel()->rowCount(), 4);
    const CSingleFile* f = d.tableModel()->file(0);
    const int channel = d.tableModel()->channel(0);
    const recmedia::PlannedRecording* planned = PlannedOf(m_info, f, channel);
    ASSERT_NE(planned, nullptr);
    const std::string path = m_folder + "/" + planned->relPath;
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ScopedNoReadOverride user;
    if (!user.ok()) GTEST_SKIP() << "cannot give up the right to read any file";
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "the recording can still be read";
    }
    ASSERT_EQ(errno, EACCES);
    Tick(0);
    d.OnDownLoad();
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] {
            return !presenter.Texts(ziraz::DialogKind::Information).isEmpty() && !d.downloader().IsDownloading() &&
                   d.form().m_pDownloadBtn->isEnabled();
        },
        120));
    EXPECT_EQ(Cell(0, 6), QStringLiteral("Download Failed: recording cannot be read: permission denied"));
    EXPECT_EQ(presenter.Texts(ziraz::DialogKind::Information),
              QStringList{QStringLiteral("0 of 1 files downloaded completely.\nFailed: 1.\n") +
                          FailureLine(channel, f->StartTime, f->EndTime, "recording cannot be read: permission denied")});
    EXPECT_TRUE(Outputs().isEmpty());
}

// A period of one second (start and end the same second: periods count
// whole seconds, both ends included) saves the pictures of that second.
TEST_F(DownloadTest, AOneSecondPeriodSavesThatSecond) {
    std::vector<const CSingleFile*> found;
    for (const auto& file : m_files)
        if (file->ChannelNumber == 1) found.push_back(file.get());
    std::sort(found.begin(), found.end(), [](const CSingleFile* a, const CSingleFile* b) { return a->StartTime < b->StartTime; });
    ASSERT_FALSE(found.empty());
    const time_t second = found[0]->StartTime + 1;
    const recmedia::PlannedRecording* planned = PlannedOf(m_info, found[0], 1);
    ASSERT_NE(planned, nullptr);
    std::vector<int64_t> expected;
    for (int64_t ms : kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(m_folder + "/" + planned->relPath))))
        if (ms / 1000 == int64_t(second)) expected.push_back(ms);
    ASSERT_FALSE(expected.empty());

    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    d.onTabTwo();
    auto& f = d.form();
    f.m_pFirstBeginTime->setDateTime(QDateTime::fromSecsSinceEpoch(second));
    f.m_pFirstEndTime->setDateTime(QDateTime::fromSecsSinceEpoch(second));
    f.m_pFirstPeriodCheckBox->setChecked(true);
    d.channelBoxes()[1]->setChecked(false);
    EXPECT_GT(d.selectedSize(), 0u);
    kel_test::SignalLog codes(&d.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal);
    d.OnDownLoad();
    EXPECT_TRUE(presenter.Texts(ziraz::DialogKind::Warning).isEmpty())
        << presenter.Texts(ziraz::DialogKind::Warning).join('|').toStdString();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ended(codes); }, 120));
    EXPECT_EQ(Codes(codes).back(), DownloadAllDone);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return f.m_pDownloadBtn->isEnabled(); }, 120));
    EXPECT_FALSE(f.m_pFirstPeriodCheckBox->isChecked());
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 1) << files.join('|').toStdString();
    const QString text = QString::fromStdString(TimeToString(second));
    EXPECT_EQ(files[0], QStringLiteral("ch01_%1_%1.mp4").arg(text));
    const std::vector<int64_t> saved = kel_test::StreamFrameTimes(kel_test::ReadFile(Home() + "/dl/Downloads/" + files[0]));
    EXPECT_EQ(saved, expected);
    std::cout << "[ frames ] one-second period: expected " << expected.size() << ", saved " << saved.size() << "\n";
}

// Unfinished files ("<name>.part") in the save folder and its sub-folders
// are told when the program starts, and left as they are.
TEST_F(DownloadTest, UnfinishedFilesInTheSaveFolderAreToldAtStart) {
    const QString a = Home() + "/dl/Downloads/ch01_20240301080000_20240301080003.mp4.part";
    const QString b = Home() + "/dl/ch02_20240301080000_20240301080003.mp4.part";
    ASSERT_TRUE(QDir().mkpath(Home() + "/dl/Downloads"));
    ASSERT_TRUE(kel_test::WriteFile(a, "first"));
    ASSERT_TRUE(kel_test::WriteFile(b, "second"));
    Lorrimax& d = Make();
    d.LoadSearchedFiles();
    const QStringList messages = presenter.Texts(ziraz::DialogKind::MessageInfo);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(a)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(b)) << messages[0].toStdString();
    EXPECT_EQ(kel_test::ReadFile(a), QByteArray("first"));
    EXPECT_EQ(kel_test::ReadFile(b), QByteArray("second"));
}

}  // namespace
