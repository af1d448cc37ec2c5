// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerLib.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "Frame.h"
#include "vintrel/player_loader.h"

namespace pellomir {
namespace {

// Left as the default-constructed table until every call has resolved, so a failed load never
// leaves part of it filled; Player() hands it out without checking.
PlayerCalls g_calls;
// Stored with release only after g_calls is written. A reader that sees true through an acquire
// load therefore also sees the whole table.
std::atomic<bool> g_loaded{false};
std::once_flag g_loadOnce;

void Load()
{
    std::string why;
    // The address of a function inside this library is passed to the loader alongside the error
    // text it fills on failure.
    void* handle = vintrel_loader::OpenPlayer(reinterpret_cast<const void*>(&LoadPlayer), &why);
    if (!handle) {
        DebugOut("Error: the player library could not be loaded: %s\r\n", why.c_str());
        return;
    }
    // Resolved into a local first, so that a library missing some calls leaves g_calls untouched.
    PlayerCalls calls;
    std::string missing;
#define PELLOMIR_PLAYER_RESOLVE(name) vintrel_loader::Resolve(handle, #name, &calls.name, &missing);
    PELLOMIR_PLAYER_CALLS(PELLOMIR_PLAYER_RESOLVE)
#undef PELLOMIR_PLAYER_RESOLVE
    if (!missing.empty()) {
        DebugOut("Error: the player library lacks%s\r\n", missing.c_str());
        // Releases the library again. g_loaded stays false, and because Load runs under call_once,
        // the load is never retried.
        dlclose(handle);
        return;
    }
    // Kept loaded for the rest of the process: its threads and ports
    // outlive any one call.
    g_calls = calls;
    g_loaded.store(true, std::memory_order_release);
}

}  // namespace

const PlayerCalls* LoadPlayer()
{
    // Concurrent callers wait here until the single Load finishes, whether it succeeded or not.
    std::call_once(g_loadOnce, &Load);
    if (g_loaded.load(std::memory_order_acquire))
        return &g_calls;
    SetLastErrorCode(DVR_FILE_ERR_NO_PLAYER);
    return nullptr;
}

const PlayerCalls& Player()
{
    // Returns the table with no check, so callers must already hold a port from a successful load.
    return g_calls;
}

bool PlayerLoaded()
{
    return g_loaded.load(std::memory_order_acquire);
}

bool PlayerInProcess()
{
    // RTLD_NOLOAD yields a handle only if the library is already mapped, and that handle adds a
    // reference, which the dlclose below gives back.
    void* handle = dlopen(kPlayerLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

}  // namespace pellomir
