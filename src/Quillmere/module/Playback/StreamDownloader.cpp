// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/StreamDownloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>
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

// What a download call hands to the worker: copies of the records and of
// the settings, as plain data, so that nothing of the caller's is read on
// the worker and nothing the worker holds shares data with the caller's.
struct DownloadJob {
    uint32_t generation = 0;
    bool byTime = false;
    std::vector<std::shared_ptr<CSingleFile>> files;   // may hold null records
    time_t start = 0;
    time_t end = 0;
    uint8_t diskKind = 0;
    int fileType = 0;
    bool clipMode = false;
    std::string saveFolder;   // the folder setting and the sub-folder, not mapped yet
    std::function<std::string(const CSingleFile&)> namePartOf;
};

// What the worker tells the downloader's thread: one signal (or the path),
// with what the downloader answers when asked, as it stood then. Plain data
// only: the downloader makes the texts.
struct DownloadReport {
    uint32_t generation = 0;   // the download it is of
    bool isPath = false;       // DownloadFiles (else DownloadSignal)
    std::string path;          // local 8-bit, as written
    int code = 0;
    int lastIndex = 0;
    int count = 0;
    int failure = FailureNone;
    int failureError = -1;
    std::shared_ptr<const CSingleFile> leftOut;   // a copy only the receiver reads
};

namespace {

// A message from the caller's thread to the worker.
struct Command {
    enum Kind { Start, Stop, Quit } kind = Quit;
    int code = DownloadStopped;            // Stop: the code its report ends with
    uint32_t generation = 0;               // Stop: the download it is for
    std::shared_ptr<DownloadJob> job;      // Start
};

std::atomic<int> g_liveWorkers{0};

// Downloads that have an output file open or a task to run (each worker
// counts its own: DownloadWorker::NoteActive).
// Never destroyed: the worker of a destroyed downloader may still count
// itself out while the program's globals are being destroyed.
struct ActiveDownloads {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
};
ActiveDownloads& Active() {
    static ActiveDownloads* const active = new ActiveDownloads;
    return *active;
}

std::mutex g_probeLock;
DownloadSignalProbe g_signalProbe;

}  // namespace

// The downloader's worker: it owns the state of the download it runs (see
// StreamDownloader.h for who owns what), takes the caller's commands from
// its queue, and outlives a downloader destroyed while its reader is held
// up (the thread keeps it).
class DownloadWorker {
public:
    explicit DownloadWorker(CStreamDownloader* front);
    // The thread's body: commands and passes until Quit.
    void Run();

    // ---- any thread: the queue ----
    void Put(Command command);
    // The downloader is gone: nothing is emitted from here on.
    void Detach();
    bool StopAsked(uint32_t generation) const;
    // A download runs, or a command waits.
    bool Busy() const;

    // Numbers read by the caller's getters; written by the worker (and the
    // counts by the reader). Valid for the download `m_jobGen` names.
    std::atomic<uint32_t> m_jobGen{0};
    std::atomic<uint32_t> m_endedGen{0};   // the last download that ended by itself or was stopped
    std::atomic<uint64_t> m_bytesDone{0};
    std::atomic<uint64_t> m_bytesTotal{0};
    std::atomic<uint64_t> m_bytesFile{0};
    std::atomic<uint64_t> m_workerPasses{0};
    // Reports posted to the downloader (before the worker looks for its
    // next command: see IsRunning).
    std::atomic<uint64_t> m_posted{0};

private:
    // Posted to the downloader's thread while the downloader lives, which
    // emits them there, in order.
    void Signal(int code, int lastIndex, int count);
    // `path`: local 8-bit, as written; empty when nothing was kept.
    void Files(const std::string& path);
    void Post(DownloadReport report);
    // Takes one command off the queue; false when none waits.
    bool Take(Command* command);
    void Handle(const Command& command);
    // Starts download `job` (a running one was stopped by the command
    // before it); a first file that cannot be opened ends it at once
    // (reported).
    void StartJob(const DownloadJob& job);
    // Ends the running download with `code`, reporting what is left of its
    // file; the stream is stopped only after the report.
    void StopJob(int code);
    // The first data of the file just opened: reported as the start once
    // they come; after 30 s without them the download fails.
    bool AwaitFirstData();
    // Reports a first file that could not be opened or gave no data.
    void FailStart(const char* caller, int index);
    // Waits until Wake, a command, or `ms` milliseconds (ms < 0: no limit).
    void WaitForWake(int ms);
    void Wake();
    // Counts this worker's download as running (a start waits, a task is
    // left to run or an output file is open) or not, for
    // WaitForDownloadsToEnd.
    void NoteActive();
    void CountLocked(bool active);   // under m_lock
    // The gate between the reader and the writer.
    void OpenFeed();
    void CloseFeed();

    static void OnSourceData(int handle, int dataType, unsigned char* data, int length, void* user);
    void WriteData(int dataType, uint8_t* data, uint32_t size);
    // Stops the stream and ends its recording in the writer; takes the
    // counts of what the file received whole.
    void EndRecording();

    bool LoopPass();
    // One converted recording of a by-time download: its part of the span
    // cut out of it into an output file of its own.
    bool CutPass();
    // The batch's last task is done: the downloader idle, code 2 emitted
    //. False, for the worker to end.
    bool EndAllDone();
    // Ends a batch of cuts with `code`.
    bool EndCutsWith(int code, int index, int count);
    // Ends the download on a failure while a file is written: the file
    // keeps what of it is whole, the caller is told its path, then `code`
    // with `index`. Returns false.
    bool EndWritingWith(DownloadFailure failure, int code, int index);
    // The drive fell below the floor as the recording being written was read
    // whole: its file is finished as a whole one (code 5 or 7), then the
    // download ends with code 6 for the next file, which is not started.
    // Returns false.
    bool EndWholeAtLowSpace();
    // By file: every byte of the open recording has been read.
    bool OpenTaskReadWhole() const;
    // The file of task m_lastIndex is closed (`finished`; `whole`: its
    // recording reached its end): reported with its path and code 5 or 7,
    // or, when a whole recording could not be written whole, the download
    // ends with code 3 (code 6 when the drive filled up: what is whole of
    // the file is kept). False when the worker is to end.
    bool ReportFinishedFile(bool whole, bool finished);
    // Ends the download with `code` after naming the file kept of the
    // current task. Returns false.
    bool EndWithKeptFile(int code);
    bool NextFile();
    bool NextFileInSpan();
    // By time, when the recording just streamed yielded less than its
    // record promised (its last pack lies before the second its task ends
    // with): opens, joined onto the open file, the recording of the same
    // channel (on any disk of the list) that holds the moment after the last
    // one taken and reaches furthest, for the rest of the task's span; true
    // when one was opened.
    bool OpenFillForShortTask();
    // By time, for the task being filled (m_openTask, whose moments from the
    // last one taken on are missing, or which could not be opened at all):
    // opens the copy of the channel (any disk of the list) that really holds
    // most after the last picture taken, for the rest of the task's span;
    // where none holds that second, the one that begins first after it (the
    // file then has a gap, and `afterGap` says so). Joined onto the open
    // file (`join`) or into a new one. True when one was opened; false when none could be, with
    // m_failure telling an output file that could not be made.
    bool OpenFill(bool join, bool* afterGap = nullptr);
    // The recorder milliseconds of the last picture a copy really holds
    // (RecordedUntilMs), read once per download; -1 when not known.
    int64_t CopyReachMs(const CSingleFile& copy);
    // Ends the batch at a next file that could not be opened (code 3 with
    // that file's index).
    bool NextFileFailed();
    // Ends a by-time download that left a recording out: code 3 with its index.
    bool EndLeftOut();
    // Opens the first recording of the span after task `after` (-1: from
    // the first on, in the time line's order) that can be opened (or another
    // disk's copy of its moments, OpenFill), joined onto the open file
    // (`join`) or into a new one (named after the span for one file of the
    // span); those that cannot are left out. 1 when one was opened, 0 when
    // none is left, -1 when an output file could not be made.
    int OpenInSpan(int after, bool join);
    // Sets the name parts, folder and a free path for a new output file of
    // `task` (named after the span with `spanName`) to be claimed under; the
    // file is named after what it holds once finished (HeldName).
    bool NameOutputFile(const std::shared_ptr<CSingleFile>& task, bool spanName);
    // Opens `task` into a new output file and starts its stream. `keepExisting`
    // names the file after the span (the span's later recordings are joined
    // onto it). A file of that name that exists already stays.
    bool StartFileTask(const std::shared_ptr<CSingleFile>& task, bool keepExisting, bool firstOfSpan);
    // Starts the stream of `task`. When it cannot be opened the output file
    // is closed and removed, unless the recording was to be `joined` onto it.
    bool OpenTask(const std::shared_ptr<CSingleFile>& task, bool joined = false);
    bool FindFileInSpan(int after);
    // Closes the current output file by the rule above: `complete` keeps it
    // under its name; otherwise it is kept as an incomplete file when it
    // holds a complete frame, else removed. The full path then names what is
    // left (empty when nothing is). False when nothing complete was kept.
    bool FinishFile(bool complete);
    // The recording just streamed reached its end time.
    bool OpenTaskReachedItsEnd();
    std::string OutputName(time_t first, time_t last, const char* marker) const;
    // The name (without folder and extension) of the current file after the
    // pictures it received whole, with `marker`; empty for an incomplete
    // file without a picture of known time. A complete file whose stream
    // carries no times keeps the name it was opened under.
    std::string HeldName(const char* marker) const;
    // Index of the first task after task `index` (-1: the first) in the
    // time line's order that overlaps the span; -1 for none.
    int SpanIndexAfter(int index) const;
    // Ends the batch: the list emptied, the downloader idle.
    void EndTasks();
    void ClearTasks();
    // Removes the output file the full path names (a file this download
    // made) and forgets the name.
    void RemoveOutputFile();
    // The output file is known under `path` (in the output folder).
    void SetOutputPath(const std::string& path);
    // Closes the output file under `stem` (in the output folder; empty: the
    // name it was claimed under): true when it was saved, the full path then
    // naming it (the next free name where another program or window saved
    // under that name meanwhile); otherwise nothing of it is left, and the
    // full path is empty.
    bool CloseOutput(const std::string& stem = std::string());
    int TaskCount() const { return static_cast<int>(m_tasks.size()); }
    // Post the signal, or the current path: true, unless a stop of this
    // download has been asked (the pass ends there, and the stop's command
    // finishes the file).
    bool EmitUnlocked(int code, int lastIndex, int count);
    bool EmitPathUnlocked();

    CStreamSource m_source;
    CStreamFileWriter m_writer;

    std::vector<std::shared_ptr<CSingleFile>> m_tasks;   // copies of the caller's records
    std::vector<int> m_lineOrder;   // by time: the tasks' indexes in the time line's order
    std::shared_ptr<CSingleFile> m_currentTask;
    int m_lastIndex = -1;
    std::string m_fileName;
    std::string m_fullPath;        // local 8-bit, drive paths allowed
    std::string m_folder;
    std::string m_saveFolder;   // DownloadJob::saveFolder
    bool m_byTime = false;
    bool m_cutting = false;   // the recordings are converted files, cut rather than streamed
    time_t m_spanStart = 0;
    time_t m_spanEnd = 0;
    uint8_t m_diskKind = 0;
    std::shared_ptr<CSingleFile> m_openTask;   // the record the stream was opened with
    int m_fileType = 0;
    std::atomic<uint64_t> m_lastDataMs{0};   // monotonic time of the last data
    // The frames the current output file received whole, as the writer
    // counted them; taken once the stream has stopped.
    uint64_t m_fileFrames = 0;
    // Recorder milliseconds of its first and last picture.
    int64_t m_fileFirstMs = -1;
    int64_t m_fileLastMs = -1;
    int64_t m_taskLastTime = -1;   // the same, of the recording being streamed
    std::atomic<bool> m_taskBegun{false};      // that recording's header has come
    // By time: per channel, recorder ticks (90 kHz) of the last pack taken
    // of its time line so far; a recording that goes on with a channel's
    // line passes over the moments taken already (TimeLineResume.h).
    std::map<int, int64_t> m_lineTaken;
    // By time: every recording of the caller's list (the time line leaves
    // out those that add nothing by their records), to fill what a
    // recording that ends early lacks; the task being filled: its span's
    // last second, the last second taken of it so far, and the recordings
    // tried for it.
    std::vector<std::shared_ptr<CSingleFile>> m_lineFiles;
    int64_t m_slotEnd = -1;
    int64_t m_slotLast = -1;
    std::set<std::string> m_fillTried;
    std::map<std::string, int64_t> m_copyReachMs;   // CopyReachMs by CopyKey
    // The same for recordings cut out of converted files (CutPass): per
    // channel, the recorder milliseconds of the last picture of the cuts
    // saved; and how many cuts were saved.
    // The cut of task `index` (of a converted recording, its pictures from
    // `firstMs` to `lastMs`) is followed by the next recording of its
    // channel in the span, which goes on after its last picture: where that
    // one has a key frame after `firstMs` and at or before `lastMs`, it
    // starts there and this cut ends before it: the time (recorder
    // milliseconds) it then ends with, else -1. `gapAfter`: that recording has pictures after
    // `lastMs` but no key frame to go on from, and adds nothing.
    int64_t HandOverCut(int index, const CSingleFile& task, int64_t firstMs, int64_t lastMs, bool* gapAfter) const;
    std::map<int, int64_t> m_cutLastMs;
    int m_cutsSaved = 0;
    bool m_fileShort = false;   // a recording of the current file ended before its end time
    bool m_fileOutOfSpace = false;   // the drive filled up under the current file (FinishFile)
    // Another write into the current file failed (FinishFile): its errno,
    // 0 when none did.
    int m_fileWriteError = 0;
    bool m_lowAtOpen = false;        // the drive was below the floor when the current file was opened
    int m_leftOut = -1;         // index of the first recording of the span left out
    std::shared_ptr<CSingleFile> m_leftOutFile;
    std::shared_ptr<const CSingleFile> m_leftOutSent;   // the copy the reports carry
    // Why the download failed (DownloadFailure), and the error behind it.
    int m_failure = FailureNone;
    int m_failureError = -1;
    // Parts of the current file's name: channel text, start and end text
    // it was claimed under, type code, extra part (SetNamePart).
    int m_nameChannel = 0;
    time_t m_nameStart = 0;
    time_t m_nameEnd = 0;
    std::string m_nameCode;
    std::string m_namePart;
    std::function<std::string(const CSingleFile&)> m_namePartOf;
    int m_taskIndex = -1;
    // The start being reported once its first data come (AwaitFirstData).
    bool m_awaitFirst = false;
    bool m_announceFirstFile = false;
    uint64_t m_firstWaitFrom = 0;
    const char* m_startCaller = "";
    // Set while a stop finishes its file: the stream is stopped after the
    // report, not before (its reader may be held up).
    bool m_streamStopLater = false;
    uint32_t m_gen = 0;   // the download being run
    // The worker's waits (LoopPass): the bytes it saw last, how long it
    // sleeps while none come, whether the next block is to wake it.
    uint64_t m_bytesSeen = 0;
    int m_quietMs = 0;
    std::atomic<bool> m_wakeOnData{false};

    // The queue (commands, the wake) and what is published under its lock.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Command> m_queue;
    bool m_woken = false;
    bool m_busy = false;         // a download runs (its signals not all emitted)
    uint32_t m_stopAsked = 0;    // the last download a stop was put in for
    bool m_counted = false;      // counted in Active() (NoteActive)
    // The downloader while it lives; held while posting to it.
    std::mutex m_frontLock;
    CStreamDownloader* m_front = nullptr;
    const CStreamDownloader* const m_frontSeen;   // for the probe: who it reports for, never dereferenced
    // The reader's gate into the writer.
    std::mutex m_feedLock;
    bool m_feedOpen = false;
    friend class CStreamDownloader;
};

int LiveDownloadWorkers() { return g_liveWorkers.load(); }

bool WaitForDownloadsToEnd(std::chrono::milliseconds limit) {
    ActiveDownloads& active = Active();
    std::unique_lock<std::mutex> lock(active.lock);
    return active.changed.wait_for(lock, limit, [&active] { return active.count == 0; });
}

void SetDownloadSignalProbe(DownloadSignalProbe probe) {
    std::lock_guard<std::mutex> lock(g_probeLock);
    g_signalProbe = std::move(probe);
}

// ---- parameter -------------------------------------------------------------------------

CStreamDownloaderParam::CStreamDownloaderParam() : Id(-1), ChannelNumber(-1) {}

CStreamDownloaderParam::CStreamDownloaderParam(int channelNumber) : Id(-1), ChannelNumber(channelNumber) {}

CStreamDownloaderParam::~CStreamDownloaderParam() = default;

// ---- set-up ------------------------------------------------------------------------------

CStreamDownloader::CStreamDownloader() : QObject(nullptr) {}

CStreamDownloader::~CStreamDownloader() {
    if (m_worker) {
        const bool running = IsDownloading();
        // Nothing is posted here from now on; the worker stops the download
        // (the file keeps what is whole of it, as for a forced stop) and
        // ends once its reader lets go. No wait for it: a worker held up by
        // a stuck medium holds up nothing of the caller's.
        m_worker->Detach();
        if (running) {
            m_stopped = m_started;
            Command stop;
            stop.kind = Command::Stop;
            stop.code = DownloadFailed;
            stop.generation = m_started;
            m_worker->Put(std::move(stop));
        }
        m_worker->Put(Command());   // Quit
        m_worker.reset();
        if (running) {
            // Posted reports die with the object: those already posted are
            // emitted now, in order; then the stop, unless the download's
            // end was among them.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            if (m_endTold != m_started) emit DownloadSignal(DownloadFailed, m_indexTold < 0 ? 0 : m_indexTold, 0);
        }
    }
    delete m_param;
    m_param = nullptr;
}

void CStreamDownloader::SetDiskKind(uint8_t bareDisk) { m_settings.diskKind = bareDisk; }

void CStreamDownloader::SetDownLoadFileType(int type) { m_settings.fileType = type; }

void CStreamDownloader::SetClipMode(bool on) { m_settings.clipMode = on; }

void CStreamDownloader::SetSavePath(const QString& subFolder) { m_settings.subFolder = subFolder; }

void CStreamDownloader::SetNamePart(std::function<std::string(const CSingleFile&)> part) {
    m_settings.namePartOf = std::move(part);
}

bool CStreamDownloader::SetParam(CStreamDownloaderParam* param) {
    if (IsDownloading()) return false;
    if (param != m_param) delete m_param;
    m_param = param;
    m_paramSet = true;
    return true;
}

bool CStreamDownloader::IsDownloading() const {
    // The worker says so as it ends, before its report is out.
    return m_started != m_stopped && (!m_worker || m_worker->m_endedGen.load() != m_started);
}

bool CStreamDownloader::IsStopRequested() const { return m_worker && m_worker->StopAsked(m_started); }

uint64_t CStreamDownloader::CurrentFileBytes() const {
    return m_worker && m_worker->m_jobGen.load() == m_started ? m_worker->m_bytesFile.load() : 0;
}

DownloadFailure CStreamDownloader::LastFailure() const { return m_failure; }

int CStreamDownloader::LastFailureError() const { return m_failureError; }

uint64_t CStreamDownloader::WorkerPasses() const { return m_worker ? m_worker->m_workerPasses.load() : 0; }

bool CStreamDownloader::IsRunning() const {
    // Busy first: what the worker posted before it stopped being busy is
    // counted by then.
    return m_worker && (m_worker->Busy() || m_worker->m_posted.load() != m_delivered);
}

std::shared_ptr<const CSingleFile> CStreamDownloader::LeftOutRecording() const { return m_leftOut; }

uint32_t CStreamDownloader::GetTotalProgress() const {
    if (!m_worker || m_worker->m_jobGen.load() != m_started) return 0;
    const uint64_t done = m_worker->m_bytesDone.load();
    const uint64_t total = m_worker->m_bytesTotal.load();
    if (done == total && total != 0) return 100;
    if (total == 0) return 0;
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total) + 0.5;
    if (percent >= 100.0) return 99;
    return static_cast<uint32_t>(percent);
}

QString CStreamDownloader::CurrentFilePath() const { return m_path; }

void CStreamDownloader::Deliver(const DownloadReport& report) {
    ++m_delivered;
    // What the download started last reports is what the getters answer.
    if (report.generation == m_started) {
        m_failure = static_cast<DownloadFailure>(report.failure);
        m_failureError = report.failureError;
        if (report.leftOut) m_leftOut = report.leftOut;
        if (!report.isPath) {
            if (report.lastIndex >= 0) m_indexTold = report.lastIndex;
            const int code = report.code;
            if (code == DownloadStopped || code == DownloadAllDone || code == DownloadFailed ||
                code == DownloadDiskSpaceLow)
                m_endTold = report.generation;
        }
    }
    if (report.isPath) {
        m_path = LocalToUnicode(report.path.c_str(), false);
        emit DownloadFiles(m_path);
        return;
    }
    emit DownloadSignal(report.code, report.lastIndex, report.count);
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

// ---- data ------------------------------------------------------------------------------------

void DownloadWorker::OnSourceData(int, int dataType, unsigned char* data, int length, void* user) {
    auto* self = static_cast<DownloadWorker*>(user);
    if (!self) return;
    if (!data || length <= 0) {
        // The stream's end (or a failure) as the source reports it: the
        // worker goes on at once.
        self->Wake();
        return;
    }
    self->WriteData(dataType, data, static_cast<uint32_t>(length));
    // A worker that waits for data is woken by the first block, and by
    // every header (a start waits for its first one).
    if (dataType == 1 || (self->m_wakeOnData.load(std::memory_order_relaxed) && self->m_wakeOnData.exchange(false)))
        self->Wake();
}

void DownloadWorker::WriteData(int dataType, uint8_t* data, uint32_t size) {
    if (dataType != 1 && dataType != 2) return;
    // Once the worker has closed the gate (a stop finishing the file), what
    // the reader still brings goes nowhere.
    std::lock_guard<std::mutex> feed(m_feedLock);
    if (!m_feedOpen) return;
    if (dataType == 1) {
        // The first header starts the file; on a span file the header of a
        // later recording joins that recording on.
        m_writer.WriteHeader(data, size);
        m_taskBegun = true;
    } else {
        // The source's block is handed on where it lies: the source has no
        // more use for it.
        m_writer.WriteInPlace(data, size);
    }
    m_bytesDone += size;
    m_bytesFile += size;
    m_lastDataMs = ZUN_MonotonicMs();
}

void DownloadWorker::OpenFeed() {
    std::lock_guard<std::mutex> feed(m_feedLock);
    m_feedOpen = true;
}

void DownloadWorker::CloseFeed() {
    std::lock_guard<std::mutex> feed(m_feedLock);
    m_feedOpen = false;
}

void DownloadWorker::EndRecording() {
    CloseFeed();
    if (!m_streamStopLater) m_source.StopStream();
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

bool DownloadWorker::StartFileTask(const std::shared_ptr<CSingleFile>& task, bool keepExisting, bool) {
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

std::string DownloadWorker::OutputName(time_t first, time_t last, const char* marker) const {
    return SavedVideoName(m_nameChannel, first, last, m_nameCode, m_namePart, marker);
}

bool DownloadWorker::NameOutputFile(const std::shared_ptr<CSingleFile>& task, bool spanName) {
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

    // From here on the folder is this machine's: every name below is made,
    // written, reported and removed as it is.
    const std::string folder = MakeSaveFolder(m_saveFolder);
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

bool DownloadWorker::OpenTask(const std::shared_ptr<CSingleFile>& task, bool joined) {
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
    m_source.StopStream();
    OpenFeed();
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

void DownloadWorker::RemoveOutputFile() {
    if (!m_fullPath.empty()) DeleteFile(m_fullPath);
    // Only once: the name may be another's file a moment later.
    m_fullPath.clear();
}

void DownloadWorker::SetOutputPath(const std::string& path) {
    m_fullPath = path;
    m_fileName = path.size() > m_folder.size() ? path.substr(m_folder.size()) : path;
}

std::string DownloadWorker::HeldName(const char* marker) const {
    const int64_t first = m_fileFirstMs;
    const int64_t last = m_fileLastMs;
    if (first >= 0 && last >= first)
        return OutputName(static_cast<time_t>(first / 1000), static_cast<time_t>(last / 1000), marker);
    // A stream whose times are not known keeps the name it was opened
    // under; an incomplete one has nothing to be named after.
    return *marker ? std::string() : OutputName(m_nameStart, m_nameEnd, marker);
}

bool DownloadWorker::CloseOutput(const std::string& stem) {
    if (m_writer.Close(stem.empty() ? std::string() : m_folder + stem + kExtension)) {
        SetOutputPath(m_writer.Path());
        return true;
    }
    // The writer removed what it wrote; the name is none of ours.
    m_fullPath.clear();
    return false;
}

bool DownloadWorker::FinishFile(bool complete) {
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
    const std::string partial = m_fileFrames == 0 ? std::string() : HeldName(kPartialMarker);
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

bool DownloadWorker::OpenTaskReachedItsEnd() {
    const int64_t last = m_taskLastTime;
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

void DownloadWorker::ClearTasks() {
    m_tasks.clear();
    m_currentTask.reset();
}

void DownloadWorker::EndTasks() {
    m_lastIndex = m_taskIndex;
    m_taskIndex = -1;
    m_endedGen = m_gen;   // before the end is reported: the caller sees it idle
    ClearTasks();
}

int DownloadWorker::SpanIndexAfter(int index) const {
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

bool DownloadWorker::FindFileInSpan(int after) {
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

bool DownloadWorker::OpenFillForShortTask() {
    if (!m_byTime || !m_openTask || m_slotEnd < 0) return false;
    const int64_t last = m_taskLastTime;
    if (last == RecordingGate::kNoTime) return false;   // a stream without times is judged by nothing
    m_slotLast = std::max(m_slotLast, last);
    // Its last pack lies in the second its record ends with: nothing to fill.
    // (A record may give the second after it; another disk's copy then adds
    // nothing, but the recording is whole, OpenTaskReachedItsEnd.)
    if (m_slotLast >= m_slotEnd) return false;
    return OpenFill(true);
}

int64_t DownloadWorker::CopyReachMs(const CSingleFile& copy) {
    const std::string key = CopyKey(copy);
    const auto known = m_copyReachMs.find(key);
    if (known != m_copyReachMs.end()) return known->second;
    const int64_t reach = m_diskKind != 0 && IsConvertedFile(copy.FileName) ? -1 : RecordedUntilMs(copy);
    m_copyReachMs.emplace(key, reach);
    return reach;
}

bool DownloadWorker::OpenFill(bool join, bool* afterGapOut) {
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
        if (m_failure != FailureRecordingUnreadable) return false;
        m_failure = FailureNone;
    }
}

// ---- the caller's side: commands ----------------------------------------------------------------

bool CStreamDownloader::Send(const std::shared_ptr<DownloadJob>& job) {
    if (!m_worker) {
        m_worker = std::make_shared<DownloadWorker>(this);
        // The thread keeps the worker: it ends on its own once told to quit
        // and its reader has let go, whenever the downloader went.
        try {
            std::thread([worker = m_worker]() mutable {
                worker->Run();
                worker.reset();
                --g_liveWorkers;
            }).detach();
            ++g_liveWorkers;
        } catch (const std::system_error&) {
            m_worker.reset();
            return false;
        }
    }
    // A running download ends first (code 1), as the new one starts.
    if (IsDownloading()) StopDownload(false);
    job->generation = ++m_started;
    m_indexTold = -1;
    m_failure = FailureNone;
    m_failureError = -1;
    m_leftOut.reset();
    job->diskKind = m_settings.diskKind;
    job->fileType = m_settings.fileType;
    job->clipMode = m_settings.clipMode;
    SettingKey key = m_settings.fileType == 1 ? SettingKey::EvidenceVideoSavePath : SettingKey::DownloadSavePath;
    if (m_settings.clipMode) key = SettingKey::ClipSavePath;
    job->saveFolder = SaveFolderSetting(key, m_settings.subFolder);
    job->namePartOf = m_settings.namePartOf;
    Command start;
    start.kind = Command::Start;
    start.job = job;
    m_worker->Put(std::move(start));
    return true;
}

void CStreamDownloader::StopDownload(bool failed) {
    if (!IsDownloading()) return;
    m_stopped = m_started;
    Command stop;
    stop.kind = Command::Stop;
    stop.code = failed ? DownloadFailed : DownloadStopped;
    stop.generation = m_started;
    m_worker->Put(std::move(stop));
}

bool CStreamDownloader::DownloadByFile(std::vector<CSingleFile*> files, std::vector<int> positions,
                                       std::vector<int> resume) {
    // A refused call leaves a running download alone.
    if (files.empty() || positions.size() != resume.size() || !m_paramSet) return false;
    auto job = std::make_shared<DownloadJob>();
    for (CSingleFile* f : files) job->files.emplace_back(f ? new CSingleFile(*f) : nullptr);
    return Send(job);
}

bool CStreamDownloader::DownloadByTime(std::vector<CSingleFile*> files, time_t start, time_t end) {
    if (files.empty() || start < 0 || start > end || !m_paramSet) return false;
    // Nothing of the span in the records: nothing to start.
    bool any = false;
    for (const CSingleFile* f : files)
        any = any || (f && static_cast<time_t>(f->EndTime) >= start && static_cast<time_t>(f->StartTime) <= end);
    if (!any) return false;
    auto job = std::make_shared<DownloadJob>();
    job->byTime = true;
    for (CSingleFile* f : files) job->files.emplace_back(f ? new CSingleFile(*f) : nullptr);
    job->start = start;
    job->end = end;
    return Send(job);
}

// ---- the worker's queue ---------------------------------------------------------------------------

DownloadWorker::DownloadWorker(CStreamDownloader* front) : m_front(front), m_frontSeen(front) {
    m_source.SetCallback(&DownloadWorker::OnSourceData, this);
}

void DownloadWorker::Put(Command command) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (command.kind == Command::Stop) m_stopAsked = command.generation;
    if (command.kind == Command::Start) CountLocked(true);
    m_queue.push_back(std::move(command));
    m_changed.notify_all();
}

bool DownloadWorker::Take(Command* command) {
    std::lock_guard<std::mutex> lock(m_lock);
    // What the last command or pass emitted is out; a command taken is busy
    // until the next look.
    m_busy = !m_queue.empty() || m_taskIndex != -1;
    if (m_queue.empty()) return false;
    *command = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void DownloadWorker::Detach() {
    std::lock_guard<std::mutex> front(m_frontLock);
    m_front = nullptr;
}

bool DownloadWorker::Busy() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_busy || !m_queue.empty();
}

bool DownloadWorker::StopAsked(uint32_t generation) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return generation != 0 && m_stopAsked >= generation;
}

void DownloadWorker::Wake() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_woken = true;
    m_changed.notify_all();
}

void DownloadWorker::WaitForWake(int ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto told = [this] { return m_woken || !m_queue.empty(); };
    if (ms < 0)
        m_changed.wait(lock, told);
    else
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), told);
    m_woken = false;
}

void DownloadWorker::Signal(int code, int lastIndex, int count) {
    DownloadReport report;
    report.code = code;
    report.lastIndex = lastIndex;
    report.count = count;
    Post(std::move(report));
    DownloadSignalProbe probe;
    {
        std::lock_guard<std::mutex> lock(g_probeLock);
        probe = g_signalProbe;
    }
    if (probe) probe(m_frontSeen, code, lastIndex);
}

void DownloadWorker::Files(const std::string& path) {
    DownloadReport report;
    report.isPath = true;
    report.path = path;
    Post(std::move(report));
}

void DownloadWorker::Post(DownloadReport report) {
    report.generation = m_gen;
    report.failure = m_failure;
    report.failureError = m_failureError;
    if (m_leftOut >= 0 && m_leftOutFile && !m_leftOutSent)
        m_leftOutSent = std::make_shared<const CSingleFile>(*m_leftOutFile);
    report.leftOut = m_leftOut >= 0 ? m_leftOutSent : nullptr;
    std::lock_guard<std::mutex> front(m_frontLock);
    if (!m_front) return;
    CStreamDownloader* const to = m_front;
    ++m_posted;
    // The functor is destroyed on the downloader's thread with what it
    // carries: nothing of it stays here.
    QMetaObject::invokeMethod(
        to, [to, report = std::move(report)] { to->Deliver(report); }, Qt::QueuedConnection);
}

void DownloadWorker::Run() {
    for (;;) {
        Command command;
        if (Take(&command)) {
            if (command.kind == Command::Quit) break;
            Handle(command);
            NoteActive();
            continue;
        }
        if (m_taskIndex == -1) {
            WaitForWake(-1);   // idle: until a command comes
            continue;
        }
        // False: the download ended by itself (reported), or a stop was
        // asked as the pass reported, which the stop's command finishes.
        if (!LoopPass() && !StopAsked(m_gen)) {
            m_taskIndex = -1;
            m_endedGen = m_gen;
        }
        NoteActive();
    }
    // The downloader is gone: a download still running ends without a word.
    if (m_taskIndex != -1) StopJob(DownloadFailed);
    m_source.StopStream();
    m_writer.Close();
    NoteActive();
}

void DownloadWorker::NoteActive() {
    const bool running = m_taskIndex != -1 || m_writer.IsOpen();
    std::lock_guard<std::mutex> lock(m_lock);
    bool startWaits = false;
    for (const Command& c : m_queue) startWaits = startWaits || c.kind == Command::Start;
    CountLocked(running || startWaits);
}

void DownloadWorker::CountLocked(bool active) {
    if (active == m_counted) return;
    m_counted = active;
    ActiveDownloads& all = Active();
    std::lock_guard<std::mutex> lock(all.lock);
    all.count += active ? 1 : -1;
    all.changed.notify_all();
}

void DownloadWorker::Handle(const Command& command) {
    if (command.kind == Command::Start && command.job) {
        StartJob(*command.job);
        return;
    }
    if (command.kind != Command::Stop) return;
    StopJob(command.code);
}

void DownloadWorker::StopJob(int code) {
    m_failure = FailureNone;
    m_failureError = -1;
    m_fileOutOfSpace = false;
    m_fileWriteError = 0;
    m_awaitFirst = false;
    if (m_taskIndex == -1) return;
    // Stopped before its end: the file is incomplete. Its reader may be
    // held up by a slow medium: the file is finished behind the closed
    // gate and reported, and only then is the stream stopped.
    m_streamStopLater = true;
    FinishFile(false);
    m_streamStopLater = false;
    EndTasks();
    const int last = m_lastIndex;
    Files(m_fullPath);
    Signal(code, last, 0);
    NoteActive();   // the file is closed: only the reader is left to let go
    m_source.StopStream();
}

void DownloadWorker::StartJob(const DownloadJob& job) {
    // A new download: what the last one published no longer holds.
    m_gen = job.generation;
    m_failure = FailureNone;
    m_failureError = -1;
    m_bytesFile = 0;
    m_bytesDone = 0;
    m_bytesTotal = 0;
    m_leftOutSent.reset();
    m_jobGen = job.generation;
    m_diskKind = job.diskKind;
    m_fileType = job.fileType;
    m_saveFolder = job.saveFolder;
    m_namePartOf = job.namePartOf;
    m_awaitFirst = false;
    m_bytesSeen = 0;
    m_quietMs = 0;

    ClearTasks();
    m_leftOut = -1;
    m_leftOutFile.reset();
    m_lastIndex = -1;
    m_taskIndex = 0;
    m_lineTaken.clear();
    m_cutLastMs.clear();
    m_cutsSaved = 0;
    m_copyReachMs.clear();
    std::vector<CSingleFile*> files;
    for (const std::shared_ptr<CSingleFile>& f : job.files) files.push_back(f.get());
    if (!job.byTime) {
        uint64_t total = 0;
        for (const std::shared_ptr<CSingleFile>& f : job.files)
            if (f) total += f->FileSize;
        m_tasks = job.files;
        m_bytesTotal = total;
        m_byTime = false;
        m_cutting = false;
        m_currentTask = m_tasks[0];
        if (!StartFileTask(m_currentTask, false, false)) return FailStart("CStreamDownloader::DownloadByFile", 0);
        m_announceFirstFile = true;
        m_startCaller = "CStreamDownloader::DownloadByFile";
    } else {
        // Each moment once: where recordings of a channel overlap (found on
        // two disks), the later one adds only what the earlier did not hold.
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
        for (const std::shared_ptr<CSingleFile>& f : job.files)
            if (f) m_lineFiles.emplace_back(new CSingleFile(*f));
        m_spanStart = job.start;
        m_spanEnd = job.end;
        m_bytesTotal = CStreamDownloader::EstimateFilesSize(files, job.start, job.end);
        m_byTime = true;
        if (!FindFileInSpan(-1)) {
            m_failure = FailureRecordingUnreadable;
            return FailStart("CStreamDownloader::DownloadByTime", 0);
        }
        // Recordings converted before (.mp4 files read straight from a
        // folder) hold no recorder stream to copy: the passes cut each one's
        // part of the span out of it, into a file of its own (CutPass).
        m_cutting = m_diskKind != 0 && IsConvertedFile(m_currentTask->FileName);
        if (m_cutting) {
            Signal(DownloadStarted, -1, TaskCount());
            return;
        }
        // The first recording of the span that can be opened, or another
        // disk's copy of its moments; those that cannot are left out (the
        // span starts with the next one).
        const int opened = OpenInSpan(-1, false);
        if (opened <= 0) {
            if (opened < 0) {
                m_leftOut = -1;   // not for want of recordings
                m_leftOutFile.reset();
            } else {
                m_failure = FailureRecordingUnreadable;
            }
            return FailStart("CStreamDownloader::DownloadByTime", m_leftOut >= 0 ? m_leftOut : 0);
        }
        m_announceFirstFile = false;
        m_startCaller = "CStreamDownloader::DownloadByTime";
    }
    m_awaitFirst = true;
    m_firstWaitFrom = ZUN_MonotonicMs();
}

bool DownloadWorker::AwaitFirstData() {
    if (!m_taskBegun.load()) {
        const uint64_t waited = ZUN_MonotonicMs() - m_firstWaitFrom;
        if (waited < static_cast<uint64_t>(kFirstDataWaitMs)) {
            // The first header wakes the worker, as does a command.
            WaitForWake(static_cast<int>(static_cast<uint64_t>(kFirstDataWaitMs) - waited));
            return true;
        }
        qCDebug(lcKelPlayback) << m_startCaller << "no data";
        m_failure = FailureRecordingUnreadable;
        FinishFile(false);   // no whole frame: removed
        FailStart(m_startCaller, m_taskIndex);
        return false;
    }
    m_awaitFirst = false;
    const int last = m_lastIndex;
    const int count = TaskCount();
    EmitPathUnlocked();
    if (m_announceFirstFile) Signal(DownloadNextFile, last, count);
    Signal(DownloadStarted, last, count);
    return true;
}

void DownloadWorker::FailStart(const char* caller, int index) {
    qCDebug(lcKelPlayback) << caller << "the first file could not be started";
    m_awaitFirst = false;
    m_fullPath.clear();
    m_taskIndex = -1;
    m_endedGen = m_gen;
    ClearTasks();
    Files(std::string());
    Signal(DownloadFailed, index, 0);
}

// ---- the worker ------------------------------------------------------------------------------------

bool DownloadWorker::EmitUnlocked(int code, int lastIndex, int count) {
    Signal(code, lastIndex, count);
    return !StopAsked(m_gen);
}

bool DownloadWorker::EmitPathUnlocked() {
    Files(m_fullPath);
    return !StopAsked(m_gen);
}

bool DownloadWorker::EndAllDone() {
    if (m_leftOut >= 0) return EndLeftOut();
    m_taskIndex = -1;
    m_endedGen = m_gen;
    ClearTasks();
    m_bytesDone = m_bytesTotal.load();
    EmitUnlocked(DownloadAllDone, m_lastIndex, 0);
    return false;
}

bool DownloadWorker::EndCutsWith(int code, int index, int count) {
    m_fullPath.clear();   // a cut that did not end leaves nothing behind
    EndTasks();
    Files(std::string());
    Signal(code, index, count);
    return false;
}

bool DownloadWorker::EndWritingWith(DownloadFailure failure, int code, int index) {
    m_failure = failure;
    if (failure == FailureOutputWrite) m_failureError = m_writer.WriteError() > 0 ? m_writer.WriteError() : -1;
    const int count = TaskCount();
    FinishFile(false);
    m_fileOutOfSpace = false;
    m_fileWriteError = 0;
    EndTasks();
    const std::string path = m_fullPath;
    Files(path);
    Signal(code, index, count);
    return false;
}

bool DownloadWorker::CutPass() {
    const int index = m_taskIndex;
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

int64_t DownloadWorker::HandOverCut(int index, const CSingleFile& task, int64_t firstMs, int64_t lastMs,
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

bool DownloadWorker::LoopPass() {
    ++m_workerPasses;
    if (m_taskIndex == -1) return false;
    if (m_awaitFirst) return AwaitFirstData();
    if (m_cutting) return CutPass();

    // The drive that is written to, whatever folder setting chose it.
    const int pos = m_source.GetPos();
    if (IsDiskSpaceLow(kLowSpaceGiB, -1, LocalToUnicode(m_folder.c_str(), false))) {
        // A recording read to its end while the drive fell below the floor
        // is whole: its file is finished as such, only what follows is not
        // started. (A file begun below the floor ends at the first look.)
        if (!m_lowAtOpen && !m_writer.HasFailed() && (pos == StorageOper::kPosEnd || OpenTaskReadWhole()))
            return EndWholeAtLowSpace();
        return EndWritingWith(FailureDiskSpaceLow, DownloadDiskSpaceLow, m_lastIndex + 1);
    }
    // The drive filled up under the file: the batch ends there (code 6, as
    // at the floor); what is whole of the file is kept.
    if (m_writer.HasFailed() && m_writer.OutOfSpace())
        return EndWritingWith(FailureDiskSpaceLow, DownloadDiskSpaceLow, m_taskIndex);

    if (pos == StorageOper::kPosEnd) return m_byTime ? NextFileInSpan() : NextFile();
    const uint64_t lastData = m_lastDataMs.load();
    const uint64_t now = ZUN_MonotonicMs();
    const bool stalled = pos != StorageOper::kPosEnd && now > lastData && now - lastData > kStalledMs;
    if (pos == StorageOper::kPosFailed || m_writer.HasFailed() || stalled) {
        if (m_lastIndex == -1) m_lastIndex = 0;
        return EndWritingWith(m_writer.HasFailed() ? FailureOutputWrite : FailureRecordingUnreadable,
                              DownloadFailed, m_taskIndex);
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
    m_wakeOnData = !flowing;
    WaitForWake(waitMs);
    m_wakeOnData = false;
    return true;
}

bool DownloadWorker::OpenTaskReadWhole() const {
    // By file the recording is read from its first byte: all of them in
    // means all of it was read. A span's part has no such count.
    return !m_byTime && m_openTask && m_openTask->FileSize > 0 && m_bytesFile.load() >= m_openTask->FileSize;
}

bool DownloadWorker::EndWholeAtLowSpace() {
    const int done = m_taskIndex;
    if (m_byTime) {
        // A span's file is whole only with its last recording in.
        if (SpanIndexAfter(done) >= 0) return EndWritingWith(FailureDiskSpaceLow, DownloadDiskSpaceLow, done);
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
    Signal(DownloadDiskSpaceLow, done + 1, count);
    return false;
}

bool DownloadWorker::EndWithKeptFile(int code) {
    // The file kept is named before the download ends with `code`.
    const int index = m_lastIndex;
    const int count = TaskCount();
    const std::string path = m_fullPath;
    EndTasks();
    Files(path);
    Signal(code, index, count);
    return false;
}

bool DownloadWorker::ReportFinishedFile(bool whole, bool finished) {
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
        EmitUnlocked(DownloadFailed, m_lastIndex, count);
        return false;
    }
    if (!EmitPathUnlocked()) return false;
    if (!EmitUnlocked(whole ? DownloadFileDone : DownloadFileIncomplete, m_lastIndex, TaskCount())) return false;
    m_bytesFile = 0;
    return true;
}

bool DownloadWorker::NextFile() {
    EndRecording();
    const bool whole = OpenTaskReachedItsEnd();
    const bool finished = FinishFile(whole);
    m_lastIndex = m_taskIndex;
    if (!ReportFinishedFile(whole, finished)) return false;

    const int next = m_taskIndex + 1;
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

bool DownloadWorker::NextFileFailed() {
    RemoveOutputFile();   // nothing of a file that could not be opened stays
    m_fullPath.clear();
    // The task that could not be opened is the one reported.
    m_lastIndex = m_taskIndex;
    m_taskIndex = -1;
    m_endedGen = m_gen;
    ClearTasks();
    const int failed = m_lastIndex;
    Files(std::string());
    Signal(DownloadFailed, failed, 0);
    return false;
}

bool DownloadWorker::EndLeftOut() {
    const int leftOut = m_leftOut;
    const int count = TaskCount();
    m_failure = FailureRecordingUnreadable;
    EndTasks();
    Signal(DownloadFailed, leftOut, count);
    return false;
}

int DownloadWorker::OpenInSpan(int after, bool join) {
    bool leftOut = false;
    while (FindFileInSpan(after)) {
        const int index = m_taskIndex;
        bool opened = join ? OpenTask(m_currentTask, true)
                           : StartFileTask(m_currentTask, m_fileType == 0, m_fileType == 0);
        // An output file that cannot be made fails every later one too.
        if (!opened && m_failure != FailureRecordingUnreadable) return -1;
        if (!opened) {
            // Missing or unreadable: whatever made it fail, another disk's
            // copy of its moments fills them.
            const int error = m_failureError;
            m_failure = FailureNone;
            bool afterGap = false;
            opened = OpenFill(join, &afterGap);
            // Its moments before the copy that goes on after them are lost:
            // it is left out all the same (reported once the rest is done).
            if (opened && afterGap && m_leftOut < 0) {
                m_leftOut = index;
                m_leftOutFile = m_currentTask;
            }
            if (!opened && m_failure != FailureNone && m_failure != FailureRecordingUnreadable) return -1;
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

bool DownloadWorker::NextFileInSpan() {
    EndRecording();
    // A recording that yielded less than its record promised: another disk's
    // recording of the channel may hold the rest.
    if (OpenFillForShortTask()) return true;
    const int done = m_taskIndex;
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

    const int opened = OpenInSpan(m_taskIndex, joinNext);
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
