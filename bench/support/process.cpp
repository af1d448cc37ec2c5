// SPDX-License-Identifier: GPL-3.0-or-later
#include "kel_bench/process.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kel_bench {

namespace {

std::string Proc(pid_t pid, const char* what) { return "/proc/" + std::to_string(pid) + "/" + what; }

// Reads the first line that starts with `field` (such as "VmHWM:"); atol skips the spaces after it
// and stops at " kB". Returns -1 when the file cannot be opened or no line matches.
long StatusKiB(pid_t pid, const char* field) {
    std::ifstream in(Proc(pid, "status"));
    const std::string name = field;
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, name.size(), name) == 0) return std::atol(line.c_str() + name.size());
    return -1;
}

// The CPU clock ticks (user and system), the flags and the start time (in
// ticks after boot) of /proc/<pid>/stat; false when it cannot be read.
bool ReadStat(pid_t pid, unsigned long long* ticks, unsigned long* flags, unsigned long long* start = nullptr) {
    std::ifstream in(Proc(pid, "stat"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: the fields follow the last ')'.
    const size_t close = text.rfind(')');
    // `close + 2` skips ") ". A stat with nothing after the name is rejected.
    if (close == std::string::npos || close + 2 > text.size()) return false;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0, begun = 0;
    unsigned long flagBits = 0;
    // Fields are numbered as in proc(5), and field 3 is the first one after the name. The loop
    // stops at 15 (stime), or at 22 (start time) when a start is asked for.
    const int last = start ? 22 : 15;
    int i = 3;
    for (; i <= last && fields >> f; ++i) {
        if (i == 9) flagBits = std::strtoul(f.c_str(), nullptr, 10);
        if (i == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(f.c_str(), nullptr, 10);
        if (i == 22) begun = std::strtoull(f.c_str(), nullptr, 10);
    }
    // Reaching this with `i` still at or below `last` means the text ran out before the last field
    // needed.
    if (i <= last) return false;
    *ticks = utime + stime;
    *flags = flagBits;
    if (start) *start = begun;
    return true;
}

}  // namespace

double ProcessCpuSeconds(pid_t pid) {
    unsigned long long ticks = 0;
    unsigned long flags = 0;
    if (!ReadStat(pid, &ticks, &flags)) return -1;
    // Converts ticks to seconds, so at 100 ticks a second the result moves in steps of 10 ms.
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

KernelThreads ReadKernelThreads() {
    constexpr unsigned long kKernelThread = 0x00200000;   // PF_KTHREAD
    KernelThreads threads;
    DIR* proc = opendir("/proc");
    if (!proc) return threads;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Rejects names that are not entirely digits, such as "self".
        if (pid <= 0 || *end != '\0') continue;
        unsigned long long ticks = 0, start = 0;
        unsigned long flags = 0;
        // A process that ends between readdir and this read fails ReadStat and is skipped.
        if (ReadStat(pid_t(pid), &ticks, &flags, &start) && (flags & kKernelThread))
            threads.ticks[{pid_t(pid), start}] = ticks;
    }
    closedir(proc);
    return threads;
}

// For example, before {A:100} and after {A:130, B:5} give 30 + 5 = 35 ticks. A count that did not
// grow adds nothing.
double KernelThreadsCpuSeconds(const KernelThreads& before, const KernelThreads& after) {
    unsigned long long total = 0;
    for (const auto& thread : after.ticks) {
        const auto was = before.ticks.find(thread.first);
        const unsigned long long earlier = was == before.ticks.end() ? 0 : was->second;
        if (thread.second > earlier) total += thread.second - earlier;
    }
    return double(total) / double(sysconf(_SC_CLK_TCK));
}

double ThreadsCpuSeconds(pid_t pid) {
    // The process's CPU clock: every thread it ran, those that have ended
    // too, to the nanosecond (the scheduler's own count). Summing the
    // threads listed under /proc/<pid>/task instead loses the threads that
    // ended in between, and so reads less, down to nothing, for a program
    // whose short-lived threads do its work.
    clockid_t clock;
    timespec ts{};
    // When the clock id cannot be had or read for this pid, the tick-based reading is used
    // instead.
    if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &ts) == 0)
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    return ProcessCpuSeconds(pid);
}

long PeakResidentKiB(pid_t pid) { return StatusKiB(pid, "VmHWM:"); }
long ResidentKiB(pid_t pid) { return StatusKiB(pid, "VmRSS:"); }

// "4x" on 8 cores gives 4·8 + 0.5, which truncates to 32, and "1.5x" on 3 cores gives 5. "2.7"
// gives 2. Text that is not a number, and negative numbers, give 0. Anything after the number
// other than a leading 'x' is ignored.
int LoadArgument(const char* text) {
    char* end = nullptr;
    const double n = std::strtod(text, &end);
    if (end == text || n < 0) return 0;
    const bool perCore = *end == 'x';
    return int(perCore ? n * double(sysconf(_SC_NPROCESSORS_ONLN)) + 0.5 : n);
}

BusyLoad::BusyLoad(int n) {
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        // The child spins forever; `volatile` keeps the loop from being optimised away. Only the
        // parent keeps the pid, and a failed fork (-1) is skipped, so fewer than n processes may
        // run.
        if (pid == 0) {
            volatile uint64_t x = 0;
            for (;;) x = x + 1;
        }
        if (pid > 0) m_pids.push_back(pid);
    }
}

// Kills every child first and then reaps each one, so no child stays behind as a zombie.
BusyLoad::~BusyLoad() {
    for (pid_t pid : m_pids) kill(pid, SIGKILL);
    for (pid_t pid : m_pids) waitpid(pid, nullptr, 0);
}

StandStillWatch::StandStillWatch() {
    // Run starts in the body, after every member, the mutex and `m_pauses` included, has been
    // constructed.
    m_thread = std::thread([this] { Run(); });
}

StandStillWatch::~StandStillWatch() {
    // Run checks `m_stop` once per sleep, so join waits about one sleep plus any lateness.
    m_stop = true;
    m_thread.join();
}

int64_t StandStillWatch::NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Overlap is strict at both ends and pauses are clipped: the pause [100, 500] in the window [300,
// 1000] gives [300, 500].
std::vector<StandStillWatch::Pause> StandStillWatch::Pauses(int64_t fromUs, int64_t toUs) const {
    std::lock_guard<std::mutex> lk(m_mutex);
    std::vector<Pause> within;
    for (const Pause& p : m_pauses)
        if (p.toUs > fromUs && p.fromUs < toUs) within.push_back({std::max(p.fromUs, fromUs), std::min(p.toUs, toUs)});
    return within;
}

double StandStillWatch::StoodStillMs(int64_t fromUs, int64_t toUs) const {
    double ms = 0;
    // 200 µs of pause adds 0.2 ms.
    for (const Pause& p : Pauses(fromUs, toUs)) ms += (p.toUs - p.fromUs) / 1e3;
    return ms;
}

void StandStillWatch::Run() {
    sched_param param{};
    // Uses the lowest SCHED_FIFO priority, which still runs ahead of every normally scheduled
    // thread. Without the privilege the call fails, the thread keeps normal scheduling, and
    // `m_realTime` stays false.
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    m_realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    constexpr int64_t kSleepUs = 2000, kLateUs = 10000;
    while (!m_stop) {
        const int64_t before = NowUs();
        const timespec nap{0, kSleepUs * 1000};
        nanosleep(&nap, nullptr);
        const int64_t after = NowUs();
        // Lateness is the elapsed time minus the sleep. For example, before = 0 and after = 15000
        // gives 13000 ≥ 10000, so the pause [2000, 15000] is recorded, running from when the
        // thread should have woken to when it did.
        if (after - before - kSleepUs >= kLateUs) {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_pauses.push_back({before + kSleepUs, after});
        }
    }
}

}  // namespace kel_bench
