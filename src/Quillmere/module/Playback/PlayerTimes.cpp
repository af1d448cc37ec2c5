// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/PlayerTimes.h"

#include <algorithm>

#include "recstream/recstream.h"
#include "storage/RecorderTime.h"

namespace APT_QMR {

// Takes the recorder's calendar fields of `t` through RecorderFields; the millisecond field is
// always 0.
OSTRUM_FILE_TIME RecorderFileTime(time_t t) {
    const RbsDateTime f = RecorderFields(t);
    return OSTRUM_FILE_TIME{f.year, f.month, f.day, f.hour, f.minute, f.second, 0};
}

OSTRUM_FILE_TIME RecorderFileTimeMs(int64_t ms) {
    // Division truncates toward zero, so a negative count keeps a negative remainder: -1500 gives
    // second -1 and millisecond -500.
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
    // Fields that CivilToSeconds rejects give -1.
    if (!recstream::CivilToSeconds(c, &seconds)) return -1;
    // The millisecond is clamped to 0..999, so 1250 counts as 999 and -5 as 0.
    return seconds * 1000 + std::min(std::max(t.millisecond, 0), 999);
}

}  // namespace APT_QMR
