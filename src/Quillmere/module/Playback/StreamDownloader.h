// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copies recordings from a recorder medium into output files on a worker
// thread: a list of whole files (one output file each) or a time span over a
// list of files. Progress reaches the pages only through DownloadSignal and
// DownloadFiles.
//
// Threads: the caller (GUI) runs the setters, SetParam, the two download
// calls and StopDownload; the worker runs the passes that move from file to
// file; the stream source's reading thread writes the data. The signals are
// emitted on the worker; those of the caller's calls (start, stop) are
// emitted from the downloader's own thread through its event queue, so a
// page receives every event in order. The downloader lives on a thread with
// an event loop (the GUI thread).
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "storage/BaseThread.h"
#include "storage/OutputFileWriter.h"
#include "storage/SavedFiles.h"
#include "storage/SingleFile.h"
#include "Playback/StreamSource.h"
#include "recstream/recstream.h"
#include "zun/zun.h"

namespace APT_QMR {

// First value of CStreamDownloader::DownloadSignal.
enum DownloadEventCode {
    DownloadStarted = 0,        // second value: last index (-1), third: number of tasks
    DownloadStopped = 1,        // stopped by the caller: index of the task that ran, 0
    DownloadAllDone = 2,        // index of the last finished task, 0
    DownloadFailed = 3,         // failure or forced stop
    DownloadNextFile = 4,       // next file opened: last index, number of tasks
    DownloadFileDone = 5,       // file finished: its index, number of tasks
    DownloadDiskSpaceLow = 6,   // the output drive has less than 2 GiB free: last index + 1, number of tasks
    // A recording ended before its end time: its file is kept as an
    // incomplete one (see FinishFile) and the download goes on. Its index,
    // number of tasks. A span file (by time, type 0) is reported once it is
    // closed, with the index of its last recording, when any of its
    // recordings ended early; the recordings joined into it before that
    // report code 5.
    DownloadFileIncomplete = 7,
};

// Why the last download (or download call) failed, as far as the downloader
// can tell. Each start clears it.
enum DownloadFailure {
    FailureNone = 0,
    FailureOutputNotWritable = 1,    // the output file could not be created
    FailureRecordingUnreadable = 2,  // the recording could not be opened or read
    FailureOutputWrite = 3,          // writing or finishing the output file failed
    FailureDiskSpaceLow = 4,         // the output drive had less than 2 GiB free, or filled up (code 6)
};

// Every output file of a recorder stream is named after what it holds: the
// recorder seconds of its first and of its last picture ("ch01_<first>_
// <last>.mp4"), whatever span or record it was asked for. What a stopped or
// failed download leaves: an output file that holds at least one complete
// frame is kept under such a name with this marker before the extension;
// any other is removed. Names never replace an existing file: " (1)",
// " (2)"... go before the extension.
using ::kPartialMarker;   // "_partial"

// One download task handed over with SetParam: the condition for starting a
// download. The downloader reads none of its fields.
class CStreamDownloaderParam {
public:
    CStreamDownloaderParam();
    explicit CStreamDownloaderParam(int channelNumber);
    virtual ~CStreamDownloaderParam();

    int Id;
    int ChannelNumber;
    std::string Name;
    std::string Extra;
};

class CStreamDownloader : public QObject, public CBaseThread {
    Q_OBJECT
public:
    CStreamDownloader();
    ~CStreamDownloader() override;

    // Setters, for an idle downloader.
    // true: streams through the direct file stream reader; false: through the
    // storage layer.
    void SetDiskKind(uint8_t bareDisk);
    // 0 ordinary download ("DownloadSavePath"), 1 evidence video
    // ("EvidenceVideoSavePath", the record's type code in the file name).
    void SetDownLoadFileType(int type);
    // Output under "ClipSavePath", whatever the type.
    void SetClipMode(bool on);
    // Sub-folder between the configured folder and the file name ("AlarmVideo").
    void SetSavePath(const QString& subFolder);
    // An extra part of the names of files that hold one recording (by file,
    // and by time of type 1): "_" and what `part` gives for the recording,
    // after the times and the type code; nothing when it gives an empty
    // text. A span's file (by time, type 0) has it when every recording of
    // the span gives the same; a file (of either type) into which a copy of
    // another part is joined, to fill what a recording lacks, has none.
    // Called on the worker: it must only read data that stays as it
    // is while a download runs. Empty function: no extra part.
    void SetNamePart(std::function<std::string(const CSingleFile&)> part);

    // Takes ownership of `param` (deleted with the downloader or when a later
    // parameter replaces it). False while a download runs (the caller keeps it).
    bool SetParam(CStreamDownloaderParam* param);
    bool IsDownloading() const { return m_taskIndex.load() != -1; }
    // Bytes the current output file has been given so far.
    uint64_t CurrentFileBytes() const { return m_bytesFile.load(); }
    // A recording of a by-time download that cannot be opened (missing,
    // unreadable) has its moments filled from another copy of them (any disk
    // of the list). Where no copy holds its first moments it is left out:
    // the download goes on with the copy that holds later ones, or with the
    // next recording of the span, its time a gap in the span's file, which
    // is then kept as an incomplete one (code 7). Once the rest is done the
    // download ends with code 3 and the index of the first recording left
    // out, in place of code 2; this is its record (null when none was left
    // out).
    std::shared_ptr<const CSingleFile> LeftOutRecording() const;
    // Why the last download ended with code 3 or 6, or why the last download
    // call that got as far as opening a file returned false.
    DownloadFailure LastFailure() const { return static_cast<DownloadFailure>(m_failure.load()); }
    // For a recording that could not be opened (FailureRecordingUnreadable),
    // what its file says: ENOENT when it is not there, the error of opening
    // it for reading (EACCES...), 0 when it opens but held no recording that
    // could be read; -1 when not known (the record names no file of this
    // machine, or the failure came later). For a failed write into the
    // output file (FailureOutputWrite), the error of that write (EIO...); -1
    // when not known.
    int LastFailureError() const { return m_failureError.load(); }
    // 0..100; 100 only once every byte is done.
    uint32_t GetTotalProgress() const;
    // Passes the worker has made (it makes one whenever it wakes).
    uint64_t WorkerPasses() const { return m_workerPasses.load(); }

    // Each recording into an output file of its own. The two int lists must
    // have the same length; their contents are not used. The records are
    // copied: the caller may free them once the call returns. True when the
    // first file gave data within 30 s and the download runs.
    bool DownloadByFile(std::vector<CSingleFile*> files, std::vector<int> positions, std::vector<int> resume);
    // The span [start, end] (seconds since 1970) of the recordings that
    // overlap it: one output file for the whole span (type 0) or one per
    // recording, cut to the span (type 1). Recordings read straight from a
    // folder that were converted before (.mp4) are cut, one output file per
    // recording, from the key frame at or before the span's first second.
    bool DownloadByTime(std::vector<CSingleFile*> files, time_t start, time_t end);
    // Ends a running download: code 1, or code 3 with `failed` (reported
    // through the event queue, after DownloadFiles with what is left of the
    // file being written: an incomplete file, or an empty path when it was
    // removed). Nothing is reported when no download runs.
    void StopDownload(bool failed);

    // Path of the current (or last) output file, as reported with DownloadFiles
    // (empty when the last file was removed).
    QString CurrentFilePath() const;
    // The notice for the output file a download reported last: the path of
    // a complete file; for an incomplete one (or none) a text that says so.
    static QString FileNotice(const QString& path);
    static bool IsIncompleteFile(const QString& path);
    // The status of a save the full drive ended, whose incomplete file is kept.
    static QString DiskFullKeptText();
    // Why a download failed, in the operator's words ("recording missing",
    // "disk full", "recording cannot be read: permission denied"...), from
    // LastFailure and LastFailureError; `folderHasRoom`: the save folder's
    // drive still has the room a download needs (a refused write is then
    // the folder's, not the drive's). Empty for FailureNone.
    static QString FailureText(DownloadFailure failure, int error, bool folderHasRoom);
    // Byte estimate of the span [start, end] over the files (seconds since 1970).
    static uint64_t EstimateFilesSize(const std::vector<CSingleFile*>& files, time_t start, time_t end);

signals:
    void DownloadSignal(int code, int lastIndex, int count);
    // The output file's path: as a file starts, the name it is written
    // under (claimed, "<name>.part" on the disk); with its end (before code
    // 5 or 7 of its last recording, or a stop) the name it has, after what
    // it holds; empty when nothing of it was kept.
    void DownloadFiles(QString path);

protected:
    bool OnStart() override { return true; }
    void OnExit() override {}
    bool Loop() override { return LoopPass(); }

private:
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
    // (mutex held; emitted without it). False, for the worker to end.
    bool EndAllDone();
    // Ends a batch of cuts with `code` (mutex held; emitted without it).
    bool EndCutsWith(int code, int index, int count);
    // Ends the download on a failure while a file is written (`guard` holds
    // the mutex and is released): the file keeps what of it is whole, the
    // caller is told its path, then `code` with `index`. Returns false.
    bool EndWritingWith(ZUN_Guard& guard, DownloadFailure failure, int code, int index);
    // The drive fell below the floor as the recording being written was read
    // whole: its file is finished as a whole one (code 5 or 7), then the
    // download ends with code 6 for the next file, which is not started
    // (`guard` holds the mutex and is released). Returns false.
    bool EndWholeAtLowSpace(ZUN_Guard& guard);
    // By file: every byte of the open recording has been read.
    bool OpenTaskReadWhole() const;
    // The file of task m_lastIndex is closed (`finished`; `whole`: its
    // recording reached its end): reported with its path and code 5 or 7,
    // or, when a whole recording could not be written whole, the download
    // ends with code 3 (code 6 when the drive filled up: what is whole of
    // the file is kept). False when the worker is to end (mutex held;
    // emitted without it).
    bool ReportFinishedFile(bool whole, bool finished);
    // Ends the download with `code` after naming the file kept of the
    // current task (mutex held; emitted without it). Returns false.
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
    // Waits for the first data of the task just opened (mutex held through
    // `guard`), then releases the mutex, posts the start and starts the worker.
    // The checks a download call makes before it touches a running one.
    bool ArgumentsAccepted(bool argumentsValid) const;
    bool LaunchAfterFirstData(ZUN_Guard& guard, const char* caller, bool announceFirstFile);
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
    // Stops the worker and, when a task runs, ends it with `code` (posted
    // to the downloader's own thread with `post`).
    void StopRunning(int code, bool post);
    // Emissions from the caller's side go through the downloader's thread,
    // so they reach the pages in order with the worker's queued ones.
    void PostSignal(int code, int lastIndex, int count);
    void PostPath(const QString& path);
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
    bool CreateStartSem();
    void DestroyStartSem();
    int TaskCount() const { return static_cast<int>(m_tasks.size()); }
    // Emits with the mutex released; false when a stop or a new download
    // took over meanwhile (the pass must then leave the state alone).
    bool EmitUnlocked(int code, int lastIndex, int count);
    bool EmitPathUnlocked();

    CStreamSource m_source;
    CStreamFileWriter m_writer;
    CStreamDownloaderParam* m_param = nullptr;
    bool m_paramSet = false;

    std::vector<std::shared_ptr<CSingleFile>> m_tasks;   // copies of the caller's records
    std::vector<int> m_lineOrder;   // by time: the tasks' indexes in the time line's order
    std::shared_ptr<CSingleFile> m_currentTask;
    int m_lastIndex = -1;
    std::atomic<uint64_t> m_bytesDone{0};
    std::atomic<uint64_t> m_bytesTotal{0};
    std::string m_fileName;
    std::string m_fullPath;        // local 8-bit, drive paths allowed
    std::string m_folder;
    QString m_subFolder;
    std::atomic<uint64_t> m_bytesFile{0};
    bool m_clipMode = false;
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
    std::atomic<uint64_t> m_fileFrames{0};
    // Recorder milliseconds of its first and last picture.
    std::atomic<int64_t> m_fileFirstMs{-1};
    std::atomic<int64_t> m_fileLastMs{-1};
    std::atomic<int64_t> m_taskLastTime{-1};   // the same, of the recording being streamed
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
    // Parts of the current file's name (SavedVideoName): channel, start and
    // end it was claimed under, type code, extra part (SetNamePart).
    int m_nameChannel = 0;
    time_t m_nameStart = 0;
    time_t m_nameEnd = 0;
    std::string m_nameCode;
    std::string m_namePart;
    std::function<std::string(const CSingleFile&)> m_namePartOf;
    std::atomic<int> m_failure{FailureNone};   // DownloadFailure
    std::atomic<int> m_failureError{-1};       // LastFailureError

    mutable ZUN_Mutex m_mutex;
    std::mutex m_semLock;          // guards m_startSem against the reading thread
    ZUN_SEM m_startSem = -1;
    std::atomic<int> m_taskIndex{-1};
    std::atomic<uint32_t> m_generation{0};   // changes at every start and stop
    // The worker's waits (LoopPass): the bytes it saw last, how long it
    // sleeps while none come, whether the next block is to wake it.
    uint64_t m_bytesSeen = 0;
    int m_quietMs = 0;
    std::atomic<bool> m_wakeOnData{false};
    std::atomic<uint64_t> m_workerPasses{0};
};

}  // namespace APT_QMR
