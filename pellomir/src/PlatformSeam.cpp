// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformSeam.h"

#include <atomic>

#include "merrowfen/merrowfen.h"

namespace pellomir {
namespace {

// Atomic, so a test can set or clear the hook while other threads are asking for disk versions.
std::atomic<DiskVersionHook> g_diskVersionHook{nullptr};

}  // namespace

int DiskVersionOf(const std::string& drivePath)
{
    // A set hook replaces the hard-disk library entirely for this question.
    if (DiskVersionHook hook = g_diskVersionHook.load())
        return hook(drivePath.c_str());
    return HD_GetDiskVersion(drivePath.c_str());
}

uint32_t HardDiskLastError()
{
    return static_cast<uint32_t>(HD_FILE_GetLastError());
}

void SetDiskVersionHook(DiskVersionHook hook)
{
    // nullptr goes back to asking HD_GetDiskVersion.
    g_diskVersionHook.store(hook);
}

}  // namespace pellomir
