// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/StreamDownloader.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/CommonHelpers.h"
#include "storage/CodePage.h"
#include "storage/ErrorText.h"
#include "storage/KelLogging.h"
#include "storage/RecorderTime.h"
#include "storage/Settings.h"
#include "fallowin/mp4_container.h"
#include "wincompat/drives.h"

namespace APT_QMR {

namespace {

constexpr int kFirstDataWaitMs = 30000;
// A stream that delivers nothing for this long before its end has failed
// (a file that cannot be read may be opened and then stay silent).
constexpr uint64_t kStalledMs = 30000;
// While data come, the worker looks at the stream this often (its end, a
// failure, the space left). Once they stop coming, it sleeps until the next
// block wakes it, or for twice as long each time up to kQuietPassMaxMs (a
// stream may end, or fail, without a last block).
constexpr int kPassSleepMs = 20;
constexpr int kQuietPassMaxMs = 1000;
constexpr float kLowSpaceGiB = kDownloadMinFreeGiB;

void DeleteFile(const std::string& path) {
    if (!path.empty()) std::remove(path.c_str());
}

// Why a recording could not be opened, as far as its file tells (see
// CStreamDownloader::LastFailureError).
int RecordingFileError(const CSingleFile& file) {
    const std::string path = wincompat::MapPath(file.FileName);
    if (path.empty()) return -1;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

const char* const kExtension = kSavedVideoExtension;

// The recorder times, in milliseconds, of the first and the last picture of
// a converted file, as the player shows them; false when they cannot be read.
bool FilePictureMs(const std::string& path, int64_t* first, int64_t* last) {
    return fallowin::PictureSpan(wincompat::MapPath(path), first, last) == fallowin::Mp4Status::Ok && *first >= 0 &&
           *last >= *first;
}

// Cuts `source` to `to` into a new file claimed under `path` (or the next
// free name): from the key frame at or before the first picture at or after
// `from`; where `afterMs` is a time (not timeline::kNothingTaken), from the
// first key frame later than it instead, with only the pictures later than
// it (the recording goes on where the last one taken of its time line
// left off). Cut beside that name, then named after the pictures it holds
// (`nameOf` gives the path for the cut; empty: `path`) without replacing a
// file that another program or window saved meanwhile. Returns the name
// taken; empty when nothing was saved, with `*nothing` true when that is
// because the cut would hold no picture. `*lost` receives the pictures later
// than `afterMs` that could not go in for want of a key frame (known before
// `nameOf` is asked).
std::string CutIntoNewFile(const std::string& source, int64_t from, int64_t to, int64_t afterMs, const std::string& path,
                           const std::function<std::string(const std::string&)>& nameOf, bool* nothing,
                           uint32_t* lost) {
    *nothing = false;
    *lost = 0;
    int fd = -1;
    const std::string claimed = ClaimOutputPath(path, &fd);
    if (claimed.empty()) return std::string();
    ::close(fd);
    const std::string part = claimed + ".part";
    std::string taken;
    bool cut = false;
    const std::string mapped = wincompat::MapPath(source);
    if (afterMs == timeline::kNothingTaken) {
        cut = fallowin::CutContainerFile(mapped, from, to, part) == fallowin::Mp4Status::Ok;
    } else {
        const fallowin::Mp4Status status = fallowin::CutContainerFileAfter(mapped, afterMs, to, part, lost);
        cut = status == fallowin::Mp4Status::Ok;
        *nothing = status == fallowin::Mp4Status::NoFrame;
    }
    if (cut) {
        const std::string named = nameOf(part);
        taken = MoveToFreeOutputPath(part, named.empty() ? claimed : named);
    }
    if (taken.empty()) DeleteFile(part);
    return taken;
}

}  // namespace

// ---- parameter -------------------------------------------------------------------------

CStreamDownloaderParam::CStreamDownloaderParam() : Id(-1), ChannelNumber(-1) {}

CStreamDownloaderParam::CStreamDownloaderParam(int channelNumber) : Id(-1), ChannelNumber(channelNumber) {}

CStreamDownloaderParam::~CStreamDownloaderParam() = default;

// ---- set-up ------------------------------------------------------------------------------

CStreamDownloader::CStreamDownloader() : QObject(nullptr) {
    m_source.SetCallback(&CStreamDownloader::OnSourceData, this);
}

CStreamDownloader::~CStreamDownloader() {
    // Posted events die with the object: this last one is emitted at once.
    StopRunning(DownloadFailed, false);
    {
        ZUN_Guard guard(m_mutex);
        m_paramSet = false;
    }
    DestroyStartSem();
    delete m_param;
    m_param = nullptr;
    m_source.StopStream();
    m_writer.Close();
}

void CStreamDownloader::SetDiskKind(uint8_t bareDisk) { m_diskKind = bareDisk; }

void CStreamDownloader::SetDownLoadFileType(int type) { m_fileType = type; }

void CStreamDownloader::SetClipMode(bool on) { m_clipMode = on; }

void CStreamDownloader::SetSavePath(const QString& subFolder) { m_subFolder = subFolder; }

void CStreamDownloader::SetNamePart(std::function<std::string(const CSingleFile&)> part) {
    m_namePartOf = std::move(part);
}

bool CStreamDownloader::SetParam(CStreamDownloaderParam* param) {
    ZUN_Guard guard(m_mutex);
    if (IsDownloading()) return false;
    if (param != m_param) delete m_param;
    m_param = param;
    m_paramSet = true;
    return true;
}

uint32_t CStreamDownloader::GetTotalProgress() const {
    const uint64_t done = m_bytesDone.load();
    const uint64_t total = m_bytesTotal.load();
    if (done == total && total != 0) return 100;
    if (total == 0) return 0;
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total) + 0.5;
    if (percent >= 100.0) return 99;
    return static_cast<uint32_t>(percent);
}

QString CStreamDownloader::CurrentFilePath() const {
    ZUN_Guard guard(m_mutex);
    return LocalToUnicode(m_fullPath.c_str(), false);
}

bool CStreamDownloader::IsIncompleteFile(const QString& path) {
    static const QRegularExpression kIncomplete(QStringLiteral("%1( \\(\\d+\\))?\\.mp4$")
                                                    .arg(QRegularExpression::escape(QLatin1String(kPartialMarker))));
    return kIncomplete.match(QFileInfo(path).fileName()).hasMatch();
}

QString CStreamDownloader::FileNotice(const QString& path) {
    if (path.isEmpty()) return tr("The download is incomplete: nothing complete was saved.");
    if (IsIncompleteFile(path)) return tr("The download is incomplete. What was saved up to its end: %1").arg(path);
    return path;
}

QString CStreamDownloader::DiskFullKeptText() { return tr("Disk full, incomplete file kept"); }

QString CStreamDownloader::FailureText(DownloadFailure failure, int error, bool folderHasRoom) {
    switch (failure) {
    case FailureOutputNotWritable:
        return tr("folder not writable");
    case FailureRecordingUnreadable: {
        // A recording that is there but cannot be read says so, with why.
        if (error < 0 || error == ENOENT || error == ENOTDIR) return tr("recording missing");
        if (error == 0) return tr("recording cannot be read");
        QString why;
        if (error == EACCES || error == EPERM) why = tr("permission denied");
        else if (error == EIO) why = tr("read error");
        else why = SystemErrorText(error);
        return tr("recording cannot be read: %1").arg(why);
    }
    case FailureDiskSpaceLow:
        return tr("disk full");
    case FailureOutputWrite:
        // A write the drive refused for another reason than room says why.
        if (error == EIO) return tr("write error");
        if (error > 0 && error != ENOSPC && error != EDQUOT && error != EACCES && error != EPERM && error != EROFS)
            return tr("write error: %1").arg(SystemErrorText(error));
        // Writing stopped: for want of space, or the folder took no more.
        return folderHasRoom ? tr("folder not writable") : tr("disk full");
    default:
        return QString();
    }
}

uint64_t CStreamDownloader::EstimateFilesSize(const std::vector<CSingleFile*>& files, time_t start, time_t end) {
    uint64_t sum = 0;
    // What is copied: each moment once (see DownloadByTime).
    const std::vector<std::unique_ptr<CSingleFile>> line = OneTimeLine(files);
    for (size_t i = 0; i < line.size(); ++i) {
        const CSingleFile* f = line[i].get();
        if (!f) continue;
        const time_t fs = f->StartTime;
        const time_t fe = f->EndTime;
        if (!(fe >= start && fs <= end)) continue;   // whole seconds, both ends included
        const bool whole = fs == static_cast<time_t>(files[i]->StartTime);
        if (whole && fs >= start && fe <= end) {
            sum += f->FileSize;
            continue;
        }
        // The share of the entry's own length that lies in the span.
        const time_t from = std::max(start, fs);
        const time_t to = std::min(end, fe);
        const double length = static_cast<double>(fe - static_cast<time_t>(files[i]->StartTime) + 1);
        if (length <= 0 || to < from) continue;
        sum += static_cast<uint64_t>(static_cast<double>(f->FileSize) * static_cast<double>(to - from + 1) / length + 0.5);
    }
    return sum;
}

// ---- the first-data semaphore ------------------------------------------------------------

bool CStreamDownloader::CreateStartSem() {
    std::lock_guard<std::mutex> lock(m_semLock);
    if (m_startSem != -1) ZUN_SemDestroy(m_startSem);
    m_startSem = ZUN_SemCreate(0);
    return m_startSem != -1;
}

void CStreamDownloader::DestroyStartSem() {
    std::lock_guard<std::mutex> lock(m_semLock);
    if (m_startSem != -1) {
        ZUN_SemDestroy(m_startSem);
        m_startSem = -1;
    }
}

// ---- data ------------------------------------------------------------------------------------

void CStreamDownloader::OnSourceData(int, int dataType, unsigned char* data, int length, void* user) {
    auto* self = static_cast<CStreamDownloader*>(user);
    if (!self) return;
    if (!data || length <= 0) {
        // The stream's end (or a failure) as the source reports it: the
        // worker goes on at once.
        self->Wake();
        return;
    }
    self->WriteData(dataType, data, static_cast<uint32_t>(length));
    // A worker that waits for data is woken by the first block.
    if (self->m_wakeOnData.load(std::memory_order_relaxed) && self->m_wakeOnData.exchange(false)) self->Wake();
}

void CStreamDownloader::WriteData(int dataType, uint8_t* data, uint32_t size) {
    if (dataType == 1) {
        // The first header starts the file; on a span file the header of a
        // later recording joins that recording on.
        m_writer.WriteHeader(data, size);
        m_taskBegun = true;
        m_bytesDone += size;
        m_bytesFile += size;
        m_lastDataMs = ZUN_MonotonicMs();
        std::lock_guard<std::mutex> lock(m_semLock);
        if (m_startSem != -1) ZUN_SemPost(m_startSem);
    } else if (dataType == 2) {
        // The source's block is handed on where it lies: the source has no
        // more use for it.
        m_writer.WriteInPlace(data, size);
        m_bytesDone += size;
        m_bytesFile += size;
        m_lastDataMs = ZUN_MonotonicMs();
    }
}

void CStreamDownloader::EndRecording() {
    m_source.StopStream();
    // The writer has seen the recording whole: what of it is whole, and
    // where it really ends, is known now.
    m_writer.EndRecording();
    m_fileFrames = m_writer.FramesWritten();
    m_fileFirstMs = m_writer.FirstFrameMs();
    m_fileLastMs = m_writer.LastFrameMs();
    // A recording that brought no header of its own brought nothing.
    m_taskLastTime = m_taskBegun.load() ? m_writer.RecordingLastTime() : -1;
    const int64_t taken = m_taskBegun.load() ? m_writer.RecordingLastTaken() : timeline::kNothingTaken;
    if (m_byTime && m_openTask && taken != timeline::kNothingTaken) {
        int64_t& line = m_lineTaken.emplace(m_openTask->ChannelNumber, taken).first->second;
        line = std::max(line, taken);
        // The name's extra part stands only where every recording the file
        // holds gives the same: a copy of another disk joined on to fill a
        // gap takes it away.
        if (!m_namePart.empty() && m_namePartOf && m_namePartOf(*m_openTask) != m_namePart) {
            qCDebug(lcKelPlayback, "CStreamDownloader::EndRecording %s of %s is joined on: the name gives no disk",
                    m_openTask->FileName.c_str(), m_openTask->DiskName.c_str());
            m_namePart.clear();
        }
    }
    // Going on where an earlier recording left off, it had no key frame
    // right after the last moment taken: the moments up to its next one are
    // missing from the file, which is then not whole.
    if (m_byTime && m_taskBegun.load() && m_writer.RecordingLostOnResume() > 0) {
        qCDebug(lcKelPlayback, "CStreamDownloader::EndRecording %llu pictures of %s after the last moment taken "
                               "wait for a key frame: a gap",
                static_cast<unsigned long long>(m_writer.RecordingLostOnResume()),
                m_openTask ? m_openTask->FileName.c_str() : "");
        m_fileShort = true;
    }
}

// ---- output files ------------------------------------------------------------------------------

bool CStreamDownloader::StartFileTask(const std::shared_ptr<CSingleFile>& task, bool keepExisting, bool) {
    if (!task) {
        m_fullPath.clear();   // no file of this task exists
        m_failure = FailureRecordingUnreadable;
        return false;
    }
    // A span's file is claimed under the span's name; the recordings after
    // its first are joined onto it while it stays open (NextFileInSpan).
    // Finished, it is named after the pictures it holds (FinishFile).
    if (!NameOutputFile(task, keepExisting)) return false;
    qCDebug(lcKelPlayback, "Create file path:%s", m_fullPath.c_str());
    if (!m_writer.Open(m_fullPath, false)) {
        qCDebug(lcKelPlayback) << "CStreamDownloader::StartFileTask open file failed";
        m_failure = FailureOutputNotWritable;
        m_fullPath.clear();   // nothing was made under that name
        return false;
    }
    // Another program or window may have claimed the name since it was
    // found free: the writer then took the next one.
    SetOutputPath(m_writer.Path());
    // By time, a recording joined on may go on inside the last second the
    // one before it holds: the writer lets it start at its key frame there.
    m_writer.SetHandOver(m_byTime);
    m_lowAtOpen = IsDiskSpaceLow(kLowSpaceGiB, -1, LocalToUnicode(m_folder.c_str(), false));
    return OpenTask(task);
}

std::string CStreamDownloader::OutputName(time_t first, time_t last, const char* marker) const {
    return SavedVideoName(m_nameChannel, first, last, m_nameCode, m_namePart, marker);
}

bool CStreamDownloader::NameOutputFile(const std::shared_ptr<CSingleFile>& task, bool spanName) {
    const time_t from = spanName ? m_spanStart : static_cast<time_t>(task->StartTime);
    const time_t to = spanName ? m_spanEnd : static_cast<time_t>(task->EndTime);
    m_nameChannel = task->ChannelNumber;
    m_nameStart = from;
    m_nameEnd = to;
    m_nameCode.clear();
    if (m_fileType == 1) {
        char code[16];
        std::snprintf(code, sizeof code, "%04d", task->SubFileType);
        m_nameCode = code;
    }
    // A span's file may join recordings of several disks: it has the part
    // only when every recording of the span gives the same.
    m_namePart.clear();
    if (m_namePartOf && !spanName) {
        m_namePart = m_namePartOf(*task);
    } else if (m_namePartOf) {
        bool first = true;
        for (int i = SpanIndexAfter(-1); i >= 0; i = SpanIndexAfter(i)) {
            const std::string part = m_namePartOf(*m_tasks[static_cast<size_t>(i)]);
            if (first) m_namePart = part;
            else if (part != m_namePart) m_namePart.clear();
            first = false;
            if (m_namePart.empty()) break;
        }
    }

    SettingKey key = m_fileType == 1 ? SettingKey::EvidenceVideoSavePath : SettingKey::DownloadSavePath;
    if (m_clipMode) key = SettingKey::ClipSavePath;
    // From here on the folder is this machine's: every name below is made,
    // written, reported and removed as it is.
    const std::string folder = MakeSaveFolder(SaveFolderSetting(key, m_subFolder));
    if (folder.empty()) {
        qCDebug(lcKelPlayback, "CStreamDownloader::NameOutputFile the save folder is on no known drive");
        m_failure = FailureOutputNotWritable;
        m_fullPath.clear();
        return false;
    }

    m_folder = folder;
    // A file of that name, from this download or any other, stays.
    m_fullPath = FreeOutputPath(folder, OutputName(m_nameStart, m_nameEnd, ""), kExtension);
    m_fileName = m_fullPath.substr(folder.size());
    m_fileFrames = 0;
    m_fileFirstMs = -1;
    m_fileLastMs = -1;
    m_fileShort = false;
    m_fileOutOfSpace = false;
    m_fileWriteError = 0;
    return true;
}

bool CStreamDownloader::OpenTask(const std::shared_ptr<CSingleFile>& task, bool joined) {
    m_taskLastTime = -1;
    m_taskBegun = false;
    // A time the recording carries outside the span it is read for is damage.
    m_writer.SetSpan(static_cast<int64_t>(task->StartTime), static_cast<int64_t>(task->EndTime));
    // By time, the recording goes on with its channel's time line: where an
    // earlier one (of another disk) left off inside the second this one is
    // read from, what that one held is not taken again.
    const auto line = m_lineTaken.find(task->ChannelNumber);
    m_writer.SetResumeAfter(m_byTime && line != m_lineTaken.end() ? line->second : timeline::kNothingTaken);
    m_source.SetDiskKind(m_diskKind != 0);
    m_lastDataMs = ZUN_MonotonicMs();
    m_openTask = task;
    if (!m_source.StartStreamByTime(m_openTask)) {
        qCDebug(lcKelPlayback, "CStreamDownloader::OpenTask the recording %s could not be opened",
                task->FileName.c_str());
        m_failure = FailureRecordingUnreadable;
        m_failureError = RecordingFileError(*task);
        // A recording joined onto a span's file leaves what the file holds;
        // a new file is removed before it ever had a name.
        if (!joined) {
            m_writer.Abandon();
            m_fullPath.clear();
        }
        return false;
    }
    return true;
}

void CStreamDownloader::RemoveOutputFile() {
    if (!m_fullPath.empty()) DeleteFile(m_fullPath);
    // Only once: the name may be another's file a moment later.
    m_fullPath.clear();
}

void CStreamDownloader::SetOutputPath(const std::string& path) {
    m_fullPath = path;
    m_fileName = path.size() > m_folder.size() ? path.substr(m_folder.size()) : path;
}

std::string CStreamDownloader::HeldName(const char* marker) const {
    const int64_t first = m_fileFirstMs.load();
    const int64_t last = m_fileLastMs.load();
    if (first >= 0 && last >= first)
        return OutputName(static_cast<time_t>(first / 1000), static_cast<time_t>(last / 1000), marker);
    // A stream whose times are not known keeps the name it was opened
    // under; an incomplete one has nothing to be named after.
    return *marker ? std::string() : OutputName(m_nameStart, m_nameEnd, marker);
}

bool CStreamDownloader::CloseOutput(const std::string& stem) {
    if (m_writer.Close(stem.empty() ? std::string() : m_folder + stem + kExtension)) {
        SetOutputPath(m_writer.Path());
        return true;
    }
    // The writer removed what it wrote; the name is none of ours.
    m_fullPath.clear();
    return false;
}

bool CStreamDownloader::FinishFile(bool complete) {
    EndRecording();
    if (!m_writer.IsOpen()) return false;
    // Every byte to the file first: a write that failed (a full drive) left
    // the file short of what it was given. What reached the disk whole is
    // then kept as an incomplete file, named after the pictures it really
    // holds.
    m_writer.WriteOut();
    if (m_writer.HasFailed()) {
        complete = false;
        m_fileOutOfSpace = m_writer.OutOfSpace();
        if (!m_fileOutOfSpace) m_fileWriteError = m_writer.WriteError() > 0 ? m_writer.WriteError() : -1;
        uint64_t frames = 0;
        int64_t first = -1, last = -1;
        if (m_writer.KeepWhole(&frames, &first, &last)) {
            m_fileFrames = frames;
            m_fileFirstMs = first;
            m_fileLastMs = last;
        } else {
            m_fileFrames = 0;
        }
    }
    // The name says what the file holds: the seconds of its first and its
    // last picture, whatever span was asked for. It is given as the file is
    // finished, never replacing a file (" (1)"... where one has it).
    if (complete) {
        if (CloseOutput(HeldName(""))) return true;
        qCDebug(lcKelPlayback) << "CStreamDownloader::FinishFile the file could not be finished";
        return false;
    }
    // Kept only with a whole frame in it.
    const std::string partial = m_fileFrames.load() == 0 ? std::string() : HeldName(kPartialMarker);
    if (partial.empty()) {
        // Removed before it ever had a name.
        m_writer.Abandon();
        m_fullPath.clear();
        return false;
    }
    if (!CloseOutput(partial)) {
        qCDebug(lcKelPlayback) << "CStreamDownloader::FinishFile the incomplete file could not be finished";
        return false;
    }
    return true;
}

bool CStreamDownloader::OpenTaskReachedItsEnd() {
    const int64_t last = m_taskLastTime.load();
    // Nothing to judge the stream by: no record, or a stream without times.
    if (!m_openTask || last == RecordingGate::kNoTime) return true;
    // By time, the task may have been filled from other recordings: it is
    // judged by all of them against its own end.
    const int64_t reached = m_byTime ? std::max(last, m_slotLast) : last;
    const int64_t end = std::max<int64_t>(m_openTask->EndTime, m_byTime ? m_slotEnd : -1);
    // The last whole pack lies in the last second of the recording (its end
    // time is that second or the one after it).
    return reached >= 0 && reached + 1 >= end;
}

void CStreamDownloader::ClearTasks() {
    m_tasks.clear();
    m_currentTask.reset();
}

void CStreamDownloader::EndTasks() {
    m_lastIndex = m_taskIndex.load();
    m_taskIndex = -1;
    ClearTasks();
}

int CStreamDownloader::SpanIndexAfter(int index) const {
    // In the time line's order, whatever order the list came in.
    const auto at = index < 0 ? m_lineOrder.begin() : std::find(m_lineOrder.begin(), m_lineOrder.end(), index);
    for (auto it = index < 0 ? at : at == m_lineOrder.end() ? at : at + 1; it != m_lineOrder.end(); ++it) {
        const int i = *it;
        if (i < 0 || i >= TaskCount()) continue;
        const std::shared_ptr<CSingleFile>& f = m_tasks[static_cast<size_t>(i)];
        if (!f) continue;
        const time_t fs = f->StartTime;
        const time_t fe = f->EndTime;
        // The record and the span both give whole seconds, both ends
        // included: a recording whose last second is the span's first, or
        // whose first second is the span's last, holds a part of it.
        if (fe >= m_spanStart && fs <= m_spanEnd) return i;
    }
    return -1;
}

bool CStreamDownloader::FindFileInSpan(int after) {
    const int i = SpanIndexAfter(after);
    if (i < 0) return false;
    const std::shared_ptr<CSingleFile>& f = m_tasks[static_cast<size_t>(i)];
    const time_t fs = f->StartTime;
    const time_t fe = f->EndTime;
    if (fs >= m_spanStart && fe <= m_spanEnd) {
        m_currentTask = f;
    } else {
        m_currentTask.reset(f->clone(static_cast<int>(std::max(fs, m_spanStart)), static_cast<int>(std::min(fe, m_spanEnd))));
    }
    m_taskIndex = i;
    m_slotEnd = static_cast<int64_t>(m_currentTask->EndTime);
    m_slotLast = -1;
    m_fillTried.clear();
    return true;
}

bool CStreamDownloader::OpenFillForShortTask() {
    if (!m_byTime || !m_openTask || m_slotEnd < 0) return false;
    const int64_t last = m_taskLastTime.load();
    if (last == RecordingGate::kNoTime) return false;   // a stream without times is judged by nothing
    m_slotLast = std::max(m_slotLast, last);
    // Its last pack lies in the second its record ends with: nothing to fill.
    // (A record may give the second after it; another disk's copy then adds
    // nothing, but the recording is whole, OpenTaskReachedItsEnd.)
    if (m_slotLast >= m_slotEnd) return false;
    return OpenFill(true);
}

int64_t CStreamDownloader::CopyReachMs(const CSingleFile& copy) {
    const std::string key = CopyKey(copy);
    const auto known = m_copyReachMs.find(key);
    if (known != m_copyReachMs.end()) return known->second;
    const int64_t reach = m_diskKind != 0 && IsConvertedFile(copy.FileName) ? -1 : RecordedUntilMs(copy);
    m_copyReachMs.emplace(key, reach);
    return reach;
}

bool CStreamDownloader::OpenFill(bool join, bool* afterGapOut) {
    if (afterGapOut) *afterGapOut = false;
    if (!m_byTime || !m_openTask || m_slotEnd < 0) return false;
    m_fillTried.insert(CopyKey(*m_openTask));
    // The rest goes on from the second of the last pack taken (the readers
    // pass over what of it was taken, TimeLineResume.h); nothing taken yet:
    // from where the task began.
    const int64_t from = m_slotLast >= 0 ? m_slotLast : static_cast<int64_t>(m_openTask->StartTime);
    // A copy holds that second and goes on past the last one taken (or, with
    // nothing taken, past the second before it).
    const int64_t after = m_slotLast >= 0 ? m_slotLast : from - 1;
    const int channel = m_openTask->ChannelNumber;
    for (;;) {
        // The copy that really holds most after the last picture taken; one
        // that adds nothing is followed by the next (the writer keeps the
        // last seconds held for it).
        const CSingleFile* best = FurthestHeldCopy(m_lineFiles, channel, from, after, m_fillTried,
                                                   [this](const CSingleFile& f) { return CopyReachMs(f); });
        // No copy holds that second: the moments after the gap, from the copy
        // that begins first.
        const bool afterGap = !best;
        if (afterGap) best = NextCopyAfter(m_lineFiles, channel, from, m_slotEnd, m_fillTried);
        if (!best) return false;
        m_fillTried.insert(CopyKey(*best));
        const int64_t begin = afterGap ? static_cast<int64_t>(best->StartTime) : from;
        const int64_t to = std::min<int64_t>(m_slotEnd, best->EndTime);
        std::shared_ptr<CSingleFile> fill(best->clone(static_cast<int>(begin), static_cast<int>(to)));
        qCDebug(lcKelPlayback, "CStreamDownloader::OpenFill %s of %s goes on from %lld%s", fill->FileName.c_str(),
                fill->DiskName.c_str(), static_cast<long long>(begin), afterGap ? " after a gap" : "");
        const bool opened = join ? OpenTask(fill, true) : StartFileTask(fill, m_fileType == 0, m_fileType == 0);
        if (opened) {
            // The moments before it are missing: the file is not whole.
            if (afterGap) m_fileShort = true;
            if (afterGapOut) *afterGapOut = afterGap;
            return true;
        }
        if (m_failure.load() != FailureRecordingUnreadable) return false;
        m_failure = FailureNone;
    }
}

// ---- starting and stopping -----------------------------------------------------------------------

void CStreamDownloader::PostSignal(int code, int lastIndex, int count) {
    QMetaObject::invokeMethod(
        this, [this, code, lastIndex, count] { emit DownloadSignal(code, lastIndex, count); }, Qt::QueuedConnection);
}

void CStreamDownloader::PostPath(const QString& path) {
    QMetaObject::invokeMethod(this, [this, path] { emit DownloadFiles(path); }, Qt::QueuedConnection);
}

void CStreamDownloader::StopRunning(int code, bool post) {
    CBaseThread::Stop();
    ZUN_Guard guard(m_mutex);
    ++m_generation;
    m_failure = FailureNone;
    m_failureError = -1;
    m_fileOutOfSpace = false;
    m_fileWriteError = 0;
    if (m_taskIndex.load() == -1) return;
    // Stopped before its end: the file is incomplete.
    FinishFile(false);
    EndTasks();
    const int last = m_lastIndex;
    const QString path = LocalToUnicode(m_fullPath.c_str(), false);
    guard.Release();
    if (post) {
        PostPath(path);
        PostSignal(code, last, 0);
    } else {
        emit DownloadFiles(path);
        emit DownloadSignal(code, last, 0);
    }
}

void CStreamDownloader::StopDownload(bool failed) { StopRunning(failed ? DownloadFailed : DownloadStopped, true); }

bool CStreamDownloader::DownloadByFile(std::vector<CSingleFile*> files, std::vector<int> positions,
                                       std::vector<int> resume) {
    // A refused call leaves a running download alone.
    if (!ArgumentsAccepted(!files.empty() && positions.size() == resume.size())) return false;
    StopRunning(DownloadStopped, true);
    ZUN_Guard guard(m_mutex);
    m_bytesFile = 0;
    if (!m_paramSet) return false;

    ClearTasks();
    m_leftOut = -1;
    m_leftOutFile.reset();
    uint64_t total = 0;
    for (CSingleFile* f : files) {
        m_tasks.emplace_back(f ? new CSingleFile(*f) : nullptr);
        if (f) total += f->FileSize;
    }
    m_lastIndex = -1;
    m_taskIndex = 0;
    m_bytesDone = 0;
    m_bytesTotal = total;
    m_byTime = false;
    m_cutting = false;
    m_lineTaken.clear();

    if (!CreateStartSem()) {
        m_taskIndex = -1;
        ClearTasks();
        return false;
    }
    m_currentTask = m_tasks[0];
    if (!StartFileTask(m_currentTask, false, false)) {
        DestroyStartSem();
        ClearTasks();
        m_taskIndex = -1;
        return false;
    }
    return LaunchAfterFirstData(guard, "CStreamDownloader::DownloadByFile", true);
}

bool CStreamDownloader::ArgumentsAccepted(bool argumentsValid) const {
    ZUN_Guard guard(m_mutex);
    return argumentsValid && m_paramSet;
}

bool CStreamDownloader::DownloadByTime(std::vector<CSingleFile*> files, time_t start, time_t end) {
    if (!ArgumentsAccepted(!files.empty() && start >= 0 && start <= end)) return false;
    StopRunning(DownloadStopped, true);
    ZUN_Guard guard(m_mutex);
    m_bytesFile = 0;
    if (!m_paramSet) return false;

    ClearTasks();
    m_leftOut = -1;
    m_leftOutFile.reset();
    // Each moment once: where recordings of a channel overlap (found on two
    // disks), the later one adds only what the earlier did not hold.
    for (std::unique_ptr<CSingleFile>& f : OneTimeLine(files)) m_tasks.emplace_back(std::move(f));
    // The recordings are taken in the time line's order (by start; of two
    // that start together the longer first; else in the list's order), so
    // the disks' order in the list changes nothing.
    m_lineOrder.clear();
    for (size_t i = 0; i < files.size(); ++i) m_lineOrder.push_back(static_cast<int>(i));
    std::stable_sort(m_lineOrder.begin(), m_lineOrder.end(), [&files](int a, int b) {
        const CSingleFile* fa = files[static_cast<size_t>(a)];
        const CSingleFile* fb = files[static_cast<size_t>(b)];
        if (!fa || !fb) return fa && !fb;
        if (fa->StartTime != fb->StartTime) return fa->StartTime < fb->StartTime;
        return fa->EndTime > fb->EndTime;
    });
    m_lineFiles.clear();
    for (CSingleFile* f : files)
        if (f) m_lineFiles.emplace_back(new CSingleFile(*f));
    m_spanStart = start;
    m_spanEnd = end;
    m_lastIndex = -1;
    m_taskIndex = 0;
    m_bytesDone = 0;
    m_bytesTotal = EstimateFilesSize(files, start, end);
    m_byTime = true;
    m_lineTaken.clear();
    m_cutLastMs.clear();
    m_cutsSaved = 0;
    m_copyReachMs.clear();

    if (!FindFileInSpan(-1)) {
        m_taskIndex = -1;
        ClearTasks();
        return false;
    }
    // Recordings converted before (.mp4 files read straight from a folder)
    // hold no recorder stream to copy: the worker cuts each one's part of
    // the span out of it, into a file of its own (CutPass).
    m_cutting = m_diskKind != 0 && IsConvertedFile(m_currentTask->FileName);
    if (m_cutting) {
        const uint32_t generation = ++m_generation;
        const int count = TaskCount();
        guard.Release();
        PostSignal(DownloadStarted, -1, count);
        if (m_generation.load() == generation && IsDownloading() && !CBaseThread::Start()) StopRunning(DownloadFailed, true);
        return true;
    }
    if (!CreateStartSem()) {
        m_taskIndex = -1;
        ClearTasks();
        return false;
    }
    // The first recording of the span that can be opened, or another disk's
    // copy of its moments; those that cannot are left out (the span starts
    // with the next one).
    const int opened = OpenInSpan(-1, false);
    if (opened <= 0) {
        if (opened < 0) {
            m_leftOut = -1;   // not for want of recordings
            m_leftOutFile.reset();
        } else {
            m_failure = FailureRecordingUnreadable;
        }
        DestroyStartSem();
        m_taskIndex = -1;
        ClearTasks();
        return false;
    }
    return LaunchAfterFirstData(guard, "CStreamDownloader::DownloadByTime", false);
}

bool CStreamDownloader::LaunchAfterFirstData(ZUN_Guard& guard, const char* caller, bool announceFirstFile) {
    const ZUN_SEM sem = m_startSem;
    const bool gotData = ZUN_SemTimedWait(sem, kFirstDataWaitMs) == 0;
    DestroyStartSem();
    if (!gotData) {
        qCDebug(lcKelPlayback) << caller << "no data";
        m_failure = FailureRecordingUnreadable;
        FinishFile(false);   // no whole frame: removed
        EndTasks();
        return false;
    }

    const uint32_t generation = ++m_generation;
    const int last = m_lastIndex;
    const int count = TaskCount();
    const QString path = CurrentFilePath();
    guard.Release();
    // Posted before the worker starts: the worker's events reach the pages
    // after them.
    PostPath(path);
    if (announceFirstFile) PostSignal(DownloadNextFile, last, count);
    PostSignal(DownloadStarted, last, count);
    if (m_generation.load() == generation && IsDownloading() && !CBaseThread::Start()) StopRunning(DownloadFailed, true);
    return true;
}

// ---- the worker ------------------------------------------------------------------------------------

bool CStreamDownloader::EmitUnlocked(int code, int lastIndex, int count) {
    const uint32_t generation = m_generation.load();
    m_mutex.Unlock();
    emit DownloadSignal(code, lastIndex, count);
    m_mutex.Lock();
    return m_generation.load() == generation;
}

bool CStreamDownloader::EmitPathUnlocked() {
    const uint32_t generation = m_generation.load();
    const QString path = CurrentFilePath();
    m_mutex.Unlock();
    emit DownloadFiles(path);
    m_mutex.Lock();
    return m_generation.load() == generation;
}

bool CStreamDownloader::EndAllDone() {
    if (m_leftOut >= 0) return EndLeftOut();
    m_taskIndex = -1;
    ClearTasks();
    m_bytesDone = m_bytesTotal.load();
    ++m_generation;
    EmitUnlocked(DownloadAllDone, m_lastIndex, 0);
    return false;
}

bool CStreamDownloader::EndCutsWith(int code, int index, int count) {
    m_fullPath.clear();   // a cut that did not end leaves nothing behind
    EndTasks();
    ++m_generation;
    m_mutex.Unlock();
    emit DownloadFiles(QString());
    emit DownloadSignal(code, index, count);
    m_mutex.Lock();
    return false;
}

bool CStreamDownloader::EndWritingWith(ZUN_Guard& guard, DownloadFailure failure, int code, int index) {
    m_failure = failure;
    if (failure == FailureOutputWrite) m_failureError = m_writer.WriteError() > 0 ? m_writer.WriteError() : -1;
    const int count = TaskCount();
    FinishFile(false);
    m_fileOutOfSpace = false;
    m_fileWriteError = 0;
    EndTasks();
    ++m_generation;
    const QString path = LocalToUnicode(m_fullPath.c_str(), false);
    guard.Release();
    emit DownloadFiles(path);
    emit DownloadSignal(code, index, count);
    return false;
}

bool CStreamDownloader::CutPass() {
    const int index = m_taskIndex.load();
    const int count = TaskCount();
    const std::shared_ptr<CSingleFile> task = m_currentTask;
    m_lastIndex = index;
    bool saved = false;
    bool nothingToCut = false;   // the cut would hold no picture: no file, no failure
    uint32_t lost = 0;           // pictures of the cut's span that wait for a key frame
    bool gapAfter = false;       // the next recording of the channel cannot go on after the cut
    if (!task || !IsConvertedFile(task->FileName)) {
        m_failure = FailureRecordingUnreadable;
    } else if (NameOutputFile(task, false)) {
        if (IsDiskSpaceLow(kLowSpaceGiB, -1, LocalToUnicode(m_folder.c_str(), false))) {
            m_failure = FailureDiskSpaceLow;
            return EndCutsWith(DownloadDiskSpaceLow, index, count);
        }
        // The pictures from the key frame at or before the span's first
        // second to its last, copied as they are, on the recorder's clock.
        const int64_t from = int64_t(task->StartTime) * 1000;
        const int64_t to = int64_t(task->EndTime) * 1000 + 999;   // the span's last second is whole in it
        // Where an earlier recording of the channel (of another disk) was cut
        // already, this one goes on after its last picture: the time line
        // hands it on from the last second that one holds, which both may
        // hold (OneTimeLine). Its cut starts with its first key frame later
        // than that picture, as its stream would be read (TimeLineResume.h).
        const auto line = m_cutLastMs.find(task->ChannelNumber);
        const int64_t after = line != m_cutLastMs.end() ? line->second : timeline::kNothingTaken;
        // Else the cut starts with the key frame at or before the span's
        // first second, which may lie in an earlier one. Either way its name
        // says where its pictures begin and end.
        // Pictures between the last one taken and the cut's first key frame
        // cannot be decoded: such a cut is not whole, and its name says so.
        int64_t lastMs = timeline::kNothingTaken;
        bool nothing = false;
        const std::string taken = CutIntoNewFile(
            task->FileName, from, to, after, m_fullPath,
            [this, &lastMs, &lost, &gapAfter, &task, &from, after, index](const std::string& cut) {
                int64_t first = -1, last = -1;
                if (!FilePictureMs(cut, &first, &last)) return std::string();
                // Where the next recording of the channel goes on (HandOverCut):
                // this cut may end before that one's key frame, or lack what
                // follows it.
                const int64_t endMs = HandOverCut(index, *task, first, last, &gapAfter);
                if (endMs >= 0) {
                    uint32_t shorter = 0;
                    const std::string source = wincompat::MapPath(task->FileName);
                    bool recut = (after == timeline::kNothingTaken
                                      ? fallowin::CutContainerFile(source, from, endMs, cut)
                                      : fallowin::CutContainerFileAfter(source, after, endMs, cut, &shorter)) ==
                                 fallowin::Mp4Status::Ok;
                    recut = recut && FilePictureMs(cut, &first, &last);
                    if (!recut) return std::string();
                    if (after != timeline::kNothingTaken) lost = shorter;
                }
                lastMs = last;
                return m_folder + OutputName(static_cast<time_t>(first / 1000), static_cast<time_t>(last / 1000),
                                             lost > 0 || gapAfter ? kPartialMarker : "") +
                       kExtension;
            },
            &nothing, &lost);
        m_fullPath.clear();
        saved = !taken.empty();
        if (saved) {
            SetOutputPath(taken);
            ++m_cutsSaved;
            if (lastMs != timeline::kNothingTaken) {
                int64_t& cutLast = m_cutLastMs.emplace(task->ChannelNumber, lastMs).first->second;
                cutLast = std::max(cutLast, lastMs);
            }
        } else if (nothing) {
            nothingToCut = true;
            // Every picture of its part of the span was taken from the
            // earlier recording, or could not be decoded without those: it
            // adds nothing, and no file is saved for it.
            qCDebug(lcKelPlayback, "CStreamDownloader::CutPass %s adds nothing after the earlier recording",
                    task->FileName.c_str());
        } else {
            qCDebug(lcKelPlayback, "CStreamDownloader::CutPass %s could not be cut", task->FileName.c_str());
            m_failure = FailureRecordingUnreadable;
        }
    }
    if (!saved && !nothingToCut) return EndCutsWith(DownloadFailed, index, count);
    if (saved) {
        if (!EmitPathUnlocked()) return false;
        if (lost > 0)
            qCDebug(lcKelPlayback, "CStreamDownloader::CutPass %u pictures of %s after the last one taken wait for a "
                                   "key frame: a gap",
                    lost, task->FileName.c_str());
        if (gapAfter)
            qCDebug(lcKelPlayback, "CStreamDownloader::CutPass the recording after %s holds no key frame to go on "
                                   "from: a gap after it",
                    task->FileName.c_str());
        if (!EmitUnlocked(lost > 0 || gapAfter ? DownloadFileIncomplete : DownloadFileDone, index, count)) return false;
    }
    if (!FindFileInSpan(index)) {
        if (m_cutsSaved == 0) {
            // Nothing of the span was saved.
            m_failure = FailureRecordingUnreadable;
            return EndCutsWith(DownloadFailed, index, count);
        }
        return EndAllDone();
    }
    return true;
}

int64_t CStreamDownloader::HandOverCut(int index, const CSingleFile& task, int64_t firstMs, int64_t lastMs,
                                       bool* gapAfter) const {
    *gapAfter = false;
    constexpr int64_t none = -1;
    // The next recording of the channel in the span.
    for (int i = SpanIndexAfter(index); i >= 0; i = SpanIndexAfter(i)) {
        const CSingleFile& next = *m_tasks[static_cast<size_t>(i)];
        if (next.ChannelNumber != task.ChannelNumber) continue;
        if (!IsConvertedFile(next.FileName)) return none;
        const int64_t to = int64_t(std::min<time_t>(static_cast<time_t>(next.EndTime), m_spanEnd)) * 1000 + 999;
        int64_t key = INT64_MIN;
        bool keyAfter = false;
        // No picture after this cut's last one: it adds nothing. (One that
        // cannot be read fails its own cut.)
        if (fallowin::ResumeKeyFrame(wincompat::MapPath(next.FileName), lastMs, to, &key, &keyAfter) !=
            fallowin::Mp4Status::Ok)
            return none;
        const int64_t keyMs = key != INT64_MIN ? key : -1;
        if (keyMs > lastMs) return none;   // it goes on at its key frame right after this cut
        if (keyMs > firstMs) {
            // It starts at its key frame inside this cut, which then ends
            // before that key frame's time: nothing is lost, nothing held twice.
            qCDebug(lcKelPlayback, "CStreamDownloader::HandOverCut %s goes on from its key frame %lld ms before the "
                                   "last picture of %s, which ends before it",
                    next.FileName.c_str(), static_cast<long long>(lastMs - keyMs), task.FileName.c_str());
            return keyMs - 1;
        }
        // Its key frame lies before this cut's first picture (or none comes
        // before its pictures): it goes on at its first key frame after this
        // cut, the pictures before which are missing (its own cut says so);
        // without one, it adds nothing and they are missing after this cut.
        *gapAfter = !keyAfter;
        return none;
    }
    return none;
}

bool CStreamDownloader::LoopPass() {
    ZUN_Guard guard(m_mutex);
    ++m_workerPasses;
    if (m_taskIndex.load() == -1) return false;
    if (m_cutting) return CutPass();

    // The drive that is written to, whatever folder setting chose it.
    const int pos = m_source.GetPos();
    if (IsDiskSpaceLow(kLowSpaceGiB, -1, LocalToUnicode(m_folder.c_str(), false))) {
        // A recording read to its end while the drive fell below the floor
        // is whole: its file is finished as such, only what follows is not
        // started. (A file begun below the floor ends at the first look.)
        if (!m_lowAtOpen && !m_writer.HasFailed() && (pos == StorageOper::kPosEnd || OpenTaskReadWhole()))
            return EndWholeAtLowSpace(guard);
        return EndWritingWith(guard, FailureDiskSpaceLow, DownloadDiskSpaceLow, m_lastIndex + 1);
    }
    // The drive filled up under the file: the batch ends there (code 6, as
    // at the floor); what is whole of the file is kept.
    if (m_writer.HasFailed() && m_writer.OutOfSpace())
        return EndWritingWith(guard, FailureDiskSpaceLow, DownloadDiskSpaceLow, m_taskIndex.load());

    if (pos == StorageOper::kPosEnd) return m_byTime ? NextFileInSpan() : NextFile();
    const uint64_t lastData = m_lastDataMs.load();
    const uint64_t now = ZUN_MonotonicMs();
    const bool stalled = pos != StorageOper::kPosEnd && now > lastData && now - lastData > kStalledMs;
    if (pos == StorageOper::kPosFailed || m_writer.HasFailed() || stalled) {
        if (m_lastIndex == -1) m_lastIndex = 0;
        return EndWritingWith(guard, m_writer.HasFailed() ? FailureOutputWrite : FailureRecordingUnreadable,
                              DownloadFailed, m_taskIndex.load());
    }
    // Nothing to do until the stream moves on. While its data come, the
    // next look is due soon; while a read takes its time, the worker sleeps
    // until a block comes (or longer and longer, for an end or a failure
    // that comes without one).
    const uint64_t written = m_bytesDone.load();
    const bool flowing = written != m_bytesSeen;
    m_bytesSeen = written;
    m_quietMs = flowing ? kPassSleepMs : std::min(std::max(m_quietMs, kPassSleepMs) * 2, kQuietPassMaxMs);
    const int waitMs = m_quietMs;
    guard.Release();
    m_wakeOnData = !flowing;
    WaitForWake(waitMs);
    m_wakeOnData = false;
    return true;
}

bool CStreamDownloader::OpenTaskReadWhole() const {
    // By file the recording is read from its first byte: all of them in
    // means all of it was read. A span's part has no such count.
    return !m_byTime && m_openTask && m_openTask->FileSize > 0 && m_bytesFile.load() >= m_openTask->FileSize;
}

bool CStreamDownloader::EndWholeAtLowSpace(ZUN_Guard& guard) {
    const int done = m_taskIndex.load();
    if (m_byTime) {
        // A span's file is whole only with its last recording in.
        if (SpanIndexAfter(done) >= 0) return EndWritingWith(guard, FailureDiskSpaceLow, DownloadDiskSpaceLow, done);
        return NextFileInSpan();
    }
    if (done + 1 >= TaskCount()) return NextFile();   // nothing follows: the download is done
    EndRecording();
    const bool whole = OpenTaskReachedItsEnd();
    const bool finished = FinishFile(whole);
    m_lastIndex = done;
    if (!ReportFinishedFile(whole, finished)) return false;
    // The next file is not started: the drive is below the floor.
    m_failure = FailureDiskSpaceLow;
    const int count = TaskCount();
    EndTasks();
    ++m_generation;
    guard.Release();
    emit DownloadSignal(DownloadDiskSpaceLow, done + 1, count);
    return false;
}

bool CStreamDownloader::EndWithKeptFile(int code) {
    // The file kept is named before the download ends with `code`.
    const int index = m_lastIndex;
    const int count = TaskCount();
    const QString path = CurrentFilePath();
    EndTasks();
    ++m_generation;
    m_mutex.Unlock();
    emit DownloadFiles(path);
    emit DownloadSignal(code, index, count);
    m_mutex.Lock();
    return false;
}

bool CStreamDownloader::ReportFinishedFile(bool whole, bool finished) {
    if (m_fileOutOfSpace) {
        // The drive filled up as the file was finished: what is whole of it
        // is kept (FinishFile), and the download ends as at the floor.
        m_fileOutOfSpace = false;
        m_failure = FailureDiskSpaceLow;
        return EndWithKeptFile(DownloadDiskSpaceLow);
    }
    if (m_fileWriteError != 0) {
        // A write into the file failed (not for want of room) as it was
        // finished: it is no finished file, whatever it was read from. What
        // reached the disk whole is kept as an incomplete file (FinishFile)
        // and named; the download ends as at any failed write.
        m_failure = FailureOutputWrite;
        m_failureError = m_fileWriteError;
        m_fileWriteError = 0;
        return EndWithKeptFile(DownloadFailed);
    }
    if (whole && !finished) {
        // A file that could not be written completely is no finished file.
        m_failure = FailureOutputWrite;
        const int count = TaskCount();
        EndTasks();
        ++m_generation;
        EmitUnlocked(DownloadFailed, m_lastIndex, count);
        return false;
    }
    if (!EmitPathUnlocked()) return false;
    if (!EmitUnlocked(whole ? DownloadFileDone : DownloadFileIncomplete, m_lastIndex, TaskCount())) return false;
    m_bytesFile = 0;
    return true;
}

bool CStreamDownloader::NextFile() {
    EndRecording();
    const bool whole = OpenTaskReachedItsEnd();
    const bool finished = FinishFile(whole);
    m_lastIndex = m_taskIndex.load();
    if (!ReportFinishedFile(whole, finished)) return false;

    const int next = m_taskIndex.load() + 1;
    if (next >= TaskCount()) {
        return EndAllDone();
    }
    m_taskIndex = next;
    m_currentTask = m_tasks[static_cast<size_t>(next)];
    if (StartFileTask(m_currentTask, false, false)) {
        if (!EmitPathUnlocked()) return false;
        return EmitUnlocked(DownloadNextFile, m_lastIndex, TaskCount());
    }
    return NextFileFailed();
}

bool CStreamDownloader::NextFileFailed() {
    RemoveOutputFile();   // nothing of a file that could not be opened stays
    m_fullPath.clear();
    // The task that could not be opened is the one reported.
    m_lastIndex = m_taskIndex.load();
    m_taskIndex = -1;
    ClearTasks();
    ++m_generation;
    const int failed = m_lastIndex;
    m_mutex.Unlock();
    emit DownloadFiles(QString());
    emit DownloadSignal(DownloadFailed, failed, 0);
    m_mutex.Lock();
    return false;
}

std::shared_ptr<const CSingleFile> CStreamDownloader::LeftOutRecording() const {
    ZUN_Guard guard(m_mutex);
    return m_leftOutFile;
}

bool CStreamDownloader::EndLeftOut() {
    const int leftOut = m_leftOut;
    const int count = TaskCount();
    m_failure = FailureRecordingUnreadable;
    EndTasks();
    ++m_generation;
    m_mutex.Unlock();
    emit DownloadSignal(DownloadFailed, leftOut, count);
    m_mutex.Lock();
    return false;
}

int CStreamDownloader::OpenInSpan(int after, bool join) {
    bool leftOut = false;
    while (FindFileInSpan(after)) {
        const int index = m_taskIndex.load();
        bool opened = join ? OpenTask(m_currentTask, true)
                           : StartFileTask(m_currentTask, m_fileType == 0, m_fileType == 0);
        // An output file that cannot be made fails every later one too.
        if (!opened && m_failure.load() != FailureRecordingUnreadable) return -1;
        if (!opened) {
            // Missing or unreadable: whatever made it fail, another disk's
            // copy of its moments fills them.
            const int error = m_failureError.load();
            m_failure = FailureNone;
            bool afterGap = false;
            opened = OpenFill(join, &afterGap);
            // Its moments before the copy that goes on after them are lost:
            // it is left out all the same (reported once the rest is done).
            if (opened && afterGap && m_leftOut < 0) {
                m_leftOut = index;
                m_leftOutFile = m_currentTask;
            }
            if (!opened && m_failure.load() != FailureNone && m_failure.load() != FailureRecordingUnreadable) return -1;
            if (!opened) {
                m_failure = FailureRecordingUnreadable;
                m_failureError = error;
            }
        }
        if (opened) {
            // A recording left out before it is a gap in the span's file.
            if (leftOut && (join || m_fileType == 0)) m_fileShort = true;
            return 1;
        }
        // Left out. Its time stays a gap in the span's file, which can then
        // no longer be whole.
        qCDebug(lcKelPlayback, "CStreamDownloader::OpenInSpan recording %d of the span is left out", index);
        if (m_leftOut < 0) {
            m_leftOut = index;
            m_leftOutFile = m_currentTask;
        }
        leftOut = true;
        if (join) m_fileShort = true;
        after = index;
    }
    return 0;
}

bool CStreamDownloader::NextFileInSpan() {
    EndRecording();
    // A recording that yielded less than its record promised: another disk's
    // recording of the channel may hold the rest.
    if (OpenFillForShortTask()) return true;
    const int done = m_taskIndex.load();
    // The span file of type 0 stays open until its last recording: the next
    // one is joined onto it. A recording that ended early leaves its file
    // incomplete, wherever it lies in the span: the file is reported (code 7)
    // and named as such once its last recording is in.
    const bool joinNext = m_fileType == 0 && SpanIndexAfter(done) >= 0;
    if (!OpenTaskReachedItsEnd()) {
        if (joinNext)
            qCDebug(lcKelPlayback, "CStreamDownloader::NextFileInSpan recording %d ended before its end time", done);
        m_fileShort = true;
    }
    const bool whole = joinNext || !m_fileShort;
    bool finished;
    if (joinNext) {
        finished = !m_writer.HasFailed();
        if (!finished) FinishFile(false);   // what is whole in it stays, marked incomplete
    } else {
        finished = FinishFile(whole);
    }
    m_lastIndex = done;
    if (!ReportFinishedFile(whole, finished)) return false;

    const int opened = OpenInSpan(m_taskIndex.load(), joinNext);
    if (opened > 0) return EmitPathUnlocked();
    if (opened < 0) return NextFileFailed();
    if (joinNext) {
        // No later recording of the span could be opened: the span's file
        // ends with what it holds.
        FinishFile(false);
        if (!EmitPathUnlocked()) return false;
    }
    return EndAllDone();
}

}  // namespace APT_QMR
