// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record search: finds the recordings of the ticked disks for a range of
// whole days and hands them back grouped per channel. On request it also
// copies the recorder's pictures of those days into the program folder's
// "Target" (channel 1) and "Other" (channels 2 to 16) folders.
//
// The search panel sets the inputs, calls startSearch and waits for
// signalSendWriteOver(); then it takes the records with getResults. The
// records (ChannelFiles and their CSingleFile entries) belong to the caller
// from then on: the thread frees none of them unless the caller gives them
// back for the next search to refill (reuseRecords).
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <atomic>
#include <ctime>
#include <future>
#include <string>
#include <vector>

#include "search/FoundFilesSummary.h"
#include "search/SearchWorker.h"
#include "storage/RecordTypes.h"
#include "storage/StorageOper.h"

class SearchThread : public CSearchWorker {
    Q_OBJECT
public:
    SearchThread();
    // Waits for a running search to end.
    ~SearchThread() override;

    // Starts a search of `disks` (drive paths such as "E:\" or physical
    // drive names) over the recorder days from the first to the last of
    // `times`. While a search runs the call changes nothing and starts
    // nothing.
    void startSearch(QStringList disks, std::vector<time_t> times);
    // Skips the disks not yet searched; what was found is still reported.
    void stopSearch();
    // The per-channel records of the last search (pointers shared).
    void getResults(QVector<ChannelFiles*>& results);
    // The span, days and filter codes of the last search's files, gathered
    // as they were found (the channels reported being of the plain type
    // numbering).
    FoundFilesSummary summary() const { return m_summary; }

    // -1 or 1; both take the storage route.
    void setSearchMode(int mode);
    // On: only recordings that meet the span from the first to the last of
    // the search's times are reported, each cut to that span.
    void setTimeSpanSearch(bool on);
    void setCopyPictures(bool on);
    // The next search begins once `before` is done (the caller freeing the
    // records of the search before: the new ones then take their room).
    void setStartAfter(std::shared_future<void> before);
    // The records of the search before, given up by the caller while no
    // search runs: the next search refills their file entries rather than
    // allocate (and fault in) hundreds of thousands of new ones; it frees the
    // records and the entries it does not need. The thread frees those never
    // reused when it ends.
    void reuseRecords(QVector<ChannelFiles*> records);

    // Per-record callback of the storage search (user = the thread).
    static void findDataCallback(int kind, const FoundDataRecord* record, void* user);

signals:
    void signalSendWriteOver();

protected:
    void run() override;

private:
    APT_QMR::CSingleFile* addFile(const FoundDataRecord* record, uint32_t start, uint32_t end);
    // The next file entry of the records given by reuseRecords (taken out
    // of its record), null when none is left.
    APT_QMR::CSingleFile* takeSpareFile();
    // The records given and the entries not reused are freed (a search much
    // smaller than the one before gives their memory back).
    void freeSpareRecords();
    void copyPicturesByTime();
    static bool removeFolder(const QString& path);

    QStringList m_disks;
    QVector<ChannelFiles*> m_results;
    std::atomic<int> m_searchMode{-1};
    QString m_currentDisk;
    std::vector<time_t> m_times;
    std::atomic<bool> m_copyPictures{false};
    // The recordings found, by channel number (0 to 64), in the order found.
    std::vector<std::vector<APT_QMR::CSingleFile*>> m_filesByChannel;
    FoundFilesSummary m_summary;
    std::string m_currentDiskLocal;   // m_currentDisk in the local 8-bit encoding
    std::atomic<bool> m_timeSpanSearch{false};
    std::shared_future<void> m_startAfter;
    QVector<ChannelFiles*> m_reuse;   // given by reuseRecords, refilled by the next run
    int m_spareRecord = 0;            // where takeSpareFile goes on: record,
    size_t m_spareFile = 0;           // and entry of each record
    size_t m_spareLongest = 0;        // entries of the longest record given
    StorageOper m_storage;
};
