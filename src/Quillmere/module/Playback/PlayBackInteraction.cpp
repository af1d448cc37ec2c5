// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/PlayBackInteraction.h"

#include <QDateTime>
#include <QDebug>

#include "ziraz/ziraz.h"
#include "storage/RecorderTime.h"
#include "storage/KelLogging.h"
#include "Playback/StreamDownloader.h"

namespace APT_QMR {

// The four signals of the player are passed on as this object's own; only the disk-space
// connection is checked, and a failure there is logged while construction goes on.
CPlayBackInteraction::CPlayBackInteraction() : QObject(nullptr) {
    RegisterVehicleDataTypes();
    if (!connect(&m_streamPlayer, &CStreamPlayer::signalDiskSpacelow, this, &CPlayBackInteraction::signalDiskSpaceLow)) {
        qCDebug(lcKelPlayback).noquote() << QString("connect failure! %1:%2 in %3").arg(__FILE__).arg(__LINE__).arg(Q_FUNC_INFO);
    }
    connect(&m_streamPlayer, &CStreamPlayer::signalVehInfo, this, &CPlayBackInteraction::signalVehInfo);
    connect(&m_streamPlayer, &CStreamPlayer::signalClipFinished, this, &CPlayBackInteraction::signalClipFinished);
    connect(&m_streamPlayer, &CStreamPlayer::signalPlayControl, this, &CPlayBackInteraction::signalPlayControl);
}

// The player is stopped before the channel files are freed; this object owns m_channelFiles, given
// to it through SetChannelFiles.
CPlayBackInteraction::~CPlayBackInteraction() {
    m_streamPlayer.Stop();
    delete m_channelFiles;
    m_channelFiles = nullptr;
}

// ---- channel and files ------------------------------------------------------------

void CPlayBackInteraction::SetChannel(CChannel channel) {
    // The window lock is taken before the list lock, the same order Reset uses; the player is
    // reset and the old channel's files dropped, so nothing of the previous channel can be played
    // for the new one.
    ZUN_Guard guard(m_windowMutex);
    m_streamPlayer.Reset();
    {
        ZUN_Guard list(m_listMutex);
        m_fileList.clear();
    }
    m_channel.SetChannelNumber(channel.GetChannelNumber());
    m_channel.SetDevice(channel.GetDevice());
    m_channel.SetRbs(channel.GetRbs());
}

CChannel CPlayBackInteraction::GetChannel() const { return m_channel; }

// Takes ownership of the files and frees the ones held before; passing the pointer already held
// does nothing, so it is not freed while still in use, and null just frees the old ones.
void CPlayBackInteraction::SetChannelFiles(ChannelFiles* files) {
    if (files == m_channelFiles) return;
    delete m_channelFiles;
    m_channelFiles = files;
}

time_t CPlayBackInteraction::GetSearchStartTime() const {
    // Without channel files there is no searched span, and -1 says so; otherwise the span starts
    // at midnight of the start day.
    if (!m_channelFiles) return -1;
    return RecorderTime(m_channelFiles->StartTime, QTime(0, 0, 0));
}

time_t CPlayBackInteraction::GetSearchEndTime() const {
    // The span ends at 23:59:59 of the end day, so that whole day is included.
    if (!m_channelFiles) return -1;
    return RecorderTime(m_channelFiles->EndTime, QTime(23, 59, 59));
}

std::vector<CSingleFile*> CPlayBackInteraction::GetFileList() const {
    // Hands back a copy of the list of pointers, taken under the lock; the records themselves stay
    // where they are.
    ZUN_Guard list(m_listMutex);
    return m_fileList;
}

void CPlayBackInteraction::SetFileList(std::vector<CSingleFile*> files) {
    ZUN_Guard list(m_listMutex);
    // After the swap the previous list is in the parameter and is dropped when the method returns.
    m_fileList.swap(files);
}

void CPlayBackInteraction::Reset() {
    ZUN_Guard guard(m_windowMutex);
    m_streamPlayer.Reset();
    ZUN_Guard list(m_listMutex);
    m_fileList.clear();
}

// ---- playing ------------------------------------------------------------------------------

bool CPlayBackInteraction::StartPlayback(void* window, time_t t) {
    // The state says playing from the start; every early return either sets it to open-failed or
    // leaves it to the player.
    m_streamPlayer.SetState(CStreamPlayer::StatePlaying);
    std::vector<CSingleFile*> channelList;
    {
        ZUN_Guard list(m_listMutex);
        if (m_fileList.empty()) {
            m_streamPlayer.SetState(CStreamPlayer::StateOpenFailed);
            qCDebug(lcKelPlayback, "CPlayBackInteraction-StartPlayback nofile");
            return false;
        }
        // Only files of the window's own channel are kept, and null entries are skipped; the list
        // lock is released before the player is stopped.
        for (CSingleFile* f : m_fileList)
            if (f && f->ChannelNumber == m_channel.GetChannelNumber()) channelList.push_back(f);
    }
    m_streamPlayer.Stop();
    // Cleared before the new start, so any failure below leaves the window marked as not playing.
    m_bPlaying = false;
    m_window = window;

    auto* record = new PlayWindow;
    record->hWnd = window;
    record->nChannel = m_channel.GetChannelNumber();
    // The player takes the record, also when it refuses it.
    if (!m_streamPlayer.SetWindow(record)) return false;
    if (!m_streamPlayer.SetFileList(channelList)) return false;
    m_streamPlayer.SetDiskKind(m_bRbs);

    if (m_streamPlayer.StartPlayByTime(t)) {
        m_bTimeInFile = m_streamPlayer.IsTimeInFile();
        m_streamPlayer.SetEndOfList(false);
        m_bPlaying = true;
        return true;
    }
    // The state is set to open-failed only while it still says playing, so a state the player set
    // on its own failure stays.
    if (m_streamPlayer.GetState() == CStreamPlayer::StatePlaying) m_streamPlayer.SetState(CStreamPlayer::StateOpenFailed);
    return false;
}

void CPlayBackInteraction::StopPlayback() {
    m_streamPlayer.Stop();
    m_bPlaying = false;
}

bool CPlayBackInteraction::SeekTo(time_t t) {
    // A clip running at a seek is ended and its path announced, and a new clip is begun at the
    // target time; if the seek fails, no new clip is begun.
    const bool clipping = m_streamPlayer.IsClipping();
    if (clipping) {
        m_streamPlayer.StopClip();
        const std::string path = m_streamPlayer.GetPlayer()->GetLastClipPath();
        if (!path.empty()) emit signalClipEndedBySeek(ziraz::ConvertToUnicode(path));
    }
    if (!m_streamPlayer.SeekTo(t)) return false;
    if (clipping) {
        const bool started = m_streamPlayer.StartClip(t);
        qCDebug(lcKelPlayback) << "CPlayBackInteraction::SeekTo StartClip" << started;
    }
    return true;
}

bool CPlayBackInteraction::Pause(bool on) {
    // The flags change only when the player took the pause, so a refused pause leaves them as they
    // were.
    if (!m_streamPlayer.Pause(on)) return false;
    m_bPause = on;
    m_bPlaying = !on;
    return true;
}

bool CPlayBackInteraction::Fast() { return FollowSpeedStep(m_streamPlayer.Fast()); }

int CPlayBackInteraction::SetSpeed(int step) {
    // The player returns how many steps it moved; 0 means nothing changed, so the play flags are
    // left alone.
    const int moved = m_streamPlayer.SetSpeed(step);
    if (moved != 0) FollowSpeedStep(true);
    return moved;
}

bool CPlayBackInteraction::Slow() { return FollowSpeedStep(m_streamPlayer.Slow()); }

// A speed step the port took also leaves pause and single frames: the window
// plays from then on (a key reaches Fast and Slow while the window is held),
// and its play mode says so.
bool CPlayBackInteraction::FollowSpeedStep(bool stepped) {
    // Without a step or an open file, the flags stay and the result is returned unchanged.
    if (!stepped || !m_streamPlayer.IsFileOpen()) return stepped;
    CPlayerInterface* player = m_streamPlayer.GetPlayer();
    if (!player->IsPaused() && !player->IsSingleFrame()) {
        m_bPause = false;
        m_bSingleFrame = false;
        m_bPlaying = true;
    }
    return stepped;
}

bool CPlayBackInteraction::OneByOne() {
    // A refused step clears only the single-frame flag; m_bPlaying keeps its value.
    if (m_streamPlayer.OneByOne()) {
        m_bSingleFrame = true;
        m_bPlaying = false;
        return true;
    }
    m_bSingleFrame = false;
    return false;
}

bool CPlayBackInteraction::OneByOneBack() {
    if (m_streamPlayer.OneByOneBack()) {
        m_bSingleFrame = true;
        m_bPlaying = false;
        return true;
    }
    m_bSingleFrame = false;
    return false;
}

bool CPlayBackInteraction::Resume() {
    // Pause and single-frame flags are cleared even when the player refuses to resume; only
    // m_bPlaying waits for success.
    m_bSingleFrame = false;
    m_bPause = false;
    if (!m_streamPlayer.Resume()) return false;
    m_bPlaying = true;
    return true;
}

bool CPlayBackInteraction::StartClip(time_t start) { return m_streamPlayer.StartClip(start); }

void CPlayBackInteraction::StopClip() { m_streamPlayer.StopClip(); }

bool CPlayBackInteraction::SetDisplayRegion(float left, float top, float right, float bottom) {
    // A new region zooms within the current one. An empty or inverted rectangle (left >= right or
    // top >= bottom) resets to the whole picture. For example, with the current span 0.25..0.75
    // across (w 0.5), left 0.5 and right 1.0 give 0.5..0.75.
    if ((left == right && top == bottom) || left - right >= 0 || top - bottom >= 0) {
        m_region[0] = 0.0f;
        m_region[1] = 0.0f;
        m_region[2] = 1.0f;
        m_region[3] = 1.0f;
    } else {
        const float w = m_region[2] - m_region[0];
        const float h = m_region[3] - m_region[1];
        const float l0 = m_region[0];
        const float t0 = m_region[1];
        m_region[0] = l0 + w * left;
        m_region[1] = t0 + h * top;
        m_region[2] = l0 + w * right;
        m_region[3] = t0 + h * bottom;
    }
    return m_streamPlayer.SetDisplayRegion(m_region[0], m_region[1], m_region[2], m_region[3]);
}

void CPlayBackInteraction::GetDisplayRegion(float region[4]) const {
    // The four values are left, top, right and bottom, as fractions of the picture.
    for (int i = 0; i < 4; ++i) region[i] = m_region[i];
}

bool CPlayBackInteraction::RefreshPlay() { return m_streamPlayer.RefreshPlay(); }

uint64_t CPlayBackInteraction::EstimateDownloadSize(time_t start, time_t end) {
    // What a download of the window's channel copies: its files as one
    // time line (a channel found on two disks counts once).
    std::vector<CSingleFile*> files;
    {
        ZUN_Guard list(m_listMutex);
        // A negative channel number takes the files of every channel.
        const int channel = m_channel.GetChannelNumber();
        for (CSingleFile* f : m_fileList)
            if (f && (channel < 0 || f->ChannelNumber == channel)) files.push_back(f);
    }
    return CStreamDownloader::EstimateFilesSize(files, start, end);
}

// The player turns the volume to half (32767) with the sound.
bool CPlayBackInteraction::PlaySound() { return m_streamPlayer.GetPlayer()->PlaySound(); }

bool CPlayBackInteraction::StopSound() { return m_streamPlayer.GetPlayer()->StopSound(); }

bool CPlayBackInteraction::SetVolume(uint16_t volume) { return m_streamPlayer.GetPlayer()->SetVolume(volume); }

bool CPlayBackInteraction::Capture() { return m_streamPlayer.Capture(); }

bool CPlayBackInteraction::SetDrawCallback(OSTRUM_DRAW_CB callback, void* user) {
    return m_streamPlayer.SetDrawCallback(callback, user);
}

// ---- what the views read -----------------------------------------------------------

CPlayBackInteraction::State CPlayBackInteraction::GetState() const {
    // Playing, paused and single frame come from this object's own flags; the rest is read from
    // the player on each call.
    State state;
    state.fileOpen = m_streamPlayer.IsFileOpen();
    state.playing = m_bPlaying;
    state.paused = m_bPause;
    state.singleFrame = m_bSingleFrame;
    state.speed = m_streamPlayer.GetSpeed();
    state.clipping = m_streamPlayer.IsClipping();
    state.soundOn = m_streamPlayer.GetPlayer()->IsSoundOn();
    state.volume = m_streamPlayer.GetPlayer()->GetVolume();
    state.playerState = m_streamPlayer.GetState();
    state.endOfList = m_streamPlayer.IsEndOfList();
    // Resting means the player holds a paused or single-frame picture, no clip is running, and the
    // player is waiting for a wake.
    state.resting = !state.clipping && (m_streamPlayer.GetPlayer()->IsPaused() || m_streamPlayer.GetPlayer()->IsSingleFrame()) &&
                    m_streamPlayer.IsWaitingForWake();
    return state;
}

time_t CPlayBackInteraction::GetPlayedTime() { return m_streamPlayer.GetPlayedTime(); }

std::shared_ptr<CSingleFile> CPlayBackInteraction::GetCurrentFile() { return m_streamPlayer.GetCurrentFile(); }

QString CPlayBackInteraction::GetLastClipPath() {
    // The player's path is a local 8-bit string and is decoded as such.
    return QString::fromLocal8Bit(m_streamPlayer.GetPlayer()->GetLastClipPath().c_str());
}

QString CPlayBackInteraction::GetCapturePath() {
    return QString::fromLocal8Bit(m_streamPlayer.GetPlayer()->GetCapturePath().c_str());
}

}  // namespace APT_QMR
