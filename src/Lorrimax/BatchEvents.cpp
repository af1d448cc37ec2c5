// SPDX-License-Identifier: GPL-3.0-or-later
// The batch dialog's answers to its downloader's events: the rows, the
// jobs and the buttons as a run goes on and ends.
#include "Lorrimax/BatchDownloadDialog.h"

#include <QStandardItemModel>
#include <QTimer>

void Lorrimax::SetBusy(bool busy) {
    ui.m_pFileView->setEnabled(!busy);
    for (Period& p : m_periods) {
        p.box->setEnabled(!busy);
        p.begin->setEnabled(!busy && p.box->isChecked());
        p.end->setEnabled(!busy && p.box->isChecked());
    }
    ui.allChannelsBox->setEnabled(!busy);
    for (QCheckBox* b : m_channelBoxes) b->setEnabled(!busy);
    ui.m_pStopBtn->setEnabled(busy);
}

void Lorrimax::EndDownload() {
    m_pCheckTimer->stop();
    SetBusy(false);
    OnUpdateDownloadBtnState();
}

void Lorrimax::EnableStart() {
    m_runOpen = false;
    m_stopAsked = false;
    ui.m_pDownloadBtn->setEnabled(true);
    ui.savePathBtn->setEnabled(true);
}

QWidget* Lorrimax::ShowNotice(const QString& text, bool isPath, bool stay, bool autoClose) {
    return ziraz::InformationDlg::ShowInformationAtScreenRightBottom(text, this, isPath, stay, autoClose);
}

void Lorrimax::Warn(int displayMs, const QString& text) {
    ziraz::WarningDialog::showWarningDialog(displayMs, 2, text, this, nullptr, nullptr, m_icons, QSize(310, 120));
}

void Lorrimax::OnPlaybackRemoteEvent(int code, int index, int /*value*/) {
    const bool byFile = m_bByTime == 0;
    const bool validIndex = index != -1 && index >= 0 && index < m_downloadRows.size();
    const int row = validIndex ? m_downloadRows[index] : -1;
    if (byFile && validIndex && index == m_downloadingIndex && code != APT_QMR::DownloadNextFile)
        m_downloadingIndex = -1;
    switch (code) {
    case APT_QMR::DownloadStarted:
        SetBusy(true);
        OnUpdateDownloadBtnState();
        ui.m_pDownloadBtn->setEnabled(false);
        ui.savePathBtn->setEnabled(false);
        break;
    case APT_QMR::DownloadStopped:
        EndDownload();
        if (byFile) {
            if (validIndex) SetRowStatus(row, BatchFileModel::Stopped);
        } else {
            SetTimeJobStatus(m_timeJob, BatchFileModel::Stopped);
            CountTimeJobFiles();
        }
        AnnounceEnd(true);
        EnableStart();
        break;
    case APT_QMR::DownloadAllDone: {
        if (!byFile) {
            // This channel's file is done; the next one follows.
            const bool complete = m_jobFilesIncomplete == 0;
            SetTimeJobStatus(m_timeJob, complete ? BatchFileModel::Completed : BatchFileModel::Incomplete);
            if (m_nMode == 1) {
                CountTimeJobFiles();
            } else {
                (complete ? m_completedRows : m_incompleteRows) += 1;
                m_jobFilesDone = m_jobFilesIncomplete = 0;
            }
            CloseTimeJob(complete);
            m_pCheckTimer->stop();
            StartNextTimeJob();
            return;
        }
        EndDownload();
        bool more = false;
        // Rows of this batch that are still ticked were not finished:
        // mark them, so only rows ticked since start a new round.
        const QSet<int> handed(m_downloadRows.begin(), m_downloadRows.end());
        for (int r = 0; r < m_pModel->rowCount(); ++r) {
            if (!m_pModel->isChecked(r)) continue;
            if (handed.contains(r)) {
                MarkFailedRow(r);
            } else {
                more = true;
            }
        }
        if (more && HasSelection() && !m_stopAsked) {
            StartDownload();
            return;
        }
        AnnounceEnd();
        EnableStart();
        break;
    }
    case APT_QMR::DownloadFailed:
        if (!byFile) {
            // Only this channel's file failed: the others go on.
            m_pCheckTimer->stop();
            FailTimeJob(m_downloader.LastFailure());
            StartNextTimeJob();
            return;
        }
        // By file, the failed row is marked and the rest of the batch goes
        // on (the dialog stays busy meanwhile).
        if (validIndex) {
            MarkFailedRow(row, m_downloader.LastFailure(),
                          APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile));
            if (HasCheckedRowOfBatch() && !m_stopAsked) {
                DownloadByFile();
                return;
            }
        }
        EndDownload();
        AnnounceEnd();
        EnableStart();
        break;
    case APT_QMR::DownloadFileIncomplete:
        if (byFile && validIndex) {
            SetRowStatus(row, BatchFileModel::Incomplete);
            ++m_incompleteRows;
        } else if (!byFile) {
            ++m_jobFilesIncomplete;
        }
        break;
    case APT_QMR::DownloadNextFile:
        if (byFile) {
            if (index + 1 >= 0 && index + 1 < m_downloadRows.size()) {
                m_downloadingIndex = index + 1;
                m_pModel->setStatus(m_downloadRows[index + 1], BatchFileModel::Downloading, 0);
                ui.m_pDownloadBtn->setEnabled(false);
                ui.savePathBtn->setEnabled(false);
            }
        } else {
            ui.m_pDownloadBtn->setEnabled(false);
            ui.savePathBtn->setEnabled(false);
        }
        break;
    case APT_QMR::DownloadFileDone:
        if (!byFile) {
            // A recording is in. By time in mode 0 the channel's file goes
            // on with its next recording; in mode 1 each is a file.
            ++m_jobFilesDone;
            break;
        }
        if (!validIndex) return;
        SetRowStatus(row, BatchFileModel::Completed);
        ++m_completedRows;
        break;
    case APT_QMR::DownloadDiskSpaceLow:
        EndDownload();
        ziraz::WarningDlg::ShowMessageInfo(tr("Error"), tr("Disk space is not enough. At least 2G disk space is need."),
                                           this);
        if (byFile) {
            // The row stays ticked: it can go again once there is room. What
            // was saved of its file is kept as an incomplete file, and told.
            const bool kept = validIndex && APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile);
            const QString reason = FailureReason(APT_QMR::FailureDiskSpaceLow);
            if (validIndex)
                m_pModel->setStatus(row, BatchFileModel::Failed, 0,
                                    kept ? KeptPartialReason(reason) : reason);
        } else {
            // The drive is full for every file still to come: the round ends
            // here, the periods not done stay checked.
            FailTimeJob(APT_QMR::FailureDiskSpaceLow);
            m_timeJob = m_timeJobs.size();
        }
        // The batch ends here: its summary names the incomplete file kept.
        AnnounceEnd(true);
        EnableStart();
        break;
    default:
        break;
    }
}

bool Lorrimax::HasCheckedRowOfBatch() const {
    for (int row : m_downloadRows)
        if (m_pModel->isChecked(row)) return true;
    return false;
}
