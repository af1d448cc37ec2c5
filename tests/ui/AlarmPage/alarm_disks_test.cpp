// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm page over several disks that hold the same alarm: each row says
// its disk, and its picture and its video come from that disk alone. A test
// program of its own: the picture library reads the drive table once, when
// it is first used, so the disks are in place before that.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "alarm_page_helpers.h"
#include "AlarmPage/AlarmModels.h"
#include "AlarmPage/AlarmWidget.h"
#include "AlarmPage/CaptureView.h"
#include "AlarmPage/VideoView.h"
#include "Playback/PlayBackInteraction.h"
#include "kel_test/page_media.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/disk_writer.h"
#include "recmedia/picture_writer.h"
#include "storage/DiskEnum.h"
#include "storage/Settings.h"
#include "ziraz/itemviews.h"
#include "ziraz/datetimeedit.h"

namespace {

using APT_QMR::DownloadAllDone;
using APT_QMR::DownloadDiskSpaceLow;
using APT_QMR::DownloadFailed;

}  // namespace

// Three disks hold the same driver-behaviour alarm (channel, times, type):
// E and F recorded the channel then (their recordings and their alarm
// pictures differ), G has no recording of that time. Each row names its
// disk; its picture and its saved video are those of its own disk, never
// the other's (decoded and matched), the saved video names the disk, and
// G's row says that its disk holds no recording.
TEST(AlarmPage, AnAlarmOnSeveralDisksShowsItsOwnDisksPictureAndVideo) {
    page_test::MediaSet media;
    const auto withRecordings = [](recmedia::MediaSpec& spec) {
        spec.channels = 1;
        spec.perDay = 1;
        spec.seconds = 12;
        spec.indexOnly = false;
        spec.fast = false;
        spec.repeatGop = true;
        spec.width = 176;
        spec.height = 144;
    };
    page_test::Medium* disks[3] = {
        media.Add(21, 'E', withRecordings), media.Add(22, 'F', withRecordings),
        media.Add(23, 'G', [](recmedia::MediaSpec& spec) {
            spec.channels = 1;
            spec.perDay = 1;
            spec.firstSecond = 12 * 3600;   // nothing at the alarm's time
        })};
    for (page_test::Medium* m : disks) ASSERT_TRUE(m);
    // The same alarms on every disk.
    const std::vector<merrowfen_disk::EventEntry> events = disks[0]->info.events;
    const auto alarm = std::find_if(events.begin(), events.end(), [](const merrowfen_disk::EventEntry& e) {
        return e.majorType == HD_EXTRA_MAJOR_DRIVER_BEHAVIOR;
    });
    ASSERT_NE(alarm, events.end());
    // A picture of the alarm's second second on E and on F, told apart by size.
    const QSize pictureSize[2] = {QSize(176, 144), QSize(160, 120)};
    QImage expectedPicture[2];
    for (int i = 0; i < 3; ++i) {
        std::string error;
        ASSERT_TRUE(recmedia::WriteEventRecords(disks[i]->folder, events, &error)) << error;
        if (i == 2) continue;
        recmedia::PictureSpec picture;
        picture.channel = alarm->channel;
        picture.time = alarm->start + 1;
        picture.type = 1;
        picture.bytes = recmedia::MakeSamplePicture(picture.channel, picture.time, pictureSize[i].width(),
                                                    pictureSize[i].height());
        recmedia::PictureIndexWriter index;
        ASSERT_TRUE(index.Add(picture));
        ASSERT_TRUE(index.Write(disks[i]->folder));
        expectedPicture[i] = QImage::fromData(picture.bytes.data(), static_cast<int>(picture.bytes.size()));
        ASSERT_EQ(expectedPicture[i].size(), pictureSize[i]);
    }
    // The pictures of E's and F's recordings of the alarm's channel.
    std::set<uint64_t> recorded[2];
    for (int i = 0; i < 2; ++i) {
        for (const recmedia::PlannedRecording& r : disks[i]->info.recordings) {
            if (r.channel != alarm->channel || r.start > alarm->start || r.end < alarm->start) continue;
            const kel_test::Mp4Probe probe = kel_test::ProbeMp4(disks[i]->folder + "/" + r.relPath, true, true);
            recorded[i].insert(probe.pictureHashes.begin(), probe.pictureHashes.end());
        }
        ASSERT_FALSE(recorded[i].empty()) << i;
    }
    for (uint64_t h : recorded[0]) ASSERT_EQ(recorded[1].count(h), 0u) << "the disks' recordings must differ";

    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath, kel_test::ProgramFolder() + "/dl");
    CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSavePath, kel_test::ProgramFolder() + "/pic");
    CSettingsStore::GetInstance()->SetValueText(SettingKey::ChannelNum, "1");
    CAlarmWidget page;
    Dialogs d;
    QueryDay(page, disks[0]->info.firstDay);
    CAlarmCheckedModel* model = page.alarmModel();

    std::set<std::string> rowsOfDisks;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex action = model->index(r, 4);
        if (static_cast<uint32_t>(action.data(alarmroles::kAlarmStartRole).toDouble()) != alarm->start) continue;
        const QString disk = action.data(alarmroles::kDiskRole).toString();
        int i = -1;
        for (int k = 0; k < 3; ++k)
            if (disk.toStdString() == disks[k]->root) i = k;
        SCOPED_TRACE("row " + std::to_string(r) + " of " + disk.toStdString());
        ASSERT_GE(i, 0);
        rowsOfDisks.insert(disk.toStdString());
        const QString shown = DiskShownName(disk.toStdString());
        EXPECT_EQ(shown, QString("Disk %1 (%2:)").arg(disks[i]->number).arg(QChar(disks[i]->letter)));
        EXPECT_EQ(model->index(r, 2).data().toString(), "Channel" + QString::number(alarm->channel) + " on " + shown);

        // The picture.
        d.calls.clear();
        page.onClickAction(action, ziraz::PictureActionRole);
        ASSERT_TRUE(page.captureView());
        ASSERT_TRUE(kel_test::WaitUntil([&] { return d.RanModal(page.captureView()); }, 300));
        if (i == 2) {
            EXPECT_TRUE(page.captureView()->picture().isNull());
        } else {
            const QImage picture = page.captureView()->picture().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(picture.size(), pictureSize[i]);
            EXPECT_TRUE(picture == expectedPicture[i].convertToFormat(QImage::Format_RGB32));
        }

        // The video.
        d.calls.clear();
        page.onClickAction(action, ziraz::LiveViewActionRole);
        EXPECT_EQ(page.alarmDisk(), disk);
        CVideoView& view = page.videoView();
        APT_QMR::CPlayBackInteraction* playback = view.playback();
        const QString none = "There is no recording of this alarm on " + shown + ".";
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] {
                return !playback->GetFileList().empty() || d.Texts(ziraz::DialogKind::MessageInfo).contains(none);
            },
            300));
        if (i == 2) {
            EXPECT_TRUE(playback->GetFileList().empty());
            EXPECT_EQ(d.Texts(ziraz::DialogKind::MessageInfo), QStringList{none});
            continue;
        }
        EXPECT_TRUE(d.Texts(ziraz::DialogKind::MessageInfo).isEmpty());
        for (const APT_QMR::CSingleFile* f : playback->GetFileList()) EXPECT_EQ(f->DiskName, disk.toStdString());
        playback->StopPlayback();
        std::vector<int> codes;
        const QMetaObject::Connection c = QObject::connect(
            &view.downloader(), &APT_QMR::CStreamDownloader::DownloadSignal, &view,
            [&codes](int code, int, int) { codes.push_back(code); });
        view.onDownLoadBtn();
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] { return DownloadEnded(codes); }, 300));
        QObject::disconnect(c);
        ASSERT_NE(std::find(codes.begin(), codes.end(), DownloadAllDone), codes.end());
        const QString clip = view.downloadedFile();
        EXPECT_TRUE(QFileInfo(clip).fileName().contains("_" + DiskNamePart(shown) + ".")) << clip.toStdString();
        const bool mp4 = kel_test::ReadFile(clip).mid(4, 4) == "ftyp";
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip.toStdString(), true, !mp4);
        ASSERT_GT(probe.decodedFrames, 0) << clip.toStdString();
        EXPECT_EQ(probe.decodeErrors, 0);
        size_t own = 0, other = 0;
        for (uint64_t h : probe.pictureHashes) {
            own += recorded[i].count(h);
            other += recorded[1 - i].count(h);
        }
        std::printf("alarm video of %s: pictures saved %zu, of its disk %zu, of the other %zu\n",
                    shown.toStdString().c_str(), probe.pictureHashes.size(), own, other);
        EXPECT_EQ(own, probe.pictureHashes.size());
        EXPECT_EQ(other, 0u);
    }
    EXPECT_EQ(rowsOfDisks, (std::set<std::string>{disks[0]->root, disks[1]->root, disks[2]->root}));
}

