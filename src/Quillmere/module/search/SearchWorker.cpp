// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchWorker.h"

#include <QMutexLocker>

#include "storage/KelLogging.h"

CSearchWorker::CSearchWorker() : QThread(nullptr) {}

void CSearchWorker::onStopThread() {
    QMutexLocker lock(&m_mutex);
    m_running = false;
}

void CSearchWorker::onChangeThread() {
    QMutexLocker lock(&m_mutex);
    m_changed = true;
}

bool CSearchWorker::Idle(const char* request) const {
    if (!isRunning()) return true;
    if (request) qCDebug(lcKelSearch, "%s: a run is under way, request ignored", request);
    return false;
}

// The flags are reset under the lock before start(), so a stop asked before this call is cleared
// and the new run's first KeepRunning returns true; only a stop asked after this point ends the
// run.
void CSearchWorker::Launch() {
    {
        QMutexLocker lock(&m_mutex);
        m_running = true;
        m_changed = false;
        m_stopRequested = false;
    }
    // InheritPriority gives the run the priority of the thread that calls Launch.
    start(QThread::InheritPriority);
}

// Unlike onStopThread, this also marks the stop as asked for by the caller; the next Launch clears
// that mark.
void CSearchWorker::RequestStop() {
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_stopRequested = true;
}

bool CSearchWorker::KeepRunning() {
    QMutexLocker lock(&m_mutex);
    return m_running;
}
