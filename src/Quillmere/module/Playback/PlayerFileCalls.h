// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player library's file calls the downloader uses (the span of a file's
// pictures, cuts of recordings converted before), reached through a table
// filled the first time they are needed: the downloader, and with it the
// batch downloader, links no player and loads it only for such a cut.
#include <cstdint>
#include <ctime>
#include <string>

#include "vintrel/player_loader.h"

namespace APT_QMR {

// The player library's fields of a recorder time (millisecond 0).
OSTRUM_FILE_TIME RecorderFileTime(time_t t);
// The same of recorder milliseconds.
OSTRUM_FILE_TIME RecorderFileTimeMs(int64_t ms);
// Recorder milliseconds of the library's fields (the recorder's clock
// counted as if it were UTC); -1 when they are no time.
int64_t RecorderMs(const OSTRUM_FILE_TIME& t);

#define QMR_PLAYER_FILE_CALLS(X)                                                                                       \
    X(GetPort)                                                                                                         \
    X(FreePort)                                                                                                        \
    X(OpenFile)                                                                                                        \
    X(CloseFile)                                                                                                       \
    X(GetFileTotalTime)                                                                                                \
    X(CutFile)                                                                                                         \
    X(CutFileAfter)                                                                                                    \
    X(GetResumeKeyFrame)

struct PlayerFileCalls {
    QMR_PLAYER_FILE_CALLS(VINTREL_CALL_MEMBER)
};

// Loads the player library once (thread-safe) and resolves the calls. Null
// when it cannot be loaded or lacks one of them: the first call then logs
// why as a warning, and PlayerFileCallsError() says it; a later call does
// not try again.
const PlayerFileCalls* LoadPlayerFileCalls();
std::string PlayerFileCallsError();

}  // namespace APT_QMR
