// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the search panel's threads (the record search, the local folder
// search, the picture copy) share: a run starts only when none is under way
// (it reads its inputs without a lock, so a request meanwhile changes
// nothing), and a stop is a flag the run looks at. Each of them waits for
// its run in its own destructor, before its members go.
#include <QMutex>
#include <QThread>

class CSearchWorker : public QThread {
    Q_OBJECT
public slots:
    // The run stops at its next look (KeepRunning).
    void onStopThread();
    // Notes that the inputs changed; a run under way goes on with its own.
    void onChangeThread();

protected:
    CSearchWorker();
    // True when no run is under way; otherwise false, and `request` (when
    // given) is logged as ignored.
    bool Idle(const char* request) const;
    // Starts a run once its inputs are set.
    void Launch();
    // A stop asked for by the caller (before or during the run).
    void RequestStop();
    // False once a stop was asked for.
    bool KeepRunning();

private:
    QMutex m_mutex;
    bool m_running = false;
    bool m_changed = false;
    bool m_stopRequested = false;
};
