// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/StorageOper.h"


#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "storage/CommonHelpers.h"
#include "storage/RecorderTime.h"
#include "storage/QorAutoStorage.h"
#include "storage/SingleFile.h"
#include "storage/KelLogging.h"

namespace {

// Bytes asked of each read from a QorAuto record; the span reader asks for fewer when less than
// this is left before the span's end.
constexpr int kReadBlock = 8192;
// The record's header is read and handed to the callback as data type 1 before the read task
// starts; span offsets from the library count from its end.
constexpr int kHeaderSize = 40;
// Hard-disk file library stream mode: 8 KiB blocks, up to 8 paths by time.
constexpr int kStreamMode = 8;
// Size of the path array given to HD_FILE_GetStreamByTime; only the first entry is set, and
// aggregate initialisation leaves the rest null.
constexpr int kPathListSize = 256;

// Every log line of this file goes to the storage category at debug level.
#define Log(...) LogDebugLine(lcKelStorage(), __VA_ARGS__)

// Field-by-field copy with no range check; SetPosTime and the by-time stream use it for the
// hard-disk library's time type.
HD_FILE_TIME ToHdTime(const RbsDateTime& t) {
    HD_FILE_TIME h;
    h.year = t.year;
    h.month = t.month;
    h.day = t.day;
    h.hour = t.hour;
    h.minute = t.minute;
    h.second = t.second;
    return h;
}

// Used for the search range handed to storage_record_list_create.
STORAGE_TIME ToStorageTime(const HD_FILE_TIME& t) {
    STORAGE_TIME s;
    s.year = t.year;
    s.month = t.month;
    s.day = t.day;
    s.hour = t.hour;
    s.minute = t.minute;
    s.second = t.second;
    return s;
}

// Used for the start and end of each dequeued storage entry, which go back to the search callback
// in hard-disk time form.
HD_FILE_TIME FromStorageTime(const STORAGE_TIME& s) {
    HD_FILE_TIME t;
    t.year = s.year;
    t.month = s.month;
    t.day = s.day;
    t.hour = s.hour;
    t.minute = s.minute;
    t.second = s.second;
    return t;
}

// Seconds from `base` to `t`, 0 when `t` is not later.
uint32_t SecondsAfter(uint32_t t, uint32_t base) { return t > base ? t - base : 0; }

}  // namespace

// ---- time conversions --------------------------------------------------------

// Recorder time has no time zone: `utc` changes nothing.
void TimeToDateTime(RbsDateTime& out, time_t t, bool) { out = RecorderFields(t); }

// A null pointer gives 0; otherwise the fields become zero-padded "yyyyMMddhhmmss" text for
// StringToTime, so no time zone is applied here either.
time_t DateTimeToTime(const RbsDateTime* dt) {
    if (!dt) return 0;
    char text[80];
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", dt->year, dt->month, dt->day, dt->hour,
                  dt->minute, dt->second);
    return StringToTime(text);
}

// ---- StorageOper -------------------------------------------------------------

StorageOper::~StorageOper() {
    // An open stream is stopped before the read task is joined, and the shared file record is
    // dropped only after, since the task reads it.
    if (m_handle.load() != -1) StopStream();
    JoinReadTask();
    m_pStreamFile.reset();
}

// Picks the search by the disk's registered type; a type that is neither known kind searches
// nothing, and the result is true even then or when stopped.
bool StorageOper::SearchFileInfos(const FindDataCondition* cond, const std::function<bool()>& stopRequested) {
    if (!cond || !cond->diskPath) return true;
    const std::string disk = cond->diskPath;
    const int type = QorAutoStorage::GetInstance()->GetQorvaneDiskType(disk);
    if (type == QorAutoStorage::kTypeQorAuto) {
        SearchQorAuto(cond, stopRequested);
    } else if (type == QorAutoStorage::kTypeOther) {
        SearchOther(cond, stopRequested);
    }
    return true;
}

void StorageOper::StopSearchFileInfos() {
    {
        // The flag is set under m_searchMutex, so SearchOther cannot check it and start waiting
        // between the set and the notify.
        std::lock_guard<std::mutex> g(m_searchMutex);
        m_stopSearch = true;
    }
    m_searchWake.notify_all();
}

// One record list per channel, over the channel ranges of the first two map entries; each entry
// goes to the condition's callback with code 0.
void StorageOper::SearchQorAuto(const FindDataCondition* cond, const std::function<bool()>& stopRequested) {
    QorAutoStorage* registry = QorAutoStorage::GetInstance();
    const std::string disk = cond->diskPath;
    const int media = registry->GetQorAutoDiskType(disk);
    if (media < 0) return;

    // Zeroed first, so a map entry the registry leaves unfilled gives the range 0..0 and channel 0
    // is searched once for it.
    StorageChanMapEntry map[STORAGE_CHAN_MAP_ENTRIES];
    std::memset(map, 0, sizeof(map));
    registry->storage_type_chan_map_get(media, map, STORAGE_CHAN_MAP_ENTRIES);

    for (uint32_t index = 0; index < 2; ++index) {
        const uint32_t first = map[index].firstChannel;
        const uint32_t last = map[index].lastChannel;
        // 64-bit counter: a last channel of 0xFFFFFFFF must not loop forever.
        for (uint64_t channel = first; channel <= last; ++channel) {
            // Checked once per channel: a channel whose list is already being read is finished
            // before a stop takes effect.
            if (stopRequested && stopRequested()) {
                Log("StorageOper::SearchFileInfos stopped by the owner, disk:%s", disk.c_str());
                return;
            }
            StorageSearchRecord search;
            std::memset(&search, 0, sizeof(search));
            search.media = media;
            search.channel = static_cast<uint32_t>(channel);
            search.mapIndex = index;
            search.start = ToStorageTime(cond->start);
            search.end = ToStorageTime(cond->end);

            STORAGE_LIST_HANDLE list = registry->storage_record_list_create(&search);
            // A list that cannot be created skips that channel only.
            if (!list) {
                Log("stor_record_search handle is null");
                continue;
            }
            for (;;) {
                StorageRecordEntry entry;
                std::memset(&entry, 0, sizeof(entry));
                // A non-zero result from dequeue ends this channel's list.
                if (registry->storage_record_list_dequeue(list, &entry) != 0) break;

                FoundDataRecord found;
                std::memset(&found, 0, sizeof(found));
                // The entry's name field may lack its terminator: copy at most the field.
                const size_t nameLen = std::min(strnlen(entry.name, sizeof(entry.name)), sizeof(found.fileName) - 1);
                std::memcpy(found.fileName, entry.name, nameLen);
                found.start = FromStorageTime(entry.start);
                found.end = FromStorageTime(entry.end);
                found.fileSize = entry.fileSize;
                found.recordType = 0;
                found.channel = static_cast<uint32_t>(channel);
                // Normal records are reported with file type 15; other record types pass through
                // as their own code.
                found.fileType = entry.recordType == STORAGE_RECORD_NORMAL ? 15u : entry.recordType;

                Log("storage_record_list_dequeue info, name:%s, type:%u, channel:%u, size:%u, disk:%s, "
                    "start:%04d%02d%02d%02d%02d%02d, end:%04d%02d%02d%02d%02d%02d",
                    found.fileName, found.fileType, found.channel, found.fileSize, disk.c_str(), found.start.year,
                    found.start.month, found.start.day, found.start.hour, found.start.minute, found.start.second,
                    found.end.year, found.end.month, found.end.day, found.end.hour, found.end.minute,
                    found.end.second);
                // `found` lives on this stack frame, so the callback must copy what it keeps
                // before returning.
                if (cond->callback) cond->callback(0, &found, cond->user);
            }
            Log("stor_record_search_next failed, iMediaNo:%d", media);
            // Each channel's list is released before the next channel is searched.
            registry->storage_record_list_release(list);
        }
    }
}

void StorageOper::SearchOther(const FindDataCondition* cond, const std::function<bool()>& stopRequested) {
    // Cleared so a stop left over from an earlier search does not end this one at once.
    m_stopSearch = false;
    Log("StorageOper::SearchFileInfos HD_FILE_FindData enter, disk:%s", cond->diskPath);
    // Results arrive through the condition's callback while this thread waits below; the wait ends
    // on the end record, a stop or the deadline.
    const int handle = HD_FILE_FindData(0, cond, static_cast<int>(sizeof(FindDataCondition)));
    if (handle >= 0) {
        // Wait for the end record; the owner's stop request and a generous
        // time-out also end the wait, so a library that never sends its end
        // record cannot hang the search.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_searchTimeoutMs);
        std::unique_lock<std::mutex> lock(m_searchMutex);
        while (!m_stopSearch) {
            if (stopRequested) {
                // The owner's check runs with m_searchMutex released, so StopSearchFileInfos can
                // take the lock meanwhile and the owner's code never runs under it.
                lock.unlock();
                const bool stop = stopRequested();
                lock.lock();
                if (stop) {
                    Log("StorageOper::SearchFileInfos stopped by the owner, disk:%s", cond->diskPath);
                    break;
                }
            }
            // The deadline is measured from the start of the library search, not from the last
            // record.
            if (std::chrono::steady_clock::now() >= deadline) {
                Log("StorageOper::SearchFileInfos no end of search after %d ms, disk:%s", m_searchTimeoutMs,
                    cond->diskPath);
                break;
            }
            // The end record and StopSearchFileInfos wake the wait; the
            // owner's stop request can only be asked, so it is asked every
            // 100 ms when there is one.
            if (stopRequested)
                m_searchWake.wait_for(lock, std::chrono::milliseconds(100));
            else
                m_searchWake.wait_until(lock, deadline);
        }
        // The handle is closed with m_searchMutex released.
        lock.unlock();
        HD_FILE_FindDataClose(handle);
    }
    Log("StorageOper::SearchFileInfos HD_FILE_FindData out, disk:%s", cond->diskPath);
}

int StorageOper::StartStreamByTime(const std::shared_ptr<APT_QMR::CSingleFile>& file,
                                   StreamDataCallback callback, void* user) {
    // By time: a QorAuto record is played only between the record's StartTime and EndTime; other
    // disks ask the library for that time range.
    return StartStream(file, callback, user, true, false);
}

int StorageOper::StartStreamByFileName(const std::shared_ptr<APT_QMR::CSingleFile>& file,
                                       StreamDataCallback callback, void* user, bool held) {
    // By file name: the whole file is played; `held` keeps its data back until ReleaseStream.
    return StartStream(file, callback, user, false, held);
}

// Blocks the read task until ReleaseStream clears m_held or JoinReadTask clears m_running; true
// means go on reading, false means the stream was stopped while held.
bool StorageOper::WaitWhileHeld() {
    std::unique_lock<std::mutex> lock(m_holdMutex);
    m_holdWake.wait(lock, [this] { return !m_held || !m_running; });
    return m_running;
}

void StorageOper::ReleaseStream() {
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        // A second release, or one for a stream not held, does nothing.
        if (!m_held) return;
        m_held = false;
    }
    m_holdWake.notify_all();
    const int handle = m_handle.load();
    // For hard-disk library streams the callback is handed over only now; QorAuto read tasks are
    // woken by the notify above instead.
    if (m_diskType == QorAutoStorage::kTypeOther && handle != -1) HD_FILE_SetGetStreamCallBack(handle, m_callback);
}

int StorageOper::StartStream(const std::shared_ptr<APT_QMR::CSingleFile>& file, StreamDataCallback callback,
                             void* user, bool byTime, bool held) {
    const char* failed = byTime ? "StorageOper::StartStreamByTime failed" : "StorageOper::StartStreamByFileName failed";
    // A stream or read task still running on this object would go on reading
    // through the new handle: end it first.
    if (m_handle.load() != -1 || m_readTask.valid()) StopStream();
    // Stays -1 on every failure path below, which is what GetPos, SetPosTime and StopStream test
    // for.
    m_handle = -1;
    if (!file) {
        Log("%s", failed);
        return -1;
    }
    m_callback = callback;
    m_user = user;
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        // Set before the read task exists, so the task's first WaitWhileHeld sees the right value.
        m_held = held;
    }

    QorAutoStorage* registry = QorAutoStorage::GetInstance();
    // Kept for the whole stream: SetPosTime, GetPos and StopStream branch on it.
    m_diskType = registry->GetQorvaneDiskType(file->DiskName);
    if (byTime) Log("StorageOper::StartStreamByTime qorauto enter, disk:%s, type:%d", file->DiskName.c_str(), m_diskType);

    if (m_diskType == QorAutoStorage::kTypeQorAuto) {
        // A disk the registry does not know opens nothing and the call returns -1.
        if (registry->GetQorAutoDiskType(file->DiskName) >= 0) {
            const int record = registry->storage_record_open(file->FileName.c_str());
            // 0 from storage_record_open means no record was opened.
            if (record != 0) {
                m_pStreamFile = file;
                m_readStatus = 0;
                {
                    // Under the registry's storage lock, which CloseQorAutoRecord, SetPosTime and
                    // both read loops take too.
                    std::lock_guard<std::mutex> g(registry->StorageLock());
                    m_recordOpen = true;
                    m_readPos = 0;
                    m_spanEnd = 0;
                }
                m_handle = record;
                Log(byTime ? "StorageOper::StartStreamByTime storage_record_open sucess, file:%s, handle:%d"
                           : "StorageOper::StartStreamByFileName storage_record_open sucess, file:%s, handle:%d",
                    file->FileName.c_str(), record);

                // The header goes out before the read task starts, so the
                // consumer can open its decoder first.
                unsigned char header[kHeaderSize];
                const int n = registry->storage_record_read(record, header, kHeaderSize);
                // A short header read is not delivered, but the read task still starts.
                if (n == kHeaderSize && m_callback) m_callback(record, 1, header, kHeaderSize, m_user);

                m_running = true;
                m_readTask = std::async(std::launch::async, [this, byTime] {
                    // Recorded so JoinReadTask, called from inside this task's callback, does not
                    // wait on its own thread.
                    m_readThread = std::this_thread::get_id();
                    if (!WaitWhileHeld()) {
                        // Stopped while held: the record is closed without any data read, and
                        // GetPos reports failure.
                        CloseQorAutoRecord(m_handle.load());
                        m_readStatus = kPosFailed;
                    } else if (byTime) {
                        ReadQorAutoBatchStream();
                    } else {
                        ReadQorAutoStream();
                    }
                });
            }
        }
    } else if (m_diskType == QorAutoStorage::kTypeOther) {
        m_pStreamFile = file;
        if (byTime) {
            // The by-time library call takes a list of paths; only this disk is given.
            const char* paths[kPathListSize] = {file->DiskName.c_str()};
            RbsDateTime start, end;
            TimeToDateTime(start, static_cast<time_t>(file->StartTime), false);
            TimeToDateTime(end, static_cast<time_t>(file->EndTime), false);
            const HD_FILE_TIME hdStart = ToHdTime(start);
            const HD_FILE_TIME hdEnd = ToHdTime(end);
            Log("StorageOper::StartStreamByTime HD_FILE_GetStreamByTime enter, path:%s", file->DiskName.c_str());
            // The library calls `callback` itself; m_callback is kept for ReleaseStream.
            m_handle = HD_FILE_GetStreamByTime(paths, &hdStart, &hdEnd, file->ChannelNumber, kStreamMode, callback,
                                               user);
            Log("StorageOper::StartStreamByTime HD_FILE_GetStreamByTime out, path:%s, start time:%d, end time:%d, "
                "return:%d",
                file->DiskName.c_str(), static_cast<int>(file->StartTime), static_cast<int>(file->EndTime),
                m_handle.load());
        } else {
            Log("StorageOper::StartStreamByFileName HD_FILE_GetStreamByFile enter, path:%s", file->FileName.c_str());
            // Held: without a callback the library delivers nothing, not
            // even the header, until ReleaseStream hands the callback over.
            m_handle = HD_FILE_GetStreamByFile(file->FileName.c_str(), kStreamMode, 0, held ? nullptr : callback, user);
            Log("StorageOper::StartStreamByFileName HD_FILE_GetStreamByFile out, path:%s, return:%d",
                file->FileName.c_str(), m_handle.load());
        }
        // Any negative library handle is kept as -1 so the other methods need one test.
        if (m_handle.load() < 0) m_handle = -1;
    }

    if (m_handle.load() == -1) Log("%s", failed);
    // The QorAuto record handle, the library handle, or -1 on failure.
    return m_handle.load();
}

// Closes at most once: the read task, its failure paths and a stop while held may all call it, and
// m_recordOpen is checked under the storage lock.
void StorageOper::CloseQorAutoRecord(int handle) {
    QorAutoStorage* registry = QorAutoStorage::GetInstance();
    std::lock_guard<std::mutex> g(registry->StorageLock());
    if (!m_recordOpen) return;
    ::storage_record_close(handle);
    m_recordOpen = false;
}

// Reads the whole record after its header in blocks of kReadBlock until a read returns 0 (end of
// data), a negative value (failure), or the stream is stopped.
void StorageOper::ReadQorAutoStream() {
    const int handle = m_handle.load();
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kReadBlock]);
    if (!buffer || !m_callback) {
        Log(buffer ? "StorageOper::ReadQorAutoStream callback function is null"
                   : "StorageOper::ReadQorAutoStream malloc memory failed");
        // The record is ours to close even when nothing is read.
        CloseQorAutoRecord(handle);
        m_readStatus = kPosFailed;
        return;
    }
    QorAutoStorage* registry = QorAutoStorage::GetInstance();
    bool reachedEnd = false;
    for (;;) {
        int n;
        {
            std::lock_guard<std::mutex> g(registry->StorageLock());
            n = ::storage_record_read(handle, buffer.get(), kReadBlock);
            // m_readPos moves under the same lock SetPosTime takes, so a seek cannot interleave
            // with a read.
            if (n > 0) m_readPos += static_cast<uint32_t>(n);
        }
        if (n < 1) {
            reachedEnd = n == 0;
            break;
        }
        // Data goes out as type 2, after the lock is released, so the callback may call
        // SetPosTime.
        m_callback(handle, 2, buffer.get(), n, m_user);
        // Checked after the block is delivered, so a stop loses nothing already read.
        if (!m_running || m_handle.load() == -1) break;
    }
    CloseQorAutoRecord(handle);
    // A read failure or an early stop is not the end of the file.
    m_readStatus = reachedEnd ? kPosEnd : kPosFailed;
}

// Reads only the record's span, from the first pack of StartTime up to the first pack of the
// second after EndTime, with seconds counted from SearchStartTime.
void StorageOper::ReadQorAutoBatchStream() {
    const int handle = m_handle.load();
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kReadBlock]);
    const char* problem = nullptr;
    if (!buffer) {
        problem = "StorageOper::ReadQorAutoBatchStream malloc memory failed";
    } else if (!m_callback) {
        problem = "StorageOper::ReadQorAutoBatchStream callback function is null";
    } else if (!m_pStreamFile) {
        problem = "StorageOper::ReadQorAutoBatchStream m_pStreamFile is null";
    }
    if (problem) {
        Log("%s", problem);
        CloseQorAutoRecord(handle);
        m_readStatus = kPosFailed;
        return;
    }
    const APT_QMR::CSingleFile& file = *m_pStreamFile;
    Log("StorageOper::ReadQorAutoBatchStream  file start:%d, end:%d, search start:%d, end:%d",
        static_cast<int>(file.StartTime), static_cast<int>(file.EndTime), static_cast<int>(file.SearchStartTime),
        static_cast<int>(file.SearchEndTime));

    QorAutoStorage* registry = QorAutoStorage::GetInstance();
    // The library counts offsets from the end of the header. The span holds
    // its end second: it ends where the first pack of the second after it
    // starts (the end of the data when there is none).
    uint32_t startOffset = 0;
    // The default end is the data length after the header; a FileSize of 40 bytes or less gives 0.
    uint32_t endOffset = file.FileSize > static_cast<uint32_t>(kHeaderSize) ? file.FileSize - kHeaderSize : 0;
    // A span beginning at the file's start needs no seek: offset 0. E.g. StartTime 30 seconds
    // after SearchStartTime seeks 30 s into the record.
    if (file.StartTime > file.SearchStartTime) {
        registry->storage_record_seek_by_time(handle, file.StartTime - file.SearchStartTime, &startOffset);
    }
    // E.g. EndTime 59 seconds after SearchStartTime seeks to second 60, the first pack after the
    // span; SecondsAfter gives 0 when EndTime + 1 is not after SearchStartTime.
    registry->storage_record_seek_by_time(handle, SecondsAfter(file.EndTime + 1, file.SearchStartTime), &endOffset);
    // Signed, so an end found before the start gives a negative length rather than a huge unsigned
    // one.
    const int64_t need = static_cast<int64_t>(endOffset) - static_cast<int64_t>(startOffset);
    registry->storage_record_seek(handle, startOffset);
    Log("StorageOper::ReadQorAutoBatchStream start offset:%u, end offset:%u, need read:%d", startOffset, endOffset,
        static_cast<int>(need));

    // An empty or reversed span delivers nothing and reports failure.
    if (need < 1) {
        Log("StorageOper::ReadQorAutoBatchStream need read len is invalid:%d", static_cast<int>(need));
        m_readStatus = kPosFailed;
        CloseQorAutoRecord(handle);
        return;
    }
    {
        // The span's end is kept as an absolute offset, so a seek while the
        // task runs leaves the end where it was.
        std::lock_guard<std::mutex> g(registry->StorageLock());
        m_readPos = startOffset;
        m_spanEnd = static_cast<uint32_t>(startOffset + need);
    }

    bool usedUp = false;
    for (;;) {
        int n = 0;
        {
            std::lock_guard<std::mutex> g(registry->StorageLock());
            // Recomputed for every block under the lock, so a SetPosTime seek is honoured: forward
            // past the end stops the read, backward reads on to the same end.
            const int64_t remaining = static_cast<int64_t>(m_spanEnd) - static_cast<int64_t>(m_readPos);
            if (remaining <= 0) {
                usedUp = true;
            } else {
                // The last read is cut to what is left, so no byte after the span is delivered.
                n = ::storage_record_read(handle, buffer.get(), static_cast<int>(std::min<int64_t>(remaining, kReadBlock)));
                if (n > 0) {
                    m_readPos += static_cast<uint32_t>(n);
                    usedUp = m_readPos >= m_spanEnd;
                }
            }
        }
        // n is 0 either because the span was already used up (ends as kPosEnd) or because the read
        // failed (ends as kPosFailed).
        if (n < 1) break;
        Log("StorageOper::ReadQorAutoBatchStream callback function datatype:%d, len:%d, handle:%d, read stream:%d", 2,
            n, handle, m_running.load() ? 1 : 0);
        m_callback(handle, 2, buffer.get(), n, m_user);
        // A used-up span stops right after its last block, without a further read.
        if (!m_running || usedUp || m_handle.load() == -1) break;
    }
    CloseQorAutoRecord(handle);
    // Only a span read to its end counts as the end; a stop or a read failure counts as failure.
    m_readStatus = usedUp ? kPosEnd : kPosFailed;
}

// Seeks the running stream to `time`; `moved` tells whether the position really changed.
bool StorageOper::SetPosTime(const RbsDateTime* time, bool* moved) {
    const int handle = m_handle.load();
    if (handle == -1 || !m_pStreamFile || !time) {
        Log("StorageOper::SetPosTime handle or stream is null");
        return false;
    }
    if (m_diskType == QorAutoStorage::kTypeQorAuto) {
        Log("drag time:%d%d%d-%d%d%d, start time:%d", time->year, time->month, time->day, time->hour, time->minute,
            time->second, static_cast<int>(m_pStreamFile->SearchStartTime));
        // E.g. a time 90 seconds after SearchStartTime seeks 90 s into the record; a time at or
        // before SearchStartTime does not seek, returns true and sets moved false.
        const int64_t offset =
            static_cast<int64_t>(DateTimeToTime(time)) - static_cast<int64_t>(m_pStreamFile->SearchStartTime);
        if (moved) *moved = offset > 0;
        if (offset <= 0) return true;
        Log("storage_record_seek_by_time enter, time offset:%d, handle:%d", static_cast<int>(offset), handle);
        uint32_t byteOffset = 0;
        int result = -1;
        {
            QorAutoStorage* registry = QorAutoStorage::GetInstance();
            std::lock_guard<std::mutex> g(registry->StorageLock());
            // Once the read task has closed the record the handle is not ours any more.
            if (m_recordOpen) {
                result = ::storage_record_seek_by_time(handle, static_cast<uint32_t>(offset), &byteOffset);
                // The read loop continues from the new byte offset; m_spanEnd is left unchanged.
                if (result == 0) m_readPos = byteOffset;
            }
        }
        Log("storage_record_seek_by_time out, result:%d, offset:%u", result, byteOffset);
        return result == 0;
    }
    if (m_diskType == QorAutoStorage::kTypeOther) {
        // Set before the library answers, so it reads true even when the seek fails.
        if (moved) *moved = true;
        Log("HD_FILE_SetPosByTime enter");
        const HD_FILE_TIME t = ToHdTime(*time);
        // The hard-disk library's non-zero result counts as success here.
        return HD_FILE_SetPosByTime(handle, &t) != 0;
    }
    // A disk of unknown type has no position to move; reported as done.
    return true;
}

int StorageOper::GetPos() {
    // 0 while the read task is running, then kPosEnd or kPosFailed as the task set it.
    if (m_diskType == QorAutoStorage::kTypeQorAuto) return m_readStatus.load();
    if (m_diskType == QorAutoStorage::kTypeOther) return HD_FILE_GetPos(m_handle.load());
    return 0;
}

void StorageOper::JoinReadTask() {
    if (!m_readTask.valid()) return;
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        // Cleared under m_holdMutex so a task waiting in WaitWhileHeld cannot miss the change; the
        // read loops see it after their current block.
        m_running = false;
    }
    m_holdWake.notify_all();
    // Called from the task's own callback the task cannot be awaited here; the
    // next start or the destructor joins it.
    if (m_readThread.load() == std::this_thread::get_id()) return;
    // After the wait the future and thread id are reset, so valid() is false and a later join does
    // nothing.
    m_readTask.wait();
    m_readTask = std::future<void>();
    m_readThread = std::thread::id();
}

void StorageOper::StopStream() {
    Log("StorageOper::StopStream() enter");
    if (m_diskType == QorAutoStorage::kTypeQorAuto) {
        // QorAuto streams are ended through the read task, which closes the record itself.
        JoinReadTask();
    } else if (m_diskType == QorAutoStorage::kTypeOther) {
        const int handle = m_handle.load();
        if (handle != -1) {
            HD_FILE_Stop(handle);
            HD_FILE_GetLastError();
        }
    }
    // A task left over from an earlier start is joined whatever the current disk type.
    if (m_readTask.valid()) JoinReadTask();
    // Reset in every case, so the destructor and the next start find no open stream.
    m_handle = -1;
}
