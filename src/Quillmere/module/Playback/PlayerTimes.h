// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recorder times in the player library's fields and back.
#include <cstdint>
#include <ctime>

#include "vintrel/vintrel.h"

namespace APT_QMR {

// The player library's fields of a recorder time (millisecond 0).
OSTRUM_FILE_TIME RecorderFileTime(time_t t);
// The same of recorder milliseconds.
OSTRUM_FILE_TIME RecorderFileTimeMs(int64_t ms);
// Recorder milliseconds of the library's fields (the recorder's clock
// counted as if it were UTC); -1 when they are no time.
int64_t RecorderMs(const OSTRUM_FILE_TIME& t);

}  // namespace APT_QMR
