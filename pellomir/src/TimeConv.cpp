// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeConv.h"

#include <cstring>
#include <ctime>

#include "recstream/recstream.h"

namespace pellomir {
namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Expects month in 1..12, which TimeFromText14 checks before calling it. February of a leap year
// gives 29, e.g. (2024, 2) → 29 and (2023, 2) → 28.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (month == 2 && IsLeap(year)) ? 29 : days[month - 1];
}

int32_t ClampToInt32(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

// Parses exactly 14 digits as YYYYMMDDhhmmss in local time, e.g. "20240131235959". Every failure
// gives 0. strnlen caps the scan at 15, so longer text is rejected without reading further.
int32_t TimeFromText14(const char* text)
{
    if (!text || strnlen(text, 15) != 14)
        return 0;
    int value[6] = {0, 0, 0, 0, 0, 0};
    static const int widths[6] = {4, 2, 2, 2, 2, 2};
    const char* p = text;
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < widths[f]; ++i, ++p) {
            if (*p < '0' || *p > '9')
                return 0;
            value[f] = value[f] * 10 + (*p - '0');
        }
    }
    const int year = value[0], month = value[1], day = value[2];
    // Each field is range-checked against the calendar, so "20230229000000" is refused because
    // 2023 has no 29 February.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || value[3] > 23 ||
        value[4] > 59 || value[5] > 59)
        return 0;
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = value[3];
    t.tm_min = value[4];
    t.tm_sec = value[5];
    // -1 lets mktime decide whether daylight saving applies at that local time.
    t.tm_isdst = -1;
    const time_t result = mktime(&t);
    // Results after 2038 (beyond int32) or before the epoch give 0. A time zone east of UTC can
    // push 1970-01-01 00:00 local time below zero.
    if (result == static_cast<time_t>(-1) || result > INT32_MAX || result < 0)
        return 0;
    return static_cast<int32_t>(result);
}

// Breaks the seconds down as UTC and packs them into 32 bits: 6-bit year offset from 2000, 4-bit
// month, 5-bit day, 5-bit hour, 6-bit minute and 6-bit second. Only 2000..2063 fits in the 6-bit
// year; other years give 0.
PackedDateTime SecondsToPacked(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm b;
    if (!gmtime_r(&t, &b))
        return 0;
    const int year = b.tm_year + 1900;
    if (year < 2000 || year > 2063)
        return 0;
    return (static_cast<uint32_t>(year - 2000) << 26) | (static_cast<uint32_t>(b.tm_mon + 1) << 22) |
           (static_cast<uint32_t>(b.tm_mday) << 17) | (static_cast<uint32_t>(b.tm_hour) << 12) |
           (static_cast<uint32_t>(b.tm_min) << 6) | static_cast<uint32_t>(b.tm_sec);
}

// Uses the same bit layout as SecondsToPacked but does no range check. Each field is masked to its
// width, so out-of-range values wrap into the field, e.g. month 17 becomes 1.
void DvrTimeToPacked(const DVR_FILE_TIME* time, PackedDateTime* out)
{
    if (!time || !out)
        return;
    *out = ((static_cast<uint32_t>(time->year - 2000) & 0x3F) << 26) |
           ((static_cast<uint32_t>(time->month) & 0x0F) << 22) | ((static_cast<uint32_t>(time->day) & 0x1F) << 17) |
           ((static_cast<uint32_t>(time->hour) & 0x1F) << 12) | ((static_cast<uint32_t>(time->minute) & 0x3F) << 6) |
           (static_cast<uint32_t>(time->second) & 0x3F);
}

// Treats the fields as a UTC civil time. It takes the day count from recstream::DaysFromCivil,
// turns it into seconds, and saturates the result to the int32 range.
int32_t DvrTimeToSeconds(const DVR_FILE_TIME& time)
{
    const int64_t days = recstream::DaysFromCivil(time.year, time.month, time.day);
    return ClampToInt32(((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second);
}

// Undoes the packed layout; the top 6 bits plus 2000 give the year.
DVR_FILE_TIME PackedToDvrTime(PackedDateTime packed)
{
    DVR_FILE_TIME t;
    t.year = static_cast<int32_t>(packed >> 26) + 2000;
    t.month = static_cast<int32_t>((packed >> 22) & 0x0F);
    t.day = static_cast<int32_t>((packed >> 17) & 0x1F);
    t.hour = static_cast<int32_t>((packed >> 12) & 0x1F);
    t.minute = static_cast<int32_t>((packed >> 6) & 0x3F);
    t.second = static_cast<int32_t>(packed & 0x3F);
    return t;
}

// Both ranges are inclusive, so ranges that only touch still overlap: [10,20] and [20,30] give 1
// with start = end = 20. Either output pointer may be null.
int IntersectTimeRanges(int32_t a1, int32_t a2, int32_t b1, int32_t b2, int32_t* start, int32_t* end)
{
    if (b2 < a1 || a2 < b1)
        return 0;
    if (start)
        *start = a1 > b1 ? a1 : b1;
    if (end)
        *end = a2 < b2 ? a2 : b2;
    return 1;
}

}  // namespace pellomir
