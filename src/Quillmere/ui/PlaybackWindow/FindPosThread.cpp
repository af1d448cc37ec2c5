// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackWindow/FindPosThread.h"

#include "Playback/PlayBackInteraction.h"
#include "PlaybackWindow/SinglePlaybackWindow.h"

FindPosThread::FindPosThread(QObject* parent) : QThread(parent) {
    // Queued: the start runs on the finder's own thread, before the
    // finished() the worker posts after the last window.
    connect(this, &FindPosThread::signalPositionFound, this, &FindPosThread::startAt, Qt::QueuedConnection);
}

// Call this before start(). It copies both maps and the target time, and clears the record of
// started windows and of the first window whose file held the target.
void FindPosThread::setTargets(const QMap<int, APT_QMR::CPlayBackInteraction*>& windows,
                               const QMap<int, SinglePlaybackWindow*>& cells, time_t target) {
    m_windows = windows;
    m_cells = cells;
    m_target = target;
    m_started.clear();
    m_firstInside = nullptr;
}

// Runs on the worker thread and does no playback itself. It only emits one signal for each index
// that has both an interaction and a cell, in ascending key order.
void FindPosThread::run() {
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (!it.value() || !m_cells.value(it.key(), nullptr)) continue;
        emit signalPositionFound(it.key(), static_cast<qint64>(m_target));
    }
}

void FindPosThread::startAt(int index, qint64 target) {
    SinglePlaybackWindow* cell = m_cells.value(index, nullptr);
    APT_QMR::CPlayBackInteraction* interaction = m_windows.value(index, nullptr);
    if (!cell || !interaction) return;
    if (!interaction->StartPlayback(cell->videoWindow(), static_cast<time_t>(target))) return;
    // Because the signals arrive in key order, m_firstInside ends up as the lowest-keyed window
    // that started and had the target inside its file.
    if (!m_firstInside && interaction->IsTimeInFile()) m_firstInside = interaction;
    emit cell->signalTimerStart();
    m_started[index] = true;
}
