// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/SynPlaybackInteraction.h"

#include <QMetaType>

#include <algorithm>

namespace APT_QMR {

namespace {

constexpr int kTickMs = 500;

}  // namespace

SynPlaybackInteraction::SynPlaybackInteraction() : QObject(nullptr) {
    qRegisterMetaType<time_t>("time_t");
}

SynPlaybackInteraction::~SynPlaybackInteraction() { CBaseThread::Stop(); }

bool SynPlaybackInteraction::HasFile(CPlayBackInteraction* window) {
    return window && window->IsFileOpen();
}

// ---- the set --------------------------------------------------------------------------

bool SynPlaybackInteraction::AddInteraction(CPlayBackInteraction* window) {
    ZUN_Guard guard(m_mutex);
    if (!window || std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end()) return false;
    m_windows.push_back(window);
    window->EnableSync();
    return true;
}

bool SynPlaybackInteraction::SetInteractions(std::vector<CPlayBackInteraction*> windows) {
    ZUN_Guard guard(m_mutex);
    m_windows.swap(windows);
    for (CPlayBackInteraction* w : m_windows)
        if (w) w->EnableSync();
    return true;
}

void SynPlaybackInteraction::RemoveInteraction(CPlayBackInteraction* window) {
    ZUN_Guard guard(m_mutex);
    auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it == m_windows.end()) return;
    if (window) window->DisableSync();
    m_windows.erase(it);
}

void SynPlaybackInteraction::Clear() {
    ZUN_Guard guard(m_mutex);
    m_windows.clear();
}

void SynPlaybackInteraction::StopAndClear() {
    Stop();
    Clear();
}

bool SynPlaybackInteraction::SetContext(int context) {
    m_context = context;
    return true;
}

// ---- start and stop ------------------------------------------------------------------------

bool SynPlaybackInteraction::Start() {
    m_running = true;
    bool any = false;
    {
        ZUN_Guard guard(m_mutex);
        any = !m_windows.empty();
    }
    if (any) Play();
    CBaseThread::Start();
    return true;
}

bool SynPlaybackInteraction::Stop() {
    if (!m_running) return false;
    {
        ZUN_Guard guard(m_mutex);
        for (CPlayBackInteraction* w : m_windows)
            if (w) w->DisableSync();
        m_windows.clear();
        m_running = false;
    }
    // The ticker takes the mutex in its pass: it is waited for without it.
    CBaseThread::Stop();
    return true;
}

bool SynPlaybackInteraction::Loop() {
    const time_t t = GetCurrentTime();
    if (t >= 0) emit signalCurrentTime(t);
    ++m_passes;
    // Held on a picture whose time was told already: the next control
    // wakes the ticker (a stop ends the wait at once).
    const bool still = m_held && t == m_lastTold;
    m_lastTold = t;
    WaitForWake(still ? -1 : kTickMs);
    return true;
}

// ---- state ---------------------------------------------------------------------------------

void SynPlaybackInteraction::SetPlayState(bool held, bool paused, bool singleFrame) {
    m_held = held;
    m_paused = paused;
    m_singleFrame = singleFrame;
    Wake();
}

time_t SynPlaybackInteraction::GetCurrentTime() {
    ZUN_Guard guard(m_mutex);
    for (CPlayBackInteraction* w : m_windows)
        if (HasFile(w)) return w->GetPlayedTime();
    return -1;
}

int SynPlaybackInteraction::GetSpeed() {
    ZUN_Guard guard(m_mutex);
    for (CPlayBackInteraction* w : m_windows)
        if (HasFile(w)) return w->GetSpeed();
    return 0;
}

bool SynPlaybackInteraction::HasActiveWindow() {
    ZUN_Guard guard(m_mutex);
    for (CPlayBackInteraction* w : m_windows)
        if (HasFile(w)) return true;
    return false;
}

// ---- controls --------------------------------------------------------------------------------

bool SynPlaybackInteraction::Pause(bool on) {
    bool result = true;
    {
        ZUN_Guard guard(m_mutex);
        for (CPlayBackInteraction* w : m_windows) {
            if (!HasFile(w)) continue;
            if (!w->Pause(on)) result = false;
        }
    }
    m_held = on;
    m_paused = on;
    if (on) m_singleFrame = false;
    Wake();
    return result;
}

bool SynPlaybackInteraction::Fast() {
    return StepSpeed([](CPlayBackInteraction* w) { return w->Fast(); });
}

bool SynPlaybackInteraction::Slow() {
    return StepSpeed([](CPlayBackInteraction* w) { return w->Slow(); });
}

bool SynPlaybackInteraction::SetSpeed(int step) {
    return StepSpeed([step](CPlayBackInteraction* w) { return w->SetSpeed(step) != 0; });
}

// The step in every window that has a file open, under the mutex; AND of the
// results (true for none).
bool SynPlaybackInteraction::StepSpeed(const std::function<bool(CPlayBackInteraction*)>& step) {
    bool result = true;
    bool stepped = false;
    {
        ZUN_Guard guard(m_mutex);
        for (CPlayBackInteraction* w : m_windows) {
            if (!HasFile(w)) continue;
            if (step(w)) stepped = true;
            else result = false;
        }
    }
    if (stepped) FollowSpeedStep();
    return result;
}

// A speed step the windows took plays them on, out of pause and single
// frames (a key steps a held group too): the group plays from then on.
void SynPlaybackInteraction::FollowSpeedStep() {
    if (!m_held) return;
    {
        ZUN_Guard guard(m_mutex);
        for (CPlayBackInteraction* w : m_windows)
            if (HasFile(w) && !w->GetState().playing) return;
    }
    m_held = false;
    m_paused = false;
    m_singleFrame = false;
    Wake();
}

bool SynPlaybackInteraction::OneByOne() {
    bool result = true;
    {
        ZUN_Guard guard(m_mutex);
        std::vector<time_t> times;
        times.reserve(m_windows.size());
        time_t earliest = -1;
        for (CPlayBackInteraction* w : m_windows) {
            const time_t t = w ? w->GetPlayedTime() : -1;
            times.push_back(t);
            if (t != -1 && (earliest == -1 || t < earliest)) earliest = t;
        }
        for (size_t i = 0; i < m_windows.size(); ++i) {
            CPlayBackInteraction* w = m_windows[i];
            if (!w) continue;
            const time_t t = times[i];
            // A window that shows nothing yet (just started or moved) steps to
            // its first picture: paused there it would never show one, and
            // every later step would skip it again.
            if (t != -1 && t - earliest > 1) {
                // Ahead of the others: it waits for them.
                w->Pause(true);
                continue;
            }
            if (!HasFile(w)) continue;
            if (!w->OneByOne()) result = false;
        }
    }
    m_held = true;
    m_paused = false;
    m_singleFrame = true;
    Wake();
    return result;
}

bool SynPlaybackInteraction::Play() {
    bool result = true;
    {
        ZUN_Guard guard(m_mutex);
        for (CPlayBackInteraction* w : m_windows) {
            if (!HasFile(w)) continue;
            if (!w->Resume()) result = false;
        }
    }
    m_held = false;
    m_paused = false;
    m_singleFrame = false;
    Wake();
    return result;
}

bool SynPlaybackInteraction::SeekTo(time_t t) {
    if (!m_running) return false;
    {
        ZUN_Guard guard(m_mutex);
        for (CPlayBackInteraction* w : m_windows)
            if (w) w->SeekTo(t);
    }
    m_held = false;
    m_paused = false;
    m_singleFrame = false;
    Wake();
    return true;
}

}  // namespace APT_QMR
