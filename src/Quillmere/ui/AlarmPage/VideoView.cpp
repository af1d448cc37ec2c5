// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/VideoView.h"

#include "storage/RecorderTime.h"
#include "common/InterfaceHelpers.h"
#include "AlarmPage/AlarmViewParts.h"

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "storage/CommonHelpers.h"
#include "storage/DiskEnum.h"
#include "AlarmPage/CustomPlayerFrame.h"
#include "Playback/PlayBackInteraction.h"
#include "common/SaveDrive.h"
#include "storage/SavedFiles.h"
#include "storage/Settings.h"
#include "ziraz/sharetools.h"

namespace Ui {

namespace {

// The styled, raised frame of the video and of its controls.
void Raise(QFrame* frame) {
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
}

}  // namespace

// Builds a fixed-width column of top bar, video frame and control strip, then a 16-pixel gap, the
// row with the Close button, and an expanding spacer that takes any extra height; the form cannot
// shrink below 625 by 540 nor grow taller than 540.
void CVideoViewClass::setupUi(QWidget* form) {
    EnsureAlarmPageResources();
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CVideoViewClass"));
    form->resize(625, 540);
    form->setMinimumSize(625, 540);
    form->setMaximumHeight(540);
    form->setStyleSheet(QStringLiteral("font-family: Microsoft YaHei;"));
    QGridLayout* formGrid = TightGrid(form, "gridLayout_3");
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    {
        // Only the side margins become 16; the top and bottom keep the layout's default.
        QMargins m = column->contentsMargins();
        column->setContentsMargins(16, m.top(), 16, m.bottom());
    }
    // MakeTopBar fills m_pTitleLabel and m_pDownloadBtn through the pointers; retranslateUi and
    // the viewer use both.
    column->addWidget(MakeTopBar(form, "gridLayout", -1, &m_pTitleLabel, &m_pDownloadBtn));

    // The playback draws into this frame: startPlay passes it to StartPlayback and hides its "no
    // video" sign.
    m_pVideoPlayFrame = new CCustomPlayerFrame(form);
    m_pVideoPlayFrame->setObjectName(QStringLiteral("m_pVideoPlayFrame"));
    m_pVideoPlayFrame->setFixedSize(593, 384);
    Raise(m_pVideoPlayFrame);
    column->addWidget(m_pVideoPlayFrame);

    // The play button, elapsed "/" total, and the slider.
    auto* controls = new QFrame(form);
    controls->setObjectName(QStringLiteral("m_pPlayControlFrame"));
    controls->setFixedHeight(40);
    Raise(controls);
    QGridLayout* controlGrid = TightGrid(controls, "gridLayout_4", QMargins(16, 0, 16, 0));
    auto* controlRow = new QHBoxLayout();
    controlRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    controlRow->setSpacing(8);
    m_pPlayBtn = new QToolButton(controls);
    m_pPlayBtn->setObjectName(QStringLiteral("m_pPlayBtn"));
    m_pPlayBtn->setFixedSize(24, 24);
    m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_pause.svg")));
    m_pPlayBtn->setIconSize(QSize(24, 24));
    controlRow->addWidget(m_pPlayBtn);
    // The "/" label is named "m_pInterLabel", which is how retranslateUi finds it.
    controlRow->addLayout(MakePlayTimes(controls, "horizontalLayout_2", "m_pInterLabel", &m_pProcessTime, &m_pEndTime));
    m_pPlaySlider = new QSlider(controls);
    m_pPlaySlider->setObjectName(QStringLiteral("m_pPlaySlider"));
    m_pPlaySlider->setOrientation(Qt::Horizontal);
    m_pPlaySlider->setMinimumWidth(415);
    controlRow->addWidget(m_pPlaySlider);
    controlGrid->addLayout(controlRow, 0, 0, 1, 1);
    column->addWidget(controls);
    formGrid->addLayout(column, 0, 0, 1, 1);
    formGrid->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0, 1, 1);

    auto* bottom = new QWidget(form);
    bottom->setObjectName(QStringLiteral("m_pBottomWidget"));
    bottom->setFixedHeight(56);
    QGridLayout* bottomGrid = TightGrid(bottom, "gridLayout_2", QMargins(0, 12, 16, 12));
    bottomGrid->addItem(new QSpacerItem(494, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 1, 1);
    m_pCloseBtn = new QPushButton(bottom);
    m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    m_pCloseBtn->setFixedSize(96, 32);
    bottomGrid->addWidget(m_pCloseBtn, 0, 1, 1, 1);
    formGrid->addWidget(bottom, 2, 0, 1, 1);
    // Row 3 absorbs leftover height, so rows 0 to 2 stay at their sizes.
    formGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 1);
    retranslateUi(form);
}

void CVideoViewClass::retranslateUi(QWidget* form) {
    form->setWindowTitle(QApplication::translate("CVideoViewClass", "Form", nullptr));
    // setTitle replaces this text, and startPlay replaces both times below.
    m_pTitleLabel->setText(QApplication::translate("CVideoViewClass", "ChannelRKQ33T39", nullptr));
    m_pDownloadBtn->setText(QApplication::translate("CVideoViewClass", "Download", nullptr));
    m_pProcessTime->setText(QApplication::translate("CVideoViewClass", "00:02:00", nullptr));
    if (auto* separator = form->findChild<QLabel*>(QStringLiteral("m_pInterLabel")))
        separator->setText(QApplication::translate("CVideoViewClass", "/", nullptr));
    m_pEndTime->setText(QApplication::translate("CVideoViewClass", "00:04:00", nullptr));
    m_pCloseBtn->setText(QApplication::translate("CVideoViewClass", "Close", nullptr));
}

}  // namespace Ui

namespace {
// 2 GiB, 2147483648 bytes, is the free space onDownLoadBtn demands before a save; the ull suffix
// keeps the product in 64 bits, where int arithmetic would overflow.
const uint64_t kTwoGiB = 2ull * 1024 * 1024 * 1024;
// Used both as the save path handed to the downloader and as the sub-folder MakeSaveFolder makes
// under the download folder.
const char* const kSubFolder = "AlarmVideo";

// Only logs a failed connect with the file and the given line; the constructor carries on with
// that connection missing.
void ReportConnect(bool ok, int line) {
    if (!ok)
        ShareTools::debugMessage(QStringLiteral("connect failure! ") + QStringLiteral(__FILE__) + ":" +
                                 QString::number(line) + QStringLiteral(" in CVideoView::CVideoView"));
}
}  // namespace

CVideoView::CVideoView(QWidget* parent) : ziraz::BaseDialog(false, false, false, false, true, false, false, parent) {
    m_ui.setupUi(getSetupUiWidget());
    // The dialog's own title; this class's setTitle names the alarm in the
    // row above the picture.
    ziraz::BaseDialog::setTitle(tr("AlarmVideo"));
    FitToContent(m_ui.m_pDownloadBtn, 96, 32);
    FitToContent(m_ui.m_pCloseBtn, 96, 32);
    setBottomVisible(false);
    // Owned through a raw pointer and deleted by the destructor after Reset.
    m_pPlayback = new APT_QMR::CPlayBackInteraction();

    // The string-based SIGNAL/SLOT connects are checked only at run time, so each result is logged
    // with its own line.
    ReportConnect(connect(m_ui.m_pDownloadBtn, SIGNAL(clicked()), this, SLOT(onDownLoadBtn())), __LINE__);
    ReportConnect(connect(m_ui.m_pCloseBtn, SIGNAL(clicked()), this, SLOT(close())), __LINE__);
    ReportConnect(connect(m_ui.m_pPlayBtn, SIGNAL(clicked()), this, SLOT(onPlayStatus())), __LINE__);
    ReportConnect(connect(&m_playTimer, SIGNAL(timeout()), this, SLOT(onPlayStatusUpdateTimer())), __LINE__);
    ReportConnect(connect(m_ui.m_pPlaySlider, SIGNAL(sliderMoved(int)), this, SLOT(onSetSliderPlayTime(int))),
                  __LINE__);
    ReportConnect(connect(&m_checkTimer, SIGNAL(timeout()), this, SLOT(onDownLoadCheck())), __LINE__);
    ReportConnect(connect(&m_downloader, SIGNAL(DownloadSignal(int, int, int)), this,
                          SLOT(onPlaybackRemoteEvent(int, int, int))),
                  __LINE__);

    // Playback has not started yet, so the button first shows the play icon, replacing the pause
    // icon setupUi gave it.
    m_ui.m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_play.svg")));
    m_ui.m_pPlayBtn->setIconSize(QSize(24, 24));
    // A copy of these three icon paths is given to the warning dialog for too little disk space.
    m_iconPaths << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png")
                << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png")
                << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png");
    // The slider counts percent of the clip; the timer, SliderValueAt and onSetSliderPlayTime all
    // convert between it and recorder time.
    m_ui.m_pPlaySlider->setRange(0, 100);
    m_ui.m_pPlaySlider->setValue(0);
    // Nothing can be saved before startPlay, which enables the button.
    m_ui.m_pDownloadBtn->setEnabled(false);
}

CVideoView::~CVideoView() {
    // A save still running ends with the view (what it holds is kept, as
    // incomplete); its end is not told to a view half gone.
    m_downloader.StopDownload(true);
    m_playTimer.stop();
    m_checkTimer.stop();
    if (m_pPlayback) {
        m_pPlayback->Reset();
        delete m_pPlayback;
        m_pPlayback = nullptr;
    }
}

void CVideoView::setDownloadEnabled(bool enabled) { m_ui.m_pDownloadBtn->setEnabled(enabled); }

void CVideoView::setTitle(const QString& text) { m_ui.m_pTitleLabel->setText(text); }

// Splits the seconds into hours, minutes and seconds: 3725 gives 1, 2 and 5, so "01:02:05". A span
// of 24 hours or more, or a negative one, makes an invalid QTime, whose text is empty.
QString CVideoView::SpanText(time_t seconds) {
    const long long d = static_cast<long long>(seconds);
    const long long h = d / 3600;
    const long long m = (d - 3600 * h) / 60;
    const long long s = (d - 3600 * h) % 60;
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s)).toString(QStringLiteral("hh:mm:ss"));
}

// Needs setStartTime and setEndTime first: the total shown is m_tEnd - m_tStart, so 1000 and 1120
// give "00:02:00". It resets the end and jump flags, shows the pause icon and polls the played
// time every second.
void CVideoView::startPlay(time_t t) {
    m_pPlayback->StartPlayback(static_cast<QWidget*>(m_ui.m_pVideoPlayFrame), t);
    // The pictures take the place of the "NoVideo" sign.
    m_ui.m_pVideoPlayFrame->ui().m_pNoVideoContainerWidget->hide();
    m_bPlaying = true;
    m_bAtEnd = false;
    m_bAwaitJump = false;
    m_ui.m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_pause.svg")));
    m_ui.m_pPlayBtn->setIconSize(QSize(24, 24));
    m_playTimer.start(1000);
    m_ui.m_pPlaySlider->setValue(0);
    m_ui.m_pPlayBtn->setEnabled(true);
    m_ui.m_pPlaySlider->setEnabled(true);
    m_ui.m_pProcessTime->setText(QStringLiteral("00:00:00"));
    m_ui.m_pEndTime->setText(SpanText(m_tEnd - m_tStart));
    m_ui.m_pDownloadBtn->setEnabled(true);
}

// Otherwise it toggles between playing and paused, keeping the icon in step: the play icon shows
// while paused.
void CVideoView::onPlayStatus() {
    // At the end of the clip, Play shows it again from its beginning.
    if (m_bAtEnd) {
        replayFrom(m_tStart);
        return;
    }
    if (m_bPlaying) {
        m_bPlaying = false;
        m_ui.m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_play.svg")));
        m_pPlayback->Pause(true);
    } else {
        m_bPlaying = true;
        m_ui.m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_pause.svg")));
        m_pPlayback->Pause(false);
    }
    m_ui.m_pPlayBtn->setIconSize(QSize(24, 24));
}

// Called each second by m_playTimer. With start 1000, end 1120 and a played time of 1060, the
// slider goes to 50 and the elapsed time to "00:01:00".
void CVideoView::onPlayStatusUpdateTimer() {
    const time_t p = m_pPlayback->GetPlayedTime();
    // After a jump back, the time of the pictures before it is no end.
    if (m_bAwaitJump) {
        // Times past the end, left from before the jump, are skipped until one within the clip
        // arrives, so the jump is not taken for the end again.
        if (p > m_tEnd) return;
        m_bAwaitJump = false;
    }
    if (p > m_tEnd) {
        // The end of the clip: the last picture stays, paused; Play starts
        // the clip again and the slider still seeks.
        m_pPlayback->Pause(true);
        m_playTimer.stop();
        m_bPlaying = false;
        m_bAtEnd = true;
        // The slider and elapsed time show the whole clip, however far the played time went past
        // it.
        m_ui.m_pPlaySlider->setValue(100);
        m_ui.m_pProcessTime->setText(SpanText(m_tEnd - m_tStart));
        m_ui.m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_play.svg")));
        m_ui.m_pPlayBtn->setIconSize(QSize(24, 24));
        return;
    }
    // Nothing changes before the start or for a clip of zero length, which also keeps the division
    // below from dividing by zero.
    if (p <= m_tStart || m_tEnd == m_tStart) return;
    const double ratio = static_cast<double>(p - m_tStart) * 100.0 / static_cast<double>(m_tEnd - m_tStart);
    // The percent is cut down, not rounded: 49.9 puts the slider at 49.
    m_ui.m_pPlaySlider->setValue(static_cast<int>(static_cast<float>(ratio)));
    m_ui.m_pProcessTime->setText(SpanText(p - m_tStart));
}

void CVideoView::onSetSliderPlayTime(int iValue) {
    // Converts percent back to recorder time: with start 1000, end 1120 and a value of 25, the
    // seek goes to 1030.
    const double t = static_cast<double>(m_tEnd - m_tStart) * iValue / 100.0 + static_cast<double>(m_tStart);
    const time_t seek = static_cast<time_t>(t);
    // A computed time of exactly 0 is not sought.
    if (!m_pPlayback || seek == 0) return;
    // From the end of the clip a seek plays on from where it lands.
    if (m_bAtEnd) {
        replayFrom(seek);
        return;
    }
    m_pPlayback->SeekTo(seek);
}

// Clears the end flag first, then seeks and unpauses; if either call fails, the stream is opened
// again at t through startPlay.
void CVideoView::replayFrom(time_t t) {
    m_bAtEnd = false;
    if (!m_pPlayback->SeekTo(t) || !m_pPlayback->Pause(false)) {
        // The stream is gone: it is opened again.
        startPlay(t);
        // startPlay puts the slider at 0, so it is moved to t afterwards.
        m_ui.m_pPlaySlider->setValue(SliderValueAt(t));
        return;
    }
    // Marks the jump so the timer ignores played times past the end until the seek shows.
    m_bAwaitJump = true;
    m_bPlaying = true;
    m_ui.m_pPlayBtn->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_video_pause.svg")));
    m_ui.m_pPlayBtn->setIconSize(QSize(24, 24));
    m_ui.m_pPlaySlider->setValue(SliderValueAt(t));
    // A t before the start shows "00:00:00" rather than a negative span.
    m_ui.m_pProcessTime->setText(SpanText(std::max<time_t>(t - m_tStart, 0)));
    m_playTimer.start(1000);
}

// Returns 0 for an empty or reversed clip and for any t at or before the start, and at most 100;
// with start 1000 and end 1120, t = 1090 gives 75.
int CVideoView::SliderValueAt(time_t t) const {
    if (m_tEnd <= m_tStart || t <= m_tStart) return 0;
    return static_cast<int>(std::min<double>(100.0, double(t - m_tStart) * 100.0 / double(m_tEnd - m_tStart)));
}

// Its path is no longer used: the downloader names the file after the
// pictures it holds (SavedVideoName); only the folder it makes is.
QString CVideoView::prepareClipFile(time_t s, time_t e, const QString& channelText, int kind) {
    // Kind 1 makes no folder and gives an empty path.
    if (kind == 1) return QString();
    const std::string folder = MakeSaveFolder(SaveFolderSetting(SettingKey::DownloadSavePath, kSubFolder));
    if (folder.empty()) return QString();
    // A clip of that name from before stays: the downloader writes beside
    // it under a name of its own.
    return QString::fromLocal8Bit(folder.c_str()) +
           QString::fromStdString(SavedVideoName(channelText.toInt(), s, e) + kSavedVideoExtension);
}

// A span matches a file when either end falls inside the file or the span covers it whole: a file
// from 10:00 to 10:05 matches 09:58 to 10:01. Null entries are skipped; without a playback nothing
// matches.
bool CVideoView::hasFileInSpan(const QDateTime& a, const QDateTime& b) const {
    if (!m_pPlayback) return false;
    const std::vector<APT_QMR::CSingleFile*> files = m_pPlayback->GetFileList();
    for (const APT_QMR::CSingleFile* file : files) {
        if (!file) continue;
        const QDateTime fs = RecorderDateTime(file->StartTime);
        const QDateTime fe = RecorderDateTime(file->EndTime);
        if ((a >= fs && a <= fe) || (b >= fs && b <= fe) || (a <= fs && b >= fe)) return true;
    }
    return false;
}

// Checks and prepares in order: folder setting, at least 2 GiB free, disk kind and file naming,
// the span, its overlap with the recordings, and the parameters; a failing check returns before
// any job is started.
void CVideoView::onDownLoadBtn() {
    m_downloader.SetSavePath(QString::fromLatin1(kSubFolder));
    if (!m_pPlayback) return;
    // Disconnecting first leaves exactly one connection after repeated clicks, so each
    // DownloadFiles report calls onGetFiles once.
    disconnect(&m_downloader, SIGNAL(DownloadFiles(QString)), this, SLOT(onGetFiles(QString)));
    ReportConnect(connect(&m_downloader, SIGNAL(DownloadFiles(QString)), this, SLOT(onGetFiles(QString))),
                  __LINE__);
    QString folder;
    // With no download folder in the settings, the click does nothing.
    if (!CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder)) return;
    uint64_t freeBytes = 0;
    // A failed space query counts as too little space.
    if (!GetFreeDiskBytes(SaveDriveRoot(folder), &freeBytes, nullptr) || freeBytes < kTwoGiB) {
        ziraz::WarningDialog::showWarningDialog(2500, 2, tr("InsufficientDiskSpace"), this, nullptr, nullptr,
                                                QStringList(m_iconPaths), QSize(310, 120));
        return;
    }
    const APT_QMR::CChannel channel = m_pPlayback->GetChannel();
    m_downloader.SetDiskKind(channel.GetRbs() ? 1 : 0);
    {
        const std::vector<APT_QMR::CSingleFile*> files = m_pPlayback->GetFileList();
        // Without a chosen disk, the name parts come from the recordings' own disks; otherwise
        // every file gets the one part from the chosen disk's shown name, captured by value so it
        // outlives this block.
        if (m_diskName.isEmpty()) {
            m_downloader.SetNamePart(DiskNameParts({files.begin(), files.end()}));
        } else {
            const std::string part = DiskNamePart(m_diskName).toStdString();
            m_downloader.SetNamePart([part](const APT_QMR::CSingleFile&) { return part; });
        }
    }
    // The parameters are deleted here on each exit before SetParam accepts them; once accepted,
    // they are no longer deleted here.
    auto* param = new APT_QMR::CStreamDownloaderParam(channel.GetChannelNumber());
    const int number = channel.GetChannelNumber();
    // Channel 7 becomes "07"; 12 stays "12".
    const QString channelText = (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
    time_t s = m_tStart;
    time_t e = m_tEnd;
    // A span of zero length is widened to 3 seconds: start 1000 gives end 1003.
    if (s == e) e = s + 3;
    // Called only for the folder it makes; the path it returns is dropped.
    prepareClipFile(s, e, channelText, 0);
    if (!hasFileInSpan(RecorderDateTime(s), RecorderDateTime(e)) || s < 0 || s > e) {
        delete param;
        return;
    }
    if (!m_downloader.SetParam(param)) {
        delete param;  // refused: still the caller's
        return;
    }
    // A new job: setting m_bJobEnded to false lets its start reports disable the button, and the
    // notices are cleared so each file of this job is told once.
    m_bJobEnded = false;
    m_strDownloadedFile.clear();
    m_fileNotices.clear();
    // The check timer runs only when the download has started.
    if (m_downloader.DownloadByTime(m_pPlayback->GetFileList(), s, e)) m_checkTimer.start(1000);
}

// Keeps the latest file the downloader reports; noticeFile tells about it.
void CVideoView::onGetFiles(QString path) { m_strDownloadedFile = path; }

void CVideoView::notice(const QString& text, bool isPath) {
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(text, this, isPath, false, true);
}

// The two index arguments are unused. Stopped, AllDone, Failed and DiskSpaceLow end the job: they
// set m_bJobEnded, stop the check timer and enable the button again; FileIncomplete and FileDone
// only tell about the current file.
void CVideoView::onPlaybackRemoteEvent(int state, int, int) {
    // The start's own reports come through the downloader's queue and may
    // arrive after the end of a short job: a start of a job that is already
    // over leaves the button as the end left it; a missing path is taken
    // from the downloader.
    if (m_strDownloadedFile.isEmpty()) m_strDownloadedFile = m_downloader.CurrentFilePath();
    switch (state) {
    case APT_QMR::DownloadStarted:
    case APT_QMR::DownloadNextFile:
        if (!m_bJobEnded) m_ui.m_pDownloadBtn->setEnabled(false);
        break;
    case APT_QMR::DownloadStopped:
        m_bJobEnded = true;
        m_checkTimer.stop();
        noticeFile();
        m_ui.m_pDownloadBtn->setEnabled(true);
        break;
    case APT_QMR::DownloadFileIncomplete:
        noticeFile();
        break;
    case APT_QMR::DownloadAllDone:
        m_bJobEnded = true;
        m_checkTimer.stop();
        noticeFile();
        m_ui.m_pDownloadBtn->setEnabled(true);
        break;
    case APT_QMR::DownloadFailed:
        m_bJobEnded = true;
        m_checkTimer.stop();
        // A failure gives a message of its own instead of a file notice.
        notice(tr("DownloadException"), false);
        m_ui.m_pDownloadBtn->setEnabled(true);
        break;
    case APT_QMR::DownloadFileDone:
        noticeFile();
        break;
    case APT_QMR::DownloadDiskSpaceLow:
        m_bJobEnded = true;
        m_checkTimer.stop();
        ziraz::WarningDlg::ShowMessageInfo(tr("Error"), tr("InsufficientDiskSpace"), this);
        m_ui.m_pDownloadBtn->setEnabled(true);
        break;
    default:
        break;
    }
}

// The file's own report and the end of the job both name it: it is told
// once.
void CVideoView::noticeFile() {
    m_fileNotices.tell(this, m_strDownloadedFile, APT_QMR::CStreamDownloader::FileNotice(m_strDownloadedFile));
}

void CVideoView::onStopDownload() { m_downloader.StopDownload(false); }

// Runs each second while a job runs; with no download folder set, it returns at once.
void CVideoView::onDownLoadCheck() {
    QString folder;
    if (!CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder)) return;
    uint64_t freeBytes = 0;
    GetFreeDiskBytes(SaveDriveRoot(folder), &freeBytes, nullptr);
}
