// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copies recordings from a recorder medium into output files on a worker
// thread: a list of whole files (one output file each) or a time span over a
// list of files. Progress reaches the pages only through DownloadSignal and
// DownloadFiles.
//
// Threads, and who owns what:
// - The thread the downloader was made on (the GUI) owns the downloader
//   object: the settings, the parameter, which download it started and
//   stopped last, and all it tells the pages: the path, the failure and the
//   left-out record as last reported, and every signal, emitted on it. Its
//   calls never wait for the worker or the stream's reader: a start or a
//   stop is a command put into the worker's queue.
// - The worker thread (one per downloader, started with the first download)
//   owns the download's whole state: the tasks, the output file and its
//   name, the stream source. It takes the commands in order, waits for the
//   first data of a start (up to 30 s) and moves from file to file. It
//   tells the downloader's thread what happened by posting reports of plain
//   data (no Qt value that shares its data crosses the threads), which the
//   downloader turns into its signals, in order; only numbers are read
//   across: the byte counts, the passes, and the last download that ended.
// - The stream's reading thread feeds the output file's writer through the
//   gate the worker closes before it finishes a file, and counts the bytes.
// A downloader destroyed never waits for its worker: it leaves the worker
// to end by itself once its reader lets go. One destroyed while a download
// runs emits the reports already on their way and then the stop's end
// (code 3, the index of the file last told) itself; the worker stops the
// download as a forced stop does (the file keeps what of it is whole, under
// the name of what it holds) without a word, as there is nobody to hear
// it: an owner that wants the kept file's path stops the download and
// waits for the report first. WaitForDownloadsToEnd waits for the files
// of downloads so left, at the end of the program.
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

class DownloadWorker;
struct DownloadJob;
struct DownloadReport;

// What the setters of CStreamDownloader set (the caller's thread); every
// start hands the worker what it needs of them as plain data.
struct DownloadSettings {
    uint8_t diskKind = 0;
    int fileType = 0;
    bool clipMode = false;
    QString subFolder;
    std::function<std::string(const CSingleFile&)> namePartOf;
};

// The caller's side of a downloader: its fields belong to the thread it was
// made on (the GUI); the download itself belongs to the worker
// (DownloadWorker, see the top of this file), which the calls reach only
// through its queue and which answers only through posted reports.
class CStreamDownloader : public QObject {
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
    // The configured folder is read as a download starts.
    void SetSavePath(const QString& subFolder);
    // An extra part of the names of files that hold one recording (by file,
    // and by time of type 1): "_" and what `part` gives for the recording,
    // after the times and the type code; nothing when it gives an empty
    // text. A span's file (by time, type 0) has it when every recording of
    // the span gives the same; a file (of either type) into which a copy of
    // another part is joined, to fill what a recording lacks, has none.
    // A copy made at each start is called on the worker: it must hold
    // plain data only (no QString or other Qt value that shares its data
    // with the caller's), or data that stays as it is while a download
    // runs. Empty function: no extra part.
    void SetNamePart(std::function<std::string(const CSingleFile&)> part);

    // Takes ownership of `param` (deleted with the downloader or when a later
    // parameter replaces it). False while a download runs (the caller keeps it).
    bool SetParam(CStreamDownloaderParam* param);
    bool IsDownloading() const;
    // Bytes the current output file has been given so far.
    uint64_t CurrentFileBytes() const;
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
    DownloadFailure LastFailure() const;
    // For a recording that could not be opened (FailureRecordingUnreadable),
    // what its file says: ENOENT when it is not there, the error of opening
    // it for reading (EACCES...), 0 when it opens but held no recording that
    // could be read; -1 when not known (the record names no file of this
    // machine, or the failure came later). For a failed write into the
    // output file (FailureOutputWrite), the error of that write (EIO...); -1
    // when not known.
    int LastFailureError() const;
    // 0..100; 100 only once every byte is done.
    uint32_t GetTotalProgress() const;
    // Passes the worker has made (it makes one whenever it wakes).
    uint64_t WorkerPasses() const;
    // True while the worker runs a download or has a call of the caller's
    // still to take, or a report of it waits to be emitted here: once
    // false, every signal of the downloads started so far has been emitted.
    bool IsRunning() const;

    // Each recording into an output file of its own. The two int lists must
    // have the same length; their contents are not used. The records are
    // copied: the caller may free them once the call returns. True when the
    // download was taken: the worker then opens the first file and reports
    // (DownloadFiles, code 4, code 0 once its first data came within 30 s);
    // a first file that cannot be opened or gives no data ends it with an
    // empty DownloadFiles and code 3 (its index, 0), LastFailure saying why.
    bool DownloadByFile(std::vector<CSingleFile*> files, std::vector<int> positions, std::vector<int> resume);
    // The span [start, end] (seconds since 1970) of the recordings that
    // overlap it: one output file for the whole span (type 0) or one per
    // recording, cut to the span (type 1). Recordings read straight from a
    // folder that were converted before (.mp4) are cut, one output file per
    // recording, from the key frame at or before the span's first second.
    // True when the download was taken, as for DownloadByFile (false when
    // no record overlaps the span).
    bool DownloadByTime(std::vector<CSingleFile*> files, time_t start, time_t end);
    // Ends a running download: code 1, or code 3 with `failed` (reported by
    // the worker, after DownloadFiles with what is left of the file being
    // written: an incomplete file, or an empty path when it was removed).
    // Nothing is reported when no download runs. Returns at once: the
    // downloader is idle for the caller from here on.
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
    // Whether the caller has asked the running download to stop (any thread).
    bool IsStopRequested() const;

private:
    friend class DownloadWorker;
    // Sends the start of download `job` to the worker (made at the first).
    bool Send(const std::shared_ptr<DownloadJob>& job);
    // A report of the worker, on this downloader's thread: what it tells is
    // taken over, then emitted.
    void Deliver(const DownloadReport& report);
    // The download this caller started last, and the one it stopped last.
    uint32_t m_started = 0;
    uint32_t m_stopped = 0;
    // What the reports of the download started last told: the path, the
    // index of the file (-1: none yet), whether it reported its end.
    QString m_path;
    int m_indexTold = -1;
    uint32_t m_endTold = 0;
    DownloadFailure m_failure = FailureNone;
    int m_failureError = -1;
    std::shared_ptr<const CSingleFile> m_leftOut;
    // Reports emitted (the worker counts those it posted).
    uint64_t m_delivered = 0;
    DownloadSettings m_settings;
    CStreamDownloaderParam* m_param = nullptr;
    bool m_paramSet = false;
    std::shared_ptr<DownloadWorker> m_worker;
};

// For tests: called on the worker right after it has posted the report of a
// DownloadSignal (the downloader it is for, the code and the index); the
// worker goes on when it returns, and a stop asked meanwhile ends the pass
// there. Empty: nothing is called.
using DownloadSignalProbe = std::function<void(const CStreamDownloader*, int code, int lastIndex)>;
void SetDownloadSignalProbe(DownloadSignalProbe probe);

// Worker threads of destroyed downloaders that have not ended yet (their
// reader still holds them) and of living ones: for tests and the end of the
// program.
int LiveDownloadWorkers();

// Waits until no download runs any more (stopped, finished or left by its
// destroyed downloader): every output file closed under its name (or
// removed), whatever their readers do; at most `limit`. True when none
// runs. For the end of the program, once its windows are gone.
bool WaitForDownloadsToEnd(std::chrono::milliseconds limit);

}  // namespace APT_QMR
