// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackWindow/VideoCutWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QVBoxLayout>

#include "storage/CommonHelpers.h"
#include "storage/DiskEnum.h"
#include "common/SaveWarning.h"
#include "storage/SavedFiles.h"
#include "storage/Settings.h"
#include "ziraz/controls.h"
#include "ziraz/datetimeedit.h"
#include "ziraz/sharetools.h"

using APT_QMR::CSingleFile;

namespace {

// Lowest free space on the clip drive that checkFreeSpace accepts: 2^31 bytes, which checkInput's
// warning calls 2G.
const uint64_t kClipMinFree = 2147483648ull;

// The value of a setting; "C:/" when the store has none.
QString FolderOf(SettingKey key, bool* present = nullptr) {
    QString value;
    const bool ok = CSettingsStore::GetInstance()->GetValueText(key, &value);
    // present is set whether or not a value exists, so a caller can tell an absent setting from
    // one that holds "C:/".
    if (present) *present = ok;
    return ok ? value : QString("C:/");
}

bool EndsWithSeparator(const QString& s) { return s.endsWith('/') || s.endsWith('\\'); }

// A car number is one folder name: no separators, not "." or "..".
bool IsSafeFolderName(const QString& name) {
    // Only the whole name is tested: "A12" and "A.B" pass, "../A" and "A/B" are refused. An empty
    // name passes too, so emptiness has to be caught before this in checkInput.
    return !name.contains('/') && !name.contains('\\') && name != "." && name != "..";
}

}  // namespace

// The form is built by hand: four labelled rows (start, end, channel, car number), then a centred
// state label that finishClips and OnPlaybackRemoteEvent write into.
VideoCutWidget::VideoCutWidget(QWidget* parent)
    : ziraz::BaseDialog(false, false, false, false, true, true, true, parent) {
    m_form = getSetupUiWidget();
    m_form->setObjectName("QVideoCutWidget");
    m_form->resize(393, 205);
    m_form->setWindowTitle(QCoreApplication::translate("QVideoCutWidget", "QVideoCutWidget"));
    auto* grid = new QGridLayout(m_form);
    grid->setObjectName("gridLayout");
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* vertical = new QVBoxLayout();
    vertical->setObjectName("verticalLayout");
    vertical->setSpacing(6);
    grid->addLayout(vertical, 0, 0);

    // Each label gets a fixed width of 120, so the four input widgets start at the same x. A null
    // right-hand widget leaves a row with only its label.
    auto addRow = [&](const char* layoutName, const char* labelName, const char* text, QWidget* right) {
        auto* row = new QHBoxLayout();
        row->setObjectName(layoutName);
        row->setSpacing(6);
        auto* label = new QLabel(QCoreApplication::translate("QVideoCutWidget", text), m_form);
        label->setObjectName(labelName);
        label->setFixedWidth(120);
        row->addWidget(label);
        if (right) row->addWidget(right);
        vertical->addLayout(row);
    };
    m_begin = new ziraz::DateTimeEdit(m_form);
    m_begin->setObjectName("m_pBeginTime");
    m_begin->setMinimumWidth(187);
    m_end = new ziraz::DateTimeEdit(m_form);
    m_end->setObjectName("m_pEndTime");
    m_end->setMinimumWidth(187);
    m_combo = new ziraz::ComboBox(m_form);
    m_combo->setObjectName("comboBox");
    m_combo->setMinimumWidth(187);
    m_carNumber = new QLineEdit(m_form);
    m_carNumber->setObjectName("lineEditCameraName");
    addRow("horizontalLayout", "label", QT_TRANSLATE_NOOP("QVideoCutWidget", "Start Time:"), m_begin);
    addRow("horizontalLayout_2", "label_2", QT_TRANSLATE_NOOP("QVideoCutWidget", "End Time:"), m_end);
    addRow("horizontalLayout_4", "label_4", QT_TRANSLATE_NOOP("QVideoCutWidget", "Clip channel\xEF\xBC\x9A"), m_combo);
    addRow("horizontalLayout_3", "label_3", QT_TRANSLATE_NOOP("QVideoCutWidget", "Car Number:"), m_carNumber);
    auto* stateRow = new QHBoxLayout();
    stateRow->setObjectName("horizontalLayout_6");
    stateRow->setSpacing(6);
    m_state = new QLabel(m_form);
    m_state->setObjectName("labelState");
    m_state->setAlignment(Qt::AlignCenter);
    stateRow->addWidget(m_state);
    vertical->addLayout(stateRow);

    setConfirmButtonBehavior(false);
    setCancelButtonVisible(false);
    // The three icons are handed to every warning that warn shows.
    m_icons << ":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png"
            << ":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png"
            << ":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png";
    // The order matters: clipJobs reads index 0 as "this window only" and any other index as
    // "every window in m_files".
    m_combo->addItem(tr("Selected Window"));
    m_combo->addItem(tr("All Windows"));
    m_combo->setCurrentIndex(0);
    setConfirmButtonText(tr("Clip"));
    // The car number becomes a folder name and a downloader save path, so its length is capped
    // here.
    m_carNumber->setMaxLength(10);
    setTitle(tr("Clip"));
    initConnect();
}

// Stops any running download before the members it signals into are destroyed.
VideoCutWidget::~VideoCutWidget() { m_downloader.StopDownload(false); }

void VideoCutWidget::initConnect() {
    // connect returns false on failure; the lambda logs the failing call's file and line so that a
    // missing slot is visible in the debug output.
    auto check = [](bool ok, int line) {
        if (!ok)
            ShareTools::debugMessage(
                QString("connect failure! %1:%2 in VideoCutWidget::initConnect").arg(__FILE__).arg(line));
    };
    check(connect(this, &ziraz::BaseDialog::signalConfirmButtonClicked, this, &VideoCutWidget::onVideoCutClicked),
          __LINE__);
    // The downloader reports each file name it writes; onCurrentDownloadFile keeps the latest so
    // the notices and messages can name it.
    check(connect(&m_downloader, &APT_QMR::CStreamDownloader::DownloadFiles, this,
                  &VideoCutWidget::onCurrentDownloadFile),
          __LINE__);
    // Every downloader state change arrives in OnPlaybackRemoteEvent, which drives the run from
    // one window's clip to the next.
    check(connect(&m_downloader, &APT_QMR::CStreamDownloader::DownloadSignal, this,
                  &VideoCutWidget::OnPlaybackRemoteEvent),
          __LINE__);
}

void VideoCutWidget::setTimeRange(const QDateTime& begin, const QDateTime& end) {
    m_begin->setDateTime(begin);
    m_end->setDateTime(end);
}

void VideoCutWidget::resetInput() {
    m_carNumber->clear();
    m_state->clear();
    m_combo->setCurrentIndex(0);
}

void VideoCutWidget::warn(const QString& text, int ms) {
    ziraz::WarningDialog::showWarningDialog(ms, 2, text, this, nullptr, nullptr, m_icons, QSize(310, 120));
}

void VideoCutWidget::showPath(const QString& text, bool isPath) {
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(text, this, isPath, false, true);
}

bool VideoCutWidget::checkSavePath() {
    QString folder("C:/");
    // A file type other than 0 or 1 keeps "C:/" as the folder to check.
    if (m_fileType == 0) folder = FolderOf(SettingKey::DownloadSavePath);
    else if (m_fileType == 1) folder = FolderOf(SettingKey::EvidenceVideoSavePath);
    return CheckSavePath(folder, this);
}

int VideoCutWidget::checkFreeSpace(const QString& folder) {
    uint64_t freeBytes = 0;
    // Both a failed disk query and too little space give 2; callers only test for nonzero.
    if (!GetFreeDiskBytes(folder, &freeBytes, nullptr)) return 2;
    return freeBytes < kClipMinFree ? 2 : 0;
}

bool VideoCutWidget::checkInput() {
    const time_t begin = static_cast<time_t>(m_begin->dateTime().toSecsSinceEpoch());
    const time_t end = static_cast<time_t>(m_end->dateTime().toSecsSinceEpoch());
    // Whole seconds, both ends included: begin == end clips that second.
    if (begin > end) {
        warn(tr("the start time should be earlier than end time."));
        return false;
    }
    // A hidden car-number field may stay empty, and an empty name then passes the folder-name test
    // below.
    if (!m_carNumber->isHidden() && m_carNumber->text().isEmpty()) {
        warn(tr("Car Number can not be empty."));
        return false;
    }
    if (!IsSafeFolderName(m_carNumber->text().trimmed())) {
        warn(tr("Car Number is invalid."));
        return false;
    }
    bool present = false;
    QString folder;
    if (m_fileType == 0) folder = FolderOf(SettingKey::CaptureSavePath, &present);
    else if (m_fileType == 1) folder = FolderOf(SettingKey::EvidenceVideoSavePath, &present);
    // Without the setting there is no folder to clip into, so the click ends with no message.
    if (!present) return false;
    if (checkFreeSpace(folder) != 0) {
        warn(tr("At least 2G disk space is need."));
        return false;
    }
    const QString car = m_carNumber->text().trimmed();
    // Example: folder "D:/clips" with car "A12" gives "D:/clips/A12"; "D:/clips/" gives the same
    // path without doubling the separator.
    const QString clipFolder = EndsWithSeparator(folder) ? folder + car : folder + "/" + car;
    QString loading;
    const std::vector<CSingleFile*> list = m_files.value(m_selected);
    // The loading path is the folder of the selected window's first recording. Writing the clip
    // into that same folder is refused below.
    if (!list.empty() && list.front()) loading = QFileInfo(QString::fromStdString(list.front()->FileName)).absolutePath();
    if (QDir(clipFolder) == QDir(loading)) {
        warn(tr("Clipping path can not be equal to loading path."));
        return false;
    }
    return true;
}

std::vector<VideoCutWidget::ClipJob> VideoCutWidget::clipJobs() const {
    std::vector<int> windows;
    // m_selected is clipped alone for index 0. Otherwise each key of m_files becomes a window to
    // clip.
    if (m_combo->currentIndex() == 0) {
        windows.push_back(m_selected);
    } else {
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) windows.push_back(it.key());
    }
    std::vector<ClipJob> jobs;
    QSet<QString> taken;
    for (int window : windows) {
        const std::vector<CSingleFile*> list = m_files.value(window);
        ClipJob job;
        job.window = window;
        // The disk kind starts as the widget's own; a known channel with a channel number of 0 or
        // more replaces it with that channel's own value.
        job.bareDisk = m_diskKind;
        const auto channel = m_channels.constFind(window);
        if (channel != m_channels.constEnd() && channel->GetChannelNumber() >= 0) {
            job.channel = channel->GetChannelNumber();
            job.bareDisk = channel->GetRbs();
        } else {
            // With no usable channel entry, the first non-null recording decides the channel. A
            // list of only nulls yields no files, so that window gets no job.
            for (const CSingleFile* f : list) {
                if (!f) continue;
                job.channel = f->ChannelNumber;
                break;
            }
        }
        // A window shows one channel: recordings of any other in its list
        // stay out of its clip.
        for (CSingleFile* f : list) {
            if (!f || f->ChannelNumber != job.channel) continue;
            const QString name = QString::fromStdString(f->FileName);
            // taken spans all windows, so a file listed by two windows goes only to the first of
            // them. Example: windows 1 and 2 both list "a.mp4" on channel 3; window 2 gets nothing
            // from it and, if that was its only file, no job.
            if (taken.contains(name)) continue;
            taken.insert(name);
            job.files.push_back(f);
        }
        if (!job.files.empty()) jobs.push_back(job);
    }
    return jobs;
}

std::vector<CSingleFile*> VideoCutWidget::chosenRecordings() const {
    std::vector<CSingleFile*> all;
    // Concatenates the files of every job in job order; the deduplication in clipJobs means no
    // file name appears twice.
    for (const ClipJob& job : clipJobs()) all.insert(all.end(), job.files.begin(), job.files.end());
    return all;
}

void VideoCutWidget::prepareClipFolder() {
    // A clip of the same name from before stays: the downloader writes
    // beside it under a name of its own.
    if (m_fileType != 0) return;
    // The folder is named by m_carNumberText, so onVideoCutClicked must set that before this call.
    MakeSaveFolder(SaveFolderSetting(SettingKey::ClipSavePath, m_carNumberText));
}

bool VideoCutWidget::hasFileInSpan(const std::vector<CSingleFile*>& files, time_t begin, time_t end) {
    for (CSingleFile* f : files) {
        if (!f) continue;
        const time_t s = f->StartTime;
        const time_t e = f->EndTime;
        // The three tests are: begin falls inside the file, end falls inside it, or the span
        // covers it whole. All bounds are inclusive. Example: a file from 100 to 200 matches spans
        // 50–100, 150–300 and 50–250, but not 201–300.
        if ((begin >= s && begin <= e) || (end >= s && end <= e) || (begin <= s && end >= e)) return true;
    }
    return false;
}

void VideoCutWidget::onVideoCutClicked() {
    // The order of checks: save folder, no run already going, then the input. Only after all three
    // pass is a previous download stopped.
    if (!checkSavePath()) return;
    if (clipping()) return;
    if (!checkInput()) return;
    m_downloader.StopDownload(false);
    // Kept for prepareClipFolder, which runs after the text could have changed.
    m_carNumberText = m_carNumber->text().trimmed();
    m_downloader.SetSavePath(m_carNumberText);
    m_downloader.SetDiskKind(m_diskKind);
    m_downloader.SetDownLoadFileType(m_fileType);
    m_downloader.SetClipMode(true);
    // Copies of one channel's times from two disks, in two windows, tell
    // their disk by name, as the batch downloader's files do.
    std::vector<const CSingleFile*> shown;
    // The name parts come from every window's recordings, not only the windows being clipped, so
    // the names stay the same whichever channel option is chosen.
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) shown.insert(shown.end(), it->begin(), it->end());
    m_downloader.SetNamePart(DiskNameParts(shown));
    const time_t begin = static_cast<time_t>(m_begin->dateTime().toSecsSinceEpoch());
    const time_t end = static_cast<time_t>(m_end->dateTime().toSecsSinceEpoch());
    std::vector<ClipJob> jobs;
    // Windows with no recording touching the span are dropped before the run starts.
    for (ClipJob& job : clipJobs())
        if (hasFileInSpan(job.files, begin, end)) jobs.push_back(std::move(job));
    // This runs before the empty check, so the clip folder is made even when there is nothing to
    // download.
    prepareClipFolder();
    if (jobs.empty()) {
        warn(tr("No file to download."), 2500);
        return;
    }
    // Rejects a span that starts before the epoch, or one that checkInput would have refused, with
    // no message.
    if (!(begin <= end && begin >= 0)) return;
    // The run state is reset here; startNextClip and the downloader's state signals carry it
    // forward from this point.
    m_jobs = std::move(jobs);
    m_nextJob = 0;
    m_failedClips = 0;
    m_incompleteClips = 0;
    m_fileNotices.clear();
    m_spanBegin = begin;
    m_spanEnd = end;
    m_clipRunning = true;
    startNextClip();
}

void VideoCutWidget::startNextClip() {
    // Jobs are tried in order until one starts. A job whose parameters are refused, or whose
    // DownloadByTime returns false, counts as failed, and the loop goes on to the next.
    while (m_clipRunning && m_nextJob < m_jobs.size()) {
        const ClipJob& job = m_jobs[m_nextJob++];
        m_downloader.SetDiskKind(job.bareDisk);
        // The parameter is deleted here only when SetParam refuses it.
        auto* param = new APT_QMR::CStreamDownloaderParam(0);
        if (!m_downloader.SetParam(param)) {
            delete param;
        } else {
            // Cleared so that an empty m_currentFile at DownloadAllDone means this job reported no
            // file.
            m_currentFile.clear();
            // A started download returns control to the event loop. DownloadAllDone or
            // DownloadFailed calls back into startNextClip for the next job.
            if (m_downloader.DownloadByTime(job.files, m_spanBegin, m_spanEnd)) return;
        }
        // This window's recording could not be opened, or gave nothing.
        ++m_failedClips;
        showPath(tr("DownLoad Exception."), false);
    }
    finishClips();
}

void VideoCutWidget::finishClips() {
    m_clipRunning = false;
    m_jobs.clear();
    m_nextJob = 0;
    setInputEnabled(true);
    // Failures outrank incomplete clips. Example: 1 failed and 2 incomplete clips show "Download
    // Exception".
    if (m_failedClips > 0)
        m_state->setText(tr("Download Exception"));
    else if (m_incompleteClips > 0)
        m_state->setText(tr("Download Incomplete"));
    else
        m_state->setText(tr("Download Completed"));
}

void VideoCutWidget::onCurrentDownloadFile(QString fileName) { m_currentFile = fileName; }

void VideoCutWidget::OnPlaybackRemoteEvent(int state, int, int) {
    switch (state) {
        case APT_QMR::DownloadStarted:
            setInputEnabled(false);
            // Inputs stay disabled until finishClips re-enables them.
            m_state->setText(tr("Downloading"));
            break;
        case APT_QMR::DownloadStopped:
            // A stop ends the whole run: no further window is clipped.
            ++m_incompleteClips;
            m_clipRunning = false;
            // finishClips does not clear m_currentFile, so showFile after it still names the
            // stopped clip.
            finishClips();
            showFile();
            break;
        case APT_QMR::DownloadFileIncomplete:
            ++m_incompleteClips;
            showFile();
            break;
        case APT_QMR::DownloadAllDone:
            // This window's clip is done (told once: a clip whose recording
            // ended early, or of the evidence type, was told already).
            if (!m_currentFile.isEmpty()) showFile();
            startNextClip();
            break;
        case APT_QMR::DownloadFailed: {
            ++m_failedClips;
            // What a failed write kept of this window's clip is an
            // incomplete file: the operator is told which one.
            QString text = tr("DownLoad Exception.");
            if (APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile) && QFile::exists(m_currentFile))
                text += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_currentFile);
            showPath(text, false);
            startNextClip();
            break;
        }
        case APT_QMR::DownloadFileDone:
            // For type 1 each written file is announced here as it completes.
            if (m_fileType == 1) showFile();
            break;
        case APT_QMR::DownloadDiskSpaceLow: {
            // The clip drive is full: the windows still to come would fail too.
            // What was saved of this window's clip is kept as an incomplete
            // file: the operator is told which one.
            const bool kept =
                APT_QMR::CStreamDownloader::IsIncompleteFile(m_currentFile) && QFile::exists(m_currentFile);
            if (kept) ++m_incompleteClips;
            else ++m_failedClips;
            m_clipRunning = false;
            // finishClips runs before the kept-file text is set, so its own summary text does not
            // overwrite DiskFullKeptText.
            finishClips();
            QString text = tr("Disk space is not enough. At least 2G disk space is need.");
            if (kept) {
                text += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_currentFile);
                m_state->setText(APT_QMR::CStreamDownloader::DiskFullKeptText());
            }
            ziraz::WarningDlg::ShowMessageInfo(tr("Error"), text, this);
            break;
        }
        default:
            break;
    }
}

void VideoCutWidget::showFile() {
    // m_fileNotices is handed both the path and its notice text. m_fileNotices is cleared when
    // each run starts.
    m_fileNotices.tell(this, m_currentFile, APT_QMR::CStreamDownloader::FileNotice(m_currentFile));
}

void VideoCutWidget::setInputEnabled(bool enabled) {
    m_begin->setEnabled(enabled);
    m_end->setEnabled(enabled);
    m_combo->setEnabled(enabled);
    m_carNumber->setEnabled(enabled);
    // The confirm button is included, so no new clip can be started while one is running.
    setConfirmButtonEnabled(enabled);
}

void VideoCutWidget::closeEvent(QCloseEvent* event) {
    // While a run is going, the close is refused and the dialog stays open.
    if (clipping()) {
        warn(tr("Clipping, please wait or stop."));
        event->ignore();
        return;
    }
    event->accept();
}

void VideoCutWidget::reject() {
    // The same guard on the reject path, which does not go through closeEvent.
    if (clipping()) {
        warn(tr("Clipping, please wait or stop."));
        return;
    }
    ziraz::BaseDialog::reject();
}
