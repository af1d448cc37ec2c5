// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackWindow/PlaybackGridModel.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

#include "storage/RecorderTime.h"
#include "PlaybackWindow/PlaybackModes.h"
#include "storage/KelLogging.h"

using APT_QMR::CPlayBackInteraction;
using APT_QMR::CSingleFile;

namespace {

// Colours of the evidence categories: enforce mode 1, then enforce mode 0.
const QStringList& CategoryColoursA() {
    static const QStringList list{"#FF4500", "#6A5ACD", "#D2691E", "#FFF0F5", "#808000", "#FF69B4", "#7FFFD4"};
    return list;
}
const QStringList& CategoryColoursB() {
    static const QStringList list{"#00FF00", "#FA8072", "#A0522D", "#FFFF00", "#98FB98",
                                  "#483D8B", "#9932CC", "#DC143C", "#1E90FF", "#F0FFFF"};
    return list;
}

const QColor kBlue(103, 121, 254);
const QColor kOrange(197, 113, 43);
const QColor kGreen(141, 239, 41);

}  // namespace

PlaybackGridModel::PlaybackGridModel() : QObject(nullptr) {
    m_created = time(nullptr);
    m_reset = m_created;
    m_sync = new APT_QMR::SynPlaybackInteraction();
}

PlaybackGridModel::~PlaybackGridModel() {
    m_sync->StopAndClear();
    {
        QMutexLocker lock(&m_mutex);
        qDeleteAll(m_interactions);
        m_interactions.clear();
    }
    delete m_sync;
}

SinglePlaybackWindow* PlaybackGridModel::cell(int index) const {
    if (index < 0 || index >= m_cells.size()) return nullptr;
    return m_cells[index];
}

void PlaybackGridModel::select(int index) {
    if (index < 0 || index >= m_cells.size()) return;
    const int previous = (m_selected >= 0 && m_selected < m_cells.size()) ? m_selected : -1;
    if (index == previous) return;
    m_selected = index;
    emit signalSelectionChanged(previous, index);
}

// The model owns every record in `records` and each record's file records, whether or not binding
// succeeds.
int PlaybackGridModel::bind(QVector<ChannelFiles*> records, int firstIndex) {
    int index = firstIndex;
    for (int r = 0; r < records.size(); ++r, ++index) {
        ChannelFiles* record = records[r];
        // Example: firstIndex 14 with four records binds cells 14 and 15. At r = 2 (index 16) it
        // frees records 2 and 3 and returns -1, and cells 14 and 15 stay bound.
        if (index > 15 || index < 0) {
            // The remaining records are not bound; they were handed over, so
            // free them with their file records.
            for (int k = r; k < records.size(); ++k) {
                if (!records[k]) continue;
                for (CSingleFile* f : records[k]->SingleFileList) delete f;
                delete records[k];
            }
            return -1;
        }
        // A null record still uses up an index, so the next record lands one cell further on.
        if (!record) continue;
        std::vector<CSingleFile*> fileList = record->SingleFileList;
        const APT_QMR::CChannel channel = record->ChannelInfo;
        const QDate startDate = record->StartTime;

        // Rebinding a bound cell first lets the grid close the cell's channel. It then releases
        // the old interaction, files and segments before the new ones are stored.
        if (m_interactions.contains(index)) {
            emit signalBinding(index);
            release(index);
        }
        m_files[index] = fileList;
        // The shared pointers take the same raw pointers held in m_files and in the interaction's
        // file list, so those pointers stay valid only while this entry exists.
        auto& owned = m_ownedFiles[index];
        owned.clear();
        for (CSingleFile* f : fileList) {
            if (f) owned.emplace_back(f);
        }

        auto* interaction = new CPlayBackInteraction();
        m_interactions[index] = interaction;

        interaction->SetChannel(channel);
        // Emitted before SetFileList and SetChannelFiles, so the receiving slot sees an
        // interaction that has its channel but not yet its files.
        emit signalBound(index, interaction, channel, record->DeviceName);
        qCDebug(lcKelUi) << "PCNVRSet" << channel.GetChannelNumber();
        interaction->SetBareDisk(channel.GetRbs());
        interaction->SetFileList(fileList);
        interaction->SetChannelFiles(record);

        // Segments are clipped to midnight of the record's StartTime date. For example, a file
        // from 23:50 on the day before to 00:20 becomes the segment 00:00–00:20. An invalid date
        // leaves segments unclipped.
        const QDateTime dayStart(startDate, QTime(0, 0, 0));
        QList<CDateTimePair> segments;
        for (CSingleFile* f : fileList) {
            if (!f) continue;
            QDateTime start = RecorderDateTime(f->StartTime);
            const QDateTime end = RecorderDateTime(f->EndTime);
            qCDebug(lcKelUi) << "segment" << start.date().year() << start.date().month() << start.date().day()
                     << start.time().hour() << start.time().minute() << start.time().second() << "-"
                     << end.date().year() << end.date().month() << end.date().day() << end.time().hour()
                     << end.time().minute() << end.time().second();
            if (startDate.isValid() && start < dayStart) start = dayStart;
            CDateTimePair segment(start, end);
            // Any other g_playbackMode leaves the segment with no type or colour data.
            if (g_playbackMode == 0)
                setSegmentColour(f->FileType, segment, channel.GetRbs());
            else if (g_playbackMode == 1)
                setSegmentColourByCategory(static_cast<int>(f->GetEnforceMode()), f->GetSubType(), segment);
            segments.append(segment);
        }
        m_segments[index] = segments;
    }
    return 0;
}

void PlaybackGridModel::setSegmentColour(int type, CDateTimePair& segment, bool bareDisk) {
    // Role 0 and RecordTypeRole both carry the raw code, even when the switch below returns
    // without a colour.
    segment.setData(type, 0);
    segment.setData(type, CDateTimePair::RecordTypeRole);
    QColor colour;
    if (bareDisk) {
        switch (type) {
            // Code 0 here and code 255 in the other numbering return after storing the type, so
            // those segments get no ColorRole brush.
            case 0: return;
            case 1: case 8: colour = kBlue; break;
            case 2: case 3: case 4: case 5: colour = kOrange; break;
            default: colour = kGreen; break;
        }
    } else {
        switch (type) {
            case 0: case 6: colour = kBlue; break;
            case 1: case 2: case 3: case 4: case 7: case 8: case 10: case 11: case 12: case 13: colour = kOrange; break;
            case 255: return;
            default: colour = kGreen; break;
        }
    }
    segment.setData(QBrush(colour, Qt::SolidPattern), CDateTimePair::ColorRole);
}

void PlaybackGridModel::setSegmentColourByCategory(int enforceMode, int subType, CDateTimePair& segment) {
    const QStringList* list = nullptr;
    if (enforceMode == 1) list = &CategoryColoursA();
    else if (enforceMode == 0) list = &CategoryColoursB();
    // An enforce mode other than 0 or 1 leaves the segment uncoloured, as does a sub-type past its
    // list (for example 7 in mode 1, whose list has seven entries).
    if (!list || subType < 0 || subType >= list->size()) return;
    segment.setData(QBrush(QColor(list->at(subType)), Qt::SolidPattern), CDateTimePair::ColorRole);
}

void PlaybackGridModel::release(int index) {
    auto it = m_interactions.find(index);
    if (it == m_interactions.end()) return;
    CPlayBackInteraction* interaction = it.value();
    // The interaction leaves the sync group before it is deleted. Its file records in m_ownedFiles
    // are freed only after the interaction that lists them is gone.
    m_sync->RemoveInteraction(interaction);
    m_files.remove(index);
    m_segments.remove(index);
    m_interactions.erase(it);
    delete interaction;
    m_ownedFiles.remove(index);
    emit signalReleased(index);
}

void PlaybackGridModel::releaseAll() {
    // The timestamps are reset, and m_generation becomes 0 where the constructor leaves it at 1.
    m_created = time(nullptr);
    m_reset = m_created;
    m_generation = 0;
    m_files.clear();
    m_segments.clear();
    // As in the destructor, the group drops its pointers before the interactions are deleted. The
    // lock is released before signalReleased, so its slots never run while m_mutex is held.
    m_sync->StopAndClear();
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_interactions);
    m_interactions.clear();
    m_ownedFiles.clear();
    lock.unlock();
    emit signalReleased(-1);
}

time_t PlaybackGridModel::earliestStart(int index) const {
    // Needs an interaction at the index; segments alone are not enough.
    if (index < 0 || !m_interactions.contains(index)) return 0;
    const QList<CDateTimePair> segments = m_segments.value(index);
    if (segments.isEmpty()) return 0;
    // Compares in seconds since the epoch; for example, starts at 08:00 and 06:30 give 06:30.
    qint64 best = segments.first().startTime().toSecsSinceEpoch();
    for (const CDateTimePair& s : segments) best = std::min(best, s.startTime().toSecsSinceEpoch());
    return static_cast<time_t>(best);
}

std::vector<CPlayBackInteraction*> PlaybackGridModel::interactions() const {
    std::vector<CPlayBackInteraction*> list;
    for (auto it = m_interactions.cbegin(); it != m_interactions.cend(); ++it) list.push_back(it.value());
    return list;
}
