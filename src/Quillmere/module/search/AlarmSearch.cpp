// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/AlarmSearch.h"


#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "storage/CommonHelpers.h"
#include "storage/KelLogging.h"

namespace {

#define Log(...) LogDebugLine(lcKelSearch(), __VA_ARGS__)

// Zeroing the struct first means an invalid QDateTime gives an all-zero time, and any field not
// set below stays zero. Valid fields are copied as shown, without a time-zone change: a time of
// 14:05:09 gives hour 14, minute 5, second 9.
HD_FILE_TIME ToHdTime(const QDateTime& t) {
    HD_FILE_TIME h;
    std::memset(&h, 0, sizeof h);
    if (!t.isValid()) return h;
    h.year = t.date().year();
    h.month = t.date().month();
    h.day = t.date().day();
    h.hour = t.time().hour();
    h.minute = t.time().minute();
    h.second = t.time().second();
    return h;
}

// These three major types share one record layout, which the callback reads the same way: two
// 4-byte times at the start of the data.
bool IsEventMajor(unsigned major) {
    return major == HD_EXTRA_MAJOR_EVENT_A || major == HD_EXTRA_MAJOR_EVENT_B || major == HD_EXTRA_MAJOR_EVENT_C;
}

// A driver-behaviour record is taken only at exactly this length, because its data is copied
// straight over COMMON_MSG_INFO::Body.
constexpr size_t kDriverBehaviorBlock = 40;
constexpr size_t kMinEventBlock = 13;  // event blocks are taken when longer than 12 bytes

}  // namespace

// Registration lets signalAlarmInfo carry these types through queued connections to other threads;
// every constructor call repeats it.
void RegisterAlarmRecordMetaTypes() {
    qRegisterMetaType<COMMON_MSG_BODY>("COMMON_MSG_BODY");
    qRegisterMetaType<COMMON_MSG_INFO>("COMMON_MSG_INFO");
    qRegisterMetaType<std::vector<COMMON_MSG_BODY>>("std::vector<COMMON_MSG_BODY>");
    qRegisterMetaType<std::vector<COMMON_MSG_INFO>>("std::vector<COMMON_MSG_INFO>");
}

// A call with a null user value is dropped.
void fnGetExtraInfoCBCallback(int handle, int dataType, const ExtraInfoRecord* record, void* user) {
    if (user) static_cast<CAlarmSearch*>(user)->GetExtraInfoCBCallback(handle, dataType, record);
}

CAlarmSearch::CAlarmSearch(QObject* parent) : QThread(parent) { RegisterAlarmRecordMetaTypes(); }

// m_quit is set under m_mutex so the predicate of WaitForEnd sees it once woken. run then stops
// the library search under way, skips the remaining batches, still emits what it has gathered, and
// returns; only then does wait() return.
CAlarmSearch::~CAlarmSearch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    wait();
}

// run reads these fields without a lock, so they may only change while no run is in progress.
void CAlarmSearch::SetSearchCondition(const QStringList& disks, const QDateTime& start, const QDateTime& end,
                                      const QVector<int>& channels) {
    if (isRunning()) {
        Log("CAlarmSearch::SetSearchCondition ignored, a search is running");
        return;
    }
    m_disks = disks;
    m_start = start;
    m_end = end;
    m_channels = channels;
}

// Waking the waiter makes it recompute its deadline with the new limit at once.
void CAlarmSearch::SetIdleTimeout(int milliseconds) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_idleTimeoutMs = milliseconds;
    }
    m_wake.notify_all();
}

// Called on the library's thread. The end report sets m_finished under the lock the waiter uses,
// so the wake-up cannot be lost.
void CAlarmSearch::GetExtraInfoCBCallback(int handle, int dataType, const ExtraInfoRecord* record) {
    if (dataType == HD_EXTRA_END) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
            m_activity.Mark();
        }
        m_wake.notify_all();
        return;
    }
    // Every call, even one that is dropped below, counts as activity and restarts the idle
    // time-out.
    m_activity.Mark();
    if (!record || dataType != HD_EXTRA_RECORD) {
        Log("fnGetExtraInfoCBCallback data is null or type is not 1");
        return;
    }
    Log("fnGetExtraInfoCBCallback, handle:%d, data type:%d, major type:%u, minor type:%u,date len:%u", handle, dataType,
        unsigned(record->majorType), unsigned(record->minorType), unsigned(record->dataLength));
    if (record->minorType != HD_EXTRA_MINOR_NORMAL || !record->data) return;

    // The zeroed info takes the channel of the batch under way, because the record itself carries
    // no channel.
    COMMON_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.Channel = m_currentChannel;
    // Event data: bytes 0 to 3 are the start and bytes 4 to 7 the end, read in host byte order.
    if (IsEventMajor(record->majorType)) {
        if (record->dataLength < kMinEventBlock) return;
        uint32_t start = 0, end = 0;
        std::memcpy(&start, record->data, 4);
        std::memcpy(&end, record->data + 4, 4);
        // Event times count the recorder's clock, as every recorder time here.
        info.Body.StartTime = start;
        info.Body.EndTime = end;
        info.Body.Type = record->majorType;
        Log("CAlarmSearch::GetExtraInfoCBCallback get event:%d, start:%d, end:%d", int(record->majorType),
            int(info.Body.StartTime), int(info.Body.EndTime));
    } else if (record->majorType == HD_EXTRA_MAJOR_DRIVER_BEHAVIOR) {
        // The driver-behaviour block carries its own type, start and end, so Type is not set from
        // the major type here.
        if (record->dataLength != kDriverBehaviorBlock) return;
        std::memcpy(&info.Body, record->data, sizeof info.Body);
        Log("CAlarmSearch::GetExtraInfoCBCallback get driver behavior event:%d, type:%d, start:%d, end:%d",
            int(record->majorType), int(info.Body.Type), int(info.Body.StartTime), int(info.Body.EndTime));
    } else {
        return;
    }
    // Once run has cleared m_accepting after stopping a search, late calls from that search add
    // nothing.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A record of a library search that was given up is not taken.
    if (!m_accepting) return;
    m_results.push_back(info);
    // The record's disk index picks the path from the disk list of this batch. An index outside
    // the list gives an empty string, so m_resultDisks stays in step with m_results.
    m_resultDisks << m_batchDisks.value(int(record->diskIndex));
}

// True only when the end report came. An idle time-out gives false, and so does m_quit, because
// m_finished is then still false.
bool CAlarmSearch::WaitForEnd() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_activity.WaitForEnd(lock, m_wake, [this] { return m_finished || m_quit; }, m_idleTimeoutMs)) {
        Log("CAlarmSearch: no end report for %d ms, the library search is given up", m_idleTimeoutMs.load());
        return false;
    }
    return m_finished;
}

// Each run makes one library search per channel and batch of disks, in the caller's channel order,
// and emits once at the end.
void CAlarmSearch::run() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.clear();
        m_resultDisks.clear();
    }
    // A path has to fit its 260-byte slot with room for the terminator; one
    // that does not is left out rather than cut to another path.
    std::vector<std::string> paths;
    QStringList kept;
    for (const QString& disk : m_disks) {
        std::string path = disk.toStdString();
        if (path.size() >= HD_EXTRA_PATH_SIZE) {
            Log("disk name too long, left out:%.64s...", path.c_str());
            continue;
        }
        paths.push_back(std::move(path));
        kept << disk;
    }
    const int n = int(paths.size());
    // Ceiling division: with n = 2 × HD_EXTRA_MAX_DISKS + 1 kept paths there are 3 batches, and
    // the last holds one disk. No kept paths gives no batches, and the run emits an empty result.
    const int batches = n / HD_EXTRA_MAX_DISKS + (n % HD_EXTRA_MAX_DISKS ? 1 : 0);
    Log("disk size:%d, cycle:%d", n, batches);

    for (int channel : m_channels) {
        for (int b = 0; b < batches && !m_quit; ++b) {
            // Every batch except possibly the last is full.
            const int k = std::min(HD_EXTRA_MAX_DISKS, n - HD_EXTRA_MAX_DISKS * b);
            ExtraInfoCondition cond;
            std::memset(&cond, 0, sizeof cond);
            for (int i = 0; i < k; ++i) {
                const std::string& path = paths[size_t(HD_EXTRA_MAX_DISKS * b + i)];
                Log("disk name:%s", path.c_str());
                // No terminator is copied; the zeroed condition and the length check above leave
                // one in the slot.
                std::memcpy(cond.diskPaths[i], path.data(), path.size());
            }
            cond.diskCount = k;
            cond.channel = channel;
            // Set before the search starts, because the callbacks read it to label their records.
            m_currentChannel = channel;
            cond.start = ToHdTime(m_start);
            cond.end = ToHdTime(m_end);
            cond.user = this;
            cond.callback = fnGetExtraInfoCBCallback;

            {
                // Reset before the start call, so the callbacks of this search see a cleared end
                // flag and map disk indexes to this batch's paths.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_finished = false;
                m_accepting = true;
                m_batchDisks = kept.mid(HD_EXTRA_MAX_DISKS * b, k);
            }
            // A negative handle means the search did not start; the batch is skipped without
            // waiting.
            const int handle = HD_FILE_StartFindExtraInfo(&cond);
            if (handle >= 0) {
                WaitForEnd();
                // The library search is stopped whether it ended or was given up.
                HD_FILE_StopFindExtraInfo(handle);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_accepting = false;
        }
        // m_quit also ends the channel loop, not only the batch loop.
        if (m_quit) break;
    }

    // The results are copied under the lock and emitted outside it, so a late callback cannot
    // change them during the emit.
    std::vector<COMMON_MSG_INFO> results;
    QStringList disks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        results = m_results;
        disks = m_resultDisks;
    }
    emit signalAlarmInfo(results, disks);
}
