// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/AlarmClipSearchThread.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "storage/RecorderTime.h"
#include "storage/CommonHelpers.h"
#include "search/RecordTypeCatalogue.h"
#include "storage/KelLogging.h"

namespace {

// Every message goes through LogDebugLine under lcKelSearch.
#define Log(...) LogDebugLine(lcKelSearch(), __VA_ARGS__)

// A disk path must fit with its terminating zero, so a local path of 260 bytes or more is left
// out.
constexpr int kPathBufferSize = 260;
// Only channels 0 to 64 are grouped into results; found files of other channels are freed.
constexpr int kLastChannel = 64;
// Record types up to this value are stored directly as the file's subtype with enforce mode 0;
// higher types go to applyRecordTypeOfFindData.
constexpr uint32_t kLastPlainRecordType = 9;

// The time is split into the library's fields as RecorderDateTime renders it.
HD_FILE_TIME ToHdTime(time_t t) {
    const QDateTime local = RecorderDateTime(t);
    HD_FILE_TIME h;
    h.year = local.date().year();
    h.month = local.date().month();
    h.day = local.date().day();
    h.hour = local.time().hour();
    h.minute = local.time().minute();
    h.second = local.time().second();
    return h;
}

time_t ToTime(const HD_FILE_TIME& t) {
    char text[80];
    // Fourteen digits YYYYMMDDhhmmss go to StringToTime; the buffer leaves room for fields wider
    // than their format.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return StringToTime(text);
}

}  // namespace

CAlarmSearchThread::CAlarmSearchThread() : QThread(nullptr) {}

// m_quit is set under m_findMutex, the lock WaitForEnd waits with, so the waiter cannot miss it
// before the notify. m_running false then stops the disk loop, and wait() joins the thread.
CAlarmSearchThread::~CAlarmSearchThread() {
    {
        std::lock_guard<std::mutex> lock(m_findMutex);
        m_quit = true;
    }
    m_findWake.notify_all();
    m_running = false;
    wait();
}

void CAlarmSearchThread::StartSearch(QStringList disks, std::vector<time_t> times, int channel) {
    // This check comes before any input is touched, so a running search keeps its disks, span and
    // channel.
    if (isRunning()) {
        Log("CAlarmSearchThread::StartSearch ignored, a search is running");
        return;
    }
    // The list is assigned only when the two lists do not already share data.
    if (!disks.isSharedWith(m_disks)) m_disks = disks;
    m_times = std::move(times);
    m_channel = channel;
    {
        QMutexLocker lock(&m_mutex);
        // The flags are reset before start(), so run sees m_running true at its first check.
        m_running = true;
        m_change = false;
        m_abort = false;
    }
    start(QThread::InheritPriority);
}

void CAlarmSearchThread::StopSearch() {
    QMutexLocker lock(&m_mutex);
    // run reads m_running only before each disk, so the library search under way finishes first.
    m_running = false;
    m_abort = true;
}

void CAlarmSearchThread::GetResults(QVector<ChannelFiles*>& results) {
    QMutexLocker lock(&m_mutex);
    // The copy is taken under m_mutex, the lock run holds when it publishes.
    results = m_results;
}

// run reads this once per disk and sets it back to 1 after the check.
void CAlarmSearchThread::SetSearchMode(int mode) { m_mode = mode; }

void CAlarmSearchThread::SetIdleTimeout(int milliseconds) {
    {
        std::lock_guard<std::mutex> lock(m_findMutex);
        // The value is written under m_findMutex, and the waiter is then woken.
        m_idleTimeoutMs = milliseconds;
    }
    m_findWake.notify_all();
}

void CAlarmSearchThread::onStopThread() {
    QMutexLocker lock(&m_mutex);
    // This has the same effect on run as StopSearch, without m_abort.
    m_running = false;
}

void CAlarmSearchThread::onChangeThread() {
    QMutexLocker lock(&m_mutex);
    m_change = true;
}

void CAlarmSearchThread::FindDataCallback(int, const FoundDataRecord* record, void* user) {
    // This is the library's static entry point: a null user or record is ignored, and anything
    // else goes to OnFound of the thread.
    if (user && record) static_cast<CAlarmSearchThread*>(user)->OnFound(record);
}

void CAlarmSearchThread::OnFound(const FoundDataRecord* record) {
    // The end record adds no file. It sets m_findFinished under the lock and wakes WaitForEnd.
    if (record->endOfSearch) {
        {
            std::lock_guard<std::mutex> lock(m_findMutex);
            m_findFinished = true;
            m_activity.Mark();
        }
        m_findWake.notify_all();
        return;
    }
    // Every record marks activity, which the idle timeout of WaitForEnd is measured against.
    m_activity.Mark();
    const time_t start = ToTime(record->start);
    const time_t end = ToTime(record->end);
    // Kept also when its end lies before its start.
    const std::string name(record->fileName, strnlen(record->fileName, sizeof record->fileName));
    // Times are cut to 32 bits; the disk name is the local 8-bit path of the disk being searched.
    auto* file = new APT_QMR::CSingleFile(name, m_currentDiskLocal, record->fileSize, uint32_t(start), uint32_t(end),
                                          int(record->fileType), std::string(), int(record->channel));
    if (record->recordType <= kLastPlainRecordType) {
        file->SetSubType(int(record->recordType));
        file->SetEnforceMode(0);
    } else {
        applyRecordTypeOfFindData(record, file);
    }
    // The check and the insert share the lock that run uses to close acceptance and to collect the
    // map, so no file is added after collection.
    std::lock_guard<std::mutex> lock(m_findMutex);
    if (!m_accepting) {
        // A late call of a library search that was given up.
        delete file;
        return;
    }
    m_filesByChannel.insert(int(record->channel), file);
}

bool CAlarmSearchThread::WaitForEnd() {
    std::unique_lock<std::mutex> lock(m_findMutex);
    // This returns false on an idle timeout. Otherwise it is true only when the end record came,
    // and false when woken by m_quit.
    if (!m_activity.WaitForEnd(lock, m_findWake, [this] { return m_findFinished || m_quit; }, m_idleTimeoutMs)) {
        Log("CAlarmSearchThread: no end of search for %d ms, the disk is given up", m_idleTimeoutMs.load());
        return false;
    }
    return m_findFinished;
}

void CAlarmSearchThread::run() {
    {
        QMutexLocker lock(&m_mutex);
        m_results.resize(0);  // the caller owns (and may have freed) the previous records
    }
    {
        std::lock_guard<std::mutex> lock(m_findMutex);
        m_filesByChannel.clear();  // the records belong to whoever took the last results
    }
    QVector<ChannelFiles*> results;

    // With no span nothing is searched, but the empty results are still published and the signal
    // sent.
    if (m_times.empty()) {
        Log("CAlarmSearchThread::run no time span given, nothing searched");
    } else {
        // Only the first and last times are used; any values in between are ignored.
        const HD_FILE_TIME start = ToHdTime(m_times.front());
        const HD_FILE_TIME end = ToHdTime(m_times.back());
        for (const QString& disk : m_disks) {
            m_currentDisk = disk;
            const QByteArray local = disk.toLocal8Bit();
            m_currentDiskLocal = local.toStdString();
            const int mode = m_mode;
            // A mode other than -1 or 1 ends the whole loop, not just this disk. After the check
            // the mode becomes 1, so later disks pass unless SetSearchMode changes it again.
            if (mode != -1 && mode != 1) {
                Log("CAlarmSearchThread::run search mode %d searches nothing", mode);
                break;
            }
            m_mode = 1;
            // This is checked before every disk, so StopSearch, onStopThread or the destructor end
            // the run between disks.
            if (!m_running || m_quit) break;
            if (local.size() >= kPathBufferSize) {
                Log("CAlarmSearchThread::run disk path too long, left out");
                continue;
            }
            char path[kPathBufferSize];
            std::memset(path, 0, sizeof path);
            std::memcpy(path, local.constData(), size_t(local.size()));

            FindDataCondition cond;
            // The whole condition is zeroed, so fields not set here read as zero.
            std::memset(&cond, 0, sizeof cond);
            cond.diskPath = path;
            cond.channel = m_channel;
            cond.reserved0 = 0;
            cond.start = start;
            cond.end = end;
            cond.callback = &CAlarmSearchThread::FindDataCallback;
            cond.user = this;

            {
                std::lock_guard<std::mutex> lock(m_findMutex);
                m_findFinished = false;
                // Acceptance opens before the call, so records are kept from the first callback
                // on.
                m_accepting = true;
            }
            Log("CAlarmSearchThread::run HD_FILE_FindData start, path:%s", path);
            const int handle = HD_FILE_FindData(0, &cond, int(sizeof cond));
            // A negative handle means no search was started, so there is neither a wait nor a
            // close.
            if (handle >= 0) {
                WaitForEnd();
                HD_FILE_FindDataClose(handle);
            }
            // Acceptance closes after the close, so any later callback of this search frees its
            // file in OnFound.
            std::lock_guard<std::mutex> lock(m_findMutex);
            m_accepting = false;
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_findMutex);
        for (int channel = 0; channel <= kLastChannel; ++channel) {
            QList<APT_QMR::CSingleFile*> found = m_filesByChannel.values(channel);
            if (found.isEmpty()) continue;
            // values() lists the latest insertion first; keep the library's
            // order among equal start times.
            std::vector<APT_QMR::CSingleFile*> files(found.rbegin(), found.rend());
            // Example: files inserted as A (start 10), B (5) and C (10) come from values() as C,
            // B, A; reversed they are A, B, C; sorted they are B, A, C.
            std::stable_sort(files.begin(), files.end(), [](const APT_QMR::CSingleFile* a, const APT_QMR::CSingleFile* b) {
                return a->StartTime < b->StartTime;
            });
            // Each record takes over its file pointers; whoever takes the results owns them.
            auto* record = new ChannelFiles;
            record->DeviceName = tr("DVR Video");
            record->ChannelInfo.SetChannelNumber(channel);
            record->ChannelInfo.SetDevice(QStringLiteral("NULLNULL"));
            record->ChannelInfo.SetRbs(false);
            record->SingleFileList = std::move(files);
            results.append(record);
        }
        // Recordings of channels that no record reports reach nobody: free them.
        for (auto it = m_filesByChannel.begin(); it != m_filesByChannel.end(); ++it) {
            if (it.key() < 0 || it.key() > kLastChannel) delete it.value();
        }
        // The map is cleared so the next run cannot free files that now belong to the records.
        m_filesByChannel.clear();
    }
    {
        QMutexLocker lock(&m_mutex);
        m_results = results;
    }
    // The signal is sent after the results are stored, so a slot calling GetResults sees them.
    emit signalSendWriteOver();
}
