// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a run of the batch dialog: why each failed file failed, the rows
// never begun and the summary notice.
#include "Lorrimax/BatchDownloadDialog.h"

#include <QStandardItemModel>

#include <algorithm>
#include <cerrno>

#include "storage/DiskEnum.h"

namespace {

// Failed files named one by one in the summary of a download.
const int kFailuresListed = 10;

}  // namespace

QStringList Lorrimax::FailureReasons() {
    using D = APT_QMR::CStreamDownloader;
    const QString diskFull = D::FailureText(APT_QMR::FailureDiskSpaceLow, 0, false);
    const QString writeError = D::FailureText(APT_QMR::FailureOutputWrite, EIO, false);
    return {D::FailureText(APT_QMR::FailureOutputNotWritable, 0, false),
            D::FailureText(APT_QMR::FailureRecordingUnreadable, ENOENT, false),
            diskFull,
            D::FailureText(APT_QMR::FailureRecordingUnreadable, 0, false),
            D::FailureText(APT_QMR::FailureRecordingUnreadable, EACCES, false),
            KeptPartialReason(diskFull),
            writeError,
            KeptPartialReason(writeError)};
}

QString Lorrimax::KeptPartialReason(const QString& reason) { return tr("%1, incomplete file kept").arg(reason); }

QStringList Lorrimax::StatusTexts() {
    using M = BatchFileModel;
    QStringList out = {M::StatusText(M::Waiting),    M::StatusText(M::Downloading, 100), M::StatusText(M::Completed),
                       M::StatusText(M::Incomplete), M::StatusText(M::Stopped),          M::StatusText(M::Failed),
                       M::StatusText(M::NotBegun)};
    for (const QString& reason : FailureReasons()) out << M::StatusText(M::Failed, 0, reason);
    return out;
}

QString Lorrimax::FailureReason(APT_QMR::DownloadFailure failure) {
    // Writing stopped for want of space, or the folder took no more: which
    // one, the room left in the folder tells.
    QString folder;
    uint64_t freeBytes = 0;
    const bool room = failure == APT_QMR::FailureOutputWrite && LookupSaveFolder(&folder) &&
                      GetFreeDiskBytes(folder, &freeBytes, nullptr) && freeBytes >= kMinFreeBytes;
    return APT_QMR::CStreamDownloader::FailureText(failure, m_downloader.LastFailureError(), room);
}

void Lorrimax::MarkFailedRow(int row, APT_QMR::DownloadFailure failure, bool keptPartial) {
    const QString reason = FailureReason(failure);
    // The row says when what was saved of its file is kept.
    SetRowStatus(row, BatchFileModel::Failed, keptPartial ? KeptPartialReason(reason) : reason);
    ++m_failedRows;
    if (const APT_QMR::CSingleFile* f = m_pModel->file(row)) {
        QString line = FailureLine(m_pModel->channel(row), m_pModel->diskText(row), time_t(f->StartTime),
                                   time_t(f->EndTime), reason);
        // The file kept is named, with where it ends.
        if (keptPartial && APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile))
            line += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_currentFile);
        m_failureLines << line;
    }
}

QString Lorrimax::FailureLine(int channel, const QString& disk, time_t start, time_t end, const QString& reason) const {
    // The disk as the table and the saved names give it: the same recording
    // may have been saved from another disk.
    return tr("Channel %1, %2, %3 - %4: %5")
        .arg(channel)
        .arg(disk, RowTimeText(uint32_t(start)), RowTimeText(uint32_t(end)),
             reason.isEmpty() ? BatchFileModel::StatusText(BatchFileModel::Failed) : reason);
}

int Lorrimax::MarkNotBegun() {
    // What the run still had waiting when it ended was never begun: the
    // rows say so (a ticked row stays ticked, to go in the next run).
    int count = 0;
    if (m_bByTime == 0) {
        for (int row : m_batchRows) {
            if (m_pModel->status(row) != BatchFileModel::Waiting) continue;
            m_pModel->setStatus(row, BatchFileModel::NotBegun);
            ++count;
        }
        return count;
    }
    const QString waiting = BatchFileModel::StatusText(BatchFileModel::Waiting);
    for (int job = 0; job < m_pTimeJobModel->rowCount(); ++job) {
        QStandardItem* item = m_pTimeJobModel->item(job, 4);
        if (!item || item->text() != waiting) continue;
        item->setText(BatchFileModel::StatusText(BatchFileModel::NotBegun));
        ++count;
    }
    return count;
}

void Lorrimax::AnnounceEnd(bool stopped) {
    const int notBegun = MarkNotBegun();
    // A stop leaves the file it met as an incomplete one, or nothing of it.
    const bool keptPartial = stopped && APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile);
    const int incomplete = m_incompleteRows + (keptPartial ? 1 : 0);
    // The files were told in the table as they were done; the end is told
    // once, with where they went, and stays until the operator closes it.
    int total = 0;
    if (m_bByTime == 0) {
        total = m_batchRows.size();
    } else {
        for (const TimeJob& job : m_timeJobs) total += job.outputs;
    }
    total = std::max(total, m_completedRows + m_failedRows + incomplete);
    QString text = tr("%1 of %2 files downloaded completely.").arg(m_completedRows).arg(total);
    if (m_failedRows > 0) text += QLatin1Char('\n') + tr("Failed: %1.").arg(m_failedRows);
    if (incomplete > 0) text += QLatin1Char('\n') + tr("Incomplete: %1.").arg(incomplete);
    if (notBegun > 0) text += QLatin1Char('\n') + tr("Not started: %1.").arg(notBegun);
    // Each failed file with why, as far as a notice can hold them; the
    // others are marked in the tables.
    const int listed = std::min(int(m_failureLines.size()), kFailuresListed);
    for (int i = 0; i < listed; ++i) text += QLatin1Char('\n') + m_failureLines[i];
    if (m_failureLines.size() > listed)
        text += QLatin1Char('\n') + tr("%1 more failed files: their status in the table says why.").arg(m_failureLines.size() - listed);
    if (keptPartial) text += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_currentFile);
    QString folder;
    if (m_completedRows + incomplete > 0 && LookupSaveFolder(&folder)) {
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
        text += QLatin1Char('\n') + tr("Saved in %1").arg(folder + m_subFolder);
    }
    // The newest summary replaces the one of the run before, which says
    // what that run did and nothing of this one.
    if (m_summary) m_summary->close();
    m_summary = ShowNotice(text, false, true, false);
}
