// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/StreamPlayer.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>
#include <tuple>
#include "storage/RecorderTime.h"
#include "storage/KelLogging.h"
#include "recstream/recstream.h"

namespace APT_QMR {

namespace {

constexpr int kHeaderSize = 40;
constexpr int kStartWaitMs = 5000;
constexpr int kPumpIntervalMs = 40;
constexpr int kPlayedOutPasses = 10;

const char* Now() {
    thread_local QByteArray text;
    text = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz").toLatin1();
    return text.constData();
}

}  // namespace

CStreamPlayer::CStreamPlayer() {
    RegisterVehicleDataTypes();
    m_source.SetCallback(&CStreamPlayer::DataCallback, this);
    connect(&m_player, &CPlayerInterface::signalVehInfo, this, &CStreamPlayer::onUpdateVehInfo);
    connect(&m_player, &CPlayerInterface::signalKeySecretState, this, &CStreamPlayer::onKeySecretState);
    connect(&m_player, &CPlayerInterface::signalClipFinished, this, &CStreamPlayer::signalClipFinished);
}

CStreamPlayer::~CStreamPlayer() {
    Stop();
    m_source.StopStream();   // before the player goes: no callback may reach it
    DestroyStartSem();
    delete m_window;
    m_window = nullptr;
}

// ---- set-up -------------------------------------------------------------------

bool CStreamPlayer::SetWindow(PlayWindow* window) {
    if (!window) return false;
    if (window == m_window) return window->hWnd && !IsFileOpen();   // already ours
    if (!window->hWnd || IsFileOpen()) {
        delete window;   // ownership passed with the call
        return false;
    }
    delete m_window;
    m_window = window;
    return true;
}

bool CStreamPlayer::SetFileList(std::vector<CSingleFile*> files) {
    if (IsFileOpen()) return false;
    // Each moment once: a channel found on two disks is not played twice.
    // Entries that add nothing stay as nulls, so the indexes are the
    // caller's.
    std::vector<std::unique_ptr<CSingleFile>> owned = OneTimeLine(files);
    std::vector<CSingleFile*> list;
    list.reserve(owned.size());
    for (const std::unique_ptr<CSingleFile>& f : owned) list.push_back(f.get());
    m_ownedFiles.swap(owned);
    m_fileList.swap(list);
    m_allFiles.clear();
    for (const CSingleFile* f : files)
        if (f) m_allFiles.emplace_back(new CSingleFile(*f));
    return true;
}

void CStreamPlayer::SetDiskKind(bool bareDisk) { m_source.SetDiskKind(bareDisk); }

bool CStreamPlayer::SetDrawCallback(OSTRUM_DRAW_CB callback, void* user) {
    if (callback == m_drawCallback && user == m_drawUser) return false;
    m_drawCallback = callback;
    m_drawUser = user;
    if (!callback || !m_player.IsStreamOpen()) return false;
    return m_player.RegisterDrawFun(callback, user);
}

bool CStreamPlayer::EnableSync() {
    ZUN_Guard guard(m_mutex);
    m_syncRequested = true;
    // A stream already playing joins now: a move inside a converted file
    // opens nothing, and a window left on a clock of its own would show its
    // own seconds beside the group's.
    if (m_player.IsStreamOpen() && !m_inSyncGroup) {
        m_player.AddToSyncGroup();
        m_inSyncGroup = true;
    }
    return true;
}

bool CStreamPlayer::DisableSync() {
    ZUN_Guard guard(m_mutex);
    if (m_inSyncGroup) m_player.LeaveSyncGroup();
    m_inSyncGroup = false;
    m_syncRequested = false;
    return true;
}

std::shared_ptr<CSingleFile> CStreamPlayer::GetCurrentFile() {
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_currentFile;
}

void CStreamPlayer::SetCurrentFile(std::shared_ptr<CSingleFile> file) {
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_currentFile = std::move(file);
}

// ---- data from the source ---------------------------------------------------------

void CStreamPlayer::DataCallback(int, int dataType, unsigned char* data, int length, void* user) {
    auto* self = static_cast<CStreamPlayer*>(user);
    if (!data || !self || length <= 0) return;
    if (dataType == 1) {
        self->OnHeader(data, length);
    } else if (dataType == 2) {
        if (!self->m_window) return;
        std::lock_guard<std::mutex> lock(self->m_gateLock);
        self->m_gate.Feed(data, static_cast<size_t>(length),
                          [self](uint8_t* bytes, size_t size) { return self->PassOn(bytes, size); });
    }
}

bool CStreamPlayer::PassOn(uint8_t* data, size_t size) {
    const uint8_t* pass = m_resume.Feed(data, &size);
    if (size > 0) m_player.InputData(pass, static_cast<uint32_t>(size));
    return true;   // a player that gave up its input takes nothing more, and no harm done
}

void CStreamPlayer::EndGate(uint64_t begun) {
    std::unique_lock<std::mutex> lock(m_gateLock, std::try_to_lock);
    if (!lock.owns_lock() || !m_gate.Open()) return;   // still being fed: the next pass ends it
    if (m_gateBegun != begun) return;                   // another recording came meanwhile
    m_gate.End([this](uint8_t* bytes, size_t size) { return PassOn(bytes, size); });
    // Nothing more comes of it: the player hands on its last picture now. It
    // would else keep it until half a second of the play clock had passed
    // with nothing new, and show it that late (late by more than a second,
    // at four times normal speed, it would be passed over).
    m_player.EndInput();
}

bool CStreamPlayer::OpenPlayer(const uint8_t* header, int length) {
    int speed = m_player.GetSpeed();
    if (!m_player.OpenStream(header, static_cast<uint32_t>(length), m_window->hWnd)) return false;
    PlayerOpened(speed);
    return true;
}

void CStreamPlayer::PlayerOpened(int speed) {
    if (m_syncRequested) {
        m_player.AddToSyncGroup();
        m_inSyncGroup = true;
    }
    m_player.RegisterDrawFun(m_drawCallback, m_drawUser);
    if (speed != 0) m_player.SetSpeed(speed);
}

bool CStreamPlayer::PlayConvertedFile(std::shared_ptr<CSingleFile>& file, bool noSeek) {
    m_player.SetStopInput(true);
    m_source.StopStream();
    const time_t start = noSeek ? -1 : static_cast<time_t>(file->StartTime);
    const int speed = m_player.GetSpeed();
    if (m_player.IsFileOpen() && m_player.GetPort() >= 0 && m_openedFile == file->FileName) {
        // The same file: only the position moves.
        if (!m_player.SeekFile(start < 0 ? 0 : start, true)) {
            if (m_clipping) StopClip();
            m_player.CloseStream();
            m_state = StateOpenFailed;
            return false;
        }
    } else {
        if (m_clipping) StopClip();   // no clip goes on into another file read by the library
        if (!m_player.OpenFile(file->FileName, m_window->hWnd, start)) {
            m_openedFile.clear();
            m_state = StateOpenFailed;
            return false;
        }
        m_openedFile = file->FileName;
        PlayerOpened(speed);
        // Going on with the time line: from the first frame after the last
        // one shown.
        if (m_resumeAfter != timeline::kNothingTaken &&
            !m_player.SeekFileAfter(m_resumeAfter / timeline::kTicksPerSecond * 1000 +
                                    m_resumeAfter % timeline::kTicksPerSecond / 90)) {
            m_player.CloseStream();
            m_openedFile.clear();
            m_state = StateOpenFailed;
            return false;
        }
    }
    m_endOfList = false;
    m_state = StatePlaying;
    return true;
}

void CStreamPlayer::OnHeader(const uint8_t* header, int length) {
    if (!m_window || length < kHeaderSize) return;
    std::lock_guard<std::mutex> lock(m_startLock);
    recstream::StreamHeader parsed{};
    const bool known = recstream::ParseHeader(header, static_cast<size_t>(length), &parsed);
    {
        std::lock_guard<std::mutex> gate(m_gateLock);
        // A recording that follows in the same stream: the one before it
        // ends here (its last pack goes on when whole). A start drops what
        // the stream before it left in the gate.
        if (m_startSem == -1) m_gate.End([this](uint8_t* bytes, size_t size) { return PassOn(bytes, size); });
        m_gate.ResetCounts();
        m_gate.Begin(known ? &parsed : nullptr);
        ++m_gateBegun;
    }
    // The recording a start opened goes on with the time line where it was
    // opened so; one that follows in the same stream is new throughout. It
    // is fed from its last key frame up to its first picture after the last
    // one shown, and the player shows nothing up to that one: the pictures
    // in between are decoded from that key frame, none is shown twice.
    const bool resuming = known && m_startSem != -1 && m_resumeAfter != timeline::kNothingTaken;
    m_resume.Begin(known ? parsed.startTime : 0, resuming ? m_resumeAfter : timeline::kNothingTaken, resuming);
    if (m_startSem != -1) {
        // A start waits for this header: open the player and let it go on,
        // whether or not the open worked (it checks the player).
        if (OpenPlayer(header, length) && resuming)
            m_player.ShowStreamAfter(m_resumeAfter / timeline::kTicksPerSecond * 1000 +
                                     m_resumeAfter % timeline::kTicksPerSecond / 90);
        qCDebug(lcKelPlayback) << "this:" << static_cast<void*>(this);
        ZUN_SemPost(m_startSem);
        return;
    }
    // A header in the middle of a stream: a new recording follows.
    if (!m_player.IsSameHeader(header)) OpenPlayer(header, length);
}

void CStreamPlayer::DestroyStartSem() {
    std::lock_guard<std::mutex> lock(m_startLock);
    if (m_startSem != -1) {
        ZUN_SemDestroy(m_startSem);
        m_startSem = -1;
    }
}

// ---- starting a file ------------------------------------------------------------------

bool CStreamPlayer::GetStreamAndPlayFile(std::shared_ptr<CSingleFile>& file, bool noSeek) {
    if (m_source.IsDirectRoute() && IsConvertedFile(file->FileName)) return PlayConvertedFile(file, noSeek);
    if (m_player.IsFileOpen()) {
        if (m_clipping) StopClip();   // a clip of a file ends with it
        m_player.CloseStream();
    }
    m_player.SetStopInput(true);   // a blocked input of the previous stream gives up
    m_player.ResetSourceBuffer();

    ZUN_SEM sem;
    {
        std::lock_guard<std::mutex> lock(m_startLock);
        if (m_startSem != -1) ZUN_SemDestroy(m_startSem);
        m_startSem = ZUN_SemCreate(0);
        sem = m_startSem;
    }
    if (sem == -1) return false;
    {
        // The recording's share ends where a pack clock leaves it past its
        // record's last second, as it does where one goes back: older data
        // of a file used again. Its start is judged by the stream header's
        // own (the file may be a copy moved to a later second).
        const int64_t end = file->EndTime >= file->StartTime ? static_cast<int64_t>(file->EndTime) : RecordingGate::kNoTime;
        std::lock_guard<std::mutex> gate(m_gateLock);
        m_gate.SetSpan(RecordingGate::kNoTime, end);
    }

    // A positioned start opens the stream held: it is moved before its first
    // block is read, so nothing that precedes the target reaches the player.
    const bool held = !noSeek;
    if (!m_source.StartStreamByFile(file, held)) {
        DestroyStartSem();
        m_state = StateOpenFailed;
        return false;
    }
    if (held) {
        qCDebug(lcKelPlayback, "DragStartSetPosByTime %s", Now());
        bool reset = false;
        bool ok = m_source.SetPosByTime(RecorderFields(static_cast<time_t>(file->StartTime)), &reset);
        if (reset) m_player.ResetSourceBuffer();
        qCDebug(lcKelPlayback, "DragEndSetPosByTime %s", Now());
        if (!ok) {
            DestroyStartSem();
            m_player.SetStopInput(true);
            m_source.StopStream();
            m_player.CloseStream();
            m_state = StateOpenFailed;
            return false;
        }
        m_source.ReleaseStream();
    }

    int waited = ZUN_SemTimedWait(sem, kStartWaitMs);
    DestroyStartSem();
    if (waited != 0) {
        qCDebug(lcKelPlayback) << "this:" << static_cast<void*>(this);
        m_player.SetStopInput(true);
        m_source.StopStream();
        m_player.CloseStream();
        return false;
    }
    if (!m_player.IsStreamOpen()) return false;
    m_endOfList = false;
    m_state = StatePlaying;
    return true;
}

bool CStreamPlayer::LocateFileAndPlay(time_t t) {
    qCDebug(lcKelPlayback, "DragStartPos %s", Now());
    FilePosition pos;
    if (!FindFileAtTime(pos, m_fileList, static_cast<int>(t)) || pos.index < 0 ||
        pos.index >= static_cast<int>(m_fileList.size()) || !m_fileList[static_cast<size_t>(pos.index)]) {
        qCDebug(lcKelPlayback, "StreamPlayer-FindFileAndPos failed");
        m_state = StateNoFile;
        return false;
    }
    m_timeInFile = IsTimeInFiles(m_fileList, static_cast<int>(t));
    qCDebug(lcKelPlayback, "DragEndPos %s", Now());

    const CSingleFile* found = m_fileList[static_cast<size_t>(pos.index)];
    std::shared_ptr<CSingleFile> file(found->clone(pos.time, -1));
    SetCurrentFile(file);
    m_entryEnd = static_cast<int64_t>(found->EndTime);
    m_entryFrom = static_cast<int64_t>(file->StartTime);
    m_fillTried.clear();
    m_resumeAfter = timeline::kNothingTaken;   // the time asked for is shown

    qCDebug(lcKelPlayback, "DragStartGetStreamAndPlayFile %s", Now());
    // The index names the file being played from before its first frame is
    // shown, as the current file does; a failed start clears it.
    m_currentIndex = pos.index;
    if (!GetStreamAndPlayFile(file, t == 0) && !StartFromAnotherCopy(*file, m_entryFrom)) {
        qCDebug(lcKelPlayback, "LocateFileAndPlay-GetStreamAndPlayFile-failed");
        return false;
    }
    qCDebug(lcKelPlayback, "DragEndGetStreamAndPlayFile %s", Now());
    m_sameTimeCount = 0;
    m_lastPlayedTime = -1;
    return true;
}

void CStreamPlayer::CloseAll() {
    if (m_clipping) StopClip();
    m_player.SetStopInput(true);
    m_player.CloseStream();
    m_source.StopStream();
    m_currentIndex = -1;
}

bool CStreamPlayer::StartPlayByTime(time_t t) {
    if (t < 0) return false;
    Stop();
    ZUN_Guard guard(m_mutex);
    if (LocateFileAndPlay(t)) {
        guard.Release();
        if (!Start()) {
            ZUN_Guard again(m_mutex);
            CloseAll();
            m_state = StateOpenFailed;
            return false;
        }
        m_endOfList = false;
        return true;
    }
    m_player.SetStopInput(true);
    m_player.CloseStream();
    m_source.StopStream();
    m_currentIndex = -1;
    return false;
}

bool CStreamPlayer::SeekTo(time_t t) {
    ZUN_Guard guard(m_mutex);
    if (!IsFileOpen() || t == -1) return false;
    Wake();
    if (LocateFileAndPlay(t)) {
        guard.Release();
        emit signalPlayControl();
        return true;
    }
    guard.Release();
    StopPump();
    ZUN_Guard again(m_mutex);
    CloseAll();
    return false;
}

void CStreamPlayer::StopPump() {
    // A pump handing on data waits for room in the player's buffer, which
    // a paused player never makes: it gives up first.
    m_player.SetStopInput(true);
    CBaseThread::Stop();
}

void CStreamPlayer::Stop() {
    if (IsFileOpen()) {
        if (m_inSyncGroup) {
            m_player.LeaveSyncGroup();
            m_inSyncGroup = false;
        }
        StopPump();
        CloseAll();
    } else {
        StopPump();   // joins a pump that ended by itself
    }
}

// ---- the pump -------------------------------------------------------------------------

bool CStreamPlayer::Loop() {
    // Read whole: the gate hands on the recording's last packs. Not under
    // the pump's lock: a paused player takes them only once it plays again,
    // and the controls and the time shown, which take that lock, go on
    // meanwhile (a pause there was once a GUI that never answered again).
    {
        bool readWhole;
        uint64_t begun;
        {
            ZUN_Guard guard(m_mutex);
            if (!IsFileOpen()) return false;
            readWhole = !m_player.IsFileOpen() && m_source.GetPos() == StorageOper::kPosEnd;
            begun = m_gateBegun;   // (the reading thread may hold the gate's lock, waiting for room)
        }
        if (readWhole) EndGate(begun);
    }
    ZUN_Guard guard(m_mutex);
    if (!IsFileOpen()) return false;
    // A file read by the player library has been read whole when the
    // library has nothing left to show.
    const bool libraryReads = m_player.IsFileOpen();
    const int pos = libraryReads ? StorageOper::kPosEnd : m_source.GetPos();
    const time_t played = GetPlayedTime();
    const uint32_t remain = m_player.GetSourceBufferRemain();
    const uint32_t frames = m_player.GetBufferValue(OSTRUM_BUF_FRAMES_LEFT);

    m_sameTimeCount = (played == m_lastPlayedTime) ? m_sameTimeCount + 1 : 0;
    m_lastPlayedTime = played;

    const bool playedOut =
        pos == StorageOper::kPosEnd && remain == 0 && frames == 0 && m_sameTimeCount >= kPlayedOutPasses;
    if (playedOut) {
        // A recording that ended before its entry's end: another disk's
        // recording of the channel may hold the rest.
        if (FillShortEntry(m_player.GetShownMs())) {
            m_sameTimeCount = 0;
            m_lastPlayedTime = -1;
            m_endOfList = false;
            guard.Release();
            WaitForWake(kPumpIntervalMs);
            return true;
        }
        // The next file of the list (gaps left by empty entries are skipped).
        size_t next = static_cast<size_t>(m_currentIndex.load()) + 1;
        while (next < m_fileList.size() && !m_fileList[next]) ++next;
        if (next < m_fileList.size()) {
            // The channel's time line goes on after the last frame shown: a
            // recording of another disk that overlaps the one played out
            // shows only what that did not.
            const std::shared_ptr<CSingleFile> ended = GetCurrentFile();
            const int64_t shownMs = LastTakenMs(m_player.GetShownMs());
            m_resumeAfter = ended && ended->ChannelNumber == m_fileList[next]->ChannelNumber && shownMs >= 0
                                ? shownMs / 1000 * timeline::kTicksPerSecond + shownMs % 1000 * 90
                                : timeline::kNothingTaken;
            // A copy of the entry: the current file never points into the list.
            std::shared_ptr<CSingleFile> file(m_fileList[next]->clone(static_cast<int>(m_fileList[next]->StartTime), -1));
            SetCurrentFile(file);
            m_currentIndex = static_cast<int>(next);
            m_entryEnd = static_cast<int64_t>(m_fileList[next]->EndTime);
            m_entryFrom = static_cast<int64_t>(m_fileList[next]->StartTime);
            m_fillTried.clear();
            if (GetStreamAndPlayFile(file, false)) {
                m_sameTimeCount = 0;
                m_lastPlayedTime = -1;
                m_endOfList = false;
                guard.Release();
                WaitForWake(kPumpIntervalMs);
                return true;
            }
            CloseAll();
            m_state = StateOpenFailed;
            return false;
        }
        CloseAll();
        m_endOfList = true;
        return false;
    }
    if (!libraryReads && m_source.GetPos() == StorageOper::kPosFailed) {
        CloseAll();
        m_state = StateReadFailed;
        return false;
    }
    // Held on a picture (paused or single frames) with nothing moving for
    // as long as it takes to find a file played out: nothing changes until
    // a control comes, which wakes the pump.
    const bool held = m_player.IsPaused() || m_player.IsSingleFrame();
    const bool still = held && m_sameTimeCount >= kPlayedOutPasses;
    guard.Release();
    WaitForWake(still ? -1 : kPumpIntervalMs);
    return true;
}

int64_t CStreamPlayer::LastTakenMs(int64_t shownMs) const {
    if (shownMs >= 0 || m_resumeAfter == timeline::kNothingTaken) return shownMs;
    return m_resumeAfter / timeline::kTicksPerSecond * 1000 + m_resumeAfter % timeline::kTicksPerSecond / 90;
}

bool CStreamPlayer::FillShortEntry(int64_t shownMs) {
    const std::shared_ptr<CSingleFile> ended = GetCurrentFile();
    if (!ended || m_entryEnd < 0) return false;
    const int64_t lastMs = LastTakenMs(shownMs);
    // Nothing taken yet since the entry was started: a copy that holds the
    // second it was started at plays from there.
    const bool nothingTaken = lastMs < 0;
    const int64_t shown = nothingTaken ? m_entryFrom : lastMs / 1000;
    if (shown < 0 || shown > m_entryEnd || (!nothingTaken && shown == m_entryEnd)) return false;
    m_fillTried.insert(CopyKey(*ended));
    for (;;) {
        // The copy that holds the second of the last frame taken and goes on
        // furthest (that holds the start's second, when nothing was taken).
        const CSingleFile* best =
            FurthestCopy(m_allFiles, ended->ChannelNumber, shown, nothingTaken ? shown - 1 : shown, m_fillTried);
        if (!best) return false;
        m_fillTried.insert(CopyKey(*best));
        qCDebug(lcKelPlayback, "CStreamPlayer::FillShortEntry %s of %s goes on after %lld ms", best->FileName.c_str(),
                best->DiskName.c_str(), static_cast<long long>(lastMs));
        // After the last frame taken, as the next recording of the line would.
        m_resumeAfter = nothingTaken ? timeline::kNothingTaken
                                     : lastMs / 1000 * timeline::kTicksPerSecond + lastMs % 1000 * 90;
        std::shared_ptr<CSingleFile> file(best->clone(static_cast<int>(shown), -1));
        SetCurrentFile(file);
        if (GetStreamAndPlayFile(file, false)) return true;
    }
}

bool CStreamPlayer::StartFromAnotherCopy(const CSingleFile& failed, int64_t from) {
    m_fillTried.insert(CopyKey(failed));
    for (;;) {
        const CSingleFile* copy = FurthestCopy(m_allFiles, failed.ChannelNumber, from, from - 1, m_fillTried);
        if (!copy) return false;
        m_fillTried.insert(CopyKey(*copy));
        qCDebug(lcKelPlayback, "CStreamPlayer::StartFromAnotherCopy %s of %s from %lld", copy->FileName.c_str(),
                copy->DiskName.c_str(), static_cast<long long>(from));
        std::shared_ptr<CSingleFile> file(copy->clone(static_cast<int>(from), -1));
        SetCurrentFile(file);
        if (GetStreamAndPlayFile(file, false)) return true;
    }
}

// ---- controls -------------------------------------------------------------------------

time_t CStreamPlayer::GetPlayedTime() {
    ZUN_Guard guard(m_mutex);
    if (!IsFileOpen()) return -1;
    return m_player.GetPlayedTime();
}

template <typename Result, typename Call>
Result CStreamPlayer::Control(Call call) {
    ZUN_Guard guard(m_mutex);
    Wake();
    const Result result = call(m_player);
    guard.Release();
    if (result) emit signalPlayControl();
    return result;
}

bool CStreamPlayer::Pause(bool on) {
    return Control<bool>([on](CPlayerInterface& player) { return player.Pause(on); });
}

bool CStreamPlayer::Fast() { return Control<bool>([](CPlayerInterface& player) { return player.Fast(); }); }

bool CStreamPlayer::Slow() { return Control<bool>([](CPlayerInterface& player) { return player.Slow(); }); }

bool CStreamPlayer::OneByOne() { return Control<bool>([](CPlayerInterface& player) { return player.OneByOne(); }); }

bool CStreamPlayer::OneByOneBack() {
    return Control<bool>([](CPlayerInterface& player) { return player.OneByOneBack(); });
}

bool CStreamPlayer::Resume() { return Control<bool>([](CPlayerInterface& player) { return player.Resume(); }); }

int CStreamPlayer::SetSpeed(int step) {
    return Control<int>([step](CPlayerInterface& player) { return player.SetSpeed(step); });
}

bool CStreamPlayer::RefreshPlay() { return m_player.RefreshPlay(); }

bool CStreamPlayer::GetPictureSize(int* width, int* height) { return m_player.GetPictureSize(width, height); }

bool CStreamPlayer::SetDisplayRegion(float left, float top, float right, float bottom) {
    bool ok = m_player.SetDisplayRegion(left, top, right, bottom);
    if (ok) {
        m_region[0] = left;
        m_region[1] = top;
        m_region[2] = right;
        m_region[3] = bottom;
    } else {
        std::memset(m_region, 0, sizeof(m_region));
    }
    return ok;
}

bool CStreamPlayer::Capture() { return m_player.Capture(GetCurrentFile()); }

CPlayerInterface::StreamReader CStreamPlayer::ClipReader() const {
    // The clip is read again once it stops, maybe after this player has
    // moved on or gone: the reader keeps its own copy of the channel's
    // files and of the route they are read by.
    auto files = std::make_shared<std::vector<std::shared_ptr<CSingleFile>>>();
    for (const CSingleFile* f : m_fileList)
        if (f) files->emplace_back(f->clone(static_cast<int>(f->StartTime), -1));
    const bool direct = m_source.IsDirectRoute();
    return [files, direct](time_t from, time_t to, int lead, const CPlayerInterface::StreamSink& sink) {
        return ReadRecordingSpan(*files, direct, from, to, lead, sink);
    };
}

bool CStreamPlayer::StartClip(time_t start) {
    if (m_clipping) return true;
    bool ok = m_player.StartClip(start, GetCurrentFile(), ClipReader());
    if (ok) m_clipping = true;
    return ok;
}

void CStreamPlayer::StopClip() {
    if (!m_clipping) return;
    m_player.StopClip();
    m_clipping = false;
}

// ---- slots --------------------------------------------------------------------------------

void CStreamPlayer::onUpdateVehInfo(VEH_META_INFO vehInfo) { emit signalVehInfo(vehInfo); }

void CStreamPlayer::onKeySecretState(int state) {
    if (state == 0) m_state = StateKeyMissing;
    else if (state == 1) m_state = StateKeyMismatch;
}

}  // namespace APT_QMR
