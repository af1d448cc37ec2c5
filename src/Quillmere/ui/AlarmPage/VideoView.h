// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm clip viewer: plays the recording around one alarm into a custom
// player frame, shows the progress, and saves the alarm's span as an .mp4
// file in the "AlarmVideo" sub-folder of the download folder.
#include <QList>
#include <QString>
#include <QTimer>

#include <ctime>

#include "Playback/StreamDownloader.h"
#include "common/SavedFileNotice.h"
#include "ziraz/dialogs.h"

class CCustomPlayerFrame;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace APT_QMR {
class CPlayBackInteraction;
}

namespace Ui {
class CVideoViewClass {
public:
    // The widgets the viewer works with; the bars, the control frame, the
    // "/" between the times and the layouts belong to the viewer through Qt
    // parenthood and keep their object names.
    QLabel* m_pTitleLabel = nullptr;
    QToolButton* m_pDownloadBtn = nullptr;
    CCustomPlayerFrame* m_pVideoPlayFrame = nullptr;
    QToolButton* m_pPlayBtn = nullptr;
    QLabel* m_pProcessTime = nullptr;
    QLabel* m_pEndTime = nullptr;
    QSlider* m_pPlaySlider = nullptr;
    QPushButton* m_pCloseBtn = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};
}  // namespace Ui

class CVideoView : public ziraz::BaseDialog {
    Q_OBJECT
public:
    explicit CVideoView(QWidget* parent = nullptr);
    ~CVideoView() override;

    void setDownloadEnabled(bool enabled);
    void setStartTime(time_t t) { m_tStart = t; }
    void setEndTime(time_t t) { m_tEnd = t; }
    void setTitle(const QString& text);
    // The disk the saved clip names (its shown name, "Disk 2 (F:)"), where
    // several disks are loaded; empty: named as the recordings' disks say.
    void setDiskName(const QString& shownName) { m_diskName = shownName; }
    void startPlay(time_t t);

    APT_QMR::CPlayBackInteraction* playback() const { return m_pPlayback; }
    APT_QMR::CStreamDownloader& downloader() { return m_downloader; }
    Ui::CVideoViewClass& ui() { return m_ui; }
    bool isPlaying() const { return m_bPlaying; }
    // The clip has been played to its end: its last picture shows, paused.
    bool isAtEnd() const { return m_bAtEnd; }
    QString downloadedFile() const { return m_strDownloadedFile; }
    QTimer& playStatusTimer() { return m_playTimer; }

    // "hh:mm:ss" of a span length in seconds.
    static QString SpanText(time_t seconds);
    // Output file of the span [s, e] of `channelText`: makes its folder and
    // gives its path (a file left under that name stays); empty for kind 1
    // and for a folder on no known drive. Only the folder is used now: the
    // downloader names the file after the pictures it holds.
    static QString prepareClipFile(time_t s, time_t e, const QString& channelText, int kind);

public slots:
    void onDownLoadBtn();
    void onPlayStatus();
    void onPlayStatusUpdateTimer();
    void onSetSliderPlayTime(int iValue);
    void onStopDownload();
    void onDownLoadCheck();
    void onGetFiles(QString path);
    void onPlaybackRemoteEvent(int state, int iLastIndex, int iTotalIndex);

private:
    bool hasFileInSpan(const QDateTime& a, const QDateTime& b) const;
    void notice(const QString& text, bool isPath);
    // The last output file, or what a stopped or cut-short one left.
    void noticeFile();
    // Plays on from `t` after the end of the clip.
    void replayFrom(time_t t);
    int SliderValueAt(time_t t) const;

    QString m_strDownloadedFile;
    QString m_diskName;
    SavedFileNotice m_fileNotices;
    QTimer m_playTimer;
    Ui::CVideoViewClass m_ui;
    APT_QMR::CPlayBackInteraction* m_pPlayback = nullptr;
    APT_QMR::CStreamDownloader m_downloader;
    bool m_bPlaying = false;
    bool m_bAtEnd = false;
    // A jump back has been asked for and not yet seen in the played time.
    bool m_bAwaitJump = false;
    time_t m_tStart = 0;
    time_t m_tEnd = 0;
    QList<QString> m_iconPaths;
    QTimer m_checkTimer;
    // The running job has reported its end (its start report may still come).
    bool m_bJobEnded = true;
};
