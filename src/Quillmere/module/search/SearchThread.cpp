// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchThread.h"

#include <QByteArray>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/CommonHelpers.h"
#include "storage/RecorderTime.h"
#include "search/PictureFolders.h"
#include "storage/QorAutoStorage.h"
#include "search/RecordTypeCatalogue.h"
#include "pellomir/Pellomir.h"
#include "zun/zun.h"
#include "ziraz/ziraz.h"
#include "storage/KelLogging.h"

namespace {

// Channels reported by a search: 0 to 64.
constexpr int kLastChannel = 64;
// Room for a disk path in the search condition, with its terminator.
constexpr int kDiskPathSize = 260;
// File entries of the search before left unused, past which their memory
// goes back to the system when they are freed (some megabytes).
constexpr size_t kTrimAfterFreed = 20000;

// The times cross into the disk library's clock fields once each way: the
// search's bounds on the way in, each record's start and end on the way out.

// The recorder day of `t` at the given clock time.
HD_FILE_TIME DayAt(time_t t, int hour, int minute, int second) {
    const RbsDateTime day = RecorderFields(t);
    return HD_FILE_TIME{day.year, day.month, day.day, hour, minute, second};
}

// Recorder time of a record's clock fields.
time_t RecordTime(const HD_FILE_TIME& t) {
    return RecorderSecondsOf(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

SearchThread::SearchThread() = default;

SearchThread::~SearchThread() {
    wait();
    freeSpareRecords();
}

void SearchThread::startSearch(QStringList disks, std::vector<time_t> times) {
    if (!Idle("SearchThread::startSearch")) return;
    m_disks = disks;
    m_times = times;
    Launch();
}

void SearchThread::stopSearch() { RequestStop(); }

void SearchThread::getResults(QVector<ChannelFiles*>& results) { results = m_results; }

void SearchThread::setSearchMode(int mode) { m_searchMode = mode; }

void SearchThread::setTimeSpanSearch(bool on) { m_timeSpanSearch = on; }

void SearchThread::setCopyPictures(bool on) { m_copyPictures = on; }

void SearchThread::setStartAfter(std::shared_future<void> before) { m_startAfter = std::move(before); }

void SearchThread::reuseRecords(QVector<ChannelFiles*> records) {
    if (!isRunning()) {
        m_reuse += records;
        return;
    }
    // A run fills the spare entries now: these are only freed.
    for (ChannelFiles* record : records) {
        if (!record) continue;
        for (APT_QMR::CSingleFile* file : record->SingleFileList) delete file;
        delete record;
    }
}

APT_QMR::CSingleFile* SearchThread::takeSpareFile() {
    // The entries are taken a file of each channel in turn, the order they
    // were found and allocated in: their memory is then walked through in
    // order, not a channel's stride at a time.
    while (m_spareFile < m_spareLongest) {
        ChannelFiles* record = m_reuse.at(m_spareRecord);
        const size_t index = m_spareFile;
        if (++m_spareRecord == m_reuse.size()) {
            m_spareRecord = 0;
            ++m_spareFile;
        }
        if (!record || index >= record->SingleFileList.size()) continue;
        APT_QMR::CSingleFile*& file = record->SingleFileList[index];
        APT_QMR::CSingleFile* const taken = file;
        file = nullptr;   // it is this search's now
        if (taken) return taken;
    }
    return nullptr;
}

void SearchThread::freeSpareRecords() {
    size_t unused = 0;
    for (ChannelFiles* record : m_reuse) {
        if (!record) continue;
        for (APT_QMR::CSingleFile* file : record->SingleFileList) {
            unused += file != nullptr;
            delete file;
        }
        delete record;
    }
    m_reuse.clear();
    m_spareRecord = 0;
    m_spareFile = 0;
    m_spareLongest = 0;
    if (unused >= kTrimAfterFreed) malloc_trim(0);
}

void SearchThread::run() {
    if (m_startAfter.valid()) m_startAfter.wait();
    m_startAfter = std::shared_future<void>();
    m_spareRecord = 0;
    m_spareFile = 0;
    m_spareLongest = 0;
    for (const ChannelFiles* record : qAsConst(m_reuse))
        if (record) m_spareLongest = std::max(m_spareLongest, record->SingleFileList.size());
    m_results.resize(0);
    m_filesByChannel.assign(kLastChannel + 1, {});
    m_summary = FoundFilesSummary();

    if (m_times.empty()) {
        qCDebug(lcKelSearch, "SearchThread::run no search range given, nothing searched");
        freeSpareRecords();
        emit signalSendWriteOver();
        return;
    }

    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(m_disks.size()));
    for (const QString& disk : m_disks) paths.push_back(disk.toStdString());
    std::sort(paths.begin(), paths.end());
    QorAutoStorage::GetInstance()->JudgeDiskTypes(paths);

    const HD_FILE_TIME first = DayAt(m_times.front(), 0, 0, 0);
    const HD_FILE_TIME last = DayAt(m_times.back(), 23, 59, 59);
    for (const QString& disk : m_disks) {
        m_currentDisk = disk;
        m_currentDiskLocal = disk.toLocal8Bit().toStdString();
        m_searchMode = 1;
        if (!KeepRunning()) break;

        const QByteArray local = disk.toLocal8Bit();
        if (local.size() >= kDiskPathSize) {
            qCDebug(lcKelSearch, "SearchThread::run disk path too long, skipped:%s", local.constData());
            continue;
        }
        char path[kDiskPathSize];
        std::memset(path, 0, sizeof path);
        std::memcpy(path, local.constData(), static_cast<size_t>(local.size()));

        FindDataCondition cond;
        std::memset(&cond, 0, sizeof cond);
        cond.diskPath = path;
        cond.channel = -1;
        cond.reserved0 = 0;
        cond.start = first;
        cond.end = last;
        cond.callback = &SearchThread::findDataCallback;
        cond.user = this;
        qCDebug(lcKelSearch, "m_storage.SearchFileInfos start, path:%s", path);
        m_storage.SearchFileInfos(&cond);
    }

    for (int channel = 0; channel <= kLastChannel; ++channel) {
        std::vector<APT_QMR::CSingleFile*>& found = m_filesByChannel[static_cast<size_t>(channel)];
        if (found.empty()) continue;
        auto* record = new ChannelFiles;
        record->DeviceName = tr("DVR Video");
        record->ChannelInfo.SetChannelNumber(channel);
        record->ChannelInfo.SetDevice("NULLNULL");
        record->ChannelInfo.SetRbs(false);
        // A disk lists its recordings by start already: only several disks
        // (or a disk out of order) need the sort.
        const auto earlier = [](const APT_QMR::CSingleFile* a, const APT_QMR::CSingleFile* b) {
            return a->StartTime < b->StartTime;
        };
        if (!std::is_sorted(found.begin(), found.end(), earlier)) std::stable_sort(found.begin(), found.end(), earlier);
        record->SingleFileList = std::move(found);
        m_results.append(record);
    }
    m_filesByChannel.clear();
    m_filesByChannel.shrink_to_fit();
    freeSpareRecords();

    if (m_copyPictures) copyPicturesByTime();
    emit signalSendWriteOver();
}

void SearchThread::findDataCallback(int /*kind*/, const FoundDataRecord* record, void* user) {
    auto* self = static_cast<SearchThread*>(user);
    if (!self || !record) return;
    if (record->endOfSearch) {
        qCDebug(lcKelSearch, "m_storage.StopSearchFileInfos() enter");
        self->m_storage.StopSearchFileInfos();
        return;
    }
    const time_t fileStart = RecordTime(record->start);
    const time_t fileEnd = RecordTime(record->end);
    if (fileEnd < fileStart) return;
    time_t start = fileStart;
    time_t end = fileEnd;
    if (self->m_timeSpanSearch) {
        // Only the part of the recording inside the searched span is kept.
        const time_t spanStart = self->m_times.front();
        const time_t spanEnd = self->m_times.back();
        if (start > spanEnd || end < spanStart) return;
        start = std::max(start, spanStart);
        end = std::min(end, spanEnd);
    }
    APT_QMR::CSingleFile* file = self->addFile(record, static_cast<uint32_t>(start), static_cast<uint32_t>(end));
    // Seeks into the file count from its own start, also for a cut record.
    if (!file) return;
    file->SearchStartTime = static_cast<uint32_t>(fileStart);
    self->m_summary.add(*file, false);
}

APT_QMR::CSingleFile* SearchThread::addFile(const FoundDataRecord* record, uint32_t start, uint32_t end) {
    // Recordings of channels that are not reported are not kept.
    if (record->channel > static_cast<uint32_t>(kLastChannel)) return nullptr;
    // The name field need not be terminated.
    const size_t nameLength = strnlen(record->fileName, sizeof record->fileName);
    APT_QMR::CSingleFile* file = takeSpareFile();
    if (!file) file = new APT_QMR::CSingleFile;
    file->refill(record->fileName, nameLength, m_currentDiskLocal, record->fileSize, start, end,
                 static_cast<int>(record->fileType), static_cast<int>(record->channel));
    if (record->recordType <= 9) {
        file->SetSubType(static_cast<int>(record->recordType));
        file->SetEnforceMode(0);
    } else {
        applyRecordTypeOfFindData(record, file);
    }
    m_filesByChannel[record->channel].push_back(file);
    return file;
}

void SearchThread::copyPicturesByTime() {
    const DVR_FILE_TIME start = picfolders::DayStart(m_times.front());
    const DVR_FILE_TIME end = picfolders::DayEnd(m_times.back());
    const QString target = picfolders::TargetFolder();
    const QString other = picfolders::OtherFolder();
    removeFolder(target);
    removeFolder(other);
    ZUN_MakeDir(ziraz::ConvertFromUnicode(target).c_str());
    ZUN_MakeDir(ziraz::ConvertFromUnicode(other).c_str());

    const std::string drives = picfolders::DriveString(m_disks);
    if (drives.empty()) return;
    const std::string targetPath = ziraz::ConvertFromUnicode(target);
    const std::string otherPath = ziraz::ConvertFromUnicode(other);
    DVR_FILE_CopyPicFileByTime(drives.c_str(), &start, &end, 1, 3, targetPath.c_str());
    for (int channel = 2; channel <= 16; ++channel)
        DVR_FILE_CopyPicFileByTime(drives.c_str(), &start, &end, channel, 3, otherPath.c_str());
}

bool SearchThread::removeFolder(const QString& path) { return picfolders::RemoveFolder(path); }
