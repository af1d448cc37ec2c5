// SPDX-License-Identifier: GPL-3.0-or-later
// The batch dialog's downloads by time: one file per channel and period (or
// per recording), run one after the other on its one downloader, and the
// sizes of the periods.
#include "Lorrimax/BatchDownloadDialog.h"

#include <QStandardItemModel>
#include <QTimer>

#include "storage/DiskEnum.h"
#include "storage/SavedFiles.h"
#include "storage/Settings.h"

QString Lorrimax::JobDisks(const TimeJob& job) {
    QStringList disks;
    for (const APT_QMR::CSingleFile* f : job.files) {
        const QString disk = f ? DiskShownName(f->DiskName) : QString();
        if (!disk.isEmpty() && !disks.contains(disk)) disks << disk;
    }
    return disks.join(QStringLiteral(", "));
}

std::vector<APT_QMR::CSingleFile*> Lorrimax::CheckedChannelRecords() const {
    const QVector<int> channels = GetCheckedChannels();
    std::vector<APT_QMR::CSingleFile*> list;
    for (const DownloadListEntry& e : m_entries)
        for (APT_QMR::CSingleFile* f : e.files)
            if (f && channels.contains(f->ChannelNumber)) list.push_back(f);
    return list;
}

QVector<int> Lorrimax::GetCheckedChannels() const {
    QVector<int> out;
    for (int i = 0; i < m_channelBoxes.size(); ++i)
        if (m_channelBoxes[i]->isChecked()) out.append(i + 1);
    return out;
}

void Lorrimax::DownloadByTime() {
    m_downloader.StopDownload(false);
    m_pCheckTimer->stop();
    m_bByTime = 1;
    m_downloader.SetDiskKind(m_bDiskKind ? 1 : 0);
    PlanTimeJobs();
    FillTimeJobTable();
    if (m_timeJobs.empty()) {
        Warn(2500, tr("No file to download."));
        EndDownload();
        EnableStart();
        return;
    }
    StartNextTimeJob();
}

void Lorrimax::PlanTimeJobs() {
    m_timeJobs.clear();
    m_timeJob = 0;
    for (bool& failed : m_periodFailed) failed = false;
    std::vector<BatchPeriod> periods;
    for (int i = 0; i < 4; ++i) {
        const Period& p = m_periods[i];
        if (p.box->isChecked()) periods.push_back(BatchPeriod{i, p.begin->dateTime(), p.end->dateTime()});
    }
    const QVector<int> checked = GetCheckedChannels();
    std::vector<int> emptyPeriods;
    m_timeJobs = PlanBatchByTime(periods, std::vector<int>(checked.begin(), checked.end()), AllRecords(),
                                 m_nMode == 1, &emptyPeriods);
    // A period without any recording is unchecked.
    for (int i : emptyPeriods) m_periods[i].box->setChecked(false);
    for (const TimeJob& job : m_timeJobs)
        PrepareOutputFolder(job.start, job.end, QStringLiteral("%1").arg(job.channel, 2, 10, QLatin1Char('0')),
                            m_nMode);
}

void Lorrimax::StartNextTimeJob() {
    while (m_timeJob < m_timeJobs.size()) {
        if (m_stopAsked) {
            // Stopped as the download before ended: the rest were not begun
            // (the summary says so), and no file was met by the stop.
            m_currentFile.clear();
            EndDownload();
            AnnounceEnd(true);
            EnableStart();
            return;
        }
        const TimeJob& job = m_timeJobs[m_timeJob];
        m_jobFilesDone = 0;
        m_jobFilesIncomplete = 0;
        // The paths reported from here on are this channel's.
        m_currentFile.clear();
        auto* param = new APT_QMR::CStreamDownloaderParam(0);
        if (!m_downloader.SetParam(param)) {
            delete param;
            return;   // a download runs: its end goes on from here
        }
        if (m_downloader.DownloadByTime(job.files, job.start, job.end)) {
            SetTimeJobStatus(m_timeJob, BatchFileModel::Downloading, 0);
            m_pCheckTimer->start(1000);
            return;
        }
        // This channel's file could not be started: it alone fails.
        FailTimeJob(m_downloader.LastFailure());
    }
    EndDownload();
    AnnounceEnd();
    EnableStart();
}

void Lorrimax::FillTimeJobTable() {
    m_pTimeJobModel->removeRows(0, m_pTimeJobModel->rowCount());
    for (const TimeJob& job : m_timeJobs) {
        QList<QStandardItem*> row;
        for (const QString& text : {m_periods[job.period].box->text(), QString::number(job.channel),
                                    RowTimeText(uint32_t(job.start)), RowTimeText(uint32_t(job.end)),
                                    BatchFileModel::StatusText(BatchFileModel::Waiting)}) {
            auto* item = new QStandardItem(text);
            item->setEditable(false);
            row << item;
        }
        m_pTimeJobModel->appendRow(row);
    }
}

void Lorrimax::SetTimeJobStatus(size_t job, BatchFileModel::Status status, int percent, const QString& reason) {
    if (job >= size_t(m_pTimeJobModel->rowCount())) return;
    if (QStandardItem* item = m_pTimeJobModel->item(int(job), 4))
        item->setText(BatchFileModel::StatusText(status, percent, reason));
}

void Lorrimax::CountTimeJobFiles() {
    if (m_nMode == 1) {
        m_completedRows += m_jobFilesDone;
        m_incompleteRows += m_jobFilesIncomplete;
    }
    m_jobFilesDone = 0;
    m_jobFilesIncomplete = 0;
}

void Lorrimax::CloseTimeJob(bool complete) {
    if (m_timeJob >= m_timeJobs.size()) return;
    const int period = m_timeJobs[m_timeJob].period;
    if (!complete) m_periodFailed[period] = true;
    ++m_timeJob;
    // A period is done once all its channels are: unchecked when every file
    // of it is complete, else left checked to be tried again.
    const bool lastOfPeriod = m_timeJob >= m_timeJobs.size() || m_timeJobs[m_timeJob].period != period;
    if (lastOfPeriod && !m_periodFailed[period]) m_periods[period].box->setChecked(false);
}

void Lorrimax::FailTimeJob(APT_QMR::DownloadFailure failure) {
    if (m_timeJob >= m_timeJobs.size()) return;
    const TimeJob& job = m_timeJobs[m_timeJob];
    CountTimeJobFiles();
    ++m_failedRows;
    const QString reason = FailureReason(failure);
    // A recording the downloader had to leave out is the one named.
    const std::shared_ptr<const APT_QMR::CSingleFile> leftOut = m_downloader.LeftOutRecording();
    QString line = leftOut ? FailureLine(job.channel, DiskShownName(leftOut->DiskName), time_t(leftOut->StartTime),
                                         time_t(leftOut->EndTime), reason)
                           : FailureLine(job.channel, JobDisks(job), job.start, job.end, reason);
    // What a failure in the middle kept of the file says where it ends.
    if (APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile))
        line += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_currentFile);
    m_failureLines << line;
    SetTimeJobStatus(m_timeJob, BatchFileModel::Failed, 0, reason);
    m_currentFile.clear();
    CloseTimeJob(false);
}

bool Lorrimax::HasFilesInSpan(const QDateTime& start, const QDateTime& end) const {
    return BatchSpanHasRecords(start, end, AllRecords());
}

std::vector<APT_QMR::CSingleFile*> Lorrimax::AllRecords() const {
    std::vector<APT_QMR::CSingleFile*> all;
    for (const DownloadListEntry& e : m_entries) all.insert(all.end(), e.files.begin(), e.files.end());
    return all;
}

// Only the save folder is made here: the span and the channel are no longer
// used, since the downloader names each file after the pictures it holds.
bool Lorrimax::PrepareOutputFolder(time_t, time_t, const QString&, int mode) {
    // A file of the span's name from before stays: the downloader writes
    // beside it under a name of its own.
    if (mode == 1) return false;
    return !MakeSaveFolder(SaveFolderSetting(SettingKey::DownloadSavePath, m_subFolder)).empty();
}

// --- sizes --------------------------------------------------------------------

uint64_t Lorrimax::SelectedFilesSize() const { return m_pModel->checkedSize(); }

uint64_t Lorrimax::TimePeriodsSize() {
    const std::vector<APT_QMR::CSingleFile*> list = CheckedChannelRecords();
    uint64_t total = 0;
    for (const Period& p : m_periods)
        if (p.box->isChecked())
            total += EstimateSpanSize(time_t(p.begin->dateTime().toSecsSinceEpoch()),
                                      time_t(p.end->dateTime().toSecsSinceEpoch()), list);
    return total;
}

uint64_t Lorrimax::EstimateSpanSize(time_t a, time_t b, const std::vector<APT_QMR::CSingleFile*>& files) {
    ZUN_Guard guard(m_sizeLock);
    return BatchSpanSize(a, b, files);
}
