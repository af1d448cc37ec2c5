// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/PlayerFileCalls.h"

#include <algorithm>
#include <mutex>

#include "storage/KelLogging.h"
#include "recstream/recstream.h"
#include "storage/RecorderTime.h"

namespace APT_QMR {
namespace {

// Filled by Load; handed out through g_loaded only once every call has resolved.
PlayerFileCalls g_calls;
const PlayerFileCalls* g_loaded = nullptr;
// Why loading failed; stays empty after a successful load.
std::string g_error;
// Load runs once per process; a failure is kept and never retried.
std::once_flag g_loadOnce;

void Load() {
    std::string why;
    void* library = vintrel_loader::OpenPlayer(reinterpret_cast<const void*>(&LoadPlayerFileCalls), &why);
    if (!library) {
        g_error = "the player library " VINTREL_LIBRARY_NAME " could not be loaded: " + why;
    } else {
        std::string missing;
// Resolves each listed call into its member of g_calls, adding the names not found to missing.
#define QMR_PLAYER_FILE_RESOLVE(name) vintrel_loader::Resolve(library, #name, &g_calls.name, &missing);
        QMR_PLAYER_FILE_CALLS(QMR_PLAYER_FILE_RESOLVE)
#undef QMR_PLAYER_FILE_RESOLVE
        if (missing.empty()) {
            g_loaded = &g_calls;
            return;
        }
        g_error = "the player library " VINTREL_LIBRARY_NAME " lacks" + missing;
    }
    qCWarning(lcKelPlayback, "Recordings converted before cannot be cut: %s", g_error.c_str());
}

}  // namespace

OSTRUM_FILE_TIME RecorderFileTime(time_t t) {
    const RbsDateTime f = RecorderFields(t);
    return OSTRUM_FILE_TIME{f.year, f.month, f.day, f.hour, f.minute, f.second, 0};
}

// Splits milliseconds into a second and its remainder: 1500 gives second 1, millisecond 500.
OSTRUM_FILE_TIME RecorderFileTimeMs(int64_t ms) {
    const int64_t second = ms / 1000;
    OSTRUM_FILE_TIME t = RecorderFileTime(static_cast<time_t>(second));
    t.millisecond = static_cast<int32_t>(ms - second * 1000);
    return t;
}

int64_t RecorderMs(const OSTRUM_FILE_TIME& t) {
    recstream::CivilTime c;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    c.hour = t.hour;
    c.minute = t.minute;
    c.second = t.second;
    int64_t seconds = 0;
    if (!recstream::CivilToSeconds(c, &seconds)) return -1;
    // A millisecond field outside 0 to 999 is clamped: 1200 adds 999.
    return seconds * 1000 + std::min(std::max(t.millisecond, 0), 999);
}

const PlayerFileCalls* LoadPlayerFileCalls() {
    // Callers arriving during the first load wait until Load finishes; later ones return its
    // stored result.
    std::call_once(g_loadOnce, &Load);
    return g_loaded;
}

std::string PlayerFileCallsError() {
    // Loads first, so the error reflects the attempt.
    LoadPlayerFileCalls();
    return g_error;
}

}  // namespace APT_QMR
