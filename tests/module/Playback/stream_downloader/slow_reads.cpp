// SPDX-License-Identifier: GPL-3.0-or-later
#include "slow_reads.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace {
// Shared by the wrappers and SlowReads, always under g_slowLock: the open handles whose path holds
// "/slow_read/", whether reads are held, the thread that set the hold, and how many reads wait
// now.
std::mutex g_slowLock;
std::condition_variable g_slowChanged;
std::set<FILE*> g_slowFiles;
bool g_slowHeld = false;
std::thread::id g_slowHolder;
int g_slowWaiting = 0;
}  // namespace

extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
    FILE* f = __real_fopen(path, mode);
    // Only a successful open of a matching path is tracked.
    if (f && path && std::strstr(path, "/slow_read/")) {
        std::lock_guard<std::mutex> lock(g_slowLock);
        g_slowFiles.insert(f);
    }
    return f;
}
extern "C" int __real_fclose(FILE* f);
extern "C" int __wrap_fclose(FILE* f) {
    {
        // Erased before the real close, so a later FILE* at the same address does not start out
        // slow.
        std::lock_guard<std::mutex> lock(g_slowLock);
        g_slowFiles.erase(f);
    }
    return __real_fclose(f);
}
extern "C" size_t __real_fread(void* buffer, size_t size, size_t count, FILE* f);
extern "C" size_t __wrap_fread(void* buffer, size_t size, size_t count, FILE* f) {
    // A read of 40 bytes or less (a stream header) never waits, nor does one on the holder's
    // thread.
    if (size * count > 40) {
        std::unique_lock<std::mutex> lock(g_slowLock);
        if (g_slowFiles.count(f) && std::this_thread::get_id() != g_slowHolder) {
            // Counted before the wait, so SomeoneWaits sees the read blocked; it stays counted
            // until a release clears g_slowHeld.
            ++g_slowWaiting;
            g_slowChanged.notify_all();
            g_slowChanged.wait(lock, [] { return !g_slowHeld; });
            --g_slowWaiting;
        }
    }
    return __real_fread(buffer, size, count, f);
}

namespace kel_test {

bool SlowReads::SomeoneWaits() {
    std::lock_guard<std::mutex> lock(g_slowLock);
    return g_slowWaiting > 0;
}

void SlowReads::Set(bool held) {
    std::lock_guard<std::mutex> lock(g_slowLock);
    g_slowHeld = held;
    // The caller's thread becomes the holder even on release; notify_all wakes every waiting read
    // to re-check the hold.
    g_slowHolder = std::this_thread::get_id();
    g_slowChanged.notify_all();
}

}  // namespace kel_test
