// SPDX-License-Identifier: GPL-3.0-or-later
// The download dialog of a playback cell over generated recordings: rows
// built in batches, the period checks, the refusals of a start, and
// downloads by file and by time to .mp4 files with their row states.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProgressBar>
#include <QTabWidget>

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <numeric>
#include <set>

#include "storage/CommonHelpers.h"
#include "Playback/PlayBackInteraction.h"
#include "Download/PlaybackDownLoad.h"
#include "storage/Settings.h"
#include "storage/OutputFileWriter.h"
#include "kel_test/scoped_mount.h"
#include "kel_test/short_recordings.h"
#include "kel_test/test_support.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/encoder.h"
#include "recstream/recstream.h"
#include "module/Playback/kept_prefix.h"
#include "module/Playback/stream_frame_times.h"
#include "ziraz/controls.h"
#include "ziraz/datetimeedit.h"
#include "wincompat/drives.h"
#include "ziraz/itemviews.h"

// A folder whose path holds "/nearly_full" reports 16 free blocks.
extern "C" int __real_statvfs(const char* path, struct statvfs* buf);
extern "C" int __wrap_statvfs(const char* path, struct statvfs* buf) {
    const int rc = __real_statvfs(path, buf);
    if (rc == 0 && path && std::strstr(path, "/nearly_full")) buf->f_bavail = 16;
    // A small memory file system that the 2 GiB floor lets pass: it fills
    // up while a file is written.
    if (rc == 0 && path && std::strstr(path, "/tmpfs_small") && buf->f_bsize > 0)
        buf->f_bavail = (uint64_t(8) << 30) / buf->f_bsize;
    return rc;
}

namespace {

using APT_QMR::CSingleFile;
using APT_QMR::DownloadAllDone;
using APT_QMR::DownloadDiskSpaceLow;
using APT_QMR::DownloadFailed;
using APT_QMR::DownloadFileDone;
using APT_QMR::DownloadFileIncomplete;
using APT_QMR::DownloadNextFile;
using APT_QMR::DownloadStarted;

// 2024-03-01 08:00:00 UTC; the tests run with TZ=UTC.
const uint32_t T = 1709280000;
const std::array<uint32_t, 3> kStarts = kel_test::GappedStarts(T);

QDateTime At(uint32_t t) { return QDateTime::fromSecsSinceEpoch(t); }

class PlaybackDownload : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = (kel_test::ProgramFolder() + "/rec").toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const auto recordings = kel_test::WriteGappedRecordings(folder, 1, T, 1);
        ASSERT_FALSE(HasFailure());
        for (int i = 0; i < 3; ++i) {
            const auto size = static_cast<uint32_t>(QFileInfo(QString::fromStdString(recordings[i].path)).size());
            files[i] = kel_test::ListedFile(recordings[i], folder, size);
            list.push_back(files[i].get());
        }
        APT_QMR::CChannel channel;
        channel.SetChannelNumber(1);
        channel.SetRbs(true);
        playback.SetChannel(channel);
        playback.SetFileList(list);
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, kel_test::ProgramFolder() + "/dl");

        DownloadCellAccess access;
        access.playback = [this](uint32_t index) { return index == 2 ? &playback : nullptr; };
        access.files = [this](uint32_t index) { return index == 2 ? list : std::vector<CSingleFile*>(); };
        dialog.reset(new CPlaybackDownLoad(access, 2));
        dialog->setChannel(0);
        dialog->setDiskKind(true);
        dialog->InitDownloadFiles();
    }

    QStringList Warnings() const {
        QStringList out;
        for (const auto& c : calls)
            if (c.kind == ziraz::DialogKind::Warning) out << c.text;
        return out;
    }

    // The first listed recording written anew, three seconds of 25 pictures
    // at `width` x `height` (seed `seed`); its bytes.
    QByteArray EncodeFirstRecording(int width, int height, int seed) {
        recmedia::RecordingSpec spec;
        spec.channel = 1;
        spec.start = kStarts[0];
        spec.seconds = 3;
        spec.width = width;
        spec.height = height;
        spec.fps = 25;
        spec.seed = seed;
        spec.path = files[0]->FileName;
        std::string error;
        EXPECT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
        const QByteArray source = kel_test::ReadFile(QString::fromStdString(spec.path));
        files[0]->FileSize = static_cast<uint32_t>(source.size());
        return source;
    }

    void SetPeriod(int p, uint32_t start, uint32_t end) {
        dialog->ui().periodBox[p]->setChecked(true);
        dialog->ui().beginTime[p]->setDateTime(At(start));
        dialog->ui().endTime[p]->setDateTime(At(end));
    }

    bool WaitJobEnd(std::vector<int>& codes) {
        return kel_test::WaitUntil(
            [&] {
                for (int c : codes)
                    if (c == DownloadFailed || c == DownloadDiskSpaceLow) return true;
                return !codes.empty() && codes.back() == DownloadAllDone && !dialog->downloader().IsDownloading() &&
                       dialog->ui().m_pDownloadBtn->isEnabled();
            },
            120);
    }

    // Each of `periods` periods has ended in a file saved, and the
    // downloader rests.
    bool WaitPeriodsDone(const std::vector<int>& codes, int periods) {
        return kel_test::WaitUntil(
            [&] {
                return std::count(codes.begin(), codes.end(), DownloadAllDone) == periods &&
                       !dialog->downloader().IsDownloading();
            },
            120);
    }

    std::vector<ziraz::DialogCall> calls;
    // Answers every dialog; the row builder's progress dialog is held until
    // the last row has arrived, as its modal loop would be.
    ziraz::ScopedDialogPresenter presenter{[this](const ziraz::DialogCall& call) -> std::optional<int> {
        calls.push_back(call);
        if (call.kind == ziraz::DialogKind::Modal && qobject_cast<ziraz::Progress*>(call.dialog)) {
            bool done = false;
            auto c = QObject::connect(call.dialog, &QDialog::finished, [&done] { done = true; });
            EXPECT_TRUE(kel_test::WaitUntil([&] { return done; }, 120));
            QObject::disconnect(c);
        }
        return 1;
    }};
    std::unique_ptr<CSingleFile> files[3];
    std::vector<CSingleFile*> list;
    APT_QMR::CPlayBackInteraction playback;
    std::unique_ptr<CPlaybackDownLoad> dialog;
};

}  // namespace

TEST_F(PlaybackDownload, RowsOfTheCellsRecordings) {
    ziraz::StandardItemModel* model = dialog->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 6);
    EXPECT_EQ(model->item(2, 0)->text(), "3");
    EXPECT_EQ(model->item(0, 2)->text(), "2024-03-01 08:00:00");
    EXPECT_EQ(model->item(0, 5)->text(), "Wait");
    EXPECT_EQ(dialog->ui().m_pAllFileLabel->text(), "0");
    EXPECT_EQ(dialog->ui().folderNameEdit->text(), "RodoroZOD");
    EXPECT_EQ(dialog->ui().folderNameEdit->maxLength(), 15);
    EXPECT_FALSE(dialog->ui().m_pStopBtn->isEnabled());

    // Ticking rows sums their sizes.
    model->item(0, 0)->setCheckState(Qt::Checked);
    model->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog->selectedSize(), uint64_t(files[0]->FileSize) + files[2]->FileSize);
    EXPECT_NE(model->headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // A second fill starts again from empty.
    dialog->InitDownloadFiles();
    EXPECT_EQ(model->rowCount(), 3);
}

// The progress is closed at once: the rows still on their way reach the
// table before the fill returns; none is dropped.
TEST_F(PlaybackDownload, ProgressClosedAtOnceStillFillsTheTable) {
    ziraz::ScopedDialogPresenter closesAtOnce{[](const ziraz::DialogCall&) -> std::optional<int> { return 0; }};
    dialog->InitDownloadFiles();
    ziraz::StandardItemModel* model = dialog->model();
    ASSERT_EQ(model->rowCount(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(model->item(row, 0)->text(), QString::number(row + 1));
    EXPECT_EQ(model->item(2, 2)->text(), "2024-03-01 08:00:10");
}

TEST_F(PlaybackDownload, PeriodChecksAndRefusedStarts) {
    struct Case {
        std::vector<std::tuple<int, uint32_t, uint32_t>> periods;
        QString warning;
    } cases[] = {
        {{{1, T + 7200, T + 7199}}, "The segment 2, the start time should be earlier than end time."},
        {{{0, T, T + 3600}, {1, T + 3600, T + 7200}}, "The time cross."},
        {{{0, T, T + 4 * 3600}, {2, T + 3600, T + 7200}}, "The time cross."},
        {{{0, T + 86400, T + 86400 + 60}}, "No file to download."},
    };
    for (const Case& c : cases) {
        dialog->resetFrame();
        dialog->onTabOne();
        calls.clear();
        for (const auto& p : c.periods) SetPeriod(std::get<0>(p), std::get<1>(p), std::get<2>(p));
        dialog->OnDownLoad();
        EXPECT_EQ(Warnings(), QStringList{c.warning});
        if (c.warning != "No file to download.") {
            EXPECT_EQ(dialog->ui().m_pDownloadTabWidget->currentIndex(), 1);
        }
        EXPECT_FALSE(dialog->downloader().IsDownloading());
    }
    dialog->resetFrame();
    for (int p = 0; p < 4; ++p) {
        EXPECT_FALSE(dialog->ui().periodBox[p]->isChecked());
        EXPECT_EQ(dialog->ui().beginTime[p]->time(), QTime(0, 0, 0));
        EXPECT_EQ(dialog->ui().endTime[p]->time(), QTime(23, 59, 59));
    }

    // Too little room on the download drive.
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, kel_test::ProgramFolder() + "/nearly_full");
    QDir().mkpath(kel_test::ProgramFolder() + "/nearly_full");
    dialog->model()->item(0, 0)->setCheckState(Qt::Checked);
    calls.clear();
    dialog->OnDownLoad();
    EXPECT_EQ(Warnings(), QStringList{"At least 2G disk space is need."});
    EXPECT_FALSE(dialog->downloader().IsDownloading());
}

TEST_F(PlaybackDownload, FilesThenPeriodsDownloadToMp4) {
    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    ziraz::StandardItemModel* model = dialog->model();
    model->item(0, 0)->setCheckState(Qt::Checked);
    model->item(2, 0)->setCheckState(Qt::Checked);
    SetPeriod(0, T + 1, T + 5);
    dialog->ui().folderNameEdit->setText("  saved  ");
    dialog->OnDownLoad();
    ASSERT_EQ(dialog->statusItems().size(), 2);
    EXPECT_EQ(dialog->statusItems()[1], model->item(2, 5));
    // The start arrives through the downloader's queue: the dialog is busy then.
    bool sawBusy = false;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&](int code, int, int) {
                         if (code == DownloadStarted)
                             sawBusy = dialog->ui().m_pStopBtn->isEnabled() && !dialog->ui().m_pDownloadBtn->isEnabled() &&
                                       !dialog->ui().m_pFileView->isEnabled();
                     });
    ASSERT_TRUE(WaitJobEnd(codes));
    // The period has followed the files.
    ASSERT_TRUE(kel_test::WaitUntil(
        [&] { return !dialog->ui().periodBox[0]->isChecked() && !dialog->downloader().IsDownloading(); }, 120));
    ASSERT_TRUE(WaitJobEnd(codes));

    EXPECT_EQ(model->item(0, 5)->text(), "Download Completed");
    EXPECT_EQ(model->item(1, 5)->text(), "Wait");
    EXPECT_EQ(model->item(2, 5)->text(), "Download Completed");
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog->downloadMode(), 1);
    const QString dir = kel_test::ProgramFolder() + "/dl/saved/";
    // Named after their pictures, whose last lies in the second before the
    // end their records claim.
    for (int i : {0, 2}) {
        const QString name = QString("ch01_%1_%2.mp4")
                                 .arg(QString::fromStdString(TimeToString(kStarts[i])))
                                 .arg(QString::fromStdString(TimeToString(kStarts[i] + 2)));
        EXPECT_GT(QFileInfo(dir + name).size(), 0) << name.toStdString();
    }
    // The span file(s) of the period.
    const QStringList spans = QDir(dir).entryList({"ch01_*.mp4"}, QDir::Files);
    EXPECT_GE(spans.size(), 3) << spans.join(",").toStdString();
    EXPECT_TRUE(dialog->lastFile().startsWith(dir));
    EXPECT_TRUE(dialog->ui().m_pDownloadBtn->isEnabled());
    EXPECT_FALSE(dialog->ui().m_pStopBtn->isEnabled());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadAllDone), 2);
    EXPECT_TRUE(sawBusy);
}

// A period of one second (start and end the same second: periods count
// whole seconds, both ends included) saves the pictures of that second.
TEST_F(PlaybackDownload, AOneSecondPeriodSavesThatSecond) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "0");
    const uint32_t second = kStarts[1] + 1;
    std::vector<int64_t> expected;
    for (int64_t ms : kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(files[1]->FileName))))
        if (ms / 1000 == int64_t(second)) expected.push_back(ms);
    ASSERT_FALSE(expected.empty());
    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    SetPeriod(0, second, second);
    EXPECT_GT(dialog->selectedSize(), 0u);
    calls.clear();
    dialog->OnDownLoad();
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("|").toStdString();
    ASSERT_TRUE(WaitPeriodsDone(codes, 1));
    const QString dir = kel_test::ProgramFolder() + "/dl/RodoroZOD/";
    const QString text = QString::fromStdString(TimeToString(second));
    const QString name = QString("ch01_%1_%1.mp4").arg(text);
    EXPECT_EQ(QDir(dir).entryList({"*.mp4"}, QDir::Files), QStringList{name});
    const std::vector<int64_t> saved = kel_test::StreamFrameTimes(kel_test::ReadFile(dir + name));
    EXPECT_EQ(saved, expected);
    std::cout << "[ frames ] one-second period: expected " << expected.size() << ", saved " << saved.size() << "\n";
}

TEST_F(PlaybackDownload, ClosingIsRefusedWhileAJobRuns) {
    dialog->model()->item(0, 0)->setCheckState(Qt::Checked);
    dialog->model()->item(1, 0)->setCheckState(Qt::Checked);
    dialog->model()->item(2, 0)->setCheckState(Qt::Checked);
    dialog->show();
    dialog->OnDownLoad();
    if (dialog->downloader().IsDownloading()) {
        calls.clear();
        EXPECT_FALSE(dialog->close());
        EXPECT_EQ(Warnings(), QStringList{"Downloading, please wait or stop."});
        dialog->OnStopDonload();
    }
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !dialog->downloader().IsDownloading(); }, 120));
    EXPECT_TRUE(dialog->close());
}

// The dialog destroyed with its cell's window while a job runs (closing it
// is refused, but the window may go): the job ends without a word to the
// half-gone dialog, and what it saved is whole or named incomplete; no file
// is left half named.
TEST_F(PlaybackDownload, DestroyedWhileAJobRunsLeavesNoHalfNamedFile) {
    for (int row = 0; row < 3; ++row) dialog->model()->item(row, 0)->setCheckState(Qt::Checked);
    bool destroying = false;
    std::vector<int> toldWhileDestroyed;
    QObject outlives;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, &outlives,
                     [&](int code, int, int) {
                         if (destroying) toldWhileDestroyed.push_back(code);
                     });
    dialog->OnDownLoad();
    destroying = true;
    dialog.reset();
    EXPECT_TRUE(toldWhileDestroyed.empty());
    ASSERT_TRUE(APT_QMR::WaitForDownloadsToEnd(std::chrono::minutes(10)));
    QStringList saved;
    for (QDirIterator it(kel_test::ProgramFolder() + "/dl", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        saved << QFileInfo(it.next()).fileName();
    for (const QString& name : saved) EXPECT_TRUE(name.endsWith(".mp4")) << name.toStdString();
}

// A cell list with a null entry and a recording that ends a second after its
// start: the rows skip the null entry, the short one is marked incomplete
// and kept under an incomplete name, the others are written whole.
TEST_F(PlaybackDownload, ARecordingCutShortIsMarkedIncomplete) {
    const int64_t cutAt = recstream::FindOffsetForTime(files[1]->FileName, kStarts[1] + 1);
    ASSERT_GT(cutAt, 40);
    const QString cutPath = QString::fromStdString(files[1]->FileName);
    const QByteArray whole = kel_test::ReadFile(cutPath);
    ASSERT_TRUE(kel_test::WriteFile(cutPath, whole.left(static_cast<int>(cutAt))));

    DownloadCellAccess access;
    access.playback = [this](uint32_t index) { return index == 2 ? &playback : nullptr; };
    access.files = [this](uint32_t) { return std::vector<CSingleFile*>{list[0], nullptr, list[1], list[2]}; };
    dialog.reset(new CPlaybackDownLoad(access, 2));
    dialog->setChannel(0);
    dialog->setDiskKind(true);
    dialog->InitDownloadFiles();
    ziraz::StandardItemModel* model = dialog->model();
    ASSERT_EQ(model->rowCount(), 3);
    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    for (int r = 0; r < 3; ++r) model->item(r, 0)->setCheckState(Qt::Checked);
    calls.clear();
    dialog->OnDownLoad();
    ASSERT_TRUE(WaitJobEnd(codes));
    EXPECT_EQ(codes, (std::vector<int>{DownloadNextFile, DownloadStarted, DownloadFileDone, DownloadNextFile,
                                       DownloadFileIncomplete, DownloadNextFile, DownloadFileDone, DownloadAllDone}));
    const char* statuses[3] = {"Download Completed", "Download Incomplete", "Download Completed"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(model->item(r, 5)->text(), statuses[r]) << r;
        EXPECT_EQ(model->item(r, 0)->checkState(), Qt::Unchecked) << r;
    }
    const QString dir = kel_test::ProgramFolder() + "/dl/RodoroZOD/";
    const QString partial = QString("ch01_%1_%2_partial.mp4")
                                .arg(QString::fromStdString(TimeToString(kStarts[1])))
                                .arg(QString::fromStdString(TimeToString(kStarts[1])));
    EXPECT_EQ(kel_test::ReadFile(dir + partial), whole.left(static_cast<int>(cutAt)));
    // No file of that recording looks complete.
    EXPECT_EQ(QDir(dir).entryList({QString("ch01_%1_*.mp4").arg(QString::fromStdString(TimeToString(kStarts[1])))},
                                  QDir::Files),
              QStringList{partial});
    QStringList notices;
    for (const auto& c : calls)
        if (c.kind == ziraz::DialogKind::Information) notices << c.text;
    EXPECT_TRUE(notices.contains("The download is incomplete. What was saved up to its end: " + dir + partial))
        << notices.join("|").toStdString();
}

// The download drive fills up while the first ticked row's file is written,
// raw or converted to .mp4: what reached the disk whole is kept as an
// incomplete file named after the pictures it holds, which plays from its
// first picture; the job ends there, and the operator is told that the file
// is kept, by its name, and that it is incomplete; the row says so.
TEST_F(PlaybackDownload, AFullDriveKeepsWhatWasSavedAndSaysSo) {
    // A recording large enough to fill half a small drive.
    const QByteArray source = EncodeFirstRecording(640, 480, 7);
    ASSERT_FALSE(HasFailure());
    const std::vector<int64_t> pictures = kel_test::StreamFrameTimes(source);
    ASSERT_EQ(pictures.size(), 75u);
    const kel_test::Mp4Probe sourceProbe = kel_test::ProbeMp4(files[0]->FileName, true, true);
    ASSERT_EQ(sourceProbe.pictureHashes.size(), 75u);
    const unsigned long room = (static_cast<unsigned long>(source.size()) / 2) & ~4095ul;
    ASSERT_GE(room, 8192ul);

    for (const char* videoType : {"0", "1"}) {
        SCOPED_TRACE(std::string("DownloadVideoType ") + videoType);
        const bool converted = videoType[0] == '1';
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, videoType);
        const QString small = kel_test::ProgramFolder() + "/tmpfs_small";
        kel_test::ScopedMount mount = kel_test::ScopedMount::Tmpfs(small.toStdString(), room);
        if (!mount.ok()) GTEST_SKIP() << mount.why();
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, small);
        dialog->InitDownloadFiles();

        std::vector<int> codes;
        const QMetaObject::Connection connection =
            QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                             [&codes](int code, int, int) { codes.push_back(code); });
        ziraz::StandardItemModel* model = dialog->model();
        model->item(0, 0)->setCheckState(Qt::Checked);
        model->item(1, 0)->setCheckState(Qt::Checked);
        calls.clear();
        dialog->OnDownLoad();
        ASSERT_TRUE(WaitJobEnd(codes));
        ASSERT_TRUE(kel_test::WaitUntil([&] { return dialog->ui().m_pDownloadBtn->isEnabled(); }, 120));
        QObject::disconnect(connection);
        EXPECT_EQ(codes.back(), DownloadDiskSpaceLow);

        const QString folder = small + "/RodoroZOD/";
        const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(all.size(), 1) << all.join('|').toStdString();
        const QString kept = folder + all[0];
        // Decoded: the first pictures of the recording, in order, each at its
        // recorder time; the name gives the seconds of the first and the last.
        const size_t held = kel_test::ExpectKeptPrefix(kept, all[0], converted, sourceProbe, pictures);
        ASSERT_GT(held, 0u);
        std::printf("full download drive, type %s: pictures of the recording %zu, kept and decoded %zu\n", videoType,
                    pictures.size(), held);

        QStringList messages;
        for (const auto& c : calls)
            if (c.kind == ziraz::DialogKind::MessageInfo) messages << c.text;
        EXPECT_EQ(messages, QStringList{"Disk space is not enough. At least 2G disk space is need.\n"
                                        "The download is incomplete. What was saved up to its end: " + kept});
        EXPECT_EQ(model->item(0, 5)->text(), "Disk full, incomplete file kept");
        // The rows stay ticked: they can go again once there is room.
        EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(model->item(1, 0)->checkState(), Qt::Checked);
    }
}

// The download drive fails a write (an input/output error, not a full
// drive) in the middle of the first ticked row's file: what reached the
// disk whole is kept as an incomplete file, and the row is no completed
// one: the job ends as failed, the operator is told the file kept by its
// name and that it is incomplete, and the row stays ticked.
TEST_F(PlaybackDownload, AFailedWriteIsNoCompletedFile) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "0");
    const QByteArray source = EncodeFirstRecording(160, 120, 9);
    ASSERT_FALSE(HasFailure());
    const std::vector<int64_t> pictures = kel_test::StreamFrameTimes(source);
    ASSERT_EQ(pictures.size(), 75u);
    dialog->InitDownloadFiles();

    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    ziraz::StandardItemModel* model = dialog->model();
    model->item(0, 0)->setCheckState(Qt::Checked);
    calls.clear();
    // Every write from the middle of the file on fails.
    SetOutputWriteFault(static_cast<uint64_t>(source.size()) / 2, EIO);
    dialog->OnDownLoad();
    const bool ended = WaitJobEnd(codes);
    SetOutputWriteFault(0, 0);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return dialog->ui().m_pDownloadBtn->isEnabled(); }, 120));
    EXPECT_EQ(codes.back(), DownloadFailed);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFileDone), 0);
    EXPECT_EQ(dialog->downloader().LastFailure(), APT_QMR::FailureOutputWrite);
    EXPECT_EQ(dialog->downloader().LastFailureError(), EIO);

    const QString folder = kel_test::ProgramFolder() + "/dl/RodoroZOD/";
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(all.size(), 1) << all.join('|').toStdString();
    const QString kept = folder + all[0];
    // Decoded: the first pictures of the recording, each at its recorder
    // time; the name gives the seconds of the first and the last.
    const std::vector<int64_t> saved = kel_test::StreamFrameTimes(kel_test::ReadFile(kept));
    ASSERT_FALSE(saved.empty());
    ASSERT_LT(saved.size(), pictures.size());
    EXPECT_EQ(saved, std::vector<int64_t>(pictures.begin(), pictures.begin() + static_cast<long>(saved.size())));
    EXPECT_EQ(all[0], QString("ch01_%1_%2_partial.mp4")
                          .arg(QString::fromStdString(TimeToString(time_t(saved.front() / 1000))),
                               QString::fromStdString(TimeToString(time_t(saved.back() / 1000)))));
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(kept.toStdString(), true, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_EQ(probe.decodedFrames, static_cast<int>(saved.size()));
    std::printf("failed write: pictures of the recording %zu, kept %zu, decoded %d\n", pictures.size(), saved.size(),
                probe.decodedFrames);

    QStringList notices;
    for (const auto& c : calls)
        if (c.kind == ziraz::DialogKind::Information) notices << c.text;
    EXPECT_EQ(notices, QStringList{"Download Exception: write error\nThe download is incomplete. What was saved up to "
                                   "its end: " + kept});
    EXPECT_EQ(model->item(0, 5)->text(), "Download Exception: write error");
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Checked);
}

namespace {

// The pictures of recordings as a decoder shows them.
std::set<uint64_t> Pictures(const std::vector<std::string>& recordings) {
    std::set<uint64_t> pictures;
    for (const std::string& path : recordings) {
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
        EXPECT_GT(probe.decodedFrames, 0) << path;
        pictures.insert(probe.pictureHashes.begin(), probe.pictureHashes.end());
    }
    return pictures;
}

}  // namespace

// The cell plays channel 1, but its playback list also holds a recording of
// channel 2 over the same seconds. Two ticked periods give one file each,
// named after channel 1 and the seconds of its first and last picture (the
// second period begins before its recording), holding channel 1's pictures
// only; a
// third that begins where the last recording ends holds nothing and is
// passed over, and the last file is still told.
TEST_F(PlaybackDownload, ByTimeSavesTheCellsChannelAFilePerPeriod) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "1");
    recmedia::RecordingSpec spec;
    spec.channel = 2;
    spec.start = T;
    spec.seconds = 6;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    spec.seed = 9;
    spec.path = (kel_test::ProgramFolder() + "/rec/").toStdString() + TimeToString(T) + "_" + TimeToString(T + 6) + "_2.mp4";
    std::string error;
    ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
    CSingleFile other(spec.path, files[0]->DiskName, static_cast<uint32_t>(QFileInfo(QString::fromStdString(spec.path)).size()),
                      T, T + spec.seconds - 1, 0, "DVR", 2);
    std::vector<CSingleFile*> mixed = list;
    mixed.insert(mixed.begin() + 1, &other);
    playback.SetFileList(mixed);

    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    const struct {
        uint32_t start, end;
        int pictures;          // 10 a second, the end second included
        uint32_t first, last;  // the seconds of the file's first and last picture, which name it
    } periods[] = {{T + 1, T + 5, 50, T + 1, T + 5}, {T + 8, T + 12, 30, T + 10, T + 12}};
    for (int p = 0; p < 2; ++p) SetPeriod(p, periods[p].start, periods[p].end);
    SetPeriod(2, kStarts[2] + 3, kStarts[2] + 20);
    calls.clear();
    dialog->OnDownLoad();
    ASSERT_TRUE(WaitPeriodsDone(codes, 2));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFailed), 0);

    const QString dir = kel_test::ProgramFolder() + "/dl/RodoroZOD/";
    QStringList expected;
    for (const auto& period : periods)
        expected << QString("ch01_%1_%2.mp4")
                        .arg(QString::fromStdString(TimeToString(period.first)))
                        .arg(QString::fromStdString(TimeToString(period.last)));
    EXPECT_EQ(QDir(dir).entryList({"*.mp4"}, QDir::Files, QDir::Name).join(' ').toStdString(),
              expected.join(' ').toStdString());

    const std::set<uint64_t> own = Pictures({files[0]->FileName, files[1]->FileName, files[2]->FileName});
    const std::set<uint64_t> foreign = Pictures({spec.path});
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(expected[p].toStdString());
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4((dir + expected[p]).toStdString(), true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.decodeErrors, 0);
        EXPECT_EQ(probe.decodedFrames, periods[p].pictures);
        const int64_t start = kel_test::CreationSeconds(probe.creationTime);
        EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.firstTime)), int64_t(periods[p].first));
        EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.lastTime)), int64_t(periods[p].last));
        int mine = 0, theirs = 0;
        for (uint64_t hash : probe.pictureHashes) {
            mine += own.count(hash) ? 1 : 0;
            theirs += foreign.count(hash) ? 1 : 0;
        }
        EXPECT_EQ(mine, probe.decodedFrames);
        EXPECT_EQ(theirs, 0);
    }
    QStringList notices;
    for (const auto& c : calls)
        if (c.kind == ziraz::DialogKind::Information) notices << c.text;
    EXPECT_EQ(notices.join('|').toStdString(), (dir + expected[0] + "|" + dir + expected[1]).toStdString());
    EXPECT_FALSE(dialog->ui().periodBox[0]->isChecked());
    EXPECT_FALSE(dialog->ui().periodBox[1]->isChecked());
    EXPECT_FALSE(dialog->ui().periodBox[2]->isChecked());
    EXPECT_TRUE(dialog->ui().m_pDownloadBtn->isEnabled());
}

// A by-time save that fails says why, in the words of the batch rows, and
// its notice stays on screen until the operator clicks it away (a notice
// that goes by itself after three seconds is easily missed): a recording of
// the period that is gone from the disk, the first of the period or a later
// one.
TEST_F(PlaybackDownload, AFailedByTimeSaveSaysWhyAndStays) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "0");
    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    const struct {
        const char* what;
        int gone;            // the recording removed
        uint32_t start, end;
        int keeps;           // incomplete files it keeps: what came before the gone one
    } cases[] = {
        {"a later recording gone", 1, kStarts[0], kStarts[1] + 2, 1},
        {"the first recording gone", 0, kStarts[0], kStarts[0] + 2, 0},
    };
    QStringList keptBefore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(QString::fromStdString(files[c.gone]->FileName)));
        dialog->resetFrame();
        SetPeriod(0, c.start, c.end);
        codes.clear();
        calls.clear();
        dialog->OnDownLoad();
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] { return !dialog->downloader().IsDownloading() && dialog->ui().m_pDownloadBtn->isEnabled(); }, 120));
        std::vector<ziraz::DialogCall> notices;
        for (const auto& call : calls)
            if (call.kind == ziraz::DialogKind::Information && call.text.startsWith("Download")) notices.push_back(call);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].text.startsWith("Download Exception: recording missing")) << notices[0].text.toStdString();
        EXPECT_TRUE(notices[0].flags[1]) << "the notice stays";
        EXPECT_FALSE(notices[0].flags[2]) << "the notice does not close by itself";
        // What it kept of the period is named, and nothing an earlier job kept.
        QStringList kept =
            QDir(kel_test::ProgramFolder() + "/dl/RodoroZOD").entryList({"*_partial*.mp4"}, QDir::Files);
        for (const QString& name : keptBefore) kept.removeAll(name);
        EXPECT_EQ(kept.size(), c.keeps);
        for (const QString& name : kept) EXPECT_TRUE(notices[0].text.contains(name)) << name.toStdString();
        for (const QString& name : keptBefore) EXPECT_FALSE(notices[0].text.contains(name)) << name.toStdString();
        keptBefore << kept;
    }
}

// By time, one file per period (file type 0) over a period wider than the
// recordings: the file is named after what it holds, and the notices name
// that file, which is there, and no other.
TEST_F(PlaybackDownload, ByTimeAnnouncesOnlyTheFilesItSaved) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "0");
    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    SetPeriod(0, T - 30, kStarts[2] + 60);
    calls.clear();
    dialog->OnDownLoad();
    ASSERT_TRUE(WaitPeriodsDone(codes, 1));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return dialog->ui().m_pDownloadBtn->isEnabled(); }, 120));
    const QString dir = kel_test::ProgramFolder() + "/dl/RodoroZOD/";
    QStringList saved;
    for (const QString& name : QDir(dir).entryList({"*.mp4"}, QDir::Files, QDir::Name)) saved << dir + name;
    ASSERT_FALSE(saved.isEmpty());
    // Named after its first and last picture, not the period.
    EXPECT_TRUE(QFileInfo(saved[0]).fileName().startsWith(QString("ch01_%1_").arg(QString::fromStdString(TimeToString(T)))))
        << saved[0].toStdString();
    QStringList notices;
    for (const auto& c : calls)
        if (c.kind == ziraz::DialogKind::Information) notices << c.text;
    notices.sort();
    EXPECT_EQ(notices.join('|').toStdString(), saved.join('|').toStdString());
}

// Records and periods give whole seconds, both ends included. A period that
// begins in a recording's last second and ends in the next one's first
// holds both seconds; one that begins in the last second recorded holds
// that second (it is no period without recordings). Each file decodes to
// ten pictures a second, each of the recording that holds that second.
TEST_F(PlaybackDownload, PeriodsFromARecordingsLastSecondSaveIt) {
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "1");
    std::vector<int> codes;
    QObject::connect(&dialog->downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, dialog.get(),
                     [&codes](int code, int, int) { codes.push_back(code); });
    const struct {
        uint32_t start, end;
        std::vector<int> perRecording;   // pictures of each recording it holds
    } periods[] = {{kStarts[0] + 2, kStarts[1], {10, 10, 0}}, {kStarts[2] + 2, kStarts[2] + 20, {0, 0, 10}}};
    for (int p = 0; p < 2; ++p) SetPeriod(p, periods[p].start, periods[p].end);
    calls.clear();
    dialog->OnDownLoad();
    EXPECT_EQ(Warnings(), QStringList());
    ASSERT_TRUE(WaitPeriodsDone(codes, 2));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), DownloadFailed), 0);

    const QString dir = kel_test::ProgramFolder() + "/dl/RodoroZOD/";
    QStringList expected;
    for (const auto& period : periods)
        expected << QString("ch01_%1_%2.mp4")
                        .arg(QString::fromStdString(TimeToString(period.start)))
                        .arg(QString::fromStdString(TimeToString(std::min(period.end, kStarts[2] + 2))));
    EXPECT_EQ(QDir(dir).entryList({"*.mp4"}, QDir::Files, QDir::Name).join(' ').toStdString(),
              expected.join(' ').toStdString());
    std::set<uint64_t> recorded[3];
    for (int i = 0; i < 3; ++i) recorded[i] = Pictures({files[i]->FileName});
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(expected[p].toStdString());
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4((dir + expected[p]).toStdString(), true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.decodeErrors, 0);
        const int64_t start = kel_test::CreationSeconds(probe.creationTime);
        EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.firstTime)), int64_t(periods[p].start));
        std::vector<int> perRecording(3, 0);
        for (uint64_t hash : probe.pictureHashes)
            for (int i = 0; i < 3; ++i) perRecording[static_cast<size_t>(i)] += recorded[i].count(hash) ? 1 : 0;
        EXPECT_EQ(perRecording, periods[p].perRecording);
        EXPECT_EQ(probe.decodedFrames, std::accumulate(perRecording.begin(), perRecording.end(), 0));
    }
}

// A channel found on two disks: each row names the disk of its recording
// the way the search panel shows disks.
TEST_F(PlaybackDownload, EachRowNamesItsDisk) {
    const QString table = kel_test::ProgramFolder() + "/drives.txt";
    ASSERT_TRUE(kel_test::WriteFile(table, QString("disk 1 %1/d1\ndisk 2 %1/d2\nletter E 2 removable vfat %1/d2\n")
                                                   .arg(kel_test::ProgramFolder())
                                                   .toUtf8()));
    struct DriveTable {
        explicit DriveTable(const QString& path) : env(new kel_test::ScopedEnv("KEL_DRIVES", path.toStdString())) {
            wincompat::ReloadDriveTable();
        }
        ~DriveTable() {
            env.reset();
            wincompat::ReloadDriveTable();
        }
        std::unique_ptr<kel_test::ScopedEnv> env;
    } drives(table);

    const char* disks[3] = {"\\\\.\\PHYSICALDRIVE1", "E:\\", "/srv/exported"};
    std::vector<std::unique_ptr<CSingleFile>> found;
    std::vector<CSingleFile*> cellList;
    for (int i = 0; i < 3; ++i) {
        found.emplace_back(new CSingleFile(files[i]->FileName, disks[i], 1000, kStarts[i], kStarts[i] + 2, 0, "DVR", 1));
        cellList.push_back(found.back().get());
    }
    DownloadCellAccess access;
    access.playback = [this](uint32_t index) { return index == 2 ? &playback : nullptr; };
    access.files = [&cellList](uint32_t) { return cellList; };
    dialog.reset(new CPlaybackDownLoad(access, 2));
    dialog->InitDownloadFiles();
    ziraz::StandardItemModel* model = dialog->model();
    EXPECT_EQ(model->headerData(CPlaybackDownLoad::kDiskColumn, Qt::Horizontal).toString(), "Disk");
    ASSERT_EQ(model->rowCount(), 3);
    const char* shown[3] = {"Disk 1", "Disk 2 (E:)", "/srv/exported"};
    for (int r = 0; r < 3; ++r) EXPECT_EQ(model->item(r, CPlaybackDownLoad::kDiskColumn)->text(), shown[r]) << r;
}

// Read through the storage layer, the cell's folder is no recorder disk and
// the downloader's job ends at its first file: the dialog says so instead of
// staying silent.
TEST_F(PlaybackDownload, AJobThatCannotStartIsReported) {
    dialog->setDiskKind(false);
    for (const bool byFile : {false, true}) {
        SCOPED_TRACE(byFile ? "by file" : "by time");
        dialog->resetFrame();
        if (byFile)
            dialog->model()->item(0, 0)->setCheckState(Qt::Checked);
        else
            SetPeriod(0, T + 1, T + 5);
        calls.clear();
        dialog->OnDownLoad();
        // The downloader's worker finds it out and reports the end.
        const auto notices = [this] {
            QStringList texts;
            for (const auto& c : calls)
                if (c.kind == ziraz::DialogKind::Information) texts << c.text;
            return texts;
        };
        ASSERT_TRUE(kel_test::WaitUntil([&] { return !notices().isEmpty(); }));
        EXPECT_EQ(notices(), QStringList{"Download Exception: recording cannot be read"});
        EXPECT_FALSE(dialog->downloader().IsDownloading());
        EXPECT_TRUE(dialog->ui().m_pDownloadBtn->isEnabled());
        EXPECT_FALSE(dialog->ui().m_pStopBtn->isEnabled());
        EXPECT_TRUE(QDir(kel_test::ProgramFolder() + "/dl/RodoroZOD").entryList({"*.mp4"}, QDir::Files).isEmpty());
    }
}
