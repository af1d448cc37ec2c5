// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks read of a process they measure, and the artificial
// load they measure under.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kel_bench {

// CPU seconds (user and system) a process has used so far, its threads that
// have ended included; in clock ticks (10 ms). -1 when it cannot be read.
double ProcessCpuSeconds(pid_t pid);
// The CPU clock ticks the kernel's own threads (its flusher threads among
// them, which write to the disk what a program left in the page cache) have
// used so far, thread by thread (pid and start time: a pid used again is
// another thread).
struct KernelThreads {
    std::map<std::pair<pid_t, unsigned long long>, unsigned long long> ticks;
};
KernelThreads ReadKernelThreads();
// CPU seconds (in clock ticks) the kernel's threads used between two
// readings: each thread's own difference, one begun in between counted
// whole. One that ended in between is left out, so the figure may read
// low (never below nothing, as a sum of every thread's ticks would when a
// busy one ends).
double KernelThreadsCpuSeconds(const KernelThreads& before, const KernelThreads& after);
// Seconds the threads of a process have been on a CPU, those that ended
// included, to the nanosecond (the scheduler's own count, the process's CPU
// clock): for short and quiet stretches, where clock ticks are too coarse.
// Falls back to ProcessCpuSeconds; -1 when neither can be read.
double ThreadsCpuSeconds(pid_t pid);
// The peak (VmHWM) and the present (VmRSS) resident memory of a process, in
// KiB; -1 when it cannot be read.
long PeakResidentKiB(pid_t pid);
long ResidentKiB(pid_t pid);

// The number of busy processes a --load argument asks for: "12" is twelve,
// "4x" four for every core of the machine.
int LoadArgument(const char* text);

// N processes that keep a core busy each, at the priority of the one that
// starts them, for as long as the object lives.
class BusyLoad {
public:
    explicit BusyLoad(int n);
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::vector<pid_t> m_pids;
};

// The moments the whole machine stood still. A thread at real-time priority
// (where it may take it) sleeps 2 ms at a time and notes every wake-up late
// by 10 ms or more: at that priority nothing of this machine can keep it from
// its processor, so none of them ran (the host of a virtual machine had
// them elsewhere). Without real-time priority the machine's own load counts
// too. Times are the monotonic clock's, in microseconds.
class StandStillWatch {
public:
    struct Pause {
        int64_t fromUs;
        int64_t toUs;
    };
    StandStillWatch();
    ~StandStillWatch();
    StandStillWatch(const StandStillWatch&) = delete;
    StandStillWatch& operator=(const StandStillWatch&) = delete;
    bool RealTime() const { return m_realTime; }
    // The pauses that overlap [fromUs, toUs], cut to it.
    std::vector<Pause> Pauses(int64_t fromUs, int64_t toUs) const;
    // Milliseconds of [fromUs, toUs] the machine stood still.
    double StoodStillMs(int64_t fromUs, int64_t toUs) const;
    static int64_t NowUs();

private:
    void Run();
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_realTime{false};
    mutable std::mutex m_mutex;
    std::vector<Pause> m_pauses;
    std::thread m_thread;
};

}  // namespace kel_bench
